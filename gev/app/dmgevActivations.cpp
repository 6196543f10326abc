/*
 * Builds gev's command module and the class-session helpers it relies on. The constructor creates
 * the side-bar pages and form commands, wires their before and after hooks, binds the work-folder
 * parameter to "gevPerc.ini" and creates the grade-board modules. It then moves their two board
 * commands onto "Valutazione" and calls ApplyWorkFolder, so every consumer starts on the stored
 * folder. WorkFolder reads the parameter, SetWorkFolder writes it and applies it again, and
 * ApplyWorkFolder passes the folder to the global setting, xIniFile and both grade-board modules.
 * The hooks read "ClsSes.xml" through GevReadClassSession to pick the minutes form, and build
 * tav's quoted argument just before the statistics shell starts.
 */
#include "gev/app/dmgevActivations.h"

#include "gev/app/gevUGlobals.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunCarSng.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "gev/judgements/fmGevGiudizi.h"
#include "gev/minutes/fmgevVerbale.h"
#include "gev/prints/fmGevStampe.h"
#include "gev/prints/fmGevWizVerbale.h"
#include "gev/remedial/fmGevEsitiRec.h"
#include "gev/remedial/fmGevRec.h"
#include "gev/remedial/fmGevSngRec.h"
#include "gev/survey/fmzorRicognizione.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/fmKrMDIGen.h"
#include "framework/params/KrCPar.h"
#include "framework/params/KrINIFile.h"
#include "framework/params/KrRootFolder.h"
#include "framework/params/KrSettingFiles.h"

#include "platform/datapacket/table.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

// A blank folder, a missing file and a file with no rows all give nullopt, so callers can tell "no
// class here" apart from a file that fails to load.
std::optional<TgevClassSession> GevReadClassSession(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return std::nullopt;
    const QString path = classdata::workFilePath(folder, QStringLiteral("ClsSes.xml"));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    dpk::Table table;
    table.loadFromFile(path);
    if (table.isEmpty())
        return std::nullopt;
    table.first();
    // A field the file lacks reads as an empty string, so a file without one of the descriptions
    // still yields a session.
    auto text = [&](const char16_t* name) { return table.hasField(name) ? table.field(name).asString() : QString(); };
    TgevClassSession s;
    s.sClsDesc = text(u"sClsDesc");
    s.sSesDesc = text(u"sSesDesc");
    s.sAnnoScol = text(u"sAnnoScol");
    s.sPstLDesc = text(u"sPstLDesc");
    // When the field is missing, iSfiId keeps its default 0, which ChooseMinutesForm treats like
    // any value other than 1.
    if (table.hasField(u"iSfiId"))
        s.iSfiId = static_cast<int>(table.field(u"iSfiId").asInt());
    if (table.hasField(u"iAnsFreDwgId"))
        s.iAnsFreDwgId = static_cast<int>(table.field(u"iAnsFreDwgId").asInt());
    return s;
}

int GevPrintPhaseOf(const TgevClassSession& session) {
    // For example, iAnsFreDwgId 3 gives 3, while 0, a negative value or an undeclared field all
    // give kgevNoPrintPhase.
    const int phase = session.iAnsFreDwgId.value_or(0);
    return phase > 0 ? phase : kgevNoPrintPhase;
}

namespace {

// Names the object and returns it with its own type, so it can be created and named in one
// expression, including in member initializers.
template <class T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromUtf8(name));
    return object;
}

// The order decides the page's place on the bar: "Scelta classe" takes 8 and so comes after every
// other page here.
TKrApgPage* makePage(QObject* owner, const char* name, const char* caption, int order) {
    auto* page = named(new TKrApgPage(owner), name);
    page->SetCaption(QString::fromUtf8(caption));
    page->SetOrder(order);
    return page;
}

// ClasseForm holds the class name of the window the command opens; of the commands below, only the
// minutes' wizard and the folder choice pass modal = true.
TKrAttForm* makeForm(QObject* owner, const char* name, TKrApgPage* page, const char* caption, int order, int image,
                     const char* form, bool modal = false) {
    auto* command = named(new TKrAttForm(owner), name);
    command->SetCaption(QString::fromUtf8(caption));
    command->SetOrder(order);
    command->SetImageIndex(image);
    command->ClasseForm = QString::fromUtf8(form);
    command->ModalForm = modal;
    command->SetParentPage(page);
    return command;
}

