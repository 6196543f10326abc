/*
 * Checks keyboard navigation between frames and pages, frame shortcuts, menu merging and the save
 * question on close for child forms. The fixture builds a task-bar main window holding one child
 * with five frames. Their tags order them differently from how they were added, one frame is
 * hidden and one carries a page control. Key presses are sent to whatever widget holds the focus,
 * and each test then checks which frame or page ended up with it. ScriptedChooser supplies the F12
 * frame list answers and ScriptedResponder supplies the message box answers, so no dialog ever
 * blocks.
 */
#include "KrTestSupport.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/fmKrChildDoc.h"
#include "framework/forms/fmKrMDIOLBar.h"
#include "framework/forms/frKrVuoto.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Replaces the chooser that F12 opens. It checks the caption and the button texts, records the
// offered items and the preselected index, and returns the scripted answer.
class ScriptedChooser : public KrChooser {
public:
    QStringList offered;
    int preselected = -1;
    // An empty value behaves as a cancel: the F12 test expects the focus to stay where it was.
    std::optional<int> answer;
    std::optional<int> Item(QWidget*, const QString& caption, const QStringList& items, int current, const QString& ok,
                            const QString& cancel) override {
        EXPECT_EQ(caption, QStringLiteral("Frame"));
        EXPECT_EQ(ok, QStringLiteral("Seleziona"));
        EXPECT_EQ(cancel, QStringLiteral("Annulla"));
        offered = items;
        preselected = current;
        return answer;
    }
};

// A data frame with pages.
class PagedFrame : public TfrKrGen {
public:
    // Builds three pages with one line edit each and hides page 1. Navigation from page 0 should
    // therefore land on page 2, and the page tests check this.
    explicit PagedFrame(QWidget* parent) : TfrKrGen(parent), pages(new TKrPageControl(paMain)) {
        auto* layout = new QVBoxLayout(paMain);
        layout->addWidget(pages);
        for (int i = 0; i < 3; ++i) {
            auto* page = new QWidget;
            edits.append(new QLineEdit(page));
            pages->addTab(page, QStringLiteral("Pagina %1").arg(i));
        }
        pages->setTabVisible(1, false);
    }
    // Exposing the page control is what lets Ctrl+Alt arrows and the page keys act on this frame.
    // On the plain frames MovePage returns false.
    TKrPageControl* PageControl() const override { return pages; }
    TKrPageControl* pages;
    QList<QLineEdit*> edits;
};

class KeysTest : public ::testing::Test, public WithKrApp {
protected:
    // Five frames go into the child's paMain, the child goes into the main window, and the window
    // is shown and activated so that focus and key events work.
    void SetUp() override {
        main.resize(900, 700);
        child = new TfmKrChildGen;
        child->setWindowTitle(QStringLiteral("Classe"));
        auto* layout = new QVBoxLayout(child->paMain);
        // Declared in the order B, A, C, hidden, paged; tags put A first.
        const int tags[] = {2, 1, 3, 4, 5};
        // Hints are the captions in the F12 list. Frame 2 has an empty hint and is left out of
        // that list, as is the hidden frame 3.
        const char* hints[] = {"Voti", "Alunni", "", "Nascosto", "Pagine"};
        for (int i = 0; i < 5; ++i) {
            // Index 4 is the paged frame. The others get two plain line edits, so that a
            // remembered focus can be told apart from the first control.
            TfrKrGen* frame = i == 4 ? new PagedFrame(child->paMain) : new TfrKrGen(child->paMain);
            frame->Tag = tags[i];
            frame->SetHint(QString::fromUtf8(hints[i]));
            if (i != 4) { // the paged frame has its own layout
                auto* inner = new QVBoxLayout(frame->paMain);
                for (int k = 0; k < 2; ++k)
                    inner->addWidget(new QLineEdit(frame->paMain));
            }
            layout->addWidget(frame);
            frames.append(frame);
        }
        // Hidden before RebuildFrames, yet it still counts among the five Frames(): the F11 walk
        // is what skips it.
        frames[3]->hide();
        main.AddChild(child);
        main.show();
        QApplication::setActiveWindow(&main);
        // Must run after all frames exist. Tests that add or delete a frame call it again so that
        // Frames() matches the widgets.
        child->RebuildFrames();
    }

    // findChildren searches recursively, so for the paged frame this also reaches the edits on its
    // pages.
    QLineEdit* edit(int frame, int k = 0) const { return frames[frame]->paMain->findChildren<QLineEdit*>()[k]; }
    TfrKrVuoto* focusedFrame() const { return KrFrameOf(QApplication::focusWidget()); }
    // Sends the key to the current focus widget, so each press acts where the previous step left
    // the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    }

