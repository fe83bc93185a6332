// A tour of the object kernel: a kernel with a task manager class and a task class, tasks made
// and changed inside nested transactions, and listeners printing the events as they are
// delivered when the outermost transaction ends.

#include <cstdio>
#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"
#include "platform/utf.h"

namespace {

constexpr ql_ClassID kTaskClass = 0x7001;
constexpr ql_ClassID kTaskManagerClass = 0x7002;

inline constexpr CZREventEnum kTaskAdded{0x70101};
inline constexpr CZREventEnum kTaskChanged{0x70103};
// The manager's handler table has no entry for this id, so announcing a new total does not mark
// the total as stale again and the passes come to an end.
inline constexpr CZREventEnum kTotalChanged{0x70201};

std::string Utf8(const std::u16string& text) {
    return hmp::platform::ToUtf8(text);
}

class CTourTaskProp : public CZRStateUndoObjectData {
public:
    // The cast is unchecked, so `other` must be a CTourTaskProp, as CTourTask::CreateStateData
    // makes them. Hours go through EqualWithinBand here, while SetHours compares them exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& that = static_cast<const CTourTaskProp&>(other);
        return name == that.name && hmp::framework::EqualWithinBand(hours, that.hours);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        if (&other != this) {
            const auto& that = static_cast<const CTourTaskProp&>(other);
            name = that.name;
            hours = that.hours;
        }
    }

    std::u16string name;
    double hours = 0.0;
};

class CTourTask : public CZRKernelObject<ql_ClassID> {
public:
    explicit CTourTask(CZRContextT<ql_ClassID>* context) : CZRKernelObject(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTourTask(context);
    }

    ql_ClassID GetClassID() const override { return kTaskClass; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kTaskClass; }
    void Serialize(CZRArch&) override {}
    // GetCurrentState casts to CTourTaskProp, so the type made here and the type named there must
    // stay the same.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTourTaskProp>();
    }
    CTourTaskProp* GetCurrentState() { return GetCurrentStateAs<CTourTaskProp>(); }
};

// Every event of the tour carries one object pointer.
class CTourEvent : public CZRKernelEventBase {
public:
    // The event keeps a plain pointer and does not own the object, which must therefore still
    // exist when the event is delivered.
    CTourEvent(CZREventEnum id, CZRObjectT<ql_ClassID>* object) : id_(id), object_(object) {}
    CZREventEnum GetEventID() const override { return id_; }
    bool IsKindOf(CZREventEnum id) const override { return id == id_; }
    // The clone points at the same object and holds no snapshot of its state. A listener reads the
    // values current at delivery: "Design" is added with 5 h and set to 8 h before the outer
    // transaction ends, so its "task added" line shows 8 h.
    std::unique_ptr<CZRKernelEventBase> Clone() const override {
        return std::make_unique<CTourEvent>(id_, object_);
    }
    CZRObjectT<ql_ClassID>* GetObject() const { return object_; }

private:
    CZREventEnum id_;
    CZRObjectT<ql_ClassID>* object_;
};

// The manager of tasks: makes and changes them inside transactions and, listening on the model
// side, keeps the total of their hours, announcing a new total in a further pass.
class CTourTaskManager : public CZRKernelManager<ql_ClassID>,
                         public CZREventListenerT<CZREventEnum> {
public:
    // Both task events lead to the same handler, because either one can change the sum of hours.
    explicit CTourTaskManager(CZRContextT<ql_ClassID>* context) : CZRKernelManager(context) {
        handlers_.Add(kTaskAdded, &CTourTaskManager::OnTaskEvent);
        handlers_.Add(kTaskChanged, &CTourTaskManager::OnTaskEvent);
    }
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTourTaskManager(context);
    }

    ql_ClassID GetClassID() const override { return kTaskManagerClass; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kTaskManagerClass; }
    void Serialize(CZRArch&) override {}
    // The manager has no state of its own to record: its total is derived from the tasks and kept
    // in a plain member, so the base class is enough.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    void GetClassCreators(CreatorMap& creators) override {
        creators[kTaskClass] = &CTourTask::Create;
    }
    void OnCreated() override { GetKernel()->GetKernelEventManager()->AddListener(this); }

    // The name and hours are filled in before the transaction ends, so no listener sees a
    // half-made task. Called inside another transaction, this one only nests and delivery waits
    // for the outermost end.
    CTourTask* AddTask(const std::u16string& name, double hours) {
        GetContext()->BeginTransaction();
        // The unchecked cast relies on GetClassCreators mapping kTaskClass to CTourTask::Create.
        auto* task = static_cast<CTourTask*>(GetObjectManager()->CreateObject(kTaskClass));
        task->GetCurrentState()->name = name;
        task->GetCurrentState()->hours = hours;
        Post(kTaskAdded, task);
        GetContext()->EndTransaction();
        return task;
    }

    void SetHours(CTourTask* task, double hours) {
        CTourTaskProp* state = task->GetCurrentState();
        if (!state || state->hours == hours) {
            return;  // unchanged: no transaction, no event
        }
        GetContext()->BeginTransaction();
        state->hours = hours;
        Post(kTaskChanged, task);
        GetContext()->EndTransaction();
    }

    double GetTotal() const { return total_; }

    int32_t OnEvent(const Event& event) override { return handlers_.Dispatch(*this, event); }
    // Recomputing at the end of the batch instead of per event means several task events cost one
    // pass over the objects. In the tour, "Design" at 8 h and "Build" at 12 h give 20, which
    // differs from the initial 0, so one total event is posted.
    int32_t OnBatchEnd(const Batch& batch) override {
        if (dirty_) {
            dirty_ = false;
            double total = 0.0;
            for (const auto& [id, object] : GetObjectManager()->GetObjects()) {
                // The object list also holds this manager, so the cast picks out the tasks, and
                // tasks that are no longer valid do not count.
                if (auto* task = dynamic_cast<CTourTask*>(object); task && task->IsValid()) {
                    total += task->GetCurrentState()->hours;
                }
            }
            // Changes that cancel out within one batch, such as 2 h moved from one task to
            // another, leave the sum equal and post nothing.
            if (total != total_) {
                // Stored before posting, because the event carries only the manager and listeners
                // ask it for GetTotal.
                total_ = total;
                Post(kTotalChanged, this);  // delivered in the next pass
            }
        }
        return 0;
    }

