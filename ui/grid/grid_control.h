#pragma once
// The grid view's model side as far as the kernel needs it: the grid control is the manager
// the kernel registers, and it holds the grid's update bracket.
//
// Update bracket: Begin raises the nesting; the outermost Begin clears the layout flags and
// opens a group on the kernel's undo manager. End lowers it; the outermost End either commits
// (lays out through the layout hook, then closes the undo group: one undo step) or, when the
// bracket was cancelled, cancels the undo group so the bracket's changes are rolled back. While
// the outermost End runs, Begin and End do nothing. The cancelled flag only lives for the
// bracket that was cancelled.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/controls/inplace_edit_base.h"
#include "ui/graphics/font.h"
#include "ui/grid/grid_control_header_manager.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_select_manager.h"
#include "ui/grid/grid_control_state_manager.h"
#include "ui/grid/grid_notification.h"
#include "ui/view/view.h"

class IZRRichTextService;
class CZRGridControlStyleManager;

// The view options of the grid, undoable.
class CZRGridControlCustomProp : public CZRGridControlHeaderManagerProp {
public:
    uint8_t horizontal_lines = 1;
    uint8_t vertical_lines = 1;
    uint8_t dividers_in_headers_only = 0;
    uint8_t archived_option = 0;  // stored; read by nothing
    uint8_t rows_resizable = 0;
    uint8_t focus_frame_option = 0;  // not stored
    uint8_t row_highlight = 0;
    uint8_t column_highlight = 0;
    double default_row_height = 20.0;
    int32_t reserved = 0;  // stored; read by nothing
    int32_t fixed_focus_column = -1;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

// The grid view: a framework view over the grid model, the model's header manager and the
// owner of the layout lists. Geometry is in view units.
class CZRGridControlCustom : public CZRView,
                             public CZRGridControlSelectManager,
                             public CZRGridControlHeaderManager,
                             public CZRSubstrateInplaceEdit {
public:
    explicit CZRGridControlCustom(CZRGridContext* context);
    ~CZRGridControlCustom() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlCustomProp>();
    }
    // The header manager's data, then the options.
    void Serialize(CZRArch& archive) override;
    // Undo and redo of the kernel lay the grid out again; column changes from the columns it
    // listens to mark the columns changed; view notifications go to the view.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // The cell, row, column header and header row classes.
    void GetClassCreators(CreatorMap& creators) override;

    // The view options as they stand; null while the grid is deleted.
    const CZRGridControlCustomProp* GetOptions() const {
        return ReadProp<CZRGridControlCustomProp>();
    }
    double GetDefaultRowHeight() const;
    // Written without a bracket of its own and without comparing; never below 5.
    void SetDefaultRowHeight(double height);
    CZRGridControlStyleManager* GetStyleManager() const;

    // The rich-text service that measures and draws rich cell text; the grid owns it.
    IZRRichTextService* GetRichTextService() const { return rich_text_.get(); }
    void SetRichTextService(std::unique_ptr<IZRRichTextService> service);