    TfmKrMDITaskBar main;
    TfmKrChildGen* child = nullptr;
    QList<TfrKrGen*> frames;
};

// Tags 2, 1, 3 mean frames[1] (tag 1) comes first, then frames[0] (tag 2), then frames[2] (tag 3).
TEST_F(KeysTest, FramesAreOrderedByTag) {
    const QList<TfrKrVuoto*> list = child->Frames();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0], frames[1]);
    EXPECT_EQ(list[1], frames[0]);
    EXPECT_EQ(list[2], frames[2]);
}

// Tag order is frames[1], frames[0], frames[2], hidden frames[3], frames[4]. From frames[1], F11
// goes to 0 and then to 2. Shift+F11 comes back to 0, then to 1, and then wraps past hidden 3 to
// 4.
TEST_F(KeysTest, F11AndShiftF11CycleThroughTheFrames) {
    edit(1)->setFocus();
    press(Qt::Key_F11);
    EXPECT_EQ(focusedFrame(), frames[0]);
    press(Qt::Key_F11);
    EXPECT_EQ(focusedFrame(), frames[2]);
    press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(focusedFrame(), frames[0]);
    press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(focusedFrame(), frames[1]);
    // Cyclic backwards from the first: the last frame of the list.
    press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(focusedFrame(), frames[4]);
}

TEST_F(KeysTest, F11SkipsFramesThatCannotTakeTheFocus) {
    // A frame on a page of the paged frame that is not the current one.
    auto* paged = static_cast<PagedFrame*>(frames[4]);
    // Tag 6 puts this frame last in the order. It sits on page 2 while page 0 is current, so it
    // cannot take the focus.
    auto* onPage = new TfrKrGen(paged->pages->widget(2));
    onPage->Tag = 6;
    (new QVBoxLayout(onPage->paMain))->addWidget(new QLineEdit(onPage->paMain));
    onPage->show();
    child->RebuildFrames();
    ASSERT_EQ(child->Frames().size(), 6);

    // Starting on frames[2], F11 skips hidden frames[3] to reach frames[4]. It then skips the
    // frame on page 2 and wraps to frames[1], and Shift+F11 walks the same path back.
    edit(2)->setFocus();
    press(Qt::Key_F11); // past the hidden frame
    EXPECT_EQ(focusedFrame(), frames[4]);
    press(Qt::Key_F11); // past the frame on the page not shown, round to the first
    EXPECT_EQ(focusedFrame(), frames[1]);
    press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(focusedFrame(), frames[4]);
    press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(focusedFrame(), frames[2]);
}

// The second edit of frame 0 is focused first, so that returning to that control can be told apart
// from focusing the frame's first control.
TEST_F(KeysTest, FocusFrameReturnsToTheRememberedControl) {
    edit(0, 1)->setFocus();
    edit(2)->setFocus();
    child->FocusFrame(frames[0]);
    EXPECT_EQ(QApplication::focusWidget(), edit(0, 1));
}

// Offered list in tag order without hidden or hintless frames: Alunni, Voti, Pagine. The focused
// frames[0] is Voti, so index 1 is preselected, and answer 2 picks Pagine, which is frames[4].
TEST_F(KeysTest, F12OffersVisibleFramesWithACaption) {
    auto chooser = std::make_unique<ScriptedChooser>();
    ScriptedChooser* c = chooser.get();
    c->answer = 2;
    // Swaps in the scripted chooser and keeps the old one, which is put back at the end so later
    // tests get it.
    auto previous = KrSetChooser(std::move(chooser));
    edit(0)->setFocus();
    press(Qt::Key_F12);
    EXPECT_EQ(c->offered, (QStringList{QStringLiteral("Alunni"), QStringLiteral("Voti"), QStringLiteral("Pagine")}));
    EXPECT_EQ(c->preselected, 1);
    EXPECT_EQ(focusedFrame(), frames[4]);
    c->answer.reset();
    press(Qt::Key_F12);
    EXPECT_EQ(focusedFrame(), frames[4]);
    KrSetChooser(std::move(previous));
}

// The action is registered with AddFrameAction, so its shortcut is only live while frames[0] holds
// the focus.
TEST_F(KeysTest, FrameShortcutWorksOnlyInTheFocusedFrame) {
    int fired = 0;
    auto* action = new QAction(QStringLiteral("Salva griglia"), frames[0]);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    frames[0]->addAction(action);
    frames[0]->AddFrameAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });

    edit(1)->setFocus();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    // While another frame holds the focus the registered action carries no shortcut at all, so
    // Ctrl+K cannot reach it.
    EXPECT_TRUE(action->shortcut().isEmpty());
    edit(0)->setFocus();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    edit(2)->setFocus();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

