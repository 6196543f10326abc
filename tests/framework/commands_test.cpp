/*
 * Tests the command framework with a real main window. It checks how commands are ordered in pages
 * and pages in a container, and how a command module builds the bar widget and its menu item. It
 * also covers the execute sequence of a command (veto, wait cursor, instance count), commands that
 * open registered forms as MDI children or modal dialogs, and a command that runs an external
 * program. Every fixture makes the single QApplication first, through krTestApp or WithKrApp.
 * Messages go to a responder so that nothing blocks, and dialogs close themselves from a
 * zero-delay timer so that their modal loop returns.
 */
#include "KrTestSupport.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/commands/KrWoalCont.h"
#include "framework/commands/dmKrAttivazioni.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrTaskBar.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/fmKrDialog.h"
#include "framework/forms/fmKrMDIOLBar.h"

#include "platform/widgets/sidebar.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The captions in the order the page or container holds them, so one comparison checks both
// membership and order.
QStringList captionsOf(const QList<TKrCustomAtt*>& commands) {
    QStringList list;
    for (const TKrCustomAtt* c : commands)
        list.append(c->Caption());
    return list;
}

// The command is owned by `owner`, so it is freed with it. Caption and order are set before
// SetParentPage because a sorted page places a command when it is attached; changing Order later
// does not re-sort it.
TKrAttComponent* command(QObject* owner, const char* caption, int order, TKrCustomApg* page) {
    auto* c = new TKrAttComponent(owner);
    c->SetCaption(QString::fromUtf8(caption));
    c->SetOrder(order);
    c->SetParentPage(page);
    return c;
}

// A sorted page keeps ascending order, and a command whose order equals earlier ones goes before
// them. a10 and c10 both have 10 and c10 is attached later, so the result is b5, c10, a10, d20. An
// unsorted page keeps the order of attachment.
TEST(KrPages, SortedPagePutsTheLaterEqualOrderFirst) {
    QObject owner;
    TKrApgPage sorted(&owner);
    sorted.SetSorted(true);
    command(&owner, "a10", 10, &sorted);
    command(&owner, "b5", 5, &sorted);
    command(&owner, "c10", 10, &sorted);
    command(&owner, "d20", 20, &sorted);
    EXPECT_EQ(captionsOf(sorted.Commands()),
              (QStringList{QStringLiteral("b5"), QStringLiteral("c10"), QStringLiteral("a10"), QStringLiteral("d20")}));

    TKrApgPage unsorted(&owner);
    TKrAttComponent* first = command(&owner, "x10", 10, &unsorted);
    command(&owner, "y10", 10, &unsorted);
    command(&owner, "z1", 1, &unsorted);
    EXPECT_EQ(captionsOf(unsorted.Commands()),
              (QStringList{QStringLiteral("x10"), QStringLiteral("y10"), QStringLiteral("z1")}));
    // Re-attaching to the same unsorted page moves to the end; changing Order does not re-sort.
    first->SetParentPage(&unsorted);
    EXPECT_EQ(captionsOf(unsorted.Commands()),
              (QStringList{QStringLiteral("y10"), QStringLiteral("z1"), QStringLiteral("x10")}));
    // Moving to another page removes it from the old one.
    first->SetParentPage(&sorted);
    EXPECT_EQ(unsorted.Commands().size(), 2);
    // The sorted page held b5, c10, a10, d20. x10 has order 10 and is attached last, so it goes
    // before c10 and a10 and sits at index 1.
    EXPECT_EQ(sorted.Commands().first()->Caption(), QStringLiteral("b5"));
    EXPECT_EQ(sorted.Commands()[1]->Caption(), QStringLiteral("x10"));
    // Per these expectations, an unset help context reads -1 on a command but 0 on a page.
    EXPECT_EQ(first->HelpContext(), -1);
    EXPECT_EQ(sorted.HelpContext(), 0);
}

