#pragma once

// Frame bases. TfrKrVuoto: a context bar (teal, hidden until there is a caption or custom
// information), a tab-order manager that keeps Tab inside the current tab sheet, the
// frame's actions whose shortcuts work only while the frame holds the focus, and the control
// that had the focus last. TfrKrGen adds a client panel, a frame menu merged into the main
// window's menu while the frame holds the focus, and an action list; TfrKrBase adds a tool
// bar "Barra degli Strumenti" and an image list.

#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QPointer>

class QAction;
class QLabel;
class QMenuBar;
class QVBoxLayout;
class TKrPageControl;
class TKrToolBar;

namespace widgets {
class ImageList;
}

class TKrTabOrderManager : public QWidget {
    Q_OBJECT
public:
    explicit TKrTabOrderManager(QWidget* sheet);
    // Puts the stop last in the tab order of `sheet` (reparenting it there).
    void PlaceIn(QWidget* sheet);
    QWidget* Sheet() const { return parentWidget(); }
    // The focusable controls of the sheet in tab order, without the stop.
    QList<QWidget*> SheetControls() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class TfrKrVuoto : public QFrame {
    Q_OBJECT
public:
    explicit TfrKrVuoto(QWidget* parent = nullptr);

    // The frame's caption in the context bar and in the frame chooser.
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    // Orders the frames of a window (ascending).
    int Tag = 0;

    bool ShowContextCaption() const { return m_showContextCaption; }
    void SetShowContextCaption(bool show);
    bool IsFocusFrame() const { return m_isFocusFrame; }

    QWidget* ContextBar() const { return m_context; }
    QLabel* ContextCaption() const { return m_caption; }
    // The custom-information panel: its tool tip is the text shown on a double click.
    QLabel* CustomInfo() const { return m_customInfo; }
    void RefreshContextBar();

    // Registers an action of the frame: its shortcut is remembered and is active only while
    // the frame holds the focus. A shortcut set on the action afterwards replaces the
    // remembered one (set while the frame does not hold the focus, it waits for it).
    void AddFrameAction(QAction* action);
    QList<QAction*> FrameActions() const;
    void SetShortcutsActive(bool active);

    QWidget* RememberedControl() const { return m_remembered; }
    void SetRememberedControl(QWidget* w) { m_remembered = w; }

    TKrTabOrderManager* TabOrderManager() const { return m_tabStop; }
    void SetCurrentTabSheet(QWidget* sheet);

    // A data frame with pages returns its page control (Ctrl+Alt+arrows move between pages).
    virtual TKrPageControl* PageControl() const { return nullptr; }
    // The frame's menu, merged into the main window's menu while the frame holds the focus.
    virtual QMenuBar* FrameMenu() const { return nullptr; }

    // Called by the owning window when the focus enters or leaves this frame.
    virtual void FrameEntered();
    virtual void FrameLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* m_layout;

private:
    QString m_hint;
    bool m_showContextCaption = true;
    bool m_isFocusFrame = true;
    QWidget* m_context;
    QLabel* m_caption;
    QLabel* m_customInfo;
    TKrTabOrderManager* m_tabStop;
    struct FrameAction {
        QPointer<QAction> action;
        QList<QKeySequence> shortcuts;
    };
    void applyShortcuts(const FrameAction& a, bool active);
    QList<FrameAction> m_actions;
    bool m_applyingShortcuts = false;
    QPointer<QWidget> m_remembered;
};

class TfrKrGen : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrKrGen(QWidget* parent = nullptr);

    QWidget* paMain;
    QMenuBar* mmFrame;

    QMenuBar* FrameMenu() const override;
    void FrameEntered() override;
};

class TfrKrBase : public TfrKrGen {
    Q_OBJECT
public:
    explicit TfrKrBase(QWidget* parent = nullptr);

    QWidget* orFrame;
    TKrToolBar* xoaCustom;
    widgets::ImageList* ilFrame;
};

// The innermost framework frame holding `w` (nullptr when none).
TfrKrVuoto* KrFrameOf(QWidget* w);
