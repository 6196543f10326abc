/*
 * Builds the MDI main-window bases. TfmKrMDIGen owns the MDI area inside a splitter, the status
 * bar panels and the standard menus. It keeps the "Finestra" window list and the merged frame
 * menus in step with the active child. It also runs closing in order: the program's question, then
 * each child, then the parameter saves. TfmKrMDIBase adds a tool-bar host above the splitter. It
 * also adds a "Barra degli Strumenti" menu, rebuilt on each opening by walking the widget trees of
 * this window and of every child. The first TfmKrMDIGen built registers itself as the main form
 * and unregisters itself when destroyed.
 */
#include "framework/forms/fmKrMDIGen.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/fmKrDialog.h"
#include "framework/forms/frKrVuoto.h"
#include "framework/params/KrCPar.h"
#include "framework/params/KrDateWindow.h"

#include "platform/widgets/imagelist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The logo panel draws the mini logo stretched over its whole area.
class LogoPanel : public QLabel {
public:
    LogoPanel(const QPixmap& logo, QWidget* parent) : QLabel(parent), m_logo(logo) {}

protected:
    // A null logo leaves the panel unpainted; otherwise the pixmap is scaled to the full rect, so
    // its aspect ratio is not kept.
    void paintEvent(QPaintEvent*) override {
        if (m_logo.isNull())
            return;
        QPainter p(this);
        p.drawPixmap(rect(), m_logo);
    }

private:
    QPixmap m_logo;
};

