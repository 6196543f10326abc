/*
 * Exercises the framework's forms layer with Google Test on a live Qt application. It covers the
 * task bar's button layout and visibility, the MDI main window's menus, status panels and
 * parameter saving, the image library, help lookup, screen scaling, the wizard, the standard
 * dialogs, the wait box and the paste guard. Tests that need files build a throwaway installation
 * with TempRoot, so RootFolder and LibFolder resolve inside a temporary directory. Global hooks
 * such as the document opener and the version block are set inside a test and restored or cleared
 * before it ends.
 */
#include "KrTestSupport.h"

#include "framework/forms/KrApplication.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrHelp.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/KrTaskBar.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/fmKrAbout.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/fmKrMDIMain.h"
#include "framework/forms/fmKrWait.h"
#include "framework/forms/fmKrWizard.h"
#include "framework/forms/frKrVuoto.h"
#include "framework/params/KrCPar.h"
#include "framework/params/KrGlobalValues.h"
#include "framework/params/KrRootFolder.h"

#include "platform/widgets/imagelist.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Points the root folder at a temporary installation for the test's lifetime.
class TempRoot {
public:
    // Writes an INI file in registry form whose MainDir points at a "root" subfolder of the
    // temporary directory, creates that folder, and redirects the registry lookup there. From then
    // on RootFolder() returns that folder until the destructor runs.
    TempRoot() {
        const QString registry = dir.filePath(QStringLiteral("registry.ini"));
        QFile f(registry);
        f.open(QIODevice::WriteOnly);
        f.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + dir.filePath(QStringLiteral("root")).toUtf8() + "\r\n");
        f.close();
        QDir(dir.path()).mkpath(QStringLiteral("root"));
        KrSetRegistryFile(registry);
    }
    // Points the registry lookup back at the system file, so later tests that build no TempRoot
    // see the normal installation.
    ~TempRoot() { KrSetRegistryFile(QStringLiteral("/etc/corvexlumbra/registry.ini")); }
    QString root() const { return RootFolder(); }
    // Creates any missing parent folders, then an empty file at RootFolder() plus the relative
    // path. No separator is added, so this relies on RootFolder() ending with one, as the help
    // test's expected path also does.
    void touch(const QString& relative) const {
        const QString path = root() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    // Constructed before the constructor body runs, so dir.filePath is usable there. Its folder is
    // removed when the TempRoot goes away.
    QTemporaryDir dir;
};

// Each case asks for a number of forms on a bar of a given width with a preferred button width.
// The expected widths fit a slot of min(buttonWidth, barWidth / entries) less the 5 spacing. For
// example, {4, 400, 120} gives min(120, 100) - 5 = 95 and {2, 400, 120} gives min(120, 200) - 5 =
// 115.
struct TaskCase {
    int entries;
    int barWidth;
    int buttonWidth;
    int expectedWidth; // of each button, spacing 5 already taken off
};

class TaskBarLayout : public ::testing::TestWithParam<TaskCase>, public WithKrApp {};

