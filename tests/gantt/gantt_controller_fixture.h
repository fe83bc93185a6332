/*
 * Gives Gantt tests a real model and view to work on, joined by one undo manager. GanttDocument
 * owns the kernel and the data managers, GanttPlan puts the grid, the chart and the controller on
 * top of them, and GanttFixture adds the test base and short helpers. A test changes the model
 * inside Edit, or through AddTask, which uses it; the controller brings rows and bars up to date
 * when the batch ends, so they are read afterwards. Construction goes from document to kernels to
 * controller, and teardown detaches the controller before the kernels go.
 */
#pragma once
// A project document (kernel, row-data managers with real time scales), a grid kernel and a
// chart kernel on the document's undo manager, and a Gantt controller attached to one project.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/time_scale.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "views/printing_properties.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/task_data_manager.h"
#include "views/view_document.h"

namespace hmp::gantt::test {

// A view document reduced to what the controller asks for. It owns its parts, and the getters hand
// out plain pointers that are valid only as long as the document lives.
class GanttDocument : public IQPViewDocument {
public:
    // The kernel is built on undo_, which is declared before it and therefore already exists.
    GanttDocument() : kernel_(CreateProjectKernel(&undo_)) {
        // The data managers are created within one transaction on the new kernel.
        kernel_->BeginTransaction();
        tasks_ = std::make_unique<CQPTaskDataManager>(kernel_.get());
        resources_ = std::make_unique<CQPResourceDataManager>(kernel_.get());
        projects_ = std::make_unique<CQPProjectDataManager>(kernel_.get(), &factory_);
        kernel_->EndTransaction();
    }
    ~GanttDocument() override {
        // The data managers were built on the kernel's pointer, so they go before it. Doing this
        // in the body also means that the broadcaster, the time scale factory and the undo manager
        // are still alive meanwhile.
        tasks_.reset();
        resources_.reset();
        projects_.reset();
        kernel_.reset();
    }

    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        // The interface asks for a changeable undo manager from a const getter, which needs the
        // cast.
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }
    CQPTaskDataManager* GetTaskDataManager() const override { return tasks_.get(); }
    CQPProjectDataManager* GetProjectDataManager() const override { return projects_.get(); }
    CQPResourceDataManager* GetResourceDataManager() const override { return resources_.get(); }
    // There is no font data manager here, so code run against this document gets null from this
    // getter.
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }
    CZRFilterManager* GetFilterManager() const override { return &filters; }
    CQPPrintingProperties* GetPrintingProperties() override { return &print_setup; }
    std::u16string GetPrintTitle() const override { return u"Plan"; }

    CZRStateUndoManager& Undo() { return undo_; }
    CQPPrintingProperties print_setup;
    // Mutable, because the const getter hands out a pointer through which the filters can be
    // changed.
    mutable CZRFilterManager filters;

private:
    // The order of these members matters: undo_ and factory_ are passed by address to objects
    // declared below them.
    CZRStateUndoManager undo_;
    CQPTimeScaleFactory factory_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    std::unique_ptr<CQPTaskDataManager> tasks_;
    std::unique_ptr<CQPResourceDataManager> resources_;
    std::unique_ptr<CQPProjectDataManager> projects_;
    CZRBroadcaster broadcaster_;
    bool printing_ = false;
};

// 2 Jan 2023 (a Monday) as an OLE date.
inline constexpr double kMonday = 44928.0;

