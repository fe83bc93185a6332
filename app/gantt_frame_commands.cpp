/*
 * Builds a Gantt frame's command table in the constructor, pairing each command id with a run
 * handler and an update handler. The handlers keep no view: they ask the site for it on every
 * call, so the table follows the frame as its view comes and goes. Most ids share one pair of
 * handlers that forwards to the view, while deleting, fitting columns and printing have their own
 * entries. The two id lists are kept by hand and must agree with what the constructor adds.
 */
#include "app/gantt_frame_commands.h"

#include "app/command_ids.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace {

// The constructor loops over this list, so an id added here gets the forwarding handlers. Delete,
// Fit All Columns and the print commands stay out because they are added separately with their own
// rules.
constexpr int32_t kViewCommands[] = {
    kCmdZoomIn,
    kCmdZoomOut,
    kCmdTimescale,
    kCmdColumnCustomization,
    kCmdLinkTasks,
    kCmdLinkFinishStart,
    kCmdLinkStartStart,
    kCmdLinkFinishFinish,
    kCmdLinkStartFinish,
    kCmdUnlinkTasks,
    kCmdInsertProjectIntoProject,
    kCmdInsertTask,
    kCmdAddTaskToEnd,
    kCmdAddSubtask,
    kCmdMoveUp,
    kCmdMoveDown,
    kCmdIndent,
    kCmdOutdent,
    kCmdShowSubtasks,
    kCmdHideSubtasks,
    kCmdShowAllSubtasks,
    kCmdHideAllSubtasks,
    kCmdGoToSelectedTask,
    kCmdMilestone,
    kCmdDeadline,
    kCmdTaskInformation,
    kCmdTaskNotes,
    kCmdPredecessors,
    kCmdAssignResources,
    kCmdShowCriticalPath,
    kCmdIncreaseFontSize,
    kCmdDecreaseFontSize,
    kCmdEditCopy,
    kCmdEditCut,
    kCmdEditPaste,
    kCmdEditSelectAll,
};

// The constructor does not read this list. It holds the view commands plus the seven added one by
// one, so a new command must be entered here as well or GanttFrameCommandIds will not report it.
constexpr int32_t kAllCommands[] = {
    kCmdZoomIn,
    kCmdZoomOut,
    kCmdTimescale,
    kCmdColumnCustomization,
    kCmdLinkTasks,
    kCmdLinkFinishStart,
    kCmdLinkStartStart,
    kCmdLinkFinishFinish,
    kCmdLinkStartFinish,
    kCmdUnlinkTasks,
    kCmdInsertProjectIntoProject,
    kCmdInsertTask,
    kCmdAddTaskToEnd,
    kCmdAddSubtask,
    kCmdDeleteTasks,
    kCmdMoveUp,
    kCmdMoveDown,
    kCmdIndent,
    kCmdOutdent,
    kCmdShowSubtasks,
    kCmdHideSubtasks,
    kCmdShowAllSubtasks,
    kCmdHideAllSubtasks,
    kCmdGoToSelectedTask,
    kCmdMilestone,
    kCmdDeadline,
    kCmdTaskInformation,
    kCmdTaskNotes,
    kCmdPredecessors,
    kCmdAssignResources,
    kCmdShowCriticalPath,
    kCmdFitAllColumns,
    kCmdIncreaseFontSize,
    kCmdDecreaseFontSize,
    kCmdEditCopy,
    kCmdEditCut,
    kCmdEditPaste,
    kCmdEditSelectAll,
    kCmdFilePrintSetup,
    kCmdFilePrint,
    kCmdFilePrintDirect,
    kCmdFilePrintPreview,
    kCmdPageSetup,
};

// A missing text becomes an empty string, since building a std::u16string from a null pointer is
// undefined.
std::u16string KeyedText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text ? std::u16string(text) : std::u16string();
}

// The items whose text the frame sets while it is active.
std::u16string ItemText(int32_t id) {
    switch (id) {
        case kCmdEditCopy:
        case kCmdEditCut:
        case kCmdEditPaste:
            return CQPGanttFrameCommands::ClipboardItemText(id);
        case kCmdInsertTask:
            return KeyedText(hmp::services::texts::TaskInsert);
        case kCmdDeleteTasks:
            return KeyedText(hmp::services::texts::TaskDelete);
        default:
            return {};
    }
}

}  // namespace

