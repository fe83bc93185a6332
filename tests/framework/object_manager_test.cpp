#include "framework/kernel/object_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;

class ObjectManagerTest : public ::testing::Test, public KernelFixture {};

TEST_F(ObjectManagerTest, ObjectIdsCountFromZeroInCreationOrder) {
    CTestItemManager* manager = RegisterItemManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetObjectID(), 0);

    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        CTestItem* item = NewItem();
        ASSERT_NE(item, nullptr);
        ids.push_back(item->GetObjectID());
        EXPECT_EQ(Objects().FindObjectById(item->GetObjectID(), false), item);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Objects().GetNextObjectID(), 4);
}

TEST_F(ObjectManagerTest, ManagerClassHasExactlyOneInstance) {
    CTestItemManager* manager = RegisterItemManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->registered_calls, 1);
    EXPECT_EQ(manager->created_calls, 1);
    EXPECT_TRUE(Objects().IsManagerClass(kItemManagerClass));

    EXPECT_FALSE(Objects().RegisterClass(kItemManagerClass, &CTestItemManager::Create));
    EXPECT_EQ(Objects().CreateObject(kItemManagerClass), manager);
    EXPECT_EQ(Objects().GetObjects().size(), 1u);
    EXPECT_EQ(manager->registered_calls, 1);

    // The manager's classes became creatable; a class nobody registered did not.
    EXPECT_NE(NewItem(), nullptr);
    EXPECT_EQ(Objects().CreateObject(0x999), nullptr);
    // A managed class cannot be registered as a manager class afterwards.
    EXPECT_FALSE(Objects().RegisterClass(kItemClass, &CTestItem::Create));
}

TEST_F(ObjectManagerTest, RegisterClassRefusesACreatorThatMakesNoManager) {
    EXPECT_FALSE(Objects().RegisterClass(kItemClass, &CTestItem::Create));
    EXPECT_TRUE(Objects().GetObjects().empty());
    EXPECT_FALSE(Objects().IsManagerClass(kItemClass));
    EXPECT_EQ(Objects().CreateObject(kItemClass), nullptr);
    EXPECT_EQ(Objects().GetManagerByClassID(kItemClass), nullptr);
}

TEST_F(ObjectManagerTest, LookupByBaseClassIdIsAnsweredAndCached) {
    CTestItemManager* manager = RegisterItemManager();
    ASSERT_NE(manager, nullptr);

    manager->kind_of_calls = 0;
    EXPECT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), manager);
    const int calls_after_first = manager->kind_of_calls;
    EXPECT_GE(calls_after_first, 1);
    EXPECT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), manager);
    EXPECT_EQ(manager->kind_of_calls, calls_after_first);  // the cache answered

    EXPECT_EQ(Objects().GetManagerByClassID(0x777), nullptr);
}

TEST_F(ObjectManagerTest, LookupByBaseClassTakesTheLowestMatchingClassId) {
    ASSERT_TRUE(Objects().RegisterClass(kOtherManagerClass,
                                        &CTestOtherManager<kOtherManagerClass>::Create));
    CTestItemManager* item_manager = RegisterItemManager();
    ASSERT_NE(item_manager, nullptr);
    // 0x101 (items) comes before 0x102 although it was registered second.
    EXPECT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), item_manager);
}

TEST_F(ObjectManagerTest, ExactRegistrationAfterALookupIsFound) {
    CTestItemManager* item_manager = RegisterItemManager();
    ASSERT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), item_manager);

    ASSERT_TRUE(
        Objects().RegisterClass(kManagerBaseClass, &CTestOtherManager<kManagerBaseClass>::Create));
    CZRManagerT<ql_ClassID>* exact = Objects().GetManagerByClassID(kManagerBaseClass);
    ASSERT_NE(exact, nullptr);
    EXPECT_NE(exact, item_manager);
    EXPECT_EQ(dynamic_cast<CZRObjectT<ql_ClassID>*>(exact)->GetClassID(), kManagerBaseClass);
}

