/*
 * Pins down what the project events answer about themselves and how the event manager queues and
 * delivers them. The first two tests use bare events: their ids, the wider kinds they also count
 * as, and what a clone carries. The later ones build a small kernel, post events inside a
 * transaction and look at the queued batch or at what listeners received once the transaction
 * ended. The last ones cover looking up the event manager across several kernels, and posting with
 * no kernel at all.
 */
#include "model/outline/project_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/event_manager.h"

namespace {

// Stand-ins for model objects: events only carry their addresses.
CQPTask* const kTask = reinterpret_cast<CQPTask*>(0x1000);
// The made-up addresses differ from one another so that a swapped or mixed-up field shows in a
// comparison. They must never be dereferenced.
CQPTask* const kOtherTask = reinterpret_cast<CQPTask*>(0x2000);
CQPTreeItem* const kItem = reinterpret_cast<CQPTreeItem*>(0x3000);
CQPTreeItem* const kParent = reinterpret_cast<CQPTreeItem*>(0x4000);
CQPLink* const kLink = reinterpret_cast<CQPLink*>(0x5000);
CQPAssignment* const kAssignment = reinterpret_cast<CQPAssignment*>(0x6000);

// The event is held by unique_ptr, so a case can be moved but not copied; that is why the cases
// are pushed one by one instead of being listed in a vector initializer, which would copy them.
struct KindCase {
    const char* name;
    std::unique_ptr<CZRKernelEventBase> event;
    int32_t id;
    std::vector<int32_t> kinds;      // answered true
    std::vector<int32_t> not_kinds;  // answered false
};

TEST(ProjectEvents, AnswerTheirOwnIdTheirBasesAndTheirGroupOnly) {
    std::vector<KindCase> cases;
    // Kinds form a chain from the event's own id through a middle id to the group: 0x10409 also
    // answers to 0x10408 and 0x10400, but not to its neighbour 0x10410 or to the link group
    // 0x10300.
    cases.push_back({"task name",
                     std::make_unique<CQPEventTaskUpdateName>(kTask),
                     0x10409,
                     {0x10409, 0x10408, 0x10400},
                     {0x10401, 0x10403, 0x10410, 0x10300}});
    // The adjacent ids 0x10430 and 0x10431 must be refused, so closeness in number does not make a
    // kind.
    cases.push_back({"critical path",
                     std::make_unique<CQPEventTaskUpdateDesignIsCriticalPath>(kTask, true),
                     0x10432,
                     {0x10432, 0x10408, 0x10400},
                     {0x10430, 0x10431, 0x10403}});
    // An add has no middle id: it answers to its own id and the group, and must refuse 0x10408,
    // which the update events above accept.
    cases.push_back({"task add",
                     std::make_unique<CQPEventTaskAdd>(kTask),
                     0x10401,
                     {0x10401, 0x10400},
                     {0x10408, 0x10403}});
    cases.push_back({"change parent",
                     std::make_unique<CQPEventTreeItemChangeParent>(kItem, kParent, nullptr),
                     0x10703,
                     {0x10703, 0x10700},
                     {0x10701, 0x10400}});
    cases.push_back({"link lag",
                     std::make_unique<CQPEventLinkUpdateLag>(kLink, 1.0, 2.0),
                     0x10306,
                     {0x10306, 0x10303, 0x10300},
                     {0x10307, 0x10403}});
    cases.push_back({"assignment use",
                     std::make_unique<CQPEventAssignmentUpdateUse>(kAssignment, 50.0, 100.0),
                     0x10206,
                     {0x10206, 0x10203, 0x10200},
                     {0x10207, 0x10403}});
    // Built on a null project: neither the id nor the kinds may depend on the object carried.
    cases.push_back({"project name",
                     std::make_unique<CQPEventProjectUpdateName>(nullptr),
                     0x10606,
                     {0x10606, 0x10603, 0x10600},
                     {0x10409}});
    cases.push_back(
        {"links for add",
         std::make_unique<CQPEventTreeItemLinksForAddTreeItems>(std::vector<int32_t>{3}),
         0x10710,
         {0x10710, 0x10700},
         {0x10709}});
    for (const auto& c : cases) {
        EXPECT_EQ(c.event->GetEventID(), c.id) << c.name;
        for (int32_t id : c.kinds)
            EXPECT_TRUE(c.event->IsKindOf(CZREventEnum(id))) << c.name << " " << std::hex << id;
        for (int32_t id : c.not_kinds)
            EXPECT_FALSE(c.event->IsKindOf(CZREventEnum(id))) << c.name << " " << std::hex << id;
        // Cloned through the base pointer, so the id survives only if the clone keeps the event's
        // real type.
        auto clone = c.event->Clone();
        EXPECT_EQ(clone->GetEventID(), c.id) << c.name;
    }
}

TEST(ProjectEvents, ClonesCarryTheirFieldsInTheirOrder) {
    CQPEventTreeItemChangeParent change(kItem, kParent, nullptr);
    auto clone = change.Clone();
    auto* copy = dynamic_cast<CQPEventTreeItemChangeParent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetObject(), kItem);
    EXPECT_EQ(copy->GetOldParent(), kParent);
    EXPECT_EQ(copy->GetNewParent(), nullptr);

