#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window size and placement arithmetic of the main window, kept apart from
// the widgets so the rules can be checked without a screen.

namespace lv {

// A rectangle as left, top, right and bottom edges in screen pixels (right
// and bottom exclusive, as the window bounds are given). The raw edges may
// describe a negative extent; Width() and Height() are what gets applied.
struct TBoundsRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    // Right - Left, or 0 when that is negative.
    int Width() const;
    // Bottom - Top, or 0 when that is negative.
    int Height() const;

    friend bool operator==(const TBoundsRect&, const TBoundsRect&) = default;
};

// Largest start size of the main window; a smaller work area keeps the
// design size.
constexpr int MaxStartWidth = 1200;
constexpr int MaxStartHeight = 800;

// The start-size rule: on a work area wider than MaxStartWidth the window
// gets that width, on one higher than MaxStartHeight that height; otherwise
// the current (design) size stays. The position is not part of the rule.
QSize AdjustedStartSize(const QSize& windowSize, const QSize& workArea);

// Where a new window starts: centred in the work area (given as a rectangle
// with its origin), so that a window that fits is wholly on the screen; one
// larger than the work area starts at its top-left corner, so its title bar
// and menus stay reachable.
QPoint StartPosition(const QSize& windowSize, const QRect& workArea);

enum class TWindowPlacement { wpScreenLeft, wpScreenRight, wpMidScreen };

// The bounds for the half-screen and middle commands, from the work area of
// the primary monitor. The bottom keeps 60 pixels free; the middle leaves
// 200 pixels left and right and 20 at the top.
TBoundsRect PlacementBounds(TWindowPlacement placement, const TBoundsRect& workArea);

// Full screen: the origin with the primary screen's size.
TBoundsRect FullScreenBounds(const QSize& screenSize);

} // namespace lv
