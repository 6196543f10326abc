// The main window: its image list, the first activation (side bar, forced choice of a work
// folder, status bar), the refusals of commands while child windows are open, the print
// catalogue hand-over, the closing question and the print package found at start-up.

#include "appfixture.h"
#include "indexpackets.h"
#include "makezip.h"

#include "gev/app/dmgevActivations.h"
#include "gev/app/fmgevMain.h"
#include "gev/app/gevResources.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/fmdunCarCls.h"
#include "tools/mkclass/democlass.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/fmKrChildGen.h"

#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include "qtprinters.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

// Converting both sides to ARGB32 lets QImage's operator== compare pixels even when the pixmaps
// were stored in different formats.
QImage imageAt(const widgets::ImageList* list, int index) {
    return list->pixmap(index).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage image(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// Registers a plain widget under `className` and counts the forms made.
std::shared_ptr<int> stubForm(const QString& className) {
    // The counter is captured by value, so it stays alive inside the registered factory for as
    // long as the registration keeps the lambda; the caller reads it through its own copy.
    auto made = std::make_shared<int>(0);
    KrRegisterFormClass(className, [made](QWidget* owner) -> QWidget* {
        ++*made;
        return new QWidget(owner);
    });
    return made;
}

// The responder is declared after root, so it is built after the registry is set up and destroyed
// before it.
struct MainWindow : WithKrApp, testing::Test {
    apptest::GevRoot root;
    ScriptedResponder responder;

    // Skips the first and the last panel and returns the ones in between: class, session and
    // school year. With fewer than three panels the list is empty.
    QStringList panelTexts(const TfmgevMain& main) const {
        QStringList texts;
        const QList<QLabel*> panels = main.StatusPanels();
        for (int i = 1; i + 1 < panels.size(); ++i)
            texts.append(panels[i]->text());
        return texts;
    }
};

// The large list holds three runs: 7 library bitmaps at 0–6, the program's 5 own icons at 7–11,
// and a copy of ilLast's 8 images at 12–19. The command image indices in activations_test point
// into this layout.
TEST_F(MainWindow, LargeImagesFromTheLibraryThenTheProgramThenItsOwnList) {
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    const widgets::ImageList* large = main.ilLargeImages;
    ASSERT_EQ(main.ilLast->count(), 8);
    // 7 + 5 + 8 = 20; any change to one of the three sources moves every later index.
    ASSERT_EQ(large->count(), 7 + 5 + 8);
    EXPECT_EQ(imageAt(large, 0), image(KrLibraryBitmap(QStringLiteral("CARPERCLS"))));
    EXPECT_EQ(imageAt(large, 6), image(KrLibraryBitmap(QStringLiteral("UPDNRALU"))));
    const char* own[] = {"VERBALE", "VERBALE_FINALE", "SCELTA_CLASSE", "STATISTICHE", "STAMPE"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(imageAt(large, 7 + i), image(GevResourceIcon(QString::fromUtf8(own[i])))) << own[i];
    // The tail copies ilLast in its own order, image i going to index 12 + i.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(imageAt(large, 12 + i), imageAt(main.ilLast, i)) << i;
    // Every image differs from the others, so a shifted index shows a wrong icon.
    for (int i = 0; i < large->count(); ++i)
        for (int j = i + 1; j < large->count(); ++j)
            EXPECT_NE(imageAt(large, i), imageAt(large, j)) << i << " " << j;
    // An unknown name gives a null icon. MainIcon and VERBALE_INT exist as resources even though
    // neither is among the five in the large list.
    EXPECT_TRUE(GevResourceIcon(QStringLiteral("NESSUNA")).isNull());
    EXPECT_FALSE(GevResourceIcon(QStringLiteral("MainIcon")).isNull());
    EXPECT_FALSE(GevResourceIcon(QStringLiteral("VERBALE_INT")).isNull());
}

// The library copied in by GevRoot is removed first. The constructor must then throw EKrError
// naming the missing file and the LIB/ directory below root; ADD_FAILURE catches a window that
// gets built anyway.
TEST_F(MainWindow, WithoutTheImageLibraryTheWindowIsNotMade) {
    QFile::remove(root.root + QStringLiteral("LIB/KrLCommon.rcc"));
    TdmgevActivations dm;
    try {
        TfmgevMain main(&dm, 0);
        ADD_FAILURE() << "finestra creata";
    } catch (const EKrError& e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QStringLiteral("La libreria KrLCommon.rcc non è stata trovata nella directory %1LIB/").arg(root.root));
    }
}

// The first Activate builds the side bar from the pages in their order and makes the first group
// active. It mirrors the groups as menu entries, fills the status panels from ClsSes.xml and sets
// the print phase from the session's iAnsFreDwgId (242 here).
TEST_F(MainWindow, FirstActivationBuildsTheBarAndShowsTheClass) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Mirello Scrutinio"));
    main.Activate();
    EXPECT_TRUE(responder.messages.isEmpty());

    QStringList groups;
    for (const widgets::SideBarGroup* g : main.olbMain->groups())
        groups.append(g->caption());
    EXPECT_EQ(groups, (QStringList{"Valutazione", "Recuperi / Esiti", "Ricognizione", "Verbali", "Statistiche",
                                   "Stampe", "Scelta classe"}));
    ASSERT_FALSE(main.olbMain->groups().isEmpty());
    EXPECT_EQ(main.olbMain->activeGroup(), main.olbMain->groups().first());
    QStringList buttons;
    for (const QToolButton* b : main.olbMain->groups().first()->buttons())
        buttons.append(b->text());
    // Valutazione is a sorted page; its orders 0, 2 and 4 match the order of the buttons.
    EXPECT_EQ(buttons, (QStringList{"Intera classe", "Singolo alunno", "Giudizio"}));
    QStringList submenus;
    for (const QAction* a : main.miBarraMenu->actions())
        submenus.append(a->text());
    // The menu entries carry the same captions in the same order as the side-bar groups.
    EXPECT_EQ(submenus, groups);

    EXPECT_EQ(panelTexts(main), (QStringList{"Classe: 5A", "Sessione: Scrutinio finale", "A.S.: 2024/2025"}));
    EXPECT_EQ(GevPrintPhase(), 242);
    EXPECT_TRUE(main.FirstActivationDone());
}

// GevRoot cleared the work folder, so the first Activate warns once and opens the folder form,
// stubbed here to count how many are made.
TEST_F(MainWindow, WithoutAWorkFolderTheFirstActivationAsksForOne) {
    const std::shared_ptr<int> dialogs = stubForm(QStringLiteral("TfmgevWDir"));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Impostare il percorso di lavoro."));
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Warning);
    // Exactly one folder form results from the warning; a second form would mean the request was
    // repeated.
    EXPECT_EQ(*dialogs, 1);
    main.Activate(); // later activations ask nothing
    EXPECT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(*dialogs, 1);
}

