/*
 * Exercises the side bar widget under one shared QApplication. Groups are opened one at a time,
 * and the open group takes the free height. Buttons take their icons by index from an ImageList
 * and pick them up when the list later grows. An action's button mirrors the action's text,
 * enabled state and visibility, and a deleted group drops out of the bar. Every test calls app()
 * first, so no widget is built before the application exists.
 */
#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the application on the first call and returns the same one afterwards. argc and argv are
// static because QApplication keeps references to them for as long as it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "widgets_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing the application down during static destruction crashes.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A square pixmap of one colour, so a test can check the colour of any pixel of an icon made from
// it.
QPixmap solid(QColor c, int side) {
    QPixmap p(side, side);
    p.fill(c);
    return p;
}

TEST(SideBar, OneGroupOpenAtATime) {
    app();
    widgets::SideBar bar;
    bar.resize(120, 400);
    auto* a = bar.addGroup(QStringLiteral("Valutazione"));
    auto* b = bar.addGroup(QStringLiteral("Verbali"));
    auto* c = bar.addGroup(QStringLiteral("Stampe"));
    bar.show();
    // The first group added becomes active and open without any click.
    EXPECT_EQ(bar.activeGroup(), a);
    EXPECT_TRUE(a->isOpen());
    EXPECT_FALSE(b->isOpen());

    QTest::mouseClick(c->headerButton(), Qt::LeftButton);
    EXPECT_EQ(bar.activeGroup(), c);
    EXPECT_FALSE(a->isOpen());
    EXPECT_TRUE(c->isOpen());
    // The open group takes the free height; the closed ones keep just their header.
    EXPECT_GT(c->height(), 300);
    EXPECT_EQ(a->height(), a->headerButton()->height());
}

TEST(SideBar, ButtonsTakeTheImageListAndFollowItsChanges) {
    app();
    widgets::ImageList images(QSize(32, 32));
    EXPECT_EQ(images.add(solid(Qt::red, 64)), 0);
    // A null pixmap is refused with -1 and takes no index, so the next image added still gets
    // index 1.
    EXPECT_EQ(images.add(QPixmap()), -1);
    // The 64-pixel red square was scaled to the list's 32 by 32 size.
    EXPECT_EQ(images.pixmap(0).size(), QSize(32, 32));

    widgets::SideBar bar;
    bar.setImages(&images);
    auto* group = bar.addGroup(QStringLiteral("G"));
    QToolButton* first = group->addButton(QStringLiteral("Intera classe"), 0);
    QToolButton* second = group->addButton(QStringLiteral("Singolo alunno"), 1);
    EXPECT_EQ(group->buttons(), (QList<QToolButton*>{first, second}));
    EXPECT_FALSE(first->icon().isNull());
    // Index 1 has no image yet, so the second button starts without an icon. Adding the blue
    // square fills index 1, and the existing button picks it up.
    EXPECT_TRUE(second->icon().isNull());
    images.add(solid(Qt::blue, 32));
    EXPECT_FALSE(second->icon().isNull());
    EXPECT_EQ(second->icon().pixmap(32).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// A button made for an action shows it as it is now: its image from the bar's list (also when
// the list changes), its text, its state and its visibility; a click triggers it once.
TEST(SideBar, AnActionsButtonFollowsTheActionAndTheImageList) {
    app();
    widgets::ImageList images(QSize(32, 32));
    widgets::SideBar bar;
    bar.setImages(&images);
    auto* group = bar.addGroup(QStringLiteral("G"));
    QAction action(QStringLiteral("Intera classe"));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
    QToolButton* button = group->addButton(&action, 0);
    bar.show();
    EXPECT_EQ(button->defaultAction(), &action);
    EXPECT_EQ(button->text(), QStringLiteral("Intera classe"));
    // The list is still empty, so image 0 does not exist yet.
    EXPECT_TRUE(button->icon().isNull());
    images.add(solid(Qt::red, 32));
    EXPECT_EQ(button->icon().pixmap(32).toImage().pixelColor(5, 5), QColor(Qt::red));

    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action.setEnabled(true);
    action.setVisible(false);
    EXPECT_TRUE(button->isHidden());
    action.setVisible(true);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    // Toggling enabled and visible must not lose the icon that came from the list.
    EXPECT_EQ(button->icon().pixmap(32).toImage().pixelColor(5, 5), QColor(Qt::red));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
}

TEST(SideBar, DeletedGroupIsForgotten) {
    app();
    widgets::SideBar bar;
    auto* a = bar.addGroup(QStringLiteral("A"));
    auto* b = bar.addGroup(QStringLiteral("B"));
    // Deleting the active group leaves the bar with no active group; b does not take over on its
    // own and opens only when it is set.
    delete a;
    EXPECT_EQ(bar.groups(), QList<widgets::SideBarGroup*>{b});
    EXPECT_EQ(bar.activeGroup(), nullptr);
    bar.setActiveGroup(b);
    EXPECT_TRUE(b->isOpen());
}

} // namespace
