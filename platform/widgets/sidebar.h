#pragma once

// An outlook-style side bar: a column of group headers; the open group shows its buttons
// (large icon above the caption) in the space between its header and the next one. One group
// is open at a time; clicking a header opens it.

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QAction;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

#include "platform/widgets/imagelist.h"

namespace widgets {

class SideBar;

class SideBarGroup : public QWidget {
    Q_OBJECT
public:
    QToolButton* headerButton() const { return m_header; }
    QString caption() const;
    void setCaption(const QString& caption);

    // Adds a button showing `caption` and the image `imageIndex` of the bar's image list.
    QToolButton* addButton(const QString& caption, int imageIndex);
    // Adds a button that shows `action` (text, tool tip, enabled state and visibility, kept in
    // step) and triggers it when clicked. The image `imageIndex` of the bar's image list
    // becomes the action's icon.
    QToolButton* addButton(QAction* action, int imageIndex);
    QList<QToolButton*> buttons() const;

    bool isOpen() const;

private:
    friend class SideBar;
    SideBarGroup(SideBar* bar, const QString& caption);
    void setOpen(bool open);
    void refreshIcons();
    QToolButton* newButton(int imageIndex);
    static void setImage(QToolButton* button, const ImageList* images);

    SideBar* m_bar;
    QToolButton* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_buttons;
};

class SideBar : public QWidget {
    Q_OBJECT
public:
    explicit SideBar(QWidget* parent = nullptr);
    ~SideBar() override;

    void setImages(ImageList* images);
    ImageList* images() const { return m_images; }

    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int height);

    // Adds a group at the end; the first group added opens.
    SideBarGroup* addGroup(const QString& caption);
    QList<SideBarGroup*> groups() const;

    SideBarGroup* activeGroup() const { return m_active; }
    void setActiveGroup(SideBarGroup* group);

signals:
    void activeGroupChanged(widgets::SideBarGroup* group);

private:
    void forget(SideBarGroup* group);

    QVBoxLayout* m_layout;
    QSpacerItem* m_filler;
    QList<SideBarGroup*> m_groups;
    SideBarGroup* m_active = nullptr; // one of m_groups: forget() clears it when the group goes
    QPointer<ImageList> m_images;
    int m_headerHeight = 22;
};

} // namespace widgets
