// The indexes the link, assignment and dependency managers keep beside their undo records (links
// and assignments by their two ends, the dependency graph) follow the records through undo, redo
// and a rolled-back transaction.

#include <gtest/gtest.h>

#include <memory>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "tests/model/project_root.h"

namespace {

// Builds a project kernel with three sibling tasks under a root and one work resource, then drives
// the managers through its undo manager. The tests read an index only through its effects: AddLink
// answering duplicate or done, the successor count of a task, and FindAssignment. Each test
// changes a record by undo, redo, rollback or a moved end and then asks again, so an index that
// missed the change gives the wrong answer. The setup runs in one transaction that is cleared from
// the undo history before a test starts.
class ModelIndexes : public ::testing::Test {
protected:
    ModelIndexes() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        CQPTask* root = AddProjectRoot(&Objects());
        // The loop variable is a reference to the pointer, so each new task lands in the array
        // itself.
        for (CQPTask*& task : tasks) {
            task = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
        }
        resource = GetResourceManager(&Objects())->CreateResource(kQPResourceWork, false);
        kernel->EndTransaction();
        // Without this, an extra Undo in a test could take the tasks away. It must follow
        // EndTransaction, which closes the setup step.
        undo.ClearAll();
    }
    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPLinkManager* Links() { return GetLinkManagerObject(&Objects()); }
    CQPAssignmentManager* Assignments() { return GetAssignmentManagerObject(&Objects()); }
    // All links made here differ only in their two ends, so a duplicate answer can come only from
    // the ends.
    int32_t Add(int from, int to) {
        return Links()->AddLink(tasks[from], tasks[to], kQPLinkFinishToStart, 0.0, 2, false);
    }
    // The count includes the outline edge to the root, so tests compare it with a baseline and not
    // with zero.
    size_t SuccessorCount(int task) {
        hmp::model::TaskLinkList successors;
        GetDependencyManagerObject(&Objects())->GetSuccessors(tasks[task], successors);
        return successors.size();
    }

    // Declared before the kernel, which is built with its address, so it is constructed first and
    // destroyed last.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQPTask* tasks[3] = {};
    IQPResource* resource = nullptr;
};

TEST_F(ModelIndexes, DuplicateTestFollowsUndoRedoAndRollback) {
    // Each task has its outline edge to the project's root task.
    const size_t outline = SuccessorCount(0);
    // Equal baselines let the value taken from task 0 serve for task 1 further down.
    ASSERT_EQ(SuccessorCount(1), outline);
    ASSERT_EQ(Add(0, 1), kQPLinkDone);
    EXPECT_EQ(Add(0, 1), kQPLinkDuplicate);
    // One Undo must reach the link itself, so the refused duplicate may not have recorded a step.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Links()->GetLinkCount(), 0);
    EXPECT_EQ(SuccessorCount(0), outline);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(Add(0, 1), kQPLinkDuplicate);
    EXPECT_EQ(SuccessorCount(0), outline + 1);

    // Links made and then rolled back leave no duplicate and no edge behind. The second link's
    // cycle check delivers the first one's event, so the graph has its edge before the rollback.
    kernel->BeginTransaction();
    ASSERT_EQ(Add(1, 2), kQPLinkDone);
    // With 0 to 1 redone and 1 to 2 just added, 2 to 0 would close the cycle 0, 1, 2, 0.
    ASSERT_EQ(Add(2, 0), kQPLinkRefused);
    EXPECT_EQ(SuccessorCount(1), outline + 1);
    kernel->CancelTransaction();
    EXPECT_EQ(Links()->GetLinkCount(), 1);
    EXPECT_EQ(SuccessorCount(1), outline);
    EXPECT_EQ(Add(1, 2), kQPLinkDone);
    EXPECT_EQ(SuccessorCount(1), outline + 1);
}

TEST_F(ModelIndexes, DuplicateTestFollowsAChangedEndAndItsUndo) {
    ASSERT_EQ(Add(0, 1), kQPLinkDone);
    CQPLink* link = Links()->GetLinkAt(0);
    ASSERT_EQ(Links()->SetLinkToTask(link, tasks[2]), kQPLinkDone);
    // The link now runs from 0 to 2, so that pair is taken while 0 to 1 is free again.
    EXPECT_EQ(Add(0, 2), kQPLinkDuplicate);
    ASSERT_EQ(Add(0, 1), kQPLinkDone);
    ASSERT_TRUE(undo.Undo());  // the second link
    ASSERT_TRUE(undo.Undo());  // the changed end
    EXPECT_EQ(Add(0, 1), kQPLinkDuplicate);
    EXPECT_EQ(Add(0, 2), kQPLinkDone);
}

TEST_F(ModelIndexes, AssignmentLookupFollowsUndoAndRollback) {
    IQPAssignment* first = Assignments()->AddAssignment(resource, tasks[0], 100.0);
    ASSERT_NE(first, nullptr);
    // A repeated pair gives back the existing assignment, even with other units.
    EXPECT_EQ(Assignments()->AddAssignment(resource, tasks[0], 50.0), first);
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[0]), first);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[0]), nullptr);

    kernel->BeginTransaction();
    ASSERT_NE(Assignments()->AddAssignment(resource, tasks[1], 100.0), nullptr);
    kernel->CancelTransaction();
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[1]), nullptr);
    EXPECT_EQ(Assignments()->GetAssignmentCount(), 0);

    IQPAssignment* moved = Assignments()->AddAssignment(resource, tasks[1], 100.0);
    ASSERT_NE(moved, nullptr);
    Assignments()->SetAssignmentTask(dynamic_cast<CQPAssignment*>(moved), tasks[2]);
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[1]), nullptr);
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[2]), moved);
    // Takes back only the move: the same object must be found under task 1 again and no longer
    // under task 2.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[1]), moved);
    EXPECT_EQ(Assignments()->FindAssignment(resource, tasks[2]), nullptr);
}

}  // namespace
