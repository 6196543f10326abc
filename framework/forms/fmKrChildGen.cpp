/*
 * Child windows built on TfmKrChildGen keep a list of their frames, sorted by Tag and rebuilt on
 * each show, and move the focus among them. Window-scoped shortcuts call FocusFrame, NextFrame,
 * MovePage and CloseWindow, and FocusTarget decides what a frame would focus. The application's
 * focus changes tell frames when they are left or entered, remembering the control left behind.
 * Closing goes through CanClose once, then Closing and removal from the main window's task bar.
 * TfmKrChildBase puts a control bar above the client panel.
 */
#include "framework/forms/fmKrChildGen.h"

#include "framework/forms/KrChooser.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrTaskBar.h"
#include "framework/forms/fmKrMDIOLBar.h"
#include "framework/forms/frKrVuoto.h"

#include "platform/widgets/imagelist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

TfmKrChildGen::TfmKrChildGen(QWidget* owner)
    : QWidget(owner), TfmKrVuota(this), paMain(new QWidget(this)), m_layout(new QVBoxLayout(this)) {
    // An accepted close also deletes the widget.
    setAttribute(Qt::WA_DeleteOnClose);
    paMain->setObjectName(QStringLiteral("paMain"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // paMain takes all the spare height; TfmKrChildBase later inserts its bar above it.
    m_layout->addWidget(paMain, 1);

    addKey(QKeySequence(Qt::Key_F12), [this] { FocusFrame(nullptr); });
    addKey(QKeySequence(Qt::Key_F11), [this] { NextFrame(1); });
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F11), [this] { NextFrame(-1); });
    addKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right), [this] { MovePage(1); });
    addKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), [this] { MovePage(-1); });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { CloseWindow(); });

    connect(qApp, &QApplication::focusChanged, this, &TfmKrChildGen::focusChanged);
}

// Disconnected here because the QWidget destructor, which runs later, deletes the children and can
// move the focus; focusChanged must not then run on a half-destroyed window.
TfmKrChildGen::~TfmKrChildGen() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

void TfmKrChildGen::addKey(const QKeySequence& key, std::function<void()> run) {
    auto* shortcut = new QShortcut(key, this);
    // Each key works only while the focus is inside this window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
}

void TfmKrChildGen::RebuildFrames() {
    m_frames = findChildren<TfrKrVuoto*>();
    // The sort is stable, so frames with equal Tag keep the order in which findChildren found
    // them.
    std::stable_sort(m_frames.begin(), m_frames.end(),
                     [](const TfrKrVuoto* a, const TfrKrVuoto* b) { return a->Tag < b->Tag; });
}

TfrKrVuoto* TfmKrChildGen::FocusedFrame() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    return KrFrameOf(focus);
}

void TfmKrChildGen::FocusFrame(TfrKrVuoto* frame) {
    TfrKrVuoto* current = FocusedFrame();
    if (!frame) {
        QList<TfrKrVuoto*> candidates;
        QStringList captions;
        int preselect = -1;
        for (TfrKrVuoto* f : std::as_const(m_frames)) {
            if (f->Hint().isEmpty() || !f->isVisible())
                continue;
            // Preselects the focused frame itself; failing that, the first listed frame that
            // contains it.
            if (f == current || (current && f->isAncestorOf(current) && preselect < 0))
                preselect = static_cast<int>(candidates.size());
            candidates.append(f);
            captions.append(f->Hint());
        }
        if (candidates.isEmpty())
            return;
        const std::optional<int> chosen =
            KrChoose().Item(this, QStringLiteral("Frame"), captions, std::max(preselect, 0),
                            QStringLiteral("Seleziona"), QStringLiteral("Annulla"));
        // Cancelling, or an index outside the list, does nothing.
        if (!chosen || *chosen < 0 || *chosen >= candidates.size())
            return;
        frame = candidates[*chosen];
    }
    // Saves where the focus was in the frame being left, so returning to that frame lands on the
    // same control.
    if (current)
        current->SetRememberedControl(QApplication::focusWidget());
    if (QWidget* target = FocusTarget(frame))
        target->setFocus(Qt::OtherFocusReason);
}

QWidget* TfmKrChildGen::FocusTarget(TfrKrVuoto* frame) const {
    if (!frame || !frame->isVisible() || !frame->isEnabled())
        return nullptr;
    QWidget* target = frame->RememberedControl();
    // The remembered control is used only while it is still inside the frame, visible and enabled.
    if (target && frame->isAncestorOf(target) && target->isVisible() && target->isEnabled())
        return target;
    const QList<QWidget*> controls = frame->TabOrderManager()->SheetControls();
    if (!controls.isEmpty())
        return controls.first();
    // Controls outside the current sheet, in tab order.
    for (QWidget* w = frame->nextInFocusChain(); w && w != frame; w = w->nextInFocusChain())
        if (frame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            w != frame->TabOrderManager())
            return w;
    return nullptr;
}

