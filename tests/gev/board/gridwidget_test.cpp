// The grade grid driven as the coordinator drives it: keys and clicks on a shown widget.
#include "boardgrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A shown class board of grades, 3 × 3 data cells, recording the events a board hangs its
// logic on as text ("select 2,1", "edit 1,1 6", "keyup 16777219").
struct Typing : ::testing::Test {
    BoardGrid b;
    // Each callback appends one line, so tests compare the whole sequence, order and repeats
    // included.
    QStringList events;
    QString refuseText = QStringLiteral("x"); // the current cell's text that refuses a move

    // Column 0 and row 0 are headings; the data cells run 1 to 3 both ways, and the current cell
    // starts at (1,1).
    Typing() {
        b.classBoard(tdVoti, 3, 3);
        b.grid.resize(400, 300);
        // This reads the current cell, not the target (col, row). A move away from a cell whose
        // trimmed text is refuseText is refused, whatever the destination.
        b.grid.OnSelectCell = [this](int col, int row, bool& canSelect) {
            events << QStringLiteral("select %1,%2").arg(col).arg(row);
            canSelect = b.grid.Cells(b.grid.Col(), b.grid.Row()).trimmed() != refuseText;
        };
        // Records every text change the grid reports, including the one a closing or restoring
        // editor makes.
        b.grid.OnSetEditText = [this](int col, int row, const QString& value) {
            events << QStringLiteral("edit %1,%2 %3").arg(col).arg(row).arg(value);
        };
        // Only Backspace releases are recorded, with the current cell's text at release time, so
        // tests see what the board sees once the key is up.
        b.grid.OnKeyUp = [this](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Backspace)
                events << QStringLiteral("backspace up, text '%1'").arg(b.grid.Cells(b.grid.Col(), b.grid.Row()));
        };
        // Events are sent only after the window is exposed, and focus goes to the grid so keys
        // start there.
        b.grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&b.grid));
        b.grid.setFocus();
    }

    void type(const char* text) { QTest::keyClicks(target(), QString::fromUtf8(text)); }
    void key(Qt::Key k) { QTest::keyClick(target(), k); }
    // Keys go to the in-place editor while it is open and to the grid otherwise. A key that opens
    // the editor is therefore followed by keys that the editor receives.
    QWidget* target() { return b.grid.EditorMode() ? static_cast<QWidget*>(b.grid.InplaceEditor()) : &b.grid; }
    // Centre in the coordinates CellRect uses, which the mouse tests send to the viewport.
    QPoint centre(int col, int row) const { return b.grid.CellRect(col, row).center(); }
};

TEST_F(Typing, TypingOpensTheEditorAndEnterMovesOnAndClosesIt) {
    type("6");
    EXPECT_TRUE(b.grid.EditorMode());
    EXPECT_EQ(b.grid.InplaceEditor()->text(), QStringLiteral("6"));
    EXPECT_TRUE(b.grid.Modificato());
    type("+");
    // Return commits 6+ to (1,1) and moves right to (2,1), asking OnSelectCell first.
    key(Qt::Key_Return);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(2, 1));
    EXPECT_EQ(b.grid.Cells(1, 1), QStringLiteral("6+"));
    // Each change reaches the board, the move is validated, and the closing editor reports once more.
    EXPECT_EQ(events, (QStringList{"edit 1,1 6", "edit 1,1 6+", "select 2,1", "edit 1,1 6+"}));
}

TEST_F(Typing, ARefusedMoveKeepsTheEditorOpenOnTheCell) {
    type("x");
    // The current cell holds x, so OnSelectCell refuses the move and the editor stays open on
    // (1,1).
    key(Qt::Key_Return);
    EXPECT_TRUE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(1, 1));
    key(Qt::Key_Backspace);
    type("7");
    // With x gone the move is allowed; an arrow, like Return, closes the editor and commits 7.
    key(Qt::Key_Down);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(1, 2));
    EXPECT_EQ(b.grid.Cells(1, 1), QStringLiteral("7"));
}

