#pragma once
// Grid rows and cells, and the row container that holds a row (a tree node for body rows, the
// header manager for the header row).
//
// A row holds one cell per column (position in its list = column index), its height limits,
// the caller's user data and its style reference; a cell holds its text, flags word, measured
// text extent, display kind and style reference. Both follow the grid's change protocol (see
// grid_control_object.h) and resolve their effective style along cell, shared style, row and
// default style. Each listens to its effective style; every operation that changes which style
// applies moves that registration along, and a style notification asks the grid to repaint.
//
// Cells and rows are never destroyed while their kernel lives: removal marks them deleted, so
// undo revives them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/notification.h"
#include "framework/services/geometry.h"
#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_style.h"

class CZRGridControlRow;
class CZRGridControlCell;
class CZRGridControlCustom;
class CZRGridControlStyleManager;
struct CZRGridStyleReference;
class CZRCustomInplaceEdit;
class KVBMContext;

// A row or column size change, broadcast to the object's listeners: code 1 for rows (first
// parameter the row index), code 0 for columns (the column index); the old size rides along.
class CZRGridSizeMessage : public CZRNotificationMessage {
public:
    CZRGridSizeMessage(int32_t code, int32_t index, const double* old_size)
        : CZRNotificationMessage(code, index, 0), old_size_(old_size) {}
    const double* GetOldSize() const { return old_size_; }

private:
    const double* old_size_;
};

// Holds one row: not an undoable object part, so undo leaves the reference alone.
class CZRGridControlRowContainer {
public:
    virtual ~CZRGridControlRowContainer() = default;

    virtual bool IsHeader() const { return false; }
    // Clears the old row's back pointer, holds the new row and points it back here.
    void SetRow(CZRGridControlRow* row);
    CZRGridControlRow* GetHeldRow() const { return row_.Get(); }
    // Marks the held row deleted.
    void DeleteRow();
    // After a load: the row's back pointer, the row's and its cells' style listening and the
    // cells' column indexes.
    void AttachRow();
    // The row reference as an int32 object id (-1 when empty); loading registers a fix-up.
    void SerializeRowRef(CZRArch& archive, CZRObjectManagerT<GridClassID>* objects);

protected:
    // The reference itself, for a holder that keeps it across a failed load.
    CZRGridRef<CZRGridControlRow>& RowRef() { return row_; }

private:
    CZRGridRef<CZRGridControlRow> row_;
};