// Pages in a container follow the same rule as commands: A(1), B(0), C(1) come out as B, C, A.
// Removing a page that is no longer there raises EKrInternalError with the Italian message; it
// does not pass silently.
TEST(KrPages, ContainerOrdersPagesLaterEqualFirstAndRejectsUnknownRemoval) {
    TKrOLWoalCont container;
    QObject owner;
    auto page = [&](const char* caption, int order) {
        auto* p = new TKrApgPage(&owner);
        p->SetCaption(QString::fromUtf8(caption));
        p->SetOrder(order);
        p->SetWoalContainer(&container);
        return p;
    };
    page("A", 1);
    page("B", 0);
    TKrApgPage* c = page("C", 1);
    QStringList captions;
    for (const TKrCustomApg* p : container.Pages())
        captions.append(p->Caption());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    container.RemovePage(c);
    try {
        container.RemovePage(c);
        // Reached only if the second RemovePage returns normally.
        FAIL() << "no exception";
    } catch (const EKrInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La pagina non esiste: impossibile cancellarla"));
    }
}

// A command module with the cases the build has to handle.
class Module : public TdmKrAttivazioni {
public:
    // The three pages cover the cases of the build: one in both the bar and the menu, one with
    // SetInMenu(false) that appears only in the bar, and one that is hidden. Each command is
    // parented to the module, which frees it.
    explicit Module(QObject* owner = nullptr) : TdmKrAttivazioni(owner) {
        xpgVal = new TKrApgPage(this);
        xpgVal->SetCaption(QStringLiteral("Valutazione"));
        xpgVal->SetOrder(0);
        xpgNoMenu = new TKrApgPage(this);
        xpgNoMenu->SetCaption(QStringLiteral("Solo barra"));
        xpgNoMenu->SetOrder(1);
        xpgNoMenu->SetInMenu(false);
        xpgHidden = new TKrApgPage(this);
        xpgHidden->SetCaption(QStringLiteral("Nascosta"));
        xpgHidden->SetOrder(2);
        xpgHidden->SetVisible(false);
        xafA = command(this, "Intera classe", 0, xpgVal);
        xafA->SetHint(QStringLiteral("Apre la classe"));
        // An empty caption: the build still makes a button for this command but no menu item.
        xafB = command(this, "", 1, xpgVal);
        xafC = command(this, "Altro", 0, xpgNoMenu);
        xafD = command(this, "Dentro nascosta", 0, xpgHidden);
    }
    TKrApgPage* xpgVal;
    TKrApgPage* xpgNoMenu;
    TKrApgPage* xpgHidden;
    TKrAttComponent* xafA;
    TKrAttComponent* xafB;
    TKrAttComponent* xafC;
    TKrAttComponent* xafD;
};

// WithKrApp is a base class, and bases are constructed before members. So the QApplication exists
// before the widgets `main` and `module` are built.
class BuildBarTest : public ::testing::Test, public WithKrApp {
protected:
    TfmKrMDIOLBar main;
    Module module;
};

// BuildBar needs a host control given by SetBarControl. Without one it raises an internal error
// whose message begins with the fixed text.
TEST_F(BuildBarTest, WithoutHostRaises) {
    try {
        module.BuildBar();
        FAIL() << "no exception";
    } catch (const EKrInternalError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RealControl non specificato in ")));
    }
}

// Building twice must replace, not add. After each round there are exactly three groups. The
// hidden page still gets a group, which is hidden, and a menu entry that is not visible. The
// bar-only page gets a group but no menu entry, so the menu holds Valutazione and Nascosta. The
// menu item is disabled until the first build.
TEST_F(BuildBarTest, RendersPagesAndCommandsTwiceWithoutDuplicates) {
    module.SetBarControl(main.olbMain);
    EXPECT_FALSE(main.miBarraMenu->isEnabled());
    for (int round = 0; round < 2; ++round) {
        module.BuildBar();
        const auto groups = main.olbMain->groups();
        ASSERT_EQ(groups.size(), 3) << round;
        EXPECT_EQ(groups[0]->caption(), QStringLiteral("Valutazione"));
        EXPECT_EQ(groups[0]->buttons().size(), 2);
        EXPECT_EQ(groups[1]->buttons().size(), 1);
        EXPECT_TRUE(groups[2]->isHidden());
        EXPECT_EQ(groups[0]->buttons()[0]->toolTip(), QStringLiteral("Apre la classe"));
        // ItemOf maps a button back to the command it was made for.
        EXPECT_EQ(TKrCustomWoalCont::ItemOf(groups[0]->buttons()[0]), module.xafA);

        // Menu: one submenu per page in the menu; no item for the empty caption.
        EXPECT_TRUE(main.miBarraMenu->isEnabled());
        const QList<QAction*> items = main.miBarraMenu->actions();
        ASSERT_EQ(items.size(), 2) << round;
        EXPECT_EQ(items[0]->text(), QStringLiteral("Valutazione"));
        EXPECT_EQ(items[1]->text(), QStringLiteral("Nascosta"));
        EXPECT_FALSE(items[1]->isVisible());
        const QList<QAction*> commands = items[0]->menu()->actions();
        ASSERT_EQ(commands.size(), 1);
        EXPECT_EQ(commands[0]->text(), QStringLiteral("Intera classe"));
    }
}