QLabel* makePanel(QWidget* parent) {
    auto* panel = new QLabel(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

} // namespace

TfmKrMDIGen::TfmKrMDIGen(QWidget* parent)
    : QMainWindow(parent), TfmKrVuota(this), mdiMain(new QMdiArea), ubMain(new QStatusBar(this)), m_client(nullptr),
      m_splitter(new QSplitter(Qt::Horizontal)) {
    // Only the first main window built becomes the main form; any later one leaves the
    // registration alone.
    if (!KrMainForm())
        KrSetMainForm(this);
    setObjectName(QStringLiteral("fmKrMDIGen"));
    mdiMain->setObjectName(QStringLiteral("mdiMain"));
    ubMain->setObjectName(QStringLiteral("ubMain"));

    auto* client = new QWidget(this);
    m_client = new QVBoxLayout(client);
    m_client->setContentsMargins(0, 0, 0, 0);
    m_client->setSpacing(0);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(mdiMain);
    m_client->addWidget(m_splitter, 1);
    setCentralWidget(client);
    // The MDI area is the splitter's only widget here; subclasses insert a side bar before it.
    mdiMain->setBackground(palette().brush(QPalette::Dark));

    // Status bar: first panel, logo panel.
    m_miniLogo = KrLibraryBitmap(QStringLiteral("KRMINILOGO"));
    setStatusBar(ubMain);
    ubMain->setSizeGripEnabled(false);
    QLabel* first = makePanel(ubMain);
    ubMain->addWidget(first, 1);
    auto* logo = new LogoPanel(m_miniLogo, ubMain);
    logo->setObjectName(QStringLiteral("paLogo"));
    logo->setFixedWidth(50);
    ubMain->addWidget(logo);
    // m_panels always starts as {first, logo}; AddStatusPanel inserts between them, so the logo
    // stays last.
    m_panels = {first, logo};

    // Menus.
    QMenuBar* bar = menuBar();
    miFile = bar->addMenu(QStringLiteral("&File"));
    miFile->setObjectName(QStringLiteral("miFile"));
    miBarraMenu = miFile->addMenu(QStringLiteral("Barra dei Menù"));
    miBarraMenu->setObjectName(QStringLiteral("miBarraMenu"));
    // Disabled here; the menu's contents are not filled in this file.
    miBarraMenu->setEnabled(false);
    miFile->addSeparator();
    acChiudi = miFile->addAction(QStringLiteral("Chiudi"));
    acChiudi->setObjectName(QStringLiteral("acChiudi"));
    miFile->addSeparator();
    acEsci = miFile->addAction(QStringLiteral("Esci"));
    acEsci->setObjectName(QStringLiteral("acEsci"));

    miVisualizza = bar->addMenu(QStringLiteral("&Visualizza"));
    miVisualizza->setObjectName(QStringLiteral("miVisualizza"));
    acBarraStato = miVisualizza->addAction(QStringLiteral("Barra di stato"));
    acBarraStato->setObjectName(QStringLiteral("acBarraStato"));
    acBarraStato->setCheckable(true);
    acBarraStato->setChecked(true);

    miFinestra = bar->addMenu(QStringLiteral("F&inestra"));
    miFinestra->setObjectName(QStringLiteral("miFinestra"));
    acSovrapponi = miFinestra->addAction(QStringLiteral("Sovrapponi"));
    acSovrapponi->setObjectName(QStringLiteral("acSovrapponi"));
    miAffianca = miFinestra->addMenu(QStringLiteral("Affianca"));
    miAffianca->setObjectName(QStringLiteral("miAffianca"));
    acOrizzontalmente = miAffianca->addAction(QStringLiteral("Orizzontalmente"));
    acOrizzontalmente->setObjectName(QStringLiteral("acOrizzontalmente"));
    acVerticalmente = miAffianca->addAction(QStringLiteral("Verticalmente"));
    acVerticalmente->setObjectName(QStringLiteral("acVerticalmente"));
    acChiudiTutto = miFinestra->addAction(QStringLiteral("Chiudi tutto"));
    acChiudiTutto->setObjectName(QStringLiteral("acChiudiTutto"));
    miFinestra->addSeparator();

    miHelp = bar->addMenu(QStringLiteral("&?"));
    miHelp->setObjectName(QStringLiteral("miHelp"));
    acGuida = miHelp->addAction(QStringLiteral("Guida in Linea"));
    acGuida->setObjectName(QStringLiteral("acGuida"));
    acGuida->setShortcut(QKeySequence(Qt::Key_F1));
    acManuale = miHelp->addAction(QStringLiteral("Manuale"));
    acManuale->setObjectName(QStringLiteral("acManuale"));
    acManualeStampe = miHelp->addAction(QStringLiteral("Manuale stampe"));
    acManualeStampe->setObjectName(QStringLiteral("acManualeStampe"));
    miHelp->addSeparator();
    acInformazioni = miHelp->addAction(QStringLiteral("&Informazioni su..."));
    acInformazioni->setObjectName(QStringLiteral("acInformazioni"));

    connect(acChiudi, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = mdiMain->activeSubWindow())
            sub->close();
    });
    connect(acEsci, &QAction::triggered, this, &QWidget::close);
    connect(acBarraStato, &QAction::toggled, ubMain, &QWidget::setVisible);
    connect(acSovrapponi, &QAction::triggered, mdiMain, &QMdiArea::cascadeSubWindows);
    connect(acOrizzontalmente, &QAction::triggered, this, &TfmKrMDIGen::TileHorizontally);
    connect(acVerticalmente, &QAction::triggered, this, &TfmKrMDIGen::TileVertically);
    connect(acChiudiTutto, &QAction::triggered, this, &TfmKrMDIGen::CloseAllChildren);
    connect(acGuida, &QAction::triggered, this, &TfmKrMDIGen::ShowHelp);
    connect(acManuale, &QAction::triggered, this, [this] { Manual(); });
    connect(acManualeStampe, &QAction::triggered, this, [this] { ReportManual(); });
    connect(acInformazioni, &QAction::triggered, this, [this] {
        try {
            About();
        } catch (const std::exception& e) {
            KrShowException(e);
        }
    });
    // The window list is rebuilt on every opening, so titles and the checked item are current.
    connect(miFinestra, &QMenu::aboutToShow, this, &TfmKrMDIGen::RebuildWindowList);
    // Each activation refreshes the enabling rules and the merged frame menus, then tells a
    // TfmKrChildGen child that it became active; a null sub (no active window) only refreshes.
    connect(mdiMain, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        UpdateWindowActions();
        MergeFrameMenu();
        if (auto* child = sub ? qobject_cast<TfmKrChildGen*>(sub->widget()) : nullptr)
            emit child->Activated();
    });

    KrSetTwoDigitYearWindow(90);
    // Applied once, with no child yet, so every window action starts disabled.
    UpdateWindowActions();
}

