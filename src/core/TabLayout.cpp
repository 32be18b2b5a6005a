/*
 * Computes tab sizes, positions, scrolling and drop places from plain integers, without touching a
 * widget. A layout can pass its widths through FitTabWidths and then LayoutTabLefts; both count a
 * gap before, between and after the tabs, so their totals agree. For dragging, DropIndexAt yields
 * an insertion index that DropMarkX and DropTargetIndex take.
 */
#include "core/TabLayout.h"

#include <algorithm>

namespace lv {

int TabNeededWidth(int textWidth, int closeWidth)
{
    return textWidth + closeWidth + TabPadding;
}

int TabWidthAfterLayout(int currentWidth, int needed)
{
    return currentWidth < needed ? needed : currentWidth;
}

int CenteredTop(int clientHeight, int height)
{
    // C++ integer division truncates toward zero.
    return (clientHeight - height) / 2;
}

int TabHeight(int clientHeight)
{
    return clientHeight - TabBarVerticalInset;
}

int LayoutTabLefts(const QList<int>& widths, int spacing, QList<int>& lefts)
{
    lefts.clear();
    lefts.reserve(widths.size());
    // Widths 100 and 80 with spacing 6 give lefts 6 and 112 and the return value 198.
    int x = spacing;
    for (int w : widths) {
        lefts.append(x);
        x += w + spacing;
    }
    return x;
}

QList<int> FitTabWidths(const QList<int>& widths, int spacing, int room, int minimum)
{
    const qsizetype n = widths.size();
    // n tabs have n + 1 gaps. The sums use long long so that many wide tabs cannot overflow int.
    long long available = static_cast<long long>(room) - static_cast<long long>(spacing) * (n + 1);
    long long total = 0;
    for (int w : widths)
        total += w;
    if (n == 0 || total <= available)
        return widths;
    // The largest cap c with sum(min(w, c)) <= available: walk the widths
    // from the narrowest; the ones below the cap keep theirs.
    QList<int> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    long long cap = minimum;
    long long left = available;
    for (qsizetype i = 0; i < n; ++i) {
        // Splits what is left evenly among the tabs not yet settled. With 400 available and widths
        // 50, 200, 300 the share is 133, so 50 stays; then 350 / 2 = 175 is below 200 and becomes
        // the cap, giving 50, 175, 175.
        const long long share = left / (n - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    // A narrow room can make the share tiny or negative; the minimum takes over then.
    cap = std::max<long long>(cap, minimum);
    QList<int> fitted;
    fitted.reserve(n);
    for (int w : widths)
        fitted.append(static_cast<int>(std::min<long long>(w, cap)));
    return fitted;
}

int ScrollToShow(int offset, int left, int width, int viewWidth, int content)
{
    if (left + width > offset + viewWidth)
        offset = left + width - viewWidth;
    // Checked after the right edge, so for a tab wider than the view its left edge wins.
    if (left < offset)
        offset = left;
    return std::clamp(offset, 0, std::max(0, content - viewWidth));
}

int DropIndexAt(const QList<TTabSpan>& tabs, int x)
{
    for (int i = 0; i < tabs.size(); ++i) {
        // For Left 6 and Width 100 the middle is 56: x = 55 drops before this tab, x = 56 goes on
        // to the next.
        if (tabs[i].Left + tabs[i].Width / 2 > x)
            return i;
    }
    return static_cast<int>(tabs.size());
}

bool DropMarkX(const QList<TTabSpan>& tabs, int index, int spacing, int& x)
{
    const int count = static_cast<int>(tabs.size());
    if (index < 0 || index > count)
        return false;
    if (index < count)
        x = tabs[index].Left - spacing / 2;
    else if (count > 0)
        x = tabs.last().Left + tabs.last().Width + spacing / 2;
    else
        x = spacing;
    return true;
}

int DropTargetIndex(int from, int to)
{
    if (from < 0 || to < 0)
        return -1;
    // Moving from 1 to drop index 3 ends at 2. Drop indexes from and from + 1 both give from, so
    // the tab stays in place.
    return to > from ? to - 1 : to;
}

} // namespace lv