// No main window, or one that is not a TfmKrMDIGen, counts as "no child window", so the guarded
// commands may run.
bool anyChildWindowOpen() {
    const auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm());
    return main && !main->ChildWindows().isEmpty();
}

} // namespace

// The settings objects are created in the initializer list because the constructor body binds
// xpsWDir to xifPerc and ApplyWorkFolder reads through them.
TdmgevActivations::TdmgevActivations(QObject* owner)
    : TdmKrAttivazioni(owner), xifPerc(named(new TKrINIFile(this), "xifPerc")),
      xpsWDir(named(new TKrParString(this), "xpsWDir")), xIniFile(named(new TKrINIFile(this), "xIniFile")) {
    setObjectName(QStringLiteral("dmgevActivations"));

    xpgVal = makePage(this, "xpgVal", "Valutazione", 0);
    xpgControlli = makePage(this, "xpgControlli", "Recuperi / Esiti", 1);
    xpgRicognizione = makePage(this, "xpgRicognizione", "Ricognizione", 2);
    xpgVerbali = makePage(this, "xpgVerbali", "Verbali", 3);
    xpgVerbali->SetSorted(true);
    xpgStatistiche = makePage(this, "xpgStatistiche", "Statistiche", 4);
    xpgStampe = makePage(this, "xpgStampe", "Stampe", 5);
    xpgUtil = makePage(this, "xpgUtil", "Scelta classe", 8);

    xafGiudizi = makeForm(this, "xafGiudizi", xpgVal, "Giudizio", 4, 12, "TfmGevGiudizi");
    xafRecuperi = makeForm(this, "xafRecuperi", xpgControlli, "Recuperi per classe", 10, 18, "TfmGevRec");
    xafSngRec = makeForm(this, "xafSngRec", xpgControlli, "Singolo alunno", 30, 16, "TfmGevSngRec");
    xafEsiti = makeForm(this, "xafEsiti", xpgControlli, "Esiti per classe", 20, 17, "TfmGevEsitiRec");
    xafRicognizione = makeForm(this, "xafRicognizione", xpgRicognizione, "Ricognizione", 30, 6, "TfmzorRicognizione");
    xafPrepVerbali = makeForm(this, "xafPrepVerbali", xpgVerbali, "Preparazione", 10, 7, "TfmgevVerbale");
    xafWizVerbale =
        makeForm(this, "xafWizVerbale", xpgVerbali, "Organizzazione allegati", 20, 19, "TfmGevWizVerbale", true);
    // Runs the program named by SetFileName below from BinFolder, with the argument that
    // PrepareStatistics sets just before each run.
    xasStatistiche = named(new TKrAttShell(this), "xasStatistiche");
    xasStatistiche->SetCaption(QStringLiteral("Statistiche"));
    xasStatistiche->SetOrder(10);
    xasStatistiche->SetImageIndex(10);
    xasStatistiche->ShellStyle = SW_SHOWNORMAL;
    xasStatistiche->WaitEndOfProcess = false;
    xasStatistiche->SetParentPage(xpgStatistiche);
    xafStampe = makeForm(this, "xafStampe", xpgStampe, "Stampe", 1, 11, "TfmGevStampe");
    xafWDir = makeForm(this, "xafWDir", xpgUtil, "Scelta Classe", 10, -1, "TfmgevWDir", true);

    // Ricognizione and Scelta Classe refuse to start while any child window is open;
    // RefuseWithOpenWindows clears canContinue only in that case.
    xafRicognizione->BeforeExecute = [this](TKrCustomAtt*, bool& canContinue) {
        RefuseWithOpenWindows(QStringLiteral("Chiudere tutte le finestre prima di accedere alla Ricognizione."),
                              canContinue);
    };
    // Runs before each execution, so the minutes form follows the class session current at that
    // moment. It never cancels the command.
    xafPrepVerbali->BeforeExecute = [this](TKrCustomAtt*, bool&) { ChooseMinutesForm(); };
    xasStatistiche->BeforeExecute = [this](TKrCustomAtt*, bool& canContinue) { PrepareStatistics(canContinue); };
    // The catalogue window and the minutes' wizard read the print catalogue of the root folder.
    const auto setCatalogue = [](QWidget* form, TKrAttForm*) {
        // Only forms that implement TgevStampeSetup receive the catalogue; any other form passes
        // through unchanged.
        if (auto* setup = dynamic_cast<TgevStampeSetup*>(form))
            setup->SetCatalogue(files::resolvePath(UsrFolder() + QStringLiteral("GEV/")),
                                QStringLiteral("cartelle.cds"), QStringLiteral("stampe.cds"));
    };
    xafStampe->OnInizializedForm = setCatalogue;
    xafWizVerbale->OnInizializedForm = setCatalogue;
    xafWDir->BeforeExecute = [this](TKrCustomAtt*, bool& canContinue) {
        RefuseWithOpenWindows(QStringLiteral("Chiudere tutte le finestre prima di accedere alla Scelta Classe."),
                              canContinue);
    };
    // After the folder dialog, the main window reads the class session again for its status
    // panels.
    xafWDir->AfterExecute = [](TKrCustomAtt*) {
        if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
            main->UpdateStatusPanels();
    };

    // The settings file and the work folder it keeps.
    const KrSettingFileLocation perc = KrSettingFile(QStringLiteral("gevPerc.ini"));
    xifPerc->SetFileName(perc.fileName);
    xifPerc->SetFallbackFileName(perc.fallback);
    xifPerc->SetScriviSempre(true);
    // Read once: the folder in use changes only through "Scelta Classe", never because the
    // file changed underneath (every window of the session must see the same class).
    xifPerc->SetLeggiSempre(false);
    // The work folder lives under section "Percorso", key "Percorso" of that file.
    xpsWDir->SetCFGFile(xifPerc);
    xpsWDir->SetSection(QStringLiteral("Percorso"));
    xpsWDir->SetIdent(QStringLiteral("Percorso"));

    // The grade-board modules, in the mode of the meeting.
    m_dunActivations = std::make_unique<TdmdunActivations>();
    m_dunActivations->SetMode(QStringLiteral("Scrutinio"));
    m_dunDataSets = std::make_unique<TdmdunDataSets>();
    // Both modules must exist before the boards are installed, and the board commands are read
    // from m_dunActivations only after this.
    dunInstallClassBoard(*m_dunActivations, *m_dunDataSets);
    dunInstallStudentBoard(*m_dunActivations, *m_dunDataSets);

    // The board commands go first on "Valutazione"; "Giudizio" moves after them.
    TKrAttForm* carCls = m_dunActivations->xafCarCls;
    carCls->SetImageIndex(0);
    carCls->SetOrder(0);
    carCls->SetCaption(QStringLiteral("Intera classe"));
    carCls->SetParentPage(xpgVal);
    TKrAttForm* carSng = m_dunActivations->xafCarSng;
    carSng->SetImageIndex(1);
    carSng->SetOrder(2);
    carSng->SetCaption(QStringLiteral("Singolo alunno"));
    carSng->SetParentPage(xpgVal);
    xafGiudizi->SetParentPage(xpgVal);
    xafGiudizi->SetOrder(4);
    // Each name matches the ClasseForm of a command above, except TfmgevVerbaleFinale, which
    // ChooseMinutesForm may switch xafPrepVerbali to.
    KrRegisterForm<TfmGevGiudizi>(QStringLiteral("TfmGevGiudizi"));
    KrRegisterForm<TfmGevRec>(QStringLiteral("TfmGevRec"));
    KrRegisterForm<TfmGevEsitiRec>(QStringLiteral("TfmGevEsitiRec"));
    KrRegisterForm<TfmGevSngRec>(QStringLiteral("TfmGevSngRec"));
    KrRegisterForm<TfmgevVerbale>(QStringLiteral("TfmgevVerbale"));
    KrRegisterForm<TfmgevVerbaleFinale>(QStringLiteral("TfmgevVerbaleFinale"));
    KrRegisterForm<TfmzorRicognizione>(QStringLiteral("TfmzorRicognizione"));
    KrRegisterForm<TfmGevStampe>(QStringLiteral("TfmGevStampe"));
    KrRegisterForm<TfmGevWizVerbale>(QStringLiteral("TfmGevWizVerbale"));
    xafWDir->SetImageIndex(9);

    // Must come after xpsWDir is bound and both grade-board modules exist, because it reads the
    // parameter and calls into both modules.
    ApplyWorkFolder();

    xasStatistiche->SetDirectory(BinFolder());
    xasStatistiche->SetFileName(QStringLiteral("tav"));

    // The page is sorted only now, once the board commands have joined it with orders 0 and 2
    // ahead of Giudizio's 4.
    xpgVal->SetSorted(true);
}

