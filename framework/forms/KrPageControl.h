#pragma once

#include <QTabWidget>

#include <functional>

// A page control whose page changes can be vetoed: OnChanging(newIndex, allow) runs before a
// change (clicked tab or SelectPage) and may set allow to false; OnChange runs after it.
class TKrPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TKrPageControl(QWidget* parent = nullptr);

    std::function<void(int newIndex, bool& allow)> OnChanging;
    std::function<void()> OnChange;

    // Moves to `index` through the two events; false when it is the current page, out of
    // range, or vetoed.
    bool SelectPage(int index);
    // The next (step 1) or previous (step -1) visible page after the current one, cyclic;
    // -1 when there is none.
    int NeighbourPage(int step) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
