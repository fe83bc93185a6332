#pragma once
// The branch manager keeps one branch per task and one branch position per outline tree item,
// in step with the project model, carries out every change of branch and position data, names
// new topics, lays out and sorts branches (branch_layout.cpp) and stores its two maps.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "mindmap/branch.h"
#include "mindmap/class_ids.h"
#include "mindmap/mind_map_manager.h"
#include "mindmap/object_refs.h"
#include "model/outline/project_events.h"

class CQMEventManager;
class CQMEventBranchUpdate;
class CQMEventBranchUpdateSize;
class CQMEventBranchPosAdd;

// The branch manager's question for the size of a branch. A responder that handles it writes
// the width and height it wants and answers true; the first one that does ends the asking.
struct CQMBranchSizeQuery {
    static constexpr int32_t kCode = 0x1000;
    int32_t code = kCode;
    IQMBranchPos* pos = nullptr;
    double width = 50.0;
    double height = 50.0;
    // 1 for a new branch or a changed name, 0 for a re-measure.
    uint8_t newBranch = 0;
};

class IQMBranchSizeResponder {
public:
    virtual ~IQMBranchSizeResponder() = default;
    virtual bool OnBranchSizeQuery(CQMBranchSizeQuery& query) = 0;
};

class IQMBranchManager : public virtual IZRObject {
public:
    // Inserts a child task (a negative or too large index appends), names it and returns its
    // branch; null when none came into being.
    virtual IQMBranch* InsertSubBranch(IQMBranch* parent, int32_t index) = 0;
    virtual IQMBranch* AppendSubBranch(IQMBranch* parent) = 0;
    // Deletes child task number index of the branch's task; false for a null branch.
    virtual bool DeleteSubBranch(IQMBranch* branch, int32_t index) = 0;
    // Deletes the position's task under its parent; false without a parent position.
    virtual bool DeleteBranch(IQMBranchPos* pos) = 0;
    virtual IQMBranchPos* AddBranch(IQMBranchPos* parent, double x, double y, bool afterSibling,
                                    IQMBranchPos* sibling) = 0;
    // AddBranch naming the new topic as a callout.
    virtual IQMBranchPos* AddCallout(IQMBranchPos* parent, double x, double y, bool afterSibling,
                                     IQMBranchPos* sibling) = 0;
    virtual IQMBranch* GetBranchOfTask(IQPTask* task) const = 0;
    virtual IQMBranchPos* GetPosOfTreeItem(IQPTreeItem* item) const = 0;
    virtual IQMBranchPos* FindMainIdea(IQPProject* page) const = 0;
    // horizontal 1 right of the parent, 0 left; vertical 3 below, 2 above (1 and 2 without one).
    virtual void GetSides(IQMBranchPos* pos, int32_t* horizontal, int32_t* vertical) const = 0;
    // Lays the main idea's topics out around it: direction 0 both sides, 1 right, 2 left, 3 and
    // 4 hanging below or above the centre line; styles 0-5 choose the order. Other values only
    // store the direction.
    virtual void Arrange(IQMBranchPos* mainIdea, int32_t direction, int32_t style) = 0;
    virtual void ResolveOverlaps(IQMBranchPos* pos, bool keepOrder) = 0;
    // Sorts the children by kind (0-5 by place, 6 leading number, 7 text, 8 completion,
    // 9 priority) and writes the order into the outline; depth levels, -1 for all.
    virtual void SortSubBranches(IQMBranchPos* pos, int32_t kind, int32_t depth, int32_t order) = 0;
    virtual void SetQuietMoves(bool quiet) = 0;
    virtual bool GetQuietMoves() const = 0;
    virtual bool PlaceBranch(IQMBranchPos* pos, IQMBranchPos* reference, IQMBranchPos* parent) = 0;
    // Follows a change of the branch's size: keeps the side edges where the direction wants them
    // and pushes siblings apart when it grew taller.
    virtual void AdjustAfterResize(IQPProject* page, IQMBranchPos* pos, const CZRSize& oldSize,
                                   const CZRSize& newSize) = 0;
    virtual void SetBranchSize(IQMBranch* branch, const CZRSize& size) = 0;
    virtual void SetCompletion(IQMBranch* branch, double fraction) = 0;
    // For a completion symbol sets flag 16 and the task's completion and answers 0 to 8; any
    // other id answers id - 81 and changes nothing.
    virtual int32_t SetCompletionBySymbol(IQMBranch* branch, int32_t symbol) = 0;
    virtual void SetBranchAuxInteger1(IQMBranch* branch, int32_t value) = 0;
    virtual std::u16string GetOutlineNumber(IQMBranchPos* pos) const = 0;
    virtual void SetLayoutSuppressed(bool suppressed) = 0;
    virtual bool IsLayoutSuppressed() const = 0;
    virtual void SetUserFlag(bool flag) = 0;
    virtual bool GetUserFlag() const = 0;
};

