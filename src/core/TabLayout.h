#pragma once

#include <QList>

// Arithmetic of the tab strip: tab sizes, where tabs sit, where a dragged tab
// would land. Kept apart from the widgets so it can be checked without a screen.

namespace lv {

// Room a tab keeps around its parts: 8 before the text, 6 after it and 8
// after the close button.
constexpr int TabPadding = 22;
// Text width assumed while a tab cannot measure its caption yet (no bar, or
// a bar that sits on nothing).
constexpr int TabDefaultTextWidth = 120;
// The tab bar's height, the gap between tabs and before the first tab, and
// what the tabs leave free above and below inside the bar.
constexpr int TabBarHeight = 36;
constexpr int TabSpacing = 6;
constexpr int TabBarVerticalInset = 8;

// One tab on the strip, in the bar's coordinates.
struct TTabSpan {
    int Left = 0;
    int Width = 0;
};

// The width a tab needs for its caption and close button.
int TabNeededWidth(int textWidth, int closeWidth);

// The tab's width after a layout: widened to needed, never narrowed.
int TabWidthAfterLayout(int currentWidth, int needed);

// Top of a child of height height centred in clientHeight (truncated toward
// zero, so a child taller than its parent gets a negative top).
int CenteredTop(int clientHeight, int height);

// Height of a tab inside a bar of clientHeight.
int TabHeight(int clientHeight);

// Lefts of tabs of the given widths laid out from the left, spacing apart and
// spacing before the first. Returns the x after the last tab and its gap.
int LayoutTabLefts(const QList<int>& widths, int spacing, QList<int>& lefts);

// The narrowest a tab gets when many share the strip: room for a few
// characters of its caption beside the close button.
constexpr int TabMinimumWidth = 84;

// The widths tabs get on a strip room wide (gaps of spacing before, between
// and after them included): their own widths while they all fit; otherwise
// the widest ones are cut to one common width, as large as lets them fit but
// never below minimum (a tab narrower than that keeps its own width). Tabs
// that do not fit at minimum stay at minimum; the strip then scrolls.
QList<int> FitTabWidths(const QList<int>& widths, int spacing, int room, int minimum);

// Width of the arrow buttons at both ends of a strip whose tabs do not fit.
constexpr int TabScrollButtonWidth = 20;

// The scroll offset that shows the span [left, left + width) of a strip
// content wide inside a view viewWidth wide, moving the current offset as
// little as possible; always within 0 .. content - view (0 when it fits).
int ScrollToShow(int offset, int left, int width, int viewWidth, int content);

// Index at which a tab dropped at x goes: the first tab whose middle lies
// right of x, or the number of tabs when there is none.
int DropIndexAt(const QList<TTabSpan>& tabs, int x);

// Where the insertion mark for index stands: before tab index, behind the
// last tab for index == tabs.size(), at spacing on an empty strip. False for
// an index outside 0..tabs.size(), where no mark shows.
bool DropMarkX(const QList<TTabSpan>& tabs, int index, int spacing, int& x);

// The new place of the tab at from when it is dropped at drop index to:
// taking the tab out first shifts places behind it one to the left. -1 when
// either index is negative (nothing moves).
int DropTargetIndex(int from, int to);

} // namespace lv