// Fields are ordered for size, not in their stored order (see Serialize).
class CZRGridControlRowProp : public CZRGridControlObjectProp {
public:
    int32_t style_id = -1;  // a shared style's object id; 0 or less: none
    std::vector<CZRGridRef<CZRGridControlCell>> cells;
    double height = 0.0;
    double min_height = 6.0;
    double max_height = -1.0;   // -1: no maximum
    void* user_data = nullptr;  // the caller's; not stored
    [[no_unique_address]] CZRGridRef<CZRGridControlStyle> own_style;
    uint32_t value = 0;     // stored and compared; read by nothing
    uint8_t flag_byte = 0;  // stored and compared; read by nothing
    uint8_t resizable = 1;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlRow : public CZRGridControlObject, public IZRStyleContainer {
public:
    explicit CZRGridControlRow(CZRGridContext* context) : CZRGridControlObject(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlRowProp>();
    }
    // Cells, flag byte, height, value, resizable, limits, style id and own style.
    void Serialize(CZRArch& archive) override;
    // The grid's default row height, a cell per column (unless loading), layout flags 0 and 2,
    // and listening to the default style.
    void OnCreate() override;
    // The cells go with the row; an own style is released.
    void OnDelete() override;
    void OnUndoRedo(int32_t change_code) override;
    // A style notification repaints the row where it is shown.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    double GetHeight() const;
    // Clamped to the limits; a change within 1e-6 is none. Announces code 1 with the old height.
    void SetHeight(double height, int32_t unused = 0);
    double GetMinHeight() const;
    double GetMaxHeight() const;
    // Clamped to the maximum; the height follows the new minimum.
    void SetMinHeight(double height);
    bool IsResizable() const;
    void SetResizable(bool resizable);
    void* GetUserData() const;
    void SetUserData(void* data);

    int32_t GetCellCount() const;
    // Null out of range.
    CZRGridControlCell* GetCell(int32_t index) const;
    // A new cell, inserted as InsertCell places it; its position.
    int32_t AddCell(int32_t index);
    // A negative index counts as 0, one past the end appends; answers the position.
    int32_t InsertCell(int32_t index, CZRGridControlCell* cell);
    // Marks the cell deleted and renumbers the rest; an index out of range changes nothing.
    bool RemoveCell(int32_t index);
    void RenumberCells();

    // Kept by the tree grid; not undone, not stored.
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    int32_t GetRowIndex() const { return row_index_; }
    void SetRowIndex(int32_t index) { row_index_ = index; }
    int32_t GetShownPosition() const { return shown_position_; }
    void SetShownPosition(int32_t position) { shown_position_ = position; }
    CZRGridControlRowContainer* GetContainer() const { return container_; }
    void SetContainer(CZRGridControlRowContainer* container) { container_ = container; }

    // Style resolution: the own style, else the default style for a style id of 0 or less,
    // else the grid style the id names (null when it names none).
    // own_only is not used by rows.
    CZRGridControlStyle* GetStyle(bool own_only = false) const override;
    // Nothing for a style that is not a grid style.
    void SetStyle(IZRStyle* style) override;
    int32_t GetStyleID() const;
    void SetStyleID(int32_t id);
    // Made on first use, based on the style that applied, so the look stays.
    CZRGridControlStyle* GetOwnStyle() override;
    bool HasOwnStyle() const;
    // Listens to the effective style and to no other style.
    void SyncListening();

    // The header row takes over an old row's cells and record (loading old kernels).
    void TakeCellsFrom(CZRGridControlRow& old);
    // Drops cell entries that name nothing (a damaged load).
    void DropEmptyCellRefs();

protected:
    CZRGridControlCustom* Grid() const;
    CZRGridControlStyleManager* StyleManager() const;

private:
    friend struct CZRGridStyleReference;
    // Moves the style registration around a change of the reference or id.
    template <class Change>
    void ChangeEffectiveStyle(Change change);
    // Appends `count` new cells in one bracket level, as that many AddCell calls at the end
    // would: each cell numbered and listening to the row's style, looked up once.
    void AppendNewCells(int32_t count);

    CZRGridControlRowContainer* container_ = nullptr;
    // A single-instance row is handed back by its creator; it is set up once.
    bool created_ = false;
    bool visible_ = true;
    int32_t row_index_ = -1;
    int32_t shown_position_ = -1;
};

// The single row of the header manager; its cells show the column captions.
class CZRGridControlHeaderRow : public CZRGridControlRow {
public:
    using CZRGridControlRow::CZRGridControlRow;
    // Hands back the live header row when there is one.
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;
};

// Fields are ordered for size, not in their stored order (see Serialize): a grid keeps one
// record per cell.
class CZRGridControlCellProp : public CZRGridControlObjectProp {
public:
    int32_t flags = 0x41;  // left, top, read-only
    CZRSize text_extent;
    [[no_unique_address]] CZRGridRef<CZRGridControlStyle> own_style;
    int32_t style_id = -1;
    int32_t display_kind = 0;  // 0: the column's kind applies
    std::u16string text;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

namespace hmp::grid {

// Cell flag bits.
constexpr int32_t kCellHAlignMask = 3;
constexpr int32_t kCellVAlignMask = 12;
constexpr int32_t kCellReadOnly = 0x40;
constexpr int32_t kCellChecked = 0x80;

}  // namespace hmp::grid

class CZRGridControlCell : public CZRGridControlObject, public IZRStyleContainer {
public:
    explicit CZRGridControlCell(CZRGridContext* context) : CZRGridControlObject(context) {}
    ~CZRGridControlCell() override;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlCellProp>();
    }
    // Flags, text, extent, display kind, style id and own style; data of the first version
    // carry one more int32 after the extent.
    void Serialize(CZRArch& archive) override;
    void OnUndoRedo(int32_t change_code) override;
    // A style notification repaints the cell where the grid shows it.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // Always opens a bracket (no comparison) and marks the text for a new layout.
    void SetText(const std::u16string& text);
    // SetText, and the flag bits under mask set to those of bits, in one bracket level.
    void SetTextAndFlags(const std::u16string& text, int32_t mask, int32_t bits);
    // The same, taking the text over.
    void SetTextAndFlags(std::u16string&& text, int32_t mask, int32_t bits);
    // The same inside a bracket level the caller holds open (its row's BeginChange), so that
    // the cells of a row filled together share one level.
    void WriteTextAndFlags(std::u16string&& text, int32_t mask, int32_t bits);
    // A header cell shows its column's caption.
    std::u16string GetText() const;
    // The parent when it is a row.
    CZRGridControlRow* GetRow() const;
    int32_t GetColumnIndex() const { return column_index_; }
    void SetColumnIndex(int32_t index) { column_index_ = index; }

