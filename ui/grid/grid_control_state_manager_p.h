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

// Sizing a row (the line runs across, following y) or a column (the line runs down,
// following x): a line follows the pointer, never above the minimum; the release sets the size.
class CZRGridControlStateSizing : public CZRGridControlState {
public:
    CZRGridControlStateSizing(CZRGridControlStateManager& manager, bool rows)
        : CZRGridControlState(manager), rows_(rows) {}
    bool OnEnter() override;
    int32_t OnMouseMove(uint32_t flags, double x, double y) override;
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override;
    int32_t OnMouseLeave(uint32_t, double, double) override { return 1; }
    int32_t OnRButtonDown(uint32_t, double, double) override { return 0; }
    int32_t OnRButtonUp(uint32_t, double, double) override { return 0; }
    void DrawFeedback(IKVGraphics* graphics) override;

protected:
    // The row or column being sized, in view coordinates; false when there is none.
    virtual bool GetBand(CZRRect& band) = 0;
    // The least size of the row or column.
    virtual double GetMinimumSize() const = 0;
    // Sets the new size from its far edge (at least the minimum); the grid is invalidated.
    virtual void Resize(double edge) = 0;
    // Where the line now is.
    double GetLine() const { return current_; }

private:
    double Along(double x, double y) const { return rows_ ? y : x; }
    double Start(const CZRRect& rect) const { return rows_ ? rect.top : rect.left; }
    double End(const CZRRect& rect) const { return rows_ ? rect.bottom : rect.right; }
    // The part of `client` from `from` to `to` along the sizing direction.
    CZRRect Across(const CZRRect& client, double from, double to) const;

    const bool rows_;
    double minimum_ = 0.0;
    double current_ = 0.0;
};

class CZRGridControlStateRowSizing : public CZRGridControlStateSizing {
public:
    explicit CZRGridControlStateRowSizing(CZRGridControlStateManager& manager)
        : CZRGridControlStateSizing(manager, true) {}
    int32_t OnLButtonDown(uint32_t, double, double) override { return 1; }
    int32_t GetCursorKind() const override { return 3; }

protected:
    bool GetBand(CZRRect& band) override;
    double GetMinimumSize() const override;
    void Resize(double edge) override;
};

class CZRGridControlStateColSizing : public CZRGridControlStateSizing {
public:
    explicit CZRGridControlStateColSizing(CZRGridControlStateManager& manager)
        : CZRGridControlStateSizing(manager, false) {}
    bool OnEnter() override;
    int32_t OnLButtonDown(uint32_t flags, double x, double y) override;
    int32_t OnLButtonDblClk(uint32_t, double, double) override { return 1; }
    int32_t GetCursorKind() const override { return 2; }
    // A dashed line alone when the grid asks for one.
    void DrawFeedback(IKVGraphics* graphics) override;

protected:
    bool GetBand(CZRRect& band) override;
    double GetMinimumSize() const override;
    void Resize(double edge) override;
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