class CQMBranchManagerProp : public CZRStateUndoObjectData {
public:
    hmp::mindmap::RefMap<CQPTask, CQMBranch> tasks;
    hmp::mindmap::RefMap<CQPTreeItem, CQMBranchPos> treeItems;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQMBranchManagerProp&>(other);
        return hmp::mindmap::SameRefMap(tasks, o.tasks) &&
               hmp::mindmap::SameRefMap(treeItems, o.treeItems);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQMBranchManagerProp&>(other);
        tasks = o.tasks;
        treeItems = o.treeItems;
    }
};

// One position laid out by Arrange: where it goes, and whether it moves as a block with its
// hidden sub-tree.
struct CQMLaidOutBranch {
    CQMBranchPos* pos = nullptr;
    bool block = false;
    double x = 0.0;
    double y = 0.0;
};

class CQMBranchManager : public CQMKernelManager, public IQMBranchManager {
public:
    explicit CQMBranchManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassBranchManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassBranchManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMBranchManagerProp>();
    }
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    bool OnCheckLoad() override;
    void OnEndLoad() override;
    void OnSaveObjects(std::vector<int32_t>& object_ids) override;
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;

    // Listener: a table of handlers by event id.
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;

    // IQMBranchManager
    IQMBranch* InsertSubBranch(IQMBranch* parent, int32_t index) override;
    IQMBranch* AppendSubBranch(IQMBranch* parent) override;
    bool DeleteSubBranch(IQMBranch* branch, int32_t index) override;
    bool DeleteBranch(IQMBranchPos* pos) override;
    IQMBranchPos* AddBranch(IQMBranchPos* parent, double x, double y, bool afterSibling,
                            IQMBranchPos* sibling) override;
    IQMBranchPos* AddCallout(IQMBranchPos* parent, double x, double y, bool afterSibling,
                             IQMBranchPos* sibling) override;
    IQMBranch* GetBranchOfTask(IQPTask* task) const override;
    IQMBranchPos* GetPosOfTreeItem(IQPTreeItem* item) const override;
    IQMBranchPos* FindMainIdea(IQPProject* page) const override;
    void GetSides(IQMBranchPos* pos, int32_t* horizontal, int32_t* vertical) const override;
    void Arrange(IQMBranchPos* mainIdea, int32_t direction, int32_t style) override;
    void ResolveOverlaps(IQMBranchPos* pos, bool keepOrder) override;
    void SortSubBranches(IQMBranchPos* pos, int32_t kind, int32_t depth, int32_t order) override;
    void SetQuietMoves(bool quiet) override { quiet_moves_ = quiet; }
    bool GetQuietMoves() const override { return quiet_moves_; }
    bool PlaceBranch(IQMBranchPos* pos, IQMBranchPos* reference, IQMBranchPos* parent) override;
    void AdjustAfterResize(IQPProject* page, IQMBranchPos* pos, const CZRSize& oldSize,
                           const CZRSize& newSize) override;
    void SetBranchSize(IQMBranch* branch, const CZRSize& size) override;
    void SetCompletion(IQMBranch* branch, double fraction) override;
    int32_t SetCompletionBySymbol(IQMBranch* branch, int32_t symbol) override;
    void SetBranchAuxInteger1(IQMBranch* branch, int32_t value) override;
    std::u16string GetOutlineNumber(IQMBranchPos* pos) const override;
    void SetLayoutSuppressed(bool suppressed) override { layout_suppressed_ = suppressed; }
    bool IsLayoutSuppressed() const override { return layout_suppressed_; }
    void SetUserFlag(bool flag) override { user_flag_ = flag; }
    bool GetUserFlag() const override { return user_flag_; }

    // Lookups by the model's classes; null when the map has no entry.
    CQMBranch* GetBranch(const CQPTask* task) const;
    CQMBranchPos* GetPos(const CQPTreeItem* item) const;
    const CQMBranchManagerProp* State() const {
        return const_cast<CQMBranchManager*>(this)->GetCurrentStateAs<CQMBranchManagerProp>();
    }

    // The branch of the task, made when it has none.
    CQMBranch* EnsureBranch(CQPTask* task);
    void RemoveBranch(CQPTask* task);
    CQMBranchPos* EnsurePos(CQPTreeItem* item);
    void RemovePos(CQPTreeItem* item);

    // Branch setters the branch objects forward to.
    void SetSize(CQMBranch* branch, double width, double height);
    void SetAttribute(CQMBranch* branch, int32_t key, bool on);
    void SetNumberingOff(CQMBranch* branch, bool on);
    void SetAuxReal(CQMBranch* branch, double value);
    void SetAuxInteger2(CQMBranch* branch, int32_t value);
    void SetHorizontalSpacing(CQMBranch* branch, double value);
    void SetVerticalSpacing(CQMBranch* branch, double value);
    void SetDirection(CQMBranch* branch, int32_t direction);
    void SetSortKind(CQMBranch* branch, int32_t value);
    void AddSymbol(CQMBranch* branch, int32_t symbol, int32_t index);
    void SetAuxInteger1(CQMBranch* branch, int32_t value);
    void SetAuxPoint(CQMBranch* branch, double x, double y);
    void RemoveSymbol(CQMBranch* branch, int32_t symbol);
    void RemoveSymbolAt(CQMBranch* branch, int32_t index);
    // Sets or clears the mask's bits (a zero mask removes the completion symbol and clears
    // every flag) inside a transaction, then posts the task's update event.
    void SetFlag(CQMBranch* branch, int32_t mask, bool on);
    void RemoveCompletionSymbol(CQMBranch* branch);
    // The outline number of a branch's task, computed from the outline.
    std::u16string MakeOutlineNumber(const CQMBranch* branch) const;

    // Position changes.
    void StorePosition(CQMBranchPos* pos, double x, double y);
    // Adds the delta to the position and, never quietly, to every position below it; unless
    // quiet, posts the position's move. No transaction of its own.
    void MoveBy(CQMBranchPos* pos, double dx, double dy, bool quiet);
    void SetVisible(CQMBranchPos* pos, bool visible);
    void SetSubBranchesShown(CQMBranchPos* pos, bool shown);
    void MoveTo(CQMBranchPos* pos, double x, double y, bool pushApart, bool placed, bool keepOrder,
                CQMBranchPos* reference = nullptr, CQMBranchPos* parent = nullptr,
                bool sideByMainIdea = false);
    // Moves the position with its sub-tree; unless keep-order, re-sorts as MoveTo does.
    void MoveSubtreeTo(CQMBranchPos* pos, double x, double y, bool keepOrder);
    // MoveBy for each entry in one step, leaving out the first, the last and, when asked, every
    // entry without the placed mark.
    void MoveList(const std::vector<CQMBranchPos*>& list, double dx, double dy, bool skipFirst,
                  bool skipLast, bool onlyPlaced);
    // The children on one side of the position: 0 left, 1 right (x at or right of its x),
    // 2 above, 3 below; none while its sub-branches are hidden.
    std::vector<CQMBranchPos*> CollectChildrenBySide(const CQMBranchPos* pos, int32_t side,
                                                     const CQMBranchPos* exclude,
                                                     bool onlyPlaced) const;
    void ResolveOverlaps(CQMBranchPos* pos, bool keepOrder, CQMBranchPos* parent);
    // The tidy layout of a sub-tree from y0 for Arrange: appends every laid-out position after
    // its children and leaves the bottom of the sub-tree in cursor.
    void LayoutSubtree(CQMBranchPos* pos, bool left, double y0, double& cursor, double x,
                       std::vector<CQMLaidOutBranch>& out);
    // Lays out a group of topics beside an edge: mode 0 centred on y0, 1 ending at y0, 2
    // starting at y0; then moves them in one step.
    void ArrangeGroup(std::vector<CQMBranchPos*> list, bool left, bool reverse, double y0,
                      double edge, double vs, double hs, int32_t mode);
    // Orders positions that share a parent; order 0 ascending (used by kinds 6-9 only).
    void SortBranches(std::vector<CQMBranchPos*>& list, int32_t kind, int32_t order) const;
    void SortSubBranches(CQMBranchPos* pos, int32_t kind, int32_t depth, int32_t order);
    // Places a new or pasted position among the parent's children; false when it cannot be
    // placed (no place to take it from).
    bool PlaceNew(CQMBranchPos* pos, CQMBranchPos* sibling, CQMBranchPos* parent,
                  CQMBranchPos* reference, int32_t count, int32_t index);
    void PlaceRelative(CQMBranchPos* pos, CQMBranchPos* sibling, bool after, bool overlap,
                       bool placed);
    void FlipSide(CQMBranchPos* pos);
    void MirrorAcross(CQMBranchPos* pos, CQMBranchPos* centre);
    void SubtreeExtent(const CQMBranchPos* pos, double& top, double& bottom) const;

    // Size query responders, asked in the order they were added; not owned.
    void AddSizeResponder(IQMBranchSizeResponder* responder);
    void RemoveSizeResponder(IQMBranchSizeResponder* responder);
    // True when a responder handled the query.
    bool QuerySize(CQMBranchSizeQuery& query) const;

    // The positions collected during the current delivery batch.
    const std::set<CQMBranchPos*>& GetChangedPositions() const { return changed_; }
    const std::set<CQMBranchPos*>& GetNameChangedPositions() const { return name_changed_; }

