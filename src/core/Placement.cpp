/*
 * Computes window sizes and positions from plain rectangles, without touching a window. The
 * functions share no state, and callers apply the results.
 */
#include "core/Placement.h"

#include <algorithm>

namespace lv {

int TBoundsRect::Width() const
{
    return std::max(0, Right - Left);
}

int TBoundsRect::Height() const
{
    return std::max(0, Bottom - Top);
}

QSize AdjustedStartSize(const QSize& windowSize, const QSize& workArea)
{
    QSize result = windowSize;
    if (workArea.width() > MaxStartWidth)
        result.setWidth(MaxStartWidth);
    if (workArea.height() > MaxStartHeight)
        result.setHeight(MaxStartHeight);
    return result;
}

QPoint StartPosition(const QSize& windowSize, const QRect& workArea)
{
    // A 1200 wide window on a 1920 wide area starts 360 in; a negative margin becomes 0.
    const int x = workArea.x() + std::max(0, (workArea.width() - windowSize.width()) / 2);
    const int y = workArea.y() + std::max(0, (workArea.height() - windowSize.height()) / 2);
    return {x, y};
}

QPoint NextWindowPosition(const QRect& frame, const QRect& workArea, int step)
{
    const QPoint next = frame.topLeft() + QPoint(step, step);
    // Adds the width instead of using QRect::right(), which is one pixel less than the exclusive
    // edge.
    const bool fits = next.x() + frame.width() <= workArea.x() + workArea.width()
        && next.y() + frame.height() <= workArea.y() + workArea.height();
    // From the corner itself, going back there would put the new window exactly over the current
    // one.
    if (fits || frame.topLeft() == workArea.topLeft())
        return next;
    return workArea.topLeft();
}

QRect PlaceOnWorkArea(const QRect& place, const QRect& workArea)
{
    // Cutting the size first keeps the upper limit of each clamp at or above the lower one, which
    // std::clamp requires.
    const int w = std::min(place.width(), workArea.width());
    const int h = std::min(place.height(), workArea.height());
    const int x = std::clamp(place.x(), workArea.x(), workArea.x() + workArea.width() - w);
    const int y = std::clamp(place.y(), workArea.y(), workArea.y() + workArea.height() - h);
    return {x, y, w, h};
}

TBoundsRect PlacementBounds(TWindowPlacement placement, const TBoundsRect& workArea)
{
    const int l = workArea.Left;
    const int t = workArea.Top;
    const int r = workArea.Right;
    const int b = workArea.Bottom;
    // Truncating division: on an odd width the extra pixel goes to the
    // right half.
    const int mid = l + (r - l) / 2;
    switch (placement) {
    case TWindowPlacement::wpScreenLeft:
        return {l, t, mid, b};
    case TWindowPlacement::wpScreenRight:
        return {mid, t, r, b};
    case TWindowPlacement::wpMidScreen:
        // On an area narrower than 400 the right edge falls left of the left one; Width() then
        // gives 0.
        return {l + 200, t + 20, r - 200, b - 60};
    }
    return workArea;
}

TBoundsRect FullScreenBounds(const QSize& screenSize)
{
    return {0, 0, screenSize.width(), screenSize.height()};
}

} // namespace lv
