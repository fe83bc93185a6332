#pragma once
// What the Gantt view does with the notifications its controller's own dispatch leaves to
// others: right clicks and note tips of the grid, rows dropped in the grid, Enter on the grid,
// filter changes, the scroll coupling of grid and chart (with the header bands painted again
// before a vertical scroll), the chart's endless time axis, bar tooltips and the dialogs'
// refresh after undo and redo.
//
// It listens beside the controller (on the grid, the chart's draw manager and view, the filter
// manager and the undo manager) and answers false for everything but the grid notifications
// it acts on, the filter codes 1 and 2 and key notifications, so the other listeners hear the
// rest too.

#include <cstdint>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/services/geometry.h"
#include "gantt/gantt_rows.h"

class IQLGanttCommandView;
class CQLGanttTaskCommands;
class CZRGridControlNode;
class IQLDialogRegistry;

// What grid notification 22 points to: the dragged rows, the position among the target's
// children (-1: at the end) and the target node (the grid's root node for the top level).
struct SQLGanttRowDrop {
    std::vector<QPRowIndex> rows;
    int32_t position = -1;
    CZRGridControlNode* target = nullptr;
};

namespace hmp::gantt {

// Grid notification codes the Gantt view acts on beside the controller.
inline constexpr int32_t kNotifyRowResized = 12;
inline constexpr int32_t kNotifyRowsDropped = 22;
inline constexpr int32_t kNotifyRightClick = 26;
inline constexpr int32_t kNotifyCellTip = 27;

// The chart's content bounds as the controller widens them: a top above 0 becomes 0, the left
// reaches one visible width before the smaller of the scroll position and the left, the right
// two widths past the greater of them.
CZRRect WidenChartBounds(CZRRect bounds, double visible_width, double scroll_x);
// After a horizontal scroll to x (x not 0): the left bound moves to x - w when that lies left
// of it, the right bound to x + 2w when that lies right of it; true when either moved.
bool ExtendChartBoundsForScroll(CZRRect& bounds, double x, double visible_width);

}  // namespace hmp::gantt

class CQLGanttNotifications : public CZRListener {
public:
    CQLGanttNotifications(IQLGanttCommandView* view, CQLGanttTaskCommands* commands);
    ~CQLGanttNotifications() override;
    CQLGanttNotifications(const CQLGanttNotifications&) = delete;
    CQLGanttNotifications& operator=(const CQLGanttNotifications&) = delete;

    // Joins the grid, the chart's draw manager and view, and the document's undo manager; the
    // filter manager when given. Leaves them all in the destructor.
    void Attach(CZRBroadcaster* filter_manager = nullptr);
    void Detach();
    void SetDialogRegistry(IQLDialogRegistry* registry) { dialogs_ = registry; }

    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // Moves the outline items of dropped rows under the target, one undo step; rows of another
    // project stay and a warning says so once. False when nothing moved.
    bool MoveDroppedRows(const SQLGanttRowDrop& drop);
    // The row's task note as the tooltip of the grid.
    void ShowRowNoteTip(QPRowIndex row);
    // True from an Enter character that appended a task until the grid has had that key: the
    // grid's own request for a row past the last one is then already answered.
    bool AppendedForCurrentKey() const { return enter_appended_; }
    // The bounds kept from the chart's last content computation.
    const CZRRect& GetRememberedBounds() const { return bounds_; }

private:
    bool OnGridNotification(CZRNotification* message);
    void OnContentRect(CZRRect& bounds);
    void OnChartResized(double width);
    // The remembered bounds widened for a visible width, down to the grid's last row.
    CZRRect ChartScrollArea(double visible_width) const;
    void OnPointerEntered(void* drawing);
    void SetTimeScaleRange(const CZRRect& bounds);
    // Before a vertical scroll to the position: the header bands of grid and chart.
    void RepaintHeaderBands(double position);

    IQLGanttCommandView* controller_;  // not owned
    CQLGanttTaskCommands* commands_;   // not owned
    IQLDialogRegistry* dialogs_ = nullptr;
    std::vector<CZRBroadcaster*> joined_;
    CZRRect bounds_;
    bool enter_appended_ = false;
};
