#pragma once
// A project kernel for tests of the raw model records: the task manager is off (records are
// changed directly, and it would work dates out again), with one project holding two tasks,
// the first linked to the second, and a work resource.

#include <gtest/gtest.h>

#include <memory>

#include "framework/kernel/state_undo_manager.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"

namespace hmp_test {

class ProjectRecordsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = CreateProjectKernel(&undo);
        ASSERT_NE(kernel, nullptr);
        objects = kernel->GetObjectManager();
        GetTaskManagerObject(objects)->SetEnabled(false);
        auto* projects =
            dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
        project = dynamic_cast<CQPProject*>(projects->AddProject());
        ASSERT_NE(project, nullptr);
        first = dynamic_cast<CQPTask*>(project->GetTask()->AddChildTask(-1));
        second = dynamic_cast<CQPTask*>(project->GetTask()->AddChildTask(-1));
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(GetLinkManagerObject(objects)->AddLink(first, second, 2, 0.0, 2, false), 0);
        link = dynamic_cast<CQPLink*>(GetLinkManagerObject(objects)->FindLink(first, second, 2));
        resource = dynamic_cast<CQPResource*>(
            GetResourceManagerObject(objects)->CreateResource(kQPResourceWork, true));
        ASSERT_NE(link, nullptr);
        ASSERT_NE(resource, nullptr);
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    CQPProject* project = nullptr;
    CQPTask* first = nullptr;
    CQPTask* second = nullptr;
    CQPLink* link = nullptr;
    CQPResource* resource = nullptr;
};

}  // namespace hmp_test