TdmgevActivations::~TdmgevActivations() = default;

QString TdmgevActivations::WorkFolder() { return xpsWDir->AsString(); }

// For example, "classi/3A" with current folder /home/u is stored as "/home/u/classi/3A/", and
// "a/../b" is reduced to "b" before being made absolute.
void TdmgevActivations::SetWorkFolder(const QString& folder) {
    QString f = folder.trimmed();
    // A relative folder is taken from the current folder and stored in full.
    if (!f.isEmpty())
        f = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
    xpsWDir->SetValue(files::withTrailingSeparator(f));
    ApplyWorkFolder();
}

void TdmgevActivations::ApplyWorkFolder() {
    // The stored value is trimmed and given its separator again, so a value edited by hand in the
    // ini file still reaches every consumer in the same form.
    const QString folder = files::withTrailingSeparator(WorkFolder().trimmed());
    SetGevWorkFolder(folder);
    // Without a folder, xIniFile gets an empty file name rather than a path inside no folder.
    xIniFile->SetFileName(folder.isEmpty() ? QString() : classdata::workFilePath(folder, QStringLiteral("Info.ini")));
    m_dunActivations->SetWorkFolder(folder);
    m_dunDataSets->BindFiles(folder);
}

QString TdmgevActivations::TavParameter(const QString& workFolder) {
    if (workFolder.trimmed().isEmpty())
        return QString();
    // For example, "/scuola/3A/" becomes "/scuola/3A" in double quotes, and a blank folder gives
    // an empty parameter.
    return QLatin1Char('"') + files::withoutTrailingSeparator(workFolder) + QLatin1Char('"');
}