TEST_P(TaskBarLayout, ButtonsShareTheBar) {
    const TaskCase& c = GetParam();
    TKrTaskBar bar;
    bar.SetButtonWidth(c.buttonWidth);
    bar.resize(c.barWidth, bar.height());
    QList<QWidget*> forms;
    for (int i = 0; i < c.entries; ++i) {
        forms.append(new QWidget);
        forms.last()->setWindowTitle(QStringLiteral("Finestra %1").arg(i));
        bar.AddTask(forms.last(), -1);
    }
    // Adding a form that is already listed must not create a second button, so the count stays at
    // c.entries.
    bar.AddTask(forms.first(), -1); // ignored: already there
    ASSERT_EQ(bar.Count(), c.entries);
    const QList<QToolButton*> buttons = bar.Buttons();
    // Buttons sit 5 from the left and one step apart. For {4, 400, 120, 95}, step is 100, so they
    // start at x = 5, 105, 205 and 305, and the last one ends exactly at 400.
    const int step = c.expectedWidth + 5;
    for (int i = 0; i < c.entries; ++i) {
        EXPECT_EQ(buttons[i]->geometry(), QRect(i * step + 5, 0, c.expectedWidth, 22)) << i;
        EXPECT_EQ(buttons[i]->text(), QStringLiteral("Finestra %1").arg(i));
    }
    // The last added is pressed.
    EXPECT_TRUE(buttons.last()->isChecked());
    EXPECT_FALSE(buttons.first()->isChecked());
    // Deleting the forms alone must empty the bar, so the bar has to notice each form's
    // destruction without RemoveTask being called.
    qDeleteAll(forms);
    EXPECT_EQ(bar.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, TaskBarLayout,
                         ::testing::Values(TaskCase{4, 400, 120, 95}, TaskCase{2, 400, 120, 115},
                                           TaskCase{3, 300, 100, 95}, TaskCase{5, 400, 150, 75}));

// The bar shows only when SetShowed is on and at least one task is present. With no tasks, turning
// SetShowed on again still leaves it hidden.
TEST(TaskBar, VisibleOnlyWhenShowedAndNotEmpty) {
    krTestApp();
    QWidget host;
    auto* bar = new TKrTaskBar(&host);
    host.show();
    QWidget form;
    EXPECT_FALSE(bar->isVisible());
    bar->AddTask(&form, -1);
    EXPECT_TRUE(bar->isVisible());
    bar->SetShowed(false);
    EXPECT_FALSE(bar->isVisible());
    bar->SetShowed(true);
    EXPECT_TRUE(bar->isVisible());
    bar->RemoveTask(&form);
    EXPECT_FALSE(bar->isVisible());
    bar->SetShowed(true);
    EXPECT_FALSE(bar->isVisible());
}

// Each test gets its own temporary root and its own MDI task-bar main window. root is declared
// first, so it is built before the window and outlives it.
class MainWindowTest : public ::testing::Test, public WithKrApp {
protected:
    TempRoot root;
    TfmKrMDITaskBar main;
};

TEST_F(MainWindowTest, WindowItemsEnabledOnlyWithChildren) {
    main.resize(800, 600);
    main.show();
    // Activate refreshes the action states. With no children, every window-management action must
    // be disabled.
    main.Activate();
    for (QAction* a :
         {main.acChiudi, main.acSovrapponi, main.acOrizzontalmente, main.acVerticalmente, main.acChiudiTutto})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    auto* one = new TfmKrChildGen;
    one->setWindowTitle(QStringLiteral("Classe"));
    auto* two = new TfmKrChildGen;
    two->setWindowTitle(QStringLiteral("Verbale"));
    main.AddChild(one);
    main.AddChild(two);
    main.Activate();
    for (QAction* a :
         {main.acChiudi, main.acSovrapponi, main.acOrizzontalmente, main.acVerticalmente, main.acChiudiTutto})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The window list follows the fixed items, the active one checked.
    QStringList titles;
    QAction* checked = nullptr;
    const QList<QAction*> items = main.miFinestra->actions();
    // The child window entries start two places after acChiudiTutto, past the one action that
    // follows it. They appear in the order the children were added, and only the last added, which
    // is active, is checked.
    for (qsizetype i = items.indexOf(main.acChiudiTutto) + 2; i < items.size(); ++i) {
        titles.append(items[i]->text());
        if (items[i]->isChecked())
            checked = items[i];
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Classe"), QStringLiteral("Verbale")}));
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(), QStringLiteral("Verbale"));

    main.TileVertically();
    // With two children tiled vertically, each takes half the viewport width and its full height.
    // Tiling horizontally swaps the two.
    EXPECT_EQ(one->SubWindow()->width(), main.mdiMain->viewport()->width() / 2);
    EXPECT_EQ(one->SubWindow()->height(), main.mdiMain->viewport()->height());
    main.TileHorizontally();
    EXPECT_EQ(one->SubWindow()->height(), main.mdiMain->viewport()->height() / 2);
    EXPECT_EQ(one->SubWindow()->width(), main.mdiMain->viewport()->width());
    main.acChiudiTutto->trigger();
    // Closing the children schedules their deletion, so deferred deletes are flushed before
    // checking that none remain and that the actions are disabled again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.ChildWindows().isEmpty());
    EXPECT_FALSE(main.acChiudiTutto->isEnabled());
}

TEST_F(MainWindowTest, StatusPanelsGoBeforeTheLogo) {
    // New panels go after the window's existing first panel and before the logo panel, giving four
    // in all. A requested width of 0 produces a 50-pixel panel.
    QLabel* a = main.AddStatusPanel(300);
    QLabel* b = main.AddStatusPanel(0);
    const QList<QLabel*> panels = main.StatusPanels();
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[1], a);
    EXPECT_EQ(panels[2], b);
    EXPECT_EQ(panels.last()->objectName(), QStringLiteral("paLogo"));
    EXPECT_EQ(b->width(), 50);
    QList<int> asked;
    // The provider is called once per panel added through AddStatusPanel, with indices 1 and 2. It
    // is not called for panel 0 or for the logo.
    main.StatusProvider = [&](QLabel* panel, int index) {
        asked.append(index);
        panel->setText(QStringLiteral("Classe: 3A"));
    };
    main.UpdateStatusPanels();
    EXPECT_EQ(asked, (QList<int>{1, 2}));
    EXPECT_EQ(a->text(), QStringLiteral("Classe: 3A"));
}

