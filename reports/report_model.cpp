/*
 * Gives the report builders pointers and plain lists taken from the model. Lookups start from the
 * kernel, a project or an outline item, pass through the manager in charge and copy what its
 * iterator yields into a vector. When a project, item or manager is missing, the result is null or
 * an empty list, so builders can loop without further checks. The remaining functions convert days
 * to hours, sort completion values into three states and mark widths as percentages.
 */
#include <cmath>

#include "framework/kernel/kernel_property.h"
#include "framework/services/numeric.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "reports/report_model_p.h"

namespace hmp::reports {

namespace {

CZRObjectManagerT<ql_ClassID>* ObjectsOf(CZRKernel<ql_ClassID>* kernel) {
    return kernel != nullptr ? kernel->GetObjectManager() : nullptr;
}

// Resolves an id to an object of one interface. The cast gives null for an id that finds nothing
// as well as for an object of another class, and deleted objects are dropped after it, so an
// outdated id in a report parameter reads as absent.
template <class Interface>
Interface* FindLive(CZRKernel<ql_ClassID>* kernel, int32_t id) {
    CZRObjectManagerT<ql_ClassID>* objects = ObjectsOf(kernel);
    if (objects == nullptr)
        return nullptr;
    auto* object = dynamic_cast<Interface*>(objects->FindObjectById(id, true));
    return object != nullptr && !object->IsDeleted() ? object : nullptr;
}

}  // namespace

IQPProject* FindProject(CZRKernel<ql_ClassID>* kernel, int32_t id) {
    return FindLive<IQPProject>(kernel, id);
}

IQPResource* FindResource(CZRKernel<ql_ClassID>* kernel, int32_t id) {
    return FindLive<IQPResource>(kernel, id);
}

IQPAssignmentManager* AssignmentManagerOf(CZRKernel<ql_ClassID>* kernel) {
    return GetAssignmentManager(ObjectsOf(kernel));
}

std::vector<IQPResource*> AllResources(CZRKernel<ql_ClassID>* kernel) {
    IQPResourceManager* resources = GetResourceManager(ObjectsOf(kernel));
    return resources != nullptr ? Collect(resources->CreateIterator())
                                : std::vector<IQPResource*>();
}

// The list is a snapshot of plain pointers: an assignment added later is not in it, and the list
// does not keep its objects alive.
std::vector<IQPAssignment*> AssignmentsOfTask(CZRKernel<ql_ClassID>* kernel, IQPTask* task) {
    IQPAssignmentManager* assignments = AssignmentManagerOf(kernel);
    return assignments != nullptr && task != nullptr
               ? Collect(assignments->CreateIteratorByTask(task))
               : std::vector<IQPAssignment*>();
}

std::vector<IQPAssignment*> AssignmentsOfResource(CZRKernel<ql_ClassID>* kernel,
                                                  IQPResource* resource) {
    IQPAssignmentManager* assignments = AssignmentManagerOf(kernel);
    return assignments != nullptr && resource != nullptr
               ? Collect(assignments->CreateIteratorByResource(resource))
               : std::vector<IQPAssignment*>();
}

std::vector<IQPAssignment*> AssignmentsOfProject(CZRKernel<ql_ClassID>* kernel,
                                                 IQPProject* project) {
    IQPAssignmentManager* assignments = AssignmentManagerOf(kernel);
    return assignments != nullptr && project != nullptr
               ? Collect(assignments->CreateIteratorByProject(project, true))
               : std::vector<IQPAssignment*>();
}

// The null start item asks for the whole outline, where ItemsBelow passes the item whose
// descendants are wanted.
std::vector<IQPTreeItem*> OutlineItems(IQPProject* project) {
    IQPTreeItemManager* outline = project != nullptr ? project->GetTreeItemManager() : nullptr;
    return outline != nullptr ? Collect(outline->CreateIterator(nullptr, true))
                              : std::vector<IQPTreeItem*>();
}

std::vector<IQPTreeItem*> ItemsBelow(IQPTreeItem* item) {
    IQPTreeItemManager* outline = item != nullptr ? item->GetTreeItemManager() : nullptr;
    return outline != nullptr ? Collect(outline->CreateIterator(item, true))
                              : std::vector<IQPTreeItem*>();
}

// Null when the project, its outline or the root item is missing, so callers check the result
// before reading figures from it.
IQPTask* SummaryTask(IQPProject* project) {
    IQPTreeItemManager* outline = project != nullptr ? project->GetTreeItemManager() : nullptr;
    IQPTreeItem* root = outline != nullptr ? outline->GetRootItem() : nullptr;
    return root != nullptr ? root->GetObject() : nullptr;
}

IQPProject* ProjectOfItem(IQPTreeItem* item) {
    IQPTreeItemManager* outline = item != nullptr ? item->GetTreeItemManager() : nullptr;
    return outline != nullptr ? outline->GetProject() : nullptr;
}

// The object manager, the property manager and the property itself may each be absent. A missing,
// zero or negative value ends as 8, so the result is above zero and can serve as a divisor.
double HoursPerDay(CZRKernel<ql_ClassID>* kernel) {
    CZRObjectManagerT<ql_ClassID>* objects = ObjectsOf(kernel);
    auto* properties = objects != nullptr
                           ? dynamic_cast<IZRKernelProperty<ql_ClassID, kZRClassKernelProperty>*>(
                                 objects->GetManagerByClassID(kZRClassKernelProperty))
                           : nullptr;
    CZRVariant* hours = properties != nullptr ? properties->GetProperty(0x102) : nullptr;
    const double value = hours != nullptr ? hours->GetAsDouble() : 0.0;
    return value > 0.0 ? value : 8.0;
}

double DaysToHours(CZRKernel<ql_ClassID>* kernel, double days) {
    if (IQPCalendarManagerMS* calendars = GetCalendarManager(ObjectsOf(kernel)))
        return calendars->ConvertFromDays(days, 1);
    return days * HoursPerDay(kernel);
}

// Values below 0 count as unstarted and, in IsCompleted, values above 1 as completed, so a
// completion outside the range still gets a state.
bool IsUnstarted(double complete) {
    return hmp::framework::NearlyZero(complete) || complete < 0.0;
}

bool IsCompleted(double complete) {
    return hmp::framework::NearlyEqual(complete, 1.0) || complete > 1.0;
}

// Defined as what the other two states leave over, so it cannot overlap with them: 0.4 is in
// progress, 1.2 is not.
bool IsInProgress(double complete) {
    return !IsUnstarted(complete) && !IsCompleted(complete);
}

// The percent flag is set through the concrete class; a cell of another implementation gets the
// bare number without the flag.
void SetPercentWidth(IQLRTableCell* cell, int32_t width) {
    cell->SetWidth(width);
    if (auto* concrete = dynamic_cast<CQLRTableCell*>(cell); concrete != nullptr)
        concrete->widthInPercent = true;
}

void SetPercentWidth(IQLRTable* table, int32_t width) {
    table->SetWidth(width);
    if (auto* concrete = dynamic_cast<CQLRTable*>(table); concrete != nullptr)
        concrete->widthInPercent = true;
}

}  // namespace hmp::reports
