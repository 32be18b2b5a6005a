#include "core/TabLayout.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(TabLayoutTest, TabWidthHasAFloorOf162AndNeverShrinks)
{
    // Before a tab can measure its caption it assumes 120 pixels of text.
    EXPECT_EQ(TabNeededWidth(TabDefaultTextWidth, 20), 162);
    EXPECT_EQ(TabWidthAfterLayout(120, 162), 162);
    EXPECT_EQ(TabWidthAfterLayout(162, 230), 230);
    EXPECT_EQ(TabWidthAfterLayout(230, 162), 230);
}

TEST(TabLayoutTest, ThreeTabsOf162)
{
    QList<int> lefts;
    EXPECT_EQ(LayoutTabLefts({162, 162, 162}, TabSpacing, lefts), 510);
    EXPECT_EQ(lefts, (QList<int>{6, 174, 342}));
}

// Tabs keep their widths while they fit; then the widest are cut to one
// width that fits, never below the minimum.
TEST(TabLayoutTest, TabsShareAStripTooNarrowForThem)
{
    const struct {
        const char* name;
        QList<int> widths;
        int room;
        QList<int> expected;
    } cases[] = {
        {"fits", {162, 162, 162}, 800, {162, 162, 162}},
        {"fits exactly", {162, 162, 162}, 510, {162, 162, 162}},
        {"one pixel short", {162, 162, 162}, 509, {161, 161, 161}},
        {"narrow tab keeps its width", {100, 300, 300}, 524, {100, 200, 200}},
        {"not below the minimum", QList<int>(20, 162), 900, QList<int>(20, TabMinimumWidth)},
        {"narrower than the minimum stays", {60, 300}, 100, {60, TabMinimumWidth}},
        {"no room at all", {162, 162}, 0, {TabMinimumWidth, TabMinimumWidth}},
        {"no tabs", {}, 100, {}},
    };
    for (const auto& c : cases) {
        const QList<int> fitted = FitTabWidths(c.widths, TabSpacing, c.room, TabMinimumWidth);
        EXPECT_EQ(fitted, c.expected) << c.name;
        // Whatever was cut fills the strip without running over it.
        if (fitted != c.widths && fitted.size() > 0 && fitted.back() > TabMinimumWidth) {
            QList<int> lefts;
            const int end = LayoutTabLefts(fitted, TabSpacing, lefts);
            EXPECT_LE(end, c.room) << c.name;
            EXPECT_GT(end + static_cast<int>(fitted.size()), c.room) << c.name;
        }
    }
}

TEST(TabLayoutTest, EmptyStripEndsAfterTheLeadingGap)
{
    QList<int> lefts{99};
    EXPECT_EQ(LayoutTabLefts({}, TabSpacing, lefts), 6);
    EXPECT_TRUE(lefts.isEmpty());
}

TEST(TabLayoutTest, TabsAreCentredVertically)
{
    EXPECT_EQ(TabHeight(TabBarHeight), 28);
    EXPECT_EQ(CenteredTop(TabBarHeight, 28), 4);
    EXPECT_EQ(CenteredTop(29, 20), 4);
    // Truncation toward zero, not flooring.
    EXPECT_EQ(CenteredTop(10, 13), -1);
}

const QList<TTabSpan> ThreeTabs{{6, 162}, {174, 162}, {342, 162}};

struct DropIndexCase {
    int x;
    int index;
};

class DropIndexTest : public ::testing::TestWithParam<DropIndexCase> {};

TEST_P(DropIndexTest, FirstTabWhoseMiddleLiesRight)
{
    EXPECT_EQ(DropIndexAt(ThreeTabs, GetParam().x), GetParam().index);
}

// Middles are at 87, 255 and 423.
INSTANTIATE_TEST_SUITE_P(Cases, DropIndexTest, ::testing::Values(
    DropIndexCase{0, 0}, DropIndexCase{86, 0}, DropIndexCase{87, 1},
    DropIndexCase{254, 1}, DropIndexCase{255, 2}, DropIndexCase{422, 2},
    DropIndexCase{423, 3}, DropIndexCase{2000, 3}));

TEST(TabLayoutTest, DropIndexOnEmptyStripIsZero)
{
    EXPECT_EQ(DropIndexAt({}, 50), 0);
}

struct MarkCase {
    int index;
    bool shown;
    int x;
};

class DropMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DropMarkTest, MarkSitsInTheGapBeforeTheIndex)
{
    int x = -999;
    EXPECT_EQ(DropMarkX(ThreeTabs, GetParam().index, TabSpacing, x), GetParam().shown);
    if (GetParam().shown) {
        EXPECT_EQ(x, GetParam().x);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropMarkTest, ::testing::Values(
    MarkCase{-1, false, 0}, MarkCase{0, true, 3}, MarkCase{1, true, 171},
    MarkCase{2, true, 339}, MarkCase{3, true, 507}, MarkCase{4, false, 0}));

TEST(TabLayoutTest, DropMarkOnEmptyStrip)
{
    int x = -1;
    ASSERT_TRUE(DropMarkX({}, 0, 7, x));
    EXPECT_EQ(x, 7);
    EXPECT_FALSE(DropMarkX({}, 1, 7, x));
}

struct MoveCase {
    int from;
    int to;
    int result;
};

class DropTargetTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DropTargetTest, OwnPlaceNoLongerCounts)
{
    EXPECT_EQ(DropTargetIndex(GetParam().from, GetParam().to), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropTargetTest, ::testing::Values(
    MoveCase{0, 3, 2},   // first tab behind the last
    MoveCase{0, 0, 0},   // onto its own place
    MoveCase{0, 1, 0},   // between itself and its right neighbour
    MoveCase{2, 0, 0},   // last tab to the front
    MoveCase{1, 2, 1},
    MoveCase{-1, 2, -1},
    MoveCase{1, -1, -1}));

TEST(TabLayout, ScrollToShowMovesAsLittleAsItMust)
{
    // view 100 wide on a strip 500 wide
    const struct {
        int offset, left, width, expected;
    } cases[] = {
        {0, 10, 50, 0},      // in view: stays
        {0, 90, 50, 40},     // right edge comes in
        {200, 150, 50, 150}, // left of the view: its left edge at the view's
        {0, 460, 80, 400},   // never past the end
        {300, -20, 10, 0},   // never before the start
        {0, 50, 200, 50},    // wider than the view: its left edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollToShow(c.offset, c.left, c.width, 100, 500), c.expected)
            << c.offset << " " << c.left << " " << c.width;
    EXPECT_EQ(ScrollToShow(30, 0, 50, 600, 500), 0); // it all fits
}

} // namespace
} // namespace lv
