// Keys and focus on the class board: where the keyboard goes after loading, page changes and
// tool-bar actions.
#include "classboard.h"

#include <QApplication>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

// --- Focus -----------------------------------------------------------------------------------

TEST(ClassBoardFocus, TheShownPageTakesTheKeyboardAfterLoadingAndAfterEveryPageChange) {
    ClassBoard b;
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.board));
    EXPECT_EQ(QApplication::focusWidget(), &b.grid(P::pgVot));

    QTabBar* tabs = b.board->pcMain->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    b.grid(P::pgVot).clearFocus(); // the keyboard is elsewhere, as after a dialog or on the side bar
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(P::pgAss).center());
    ASSERT_EQ(b.board->pcMain->currentIndex(), int(P::pgAss));
    ASSERT_EQ(QApplication::focusWidget(), &b.grid(P::pgAss));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the keys reach the grid
    EXPECT_EQ(b.current(P::pgAss), QPoint(1, 2));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(b.board->pcMain->currentIndex(), int(P::pgAiu));
    EXPECT_EQ(QApplication::focusWidget(), &b.grid(P::pgAiu));

    // A tool-bar action that asks something gives the keyboard back to the grid.
    b.grid(P::pgAiu).clearFocus();
    b.responder.answers = {mrNo};
    b.page(P::pgAiu).aSave->trigger();
    EXPECT_EQ(QApplication::focusWidget(), &b.grid(P::pgAiu));
}
