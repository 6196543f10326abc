// The two minutes windows on the demo class, driven through their widgets: marks and votes on
// the students page, an absent teacher, "Salva", a failed load, and the subject dialog.
#include "../../framework/KrTestSupport.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrTableModel.h"
#include "gev/classdata/workfolder.h"
#include "gev/minutes/fmgevVerbale.h"
#include "gev/minutes/fmgevVrbDialogs.h"
#include "tools/mkclass/democlass.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Loads the table stored in `file` and returns one string per record, in record order, made of the
// listed fields' text joined by '|'. For example, the fields Nome Alunno, Favorevoli and Contrari
// on a record with 5 and 2 give "Conte Samuele|5|2".
QStringList rowsOf(const QString& file, const QStringList& fields) {
    dpk::Table t;
    t.loadFromFile(file);
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << t.stringAt(r, t.requireField(f));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The visible row of the summary whose student is `name`.
int studentRow(TKrDBGrid* grid, const QString& name) {
    // Compares the displayed text of column 0 in each row and returns the first row that matches,
    // or -1 when no row does.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == name)
            return r;
    return -1;
}

// Matches on the model's field name for each column rather than on header text, and returns -1
// when no column holds that field.
int columnOf(TKrDBGrid* grid, const QString& field) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->Model()->ColumnField(c) == field)
            return c;
    return -1;
}

// Both events go to the viewport at the cell's centre, because the view takes mouse input there.
// The single click comes first, as it would before a user's double click.
void doubleClick(TKrDBGrid* grid, int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clears the old text with select-all and Backspace, then types the new text. Everything goes
// through key events, so the edit's own key handling sees it; `setText` would skip that handling.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Fixture shared by both minutes windows. `W` is the window class, and each test builds a fresh
// demo class under a temporary folder.
template <class W> class MinutesWindow : public ::testing::Test, public WithKrApp {
protected:
    // The demo class goes into a "5B/" subfolder of the temporary directory. `session` picks the
    // kind of meeting it is written for.
    void open(mkclass::Session session) {
        folder = dir.path() + QStringLiteral("/5B/");
        QDir().mkpath(folder);
        mkclass::Options o;
        o.session = session;
        mkclass::writeDemoClass(folder, o);
        show();
    }
    // `unique_ptr` owns the window, so delete-on-close is turned off; otherwise closing the window
    // would destroy it behind the pointer's back. Page index 3 holds the student summary the tests
    // use first, and tests that need another page switch to it themselves.
    void show() {
        window = std::make_unique<W>(nullptr, folder);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1200, 800);
        window->show();
        window->pcPagine->setCurrentIndex(3);
    }
    QTemporaryDir dir;
    QString folder;
    // Records each message the windows show and answers them from the queued `answers`. Tests
    // check how many messages appeared and what they said.
    ScriptedResponder responder;
    // Declared last, so it is destroyed first: the window goes away while the responder and the
    // temporary folder still exist.
    std::unique_ptr<W> window;
};

using TermWindow = MinutesWindow<TfmgevVerbale>;
using FinalWindow = MinutesWindow<TfmgevVerbaleFinale>;

// The demo student whose row the tests below edit.
const QString kConte = QStringLiteral("Conte Samuele");

} // namespace

