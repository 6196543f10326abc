#pragma once

// The task bar of the main window: one button per open child window showing its caption;
// clicking a button brings its window forward, activating a window presses its button.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/widgets/imagelist.h"

class QToolButton;

namespace widgets {
class ImageList;
}

class TKrTaskBar : public QWidget {
    Q_OBJECT
public:
    explicit TKrTaskBar(QWidget* parent = nullptr);
    ~TKrTaskBar() override;

    widgets::ImageList* Images() const { return m_images; }
    void SetImages(widgets::ImageList* images) { m_images = images; }
    int Count() const { return static_cast<int>(m_entries.size()); }

    bool Showed() const { return m_showed; }
    void SetShowed(bool showed);
    bool ButtonAutosize() const { return m_buttonAutosize; }
    void SetButtonAutosize(bool on) {
        m_buttonAutosize = on;
        Relayout();
    }
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int h);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int w) {
        m_buttonWidth = w;
        Relayout();
    }
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int w);
    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(int s) {
        m_buttonSpacing = s;
        Relayout();
    }

    // Adds a pressed button for `form` (ignored when it has one already).
    void AddTask(QWidget* form, int imageIndex);
    void RemoveTask(QWidget* form);
    void Relayout();

    QToolButton* ButtonOf(const QWidget* form) const;
    QList<QToolButton*> Buttons() const;

    // Presses the button of `form` and releases the others.
    void PressButtonOf(const QWidget* form);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> form;
        QToolButton* button;
        QMetaObject::Connection activation;
        QMetaObject::Connection caption;
        QMetaObject::Connection gone;
    };
    void buttonClicked(QToolButton* button);
    void updateVisibility();
    void fixHeight();

    QPointer<widgets::ImageList> m_images;
    QList<Entry> m_entries;
    bool m_showed = true;
    bool m_buttonAutosize = false;
    int m_buttonHeight = 22;
    int m_buttonWidth = 150;
    int m_borderWidth = 0;
    int m_buttonSpacing = 5;
};