TfmKrMDIGen::~TfmKrMDIGen() {
    // The MDI area and its windows go after this object: they must not call back.
    disconnect(mdiMain, nullptr, this, nullptr);
    // findChildren also reaches sub-windows that have left the area's list but are not yet
    // deleted.
    for (QMdiSubWindow* sub : mdiMain->findChildren<QMdiSubWindow*>())
        disconnect(sub, nullptr, this, nullptr);
    if (KrMainForm() == this)
        KrSetMainForm(nullptr);
}

QLabel* TfmKrMDIGen::AddStatusPanel(int width) {
    QLabel* panel = makePanel(ubMain);
    panel->setFixedWidth(width <= 0 ? 50 : width);
    // With the initial {first, logo}, before is 1: the new panel lands at index 1 in both the
    // status bar and m_panels, giving {first, new, logo}. A second call gives before 2 and {first,
    // p1, p2, logo}.
    const int before = static_cast<int>(m_panels.size()) - 1;
    ubMain->insertWidget(before, panel);
    m_panels.insert(before, panel);
    return panel;
}

void TfmKrMDIGen::UpdateStatusPanels() {
    // The bounds skip index 0 (the stretching panel) and the last index (the logo); with only
    // those two panels, the loop does nothing.
    for (int i = 1; i + 1 < m_panels.size(); ++i)
        UpdateStatusPanel(m_panels[i]);
}

void TfmKrMDIGen::UpdateStatusPanel(QLabel* panel) {
    if (StatusProvider)
        StatusProvider(panel, static_cast<int>(m_panels.indexOf(panel)));
}

QMdiSubWindow* TfmKrMDIGen::AddChild(QWidget* child) {
    QMdiSubWindow* sub = nullptr;
    // A child already in the area is reused; it is only shown and activated again, not wrapped
    // twice.
    for (QMdiSubWindow* s : mdiMain->subWindowList())
        if (s->widget() == child)
            sub = s;
    if (!sub) {
        sub = mdiMain->addSubWindow(child);
        // Closing the sub-window deletes it; its destroyed signal then refreshes the actions and
        // menus below.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The window's own Ctrl+F4 closes it; the system menu's copy would make it ambiguous.
        if (QMenu* system = sub->systemMenu())
            for (QAction* a : system->actions())
                a->setShortcuts({});
        sub->setWindowIcon(child->windowIcon());
        // The sub-window's icon follows later changes of the child's icon, not just the icon at
        // insertion.
        connect(child, &QWidget::windowIconChanged, sub, &QWidget::setWindowIcon);
        connect(sub, &QObject::destroyed, this, [this] {
            UpdateWindowActions();
            MergeFrameMenu();
        });
        // A frame that takes the focus hands its menu over while its window is in front.
        if (auto* kr = qobject_cast<TfmKrChildGen*>(child))
            connect(kr, &TfmKrChildGen::FrameMenuChanged, this, [this, kr] {
                // A frame menu change in a background child is ignored until that child is
                // activated.
                if (ActiveChild() == kr)
                    MergeFrameMenu();
            });
    }
    sub->show();
    child->show();
    mdiMain->setActiveSubWindow(sub);
    UpdateWindowActions();
    return sub;
}

QList<QWidget*> TfmKrMDIGen::ChildWindows() const {
    QList<QWidget*> list;
    for (QMdiSubWindow* s : mdiMain->subWindowList(QMdiArea::CreationOrder))
        if (s->widget())
            list.append(s->widget());
    return list;
}

