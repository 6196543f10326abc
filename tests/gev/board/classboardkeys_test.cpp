// Keys and focus on the class board: modifier, function and page keys pressed while a cell is
// being typed, on every page of grade-like data (the board stays up and the cell holds what
// the user expects); where the keyboard goes after loading, page changes and tool-bar actions.
#include "classboard.h"

#include "framework/forms/KrChooser.h"

#include <QApplication>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// What a key does to a cell being typed.
enum class After {
    Stays,        // nothing: the editor stays open on the text typed
    Types,        // its character joins the text
    MovesDown,    // the cell is checked and left for the one below
    NextPage,     // the cell is checked and the next page shown
    PreviousPage, // the cell is checked and the previous page shown
    AsksToClose,  // the cell is checked and the window asks what to save (the answer: stay)
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    char character; // the text the key types, 0 for none
    After after;
};

const KeyCase kKeys[] = {
    {"Shift", Qt::Key_Shift, Qt::NoModifier, 0, After::Stays},
    {"Control", Qt::Key_Control, Qt::NoModifier, 0, After::Stays},
    {"Alt", Qt::Key_Alt, Qt::NoModifier, 0, After::Stays},
    {"AltGr", Qt::Key_AltGr, Qt::NoModifier, 0, After::Stays},
    {"Meta", Qt::Key_Meta, Qt::NoModifier, 0, After::Stays},
    {"CapsLock", Qt::Key_CapsLock, Qt::NoModifier, 0, After::Stays},
    {"F1", Qt::Key_F1, Qt::NoModifier, 0, After::Stays},
    {"F2", Qt::Key_F2, Qt::NoModifier, 0, After::Stays},
    {"F3", Qt::Key_F3, Qt::NoModifier, 0, After::Stays},
    {"F4", Qt::Key_F4, Qt::NoModifier, 0, After::Stays},
    {"F5", Qt::Key_F5, Qt::NoModifier, 0, After::Stays},
    {"F6", Qt::Key_F6, Qt::NoModifier, 0, After::Stays},
    {"F7", Qt::Key_F7, Qt::NoModifier, 0, After::Stays},
    {"F8", Qt::Key_F8, Qt::NoModifier, 0, After::Stays},
    {"F9", Qt::Key_F9, Qt::NoModifier, 0, After::Stays},
    {"F10", Qt::Key_F10, Qt::NoModifier, 0, After::Stays},
    {"F11", Qt::Key_F11, Qt::NoModifier, 0, After::Stays},
    {"F12", Qt::Key_F12, Qt::NoModifier, 0, After::Stays},
    {"ShiftF5", Qt::Key_F5, Qt::ShiftModifier, 0, After::Stays},
    {"CtrlF5", Qt::Key_F5, Qt::ControlModifier, 0, After::Stays},
    {"AltF5", Qt::Key_F5, Qt::AltModifier, 0, After::Stays},
    {"CtrlA", Qt::Key_A, Qt::ControlModifier, 'a', After::Stays},
    {"CtrlShift", Qt::Key_Shift, Qt::ControlModifier, 0, After::Stays},
    {"ShiftLetter", Qt::Key_B, Qt::ShiftModifier, 'B', After::Types},
    {"ShiftPlus", Qt::Key_Plus, Qt::ShiftModifier, '+', After::Types},
    {"AltDown", Qt::Key_Down, Qt::AltModifier, 0, After::MovesDown},
    {"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, 0, After::NextPage},
    {"CtrlShiftTab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0, After::PreviousPage},
    {"CtrlPgDn", Qt::Key_PageDown, Qt::ControlModifier, 0, After::NextPage},
    {"CtrlPgUp", Qt::Key_PageUp, Qt::ControlModifier, 0, After::PreviousPage},
    {"CtrlF4", Qt::Key_F4, Qt::ControlModifier, 0, After::AsksToClose},
};

// Each page with an empty editable cell (not in the last row) and a value of its kind.
struct PageCell {
    int page;
    int col, row;
    const char* value;
};
const PageCell kPages[] = {
    {P::pgVot, 2, 3, "6"},  // Bianchi, oral Italian
    {P::pgVtp, 2, 2, "6"},  // Rossi, oral Italian
    {P::pgTas, 1, 2, "B"},  // Rossi, Italian taxonomy
    {P::pgAss, 2, 1, "2"},  // Rossi, mathematics
    {P::pgAiu, 1, 2, "AB"}, // Bianchi, Italian
};

// Answers the frame chooser (F12) with nothing chosen.
class NoChoice : public KrChooser {
public:
    std::optional<int> Item(QWidget*, const QString&, const QStringList&, int, const QString&,
                            const QString&) override {
        return std::nullopt;
    }
};

void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class KeysWhileTyping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeysWhileTyping, LeaveTheBoardUpAndTheCellAsExpected) {
    const KeyCase k = GetParam();
    auto previousChooser = KrSetChooser(std::make_unique<NoChoice>());
    ClassBoard b(true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.board)); // the window's keys (Ctrl+F4) work on it
    int saveDialogs = 0;
    TfmdunCarSave::SetResponder([&](TfmdunCarSave&) { return ++saveDialogs, int(TfmdunCarSave::Annulla); });
    QList<int> pages; // the visible pages in order
    for (int p = 0; p < P::NumeroPagine; ++p)
        if (b.board->PaginaVisibile(p))
            pages << p;
    ASSERT_EQ(pages.size(), 5);

    for (const PageCell& c : kPages) {
        SCOPED_TRACE(b.board->pcMain->tabText(c.page).toStdString());
        b.board->pcMain->SelectPage(c.page);
        ASSERT_EQ(b.board->pcMain->currentIndex(), c.page);
        TvikStringGrid& g = b.grid(c.page);
        ASSERT_TRUE(b.select(c.page, c.col, c.row));
        const QString value = QString::fromUtf8(c.value);
        b.type(c.page, value);
        ASSERT_TRUE(g.EditorMode());
        saveDialogs = 0;

        const QString typed = k.character ? QString(QLatin1Char(k.character)) : QString();
        QTest::sendKeyEvent(QTest::Click, g.InplaceEditor(), k.key, typed, k.modifiers);

        ASSERT_FALSE(b.board.isNull());
        const TRecVot& rec = *g.ObjectAs<TRecVot>(c.col, c.row);
        const int at = int(pages.indexOf(c.page));
        const int n = int(pages.size());
        int page = c.page;
        QPoint cell{c.col, c.row};
        QString text = value;
        bool checked = true; // the cell's record holds the value
        bool editing = true;
        switch (k.after) {
        case After::Stays: checked = false; break;
        case After::Types:
            checked = false;
            text += QLatin1Char(k.character);
            break;
        case After::MovesDown:
            cell.ry() += 1;
            editing = false;
            break;
        case After::NextPage: page = pages[(at + 1) % n]; break;
        case After::PreviousPage: page = pages[(at + n - 1) % n]; break;
        case After::AsksToClose: EXPECT_EQ(saveDialogs, 1); break;
        }
        EXPECT_EQ(b.board->pcMain->currentIndex(), page);
        EXPECT_EQ(b.current(c.page), cell);
        EXPECT_EQ(g.Cells(c.col, c.row), text);
        EXPECT_EQ(rec.sValSDesc, checked ? value : QString());
        if (page == c.page && cell == QPoint(c.col, c.row)) {
            EXPECT_EQ(g.EditorMode(), editing);
        }

        // Ready for the next page: a text that is no value is given up.
        if (g.EditorMode() && !checked)
            QTest::keyClick(g.InplaceEditor(), Qt::Key_Escape);
    }
    KrSetChooser(std::move(previousChooser));
}

INSTANTIATE_TEST_SUITE_P(ClassBoard, KeysWhileTyping, ::testing::ValuesIn(kKeys),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace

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
