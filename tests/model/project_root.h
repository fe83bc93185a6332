#pragma once
// The root task of a new project in a project kernel.

#include "framework/kernel/object_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/tasks/task.h"

inline CQPTask* AddProjectRoot(CZRObjectManagerT<ql_ClassID>* objects) {
    auto* projects =
        dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
    return dynamic_cast<CQPProject*>(projects->AddProject())->GetTask();
}
