// A project kernel set up as a document has it: the resource and assignment managers registered.
#pragma once

#include "framework/kernel/kernel.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"

// Registers both managers in a transaction of their own, then adds a project.
inline CQPProject* AddProjectWithResourceManagers(CZRKernel<ql_ClassID>& kernel) {
    CZRObjectManagerT<ql_ClassID>* objects = kernel.GetObjectManager();
    kernel.BeginTransaction();
    objects->RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
    objects->RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
    kernel.EndTransaction();
    auto* projects =
        dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
    return dynamic_cast<CQPProject*>(projects->AddProject());
}
