// The geometry of one grid direction, without a window: a heading of 30 pixels and nine
// scrollable indices of 20, each followed by a one-pixel line (the headings take 31 pixels,
// every scrollable index 21).
#include "gev/board/gridaxis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using board::GridAxis;

// Returned by value, so each case builds and scrolls its own axis and nothing carries over between
// tests. The lambda sizes the ten new indices, 30 for index 0 and 20 for the rest; the 20 given to
// the constructor is the default for indices added later without a size.
GridAxis tenWithOneHeading(int first = 1) {
    GridAxis axis(20);
    axis.setCount(10, [](int index) { return index == 0 ? 30 : 20; });
    // One heading, then the first scrollable index in view. setFirst keeps its argument at or past
    // the headings (setFirst(0) with two headings gives 2, further down), so the default 1 is the
    // lowest first this axis takes.
    axis.setFixed(1);
    axis.setFirst(first);
    return axis;
}

// --- Where an index starts --------------------------------------------------------------

struct PositionCase {
    const char* name;
    // First scrollable index in view; the heading keeps its place at 0 whatever this is.
    int first;
    // Viewport length in pixels.
    int length;
    int index;
    // Start in viewport pixels, or -1 when the index does not start strictly inside the viewport
    // or is not on the axis.
    int expected;
};

// With first 1, index k starts at 31 + (k − 1) × 21: index 4 at 94, inside 100, and index 5 at
// 115, out. With length 94, index 4 starts exactly at the end and counts as out. With first 3,
// index 3 takes the place right after the heading (31) and index 2 is scrolled away. The heading
// reports 0 even when the viewport (20) is shorter than it.
const PositionCase kPositionCases[] = {
    {"HeadingAtTheStart", 1, 100, 0, 0},
    {"FirstScrollableRightAfterTheHeading", 1, 100, 1, 31},
    {"LastOneStartingInside", 1, 100, 4, 94},
    {"StartingPastTheEnd", 1, 100, 5, -1},
    {"StartingExactlyAtTheEnd", 1, 94, 4, -1},
    {"ScrolledAway", 3, 100, 2, -1},
    {"FirstInViewFollowsTheHeading", 3, 100, 3, 31},
    {"HeadingStaysWhenScrolled", 3, 100, 0, 0},
    {"HeadingEvenInATinyViewport", 1, 20, 0, 0},
    {"ScrollableOutOfATinyViewport", 1, 20, 1, -1},
    {"BeforeTheAxis", 1, 100, -1, -1},
    {"PastTheAxis", 1, 1000, 10, -1},
};

class AxisPosition : public ::testing::TestWithParam<PositionCase> {};

// The viewport length is an argument of each call, so one axis answers for any viewport size.
TEST_P(AxisPosition, StartsWhereTheViewportShowsIt) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(tenWithOneHeading(c.first).position(c.index, c.length), c.expected);
}

