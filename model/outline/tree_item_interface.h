#pragma once
// One node of a project's outline. The outline commands are carried out by the item's tree
// manager.

#include <cstdint>

#include "framework/kernel/kernel_object.h"

class IQPTask;
class IQPProject;
class IQPTreeItemManager;

class IQPTreeItem : public virtual IZRObject {
public:
    virtual bool IsOutlineObject() const = 0;
    // The item stands for a project's root task.
    virtual bool IsProjectItem() const = 0;
    // Null when the item is deleted or has no object.
    virtual IQPTask* GetObject() const = 0;
    virtual IQPProject* GetObjectProject() const = 0;
    // -1 at a root or when not found.
    virtual int32_t GetIndexInParent() const = 0;
    // -1 for a root, 0 for its children.
    virtual int32_t GetLevel() const = 0;
    virtual int32_t GetPosition() const = 0;
    virtual void ShiftLeft() = 0;
    virtual void ShiftRight() = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
    // A null item is an ancestor of every item.
    virtual bool HasAncestor(IQPTreeItem* item) const = 0;
    // position -1 appends; nothing for a null parent.
    virtual void ChangeParent(IQPTreeItem* newParent, int32_t position) = 0;
    virtual IQPTreeItem* GetParent() const = 0;
    virtual int32_t GetChildCount() const = 0;
    // Null when i is negative or not below the count.
    virtual IQPTreeItem* GetChild(int32_t i) const = 0;
    virtual int32_t GetLinkedItemCount() const = 0;
    virtual IQPTreeItem* GetLinkedItem(int32_t i) const = 0;
    virtual IQPTreeItemManager* GetTreeItemManager() const = 0;
};