    // The list of all rows in tree order, header row first; the position is the row index.
    // Rebuilt when rows were added or removed.
    const std::vector<CZRGridControlRow*>& GetAllRows() const { return all_rows_; }
    // Null outside the list.
    CZRGridControlRow* GetRow(int32_t row_index) const;
    // Every row the grid holds now: the header row, then the rows of the tree, depth first.
    virtual std::vector<CZRGridControlRow*> WalkRows() const;
    // Shown rows: the layout of the last rebuild, top to bottom; the position is the shown
    // position. Tops ascend, so the row at a y is found by binary search.
    struct ShownRow {
        CZRGridControlRow* row;
        double top;
        double height;
    };
    struct ShownColumn {
        CZRGridControlColumnHeader* column;
        double left;
        double width;
    };
    virtual int32_t GetRowCount() const { return static_cast<int32_t>(shown_rows_.size()); }
    // Null outside the list.
    virtual CZRGridControlRow* GetShownRow(int32_t position) const;
    const std::vector<ShownRow>& GetShownRows() const { return shown_rows_; }
    const std::vector<ShownColumn>& GetColumnLayout() const { return column_layout_; }
    // Lays the rows out again when layout flag 0 is set (or forced); the tree grid fills it in.
    virtual void RebuildRows(bool force);
    // Lays the columns out again when layout flag 1 is set (or forced).
    void LayoutColumns(bool force);
    // Hands the extent to the host when layout flag 2 is set (or forced).
    void UpdateScrollArea(bool force);
    double GetTotalWidth() const;
    double GetTotalHeight() const;
    double GetFixedRowsHeight() const;
    double GetFixedColumnsWidth() const;
    // The row at y: the last row whose top is at or above y (a top within 1e-6 counts), none
    // below the last row. Unless raw, a y inside the fixed rows' band of the visible area
    // finds the fixed row whatever the scroll position.
    CZRGridControlRow* RowAtY(double y, int32_t& position, bool raw) const;
    CZRGridControlColumnHeader* ColumnAtX(double x, int32_t& position, bool raw) const;
    // (shown row, display column); unless raw, a fixed row or column answers (-1, -1).
    std::pair<int32_t, int32_t> CellFromPoint(double x, double y, bool raw) const;
    // The top left of a cell; false unless both exist.
    bool GetCellOrigin(int32_t row, int32_t column, double& x, double& y, bool raw) const;
    // The visible part of the grid in view units: the client rectangle of the host.
    virtual CZRRect GetVisibleViewRect() const;
    // The extent for the scroll bars, handed to the host.
    virtual void OnScrollAreaChanged(const CZRRect& area) { SetScrollArea(area); }

    // Shown row and display column of a cell that exists in the layout.
    bool IsCellValid(int32_t row, int32_t column) const;
    // The cell's rectangle (right and bottom one unit inside the next cell); unless positions,
    // the arguments are a row index and a column header index.
    bool GetCellRect(int32_t row, int32_t column, CZRRect& rect, bool positions = true) const;
    // The band of a shown row across the scroll area, or of a display column down it.
    bool GetRowRect(int32_t row, CZRRect& rect) const;
    bool GetColumnRect(int32_t column, CZRRect& rect) const;
    // Neighbours in display order, in the terms of the argument; -1 at the ends.
    int32_t GetPreviousShownRow(int32_t row, bool position, bool skip_fixed) const;
    int32_t GetNextShownRow(int32_t row, bool position) const;
    int32_t GetNextColumn(int32_t column, bool position) const;
    int32_t GetPreviousColumn(int32_t column, bool position, bool skip_fixed) const;
    // Scrolls so the cell shows beside the fixed bands; listeners hear a scroll notification
    // for each axis that moved.
    void EnsureCellVisible(int32_t row, int32_t column, bool positions);
    // The fixed bands are repainted when the view scrolls; an open editor stores its value
    // first, so scrolling never loses typed text.
    double ValidateHScroll(int32_t step, double position) override;
    double ValidateVScroll(int32_t step, double position) override;
    void InvalidateColumn(int32_t column, bool positions);

