#pragma once
// What the report builders share: finding the model's objects of a report's parameters, walking
// the model's collections into plain lists, and the few cell settings every builder repeats.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/resource_interface.h"
#include "model/tasks/task_interface.h"
#include "reports/report_store_manager.h"

class IQPAssignmentManager;

namespace hmp::reports {

inline constexpr int32_t kHeadingGrey = 0xDFDFDF;
inline constexpr int32_t kRowGrey = 0xEFEFEF;
inline constexpr int32_t kOverloadRed = 255;
inline constexpr int32_t kAlignRight = 0;
inline constexpr int32_t kAlignLeft = 1;
inline constexpr int32_t kAlignCentre = 2;
// The indenting blank every writer replaces.
inline constexpr char16_t kIndent[] = u"##SPACE## ##SPACE##";
inline constexpr char16_t kHeadingPad[] = u"##SPACE####SPACE####SPACE##";

// Everything an iterator yields, in order.
template <class T>
std::vector<T> Collect(IteratorT<T> it) {
    std::vector<T> items;
    for (; !it.IsDone(); it.Next()) {
        if (T item = it.GetCurrent())
            items.push_back(item);
    }
    return items;
}

// The live project or resource an id of a parameter names, or null.
IQPProject* FindProject(CZRKernel<ql_ClassID>* kernel, int32_t id);
IQPResource* FindResource(CZRKernel<ql_ClassID>* kernel, int32_t id);

IQPAssignmentManager* AssignmentManagerOf(CZRKernel<ql_ClassID>* kernel);
// The resources of the document in the manager's order; empty without a resource manager.
std::vector<IQPResource*> AllResources(CZRKernel<ql_ClassID>* kernel);
std::vector<IQPAssignment*> AssignmentsOfTask(CZRKernel<ql_ClassID>* kernel, IQPTask* task);
std::vector<IQPAssignment*> AssignmentsOfResource(CZRKernel<ql_ClassID>* kernel,
                                                  IQPResource* resource);
std::vector<IQPAssignment*> AssignmentsOfProject(CZRKernel<ql_ClassID>* kernel,
                                                 IQPProject* project);
// The items of the project's outline below its root, parents before children; inserted projects
// are walked into.
std::vector<IQPTreeItem*> OutlineItems(IQPProject* project);
// The items below one item, all levels.
std::vector<IQPTreeItem*> ItemsBelow(IQPTreeItem* item);
// The task of the project's root item.
IQPTask* SummaryTask(IQPProject* project);
// The project whose outline holds the item.
IQPProject* ProjectOfItem(IQPTreeItem* item);

// Days of work as hours, by the document's calendar settings.
double DaysToHours(CZRKernel<ql_ClassID>* kernel, double days);
// The hours of one working day (kernel property 0x102), 8 when unset.
double HoursPerDay(CZRKernel<ql_ClassID>* kernel);

// Completion states, each within the model's tolerance of its bound.
bool IsUnstarted(double complete);
bool IsCompleted(double complete);
bool IsInProgress(double complete);

// The cell's width as a percentage of the page.
void SetPercentWidth(IQLRTableCell* cell, int32_t width);
void SetPercentWidth(IQLRTable* table, int32_t width);
// The cell's own text, created on first call.
inline IQLRText* TextOf(IQLRTableCell* cell) {
    return cell->GetTextObject();
}
inline CQLRValue* ValueOf(IQLRTableCell* cell) {
    return cell->GetTextObject()->GetValue();
}

}  // namespace hmp::reports
