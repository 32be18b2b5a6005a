#include "core/ObjectList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lv;

namespace {

// Records its id in a shared journal when it dies, so tests see how often and
// in which order objects were freed.
class Probe : public TObject {
public:
    Probe(int id, std::vector<int>& journal) : id_(id), journal_(journal) {}
    ~Probe() override { journal_.push_back(id_); }

private:
    int id_;
    std::vector<int>& journal_;
};

} // namespace

TEST(TObjectOwnerList, StartsEmptyAndOwning)
{
    TObjectOwnerList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Items(), nullptr);
    EXPECT_TRUE(list.OwnsObjects());
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_FALSE(list.QueryAction(1, nullptr));
}

TEST(TObjectOwnerList, GrowthSequence)
{
    TObjectOwnerList list;
    const std::vector<int> expected{4, 12, 28, 44, 60, 76, 92, 108, 124, 140, 191, 254};
    std::vector<int> seen;
    for (int i = 0; i < 254; ++i) {
        EXPECT_EQ(list.Add(nullptr), i);
        if (seen.empty() || seen.back() != list.Capacity())
            seen.push_back(list.Capacity());
    }
    EXPECT_EQ(seen, expected);

    TObjectOwnerList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.Add(nullptr);
    EXPECT_EQ(thirteen.Capacity(), 28);
}

TEST(TObjectOwnerList, DuplicatesAreFreedOnceInOrderOfFirstAppearance)
{
    std::vector<int> journal;
    {
        TObjectOwnerList list;
        auto* a = new Probe(1, journal);
        auto* b = new Probe(2, journal);
        list.Add(a);
        list.Add(nullptr);
        list.Add(a);
        list.Add(b);
        list.Add(a);
        EXPECT_EQ(list.IndexOf(a), 0);
        EXPECT_EQ(list.IndexOf(b), 3);
        list.Clear();
        EXPECT_EQ(journal, (std::vector<int>{1, 2}));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Capacity(), 0);
        EXPECT_EQ(list.Items(), nullptr);

        // Usable again after Clear; destruction frees what is left.
        list.Add(new Probe(3, journal));
        list.Add(std::make_unique<Probe>(4, journal));
    }
    EXPECT_EQ(journal, (std::vector<int>{1, 2, 3, 4}));
}

TEST(TObjectOwnerList, DeleteFreesOnlyTheLastReference)
{
    std::vector<int> journal;
    TObjectOwnerList list;
    auto* a = new Probe(1, journal);
    list.Add(a);
    list.Add(new Probe(2, journal));
    list.Add(a);

    list.Delete(-1);
    list.Delete(list.Count());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(journal.empty());

    list.Delete(0);
    EXPECT_TRUE(journal.empty()); // still in slot 1
    EXPECT_EQ(list.IndexOf(a), 1);
    EXPECT_EQ(list.Remove(a), 1);
    EXPECT_EQ(journal, (std::vector<int>{1}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Remove(a), -1);
}

TEST(TObjectOwnerList, ShrinksBelowAQuarter)
{
    TObjectOwnerList list;
    list.SetCapacity(1000);
    list.SetCount(251);
    EXPECT_EQ(list.Capacity(), 1000);
    list.Delete(0); // 250 left: not below 1000/4
    EXPECT_EQ(list.Capacity(), 1000);
    list.Delete(0); // 249 left
    EXPECT_EQ(list.Capacity(), 500);
    EXPECT_EQ(list.Count(), 249);
}

TEST(TObjectOwnerList, StorageRequestsOutOfRangeAreIgnored)
{
    std::vector<int> journal;
    TObjectOwnerList list;
    for (int i = 0; i < 5; ++i)
        list.Add(new Probe(i, journal));
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 12);
    list.SetCapacity(MaxListCapacity + 1);
    EXPECT_EQ(list.Capacity(), 12);
    list.SetCount(300'000'000);
    list.SetCount(-1);
    EXPECT_EQ(list.Count(), 5);

    // Lowering the count frees nothing; the objects are the caller's again.
    TObject* kept[2] = {list[3], list[4]};
    list.SetCount(3);
    EXPECT_TRUE(journal.empty());
    list.SetCount(6); // new slots are empty
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(list[i], nullptr);
    list.Clear();
    EXPECT_EQ(journal, (std::vector<int>{0, 1, 2}));
    delete kept[0];
    delete kept[1];
}

TEST(TObjectOwnerList, IteratesOverUsedSlots)
{
    std::vector<int> journal;
    TObjectOwnerList list;
    list.Add(new Probe(7, journal));
    list.Add(nullptr);
    int n = 0;
    for (TObject* obj : list) {
        (void)obj;
        ++n;
    }
    EXPECT_EQ(n, 2);
}

TEST(TObjectOwnerList, ADestructorThatTouchesTheListSeesItEmpty)
{
    // An entry whose destructor removes itself from the list it is in must
    // not cause a second free while the list is being cleared.
    struct SelfRemoving : TObject {
        TObjectList* list = nullptr;
        int* freed = nullptr;
        ~SelfRemoving() override
        {
            ++*freed;
            EXPECT_EQ(list->Remove(this), -1);
        }
    };
    int freed = 0;
    auto* list = new TObjectOwnerList;
    auto* obj = new SelfRemoving;
    obj->list = list;
    obj->freed = &freed;
    list->Add(obj);
    list->Add(obj);
    delete list;
    EXPECT_EQ(freed, 1);
}

TEST(TObjectOwnerList, ManyEntriesClearInLinearTime)
{
    // The request log holds hundreds of thousands of entries; a quadratic
    // duplicate scan here would take minutes.
    int freed = 0;
    struct Counted : TObject {
        int* n;
        explicit Counted(int* c) : n(c) {}
        ~Counted() override { ++*n; }
    };
    {
        TObjectOwnerList list;
        for (int i = 0; i < 300'000; ++i)
            list.Add(std::make_unique<Counted>(&freed));
        EXPECT_EQ(list.Count(), 300'000);
    }
    EXPECT_EQ(freed, 300'000);
}

TEST(TOwnerObject, FreesOwnedObjectsLastToFirstAndDetaches)
{
    std::vector<int> journal;
    struct OwnedProbe : TOwnedObject {
        int id;
        std::vector<int>* journal;
        ~OwnedProbe() override { journal->push_back(id); }
    };
    auto* owner = new TOwnerObject;
    OwnedProbe* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = new OwnedProbe;
        items[i]->id = i;
        items[i]->journal = &journal;
        owner->AddOwnedObject(items[i]);
        EXPECT_EQ(items[i]->Owner, owner);
    }

    // An owned object that dies on its own leaves its owner's list.
    delete items[1];
    ASSERT_TRUE(owner->OwnedObjects);
    EXPECT_EQ(owner->OwnedObjects->size(), 2u);

    // Detaching keeps the object alive and clears its owner.
    DetachFromOwner(owner, items[2]);
    EXPECT_EQ(items[2]->Owner, nullptr);
    EXPECT_EQ(owner->OwnedObjects->size(), 1u);

    // The last one out drops the pointer list.
    DetachFromOwner(owner, items[0]);
    EXPECT_FALSE(owner->OwnedObjects);
    owner->AddOwnedObject(items[0]);
    owner->AddOwnedObject(items[2]);
    delete owner;
    EXPECT_EQ(journal, (std::vector<int>{1, 2, 0}));
}
