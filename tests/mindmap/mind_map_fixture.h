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

namespace mindmap_test {

// The ids of the events delivered, in order.
class EventLog : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        ids.push_back(event.GetEventID());
        if (const auto* moved = dynamic_cast<const CQMEventBranchPosUpdatePos*>(&event)) {
            moved_positions.push_back(moved->GetObject());
        }
        return 0;
    }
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
    MindMapFixture() : kernel(CreateMindMapKernel(&undo)) {
        kernel->GetKernelEventManager()->AddListener(&log);
    }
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

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    EventLog log;
};

// The bytes an object's Serialize writes.
inline std::vector<uint8_t> StoredBytes(CZRObjectT<ql_ClassID>& object) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    object.Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Little-endian bytes of the values, for golden records.
class Bytes {
public:
    Bytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    Bytes& F64(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        for (int i = 0; i < 8; ++i) {
            data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    Bytes& Bool(bool v) {
        data.push_back(v ? 1 : 0);
        return *this;
    }
    // The archive's string form: the byte count, then the UTF-16 units.
    Bytes& Str(const std::u16string& text) {
        I32(static_cast<int32_t>(text.size() * 2));
        for (char16_t c : text) {
            data.push_back(static_cast<uint8_t>(c & 0xFF));
            data.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

}  // namespace mindmap_test