void TfmKrChildGen::NextFrame(int step) {
    if (m_frames.isEmpty())
        return;
    const int n = static_cast<int>(m_frames.size());
    const int at = static_cast<int>(m_frames.indexOf(FocusedFrame()));
    // The next frame that can take the focus; hidden ones (a page not shown, a frame
    // switched off) are passed over.
    for (int k = 0; k < n; ++k) {
        // Example with 4 frames, focus in frame 3 and step 1: k=0 gives 0, k=1 gives 1. Step -1
        // from frame 0 gives ((0-1)%4+4)%4 = 3, the double modulo keeping the index non-negative.
        // With no focused frame, forward tries 0,1,... and backward tries 3,2,...
        const int next = at < 0 ? (step > 0 ? k : n - 1 - k) : ((at + (k + 1) * step) % n + n) % n;
        // Reaching the focused frame again means no other frame can take the focus.
        if (next == at)
            break;
        if (FocusTarget(m_frames[next])) {
            FocusFrame(m_frames[next]);
            return;
        }
    }
}

bool TfmKrChildGen::MovePage(int step) {
    // Walks outward through the frames enclosing the focus; only the nearest one with a page
    // control is tried.
    for (TfrKrVuoto* f = FocusedFrame(); f; f = KrFrameOf(f->parentWidget())) {
        TKrPageControl* pages = f->PageControl();
        if (!pages)
            continue;
        const int target = pages->NeighbourPage(step);
        // A negative neighbour means there is no page in that direction.
        return target >= 0 && pages->SelectPage(target);
    }
    return false;
}

QMdiSubWindow* TfmKrChildGen::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void TfmKrChildGen::ActivateWindow() {
    QMdiSubWindow* sub = SubWindow();
    // Inside the MDI area, the sub-window is what gets restored and raised.
    QWidget* w = sub ? static_cast<QWidget*>(sub) : this;
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        activateWindow();
    // The task bar listens to Activated to press this window's button.
    emit Activated();
}

bool TfmKrChildGen::CloseWindow() {
    // Closing the sub-window closes this window too, through closeEvent.
    if (QMdiSubWindow* sub = SubWindow())
        return sub->close();
    return close();
}

void TfmKrChildGen::SetFrameMenu(QMenuBar* menu) {
    // Emits only when the menu actually changes.
    if (m_frameMenu == menu)
        return;
    m_frameMenu = menu;
    emit FrameMenuChanged();
}

void TfmKrChildGen::showEvent(QShowEvent* event) {
    if (!m_created) {
        m_created = true;
        // Creating runs only before the first show; the other steps run on every show.
        Creating();
    }
    QWidget::showEvent(event);
    FirstShow();
    // The list is rebuilt on each show so that frames added since the last show are found.
    RebuildFrames();
    for (TfrKrVuoto* f : std::as_const(m_frames))
        f->RefreshContextBar();
}

void TfmKrChildGen::closeEvent(QCloseEvent* event) {
    // Lets a second close pass without asking again, such as the one the sub-window sends after
    // this window has accepted.
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // Set before Closing, so any close triggered from here on is accepted straight away.
    m_closeAccepted = true;
    Closing();
    if (auto* main = qobject_cast<TfmKrMDITaskBar*>(KrMainForm()))
        main->xtbMain->RemoveTask(this);
    event->accept();
    // Closed directly rather than through its sub-window: close that too.
    if (QMdiSubWindow* sub = SubWindow(); sub && sub->isVisible())
        sub->close();
}

bool TfmKrChildGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        emit Activated();
    return QWidget::event(event);
}

void TfmKrChildGen::focusChanged(QWidget* old, QWidget* now) {
    const bool mineOld = old && isAncestorOf(old);
    const bool mineNow = now && isAncestorOf(now);
    // Focus moves that neither leave nor enter this window are ignored.
    if (!mineOld && !mineNow)
        return;
    TfrKrVuoto* from = mineOld ? KrFrameOf(old) : nullptr;
    TfrKrVuoto* to = mineNow ? KrFrameOf(now) : nullptr;
    // A move within one frame changes nothing.
    if (from == to)
        return;
    // The tab order manager itself is never remembered as the control to return to.
    if (from && old != from->TabOrderManager())
        from->SetRememberedControl(old);
    // Covers focus arriving before the first show has built the list.
    if (m_frames.isEmpty())
        RebuildFrames();
    // Only the frame holding the focus keeps its shortcuts.
    for (TfrKrVuoto* f : std::as_const(m_frames))
        if (f != to && f->IsFocusFrame())
            f->FrameLeft();
    if (to)
        to->FrameEntered();
}

TfmKrChildBase::TfmKrChildBase(QWidget* owner)
    : TfmKrChildGen(owner), orChild(new QWidget(this)), ilChild(new widgets::ImageList(QSize(16, 16), this)) {
    orChild->setObjectName(QStringLiteral("orChild"));
    ilChild->setObjectName(QStringLiteral("ilChild"));
    auto* bar = new QHBoxLayout(orChild);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    // Index 0 places the control bar above paMain.
    m_layout->insertWidget(0, orChild);
}
