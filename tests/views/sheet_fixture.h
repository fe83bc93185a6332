/*
 * Builds a working document without windows: the kernel, row managers, view data and controllers
 * are the real ones, while dialogs, menus, message boxes and time scales are replaced by classes
 * that record calls or do nothing. SheetDocument wires these together and fixes the order in which
 * they are made and destroyed. SheetFixture owns one such document per test and adds helpers that
 * change the model in a transaction and read the grid's texts back. The message box service and
 * the active controller live outside the document, so the fixture resets both when a test ends.
 */
#pragma once
// A document for the sheets: the kernel with the three row-data managers, the view fonts, the
// formats, the filters and a recording dialog registry, with the project-list and resource-sheet
// view data built on it the way the document builds them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter_manager.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "platform/message_box.h"
#include "reports/format_manager.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "views/dialog_registry.h"
#include "views/font_data_manager.h"
#include "views/popup_menu.h"
#include "views/project_controller.h"
#include "views/project_data_manager.h"
#include "views/resource_controller.h"
#include "views/resource_data_manager.h"
#include "views/sheet_dialogs.h"
#include "views/sheet_view_data.h"
#include "views/task_data_manager.h"
#include "views/time_scale_factory.h"
#include "views/view_document.h"

namespace sheet_test {

// Whoever asks for a time scale gets an empty pointer, so just code that copes with that can run
// on this document.
class NoTimeScales : public IQPTimeScaleFactory {
public:
    std::unique_ptr<IQPProjectTimeScale> CreateTimeScale() override { return nullptr; }
};

// Records what the sheets hand to the panes.
class RecordingPanes : public IQLDialogControllerBase,
                       public IQLProjectPane,
                       public IQLResourcePane {
public:
    // Returns at once, so a sheet that opens a dialog cannot block the test.
    int32_t DoModal() override { return 0; }
    void SetProjects(const std::vector<IQPProject*>& projects, CZRKernel<ql_ClassID>*) override {
        // Each call adds an entry, even for an empty list, so a test can tell a pane that was
        // emptied from one that was never called. The object pointers are not owned and are good
        // only while the model keeps the objects.
        project_calls.push_back(projects);
    }
    void SetResources(const std::vector<IQPResource*>& resources, IQLFormatManager*) override {
        resource_calls.push_back(resources);
    }
    std::vector<std::vector<IQPProject*>> project_calls;
    std::vector<std::vector<IQPResource*>> resource_calls;
};

class RecordingRegistry : public IQLDialogRegistry {
public:
    IQLDialogControllerBase* GetDialogController(int32_t number) const override {
        // One panes object answers for both numbers, and other numbers give null. The cast is
        // needed because this const method must hand out a controller that can be changed.
        return number == hmp::views::dialogs::kProjectPane ||
                       number == hmp::views::dialogs::kResourcePane
                   ? const_cast<RecordingPanes*>(&panes)
                   : nullptr;
    }
    void RefreshAll() override {}
    // Counted rather than flagged, so a test can check that it happened at all or how often.
    void InvalidateAll() override { ++invalidated; }
    RecordingPanes panes;
    int32_t invalidated = 0;
};

class RecordingMenus : public IZRPopupMenuController {
public:
    int32_t TrackPopupMenu(int32_t kind, void*, int32_t, int32_t) override {
        // Nothing opens. The kinds are kept in call order, so a test can compare a whole series of
        // clicks at once.
        kinds.push_back(kind);
        return 0;
    }
    std::vector<int32_t> kinds;
};

class SheetDocument : public IQPViewDocument {
public:
    // The kernel gets the address of undo_, which is declared above kernel_ and therefore already
    // constructed here.
    SheetDocument() : kernel_(CreateProjectKernel(&undo_)) {
        kernel_->BeginTransaction();
        // The managers and fonts come before the view data, which receive just the document and
        // can reach them only through its getters. Until these lines have run, those getters
        // return null.
        tasks_ = std::make_unique<CQPTaskDataManager>(kernel_.get());
        resources_ = std::make_unique<CQPResourceDataManager>(kernel_.get());
        projects_ = std::make_unique<CQPProjectDataManager>(kernel_.get(), &factory_);
        fonts_ = std::make_unique<CQPFontDataManager>(&undo_);
        resource_view = std::make_unique<CQPResourceViewData>(this);
        project_view = std::make_unique<CQPProjectViewData>(this);
        kernel_->EndTransaction();
        // Drops whatever steps the setup recorded, so a test starts with nothing to undo.
        undo_.ClearAll();
    }
    // Takes things down from the users to the used: the view data go while the managers still
    // stand, and the kernel goes last because the managers were given a plain pointer to it. The
    // undo manager, formats, filters and broadcaster are plain members declared earlier, so they
    // outlive all of these.
    ~SheetDocument() override {
        project_view.reset();
        resource_view.reset();
        tasks_.reset();
        resources_.reset();
        projects_.reset();
        fonts_.reset();
        kernel_.reset();
    }

    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        // The interface asks for a changeable object from a const method, hence the cast here and
        // in the getters for formats, filters and dialogs.
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }
    CQPTaskDataManager* GetTaskDataManager() const override { return tasks_.get(); }
    CQPProjectDataManager* GetProjectDataManager() const override { return projects_.get(); }
    CQPResourceDataManager* GetResourceDataManager() const override { return resources_.get(); }
    CQPFontDataManager* GetFontDataManager() const override { return fonts_.get(); }
    IQLFormatManager* GetViewFormats() const override {
        return const_cast<CQLFormatManager*>(&formats);
    }
    CZRFilterManager* GetFilterManager() const override {
        return const_cast<CZRFilterManager*>(&filters);
    }
    IQLDialogRegistry* GetDialogRegistry() const override {
        return const_cast<RecordingRegistry*>(&dialogs);
    }
    // The flag is set here and never cleared, so a test interested in one particular change has to
    // reset it first.
    void SetDocumentModified() override { modified = true; }