    // Paints nothing while a layout is pending: the area is invalidated again.
    void Draw(IKVGraphics* graphics, CZRRect updateRect) override;
    // Background, the cells inside the update rectangle (the visible area without one; the
    // fixed bands over the scrolled cells), the empty header box right of the last column,
    // grid lines in the scrollable area and, on screen, the selection. A graphics that reports
    // printer output prints: whole blocks, no selection.
    virtual void PaintGrid(IKVGraphics* graphics, const CZRRect* update);
    // Shown rows [first_row, end_row) by display columns [first_column, end_column); on screen
    // only cells in the window's update region.
    void PaintCells(IKVGraphics* graphics, int32_t first_row, int32_t end_row, int32_t first_column,
                    int32_t end_column);
    // One cell by row index and column header index; fixed cells are header boxes. A plain
    // text cell stores its measured text width + 10.
    virtual void PaintCell(IKVGraphics* graphics, const CZRRect& rect, int32_t row_index,
                           int32_t column, CZRGridControlCell* cell, bool fixed);
    // Images and tree decorations left of the content; may narrow the content rectangle.
    virtual void PaintCellDecorations(IKVGraphics* graphics, CZRGridControlCell* cell,
                                      CZRRect& content) {}
    // The selected ranges (or rows, columns, everything) tinted, the focus cell framed; never
    // over the fixed bands.
    void PaintSelection(IKVGraphics* graphics, const CZRRect& update);
    // True with out empty when the rectangle lies wholly on the printable page; else out is
    // the overlap and the answer whether there is one.
    bool ClipToPrintablePage(const CZRRect& rect, CZRRect& out) const;
    // The mouse state's feedback over the cells.
    virtual void DrawFeedback(IKVGraphics* graphics) { mouse_states_->DrawFeedback(graphics); }
    // The mouse delegate: every button and move goes to the mouse-state machine.
    int32_t OnMouseLeave(double x, double y, uint32_t flags) override {
        return mouse_states_->OnMouseLeave(flags, x, y);
    }
    int32_t OnMouseMove(double x, double y, uint32_t flags) override {
        return mouse_states_->OnMouseMove(flags, x, y);
    }
    int32_t OnLButtonDblClk(double x, double y, uint32_t flags) override {
        return mouse_states_->OnLButtonDblClk(flags, x, y);
    }
    int32_t OnLButtonDown(double x, double y, uint32_t flags) override {
        return mouse_states_->OnLButtonDown(flags, x, y);
    }
    int32_t OnLButtonUp(double x, double y, uint32_t flags) override {
        return mouse_states_->OnLButtonUp(flags, x, y);
    }
    int32_t OnRButtonDown(double x, double y, uint32_t flags) override {
        return mouse_states_->OnRButtonDown(flags, x, y);
    }
    int32_t OnRButtonUp(double x, double y, uint32_t flags) override {
        return mouse_states_->OnRButtonUp(flags, x, y);
    }
    CZRGridControlStateManager& GetMouseStates() const { return *mouse_states_; }
    // Column sizing shows a dashed line of the default style instead of the tinted band.
    bool IsDashedSizingLine() const { return dashed_sizing_line_; }
    void SetDashedSizingLine(bool dashed) { dashed_sizing_line_ = dashed; }
    // The selection colour (0x00BBGGRR), -1 for the system's highlight colour.
    void SetSelectionColor(int32_t color) { selection_color_ = color; }
    // Cells visited by the last PaintGrid.
    int64_t GetPaintedCellCount() const { return painted_cells_; }

    // Replaces the grid font and scales the row heights by the change of size.
    void SetFont(const std::u16string& face, double size, int32_t style);
    // "Arial" 8 and rows of 20 again.
    void ResetFont();
    void ScaleRowHeights();
    const CKVFont& GetFont() const { return font_; }
    const std::u16string& GetFontFace() const { return font_face_; }
    double GetFontSize() const { return font_size_; }
    // Each scrollable column from the fixed column count on gets the widest measured text of
    // its shown cells; nothing without a fixed column.
    void FitColumnWidths();
    // The options back to their reset values, in one bracket; an open edit is cancelled.
    void ResetOptions();
    // The rectangle an editor of the cell takes; false when the cell takes none.
    virtual bool AdjustEditRect(int32_t row, int32_t column, CZRRect& rect);

    // Printing: pages across times pages down of the document's printing properties; each
    // page shows the part of the grid at its offset.
    struct PrintState {
        double offset_x = 0.0;
        double offset_y = 0.0;
        double scale_x = 1.0;
        double scale_y = 1.0;
        double fit_x = 0.0;
        double fit_y = 0.0;
        CZRRect printable;
        bool page_above = false;
        bool page_left = false;
        bool page_right = false;
        bool page_below = false;
    };
    const PrintState& GetPrintState() const { return print_; }
    // The area (grid coordinates) printed cell text is clipped to, for a view that prints the
    // grid in slices of its own.
    void SetPrintableRect(const CZRRect& rect) { print_.printable = rect; }
    // The printer page (width, height) printing lays pages out on.
    void SetPrinterPage(double width, double height) {
        printer_width_ = width;
        printer_height_ = height;
    }
    void GetPageCount(int32_t& pages) override;
    void OnBeginPrinting() override;
    void OnPrintHook1(int32_t page, void* pointer) override;
    void PrintPage(int32_t page, IKVGraphics* graphics) override;
    // The printable page while a page prints, else the host's client rectangle.
    CZRRect GetClientRect() override;
    // The view's attach, then the scroll area.
    void OnAttach() override;