// phase is written into ClsSes.xml unless withPhaseField is false; printPhase is the value
// GevPrintPhase must report after Activate.
struct StatusCase {
    const char* title;
    bool withPhaseField;
    int phase;
    int printPhase;
};

class StatusBar : public MainWindow, public testing::WithParamInterface<StatusCase> {};

// -5 is a value no case expects, so each case proves that Activate wrote the print phase. A phase
// of 0 and a missing field both yield kgevNoPrintPhase.
TEST_P(StatusBar, ShowsTheClassAndSetsThePrintPhase) {
    const StatusCase& c = GetParam();
    SetGevPrintPhase(-5);
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, c.phase, c.withPhaseField));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    EXPECT_EQ(panelTexts(main), (QStringList{"Classe: 5A", "Sessione: Scrutinio finale", "A.S.: 2024/2025"}));
    EXPECT_EQ(GevPrintPhase(), c.printPhase);
}

// The third argument names each instance after its title, so failures read as phase, phaseZero or
// noPhaseField.
INSTANTIATE_TEST_SUITE_P(Sessions, StatusBar,
                         testing::Values(StatusCase{"phase", true, 241, 241},
                                         StatusCase{"phaseZero", true, 0, kgevNoPrintPhase},
                                         StatusCase{"noPhaseField", false, 0, kgevNoPrintPhase}),
                         [](const testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.title); });

