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

// How far a new window opened from the menu starts from the current one,
// down and right, in pixels.
constexpr int NewWindowStep = 30;

// Where a new window opened from a window whose frame (title bar and borders
// included) is frame starts: the top-left corner of its frame, step pixels
// down and right of the current one, so both stay visible; back at the work
// area's top-left corner when a frame of the same size would no longer fit
// there (unless the current window stands at that corner already).
QPoint NextWindowPosition(const QRect& frame, const QRect& workArea, int step = NewWindowStep);

// A place given for a window (top-left corner, size of its inside) moved and
// cut so that it lies wholly in the work area.
QRect PlaceOnWorkArea(const QRect& place, const QRect& workArea);

enum class TWindowPlacement { wpScreenLeft, wpScreenRight, wpMidScreen };

// The bounds (the frame included) for the half-screen and middle commands,
// from the work area of the primary monitor, which leaves out the desktop's
// panels already. A half fills its half of the work area from top to bottom;
// the middle leaves 200 pixels left and right, 20 at the top and 60 at the
// bottom.
TBoundsRect PlacementBounds(TWindowPlacement placement, const TBoundsRect& workArea);

// Full screen: the origin with the primary screen's size.
TBoundsRect FullScreenBounds(const QSize& screenSize);

} // namespace lv
