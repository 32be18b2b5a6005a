#include "core/ZoomLevels.h"

#include <cmath>
#include <iterator>

namespace lv {

namespace {

constexpr double Levels[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                             1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// Factors closer than this count as the same level (the engine hands back
// what it made of the value set, not always the same double).
constexpr double Tolerance = 0.005;

} // namespace

double NextZoomFactor(double Current, int Direction)
{
    if (Direction == 0 || !std::isfinite(Current))
        return 1.0;
    if (Direction > 0) {
        for (const double level : Levels)
            if (level > Current + Tolerance)
                return level;
        return Levels[std::size(Levels) - 1];
    }
    for (auto it = std::rbegin(Levels); it != std::rend(Levels); ++it)
        if (*it < Current - Tolerance)
            return *it;
    return Levels[0];
}

int ZoomPercent(double Factor)
{
    return int(std::lround(Factor * 100.0));
}

} // namespace lv