    CZRRowsComparator* GetRowsComparator() const { return comparator_; }
    void SetRowsComparator(CZRRowsComparator* comparator) { comparator_ = comparator; }
    CZRGridExtendedDataHub* GetExtendedDataHub() const { return data_hub_; }
    void SetExtendedDataHub(CZRGridExtendedDataHub* hub) { data_hub_ = hub; }
    // Set by the comparator's rejections during a rebuild.
    void NoteRowFiltered() { rows_filtered_ = true; }
    // Broadcasts a grid notification; answers the second parameter as the listeners left it.
    int32_t Notify(int32_t code, int32_t param1 = 0, int32_t param2 = 0);
    // The same with a record as the first parameter; a pointer answer comes back in answer.
    int32_t NotifyRecord(int32_t code, void* record, int32_t param2, void** answer = nullptr);
    // Whether a rebuild must toggle a node's button: the tree grid answers.
    virtual bool HitTreeButton(int32_t flags, double x, double y, const CZRRect& cell_rect) {
        return false;
    }

    // Repaint requests of rows and cells.
    virtual void InvalidateRow(int32_t row, bool positions);
    virtual void InvalidateCell(int32_t row, int32_t column, bool positions);
    void InvalidateAll() override { CZRView::InvalidateAll(); }
    // Layout flags 1 and 2, and a repaint.
    void MarkColumnsChanged();

