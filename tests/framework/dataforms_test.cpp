// The data frames: the table model, the record actions' enabling, the frame menu, the keys of
// the grid frames, fixed grid columns, refresh, and the date editor.
#include "KrTestSupport.h"

#include "framework/dataforms/KrDBActions.h"
#include "framework/dataforms/KrDBDateEdit.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrDateText.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/dataforms/frKrDB.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/params/KrDateWindow.h"

#include "platform/datapacket/table.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a table with an int iId and a string sNome, plus `extraColumns` strings sCol0, sCol1, ….
// It fills `rows` rows with ids 1 to rows and names cycling through five surnames, so row 6 is
// Rossi again. mergeChangeLog is called so that the filled rows are not left as logged changes.
dpk::Table people(int rows, int extraColumns = 0) {
    std::vector<dpk::FieldDef> fields = {dpk::intField(QStringLiteral("iId")),
                                         dpk::stringField(QStringLiteral("sNome"), 30)};
    for (int c = 0; c < extraColumns; ++c)
        fields.push_back(dpk::stringField(QStringLiteral("sCol%1").arg(c), 30));
    dpk::Table t(fields);
    const char* names[] = {"Rossi", "Bianchi", "Verdi", "Neri", "Gialli"};
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.field(0).setInt(i + 1);
        t.field(1).setString(QString::fromUtf8(names[i % 5]));
        for (int c = 0; c < extraColumns; ++c)
            t.field(2 + c).setString(QStringLiteral("valore lungo %1-%2").arg(i).arg(c));
        t.post();
    }
    t.mergeChangeLog();
    return t;
}

