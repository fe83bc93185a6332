#pragma once
// Grid columns and the header manager.
//
// A column header holds its caption, width and limits, flags, the display kind of its cells
// and the in-place editor for them. The header manager owns the columns in index order (the
// list is in its record, so undo restores it), keeps the display order (column indexes left to
// right; a column is shown when its index is in it; not undone), the header row (through its
// row container) and the header settings. The grid view is a header manager and fills in the
// three column hooks: a cell added to or removed from every row, and a relayout.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_row.h"

class CZRCustomInplaceEdit;
class CZRGridControlHeaderManager;

class CZRGridControlColumnHeaderProp : public CZRGridControlObjectProp {
public:
    int32_t flags = -1;  // read by nothing
    double width = 0.0;
    std::u16string caption;
    uint8_t check_box = 0;  // not stored
    uint8_t flag_a = 0;     // stored; read by nothing
    uint8_t resizable = 0;
    double min_width = -1.0;  // -1: none
    double max_width = -1.0;
    uint8_t flag_b = 1;  // stored; read by nothing
    int32_t display_kind = 2;
    CZRCustomInplaceEdit* editor = nullptr;  // the controller's; not stored
    int32_t index = -1;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlColumnHeader : public CZRGridControlObject {
public:
    explicit CZRGridControlColumnHeader(CZRGridContext* context) : CZRGridControlObject(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlColumnHeaderProp>();
    }
    // Flags, width, caption, flag byte, resizable, limits, flag byte, display kind, index.
    void Serialize(CZRArch& archive) override;
    // A deleted column hears nothing.
    void OnDelete() override { EnableListening(false); }

    // 0.0 while the column is not shown.
    double GetWidth() const;
    // The stored width, shown or not.
    double GetStoredWidth() const;
    // Clamped to the limits; an equal width is no change. Sets layout flags 1 and 2 and
    // announces code 0 with the old width.
    void SetWidth(double width);
    double GetMinWidth() const;
    double GetMaxWidth() const;
    // Each clamps the width at once when it no longer fits.
    void SetMinWidth(double width);
    void SetMaxWidth(double width);
    std::u16string GetCaption() const;
    // No bracket and no announcement.
    void SetCaption(const std::u16string& caption);
    bool IsResizable() const;
    void SetResizable(bool resizable);
    bool IsCheckBoxColumn() const;
    // Makes the column a check-box column (or a plain one again).
    void SetCheckBoxColumn(bool check_box);
    int32_t GetDisplayKind() const;
    void SetDisplayKind(int32_t kind);
    CZRCustomInplaceEdit* GetEditData() const;
    bool HasEditData() const { return GetEditData() != nullptr; }
    // Keeps the editor and hands it to the grid's in-place edit host.
    void SetEditData(CZRCustomInplaceEdit* editor);
    int32_t GetIndex() const;
    void SetIndex(int32_t index);

    // Position in the display order, -1 when not shown.
    int32_t GetDisplayPosition() const;
    void MoveTo(int32_t display_position);

private:
    CZRGridControlHeaderManager* Manager() const;
};

class CZRGridControlHeaderManagerProp : public CZRGridControlObjectProp {
public:
    std::vector<CZRGridRef<CZRGridControlColumnHeader>> columns;  // position = column index
    uint8_t header_row_shown = 0;
    double height = 25.0;  // stored and compared; read by nothing
    int32_t fixed_rows = 0;
    int32_t fixed_columns = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlHeaderManager : public CZRGridControlManager,
                                    public CZRGridControlRowContainer {
public:
    explicit CZRGridControlHeaderManager(CZRGridContext* context)
        : CZRGridControlManager(context) {}

    const ClassID* GetTypeDescriptor() const override;
    bool IsHeader() const override { return true; }
    // Header row, columns, display order, header settings.
    void Serialize(CZRArch& archive) override;
    // The header row goes with the manager.
    void OnDelete() override { DeleteRow(); }

    // The grid view's hooks.
    virtual void OnColumnInserted(int32_t column_index) = 0;
    virtual void OnColumnRemoved(int32_t column_index) = 0;
    virtual void OnColumnsChanged() = 0;

    int32_t GetColumnCount() const;
    // Null out of range.
    CZRGridControlColumnHeader* GetColumnHeader(int32_t index) const;
    int32_t AddColumn(double width, const std::u16string& caption);
    // A negative index counts as 0, one past the end appends; the column is shown at its
    // index (at the end of the display order when fewer are shown). Answers the index.
    virtual int32_t InsertColumn(int32_t index, double width, const std::u16string& caption);
    void RenumberColumns();

    // The fixed column count, capped by the number of columns.
    int32_t GetFixedColumnCount() const;
    void SetFixedColumnCount(int32_t count);
    int32_t GetFixedRowCount() const;

    const std::vector<int32_t>& GetDisplayOrder() const { return display_order_; }
    int32_t GetShownColumnCount() const { return static_cast<int32_t>(display_order_.size()); }
    // -1 (null) out of range.
    int32_t GetColumnAt(int32_t display_position) const;
    CZRGridControlColumnHeader* GetColumnHeaderAt(int32_t display_position) const;
    int32_t GetDisplayPosition(int32_t column_index) const;
    // Shows the column at the position, moves it there, or hides it (negative position). A
    // fixed column stays where it is; an index out of range is ignored. Not undone.
    virtual void MoveColumn(int32_t column_index, int32_t display_position);

    virtual void ShowHeaderRow(bool shown);
    // The fixed-row count: 1 while the header row is shown.
    virtual int32_t IsHeaderRowShown() const;
    double GetHeaderHeight() const;

    int32_t GetSortColumn() const { return sort_column_; }
    virtual void SetSortColumn(int32_t column_index) { sort_column_ = column_index; }
    int32_t GetSortState() const { return sort_state_; }
    void SetSortState(int32_t state) { sort_state_ = state; }
    // The state after the stored one: 0, 1, 2, then 0 again.
    int32_t NextSortState() const { return (sort_state_ + 1) % 3; }

    // The header row takes over a row's cells and record.
    void TakeCellsFrom(CZRGridControlRow& row);
    // After a whole load: an old plain header row becomes a header row, entries that name no
    // column leave the lists, and the header row is attached again.
    void AfterHeaderLoad();

protected:
    // Asks the grid to refresh.
    virtual void RefreshGrid() {}
    // The display order the stored data held; replaced by a load.
    std::vector<int32_t>& DisplayOrder() { return display_order_; }

private:
    std::vector<int32_t> display_order_;
    int32_t sort_column_ = -1;
    int32_t sort_state_ = 0;
};