QWidget* TfmKrMDIGen::ActiveChild() const {
    QMdiSubWindow* sub = mdiMain->activeSubWindow();
    // activeSubWindow is null while the application is not active; currentSubWindow still reports
    // the window that was current.
    if (!sub)
        sub = mdiMain->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TfmKrMDIGen::CloseAllChildren() {
    QList<QMdiSubWindow*> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    // Closes the newest first; a window that refuses to close stays open without stopping the
    // others.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        (*it)->close();
    UpdateWindowActions();
}

// Horizontal tiling means horizontal strips, stacked vertically, hence Qt::Vertical.
void TfmKrMDIGen::TileHorizontally() { Tile(Qt::Vertical); }

void TfmKrMDIGen::TileVertically() { Tile(Qt::Horizontal); }

// The visible, not minimised children side by side along `direction`: one above the other
// (Qt::Vertical) or next to each other (Qt::Horizontal), in creation order.
void TfmKrMDIGen::Tile(Qt::Orientation direction) {
    const QList<QMdiSubWindow*> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* s : subs)
        if (s->isVisible() && !s->isMinimized())
            shown.append(s);
    if (shown.isEmpty())
        return;
    const QRect area = mdiMain->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        // showNormal first undoes maximising, since setGeometry on a maximised window would not
        // hold.
        shown[i]->showNormal();
        if (direction == Qt::Vertical)
            shown[i]->setGeometry(0, i * (area.height() / n), area.width(), area.height() / n);
        else
            shown[i]->setGeometry(i * (area.width() / n), 0, area.width() / n, area.height());
    }
}

void TfmKrMDIGen::UpdateWindowActions() {
    const bool any = !mdiMain->subWindowList().isEmpty();
    // acChiudi is also enabled when no window is active but one is still current, such as while
    // the application is in the background.
    acChiudi->setEnabled(mdiMain->activeSubWindow() != nullptr || (any && ActiveChild()));
    acSovrapponi->setEnabled(any);
    miAffianca->setEnabled(any);
    acOrizzontalmente->setEnabled(any);
    acVerticalmente->setEnabled(any);
    acChiudiTutto->setEnabled(any);
}

void TfmKrMDIGen::MergeFrameMenu() {
    QMenuBar* bar = menuBar();
    // A frame that has gone took its menus with it.
    for (const QPointer<QAction>& a : std::as_const(m_mergedMenus))
        if (a)
            bar->removeAction(a);
    // Each merged action is recorded here so the next merge can take out exactly those actions.
    m_mergedMenus.clear();
    auto* child = qobject_cast<TfmKrChildGen*>(ActiveChild());
    if (!child)
        return;
    if (QMenuBar* frameMenu = child->FrameMenu()) {
        const QList<QAction*> menus = frameMenu->actions();
        for (QAction* a : menus) {
            // Inserted before "Finestra", so the frame's menus sit between the standard menus and
            // the window list.
            bar->insertAction(miFinestra->menuAction(), a);
            m_mergedMenus.append(a);
        }
    }
}

void TfmKrMDIGen::RebuildWindowList() {
    // The items are owned by miFinestra but deleted explicitly, so they do not pile up across
    // rebuilds.
    for (QAction* a : std::as_const(m_windowItems)) {
        miFinestra->removeAction(a);
        delete a;
    }
    m_windowItems.clear();
    QMdiSubWindow* active = mdiMain->activeSubWindow();
    for (QMdiSubWindow* sub : mdiMain->subWindowList(QMdiArea::CreationOrder)) {
        // Hidden sub-windows and empty ones are left out of the list.
        if (!sub->isVisible() || !sub->widget())
            continue;
        auto* item = new QAction(sub->widget()->windowTitle(), miFinestra);
        item->setCheckable(true);
        item->setChecked(sub == active);
        connect(item, &QAction::triggered, this, [this, sub] {
            // Picking a minimised window restores it before activating it.
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            mdiMain->setActiveSubWindow(sub);
        });
        miFinestra->addAction(item);
        m_windowItems.append(item);
    }
    UpdateWindowActions();
}

void TfmKrMDIGen::Activate() { RebuildWindowList(); }

void TfmKrMDIGen::ShowHelp() {
    // With a modal dialog open, F1 targets that dialog rather than the main window.
    QWidget* form = QApplication::activeModalWidget();
    if (!form)
        form = this;
    try {
        KrInvokeHelp(form, QApplication::focusWidget());
    } catch (const std::exception& e) {
        KrShowException(e);
    }
}

bool TfmKrMDIGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        try {
            // An exception from Activate is reported rather than propagated out of Qt's event
            // dispatch; the event still reaches the base class.
            Activate();
        } catch (const std::exception& e) {
            KrShowException(e);
        }
    }
    return QMainWindow::event(event);
}