    bool IsReadOnly() const { return HasFlags(hmp::grid::kCellReadOnly); }
    bool IsChecked() const { return HasFlags(hmp::grid::kCellChecked); }
    int32_t GetHAlign() const { return GetFlagField(hmp::grid::kCellHAlignMask, 0); }
    int32_t GetVAlign() const { return GetFlagField(hmp::grid::kCellVAlignMask, 2); }
    int32_t GetDisplayKind() const;
    void SetDisplayKind(int32_t kind);
    CZRSize GetTextExtent() const;

    // When the text changed and the column exists: the text measured for the column's width.
    bool UpdateTextLayout();
    // The display text measured by the grid's rich-text service for the width (32000 when the
    // width is 0 or less); false without a service.
    bool LayoutText(CZRSize& result, double width) const;
    bool IsTextChanged() const { return text_changed_; }
    double GetTextWidth() const { return text_width_; }
    void SetTextWidth(double width) { text_width_ = width; }

    // Not undone, not stored; the cell does not own the pictures.
    CZRCustomInplaceEdit* GetEditData() const { return extras_ ? extras_->editor : nullptr; }
    void SetEditData(CZRCustomInplaceEdit* editor);
    KVBMContext* GetImage(int32_t which) const;
    void SetImage(int32_t which, KVBMContext* image);
    const std::vector<KVBMContext*>& GetImageList() const;
    void SetImageList(std::vector<KVBMContext*> images) { Extras().image_list = std::move(images); }
    // An object the cell owns and deletes with itself; no grid operation uses it.
    RTTIObject* GetAttachment() const { return extras_ ? extras_->attachment.get() : nullptr; }
    void SetAttachment(std::unique_ptr<RTTIObject> attachment) {
        Extras().attachment = std::move(attachment);
    }

    // The grid's focus cell and selection.
    bool IsCurrent() const;
    bool IsSelected() const;

    // Style resolution: the own style; null with own_only; the row's effective style (the
    // default style without a row) for a style id of 0 or less; else the style the id names.
    CZRGridControlStyle* GetStyle(bool own_only = false) const override;
    void SetStyle(IZRStyle* style) override;
    int32_t GetStyleID() const;
    void SetStyleID(int32_t id);
    CZRGridControlStyle* GetOwnStyle() override;
    bool HasOwnStyle() const;
    void SyncListening();

protected:
    int32_t* FlagsWordOf(CZRGridControlObjectProp& record) const override {
        return &static_cast<CZRGridControlCellProp&>(record).flags;
    }

private:
    friend struct CZRGridStyleReference;
    friend class CZRGridControlRow;
    // A row's new cells: made in the row's context, whose grid side the row already knows.
    CZRGridControlCell(CZRGridContext* context, CZRGridControlContext* grid)
        : CZRGridControlObject(context, grid) {}
    CZRGridControlCustom* Grid() const;
    template <class Change>
    void ChangeEffectiveStyle(Change change);

    // What few cells carry lives apart, made on first use: a grid has a cell per row and
    // column, and each one is made and zeroed with the rows.
    struct CellExtras {
        std::unique_ptr<RTTIObject> attachment;
        KVBMContext* images[3] = {nullptr, nullptr, nullptr};
        std::vector<KVBMContext*> image_list;
        CZRCustomInplaceEdit* editor = nullptr;
    };
    CellExtras& Extras();

    double text_width_ = 0.0;
    std::unique_ptr<CellExtras> extras_;
    int32_t column_index_ = -1;
    bool text_changed_ = true;
};
