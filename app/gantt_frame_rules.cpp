/*
 * Holds the Gantt frame's decisions as functions of their arguments alone: the title, the
 * splitter's arithmetic and the meaning of a key press. For the splitter, SplitterAvailableExtent
 * gives the length to share, SplitterRatioFromTrack turns a dragged position into a ratio of it,
 * and SplitterFirstPaneExtent turns the ratio back into pixels.
 */
#include "app/gantt_frame_rules.h"

#include <algorithm>

#include "ui/view/window_view.h"

namespace hmp::app {

std::u16string GanttFrameTitle(const std::u16string& document_title,
                               const std::u16string& separator,
                               const std::u16string* project_name) {
    std::u16string title = document_title + separator;
    if (project_name != nullptr) {
        if (project_name->size() <= kGanttTitleNameLimit) {
            title += *project_name;
        } else {
            title.append(*project_name, 0, kGanttTitleNameLimit);
            title += u"...";
        }
    }
    // The dots come on top of the name limit, and this second limit covers the whole title, so it
    // can cut them off again.
    if (title.size() > kGanttTitleMaxLength) {
        title.resize(kGanttTitleMaxLength);
    }
    return title;
}

// With inside 500, bar 5 and scroll bar 17, column mode with a scrolling first pane gives 500 - 5
// - 1 - 17 = 477; otherwise row mode gives 495.
int32_t SplitterAvailableExtent(const SSplitterMetrics& metrics) {
    int32_t available = metrics.inside - metrics.bar;
    if (metrics.column_mode) {
        available -= 1;
        if (metrics.first_pane_scrolls) {
            available -= metrics.scroll_bar;
        }
    }
    return std::max(available, 0);
}

double SplitterRatioFromTrack(int32_t position, int32_t available, double current) {
    // Avoids dividing by zero and keeps the user's ratio while the frame has no room.
    if (available <= 0) {
        return current;
    }
    const double ratio = static_cast<double>(position) / available;
    return std::clamp(ratio, 0.0, 1.0);
}

int32_t SplitterFirstPaneExtent(int32_t available, double ratio) {
    const double extent = available * ratio;
    // Written negated so that NaN also gives 0, as converting it to an integer is undefined. 477
    // at 0.5 is 238.5 and becomes 238.
    if (!(extent > 0.0)) {
        return 0;
    }
    return static_cast<int32_t>(extent);
}

bool PaneScrollsVertically(int32_t range, int32_t inside_height, int32_t scroll_bar_height) {
    return range > inside_height - scroll_bar_height;
}

EGanttFrameKey DecideGanttFrameKey(int32_t virtual_key, bool ctrl, bool shift, bool alt,
                                   const SGanttFrameKeyState& state) {
    if (!state.controller_active || state.editing) {
        return EGanttFrameKey::kPass;
    }
    // Modifiers must match exactly, so Ctrl+Shift+C or Shift+Delete falls through to kPass.
    const bool ctrl_only = ctrl && !shift && !alt;
    const bool shift_only = shift && !ctrl && !alt;
    const bool plain = !ctrl && !shift && !alt;
    if (ctrl_only && (virtual_key == 'C' || virtual_key == kVkInsert)) {
        return state.can_copy ? EGanttFrameKey::kCopy : EGanttFrameKey::kSwallow;
    }
    if ((ctrl_only && virtual_key == 'V') || (shift_only && virtual_key == kVkInsert)) {
        return state.can_paste ? EGanttFrameKey::kPaste : EGanttFrameKey::kSwallow;
    }
    if (ctrl_only && virtual_key == 'X') {
        // Cut depends on can_copy, as there is no separate cut flag.
        return state.can_copy ? EGanttFrameKey::kCut : EGanttFrameKey::kSwallow;
    }
    if (plain && virtual_key == kVkInsert) {
        return EGanttFrameKey::kInsertTask;
    }
    if (plain && virtual_key == kVkDelete) {
        return EGanttFrameKey::kDeleteTasks;
    }
    return EGanttFrameKey::kPass;
}

}  // namespace hmp::app
