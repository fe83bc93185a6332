/*
 * Builds a working Gantt view and feeds it through the same paths as the program, so that pane
 * tests can change the model, select bars and read what each pane controller made of it. The grid,
 * the chart and the document share one undo history, which is cleared once the setup is done.
 * Model changes go through Edit, which wraps them in a kernel transaction; pane controllers are
 * fetched from the factory by their pane id.
 */
#pragma once
// A Gantt view of one project on a document that also keeps the modified flag, with the
// pane controllers registered in a dialog factory that the Gantt controller feeds.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_factory.h"
#include "dialogs/line_dlg_controller.h"
#include "dialogs/note_dlg_controller.h"
#include "dialogs/project_dlg_controller.h"
#include "dialogs/resource_assignment_dlg_controller.h"
#include "dialogs/resource_pane_dlg_controller.h"
#include "drawing/draw_kernel_event.h"
#include "drawing/style.h"
#include "framework/kernel/document.h"
#include "gantt/task_drawing.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "tests/gantt/task_bar_fixture.h"

namespace panes_test {

using hmp::gantt::test::GanttDocument;
using hmp::gantt::test::kMonday;

// Returns no undo manager, so the framework side of the document keeps no history of its own
// beside the Gantt document's.
class NoUndoController : public IZRDocumentController {
public:
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override { return nullptr; }
};

// The view document of the Gantt tests that also answers as a framework document.
class PaneDocument : public GanttDocument, public CZRDocument {
public:
    PaneDocument() : CZRDocument(std::make_unique<NoUndoController>()) {}
    using GanttDocument::GetStateUndoManager;
    // Names the Gantt base explicitly, because that is the history the kernels and Steps() work
    // on.
    CZRStateUndoManager& History() { return GanttDocument::Undo(); }
};

// The order of construction matters: kernels first, then the Gantt controller, the project, the
// pane controllers, and last the registry that connects them. The destructor detaches the Gantt
// controller from the factory and the kernels, because these members are destroyed before doc.
class PaneFixture : public ::testing::Test {
protected:
    PaneFixture() : grid_kernel(&doc.History()), chart(&doc.History()) {
        grid_kernel.Init();
        // Creating the styles and building the grid write to the shared history, so both run
        // inside one undo group.
        doc.History().BeginGroup();
        chart.CreateDefaultStyles();
        controller = new CQPGanttController(&doc);
        controller->SetKernels(&chart, &grid_kernel);
        controller->RebuildGrid();
        doc.History().EndGroup();
        Edit([&] {
            project = Projects()->AddProject();
            project->SetStartDate(kMonday);
        });
        controller->SetProject(project);
        factory.RegisterController(hmp::views::panes::kNotes,
                                   std::make_unique<CQPNoteDlgController>());
        factory.RegisterController(hmp::views::panes::kProject,
                                   std::make_unique<CQPProjectDlgController>());
        factory.RegisterController(hmp::views::panes::kFormat,
                                   std::make_unique<CQPLineDlgController>());
        factory.RegisterController(hmp::views::dialogs::kAssignmentPane,
                                   std::make_unique<CQPResourceAssignmentDlgController>());
        factory.RegisterController(hmp::views::dialogs::kResourcePane,
                                   std::make_unique<CQPResourcePaneDlgController>());
        // Handed over only when all five pane controllers are registered, so the Gantt controller
        // never meets a half-filled factory.
        controller->SetDialogRegistry(&factory);
        // Drops the steps made by the setup, so Steps() counts only what a test does.
        doc.History().ClearAll();
    }
    ~PaneFixture() override {
        controller->SetDialogRegistry(nullptr);
        controller->SetKernels(nullptr, nullptr);
    }

