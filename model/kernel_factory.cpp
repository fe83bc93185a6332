/*
 * Builds a kernel by registering a list of manager classes on a fresh object manager and then
 * writing default properties, all within one transaction. The two public factories differ only in
 * the class list and the defaults they pass to BuildKernel. Registration comes first because the
 * properties are written through one of the managers just registered. A class that fails to
 * register, or a missing property manager, cancels the transaction and yields null, so a caller
 * never receives a half-built kernel.
 */
#include "model/kernel_factory.h"

#include <iterator>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/date_time.h"
#include "model/class_ids.h"
#include "model/outline/event_manager.h"
#include "model/outline/old_kernel_prop.h"
#include "model/outline/project_manager.h"
#include "model/project_recalculation.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"

namespace {

using KernelProperties = CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;

// The objects of a new kernel are written in the current layout.
constexpr int32_t kCurrentFormatVersion = 11;

// Each class id is paired with its creator once, so both registration lists below share the same
// pairs.
constexpr SQPManagerClass kEventManager{kQPClassEventManager, &CQPEventManager::Create};
constexpr SQPManagerClass kLinkManager{kQPClassLinkManager, &CQPLinkManager::Create};
constexpr SQPManagerClass kDependencyManager{kQPClassDependencyManager,
                                             &CQPDependencyManager::Create};
constexpr SQPManagerClass kTaskManager{kQPClassTaskManager, &CQPTaskManager::Create};
constexpr SQPManagerClass kProjectManager{kQPClassProjectManager, &CQPProjectManager::Create};
constexpr SQPManagerClass kResourceManager{kQPClassResourceManager, &CQPResourceManager::Create};
constexpr SQPManagerClass kAssignmentManager{kQPClassAssignmentManager,
                                             &CQPAssignmentManager::Create};
constexpr SQPManagerClass kCalendarManager{kQPClassCalendarManagerMS,
                                           &CQPCalendarManagerMS::Create};
// Needed by both kernels, since BuildKernel gives up without it. The mind-map list below omits it
// because CreateMindMapKernel appends it last.
constexpr SQPManagerClass kPropertyManager{kZRClassKernelProperty, &KernelProperties::Create};
constexpr SQPManagerClass kOldKernelProp{kQPClassOldKernelProp, &CQPOldKernelProp::Create};

// Registration order of the project kernel.
constexpr SQPManagerClass kProjectManagers[] = {
    kEventManager,    kLinkManager,       kDependencyManager, kTaskManager,     kProjectManager,
    kResourceManager, kAssignmentManager, kCalendarManager,   kPropertyManager, kOldKernelProp,
};

// Registration order of the mind-map kernel up to the calendar manager.
constexpr SQPManagerClass kMindMapModelManagers[] = {
    kEventManager,    kTaskManager,       kLinkManager,     kProjectManager,
    kResourceManager, kAssignmentManager, kCalendarManager,
};

// The defaults that differ between the two kernels. The factories fill it by position, so the
// field order matters.
struct DefaultProperties {
    // An OLE date, counted in days.
    double default_date;
    const char16_t* task_name;
    const char16_t* project_name;
};

std::unique_ptr<CZRKernel<ql_ClassID>> BuildKernel(CZRStateUndoManager* undo_owner,
                                                   const std::vector<SQPManagerClass>& managers,
                                                   const DefaultProperties& defaults) {
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewKernel(undo_owner);
    auto objects = std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>();
    objects->SetFormatVersion(kCurrentFormatVersion);
    // The context keeps working after the return: moving the unique_ptr hands over ownership but
    // leaves the kernel at the same address.
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    // Inside a transaction, so the managers' records take part in undo from the start.
    kernel->BeginTransaction();
    kernel->SetObjectManager(std::move(objects));
    // The local pointer is empty after the move, so the object manager is reached through the
    // kernel from here on.
    CZRObjectManagerT<ql_ClassID>& manager = *kernel->GetObjectManager();
    for (const SQPManagerClass& entry : managers) {
        if (entry.creator == nullptr || !manager.RegisterClass(entry.class_id, entry.creator)) {
            // Each early return has to close the transaction opened above; the unfinished kernel
            // is then destroyed with its unique_ptr.
            kernel->CancelTransaction();
            return nullptr;
        }
    }
    auto* properties = hmp::framework::CachedCast<KernelProperties>(
        manager.GetManagerByClassID(kZRClassKernelProperty));
    if (properties == nullptr) {
        kernel->CancelTransaction();
        return nullptr;
    }
    properties->SetDouble(kQPPropDefaultDate, defaults.default_date);
    properties->SetBool(kQPPropOldFlag, false);
    properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
    properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
    properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
    properties->SetString(kQPPropTaskNameBase, defaults.task_name);
    properties->SetString(kQPPropProjectNameBase, defaults.project_name);
    // Shared by both kernels, unlike the task and project names.
    properties->SetString(kQPPropResourceNameBase, u"Resource");
    // Documents older than the critical-path values are recalculated once they have loaded.
    if (auto* dependencies = hmp::framework::CachedCast<CQPDependencyManager>(
            manager.GetManagerByClassID(kQPClassDependencyManager))) {
        // A kernel without a dependency manager skips this and is still valid; the mind-map model
        // list does not include one.
        dependencies->SetOldDocumentRecalculation(&RecalculateOlderDocument);
    }
    kernel->EndTransaction();
    // Building the kernel leaves nothing to undo.
    if (undo_owner != nullptr) {
        // Runs after the transaction has ended, so that what it recorded is cleared too. History
        // the caller's undo manager held before goes with it.
        undo_owner->ClearAll();
    }
    return kernel;
}

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const SQPManagerClass> GetProjectManagerClasses() {
    return kProjectManagers;
}

std::unique_ptr<CZRKernel<ql_ClassID>> CreateProjectKernel(CZRStateUndoManager* undo_owner) {
    const std::vector<SQPManagerClass> managers(std::begin(kProjectManagers),
                                                std::end(kProjectManagers));
    return BuildKernel(undo_owner, managers, {100.0, u"Task", u"Project"});
}

// With four mind-map managers the list holds 7 + 4 + 1 = 12 classes, the property manager last.
std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(
    CZRStateUndoManager* undo_owner, std::span<const SQPManagerClass> mind_map_managers) {
    std::vector<SQPManagerClass> managers(std::begin(kMindMapModelManagers),
                                          std::end(kMindMapModelManagers));
    managers.insert(managers.end(), mind_map_managers.begin(), mind_map_managers.end());
    managers.push_back(kPropertyManager);
    // The default date is the day the kernel is created, where the project kernel uses a fixed
    // value.
    CZRDateTime today;
    today.SetToToday();
    return BuildKernel(undo_owner, managers, {today.ToOleDate(), u"Topic", u"Page"});
}
