// The work-folder dialog: what it shows for a folder, what OK stores, what browsing and
// cancelling do.

#include "appfixture.h"

#include "gev/app/dmgevActivations.h"
#include "gev/app/fmgevWDir.h"
#include "gev/board/dmdunActivations.h"

#include "platform/files/paths.h"

#include "framework/forms/KrChooser.h"

#include "qtprinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Answers every folder question with `answer`.
class FolderChooser : public KrChooser {
public:
    // Holds one fixed answer. Every call to Folder returns it, whether it holds a path or is
    // empty.
    explicit FolderChooser(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    // Records the folder that browsing starts from, so a test can check it. It ignores the parent
    // and the title and gives back the fixed answer.
    std::optional<QString> Folder(QWidget*, const QString&, const QString& folder) override {
        asked.append(folder);
        return m_answer;
    }
    // Starting folders, in call order.
    QStringList asked;

private:
    std::optional<QString> m_answer;
};

// Flattens a combo box into "text=data" strings, such as "Estate=242", so one comparison checks
// both labels and phase ids in order. An empty box gives an empty list.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString());
    return list;
}

// Each test gets a fresh root folder, a responder that answers messages by script, and the data
// module that the dialog reads and writes.
struct WorkFolderDialog : WithKrApp, testing::Test {
    apptest::GevRoot root;
    ScriptedResponder responder;
    TdmgevActivations dm;

    // The dialog, shown (not run modally) on the folder `folder`.
    QPointer<TfmgevWDir> open(const QString& folder) {
        dm.SetWorkFolder(folder);
        QPointer<TfmgevWDir> dialog = new TfmgevWDir(nullptr, &dm);
        dialog->show();
        return dialog;
    }

    // Dialogs deleted with deleteLater are destroyed here, while the fixture's data module still
    // exists.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(WorkFolderDialog, StartsOnTheWorkFolderOrTheClassesFolderWithoutAnError) {
    // Builds a dialog with no work folder set and returns the path it shows.
    auto firstStart = [this] {
        auto dialog = std::make_unique<TfmgevWDir>(nullptr, &dm);
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Percorso di lavoro"));
        EXPECT_TRUE(dialog->lbClasse->text().isEmpty()); // nothing chosen yet: nothing wrong yet
        EXPECT_FALSE(dialog->bbOk->isEnabled());
        return dialog->edPercorso->text();
    };
    // USR/CLASSI does not exist yet, so the path is empty. Once the folder exists, it is shown
    // with a trailing '/'.
    EXPECT_EQ(firstStart(), QString());
    ASSERT_TRUE(QDir().mkpath(root.root + QStringLiteral("USR/CLASSI")));
    EXPECT_EQ(firstStart(), root.root + QStringLiteral("USR/CLASSI/"));

    // A work folder that is set takes priority over USR/CLASSI. It is shown with a trailing '/',
    // so .../classe becomes .../classe/.
    dm.SetWorkFolder(root.dir.filePath(QStringLiteral("classe")));
    std::unique_ptr<TfmgevWDir> dialog(new TfmgevWDir(nullptr, &dm));
    EXPECT_EQ(dialog->edPercorso->text(), root.dir.filePath(QStringLiteral("classe/")));
}

// `phase` is the phase stored in the class folder. `printPhase` is what PendingPrintPhase must
// report: 242 is listed and selected at index 1, 300 is kept although it is not listed, and 0
// gives kgevNoPrintPhase.
struct ValidationCase {
    const char* title;
    bool classFile;
    bool withPhaseField;
    int phase;
    bool valid;
    int selected; // index in both lists; -1 none
    int printPhase;
};

class Validation : public WorkFolderDialog, public testing::WithParamInterface<ValidationCase> {};

