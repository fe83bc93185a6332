#pragma once
// One node of a project's outline: its object, parent, children, linked items and position.
// Structural changes are made by the tree manager; the item stores and answers.
#include <cstdint>
#include <memory>

#include "model/object_refs.h"

#include "framework/kernel/kernel_object.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_prop.h"

class CQPTreeItemManager;
class CQPProject;
class CQPTask;

class CQPTreeItem final : public IQPTreeItem, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPTreeItem(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassTreeItem; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTreeItem; }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTreeItemProp>();
    }
    void Serialize(CZRArch& archive) override;

    // Null when the item is deleted.
    CQPTreeItemProp* GetCurrentState() { return GetCurrentStateAs<CQPTreeItemProp>(); }
    const CQPTreeItemProp* State() const { return ReadStateAs<CQPTreeItemProp>(); }

    // IQPTreeItem
    bool IsOutlineObject() const override;
    bool IsProjectItem() const override;
    IQPTask* GetObject() const override;
    IQPProject* GetObjectProject() const override;
    int32_t GetIndexInParent() const override;
    int32_t GetLevel() const override;
    // GetLevel() == 0, from the parent and its parent alone.
    bool IsTopLevel() const;
    int32_t GetPosition() const override;
    void ShiftLeft() override;
    void ShiftRight() override;
    void MoveUp() override;
    void MoveDown() override;
    bool HasAncestor(IQPTreeItem* item) const override;
    void ChangeParent(IQPTreeItem* newParent, int32_t position) override;
    IQPTreeItem* GetParent() const override { return GetParentItem(); }
    int32_t GetChildCount() const override {
        const CQPTreeItemProp* prop = State();
        return prop ? static_cast<int32_t>(prop->children.size()) : 0;
    }
    // GetChildCount() > 0.
    bool HasChildren() const {
        const CQPTreeItemProp* prop = State();
        return prop != nullptr && !prop->children.empty();
    }
    IQPTreeItem* GetChild(int32_t i) const override { return GetChildItem(i); }
    int32_t GetLinkedItemCount() const override;
    // Null when i is out of range.
    IQPTreeItem* GetLinkedItem(int32_t i) const override { return GetLinkedTreeItem(i); }
    IQPTreeItemManager* GetTreeItemManager() const override;

    // Concrete forms used by the model's managers.
    CQPTreeItem* GetParentItem() const;
    CQPTreeItem* GetChildItem(int32_t i) const;
    CQPTreeItem* GetLinkedTreeItem(int32_t i) const;
    CQPTreeItemManager* GetManager() const;
    CQPProject* GetProject() const;
    CQPTreeItem* GetMaster() const;
    bool IsMaster() const { return GetMaster() == nullptr; }
    CQPTreeItem* GetMasterOrSelf() { return IsMaster() ? this : GetMaster(); }
    bool IsRoot() const { return GetParentItem() == nullptr; }
    CQPTreeItemObject* GetObjectRef() const;
    // The task the item stands for, without the deleted check of GetObject.
    CQPTask* GetTaskRef() const;
    void SetTreeItemManager(CQPTreeItemManager* manager);
    CZRObjectPtrT<CQPTreeItemManager, ql_ClassID>& ManagerRef() { return manager_; }
    void SetObject(CQPTreeItemObject* object);
    void SetObjectEverywhere(CQPTreeItemObject* object);
    void SetPosition(int32_t position);

    CQPTreeItem* InsertChild(int32_t index);
    void DeleteChildAt(int32_t index);
    void DeleteEverywhere();
    CQPTreeItem* InsertProjectItem(int32_t index, CQPTreeItem* projectRootItem);

    // Structure primitives of the tree manager: no events, no transaction.
    void InsertChildRef(int32_t index, CQPTreeItem* child);
    void AppendChildRef(CQPTreeItem* child);
    void RemoveChildRef(CQPTreeItem* child);
    // Nothing unless both indices are within the list.
    void SwapChildren(int32_t a, int32_t b);
    void AddLinkedItem(CQPTreeItem* item);
    void RemoveLinkedItem(CQPTreeItem* item);
    void SetMaster(CQPTreeItem* master);
    void SetParentRef(CQPTreeItem* parent);

private:
    CZRObjectPtrT<CQPTreeItemManager, ql_ClassID> manager_;
};