bool TfmKrMDIGen::CloseChildren() {
    // The QPointers turn to null when a window is deleted while an earlier one closes, so that
    // window is skipped.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : ChildWindows())
        children.append(child);
    for (const QPointer<QWidget>& child : std::as_const(children)) {
        if (!child)
            continue;
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        // A child inside a sub-window is closed through the sub-window, which asks the child;
        // stopping at the first refusal leaves the remaining children open.
        if (!(sub ? sub->close() : child->close()))
            return false;
        // Lets the events raised by this close run before the next window is asked.
        QCoreApplication::processEvents();
    }
    return true;
}

void TfmKrMDIGen::closeEvent(QCloseEvent* event) {
    // The program's own question first, then each window's (unsaved work) in turn.
    if (!CanClose() || !CloseChildren()) {
        event->ignore();
        return;
    }
    Closing();
    try {
        // Every TKrPar anywhere below the window saves its state; the first exception stops the
        // remaining saves and is reported, yet the window still closes.
        for (TKrPar* par : findChildren<TKrPar*>())
            par->Save();
    } catch (const std::exception& e) {
        KrShowException(e);
    }
    event->accept();
}

void TfmKrMDIGen::showEvent(QShowEvent* event) {
    // Creating runs before the base showEvent on the first show only; FirstShow runs on every
    // show.
    if (!m_created) {
        m_created = true;
        Creating();
    }
    QMainWindow::showEvent(event);
    FirstShow();
}

TfmKrMDIBase::TfmKrMDIBase(QWidget* parent)
    : TfmKrMDIGen(parent), orMain(new QWidget(this)), ilMenu(new widgets::ImageList(QSize(16, 16), this)) {
    orMain->setObjectName(QStringLiteral("orMain"));
    ilMenu->setObjectName(QStringLiteral("ilMenu"));
    auto* bar = new QHBoxLayout(orMain);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    // The trailing stretch keeps the tool bars inserted at index 0 packed to the left.
    bar->addStretch(1);
    // Index 0 places the tool-bar host above the splitter in the client layout.
    m_client->insertWidget(0, orMain);
    miBarraStrumenti = miVisualizza->addMenu(QStringLiteral("Barra degli Strumenti"));
    miBarraStrumenti->setObjectName(QStringLiteral("miBarraStrumenti"));
    connect(miBarraStrumenti, &QMenu::aboutToShow, this, &TfmKrMDIBase::RebuildToolBarMenu);
}

void TfmKrMDIBase::Activate() {
    TfmKrMDIGen::Activate();
    RebuildToolBarMenu();
}

namespace {

// Adds to `menu` a submenu per tool bar found below `root`; a frame gets a submenu of its
// own captioned with its hint. Returns whether anything was added.
bool addToolBars(QMenu* menu, QWidget* root) {
    bool added = false;
    for (QObject* o : root->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // The MDI area is skipped, so scanning the main window does not descend into the children,
        // which get their own submenus.
        if (!w || qobject_cast<QMdiArea*>(w))
            continue;
        if (auto* tb = qobject_cast<TKrToolBar*>(w)) {
            QMenu* sub = menu->addMenu(tb->windowTitle());
            sub->addActions(tb->PopupActions());
            added = true;
        } else if (auto* frame = qobject_cast<TfrKrVuoto*>(w)) {
            auto* sub = new QMenu(frame->Hint(), menu);
            // A frame's submenu is kept only if its subtree held at least one tool bar; otherwise
            // it is deleted.
            if (addToolBars(sub, frame)) {
                menu->addMenu(sub);
                added = true;
            } else {
                delete sub;
            }
        } else if (addToolBars(menu, w)) {
            added = true;
        }
    }
    return added;
}

} // namespace

void TfmKrMDIBase::RebuildToolBarMenu() {
    miBarraStrumenti->clear();
    // clear() removes the actions but not the submenus parented to the menu, so those are deleted
    // here.
    for (QMenu* old : miBarraStrumenti->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto addWindow = [this](QWidget* window) {
        auto* sub = new QMenu(window->windowTitle(), miBarraStrumenti);
        if (addToolBars(sub, window))
            miBarraStrumenti->addMenu(sub);
        else
            delete sub;
    };
    addWindow(this);
    for (QWidget* child : ChildWindows())
        addWindow(child);
}
