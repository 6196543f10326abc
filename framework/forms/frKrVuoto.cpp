/*
 * Builds the frame bases: a teal context bar at the top of a vertical layout, a 1×1 tab stop that
 * wraps Tab back to the first control of the current sheet, and actions whose shortcuts are
 * swapped in and out as the owning window calls FrameEntered and FrameLeft. TfrKrGen stacks its
 * client panel under the bar and hands its hidden menu bar to the enclosing child window;
 * TfrKrBase slots a tool bar row between the two.
 */
#include "framework/forms/frKrVuoto.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/fmKrChildGen.h"

#include "platform/widgets/imagelist.h"

#include <QAction>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>

namespace {

const QColor kTeal(0x00, 0x80, 0x80);

void paintTeal(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kTeal);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Only controls that Tab could reach count as sheet controls.
bool isFocusable(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible(); }

} // namespace

TKrTabOrderManager::TKrTabOrderManager(QWidget* sheet) : QWidget(sheet) {
    setObjectName(QStringLiteral("TabOrderManager"));
    // A focusable 1×1 widget with no painted background takes the focus without being seen.
    setFixedSize(1, 1);
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
}

QList<QWidget*> TKrTabOrderManager::SheetControls() const {
    QList<QWidget*> result;
    QWidget* sheet = Sheet();
    if (!sheet)
        return result;
    // Walks the focus chain once round from the sheet; contains() keeps a control listed only once
    // if the chain repeats it.
    QWidget* w = sheet->nextInFocusChain();
    while (w && w != sheet) {
        if (w != this && sheet->isAncestorOf(w) && isFocusable(w) && !result.contains(w))
            result.append(w);
        w = w->nextInFocusChain();
    }
    return result;
}

void TKrTabOrderManager::PlaceIn(QWidget* sheet) {
    if (sheet != parentWidget()) {
        // setParent hides a widget, so the stop is shown again after the move.
        setParent(sheet);
        show();
    }
    const QList<QWidget*> controls = SheetControls();
    // Putting the stop right after the last control makes Tab from that control land on it.
    if (!controls.isEmpty())
        QWidget::setTabOrder(controls.last(), this);
    move(0, 0);
    lower();
}

void TKrTabOrderManager::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const QList<QWidget*> controls = SheetControls();
    if (!controls.isEmpty())
        controls.first()->setFocus(Qt::TabFocusReason);
}

