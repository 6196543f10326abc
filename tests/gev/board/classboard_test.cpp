// The class board on a small class: opening, typing and checking values, the working copies
// and averages that follow each edit, saving, passing proposals into grades, closing.
#include "classboard.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/fmKrWait.h"
#include "framework/params/KrColor.h"
#include "framework/params/KrProfileFile.h"
#include "gev/board/fmdunParVis.h"
#include "platform/datapacket/error.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTimer>

#include <deque>
#include <memory>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// Grades page: columns 1 ITA S, 2 ITA O, 3 MAT O, 4 REL O; rows 2 Rossi, 3 Bianchi, 4 Verdi.
constexpr int kItaS = 1, kItaO = 2, kMat = 3, kRel = 4;
// Rows 0 and 1 of the grades grid are headers (subject codes, then components), so students start
// at row 2; column 0 holds the student names.
constexpr int kRossi = 2, kBianchi = 3, kVerdi = 4;

// Collects the texts of columns 1 onward of one row, putting "#" for any cell whose TRecVot is
// read-only. A cell with no TRecVot, or an editable one, gives its text as shown. For example,
// Verdi's row reads 9, empty, #, empty, because MAT is read-only for him.
QStringList texts(const TvikStringGrid& g, int row) {
    QStringList out;
    for (int c = 1; c < g.ColCount(); ++c)
        out << (g.ObjectAs<TRecVot>(c, row) && g.ObjectAs<TRecVot>(c, row)->readOnly ? QStringLiteral("#")
                                                                                     : g.Cells(c, row));
    return out;
}

// Reads one cell of a page's side summary grid. Its row 0 holds the column titles and row n holds
// the n-th student, so row 1 is Rossi.
QString summary(const ClassBoard& b, int pagina, int col, int row) {
    return b.page(pagina).frdunEsMeCr1->grDettaglio->Cells(col, row);
}

// The stored grade keys become single bytes near their end: the second new key of a save
// cannot be written.
void narrowGradeKeys(ClassBoardFolder& f) {
    // The current rows are loaded first so their keys can be rewritten while iPKId still has its
    // original type.
    dpk::Table grades;
    grades.open(f.file("ClsVot.xml"));
    // Only this copy of the definitions is narrowed, and only for the field matching iPKId
    // case-insensitively; the loaded table keeps its own definitions.
    std::vector<dpk::FieldDef> fields = grades.fields();
    for (dpk::FieldDef& d : fields)
        if (d.name.compare(QLatin1String("iPKId"), Qt::CaseInsensitive) == 0)
            d.type = dpk::FieldType::I1;
    for (grades.first(); !grades.eof(); grades.next()) {
        grades.edit();
        // Caps each key, so key 3 becomes 123 and every key of 6 or more becomes 126.
        grades.field(u"iPKId").setInt(120 + std::min<qint64>(grades.field(u"iPKId").asInt(), 6));
        grades.post();
    }
    // Rows are copied into a table built from the narrowed definitions; the change log is then
    // merged and the result overwrites ClsVot.xml.
    dpk::Table narrow(fields);
    narrow.appendRowsFrom(grades);
    narrow.mergeChangeLog();
    narrow.saveToFile(f.file("ClsVot.xml"));
}

} // namespace

// --- Opening -------------------------------------------------------------------------------

TEST(ClassBoardOpening, ShowsThePagesOfTheSessionFilledFromTheWorkFolder) {
    // The fixture exposes folder, ds, act, responder and board, which the checks below read
    // directly.
    ClassBoard b;
    EXPECT_TRUE(b.act.ClassBoardOpen);
    EXPECT_EQ(b.board->windowTitle(), QStringLiteral("Anno: 2024/2025  Sessione: Scrutinio finale  Classe: 5A"));
    // Pages 0, 1, 3 and 4 are expected visible for this session; a mismatch prints the page's tab
    // text.
    const QList<bool> shown{true, true, false, true, true, false, false, false, false, false};
    for (int p = 0; p < P::NumeroPagine; ++p)
        EXPECT_EQ(b.board->PaginaVisibile(p), shown[p]) << b.board->pcMain->tabText(p).toStdString();
    EXPECT_EQ(b.board->pcMain->tabText(P::pgFin), QStringLiteral("Esito finale"));

    const TvikStringGrid& g = b.grid(P::pgVot);
    EXPECT_EQ(g.nRowIntest(), 2);
    EXPECT_EQ((QStringList{g.Cells(1, 0), g.Cells(2, 0), g.Cells(3, 0), g.Cells(4, 0)}),
              (QStringList{"ITA", "ITA", "MAT", "REL"}));
    EXPECT_EQ((QStringList{g.Cells(1, 1), g.Cells(2, 1), g.Cells(3, 1), g.Cells(4, 1)}),
              (QStringList{"Componente S", "Componente O", "Componente O", "Componente O"}));
    EXPECT_EQ(g.Cells(0, kBianchi), QStringLiteral("02) Bianchi Anna"));
    EXPECT_EQ(texts(g, kRossi), (QStringList{"6", "7", "8", ""}));
    EXPECT_EQ(texts(g, kBianchi), (QStringList{"5", "", "", ""}));
    EXPECT_EQ(texts(g, kVerdi), (QStringList{"9", "", "#", ""})); // Verdi does not take MAT
    // Each cell object carries its stored row key (iPKId), its scale level (iValId) and its
    // numeric value (iValDato), so Rossi's MAT 8 is stored row 3 at level 208.
    const TRecVot* rossiMat = g.ObjectAs<TRecVot>(kMat, kRossi);
    EXPECT_EQ(rossiMat->iPKId, 3);
    EXPECT_EQ(rossiMat->iValId, 208);
    EXPECT_EQ(rossiMat->iValDato, 8);
    EXPECT_FALSE(g.Modificato());
    EXPECT_EQ(b.page(P::pgVot).laNameCaption->text(), QStringLiteral("Rossi Mario"));
    // The label follows the current student, Rossi at opening, and shows a comma decimal separator
    // followed by two spaces.
    EXPECT_EQ(b.page(P::pgVot).laMedia->text(), QStringLiteral("Media: 7,17  "));

    // The absences page has a single header row, so Rossi is on row 1, and his first subject has 3
    // hours.
    const TvikStringGrid& hours = b.grid(P::pgAss);
    EXPECT_EQ(hours.nRowIntest(), 1);
    EXPECT_EQ(texts(hours, 1), (QStringList{"3", "", ""}));

    // The working copies are the saved files; the side summary shows every average.
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), fileBytes(b.folder.file("ClsVot.xml")));
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVtp.xml")), fileBytes(b.folder.file("ClsVtp.xml")));
    // Row 0 of the summary holds the column title; rows 1 to 3 hold Rossi, Bianchi and Verdi.
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 0), QStringLiteral("Media"));
    // Within ITA the S component counts twice: (12 + 7) / 3 = 6.33. Each subject then counts once:
    // (6.33 + 8) / 2 = 7.17.
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 1), QStringLiteral("7,17")); // ((6·2+7)/3 + 8) / 2
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 2), QStringLiteral("5"));
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 3), QStringLiteral("9"));
    // The absences page keeps its side summary hidden.
    EXPECT_FALSE(b.page(P::pgAss).frdunEsMeCr1->isVisible());
}