    // Selection: the manager's operations with the grid's extent and announcements.
    using CZRView::SetFocus;
    // Routed through SetFocusCell, so every focus set is announced.
    bool SetFocus(int32_t row, int32_t column, bool clear) override;
    int32_t GetFirstDataRow() const override;
    bool IsCellInGrid(int32_t row, int32_t column) const override;
    // A fixed focus column takes the focus; refused outside the grid, on a header row and on
    // a missing row; the cell is scrolled into sight.
    bool ValidateFocus(int32_t old_row, int32_t old_column, int32_t& row, int32_t& column,
                       bool no_redraw) override;
    void RedrawRange(const CZRGridSelectionRange& range) override;
    void OnSelectionChanged() override;
    void OnRangeRedrawn() override;
    void ClearSelection() override;
    void SelectAll() override;
    void SetRowMode(bool row_mode) override;
    int32_t GetFocusColumn() const { return GetFocusCell().second; }
    // The manager's focus (arguments as positions, else row index and column header index);
    // notification 4 whenever the focus is set, also on the same cell.
    virtual bool SetFocusCell(int32_t row, int32_t column, bool clear_selection, bool positions);
    // A keyboard move: Shift extends from the process-wide anchor cell.
    bool MoveFocusTo(int32_t row, int32_t column, uint32_t flags);
    // From the top left of the range's first cell to the bottom right of its last; a row range
    // spans every column.
    bool GetRangeRect(const CZRGridSelectionRange& range, CZRRect& rect, bool raw) const;
    // Repaints the range (across the clip with row or column highlight, by default the client
    // rectangle widened to the total size); answers notification 6.
    int32_t InvalidateRange(const CZRGridSelectionRange& range, const CZRRect* clip);
    void NotifyKeyNavigation();
    void NotifyMouseReleased();
    // The selected rows and the focus kept by row, so a rebuild that moves rows keeps them;
    // a row that is gone or no longer shown stays unselected.
    void SaveSelection();
    bool RestoreSelection();
    void SetFixedFocusColumn(int32_t column_index);
    bool GetEnterMovesDown() const { return enter_moves_down_; }
    void SetEnterMovesDown(bool down) { enter_moves_down_ = down; }
    // Keys: Enter moves down or asks the hub for a row; Space and F2 open the focus cell's
    // editor, a typed letter or digit opens it with that character; the arrows move the focus.
    // A key's character arrives before its key-down: a character that acted makes the
    // key-down of the same key do nothing, and no key leaves that suppression behind.
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnChar(int32_t character, uint32_t flags) override;
    void OnMoveLeft(uint32_t flags) override;
    void OnMoveRight(uint32_t flags) override;
    void OnMoveUp(uint32_t flags) override;
    void OnMoveDown(uint32_t flags) override;
    // Opens the editor of a cell (shown row, display column) with a typed character, or at a
    // point in view units when x and y are not -1. Nothing while an editor is open or when
    // CanEditCell refuses. The editor gets the row's user data as its row data: rows whose
    // cells are edited in place hold a CZRInplaceEditBaseData* there.
    virtual void BeginEdit(int32_t row, int32_t column, uint32_t character, double x, double y);
    // A cell in sight, in a data row with user data, not read-only, with an editor of its own
    // or of its column; the editor rectangle comes back in window coordinates.
    virtual bool CanEditCell(int32_t row, int32_t column, CZRRect& rect, CZRGridControlCell*& cell);
    // The cell an open editor edits, (-1, -1) while none is open.
    std::pair<int32_t, int32_t> GetEditedCell() const { return {edited_row_, edited_column_}; }
    // The in-place edit host takes an editor of a column or cell.
    virtual void AttachEditData(CZRCustomInplaceEdit* editor) { AttachEditor(editor); }
    // The store runs in one bracket between notifications 1 and 2; the cell is repainted and
    // the keyboard focus comes back to the grid.
    void OnBeforeStore() override;
    void OnAfterStore() override;
    void OnEditEnded() override;
    void OnStoring(CZRCustomInplaceEdit* editor) override;
    void OnStored(CZRCustomInplaceEdit* editor) override;
    // Nothing stored, nothing announced; the cell is repainted.
    void CancelEdit() override;

    // Header manager hooks: a cell at the index added to or removed from every row.
    void OnColumnInserted(int32_t column_index) override;
    void OnColumnRemoved(int32_t column_index) override;
    void OnColumnsChanged() override;

    void BeginUpdate();
    void EndUpdate();
    // The open bracket ends by cancelling (set through the grid context).
    void MarkCancelled() { cancelled_ = true; }

    int32_t GetUpdateNesting() const { return nesting_; }
    bool IsEndingUpdate() const { return ending_; }
    bool IsUpdateCancelled() const { return cancelled_; }
    // Set by row changes; cleared when an outermost bracket opens.
    bool AreRowsDirty() const { return rows_dirty_; }
    void SetRowsDirty() { rows_dirty_ = true; }

protected:
    int32_t GetShownRowTotal() const override { return GetRowCount(); }
    // The outermost Begin: layout flags and rows-dirty cleared, undo group opened.
    virtual void OnBeginUpdate();
    // The outermost End of a bracket that was not cancelled: the layout hook, then the undo
    // group closed.
    virtual void CommitUpdate();
    // The outermost End of a cancelled bracket: the undo group cancelled, nothing laid out.
    // Objects the bracket made are gone, so the layout lists are dropped unread and rebuilt
    // whole at the next commit.
    virtual void CancelUpdate();
    // Rebuilds row and column positions and the extent as the layout flags ask, and repaints.
    virtual void LayoutAfterUpdate();
    // The all-rows list built anew from WalkRows, each row told its index.
    void CollectRows();
    void RefreshGrid() override { InvalidateAll(); }
    // Makes the header row, the grid's own row.
    void OnRegistered() override;
    // The start of a rebuild of the shown rows, and the placing of one row below the last.
    void ClearShownRows();
    void PlaceRow(CZRGridControlRow* row);
    bool RowsLost() const { return rows_lost_; }
    bool TakeRowsFiltered() {
        const bool filtered = rows_filtered_;
        rows_filtered_ = false;
        return filtered;
    }

private:
    static constexpr int32_t kSelectionAlpha = 30;

