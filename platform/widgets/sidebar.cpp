/*
 * Builds a vertical bar of collapsible groups in which at most one group is open at a time. Each
 * group shows a header button over a scroll area of tool buttons. Clicking a header asks the bar
 * to make that group active; the bar opens it and closes the rest. Button icons come from the
 * bar's shared image list by the index stored on each button, and they are refreshed whenever the
 * list changes or is replaced. Groups drop out of the bar's bookkeeping when they are destroyed.
 */
#include "platform/widgets/sidebar.h"

#include "platform/widgets/imagelist.h"

#include <QAction>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace widgets {

SideBarGroup::SideBarGroup(SideBar* bar, const QString& caption)
    : QWidget(bar), m_bar(bar), m_header(new QToolButton(this)), m_scroll(new QScrollArea(this)),
      m_content(new QWidget), m_buttons(new QVBoxLayout(m_content)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setText(caption);
    m_header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFixedHeight(bar->headerHeight());
    m_header->setObjectName(QStringLiteral("header"));
    layout->addWidget(m_header);
    m_buttons->setContentsMargins(2, 6, 2, 6);
    m_buttons->setSpacing(6);
    // The trailing stretch keeps buttons packed at the top; both addButton overloads insert at
    // count() - 1, just before it.
    m_buttons->addStretch(1);
    // m_content is created without a parent; setWidget hands it to the scroll area.
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_content->setBackgroundRole(QPalette::Dark);
    m_content->setAutoFillBackground(true);
    layout->addWidget(m_scroll, 1);
    // Groups start closed; only setActiveGroup opens one.
    m_scroll->hide();
    connect(m_header, &QToolButton::clicked, this, [this] { m_bar->setActiveGroup(this); });
}

QString SideBarGroup::caption() const { return m_header->text(); }

void SideBarGroup::setCaption(const QString& caption) { m_header->setText(caption); }

QToolButton* SideBarGroup::newButton(int imageIndex) {
    auto* button = new QToolButton(m_content);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The index is kept as a property so refreshIcons can look the image up again when the list
    // changes.
    button->setProperty("imageIndex", imageIndex);
    button->setForegroundRole(QPalette::BrightText);
    return button;
}

// The button's image from the bar's list; a button that shows an action takes it from there.
void SideBarGroup::setImage(QToolButton* button, const ImageList* images) {
    // Without an image list, the button keeps a 32x32 icon size and gets an empty icon.
    button->setIconSize(images ? images->size() : QSize(32, 32));
    const QIcon icon = images ? images->icon(button->property("imageIndex").toInt()) : QIcon();
    if (QAction* action = button->defaultAction())
        action->setIcon(icon);
    else
        button->setIcon(icon);
}

QToolButton* SideBarGroup::addButton(const QString& caption, int imageIndex) {
    QToolButton* button = newButton(imageIndex);
    button->setText(caption);
    setImage(button, m_bar->images());
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

QToolButton* SideBarGroup::addButton(QAction* action, int imageIndex) {
    QToolButton* button = newButton(imageIndex);
    button->setDefaultAction(action);
    setImage(button, m_bar->images());
    // A tool button follows its action's state but not its visibility.
    button->setVisible(action->isVisible());
    connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

QList<QToolButton*> SideBarGroup::buttons() const {
    // Added buttons are direct children of m_content, so a direct-children search finds each of
    // them.
    return m_content->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

bool SideBarGroup::isOpen() const { return !m_scroll->isHidden(); }

void SideBarGroup::setOpen(bool open) {
    m_scroll->setVisible(open);
    QSizePolicy policy = sizePolicy();
    // An open group expands and takes stretch 1 in the bar's QVBoxLayout, so it gets the free
    // height; a closed group shrinks to its header.
    policy.setVerticalPolicy(open ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setSizePolicy(policy);
    auto* parentLayout = static_cast<QVBoxLayout*>(m_bar->layout());
    parentLayout->setStretchFactor(this, open ? 1 : 0);
}

void SideBarGroup::refreshIcons() {
    const ImageList* images = m_bar->images();
    for (QToolButton* b : buttons())
        setImage(b, images);
}

SideBar::SideBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    // The filler sits last; groups are inserted before it, and it absorbs spare height while no
    // group is open.
    m_filler = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_layout->addItem(m_filler);
}

SideBar::~SideBar() {
    // The groups are destroyed after this object's members; they must not reach back.
    for (SideBarGroup* g : std::as_const(m_groups))
        disconnect(g, nullptr, this, nullptr);
}

void SideBar::setImages(ImageList* images) {
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images)
        connect(images, &ImageList::changed, this, [this] {
            for (SideBarGroup* g : std::as_const(m_groups))
                g->refreshIcons();
        });
    // Icons are refreshed at once, and they become empty when the list is set to null.
    for (SideBarGroup* g : std::as_const(m_groups))
        g->refreshIcons();
}

void SideBar::setHeaderHeight(int height) {
    // Groups created later read the height through headerHeight() in their constructor.
    m_headerHeight = height;
    for (SideBarGroup* g : std::as_const(m_groups))
        g->headerButton()->setFixedHeight(height);
}

SideBarGroup* SideBar::addGroup(const QString& caption) {
    auto* group = new SideBarGroup(this, caption);
    m_groups.append(group);
    // Removing a destroyed group from m_groups keeps the refresh and activation loops off deleted
    // objects.
    connect(group, &QObject::destroyed, this, [this, group] { forget(group); });
    m_layout->insertWidget(m_layout->count() - 1, group);
    // The first group added becomes the active, open one.
    if (!m_active)
        setActiveGroup(group);
    return group;
}

QList<SideBarGroup*> SideBar::groups() const { return m_groups; }

void SideBar::setActiveGroup(SideBarGroup* group) {
    // A group not held by this bar is ignored; nullptr closes every group.
    if (group && !m_groups.contains(group))
        return;
    m_active = group;
    for (SideBarGroup* g : std::as_const(m_groups))
        g->setOpen(g == group);
    // The trailing filler takes the free height only while no group is open.
    m_filler->changeSize(0, 0, QSizePolicy::Minimum, group ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    m_layout->invalidate();
    emit activeGroupChanged(group);
}

void SideBar::forget(SideBarGroup* group) {
    // Clearing m_active lets the next addGroup open its group again.
    m_groups.removeOne(group);
    if (m_active == group)
        m_active = nullptr;
}

} // namespace widgets
