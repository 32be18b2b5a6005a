#include "core/ZoomLevels.h"

#include <gtest/gtest.h>

#include <limits>

namespace lv {
namespace {

TEST(ZoomLevels, StepsUpAndDownFromLevelsAndBetweenThem)
{
    const struct {
        double current;
        int direction;
        double expected;
    } cases[] = {
        {1.0, 1, 1.1},   {1.0, -1, 0.9},  {1.1, 1, 1.25},  {0.9, -1, 0.8},
        // What the engine hands back may be off by a little: still that level.
        {1.0999999, 1, 1.25}, {0.9000001, -1, 0.8},
        // Between levels: the nearest level in that direction.
        {1.3, 1, 1.5},   {1.3, -1, 1.25},
        // The ends stay.
        {5.0, 1, 5.0},   {0.25, -1, 0.25}, {7.0, -1, 5.0}, {0.1, 1, 0.25},
        // Direction 0 resets; a broken value resets too.
        {2.5, 0, 1.0},   {std::numeric_limits<double>::quiet_NaN(), 1, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NextZoomFactor(c.current, c.direction), c.expected) << c.current << " " << c.direction;
}

TEST(ZoomLevels, EveryStepUpComesBackDown)
{
    double factor = 0.25;
    int steps = 0;
    while (factor < 5.0 && steps < 100) {
        const double up = NextZoomFactor(factor, 1);
        EXPECT_DOUBLE_EQ(NextZoomFactor(up, -1), factor);
        factor = up;
        ++steps;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(ZoomPercent(1.25), 125);
    EXPECT_EQ(ZoomPercent(0.67), 67);
    EXPECT_EQ(ZoomPercent(1.0999999), 110);
}

} // namespace
} // namespace lv