TEST_F(TermWindow, MajorityMarkedByDoubleClickVotesTypedAndSaved) {
    open(mkclass::Session::Intermedia);
    EXPECT_TRUE(responder.messages.isEmpty());
    TKrDBGrid* grid = window->grAlunni;
    const int row = studentRow(grid, kConte);
    ASSERT_GE(row, 0);
    // A double click on the "M" column marks the student there with "X" and leaves the "U" column
    // empty.
    doubleClick(grid, row, columnOf(grid, QStringLiteral("M")));
    EXPECT_EQ(grid->model()->index(row, columnOf(grid, QStringLiteral("M"))).data().toString(), QStringLiteral("X"));
    EXPECT_EQ(grid->model()->index(row, columnOf(grid, QStringLiteral("U"))).data().toString(), QString());
    // A vote count that is no whole number is refused with a message.
    retype(window->edFavorevoli, QStringLiteral("-3"));
    QTest::mouseClick(window->sbApplica, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(grid->model()->index(row, columnOf(grid, QStringLiteral("F"))).data().toString().isEmpty());
    // The accepted votes are 5 in favour and 2 against, plus the lowercase letter "a". The saved
    // files show that letter as "A" in AluLet.cds.
    retype(window->edFavorevoli, QStringLiteral("5"));
    retype(window->edContrari, QStringLiteral("2"));
    retype(window->edLettera, QStringLiteral("a"));
    QTest::mouseClick(window->sbApplica, Qt::LeftButton);
    EXPECT_EQ(responder.messages.size(), 1);
    // Saving adds no message, so the count stays at the single refusal from earlier.
    window->tbSalva->trigger();
    EXPECT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(rowsOf(folder + QStringLiteral("out/condottamag.cds"),
                     {QStringLiteral("Nome Alunno"), QStringLiteral("Favorevoli"), QStringLiteral("Contrari")}),
              QStringList{kConte + QStringLiteral("|5|2")});
    EXPECT_EQ(rowsOf(folder + QStringLiteral("out/AluLet.cds"), {QStringLiteral("Alunno"), QStringLiteral("Tipo")}),
              QStringList{kConte + QStringLiteral("|A")});
}

TEST_F(TermWindow, AMajorityWithoutVotesIsAskedAboutBeforeSaving) {
    open(mkclass::Session::Intermedia);
    TKrDBGrid* grid = window->grAlunni;
    doubleClick(grid, studentRow(grid, kConte), columnOf(grid, QStringLiteral("M")));
    // The majority has no votes, so `Save` asks about it first. The queued No makes `Save` return
    // false, and condottamag.cds is never written.
    responder.answers = {mrNo};
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages.first().text.contains(kConte + QStringLiteral(" (condotta)")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("out/condottamag.cds")));
}

TEST_F(TermWindow, AnAbsentTeacherNeedsASubstituteAndComesBack) {
    open(mkclass::Session::Intermedia);
    window->pcPagine->setCurrentIndex(1);
    const int before = window->grDocenti->model()->rowCount();
    // With no teacher marked absent yet, "present" stays disabled.
    window->grDocenti->setCurrentIndex(window->grDocenti->model()->index(0, 1));
    EXPECT_FALSE(window->sbPresente->isEnabled());
    // The first click has no substitute name, so it only asks for one and moves nothing.
    QTest::mouseClick(window->sbAssente, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages.first().text, QStringLiteral("Immettere il nome del sostituto"));
    // The lowercase "rossi" typed here is shown as "ROSSI".
    QTest::keyClicks(window->edSostituto, QStringLiteral("rossi"));
    EXPECT_EQ(window->edSostituto->text(), QStringLiteral("ROSSI"));
    QTest::mouseClick(window->sbAssente, Qt::LeftButton);
    EXPECT_EQ(window->grDocentiAss->model()->rowCount(), 1);
    EXPECT_LT(window->grDocenti->model()->rowCount(), before);
    EXPECT_TRUE(window->sbPresente->isEnabled());
    window->grDocentiAss->setCurrentIndex(window->grDocentiAss->model()->index(0, 0));
    // Bringing the only absent teacher back restores the original row count and disables "present"
    // again.
    QTest::mouseClick(window->sbPresente, Qt::LeftButton);
    EXPECT_EQ(window->grDocenti->model()->rowCount(), before);
    EXPECT_FALSE(window->sbPresente->isEnabled());
}

