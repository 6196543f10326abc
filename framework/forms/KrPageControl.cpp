#include "framework/forms/KrPageControl.h"

#include <QMouseEvent>
#include <QTabBar>

TKrPageControl::TKrPageControl(QWidget* parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
}

bool TKrPageControl::SelectPage(int index) {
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
    for (int k = 1; k <= n; ++k) {
        const int i = ((currentIndex() + step * k) % n + n) % n;
        if (isTabVisible(i))
            return i;
    }
    return -1;
}

bool TKrPageControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const int index = tabBar()->tabAt(me->position().toPoint());
        if (index >= 0 && index != currentIndex()) {
            SelectPage(index);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
