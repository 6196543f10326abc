#pragma once

// What every framework form shares: the first-show placement, the help file and the help
// context. Forms mix this class into their Qt base (QMainWindow, QWidget, QDialog).

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class TfmKrVuota {
public:
    explicit TfmKrVuota(QWidget* self) : m_self(self) {}
    virtual ~TfmKrVuota() = default;
    TfmKrVuota(const TfmKrVuota&) = delete;
    TfmKrVuota& operator=(const TfmKrVuota&) = delete;

    // A bare help-file name looked for in the help folder (empty: the main window's).
    QString HelpFile;

    // Scaled forms are stretched from a 640×480 design to the screen at their first show.
    // Our forms are laid out at their real size, so this is off unless a form asks for it.
    bool Scaled = false;

    bool ShownOnce() const { return m_shownOnce; }

    void SetHelpContext(int context);
    int HelpContext() const;

protected:
    // Call from showEvent: the first time, places a scaled, sizeable, normal top-level form.
    void FirstShow();

private:
    QWidget* m_self;
    bool m_shownOnce = false;
};

// The geometry of a 640×480 design stretched to `screen`: width × screen width ÷ 640 (and
// height with 480), moved left / up when it would stick out.
QRect KrScaleForScreen(const QRect& geometry, const QSize& screen);

// The first non-zero help context from `widget` up through its parents (0 when none).
int KrHelpContextOf(const QWidget* widget);
void KrSetHelpContext(QWidget* widget, int context);
