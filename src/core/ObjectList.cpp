#include "core/ObjectList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace lv {

TObjectList::~TObjectList()
{
    TObjectList::Clear();
}

void TObjectList::Reallocate(std::int32_t n)
{
    if (n == 0) {
        std::free(FItems);
        FItems = nullptr;
    } else {
        void* p = std::realloc(FItems, static_cast<size_t>(n) * sizeof(TObject*));
        if (!p)
            throw std::bad_alloc();
        FItems = static_cast<TObject**>(p);
    }
    FCapacity = n;
}

void TObjectList::Grow()
{
    std::int32_t delta = 4;
    if (FCapacity > 3)
        delta += 4;
    if (FCapacity > 8)
        delta += 8;
    if (FCapacity > 127)
        delta += FCapacity / 4;
    // Near the limit the last step is cut short, so the list can fill up to
    // MaxListCapacity rather than stop below it.
    SetCapacity(std::min<std::int64_t>(std::int64_t(FCapacity) + delta, MaxListCapacity));
}

void TObjectList::SetCapacity(std::int32_t n)
{
    if (n < FCount || n > MaxListCapacity || n == FCapacity)
        return;
    Reallocate(n);
}

void TObjectList::SetCount(std::int32_t n)
{
    if (n < 0 || n > MaxListCapacity)
        return;
    if (n > FCount) {
        if (n > FCapacity)
            SetCapacity(n);
        std::fill(FItems + FCount, FItems + n, nullptr);
    }
    FCount = n;
}

std::int32_t TObjectList::Add(TObject* obj)
{
    if (FCount >= FCapacity)
        Grow();
    if (FCount >= FCapacity)
        return -1;
    FItems[FCount] = obj;
    return FCount++;
}

std::int32_t TObjectList::IndexOf(const TObject* obj) const
{
    if (!FItems)
        return -1;
    for (std::int32_t i = 0; i < FCount; ++i)
        if (FItems[i] == obj)
            return i;
    return -1;
}

void TObjectList::Delete(std::int32_t index)
{
    if (index < 0 || index >= FCount)
        return;
    TObject* remembered = FOwnsObjects ? FItems[index] : nullptr;
    --FCount;
    std::memmove(FItems + index, FItems + index + 1,
                 static_cast<size_t>(FCount - index) * sizeof(TObject*));
    if (FCapacity > 256 && FCount < FCapacity / 4)
        Reallocate(FCapacity / 2);
    if (remembered && IndexOf(remembered) < 0)
        delete remembered;
}

std::int32_t TObjectList::Remove(const TObject* obj)
{
    const std::int32_t index = IndexOf(obj);
    if (index >= 0)
        Delete(index);
    return index;
}

void TObjectList::Clear()
{
    if (!FItems)
        return;
    // The array leaves the list before anything is freed, so a destructor that
    // looks at the list finds it empty and cannot free an object a second time.
    TObject** items = FItems;
    const std::int32_t count = FCount;
    FItems = nullptr;
    FCount = 0;
    FCapacity = 0;
    if (FOwnsObjects) {
        // A set instead of a scan of the later slots keeps clearing a log of
        // hundreds of thousands of entries linear.
        std::unordered_set<const TObject*> freed;
        freed.reserve(static_cast<size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            TObject* obj = items[i];
            if (obj && freed.insert(obj).second)
                delete obj;
        }
    }
    std::free(items);
}

} // namespace lv