// Records what the wait window shows while the board loads.
class WaitWatcher : public QObject {
public:
    // Texts in order of appearance: the wait window's title and heading at each Show, then each
    // distinct lbStatus text at its first paint.
    QStringList seen;
    QWidget* board = nullptr;
    // Starts true and turns false for good the first time the wait window shows or paints while
    // the board is disabled or not yet set.
    bool boardEnabledMeanwhile = true;

protected:
    // Installed on the whole application, so it sees every object's events. It only records, and
    // returns false so each event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* wait = qobject_cast<TfmKrWait*>(watched)) {
            if (event->type() == QEvent::Show)
                seen << wait->windowTitle() << wait->lbTitle->text();
            if (event->type() == QEvent::Show || event->type() == QEvent::Paint)
                boardEnabledMeanwhile = boardEnabledMeanwhile && board && board->isEnabled();
        }
        // Any QLabel named lbStatus counts, not only one inside the wait window; a text already
        // recorded, such as a title, is skipped.
        if (auto* status = qobject_cast<QLabel*>(watched);
            status && status->objectName() == QLatin1String("lbStatus") && event->type() == QEvent::Paint &&
            !seen.contains(status->text()))
            seen << status->text();
        return false;
    }
};

// The board is built by hand rather than through ClassBoard, so the test can call CaricaDati
// itself with the watcher installed around that call only.
TEST(ClassBoardOpening, AWaitWindowShowsTheLoadingAndTheBoardWaits) {
    WithKrApp app;
    ScriptedResponder responder;
    ClassBoardFolder folder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    // Data sets and activations both point at the fixture folder before the session is loaded and
    // the board is built on them.
    ds.BindFiles(folder.path);
    act.SetWorkFolder(folder.path);
    ds.LoadClassSession();
    TfmdunCarCls board(ds, act);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&board));
    WaitWatcher watcher;
    watcher.board = &board;
    // The filter covers just the CaricaDati call and is removed before the checks, so later events
    // add nothing.
    qApp->installEventFilter(&watcher);
    board.CaricaDati();
    qApp->removeEventFilter(&watcher);
    ASSERT_GE(watcher.seen.size(), 2);
    EXPECT_EQ(watcher.seen[0], QStringLiteral("Caricamento dei dati dello scrutinio"));
    EXPECT_EQ(watcher.seen[1], QStringLiteral("L'operazione potrebbe richiedere qualche minuto.."));
    EXPECT_TRUE(watcher.seen.contains(QStringLiteral("Caricamento dei voti proposti")));
    // At least once during loading the board was disabled while the wait window showed or painted;
    // the next check proves it is enabled again afterwards.
    EXPECT_FALSE(watcher.boardEnabledMeanwhile);
    EXPECT_TRUE(board.isEnabled());
    // No wait window may remain visible once loading is over.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfmKrWait*>(w) && w->isVisible());
    EXPECT_EQ(board.focusWidget(), board.frdunCarClsVot->grGrid); // ready for typing
}

TEST(ClassBoardOpening, TaxonomiesFollowTheAnswerToTheQuestion) {
    // Opens a fresh board for each answer; the third ClassBoard argument is the scripted answer to
    // the taxonomy question.
    for (const int answer : {mrYes, mrNo}) {
        ClassBoard b(true, {}, answer);
        ASSERT_EQ(b.responder.messages.size(), 1);
        EXPECT_EQ(b.responder.messages[0].text,
                  QStringLiteral("Caricare la scheda delle tassonomie durante lo scrutinio?"));
        EXPECT_EQ(b.board->PaginaVisibile(P::pgTas), answer == mrYes);
        if (answer == mrYes) {
            const TvikStringGrid& g = b.grid(P::pgTas);
            // One name column plus the single component T column.
            EXPECT_EQ(g.ColCount(), 2);
            EXPECT_EQ(g.Cells(1, 1), QStringLiteral("Componente T"));
            ASSERT_TRUE(b.select(P::pgTas, 1, 2));
            b.enter(P::pgTas, QStringLiteral("6")); // a grade level is no taxonomy level
            // A refused value keeps the cursor on its cell.
            EXPECT_EQ(b.current(P::pgTas), QPoint(1, 2));
            // The refused text is cleared directly, so the next entry starts from an empty cell.
            b.grid(P::pgTas).SetCells(1, 2, QString());
            b.enter(P::pgTas, QStringLiteral("B"));
            EXPECT_EQ(b.grid(P::pgTas).ObjectAs<TRecVot>(1, 2)->iValId, 290);
        }
    }
}

TEST(ClassBoardOpening, RefusedWhileASingleStudentBoardIsOpen) {
    WithKrApp app;
    ScriptedResponder responder;
    TdmdunActivations act;
    TdmdunDataSets ds;
    dunInstallClassBoard(act, ds);
    EXPECT_TRUE(KrIsFormRegistered(QStringLiteral("TfmdunCarCls")));
    // The single-student flag is set before the action runs, so the class board is refused with
    // one message and no instance is created.
    act.StudentBoardOpen = true;
    act.xafCarCls->Execute();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Impossibile attivare il caricamento per classe.\r\rE' già stato attivato il caricamento "
                             "per singolo.\r\rChiudere la finestra di caricamento attuale per proseguire."));
    EXPECT_EQ(act.xafCarCls->InstanceCount(), 0);
}

// --- Typing --------------------------------------------------------------------------------

struct Typed {
    int page;
    int col, row;
    const char* text;
    // An accepted value moves the cursor off the cell; a refused one keeps it there.
    bool accepted;
    const char* shown; // the cell afterwards
};

class Typing : public ::testing::TestWithParam<Typed> {};

// Each case opens a fresh board, enters the text into one cell, then checks the cursor and the
// text shown. Whether or not the value was accepted, the grid counts as modified.
TEST_P(Typing, ValuesAreCheckedWhenTheCellIsLeft) {
    const Typed t = GetParam();
    ClassBoard b;
    b.show(t.page);
    ASSERT_TRUE(b.select(t.page, t.col, t.row));
    b.enter(t.page, QString::fromUtf8(t.text));
    const QPoint stay{t.col, t.row};
    if (t.accepted)
        EXPECT_NE(b.current(t.page), stay);
    else
        EXPECT_EQ(b.current(t.page), stay);
    EXPECT_EQ(b.grid(t.page).Cells(t.col, t.row), QString::fromUtf8(t.shown));
    EXPECT_TRUE(b.grid(t.page).Modificato());
}