TEST_F(MainWindowTest, ToolBarMenuListsMainAndFrameToolBars) {
    main.setWindowTitle(QStringLiteral("Principale finestra"));
    auto* child = new TfmKrChildGen;
    child->setWindowTitle(QStringLiteral("Figlia"));
    auto* frame = new TfrKrBase(child->paMain);
    frame->SetHint(QStringLiteral("Voti"));
    auto* empty = new TfrKrVuoto(child->paMain);
    empty->SetHint(QStringLiteral("Vuoto"));
    main.AddChild(child);
    // The menu has one entry per top-level window, the main window first. The child's frames
    // appear only under the child's own entry, not under the main window's. The empty TfrKrVuoto
    // frame contributes nothing, and the real frame's "Barra degli Strumenti" submenu reuses the
    // same actions as xoaCustom's popup.
    main.RebuildToolBarMenu();
    const QList<QAction*> windows = main.miBarraStrumenti->actions();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->text(), QStringLiteral("Principale finestra"));
    EXPECT_EQ(windows[0]->menu()->actions()[0]->text(), QStringLiteral("Principale"));
    EXPECT_EQ(windows[0]->menu()->actions().size(), 1); // nothing from the child inside the MDI area
    QMenu* childMenu = windows[1]->menu();
    ASSERT_EQ(childMenu->actions().size(), 1); // the empty frame adds nothing
    QMenu* frameMenu = childMenu->actions()[0]->menu();
    EXPECT_EQ(childMenu->actions()[0]->text(), QStringLiteral("Voti"));
    QMenu* barMenu = frameMenu->actions()[0]->menu();
    EXPECT_EQ(frameMenu->actions()[0]->text(), QStringLiteral("Barra degli Strumenti"));
    EXPECT_EQ(barMenu->actions(), frame->xoaCustom->PopupActions());
}

TEST_F(MainWindowTest, ClosingSavesTheParameters) {
    // A parameter owned by the main window is bound to an INI file in the temporary directory.
    // Closing the window must write its value, 7, so reading the file back returns 7 rather than
    // the default 0.
    TKrINIFile file(&main);
    file.SetFileName(root.dir.filePath(QStringLiteral("p.ini")));
    file.SetScriviSempre(false);
    auto* par = new TKrParInteger(&main);
    par->SetCFGFile(&file);
    par->SetSection(QStringLiteral("S"));
    par->SetIdent(QStringLiteral("N"));
    par->SetValue(7);
    main.show();
    EXPECT_TRUE(main.close());
    EXPECT_EQ(file.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 0), 7);
}

