#pragma once
// A small project kernel for model tests: the event manager, the kernel properties (with the
// values a project kernel starts with) and the calendar manager, plus archive helpers.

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
#include "model/scheduling/calendar_manager_ms.h"

namespace model_test {

// Logs the model events delivered to it, one batch per inner vector.
class EventLog : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnBatchBegin(const Batch&) override {
        batches.emplace_back();
        return 0;
    }
    int32_t OnEvent(const Event& event) override {
        if (batches.empty()) {
            batches.emplace_back();
        }
        batches.back().push_back(event.GetEventID());
        if (const auto* calendar = dynamic_cast<const CQPEventCalendarMS*>(&event)) {
            calendars.push_back(calendar->GetObject());
        }
        return 0;
    }
    void Clear() {
        batches.clear();
        calendars.clear();
    }

    std::vector<std::vector<int32_t>> batches;
    std::vector<CQPCalendarMS*> calendars;  // of the calendar events, in delivery order
};

class ModelKernelFixture {
public:
    ModelKernelFixture() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        Objects().SetFormatVersion(11);
        // Built inside a transaction, as the project kernel is, so the objects take part in undo.
        Begin();
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        Objects().RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
        properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        calendars = GetCalendarManagerMS(&Objects());
        End();
        undo.ClearUndo();
        kernel->GetKernelEventManager()->AddListener(&events);
        events.Clear();
    }
    ~ModelKernelFixture() { kernel->GetKernelEventManager()->RemoveListener(&events); }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    void Begin() { kernel->BeginTransaction(); }
    void End() { kernel->EndTransaction(); }

    // The whole kernel stored as a document stores it.
    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch archive(&file, false);
        Objects().Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    bool Load(std::vector<uint8_t> bytes) {
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        return Objects().Serialize(archive);
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRKernelProperty<ql_ClassID, 2>* properties = nullptr;
    CQPCalendarManagerMS* calendars = nullptr;
    EventLog events;
};

}  // namespace model_test