TfrKrVuoto::TfrKrVuoto(QWidget* parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this)), m_context(new QWidget(this)), m_caption(new QLabel(m_context)),
      m_customInfo(new QLabel(m_context)), m_tabStop(new TKrTabOrderManager(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_context->setObjectName(QStringLiteral("paContext"));
    m_caption->setObjectName(QStringLiteral("lbContext"));
    m_customInfo->setObjectName(QStringLiteral("paCustomInfo"));
    paintTeal(m_context);
    paintTeal(m_customInfo);
    auto* bar = new QHBoxLayout(m_context);
    bar->setContentsMargins(4, 2, 4, 2);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    bar->addWidget(m_caption, 1);
    bar->addWidget(m_customInfo, 0, Qt::AlignRight);
    m_customInfo->hide();
    m_customInfo->installEventFilter(this);
    m_context->hide();
    m_layout->addWidget(m_context);
}

void TfrKrVuoto::SetHint(const QString& hint) {
    m_hint = hint;
    RefreshContextBar();
}

void TfrKrVuoto::SetShowContextCaption(bool show) {
    m_showContextCaption = show;
    RefreshContextBar();
}

void TfrKrVuoto::RefreshContextBar() {
    m_caption->setText(m_hint);
    // isHidden is used rather than isVisible because the panel sits inside the bar, and isVisible
    // would read false whenever the bar is hidden.
    m_context->setVisible((!m_hint.isEmpty() && m_showContextCaption) || !m_customInfo->isHidden());
}

void TfrKrVuoto::AddFrameAction(QAction* action) {
    // m_isFocusFrame starts true, so an action added before any FrameLeft keeps its shortcuts
    // live. Otherwise they are stripped now and restored at FrameEntered.
    m_actions.append({action, action->shortcuts()});
    if (!m_isFocusFrame)
        applyShortcuts(m_actions.last(), false);
    // A shortcut the program gives the action later is the one to keep: while the frame
    // holds the focus it is live already; otherwise it waits until the frame gets it back.
    connect(action, &QAction::changed, this, [this, action] {
        // setShortcuts itself emits changed; without this guard the empty list just applied would
        // be remembered.
        if (m_applyingShortcuts)
            return;
        for (FrameAction& a : m_actions) {
            if (a.action != action)
                continue;
            if (m_isFocusFrame) {
                a.shortcuts = action->shortcuts();
            } else if (!action->shortcuts().isEmpty()) {
                a.shortcuts = action->shortcuts();
                applyShortcuts(a, false);
            }
        }
    });
}

void TfrKrVuoto::applyShortcuts(const FrameAction& a, bool active) {
    if (!a.action)
        return;
    const QList<QKeySequence> wanted = active ? a.shortcuts : QList<QKeySequence>();
    // Skipping an equal list avoids emitting changed for nothing.
    if (a.action->shortcuts() == wanted)
        return;
    m_applyingShortcuts = true;
    a.action->setShortcuts(wanted);
    m_applyingShortcuts = false;
}

QList<QAction*> TfrKrVuoto::FrameActions() const {
    QList<QAction*> list;
    for (const FrameAction& a : m_actions)
        if (a.action)
            list.append(a.action);
    return list;
}

void TfrKrVuoto::SetShortcutsActive(bool active) {
    m_isFocusFrame = active;
    for (const FrameAction& a : std::as_const(m_actions))
        applyShortcuts(a, active);
}

// A null sheet puts the stop back on the frame itself.
void TfrKrVuoto::SetCurrentTabSheet(QWidget* sheet) { m_tabStop->PlaceIn(sheet ? sheet : this); }

void TfrKrVuoto::FrameEntered() {
    SetShortcutsActive(true);
    RefreshContextBar();
}

void TfrKrVuoto::FrameLeft() {
    SetShortcutsActive(false);
    RefreshContextBar();
}

bool TfrKrVuoto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_customInfo && event->type() == QEvent::MouseButtonDblClick) {
        // Shows the tool tip text in an information box and consumes the double click.
        KrMsgDlg(m_customInfo->toolTip(), kmInformazione);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TfrKrVuoto::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The stop is placed again at each show, so controls created after construction still come
    // before it.
    m_tabStop->PlaceIn(m_tabStop->Sheet() ? m_tabStop->Sheet() : this);
    RefreshContextBar();
}

TfrKrGen::TfrKrGen(QWidget* parent) : TfrKrVuoto(parent), paMain(new QWidget(this)), mmFrame(new QMenuBar(this)) {
    paMain->setObjectName(QStringLiteral("paMain"));
    mmFrame->setObjectName(QStringLiteral("mmFrame"));
    mmFrame->hide();
    // The client panel goes under the context bar at index 0; TfrKrBase later inserts its tool bar
    // row at index 1, between the two.
    m_layout->addWidget(paMain, 1);
}

QMenuBar* TfrKrGen::FrameMenu() const { return mmFrame; }

void TfrKrGen::FrameEntered() {
    TfrKrVuoto::FrameEntered();
    // Only the nearest child window up the chain gets the menu.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* child = qobject_cast<TfmKrChildGen*>(w)) {
            child->SetFrameMenu(mmFrame);
            break;
        }
}

TfrKrBase::TfrKrBase(QWidget* parent)
    : TfrKrGen(parent), orFrame(new QWidget(this)),
      xoaCustom(new TKrToolBar(QStringLiteral("Barra degli Strumenti"), orFrame)),
      ilFrame(new widgets::ImageList(QSize(16, 16), this)) {
    orFrame->setObjectName(QStringLiteral("orFrame"));
    xoaCustom->setObjectName(QStringLiteral("xoaCustom"));
    ilFrame->setObjectName(QStringLiteral("ilFrame"));
    auto* bar = new QHBoxLayout(orFrame);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(xoaCustom);
    bar->addStretch(1);
    m_layout->insertWidget(1, orFrame);
}

TfrKrVuoto* KrFrameOf(QWidget* w) {
    // The search starts at w itself, so a frame passed in is its own result.
    for (; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<TfrKrVuoto*>(w))
            return frame;
    return nullptr;
}
