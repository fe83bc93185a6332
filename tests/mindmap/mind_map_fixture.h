/*
 * Gives each test a new kernel joined to its own undo manager and to a listener that logs events.
 * Tests grow a tree downward from a page's root with AddTopic, then go from a tree item to the
 * branch of its task or to its position, both looked up in the branch manager. Begin and End
 * bracket the changes a test makes directly on objects. Save turns the current objects into bytes
 * that can be compared or loaded into another kernel.
 */
#pragma once
// A mind-map kernel as the document import builds it, with helpers to add pages and topics and
// a listener that records the events delivered on the model side.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "mindmap/attached_object_manager.h"
#include "mindmap/branch_manager.h"
#include "mindmap/event_manager.h"
#include "mindmap/mind_map_kernel.h"
#include "mindmap/relation_manager.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"
#include "tests/support/stored_bytes.h"

namespace mindmap_test {

// The ids of the events delivered, in order.
class EventLog : public CZREventListenerT<CZREventEnum> {
public:
    // Each event adds its id, but only a position update also adds an object, so the two lists can
    // differ in length. The object pointers are borrowed and are not kept alive by the log.
    int32_t OnEvent(const Event& event) override {
        ids.push_back(event.GetEventID());
        if (const auto* moved = dynamic_cast<const CQMEventBranchPosUpdatePos*>(&event)) {
            moved_positions.push_back(moved->GetObject());
        }
        return 0;
    }
    // With ids 5, 7, 5 in the log, Count(5) gives 2 and Count(9) gives 0.
    int32_t Count(int32_t id) const {
        int32_t n = 0;
        for (int32_t seen : ids) {
            n += seen == id ? 1 : 0;
        }
        return n;
    }
    void Clear() {
        ids.clear();
        moved_positions.clear();
    }

    std::vector<int32_t> ids;
    std::vector<IQMBranchPos*> moved_positions;
};

class MindMapFixture : public ::testing::Test {
protected:
    // The listener is added in the body, when `log` has been constructed, so events sent while the
    // kernel is being created are not recorded.
    MindMapFixture() : kernel(CreateMindMapKernel(&undo)) {
        kernel->GetKernelEventManager()->AddListener(&log);
    }
    // Members are destroyed in reverse order, the log before the kernel. Removing the listener
    // first keeps the kernel from holding a pointer to a destroyed log.
    ~MindMapFixture() override { kernel->GetKernelEventManager()->RemoveListener(&log); }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQMBranchManager* Branches() { return GetBranchManager(&Objects()); }
    CQMRelationManager* Relations() { return GetRelationManager(&Objects()); }
    CQMAttachedObjectManager* Attached() { return GetAttachedObjectManager(&Objects()); }
    CQPProjectManager* Projects() {
        return dynamic_cast<CQPProjectManager*>(
            Objects().GetManagerByClassID(kQPClassProjectManager));
    }
    void Begin() { kernel->BeginTransaction(); }
    void End() { kernel->EndTransaction(); }

    CQPProject* AddPage() { return dynamic_cast<CQPProject*>(Projects()->AddProject()); }
    CQPTreeItem* Root(CQPProject* page) { return page->GetOutline()->GetRoot(); }
    // A new topic appended under the item's task, in a transaction of its own.
    CQPTreeItem* AddTopic(CQPTreeItem* parent) {
        // A null parent or a missing task gives null instead of a crash, so nested AddTopic calls
        // pass a failure outward to the final result.
        CQPTask* task = parent ? parent->GetTaskRef() : nullptr;
        auto* child = task ? dynamic_cast<CQPTask*>(task->AddChildTask(-1)) : nullptr;
        return child ? child->GetTreeItem() : nullptr;
    }
    CQMBranch* BranchOf(CQPTreeItem* item) {
        return item ? Branches()->GetBranch(item->GetTaskRef()) : nullptr;
    }
    CQMBranchPos* PosOf(CQPTreeItem* item) { return Branches()->GetPos(item); }

    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch archive(&file, false);
        EXPECT_TRUE(Objects().Serialize(archive));
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }

    // Declared before the kernel because the kernel receives its address: it is constructed
    // earlier and destroyed later.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    EventLog log;
};

using hmp_test::Bytes;
using hmp_test::StoredBytes;

}  // namespace mindmap_test