// The subject dialog of a term meeting takes groups 1 to 3; "Annulla" changes nothing.
TEST_F(TermWindow, SubjectDialogRefusesGroupFourAndCancelChangesNothing) {
    open(mkclass::Session::Intermedia);
    minutes::MinutesDocument& doc = window->Minutes();
    const int sit = mkclass::studentSitId(2);
    {
        // Each dialog lives in its own block, so it is destroyed before the document is checked.
        TfmgevVrbMat dlg(doc, sit, kConte, window.get());
        ASSERT_GT(dlg.Rows().recordCount(), 0);
        retype(dlg.edGruppo, QStringLiteral("4"));
        EXPECT_FALSE(dlg.PostGroup());
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages.first().text,
                  QStringLiteral("Valore del gruppo non corretto. Deve essere compreso nell'intervallo [1,3]"));
        retype(dlg.edGruppo, QStringLiteral("2"));
        EXPECT_TRUE(dlg.PostGroup());
        // `reject` drops the group, even though `PostGroup` had accepted 2.
        dlg.reject();
    }
    EXPECT_FALSE(doc.HasGroup(sit));
    {
        TfmgevVrbMat dlg(doc, sit, kConte, window.get());
        retype(dlg.edGruppo, QStringLiteral("2"));
        // Only `accept` stores the group in the document.
        dlg.accept();
    }
    EXPECT_TRUE(doc.HasGroup(sit));
}

TEST_F(FinalWindow, AfterAFailedLoadSaveIsOffAndClosingWritesNothing) {
    folder = dir.path() + QStringLiteral("/5B/");
    QDir().mkpath(folder);
    // With default options, removing AluMat.xml after writing makes the load fail, with one
    // message about missing files.
    mkclass::writeDemoClass(folder, {});
    QFile::remove(folder + QStringLiteral("AluMat.xml"));
    show();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages.first().text.startsWith(
        QStringLiteral("Impossibile completare il caricamento, mancano dei file!")));
    EXPECT_FALSE(window->tbSalva->isEnabled());
    EXPECT_TRUE(window->close()); // nothing asked
    EXPECT_EQ(responder.messages.size(), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("outfin/DUNAluRiep.xml")));
}

TEST_F(FinalWindow, OutcomeMajorityRefusedWhenImpossibleAndClosingAsksToSave) {
    open(mkclass::Session::Finale);
    TKrDBGrid* grid = window->grAlunni;
    window->SelectStudent(studentRow(grid, kConte));
    // A majority of 3 in favour and 7 against is refused with a message, and the outcome column
    // keeps "U". The reverse, 7 for and 3 against, is taken and shows "M".
    EXPECT_FALSE(window->ApplyDecision(QStringLiteral("E"), true, QStringLiteral("3"), QStringLiteral("7")));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(grid->model()->index(studentRow(grid, kConte), columnOf(grid, QStringLiteral("E_FC"))).data().toString(),
              QStringLiteral("U"));
    EXPECT_TRUE(window->ApplyDecision(QStringLiteral("E"), true, QStringLiteral("7"), QStringLiteral("3")));
    EXPECT_EQ(grid->model()->index(studentRow(grid, kConte), columnOf(grid, QStringLiteral("E_FC"))).data().toString(),
              QStringLiteral("M"));
    // Closing with changes asks before saving. The queued Yes writes AluPro.cds, and `filter`
    // keeps only this student's line.
    responder.answers = {mrYes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(responder.messages.last().text, QStringLiteral("Salvare le modifiche prima di chiudere ?"));
    EXPECT_EQ(rowsOf(folder + QStringLiteral("outfin/AluPro.cds"),
                     {QStringLiteral("Nome Alunno"), QStringLiteral("Favorevoli"), QStringLiteral("Contrari")})
                  .filter(kConte),
              QStringList{kConte + QStringLiteral("|7|3")});
}

// The dialog opens on unanimity with the vote fields disabled. `SetDecision(true, 7, 3)` enables
// them and fills in the counts, and choosing unanimity again disables them.
TEST(DecisionDialog, VotesEnabledExactlyWithMajority) {
    krTestApp();
    TfmgevVrbUnMag dlg;
    EXPECT_TRUE(dlg.rbUnanimita->isChecked());
    EXPECT_FALSE(dlg.edFavorevoli->isEnabled());
    dlg.SetDecision(true, 7, 3);
    EXPECT_TRUE(dlg.edFavorevoli->isEnabled());
    EXPECT_EQ(dlg.edContrari->text(), QStringLiteral("3"));
    dlg.rbUnanimita->setChecked(true);
    EXPECT_FALSE(dlg.edContrari->isEnabled());
}
