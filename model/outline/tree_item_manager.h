#pragma once
// One project's outline: creates, deletes and moves items, repeats every structural change on
// the linked items of the master, and renumbers outline positions after each change.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/outline/tree_item_manager_prop.h"

class CQPEventManager;

class CQPTreeItemManager : public CZRKernelManager<ql_ClassID>,
                           public IQPTreeItemManager,
                           public CZREventListenerT<CZREventEnum> {
public:
    explicit CQPTreeItemManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassTreeItemManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTreeItemManager; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTreeItemManagerProp>();
    }
    void Serialize(CZRArch& archive) override;
    void OnCreated() override;

    // IQPTreeItemManager
    IQPTreeItem* GetRootItem() const override { return GetRoot(); }
    IQPProject* GetProject() const override;
    IteratorT<IQPTreeItem*> CreateIterator(IQPTreeItem* startItem, bool includeProjects) override;
    IteratorT<IQPTreeItem*> CreateReverseIterator(IQPTreeItem* startItem,
                                                  bool includeProjects) override;
    IteratorT<IQPTreeItem*> CreateTaskOnlyIterator(IQPTreeItem* startItem,
                                                   bool includeProjects) override;
    IteratorT<IQPTreeItem*> CreateReverseTaskOnlyIterator(IQPTreeItem* startItem,
                                                          bool includeProjects) override;
    IteratorT<CQPTreeItem*> CreateItemIterator(CQPTreeItem* startItem, bool includeProjects);

    CQPTreeItem* GetRoot() const;
    CQPProject* GetOwnerProject() const;
    void SetProject(CQPProject* project);

    void CreateRootItem();
    CQPTreeItem* InsertChild(CQPTreeItem* parent, int32_t index);
    void DeleteChildAt(CQPTreeItem* parent, int32_t index);
    void DeleteEverywhere(CQPTreeItem* item);
    CQPTreeItem* InsertProjectItem(CQPTreeItem* parent, int32_t index,
                                   CQPTreeItem* projectRootItem);
    CQPTreeItem* ChangeParent(CQPTreeItem* item, CQPTreeItem* newParent, int32_t position);
    void ShiftLeft(CQPTreeItem* item);
    void ShiftRight(CQPTreeItem* item);
    void MoveUp(CQPTreeItem* parent, int32_t index);
    void MoveDown(CQPTreeItem* parent, int32_t index);
    CQPTreeItem* FindLinkedItemInProject(CQPTreeItem* master, CQPProject* project);
    void DeleteChildOfMaster(CQPTreeItem* item, int32_t index);
    void RenumberPositions();

    // Places the items a paste inserted: parameter 0 is the target parent item, parameter 1 the
    // insert position (appended without it); the top pasted items get mirrors, with their
    // subtrees, under the target's linked items.
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;

    int32_t OnEvent(const Event& event) override;
    bool TakesEvent(CZREventEnum id) const override { return IsStructuralEvent(id); }
    int32_t OnFlushBegin() override;
    int32_t OnFlushEnd() override;

private:
    // The outline events that can renumber the outline.
    static bool IsStructuralEvent(CZREventEnum id);
    CQPEventManager* Events() const;
    void SetParent(CQPTreeItem* item, CQPTreeItem* newParent, int32_t position);
    // The same, posting to the event manager the caller has already looked up.
    void SetParent(CQPTreeItem* item, CQPTreeItem* newParent, int32_t position,
                   CQPEventManager* events);
    void MoveItemUp(CQPTreeItem* item);
    void MoveItemDown(CQPTreeItem* item);
    CQPTreeItem* CreateTreeItem(CQPTreeItem* parent, int32_t index, CQPTreeItem* master);
    void DeleteTreeItem(CQPTreeItem* item);
    void CopySubtree(CQPTreeItem* newItem, CQPTreeItem* source);
    void BeginLinkBatch();
    void EndLinkBatch();
    void Begin();
    void End();

    CZRObjectPtrT<CQPProject, ql_ClassID> project_;
    int32_t link_batch_depth_ = 0;
    std::set<CQPTask*> removed_tasks_;
    std::set<CQPTask*> added_tasks_;
    bool outline_changed_ = false;
    // A change seen by a delivery inside a transaction: renumbered when the outermost one ends.
    bool renumber_deferred_ = false;
};