    // Runs f before it returns, so a lambda may fill the caller's locals by reference, as AddTask
    // and AddResource do with their results.
    void Edit(const std::function<void()>& f) {
        doc.GetKernel()->BeginTransaction();
        f();
        doc.GetKernel()->EndTransaction();
    }
    IQPProjectManager* Projects() {
        return dynamic_cast<IQPProjectManager*>(
            doc.GetKernel()->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    }
    IQPResourceManager* Resources() {
        return dynamic_cast<IQPResourceManager*>(
            doc.GetKernel()->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
    }
    // Without a parent the task goes under the project's root task. Tasks made here start on
    // kMonday and last 2 unless days says otherwise, so a test that needs different starts has to
    // move them.
    IQPTask* AddTask(const std::u16string& name, IQPTask* parent = nullptr, double days = 2.0) {
        IQPTask* task = nullptr;
        Edit([&] {
            task = (parent ? parent : project->GetRootTask())->AddChildTask(-1);
            task->SetName(name);
            task->SetStartAndDuration(kMonday, days, 2);
        });
        return task;
    }
    // The task is first finished as an ordinary one and then turned into a milestone in a second
    // transaction.
    IQPTask* AddMilestone(const std::u16string& name) {
        IQPTask* task = AddTask(name);
        Edit([&] { task->SetMilestone(true); });
        return task;
    }
    // Gives null when the controller has no entry for the task, so a test can also check that a
    // task is not drawn.
    CQLDTaskDrawing* BarOf(IQPTask* task) {
        const QPGanttTaskEntry* entry = controller->FindTaskEntry(task);
        return entry ? entry->bar : nullptr;
    }
    // An entry can exist without a row; both cases give null.
    CZRGridControlRow* RowOf(IQPTask* task) {
        const QPGanttTaskEntry* entry = controller->FindTaskEntry(task);
        return entry && entry->row ? entry->row->GetHeldRow() : nullptr;
    }
    // Selects the bars in the chart, as clicks would.
    void SelectBars(const std::vector<IQPTask*>& tasks) {
        CQLGanttDrawManager& chart_manager = *controller->GetDrawManager();
        // Clears first, so the given tasks replace the selection instead of adding to it, and an
        // empty list leaves nothing selected.
        chart_manager.ClearSelection();
        for (IQPTask* task : tasks) {
            // Each task needs an entry with a bar, since BarOf gives null without one and the
            // result is passed on unchecked.
            chart_manager.SelectDrawing(BarOf(task));
        }
        // What a click's state machine posts after changing the selection.
        chart_manager.PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
    }

    // The pointer is dereferenced without a check, here and in the accessors like it, so the
    // factory must still hold a controller of this type under this id.
    CQPLineDlgController& Format() {
        return *dynamic_cast<CQPLineDlgController*>(
            factory.GetController(hmp::views::panes::kFormat));
    }
    CQPLineDlgData& FormatData() { return *Format().GetLineData(); }
    CQPNoteDlgController& Notes() {
        return *dynamic_cast<CQPNoteDlgController*>(
            factory.GetController(hmp::views::panes::kNotes));
    }
    CQPProjectDlgController& ProjectPane() {
        return *dynamic_cast<CQPProjectDlgController*>(
            factory.GetController(hmp::views::panes::kProject));
    }
    CQPResourceAssignmentDlgController& Assign() {
        return *dynamic_cast<CQPResourceAssignmentDlgController*>(
            factory.GetController(hmp::views::dialogs::kAssignmentPane));
    }
    CQPResourceAssignmentDlgData& AssignData() { return *Assign().GetAssignmentData(); }
    CQPResourcePaneDlgController& ResourcePane() {
        return *dynamic_cast<CQPResourcePaneDlgController*>(
            factory.GetController(hmp::views::dialogs::kResourcePane));
    }
    IQPResource* AddResource(const std::u16string& name, int32_t type = kQPResourceWork) {
        IQPResource* resource = nullptr;
        Edit([&] {
            resource = Resources()->CreateResource(type, true);
            resource->SetName(name);
        });
        return resource;
    }
    IQPAssignmentManager* Assignments() {
        return GetAssignmentManager(doc.GetKernel()->GetObjectManager());
    }
    // The units of the resource on the task; -1 when not assigned.
    double UnitsOf(IQPResource* resource, IQPTask* task) {
        IQPAssignment* assignment = Assignments()->FindAssignment(resource, task);
        // -1 keeps "not assigned" apart from an assignment with 0 units.
        return assignment != nullptr ? assignment->GetUnits() : -1.0;
    }
    void AssignAt(IQPResource* resource, IQPTask* task, double units) {
        Edit([&] { Assignments()->AddAssignment(resource, task, units); });
    }
    int32_t Steps() { return doc.History().GetUndoCount(); }

    PaneDocument doc;
    CZRGridKernel grid_kernel;
    CQLDrawKernel chart;
    CQPGanttController* controller = nullptr;
    IQPProject* project = nullptr;
    CQLDialogFactory factory;
};

// The value of an attribute as the object's style resolves it; -1 when it has none.
inline int64_t PatternOf(IZRStyleContainer* object, int32_t id) {
    IZRStyle* style = object->GetStyle(false);
    auto* attrib =
        style ? dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(id, false, false)) : nullptr;
    // The cast also fails for an attribute of another kind, so -1 can mean no style, no such
    // attribute, or one that is not a variant.
    return attrib ? attrib->GetValue().GetAsInt64() : -1;
}
// Works as PatternOf does but accepts only colour attributes, and returns the colour in the form
// the dialogs use, so it can be compared with dialog data directly.
inline int64_t ColorOf(IZRStyleContainer* object, int32_t id) {
    IZRStyle* style = object->GetStyle(false);
    auto* attrib =
        style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(id, false, false)) : nullptr;
    return attrib ? static_cast<int64_t>(hmp::dialogs::ColorValueOf(attrib->GetColor())) : -1;
}

}  // namespace panes_test