    // Assignments carry the new value first, links the old value first.
    CQPEventAssignmentUpdateUse use(kAssignment, 50.0, 100.0);
    // Both values are doubles, so exchanged constructor arguments would still compile; 50 against
    // 100 exposes a mix-up.
    EXPECT_EQ(use.GetNewUnits(), 50.0);
    EXPECT_EQ(use.GetOldUnits(), 100.0);
    CQPEventLinkUpdateFrom from(kLink, kTask, kOtherTask);
    EXPECT_EQ(from.GetOldValue(), kTask);
    EXPECT_EQ(from.GetNewValue(), kOtherTask);

    auto list = std::make_unique<CQPEventTreeItemLinksForAddTreeItems>(std::vector<int32_t>{4, 7});
    auto list_clone = list->Clone();
    // The original is destroyed before the clone is read, so the clone must own its list of ids
    // and not refer to the original's.
    list.reset();
    auto* ids = dynamic_cast<CQPEventTreeItemLinksForAddTreeItems*>(list_clone.get());
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->GetLinkIDs(), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(ids->GetObject(), nullptr);

    // The critical-path mark carries the flag either way.
    for (const bool critical : {false, true}) {
        // The event is a temporary that is gone after this statement; from here on, just the clone
        // is alive.
        auto mark = CQPEventTaskUpdateDesignIsCriticalPath(kTask, critical).Clone();
        auto* marked = dynamic_cast<CQPEventTaskUpdateDesignIsCriticalPath*>(mark.get());
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(marked->GetObject(), kTask);
        EXPECT_EQ(marked->IsCritical(), critical);
    }
}

// Notes the ids in the order of delivery, which lets a test compare both the content and the
// sequence with one vector.
class RecordingListener : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        ids.push_back(event.GetEventID());
        return 0;
    }
    std::vector<int32_t> ids;
};

// A kernel whose object manager knows the model's event manager alone.
struct EventKernel {
    // The order matters: the class is registered with the object manager set just before, and the
    // event manager is looked up after that. If registration fails, events stays null, so tests
    // check it before use.
    EventKernel() {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        if (kernel->GetObjectManager()->RegisterClass(kQPClassEventManager,
                                                      &CQPEventManager::Create))
            events = GetEventManager(kernel->GetObjectManager());
    }
    // Declared before the kernel because the kernel's initializer takes its address; members are
    // destroyed in reverse, so it also outlives the kernel.
    CZRStateUndoManager undo;
    decltype(NewKernel(nullptr)) kernel = NewKernel(&undo);
    CQPEventManager* events = nullptr;
};

TEST(EventManager, PostsAreQueuedUntilTheOutermostTransactionEnds) {
    EventKernel scratch;
    ASSERT_NE(scratch.events, nullptr);
    auto& kernel = scratch.kernel;
    CQPEventManager* events = scratch.events;
    // Asking to create the class again must return the existing manager, not a second one.
    EXPECT_EQ(kernel->GetObjectManager()->CreateObject(kQPClassEventManager), events);

    RecordingListener model, view;
    kernel->GetKernelEventManager()->AddListener(&model);
    kernel->GetChainedEventManager()->AddListener(&view);

    kernel->BeginTransaction();
    CQPEventTaskUpdateName* posted = events->PostEventTaskUpdateName(kTask);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->GetObject(), kTask);
    events->PostEventLinkUpdateType(kLink, 2, 0);
    EXPECT_TRUE(model.ids.empty());
    kernel->EndTransaction();

    const std::vector<int32_t> expected{0x10409, 0x10307};
    EXPECT_EQ(model.ids, expected);
    EXPECT_EQ(view.ids, expected);
    // The listeners are locals declared after the kernel and so are destroyed before it; they are
    // removed first so that no manager is left pointing at them.
    kernel->GetKernelEventManager()->RemoveListener(&model);
    kernel->GetChainedEventManager()->RemoveListener(&view);
}

