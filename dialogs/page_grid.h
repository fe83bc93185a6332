#pragma once
// The base of the grids on the task information pages: a grid kernel with a header row whose
// rows keep their order, the in-place editors of its columns, and the row data the editors
// work on. A row is written again when one of its cells was stored.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/grid/grid_notification.h"

class CZRCustomInplaceEdit;
class CZRGridControl;
class CZRGridControlRow;
class CZRGridKernel;
class IZRViewController;

class CQPPageGrid : public CZRRowsComparator, public CZRListener {
public:
    CQPPageGrid();
    ~CQPPageGrid() override;
    CQPPageGrid(const CQPPageGrid&) = delete;
    CQPPageGrid& operator=(const CQPPageGrid&) = delete;

    // Once: the grid kernel, its columns and the editors over the view (may be null).
    virtual void Build(IZRViewController* view = nullptr) = 0;

    CZRGridKernel* GetKernel() const { return kernel_.get(); }
    CZRGridControl* GetGrid() const;

    // CZRRowsComparator: the rows keep their order.
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t) override { return false; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }

    // Code 2 (a cell was stored) writes that row again; a press on a cell starts no drag.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

protected:
    struct Column {
        int32_t width;
        int32_t title;  // keyed text
    };
    // Makes the kernel with its columns and header row; the caller gives the columns their
    // editors, then calls EndBuild.
    CZRGridControl* BeginBuild(std::initializer_list<Column> columns);
    void EndBuild();
    // Keeps an editor for as long as the grid lives and answers it.
    template <typename Editor>
    Editor* AdoptEditor(std::unique_ptr<Editor> editor) {
        Editor* kept = editor.get();
        editors_.push_back(std::move(editor));
        return kept;
    }
    // A new last row holding the data, inside an update.
    CZRGridControlRow* AppendRow(std::unique_ptr<CZRInplaceEditBaseData> data);
    // Cancels an edit and removes every row with its data.
    void RemoveRows();
    // The data of the rows, in the order they were added; a row's data can go before its row.
    const std::vector<std::unique_ptr<CZRInplaceEditBaseData>>& GetRowData() const {
        return rowData_;
    }
    void ForgetRowData(const CZRInplaceEditBaseData* data);
    virtual void WriteRow(CZRGridControlRow* row) = 0;

private:
    std::unique_ptr<CZRGridKernel> kernel_;  // declared first: it goes last
    std::vector<std::unique_ptr<CZRCustomInplaceEdit>> editors_;
    std::vector<std::unique_ptr<CZRInplaceEditBaseData>> rowData_;
};