// The button and the menu item both reach OnExecute: one click plus one trigger make two runs.
TEST_F(BuildBarTest, ButtonAndMenuItemRunTheCommand) {
    int runs = 0;
    module.xafA->OnExecute = [&](TKrCustomAtt*) { ++runs; };
    module.SetBarControl(main.olbMain);
    module.BuildBar();
    main.olbMain->groups()[0]->buttons()[0]->click();
    main.miBarraMenu->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(runs, 2);
}

// The button and the menu item show the command's one action: what changes on the command after
// the build reaches both, and either runs the command once.
TEST_F(BuildBarTest, ButtonAndMenuItemFollowTheCommandAfterTheBuild) {
    int runs = 0;
    module.xafA->OnExecute = [&](TKrCustomAtt*) { ++runs; };
    module.SetBarControl(main.olbMain);
    module.BuildBar();
    QToolButton* button = main.olbMain->groups()[0]->buttons()[0];
    QAction* item = main.miBarraMenu->actions()[0]->menu()->actions()[0];
    // The button's default action is the menu item itself. This single shared QAction is why every
    // later change on the command shows in both.
    EXPECT_EQ(item, button->defaultAction());

    // A disabled action ignores both the click and the trigger, so runs stays 0.
    module.xafA->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    button->click();
    item->trigger();
    EXPECT_EQ(runs, 0);

    module.xafA->SetEnabled(true);
    module.xafA->SetCaption(QStringLiteral("Tutta la classe"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Tutta la classe"));
    EXPECT_EQ(item->text(), QStringLiteral("Tutta la classe"));
    button->click();
    EXPECT_EQ(runs, 1);
    item->trigger();
    EXPECT_EQ(runs, 2);

    // Hiding the command hides the button and makes the shared action invisible; showing it again
    // brings the button back.
    module.xafA->SetVisible(false);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(item->isVisible());
    module.xafA->SetVisible(true);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(item->isEnabled());

    // A rebuild shows the same action again, and still runs the command once.
    module.BuildBar();
    // The counts go to 3 and then 4, one each, so the rebuild did not connect the command a second
    // time.
    main.olbMain->groups()[0]->buttons()[0]->click();
    EXPECT_EQ(runs, 3);
    main.miBarraMenu->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(runs, 4);
}

// Only the hint is a button's tool tip: a command without one shows none.
TEST_F(BuildBarTest, AButtonShowsTheHintAsToolTipAndNothingWithoutOne) {
    module.SetBarControl(main.olbMain);
    module.BuildBar();
    // The window is shown so that the help event can pop up a real tip over a visible button.
    main.show();
    // The tip a hover over the button shows; empty when none. A tip still fading out from the
    // previous hover is put away first.
    auto toolTipShown = [](QToolButton* button) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
        // A synthetic ToolTip help event at (2,2) inside the button, as a hover would send.
        // QToolTip then reports whether a tip is showing and its text.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QToolButton* withHint = main.olbMain->groups()[0]->buttons()[0];
    // groups[1] is the bar-only page, whose command xafC has no hint.
    QToolButton* withoutHint = main.olbMain->groups()[1]->buttons()[0];
    EXPECT_EQ(toolTipShown(withHint), QStringLiteral("Apre la classe"));
    EXPECT_EQ(toolTipShown(withoutHint), QString());
    module.xafC->SetEnabled(false); // the button takes the action's state again
    module.xafC->SetEnabled(true);
    // A QAction's tool tip falls back to its text when none is set. This check makes sure the
    // caption has not become the tip after the button took the action's state again.
    EXPECT_EQ(toolTipShown(withoutHint), QString());
    // A hint set after the build reaches the button's tip at once.
    module.xafC->SetHint(QStringLiteral("Un altro comando"));
    EXPECT_EQ(toolTipShown(withoutHint), QStringLiteral("Un altro comando"));
}

// Execute runs BeforeExecute, then OnExecute with the wait cursor set and the instance count at 1,
// then AfterExecute. On the first call `go` is set while trace holds one entry, so the call is
// vetoed after "before". On the second call trace holds two entries, so the command goes on.
TEST(KrExecute, SequenceVetoAndCursorRestoredOnThrow) {
    krTestApp();
    QStringList trace;
    TKrAttComponent c;
    c.BeforeExecute = [&](TKrCustomAtt*, bool& go) {
        trace << QStringLiteral("before");
        go = trace.size() > 1;
    };
    c.OnExecute = [&](TKrCustomAtt*) {
        trace << QStringLiteral("execute");
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(c.InstanceCount(), 1);
    };
    c.AfterExecute = [&](TKrCustomAtt*) { trace << QStringLiteral("after"); };
    c.Execute(); // vetoed
    c.Execute();
    EXPECT_EQ(trace, (QStringList{QStringLiteral("before"), QStringLiteral("before"), QStringLiteral("execute"),
                                  QStringLiteral("after")}));
    // After a normal run the override cursor is gone and the count is back to 0.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(c.InstanceCount(), 0);

    // A throwing OnExecute passes its exception out of Execute, yet the cursor and the count are
    // still restored. The same holds when AfterExecute throws.
    c.OnExecute = [](TKrCustomAtt*) { throw EKrError(QStringLiteral("guasto")); };
    EXPECT_THROW(c.Execute(), EKrError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(c.InstanceCount(), 0); // no longer running
    c.OnExecute = [](TKrCustomAtt*) {};
    c.AfterExecute = [](TKrCustomAtt*) { throw EKrError(QStringLiteral("guasto dopo")); };
    EXPECT_THROW(c.Execute(), EKrError);
    EXPECT_EQ(c.InstanceCount(), 0);

    // Without a handler the command stops after the before event.
    TKrAttComponent empty;
    bool after = false;
    empty.AfterExecute = [&](TKrCustomAtt*) { after = true; };
    empty.Execute();
    EXPECT_FALSE(after);
}

// While a command runs the wait cursor is set, but a message raised inside it must be shown with
// the arrow. The responder records the override cursor's shape at the moment of the message, or
// Arrow when there is none.
TEST(KrExecute, AMessageInsideACommandIsShownWithTheArrow) {
    krTestApp();
    QList<Qt::CursorShape> seen;
    // The previous responder is kept and put back after the run, so later tests do not see this
    // one.
    KrMessageResponder previous = KrSetMessageResponder([&seen](const KrMessage&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.append(cursor ? cursor->shape() : Qt::ArrowCursor);
        return mrOk;
    });
    TKrAttComponent c;
    c.OnExecute = [](TKrCustomAtt*) { KrMsgDlg(QStringLiteral("Dati salvati."), kmInformazione); };
    c.Execute();
    KrSetMessageResponder(std::move(previous));
    EXPECT_EQ(seen, QList<Qt::CursorShape>{Qt::ArrowCursor});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A plain MDI child, registered under a class name so that TKrAttForm can create it by that name.
class ChildForm : public TfmKrChildGen {
public:
    using TfmKrChildGen::TfmKrChildGen;
};

// SetFreeOnClose(false) keeps this dialog alive after it closes. It accepts itself on the first
// pass of its modal loop, so Execute does not block.
class ModalDialog : public TfmKrOkCancDlg {
public:
    explicit ModalDialog(QWidget* parent) : TfmKrOkCancDlg(parent) {
        SetFreeOnClose(false);
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
    }
};

// The framework dialogs' default: the dialog frees itself when it closes.
class FreeingDialog : public TfmKrOkCancDlg {
public:
    // Rejects itself on the first pass of its modal loop. Its object name lets a test read it
    // while the dialog is still alive.
    explicit FreeingDialog(QWidget* parent) : TfmKrOkCancDlg(parent) {
        setObjectName(QStringLiteral("fmProvaLibera"));
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
};

// Each test registers the three form classes and builds a fresh MDI main window with a task bar.
// That window is set as the main form, so commands open their children in it. TearDown deletes it.
class FormCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        krTestApp();
        KrRegisterForm<ChildForm>(QStringLiteral("TfmProvaChild"));
        KrRegisterForm<ModalDialog>(QStringLiteral("TfmProvaModal"));
        KrRegisterForm<FreeingDialog>(QStringLiteral("TfmProvaLibera"));
        main = new TfmKrMDITaskBar;
        KrSetMainForm(main);
        main->resize(800, 600);
        main->show();
    }
    void TearDown() override { delete main; }
    TfmKrMDITaskBar* main = nullptr;
};

// An unknown ClasseForm raises the internal error before any form exists. AfterExecute is skipped
// and no wait cursor is left set.
TEST_F(FormCommandTest, UnregisteredClassRaisesAndSkipsAfter) {
    TKrAttForm cmd;
    cmd.ClasseForm = QStringLiteral("TfmNessuna");
    bool after = false;
    cmd.AfterExecute = [&](TKrCustomAtt*) { after = true; };
    try {
        cmd.Execute();
        FAIL() << "no exception";
    } catch (const EKrInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Form non registrata"));
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Without multiple instances, a second Execute reuses the open child. OnInizializedForm runs twice
// with the same widget, and there is one window, one instance and one task-bar button. After
// SetMultipleInstance(true) the next run makes a second child, so all three counts become 2.
TEST_F(FormCommandTest, SingleInstanceReusesAndMultipleCreates) {
    TKrAttForm cmd;
    cmd.ClasseForm = QStringLiteral("TfmProvaChild");
    cmd.ModalForm = true; // an MDI child is shown non-modally anyway
    cmd.SetImageIndex(0);
    QList<QWidget*> initialised;
    cmd.OnInizializedForm = [&](QWidget* f, TKrAttForm*) { initialised.append(f); };
    cmd.Execute();
    cmd.Execute();
    ASSERT_EQ(initialised.size(), 2);
    EXPECT_EQ(initialised[0], initialised[1]);
    EXPECT_EQ(main->ChildWindows().size(), 1);
    EXPECT_EQ(cmd.InstanceCount(), 1);
    EXPECT_EQ(main->xtbMain->Count(), 1);

    cmd.SetMultipleInstance(true);
    cmd.Execute();
    EXPECT_EQ(main->ChildWindows().size(), 2);
    EXPECT_EQ(cmd.InstanceCount(), 2);
    EXPECT_EQ(main->xtbMain->Count(), 2);

    // Closing a child frees it, lowers the count and removes its task button.
    auto* child = qobject_cast<TfmKrChildGen*>(initialised[0]);
    ASSERT_NE(child, nullptr);
    // CloseWindow reports true for a child that closes. Its deletion is deferred, so the posted
    // DeferredDelete events are flushed before the counts are checked.
    EXPECT_TRUE(child->CloseWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cmd.InstanceCount(), 1);
    EXPECT_EQ(main->xtbMain->Count(), 1);
    EXPECT_EQ(main->ChildWindows().size(), 1);
}

// Dialog results come in the framework's mr codes: Accepted gives mrOk and Rejected gives
// mrCancel. Both cases also check that the wait cursor is gone after the modal run.
TEST_F(FormCommandTest, ModalDialogReportsItsResultInTheFrameworksCodes) {
    const struct {
        const char* form;
        int result;
    } cases[] = {{"TfmProvaModal", mrOk}, {"TfmProvaLibera", mrCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        TKrAttForm cmd;
        cmd.ClasseForm = QString::fromUtf8(c.form);
        cmd.ModalForm = true;
        // -1 marks that OnModalExit was never called.
        int result = -1;
        cmd.OnModalExit = [&](QWidget*, int r) { result = r; };
        cmd.Execute();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// The child window of a command whose initialisation can fail.
class FailingForm : public TfmKrChildGen {
public:
    using TfmKrChildGen::TfmKrChildGen;
};

// The factory counts the forms it makes. On the first run OnInizializedForm throws and Execute
// passes the exception on. Once the deferred deletes run, the half-built form is gone (the
// QPointer is null), and no instance, MDI window or FailingForm child remains.
TEST_F(FormCommandTest, AFormWhoseInitialisationFailsIsDestroyed) {
    int made = 0;
    KrRegisterFormClass(QStringLiteral("TfmProvaGuasta"), [&made](QWidget* owner) -> QWidget* {
        ++made;
        return new FailingForm(owner);
    });
    TKrAttForm cmd;
    cmd.ClasseForm = QStringLiteral("TfmProvaGuasta");
    bool failing = true;
    QPointer<QWidget> first;
    cmd.OnInizializedForm = [&](QWidget* form, TKrAttForm*) {
        // Only the first form is kept, to watch that it gets destroyed.
        if (!first)
            first = form;
        if (failing)
            throw EKrError(QStringLiteral("Caricamento non riuscito"));
    };
    EXPECT_THROW(cmd.Execute(), EKrError);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(cmd.InstanceCount(), 0);
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    EXPECT_TRUE(main->findChildren<FailingForm*>().isEmpty());

    // The next run builds a new form and shows it.
    failing = false;
    cmd.Execute();
    // made is 2: the failed form was not reused, and a second one was built.
    EXPECT_EQ(made, 2);
    ASSERT_EQ(main->ChildWindows().size(), 1);
    EXPECT_TRUE(main->ChildWindows().first()->isVisible());
    EXPECT_EQ(cmd.InstanceCount(), 1);
}

// A dialog that frees itself on close is still alive inside OnModalExit, so its object name can be
// read there. The QPointer turns null only after the deferred deletes are processed.
TEST_F(FormCommandTest, ADialogThatFreesItselfIsStillThereForItsResult) {
    TKrAttForm cmd;
    cmd.ClasseForm = QStringLiteral("TfmProvaLibera");
    cmd.ModalForm = true;
    QPointer<QWidget> seen;
    QString name;
    cmd.OnModalExit = [&](QWidget* form, int) {
        seen = form;
        name = form->objectName(); // the dialog must still be alive here
    };
    cmd.Execute();
    EXPECT_EQ(name, QStringLiteral("fmProvaLibera"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull()); // and freed afterwards
}

// The command is enabled only when the program file exists, and the directory is given a trailing
// slash. After the script is written, the file name is set to empty and back, so that the command
// looks for the file again.
TEST(KrAttShell, EnabledOnlyWhenTheProgramExistsAndWaitsWhenAsked) {
    krTestApp();
    QTemporaryDir dir;
    TKrAttShell shell;
    shell.SetDirectory(dir.path());
    EXPECT_TRUE(shell.Directory().endsWith(QLatin1Char('/')));
    shell.SetFileName(QStringLiteral("prog.sh"));
    EXPECT_FALSE(shell.Enabled());

    const QString script = dir.filePath(QStringLiteral("prog.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script waits 0.2 s and then writes its first argument into fatto.txt beside itself.
    // Reading that file right after Execute shows that WaitEndOfProcess made Execute wait, and
    // that the quoted Param arrived as one argument, space included.
    f.write("#!/bin/sh\nsleep 0.2\necho \"$1\" > \"$(dirname \"$0\")/fatto.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell.SetFileName(QString());
    shell.SetFileName(QStringLiteral("prog.sh"));
    EXPECT_TRUE(shell.Enabled());

    shell.Param = QStringLiteral("\"/scuola/3 A\"");
    shell.WaitEndOfProcess = true;
    shell.Execute();
    QFile done(dir.filePath(QStringLiteral("fatto.txt")));
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), QByteArray("/scuola/3 A\n"));

    // A bare file name is looked for next to the running program.
    TKrAttShell bare;
    bare.SetFileName(QStringLiteral("non-esiste-proprio"));
    EXPECT_FALSE(bare.Enabled());
    // The test program's own file name is found next to it, so this command is enabled.
    bare.SetFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(bare.Enabled());
}

} // namespace