// QAbstractItemModelTester checks the model and stops fatally on any inconsistency while the
// source moves, orders and filters. The vertical header shows ▶ only on the current row.
TEST(KrTableModel, FollowsTheTableThroughMovesFiltersAndOrders) {
    krTestApp();
    dpk::Table t = people(5);
    TKrDataSource source;
    source.SetDataSet(&t);
    TKrTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetDataSource(&source);
    model.AddColumn(QStringLiteral("sNome"), QStringLiteral("Nome"));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B6"));

    // Moving to the last row moves the marker from row 0 to row 4.
    source.Last();
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QString());
    // Reading every cell leaves the cursor where it was.
    for (int r = 0; r < model.rowCount(); ++r)
        model.data(model.index(r, 0));
    EXPECT_EQ(source.CurrentRow(), 4);

    // Ordering by sNome puts Bianchi first and moves the cursor to row 0. The filter iId > 3
    // leaves ids 4 and 5, so two rows, with the cursor at the beginning.
    source.SetOrder(QStringLiteral("sNome"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(source.CurrentRow(), 0); // the first row after a new order
    source.SetFilter(QStringLiteral("iId > 3"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(source.Bof());
    // Detaching the table empties the model.
    source.SetDataSet(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

// A window with two read-only grid frames: three rows and none.
class GridFrames : public ::testing::Test, public WithKrApp {
protected:
    // Two frames go into the window's main panel, one on the three-row table and one on the empty
    // table. RebuildFrames runs after the window is shown and made active.
    void SetUp() override {
        window.resize(700, 500);
        auto* layout = new QVBoxLayout(window.paMain);
        for (TfrKrDBROGrid*& f : frames) {
            f = new TfrKrDBROGrid(window.paMain);
            layout->addWidget(f);
        }
        frames[0]->setObjectName(QStringLiteral("frTre"));
        frames[1]->setObjectName(QStringLiteral("frVuoto"));
        frames[0]->xdsMain->SetDataSet(&three);
        frames[1]->xdsMain->SetDataSet(&none);
        window.show();
        QApplication::setActiveWindow(&window);
        window.RebuildFrames();
    }

    // "F P N L R": the enabling of First, Prior, Next, Last and Refresh, "1" or "0".
    static QString enabling(TfrKrDB* f) {
        QString s;
        for (QAction* a : {f->xacFirst, f->xacPrior, f->xacNext, f->xacLast, f->xacRefresh})
            s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    dpk::Table three = people(3);
    dpk::Table none = people(0);
    TfmKrChildGen window;
    TfrKrDBROGrid* frames[2] = {};
};

// Each step acts on the three-row frame and then reads its five flags; the expectations build on
// the previous step. On the first row First and Prior are off, and on the last row Next and Last
// are off. Refresh stays on whenever there is a table, and a disabled source or no table turns all
// five off.
TEST_F(GridFrames, ActionsFollowTheDataSourceStepByStep) {
    struct Step {
        const char* what;
        std::function<void(TfrKrDB*)> run;
        const char* expected; // First Prior Next Last Refresh
    };
    const Step steps[] = {
        {"opened", [](TfrKrDB*) {}, "00111"},
        {"next", [](TfrKrDB* f) { f->xacNext->trigger(); }, "11111"},
        {"last", [](TfrKrDB* f) { f->xacLast->trigger(); }, "11001"},
        {"prior", [](TfrKrDB* f) { f->xacPrior->trigger(); }, "11111"},
        {"first", [](TfrKrDB* f) { f->xacFirst->trigger(); }, "00111"},
        {"grid row 3", [](TfrKrDB* f) { f->findChild<TKrDBGrid*>(QStringLiteral("grFrame"))->selectRow(2); }, "11111"},
        {"refresh", [](TfrKrDB* f) { f->xacRefresh->trigger(); }, "11111"},
        {"source disabled", [](TfrKrDB* f) { f->xdsMain->SetEnabled(false); }, "00000"},
        {"source enabled", [](TfrKrDB* f) { f->xdsMain->SetEnabled(true); }, "11111"},
        {"no table", [](TfrKrDB* f) { f->xdsMain->SetDataSet(nullptr); }, "00000"},
    };
    for (const Step& step : steps) {
        step.run(frames[0]);
        EXPECT_EQ(enabling(frames[0]), QString::fromUtf8(step.expected)) << step.what;
    }
    EXPECT_EQ(enabling(frames[1]), QStringLiteral("00001")); // no rows: only refresh
    // With MS_DATAFORMS_SCREENSHOT set to a ".png" file name: a picture of the two frames.
    if (const QString shot = qEnvironmentVariable("MS_DATAFORMS_SCREENSHOT"); shot.endsWith(QLatin1String(".png"))) {
        frames[0]->xdsMain->SetDataSet(&three);
        frames[0]->grFrame->AddColumn(QStringLiteral("iId"), QStringLiteral("Id"), 60);
        frames[0]->grFrame->AddColumn(QStringLiteral("sNome"), QStringLiteral("Nome"), 200);
        frames[0]->grFrame->SetFixedCols(1);
        frames[0]->xacNext->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(shot));
        frames[0]->grFrame->FixedView()->grab().save(shot + QStringLiteral("-fixed.png"));
    }
    // On both read-only frames the editing actions exist but are neither enabled nor visible.
    for (TfrKrDB* f : frames)
        for (TKrDataSetAction* a :
             {f->xacInsert, f->xacDelete, f->xacEdit, f->xacPost, f->xacCancel, f->xacTrash, f->xacSetDisable}) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        }
}

// Among the visible items of the record menu that are not separators, there are only the four
// moves and Refresh, with their & accelerators.
TEST_F(GridFrames, RecordMenuOffersTheMovesAndRefresh) {
    frames[0]->RebuildRecordMenu();
    QStringList shown;
    for (QAction* a : frames[0]->miArchivioCorrente->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("&Primo"), QStringLiteral("Pre&cedente"), QStringLiteral("&Successivo"),
                           QStringLiteral("&Ultimo"), QStringLiteral("Aggi&orna")}));
}

// Ctrl+Down, Ctrl+End and Ctrl+Home move the focused grid's source to rows 1, 2 and 0. With the
// empty frame focused, Ctrl+Down leaves the first frame on row 0. The shortcut sits only on the
// focused frame's Next action, and the other frame's action has none.
TEST_F(GridFrames, CtrlArrowsMoveOnlyTheFocusedFrame) {
    auto* gridThree = frames[0]->grFrame;
    auto* gridNone = frames[1]->grFrame;
    gridThree->setFocus();
    QApplication::processEvents();
    QTest::keyClick(gridThree, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(frames[0]->xdsMain->CurrentRow(), 1);
    QTest::keyClick(gridThree, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frames[0]->xdsMain->CurrentRow(), 2);
    EXPECT_EQ(gridThree->currentIndex().row(), 2); // the grid follows the cursor
    QTest::keyClick(gridThree, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(frames[0]->xdsMain->CurrentRow(), 0);

    gridNone->setFocus();
    QApplication::processEvents();
    QTest::keyClick(gridNone, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(frames[0]->xdsMain->CurrentRow(), 0);
    EXPECT_EQ(frames[1]->xacNext->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    EXPECT_EQ(frames[0]->xacNext->shortcut(), QKeySequence());
}

// Return on the three-row grid, keypad Enter on the empty one and Ctrl+F each raise a message
// instead of acting. The first two are warnings captioned Avviso, and the source stays in Browse
// state.
TEST_F(GridFrames, EnterSaysEditingIsNotAllowedAndCtrlFHasNoSearch) {
    ScriptedResponder responder;
    frames[0]->grFrame->setFocus();
    QTest::keyClick(frames[0]->grFrame, Qt::Key_Return);
    QTest::keyClick(frames[1]->grFrame, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(frames[0]->grFrame, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(responder.messages.size(), 3);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Modifica non permessa"));
    EXPECT_EQ(responder.messages[0].caption, QStringLiteral("Avviso"));
    EXPECT_EQ(responder.messages[1].text, QStringLiteral("Modifica non permessa"));
    EXPECT_EQ(responder.messages[2].text, QStringLiteral("La ricerca non è abilitata per questa colonna."));
    EXPECT_EQ(frames[0]->xdsMain->State(), TKrDataSource::EditState::Browse);
}

// Thirty rows and ten 120-pixel columns in a 400×200 grid, so both scroll bars are needed. With
// two fixed columns the fixed view is 2 × 120 = 240 wide and hides every column from 2 on.
TEST(KrDBGrid, FixedColumnsStayWhileTheOthersScroll) {
    krTestApp();
    dpk::Table t = people(30, 8);
    TKrDataSource source;
    source.SetDataSet(&t);
    TKrDBGrid grid;
    grid.resize(400, 200);
    grid.SetDataSource(&source);
    for (int c = 0; c < t.fieldCount(); ++c)
        grid.AddColumn(t.fields()[std::size_t(c)].name, t.fields()[std::size_t(c)].name, 120);
    grid.SetFixedCols(2);
    grid.show();
    QApplication::processEvents();

    QTableView* fixed = grid.FixedView();
    ASSERT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->width(), 240);
    EXPECT_FALSE(fixed->isColumnHidden(1));
    EXPECT_TRUE(fixed->isColumnHidden(2));

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End); // the last column
    // Scrolling to the last cell (row 29, column 9) scrolls both ways. The fixed view's columns
    // stay at 0 and 120, and its vertical scroll follows the grid's.
    grid.scrollTo(grid.model()->index(29, 9));
    QApplication::processEvents();
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_LT(grid.columnViewportPosition(0), 0);   // the grid's own first column scrolled away
    EXPECT_EQ(fixed->columnViewportPosition(0), 0); // … the fixed one did not
    EXPECT_EQ(fixed->columnViewportPosition(1), 120);
    EXPECT_EQ(fixed->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    // The current row is selected in both parts.
    source.MoveTo(29);
    if (const QString shot = qEnvironmentVariable("MS_DATAFORMS_SCREENSHOT"); shot.endsWith(QLatin1String(".png")))
        grid.grab().save(shot + QStringLiteral("-scrolled.png"));
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(29));
    EXPECT_TRUE(fixed->selectionModel()->isSelected(grid.model()->index(29, 0)));
}

// Refresh re-reads the file while the table has no unsaved rows: after the file grows to five rows
// the table has five and the cursor stays on row 2. Once a row is appended and posted, Refresh
// reads nothing, so the count is 5 + 1 = 6 even though the file now holds 2.
TEST(KrDataSource, RefreshRereadsAnUnchangedFileAndKeepsUnsavedRows) {
    krTestApp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xml"));
    people(4).saveToFile(file);
    dpk::Table t;
    TKrDataSource source;
    source.SetDataSet(&t);
    source.Open(file);
    source.MoveTo(2);
    people(5).saveToFile(file); // another writer adds a row
    source.Refresh();
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_EQ(source.CurrentRow(), 2);

    t.append();
    t.field(0).setInt(99);
    t.post();
    people(2).saveToFile(file);
    source.Refresh(); // modified: nothing is read, nothing is lost
    EXPECT_EQ(t.recordCount(), 6);
}

// 2026 is the reference year for the two-digit window, so 25 becomes 2025 and 99 becomes 1999.
// Impossible days (31 February, or 29 February in 2025), month 13, too few parts, letters or a
// blank day give no date. Trailing spaces are ignored, and a space-padded month such as " 6" is
// read.
TEST(KrDateText, ParsesDayMonthYearWithTheTwoDigitYearWindow) {
    const int year = 2026;
    struct Case {
        const char* text;
        QDate expected; // null: not a date
    } cases[] = {
        {"01/02/2025", QDate(2025, 2, 1)}, {"01/02/25  ", QDate(2025, 2, 1)},
        {"31/12/99", QDate(1999, 12, 31)}, {"29/02/2024", QDate(2024, 2, 29)},
        {"31/02/2005", QDate()},           {"29/02/2025", QDate()},
        {"12/13/2005", QDate()},           {"1/2", QDate()},
        {"aa/02/2005", QDate()},           {"  /02/2005", QDate()},
        {"05/ 6/2005", QDate(2005, 6, 5)},
    };
    for (const Case& c : cases) {
        const std::optional<QDate> d = KrParseDateText(QString::fromUtf8(c.text), year);
        EXPECT_EQ(d.value_or(QDate()), c.expected) << c.text;
    }
    // Only separators and spaces, or no text at all, count as an empty date; a single digit makes
    // the text non-empty.
    EXPECT_TRUE(KrIsEmptyDateText(QStringLiteral("  /  /    ")));
    EXPECT_TRUE(KrIsEmptyDateText(QString()));
    EXPECT_FALSE(KrIsEmptyDateText(QStringLiteral(" 1/  /    ")));
}

// A date editor bound to the date of a one-row table, and a line edit to leave it for.
class DateEditor : public ::testing::Test, public WithKrApp {
protected:
    // One row whose dData is 1 September 2024, a date editor bound to it, and a line edit to move
    // the focus to. Every DateAccepted is recorded, and the editor starts with the focus.
    void SetUp() override {
        table.setFields({dpk::intField(QStringLiteral("iId")), dpk::dateField(QStringLiteral("dData"))});
        table.append();
        table.field(0).setInt(1);
        table.field(1).setDate(QDate(2024, 9, 1));
        table.post();
        source.SetDataSet(&table);
        auto* layout = new QVBoxLayout(&window);
        editor = new TKrDBDateEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        editor->SetDataSource(&source);
        editor->SetDataField(QStringLiteral("dData"));
        QObject::connect(editor, &TKrDBDateEdit::DateAccepted, [this](const QDate& d) { accepted.append(d); });
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        QApplication::processEvents();
    }

    // Clears the editor with select-all and Delete, then types from position 0. The editor puts
    // the slashes in itself, as the displayed "31/02/2005" shows for the typed "31022005".
    void type(const QString& text) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->setCursorPosition(0);
        QTest::keyClicks(editor, text);
    }
    void leave() {
        other->setFocus();
        QApplication::processEvents();
    }

    dpk::Table table;
    TKrDataSource source;
    QWidget window;
    TKrDBDateEdit* editor = nullptr;
    QLineEdit* other = nullptr;
    QList<QDate> accepted;
};

// The focused editor has the base colour (255,255,132), which it loses when the focus leaves.
// After SetReadOnly and a disable and enable of the source, CanModify is false. Showing the
// field's date never emits DateAccepted, and binding an unknown field disables the editor.
TEST_F(DateEditor, ShowsTheFieldAndTheSelectedColours) {
    EXPECT_EQ(editor->displayText(), QStringLiteral("01/09/2024"));
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(editor->CanModify());
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 132));
    leave();
    EXPECT_NE(editor->palette().color(QPalette::Base), QColor(255, 255, 132));
    source.SetReadOnly(true);
    source.SetEnabled(false);
    source.SetEnabled(true);
    EXPECT_FALSE(editor->CanModify());
    EXPECT_TRUE(accepted.isEmpty()); // shown dates are not user changes
    editor->SetDataField(QStringLiteral("dAltro"));
    EXPECT_FALSE(editor->isEnabled()); // no such field
}

// 31/02/2005 is not a date, so leaving asks Yes or No. No keeps the focus and the text and accepts
// nothing. Yes clears the text to the empty-date pattern, lets the focus go and emits DateAccepted
// with an invalid date.
TEST_F(DateEditor, AnImpossibleDateAsksWhetherToClearIt) {
    ScriptedResponder responder;
    type(QStringLiteral("31022005"));
    EXPECT_EQ(editor->displayText(), QStringLiteral("31/02/2005"));
    responder.answers = {mrNo};
    leave();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("La data inserita non risulta valida. Si vuole cancellarla?"));
    EXPECT_EQ(responder.messages[0].buttons, (QList<int>{mrYes, mrNo}));
    EXPECT_EQ(QApplication::focusWidget(), editor); // No: the focus stays
    EXPECT_EQ(editor->displayText(), QStringLiteral("31/02/2005"));
    EXPECT_TRUE(accepted.isEmpty());

    responder.answers = {mrYes};
    leave();
    EXPECT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(editor->displayText(), KrEmptyDateText());
    EXPECT_FALSE(editor->Date().isValid());
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_FALSE(accepted[0].isValid());                          // the empty date
    EXPECT_EQ(table.field(u"dData").asDate(), QDate(2024, 9, 1)); // the editor never writes the field
}

// Leaving with an empty text asks nothing. 010225 is widened to 01/02/2025 and accepted. An
// OnValidate that sets accept to false keeps the focus, and no message is shown.
TEST_F(DateEditor, EmptyTextLeavesWithoutQuestionAndShortYearsAreWidened) {
    ScriptedResponder responder;
    type(QString());
    leave();
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), other);

    editor->setFocus();
    type(QStringLiteral("010225"));
    leave();
    EXPECT_TRUE(responder.messages.isEmpty());
    ASSERT_FALSE(accepted.isEmpty());
    EXPECT_EQ(accepted.last(), QDate(2025, 2, 1));
    EXPECT_EQ(editor->displayText(), QStringLiteral("01/02/2025"));

    // OnValidate may veto a date: the focus stays.
    editor->OnValidate = [](TKrDBDateEdit*, bool& accept) { accept = false; };
    editor->setFocus();
    type(QStringLiteral("03032023"));
    leave();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(responder.messages.isEmpty());
}

