#pragma once
// A project kernel with one project and a tree grid whose rows carry the tasks' row data, built
// by hand (no controller): for the parts of the commands that only read and set the grid's
// selection.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/task_data.h"

namespace hmp::gantt::test {

class TaskGrid {
public:
    TaskGrid()
        : kernel(CreateProjectKernel(&undo)),
          grid_kernel(std::make_unique<CZRGridKernel>(nullptr)) {
        grid_kernel->Init();
        grid = grid_kernel->GetGridControl();
        kernel->BeginTransaction();
        project = GetProjectManager(kernel->GetObjectManager())->AddProject();
        kernel->EndTransaction();
        Bracket([&] {
            for (int c = 0; c < 3; ++c) {
                grid->AddColumn(60, u"C");
            }
            grid->ShowHeaderRow(true);
        });
    }

    template <class F>
    void Bracket(F f) {
        grid_kernel->GetContext()->BeginUpdate();
        f();
        grid_kernel->GetContext()->EndUpdate();
    }

    // A task under the parent (the project's root when null) with a row under the parent's row.
    IQPTask* Add(const char16_t* name, IQPTask* parent = nullptr) {
        IQPTask* under = parent ? parent : project->GetRootTask();
        kernel->BeginTransaction();
        IQPTask* task = under->AddChildTask(-1);
        task->SetName(name);
        kernel->EndTransaction();
        CZRGridControlNode* parent_node = parent ? nodes.at(parent) : grid->GetRoot();
        Bracket([&] {
            CZRGridControlNode* node = parent_node->InsertChild(-1);
            data.push_back(std::make_unique<CQPTaskData>(nullptr, task));
            node->GetHeldRow()->SetUserData(
                static_cast<CZRInplaceEditBaseData*>(data.back().get()));
            nodes[task] = node;
        });
        return task;
    }

    CZRGridControlRow* RowOf(IQPTask* task) const {
        const auto it = nodes.find(task);
        return it == nodes.end() || !it->second->IsValid() ? nullptr : it->second->GetHeldRow();
    }
    int32_t PositionOf(IQPTask* task) const {
        const CZRGridControlRow* row = RowOf(task);
        return row ? row->GetShownPosition() : -1;
    }
    std::vector<int32_t> Selected() const {
        std::vector<int32_t> rows;
        grid->GetSelectedRows(rows);
        return rows;
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::unique_ptr<CZRGridKernel> grid_kernel;
    CZRGridControl* grid = nullptr;
    IQPProject* project = nullptr;
    std::vector<std::unique_ptr<CQPTaskData>> data;
    std::map<IQPTask*, CZRGridControlNode*> nodes;
};

}  // namespace hmp::gantt::test
