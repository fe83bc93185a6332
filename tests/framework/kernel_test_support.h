/*
 * Supplies a small working kernel whose actions can be read back as a list of strings.
 * KernelFixture builds it, and its undo manager and the recording listeners can append to the same
 * Log, so one comparison covers undo groups, flushes, batches and events in sequence. Items and
 * managers come from static Create functions handed to the object manager, and they count or
 * record the callbacks they get. Events pass through Describe to become log text.
 * ScopedAssertCapture stands apart and only swaps the debug assertion handler.
 */
#pragma once
// Small kernel classes for the kernel tests: an item with a record, a manager of items that
// listens to the kernel's events, events carrying a number, and listeners that log what they get.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"
#include "platform/debug_assert.h"

namespace kernel_test {

using Log = std::vector<std::string>;

constexpr ql_ClassID kItemClass = 0x10;
constexpr ql_ClassID kManagerBaseClass = 0x100;  // no manager is registered under it
constexpr ql_ClassID kItemManagerClass = 0x101;
constexpr ql_ClassID kOtherManagerClass = 0x102;
constexpr ql_ClassID kLateManagerClass = 0x050;

inline constexpr CZREventEnum kEventGroup{0x10400};
inline constexpr CZREventEnum kEventChanged{0x10403};
inline constexpr CZREventEnum kEventOther{0x10404};

class CTestItemProp : public CZRStateUndoObjectData {
public:
    // The cast is unchecked, so other must be a CTestItemProp. Number and name must match exactly,
    // while amount may differ within the band of EqualWithinBand; a change that small counts as no
    // change.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& that = static_cast<const CTestItemProp&>(other);
        return number == that.number && hmp::framework::EqualWithinBand(amount, that.amount) &&
               name == that.name;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        if (&other == this) {
            return;
        }
        const auto& that = static_cast<const CTestItemProp&>(other);
        number = that.number;
        amount = that.amount;
        name = that.name;
    }

    int32_t number = 0;
    double amount = 0.0;
    std::u16string name;
};

class CTestItem : public CZRKernelObject<ql_ClassID> {
public:
    explicit CTestItem(CZRContextT<ql_ClassID>* context) : CZRKernelObject(context) {}
    // Reports the end of the object's life, whereas OnDelete counts the deletion callback, so a
    // test can tell the two apart. The vector is not owned and must outlive the item; null means
    // no reporting.
    ~CTestItem() override {
        if (destroyed) {
            destroyed->push_back(GetObjectID());
        }
    }

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTestItem(context);
    }

    ql_ClassID GetClassID() const override { return kItemClass; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kItemClass; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTestItemProp>();
    }
    void OnDelete() override { ++delete_calls; }
    CTestItemProp* GetCurrentState() { return GetCurrentStateAs<CTestItemProp>(); }

    // Lets a test give the object an id of its choice before registering it again.
    void ForceObjectID(int32_t id) { SetObjectID(id); }

    std::vector<int32_t>* destroyed = nullptr;
    int delete_calls = 0;
};

// An event with a number, in the task group.
class CTestEvent : public CZRKernelEventBase {
public:
    CTestEvent(CZREventEnum id, int32_t value) : id_(id), value_(value) {}

    CZREventEnum GetEventID() const override { return id_; }
    // Membership of the group is decided by this comparison, not by the numeric value of the id:
    // every CTestEvent answers to kEventGroup as well as to its own id.
    bool IsKindOf(CZREventEnum id) const override { return id == id_ || id == kEventGroup; }
    std::unique_ptr<CZRKernelEventBase> Clone() const override {
        // Only copies made through Clone are counted; MakeEvent leaves the counter alone.
        ++clones;
        return std::make_unique<CTestEvent>(id_, value_);
    }
    int32_t GetValue() const { return value_; }

    // Shared by all events of all fixtures and never reset here, so a test must set it to zero
    // before it counts.
    static inline int clones = 0;

private:
    CZREventEnum id_;
    int32_t value_;
};

