#pragma once
// The command table of a Gantt frame. Each command goes to the Gantt view the frame shows: the
// view runs it and its update test decides the item's state. While the frame shows no view
// every command does nothing and every item is disabled (the font-size items too: a frame shows
// none for a moment while a document opens).
//
// Beside the view's own commands the frame has: Delete Task(s), which does nothing while the
// keyboard focus is in the "Assign Resources" pane's grid; the clipboard items' texts while the
// frame is active; Fit All Columns To Text; and printing. Print, direct print and print preview
// go to the frame's window host; Print Setup and Page Setup stay with the document, the frame
// only enables them by the view's printing test.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/command_router.h"

// The Gantt view of a frame as its commands reach it.
class IQPGanttCommandSink {
public:
    virtual ~IQPGanttCommandSink() = default;
    // One of the view's commands (GanttFrameViewCommands).
    virtual void RunGanttCommand(int32_t id) = 0;
    virtual SQPCommandState UpdateGanttCommand(int32_t id) = 0;
    // Print, Print Preview, Page Setup and Print Setup.
    virtual bool CanPrint() = 0;
    // Widens every grid column to its text.
    virtual void FitAllColumns() = 0;
};

class CQPGanttFrameCommands : public CQPCommandMap {
public:
    struct Site {
        // The shown view; null while there is none.
        std::function<IQPGanttCommandSink*()> view;
        // Whether the keyboard focus is in the "Assign Resources" pane's grid.
        std::function<bool()> focus_in_assign_resources;
        // Runs 57607 (print), 57608 (direct print) or 57609 (print preview) in the window host.
        std::function<void(int32_t)> print;
    };

    explicit CQPGanttFrameCommands(Site site);

    // The commands that go to the view as they are.
    static std::span<const int32_t> GanttFrameViewCommands();
    // Every command the table has an entry for.
    static std::span<const int32_t> GanttFrameCommandIds();
    // "Copy\tCtrl + C", "Cut\tCtrl + X" and "Paste\tCtrl + V", the texts the child frames give
    // their clipboard items; empty for other commands.
    static std::u16string ClipboardItemText(int32_t id);

private:
    IQPGanttCommandSink* View() const;

    Site site_;
};