// F8 opens a calendar on the editor's date. Escape closes it and leaves the text as it was. Return
// takes the selected 15 October 2024 into the text and emits it once.
TEST_F(DateEditor, F8OpensTheCalendarEscClosesItEnterTakesItsDate) {
    QTest::keyClick(editor, Qt::Key_F8);
    ASSERT_TRUE(editor->CalendarOpen());
    EXPECT_EQ(editor->Calendar()->selectedDate(), QDate(2024, 9, 1));
    QTest::keyClick(editor->Calendar(), Qt::Key_Escape);
    EXPECT_FALSE(editor->CalendarOpen());
    EXPECT_EQ(editor->displayText(), QStringLiteral("01/09/2024"));

    QTest::keyClick(editor, Qt::Key_F8);
    ASSERT_TRUE(editor->CalendarOpen());
    editor->Calendar()->setSelectedDate(QDate(2024, 10, 15));
    QTest::keyClick(editor->Calendar(), Qt::Key_Return);
    EXPECT_FALSE(editor->CalendarOpen());
    EXPECT_EQ(editor->displayText(), QStringLiteral("15/10/2024"));
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted[0], QDate(2024, 10, 15));
}

// A source without a table is refused at binding with an internal error. Binding nullptr is
// allowed and leaves the editor disabled, showing the empty-date text.
TEST(KrDBDateEdit, BindingASourceWithoutTableIsAnInternalError) {
    krTestApp();
    TKrDataSource empty;
    TKrDBDateEdit editor;
    EXPECT_THROW(editor.SetDataSource(&empty), EKrInternalError);
    editor.SetDataSource(nullptr); // unbinding is fine
    EXPECT_FALSE(editor.isEnabled());
    EXPECT_EQ(editor.displayText(), KrEmptyDateText());
}

} // namespace