// Covers shortcuts set after AddFrameAction. One set while the frame is focused must come back
// after the focus leaves and returns. One set while the frame is not focused must stay inactive
// until the frame gets the focus.
TEST_F(KeysTest, AShortcutGivenAfterRegistrationSurvivesFocusChanges) {
    int fired = 0;
    auto* action = new QAction(QStringLiteral("Salva griglia"), frames[0]);
    frames[0]->addAction(action);
    frames[0]->AddFrameAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });

    // Given while the frame holds the focus.
    edit(0)->setFocus();
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    edit(1)->setFocus();
    edit(0)->setFocus();
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    // Given while another frame holds the focus: it waits for the frame.
    edit(1)->setFocus();
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    edit(0)->setFocus();
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(fired, 2);
}

// Deletes frames[0] while its Voti menu is merged. The menu bar must drop it and show the next
// focused frame's menu, with no empty or stale entry left behind.
TEST_F(KeysTest, AFrameGoneWhileItsMenuIsMergedLeavesTheMenuBarSound) {
    frames[0]->mmFrame->addMenu(QStringLiteral("Voti"));
    frames[1]->mmFrame->addMenu(QStringLiteral("Alunni"));
    edit(0)->setFocus();
    // The tests let the event loop run after each focus change before reading the menu bar.
    QApplication::processEvents();
    delete frames.takeFirst();
    child->RebuildFrames();
    edit(0)->setFocus(); // now the "Alunni" frame
    QApplication::processEvents();
    QStringList titles;
    // Mnemonic ampersands are stripped so that only the visible titles are compared.
    for (QAction* a : main.menuBar()->actions())
        titles << a->text().remove(QLatin1Char('&'));
    EXPECT_EQ(titles, QStringList({QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Alunni"),
                                   QStringLiteral("Finestra"), QStringLiteral("?")}));
}

// Only the focused frame's menus join the bar, between Visualizza and Finestra. A frame without
// menus adds none, and closing the child removes what it added.
TEST_F(KeysTest, TheFocusedFramesMenuJoinsTheMainMenuBeforeFinestra) {
    frames[0]->mmFrame->addMenu(QStringLiteral("Voti"))->addAction(QStringLiteral("Salva griglia"));
    frames[1]->mmFrame->addMenu(QStringLiteral("Alunni"));
    auto titles = [this] {
        QStringList out;
        for (QAction* a : main.menuBar()->actions())
            out << a->text().remove(QLatin1Char('&'));
        return out;
    };
    edit(2)->setFocus(); // a frame without menus
    QApplication::processEvents();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Finestra"),
                                     QStringLiteral("?")}));
    edit(0)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Voti"),
                                     QStringLiteral("Finestra"), QStringLiteral("?")}));
    edit(1)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Alunni"),
                                     QStringLiteral("Finestra"), QStringLiteral("?")}));
    child->close();
    QApplication::processEvents();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Finestra"),
                                     QStringLiteral("?")}));
}

