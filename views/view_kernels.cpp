/*
 * Gives the view controllers shared helpers for ordering model objects, setting up grids and
 * renumbering a new kernel's objects. The grid helpers change the grid they are given directly and
 * open no update bracket themselves, so a caller wanting one holds a GridBracket around them.
 */
#include "views/view_kernels.h"

#include <functional>

#include "framework/kernel/object_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "ui/grid/grid_control.h"

namespace hmp::views {

bool ByObjectId::operator()(const IZRObject* a, const IZRObject* b) const {
    const int32_t ia = a != nullptr ? a->GetObjectID() : -1;
    const int32_t ib = b != nullptr ? b->GetObjectID() : -1;
    // A null counts as id -1, so it sorts before ids from 0 up.
    if (ia != ib) {
        return ia < ib;
    }
    // Distinct objects sharing an id stay separate map keys; std::less orders even unrelated
    // pointers, which a plain < does not guarantee.
    return std::less<const IZRObject*>()(a, b);
}

int32_t FontSizeIndexOf(double size, int32_t current) {
    // 10.5 becomes 10 and gives index 2; 13 is not listed and gives `current`.
    const auto whole = static_cast<int32_t>(size);
    for (size_t i = 0; i < kGridFontSizes.size(); ++i) {
        if (kGridFontSizes[i] == whole) {
            return static_cast<int32_t>(i);
        }
    }
    return current;
}

GridBracket::GridBracket(CZRGridControl* grid) : grid_(grid) {
    if (grid_ != nullptr) {
        grid_->BeginUpdate();
    }
}

void GridBracket::Close() {
    if (grid_ != nullptr) {
        grid_->EndUpdate();
        // Makes a second Close, such as the destructor's after an explicit one, do nothing, so
        // EndUpdate runs once.
        grid_ = nullptr;
    }
}

void SetGridColumn(CZRGridControl* grid, int32_t index, int32_t width,
                   const std::u16string& caption) {
    if (CZRGridControlColumnHeader* header = grid->GetColumnHeader(index)) {
        header->SetWidth(width);
        header->SetCaption(caption);
    } else {
        grid->AddColumn(width, caption);
    }
}

void AttachColumnEditors(CZRGridControl* grid, const InplaceEditorMap& editors) {
    for (const auto& entry : editors) {
        if (CZRGridControlColumnHeader* header = grid->GetColumnHeader(entry.first)) {
            header->SetEditData(entry.second.get());
        }
    }
    if (CZRGridControlRow* header = grid->GetRow(0)) {
        for (int32_t i = 0; i < header->GetCellCount(); ++i) {
            if (CZRGridControlCell* cell = header->GetCell(i)) {
                cell->SetFlagField(hmp::grid::kCellHAlignMask, 3, 0);
                cell->SetFlagField(hmp::grid::kCellVAlignMask, 3, 2);
            }
        }
    }
}

void RenumberObjects(CZRObjectManager_RTTIObject& objects) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch out(&file, false);
    // A failed write returns here, before a partial buffer could be read back into the objects.
    if (!objects.SerializeObjects(out)) {
        return;
    }
    CZRArch in(file.GetBuffer(), file.Tell(), true);
    objects.SerializeObjects(in);
    objects.ClearIDTranslation();
}

}  // namespace hmp::views