// Switching to a folder without ClsSes.xml and refreshing clears all three panels instead of
// leaving 5A's texts behind.
TEST_F(MainWindow, AFolderWithoutAClassEmptiesTheStatusBar) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    ASSERT_EQ(panelTexts(main).first(), QStringLiteral("Classe: 5A"));
    dm.SetWorkFolder(root.dir.filePath(QStringLiteral("vuota")));
    main.UpdateStatusPanels();
    EXPECT_EQ(panelTexts(main), (QStringList{"", "", ""}));
}

// The settings file is rewritten after start, but the panels and the print phase keep following
// the module's folder, which is read only once.
TEST_F(MainWindow, TheStatusBarFollowsTheFolderInUseNotTheSettingsFile) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    root.setWorkFolder(root.classFolder(QStringLiteral("4B"), QStringLiteral("4B"), 1, 241));
    main.UpdateStatusPanels();
    EXPECT_EQ(panelTexts(main).first(), QStringLiteral("Classe: 5A"));
    EXPECT_EQ(GevPrintPhase(), 242);
}

// The file is overwritten after classFolder wrote a valid one. The panels come out empty, and a
// single warning carries the read failure for ClsSes.xml.
TEST_F(MainWindow, ADamagedClassFileIsReportedWithItsReason) {
    const QString folder = root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242);
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(folder + QStringLiteral("ClsSes.xml"), "<DATAPACKET rotto"));
    root.setWorkFolder(folder);
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    EXPECT_EQ(panelTexts(main), (QStringList{"", "", ""}));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Warning);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("Il file ClsSes.xml non si può leggere")))
        << responder.messages[0].text.toStdString();
}

// A command switched off after the first activation built the bar is off in the side bar and in
// the menu at once; switched on again, either runs it once.
TEST_F(MainWindow, ACommandSwitchedOffAfterTheBuildIsOffInTheBarAndInTheMenu) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    const std::shared_ptr<int> dialogs = stubForm(QStringLiteral("TfmgevWDir"));
    int runs = 0;
    // The init-capture copies the current handler, so counting keeps the folder choice's own
    // after-step. runs counts calls of that handler from either widget.
    dm.xafWDir->AfterExecute = [&runs, after = dm.xafWDir->AfterExecute](TKrCustomAtt* sender) {
        ++runs;
        after(sender);
    };
    ASSERT_FALSE(main.olbMain->groups().isEmpty());
    ASSERT_FALSE(main.olbMain->groups().last()->buttons().isEmpty());
    // The last group is the Scelta classe page, whose only button belongs to xafWDir.
    QToolButton* button = main.olbMain->groups().last()->buttons().first();
    ASSERT_FALSE(main.miBarraMenu->actions().isEmpty());
    // value(0) returns nullptr on an empty submenu, which the ASSERT_NE below turns into a clean
    // failure instead of a crash.
    QAction* item = main.miBarraMenu->actions().last()->menu()->actions().value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Scelta Classe"));
    EXPECT_EQ(item->text(), QStringLiteral("Scelta Classe"));

    // Disabling the command after the bar is built must reach both widgets, so none of them keeps
    // the old state.
    dm.xafWDir->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    // Qt ignores click() on a disabled button and trigger() on a disabled action, so neither can
    // start the command.
    button->click();
    item->trigger();
    EXPECT_EQ(runs, 0);

    dm.xafWDir->SetEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    button->click();
    EXPECT_EQ(runs, 1);
    item->trigger();
    EXPECT_EQ(runs, 2);
    // At least one folder form was made; the test does not fix whether the second run makes
    // another.
    EXPECT_GE(*dialogs, 1);
}