// The tab parts the label from the shortcut, which a Windows menu shows in a column of its own.
std::u16string CQPGanttFrameCommands::ClipboardItemText(int32_t id) {
    switch (id) {
        case kCmdEditCopy:
            return u"Copy\tCtrl + C";
        case kCmdEditCut:
            return u"Cut\tCtrl + X";
        case kCmdEditPaste:
            return u"Paste\tCtrl + V";
        default:
            return {};
    }
}

// The span refers to a static array, so callers may keep it.
std::span<const int32_t> CQPGanttFrameCommands::GanttFrameViewCommands() {
    return kViewCommands;
}

std::span<const int32_t> CQPGanttFrameCommands::GanttFrameCommandIds() {
    return kAllCommands;
}

// An unset callback and a callback that returns null look the same to the handlers, which need
// only one null test.
IQPGanttCommandSink* CQPGanttFrameCommands::View() const {
    return site_.view ? site_.view() : nullptr;
}

// The handlers capture this, so the object has to stay at its address while they are in use;
// handlers in a copy would still reach the original.
CQPGanttFrameCommands::CQPGanttFrameCommands(Site site) : site_(std::move(site)) {
    // Texts first: a disabled item keeps the frame's text.
    auto with_text = [](int32_t id, SQPCommandState& state) { state.text = ItemText(id); };
    for (int32_t id : kViewCommands) {
        Add(
            id,
            [this](int32_t command) {
                if (IQPGanttCommandSink* view = View())
                    view->RunGanttCommand(command);
            },
            [this, with_text](int32_t command, SQPCommandState& state) {
                // The state is reset first, so without a view nothing from an earlier update
                // remains.
                state = SQPCommandState{};
                if (IQPGanttCommandSink* view = View()) {
                    state = view->UpdateGanttCommand(command);
                }
                // This has to follow the view's update, which replaces the whole state including
                // its text. For commands without a frame text, ItemText returns an empty string,
                // which overwrites any text the view supplied.
                with_text(command, state);
            });
    }
    // Only running depends on the focus. The update handler does not look at it, so the item's
    // state still follows the view while the pane's grid has the focus.
    Add(
        kCmdDeleteTasks,
        [this](int32_t command) {
            // An unset focus callback counts as the focus being elsewhere.
            if (site_.focus_in_assign_resources && site_.focus_in_assign_resources()) {
                return;
            }
            if (IQPGanttCommandSink* view = View())
                view->RunGanttCommand(command);
        },
        [this, with_text](int32_t command, SQPCommandState& state) {
            state = SQPCommandState{};
            if (IQPGanttCommandSink* view = View()) {
                state = view->UpdateGanttCommand(command);
            }
            with_text(command, state);
        });
    // Goes to a method of its own and is offered whenever a view is shown; the view's update test
    // is not asked.
    Add(
        kCmdFitAllColumns,
        [this](int32_t) {
            if (IQPGanttCommandSink* view = View())
                view->FitAllColumns();
        },
        EnabledWhen([this] { return View() != nullptr; }));
    // One test shared by all five print and set-up entries. It looks the view up anew each time it
    // runs.
    auto can_print = EnabledWhen([this] {
        IQPGanttCommandSink* view = View();
        return view != nullptr && view->CanPrint();
    });
    // Set-up stays with the document; the frame only decides whether it is offered.
    Add(kCmdFilePrintSetup, nullptr, can_print);
    Add(kCmdPageSetup, nullptr, can_print);
    for (int32_t id : {kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview}) {
        Add(
            id,
            [this](int32_t command) {
                IQPGanttCommandSink* view = View();
                // The printing test is repeated here because the view may have changed since the
                // item was last updated. Without a print callback the command does nothing.
                if (view != nullptr && view->CanPrint() && site_.print) {
                    site_.print(command);
                }
            },
            can_print);
    }
}