inline std::unique_ptr<CTestEvent> MakeEvent(int32_t value) {
    return std::make_unique<CTestEvent>(kEventChanged, value);
}

// Property ids come out in decimal, so 0x102 gives "prop258". An event of another type still
// leaves a "?" in the log instead of vanishing.
inline std::string Describe(const CZREventT<CZREventEnum>& event) {
    if (const auto* test = dynamic_cast<const CTestEvent*>(&event)) {
        return "e" + std::to_string(test->GetValue());
    }
    if (const auto* prop = dynamic_cast<const CZREventUpdateKernelProp*>(&event)) {
        return "prop" + std::to_string(prop->GetPropertyID());
    }
    return "?";
}

// Logs every call as "<name>:<what>"; an optional reaction runs on each event.
class CRecordingListener : public CZREventListenerT<CZREventEnum> {
public:
    // The log is borrowed and must outlive the listener. Several listeners may share one, told
    // apart by the name prefix.
    CRecordingListener(std::string name, Log* log) : name_(std::move(name)), log_(log) {}

    int32_t OnFlushBegin() override { return Write("flush-begin"); }
    int32_t OnFlushEnd() override {
        // Written before the reaction runs, so entries the reaction causes come after this one.
        // The check is needed because calling an empty std::function throws.
        Write("flush-end");
        if (on_flush_end) {
            on_flush_end();
        }
        return 0;
    }
    // An empty batch is logged too, as "batch-begin(0)".
    int32_t OnBatchBegin(const Batch& batch) override {
        return Write("batch-begin(" + std::to_string(batch.size()) + ")");
    }
    int32_t OnBatchEnd(const Batch& batch) override { return Write("batch-end"); }
    int32_t OnEvent(const Event& event) override {
        Write(Describe(event));
        if (on_event) {
            on_event(event);
        }
        return 0;
    }

    std::function<void(const Event&)> on_event;
    std::function<void()> on_flush_end;

private:
    int32_t Write(const std::string& what) {
        log_->push_back(name_ + ":" + what);
        return 0;
    }

    std::string name_;
    Log* log_;
};

// A recording listener that takes only the events of some ids; it may say that it reads
// nothing of a batch but those events.
class CChoosyListener : public CRecordingListener {
public:
    CChoosyListener(std::string name, Log* log, std::set<CZREventEnum> ids,
                    bool reads_whole_batch = true)
        : CRecordingListener(std::move(name), log),
          ids_(std::move(ids)),
          reads_whole_batch_(reads_whole_batch) {}
    // OnEvent is inherited without a filter, so the ids count only where the event manager asks
    // this. An empty set takes nothing.
    bool TakesEvent(CZREventEnum id) const override { return ids_.count(id) != 0; }
    bool ReadsWholeBatch() const override { return reads_whole_batch_; }

private:
    std::set<CZREventEnum> ids_;
    bool reads_whole_batch_;
};

// A manager of items; a kind of kManagerBaseClass. It listens to the kernel event manager from
// OnCreated on, as the model's managers do.
class CTestItemManager : public CZRKernelManager<ql_ClassID>,
                         public CZREventListenerT<CZREventEnum> {
public:
    explicit CTestItemManager(CZRContextT<ql_ClassID>* context) : CZRKernelManager(context) {}

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTestItemManager(context);
    }

    ql_ClassID GetClassID() const override { return kItemManagerClass; }
    bool IsKindOfClass(ql_ClassID id) const override {
        // The counter is mutable so that this const query can record how often it is asked.
        ++kind_of_calls;
        return id == kItemManagerClass || id == kManagerBaseClass;
    }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    void GetClassCreators(CreatorMap& creators) override {
        // This entry is what lets the object manager create items, so the manager has to be
        // registered before CreateObject is called with kItemClass.
        creators[kItemClass] = &CTestItem::Create;
    }
    void OnRegistered() override { ++registered_calls; }
    void OnCreated() override {
        GetKernel()->GetKernelEventManager()->AddListener(this);
        ++created_calls;
    }
    int32_t OnEvent(const Event& event) override {
        // Kept in the manager's own list without a name prefix, for example "e7", and not in the
        // shared log.
        seen.push_back(Describe(event));
        return 0;
    }

    mutable int kind_of_calls = 0;
    int registered_calls = 0;
    int created_calls = 0;
    std::vector<std::string> seen;
};

