/*
 * Builds a project kernel by hand and gives tests the means to fill it, load it and watch it. The
 * constructor registers the managers inside one transaction, then clears the undo history and only
 * afterwards attaches the event recorder, so both reflect what the test does. Projects, tasks,
 * resources and assignments are made through the managers, while task dates are written directly
 * into the task record. Documents for loading can be composed as raw bytes with the stream builder
 * and handed to the fixture's load function.
 */
#pragma once
// A project kernel with calendars, projects, tasks, resources and assignments, and helpers that
// place a task's dates the way the task recalculation would have left them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_events.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task_manager.h"
#include "tests/model/calendar_test_support.h"

namespace resource_test {

using hmp::model::test::Hours;
using hmp::model::test::kMonday;
using hmp::model::test::kTuesday;
using hmp::model::test::kWednesday;

// Counts the model events delivered, by id, and keeps them in order.
class EventIds : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        ids.push_back(event.GetEventID());
        return 0;
    }
    int32_t Count(CZREventEnum id) const {
        int32_t n = 0;
        for (CZREventEnum seen : ids) {
            n += seen == id ? 1 : 0;
        }
        return n;
    }
    std::vector<CZREventEnum> ids;
};

class ResourceFixture {
public:
    // The context and object manager have to be installed before anything is registered. The
    // property manager comes first among the classes, and its values are set before the calendar,
    // task and other managers are registered, so those never meet an empty set of defaults.
    ResourceFixture() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        Objects().SetFormatVersion(11);
        kernel->BeginTransaction();
        Objects().RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        properties->SetString(0x110, u"Task");
        properties->SetString(0x112, u"Project");
        properties->SetString(0x114, u"Resource");
        properties->SetDouble(0x116, kMonday + Hours(8));
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        Objects().RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
        Objects().RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
        Objects().RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
        Objects().RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
        calendars = GetCalendarManagerMS(&Objects());
        resources = GetResourceManagerObject(&Objects());
        assignments = GetAssignmentManagerObject(&Objects());
        kernel->EndTransaction();
        // The tests place task dates by hand; the task manager's change tracking would work
        // them out again from the entered values.
        GetTaskManagerObject(&Objects())->SetEnabled(false);
        // Comes before the listener is attached and after the transaction has ended, so the steps
        // and events of the set-up are not counted in a test.
        undo.ClearUndo();
        kernel->GetKernelEventManager()->AddListener(&events);
    }
    // The event recorder is declared after the kernel and so is destroyed before it; without this
    // the kernel would still hold a pointer to a dead listener.
    ~ResourceFixture() { kernel->GetKernelEventManager()->RemoveListener(&events); }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPCalendarMS* Standard() {
        return dynamic_cast<CQPCalendarMS*>(calendars->GetDefaultCalendar());
    }

    // Adds the project on the first call and returns the same one afterwards. A test that counts
    // steps or events should call this, or Root(), beforehand, so that the adding does not fall
    // within its count.
    CQPProject* Project() {
        if (project_ == nullptr) {
            auto* projects = dynamic_cast<CQPProjectManager*>(
                Objects().GetManagerByClassID(kQPClassProjectManager));
            project_ = dynamic_cast<CQPProject*>(projects->AddProject());
        }
        return project_;
    }
    CQPTask* Root() { return dynamic_cast<CQPTask*>(Project()->GetRootTask()); }

    // A task under the root whose entered and scheduled dates are start and finish, with the
    // scheduled duration given (model days) and the edit history that gives the scheduling type.
    CQPTask* AddTask(double start, double finish, double duration, int32_t last = kQPEditedStart,
                     int32_t previous = kQPEditedDuration) {
        // The task is added first and its dates are placed in a separate transaction, so wrap the
        // call in an outer one if both belong together.
        auto* task = dynamic_cast<CQPTask*>(Root()->AddChildTask(-1));
        Place(task, start, finish, duration, last, previous);
        return task;
    }
    // Writes the entered and the design values as equal pairs: a duration of 2.0 sets both
    // duration and designDuration to 2.0. Nothing checks that start, finish and duration agree, so
    // the caller must pass a consistent set.
    void Place(CQPTask* task, double start, double finish, double duration,
               int32_t last = kQPEditedStart, int32_t previous = kQPEditedDuration) {
        kernel->BeginTransaction();
        CQPTaskProp* prop = task->GetCurrentState();
        prop->start = prop->designStart = start;
        prop->finish = prop->designFinish = finish;
        prop->duration = prop->designDuration = duration;
        prop->lastEditedItem = last;
        prop->previouslyEditedItem = previous;
        kernel->EndTransaction();
    }

    // Loads a kernel section into this kernel, as a document load does.
    bool Load(std::vector<uint8_t> bytes) {
        // An empty vector may return any pointer from data(), so null is passed with size 0
        // instead. The archive reads from the by-value parameter, which lives until the call
        // returns.
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        return Objects().Serialize(archive);
    }

    CQPResource* AddResource(int32_t type = kQPResourceWork) {
        return dynamic_cast<CQPResource*>(resources->CreateResource(type, true));
    }
    CQPAssignment* Assign(CQPResource* resource, CQPTask* task, double units) {
        // The casts turn the concrete classes into the interfaces AddAssignment takes, and the
        // result is cast back for tests that need the record.
        return dynamic_cast<CQPAssignment*>(assignments->AddAssignment(
            static_cast<IQPResource*>(resource), static_cast<IQPTask*>(task), units));
    }
    std::vector<IQPAssignment::SQPManHourPeriod> Periods(const IQPAssignment* assignment) {
        std::vector<IQPAssignment::SQPManHourPeriod> out;
        for (auto it = assignment->CreatePeriodIterator(); !it.IsDone(); it.Next()) {
            out.push_back(it.GetCurrent());
        }
        return out;
    }

    // Must stay ahead of the kernel, which receives its address in the constructor's initializer
    // list and is destroyed first.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRKernelProperty<ql_ClassID, 2>* properties = nullptr;
    CQPCalendarManagerMS* calendars = nullptr;
    CQPResourceManager* resources = nullptr;
    CQPAssignmentManager* assignments = nullptr;
    EventIds events;

private:
    CQPProject* project_ = nullptr;
};

// Kernel-section bytes written field by field, as an older document holds them.
class KernelStream {
public:
    // Writes the version and then the object count. The count is not compared with what follows,
    // so the caller must append fields for exactly that many objects.
    KernelStream(int32_t version, int32_t count) : archive_(&file_, false) {
        archive_ << version << count;
    }
    KernelStream& Int(int32_t v) {
        archive_ << v;
        return *this;
    }
    KernelStream& Double(double v) {
        archive_ << v;
        return *this;
    }
    std::vector<uint8_t> Bytes() {
        return std::vector<uint8_t>(file_.GetBuffer(), file_.GetBuffer() + file_.Tell());
    }

private:
    // Declared before the archive, which takes its address on construction and has to be destroyed
    // first.
    CZRMemoryFile file_{size_t{0}, 256};
    CZRArch archive_;
};

}  // namespace resource_test
