/*
 * Turns command ids into actions on the document and its child frames, and answers for most of
 * them whether they are enabled right now. The constructor fills a command table with lambdas that
 * read the stored services when they run, so a change of active frame, document state or printing
 * shows at the next query. Two registries bind consecutive ids to projects and filters; a list is
 * rebuilt first, and an id picked from it is then looked up in the same registry. View commands
 * start from the active frame, which is looked up afresh for each call and may be absent.
 */
#include "app/document_commands.h"

#include <algorithm>
#include <utility>

#include "app/command_ids.h"
#include "app/document.h"
#include "framework/kernel/application.h"
#include "framework/services/filter_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "views/dialog_registry.h"

namespace hmp::app {
// Takes whole points and pulls them to the nearer end of the range: 5 becomes 8, 60 becomes 48,
// and 12 stays 12.
int32_t ClampFontSize(int32_t size) {
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}
}  // namespace hmp::app

namespace {
// Sent with a chosen filter to everything that shows filtered rows.
constexpr int32_t kFilterChosen = 2;
}  // namespace

// The resets come before any entry can be added: the id counters start at 0 in the class, and 0 is
// the answer that means no id. The registered lambdas capture this, so the object has to stay at
// its address for as long as its commands can run.
CQPDocumentCommands::CQPDocumentCommands(Services services) : services_(std::move(services)) {
    ResetGanttViewList();
    ResetFilterList();
    RegisterCommands();
}

// --- Registries -------------------------------------------------------------------------------

void CQPDocumentCommands::ResetGanttViewList() {
    gantt_views_.clear();
    next_gantt_view_ = kCmdGanttViewListFirst;
}

// Binds the next free id and returns it, then moves the counter on: after a reset the first
// project gets 40000 and the second 40001. A project added twice gets two ids. The map holds plain
// pointers and owns nothing.
int32_t CQPDocumentCommands::AddGanttViewListEntry(CQPProject* project) {
    // Ids past the range would land on the filter list's.
    if (next_gantt_view_ > kCmdGanttViewListLast) {
        return 0;
    }
    gantt_views_[next_gantt_view_] = project;
    return next_gantt_view_++;
}

// Rebuilds the whole registry even when the project is null or not found, so ids handed out
// earlier are bound anew. The argument is only compared with the listed projects, not
// dereferenced. A project that falls past the end of the id range also gives 0.
int32_t CQPDocumentCommands::FindGanttViewCommand(CQPProject* project) {
    ResetGanttViewList();
    int32_t found = 0;
    for (CQPProject* listed : GetProjects()) {
        const int32_t id = AddGanttViewListEntry(listed);
        // The test for 0 keeps the first id when the project is listed more than once.
        if (listed == project && project != nullptr && found == 0) {
            found = id;
        }
    }
    return found;
}

// An id that is not bound gives null, which ShowGanttViewListEntry takes as nothing to do.
CQPProject* CQPDocumentCommands::GetGanttViewListProject(int32_t id) const {
    auto it = gantt_views_.find(id);
    return it == gantt_views_.end() ? nullptr : it->second;
}

void CQPDocumentCommands::ResetFilterList() {
    filter_list_.clear();
    next_filter_ = kCmdFilterListFirst;
}

// Works as AddGanttViewListEntry does, on its own counter and range; 0 means the range is used up
// and the filter was not bound.
int32_t CQPDocumentCommands::AddFilterListEntry(CZRFilter* filter) {
    if (next_filter_ > kCmdFilterListLast) {
        return 0;
    }
    filter_list_[next_filter_] = filter;
    return next_filter_++;
}

CZRFilter* CQPDocumentCommands::GetFilterListEntry(int32_t id) const {
    auto it = filter_list_.find(id);
    return it == filter_list_.end() ? nullptr : it->second;
}

std::vector<CQPDocumentCommands::SQPListEntry> CQPDocumentCommands::RebuildGanttViewList() {
    ResetGanttViewList();
    std::vector<SQPListEntry> entries;
    for (CQPProject* project : GetProjects()) {
        const int32_t id = AddGanttViewListEntry(project);
        // Projects beyond the id range are left out of the list, since a caption without an id
        // could not be chosen.
        if (id != 0) {
            entries.push_back({id, project->GetName()});
        }
    }
    return entries;
}