// The cases cover several behaviours. "6 " is trimmed to 6, "a" becomes A, and "04" becomes 4.
// Grade 11 and proposal 9 are refused, as are negative or non-numeric hours. On the aids page
// ABCDE is refused while ABCD is accepted.
INSTANTIATE_TEST_SUITE_P(
    ClassBoard, Typing,
    ::testing::Values(Typed{P::pgVot, kItaO, kBianchi, "6", true, "6"},
                      Typed{P::pgVot, kItaO, kBianchi, "6 ", true, "6"},
                      Typed{P::pgVot, kItaO, kBianchi, "A", true, "A"},
                      Typed{P::pgVot, kItaO, kBianchi, "a", true, "A"}, // the scale's own code
                      Typed{P::pgVot, kItaO, kBianchi, "11", false, "11"},
                      Typed{P::pgVtp, kItaO, kRossi, "7/8", true, "7/8"},
                      Typed{P::pgVtp, kItaO, kRossi, "9", false, "9"}, // not a proposal level
                      Typed{P::pgAss, 2, 1, "-1", false, "-1"}, Typed{P::pgAss, 2, 1, "abc", false, "abc"},
                      Typed{P::pgAss, 2, 1, "0", true, "0"}, Typed{P::pgAss, 2, 1, "04", true, "4"},
                      Typed{P::pgAiu, 1, 2, "ABCDE", false, "ABCDE"}, Typed{P::pgAiu, 1, 2, "ABCD", true, "ABCD"}));

// Typing fills the cell record from the scale entry: level 205 with its description, value 5, not
// sufficient but counted in the average. The key stays 0 until a save assigns one.
TEST(ClassBoardTyping, AnAcceptedGradeTakesItsLevel) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("5"));
    const TRecVot& v = *b.grid(P::pgVot).ObjectAs<TRecVot>(kItaO, kBianchi);
    EXPECT_EQ(v.iValId, 205);
    EXPECT_EQ(v.sValLDesc, QStringLiteral("Livello 5"));
    EXPECT_EQ(v.iValDato, 5);
    EXPECT_FALSE(v.bValSuff);
    EXPECT_TRUE(v.bValInMed);
    EXPECT_EQ(v.iPKId, 0); // not stored yet
}

// Return from ITA O on Verdi's row skips MAT, which is read-only for him, and lands on REL.
TEST(ClassBoardTyping, EnterSkipsTheCellsAStudentDoesNotHave) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kVerdi));
    b.key(P::pgVot, Qt::Key_Return);
    EXPECT_EQ(b.current(P::pgVot), QPoint(kRel, kVerdi));
    b.type(P::pgVot, QStringLiteral("7"));
    // Back on ITA O to try the arrow keys, which do not skip the read-only cell as Return does.
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kVerdi));
    // The arrows may stop on a read-only cell; a character typed there goes to the next one.
    b.key(P::pgVot, Qt::Key_Right);
    EXPECT_EQ(b.current(P::pgVot), QPoint(kMat, kVerdi));
    b.type(P::pgVot, QStringLiteral("8"));
    EXPECT_EQ(b.grid(P::pgVot).Cells(kMat, kVerdi), QString());
    EXPECT_EQ(b.grid(P::pgVot).Cells(kRel, kVerdi), QStringLiteral("8"));
}

TEST(ClassBoardTyping, TheSummaryLabelCountsTheRow) {
    ClassBoard b;
    b.show(P::pgAss);
    QLabel& label = *b.page(P::pgAss).laMedia;
    ASSERT_TRUE(b.select(P::pgAss, 2, 1));
    EXPECT_EQ(label.text(), QStringLiteral("Totale assenze: 3  "));
    b.enter(P::pgAss, QStringLiteral("0"));
    // Zero hours add nothing, so the row total stays 3.
    EXPECT_EQ(label.text(), QStringLiteral("Totale assenze: 3  "));
    ASSERT_TRUE(b.select(P::pgAss, 2, 1));
    b.enter(P::pgAss, QStringLiteral("2"));
    // The new 2 hours are added to the existing 3: 3 + 2 = 5.
    EXPECT_EQ(label.text(), QStringLiteral("Totale assenze: 5  "));
    ASSERT_TRUE(b.select(P::pgAss, 1, 2)); // Bianchi: no hours, no label
    EXPECT_TRUE(label.isHidden());

    b.show(P::pgAiu);
    QLabel& aids = *b.page(P::pgAiu).laMedia;
    ASSERT_TRUE(b.select(P::pgAiu, 1, 3));
    b.enter(P::pgAiu, QStringLiteral("DSA"));
    // Aids are counted as entries: one cell holding DSA gives 1.
    EXPECT_EQ(aids.text(), QStringLiteral("Numero aiuti: 1  "));
    EXPECT_FALSE(aids.isHidden());
}

// --- Working copies, averages, modification log ---------------------------------------------

TEST(ClassBoardEditing, TheWorkingCopyAndTheAveragesFollowEveryAcceptedEdit) {
    ClassBoard b;
    // The saved bytes are kept to prove that edits reach only the working copy.
    const QByteArray saved = fileBytes(b.folder.file("ClsVot.xml"));
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 1), QStringLiteral("6,17")); // ((6·2+7)/3 + 6) / 2
    EXPECT_EQ(b.page(P::pgVot).laMedia->text(), QStringLiteral("Media: 6,17  "));
    dpk::Table copy;
    copy.open(b.folder.file("TmpClsVot.xml"));
    // Rossi's MAT row (key 3) already holds the new 6 in TmpClsVot.xml right after the cell is
    // left.
    ASSERT_TRUE(copy.locate(QStringLiteral("iPKId"), 3));
    EXPECT_EQ(copy.field(u"iValDato").asFloat(), 6);
    EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), saved); // nothing saved yet

    // A cell with no stored row gets one row in the copy, however often it changes.
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("7"));
    // Bianchi's only graded subject is ITA: (5·2 + 7) / 3 = 5.67.
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 2), QStringLiteral("5,67"));
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("9"));
    // With 9 instead: (5·2 + 9) / 3 = 6.33.
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 2), QStringLiteral("6,33"));
    copy.open(b.folder.file("TmpClsVot.xml"));
    // Bianchi is iSitId 123. His two rows are the stored ITA S and the single row added for ITA O
    // after two edits.
    copy.setFilter(QStringLiteral("iSitId = 123"));
    copy.setFiltered(true);
    EXPECT_EQ(copy.recordCount(), 2);

    // Clearing a grade takes it out of the average.
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kRossi));
    b.key(P::pgVot, Qt::Key_Backspace);
    b.key(P::pgVot, Qt::Key_Return);
    // Backspace then Return empties the cell and resets its level to 0.
    EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(kItaO, kRossi)->iValId, 0);
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 1), QStringLiteral("6")); // (6 + 6) / 2
    copy.open(b.folder.file("TmpClsVot.xml"));
    EXPECT_FALSE(copy.locate(QStringLiteral("iPKId"), 2));
}