// One document with its Gantt controller on a project starting on kMonday, and an empty undo
// history.
class GanttPlan {
public:
    // Both kernels take the document's undo manager, so view changes and model changes share one
    // history. This works because doc is declared before them.
    GanttPlan() : grid_kernel(&doc.Undo()), chart(&doc.Undo()) {
        grid_kernel.Init();
        // The default styles, the new controller and the first grid layout form one undo group.
        doc.Undo().BeginGroup();
        chart.CreateDefaultStyles();
        // Owned by the document's undo manager, as every registered view object.
        controller = new CQPGanttController(&doc);
        // The controller needs its kernels before RebuildGrid, which works on the grid kernel.
        controller->SetKernels(&chart, &grid_kernel);
        controller->RebuildGrid();
        doc.Undo().EndGroup();
        doc.GetKernel()->BeginTransaction();
        project =
            dynamic_cast<IQPProjectManager*>(
                doc.GetKernel()->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager))
                ->AddProject();
        // Set in the transaction that adds the project, so the controller first meets the project
        // with its start date in place.
        project->SetStartDate(kMonday);
        doc.GetKernel()->EndTransaction();
        controller->SetProject(project);
        // Drops the steps made by the setup, so a test counts only its own and can't undo the
        // project or the controller away.
        doc.Undo().ClearAll();
    }
    // Members are destroyed in reverse order, the chart and grid kernels before the document. The
    // controller belongs to the document's undo manager and outlives both kernels, so it has to
    // let go of them here.
    ~GanttPlan() { controller->SetKernels(nullptr, nullptr); }
    // A copy would share the controller and project pointers, which belong to this object's
    // document.
    GanttPlan(const GanttPlan&) = delete;
    GanttPlan& operator=(const GanttPlan&) = delete;

    GanttDocument doc;
    CZRGridKernel grid_kernel;
    CQLDrawKernel chart;
    CQPGanttController* controller = nullptr;
    IQPProject* project = nullptr;
};

// The plan is a base class, so it is complete before the fixture's constructor runs and is torn
// down after the destructor of a derived test class.
class GanttFixture : public ::testing::Test, public GanttPlan {
protected:
    GanttFixture() {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // Keeps a plain pointer for the tests before ownership moves to the message box service.
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
    }
    // Removes the recording box, so it doesn't stay installed for the next test.
    ~GanttFixture() override { hmp::platform::SetMessageBoxService(nullptr); }

    void Begin() { doc.GetKernel()->BeginTransaction(); }
    void End() { doc.GetKernel()->EndTransaction(); }
    template <class F>
    void Edit(F f) {
        // The callback has to return normally, since the transaction is closed only after it.
        Begin();
        f();
        End();
    }

    IQPProjectManager* Projects() { return Manager<IQPProjectManager>(kQPClassProjectManager); }
    IQPLinkManager* Links() { return Manager<IQPLinkManager>(kQPClassLinkManager); }
    IQPResourceManager* Resources() { return Manager<IQPResourceManager>(kQPClassResourceManager); }
    IQPAssignmentManager* Assignments() {
        return Manager<IQPAssignmentManager>(kQPClassAssignmentManager);
    }
    template <class I>
    I* Manager(ql_ClassID id) {
        // Null when the manager of that class doesn't implement the interface asked for.
        return dynamic_cast<I*>(doc.GetKernel()->GetObjectManager()->GetManagerByClassID(id));
    }

    // A task at the end of the parent (the project's root when null), starting on the day with
    // a duration in days.
    IQPTask* AddTask(const std::u16string& name, double start = kMonday, double days = 2.0,
                     IQPTask* parent = nullptr) {
        IQPTask* task = nullptr;
        // Adding, naming and scheduling happen in one transaction, so the controller handles the
        // new task as one batch. Its row and bar can be read once this function returns.
        Edit([&] {
            task = (parent ? parent : project->GetRootTask())->AddChildTask(-1);
            task->SetName(name);
            task->SetStartAndDuration(start, days, 2);
        });
        return task;
    }

    CZRGridControl& Grid() { return *grid_kernel.GetGridControl(); }
    CQLGanttDrawManager& Chart() { return *controller->GetDrawManager(); }
    const QPGanttTaskEntry* Entry(IQPTask* task) { return controller->FindTaskEntry(task); }
    CZRGridControlRow* RowOf(IQPTask* task) {
        const QPGanttTaskEntry* entry = Entry(task);
        // A task may have no entry, and an entry may have no row; both cases give null.
        return entry && entry->row ? entry->row->GetHeldRow() : nullptr;
    }
    std::u16string Cell(IQPTask* task, int32_t column) {
        CZRGridControlRow* row = RowOf(task);
        CZRGridControlCell* cell = row ? row->GetCell(column) : nullptr;
        // The marker tells a missing row or cell from a cell whose text is empty.
        return cell ? cell->GetText() : u"<none>";
    }
    size_t TaskEntries() { return controller->GetRecord()->tasks.size(); }
    size_t LinkEntries() { return controller->GetRecord()->links.size(); }
    int32_t RootRows() { return Grid().GetRoot()->GetChildCount(); }

    hmp::platform::RecordingMessageBox* messages = nullptr;
};

}  // namespace hmp::gantt::test
