#pragma once
// The body the project list and the resource sheet share: a grid of one row per model object,
// kept in step with the model, edited in place, sorted, filtered and printed.
//
//   kernel events  -> the event table ORs change flags into the pending map (nothing drawn yet)
//   batch end      -> ApplyChanges: removals, additions, then refreshes in two grid brackets,
//                     renumbering, the filter check, one redraw
//   flush end      -> the filter message, once, when an added row is hidden by the filter
//
// While the document prints nothing changes in the grid: the changes of those batches wait and
// are applied when printing ends. The tie object -> grid node lives in the undo record, so undo
// and redo restore it with the grid's own objects. The derived controllers give the columns,
// events, texts, menus, panes and the operations on their model objects.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "ui/grid/grid_notification.h"
#include "views/inplace_editor_table.h"
#include "views/view_controller.h"
#include "views/view_kernels.h"

class CZRArch;
class CZRFilter;
class CZRFilterContext;
class CZRFilterUserData;
class CZRFontDataSrc;
class CZRGridControlNode;
class CZRGridKernel;
class CZRInplaceEditBaseData;
class IQLDialogRegistry;
class IQLFormatManager;
class IQPSheetClipboard;

using QPSheetRowMap = std::map<IZRObject*, CZRGridControlNode*, hmp::views::ByObjectId>;

// The sheet's undo record: which grid node shows which object.
class CQPSheetControllerProp : public CQPViewControllerProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    QPSheetRowMap rows;
};

struct QPSheetColumn {
    int32_t width = 0;
    int32_t alignment = 1;  // 1 left, 2 right, 3 centred
    std::u16string caption;
};

class CQPSheetController : public CQPViewController,
                           public CZRRowsComparator,
                           public CZRGridExtendedDataHub {
public:
    // Change flags of the pending map.
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;
    static constexpr int32_t kChanged = 4;
    static constexpr double kRowHeight = 20.0;

    // Joins the document's undo manager, its notifications and the kernel's events, and the
    // filter manager's notifications.
    explicit CQPSheetController(IQPViewDocument* document);
    ~CQPSheetController() override;
    CQPSheetController(const CQPSheetController&) = delete;
    CQPSheetController& operator=(const CQPSheetController&) = delete;

    // --- attachment --------------------------------------------------------------------------
    // Joins the grid's notifications, becomes its printing delegate and makes the editors.
    virtual void AttachGridKernel(CZRGridKernel* grid_kernel);
    CZRGridKernel* GetGridKernel() const { return m_grid_kernel; }
    // Null without a grid kernel.
    CZRGridControl* GetGridControl() const;
    const std::vector<QPSheetColumn>& GetColumns() const { return m_columns; }
    // Null for a column without an editor.
    CZRCustomInplaceEdit* GetEditor(int32_t column) const;
    void SetClipboard(IQPSheetClipboard* clipboard) { m_clipboard = clipboard; }

    // --- the undo record ---------------------------------------------------------------------
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPSheetControllerProp>();
    }
    // Null while the controller is marked deleted.
    const CQPSheetControllerProp* GetRecord() const;
    // The grid node of the object's row, or null.
    CZRGridControlNode* FindNode(IZRObject* object) const;
    CZRGridControlRow* FindRow(IZRObject* object) const;
    // The model object a grid row shows, or null.
    virtual IZRObject* ObjectOfRow(CZRGridControlRow* row) const = 0;

    // --- kernel events -----------------------------------------------------------------------
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    // The events with a flag are read; of the batch, only whether it is empty.
    bool TakesEvent(CZREventEnum id) const override { return m_event_flags.count(id) != 0; }
    bool ReadsWholeBatch() const override { return false; }
    int32_t OnFlushEnd() override;
    // The pending changes in their nine steps; kept for later while the document prints.
    void ApplyChanges();
    // Sets every row's cell 0 to its row index.
    void RenumberRows();
    // Fills every row's texts again.
    virtual void RefreshAllRows();

    // --- view operations ---------------------------------------------------------------------
    void RefreshView() override;
    bool CanApplyFilter(int32_t index) override;
    void RebuildGrid() override;
    void OnActivate() override { UpdateDialogsFromSelection(); }
    void OnDeactivate() override;
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    virtual void UpdateDialogsFromSelection() = 0;
    // The note of the object of the shown row as the grid's tooltip.
    void ShowRowNoteTip(int32_t position);

    // --- printing ----------------------------------------------------------------------------
    void GetPageCount(int32_t& pages) override;
    void OnBeginPrinting() override;
    // Applies the changes that waited for the printing, then refreshes the panes.
    void OnEndPrinting() override;
    bool CanPrint() const;

    // --- comparator and data hub -------------------------------------------------------------
    int32_t CompareRows(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column);
    bool IsSortableColumn(int32_t column) const { return column > 0; }
    bool AcceptRow(CZRGridControlRow* row);
    int32_t AppendRow(int32_t status);
    int32_t Compare(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column) override {
        return CompareRows(a, b, column);
    }
    bool CanSortBy(int32_t column) override { return IsSortableColumn(column); }
    bool IsFilterActive() override { return CanApplyFilter(m_active_filter); }
    bool PassesFilter(CZRGridControlRow* row, int32_t) override { return AcceptRow(row); }
    int32_t OnAppendRequest(int32_t status) override { return AppendRow(status); }

    // --- commands ----------------------------------------------------------------------------
    // Adds one object to the model (its own transaction) and selects its row.
    virtual void InsertObject() = 0;
    virtual void DeleteSelected() = 0;
    void CopySelected();
    // Copies, then deletes.
    void CutSelected();
    virtual void Paste();
    // Runs inside a paste's undo step once the pasted objects have their rows.
    virtual void FinishPaste() {}
    void SelectAllRows();
    void CustomizeColumns();
    // Not printing, a row selected and no cell being edited.
    bool HasSelectionToDelete() const;
    bool CanCopySelection() const { return HasSelectionToDelete(); }
    bool CanPaste() const;
    bool CanSelectAll() const;
    bool IsSingleRowSelected() const;
    bool CanCustomizeColumns() const;
    // The model objects of the selected rows, in selection order.
    std::vector<IZRObject*> GetSelectedObjects() const;

    // --- fonts -------------------------------------------------------------------------------
    void SetGridFont(const std::u16string& face, double size, int32_t style);
    // The sheet's entry of the document's font table; null without one.
    const CZRFontDataSrc* GetGridFont() const { return FontSource(); }
    void IncreaseFontSize();
    void DecreaseFontSize();
    bool CanIncreaseFontSize() const;
    bool CanDecreaseFontSize() const;
    int32_t GetFontSizeIndex() const { return m_font_size_index; }
    void SetFontSizeIndex(int32_t index) { m_font_size_index = index; }

    // --- the view data's section -------------------------------------------------------------
    // Count, then (object id, node id) pairs in object-id order. A pair naming no object of
    // the sheet's class, or no grid node, is skipped on reading.
    void SerializeRows(CZRArch& archive);
    void RestoreAfterLoad(CZRArch& archive, bool rebuild);