// With any child window open, the folder choice and the survey refuse with a warning instead of
// throwing, and no folder form is made.
TEST_F(MainWindow, ChoosingTheClassOrSurveyingIsRefusedWhileWindowsAreOpen) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.Activate();
    const std::shared_ptr<int> dialogs = stubForm(QStringLiteral("TfmgevWDir"));
    // QPointer lets the test see whether the child has been deleted.
    QPointer<TfmKrChildGen> child = new TfmKrChildGen(&main);
    main.AddChild(child);

    const struct {
        TKrAttForm* command;
        const char* message;
    } cases[] = {
        {dm.xafWDir, "Chiudere tutte le finestre prima di accedere alla Scelta Classe."},
        {dm.xafRicognizione, "Chiudere tutte le finestre prima di accedere alla Ricognizione."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        responder.messages.clear();
        EXPECT_NO_THROW(c.command->Execute());
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Warning);
    }
    EXPECT_EQ(*dialogs, 0);

    // With the window closed the commands go on to open their forms.
    ASSERT_TRUE(child->CloseWindow());
    // Closing defers the deletion; sending the pending DeferredDelete events carries it out now,
    // so ChildWindows() is empty before the commands run again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(main.ChildWindows().isEmpty());
    responder.messages.clear();
    dm.xafWDir->Execute();
    EXPECT_EQ(*dialogs, 1);
    dm.xafRicognizione->Execute();
    // The survey form is not stubbed, so a real child named fmzorRicognizione opens.
    ASSERT_EQ(main.ChildWindows().size(), 1);
    EXPECT_EQ(main.ChildWindows().first()->objectName(), QStringLiteral("fmzorRicognizione"));
}

// writeDemoClass fills the folder with a complete class so the board can load it. The first
// Execute opens one maximized board titled with year, session and class, and raises exactly one
// question. A second Execute adds neither a window nor a message, and closing the board clears
// ClassBoardOpen.
TEST_F(MainWindow, WholeClassOpensTheClassBoardOnce) {
    const QString folder = root.dir.filePath(QStringLiteral("5B")) + QLatin1Char('/');
    QDir().mkpath(folder);
    mkclass::writeDemoClass(folder, {});
    root.setWorkFolder(folder);
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.show();
    main.Activate();
    TKrAttForm& command = *dm.dunActivations().xafCarCls;
    command.Execute();
    ASSERT_EQ(main.ChildWindows().size(), 1);
    QPointer<TfmdunCarCls> board = qobject_cast<TfmdunCarCls*>(main.ChildWindows().first());
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->Caricato());
    // ClassBoardOpen is set while the board exists; the end of the test checks that it is reset
    // once the board is deleted.
    EXPECT_TRUE(dm.dunActivations().ClassBoardOpen);
    EXPECT_TRUE(board->SubWindow()->isMaximized());
    EXPECT_EQ(board->windowTitle(), QStringLiteral("Anno: 2024/2025  Sessione: Scrutinio finale  Classe: 5B"));
    ASSERT_EQ(responder.messages.size(), 1); // whether to load the taxonomies
    EXPECT_TRUE(board->PaginaVisibile(TfmdunCarCls::pgTas));

    // Again: the open board comes forward as it is, without loading the class again.
    command.Execute();
    EXPECT_EQ(main.ChildWindows().size(), 1);
    EXPECT_EQ(responder.messages.size(), 1);

    ASSERT_TRUE(board->CloseWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The board is gone only after the deferred deletion runs, which the QPointer shows by turning
    // null.
    EXPECT_TRUE(board.isNull());
    EXPECT_FALSE(dm.dunActivations().ClassBoardOpen);
}

// KrSetDocumentOpener replaces the opener and returns the previous one. The replacement records
// URLs instead of launching a viewer.
TEST_F(MainWindow, HelpAndManualOpenTheInstalledFiles) {
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(root.root + QStringLiteral("HELP/gev.html"), "<html/>"));
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(root.root + QStringLiteral("DOC/MAN/MirelloS.PDF"), "%PDF"));
    QList<QUrl> opened;
    // opened is captured by reference. The inner block destroys the window before the opener is
    // restored and before the list is read.
    KrDocumentOpener previous = KrSetDocumentOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    {
        root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
        TdmgevActivations dm;
        TfmgevMain main(&dm, 0);
        main.show();
        // The manual action is shown because the PDF under DOC/MAN exists.
        EXPECT_TRUE(main.acManuale->isVisible());
        main.ShowHelp();
        main.acManuale->trigger();
    }
    KrSetDocumentOpener(std::move(previous));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), root.root + QStringLiteral("HELP/gev.html"));
    EXPECT_EQ(opened[1].toLocalFile(), root.root + QStringLiteral("DOC/MAN/MirelloS.PDF"));
}

struct ViewerCase {
    const char* title;
    bool filesThere;
    bool viewer;
    const char* says; // nullptr: nothing to say
};

