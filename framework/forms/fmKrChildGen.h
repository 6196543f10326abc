#pragma once

// Bases of the MDI child windows. TfmKrChildGen: client panel, the ordered list of its
// frames, the frame keys (F11 / Shift+F11 next / previous frame, F12 frame chooser,
// Ctrl+Alt+Right / Left next / previous page of a data frame, Ctrl+F4 close) and the
// shortcuts that work only in the focused frame. TfmKrChildBase adds a control bar for tool
// bars and an image list.

#include "framework/forms/fmKrVuota.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiSubWindow;
#include <QMenuBar>
class QVBoxLayout;
class TfrKrVuoto;

namespace widgets {
class ImageList;
}

class TfmKrChildGen : public QWidget, public TfmKrVuota {
    Q_OBJECT
public:
    explicit TfmKrChildGen(QWidget* owner = nullptr);
    ~TfmKrChildGen() override;

    QWidget* paMain;

    // The frames found inside the window, by ascending Tag (ties in discovery order).
    const QList<TfrKrVuoto*>& Frames() const { return m_frames; }
    void RebuildFrames();

    // Focuses `frame` (its remembered control, else its first control); with no frame asks
    // the user to choose one of the visible frames that have a caption.
    void FocusFrame(TfrKrVuoto* frame);
    // The frame holding the focused control (nullptr when none).
    TfrKrVuoto* FocusedFrame() const;
    // Focuses the next (step 1) or previous (step -1) frame of the list, cyclically, passing
    // over the frames that cannot take the focus.
    void NextFrame(int step);
    // The control FocusFrame would focus in `frame`; nullptr when the frame cannot take the
    // focus (hidden, disabled, on a page not shown, or without a focusable control).
    QWidget* FocusTarget(TfrKrVuoto* frame) const;
    // Moves the page control of the focused data frame by `step`; false when nothing moved.
    bool MovePage(int step);

    // The sub-window holding this window in the main window's MDI area (nullptr outside it).
    QMdiSubWindow* SubWindow() const;
    // Brings the window forward (restoring it when minimised) and gives it the focus.
    void ActivateWindow();
    // Closes the window (through its sub-window); false when the window refused.
    bool CloseWindow();

    // The menu of the focused frame, merged into the main window's menu.
    QMenuBar* FrameMenu() const { return m_frameMenu; }
    void SetFrameMenu(QMenuBar* menu);

signals:
    void Activated();
    void FrameMenuChanged();

protected:
    // Hooks: Creating runs once, just before the first show; Closing when the window closes.
    virtual void Creating() {}
    virtual void Closing() {}
    // Whether the window may close now (TfmKrChildDoc asks about unsaved changes).
    virtual bool CanClose() { return true; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    QVBoxLayout* m_layout;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void addKey(const QKeySequence& key, std::function<void()> run);

    QList<TfrKrVuoto*> m_frames;
    QPointer<QMenuBar> m_frameMenu;
    bool m_created = false;
    bool m_closeAccepted = false;
};

class TfmKrChildBase : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmKrChildBase(QWidget* owner = nullptr);

    QWidget* orChild;
    widgets::ImageList* ilChild;
};
