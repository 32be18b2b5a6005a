/*
 * Ties objects to their owner through the owner's list and, for a TOwnedObject, its Owner pointer.
 * A dying TOwnedObject takes itself off the list, so its owner does not free it again; a plain
 * TObject cannot do so and must not be deleted elsewhere while listed.
 */
#include "core/OwnedObject.h"

#include <algorithm>

namespace lv {

TOwnedObject::~TOwnedObject()
{
    DetachFromOwner(Owner, this);
}

TOwnerObject::~TOwnerObject()
{
    // Runs before ~TOwnedObject, so the owned objects are gone before this one detaches from its
    // own owner.
    FreeOwnedObjects();
}

void TOwnerObject::AddOwnedObject(TObject* obj)
{
    if (!obj)
        return;
    if (!OwnedObjects)
        OwnedObjects = std::make_unique<std::vector<TObject*>>();
    // The list is not searched for obj first, so each object must be added only once.
    OwnedObjects->push_back(obj);
    if (auto* owned = dynamic_cast<TOwnedObject*>(obj))
        owned->Owner = this;
}

void TOwnerObject::FreeOwnedObjects()
{
    // Taken out first, so that objects detaching while they die find no list.
    std::unique_ptr<std::vector<TObject*>> list = std::move(OwnedObjects);
    if (!list)
        return;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        delete *it;
}

void DetachFromOwner(TOwnerObject* owner, TObject* obj)
{
    if (!owner)
        return;
    if (auto& list = owner->OwnedObjects) {
        auto it = std::find(list->begin(), list->end(), obj);
        if (it != list->end())
            list->erase(it);
        if (list->empty())
            list.reset();
    }
    if (auto* owned = dynamic_cast<TOwnedObject*>(obj); owned && owned->Owner == owner)
        owned->Owner = nullptr;
}

bool TActionObject::QueryAction(std::uint8_t, void*)
{
    return false;
}

} // namespace lv