TEST(ClassBoardEditing, ProposalsHaveTheirOwnWorkingCopyAndAverage) {
    ClassBoard b;
    b.show(P::pgVtp);
    ASSERT_TRUE(b.select(P::pgVtp, kItaO, kRossi));
    // A half level is typed as 7/8.
    b.enter(P::pgVtp, QStringLiteral("7/8"));
    // Rossi's proposals: ITA (7·2 + 7.5) / 3, MAT 8.
    EXPECT_EQ(b.page(P::pgVtp).laMedia->text(), QStringLiteral("Media: 7,58  "));
    dpk::Table copy;
    copy.open(b.folder.file("TmpClsVtp.xml"));
    copy.setFilter(QStringLiteral("iSitId = 7 AND iCmpScaId = 2 AND iClsSesMatId = 11"));
    copy.setFiltered(true);
    ASSERT_EQ(copy.recordCount(), 1);
    copy.first();
    // The proposals copy holds a single row for the cell, with 7/8 stored as 7.5.
    EXPECT_EQ(copy.field(u"iValDato").asFloat(), 7.5);
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 1), QStringLiteral("7,17")); // grades unchanged
}

TEST(ClassBoardEditing, ProvisionalKeysOfTheWorkingCopyNeverMeet) {
    // Checks a 120 by 120 block of cells: every provisional key is negative and all 14,400 differ.
    QSet<qint64> keys;
    for (int row = 0; row < 120; ++row)
        for (int col = 0; col < 120; ++col) {
            const qint64 key = TfrdunCarVot::ChiaveProvvisoria(col, row);
            EXPECT_LT(key, 0);
            keys.insert(key);
        }
    EXPECT_EQ(keys.size(), 120 * 120);
    // Digits shifting between column and row must not collide, as (3,2) against (3,20) and (30,2)
    // show.
    EXPECT_NE(TfrdunCarVot::ChiaveProvvisoria(3, 2), TfrdunCarVot::ChiaveProvvisoria(3, 20));
    EXPECT_NE(TfrdunCarVot::ChiaveProvvisoria(3, 2), TfrdunCarVot::ChiaveProvvisoria(30, 2));
}

TEST(ClassBoardEditing, ChangedGradesAreLoggedAndColouredWithTraceability) {
    ClassBoard b;
    TfrdunCarVot& grades = b.page(P::pgVot);
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kRossi));
    b.enter(P::pgVot, QStringLiteral("6")); // the same level again: not a change
    // Only the MAT change is logged; re-entering Rossi's existing ITA S 6 adds nothing.
    ASSERT_EQ(grades.cdsModifiche.size(), 1);
    const TdunModifica m = grades.cdsModifiche.first();
    EXPECT_EQ(m.dsRiga, kRossi);
    EXPECT_EQ(m.dsColonna, kMat);
    EXPECT_EQ(m.dsModifica, 1);
    EXPECT_EQ(m.dsiValId, 208);
    EXPECT_EQ(m.dsiCmpScaId, 2);

    // A changed cell gets the trace colour only once the traceability button switches it on; an
    // unchanged cell never gets it.
    const QColor trace = KrColorToQColor(ColoreTraccia);
    EXPECT_NE(b.grid(P::pgVot).CellColors(kMat, kRossi).background, trace);
    EXPECT_TRUE(grades.tbTraccia->isVisible());
    grades.tbTraccia->trigger();
    EXPECT_TRUE(b.act.Traceability);
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kMat, kRossi).background, trace);
    EXPECT_NE(b.grid(P::pgVot).CellColors(kItaS, kRossi).background, trace);
}

TEST(ClassBoardPainting, GradesShowProposalsThatDifferAndAids) {
    ClassBoard b;
    const QColor green = KrColorToQColor(0x008000);
    EXPECT_FALSE(b.grid(P::pgVot).CellColors(kItaS, kRossi).frame == green);
    // With contrast on, a green frame marks a cell whose grade differs from its proposal. An equal
    // value or an empty grade gets no frame.
    b.board->EvContr = true;
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kRossi).frame, green);   // 6 against 7
    EXPECT_NE(b.grid(P::pgVot).CellColors(kMat, kRossi).frame, green);    // 8 and 8
    EXPECT_NE(b.grid(P::pgVot).CellColors(kItaO, kBianchi).frame, green); // no grade yet

    b.show(P::pgAiu);
    ASSERT_TRUE(b.select(P::pgAiu, 1, 2)); // Bianchi, ITA
    // An aid entered on Bianchi's ITA cell colours both of his ITA component cells on the grades
    // page in lime, and no other subject or student.
    b.enter(P::pgAiu, QStringLiteral("X"));
    const QColor lime = KrColorToQColor(0x00FF00);
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kBianchi).background, lime); // both ITA components
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaO, kBianchi).background, lime);
    EXPECT_NE(b.grid(P::pgVot).CellColors(kMat, kBianchi).background, lime);
    EXPECT_NE(b.grid(P::pgVot).CellColors(kItaS, kRossi).background, lime);
}

// --- Saving --------------------------------------------------------------------------------

TEST(ClassBoardSaving, SavingRewritesTheCellsOfTheBoardOnly) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kRossi));
    b.key(P::pgVot, Qt::Key_Backspace);
    b.key(P::pgVot, Qt::Key_Return);
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    b.enter(P::pgVot, QStringLiteral("8"));

    // The No answer refuses the confirmation, so nothing is saved and the grid stays modified.
    b.responder.answers = {mrNo};
    b.page(P::pgVot).aSave->trigger();
    ASSERT_EQ(b.responder.messages.size(), 1);
    EXPECT_EQ(b.responder.messages.last().text, QStringLiteral("Confermi il salvataggio dei voti?"));
    EXPECT_TRUE(b.grid(P::pgVot).Modificato());

    b.responder.answers = {mrYes};
    b.page(P::pgVot).aSave->trigger();
    // Rows read as iSitId/iClsSesMatId/iCmpScaId=value, matching the locate below. Rossi's cleared
    // ITA O row is gone and Bianchi's ITA O 8 is new; the others are untouched.
    EXPECT_EQ(b.folder.stored("ClsVot.xml"),
              (QStringList{"123/11/1=5", "123/11/2=8", "5/11/1=9", "7/11/1=6", "7/12/2=8", "7/13/2@99=4"}));
    EXPECT_FALSE(b.grid(P::pgVot).Modificato());
    // New keys follow the highest stored one; the cells know them and the copy is remade.
    dpk::Table t;
    t.open(b.folder.file("ClsVot.xml"));
    ASSERT_TRUE(t.locate(QStringLiteral("iSitId;iClsSesMatId;iCmpScaId"), {123, 11, 2}));
    EXPECT_EQ(t.field(u"iPKId").asInt(), b.grid(P::pgVot).ObjectAs<TRecVot>(kItaO, kBianchi)->iPKId);
    // The new key lies above 9 and the cell now holds that same key.
    EXPECT_GT(t.field(u"iPKId").asInt(), 9);
    // The new row takes the year's start and end dates and class session 100. bValSuff is 1
    // because 8 counts as sufficient.
    EXPECT_EQ(t.field(u"dStart").asDate(), QDate(2024, 9, 1));
    EXPECT_EQ(t.field(u"dEnd").asDate(), QDate(2025, 8, 31));
    EXPECT_EQ(t.field(u"iClsSesId").asInt(), 100);
    EXPECT_EQ(t.field(u"bValSuff").asInt(), 1);
    // After a save the working copy equals the saved file again.
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), fileBytes(b.folder.file("ClsVot.xml")));

    // Absences: the hours as stored text.
    b.show(P::pgAss);
    ASSERT_TRUE(b.select(P::pgAss, 3, 3));
    b.enter(P::pgAss, QStringLiteral("12"));
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgAss).SalvaGriglia());
    // Hours are stored as text per iSitId/iClsSesMatId: 12 for Verdi's new cell, and Rossi's 3 is
    // kept.
    EXPECT_EQ(b.folder.stored("ClsAss.xml"), (QStringList{"5/13=12", "7/11=3"}));
}