private:
    // Opens a transaction, posts the branch's update event, runs the change on the record and
    // closes the transaction; nothing for a deleted branch.
    template <class Change>
    void UpdateBranch(CQMBranch* branch, Change change);
    // Makes the object tied to the key inside a transaction, lets init fill its record, maps it
    // and posts its add event.
    template <class Tied, class Key, class Init, class Post>
    Tied* CreateTied(ql_ClassID classId, hmp::mindmap::RefMap<Key, Tied>& map, Key* key, Init init,
                     Post post);
    // Unmaps the object tied to the key, marks it deleted and posts its removal event.
    template <class Key, class Tied, class Post>
    void RemoveTied(hmp::mindmap::RefMap<Key, Tied>& map, Key* key, Post post);
    // The re-sort after a move: the parent's sub-branches below the top level, else the
    // position's own.
    void ResortAfterMove(CQMBranchPos* pos, CQMBranchPos* parent);
    // The balancing of the main idea's sides after a new topic was placed by its sibling.
    void PlaceByMainIdeaSibling(CQMBranchPos* pos, CQMBranchPos* t, CQMBranchPos* mainIdea,
                                const std::vector<CQMBranchPos*>& left,
                                const std::vector<CQMBranchPos*>& right);
    IQMBranchPos* AddBranchNamed(IQMBranchPos* parent, double x, double y, bool afterSibling,
                                 IQMBranchPos* sibling, bool callout);
    void NameNewTask(CQPTask* task, CQMBranchPos* pos);
    CQMBranchPos* PosOfTask(const CQPTask* task) const;

    int32_t OnTaskAdd(const CQPEventTaskAdd& event);
    int32_t OnTaskDel(const CQPEventTaskDel& event);
    int32_t OnTreeItemAdd(const CQPEventTreeItemAdd& event);
    int32_t OnTreeItemDel(const CQPEventTreeItemDel& event);
    int32_t OnTreeItemChangeParent(const CQPEventTreeItemChangeParent& event);
    int32_t OnTaskUpdateName(const CQPEventTaskUpdateName& event);
    int32_t OnBranchUpdate(const CQMEventBranchUpdate& event);
    int32_t OnBranchUpdateSize(const CQMEventBranchUpdateSize& event);
    int32_t OnBranchPosAdd(const CQMEventBranchPosAdd& event);
    int32_t OnKernelPropUpdate(const CZREventUpdateKernelProp& event);

    CZREventHandlerTableT<CZREventEnum, CQMBranchManager> handlers_;
    std::set<CQMBranchPos*> changed_;
    std::set<CQMBranchPos*> name_changed_;
    std::vector<IQMBranchSizeResponder*> responders_;
    bool quiet_moves_ = false;
    bool callout_naming_ = false;
    bool user_flag_ = false;
    bool layout_suppressed_ = false;
    // The record's maps as stored.
    hmp::mindmap::StoredRefMapPair<hmp::mindmap::RefMap<CQPTask, CQMBranch>,
                                   hmp::mindmap::RefMap<CQPTreeItem, CQMBranchPos>>
        stored_;
};

// The kernel's branch manager, or null.
CQMBranchManager* GetBranchManager(CZRObjectManagerT<ql_ClassID>* objects);