TEST_P(Validation, ShowsTheClassAndThePhasesOfAValidFolder) {
    const ValidationCase& c = GetParam();
    const QString folder =
        c.classFile ? root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, c.phase, c.withPhaseField)
                    : root.dir.filePath(QStringLiteral("vuota/"));
    // The folder is created in every case, so an invalid result comes from its contents and not
    // from the folder being absent.
    QDir().mkpath(folder);
    QPointer<TfmgevWDir> dialog = open(folder);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->paFaseStampe->isHidden());
    EXPECT_EQ(dialog->PendingPrintPhase(), c.printPhase);
    // An invalid folder shows the invalid-folder text and leaves course and phases hidden and
    // empty.
    if (!c.valid) {
        EXPECT_EQ(dialog->lbClasse->text(), TfmgevWDir::InvalidFolderText());
        EXPECT_TRUE(dialog->lbCorso->isHidden());
        EXPECT_TRUE(dialog->lbCorso->text().isEmpty());
        EXPECT_TRUE(dialog->paFase->isHidden());
        EXPECT_EQ(dialog->cboFase->count(), 0);
        return;
    }
    EXPECT_EQ(dialog->lbClasse->text(), QStringLiteral("5A"));
    EXPECT_EQ(dialog->lbCorso->text(), QStringLiteral("Liceo scientifico"));
    EXPECT_TRUE(dialog->lbCorso->isVisible());
    EXPECT_TRUE(dialog->paFase->isVisible());
    // Both combo boxes list the same phases in the same order, and `selected` is the current index
    // of each.
    const QStringList phases{"Primo periodo=241", "Estate=242"};
    EXPECT_EQ(items(dialog->cboFase), phases);
    EXPECT_EQ(items(dialog->cboFaseStampe), phases);
    EXPECT_EQ(dialog->cboFase->currentIndex(), c.selected);
    EXPECT_EQ(dialog->cboFaseStampe->currentIndex(), c.selected);
}

// Each case is named by its title, so a failure reports "phaseZero" and not an index.
INSTANTIATE_TEST_SUITE_P(Folders, Validation,
                         testing::Values(ValidationCase{"valid", true, true, 242, true, 1, 242},
                                         ValidationCase{"phaseZero", true, true, 0, true, -1, kgevNoPrintPhase},
                                         ValidationCase{"phaseNotListed", true, true, 300, true, -1, 300},
                                         ValidationCase{"noPhaseField", true, false, 0, false, -1, kgevNoPrintPhase},
                                         ValidationCase{"noClassFile", false, true, 0, false, -1, kgevNoPrintPhase}),
                         [](const testing::TestParamInfo<ValidationCase>& p) { return std::string(p.param.title); });