TEST(ClassBoardSaving, AFailureOnTheWayLeavesTheFileAsItWas) {
    ClassBoard b(false, narrowGradeKeys);
    const QByteArray before = fileBytes(b.folder.file("ClsVot.xml"));
    // Two changed cells: the second new key cannot be written.
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    // Keys are read before the save to prove that a failed save gives no cell a new key.
    const int keyBefore = b.grid(P::pgVot).ObjectAs<TRecVot>(kItaS, kRossi)->iPKId;
    const int changedKeyBefore = b.grid(P::pgVot).ObjectAs<TRecVot>(kMat, kRossi)->iPKId;
    // SalvaFile lets the dpk::Error through. The file bytes, the modified flag and both keys stay
    // as they were.
    EXPECT_THROW(b.page(P::pgVot).SalvaFile(), dpk::Error);
    EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), before);
    EXPECT_TRUE(b.grid(P::pgVot).Modificato());
    EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(kItaS, kRossi)->iPKId, keyBefore);
    EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(kMat, kRossi)->iPKId, changedKeyBefore);

    // Closing with "Salva" shows the error and keeps the window open with the data.
    TfmdunCarSave::SetResponder([](TfmdunCarSave&) { return int(TfmdunCarSave::Salva); });
    ScriptedResponder errors;
    // close returns false, so the failed save keeps the window open with the typed 6.
    EXPECT_FALSE(b.board->close());
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), before);
    EXPECT_EQ(b.grid(P::pgVot).Cells(kMat, kRossi), QStringLiteral("6"));
}

// --- Passing proposals into grades ---------------------------------------------------------

TEST(ClassBoardProposals, PassingReplacesAndAddsGradesAndLeavesOthersAlone) {
    ClassBoard b;
    QAction& pass = *b.page(P::pgVot).aPass;
    EXPECT_TRUE(pass.isVisible());
    // With No nothing changes, and the stored list is still the one from opening.
    b.responder.answers = {mrNo};
    pass.trigger();
    ASSERT_EQ(b.responder.messages.size(), 1);
    EXPECT_EQ(b.responder.messages[0].text,
              QStringLiteral("Attenzione!\r\rI voti già presenti saranno sostituiti.\r\rContinuare?"));
    EXPECT_EQ(b.folder.stored("ClsVot.xml").join(' '),
              QStringLiteral("123/11/1=5 5/11/1=9 7/11/1=6 7/11/2=7 7/12/2=8 7/13/2@99=4"));

    b.responder.answers = {mrYes};
    pass.trigger();
    // Rossi's written Italian 6 → 7 and Bianchi's 5 → 6 are replaced, Bianchi's oral 6 is
    // added; Rossi's oral Italian, Verdi (no proposal) and the other session stay.
    EXPECT_EQ(b.folder.stored("ClsVot.xml").join(' '),
              QStringLiteral("123/11/1=6 123/11/2=6 5/11/1=9 7/11/1=7 7/11/2=7 7/12/2=8 7/13/2@99=4"));
    EXPECT_EQ(texts(b.grid(P::pgVot), kBianchi), (QStringList{"6", "6", "", ""}));
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 2), QStringLiteral("6"));
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), fileBytes(b.folder.file("ClsVot.xml")));
    // After the passage the cursor is on column 1, row 2.
    EXPECT_EQ(b.current(P::pgVot), QPoint(1, 2));
    // The grid holds the new records of the cell it stands on, not the ones reloading freed.
    EXPECT_EQ(b.grid(P::pgVot).CurrentVot(), b.grid(P::pgVot).ObjectAs<TRecVot>(1, 2));
    // The help panel ends with the level description of the current cell, Rossi's new ITA S 7.
    EXPECT_TRUE(b.page(P::pgVot).PanelHelp->text().endsWith(QStringLiteral(" - Voto : Livello 7")));
}

TEST(ClassBoardProposals, UnsavedProposalsMustBeSavedFirst) {
    ClassBoard b;
    b.show(P::pgVtp);
    ASSERT_TRUE(b.select(P::pgVtp, kItaO, kRossi));
    b.enter(P::pgVtp, QStringLiteral("5"));
    const QByteArray grades = fileBytes(b.folder.file("ClsVot.xml"));
    b.responder.messages.clear();
    b.responder.answers = {mrNo}; // "Confermi il salvataggio dei voti proposti?"
    b.page(P::pgVot).aPass->trigger();
    // Refusing to save the proposals stops the passage with a second message, and the grades file
    // is left untouched.
    ASSERT_EQ(b.responder.messages.size(), 2);
    EXPECT_EQ(b.responder.messages[0].text, QStringLiteral("Confermi il salvataggio dei voti proposti?"));
    EXPECT_EQ(b.responder.messages[1].text,
              QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\rI voti proposti non sono stati salvati."));
    EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), grades);

    b.responder.answers = {mrYes, mrYes}; // save the proposals, then pass them
    b.page(P::pgVot).aPass->trigger();
    // The saved proposal 5 for Rossi's ITA O now reaches the grades.
    EXPECT_TRUE(b.folder.stored("ClsVot.xml").contains(QStringLiteral("7/11/2=5")));
}

struct UnsavedGrades {
    // Also used as the name suffix of each generated test.
    const char* name;
    bool failingSave; // the grades file cannot take the second new key
    int answer;       // to "Confermi il salvataggio dei voti?"
    const char* stop; // how the passage is refused; nullptr when it runs
};

class ClassBoardPassage : public ::testing::TestWithParam<UnsavedGrades> {};