TEST_F(Typing, ACharacterOnAReadOnlyCellLandsInTheNextEditableCell) {
    b.setReadOnly(2, 1);
    b.setReadOnly(3, 1);
    key(Qt::Key_Right); // arrows do reach read-only cells
    ASSERT_EQ(b.current(), QPoint(2, 1));
    events.clear();
    // (2,1) and (3,1) are both read-only, so the character goes to the next editable cell in
    // reading order, wrapping to row 2 at (1,2). Only that move and its edit are reported.
    type("8");
    EXPECT_EQ(b.current(), QPoint(1, 2));
    EXPECT_EQ(b.grid.Cells(1, 2), QStringLiteral("8"));
    EXPECT_EQ(b.grid.Cells(2, 1), QString());
    EXPECT_EQ(events, (QStringList{"select 1,2", "edit 1,2 8"}));
}

TEST_F(Typing, NothingIsTypedWhenEveryCellIsReadOnly) {
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            b.setReadOnly(c, r);
    // With no editable cell, typing, Return and F2 do nothing: no editor, no move, no change flag
    // and no callback.
    type("5");
    key(Qt::Key_Return);
    key(Qt::Key_F2);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(1, 1));
    EXPECT_FALSE(b.grid.Modificato());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Typing, WithASingleEditableCellEnterClosesTheEditorAndKeepsTheText) {
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            if (c != 1 || r != 1)
                b.setReadOnly(c, r);
    type("7");
    // Return finds no other editable cell to move to, so it only closes the editor and keeps the
    // text.
    key(Qt::Key_Return);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.grid.Cells(1, 1), QStringLiteral("7"));
    EXPECT_EQ(b.current(), QPoint(1, 1));
    key(Qt::Key_Return); // and opens it again on the text
    EXPECT_TRUE(b.grid.EditorMode());
    EXPECT_EQ(b.grid.InplaceEditor()->text(), QStringLiteral("7"));
}

TEST_F(Typing, ArrowsMoveAndLeaveACellBeingTyped) {
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(b.current(), QPoint(2, 2));
    key(Qt::Key_Up);
    key(Qt::Key_Up); // stops at the first data row
    EXPECT_EQ(b.current(), QPoint(2, 1));
    type("9");
    // Left ends the typing in (2,1), keeping 9, and moves to (1,1).
    key(Qt::Key_Left);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(1, 1));
    EXPECT_EQ(b.grid.Cells(2, 1), QStringLiteral("9"));
    // The editor is closed, so Ctrl+End goes to the grid itself and reaches the last data cell,
    // (3,3); Ctrl+Home returns to (1,1).
    QTest::keyClick(&b.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.current(), QPoint(3, 3));
    QTest::keyClick(&b.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(b.current(), QPoint(1, 1));
}

TEST_F(Typing, F2EditsTheTextInPlaceAndLeftRightMoveTheCaret) {
    b.grid.SetCells(1, 1, QStringLiteral("10"));
    key(Qt::Key_F2);
    ASSERT_TRUE(b.grid.EditorMode());
    EXPECT_FALSE(b.grid.Modificato()); // opening changes nothing
    // In the open editor, End and Left move the caret inside the text instead of moving the
    // current cell: from after 10 to between 1 and 0.
    key(Qt::Key_End);
    key(Qt::Key_Left);
    type("-");
    EXPECT_EQ(b.grid.InplaceEditor()->text(), QStringLiteral("1-0"));
    EXPECT_EQ(b.current(), QPoint(1, 1));
    key(Qt::Key_Return);
    EXPECT_EQ(b.current(), QPoint(2, 1));
}

TEST_F(Typing, EscapeRestoresTheTextTheCellHad) {
    b.grid.SetCells(1, 1, QStringLiteral("7"));
    type("45");
    // 45 had replaced 7 in the cell while typing; Escape closes the editor and reports 7 back
    // through OnSetEditText.
    key(Qt::Key_Escape);
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.grid.Cells(1, 1), QStringLiteral("7"));
    EXPECT_EQ(events.last(), QStringLiteral("edit 1,1 7"));
    EXPECT_EQ(b.current(), QPoint(1, 1));
}