// A second manager class, also a kind of kManagerBaseClass; its class id is chosen per creator.
template <ql_ClassID Id>
class CTestOtherManager : public CZRKernelManager<ql_ClassID> {
public:
    explicit CTestOtherManager(CZRContextT<ql_ClassID>* context) : CZRKernelManager(context) {}

    // A creator is a plain function without room for an id argument, so the id is a template
    // parameter and each id has its own Create.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTestOtherManager(context);
    }

    ql_ClassID GetClassID() const override { return Id; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == Id || id == kManagerBaseClass; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
};

// The state-undo manager, logging the groups the kernel opens and closes.
class CLoggingUndoManager : public CZRStateUndoManager {
public:
    explicit CLoggingUndoManager(Log* log) : log_(log) {}

    void BeginGroup(const char16_t* name) override {
        // The entry goes in before the base class acts, here and in the two methods below, so it
        // precedes whatever the call itself logs.
        log_->push_back("undo:begin-group");
        CZRStateUndoManager::BeginGroup(name);
    }
    void EndGroup() override {
        log_->push_back("undo:end-group");
        CZRStateUndoManager::EndGroup();
    }
    void CancelGroup() override {
        log_->push_back("undo:cancel-group");
        CZRStateUndoManager::CancelGroup();
    }

private:
    Log* log_;
};

// A kernel as the factories build it: context, then object manager, with a logging undo owner.
class KernelFixture {
public:
    // Undo takes the address of log and the kernel that of undo, so the members must stay declared
    // in this order; destruction then runs in reverse and the kernel goes first.
    KernelFixture() : undo(&log), kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        // Setting the object manager runs an empty transaction, whose undo group is already in the
        // log; tests start without it.
        log.clear();
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CZRKernelEventManager& ModelEvents() { return *kernel->GetKernelEventManager(); }
    CZREventManagerT<CZREventEnum>& ViewEvents() { return *kernel->GetChainedEventManager(); }

    // Gives null when the class cannot be registered. The pointer is only borrowed, as the manager
    // belongs to the kernel's side.
    CTestItemManager* RegisterItemManager() {
        if (!Objects().RegisterClass(kItemManagerClass, &CTestItemManager::Create)) {
            return nullptr;
        }
        return dynamic_cast<CTestItemManager*>(Objects().GetManagerByClassID(kItemManagerClass));
    }

    // Needs RegisterItemManager first, because the creator for kItemClass comes from that manager.
    CTestItem* NewItem() { return dynamic_cast<CTestItem*>(Objects().CreateObject(kItemClass)); }

    // Posts on the model side; the view side gets copies from there. Outside a transaction the
    // event waits until the next one ends.
    void Post(int32_t value) { ModelEvents().PostEvent(MakeEvent(value)); }

    Log log;
    CLoggingUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
};

// Records debug assertions instead of aborting, for the lifetime of the object.
class ScopedAssertCapture {
public:
    ScopedAssertCapture() {
        // The count is static, so each capture starts it afresh; a nested capture would also clear
        // the count of the outer one.
        count = 0;
        previous_ = hmp::platform::SetDebugAssertHandler(&Record);
    }
    ~ScopedAssertCapture() { hmp::platform::SetDebugAssertHandler(previous_); }
    // A copy would put the previous handler back a second time, possibly while another capture is
    // active.
    ScopedAssertCapture(const ScopedAssertCapture&) = delete;
    ScopedAssertCapture& operator=(const ScopedAssertCapture&) = delete;

    static inline int count = 0;

private:
    // Returns normally, so the code under test carries on after the failed assertion and its
    // result can be checked.
    static void Record(const char*, const char*, const char*, int) { ++count; }
    hmp::platform::DebugAssertHandler previous_;
};

}  // namespace kernel_test
