/*
 * Builds the command tables of the sheet and network diagram frames. Each constructor fills its
 * table with pairs of functions, one that runs a command and one that reports whether its item is
 * enabled. Both ask the site for the current controller at the moment they are called, so a table
 * outlives a change of the shown view data without being rebuilt. Printing and opening a project's
 * chart are passed on to the site's callbacks; the other operations go to the controller.
 */
#include "app/view_frame_commands.h"

#include "app/command_ids.h"
#include "app/document_commands.h"
#include "app/gantt_frame_commands.h"
#include "gantt/net_diagram_controller.h"
#include "model/outline/project.h"
#include "ui/grid/grid_control.h"
#include "views/project_controller.h"
#include "views/sheet_controller.h"

namespace {

// Has to name the same commands as the sheet constructor adds for kProjects: a command added in
// one place is needed in the other too. The resource list below differs in its insert and delete
// commands and has no kCmdShowProject.
constexpr int32_t kProjectCommands[] = {
    kCmdInsertProject, kCmdDeleteProject,    kCmdShowProject,      kCmdEditCopy,
    kCmdEditCut,       kCmdEditPaste,        kCmdEditSelectAll,    kCmdColumnCustomization,
    kCmdFitAllColumns, kCmdIncreaseFontSize, kCmdDecreaseFontSize, kCmdFilePrintSetup,
    kCmdFilePrint,     kCmdFilePrintDirect,  kCmdFilePrintPreview, kCmdPageSetup,
};

constexpr int32_t kResourceCommands[] = {
    kCmdAddResource,
    kCmdDeleteResource,
    kCmdEditCopy,
    kCmdEditCut,
    kCmdEditPaste,
    kCmdEditSelectAll,
    kCmdColumnCustomization,
    kCmdFitAllColumns,
    kCmdIncreaseFontSize,
    kCmdDecreaseFontSize,
    kCmdFilePrintSetup,
    kCmdFilePrint,
    kCmdFilePrintDirect,
    kCmdFilePrintPreview,
    kCmdPageSetup,
};

constexpr int32_t kNetDiagramCommands[] = {
    kCmdZoomIn,          kCmdZoomOut,          kCmdFilePrintSetup, kCmdFilePrint,
    kCmdFilePrintDirect, kCmdFilePrintPreview, kCmdPageSetup,
};

constexpr int32_t kPrintRuns[] = {kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview};
// Set-up stays with the document; the frame only decides whether it is offered.
constexpr int32_t kPrintSetups[] = {kCmdFilePrintSetup, kCmdPageSetup};

}  // namespace

int32_t GanttViewCommandOfProject(CQPDocumentCommands& commands, int32_t project_id) {
    // FindGanttViewCommand takes a project, not an id, so the id is first matched against the
    // document's projects.
    for (CQPProject* project : commands.GetProjects()) {
        if (project->GetObjectID() == project_id) {
            return commands.FindGanttViewCommand(project);
        }
    }
    return 0;
}

// --- the sheets ----------------------------------------------------------------------------------

std::span<const int32_t> CQPSheetFrameCommands::CommandIds(EQPSheetKind kind) {
    if (kind == EQPSheetKind::kProjects) {
        return kProjectCommands;
    }
    return kResourceCommands;
}

int32_t CQPSheetFrameCommands::InsertCommand(EQPSheetKind kind) {
    return kind == EQPSheetKind::kProjects ? kCmdInsertProject : kCmdAddResource;
}

int32_t CQPSheetFrameCommands::DeleteCommand(EQPSheetKind kind) {
    return kind == EQPSheetKind::kProjects ? kCmdDeleteProject : kCmdDeleteResource;
}

// Turns the Gantt frame's key decisions into sheet commands. Insert and delete depend on the kind:
// kDeleteTasks gives kCmdDeleteResource on the resource sheet and kCmdDeleteProject on the project
// list.
int32_t CQPSheetFrameCommands::KeyCommand(EQPSheetKind kind, hmp::app::EGanttFrameKey decision) {
    switch (decision) {
        case hmp::app::EGanttFrameKey::kCopy:
            return kCmdEditCopy;
        case hmp::app::EGanttFrameKey::kCut:
            return kCmdEditCut;
        case hmp::app::EGanttFrameKey::kPaste:
            return kCmdEditPaste;
        case hmp::app::EGanttFrameKey::kInsertTask:
            return InsertCommand(kind);
        case hmp::app::EGanttFrameKey::kDeleteTasks:
            return DeleteCommand(kind);
        // Both end in 0, so a caller that must tell a passed key from a swallowed one has to look
        // at the decision itself.
        case hmp::app::EGanttFrameKey::kPass:
        case hmp::app::EGanttFrameKey::kSwallow:
            break;
    }
    return 0;
}

CQPSheetController* CQPSheetFrameCommands::Controller() const {
    // Calling an empty std::function throws, so a site without this callback is treated like one
    // that has no controller.
    return site_.controller ? site_.controller() : nullptr;
}