TEST_F(WorkFolderDialog, OkStoresTheFolderAndThePhases) {
    const QString folder = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    const QString other = root.classFolder(QStringLiteral("4B"), QStringLiteral("4B"), 1, 241);
    QPointer<TfmgevWDir> dialog = open(other);
    // The folder is typed without its trailing separator, yet the stored folder below must still
    // equal `folder`.
    dialog->edPercorso->setText(files::withoutTrailingSeparator(folder));
    // The field is not marked modified here, so the typed folder is checked by calling Validate
    // directly. This loads 5A's phases before one is picked.
    dialog->Validate();
    // Index 0 is 241 "Primo periodo", which becomes the outcome phase. The print phase stays 242,
    // the phase stored in the folder.
    dialog->cboFase->setCurrentIndex(0);
    dialog->bbOk->click();

    // OK stores the folder in four places: the data module, its board activations, the global
    // setting and ETC/gevPerc.ini.
    EXPECT_EQ(dm.WorkFolder(), folder);
    EXPECT_EQ(dm.dunActivations().WorkFolder(), folder);
    EXPECT_EQ(GevWorkFolder(), folder);
    EXPECT_EQ(GevOutcomePhase(), (TgevPhase{241, QStringLiteral("Primo periodo")}));
    EXPECT_EQ(GevPrintPhase(), 242);
    QFile ini(root.root + QStringLiteral("ETC/gevPerc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("Percorso=") + folder));
}

TEST_F(WorkFolderDialog, OkIsRefusedWhileTheFolderIsInvalid) {
    const QString valid = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    const QString obsolete = root.classFolder(QStringLiteral("vecchia"), QStringLiteral("3C"), 2, 0, false);
    const QString empty = root.dir.filePath(QStringLiteral("vuota/"));
    QDir().mkpath(empty);
    const QString missing = root.dir.filePath(QStringLiteral("non-esiste/"));
    // A print phase set beforehand must survive every refusal.
    SetGevPrintPhase(242);
    // The obsolete folder has no phase field, the empty folder has no class file, and the missing
    // folder was never created.
    for (const QString& invalid : {obsolete, empty, missing}) {
        SCOPED_TRACE(invalid.toStdString());
        QPointer<TfmgevWDir> dialog = open(valid);
        dialog->edPercorso->setText(invalid);
        // Marking the field modified, as typing would, makes OK check the text first.
        dialog->edPercorso->setModified(true);
        dialog->bbOk->click(); // checks the typed folder and refuses it
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->lbClasse->text(), TfmgevWDir::InvalidFolderText());
        EXPECT_FALSE(dialog->bbOk->isEnabled());
        EXPECT_EQ(dm.WorkFolder(), valid);
        EXPECT_EQ(GevPrintPhase(), 242);
        // Typing again gives OK back; a valid folder is taken.
        dialog->edPercorso->clear();
        // Typing key by key turns OK back on after the refusal.
        QTest::keyClicks(dialog->edPercorso, valid);
        EXPECT_TRUE(dialog->bbOk->isEnabled());
        dialog->bbOk->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Each dialog is deleted before the next folder is tried.
        delete dialog;
    }
}

TEST_F(WorkFolderDialog, ATypedFolderIsCheckedBeforeItsPhasesAreStored) {
    const QString folder = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    // This class folder stores phase 0.
    const QString other = root.classFolder(QStringLiteral("4B"), QStringLiteral("4B"), 1, 0);
    QPointer<TfmgevWDir> dialog = open(folder);
    dialog->edPercorso->setText(other);
    dialog->edPercorso->setModified(true);
    dialog->bbOk->click();
    // After OK, no print phase and no outcome phase remain from 5A's 242.
    EXPECT_EQ(dm.WorkFolder(), other);
    EXPECT_EQ(GevPrintPhase(), kgevNoPrintPhase);
    EXPECT_FALSE(GevOutcomePhase().has_value());
}

TEST_F(WorkFolderDialog, BrowsingChecksTheChosenFolderAndCancelKeepsEverything) {
    const QString folder = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    const QString other = root.classFolder(QStringLiteral("4B"), QStringLiteral("4B"), 1, 241);
    SetGevPrintPhase(242);
    auto chooser = std::make_unique<FolderChooser>(files::withoutTrailingSeparator(other));
    // The raw pointer is kept before ownership moves into KrSetChooser.
    FolderChooser* asked = chooser.get();
    // KrSetChooser returns the chooser it replaces, and that chooser is put back at the end.
    std::unique_ptr<KrChooser> previous = KrSetChooser(std::move(chooser));

    QPointer<TfmgevWDir> dialog = open(folder);
    dialog->sbSfoglia->click();
    // Browsing starts from the current folder, with its trailing '/'.
    ASSERT_EQ(asked->asked, QStringList{folder});
    // The chosen folder is checked at once: it shows class 4B, with phase 241 selected at index 0
    // and pending as the print phase.
    EXPECT_EQ(dialog->edPercorso->text(), other);
    EXPECT_EQ(dialog->lbClasse->text(), QStringLiteral("4B"));
    EXPECT_EQ(dialog->cboFase->currentIndex(), 0);
    EXPECT_EQ(dialog->PendingPrintPhase(), 241);

    // Cancel stores nothing, so the folder, print phase 242 and the empty outcome phase are
    // unchanged.
    dialog->bbCancel->click();
    EXPECT_EQ(dm.WorkFolder(), folder);
    EXPECT_EQ(GevPrintPhase(), 242);
    EXPECT_FALSE(GevOutcomePhase().has_value());
    KrSetChooser(std::move(previous));
}

} // namespace