TEST_F(Typing, BackspaceEmptiesTheCellAndTheBoardSeesItOnRelease) {
    b.grid.SetCells(1, 1, QStringLiteral("7"));
    // Without the editor open, Backspace opens it with an empty text. The board hears the edit
    // first, then the release with the cell already empty.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(b.grid.EditorMode());
    EXPECT_EQ(events, (QStringList{"edit 1,1 ", "backspace up, text ''"}));
}

TEST_F(Typing, AKeyReleasedInTheOpenEditorReachesTheBoardOnce) {
    b.grid.SetCells(1, 1, QStringLiteral("7"));
    key(Qt::Key_F2); // the text is selected: Backspace deletes it
    ASSERT_TRUE(b.grid.EditorMode());
    // Sent straight to the editor, the release still reaches OnKeyUp only once.
    QTest::keyClick(b.grid.InplaceEditor(), Qt::Key_Backspace);
    EXPECT_EQ(events, (QStringList{"edit 1,1 ", "backspace up, text ''"}));
}

TEST_F(Typing, ClicksSelectCellsAndADoubleClickEdits) {
    int doubleClicks = 0;
    QPoint released;
    b.grid.OnDblClick = [&] { ++doubleClicks; };
    b.grid.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) { released = pos; };
    // Mouse events go to the viewport, and OnMouseUp receives the same viewport position.
    QTest::mouseClick(b.grid.viewport(), Qt::LeftButton, {}, centre(3, 2));
    EXPECT_EQ(b.current(), QPoint(3, 2));
    EXPECT_EQ(released, centre(3, 2));
    QTest::mouseClick(b.grid.viewport(), Qt::LeftButton, {}, centre(0, 2)); // heading: no move
    EXPECT_EQ(b.current(), QPoint(3, 2));
    // One double click fires OnDblClick once and opens the editor on (3,2).
    QTest::mouseDClick(b.grid.viewport(), Qt::LeftButton, {}, centre(3, 2));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(b.grid.EditorMode());
    QTest::mouseClick(b.grid.viewport(), Qt::LeftButton, {}, centre(1, 3)); // a move closes it
    EXPECT_FALSE(b.grid.EditorMode());
    EXPECT_EQ(b.current(), QPoint(1, 3));
}