// Maps the kind of the active frame to the filter type its rows use. Callers test for a negative
// result, so a frame kind added without a case here falls through to -1 and simply has no filters.
int32_t CQPDocumentCommands::ActiveFilterKind() const {
    IQPChildFrame* frame = ActiveFrame();
    if (frame == nullptr) {
        return -1;
    }
    switch (frame->GetFrameKind()) {
        case EQPFrameKind::kGantt:
            return CZRFilter::kTaskFilter;
        case EQPFrameKind::kResourceSheet:
            return CZRFilter::kResourceFilter;
        case EQPFrameKind::kProjectList:
            return CZRFilter::kProjectFilter;
        case EQPFrameKind::kNetDiagram:
            break;
    }
    return -1;
}

std::vector<CQPDocumentCommands::SQPListEntry> CQPDocumentCommands::RebuildFilterList() {
    std::vector<SQPListEntry> entries;
    const int32_t kind = ActiveFilterKind();
    if (kind < 0) {
        return entries;
    }
    // Comes after the check of the kind, so that activating a frame without filters keeps the ids
    // of the last list. From here on the old ids are gone, even if the list turns out empty.
    ResetFilterList();
    if (!NotPrinting() || services_.filters == nullptr) {
        return entries;
    }
    for (CZRFilter* filter = services_.filters->GetFirstFilter(); filter != nullptr;
         filter = services_.filters->GetNextFilter(filter)) {
        if (filter->GetFilterType() != kind) {
            continue;
        }
        // Ids are drawn only for filters of the wanted type, so they stay consecutive: if the
        // second and fourth filters match, they get 41000 and 41001.
        const int32_t id = AddFilterListEntry(filter);
        if (id != 0) {
            entries.push_back({id, filter->GetName()});
        }
    }
    return entries;
}

// Applies the conditions of RebuildFilterList without touching the registry, so asking does not
// disturb ids already shown. The walk stops at the first match.
bool CQPDocumentCommands::CanShowFilterList() const {
    const int32_t kind = ActiveFilterKind();
    if (kind < 0 || !NotPrinting() || services_.filters == nullptr) {
        return false;
    }
    for (CZRFilter* filter = services_.filters->GetFirstFilter(); filter != nullptr;
         filter = services_.filters->GetNextFilter(filter)) {
        if (filter->GetFilterType() == kind) {
            return true;
        }
    }
    return false;
}

