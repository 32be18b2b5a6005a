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
    int x = spacing;
    for (int w : widths) {
        lefts.append(x);
        x += w + spacing;
    }
    return x;
}

int ScrollToShow(int offset, int left, int width, int viewWidth, int content)
{
    if (left + width > offset + viewWidth)
        offset = left + width - viewWidth;
    if (left < offset)
        offset = left;
    return std::clamp(offset, 0, std::max(0, content - viewWidth));
}

int DropIndexAt(const QList<TTabSpan>& tabs, int x)
{
    for (int i = 0; i < tabs.size(); ++i) {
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
    return to > from ? to - 1 : to;
}

} // namespace lv