protected:
    // --- what each sheet gives ---------------------------------------------------------------
    // The changed object an event names, or null.
    virtual IZRObject* ObjectOfEvent(const Event& event) const = 0;
    virtual IZRObject* ObjectOfStoredId(int32_t stored_id) const = 0;
    virtual CZRInplaceEditBaseData* RowDataOf(IZRObject* object) const = 0;
    virtual CZRFilterUserData* FilterDataOf(IZRObject* object) const = 0;
    // The flags whose presence asks for a refresh of the row.
    virtual int32_t RefreshFlags() const { return kChanged; }
    virtual void FillRowTexts(CZRGridControlRow& row, IZRObject* object) = 0;
    virtual hmp::views::InplaceEditorMap CreateEditors(CZRGridControl* grid) = 0;
    virtual int32_t FilterKind() const = 0;
    virtual bool MatchesFilter(const CZRFilter& filter, const CZRFilterUserData* data) const;
    // Ordering value of a column the comparator decides; false leaves it to the cell texts.
    virtual bool SortValue(IZRObject* object, int32_t column, double& value) const = 0;
    virtual int32_t ObjectMenuKind() const = 0;
    virtual const CZRFontDataSrc* FontSource() const = 0;
    // The document's font table entry the sheet's font is stored in; null without one.
    virtual CZRFontDataSrc* EditFontSource() = 0;
    virtual std::u16string NoteOf(IZRObject* object) const = 0;
    // Every object of the model, in its manager's order.
    virtual std::vector<IZRObject*> AllObjects() const = 0;
    virtual void EmptyPanes() = 0;
    // A row was added for the object.
    virtual void OnRowAdded(IZRObject*) {}
    // Before the refresh bracket of a batch closes.
    virtual void BeforeRefreshEnds(CZRGridControl&) {}
    virtual bool MarksDocumentModified() const { return false; }

    // Helpers for the derived sheets.
    void SetColumns(std::vector<QPSheetColumn> columns) { m_columns = std::move(columns); }
    void SetEventFlag(int32_t event_id, int32_t flag) { m_event_flags[event_id] = flag; }
    IQLFormatManager* Formats() const;
    IQLDialogRegistry* Dialogs() const;
    CZRObjectManagerT<ql_ClassID>* Objects() const;
    // Selects the cell of the row at the shown position, replacing the selection.
    void SelectRowCell(int32_t position, int32_t column);
    void RedrawGrid();
    // The texts of one row, then its height.
    void RefreshRow(IZRObject* object);
    // The filter message waits for the flush end.
    bool m_hidden_add_pending = false;

private:
    CQPSheetControllerProp* GetRecordForChange();
    void AddRow(IZRObject* object);
    void RemoveRow(IZRObject* object);
    const CZRFilter* ActiveFilter() const;

    std::map<IZRObject*, int32_t, hmp::views::ByObjectId> m_pending;
    // Changes of batches delivered while the document printed.
    std::map<IZRObject*, int32_t, hmp::views::ByObjectId> m_deferred;
    std::vector<QPSheetColumn> m_columns;
    hmp::views::InplaceEditorMap m_editors;
    CZRGridKernel* m_grid_kernel = nullptr;  // not owned
    int32_t m_font_size_index = 0;
    std::map<int32_t, int32_t> m_event_flags;
    IQPSheetClipboard* m_clipboard = nullptr;        // not owned
    CZRBroadcaster* m_filter_broadcaster = nullptr;  // not owned
};