    void PaintBlocks(IKVGraphics* graphics, const CZRRect& area, bool printing);
    void PaintGridLines(IKVGraphics* graphics, const CZRRect& area, const CZRRect& visible,
                        double fixed_columns_width, double fixed_rows_height);
    void PaintSortMark(IKVGraphics* graphics, const CZRRect& rect, int32_t column);
    void PaintRichText(IKVGraphics* graphics, const CZRRect& content, const std::u16string& text,
                       bool printing);
    bool GetCellRectAt(int32_t row, int32_t column, CZRRect& rect, bool raw) const;
    // The view service's colour, or a plain one without a service.
    uint32_t SystemColor(int32_t which);
    void DrawHeaderBox(IKVGraphics* graphics, const CZRRect& rect, int32_t kind);
    static std::pair<int32_t, int32_t>& AnchorCell();
    // The shown position of a live row object, or -1.
    int32_t ShownPositionOfObject(int32_t object_id) const;
    void MoveByKey(int32_t row, int32_t column, uint32_t flags);

    // Shown position and display position of a cell given as positions or as indexes.
    bool ToPositions(int32_t& row, int32_t& column, bool positions) const;
    // The range of entries overlapping [from, to].
    std::pair<int32_t, int32_t> RowsBetween(double from, double to) const;
    std::pair<int32_t, int32_t> ColumnsBetween(double from, double to) const;

    std::unique_ptr<IZRRichTextService> rich_text_;
    std::unique_ptr<CZRGridControlStateManager> mouse_states_ =
        std::make_unique<CZRGridControlStateManager>(*this);
    bool dashed_sizing_line_ = false;
    CKVFont font_{u"Arial", 8.0, 0, hmp::ui::kUnitPoint};
    std::u16string font_face_ = u"Arial";
    double font_size_ = 8.0;
    double previous_font_size_ = 8.0;
    PrintState print_;
    double printer_width_ = 0.0;
    double printer_height_ = 0.0;
    bool printing_page_ = false;
    int64_t painted_cells_ = 0;
    int32_t selection_color_ = -1;
    double selection_frame_width_ = 2.0;
    bool enter_moves_down_ = true;
    bool suppress_key_ = false;
    int32_t edited_row_ = -1;
    int32_t edited_column_ = -1;
    // Kept by object id: a rebuild moves rows, and undo may take one away.
    std::vector<int32_t> kept_rows_;
    int32_t kept_focus_row_ = -1;
    int32_t kept_focus_column_ = -1;
    std::vector<CZRGridControlRow*> all_rows_;
    std::vector<ShownRow> shown_rows_;
    std::vector<ShownColumn> column_layout_;
    double next_top_ = 0.0;
    // The lists were dropped (a cancelled bracket): the next layout rebuilds them whole.
    bool rows_lost_ = false;
    bool columns_lost_ = false;
    CZRRowsComparator* comparator_ = nullptr;
    CZRGridExtendedDataHub* data_hub_ = nullptr;
    bool rows_filtered_ = false;
    int32_t nesting_ = 0;
    bool ending_ = false;
    bool cancelled_ = false;
    bool rows_dirty_ = false;
};

// The tree grid: every grid of the system is one.
class CZRGridControlProp : public CZRGridControlCustomProp {
public:
    int32_t tree_column = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

// Orders rows for a sort by one column: the comparator decides where it can, else the cell
// texts compare code unit by code unit; descending swaps the two rows first.
class CZRGridRowOrder {
public:
    CZRGridRowOrder(int32_t column, bool descending, CZRRowsComparator* comparator)
        : column_(column), descending_(descending), comparator_(comparator) {}
    bool operator()(CZRGridControlRow* a, CZRGridControlRow* b) const;

private:
    int32_t column_;
    bool descending_;
    CZRRowsComparator* comparator_;
};

// The tree grid: the rows of a tree of nodes under one root.
//
// Node operations run in one bracket each and set the rows-dirty flag and layout flag 0, so
// the commit rebuilds the rows. A load refuses a tree in which a node is its own ancestor or
// sits in two children lists, and drops list entries that name objects of another class.
class CZRGridControl : public CZRGridControlCustom {
public:
    explicit CZRGridControl(CZRGridContext* context) : CZRGridControlCustom(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlProp>();
    }
    // The grid view's data, then the root, the tree column and show tree.
    void Serialize(CZRArch& archive) override;