class HelpWithoutViewer : public MainWindow, public testing::WithParamInterface<ViewerCase> {};

// Each case opens help through ShowHelp and through acGuida, and through acManuale when it is
// visible. Nothing is reported when files and viewer are both there. A missing viewer or a missing
// file is reported once per attempt, and the first message names the full help path.
TEST_P(HelpWithoutViewer, SaysWhyNothingOpens) {
    const ViewerCase& c = GetParam();
    if (c.filesThere) {
        ASSERT_NO_FATAL_FAILURE(apptest::writeText(root.root + QStringLiteral("HELP/gev.html"), "<html/>"));
        ASSERT_NO_FATAL_FAILURE(apptest::writeText(root.root + QStringLiteral("DOC/MAN/MirelloS.PDF"), "%PDF"));
    }
    const bool viewer = c.viewer;
    // The lambda copies viewer, so it only reports success or failure and records nothing.
    KrDocumentOpener previous = KrSetDocumentOpener([viewer](const QUrl&) { return viewer; });
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.show();
    main.ShowHelp();
    main.acGuida->trigger();
    // acManuale is visible exactly when the manual file exists.
    EXPECT_EQ(main.acManuale->isVisible(), c.filesThere);
    if (main.acManuale->isVisible())
        main.acManuale->trigger();
    KrSetDocumentOpener(std::move(previous));
    if (!c.says) {
        EXPECT_TRUE(responder.messages.isEmpty());
        return;
    }
    // F1 and "Guida in Linea" each; "Manuale" too when the manual is there (else it is hidden).
    ASSERT_EQ(responder.messages.size(), c.filesThere ? 3 : 2);
    for (const KrMessage& m : std::as_const(responder.messages))
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.says))) << m.text.toStdString();
    EXPECT_TRUE(responder.messages[0].text.contains(root.root + QStringLiteral("HELP/gev.html")));
}

INSTANTIATE_TEST_SUITE_P(Viewers, HelpWithoutViewer,
                         testing::Values(ViewerCase{"opens", true, true, nullptr},
                                         ViewerCase{"noViewer", true, false, "nessun programma"},
                                         ViewerCase{"noFile", false, true, "non è stato trovato"}),
                         [](const testing::TestParamInfo<ViewerCase>& p) { return std::string(p.param.title); });

// A print catalogue window as the "Stampe" command prepares it.
class FakeStampe : public QWidget, public TgevStampeSetup {
public:
    explicit FakeStampe(QWidget* owner) : QWidget(owner) {}
    // Records what the print command hands over: the catalogue folder and the names of its
    // folder-list and print-list files.
    void SetCatalogue(const QString& f, const QString& folders, const QString& prints) override {
        folder = f;
        folderList = folders;
        printList = prints;
    }
    QString folder, folderList, printList;
};

// The factory stores the window in a shared QPointer, so the test can reach the instance the
// command made. The pointer turns null if the window is deleted early, which ASSERT_TRUE catches.
TEST_F(MainWindow, PrintsGetTheCatalogueFolderAndItsListFiles) {
    TdmgevActivations dm;
    auto made = std::make_shared<QPointer<FakeStampe>>();
    KrRegisterFormClass(QStringLiteral("TfmGevStampe"), [made](QWidget* owner) -> QWidget* {
        *made = new FakeStampe(owner);
        return *made;
    });
    dm.xafStampe->Execute();
    QPointer<FakeStampe> opened = *made;
    ASSERT_TRUE(opened);
    // The catalogue is USR/GEV/ below root, with the trailing slash kept.
    EXPECT_EQ(opened->folder, root.root + QStringLiteral("USR/GEV/"));
    EXPECT_EQ(opened->folderList, QStringLiteral("cartelle.cds"));
    EXPECT_EQ(opened->printList, QStringLiteral("stampe.cds"));
    // The window is deleted here rather than left to whatever owner the command passed to the
    // factory.
    delete opened;
}

// A child window that refuses to close (unsaved work the user keeps).
class StubbornChild : public TfmKrChildGen {
public:
    using TfmKrChildGen::TfmKrChildGen;
    // Public so the test can let the window close later on.
    bool refuse = true;

protected:
    // While refuse is true the window will not close, and closing the main window then stops.
    bool CanClose() override { return !refuse; }
};