// Without a document, an object manager or a project manager the result is an empty vector, so
// callers can loop over it unchecked. The pointers belong to the model and are collected anew at
// each call.
std::vector<CQPProject*> CQPDocumentCommands::GetProjects() const {
    std::vector<CQPProject*> projects;
    if (services_.document == nullptr || services_.document->GetObjectManager() == nullptr) {
        return projects;
    }
    // The lookup gives a general manager type; the cast yields null both for a missing manager and
    // for one of another class.
    auto* manager = dynamic_cast<CQPProjectManager*>(
        services_.document->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    if (manager == nullptr) {
        return projects;
    }
    for (int32_t i = 0; i < manager->GetProjectCount(); ++i) {
        if (CQPProject* project = manager->GetProjectAt(i)) {
            projects.push_back(project);
        }
    }
    return projects;
}

// --- Helpers ----------------------------------------------------------------------------------

IQPChildFrame* CQPDocumentCommands::ActiveFrame() const {
    return services_.frames ? services_.frames->GetActiveChildFrame() : nullptr;
}

// Null covers both no frame and a network diagram, so commands that need a view with fonts or
// filters test this one result.
IQPCommandView* CQPDocumentCommands::ActiveView() const {
    IQPChildFrame* frame = ActiveFrame();
    if (frame == nullptr || frame->GetFrameKind() == EQPFrameKind::kNetDiagram) {
        return nullptr;
    }
    return frame->GetCommandView();
}

// No document counts as not printing; commands that need a document have to test for it
// themselves.
bool CQPDocumentCommands::NotPrinting() const {
    return services_.document == nullptr || services_.document->IsNotPrinting();
}

// Lets an enabling rule ask for a dialog without loading or running it.
bool CQPDocumentCommands::HasDialog(int32_t number) const {
    return services_.dialogs != nullptr &&
           services_.dialogs->GetDialogController(number) != nullptr;
}

// Returns true only when the dialog ended with 1; a missing dialog and any other result both give
// false, so callers cannot tell them apart.
bool CQPDocumentCommands::RunDocumentDialog(int32_t number, IQPCommandView* view) {
    IQLDialogControllerBase* controller =
        services_.dialogs ? services_.dialogs->GetDialogController(number) : nullptr;
    if (controller == nullptr) {
        return false;
    }
    // A controller may implement either loading interface, both or neither, and each cast finds
    // out separately. Both have to be served before DoModal, which runs the dialog to its end.
    if (auto* loaded = dynamic_cast<IQPDocumentDialogController*>(controller)) {
        loaded->SetDocument(services_.document);
    }
    if (auto* viewed = dynamic_cast<IQPViewDialogController*>(controller)) {
        viewed->SetCommandView(view);
    }
    return controller->DoModal() == 1;
}

// --- Commands ---------------------------------------------------------------------------------

void CQPDocumentCommands::RegisterCommands() {
    // The helper lambdas below are copied into the table entries, because the entries outlive this
    // call. They hold this rather than the service pointers, so each run sees the current values.
    auto not_printing = [this] { return NotPrinting(); };
    auto not_printing_with = [this](int32_t dialog) {
        return EnabledWhen([this, dialog] { return NotPrinting() && HasDialog(dialog); });
    };
    // No active frame passes the test, so undo and redo work with all views closed and are off
    // only while a network diagram is in front.
    auto not_diagram = [this] {
        IQPChildFrame* frame = ActiveFrame();
        return frame == nullptr || frame->GetFrameKind() != EQPFrameKind::kNetDiagram;
    };
    auto files = [this] { return services_.files; };

    Add(
        kCmdFileSave, [files](int32_t) { files()->Save(); },
        EnabledWhen([files] { return files() != nullptr; }));
    Add(
        kCmdFileSaveAs, [files](int32_t) { files()->SaveAs(); },
        EnabledWhen([files] { return files() != nullptr; }));
    Add(
        kCmdEditUndo,
        [this](int32_t) {
            if (services_.document)
                services_.document->Undo();
        },
        EnabledWhen([this, not_diagram] {
            return services_.document && not_diagram() && services_.document->CanUndo();
        }));
    Add(
        kCmdEditRedo,
        [this](int32_t) {
            if (services_.document)
                services_.document->Redo();
        },
        EnabledWhen([this, not_diagram] {
            return services_.document && not_diagram() && services_.document->CanRedo();
        }));
    // The placeholder of the Gantt view list: its entries are the commands.
    Add(kCmdGanttChart, [](int32_t) {});
    // A frame kind counts as available when a new frame can be made or one is already open,
    // because ShowFrame activates an open frame instead of creating a second. The inner lambda is
    // called on the spot, so its reference captures do not outlive the call.
    auto can_create = [this](EQPFrameKind kind) {
        return services_.frames && (services_.frames->CanCreateFrame(kind) || [&] {
                   for (IQPChildFrame* frame : services_.frames->GetChildFrames()) {
                       if (frame->GetFrameKind() == kind)
                           return true;
                   }
                   return false;
               }());
    };
    Add(
        kCmdResourceSheet, [this](int32_t) { ShowFrame(EQPFrameKind::kResourceSheet); },
        EnabledWhen([can_create] { return can_create(EQPFrameKind::kResourceSheet); }));
    Add(
        kCmdProjects, [this](int32_t) { ShowFrame(EQPFrameKind::kProjectList); },
        EnabledWhen([can_create] { return can_create(EQPFrameKind::kProjectList); }));
    // The extra condition is asked only after the frame test passed, and an unset function does
    // not block the command.
    Add(
        kCmdNetworkDiagram, [this](int32_t) { ShowFrame(EQPFrameKind::kNetDiagram); },
        EnabledWhen([this, can_create] {
            return can_create(EQPFrameKind::kNetDiagram) &&
                   (!services_.can_show_network_diagram || services_.can_show_network_diagram());
        }));
    Add(
        kCmdChangeWorkingTime, [this](int32_t) { RunDocumentDialog(kDlgEditCalendar, nullptr); },
        not_printing_with(kDlgEditCalendar));
    Add(
        kCmdWorkspaceProperties,
        [this](int32_t) {
            // The notice goes out only after the dialog was confirmed; cancelling it leaves the
            // listener untold.
            if (RunDocumentDialog(kDlgWorkspaceProperties, nullptr) &&
                services_.workspace_changed) {
                services_.workspace_changed();
            }
        },
        not_printing_with(kDlgWorkspaceProperties));
    Add(
        kCmdReports, [this](int32_t) { RunDocumentDialog(kDlgReportList, nullptr); },
        not_printing_with(kDlgReportList));
    Add(
        kCmdImportMsProjectToWorkspace, [files](int32_t) { files()->ImportMsProjectToWorkspace(); },
        EnabledWhen([files, not_printing] { return files() && not_printing(); }));
    Add(
        kCmdExportOutline, [files](int32_t) { files()->ExportOutline(); },
        EnabledWhen([files, not_printing] { return files() && not_printing(); }));
    Add(
        kCmdExportMsProjectXml, [files](int32_t) { files()->ExportMsProjectXml(); },
        EnabledWhen([files, not_printing] { return files() && not_printing(); }));
    Add(
        kCmdGanttViewListButton, [this](int32_t) { RunGanttViewListButton(); },
        EnabledWhen([this] { return !GetProjects().empty(); }));
    // One handler serves the whole range; the rule turns off ids with no project bound in the
    // current list.
    AddRange(
        kCmdGanttViewListFirst, kCmdGanttViewListLast,
        [this](int32_t id) { ShowGanttViewListEntry(id); },
        [this](int32_t id, SQPCommandState& state) {
            state.enabled = gantt_views_.count(id) != 0 && services_.frames != nullptr &&
                            services_.frames->CanCreateFrame(EQPFrameKind::kGantt);
        });
    Add(
        kCmdEditFilters,
        [this](int32_t) {
            if (IQPCommandView* view = ActiveView())
                RunDocumentDialog(kDlgFilter, view);
        },
        EnabledWhen([this] { return NotPrinting() && HasDialog(kDlgFilter) && ActiveView(); }));
    Add(
        kCmdResetFilter,
        [this](int32_t) {
            // -1 stands for no filter, which is why the enabling rule asks for an id of 0 or more.
            if (IQPCommandView* view = ActiveView())
                view->SetFilterID(-1);
        },
        EnabledWhen([this] {
            IQPCommandView* view = ActiveView();
            return NotPrinting() && view != nullptr && view->GetFilterID() >= 0;
        }));
    // No enabling rule is given for the range; ChooseFilter itself ignores an id that is not
    // bound.
    AddRange(kCmdFilterListFirst, kCmdFilterListLast, [this](int32_t id) { ChooseFilter(id); });
    Add(
        kCmdFont, [this](int32_t) { RunFont(); }, EnabledWhen([this] {
            IQPCommandView* view = ActiveView();
            return NotPrinting() && view != nullptr && !view->IsEditing();
        }));
    // The two font boxes have no handler: these entries only report whether the boxes take input,
    // and a choice arrives through OnFontNameChosen or OnFontSizeChosen.
    Add(kCmdFontName, nullptr, EnabledWhen([this] { return CanUseFontBoxes(); }));
    Add(kCmdFontSize, nullptr, EnabledWhen([this] { return CanUseFontBoxes(); }));
    Add(kCmdFilePrintSetup, [this](int32_t) { RunPrintSetup(); });
    Add(
        kCmdPageSetup,
        [this](int32_t) {
            SetPrinterOrientation();
            RunDocumentDialog(kDlgPageSetup, nullptr);
        },
        EnabledWhen([this] { return HasDialog(kDlgPageSetup); }));
    // The printer gets the document's orientation before the frame sees the command, so the
    // preview starts from the right paper layout. Printing below keeps the same order.
    Add(kCmdFilePrintPreview, [this](int32_t id) {
        SetPrinterOrientation();
        SendToActiveFrame(id);
    });
    Add(kCmdFilePrint, [this](int32_t id) {
        SetPrinterOrientation();
        SendToActiveFrame(id);
    });
}

// Keeps one frame per kind by activating the first one found. The new frame gets a null project,
// as these kinds are not tied to a single one.
void CQPDocumentCommands::ShowFrame(EQPFrameKind kind) {
    if (services_.frames == nullptr) {
        return;
    }
    for (IQPChildFrame* frame : services_.frames->GetChildFrames()) {
        if (frame->GetFrameKind() == kind) {
            services_.frames->ActivateFrame(frame);
            return;
        }
    }
    services_.frames->CreateFrame(kind, nullptr);
}

void CQPDocumentCommands::ShowGanttViewListEntry(int32_t id) {
    CQPProject* project = GetGanttViewListProject(id);
    if (project == nullptr || services_.frames == nullptr) {
        return;
    }
    for (IQPChildFrame* frame : services_.frames->GetChildFrames()) {
        // Gantt frames are one per project, so the kind alone is not enough; the shown project is
        // asked only of Gantt frames.
        if (frame->GetFrameKind() == EQPFrameKind::kGantt && frame->GetShownProject() == project) {
            services_.frames->ActivateFrame(frame);
            return;
        }
    }
    services_.frames->CreateFrame(EQPFrameKind::kGantt, project);
}

void CQPDocumentCommands::RunGanttViewListButton() {
    IQPChildFrame* frame = ActiveFrame();
    if (frame == nullptr || frame->GetFrameKind() == EQPFrameKind::kGantt) {
        return;
    }
    // The list is rebuilt just before sending, so the id matches the current projects: if the last
    // shown project is the second of three, 40001 is sent. With no last project the id is 0 and
    // nothing is sent.
    const int32_t id = FindGanttViewCommand(last_gantt_project_);
    if (id != 0 && services_.frames) {
        services_.frames->SendCommand(id);
    }
}

void CQPDocumentCommands::ChooseFilter(int32_t id) {
    IQPCommandView* view = ActiveView();
    CZRFilter* filter = GetFilterListEntry(id);
    if (view == nullptr || filter == nullptr) {
        return;
    }
    // The view takes the filter before the broadcast, so listeners that look at the view find the
    // new id already set. Without a filter manager the view still changes, but nobody is told.
    view->SetFilterID(filter->GetID());
    if (services_.filters) {
        CZRFilterNotificationMessage message(kFilterChosen, filter->GetID(), 0);
        services_.filters->BroadcastMessage(&message);
    }
}

void CQPDocumentCommands::RunFont() {
    IQPCommandView* view = ActiveView();
    if (view == nullptr || services_.ui == nullptr) {
        return;
    }
    // Ends a cell edit before the dialog opens, so the font does not change under an open editor.
    // The edit stays ended even if the dialog is cancelled.
    view->EndEditing();
    SQPChosenFont chosen;
    if (!services_.ui->ChooseFont(view->GetFontFace(), view->GetFontSize(), hmp::app::kMinFontSize,
                                  hmp::app::kMaxFontSize, &chosen)) {
        return;
    }
    // Only the plain face of a family applies; the views have no bold or italic grid fonts.
    if (chosen.bold || chosen.italic) {
        return;
    }
    // Twenty twips make one point, so 240 gives 12; the division drops any fraction. The size is
    // not clamped here because the dialog was given the limits.
    view->SetFont(chosen.face, chosen.size_twips / 20);
}

bool CQPDocumentCommands::CanUseFontBoxes() const {
    IQPCommandView* view = ActiveView();
    return NotPrinting() && view != nullptr && !view->IsEditing();
}

std::u16string CQPDocumentCommands::GetActiveFontFace() const {
    IQPCommandView* view = ActiveView();
    return view ? view->GetFontFace() : std::u16string();
}

// The inverse of the conversion in OnFontSizeChosen: 12 points show as 240 twips, and 0 means
// there is no active view.
int32_t CQPDocumentCommands::GetActiveFontSizeTwips() const {
    IQPCommandView* view = ActiveView();
    return view ? view->GetFontSize() * 20 : 0;
}

// An empty name is ignored, and the size the view already has is kept.
void CQPDocumentCommands::OnFontNameChosen(const std::u16string& face) {
    if (IQPCommandView* view = ActiveView(); view != nullptr && !face.empty()) {
        view->SetFont(face, view->GetFontSize());
    }
}

void CQPDocumentCommands::OnFontSizeChosen(int32_t twips) {
    if (IQPCommandView* view = ActiveView()) {
        // Converts to points first and clamps second, since the limits are in points: 100 twips
        // give 5, which becomes 8.
        view->SetFont(view->GetFontFace(), hmp::app::ClampFontSize(twips / 20));
    }
}

void CQPDocumentCommands::SetPrinterOrientation() {
    if (services_.ui == nullptr || services_.document == nullptr) {
        return;
    }
    CZRPrintingProperties* properties = services_.document->GetPrintingProperties();
    // Only the value 1 means landscape; anything else sets portrait.
    services_.ui->SetPrinterOrientation(properties != nullptr && properties->landscape == 1);
}

void CQPDocumentCommands::RunPrintSetup() {
    // Done before the dialog opens, so that it starts from the document's orientation. Cancelling
    // afterwards changes neither the stored printer measures nor the document.
    SetPrinterOrientation();
    if (services_.ui == nullptr) {
        return;
    }
    CZRPrinterInfo info;
    bool landscape = false;
    if (!services_.ui->RunPrintSetup(&info, &landscape)) {
        return;
    }
    if (services_.printer_info) {
        *services_.printer_info = info;
    }
    if (services_.document) {
        if (CZRPrintingProperties* properties = services_.document->GetPrintingProperties()) {
            properties->landscape = landscape ? 1 : 0;
        }
    }
}

void CQPDocumentCommands::SendToActiveFrame(int32_t id) {
    IQPChildFrame* frame = ActiveFrame();
    IQPCommandTarget* target = frame ? frame->GetCommandTarget() : nullptr;
    // Without a frame or target, or when the target does not handle the id, the command is dropped
    // silently.
    if (target != nullptr && target->HandlesCommand(id)) {
        target->RunCommand(id);
    }
}
