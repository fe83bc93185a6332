#include "framework/kernel/state_undo_manager.h"

#include <gtest/gtest.h>

#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;

// Counts the commits and rollbacks of the outermost groups.
class CCountingUndoManager : public CZRStateUndoManager {
public:
    void CommitStateChanges() override {
        ++commits;
        CZRStateUndoManager::CommitStateChanges();
    }
    void RollBackStateChanges() override {
        ++rollbacks;
        CZRStateUndoManager::RollBackStateChanges();
    }
    int commits = 0;
    int rollbacks = 0;
};

TEST(StateUndoManager, ObjectsRegisterOnlyWhileAGroupIsOpen) {
    CCountingUndoManager undo;
    CTestItem outside(nullptr);
    undo.RegisterStateObject(&outside);
    EXPECT_FALSE(undo.IsRegistered(&outside));
    EXPECT_EQ(outside.GetUndoManager(), nullptr);

    undo.BeginGroup();
    CTestItem inside(nullptr);
    undo.RegisterStateObject(&inside);
    undo.RegisterStateObject(&inside);
    EXPECT_EQ(undo.GetRegisteredObjects().size(), 1u);
    EXPECT_EQ(inside.GetUndoManager(), &undo);
    undo.EndGroup();

    undo.UnregisterStateObject(&inside);
    EXPECT_FALSE(undo.IsRegistered(&inside));
    EXPECT_EQ(inside.GetUndoManager(), nullptr);
    undo.UnregisterStateObject(&inside);  // not registered: nothing
}

TEST(StateUndoManager, OutermostGroupCommitsOnceAndACancelAnywhereRollsItBack) {
    CCountingUndoManager undo;
    undo.BeginGroup();
    undo.BeginGroup();
    EXPECT_EQ(undo.GetNesting(), 2);
    EXPECT_EQ(undo.GetOpenGroupCount(), 2);
    undo.EndGroup();
    EXPECT_TRUE(undo.IsGroupOpen());
    EXPECT_EQ(undo.commits, 0);
    undo.EndGroup();
    EXPECT_FALSE(undo.IsGroupOpen());
    EXPECT_EQ(undo.commits, 1);

    undo.BeginGroup();
    undo.BeginGroup();
    undo.CancelGroup();  // inner: marks the whole group
    EXPECT_TRUE(undo.IsCancelled());
    undo.EndGroup();
    EXPECT_EQ(undo.commits, 1);
    EXPECT_EQ(undo.rollbacks, 1);
    EXPECT_FALSE(undo.IsCancelled());

    undo.BeginGroup();
    undo.CancelGroup();
    EXPECT_EQ(undo.rollbacks, 2);
    EXPECT_EQ(undo.GetNesting(), 0);
    EXPECT_FALSE(undo.IsGroupOpen());

    // Unbalanced ends change nothing.
    undo.EndGroup();
    undo.CancelGroup();
    EXPECT_EQ(undo.GetNesting(), 0);
    EXPECT_EQ(undo.GetOpenGroupCount(), 0);
    EXPECT_EQ(undo.commits + undo.rollbacks, 3);
}

TEST(StateUndoManager, DestroyingTheManagerDeletesTheObjectsStillRegistered) {
    std::vector<int32_t> destroyed;
    auto undo = std::make_unique<CZRStateUndoManager>();
    undo->BeginGroup();
    auto* registered = new CTestItem(nullptr);
    registered->destroyed = &destroyed;
    undo->RegisterStateObject(registered);
    CTestItem kept(nullptr);
    undo->EndGroup();

    undo.reset();
    EXPECT_EQ(destroyed, (std::vector<int32_t>{-1}));
}

TEST(StateUndoManager, KernelObjectsOutliveNeitherTheKernelNorTheUndoManager) {
    // Undo manager first: it deletes its objects, which leave the kernel's objects map.
    auto undo = std::make_unique<CZRStateUndoManager>();
    auto kernel = NewKernel(undo.get());
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    kernel->BeginTransaction();
    ASSERT_TRUE(
        kernel->GetObjectManager()->RegisterClass(kItemManagerClass, &CTestItemManager::Create));
    kernel->GetObjectManager()->CreateObject(kItemClass);
    kernel->EndTransaction();
    EXPECT_EQ(undo->GetRegisteredObjects().size(), 2u);

    undo.reset();
    EXPECT_TRUE(kernel->GetObjectManager()->GetObjects().empty());
    EXPECT_EQ(kernel->GetObjectManager()->GetManagerByClassID(kItemManagerClass), nullptr);
}

}  // namespace