    // Adds the node and root classes.
    void GetClassCreators(CreatorMap& creators) override;
    void OnBeginLoad() override;
    bool OnCheckLoad() override;
    void OnEndLoad() override;

    CZRGridControlRoot* GetRoot() const { return root_.Get(); }
    bool IsTreeShown() const { return show_tree_; }
    void SetShowTree(bool show);
    int32_t GetTreeColumn() const;
    void SetTreeColumn(int32_t column_index);
    // The row's node: its container when that is a node, the root for the header row.
    CZRGridControlNode* GetNodeOfRow(const CZRGridControlRow* row) const;

    // A new node with a new row under the parent, at the index (appended when the index is
    // out of range); null without a live parent.
    virtual CZRGridControlNode* InsertNode(CZRGridControlNode* parent, int32_t index);
    // The child at the index is marked deleted and leaves the list; nothing out of range.
    virtual void RemoveNode(CZRGridControlNode* parent, int32_t index);
    // Nothing when the node would stay where it is, the index is negative or above the new
    // parent's child count, or the new parent lies inside the node's own subtree.
    virtual void MoveNode(CZRGridControlNode* node, CZRGridControlNode* new_parent, int32_t index);
    // Stores the node's expanded flag.
    virtual void SetNodeExpanded(CZRGridControlNode* node, bool expanded);

    std::vector<CZRGridControlRow*> WalkRows() const override;

    // The tree shapes the shown rows: shown, no filter, and not sorted by a column the
    // comparator can sort by.
    bool IsTreeActive() const;
    // Tree order with collapsed subtrees left out, or a flat sorted and filtered list.
    void RebuildRows(bool force) override;
    void Rebuild() { RebuildRows(true); }
    // Each row below gets the visible byte of its place in the tree.
    void UpdateVisibility(CZRGridControlNode* node, bool visible);
    // A click on a header: ascending, descending, then tree order again.
    void OnSortClick(int32_t column);
    // A press within the button band of the tree column toggles the row's node.
    bool HitTreeButton(int32_t flags, double x, double y, const CZRRect& cell_rect) override;
    // Depth of a row's node (0 for the root and the header row).
    int32_t GetDepthOfRow(const CZRGridControlRow* row) const;
    // The node of the row at a shown position, or null.
    CZRGridControlNode* GetNodeAtShownRow(int32_t position) const;
    // By shown position, or by row index (the header row's index gives null).
    CZRGridControlNode* GetNode(int32_t value, bool shown_position) const;
    // In the tree column of an active tree the editor starts right of the indentation.
    bool AdjustEditRect(int32_t row, int32_t column, CZRRect& rect) override;
    // The cell's images, then in the tree column the indentation and the node's button.
    void PaintCellDecorations(IKVGraphics* graphics, CZRGridControlCell* cell,
                              CZRRect& content) override;

protected:
    // Links the header row and the root.
    void OnRegistered() override;

private:
    // Kept across a load, so a failed one leaves them as they were.
    struct Saved {
        std::vector<int32_t> display_order;
        CZRGridRef<CZRGridControlRow> header_row;
        CZRGridRef<CZRGridControlRoot> root;
        CZRGridRef<CZRGridControlRow> root_row;
        bool root_expanded = true;
        bool show_tree = true;
    };

    CZRGridRef<CZRGridControlRoot> root_;
    bool show_tree_ = true;
    std::unique_ptr<Saved> saved_;
};
