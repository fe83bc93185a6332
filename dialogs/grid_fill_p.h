#pragma once
// Small helpers the two grids of the task information sheet share.

#include <cstdint>
#include <string>

#include "framework/services/string_manager.h"
#include "ui/controls/inplace_editors.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_header_manager.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"

namespace hmp::dialogs {

inline std::u16string KeyedText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// A cell's horizontal and vertical layout fields and whether it is read-only.
inline void SetCellLayout(CZRGridControlCell* cell, int32_t horizontal, int32_t vertical,
                          bool readOnly) {
    if (cell == nullptr) {
        return;
    }
    cell->SetFlagField(hmp::grid::kCellHAlignMask, horizontal, 0);
    cell->SetFlagField(hmp::grid::kCellVAlignMask, vertical, 2);
    cell->SetFlags(hmp::grid::kCellReadOnly, readOnly);
}

// Removes every row of a flat grid.
inline void RemoveAllRows(CZRGridControl* grid) {
    CZRGridControlNode* root = grid->GetRoot();
    while (root != nullptr && root->GetChildCount() > 0) {
        grid->RemoveNode(root, root->GetChildCount() - 1);
    }
}

// A choice from a list whose items carry the stored value as their data.
template <class T>
class CQLInplaceEditForDataList : public CQLInplaceComboEditOf<T, int32_t> {
public:
    using Base = CQLInplaceComboEditOf<T, int32_t>;

    CQLInplaceEditForDataList(IZRViewController* view, typename Base::Getter getter,
                              typename Base::Setter setter)
        : Base(view, std::move(getter), std::move(setter), false, kQLComboList) {}

protected:
    void ShowValue(const int32_t& value) override { this->SelectByData(value); }
    bool ReadValue(int32_t& value) override {
        const int32_t data = this->GetSelectedData();
        if (data < 0) {
            return false;
        }
        value = data;
        return true;
    }
};

}  // namespace hmp::dialogs