TEST_F(ObjectManagerTest, DeletedManagerIsNoLongerAnswered) {
    ASSERT_TRUE(
        Objects().RegisterClass(kLateManagerClass, &CTestOtherManager<kLateManagerClass>::Create));
    auto* late = Objects().GetManagerByClassID(kLateManagerClass);
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), late);

    // As a rolled-back registration would: the manager object goes before the kernel.
    delete dynamic_cast<CZRObjectT<ql_ClassID>*>(late);
    EXPECT_EQ(Objects().GetManagerByClassID(kLateManagerClass), nullptr);
    EXPECT_EQ(Objects().GetManagerByClassID(kManagerBaseClass), nullptr);
    EXPECT_EQ(Objects().CreateObject(kLateManagerClass), nullptr);
    EXPECT_TRUE(Objects().GetObjects().empty());
}

// Objects leave the table by deletion or by UnregisterObject, plain objects and managers mixed:
// a manager that leaves either way is no longer answered, and plain objects leaving change no
// answer.
TEST_F(ObjectManagerTest, ManagersLeavingEitherWayAreForgottenAndPlainObjectsAreNot) {
    ASSERT_NE(RegisterItemManager(), nullptr);
    ASSERT_TRUE(
        Objects().RegisterClass(kLateManagerClass, &CTestOtherManager<kLateManagerClass>::Create));
    ASSERT_TRUE(Objects().RegisterClass(kOtherManagerClass,
                                        &CTestOtherManager<kOtherManagerClass>::Create));
    CZRManagerT<ql_ClassID>* late = Objects().GetManagerByClassID(kLateManagerClass);
    CZRManagerT<ql_ClassID>* other = Objects().GetManagerByClassID(kOtherManagerClass);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(other, nullptr);
    std::vector<CTestItem*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(NewItem());
        ASSERT_NE(items.back(), nullptr);
    }
    delete items[0];
    Objects().UnregisterObject(items[1]->GetObjectID());
    for (const ql_ClassID id : {kLateManagerClass, kOtherManagerClass, kManagerBaseClass}) {
        EXPECT_EQ(Objects().GetManagerByClassID(id), Objects().LookUpManagerByClassID(id));
    }
    EXPECT_EQ(Objects().GetManagerByClassID(kLateManagerClass), late);
    EXPECT_EQ(Objects().GetManagerByClassID(kOtherManagerClass), other);

    auto* other_object = dynamic_cast<CZRObjectT<ql_ClassID>*>(other);
    Objects().UnregisterObject(other_object->GetObjectID());
    EXPECT_EQ(Objects().GetManagerByClassID(kOtherManagerClass), nullptr);
    EXPECT_EQ(Objects().LookUpManagerByClassID(kOtherManagerClass), nullptr);
    EXPECT_EQ(Objects().GetManagerByClassID(kLateManagerClass), late);
    delete other_object;  // out of the table, so the test owns it
    delete items[1];
    delete dynamic_cast<CZRObjectT<ql_ClassID>*>(late);
    EXPECT_EQ(Objects().GetManagerByClassID(kLateManagerClass), nullptr);
    EXPECT_EQ(Objects().LookUpManagerByClassID(kLateManagerClass), nullptr);
    EXPECT_EQ(Objects().GetObjects().size(), 2u + 1u);  // two items and the item manager
}

// Random registrations, deletions of managers and lookups, many ids sharing the cache's
// slots: every cached answer is the one the registered managers give afresh.
TEST(ObjectManagerCache, CachedManagerLookupsMatchTheUncachedOnes) {
    struct ManagerClass {
        ql_ClassID id;
        CZRCreatorT<ql_ClassID> create;
    };
    const std::vector<ManagerClass> classes{
        {0x050, &CTestOtherManager<0x050>::Create}, {0x090, &CTestOtherManager<0x090>::Create},
        {0x0D0, &CTestOtherManager<0x0D0>::Create}, {0x102, &CTestOtherManager<0x102>::Create},
        {0x142, &CTestOtherManager<0x142>::Create}, {0x1C2, &CTestOtherManager<0x1C2>::Create},
        {0x001, &CTestOtherManager<0x001>::Create}, {0x101, &CTestItemManager::Create},
    };
    std::vector<ql_ClassID> asked{kManagerBaseClass, kItemClass, 0x777};
    for (const ManagerClass& c : classes) {
        asked.push_back(c.id);
    }
    std::mt19937 random(50);
    // A deleted manager's class cannot be registered again: each round starts a new kernel.
    for (int round = 0; round < 30; ++round) {
        KernelFixture kernel;
        CZRObjectManagerT<ql_ClassID>& objects = kernel.Objects();
        for (int step = 0; step < 300; ++step) {
            const unsigned what = random() % 10;
            const ManagerClass& c = classes[random() % classes.size()];
            if (what < 2) {
                objects.RegisterClass(c.id, c.create);
            } else if (what == 2) {
                // As a rolled-back registration would: the manager goes before the kernel.
                if (CZRManagerT<ql_ClassID>* manager = objects.LookUpManagerByClassID(c.id);
                    manager && random() % 4 == 0) {
                    delete dynamic_cast<CZRObjectT<ql_ClassID>*>(manager);
                }
            } else {
                const ql_ClassID id = what < 7 ? asked[random() % asked.size()]
                                               : static_cast<ql_ClassID>(random() % 0x200);
                ASSERT_EQ(objects.GetManagerByClassID(id), objects.LookUpManagerByClassID(id))
                    << "round " << round << ", step " << step << ", class 0x" << std::hex << id;
            }
        }
    }
}