TEST_P(ClassBoardPassage, UnsavedGradesMustBeSavedFirst) {
    const UnsavedGrades c = GetParam();
    // An empty function leaves the folder as created.
    ClassBoard b(false, c.failingSave ? narrowGradeKeys : std::function<void(ClassBoardFolder&)>());
    // Cells without proposals: their grades come through the passage only if they are saved.
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kVerdi));
    b.enter(P::pgVot, QStringLiteral("8"));
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kRossi));
    b.enter(P::pgVot, QStringLiteral("6"));
    const QByteArray before = fileBytes(b.folder.file("ClsVot.xml"));
    b.responder.messages.clear();
    // The second answer, Yes, confirms the replacement warning when the passage goes ahead.
    b.responder.answers = {c.answer, mrYes};
    b.page(P::pgVot).aPass->trigger();
    ASSERT_GE(b.responder.messages.size(), 2);
    EXPECT_EQ(b.responder.messages[0].text, QStringLiteral("Confermi il salvataggio dei voti?"));
    const TvikStringGrid& g = b.grid(P::pgVot);
    if (c.stop) {
        ASSERT_EQ(b.responder.messages.size(), 2);
        EXPECT_TRUE(b.responder.messages[1].text.startsWith(QString::fromUtf8(c.stop)))
            << b.responder.messages[1].text.toStdString();
        EXPECT_EQ(b.responder.messages[1].text == QString::fromUtf8(c.stop), !c.failingSave); // a failure says why
        EXPECT_EQ(fileBytes(b.folder.file("ClsVot.xml")), before);
        EXPECT_TRUE(g.Modificato());
    } else {
        EXPECT_EQ(b.responder.messages[1].text,
                  QStringLiteral("Attenzione!\r\rI voti già presenti saranno sostituiti.\r\rContinuare?"));
        EXPECT_EQ(b.folder.stored("ClsVot.xml").join(' '),
                  QStringLiteral("123/11/1=6 123/11/2=6 5/11/1=8 7/11/1=7 7/11/2=6 7/12/2=8 7/13/2@99=4"));
        EXPECT_FALSE(g.Modificato());
    }
    // Whatever the outcome, the grid keeps both typed values.
    EXPECT_EQ(g.Cells(kItaS, kVerdi), QStringLiteral("8"));
    EXPECT_EQ(g.Cells(kItaO, kRossi), QStringLiteral("6"));
}

// SaveFails expects the refusal text followed by a reason, so the message only starts with it.
INSTANTIATE_TEST_SUITE_P(
    ClassBoard, ClassBoardPassage,
    ::testing::Values(UnsavedGrades{"SavedFirst", false, mrYes, nullptr},
                      UnsavedGrades{"NotSaved", false, mrNo,
                                    "Impossibile eseguire il passaggio dei dati!\r\rI voti non sono stati salvati."},
                      UnsavedGrades{
                          "SaveFails", true, mrYes,
                          "Impossibile eseguire il passaggio dei dati!\r\rI voti non sono stati salvati.\r\r"}),
    [](const testing::TestParamInfo<UnsavedGrades>& p) { return std::string(p.param.name); });

TEST(ClassBoardProposals, AProposalOutsideItsScaleLeavesTheGradeAndIsReported) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        // The proposals file is replaced with two rows for Rossi, and only the second, his ITA O,
        // has a level the scale lacks.
        f.write("ClsVtp.xml",
                {ClassBoardFolder::value(1, 7, 11, 1, 307, "7", 7), ClassBoardFolder::value(2, 7, 11, 2, 399, "?", 9)});
    });
    b.responder.answers = {mrYes};
    b.page(P::pgVot).aPass->trigger();
    ASSERT_EQ(b.responder.messages.size(), 2);
    EXPECT_EQ(b.responder.messages[1].text,
              QStringLiteral("Attenzione!\r\r1 voto proposto non trovato nella scala:\rRossi Mario - Materia ITA / "
                             "Componente O\r\rIl voto di questa cella non è stato cambiato."));
    // Rossi's ITA S becomes 7 from the valid proposal, while his ITA O stays 7.
    EXPECT_EQ(b.folder.stored("ClsVot.xml").join(' '),
              QStringLiteral("123/11/1=5 5/11/1=9 7/11/1=7 7/11/2=7 7/12/2=8 7/13/2@99=4"));
    EXPECT_EQ(texts(b.grid(P::pgVot), kRossi), (QStringList{"7", "7", "8", ""}));
}

// --- Pages and closing ---------------------------------------------------------------------

TEST(ClassBoardClosing, AnInvalidCellHoldsThePageAndTheWindow) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kRossi));
    // x is not a grade, so the cell is left invalid.
    b.enter(P::pgVot, QStringLiteral("x"));
    b.responder.messages.clear();
    // SelectPage refuses and the grades page stays current.
    EXPECT_FALSE(b.board->pcMain->SelectPage(P::pgAss));
    EXPECT_EQ(b.board->pcMain->currentIndex(), int(P::pgVot));
    ASSERT_EQ(b.responder.messages.size(), 1);
    EXPECT_EQ(b.responder.messages[0].text,
              QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: \r\rAlunno: ROSSI MARIO\r"
                             "Materia: MATERIA ITA \rComponente: COMPONENTE S \r"));

    int dialogs = 0;
    // The counter proves the save dialog is never reached while a cell is invalid.
    TfmdunCarSave::SetResponder([&](TfmdunCarSave&) { return ++dialogs, int(TfmdunCarSave::NonSalvare); });
    EXPECT_FALSE(b.board->close());
    // Split on \r, section 0 is "Attenzione!", section 1 is empty and section 2 holds the reason.
    EXPECT_EQ(b.responder.messages.last().text.section(QLatin1Char('\r'), 2, 2),
              QStringLiteral("Impossibile chiudere il caricamento dei voti."));
    EXPECT_EQ(dialogs, 0);
    ASSERT_FALSE(b.board.isNull());
    EXPECT_TRUE(b.act.ClassBoardOpen);

    // On the absences page the warning names the subject only.
    b.grid(P::pgVot).SetCells(kItaS, kRossi, QStringLiteral("6"));
    // With the cell fixed, the page change succeeds.
    ASSERT_TRUE(b.board->pcMain->SelectPage(P::pgAss));
    ASSERT_TRUE(b.select(P::pgAss, 2, 2));
    // Minus 3 hours is refused on Bianchi's row.
    b.enter(P::pgAss, QStringLiteral("-3"));
    EXPECT_FALSE(b.board->close());
    EXPECT_EQ(b.responder.messages.last().text,
              QStringLiteral("Attenzione!\r\rImpossibile chiudere il caricamento delle assenze.\r\rDato non valido: "
                             "\r\rAlunno: Bianchi Anna\rMateria: Materia MAT \r"));
}

struct Closing {
    bool modify;
    int answer; // of the save dialog
    bool closes;
    const char* rossiMat; // stored afterwards
};

class ClassBoardClose : public ::testing::TestWithParam<Closing> {};