// Only ever sets canContinue to false; with no child window open it leaves the flag as the caller
// passed it.
void TdmgevActivations::RefuseWithOpenWindows(const QString& message, bool& canContinue) {
    if (!anyChildWindowOpen())
        return;
    KrMsgDlg(message, kmAvviso);
    canContinue = false;
}

// Without a session the previous choice stays, so xafPrepVerbali keeps its initial TfmgevVerbale
// until a session is read.
void TdmgevActivations::ChooseMinutesForm() {
    const std::optional<TgevClassSession> session = GevReadClassSession(WorkFolder());
    if (!session)
        return;
    xafPrepVerbali->ClasseForm =
        session->iSfiId == 1 ? QStringLiteral("TfmgevVerbale") : QStringLiteral("TfmgevVerbaleFinale");
}

// The parameter is rebuilt on every run, so tav always receives the folder in use when the command
// starts.
void TdmgevActivations::PrepareStatistics(bool& canContinue) {
    const QString folder = WorkFolder();
    // The quotes group the folder into one argument; a quote inside it cannot be passed.
    if (folder.contains(QLatin1Char('"'))) {
        KrMsgDlg(QStringLiteral("Il percorso di lavoro \"%1\" contiene le virgolette (\"): "
                                "le statistiche non si possono aprire su questa cartella.")
                     .arg(folder),
                 kmAvviso);
        canContinue = false;
        return;
    }
    xasStatistiche->Param = TavParameter(folder);
}
