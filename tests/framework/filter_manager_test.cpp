/*
 * Exercises the filter manager through its public calls: ids handed out in sequence, lookup by id,
 * the walk in id order, and deletion of one filter or of all. A recording listener is attached to
 * the manager before the calls under test, and items that count their own destruction show that a
 * filter's contents really go with it. Deleting a single filter is expected to notify, while
 * creation, wholesale removal and destruction of the manager are expected to stay silent.
 */
#include "framework/services/filter_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/services/filter_item.h"

namespace {

// Holds copies of the message's values, so the checks can run after the manager's call has
// returned without keeping the message pointer.
struct Heard {
    int32_t code;
    int32_t param1;
    int32_t param2;
    bool is_filter_message;
};

// Records a filter message first and then runs the optional reaction while the notification is
// still in progress, which lets a test query the manager in the middle of a deletion.
class FilterListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        // A message of another class gives null here and is not recorded, although the reaction
        // still runs for it.
        auto* filter_message = dynamic_cast<CZRFilterNotificationMessage*>(message);
        if (filter_message != nullptr) {
            // IsKindOf asks the framework's own class records, independently of the dynamic_cast
            // above, so the test notices if the two disagree.
            heard.push_back({filter_message->GetCode(), filter_message->GetParam1(),
                             filter_message->GetParam2(),
                             message->IsKindOf(ZR_CLASS_ID(CZRFilterNotificationMessage))});
        }
        // Calling an empty std::function throws, so listeners without a reaction need this test.
        if (reaction) {
            reaction();
        }
        return false;
    }

    std::vector<Heard> heard;
    std::function<void()> reaction;
};

std::vector<int32_t> IdsInOrder(const CZRFilterManager& manager) {
    std::vector<int32_t> ids;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        ids.push_back(f->GetID());
    }
    return ids;
}

// Counts the items that are destroyed, to show that deleting a filter deletes its items.
class CountedItem : public CZRFilterItem {
public:
    // The counter is borrowed and must outlive the item. Where a test declares the manager before
    // the counter, a call to the manager deletes the items before the counter goes out of scope.
    explicit CountedItem(int* destroyed) : destroyed_(destroyed) {}
    ~CountedItem() override { ++*destroyed_; }
    bool Matches(const CZRFilterUserData*, const CZRFilterContext*) const override { return true; }

private:
    int* destroyed_;
};