TEST_P(ClassBoardClose, AsksAboutTheChangedPagesOnly) {
    const Closing c = GetParam();
    ClassBoard b;
    if (c.modify) {
        ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
        b.enter(P::pgVot, QStringLiteral("5"));
    }
    QList<bool> checked, enabled;
    int dialogs = 0;
    // The responder records each check box's state and answers with the case's choice.
    TfmdunCarSave::SetResponder([&](TfmdunCarSave& d) {
        ++dialogs;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Salva"));
        for (QCheckBox* box : d.Caselle) {
            checked << box->isChecked();
            enabled << box->isEnabled();
        }
        return c.answer;
    });
    EXPECT_EQ(b.board->close(), c.closes);
    EXPECT_EQ(dialogs, c.modify ? 1 : 0);
    if (c.modify) {
        // Ten boxes, one per page; only the grades box is checked and enabled.
        const QList<bool> onlyGrades{true, false, false, false, false, false, false, false, false, false};
        EXPECT_EQ(checked, onlyGrades);
        EXPECT_EQ(enabled, onlyGrades);
    }
    // Deferred deletions are flushed so that a closed board's QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b.board.isNull(), c.closes);
    EXPECT_EQ(b.act.ClassBoardOpen, !c.closes);
    // Rossi's MAT stays 8 unless the dialog answered Salva after a change.
    EXPECT_TRUE(b.folder.stored("ClsVot.xml").contains(QStringLiteral("7/12/2=") + QString::fromUtf8(c.rossiMat)));
    if (!c.closes) { // the board keeps what was typed
        EXPECT_EQ(b.grid(P::pgVot).Cells(kMat, kRossi), QStringLiteral("5"));
    }
}

// No change closes without a dialog. Annulla keeps the window open. NonSalvare closes and drops
// the 5. Salva closes and stores it.
INSTANTIATE_TEST_SUITE_P(ClassBoard, ClassBoardClose,
                         ::testing::Values(Closing{false, TfmdunCarSave::Salva, true, "8"},
                                           Closing{true, TfmdunCarSave::Annulla, false, "8"},
                                           Closing{true, TfmdunCarSave::NonSalvare, true, "8"},
                                           Closing{true, TfmdunCarSave::Salva, true, "5"}));

// --- Activation ----------------------------------------------------------------------------

TEST(ClassBoardActivation, WorkingCopiesAreMadeAgainUnlessThePageHoldsChanges) {
    ClassBoard b;
    // Another window saves a grade meanwhile.
    b.folder.write("ClsVot.xml", {ClassBoardFolder::value(1, 7, 11, 1, 210, "A", 10)});
    // Activation remakes the grades working copy from the file the other window wrote.
    emit b.board->Activated();
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVot.xml")), fileBytes(b.folder.file("ClsVot.xml")));

    // A page with unsaved changes keeps the copy that holds them.
    b.show(P::pgVtp);
    ASSERT_TRUE(b.select(P::pgVtp, kItaO, kRossi));
    b.enter(P::pgVtp, QStringLiteral("5"));
    const QByteArray edited = fileBytes(b.folder.file("TmpClsVtp.xml"));
    EXPECT_NE(edited, fileBytes(b.folder.file("ClsVtp.xml")));
    // The proposals page holds changes, so its copy is not remade.
    emit b.board->Activated();
    EXPECT_EQ(fileBytes(b.folder.file("TmpClsVtp.xml")), edited);
}

// --- Student history -----------------------------------------------------------------------

TEST(ClassBoardHistory, OpensTheStudentsPageWhenThereIsOne) {
    ClassBoard b;
    QList<QUrl> opened;
    // The document opener is swapped for one that records URLs; the previous opener is restored at
    // the end.
    KrDocumentOpener previous = KrSetDocumentOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kBianchi));
    b.page(P::pgVot).aStorico->trigger();
    // Without storico/<iSitId>/main.html nothing opens, and a message explains why.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(
        b.responder.messages.last().text.startsWith(QStringLiteral("Lo storico dell'alunno non è disponibile.")));

    // 123 is Bianchi's iSitId, and an empty file is enough.
    QDir().mkpath(b.folder.path + QStringLiteral("storico/123"));
    QFile page(b.folder.path + QStringLiteral("storico/123/main.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    b.page(P::pgVot).aStorico->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), b.folder.path + QStringLiteral("storico/123/main.html"));
    // Bianchi is the current student.
    EXPECT_EQ(b.page(P::pgVot).laNameCaption->text(), QStringLiteral("Bianchi Anna"));
    KrSetDocumentOpener(previous);
}

// --- Averages with nothing to count ----------------------------------------------------------

TEST(ClassBoardEditing, AStudentWithNoGradeLeftHasNoAverage) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kVerdi));
    b.key(P::pgVot, Qt::Key_Backspace);
    b.key(P::pgVot, Qt::Key_Return);
    EXPECT_EQ(summary(b, P::pgVot, TfrdunEsMeCr::colMedia, 3), QString()); // not "0"
    EXPECT_TRUE(b.page(P::pgVot).laMedia->isHidden());
    // Media gives no value rather than 0.
    EXPECT_EQ(b.page(P::pgVot).Media(), std::nullopt);
}

// --- Visualisation settings ------------------------------------------------------------------

namespace {

// The settings file lies under the temporary folder's root, in ETC.
QString settingsFile(const ClassBoardFolder& f) { return f.dir.path() + QStringLiteral("/root/ETC/gevParVis.ini"); }

// Opens "Parametri visualizzazione" of a page as its button does. The dialog is modal without
// a loop of its own, so the test goes on and drives it; a dialog that ran its own loop would be
// closed from inside it and make the test fail.
QPointer<TfmdunParVis> openSettings(const ClassBoard& b, int pagina) {
    TfrdunCarBs& page = b.page(pagina);
    // The flags are shared so the timer, which may fire after this function returns, still reaches
    // them. The first is set once the trigger returns; the second is set if the timer ran before
    // that.
    auto state = std::make_shared<std::pair<bool, bool>>(false, false); // returned, looped
    // A zero-delay timer only runs from an event loop, so it fires early only if the dialog spins
    // one. Once the trigger has returned it does nothing.
    QTimer::singleShot(0, b.board.data(), [state] {
        if (state->first)
            return;
        state->second = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    page.aParVis->trigger();
    state->first = true;
    EXPECT_FALSE(state->second) << "the settings dialog ran a loop of its own";
    // The dialog is a child of the page and is found by its type.
    QPointer<TfmdunParVis> dialog = page.findChild<TfmdunParVis*>();
    EXPECT_TRUE(dialog && dialog->isVisible() && dialog->isModal());
    return dialog;
}

void closeSettings(QPointer<TfmdunParVis>& d, QPushButton* button) {
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull()); // freed when closed
}

// Answers colour choices from a queue.
class ColourChooser : public KrChooser {
public:
    // Colours are handed out front first, one per call.
    std::deque<QColor> colours;
    std::optional<QColor> Color(QWidget*, const QColor&, const QString&) override {
        // An empty queue gives no colour.
        if (colours.empty())
            return std::nullopt;
        const QColor c = colours.front();
        colours.pop_front();
        return c;
    }
};

} // namespace

TEST(ClassBoardSettings, ApplicaReachesTheWindowAtOnce) {
    ClassBoard b;
    const TvikStringGrid& side = *b.page(P::pgVot).frdunEsMeCr1->grDettaglio;
    QPointer<TfmdunParVis> d = openSettings(b, P::pgVot);
    ASSERT_TRUE(d);
    EXPECT_FALSE(b.board->EvContr);
    // Row height 30 and contrast on, applied without closing the dialog.
    d->seRow->setValue(30);
    d->cbEvContr->click();
    d->bbApply->click();
    EXPECT_TRUE(b.board->EvContr);
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kRossi).frame, KrColorToQColor(0x008000)); // 6 against 7
    EXPECT_EQ(b.grid(P::pgVot).RowHeights(kRossi), 30);
    EXPECT_EQ(side.RowHeights(1), 30); // the summary stays in line with the grid
    // The summary's header row stays 60 while its student rows follow the grid's 30.
    EXPECT_EQ(side.RowHeights(0), 60);

    // "Annulla" keeps what "Applica" applied, on the grid and beside it.
    closeSettings(d, d->bbCancel);
    EXPECT_TRUE(b.board->EvContr);
    EXPECT_EQ(b.grid(P::pgVot).RowHeights(kRossi), 30);
    EXPECT_EQ(side.RowHeights(1), 30);
    // Neither Applica nor Annulla writes the settings file.
    EXPECT_FALSE(QFile::exists(settingsFile(b.folder)));
}