TEST_F(Typing, HeadingsShowTheirWholeSubjectInATip) {
    // The help event is sent directly to the viewport at the heading of column 2; the tip shows
    // the subject's full name.
    QHelpEvent help(QEvent::ToolTip, centre(2, 0), b.grid.viewport()->mapToGlobal(centre(2, 0)));
    QApplication::sendEvent(b.grid.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Materia: Materia 2"));
    // Hidden so that a later test does not find the tip still visible.
    QToolTip::hideText();
}

TEST_F(Typing, ADoubleClickEditsWithTheTextSelectedSoTypingReplacesIt) {
    b.grid.SetCells(2, 2, QStringLiteral("7-"));
    QTest::mouseClick(b.grid.viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::mouseDClick(b.grid.viewport(), Qt::LeftButton, {}, centre(2, 2));
    ASSERT_TRUE(b.grid.EditorMode());
    EXPECT_EQ(b.grid.InplaceEditor()->selectedText(), QStringLiteral("7-"));
    type("40");
    EXPECT_EQ(b.grid.Cells(2, 2), QStringLiteral("40"));

    // Also on a cell whose editor is open with the caret at the end of the text.
    key(Qt::Key_Escape);
    // Escape put back 7-, the text before the double click, as the selectedText check below shows.
    // F2 and End then leave the caret at the end with nothing selected.
    key(Qt::Key_F2);
    key(Qt::Key_End);
    ASSERT_FALSE(b.grid.InplaceEditor()->hasSelectedText());
    // This double click goes to the open editor, not the viewport, and it still selects the whole
    // text.
    QTest::mouseDClick(b.grid.InplaceEditor(), Qt::LeftButton, {}, b.grid.InplaceEditor()->rect().center());
    EXPECT_EQ(b.grid.InplaceEditor()->selectedText(), QStringLiteral("7-"));
    type("40");
    EXPECT_EQ(b.grid.Cells(2, 2), QStringLiteral("40"));
}

TEST_F(Typing, DraggingAColumnBorderInTheHeadingsResizesTheColumn) {
    const QRect heading = b.grid.CellRect(2, 0);
    // One pixel past the heading's right edge, on the line after column 2, where a press starts a
    // resize.
    const QPoint border(heading.right() + 1, heading.center().y());
    const int width = b.grid.ColWidths(2);
    QTest::mousePress(b.grid.viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(b.grid.viewport(), border + QPoint(15, 0));
    QTest::mouseRelease(b.grid.viewport(), Qt::LeftButton, {}, border + QPoint(15, 0));
    // The column grows by the drag distance, 15 pixels.
    EXPECT_EQ(b.grid.ColWidths(2), width + 15);
    EXPECT_EQ(b.current(), QPoint(1, 1)); // no selection on the way
}

TEST_F(Typing, OnDrawCellPaintsOverEveryCellInView) {
    int data = 0;
    int headings = 0;
    b.grid.OnDrawCell = [&](QPainter&, int, int, const QRect&, board::DrawState state) {
        // gdFixed in the state marks heading cells.
        ++((state & board::gdFixed) ? headings : data);
    };
    // grab() paints the widget, and all 16 cells fit in 400 × 300. That gives 9 data cells, plus 4
    // heading cells in row 0 (columns 0 to 3) and 3 in column 0 (rows 1 to 3).
    b.grid.grab();
    EXPECT_EQ(data, 9);
    EXPECT_EQ(headings, 7);
}

TEST_F(Typing, NoScrollBarsWhenEveryCellIsInView) {
    EXPECT_FALSE(b.grid.verticalScrollBar()->isVisible());
    EXPECT_FALSE(b.grid.horizontalScrollBar()->isVisible());
    b.grid.resize(120, 60);
    // Processing events lets the resize reach the scroll bars before they are checked.
    QApplication::processEvents();
    EXPECT_TRUE(b.grid.verticalScrollBar()->isVisible());
    EXPECT_TRUE(b.grid.horizontalScrollBar()->isVisible());
}

// A class of 40 students and 60 data columns in a small window.
TEST(LargeGrid, ScrollsToKeepTheCurrentCellInViewWithTheHeadingsInPlace) {
    BoardGrid b;
    // The last argument gives two heading rows. Data rows run from 2 to 41 for 40 students, as the
    // last cell (60,41) and the first (1,2) show.
    b.classBoard(tdVoti, 60, 40, 2);
    b.grid.SetnNomeDim(150);
    b.grid.SetnColDim(20);
    // Row height 18: with its one-pixel line row 0 ends at 18, so row 1 starts at 19 however far
    // the grid is scrolled.
    b.grid.SetnRowDim(18);
    b.grid.resize(600, 400);
    b.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.grid));
    b.grid.setFocus();

    // Ctrl+End both moves to (60,41) and scrolls so that its rect is not empty.
    QTest::keyClick(&b.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.current(), QPoint(60, 41));
    EXPECT_FALSE(b.grid.CellRect(60, 41).isEmpty());
    EXPECT_GT(b.grid.TopRow(), 2);
    EXPECT_GT(b.grid.LeftCol(), 1);
    EXPECT_EQ(b.grid.CellRect(0, 0).topLeft(), QPoint(0, 0)); // headings stay put
    EXPECT_EQ(b.grid.CellRect(0, 41).left(), 0);
    EXPECT_EQ(b.grid.CellRect(60, 1).top(), 19);
    EXPECT_TRUE(b.grid.CellRect(1, 2).isEmpty()); // scrolled out

    b.grid.CellaSuccessiva(); // wraps to the first data cell and scrolls back
    EXPECT_EQ(b.current(), QPoint(1, 2));
    EXPECT_EQ(b.grid.TopRow(), 2);
    EXPECT_EQ(b.grid.LeftCol(), 1);

    // Scrolled to the maximum, the last row lies wholly inside the viewport.
    b.grid.verticalScrollBar()->setValue(b.grid.verticalScrollBar()->maximum());
    EXPECT_FALSE(b.grid.CellRect(1, 41).isEmpty()); // the last row is reachable
    EXPECT_LE(b.grid.CellRect(1, 41).bottom(), b.grid.viewport()->height());
}

} // namespace
