#pragma once
// What every subsystem reads and writes of a task. Reads come from the task's current record;
// every setter goes to the task manager. Dates are OLE dates, durations and slacks days of working
// time; units 0 minutes, 1 hours, 2 days, 3 weeks, 4 months.

#include <cstdint>
#include <string>

#include "framework/kernel/kernel_object.h"

class IQPTreeItem;
class IQPProject;

// Task kinds; never stored, they follow from the outline and the milestone flag.
inline constexpr int32_t kQPTaskKindTask = 0;
inline constexpr int32_t kQPTaskKindPhase = 1;
inline constexpr int32_t kQPTaskKindMilestone = 2;

class IQPTask : public virtual IZRObject {
public:
    virtual std::u16string GetName() const = 0;
    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetNote() const = 0;
    virtual void SetNote(const std::u16string& note) = 0;
    virtual std::u16string GetHyperlink() const = 0;
    virtual int32_t GetHyperlinkValue() const = 0;
    virtual void SetHyperlink(const std::u16string& hyperlink, int32_t value) = 0;
    virtual void SetStartDate(double date) = 0;
    virtual void SetFinishDate(double date) = 0;
    virtual void SetDuration(double days, int32_t unit) = 0;
    virtual void SetDurationInUnit(double value, int32_t unit) = 0;
    virtual double GetStartDate() const = 0;
    virtual double GetFinishDate() const = 0;
    virtual double GetDuration() const = 0;
    virtual double GetDurationInUnit() const = 0;
    virtual void SetStartAndDuration(double start, double days, int32_t unit) = 0;
    virtual void SetStartAndFinish(double start, double finish) = 0;
    virtual void ShiftBy(double days) = 0;
    virtual int32_t GetDurationUnit() const = 0;
    virtual double GetDesignStartDate() const = 0;
    virtual double GetDesignFinishDate() const = 0;
    virtual double GetDesignDuration() const = 0;
    virtual double GetDesignDurationInUnit() const = 0;
    virtual int32_t GetChildCount() const = 0;
    // Null for i < 0 or i >= GetChildCount().
    virtual IQPTask* GetChildTask(int32_t i) const = 0;
    virtual IQPTask* AddChildTask(int32_t index) = 0;
    virtual void DeleteChildTask(int32_t index) = 0;
    // The task of the new tree item, or null.
    virtual IQPTask* InsertIntoProject(int32_t position, IQPTreeItem* treeItem) = 0;
    virtual IQPTreeItem* GetTreeItemInProject(IQPProject* project) const = 0;
    virtual bool SetMilestone(bool milestone) = 0;
    virtual IQPTreeItem* GetTreeItem() const = 0;
    virtual bool IsTask() const = 0;
    virtual bool IsMilestone() const = 0;
    virtual bool IsPhase() const = 0;
    virtual double GetBaseCost() const = 0;
    virtual void SetBaseCost(double value) = 0;
    virtual double GetCost() const = 0;
    virtual double GetCostInRange(double from, double to) const = 0;
    virtual double GetBaseCostInRange(double from, double to) const = 0;
    virtual void SetComplete(double fraction) = 0;
    virtual double GetComplete() const = 0;
    virtual void SetCompleteByDate(double date) = 0;
    virtual double GetCompleteDate() const = 0;
    virtual bool HasDeadline() const = 0;
    virtual void SetHasDeadline(bool hasDeadline) = 0;
    virtual void SetDeadline(double date) = 0;
    virtual double GetDeadline() const = 0;
    virtual double GetDesignEarlyStart() const = 0;
    virtual double GetDesignEarlyFinish() const = 0;
    virtual double GetDesignLateStart() const = 0;
    virtual double GetDesignLateFinish() const = 0;
    virtual double GetDesignESEFSlackInUnit(int32_t unit) const = 0;
    virtual double GetDesignESEFSlack() const = 0;
    virtual double GetDesignLSLFSlackInUnit(int32_t unit) const = 0;
    virtual double GetDesignLSLFSlack() const = 0;
    virtual bool IsCriticalPath() const = 0;
    // 1 phase when the own tree item has children, else 2 milestone when flagged, else 0 task.
    virtual int32_t GetKind() const = 0;
};
