#pragma once
// A project kernel as a document has it (resource and assignment managers registered) holding a
// phase of two linked tasks, one with an assignment, and a listener on its task events: for the
// tests that enter tasks in other ways than one setter at a time and compare the outcome.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/model/resource_managers_setup.h"

namespace task_entry_test {

constexpr double kDay = 8.0 * 60.0;

using Seen = std::set<std::pair<int32_t, int32_t>>;

using Posted = std::vector<std::pair<int32_t, int32_t>>;

// Which task events reached a listener, about which task: as a set, and in delivery order.
class TaskEvents : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        const auto* task = dynamic_cast<const CQPEventTask*>(&event);
        const std::pair<int32_t, int32_t> key{static_cast<int32_t>(event.GetEventID()),
                                              task != nullptr && task->GetObject() != nullptr
                                                  ? task->GetObject()->GetObjectID()
                                                  : -1};
        seen.insert(key);
        posted.push_back(key);
        return 0;
    }
    Seen Take() {
        posted.clear();
        return std::exchange(seen, {});
    }
    Posted TakePosted() {
        seen.clear();
        return std::exchange(posted, {});
    }
    Seen seen;
    Posted posted;
};

// A project of a phase of two linked tasks, the second with an assignment unless told otherwise.
struct Project {
    explicit Project(bool deferred, bool assigned = true) : kernel(CreateProjectKernel(&undo)) {
        objects = kernel->GetObjectManager();
        root = AddProjectWithResourceManagers(*kernel)->GetTask();
        tasks = GetTaskManagerObject(objects);
        tasks->SetTaskSetupDeferred(deferred);
        links = GetLinkManager(objects);
        kernel->BeginTransaction();
        phase = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
        first = dynamic_cast<CQPTask*>(phase->AddChildTask(-1));
        second = dynamic_cast<CQPTask*>(phase->AddChildTask(-1));
        first->SetDuration(3 * kDay, 2);
        links->AddLink(first, second, 2, 0.0, 2, false);
        worker = GetResourceManagerObject(objects)->CreateResource(kQPResourceWork, true);
        if (assigned) {
            GetAssignmentManagerObject(objects)->AddAssignment(worker, second, 100.0);
        }
        kernel->EndTransaction();
        kernel->GetKernelEventManager()->AddListener(&events);
    }
    ~Project() { kernel->GetKernelEventManager()->RemoveListener(&events); }

    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch archive(&file, false);
        objects->Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    CQPTask* Add(CQPTask* parent) { return dynamic_cast<CQPTask*>(parent->AddChildTask(-1)); }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    CQPTaskManager* tasks = nullptr;
    IQPLinkManager* links = nullptr;
    CQPTask* root = nullptr;
    CQPTask* phase = nullptr;
    CQPTask* first = nullptr;
    CQPTask* second = nullptr;
    IQPResource* worker = nullptr;
    TaskEvents events;
};

}  // namespace task_entry_test
