#include "core/Placement.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(StartPositionTest, WhollyOnTheWorkArea)
{
    // Centred where it fits, from the work area's own origin.
    EXPECT_EQ(StartPosition(QSize(1200, 800), QRect(0, 0, 1920, 1040)), QPoint(360, 120));
    EXPECT_EQ(StartPosition(QSize(1200, 800), QRect(1920, 30, 1920, 1050)), QPoint(2280, 155));
    EXPECT_EQ(StartPosition(QSize(980, 600), QRect(0, 0, 980, 600)), QPoint(0, 0));
    // Larger than the work area: its top-left corner, never above or left of it.
    EXPECT_EQ(StartPosition(QSize(980, 600), QRect(10, 20, 800, 500)), QPoint(10, 20));
    EXPECT_EQ(StartPosition(QSize(980, 300), QRect(0, 0, 800, 500)), QPoint(0, 100));
}

struct StartSizeCase {
    QSize workArea;
    QSize expected;
};

class StartSizeTest : public ::testing::TestWithParam<StartSizeCase> {};

TEST_P(StartSizeTest, CapsOnlyOnLargeWorkAreas)
{
    const auto& c = GetParam();
    EXPECT_EQ(AdjustedStartSize(QSize(980, 600), c.workArea), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartSizeTest, ::testing::Values(
    StartSizeCase{QSize(1920, 1040), QSize(1200, 800)},
    StartSizeCase{QSize(1024, 738), QSize(980, 600)},
    // The test is strictly greater: exactly 1200 x 800 keeps the design size.
    StartSizeCase{QSize(1200, 800), QSize(980, 600)},
    StartSizeCase{QSize(1201, 800), QSize(1200, 600)},
    StartSizeCase{QSize(1200, 801), QSize(980, 800)},
    // A work area too small for the design size does not shrink the window.
    StartSizeCase{QSize(800, 500), QSize(980, 600)}));

struct PlacementCase {
    TWindowPlacement placement;
    TBoundsRect workArea;
    TBoundsRect expected;
    int width;
    int height;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, BoundsFromWorkArea)
{
    const auto& c = GetParam();
    const TBoundsRect r = PlacementBounds(c.placement, c.workArea);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(r.Width(), c.width);
    EXPECT_EQ(r.Height(), c.height);
}

using P = TWindowPlacement;

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTest, ::testing::Values(
    PlacementCase{P::wpScreenLeft, {0, 0, 1920, 1040}, {0, 0, 960, 980}, 960, 980},
    PlacementCase{P::wpScreenRight, {0, 0, 1920, 1040}, {960, 0, 1920, 980}, 960, 980},
    PlacementCase{P::wpMidScreen, {0, 0, 1920, 1040}, {200, 20, 1720, 980}, 1520, 960},
    // A work area that does not start at the origin (taskbar on the left/top).
    PlacementCase{P::wpScreenLeft, {100, 40, 1921, 1080}, {100, 40, 1010, 1020}, 910, 980},
    PlacementCase{P::wpScreenRight, {100, 40, 1921, 1080}, {1010, 40, 1921, 1020}, 911, 980},
    // A tiny work area gives negative extents, applied as 0.
    PlacementCase{P::wpMidScreen, {0, 0, 300, 70}, {200, 20, 100, 10}, 0, 0},
    PlacementCase{P::wpScreenLeft, {0, 0, 300, 50}, {0, 0, 150, -10}, 150, 0}));

TEST(FullScreenBoundsTest, OriginWithScreenSize)
{
    const TBoundsRect r = FullScreenBounds(QSize(2560, 1440));
    EXPECT_EQ(r, (TBoundsRect{0, 0, 2560, 1440}));
    EXPECT_EQ(r.Width(), 2560);
    EXPECT_EQ(r.Height(), 1440);
}

} // namespace
} // namespace lv