    // Returns the manager, not the result of a step: stepping back is written Undo().Undo().
    CZRStateUndoManager& Undo() { return undo_; }

    // Declared first: the controllers hear them and go before them.
    CQLFormatManager formats;
    CZRFilterManager filters;
    RecordingRegistry dialogs;
    CZRBroadcaster broadcaster;
    bool modified = false;

private:
    // Declared before kernel_, and factory_ before projects_, because members are built in this
    // order and the later ones take the addresses of the earlier ones.
    CZRStateUndoManager undo_;
    NoTimeScales factory_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    std::unique_ptr<CQPTaskDataManager> tasks_;
    std::unique_ptr<CQPResourceDataManager> resources_;
    std::unique_ptr<CQPProjectDataManager> projects_;
    std::unique_ptr<CQPFontDataManager> fonts_;
    bool printing_ = false;

public:
    // Declared last, since the controllers inside depend on everything above.
    std::unique_ptr<CQPResourceViewData> resource_view;
    std::unique_ptr<CQPProjectViewData> project_view;
};

class SheetFixture : public ::testing::Test {
protected:
    SheetFixture() {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // The plain pointer is taken before the move, which hands the box to the service. It stays
        // usable until the destructor replaces the service.
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
    }
    ~SheetFixture() override {
        hmp::platform::SetMessageBoxService(nullptr);
        // The active controller is held in static state. This runs before the member doc is
        // destroyed, so no pointer to a dead controller is left for the next test.
        CQPViewController::ActivateController(CQPViewController::GetActiveController(), false);
    }

    CQPProjectController& ProjectList() { return *doc.project_view->GetController(); }
    CQPResourceController& ResourceSheet() { return *doc.resource_view->GetController(); }
    CZRGridControl& ProjectGrid() { return *ProjectList().GetGridControl(); }
    CZRGridControl& ResourceGrid() { return *ResourceSheet().GetGridControl(); }

    IQPProjectManager* Projects() { return Manager<IQPProjectManager>(kQPClassProjectManager); }
    IQPResourceManager* Resources() { return Manager<IQPResourceManager>(kQPClassResourceManager); }
    template <class I>
    I* Manager(ql_ClassID id) {
        return dynamic_cast<I*>(doc.GetKernel()->GetObjectManager()->GetManagerByClassID(id));
    }
    // Runs f inside one transaction, and the grid can be read as soon as this returns. f must not
    // throw, because EndTransaction is reached only on a normal return. AddProject and AddResource
    // open their own transaction, so a test that wants several objects in one calls the managers
    // directly within a single Edit.
    template <class F>
    void Edit(F f) {
        doc.GetKernel()->BeginTransaction();
        f();
        doc.GetKernel()->EndTransaction();
    }

    // Creation, name and start date share one transaction. The pointer returned belongs to the
    // model and must not be deleted by the test.
    IQPProject* AddProject(const std::u16string& name, double start = 44928.0) {
        IQPProject* project = nullptr;
        Edit([&] {
            project = Projects()->AddProject();
            project->SetName(name);
            project->SetStartDate(start);
        });
        return project;
    }
    IQPResource* AddResource(const std::u16string& name, int32_t type = 1, double rate = 0.0,
                             int32_t unit = 1) {
        IQPResource* resource = nullptr;
        Edit([&] {
            // Type 1 is a worker and type 0 a material; the second argument is true for workers
            // alone.
            resource = Resources()->CreateResource(type, type == 1);
            resource->SetName(name);
            resource->SetStandardRate(rate);
            // A material gets no rate unit, so the unit argument has no effect with type 0.
            if (type == 1) {
                resource->SetRateUnit(unit);
            }
        });
        return resource;
    }

    static std::u16string Cell(CZRGridControlRow* row, int32_t column) {
        CZRGridControlCell* cell = row != nullptr ? row->GetCell(column) : nullptr;
        return cell != nullptr ? cell->GetText() : u"<none>";
    }
    std::u16string ProjectCell(IQPProject* project, int32_t column) {
        return Cell(ProjectList().FindProjectRow(project), column);
    }
    std::u16string ResourceCell(IQPResource* resource, int32_t column) {
        return Cell(ResourceSheet().FindResourceRow(resource), column);
    }
    // The texts of one column over the shown data rows, top to bottom.
    static std::vector<std::u16string> Column(CZRGridControl& grid, int32_t column) {
        std::vector<std::u16string> texts;
        // The row count includes the header: with two projects it is 3, and the loop reads rows 1
        // and 2.
        for (int32_t i = grid.GetFirstDataRow(); i < grid.GetRowCount(); ++i) {
            texts.push_back(Cell(grid.GetShownRow(i), column));
        }
        return texts;
    }

    // Constructed before the fixture's constructor body, and destroyed after its destructor body
    // has reset the shared state.
    SheetDocument doc;
    hmp::platform::RecordingMessageBox* messages = nullptr;
};

}  // namespace sheet_test
