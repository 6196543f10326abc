/*
 * Runs tav's main window: it registers images, sizes the side bar and gives the bar to the
 * activation module, which fills it on the first activation. That first activation then starts up
 * on StartFolder. It makes that folder current and runs the lup extraction program when extraction
 * is needed. It finally executes the board command.
 */
#include "tav/app/fmTavMain.h"

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/tavGlobals.h"
#include "tav/core/tavfiles.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSplitter>

namespace {

constexpr int kSideBarWidth = 169;

} // namespace

TfmTavMain::TfmTavMain(TdmTavAttivazioni* activations, int secSleep, QWidget* parent)
    : TfmKrMDIMain(parent, secSleep), m_activations(activations) {
    setObjectName(QStringLiteral("fmTavMain"));
    setWindowTitle(QStringLiteral("Scrutinio - Statistiche"));
    lkMain->AreaType = xayAlunni;
    LupProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lup"));
    for (const char* name : {"CARPERCLS", "DATIANAGRAFICI", "PARAMETRI", "PERCORSO", "IMPORT", "UPDNRALU"})
        KrAddImage(*ilLargeImages, KrLibraryBitmap(QString::fromLatin1(name)));
    // The remaining 855 of a 1024 total go to the child area; the splitter scales these
    // proportions to its real width.
    m_splitter->setSizes({kSideBarWidth, 1024 - kSideBarWidth});
    // activations is dereferenced here and later without a check, so it must not be null.
    m_activations->SetBarControl(olbMain);
}

TfmTavMain::~TfmTavMain() = default;

QString TfmTavMain::DataFolder() const { return TavDataFolder(); }

void TfmTavMain::SetDataFolder(const QString& folder) { SetTavDataFolder(folder); }

void TfmTavMain::Activate() {
    TfmKrMDIMain::Activate();
    // The base activation runs every time; the bar is built and start-up runs only once.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_activations->BuildBar();
    if (!olbMain->groups().isEmpty())
        olbMain->setActiveGroup(olbMain->groups().first());
    StartUp();
}

void TfmTavMain::StartUp() {
    if (StartFolder.trimmed().isEmpty())
        return;
    if (!QFileInfo(StartFolder).isDir()) {
        KrMsgDlg(QStringLiteral("La cartella \"%1\" non esiste o non è una cartella.").arg(StartFolder), kmAvviso);
        return;
    }
    // Set before extraction, so the data folder is current even if lup fails or is missing.
    SetDataFolder(StartFolder);
    if (tav::extractionNeeded(StartFolder)) {
        if (!QFileInfo(LupProgram).isFile()) {
            // Files already there, if older, are still better than none.
            if (!tav::hasDataFile(StartFolder, tav::generalFileName())) {
                KrMsgDlg(QStringLiteral("Impossibile proseguire. Programma di estrazione dati non trovato."), kmErrore);
                return;
            }
        } else if (const TavLupOutcome run = RunLup(StartFolder); !run.ok) {
            KrMsgDlg(QStringLiteral("Estrazione dei dati non riuscita: %1").arg(run.message), kmErrore);
        }
    }
    // Also reached after a failed lup run, or when lup is missing but the general file exists, so
    // the board opens on whatever files the folder holds.
    m_activations->xafQuadro->Execute();
}

TavLupOutcome TfmTavMain::RunLup(const QString& folder) const {
    const KrWaitCursor wait;
    QProcess lup;
    lup.setProcessChannelMode(QProcess::SeparateChannels);
    lup.start(LupProgram, {folder});
    // -1 waits with no time limit, both for starting and for finishing.
    if (!lup.waitForStarted(-1))
        return {false, QStringLiteral("impossibile avviare %1 (%2).").arg(LupProgram, lup.errorString())};
    lup.waitForFinished(-1);
    // Only standard error is read; when it is not empty it is appended to the failure message
    // after a blank line.
    const QString said = QString::fromUtf8(lup.readAllStandardError()).trimmed();
    if (lup.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("il programma si è interrotto.%1")
                           .arg(said.isEmpty() ? QString() : QStringLiteral("\r\r") + said)};
    if (lup.exitCode() != 0)
        return {false, QStringLiteral("codice di uscita %1.%2")
                           .arg(lup.exitCode())
                           .arg(said.isEmpty() ? QString() : QStringLiteral("\r\r") + said)};
    return {true, QString()};
}
