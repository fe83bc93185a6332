#pragma once
// A project kernel with the managers the outline needs: kernel properties, event, task and
// project managers, and a listener that records the model events the views would get.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task_manager.h"

namespace outline_test {

// Records the model's events as the listener side gets them: "<id in hex>:<item object id>".
class EventLog : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        const auto* base = dynamic_cast<const CZRKernelEventBase*>(&event);
        if (base == nullptr) {
            return 0;
        }
        char text[32];
        int32_t object = -1;
        if (const auto* tree = dynamic_cast<const CQPEventTreeItem*>(&event)) {
            object = tree->GetObject() ? tree->GetObject()->GetObjectID() : -1;
        } else if (const auto* task = dynamic_cast<const CQPEventTask*>(&event)) {
            object = task->GetObject() ? task->GetObject()->GetObjectID() : -1;
        } else if (const auto* project = dynamic_cast<const CQPEventProject*>(&event)) {
            object = project->GetObject() ? project->GetObject()->GetObjectID() : -1;
        }
        std::snprintf(text, sizeof text, "%x:%d", static_cast<unsigned>(event.GetEventID()),
                      object);
        events.emplace_back(text);
        return 0;
    }
    std::vector<std::string> events;
};

class OutlineFixture {
public:
    OutlineFixture() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        // Documents are written at the current format version.
        Objects().SetFormatVersion(11);
        // Inside a step, so the managers' records take part in undo.
        kernel->BeginTransaction();
        Objects().RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        Objects().RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
        Objects().RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
        Properties()->SetString(0x112, u"Project");
        Properties()->SetString(0x110, u"Task");
        Properties()->SetDouble(0x116, 45000.0);
        kernel->EndTransaction();
        // The outline tests read the outline's own events, not the task recalculations that
        // follow them.
        GetTaskManagerObject(&Objects())->SetEnabled(false);
        kernel->GetChainedEventManager()->AddListener(&log);
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CZRKernelProperty<ql_ClassID, 2>* Properties() {
        return dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
    }
    CQPProjectManager* Projects() {
        return dynamic_cast<CQPProjectManager*>(
            Objects().GetManagerByClassID(kQPClassProjectManager));
    }
    CQPTaskManager* Tasks() { return GetTaskManagerObject(&Objects()); }
    CQPProject* AddProject() { return dynamic_cast<CQPProject*>(Projects()->AddProject()); }
    // A new task under the parent item's task, appended and named T1, T2, ... in the order the
    // test adds them (the kernel's counter also numbers root tasks); null without a parent.
    CQPTreeItem* AddChild(CQPTreeItem* parent) {
        CQPTask* task = parent ? parent->GetTaskRef() : nullptr;
        auto* child = task ? dynamic_cast<CQPTask*>(task->AddChildTask(-1)) : nullptr;
        if (child == nullptr) {
            return nullptr;
        }
        std::u16string name = u"T";
        for (char c : std::to_string(++added_)) {
            name.push_back(static_cast<char16_t>(c));
        }
        child->SetName(name);
        return child->GetTreeItem();
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    EventLog log;

private:
    int added_ = 0;
};

}  // namespace outline_test
