#pragma once
// The states of the grid's mouse-state machine; only the manager makes them.

#include <vector>

#include "framework/services/geometry.h"
#include "ui/grid/grid_control_state_manager.h"
#include "ui/grid/grid_notification.h"

class CKVBrush;
class CZRGridControlNode;
class CZRGridControlRow;

namespace hmp::grid {

// The translucent selection-coloured brush of sizing and move feedback, and a band filled
// with it.
CKVBrush FeedbackBrush(CZRGridControlCustom& grid);
void FillBand(IKVGraphics* graphics, const CKVBrush& brush, CZRRect rect);

// Idle: hover, clicks, right clicks and double clicks.
class CZRGridControlStateNothing : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnRButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDblClk(uint32_t flags, double x, double y) override;
    int32_t GetCursorKind() const override { return 1; }

private:
    int32_t hover_row_ = -1;
};

// Over a row divider, and over a column divider: a press starts sizing. Right clicks do
// nothing here and while sizing.
class CZRGridControlStateRowDivide : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t, double, double) override { return 1; }
    int32_t OnRButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnRButtonUp(uint32_t, double, double) override { return 0; }
    int32_t GetCursorKind() const override { return 3; }
};

class CZRGridControlStateColDivide : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t, double, double) override { return 1; }
    int32_t OnLButtonDblClk(uint32_t, double, double) override { return 1; }
    int32_t OnRButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnRButtonUp(uint32_t, double, double) override { return 0; }
    int32_t GetCursorKind() const override { return 2; }
};

// Sizing: a line follows the pointer, never above the minimum; the release sets the size.
class CZRGridControlStateRowSizing : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t, double, double) override { return 1; }
    int32_t OnMouseLeave(uint32_t, double, double) override { return 1; }
    int32_t OnRButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnRButtonUp(uint32_t, double, double) override { return 0; }
    int32_t GetCursorKind() const override { return 3; }
    void DrawFeedback(IKVGraphics* graphics) override;

private:
    double minimum_ = 0.0;
    double current_ = 0.0;
};

class CZRGridControlStateColSizing : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDblClk(uint32_t, double, double) override { return 1; }
    int32_t OnMouseLeave(uint32_t, double, double) override { return 1; }
    int32_t OnRButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnRButtonUp(uint32_t, double, double) override { return 0; }
    int32_t GetCursorKind() const override { return 2; }
    void DrawFeedback(IKVGraphics* graphics) override;

private:
    double minimum_ = 0.0;
    double current_ = 0.0;
};

// Pressed on a cell: a release is a click, a move of 5 units or more starts a drag.
class CZRGridControlStateMouseDown : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t, double, double) override { return 1; }
    int32_t OnMouseLeave(uint32_t, double, double) override { return 1; }
    int32_t GetCursorKind() const override { return 1; }
};

// Dragging out a cell range from the press cell.
class CZRGridControlStateSelectCell : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnMouseLeave(uint32_t flags, double x, double y) override;
    int32_t GetCursorKind() const override { return 1; }

private:
    int32_t last_row_ = -1;
    int32_t last_column_ = -1;
};

// Moving the pressed column to the right of the column divider under the pointer.
class CZRGridControlStateDragColumn : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnMouseLeave(uint32_t flags, double x, double y) override;
    int32_t GetCursorKind() const override { return 1; }
    void DrawFeedback(IKVGraphics* graphics) override;

private:
    void InvalidateTarget();
};

// Moving the selected rows to another place of the tree.
class CZRGridControlStateDragRow : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnMouseLeave(uint32_t flags, double x, double y) override;
    int32_t GetCursorKind() const override { return 1; }
    void DrawFeedback(IKVGraphics* graphics) override;
    // The target node and child index for the row divider under the last point; false (and
    // no target) when there is none or a listener refused it.
    bool ComputeTarget();

private:
    void InvalidateMark(int32_t row);
    CZRGridRowDropInfo MakeRecord() const;

    std::vector<CZRGridControlRow*> rows_;
    CZRGridControlNode* target_ = nullptr;
    int32_t index_ = -1;
    int32_t mark_row_ = -1;
};

// An application drag: the listeners do the work.
class CZRGridControlStateDragUser : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t, double, double) override { return 0; }
    int32_t GetCursorKind() const override { return 1; }
    void DrawFeedback(IKVGraphics* graphics) override;
};

// Over the text of a selected editable cell: a click opens its editor at the point.
class CZRGridControlStateOverText : public CZRGridControlState {
public:
    using CZRGridControlState::CZRGridControlState;
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t GetCursorKind() const override { return 6; }

private:
    bool pressed_ = false;
    CZRRect text_rect_;
    int32_t row_ = -1;
    int32_t column_ = -1;
};

}  // namespace hmp::grid
