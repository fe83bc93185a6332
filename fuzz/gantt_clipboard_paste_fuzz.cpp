// Pastes arbitrary bytes as a task, a project and a resource payload into a document shown in
// a Gantt view. A paste either succeeds (and is undone again) or changes nothing: no object of
// any kernel and no undo step more. Nothing may crash or allocate what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/time_scale.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/clipboard.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/clipboard_payload.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/sheet_payload.h"
#include "views/task_data_manager.h"
#include "views/view_document.h"

namespace {

// The least a view needs of a document: one project kernel with its undo manager and three data
// managers. There is no font manager, so a caller asking for it gets null.
class Document : public IQPViewDocument {
public:
    Document() : kernel_(CreateProjectKernel(&undo_)) {
        kernel_->BeginTransaction();
        tasks_ = std::make_unique<CQPTaskDataManager>(kernel_.get());
        resources_ = std::make_unique<CQPResourceDataManager>(kernel_.get());
        projects_ = std::make_unique<CQPProjectDataManager>(kernel_.get(), &factory_);
        kernel_->EndTransaction();
    }
    // The data managers were given the kernel's pointer, so they go first and the kernel last.
    ~Document() override {
        tasks_.reset();
        resources_.reset();
        projects_.reset();
        kernel_.reset();
    }
    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        // The interface asks for a mutable manager from a const method; the cast is valid because
        // undo_ itself is not declared const.
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return false; }
    void SetPrinting(bool) override {}
    CQPTaskDataManager* GetTaskDataManager() const override { return tasks_.get(); }
    CQPProjectDataManager* GetProjectDataManager() const override { return projects_.get(); }
    CQPResourceDataManager* GetResourceDataManager() const override { return resources_.get(); }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }
    CZRStateUndoManager& Undo() { return undo_; }

private:
    // Members are built in this order and destroyed in reverse. The undo manager and the factory
    // come before the kernel and the project manager that take their addresses, and so outlive
    // them.
    CZRStateUndoManager undo_;
    CQPTimeScaleFactory factory_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    std::unique_ptr<CQPTaskDataManager> tasks_;
    std::unique_ptr<CQPResourceDataManager> resources_;
    std::unique_ptr<CQPProjectDataManager> projects_;
    CZRBroadcaster broadcaster_;
};

// One document with a project of two tasks, shown in a Gantt view; built once.
struct Shown {
    // Grid and chart record into the document's own undo manager, so a paste that touches several
    // kernels can be one step, as Check demands. The document is declared before them for the same
    // reason.
    Shown() : grid(&doc.Undo()), chart(&doc.Undo()) {
        grid.Init();
        doc.Undo().BeginGroup();
        chart.CreateDefaultStyles();
        controller = new CQPGanttController(&doc);  // the undo manager owns it
        controller->SetKernels(&chart, &grid);
        controller->RebuildGrid();
        doc.Undo().EndGroup();
        doc.GetKernel()->BeginTransaction();
        project = GetProjectManager(doc.GetKernel()->GetObjectManager())->AddProject();
        // The second task is added to the first, not beside it, so the project has a parent and a
        // child below its root.
        project->GetRootTask()->AddChildTask(-1)->AddChildTask(-1);
        doc.GetKernel()->EndTransaction();
        controller->SetProject(project);
        // Forgets the steps of the setup, so that undoing a paste cannot reach back into building
        // the project.
        doc.Undo().ClearAll();
    }

    Document doc;
    CZRGridKernel grid;
    CQLDrawKernel chart;
    CQPGanttController* controller = nullptr;
    IQPProject* project = nullptr;
};

// Puts the bytes on the clipboard under the first system format registered for the logical one. A
// missing format or a clipboard that does not open aborts, since the paste would then not see this
// input.
void Put(int32_t logical, const uint8_t* data, size_t size) {
    hmp::platform::IClipboard& clipboard = hmp::platform::SystemClipboard();
    const std::vector<uint32_t> formats = GetClpBrdFormatManager().GetSystemFormats(logical);
    if (formats.empty() || !clipboard.Open(&clipboard)) {
        std::abort();
    }
    clipboard.Empty();
    clipboard.SetData(formats.front(),
                      std::make_shared<const std::vector<uint8_t>>(data, data + size));
    clipboard.Close();
}

// Runs one paste and holds it to its result, using object counts of the three kernels and the undo
// count taken beforehand.
template <class Paste>
void Check(Shown& shown, Paste paste) {
    const size_t model = shown.doc.GetKernel()->GetObjectManager()->GetObjects().size();
    const size_t grid = shown.grid.GetObjectManager()->GetObjects().size();
    const size_t chart = shown.chart.GetObjectManager()->GetObjects().size();
    const int32_t steps = shown.doc.Undo().GetUndoCount();
    if (paste()) {
        // Success must add exactly one step: from 0 the count has to become 1. That step is then
        // undone and the redo dropped, because the same document serves the next paste.
        if (shown.doc.Undo().GetUndoCount() != steps + 1 || !shown.doc.Undo().Undo()) {
            std::abort();
        }
        shown.doc.Undo().ClearRedo();
        return;
    }
    // A refused paste must also have closed the clipboard, or the next Put could not rely on
    // opening it.
    if (shown.doc.GetKernel()->GetObjectManager()->GetObjects().size() != model ||
        shown.grid.GetObjectManager()->GetObjects().size() != grid ||
        shown.chart.GetObjectManager()->GetObjects().size() != chart ||
        shown.doc.Undo().GetUndoCount() != steps || GetClipboardController().IsOpen()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the lambda below can use it without capturing it; it is never deleted and lives
    // across inputs.
    static Shown* shown = new Shown();
    Put(hmp::views::TaskClipboardFormat(), data, size);
    Check(*shown, [] { return shown->controller->PasteTasks(); });

    CZRGridKernel* grid = &shown->grid;
    // The same bytes are offered again as each sheet payload. Every kind has to be put anew under
    // its own format, since Put empties the clipboard first.
    for (hmp::views::PayloadKind kind :
         {hmp::views::PayloadKind::kProjects, hmp::views::PayloadKind::kResources}) {
        // The payload gets the grid through a callback, which is why the pointer is copied into a
        // local that can be captured. The row lookup finds no row for any object.
        CQPSheetPayload payload(
            kind, [grid] { return grid; },
            [](IZRObject*) -> CZRGridControlRow* { return nullptr; });
        Put(payload.Format(), data, size);
        Check(*shown, [&payload] { return payload.Paste(&shown->doc); });
    }
    return 0;
}