// CreateObject keeps its answer per class id: a class asked about before its creator came, a
// class made single-instance after objects of it were made, and ids that share the answers'
// slots each get the answer the registrations give now.
TEST_F(ObjectManagerTest, CreateObjectFollowsRegistrationsAndSingleInstanceClasses) {
    // Nothing can make an item yet; asking keeps that answer until the creators change.
    EXPECT_EQ(Objects().CreateObject(kItemClass), nullptr);
    ASSERT_NE(RegisterItemManager(), nullptr);
    CTestItem* first = NewItem();
    ASSERT_NE(first, nullptr);

    // Many ids, most with no creator, asked between the items: they share slots with the item
    // class and with each other.
    std::vector<CTestItem*> items{first};
    for (ql_ClassID id = 0x200; id < 0x300; ++id) {
        EXPECT_EQ(Objects().CreateObject(id), nullptr) << std::hex << id;
        if (id % 16 == 0) {
            CTestItem* item = NewItem();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(std::count(items.begin(), items.end(), item), 0);
            items.push_back(item);
        }
    }
    // The manager class answers its one instance.
    EXPECT_EQ(
        Objects().CreateObject(kItemManagerClass),
        dynamic_cast<CZRObjectT<ql_ClassID>*>(Objects().GetManagerByClassID(kItemManagerClass)));

    // From now on the item class hands back its lowest-id object.
    const size_t count = Objects().GetObjects().size();
    Objects().AddSingleInstanceClass(kItemClass);
    EXPECT_EQ(NewItem(), first);
    EXPECT_EQ(NewItem(), first);
    EXPECT_EQ(Objects().GetObjects().size(), count);

    // A manager registered later makes its class creatable even after it was asked about.
    EXPECT_EQ(Objects().CreateObject(kOtherManagerClass), nullptr);
    ASSERT_TRUE(Objects().RegisterClass(kOtherManagerClass,
                                        &CTestOtherManager<kOtherManagerClass>::Create));
    EXPECT_EQ(
        Objects().CreateObject(kOtherManagerClass),
        dynamic_cast<CZRObjectT<ql_ClassID>*>(Objects().GetManagerByClassID(kOtherManagerClass)));
}

// The managers' stamp moves on exactly when a manager joins or leaves, and no two object
// managers share one.
TEST_F(ObjectManagerTest, TheManagersStampMovesOnWhenManagersJoinOrLeave) {
    KernelFixture second;
    EXPECT_NE(Objects().GetManagersStamp(), second.Objects().GetManagersStamp());

    uint64_t stamp = Objects().GetManagersStamp();
    ASSERT_NE(RegisterItemManager(), nullptr);
    EXPECT_NE(Objects().GetManagersStamp(), stamp);
    EXPECT_NE(Objects().GetManagersStamp(), second.Objects().GetManagersStamp());

    // Plain objects and lookups leave it.
    stamp = Objects().GetManagersStamp();
    CTestItem* item = NewItem();
    ASSERT_NE(item, nullptr);
    Objects().GetManagerByClassID(kManagerBaseClass);
    Objects().GetManagerByClassID(0x777);
    delete item;
    EXPECT_EQ(Objects().GetManagersStamp(), stamp);

    ASSERT_TRUE(
        Objects().RegisterClass(kLateManagerClass, &CTestOtherManager<kLateManagerClass>::Create));
    EXPECT_NE(Objects().GetManagersStamp(), stamp);
    stamp = Objects().GetManagersStamp();
    delete dynamic_cast<CZRObjectT<ql_ClassID>*>(Objects().GetManagerByClassID(kLateManagerClass));
    EXPECT_NE(Objects().GetManagersStamp(), stamp);
}

