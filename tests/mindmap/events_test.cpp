// The mind-map events: ids, kind tests, clones, and posting through the event manager.

#include <gtest/gtest.h>

#include <set>

#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

// One event with the ids it must answer to. The tests build such a case for each concrete event,
// check its kinds against a table of ids and check that a clone keeps type and data; the later
// ones post through the event manager and watch when the listeners hear of it. The case owns its
// event, so it can be moved but not copied.
struct KindCase {
    const char* name;
    std::unique_ptr<CZRKernelEventBase> event;
    int32_t id;
    std::set<int32_t> kinds;  // besides its own id
};

// The events are made with null objects, which works because building, asking the kind and cloning
// do not follow the pointer.
std::vector<KindCase> AllEvents() {
    std::vector<KindCase> cases;
    const auto add = [&](const char* name, std::unique_ptr<CZRKernelEventBase> event, int32_t id,
                         std::set<int32_t> kinds) {
        cases.push_back({name, std::move(event), id, std::move(kinds)});
    };
    add("BranchAdd", std::make_unique<CQMEventBranchAdd>(nullptr), 0x20101, {0x20100});
    add("BranchDel", std::make_unique<CQMEventBranchDel>(nullptr), 0x20102, {0x20100});
    add("BranchUpdate", std::make_unique<CQMEventBranchUpdate>(nullptr), 0x20103, {0x20100});
    // An update of one property is also a kind of the general update, so a listener asking for
    // 0x20103 gets 0x20104 as well. The plain add and delete events belong only to their group.
    add("BranchUpdateSize", std::make_unique<CQMEventBranchUpdateSize>(nullptr, 1, 2), 0x20104,
        {0x20103, 0x20100});
    add("BranchPosAdd", std::make_unique<CQMEventBranchPosAdd>(nullptr), 0x20201, {0x20200});
    add("BranchPosDel", std::make_unique<CQMEventBranchPosDel>(nullptr), 0x20202, {0x20200});
    add("BranchPosUpdate", std::make_unique<CQMEventBranchPosUpdate>(nullptr), 0x20203, {0x20200});
    add("BranchPosUpdatePos", std::make_unique<CQMEventBranchPosUpdatePos>(nullptr, 1, 2), 0x20204,
        {0x20203, 0x20200});
    add("BranchPosUpdateVisible", std::make_unique<CQMEventBranchPosUpdateVisible>(nullptr, 1),
        0x20205, {0x20203, 0x20200});
    add("BranchPosUpdateVisibleSubBranches",
        std::make_unique<CQMEventBranchPosUpdateVisibleSubBranches>(nullptr, 0), 0x20206,
        {0x20203, 0x20200});
    // Mirroring is not an update: it belongs to the group 0x20200 but must not answer to 0x20203,
    // unlike the three position events above it.
    add("BranchPosMirrorAttachedShapes",
        std::make_unique<CQMEventBranchPosMirrorAttachedShapes>(nullptr, 1, 2, 1), 0x20207,
        {0x20200});
    add("RelationAdd", std::make_unique<CQMEventRelationAdd>(nullptr), 0x20301, {0x20300});
    add("RelationDel", std::make_unique<CQMEventRelationDel>(nullptr), 0x20302, {0x20300});
    add("RelationUpdate", std::make_unique<CQMEventRelationUpdate>(nullptr), 0x20303, {0x20300});
    add("RelationUpdateBranch", std::make_unique<CQMEventRelationUpdateBranch>(nullptr, nullptr, 1),
        0x20304, {0x20303, 0x20300});
    add("RelationPosAdd", std::make_unique<CQMEventRelationPosAdd>(nullptr), 0x20401, {0x20400});
    add("RelationPosDel", std::make_unique<CQMEventRelationPosDel>(nullptr), 0x20402, {0x20400});
    // The general update 0x20403 has no event of its own in this list; it appears only as a kind
    // of the two events here, as 0x20503 does for the size of attached objects.
    add("RelationPosUpdatePos", std::make_unique<CQMEventRelationPosUpdatePos>(nullptr, 1, 2, 1),
        0x20404, {0x20403, 0x20400});
    add("RelationPosUpdateVector",
        std::make_unique<CQMEventRelationPosUpdateVector>(nullptr, 1, 2, 0), 0x20405,
        {0x20403, 0x20400});
    add("AttachedObjectAdd", std::make_unique<CQMEventAttachedObjectAdd>(nullptr), 0x20501,
        {0x20500});
    add("AttachedObjectDel", std::make_unique<CQMEventAttachedObjectDel>(nullptr), 0x20502,
        {0x20500});
    add("AttachedObjectUpdateSize",
        std::make_unique<CQMEventAttachedObjectUpdateSize>(nullptr, 1, 2), 0x20504,
        {0x20503, 0x20500});
    add("AttachedObjectPosAdd", std::make_unique<CQMEventAttachedObjectPosAdd>(nullptr), 0x20601,
        {0x20600});
    add("AttachedObjectPosDel", std::make_unique<CQMEventAttachedObjectPosDel>(nullptr), 0x20602,
        {0x20600});
    return cases;
}

