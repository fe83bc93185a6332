/*
 * Derives a position's size, horizontal centre and outline level through its branch and tree item;
 * a missing link gives a default size or level -1.
 */
#pragma once
// Small geometry helpers shared by the branch manager's files.

#include "framework/services/geometry.h"
#include "mindmap/branch.h"
#include "model/outline/tree_item.h"

namespace hmp::mindmap {

inline CZRSize SizeOf(const CQMBranchPos* pos) {
    const CQMBranch* branch = pos ? pos->GetBranchObject() : nullptr;
    return branch ? branch->GetSize() : CZRSize();
}

// pos must not be null here, unlike in the other two.
inline double CentreX(const CQMBranchPos* pos) {
    return pos->GetX() + SizeOf(pos).cx / 2.0;
}

inline int32_t LevelOf(const CQMBranchPos* pos) {
    const CQPTreeItem* item = pos ? pos->GetTreeItemObject() : nullptr;
    return item ? item->GetLevel() : -1;
}

}  // namespace hmp::mindmap