TEST_F(ObjectManagerTest, ObjectRegisteredUnderATakenIdGetsTheNextCounterValue) {
    RegisterItemManager();
    CTestItem* first = NewItem();   // id 1
    CTestItem* second = NewItem();  // id 2
    ASSERT_EQ(second->GetObjectID(), 2);

    Objects().UnregisterObject(2);
    second->ForceObjectID(first->GetObjectID());
    Objects().RegisterObject(second);
    EXPECT_EQ(second->GetObjectID(), 3);
    EXPECT_EQ(Objects().FindObjectById(1, false), first);
    EXPECT_EQ(Objects().FindObjectById(3, false), second);

    // Registering an object again under its own id changes nothing.
    Objects().RegisterObject(second);
    EXPECT_EQ(second->GetObjectID(), 3);
    EXPECT_EQ(Objects().GetObjects().size(), 3u);
}

TEST_F(ObjectManagerTest, DestructionDeletesObjectsLowestIdFirst) {
    std::vector<int32_t> destroyed;
    RegisterItemManager();
    for (int i = 0; i < 3; ++i) {
        NewItem()->destroyed = &destroyed;
    }
    // An item deleted early leaves the objects map by itself.
    auto* early = NewItem();
    early->destroyed = &destroyed;
    delete early;
    EXPECT_EQ(Objects().FindObjectById(4, false), nullptr);

    kernel.reset();
    EXPECT_EQ(destroyed, (std::vector<int32_t>{4, 1, 2, 3}));
}

TEST_F(ObjectManagerTest, FindObjectByIdTranslatesSavedIds) {
    RegisterItemManager();
    CTestItem* item = NewItem();  // id 1
    Objects().AddIDTranslation(7, item->GetObjectID());

    EXPECT_EQ(Objects().FindObjectById(7, true), item);
    EXPECT_EQ(Objects().FindObjectById(7, false), nullptr);
    EXPECT_EQ(Objects().FindObjectById(1, true), item);  // no translation: the id itself

    Objects().ClearIDTranslation();
    EXPECT_EQ(Objects().FindObjectById(7, true), nullptr);
}

TEST_F(ObjectManagerTest, FreshObjectManagerState) {
    EXPECT_EQ(Objects().GetFormatVersion(), 1);
    EXPECT_EQ(Objects().GetLoadedFormatVersion(), -1);
    EXPECT_FALSE(Objects().IsLoading());
    EXPECT_EQ(Objects().GetContext(), kernel->GetContext());
    EXPECT_EQ(kernel->GetContext()->GetObjectManager(), &Objects());
    EXPECT_EQ(kernel->GetContext()->GetKernel(), kernel.get());
}

TEST_F(ObjectManagerTest, KernelObjectsRegisterForUndoOnlyInsideATransaction) {
    RegisterItemManager();
    CTestItem* outside = NewItem();
    kernel->BeginTransaction();
    CTestItem* inside = NewItem();
    kernel->EndTransaction();

    EXPECT_EQ(outside->GetUndoManager(), nullptr);
    EXPECT_EQ(inside->GetUndoManager(), &undo);
    EXPECT_TRUE(undo.IsRegistered(inside));

    // Deleted objects are no longer valid; the kernel keeps them for undo.
    inside->MarkDeleted();
    EXPECT_FALSE(inside->IsValid());
    EXPECT_TRUE(static_cast<IZRKernelObject*>(inside)->IsDeleted());
    EXPECT_EQ(Objects().FindObjectById(inside->GetObjectID(), false), inside);

    const int32_t id = inside->GetObjectID();
    delete inside;
    EXPECT_FALSE(undo.IsRegistered(inside));
    EXPECT_EQ(Objects().FindObjectById(id, false), nullptr);
}

}  // namespace
