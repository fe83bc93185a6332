#pragma once
// A task: one node of a project's outline. It reads its own record; setters go to the task
// manager.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "model/object_refs.h"

#include "model/outline/tree_item.h"
#include "model/tasks/task_interface.h"
#include "model/tasks/task_prop.h"
#include "model/tasks/tree_item_object.h"

class CQPTaskManager;
class IQPAssignment;

class CQPTask final : public IQPTask, public CQPTreeItemObject {
public:
    explicit CQPTask(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassTask; }
    bool IsKindOfClass(ql_ClassID id) const override {
        return id == kQPClassTask || id == kQPClassTreeItemObject;
    }
    bool IsDeleted() const override { return CQPTreeItemObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CQPTreeItemObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTaskProp>();
    }
    void Serialize(CZRArch& archive) override;
    void OnCreated() override;

    // Null when the task is deleted.
    CQPTaskProp* GetCurrentState() { return GetCurrentStateAs<CQPTaskProp>(); }
    const CQPTaskProp* State() const { return ReadStateAs<CQPTaskProp>(); }

    // 1 the finish drives, 2 the start drives, 3 both dates are fixed, 0 none; from the last and
    // the previously edited item.
    int32_t GetSchedulingType() const;
    // Which date is fixed: the last edited date, else the one edited before it, else the start.
    int32_t GetLastEditedDate() const;
    // Asks the task manager to recalculate the task unless it is deleted.
    void Recalculate(bool keepAssignments);
    // The computed values, written by the recalculation through the task manager.
    void SetDesignStartDate(double date);
    void SetDesignFinishDate(double date);
    void SetDesignDuration(double days);
    void SetCost(double value);
    // The task's assignments, work-resource ones first (in reverse iteration order), the others
    // after them; true when a work-resource assignment was found.
    bool CollectAssignments(std::list<IQPAssignment*>& assignments) const;

    // Stores the reference and makes the item, and each of its linked items, stand for the task.
    void SetTreeItem(CQPTreeItem* item);
    CZRObjectPtrT<CQPTreeItem, ql_ClassID>& TreeItemRef() { return tree_item_; }

    // CQPTreeItemObject
    bool StandsForProject() const override;
    CQPTask* GetTask() const override { return const_cast<CQPTask*>(this); }
    CQPProject* GetProject() const override;
    CQPTreeItem* GetTreeItem() const override { return tree_item_.Get(); }

    // IQPTask
    std::u16string GetName() const override;
    void SetName(const std::u16string& name) override;
    std::u16string GetNote() const override;
    void SetNote(const std::u16string& note) override;
    std::u16string GetHyperlink() const override;
    int32_t GetHyperlinkValue() const override;
    void SetHyperlink(const std::u16string& hyperlink, int32_t value) override;
    void SetStartDate(double date) override;
    void SetFinishDate(double date) override;
    void SetDuration(double days, int32_t unit) override;
    void SetDurationInUnit(double value, int32_t unit) override;
    double GetStartDate() const override;
    double GetFinishDate() const override;
    double GetDuration() const override;
    double GetDurationInUnit() const override;
    void SetStartAndDuration(double start, double days, int32_t unit) override;
    void SetStartAndFinish(double start, double finish) override;
    void ShiftBy(double days) override;
    int32_t GetDurationUnit() const override;
    double GetDesignStartDate() const override;
    double GetDesignFinishDate() const override;
    double GetDesignDuration() const override;
    double GetDesignDurationInUnit() const override;
    int32_t GetChildCount() const override;
    IQPTask* GetChildTask(int32_t i) const override;
    IQPTask* AddChildTask(int32_t index) override;
    void DeleteChildTask(int32_t index) override;
    IQPTask* InsertIntoProject(int32_t position, IQPTreeItem* treeItem) override;
    IQPTreeItem* GetTreeItemInProject(IQPProject* project) const override;
    bool SetMilestone(bool milestone) override;
    bool IsTask() const override { return GetKind() == kQPTaskKindTask; }
    bool IsMilestone() const override { return GetKind() == kQPTaskKindMilestone; }
    // GetKind's first test alone: a task with an empty outline item does not read its record.
    bool IsPhase() const override {
        const CQPTreeItem* item = GetTreeItem();
        return item != nullptr && item->HasChildren();
    }
    double GetBaseCost() const override;
    void SetBaseCost(double value) override;
    double GetCost() const override;
    double GetCostInRange(double from, double to) const override;
    double GetBaseCostInRange(double from, double to) const override;
    void SetComplete(double fraction) override;
    double GetComplete() const override;
    void SetCompleteByDate(double date) override;
    double GetCompleteDate() const override;
    bool HasDeadline() const override;
    void SetHasDeadline(bool hasDeadline) override;
    void SetDeadline(double date) override;
    double GetDeadline() const override;
    double GetDesignEarlyStart() const override;
    double GetDesignEarlyFinish() const override;
    double GetDesignLateStart() const override;
    double GetDesignLateFinish() const override;
    double GetDesignESEFSlackInUnit(int32_t unit) const override;
    double GetDesignESEFSlack() const override;
    double GetDesignLSLFSlackInUnit(int32_t unit) const override;
    double GetDesignLSLFSlack() const override;
    bool IsCriticalPath() const override;
    int32_t GetKind() const override;

private:
    CQPTaskManager* Manager() const;
    template <class F>
    auto Read(F f) const -> decltype(f(std::declval<const CQPTaskProp&>())) {
        const CQPTaskProp* prop = State();
        return prop ? f(*prop) : decltype(f(*prop)){};
    }

    CZRObjectPtrT<CQPTreeItem, ql_ClassID> tree_item_;
};