// No keeps everything open. Yes with a window that refuses leaves the program visible. Yes after
// the refusal is lifted closes the program and deletes both children.
TEST_F(MainWindow, ClosingAsksAndClosesTheWindowsFirst) {
    root.setWorkFolder(root.classFolder(QStringLiteral("5A"), QStringLiteral("5A"), 2, 242));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    main.show();
    main.Activate();
    QPointer<TfmKrChildGen> plain = new TfmKrChildGen(&main);
    main.AddChild(plain);
    QPointer<StubbornChild> stubborn = new StubbornChild(&main);
    main.AddChild(stubborn);

    // The responder answers each question from this list in turn.
    responder.answers = {mrNo};
    EXPECT_FALSE(main.close());
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Confermi l'uscita dal programma?"));
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Question);
    EXPECT_EQ(responder.messages[0].buttons, (QList<int>{mrYes, mrNo}));
    // defaultIndex points into buttons; it must select No, so confirming by default does not quit.
    EXPECT_EQ(responder.messages[0].buttons.value(responder.messages[0].defaultIndex), mrNo);
    EXPECT_EQ(main.ChildWindows().size(), 2);

    // Yes, but one window keeps its work: the program stays open.
    responder.answers = {mrYes};
    EXPECT_FALSE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(stubborn);

    stubborn->refuse = false;
    responder.answers = {mrYes};
    EXPECT_TRUE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(plain);
    EXPECT_FALSE(stubborn);
}

// ---------------------------------------------------------------------------------------
// The print package found at start-up

// A print index the install routine accepts.
QByteArray kNewIndex() {
    // Static, so it is built once and every case compares against the same bytes.
    static const QByteArray index = indextest::printIndex({{1, "Pagella.frf", 1, 1}});
    return index;
}

// items are the zip entries. The good case expects the package removed and its files installed;
// every other case expects the package kept, the old index intact, no Pagella.frf and one warning.
struct PackageCase {
    const char* title;
    std::vector<ziptest::Item> items;
    bool extracted; // the files came out and the package is gone
    bool warned;
};

class PrintPackage : public MainWindow, public testing::WithParamInterface<PackageCase> {};

// The package is named gevstampe.ZIP here and GevStampe.zip in the tests below, so both spellings
// are looked for. Unpacking happens in the constructor, before any Activate.
TEST_P(PrintPackage, IsUnpackedIntoTheCatalogueAtCreation) {
    const PackageCase& c = GetParam();
    const QString catalogue = root.root + QStringLiteral("USR/GEV/");
    // An old index is written first so the test can tell whether stampe.cds was replaced.
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(catalogue + QStringLiteral("stampe.cds"), "vecchio indice"));
    const QString package = catalogue + QStringLiteral("gevstampe.ZIP");
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(package, c.items));

    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);

    EXPECT_EQ(QFileInfo::exists(package), !c.extracted);
    QFile index(catalogue + QStringLiteral("stampe.cds"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), c.extracted ? kNewIndex() : QByteArray("vecchio indice"));
    EXPECT_EQ(QFileInfo::exists(catalogue + QStringLiteral("Pagella.frf")), c.extracted);
    ASSERT_EQ(responder.messages.size(), c.warned ? 1 : 0);
    if (c.warned) {
        EXPECT_TRUE(
            responder.messages[0].text.startsWith(QStringLiteral("Le nuove stampe non sono state installate.")));
    }
}

