#pragma once
// A real project kernel on its own undo manager, one project, and helpers that build tasks,
// phases, links, resources and assignments, each in its own transaction; the undo history is
// cleared before a test acts, so every undo step counted is the test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/task_info_dlg_controller.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "reports/format_manager.h"

namespace task_info_test {

// 10 March 2025 (a Monday) as an OLE date.
constexpr double k10March = 45726.0;

class TaskInfoFixture {
public:
    TaskInfoFixture() : kernel(CreateProjectKernel(&undo)) {
        auto recording = std::make_unique<hmp::platform::RecordingMessageBox>();
        box = recording.get();
        hmp::platform::SetMessageBoxService(std::move(recording));
        Begin();
        project = Projects()->AddProject();
        End();
        controller.InitData();
    }
    ~TaskInfoFixture() {
        hmp::platform::SetMessageBoxService(nullptr);
        controller.SetDialog(nullptr);
    }

    CZRObjectManagerT<ql_ClassID>* Objects() { return kernel->GetObjectManager(); }
    IQPProjectManager* Projects() {
        return dynamic_cast<IQPProjectManager*>(
            Objects()->GetManagerByClassID(kQPClassProjectManager));
    }
    IQPResourceManager* Resources() { return GetResourceManager(Objects()); }
    IQPAssignmentManager* Assignments() { return GetAssignmentManager(Objects()); }
    IQPLinkManager* Links() { return GetLinkManager(Objects()); }
    void Begin() { kernel->BeginTransaction(); }
    void End() { kernel->EndTransaction(); }

    // A task under the parent (the project's root when null) with the name.
    IQPTask* AddTask(const std::u16string& name, IQPTask* parent = nullptr) {
        Begin();
        IQPTask* task = (parent ? parent : project->GetRootTask())->AddChildTask(-1);
        task->SetName(name);
        End();
        return task;
    }
    IQPResource* AddResource(const std::u16string& name, int32_t type = kQPResourceWork) {
        Begin();
        IQPResource* resource = Resources()->CreateResource(type, false);
        resource->SetName(name);
        End();
        return resource;
    }
    IQPAssignment* Assign(IQPResource* resource, IQPTask* task, double units) {
        Begin();
        IQPAssignment* assignment = Assignments()->AddAssignment(resource, task, units);
        End();
        return assignment;
    }
    int32_t Link(IQPTask* from, IQPTask* to, int32_t type = kQPLinkFinishToStart) {
        Begin();
        const int32_t code = Links()->AddLink(from, to, type, 0.0, 2, true);
        End();
        return code;
    }
    std::vector<IQPLink*> LinksInto(IQPTask* task) {
        std::vector<IQPLink*> found;
        for (auto it = Links()->CreateIteratorBySlave(task); !it.IsDone(); it.Next()) {
            found.push_back(it.GetCurrent());
        }
        return found;
    }

    // Loads the controller with the tasks' items, the history cleared first.
    void Select(const std::vector<IQPTask*>& tasks) {
        std::vector<IQPTreeItem*> items;
        for (IQPTask* task : tasks) {
            items.push_back(task->GetTreeItem());
        }
        undo.ClearAll();
        controller.SetTasks(items, kernel.get(), &formats);
    }
    CQPTaskInfoDlgData& Data() { return *controller.GetTaskData(); }
    int32_t UndoSteps() const { return undo.GetUndoCount(); }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    IQPProject* project = nullptr;
    CQLFormatManager formats;
    CQPTaskInfoDlgController controller;
    hmp::platform::RecordingMessageBox* box = nullptr;
};

}  // namespace task_info_test