// Each posting operation queues its event under the id the event answers, in posting order:
// delivery hands a listener the events of the ids it takes by what the batch noted.
TEST(EventManager, PostsAreQueuedUnderTheIdTheEventAnswers) {
    EventKernel scratch;
    ASSERT_NE(scratch.events, nullptr);
    auto& kernel = scratch.kernel;
    CQPEventManager* events = scratch.events;

    kernel->BeginTransaction();
    events->PostEventTaskAdd(kTask);
    events->PostEventTreeItemAdd(kItem);
    events->PostEventTreeItemChangeParent(kItem, nullptr, kParent);
    events->PostEventTaskUpdateDesignStartDate(kTask);
    events->PostEventTaskAdd(kOtherTask);
    events->PostEventTaskUpdateDesignIsCriticalPath(kTask, true);
    events->PostEventLinkUpdateLag(kLink, 1.0, 2.0);
    events->PostEventAssignmentUpdateUse(kAssignment, 50.0, 100.0);
    events->PostEventTreeItemLinksForAddTreeItems({7, 9});
    // Repeats the first post exactly. Task adds now stand at positions 0, 4 and 9 of the batch, so
    // merging duplicates or grouping by id would break the expected list.
    events->PostEventTaskAdd(kTask);

    // Read while the transaction is still open, since ending it delivers the queue.
    const auto& batch = kernel->GetKernelEventManager()->GetFirstBatch();
    const std::vector<int32_t> expected{0x10401, 0x10701, 0x10703, 0x10414, 0x10401,
                                        0x10432, 0x10306, 0x10206, 0x10710, 0x10401};
    // Must stop the test on a mismatch, because the loop indexes expected by the batch's size.
    ASSERT_EQ(batch.size(), expected.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(batch[i]->GetEventID(), expected[i]) << "event " << i;
        EXPECT_EQ(batch.IdAt(i), expected[i]) << "event " << i;
    }

    // A listener of one id is handed exactly the events of that id.
    struct TaskAddsOnly : RecordingListener {
        bool TakesEvent(CZREventEnum id) const override { return id == CQPEventTaskAdd::kId; }
    } taskAdds;
    // Added after the posts but before the transaction ends: delivery happens at the end, so it
    // still receives the three adds among the ten events.
    kernel->GetKernelEventManager()->AddListener(&taskAdds);
    kernel->EndTransaction();
    EXPECT_EQ(taskAdds.ids, (std::vector<int32_t>{0x10401, 0x10401, 0x10401}));
    kernel->GetKernelEventManager()->RemoveListener(&taskAdds);
}

// GetEventManager keeps its last answer: asked about kernels in turn, kernels made and
// destroyed (a new one may take a gone one's address), and a kernel whose event manager comes
// or goes, it answers each kernel's own event manager as the kernel has it now.
TEST(EventManager, EachKernelIsAnsweredItsOwnEventManager) {
    auto first = std::make_unique<EventKernel>();
    auto second = std::make_unique<EventKernel>();
    ASSERT_NE(first->events, nullptr);
    ASSERT_NE(second->events, nullptr);
    ASSERT_NE(first->events, second->events);
    // Alternating between two live kernels makes a single remembered answer wrong at every switch.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(GetEventManager(first->kernel->GetObjectManager()), first->events);
        EXPECT_EQ(GetEventManager(second->kernel->GetObjectManager()), second->events);
    }
    for (int round = 0; round < 4; ++round) {
        // The new kernel is built before the assignment destroys the old one, so an address freed
        // in one round can be reused in the next at the earliest.
        first = std::make_unique<EventKernel>();
        ASSERT_NE(first->events, nullptr);
        EXPECT_EQ(GetEventManager(first->kernel->GetObjectManager()), first->events);
        EXPECT_EQ(GetEventManager(second->kernel->GetObjectManager()), second->events);
    }

    // A kernel without one, then with one registered, then with it gone.
    CZRStateUndoManager undo;
    auto bare = NewKernel(&undo);
    bare->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(bare.get()));
    bare->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    CZRObjectManagerT<ql_ClassID>* objects = bare->GetObjectManager();
    EXPECT_EQ(GetEventManager(objects), nullptr);
    // Asked twice so that a repeated question after a miss is covered too; the registration below
    // must then turn the null answer into a real one.
    EXPECT_EQ(GetEventManager(objects), nullptr);
    ASSERT_TRUE(objects->RegisterClass(kQPClassEventManager, &CQPEventManager::Create));
    // Fetched by class id instead of through GetEventManager, which gives the next check an
    // independent value to compare with.
    auto* events =
        dynamic_cast<CQPEventManager*>(objects->GetManagerByClassID(kQPClassEventManager));
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(GetEventManager(objects), events);
    // Deleted directly while its kernel lives on. A remembered answer that outlasted this would be
    // a dangling pointer, so the lookup must give null again.
    delete events;
    EXPECT_EQ(GetEventManager(objects), nullptr);
    EXPECT_EQ(GetEventManager(first->kernel->GetObjectManager()), first->events);
    EXPECT_EQ(GetEventManager(nullptr), nullptr);
}

// With a null kernel there is no queue to post to: posting returns null, whether the event carries
// an object or a list of ids.
TEST(EventManager, WithoutAKernelNothingIsPosted) {
    CQPEventManager orphan(nullptr);
    EXPECT_EQ(orphan.PostEventTaskAdd(kTask), nullptr);
    EXPECT_EQ(orphan.PostEventTreeItemLinksForDelTreeItems({1, 2}), nullptr);
}

}  // namespace