TEST(MDIMain, AreaTypeManualItemsAndAbout) {
    krTestApp();
    TempRoot root;
    // Starts with no version block so the about box constructed later must refuse. The block is
    // cleared again at the end for the tests that follow.
    KrClearVersionBlock();
    TfmKrMDIMain main(nullptr, 0);
    main.lkMain->ManualFileName = QStringLiteral("MirelloS.PDF");
    main.show();
    EXPECT_FALSE(main.acManuale->isVisible());
    EXPECT_FALSE(main.acManualeStampe->isVisible());
    EXPECT_EQ(main.Splash(), nullptr);
    // Activate refuses to run until lkMain has an AreaType, and the exception carries the fixed
    // Italian message.
    try {
        main.Activate();
        FAIL() << "no exception";
    } catch (const EKrInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("AreaType non specificata in TKrLink.lkMain... Fallo!"));
    }
    main.lkMain->AreaType = xayAlunni;
    EXPECT_NO_THROW(main.Activate());

    // A second window is built after the files exist, because the manual actions of the first
    // stayed hidden. ManualFileName "MirelloS.PDF" is found as doc/man/mirellos.pdf, and the
    // opener receives that local file.
    root.touch(QStringLiteral("doc/man/mirellos.pdf"));
    root.touch(QStringLiteral("doc/helpfastreport_20030708.PDF"));
    TfmKrMDIMain second(nullptr, 0);
    second.lkMain->ManualFileName = QStringLiteral("MirelloS.PDF");
    second.show();
    EXPECT_TRUE(second.acManuale->isVisible());
    EXPECT_TRUE(second.acManualeStampe->isVisible());
    QList<QUrl> opened;
    // Replaces the hook that opens documents so nothing is launched, and records the URL instead.
    // The previous hook is restored right after the trigger.
    KrDocumentOpener previous = KrSetDocumentOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    second.acManuale->trigger();
    KrSetDocumentOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("doc/man/mirellos.pdf")));

    // The about box needs the version block.
    EXPECT_THROW(TfmKrAbout(main.lkMain), EKrError);
    KrVersionBlock block;
    block.ProductName = QStringLiteral("Mirello Scrutinio");
    block.FileVersion = QStringLiteral("2.3.1.40");
    KrSetVersionBlock(block);
    TKrLink link;
    link.AreaType = xayAlunni;
    TfmKrAbout about(&link);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Informazioni su Mirello Scrutinio"));
    EXPECT_TRUE(about.lbVersion->text().startsWith(QStringLiteral("Versione: 2.3.1 - ")));
    EXPECT_EQ(about.lbDatabase->text(), QStringLiteral("Versione del database: Non connesso al database"));
    EXPECT_EQ(link.AboutLogoName(), QStringLiteral("KRABOUTLOGO_ALUNNI"));
    // Captures the message boxes raised while it lives. Clicking the details button must raise
    // exactly one box, with the Stop icon.
    ScriptedResponder responder;
    about.bbDettagli->click();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Stop);
    KrClearVersionBlock();
}

TEST(Versioni, GroupsLibraryFilesByNameStem) {
    krTestApp();
    TempRoot root;
    // KrLCommon.rcc and krlcommon-extra.so differ in case and suffix but land under one top-level
    // item with two children. Altro.dat forms its own item and comes first.
    root.touch(QStringLiteral("LIB/KrLCommon.rcc"));
    root.touch(QStringLiteral("LIB/krlcommon-extra.so"));
    root.touch(QStringLiteral("LIB/Altro.dat"));
    TfmKrVersioni versions;
    versions.Fill(LibFolder());
    ASSERT_EQ(versions.tvLibrerie->topLevelItemCount(), 2);
    EXPECT_EQ(versions.tvLibrerie->topLevelItem(0)->text(0), QStringLiteral("Altro"));
    EXPECT_EQ(versions.tvLibrerie->topLevelItem(1)->childCount(), 2);
}

TEST(ImageLibrary, MissingLibraryLeavesImagesEmptyOrRaisesWhenRequired) {
    krTestApp();
    TempRoot root;
    // With no LIB/KrLCommon.rcc, lookups return a null pixmap instead of failing. Only
    // KrRequireImageLibrary raises, naming the folder it searched. The main window can still be
    // built and simply has no mini logo.
    EXPECT_FALSE(KrImageLibraryAvailable());
    EXPECT_TRUE(KrLibraryBitmap(QStringLiteral("KRSPLASH")).isNull());
    try {
        KrRequireImageLibrary();
        FAIL() << "no exception";
    } catch (const EKrError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La libreria KrLCommon.rcc non è stata trovata nella directory ") + LibFolder());
    }
    TfmKrMDIMain main(nullptr, 0);
    EXPECT_TRUE(main.MiniLogo().isNull());
}

TEST(ImageLibrary, HoldsEveryImageUnderItsName) {
    krTestApp();
    TempRoot root;
    QDir().mkpath(root.root() + QStringLiteral("LIB"));
    // KRL_TEST_LIBRARY is a build-time path to a real library file, copied in under the name the
    // lookup expects.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRL_TEST_LIBRARY), root.root() + QStringLiteral("LIB/KrLCommon.rcc")));
    ASSERT_TRUE(KrImageLibraryAvailable());
    for (const char* name : {"CARPERCLS", "DATIANAGRAFICI", "PERCORSO", "IMPORT", "EXPORT", "PARAMETRI", "UPDNRALU"})
        EXPECT_EQ(KrLibraryBitmap(QString::fromUtf8(name)).size(), QSize(32, 32)) << name;
    for (const char* name : {"KRMINILOGO", "KRSPLASH", "KRABOUTLOGO_ALUNNI", "KRABOUTLOGO_PERSONALE",
                             "KRABOUTLOGO_RISORSE", "KRABOUTLOGO_ORGANIZZAZIONE"})
        EXPECT_FALSE(KrLibraryBitmap(QString::fromUtf8(name)).isNull()) << name;
    EXPECT_TRUE(KrLibraryBitmap(QStringLiteral("NESSUNA")).isNull());
    TfmKrSplash splash;
    const QPixmap image = KrLibraryBitmap(QStringLiteral("KRSPLASH"));
    // The splash window is 4 pixels larger than its image in each dimension.
    EXPECT_EQ(splash.size(), image.size() + QSize(4, 4));
}

