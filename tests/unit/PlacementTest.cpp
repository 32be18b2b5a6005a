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
    // The halves reach the bottom of the work area: the desktop's panels are
    // outside it already, and a gap below the window would be wasted.
    PlacementCase{P::wpScreenLeft, {0, 0, 1920, 1040}, {0, 0, 960, 1040}, 960, 1040},
    PlacementCase{P::wpScreenRight, {0, 0, 1920, 1040}, {960, 0, 1920, 1040}, 960, 1040},
    PlacementCase{P::wpMidScreen, {0, 0, 1920, 1040}, {200, 20, 1720, 980}, 1520, 960},
    // A work area that does not start at the origin (taskbar on the left/top).
    PlacementCase{P::wpScreenLeft, {100, 40, 1921, 1080}, {100, 40, 1010, 1080}, 910, 1040},
    PlacementCase{P::wpScreenRight, {100, 40, 1921, 1080}, {1010, 40, 1921, 1080}, 911, 1040},
    // A tiny work area gives negative extents, applied as 0.
    PlacementCase{P::wpMidScreen, {0, 0, 300, 70}, {200, 20, 100, 10}, 0, 0},
    PlacementCase{P::wpScreenLeft, {0, 0, 300, 50}, {0, 0, 150, 50}, 150, 50}));

struct NextWindowCase {
    QRect frame;
    QRect workArea;
    QPoint expected;
};

class NextWindowTest : public ::testing::TestWithParam<NextWindowCase> {};

TEST_P(NextWindowTest, DownAndRightOrBackAtTheCorner)
{
    const auto& c = GetParam();
    EXPECT_EQ(NextWindowPosition(c.frame, c.workArea), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextWindowTest, ::testing::Values(
    NextWindowCase{QRect(360, 120, 1200, 800), QRect(0, 0, 1920, 1040), QPoint(390, 150)},
    // Exactly fitting still moves on; one pixel more goes back to the corner.
    NextWindowCase{QRect(690, 210, 1200, 800), QRect(0, 0, 1920, 1040), QPoint(720, 240)},
    NextWindowCase{QRect(691, 210, 1200, 800), QRect(0, 0, 1920, 1040), QPoint(0, 0)},
    NextWindowCase{QRect(100, 211, 1200, 800), QRect(0, 0, 1920, 1040), QPoint(0, 0)},
    // The corner of a work area beside a panel, and of a second screen.
    NextWindowCase{QRect(900, 500, 1000, 600), QRect(64, 30, 1856, 1050), QPoint(64, 30)},
    NextWindowCase{QRect(2000, 40, 800, 600), QRect(1920, 0, 1280, 1024), QPoint(2030, 70)},
    // A window as large as the work area, at its corner: it still moves, so
    // the new window does not hide the old one exactly.
    NextWindowCase{QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1040), QPoint(30, 30)}));

TEST(PlaceOnWorkAreaTest, MovedAndCutIntoTheWorkArea)
{
    const QRect area(0, 0, 1920, 1040);
    EXPECT_EQ(PlaceOnWorkArea(QRect(390, 150, 1200, 800), area), QRect(390, 150, 1200, 800));
    EXPECT_EQ(PlaceOnWorkArea(QRect(1000, 500, 1200, 800), area), QRect(720, 240, 1200, 800));
    EXPECT_EQ(PlaceOnWorkArea(QRect(-50, -20, 800, 600), area), QRect(0, 0, 800, 600));
    EXPECT_EQ(PlaceOnWorkArea(QRect(10, 10, 2500, 1500), area), QRect(0, 0, 1920, 1040));
    // A place on a screen that is gone lands on the one there is.
    EXPECT_EQ(PlaceOnWorkArea(QRect(3000, 100, 800, 600), area), QRect(1120, 100, 800, 600));
}

TEST(FullScreenBoundsTest, OriginWithScreenSize)
{
    const TBoundsRect r = FullScreenBounds(QSize(2560, 1440));
    EXPECT_EQ(r, (TBoundsRect{0, 0, 2560, 1440}));
    EXPECT_EQ(r.Width(), 2560);
    EXPECT_EQ(r.Height(), 1440);
}

} // namespace
} // namespace lv