TEST(FilterManager, CreateFindAndWalkInIdOrder) {
    CZRFilterManager manager;
    FilterListener listener;
    manager.AddListener(&listener);
    EXPECT_EQ(manager.GetFirstFilter(), nullptr);

    std::vector<CZRFilter*> created;
    for (int i = 0; i < 4; ++i) {
        created.push_back(manager.CreateFilter());
    }
    for (int32_t id = 0; id < 4; ++id) {
        ASSERT_NE(created[id], nullptr);
        EXPECT_EQ(created[id]->GetID(), id);
        EXPECT_EQ(manager.FindFilter(id), created[id]);
        EXPECT_EQ(created[id]->GetItemCount(), 0u);
        EXPECT_EQ(created[id]->GetName(), u"");
    }
    EXPECT_EQ(manager.FindFilter(4), nullptr);
    EXPECT_EQ(manager.FindFilter(-1), nullptr);
    EXPECT_EQ(IdsInOrder(manager), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(listener.heard.empty());  // creating announces nothing

    // Ids are not reused after a deletion; the walk skips the gap.
    manager.DeleteFilter(1);
    EXPECT_EQ(manager.CreateFilter()->GetID(), 4);
    EXPECT_EQ(IdsInOrder(manager), (std::vector<int32_t>{0, 2, 3, 4}));

    // The walk goes by id: a filter whose id is no longer registered has no successor.
    CZRFilter stranger;  // id 0, like the first filter
    // Id 0 is still registered at this point and 1 is gone, so the next id is 2. Once 0 is deleted
    // too, the same call gives null, so a loop that deletes as it walks must fetch the successor
    // first.
    EXPECT_EQ(manager.GetNextFilter(&stranger), created[2]);
    manager.DeleteFilter(0);
    EXPECT_EQ(manager.GetNextFilter(&stranger), nullptr);
    EXPECT_EQ(manager.GetNextFilter(nullptr), nullptr);
}

TEST(FilterManager, DeletingAnnouncesOnceAndDeletesTheItems) {
    CZRFilterManager manager;
    FilterListener first;
    FilterListener second;
    manager.AddListener(&first);
    manager.AddListener(&second);
    for (int i = 0; i < 5; ++i) {
        manager.CreateFilter();
    }
    int destroyed = 0;
    manager.FindFilter(3)->AddItem(std::make_unique<CountedItem>(&destroyed));
    manager.FindFilter(3)->AddItem(std::make_unique<CountedItem>(&destroyed));

    // A listener looking the filter up while it hears of the deletion finds nothing.
    bool looked_up = false;
    CZRFilter* seen_during = nullptr;
    first.reaction = [&] {
        looked_up = true;
        seen_during = manager.FindFilter(3);
    };

    manager.DeleteFilter(3);
    EXPECT_EQ(destroyed, 2);
    // seen_during starts as null, so this check is what proves that the lookup ran at all.
    EXPECT_TRUE(looked_up);
    EXPECT_EQ(seen_during, nullptr);
    ASSERT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(first.heard[0].code, 1);
    // param1 carries the id of the deleted filter.
    EXPECT_EQ(first.heard[0].param1, 3);
    EXPECT_EQ(first.heard[0].param2, 0);
    EXPECT_TRUE(first.heard[0].is_filter_message);
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(manager.FindFilter(3), nullptr);

    // Again, or an id never given: nothing happens.
    first.reaction = nullptr;
    manager.DeleteFilter(3);
    manager.DeleteFilter(42);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(IdsInOrder(manager), (std::vector<int32_t>{0, 1, 2, 4}));
}

TEST(FilterManager, RemoveAllStartsTheIdsAgainSilently) {
    CZRFilterManager manager;
    FilterListener listener;
    manager.AddListener(&listener);
    int destroyed = 0;
    for (int i = 0; i < 3; ++i) {
        manager.CreateFilter()->AddItem(std::make_unique<CountedItem>(&destroyed));
    }
    manager.RemoveAllFilters();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(manager.GetFirstFilter(), nullptr);
    EXPECT_TRUE(listener.heard.empty());
    // The next id is 0 rather than 3, so an id kept from before the removal can name a different
    // filter afterwards.
    EXPECT_EQ(manager.CreateFilter()->GetID(), 0);
}

TEST(FilterManager, DestructionDeletesEveryFilterWithoutNotification) {
    FilterListener listener;
    int destroyed = 0;
    {
        // The inner scope destroys the manager while the listener and the counter still exist to
        // be inspected.
        CZRFilterManager manager;
        manager.AddListener(&listener);
        manager.CreateFilter()->AddItem(std::make_unique<CountedItem>(&destroyed));
        manager.CreateFilter()->AddItem(std::make_unique<CountedItem>(&destroyed));
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(listener.heard.empty());
    // The manager's end must also detach it from the listener, which would otherwise keep a
    // pointer to a destroyed broadcaster.
    EXPECT_TRUE(listener.GetBroadcasters().empty());
}

TEST(FilterManager, ClassRecords) {
    CZRFilterManager manager;
    // The manager reports the broadcaster's record, so a descriptor comparison cannot tell it from
    // a plain CZRBroadcaster.
    EXPECT_EQ(manager.GetTypeDescriptor(), ZR_CLASS_ID(CZRBroadcaster));
    CZRFilterNotificationMessage message(1, 3, 0);
    EXPECT_EQ(message.GetTypeDescriptor(), ZR_CLASS_ID(CZRFilterNotificationMessage));
    EXPECT_TRUE(message.IsKindOf(ZR_CLASS_ID(CZRNotificationMessage)));
    EXPECT_STREQ(message.GetTypeDescriptor()->name, "CZRFilterNotificationMessage");
}

}  // namespace