// Right from page 0 lands on page 2 because page 1 is hidden. With OnChanging refusing, Left stays
// on 2 and OnChange never runs. Once the veto is removed, Left reaches 0 and OnChange runs once.
TEST_F(KeysTest, CtrlAltArrowsMoveBetweenVisiblePagesWithVeto) {
    auto* paged = static_cast<PagedFrame*>(frames[4]);
    paged->edits[0]->setFocus();
    press(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(paged->pages->currentIndex(), 2); // page 1 is hidden
    int changes = 0;
    paged->pages->OnChange = [&] { ++changes; };
    paged->pages->OnChanging = [](int, bool& allow) { allow = false; };
    paged->edits[2]->setFocus();
    press(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(paged->pages->currentIndex(), 2);
    EXPECT_EQ(changes, 0);
    paged->pages->OnChanging = nullptr;
    press(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(paged->pages->currentIndex(), 0);
    EXPECT_EQ(changes, 1);
    // Outside a paged frame nothing moves.
    edit(0)->setFocus();
    // frames[0] has no page control, so there is no page to move to.
    EXPECT_FALSE(child->MovePage(1));
}

// Every page change the user makes from the keyboard or with the wheel asks first, as a
// click on a tab does.
TEST_F(KeysTest, PageKeysAndTheWheelOnTheTabsAskBeforeChangingPage) {
    auto* paged = static_cast<PagedFrame*>(frames[4]);
    TKrPageControl& pages = *paged->pages;
    QTabBar* tabs = pages.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool onTabs; // pressed on the tab bar, else in the page's control
        int from, to;
    } cases[] = {
        {"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, false, 0, 2}, // page 1 is hidden
        {"CtrlTabWraps", Qt::Key_Tab, Qt::ControlModifier, false, 2, 0},
        {"CtrlShiftTab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, 2, 0},
        {"CtrlPgDn", Qt::Key_PageDown, Qt::ControlModifier, false, 0, 2},
        {"CtrlPgUp", Qt::Key_PageUp, Qt::ControlModifier, false, 2, 0},
        {"CtrlTabOnTheTabs", Qt::Key_Tab, Qt::ControlModifier, true, 0, 2},
        {"RightOnTheTabs", Qt::Key_Right, Qt::NoModifier, true, 0, 2},
        {"LeftOnTheTabs", Qt::Key_Left, Qt::NoModifier, true, 2, 0},
    };
    // Each case presses its key twice: first refused, then allowed. So OnChanging is asked twice,
    // the page changes once, and OnChange runs once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers are installed after this programmatic move, so it is not counted in asked
        // or changes.
        pages.setCurrentIndex(c.from);
        int asked = 0;
        int changes = 0;
        bool allow = false;
        pages.OnChanging = [&](int index, bool& ok) {
            ++asked;
            EXPECT_EQ(index, c.to);
            ok = allow;
        };
        pages.OnChange = [&] { ++changes; };
        // Either the tab bar or the edit on the starting page, which must be the visible page for
        // the key to reach it.
        QWidget* target = c.onTabs ? static_cast<QWidget*>(tabs) : paged->edits[c.from];
        QTest::keyClick(target, c.key, c.mods);
        EXPECT_EQ(pages.currentIndex(), c.from); // refused
        allow = true;
        QTest::keyClick(target, c.key, c.mods);
        EXPECT_EQ(pages.currentIndex(), c.to);
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(changes, 1);
    }

    pages.setCurrentIndex(0);
    int asked = 0;
    // The comma operator counts the request and then refuses it.
    pages.OnChanging = [&](int, bool& ok) { ++asked, ok = false; };
    const QPoint at = tabs->tabRect(0).center();
    // One wheel notch over the first tab must ask once and, being refused, leave page 0 current.
    QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &wheel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pages.currentIndex(), 0);
    // Both handlers still capture locals by reference, including the last loop pass's counter,
    // which is already gone. Clearing them keeps a later page change from touching dead variables.
    pages.OnChanging = nullptr;
    pages.OnChange = nullptr;
}

TEST_F(KeysTest, TabCyclesInsideTheFrame) {
    // Making paMain the current tab sheet keeps Tab inside the frame, so from its last edit Tab
    // wraps to the first.
    frames[0]->SetCurrentTabSheet(frames[0]->paMain);
    edit(0, 1)->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit(0, 0));
}

TEST_F(KeysTest, CtrlF4ClosesTheChild) {
    // The child is deleted later through deleteLater, so the QPointer is checked only after
    // deferred deletes have been delivered.
    QPointer<TfmKrChildGen> guard(child);
    edit(0)->setFocus();
    press(Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(main.ChildWindows().isEmpty());
}

// A document whose IsModified follows a flag. Each save or cancel hook records its call, and the
// save hook can be made to throw.
class Document : public TfmKrChildDoc {
public:
    bool modified = true;
    bool saveFails = false;
    QStringList calls;

protected:
    bool IsModified() override { return modified; }
    void SaveChanges() override {
        calls << QStringLiteral("save");
        if (saveFails)
            throw EKrError(QStringLiteral("Impossibile scrivere il file \"ClsVot.xml\": disco pieno"));
    }
    void CancelChanges() override { calls << QStringLiteral("cancel"); }
};

// The answer to the save question, whether CloseWindow should then report closing, and the one
// hook that should have run.
struct SaveCase {
    int answer;
    bool closes;
    const char* call;
};

class SaveQuestion : public ::testing::TestWithParam<SaveCase>, public WithKrApp {};

// Whatever the answer, exactly one question is asked, with Yes, No and Cancel and a warning icon.
// Cancel leaves the document untouched and open. Yes saves, No cancels, and either one deletes the
// window.
TEST_P(SaveQuestion, AnswerDecides) {
    const SaveCase& c = GetParam();
    TfmKrMDITaskBar main;
    auto* doc = new Document;
    doc->setWindowTitle(QStringLiteral("Verbale"));
    main.AddChild(doc);
    QPointer<Document> guard(doc);
    ScriptedResponder responder;
    responder.answers = {c.answer};
    EXPECT_EQ(doc->CloseWindow(), c.closes);
    ASSERT_EQ(responder.messages.size(), 1);
    const KrMessage& m = responder.messages[0];
    EXPECT_EQ(m.text, QStringLiteral("Salvare le modifiche prima di chiudere ?"));
    // The caption starts with the window title followed by " - ".
    EXPECT_TRUE(m.caption.startsWith(QStringLiteral("Verbale - ")));
    EXPECT_EQ(m.buttons, (QList<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(m.icon, KrMsgIcon::Warning);
    if (!c.closes) {
        EXPECT_TRUE(doc->calls.isEmpty());
        EXPECT_EQ(main.ChildWindows().size(), 1);
        EXPECT_TRUE(doc->modified);
    } else {
        EXPECT_EQ(doc->calls, QStringList{QString::fromUtf8(c.call)});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

// A save that throws counts as a refusal to close. The exception text follows the question as a
// second message with the stop icon, and the window and its modified state stay.
TEST(DocumentClose, AFailedSaveKeepsTheWindowOpenWithItsEdits) {
    krTestApp();
    TfmKrMDITaskBar main;
    auto* doc = new Document;
    doc->saveFails = true;
    doc->setWindowTitle(QStringLiteral("Verbale"));
    main.AddChild(doc);
    QPointer<Document> guard(doc);
    ScriptedResponder responder;
    responder.answers = {mrYes};
    EXPECT_FALSE(doc->CloseWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(main.ChildWindows().size(), 1);
    EXPECT_EQ(doc->calls, QStringList{QStringLiteral("save")});
    // The question, then why the save failed.
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[1].text, QStringLiteral("Impossibile scrivere il file \"ClsVot.xml\": disco pieno"));
    EXPECT_EQ(responder.messages[1].icon, KrMsgIcon::Stop);

    // Once the save works the window closes.
    doc->saveFails = false;
    responder.answers = {mrYes};
    EXPECT_TRUE(doc->CloseWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
                         ::testing::Values(SaveCase{mrCancel, false, ""}, SaveCase{mrYes, true, "save"},
                                           SaveCase{mrNo, true, "cancel"}));

// Closing the main window asks every child. The plain child asks nothing, so each attempt produces
// exactly one question, from the document. A Cancel keeps everything open, while a No lets both
// children go.
TEST(MainWindowClose, AsksEveryChildAndStaysOpenWhileOneRefuses) {
    krTestApp();
    TfmKrMDITaskBar main;
    main.show();
    auto* plain = new TfmKrChildGen;
    main.AddChild(plain);
    auto* doc = new Document;
    doc->setWindowTitle(QStringLiteral("Verbale"));
    main.AddChild(doc);
    QPointer<TfmKrChildGen> plainGuard(plain);
    QPointer<Document> docGuard(doc);
    ScriptedResponder responder;

    responder.answers = {mrCancel};
    EXPECT_FALSE(main.close());
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Salvare le modifiche prima di chiudere ?"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(docGuard.isNull());
    EXPECT_TRUE(doc->calls.isEmpty());

    responder.answers = {mrNo};
    EXPECT_TRUE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(responder.messages.size(), 2);
    EXPECT_TRUE(docGuard.isNull());
    EXPECT_TRUE(plainGuard.isNull());
}

// TfmKrChildDB asks only while an edit state source reports editing. The source is attached just
// by parenting it to the form.
TEST(ChildDB, ClosesWithoutAskingWhileNoSourceEdits) {
    krTestApp();
    struct Source : QObject, KrEditStateSource {
        bool editing = false;
        bool IsEditing() const override { return editing; }
    };
    TfmKrMDITaskBar main;
    auto* form = new TfmKrChildDB;
    auto* source = new Source;
    source->setParent(form);
    main.AddChild(form);
    ScriptedResponder responder;
    source->editing = true;
    responder.answers = {mrCancel};
    EXPECT_FALSE(form->CloseWindow());
    EXPECT_EQ(responder.messages.size(), 1);
    source->editing = false;
    // No longer editing, the form closes without a further question, so the message count stays at
    // one.
    EXPECT_TRUE(form->CloseWindow());
    EXPECT_EQ(responder.messages.size(), 1);
}

} // namespace
