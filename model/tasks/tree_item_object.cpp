/*
 * Forwards questions about linked outline items to the object's own tree item; an object without
 * one answers null or 0.
 */
#include "model/tasks/tree_item_object.h"

#include "model/outline/tree_item.h"

CQPTreeItem* CQPTreeItemObject::GetLinkedItem(int32_t i) const {
    CQPTreeItem* item = GetTreeItem();
    return item ? item->GetLinkedTreeItem(i) : nullptr;
}

int32_t CQPTreeItemObject::GetLinkedItemCount() const {
    CQPTreeItem* item = GetTreeItem();
    return item ? item->GetLinkedItemCount() : 0;
}
