#pragma once
// The arithmetic of the Gantt frame, free of windows: its title, the share of the splitter that
// the task grid keeps, and which clipboard and insert/delete keys the frame takes before the
// accelerators.

#include <cstdint>
#include <string>

namespace hmp::app {

// Longest project name shown whole in a Gantt frame's title; longer ones are cut and get "...".
inline constexpr size_t kGanttTitleNameLimit = 70;
// The title never grows past this many characters.
inline constexpr size_t kGanttTitleMaxLength = 515;

// "<document> : Gantt Chart - <project>": `separator` is the keyed " : Gantt Chart - ", the
// project part is left out when `project_name` is null (no project, or a deleted one).
std::u16string GanttFrameTitle(const std::u16string& document_title,
                               const std::u16string& separator, const std::u16string* project_name);

// What the splitter needs to know to share out its width (or height, with more than one row).
struct SSplitterMetrics {
    int32_t inside = 0;      // inside width (height) of the splitter
    int32_t bar = 0;         // the splitter bar between the panes
    int32_t scroll_bar = 0;  // width of a vertical scroll bar
    // Whether the first pane scrolls vertically (its content is taller than it can show).
    bool first_pane_scrolls = false;
    bool column_mode = true;  // one row, panes side by side
};

// The width (height) the two panes share: inside - bar - 1, less a scroll bar's width while
// the first pane scrolls vertically; inside - bar in row mode. Never below 0.
int32_t SplitterAvailableExtent(const SSplitterMetrics& metrics);
// The ratio a drag of the bar to `position` sets: position / available, at most 1 and not
// below 0. With nothing available the ratio stays `current`.
double SplitterRatioFromTrack(int32_t position, int32_t available, double current);
// The first pane's ideal extent: available x ratio, truncated, not below 0.
int32_t SplitterFirstPaneExtent(int32_t available, double ratio);
// True when a vertical scroll range of `range` pixels does not fit a pane `inside_height` high
// that has a horizontal scroll bar `scroll_bar_height` high.
bool PaneScrollsVertically(int32_t range, int32_t inside_height, int32_t scroll_bar_height);

// Keys of the frame, in the window system's virtual-key codes.
enum class EGanttFrameKey : int32_t {
    kPass,     // not the frame's: the accelerators and the window see it
    kSwallow,  // consumed, nothing done
    kCopy,
    kCut,
    kPaste,
    kInsertTask,
    kDeleteTasks,
};

struct SGanttFrameKeyState {
    // The frame shows a view data whose controller is the active one.
    bool controller_active = false;
    // A grid cell or a chart text is being edited.
    bool editing = false;
    bool can_copy = false;
    bool can_paste = false;
};

// Decides a key press addressed to the grid or the chart window of the frame.
EGanttFrameKey DecideGanttFrameKey(int32_t virtual_key, bool ctrl, bool shift, bool alt,
                                   const SGanttFrameKeyState& state);

}  // namespace hmp::app