private:
    // Only marks the total as stale; OnBatchEnd does the sum and clears the mark.
    int32_t OnTaskEvent(const CTourEvent&) {
        dirty_ = true;
        return 0;
    }
    void Post(CZREventEnum id, CZRObjectT<ql_ClassID>* object) {
        GetKernel()->GetKernelEventManager()->PostEvent(std::make_unique<CTourEvent>(id, object));
    }

    CZREventHandlerTableT<CZREventEnum, CTourTaskManager> handlers_;
    double total_ = 0.0;
    bool dirty_ = false;
};

// Prints every call it gets, as a view would receive them.
class CPrintingListener : public CZREventListenerT<CZREventEnum> {
public:
    // Keeps the pointer without copying the text, so the string must outlive the listener; main
    // passes literals.
    explicit CPrintingListener(const char* side) : side_(side) {}

    int32_t OnFlushBegin() override { return Print("flush begin"); }
    int32_t OnFlushEnd() override { return Print("flush end"); }
    int32_t OnBatchBegin(const Batch& batch) override {
        return Print("batch of " + std::to_string(batch.size()) + " event(s)");
    }
    int32_t OnEvent(const Event& event) override {
        // Both casts to CTourEvent and, below, to the manager are unchecked. They hold because
        // Post makes only CTourEvent objects, and an event whose object is not a task is the total
        // event, posted with the manager itself.
        const auto& tour_event = static_cast<const CTourEvent&>(event);
        if (auto* task = dynamic_cast<CTourTask*>(tour_event.GetObject())) {
            const CTourTaskProp* state = task->GetCurrentState();
            // Any task event other than kTaskAdded prints as a change, so a further task event id
            // would need its own case here.
            const char* what = event.GetEventID() == kTaskAdded ? "task added" : "task changed";
            char hours[32];
            std::snprintf(hours, sizeof hours, "%g", state->hours);
            return Print(std::string("  ") + what + ": #" + std::to_string(task->GetObjectID()) +
                         " " + Utf8(state->name) + ", " + hours + " h");
        }
        auto* manager = static_cast<CTourTaskManager*>(tour_event.GetObject());
        char total[32];
        std::snprintf(total, sizeof total, "%g", manager->GetTotal());
        return Print(std::string("  total changed: ") + total + " h");
    }

private:
    int32_t Print(const std::string& text) {
        std::printf("    [%s] %s\n", side_, text.c_str());
        return 0;
    }
    const char* side_;
};

}  // namespace

int main() {
    // Declared before the kernel that receives its address, so it is destroyed after the kernel.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewKernel(&undo);
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    kernel->BeginTransaction();
    kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    kernel->GetObjectManager()->RegisterClass(kTaskManagerClass, &CTourTaskManager::Create);
    kernel->EndTransaction();

    auto* tasks = dynamic_cast<CTourTaskManager*>(
        kernel->GetObjectManager()->GetManagerByClassID(kTaskManagerClass));
    std::printf("Kernel built: task manager is object #%d\n", tasks->GetObjectID());

    CPrintingListener model("model");
    CPrintingListener view("view");
    // The model listener joins the same event manager the task manager listens on, while the view
    // listener joins the chained one.
    kernel->GetKernelEventManager()->AddListener(&model);
    kernel->GetChainedEventManager()->AddListener(&view);

    std::printf("\nOuter transaction: add \"Design\" (5 h), then a nested transaction\n");
    kernel->BeginTransaction();
    CTourTask* design = tasks->AddTask(u"Design", 5.0);
    kernel->BeginTransaction();
    // Main has two transactions open here and SetHours opens a third, so its end delivers nothing.
    tasks->SetHours(design, 8.0);
    tasks->AddTask(u"Build", 12.0);
    kernel->EndTransaction();
    std::printf("  inner transaction ended: depth %d, nothing delivered yet\n",
                kernel->GetTransactionDepth());
    std::printf("Outer transaction ends:\n");
    // Closes the last open transaction. Three task events are waiting by now: "Design" added,
    // "Design" changed and "Build" added.
    kernel->EndTransaction();

    std::printf("\nSetting \"Design\" to 8 h again:\n");
    // The hours are already 8, so SetHours returns before it opens a transaction and the queue
    // stays as it was.
    tasks->SetHours(design, 8.0);
    std::printf("  events queued: %zu (an unchanged value posts nothing)\n",
                kernel->GetKernelEventManager()->GetFirstBatch().size());

    std::printf("\nObjects in the kernel:\n");
    // Whatever is not a task is printed as the manager, which fits as long as these two classes
    // are the only ones with objects in the kernel.
    for (const auto& [id, object] : kernel->GetObjectManager()->GetObjects()) {
        if (auto* task = dynamic_cast<CTourTask*>(object)) {
            std::printf("  #%d %s: %g h\n", id, Utf8(task->GetCurrentState()->name).c_str(),
                        task->GetCurrentState()->hours);
        } else {
            std::printf("  #%d task manager, total %g h\n", id, tasks->GetTotal());
        }
    }
    return 0;
}
