#pragma once
// The grid's mouse-state machine: one state object per state id, one of them current. The
// grid's mouse delegate hands every mouse event (view coordinates, modifier flags bit 0 Shift,
// bit 1 Ctrl, bit 2 Alt) to the manager, which passes it to the current state. States change
// the selection, open editors, size rows and columns, move columns and tree rows, set the
// cursor through SetState and paint their feedback after the grid.
//
// Selection protocol: a press locks the selection manager; the handlers that end a gesture
// (releases, leaving the view) unlock it and announce what changed once.
//
// Ids: 0 idle, 1 over a row divider, 2 sizing a row, 3 over a column divider, 4 sizing a
// column, 5 pressed, 6 range selection, 7 column move, 8 row move, 9 application drag,
// 10 over the text of an editable cell.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CZRGridControlCell;
class CZRGridControlCustom;
class CZRGridControlStateManager;
class IKVGraphics;

// What one gesture leaves for the next event, one set for the whole process (there is one
// mouse). Cells are kept as (shown row, display column); -1 is none.
struct CZRGridPointerState {
    int32_t press_row = -1;
    int32_t press_column = -1;
    double press_x = 0.0;
    double press_y = 0.0;
    double last_x = 0.0;
    double last_y = 0.0;
    int32_t last_hit = 0;
    // Divider cell 1 is the cell whose right or bottom edge is the divider (the one to
    // resize); cell 2 the one on the other side.
    int32_t cell1_row = -1;
    int32_t cell1_column = -1;
    int32_t cell2_row = -1;
    int32_t cell2_column = -1;

    bool HasCell1() const { return cell1_row >= 0 && cell1_column >= 0; }
    void ClearDividerCells() { cell1_row = cell1_column = cell2_row = cell2_column = -1; }
};

class CZRGridControlState {
public:
    explicit CZRGridControlState(CZRGridControlStateManager& manager) : manager_(manager) {}
    virtual ~CZRGridControlState() = default;
    CZRGridControlState(const CZRGridControlState&) = delete;
    CZRGridControlState& operator=(const CZRGridControlState&) = delete;

    // Handlers answer 1 when they handled the event.
    virtual int32_t OnMouseMove(uint32_t flags, double x, double y) = 0;
    virtual int32_t OnLButtonUp(uint32_t flags, double x, double y) = 0;
    virtual int32_t OnLButtonDown(uint32_t flags, double x, double y) = 0;
    // Focus to the grid, the press cell selected unless it already is; the focus follows.
    virtual int32_t OnRButtonDown(uint32_t flags, double x, double y);
    // Notification 26 with the cell under the point (-1s outside every cell).
    virtual int32_t OnRButtonUp(uint32_t flags, double x, double y);
    virtual int32_t OnLButtonDblClk(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnMouseLeave(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t GetCursorKind() const = 0;
    // False refuses the state; the current one stays.
    virtual bool OnEnter() { return true; }
    virtual void OnLeave() {}
    virtual void DrawFeedback(IKVGraphics* graphics) {}

    // 0 nothing, 1 inside a cell, 2 column divider, 3 row divider; fills the divider cells of
    // the pointer state. Kind 0 is the hover test (margins of 3); kind 2 takes only column
    // dividers and kind 3 only row dividers, the nearer edge of half a cell. Nothing while
    // an editor is open.
    int32_t HitTestDivider(double x, double y, int32_t kind);

protected:
    CZRGridControlStateManager& Manager() const { return manager_; }
    CZRGridControlCustom& Grid() const;
    static CZRGridPointerState& Pointer();

    void RecordLast(double x, double y);
    // Press point and the raw cell under it.
    void RecordPress(double x, double y);
    void CommitEdit();
    bool IsPressValid() const;
    // A row above the first data row, or the grid's own header row.
    bool IsHeaderRow(int32_t row) const;
    // The cell object at (shown row, display column), or null.
    CZRGridControlCell* CellAt(int32_t row, int32_t column) const;
    // Answers the check-box notification of a press on a check-box cell of a data row.
    void ToggleCheckBox(int32_t row, int32_t column);
    void RemoveToolTip();
    // After SetState: the current state hears the event at once.
    int32_t PassMove(uint32_t flags, double x, double y);
    // The selection is the focus cell alone (no change when it already is).
    void SelectFocusAlone(int32_t row, int32_t column);

private:
    CZRGridControlStateManager& manager_;
};

class CZRGridControlStateManager {
public:
    enum StateId : int32_t {
        kNothing = 0,
        kRowDivide = 1,
        kRowSizing = 2,
        kColDivide = 3,
        kColSizing = 4,
        kMouseDown = 5,
        kSelectCell = 6,
        kDragColumn = 7,
        kDragRow = 8,
        kDragUser = 9,
        kOverText = 10,
    };
    // A move closer than this to the press point is no drag.
    static constexpr double kDragDistance = 5.0;

    explicit CZRGridControlStateManager(CZRGridControlCustom& grid);
    ~CZRGridControlStateManager();
    CZRGridControlStateManager(const CZRGridControlStateManager&) = delete;
    CZRGridControlStateManager& operator=(const CZRGridControlStateManager&) = delete;

    int32_t OnMouseMove(uint32_t flags, double x, double y);
    // The state's release, then unlock, flush, and notification 29.
    int32_t OnLButtonUp(uint32_t flags, double x, double y);
    int32_t OnLButtonDown(uint32_t flags, double x, double y);
    int32_t OnRButtonDown(uint32_t flags, double x, double y);
    int32_t OnRButtonUp(uint32_t flags, double x, double y);
    int32_t OnLButtonDblClk(uint32_t flags, double x, double y);
    int32_t OnMouseLeave(uint32_t flags, double x, double y);
    void DrawFeedback(IKVGraphics* graphics);

    CZRGridControlCustom& GetGrid() const { return grid_; }
    // Made on first use; null for an unknown id.
    CZRGridControlState* GetState(int32_t id);
    // The idle state until another is set.
    CZRGridControlState* GetCurrentState();
    int32_t GetCurrentStateId() const { return current_; }
    // Asks the new state's OnEnter; on acceptance the old state leaves. The host's cursor
    // shows the (possibly unchanged) current state's kind either way.
    bool SetState(int32_t id);

    static CZRGridPointerState& Pointer();

private:
    std::unique_ptr<CZRGridControlState> MakeState(int32_t id);

    CZRGridControlCustom& grid_;
    std::map<int32_t, std::unique_ptr<CZRGridControlState>> states_;
    int32_t current_ = -1;
};
