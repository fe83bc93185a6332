#pragma once
// Common kernel-object base of tasks and projects: what the outline asks of the object an item
// stands for.
#include <cstdint>

#include "model/object_refs.h"

#include "framework/kernel/kernel_object.h"

class CQPTask;
class CQPProject;
class CQPTreeItem;

class CQPTreeItemObject : public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPTreeItemObject(CZRContextT<ql_ClassID>* context)
        : CZRKernelObject<ql_ClassID>(context) {}

    ql_ClassID GetClassID() const override { return kQPClassTreeItemObject; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTreeItemObject; }

    virtual bool IsOutlineObject() const { return true; }
    virtual bool StandsForProject() const = 0;
    virtual CQPTask* GetTask() const = 0;
    virtual CQPProject* GetProject() const = 0;
    virtual CQPTreeItem* GetTreeItem() const = 0;
    // Null when i is out of range.
    CQPTreeItem* GetLinkedItem(int32_t i) const;
    int32_t GetLinkedItemCount() const;
};