// Each rejected case adds one bad entry next to good ones: a path climbing out, an absolute path,
// a symbolic link, an index that is not a packet, a script, or only a folder. Pagella.frf must not
// appear in any of them, so the whole package is refused, not just the bad entry.
INSTANTIATE_TEST_SUITE_P(
    Packages, PrintPackage,
    testing::Values(
        PackageCase{
            "good",
            {{"cartelle.cds", indextest::goodFolders()}, {"stampe.cds", kNewIndex()}, {"Pagella.frf", "<modello/>"}},
            true,
            false},
        PackageCase{
            "climbing", {{"stampe.cds", kNewIndex()}, {"Pagella.frf", "x"}, {"../../BIN/gev", "x"}}, false, true},
        PackageCase{"absolute", {{"stampe.cds", kNewIndex()}, {"Pagella.frf", "x"}, {"/etc/x", "x"}}, false, true},
        PackageCase{"link",
                    {{"stampe.cds", kNewIndex()}, {"Pagella.frf", "x"}, {"l", "/etc", ziptest::Item::Link}},
                    false,
                    true},
        PackageCase{"indexNotAPacket", {{"stampe.cds", "nuovo indice"}, {"Pagella.frf", "x"}}, false, true},
        PackageCase{"script", {{"Pagella.frf", "x"}, {"run.sh", "x"}}, false, true},
        PackageCase{"onlyAFolder", {{"cartella/", {}, ziptest::Item::Folder}}, false, true}),
    [](const testing::TestParamInfo<PackageCase>& p) { return std::string(p.param.title); });

// The package file cannot be deleted or renamed (immutable) for the test's lifetime.
class ImmutableFile {
public:
    // chattr +i needs a supporting filesystem and privileges. The failed rename confirms the
    // attribute really took effect, and otherwise on() is false and the test is skipped.
    explicit ImmutableFile(const QString& path) : m_path(path) {
        m_on = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0 &&
               !QFile(path).rename(path + QStringLiteral(".prova"));
    }
    // Clears the attribute again so the temporary directory can be removed.
    ~ImmutableFile() {
        if (m_on)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool on() const { return m_on; }

private:
    QString m_path;
    bool m_on = false;
};

// The package cannot be moved away, so unpacking it would repeat on every start. Two starts in a
// row must each leave the user's edited template untouched and warn once.
TEST_F(MainWindow, APackageThatCannotBeMovedAwayIsNotUnpackedOverTheTemplates) {
    const QString catalogue = root.root + QStringLiteral("USR/GEV/");
    const QString package = catalogue + QStringLiteral("GevStampe.zip");
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(package, {{"Pagella.frf", "<consegnato/>"}}));
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(catalogue + QStringLiteral("Pagella.frf"), "<modificato dall'utente/>"));
    ImmutableFile locked(package);
    if (!locked.on())
        GTEST_SKIP() << "chattr +i is not available here";
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        responder.messages.clear();
        TdmgevActivations dm;
        TfmgevMain main(&dm, 0);
        QFile model(catalogue + QStringLiteral("Pagella.frf"));
        ASSERT_TRUE(model.open(QIODevice::ReadOnly));
        EXPECT_EQ(model.readAll(), QByteArray("<modificato dall'utente/>"));
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_TRUE(
            responder.messages[0].text.startsWith(QStringLiteral("Le nuove stampe non sono state installate.")));
    }
}

// The first start unpacks the package and removes it. The template edited afterwards must survive
// the second start, which finds no zip and says nothing.
TEST_F(MainWindow, AnUnpackedPackageIsNotUnpackedAgain) {
    const QString catalogue = root.root + QStringLiteral("USR/GEV/");
    ASSERT_NO_FATAL_FAILURE(
        ziptest::writeZip(catalogue + QStringLiteral("GevStampe.zip"), {{"Pagella.frf", "<consegnato/>"}}));
    {
        TdmgevActivations dm;
        TfmgevMain main(&dm, 0);
    }
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(catalogue + QStringLiteral("Pagella.frf"), "<modificato dall'utente/>"));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    QFile model(catalogue + QStringLiteral("Pagella.frf"));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(model.readAll(), QByteArray("<modificato dall'utente/>"));
    EXPECT_EQ(QDir(catalogue).entryList({QStringLiteral("*.zip")}, QDir::Files), QStringList());
    EXPECT_TRUE(responder.messages.isEmpty());
}

// A file that is not a zip is left in place so the next start can try again; the warning says it
// is not a zip archive.
TEST_F(MainWindow, ADamagedPackageStaysForTheNextStart) {
    const QString package = root.root + QStringLiteral("USR/GEV/GevStampe.zip");
    ASSERT_NO_FATAL_FAILURE(apptest::writeText(package, "non uno zip"));
    TdmgevActivations dm;
    TfmgevMain main(&dm, 0);
    EXPECT_TRUE(QFileInfo::exists(package));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("non è un archivio zip")));
}

} // namespace