// The stored functions capture this, so the object has to stay at its address for as long as they
// can be called.
CQPSheetFrameCommands::CQPSheetFrameCommands(EQPSheetKind kind, Site site)
    : site_(std::move(site)) {
    // The update of a sheet command: the controller's test, disabled without a controller.
    using Test = bool (*)(const CQPSheetController&);
    // Test and Run are plain function pointers, so the lambdas given for them below cannot capture
    // anything; they get the controller as their argument instead.
    auto update = [this](Test test) -> Updater {
        return [this, test](int32_t command, SQPCommandState& state) {
            // Starts from a fresh state so that nothing from an earlier update stays in it. The
            // text is set even when there is no controller and the item is disabled.
            state = SQPCommandState{};
            state.text = CQPGanttFrameCommands::ClipboardItemText(command);
            CQPSheetController* controller = Controller();
            state.enabled = controller != nullptr && test(*controller);
        };
    };
    // One entry: the operation on the controller, skipped without one.
    using Run = void (*)(CQPSheetController&);
    auto add = [this, update](int32_t id, Run run, Test test) {
        Add(
            id,
            [this, run](int32_t) {
                // Only the controller's presence is checked here; the enabling test belongs to the
                // update function and is not repeated.
                if (CQPSheetController* controller = Controller())
                    run(*controller);
            },
            update(test));
    };
    add(
        InsertCommand(kind), [](CQPSheetController& c) { c.InsertObject(); },
        [](const CQPSheetController& c) { return c.IsNotPrinting(); });
    add(
        DeleteCommand(kind), [](CQPSheetController& c) { c.DeleteSelected(); },
        [](const CQPSheetController& c) { return c.HasSelectionToDelete(); });
    if (kind == EQPSheetKind::kProjects) {
        // The project of the one selected row; its Gantt chart opens through the command layer.
        Add(
            kCmdShowProject,
            [this](int32_t) {
                // Added directly instead of through add, because it needs the site's callback and
                // the derived controller type.
                auto* projects = dynamic_cast<CQPProjectController*>(Controller());
                // -1 stands for a controller that is not a project list's. An id of 0 passes the
                // check below and is opened.
                const int32_t id = projects != nullptr ? projects->GetSelectedProjectId() : -1;
                if (id >= 0 && site_.show_project) {
                    site_.show_project(id);
                }
            },
            update([](const CQPSheetController& c) { return c.IsSingleRowSelected(); }));
    }
    add(
        kCmdEditCopy, [](CQPSheetController& c) { c.CopySelected(); },
        [](const CQPSheetController& c) { return c.CanCopySelection(); });
    // Cut is offered under the same test as Copy.
    add(
        kCmdEditCut, [](CQPSheetController& c) { c.CutSelected(); },
        [](const CQPSheetController& c) { return c.CanCopySelection(); });
    add(
        kCmdEditPaste, [](CQPSheetController& c) { c.Paste(); },
        [](const CQPSheetController& c) { return c.CanPaste(); });
    add(
        kCmdEditSelectAll, [](CQPSheetController& c) { c.SelectAllRows(); },
        [](const CQPSheetController& c) { return c.CanSelectAll(); });
    add(
        kCmdColumnCustomization, [](CQPSheetController& c) { c.CustomizeColumns(); },
        [](const CQPSheetController& c) { return c.CanCustomizeColumns(); });
    // Enabled whenever there is a controller, even one without a grid; the command then does
    // nothing.
    add(
        kCmdFitAllColumns,
        [](CQPSheetController& c) {
            if (CZRGridControl* grid = c.GetGridControl())
                grid->FitColumnWidths();
        },
        [](const CQPSheetController&) { return true; });
    add(
        kCmdIncreaseFontSize, [](CQPSheetController& c) { c.IncreaseFontSize(); },
        [](const CQPSheetController& c) { return c.CanIncreaseFontSize(); });
    add(
        kCmdDecreaseFontSize, [](CQPSheetController& c) { c.DecreaseFontSize(); },
        [](const CQPSheetController& c) { return c.CanDecreaseFontSize(); });
    const Test can_print = [](const CQPSheetController& c) { return c.CanPrint(); };
    for (int32_t id : kPrintSetups) {
        // No run function is given, only the update, which enables the item by the same test as
        // the print commands.
        Add(id, nullptr, update(can_print));
    }
    for (int32_t id : kPrintRuns) {
        Add(
            id,
            [this](int32_t command) {
                CQPSheetController* controller = Controller();
                // CanPrint is asked again at the time of the run, as the command may arrive after
                // the state last shown by the item has changed.
                if (controller != nullptr && controller->CanPrint() && site_.print) {
                    site_.print(command);
                }
            },
            update(can_print));
    }
}

// --- the network diagram -------------------------------------------------------------------------

std::span<const int32_t> CQPNetDiagramFrameCommands::CommandIds() {
    return kNetDiagramCommands;
}

CQPNetDiagramController* CQPNetDiagramFrameCommands::Controller() const {
    return site_.controller ? site_.controller() : nullptr;
}

// Serves both as the enabling test and as the guard inside each command, so zooming and printing
// are refused while a print is in progress.
bool CQPNetDiagramFrameCommands::CanRun() const {
    CQPNetDiagramController* controller = Controller();
    return controller != nullptr && !controller->IsPrinting();
}

CQPNetDiagramFrameCommands::CQPNetDiagramFrameCommands(Site site) : site_(std::move(site)) {
    // One update function is shared by all entries, unlike the sheets, where each command brings
    // its own test.
    auto can_run = EnabledWhen([this] { return CanRun(); });
    Add(
        kCmdZoomIn,
        [this](int32_t) {
            if (CanRun())
                Controller()->ZoomIn();
        },
        can_run);
    Add(
        kCmdZoomOut,
        [this](int32_t) {
            if (CanRun())
                Controller()->ZoomOut();
        },
        can_run);
    for (int32_t id : kPrintSetups) {
        Add(id, nullptr, can_run);
    }
    for (int32_t id : kPrintRuns) {
        Add(
            id,
            [this](int32_t command) {
                // The command id is passed through, which lets one function serve print, direct
                // print and preview.
                if (CanRun() && site_.print)
                    site_.print(command);
            },
            can_run);
    }
}