TEST(ImageLibrary, AMissingImageKeepsItsSlot) {
    krTestApp();
    TempRoot root;
    QDir().mkpath(root.root() + QStringLiteral("LIB"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRL_TEST_LIBRARY), root.root() + QStringLiteral("LIB/KrLCommon.rcc")));
    // A name that is not in the library still takes an index. KrAddImage returns 0, 1 and 2 in
    // order, and slot 1 holds a fully transparent 32×32 image, so later images keep the indices
    // callers expect.
    widgets::ImageList list(QSize(32, 32));
    int expected = 0;
    for (const char* name : {"CARPERCLS", "NON_CE", "PERCORSO"})
        EXPECT_EQ(KrAddImage(list, KrLibraryBitmap(QString::fromUtf8(name))), expected++) << name;
    ASSERT_EQ(list.count(), 3);
    const QImage empty = list.pixmap(1).toImage();
    EXPECT_EQ(empty.size(), QSize(32, 32));
    EXPECT_EQ(empty.pixelColor(16, 16).alpha(), 0);
    EXPECT_EQ(list.pixmap(2).toImage(), KrLibraryBitmap(QStringLiteral("PERCORSO")).toImage());
}

TEST(Help, FileWithFolderRaisesAndTopicOpensFromTheHelpFolder) {
    krTestApp();
    TempRoot root;
    root.touch(QStringLiteral("HELP/guida.html"));
    // The application help file must be a bare name. A path with a folder raises an internal
    // error.
    EXPECT_THROW(KrSetApplicationHelpFile(QStringLiteral("sub/guida.html")), EKrInternalError);
    QList<QUrl> opened;
    KrDocumentOpener previous = KrSetDocumentOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    TfmKrDialog dialog;
    dialog.HelpFile = QStringLiteral("guida.html");
    QWidget* inner = new QWidget(dialog.paMain);
    // The context number is set on the panel, not on the inner widget. Asking for help on the
    // inner widget still opens HELP/guida.html with fragment 40, taken from the panel that
    // contains it.
    KrSetHelpContext(dialog.paMain, 40);
    KrInvokeHelp(&dialog, inner);
    KrSetDocumentOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), RootFolder() + QStringLiteral("HELP/guida.html"));
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("40"));
}

TEST(Scaling, StretchesA640DesignToTheScreen) {
    // The size is scaled by the screen's ratio to 640×480, which is 2 here, while the position is
    // kept. In the second case the doubled rect would end at 900 + 640 = 1540, beyond 1280, so x
    // becomes 1280 - 640 = 640. A 640×480 screen leaves the rect unchanged.
    EXPECT_EQ(KrScaleForScreen(QRect(100, 50, 320, 240), QSize(1280, 960)), QRect(100, 50, 640, 480));
    // Sticking out on the right: moved left.
    EXPECT_EQ(KrScaleForScreen(QRect(900, 0, 320, 240), QSize(1280, 960)), QRect(640, 0, 640, 480));
    EXPECT_EQ(KrScaleForScreen(QRect(10, 10, 600, 400), QSize(640, 480)), QRect(10, 10, 600, 400));
}

class WizardTest : public ::testing::Test, public WithKrApp {
protected:
    void SetUp() override {
        // The wizard is a fixture member, so closing it must not free it.
        wizard.SetFreeOnClose(false);
        for (int i = 0; i < 3; ++i)
            wizard.AddPage(new QWidget, QStringLiteral("Passo %1").arg(i + 1));
        wizard.show();
    }
    void expectButtons(bool back, bool next, bool fine) {
        EXPECT_EQ(wizard.bbBack->isEnabled(), back);
        EXPECT_EQ(wizard.bbNext->isEnabled(), next);
        EXPECT_EQ(wizard.bbOk->isEnabled(), fine);
    }
    TfmKrWizard wizard;
};