TEST(ClassBoardSettings, EachSwitchComesOnlyFromThePageThatOffersIt) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        // Written before the board opens: EvContr in section 0_0 and EvMatDeb in section 7_0.
        KrProfileFile ini(settingsFile(f));
        ini.WriteBool(QStringLiteral("0_0"), QStringLiteral("EvContr"), true);
        ini.WriteBool(QStringLiteral("7_0"), QStringLiteral("EvMatDeb"), true);
    });
    ASSERT_TRUE(b.board->EvContr);
    ASSERT_TRUE(b.board->EvMatDeb);
    // On these pages the contrast box is disabled and unchecked, and OK leaves both board flags as
    // they were read.
    for (int pagina : {P::pgVtp, P::pgAss, P::pgAiu}) {
        b.show(pagina);
        QPointer<TfmdunParVis> d = openSettings(b, pagina);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->cbEvContr->isEnabled());
        EXPECT_FALSE(d->cbEvContr->isChecked());
        closeSettings(d, d->bbOk);
        EXPECT_TRUE(b.board->EvContr) << pagina;
        EXPECT_TRUE(b.board->EvMatDeb) << pagina;
    }
    // The grades page offers the contrast: there it is switched off.
    b.show(P::pgVot);
    QPointer<TfmdunParVis> d = openSettings(b, P::pgVot);
    ASSERT_TRUE(d);
    // Unchecking the box on the grades page switches contrast off and leaves EvMatDeb on.
    d->cbEvContr->click();
    closeSettings(d, d->bbOk);
    EXPECT_FALSE(b.board->EvContr);
    EXPECT_TRUE(b.board->EvMatDeb);
}

TEST(ClassBoardSettings, TheFinalYearAndPreviousCreditsFlagsAreKeptInTheClassData) {
    ClassBoard b;
    EXPECT_TRUE(b.ds.FinalYear); // iAcsId 5
    EXPECT_FALSE(b.ds.PreviousYearsCredits);
    b.show(P::pgVtp);
    QPointer<TfmdunParVis> d = openSettings(b, P::pgVtp);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->cbAnnoFinale->isChecked());
    EXPECT_FALSE(d->cbCreditiPrecedenti->isChecked());
    // Both boxes flip, and Applica writes them into the data sets at once.
    d->cbAnnoFinale->click();
    d->cbCreditiPrecedenti->click();
    ASSERT_TRUE(d->bbApply->isEnabled());
    d->bbApply->click();
    EXPECT_FALSE(b.ds.FinalYear);
    EXPECT_TRUE(b.ds.PreviousYearsCredits);
    closeSettings(d, d->bbCancel);

    // The next dialog shows them as they are now, and "OK" writes them back too.
    d = openSettings(b, P::pgVtp);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->cbAnnoFinale->isChecked());
    EXPECT_TRUE(d->cbCreditiPrecedenti->isChecked());
    // OK writes the boxes' state, so credits go off again.
    d->cbCreditiPrecedenti->click();
    closeSettings(d, d->bbOk);
    EXPECT_FALSE(b.ds.FinalYear);
    EXPECT_FALSE(b.ds.PreviousYearsCredits);
}

TEST(ClassBoardSettings, TheBoardOpensWithTheStoredFontColourAndColours) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        KrProfileFile ini(settingsFile(f));
        ini.WriteBool(QStringLiteral("0_0"), QStringLiteral("EvInsuff"), true);
        ini.WriteString(QStringLiteral("0_0"), QStringLiteral("ColorInsuf"), QStringLiteral("clBlue"));
        ini.WriteInteger(QStringLiteral("0_0"), QStringLiteral("Font__Color"), 0x008000);
    });
    const TvikStringGrid& grades = b.grid(P::pgVot);
    // Font__Color and the blue insufficiency colour from section 0_0 reach the grades grid.
    EXPECT_EQ(grades.FontColor(), KrColorToQColor(0x008000));
    EXPECT_EQ(grades.CellColors(kItaS, kBianchi).background, QColor(Qt::blue)); // 5, insufficient
    // The other pages keep the look of their own sections.
    EXPECT_EQ(b.grid(P::pgAss).FontColor(), KrColorToQColor(clWindowText));
    EXPECT_EQ(b.grid(P::pgVtp).Colori().Insufficienze, KrColorFromText(QStringLiteral("clRed")));
}

TEST(ClassBoardSettings, AChangedColourShowsAtOnceAndWhenTheBoardOpensAgain) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        KrProfileFile(settingsFile(f)).WriteBool(QStringLiteral("0_0"), QStringLiteral("EvInsuff"), true);
    });
    // The raw pointer stays usable after ownership moves into KrSetChooser; the previous chooser
    // is put back at the end.
    auto* chooser = new ColourChooser;
    std::unique_ptr<KrChooser> previous = KrSetChooser(std::unique_ptr<KrChooser>(chooser));
    // With no stored colour, insufficient grades show red.
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kBianchi).background, QColor(Qt::red));

    QPointer<TfmdunParVis> d = openSettings(b, P::pgVot);
    ASSERT_TRUE(d);
    chooser->colours.push_back(QColor(Qt::blue));
    // The colour button asks the chooser, which hands out blue.
    d->bbInsuf->click();
    d->bbApply->click();
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kBianchi).background, QColor(Qt::blue));
    // OK stores the chosen colour.
    closeSettings(d, d->bbOk);

    // Another page's settings leave the grades page as it is.
    b.show(P::pgAss);
    d = openSettings(b, P::pgAss);
    ASSERT_TRUE(d);
    closeSettings(d, d->bbCancel);
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kBianchi).background, QColor(Qt::blue));

    // The board is deleted and opened again on the same data and folder, so the blue now comes
    // from the stored settings.
    delete b.board.data();
    b.board = openClassBoard(b.ds, b.act, b.folder.path, QSize(1000, 600));
    EXPECT_EQ(b.grid(P::pgVot).CellColors(kItaS, kBianchi).background, QColor(Qt::blue));
    KrSetChooser(std::move(previous));
}
