/*
 * Gives nine task list reports one shared base that fixes how a list is built and which columns it
 * offers, and leaves each report to supply its numeric ID, its parameter kinds and the Accept test
 * that picks its tasks. The collected groups, the sort column and the sort direction live in the
 * base object, so one report object holds the state of one list at a time.
 */
#pragma once
// The task list reports: one table per chosen project listing the tasks a report accepts, with
// the chosen columns, optionally sorted by one column while every phase stays above its tasks.

#include <cstdint>
#include <vector>

#include "reports/report.h"

class IQPProject;
class IQPTreeItem;
class IQLRTable;

class CQPReportTaskBase : public CQPReport {
public:
    void Build(CQLReportStoreManager* store) override;
    CQPRColumnList GetColumnList() const override;

    // Rebuilds the project groups from the Projects parameter.
    virtual void CollectTasks();
    // Whether the report lists the item's task.
    virtual bool Accept(IQPTreeItem* item) = 0;
    // None of the nine reports below overrides this, so they share the value 1.
    virtual int32_t GetTreeIterationFlag() const { return 1; }

    struct ProjectGroup {
        // Both the project and the items are borrowed raw pointers: a group frees nothing and must
        // not outlive the objects it points at.
        IQPProject* project = nullptr;
        std::vector<IQPTreeItem*> items;
    };
    // Returns the member itself, not a copy, so references into it do not survive a rebuild of the
    // groups.
    const std::vector<ProjectGroup>& GetGroups() const { return m_groups; }

    void AddProjectRow(IQLRTable* table, IQPProject* project);
    void AddHeadingRow(IQLRTable* table);
    void AddTaskRow(IQLRTable* table, int32_t number, IQPTreeItem* item);

protected:
    // Whether the task of the item falls into the Date period.
    bool InDatePeriod(IQPTreeItem* item);

private:
    bool Less(IQPTreeItem* a, IQPTreeItem* b) const;
    std::u16string ResourceText(IQPTreeItem* item) const;

    std::vector<ProjectGroup> m_groups;
    // Starts at -1, which is no column index, as columns count from 0.
    int32_t m_sortColumn = -1;
    bool m_descending = false;
};

class CQPReportTaskAll : public CQPReportTaskBase {
public:
    // The IDs run from 2 to 10 through the classes here, while the parameter dump has 1 and "Who
    // Does What" has 11, so a new report needs a number outside 1 to 11 to stay distinct.
    int32_t GetID() const override { return 2; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskAllPeriod : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 3; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskBegin : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 4; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskBeginPeriod : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 5; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskEnd : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 6; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskEndPeriod : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 7; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskProcess : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 8; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskProcessPeriod : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 9; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};

class CQPReportTaskFirstLevel : public CQPReportTaskBase {
public:
    int32_t GetID() const override { return 10; }
    std::vector<int32_t> GetParamKinds() const override;
    bool Accept(IQPTreeItem* item) override;
};
