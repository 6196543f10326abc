#pragma once

#include <QTabWidget>

#include <functional>

class QKeyEvent;

// A page control whose page changes can be vetoed: OnChanging(newIndex, allow) runs before a
// change and may set allow to false; OnChange runs after it. Every change the user makes goes
// through SelectPage: a click on a tab, the wheel or the arrows on the tabs, and Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp anywhere in its pages (also inside an MDI area, which
// would take Ctrl+Tab for its windows).
class TKrPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TKrPageControl(QWidget* parent = nullptr);
    ~TKrPageControl() override;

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
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The page step a key asks for: 1 next, -1 previous, 0 none. The arrows count only on
    // the tabs.
    static int pageStep(const QKeyEvent* event, bool onTabs);
    // Whether `w` is in this control and in no page control inside it.
    bool isInnermostFor(const QWidget* w) const;
};
