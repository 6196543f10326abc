/*
 * Routes every user page change of a tab widget through SelectPage, which asks OnChanging for a
 * veto before switching and calls OnChange afterwards. A filter on the tab bar catches clicks and
 * the wheel. Page keys are caught by a filter on the whole application, installed while the
 * control is shown and removed when it is hidden or destroyed.
 */
#include "framework/forms/KrPageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

TKrPageControl::TKrPageControl(QWidget* parent) : QTabWidget(parent) { tabBar()->installEventFilter(this); }

TKrPageControl::~TKrPageControl() {
    // The application object may no longer exist when the control is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TKrPageControl::SelectPage(int index) {
    // This also rejects -1 from NeighbourPage when no page is visible.
    if (index < 0 || index >= count() || index == currentIndex())
        return false;
    bool allow = true;
    if (OnChanging)
        OnChanging(index, allow);
    if (!allow)
        return false;
    setCurrentIndex(index);
    if (OnChange)
        OnChange();
    return true;
}

int TKrPageControl::NeighbourPage(int step) const {
    const int n = count();
    // With no pages the loop never runs, so -1 is returned without a modulo by zero.
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps the index non-negative: with 4 pages, current 0 and step -1, it
        // gives ((-1)%4+4)%4 = 3.
        const int i = ((currentIndex() + step * k) % n + n) % n;
        if (isTabVisible(i))
            return i;
    }
    return -1;
}

int TKrPageControl::pageStep(const QKeyEvent* event, bool onTabs) {
    // The keypad modifier is ignored, so keypad PgUp and PgDn count like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if ((mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        switch (event->key()) {
        case Qt::Key_Tab: return shift ? -1 : 1;
        case Qt::Key_Backtab: return -1;
        case Qt::Key_PageDown: return shift ? 0 : 1;
        case Qt::Key_PageUp: return shift ? 0 : -1;
        default: return 0;
        }
    }
    if (!onTabs || mods != Qt::NoModifier)
        return 0;
    // The keys a tab bar with the focus moves by.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: return -1;
    case Qt::Key_Right:
    case Qt::Key_Down: return 1;
    default: return 0;
    }
}

bool TKrPageControl::isInnermostFor(const QWidget* w) const {
    // The first page control met going up decides, so a key inside a nested control belongs only
    // to that control.
    for (; w; w = w->parentWidget()) {
        if (w == this)
            return true;
        if (qobject_cast<const TKrPageControl*>(w))
            return false;
    }
    return false;
}

void TKrPageControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    // Page keys are taken before they reach the controls of the pages, and before an MDI area
    // that watches the whole application: the filter installed last runs first.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void TKrPageControl::hideEvent(QHideEvent* event) {
    // A hidden control turns no pages: it stops watching the application's events.
    qApp->removeEventFilter(this);
    QTabWidget::hideEvent(event);
}

bool TKrPageControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const int index = tabBar()->tabAt(me->position().toPoint());
            // A click on the current tab falls through. Any other click is consumed even when
            // vetoed, so the bar never switches by itself.
            if (index >= 0 && index != currentIndex()) {
                SelectPage(index);
                return true;
            }
            break;
        }
        case QEvent::Wheel: {
            // The tab bar would turn the pages by itself.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // Wheel up moves to the previous page and wheel down to the next; the event is eaten
            // either way.
            if (delta != 0)
                SelectPage(NeighbourPage(delta > 0 ? -1 : 1));
            return true;
        }
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        // Every control sees each key press in the application; only the innermost one around the
        // target acts on it.
        if (isInnermostFor(w)) {
            const int step = pageStep(key, watched == tabBar());
            if (step != 0) {
                SelectPage(NeighbourPage(step));
                // Consumed, so neither the page's control nor an MDI area sees the key.
                key->accept();
                return true;
            }
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
