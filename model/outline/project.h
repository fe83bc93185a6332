/*
 * Joins two roles in one class: the project interface offered to callers, and the tree item object
 * that stands for a whole project in the outline. The undoable fields live in a CQPProjectProp
 * record, the outline reference in the object itself. Reads are answered from those two, and
 * changes go through the project manager.
 */
#pragma once
// A project: its name, author, company and dates, and the outline tree it owns.
#include <cstdint>
#include <memory>
#include <string>

#include "model/object_refs.h"

#include "model/outline/project_interface.h"
#include "model/outline/project_prop.h"
#include "model/tasks/tree_item_object.h"

class CQPProjectManager;

class CQPProject : public IQPProject, public CQPTreeItemObject {
public:
    explicit CQPProject(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassProject; }
    // A project also answers to the tree item object's class id, so a check by that id accepts it.
    bool IsKindOfClass(ql_ClassID id) const override {
        return id == kQPClassProject || id == kQPClassTreeItemObject;
    }
    // This and GetObjectID forward to the kernel object side by qualified name, which keeps the
    // call from coming back to this override.
    bool IsDeleted() const override { return CQPTreeItemObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CQPTreeItemObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPProjectProp>();
    }
    void Serialize(CZRArch& archive) override;
    void OnCreated() override;
    // The root task goes with the outline below it, then the tree manager.
    void OnDelete() override;

    // For code that writes to the record; plain reads go through State. Either may return null,
    // and the callers check for it.
    CQPProjectProp* GetCurrentState() { return GetCurrentStateAs<CQPProjectProp>(); }
    const CQPProjectProp* State() const { return ReadStateAs<CQPProjectProp>(); }
    CQPTreeItemManager* GetOutline() const;
    void SetOutline(CQPTreeItemManager* manager);

    // CQPTreeItemObject
    bool StandsForProject() const override { return true; }
    CQPTask* GetTask() const override;
    // A const method that hands out a non-const project, hence the cast.
    CQPProject* GetProject() const override { return const_cast<CQPProject*>(this); }
    CQPTreeItem* GetTreeItem() const override;

    // IQPProject
    IQPTreeItemManager* GetTreeItemManager() const override;
    void SetStartDate(double date) override;
    double GetStartDate() const override;
    void SetFinishDate(double date) override;
    double GetFinishDate() const override;
    void SetName(const std::u16string& name) override;
    std::u16string GetName() const override;
    void SetAuthor(const std::u16string& author) override;
    std::u16string GetAuthor() const override;
    void SetCompany(const std::u16string& company) override;
    std::u16string GetCompany() const override;
    IQPTask* GetRootTask() const override;
    int32_t GetIndex() const override;

private:
    // Looked up on each call, not kept; null when there is no object manager.
    CQPProjectManager* Manager() const;

    // Stored ahead of the record's fields in the archive.
    CZRObjectPtrT<CQPTreeItemManager, ql_ClassID> tree_manager_;
};
