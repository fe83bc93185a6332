#include "mindmap/mind_map_kernel.h"

#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/date_time.h"
#include "mindmap/attached_object_manager.h"
#include "mindmap/branch_manager.h"
#include "mindmap/event_manager.h"
#include "mindmap/relation_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task_manager.h"

std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(CZRStateUndoManager* undo_owner) {
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewKernel(undo_owner);
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    kernel->BeginTransaction();
    kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    CZRObjectManagerT<ql_ClassID>& objects = *kernel->GetObjectManager();
    // The order matters: a manager's registration hook may look up those registered before it.
    // The link, resource and assignment managers join here, between the project and the
    // calendar manager, once the model has them.
    objects.RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
    objects.RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
    objects.RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
    objects.RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
    objects.RegisterClass(kQMClassEventManager, &CQMEventManager::Create);
    objects.RegisterClass(kQMClassBranchManager, &CQMBranchManager::Create);
    objects.RegisterClass(kQMClassRelationManager, &CQMRelationManager::Create);
    objects.RegisterClass(kQMClassAttachedObjectManager, &CQMAttachedObjectManager::Create);
    objects.RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);

    if (auto* properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(objects.GetManagerByClassID(2))) {
        CZRDateTime today;
        today.SetToToday();
        properties->SetDouble(kQMPropDefaultDate, today.ToOleDate());
        properties->SetBool(0x101, false);
        properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        properties->SetString(kQMPropTaskName, u"Topic");
        properties->SetString(kQMPropProjectName, u"Page");
        properties->SetString(kQMPropResourceName, u"Resource");
    }
    kernel->EndTransaction();
    if (undo_owner != nullptr) {
        static_cast<IZRUndoManager*>(undo_owner)->ClearAll();
    }
    return kernel;
}
