#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lv {

// Root of the objects that owner lists hold: anything deleted through a
// TObject pointer runs its own destructor.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

class TOwnerObject;

// An object that knows its owner; it leaves the owner's list when it dies.
class TOwnedObject : public TObject {
public:
    ~TOwnedObject() override;

    TOwnerObject* Owner = nullptr;
};

// An object that frees the objects it owns (last to first) when it dies.
class TOwnerObject : public TOwnedObject {
public:
    ~TOwnerObject() override;

    // Takes ownership of obj; a TOwnedObject gets this as its Owner.
    void AddOwnedObject(TObject* obj);

    // The owned objects, created on demand; none while empty.
    std::unique_ptr<std::vector<TObject*>> OwnedObjects;

private:
    void FreeOwnedObjects();
};

// Removes obj from owner's list without freeing it; clears obj's Owner when it
// names this owner. Nothing happens without an owner.
void DetachFromOwner(TOwnerObject* owner, TObject* obj);

class TActionObject : public TOwnerObject {
public:
    // Hook for typed requests between objects; nothing answers by default.
    virtual bool QueryAction(std::uint8_t code, void* data);
};

} // namespace lv
