#pragma once

#include "core/OwnedObject.h"

#include <cstdint>
#include <memory>

namespace lv {

inline constexpr std::int32_t MaxListCapacity = 0x0FFFFFFF;

// Growable list of object references in one contiguous array. With
// OwnsObjects it owns what it holds: deleting a slot frees the object once no
// other slot names it, and clearing or destroying the list frees each distinct
// object exactly once. Slots may be empty; an object may stand in several.
class TObjectList : public TActionObject {
public:
    TObjectList() = default;
    ~TObjectList() override;

    // Appends obj (null and duplicates allowed) and returns its index. Returns
    // -1 without taking obj when the list is at MaxListCapacity.
    std::int32_t Add(TObject* obj);
    // Ownership-explicit form: obj is deleted when the list cannot take it.
    template <class T>
    std::int32_t Add(std::unique_ptr<T> obj)
    {
        const std::int32_t index = Add(static_cast<TObject*>(obj.get()));
        if (index >= 0)
            obj.release();
        return index;
    }

    std::int32_t IndexOf(const TObject* obj) const;
    void Delete(std::int32_t index);
    std::int32_t Remove(const TObject* obj);
    virtual void Clear();

    void SetCapacity(std::int32_t n);
    void SetCount(std::int32_t n);
    void Grow();

    std::int32_t Count() const { return FCount; }
    std::int32_t Capacity() const { return FCapacity; }
    bool OwnsObjects() const { return FOwnsObjects; }
    // The slots 0 .. Count()-1; null while the list has no array.
    TObject* const* Items() const { return FItems; }
    TObject* operator[](std::int32_t index) const { return FItems[index]; }
    TObject* const* begin() const { return FItems; }
    TObject* const* end() const { return FItems + FCount; }

private:
    void Reallocate(std::int32_t n);

    TObject** FItems = nullptr;
    std::int32_t FCount = 0;
    std::int32_t FCapacity = 0;
    bool FOwnsObjects = true;
};

// The list the system instantiates: an owning TObjectList.
class TObjectOwnerList : public TObjectList {
public:
    TObjectOwnerList() = default;
};

} // namespace lv