// Every id of the layer, groups and abstract updates included.
const int32_t kAllIds[] = {0x20100, 0x20101, 0x20102, 0x20103, 0x20104, 0x20200, 0x20201,
                           0x20202, 0x20203, 0x20204, 0x20205, 0x20206, 0x20207, 0x20300,
                           0x20301, 0x20302, 0x20303, 0x20304, 0x20400, 0x20401, 0x20402,
                           0x20403, 0x20404, 0x20405, 0x20500, 0x20501, 0x20502, 0x20503,
                           0x20504, 0x20600, 0x20601, 0x20602, 0x10400, 0x10401};

TEST(MindMapEvents, EachEventIsKindOfItsOwnIdAndTheClassesAboveIt) {
    for (const KindCase& c : AllEvents()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event->GetEventID(), c.id);
        // Every id in the table is asked, so wrong matches are caught as well as missing ones.
        // 0x10400 and 0x10401 belong to no case and have to be refused by each event.
        for (int32_t id : kAllIds) {
            EXPECT_EQ(c.event->IsKindOf(static_cast<CZREventEnum>(id)),
                      id == c.id || c.kinds.count(id) != 0)
                << std::hex << id;
        }
        const std::unique_ptr<CZRKernelEventBase> clone = c.event->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetEventID(), c.id);
        // Dereferencing compares the actual classes. A class that inherited Clone from the one
        // above it would hand back an object of that upper class, and fail here.
        EXPECT_EQ(typeid(*clone), typeid(*c.event));
    }
}

TEST(MindMapEvents, ClonesCarryTheSameObjectAndData) {
    // A made-up address, used only for comparison and never followed. The clone has to carry the
    // same pointer, not a copy of the object.
    auto* pos = reinterpret_cast<IQMRelationPos*>(uintptr_t{0x1000});
    const CQMEventRelationPosUpdateVector event(pos, 3.5, -2.0, 1);
    const auto clone = event.Clone();
    const auto* copy = dynamic_cast<const CQMEventRelationPosUpdateVector*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetObject(), pos);
    // The two coordinates differ in size and sign, so swapped arguments would be noticed.
    EXPECT_EQ(copy->GetOldX(), 3.5);
    EXPECT_EQ(copy->GetOldY(), -2.0);
    EXPECT_EQ(copy->GetEnd(), 1);

    auto* branch = reinterpret_cast<IQMBranch*>(uintptr_t{0x2000});
    // The object is null and the previous branch is set, so a mix-up of the two pointers would
    // show.
    const CQMEventRelationUpdateBranch update(nullptr, branch, 1);
    const auto updateClone = update.Clone();
    const auto* updateCopy = dynamic_cast<const CQMEventRelationUpdateBranch*>(updateClone.get());
    EXPECT_EQ(updateCopy->GetPreviousBranch(), branch);
    EXPECT_EQ(updateCopy->GetValue(), 1);

    const CQMEventBranchPosMirrorAttachedShapes mirror(nullptr, 4, 5, 1);
    const auto mirrorClone = mirror.Clone();
    const auto* mirrorCopy =
        dynamic_cast<const CQMEventBranchPosMirrorAttachedShapes*>(mirrorClone.get());
    EXPECT_EQ(mirrorCopy->GetX(), 4.0);
    EXPECT_EQ(mirrorCopy->GetY(), 5.0);
    EXPECT_EQ(mirrorCopy->GetKind(), 1);
}

using EventManagerTest = MindMapFixture;

TEST_F(EventManagerTest, PostingQueuesUntilTheTransactionEndsAndReachesBothSides) {
    CQMEventManager* events = GetMindMapEventManager(&Objects());
    ASSERT_NE(events, nullptr);
    // A second log on the chained manager; the fixture's own log listens on the other side, and
    // both must receive the event.
    EventLog chained;
    kernel->GetChainedEventManager()->AddListener(&chained);
    Begin();
    // The posted event is returned while still queued, so its data is read here, before the
    // transaction ends.
    CQMEventBranchUpdateSize* posted = events->PostBranchUpdateSize(nullptr, 7, 8);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->GetObject(), nullptr);
    EXPECT_EQ(posted->GetOldWidth(), 7.0);
    EXPECT_TRUE(log.ids.empty());
    // Ending the transaction delivers the queue. Both logs then hold exactly one id, so the event
    // is neither lost nor passed on twice.
    End();
    // The listener is a local object and has to be removed before it goes out of scope.
    kernel->GetChainedEventManager()->RemoveListener(&chained);
    EXPECT_EQ(log.ids, (std::vector<int32_t>{0x20104}));
    EXPECT_EQ(chained.ids, (std::vector<int32_t>{0x20104}));
}

TEST_F(EventManagerTest, TheEventManagerStoresNothing) {
    // Unlike the branch manager, which writes its two maps, the event manager adds no bytes to the
    // stored form.
    EXPECT_TRUE(StoredBytes(*GetMindMapEventManager(&Objects())).empty());
}

}  // namespace
}  // namespace mindmap_test