TEST_F(WizardTest, ButtonStatesFollowThePage) {
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 0);
    // On the first page only Next is enabled. On the last page Back and Ok are enabled but not
    // Next. GoToPage returns false when asked for the page already shown.
    expectButtons(false, true, false);
    wizard.bbNext->click();
    expectButtons(true, true, false);
    wizard.bbNext->click();
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 2);
    expectButtons(true, false, true);
    EXPECT_FALSE(wizard.GoToPage(2));
    wizard.bbBack->click();
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 1);
    EXPECT_EQ(wizard.lbPage->text(), QStringLiteral("Passo 2"));
}

TEST_F(WizardTest, VetoKeepsThePageAndTheButtons) {
    QList<int> changed;
    // OnChanging vetoes any move to page 2. The vetoed move must leave page 1, its buttons, and
    // the OnChange record untouched, so OnChange fires only for the allowed move.
    wizard.pcWizard->OnChanging = [](int next, bool& allow) { allow = next != 2; };
    wizard.pcWizard->OnChange = [&] { changed.append(wizard.pcWizard->currentIndex()); };
    EXPECT_TRUE(wizard.GoToPage(1));
    EXPECT_FALSE(wizard.GoToPage(2));
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 1);
    expectButtons(true, true, false);
    EXPECT_EQ(changed, QList<int>{1});
}

TEST(Wizard, NoPagesDisablesAllThree) {
    krTestApp();
    TfmKrWizard wizard;
    EXPECT_FALSE(wizard.bbBack->isEnabled());
    EXPECT_FALSE(wizard.bbNext->isEnabled());
    EXPECT_FALSE(wizard.bbOk->isEnabled());
}

class ApplyDialog : public TfmKrOkCancApplyDlg {
public:
    int applied = 0;

protected:
    // Counts calls, so the test can tell that both Apply and Ok run it.
    void Apply() override { ++applied; }
};

TEST(Dialogs, ButtonsAndApply) {
    krTestApp();
    TfmKrDialog plain;
    EXPECT_EQ(plain.bbOk->text(), QStringLiteral("Chiudi"));
    EXPECT_TRUE(plain.FreeOnClose());
    ApplyDialog dialog;
    dialog.SetFreeOnClose(false);
    EXPECT_EQ(dialog.bbOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.bbCancel->text(), QStringLiteral("Annulla"));
    // Apply runs Apply() and then disables its own button. Ok runs Apply() again before accepting
    // the dialog, so the count reaches 2.
    dialog.bbApply->click();
    EXPECT_EQ(dialog.applied, 1);
    EXPECT_FALSE(dialog.bbApply->isEnabled());
    dialog.bbOk->click();
    EXPECT_EQ(dialog.applied, 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Wait, RangeResetsAndStepAdvances) {
    krTestApp();
    TfmKrWait wait;
    wait.SetFreeOnClose(false);
    EXPECT_EQ(wait.lbTitle->text(), QStringLiteral("Operazione in corso. Attendere..."));
    // Step adds to the current position. After SetRange(0, 10) resets it to 0, steps of 4 and 20
    // would total 24 but stop at the maximum, 10.
    wait.Step(30);
    EXPECT_EQ(wait.pbProgress->value(), 30);
    wait.SetRange(0, 10);
    EXPECT_EQ(wait.pbProgress->value(), 0);
    wait.Step(4);
    wait.Step(20);
    EXPECT_EQ(wait.pbProgress->value(), 10);
}

// Pasting into a text box: with something on the clipboard the text arrives; with the clipboard
// emptied the paste keys never reach the box (Qt 6.4 would read the missing content), while
// other keys still do.
TEST(KrPasteGuard, PasteKeysReachATextBoxOnlyWhenTheClipboardHoldsSomething) {
    // The guard is installed on the whole application, so it sees key presses before the text box
    // does.
    krTestApp();
    KrInstallPasteGuard(*QCoreApplication::instance());
    QPlainTextEdit box;
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // The paste keys and the letters; not the modifier keys pressed on their own.
            if (e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                // Counts only non-modifier key presses that reach the box. After the first paste
                // the count is 1, it stays 1 while the guard holds back both paste shortcuts, and
                // the plain A press raises it to 2.
                keys += key == Qt::Key_Control || key == Qt::Key_Shift ? 0 : 1;
            }
            return false;
        }
    } counter;
    box.installEventFilter(&counter);
    box.show();
    box.setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("giudizio"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("giudizio"));
    EXPECT_EQ(counter.keys, 1);
    // Once the clipboard is empty, neither Ctrl+V nor Shift+Insert may reach the box, and its text
    // stays "giudizio".
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(counter.keys, 1);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("giudizio"));
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(counter.keys, 2);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("giudizioa"));
}

} // namespace