// The last argument names each instance after the case's name field, so those strings must stay
// valid test-name identifiers.
INSTANTIATE_TEST_SUITE_P(GridAxis, AxisPosition, ::testing::ValuesIn(kPositionCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- The index at a coordinate ----------------------------------------------------------

struct HitCase {
    const char* name;
    int first;
    // Pixel along the axis from the viewport's start, headings included.
    int coordinate;
    // Index whose pixels or trailing line hold the coordinate, or -1.
    int expected;
};

// Each index owns its size plus the line after it. The heading covers 0 to 30, index 1 covers 31
// to 51 (its line is at 51), and index 2 starts at 52. With first 3, indices 3 to 9 take 7 × 21 =
// 147 pixels after 31, so 177 is index 9's line and 178 lies past the axis.
const HitCase kHitCases[] = {
    {"StartOfTheHeading", 1, 0, 0},
    {"LastPixelOfTheHeading", 1, 29, 0},
    {"LineAfterTheHeadingBelongsToIt", 1, 30, 0},
    {"FirstScrollable", 1, 31, 1},
    {"LineOfTheFirstScrollable", 1, 51, 1},
    {"SecondScrollable", 1, 52, 2},
    {"ScrolledFirstFollowsTheHeading", 3, 31, 3},
    {"LastPixelOfTheLastIndex", 3, 31 + 7 * 21 - 1, 9},
    {"PastTheLastIndex", 3, 31 + 7 * 21, -1},
    {"BeforeTheStart", 1, -1, -1},
};

class AxisHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(AxisHit, FindsTheIndexUnderTheCoordinate) {
    const HitCase& c = GetParam();
    // indexAt takes no viewport length: here only the end of the axis and negative coordinates
    // give -1.
    EXPECT_EQ(tenWithOneHeading(c.first).indexAt(c.coordinate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GridAxis, AxisHit, ::testing::ValuesIn(kHitCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- How far it scrolls -----------------------------------------------------------------

struct MaxFirstCase {
    const char* name;
    // Viewport length in pixels.
    int length;
    // Largest first that still fills the viewport to its end with scrollable indices.
    int expected;
};

// 31 + 3 × 21 = 94 holds exactly three scrollables, so the last three (7, 8, 9) fill it and first
// is 7. At 114 a fourth does not fit, so first is still 7; at 115 it does, giving 6. When
// everything fits, first stays right after the heading at 1. When not even index 9 fits (40 < 31 +
// 21), first is the last index, 9.
const MaxFirstCase kMaxFirstCases[] = {
    {"ThreeFitExactly", 31 + 3 * 21, 7}, {"OnePixelShortOfFour", 31 + 4 * 21 - 1, 7},
    {"FourFitExactly", 31 + 4 * 21, 6},  {"EverythingFits", 1000, 1},
    {"NotEvenTheLastFits", 40, 9},
};

class AxisMaxFirst : public ::testing::TestWithParam<MaxFirstCase> {};

TEST_P(AxisMaxFirst, KeepsTheViewportFull) {
    const MaxFirstCase& c = GetParam();
    EXPECT_EQ(tenWithOneHeading().maxFirst(c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GridAxis, AxisMaxFirst, ::testing::ValuesIn(kMaxFirstCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct ShowCase {
    const char* name;
    int first;
    // The index to bring into view.
    int index;
    int length;
    // The first index in view afterwards.
    int expected;
};

// Length 94 shows three scrollables. From first 1, index 8 lies below, so the view moves just
// enough to end on it (6, 7, 8). From first 5 (5, 6, 7 in view), index 2 lies above and becomes
// first, while 6 and 7 leave first alone. With length 40, index 5 cannot fit whole and simply
// starts the view. From first 9 with everything fitting, first falls back to maxFirst, 1.
const ShowCase kShowCases[] = {
    {"BelowTheViewEndsIt", 1, 8, 31 + 3 * 21, 6},
    {"LastIndexEndsTheView", 1, 9, 31 + 3 * 21, 7},
    {"AboveTheViewStartsIt", 5, 2, 31 + 3 * 21, 2},
    {"InViewStaysPut", 5, 6, 31 + 3 * 21, 5},
    {"LastInViewStaysPut", 5, 7, 31 + 3 * 21, 5},
    {"TooLargeToFitStartsTheView", 1, 5, 40, 5},
    {"ScrolledTooFarComesBackToFillTheView", 9, 9, 1000, 1},
};

class AxisShow : public ::testing::TestWithParam<ShowCase> {};

TEST_P(AxisShow, ScrollsAsLittleAsPossible) {
    const ShowCase& c = GetParam();
    EXPECT_EQ(tenWithOneHeading(c.first).firstShowing(c.index, c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GridAxis, AxisShow, ::testing::ValuesIn(kShowCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GridAxis, FirstIsKeptBetweenTheHeadingsAndTheLargestThatFillsTheView) {
    const GridAxis axis = tenWithOneHeading();
    const int length = 31 + 3 * 21;
    // Below the headings is raised to 1, and above maxFirst(94) = 7 is lowered to 7; anything in
    // between is kept.
    EXPECT_EQ(axis.clampFirst(0, length), 1);
    EXPECT_EQ(axis.clampFirst(4, length), 4);
    EXPECT_EQ(axis.clampFirst(9, length), 7);
}

TEST(GridAxis, DistancesAndTheHeadingsExtentCountTheLines) {
    const GridAxis axis = tenWithOneHeading();
    // Extents include the lines: the heading's 30 plus one gives 31. From index 1 to 4 is three
    // scrollables of 21, so 63, measured from the first argument's start to the second's; it is
    // negative when reversed and 0 for the same index.
    EXPECT_EQ(axis.fixedExtent(), 31);
    EXPECT_EQ(axis.distance(0, 1), 31);
    EXPECT_EQ(axis.distance(1, 4), 63);
    EXPECT_EQ(axis.distance(4, 1), -63);
    EXPECT_EQ(axis.distance(3, 3), 0);
}

// --- What is in view --------------------------------------------------------------------

TEST(GridAxis, SpansListTheHeadingsThenTheIndicesFromTheFirstInView) {
    // With first 3 the spans are the heading, then indices 3 onward from 31, each start 21 past
    // the previous.
    const GridAxis axis = tenWithOneHeading(3);
    // Each span reads as {index, start, size}: sizes are 30 and 20 without the line, which shows
    // only in the gaps between starts.
    const std::vector<GridAxis::Span> all{{0, 0, 30}, {3, 31, 20}, {4, 52, 20}, {5, 73, 20}, {6, 94, 20}};
    EXPECT_EQ(axis.spans(100), all);
    // Index 6, starting exactly at 94, is dropped as in position; a zero-length viewport lists
    // nothing, not even the heading.
    EXPECT_EQ(axis.spans(94), std::vector<GridAxis::Span>(all.begin(), all.end() - 1));
    EXPECT_EQ(axis.spans(0), std::vector<GridAxis::Span>());
}

TEST(GridAxis, EdgesAreFoundWithinTheMarginOfAnIndexInView) {
    const GridAxis axis = tenWithOneHeading(3);
    // The arguments are the coordinate, the margin in pixels around an edge, and the viewport
    // length. The heading's edge is at 30 (0 + 30), so both 30 and 33 find it.
    EXPECT_EQ(axis.edgeAt(30, 3, 100), 0);
    EXPECT_EQ(axis.edgeAt(33, 3, 100), 0);
    // 34 lies four pixels past the heading's edge, beyond the margin of 3.
    EXPECT_EQ(axis.edgeAt(34, 3, 100), -1);
    EXPECT_EQ(axis.edgeAt(48, 3, 100), 3); // 31 + 20: the edge of the first index in view
    // Index 4 starts at 52, so its edge is at 72.
    EXPECT_EQ(axis.edgeAt(72, 3, 100), 4);
    EXPECT_EQ(axis.edgeAt(136, 3, 100), -1); // index 7 starts past the viewport
}

// --- Shape ------------------------------------------------------------------------------

TEST(GridAxis, NewIndicesTakeTheirSizeAndShrinkingKeepsTheOthers) {
    GridAxis axis(24);
    // The sizer runs only for the indices this call adds: 100, 101, 102.
    axis.setCount(3, [](int index) { return 100 + index; });
    EXPECT_EQ(axis.size(2), 102);
    // Growing without a sizer gives the new indices the default, 24, and keeps the old sizes.
    axis.setCount(5);
    EXPECT_EQ(axis.size(2), 102);
    EXPECT_EQ(axis.size(3), 24);
    EXPECT_EQ(axis.size(4), 24);
    axis.setCount(2);
    // Shrinking to 2 drops index 2's size, so growing back to 3 makes it a new index at the
    // default.
    axis.setCount(3);
    EXPECT_EQ(axis.size(1), 101);
    EXPECT_EQ(axis.size(2), 24); // grown again: a new index
    EXPECT_EQ(axis.size(7), 24); // outside: the default
    // A new default reaches only indices outside the axis and later additions; index 2 keeps 24.
    axis.setDefaultSize(30);
    EXPECT_EQ(axis.size(2), 24);
    EXPECT_EQ(axis.size(7), 30);
}

TEST(GridAxis, SizesAreSetOnlyInsideAndNeverNegative) {
    GridAxis axis(24);
    axis.setCount(2);
    // setSize returns true only for an index inside [0, count). A negative size is stored as 0,
    // and an outside index changes neither the sizes nor the count.
    EXPECT_TRUE(axis.setSize(1, 40));
    EXPECT_EQ(axis.size(1), 40);
    EXPECT_TRUE(axis.setSize(0, -5));
    EXPECT_EQ(axis.size(0), 0);
    EXPECT_FALSE(axis.setSize(2, 40));
    EXPECT_FALSE(axis.setSize(-1, 40));
    EXPECT_EQ(axis.count(), 2);
}

TEST(GridAxis, HeadingsLeaveOneScrollableIndexAndTheFirstFollowsThem) {
    GridAxis axis(20);
    axis.setCount(4);
    // Nine headings on four indices are cut to three so that one scrollable index remains, and
    // first moves to it.
    axis.setFixed(9);
    EXPECT_EQ(axis.fixed(), 3);
    EXPECT_EQ(axis.first(), 3);
    // A negative heading count becomes 0.
    axis.setFixed(-1);
    EXPECT_EQ(axis.fixed(), 0);
    EXPECT_EQ(axis.first(), 3); // scrolling stays where it was
    axis.setFixed(2);
    // first is raised to the end of the headings, so 0 becomes 2.
    axis.setFirst(0);
    EXPECT_EQ(axis.first(), 2);
    // Shrinking the axis shrinks the headings too, again leaving one scrollable index. With no
    // indices there are no headings, maxFirst is 0, and nothing is found or listed.
    axis.setCount(2);
    EXPECT_EQ(axis.fixed(), 1);
    axis.setCount(0);
    EXPECT_EQ(axis.fixed(), 0);
    EXPECT_EQ(axis.maxFirst(100), 0);
    EXPECT_EQ(axis.indexAt(0), -1);
    EXPECT_TRUE(axis.spans(100).empty());
}

TEST(GridAxis, ScrollableIndicesAreKeptPastTheHeadings) {
    const GridAxis axis = tenWithOneHeading();
    // Scrollable indices run from the heading count to count − 1, so −5 becomes 1 and 20 becomes
    // 9; index 10 is past the axis and not scrollable.
    EXPECT_EQ(axis.clampScrollable(-5), 1);
    EXPECT_EQ(axis.clampScrollable(4), 4);
    EXPECT_EQ(axis.clampScrollable(20), 9);
    EXPECT_TRUE(axis.isFixed(0));
    EXPECT_FALSE(axis.isScrollable(0));
    EXPECT_TRUE(axis.isScrollable(9));
    EXPECT_FALSE(axis.isScrollable(10));
}

} // namespace
