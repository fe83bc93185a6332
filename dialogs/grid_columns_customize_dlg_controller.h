#pragma once
// The column customization dialog's model side (dialog 0): which columns of a view's grid are
// shown. The first two columns of a grid (row number and name) are always shown and never
// listed; list entry k stands for grid column k + 2. Apply shows the checked columns in grid
// order after the first two and hides the rest, whatever order the user had dragged them into.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dialogs/dialog.h"
#include "views/sheet_dialogs.h"

class CZRGridControl;

struct SQPGridColumnEntry {
    std::u16string caption;
    bool visible = false;
};

class CQPGridColumnsCustomizeDlgData : public CQLDlgData {
public:
    // List position -> entry, ascending.
    std::map<int32_t, SQPGridColumnEntry> columns;
};

class CQPGridColumnsCustomizeDlgController : public CQLDialogController,
                                             public CValueStateListener,
                                             public IQLColumnsDialog {
public:
    // The first grid column the dialog lists.
    static constexpr int32_t kFirstListedColumn = 2;

    std::unique_ptr<CQLDlgData> CreateData() override;
    // Keeps the grid and lists its columns 2..n-1: caption and whether it has a display position.
    void SetGrid(CZRGridControl* grid) override;
    // Columns 0 and 1 at positions 0 and 1, visible entries next in list order, hidden ones
    // removed from the display; one grid update. Nothing without a grid or a data object.
    void Apply() override;

    CZRGridControl* GetGrid() const { return grid_; }
    CQPGridColumnsCustomizeDlgData* GetColumnsData() const;

private:
    CZRGridControl* grid_ = nullptr;  // not owned
};
