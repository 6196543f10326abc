/*
 * Builds gev's main window on top of the framework's MDI main form and keeps its status bar in
 * step with the work folder's class session. The constructor fills the image lists, hands the side
 * bar to the command module, adds three status panels whose text ShowClassSession supplies, and
 * unpacks a waiting print package. Activate finishes setup only once: it builds the bar, forces a
 * folder choice when none is stored, then refreshes the panels. UpdateStatusPanels reads
 * "ClsSes.xml" into m_session before the base refresh asks ShowClassSession for each panel's text.
 */
#include "gev/app/fmgevMain.h"

#include "gev/app/dmgevActivations.h"
#include "gev/app/gevResources.h"
#include "gev/app/gevUGlobals.h"
#include "gev/app/printpackage.h"
#include "gev/classdata/workfolder.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrTaskBar.h"
#include "framework/forms/fmKrWait.h"
#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include <QFileInfo>
#include <QLabel>
#include <QSplitter>

#include <memory>

namespace {

constexpr int kSideBarWidth = 169;
constexpr int kTaskButtonWidth = 120;

} // namespace

TfmgevMain::TfmgevMain(TdmgevActivations* activations, int secSleep, QWidget* parent)
    : TfmKrMDIMain(parent, secSleep), ilLast(new widgets::ImageList(QSize(32, 32), this)), m_activations(activations) {
    setObjectName(QStringLiteral("fmgevMain"));
    ilLast->setObjectName(QStringLiteral("ilLast"));
    setWindowTitle(QStringLiteral("Mirello Scrutinio"));
    setWindowIcon(GevResourceIcon(QStringLiteral("MAINICON")));
    HelpFile = QStringLiteral("gev.html");
    lkMain->AreaType = xayAlunni;
    xtbMain->SetButtonAutosize(false);
    xtbMain->SetButtonWidth(kTaskButtonWidth);
    // The side bar starts at kSideBarWidth and the rest of 1024 goes to the MDI area, for example
    // 169 and 855.
    m_splitter->setSizes({kSideBarWidth, 1024 - kSideBarWidth});

    // ilLast must be filled before BuildLargeImages, which copies its images to the end of
    // ilLargeImages.
    for (const QPixmap& image : GevLastImages())
        KrAddImage(*ilLast, image);
    BuildLargeImages();

    // The bar control is handed over here, before Activate calls BuildBar to fill it.
    m_activations->SetBarControl(olbMain);
    lkMain->ManualFileName = QStringLiteral("MirelloS.PDF");
    AddStatusPanel(300);
    AddStatusPanel(200);
    AddStatusPanel(100);
    StatusProvider = [this](QLabel* panel, int index) { ShowClassSession(panel, index); };

    UnpackPrintPackage();
}

TfmgevMain::~TfmgevMain() = default;

// The order fixes each image's index in ilLargeImages: seven library bitmaps, then five gev
// resources, then ilLast's images, so inserting one shifts every later index.
void TfmgevMain::BuildLargeImages() {
    KrRequireImageLibrary();
    for (const char* name : {"CARPERCLS", "DATIANAGRAFICI", "PERCORSO", "IMPORT", "EXPORT", "PARAMETRI", "UPDNRALU"})
        KrAddImage(*ilLargeImages, KrLibraryBitmap(QString::fromLatin1(name)));
    for (const char* name : {"VERBALE", "VERBALE_FINALE", "SCELTA_CLASSE", "STATISTICHE", "STAMPE"})
        KrAddImage(*ilLargeImages, GevResourceIcon(QString::fromLatin1(name)));
    for (int i = 0; i < ilLast->count(); ++i)
        KrAddImage(*ilLargeImages, ilLast->pixmap(i));
}

void TfmgevMain::UnpackPrintPackage() {
    const QString folder = files::resolvePath(UsrFolder() + QStringLiteral("GEV/"));
    // Without a package file in USR's "GEV/" folder there is nothing to do and no wait window
    // appears.
    if (!QFileInfo(files::resolvePath(folder + QLatin1String(kgevPrintPackageName))).isFile())
        return;
    auto wait = std::make_unique<TfmKrWait>(this);
    wait->SetFreeOnClose(false);
    wait->SetStatus(QStringLiteral("Estrazione delle stampe da %1").arg(QLatin1String(kgevPrintPackageName)));
    wait->show();
    bool ranged = false;
    // The first callback sets the range from its total and every callback advances one step; for a
    // total of 40, the bar goes from 0 to 40.
    const TgevPackageResult result = GevUnpackPrintPackage(folder, [&wait, &ranged](int, int total) {
        if (!ranged) {
            wait->SetRange(0, total);
            ranged = true;
        }
        wait->Step();
    });
    // The wait window is destroyed before any message, so the warning is not shown beneath it.
    wait.reset();
    if (!result.error.isEmpty())
        KrMsgDlg(QStringLiteral("Le nuove stampe non sono state installate.\r\r%1\r\rIl pacchetto "
                                "resta nella cartella e verrà riprovato al prossimo avvio.")
                     .arg(result.error),
                 kmAvviso);
}

// The base activation runs on every call; building the bar and asking for a folder happen only on
// the first one.
void TfmgevMain::Activate() {
    TfmKrMDIMain::Activate();
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_activations->BuildBar();
    if (!olbMain->groups().isEmpty())
        olbMain->setActiveGroup(olbMain->groups().first());
    if (m_activations->WorkFolder().trimmed().isEmpty()) {
        KrMsgDlg(QStringLiteral("Impostare il percorso di lavoro."), kmAvviso);
        // The folder dialog refreshes the panels on its own after it runs; the call below
        // refreshes them again either way.
        m_activations->xafWDir->Execute();
    }
    UpdateStatusPanels();
}

void TfmgevMain::UpdateStatusPanels() {
    const QString folder = m_activations->WorkFolder();
    QString problem;
    // Cleared first, so a failed read leaves the panels empty rather than showing the previous
    // class.
    m_session.reset();
    try {
        m_session = GevReadClassSession(folder);
    } catch (const std::exception& e) {
        // checkWorkFolder may describe the folder's problem more precisely; the exception's own
        // message is used only when it gives none.
        classdata::checkWorkFolder(folder, &problem);
        if (problem.isEmpty())
            problem = KrExceptionMessage(e);
    }
    // The print phase changes only when a session was read; otherwise the earlier phase stays in
    // force.
    if (m_session)
        SetGevPrintPhase(GevPrintPhaseOf(*m_session));
    TfmKrMDIMain::UpdateStatusPanels();
    // The warning comes after the panels are refreshed, so the empty panels are already visible
    // behind it.
    if (!problem.isEmpty())
        KrMsgDlg(QStringLiteral("Impossibile mostrare la classe della cartella di lavoro.\r\r%1").arg(problem),
                 kmAvviso);
}

void TfmgevMain::ShowClassSession(QLabel* panel, int index) {
    if (!m_session) {
        panel->clear();
        return;
    }
    switch (index) {
    case 1: panel->setText(QStringLiteral("Classe: ") + m_session->sClsDesc); break;
    case 2: panel->setText(QStringLiteral("Sessione: ") + m_session->sSesDesc); break;
    case 3: panel->setText(QStringLiteral("A.S.: ") + m_session->sAnnoScol); break;
    default: break;
    }
}

// No is the default button, so pressing Enter keeps the program open.
bool TfmgevMain::CanClose() {
    return KrMsgDlg(QStringLiteral("Confermi l'uscita dal programma?"), kmConferma, mbYes | mbNo, mbNo) == mrYes;
}
