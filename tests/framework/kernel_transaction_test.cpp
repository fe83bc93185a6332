#include "framework/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;

// A model-side listener ("model") on the kernel event manager and a view-side one ("view") on
// the chained manager, both logging into the fixture's log together with the undo groups.
class KernelTransactionTest : public ::testing::Test, public KernelFixture {
protected:
    KernelTransactionTest() : model("model", &log), view("view", &log) {
        ModelEvents().AddListener(&model);
        ViewEvents().AddListener(&view);
    }

    static Log Delivery(const std::string& who, const std::vector<std::vector<int>>& passes) {
        Log out{who + ":flush-begin"};
        for (const auto& pass : passes) {
            out.push_back(who + ":batch-begin(" + std::to_string(pass.size()) + ")");
            for (int value : pass) {
                out.push_back(who + ":e" + std::to_string(value));
            }
            out.push_back(who + ":batch-end");
        }
        out.push_back(who + ":flush-end");
        return out;
    }

    static Log Join(std::initializer_list<Log> parts) {
        Log out;
        for (const Log& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    CRecordingListener model;
    CRecordingListener view;
};

TEST_F(KernelTransactionTest, NestedTransactionsDeliverWhenTheOutermostEnds) {
    kernel->BeginTransaction();
    Post(1);
    kernel->BeginTransaction();
    Post(2);
    kernel->EndTransaction();
    EXPECT_EQ(log, Log{"undo:begin-group"});  // nothing delivered yet, one group
    EXPECT_EQ(kernel->GetTransactionDepth(), 1);

    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{1, 2}}),
                         Delivery("view", {{1, 2}}),
                         {"undo:end-group"}}));
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
    EXPECT_FALSE(kernel->IsCommitting());
    EXPECT_FALSE(undo.IsGroupOpen());
}

TEST_F(KernelTransactionTest, EventsPostedDuringAPassFormTheNextPass) {
    CRecordingListener second("second", &log);
    ModelEvents().AddListener(&second);
    model.on_event = [this](const CZREventT<CZREventEnum>& event) {
        const int value = static_cast<const CTestEvent&>(event).GetValue();
        if (value < 3) {
            Post(value + 10);
        }
    };

    CTestEvent::clones = 0;
    kernel->BeginTransaction();
    Post(1);
    Post(2);
    kernel->EndTransaction();

    // Each listener gets the whole batch in turn; the view side gets every event in one pass.
    const Log expected = Join(
        {{"undo:begin-group", "model:flush-begin", "second:flush-begin", "model:batch-begin(2)",
          "model:e1",         "model:e2",          "model:batch-end",    "second:batch-begin(2)",
          "second:e1",        "second:e2",         "second:batch-end",   "model:batch-begin(2)",
          "model:e11",        "model:e12",         "model:batch-end",    "second:batch-begin(2)",
          "second:e11",       "second:e12",        "second:batch-end",   "model:flush-end",
          "second:flush-end"},
         Delivery("view", {{1, 2, 11, 12}}),
         {"undo:end-group"}});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(CTestEvent::clones, 4);  // the view side had a copy of each
}

TEST_F(KernelTransactionTest, ViewListenerPostingDuringItsPassWaitsForTheNextDelivery) {
    view.on_event = [this](const CZREventT<CZREventEnum>& event) {
        if (static_cast<const CTestEvent&>(event).GetValue() == 1) {
            Post(9);
        }
    };
    kernel->BeginTransaction();
    Post(1);
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{1}}),
                         Delivery("view", {{1}}),
                         {"undo:end-group"}}));
    // The model side keeps it; the view side's copy was dropped.
    EXPECT_EQ(ModelEvents().GetFirstBatch().size(), 1u);
    EXPECT_TRUE(ViewEvents().GetFirstBatch().empty());

    log.clear();
    kernel->BeginTransaction();
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{9}}),
                         Delivery("view", {{}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, ModelPostAtFlushEndReachesOnlyTheViewSide) {
    // As the project recalculation at flush end does: no further model pass, but the views get
    // the copies in their pass.
    model.on_flush_end = [this] { Post(3); };
    kernel->BeginTransaction();
    Post(1);
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{1}}),
                         Delivery("view", {{1, 3}}),
                         {"undo:end-group"}}));
    EXPECT_TRUE(ModelEvents().GetFirstBatch().empty());
}

TEST_F(KernelTransactionTest, EventPostedOutsideATransactionWaitsForTheNextEnd) {
    Post(5);
    EXPECT_TRUE(log.empty());
    kernel->BeginTransaction();
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{5}}),
                         Delivery("view", {{5}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, EmptyTransactionRunsOneEmptyPass) {
    kernel->BeginTransaction();
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{}}),
                         Delivery("view", {{}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, OutermostCancelDropsQueuedEventsUndelivered) {
    Post(1);  // queued before: dropped as well
    kernel->BeginTransaction();
    Post(2);
    kernel->BeginTransaction();
    Post(3);
    kernel->CancelTransaction();  // inner: leaves its events to the outer transaction
    EXPECT_EQ(ModelEvents().GetFirstBatch().size(), 3u);
    kernel->CancelTransaction();

    EXPECT_EQ(log, (Log{"undo:begin-group", "undo:cancel-group"}));
    EXPECT_TRUE(ModelEvents().GetFirstBatch().empty());
    EXPECT_TRUE(ViewEvents().GetFirstBatch().empty());
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
    EXPECT_FALSE(undo.IsGroupOpen());

    log.clear();
    kernel->BeginTransaction();
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{}}),
                         Delivery("view", {{}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, InnerCancelLeavesItsEventsToTheOuterTransaction) {
    kernel->BeginTransaction();
    kernel->BeginTransaction();
    Post(4);
    kernel->CancelTransaction();
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{4}}),
                         Delivery("view", {{4}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, DisabledListenersGetNothing) {
    model.SetEnabled(false);
    view.SetEnabled(false);
    CRecordingListener enabled("on", &log);
    ModelEvents().AddListener(&enabled);

    kernel->BeginTransaction();
    Post(1);
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"}, Delivery("on", {{1}}), {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, BeginEndAndCancelDoNothingWhileCommitting) {
    std::vector<int32_t> depths_seen;
    model.on_event = [&](const CZREventT<CZREventEnum>& event) {
        if (static_cast<const CTestEvent&>(event).GetValue() != 1) {
            return;
        }
        EXPECT_TRUE(kernel->IsCommitting());
        kernel->BeginTransaction();
        depths_seen.push_back(kernel->GetTransactionDepth());
        Post(2);
        kernel->EndTransaction();
        kernel->CancelTransaction();  // must neither drop the events nor cancel the group
        kernel->GetContext()->BeginTransaction();
        depths_seen.push_back(kernel->GetTransactionDepth());
    };

    kernel->BeginTransaction();
    Post(1);
    kernel->EndTransaction();

    EXPECT_EQ(depths_seen, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{1}, {2}}),
                         Delivery("view", {{1, 2}}),
                         {"undo:end-group"}}));
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
}

TEST_F(KernelTransactionTest, UnmatchedEndOrCancelKeepsTheDepthAtZero) {
    const ScopedAssertCapture capture;
    kernel->EndTransaction();
    kernel->CancelTransaction();
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
#ifndef NDEBUG
    EXPECT_EQ(ScopedAssertCapture::count, 2);  // each misuse was reported
#endif
    EXPECT_TRUE(log.empty());  // no delivery and no undo group for a misuse

    // The next transaction still delivers.
    kernel->BeginTransaction();
    Post(1);
    kernel->EndTransaction();
    EXPECT_EQ(log, Join({{"undo:begin-group"},
                         Delivery("model", {{1}}),
                         Delivery("view", {{1}}),
                         {"undo:end-group"}}));
}

TEST_F(KernelTransactionTest, ContextForwardsTransactionsToTheKernel) {
    CZRContextT<ql_ClassID>* context = kernel->GetContext();
    context->BeginTransaction();
    EXPECT_EQ(kernel->GetTransactionDepth(), 1);
    context->CancelTransaction();
    EXPECT_EQ(log, (Log{"undo:begin-group", "undo:cancel-group"}));
    context->BeginTransaction();
    context->EndTransaction();
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
    EXPECT_EQ(log.back(), "undo:end-group");
}

TEST_F(KernelTransactionTest, KernelPropertyUpdateIsDeliveredWithItsTransaction) {
    kernel->BeginTransaction();
    ModelEvents().PostUpdateKernelProp(0x102);
    Post(1);
    kernel->EndTransaction();
    EXPECT_EQ(log, (Log{"undo:begin-group", "model:flush-begin", "model:batch-begin(2)",
                        "model:prop258", "model:e1", "model:batch-end", "model:flush-end",
                        "view:flush-begin", "view:batch-begin(2)", "view:prop258", "view:e1",
                        "view:batch-end", "view:flush-end", "undo:end-group"}));

    const CZREventUpdateKernelProp event(0x110);
    EXPECT_EQ(event.GetEventID(), ZR_EVENT_UPDATE_KERNEL_PROP);
    EXPECT_TRUE(event.IsKindOf(ZR_EVENT_UPDATE_KERNEL_PROP));
    EXPECT_FALSE(event.IsKindOf(kEventGroup));
    const auto clone = event.Clone();
    EXPECT_EQ(static_cast<const CZREventUpdateKernelProp&>(*clone).GetPropertyID(), 0x110);
}

TEST_F(KernelTransactionTest, ModelManagersListenFromTheirCreation) {
    CTestItemManager* manager = RegisterItemManager();
    ASSERT_NE(manager, nullptr);
    kernel->BeginTransaction();
    Post(7);
    kernel->EndTransaction();
    EXPECT_EQ(manager->seen, (std::vector<std::string>{"e7"}));

    // Destroying the kernel takes the manager out of the event manager before it goes.
    kernel.reset();
}

TEST_F(KernelTransactionTest, SettingTheObjectManagerRunsOneEmptyTransaction) {
    auto fresh = NewKernel(&undo);
    fresh->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(fresh.get()));
    CRecordingListener listener("fresh", &log);
    fresh->GetKernelEventManager()->AddListener(&listener);
    log.clear();

    EXPECT_TRUE(
        fresh->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>()));
    EXPECT_EQ(log, Join({{"undo:begin-group"}, Delivery("fresh", {{}}), {"undo:end-group"}}));
    EXPECT_EQ(fresh->GetContext()->GetObjectManager(), fresh->GetObjectManager());
    fresh->GetKernelEventManager()->RemoveListener(&listener);
}

// --- the view side's copies -------------------------------------------------------------------

// The ids the copy tests post; an event's value is its serial number times four plus the index
// of its id here, so a log line tells both.
constexpr CZREventEnum kCopyIds[] = {kEventChanged, kEventOther, kEventGroup,
                                     CZREventEnum{0x10405}};

// What the view-side listeners received in one run.
struct ViewSideLogs {
    Log changed;  // takes kEventChanged and reads nothing else
    Log two;      // takes kEventOther and kEventGroup and reads nothing else
    Log none;     // takes nothing and reads nothing, disabled now and then
    Log whole;    // a listener reading whole batches, when there is one
    Log missed;   // the missed-events flags of the first three after each step
    Log model;    // the model-side listener
    int clones = 0;
};

// The log with each batch size told only as empty or not, which is all that a listener not
// reading whole batches may go by.
Log WithEmptyOrNotBatches(const Log& log) {
    Log out;
    for (const std::string& line : log) {
        const size_t at = line.find(":batch-begin(");
        out.push_back(at == std::string::npos ? line
                      : line.substr(at) == ":batch-begin(0)"
                          ? line
                          : line.substr(0, at) + ":batch-begin(some)");
    }
    return out;
}

// The events of the given id indexes in a log, in order, with the same delivery calls around
// them, as the named listener logs them.
Log OnlyIds(const Log& log, const std::string& name, const std::set<int>& indexes) {
    Log out;
    for (const std::string& line : WithEmptyOrNotBatches(log)) {
        const std::string what = line.substr(line.find(':') + 1);
        if (what[0] == 'e' && indexes.count(std::stoi(what.substr(1)) % 4) == 0) {
            continue;
        }
        out.push_back(name + ":" + what);
    }
    return out;
}

// Random transactions (nested, cancelled, posts between them, events of one id in runs); the
// model side answers some events with more, in later passes and at flush end, and one view
// listener posts during the view-side delivery, which drops those posts. kernel_posts: the
// events go in through PostKernelEvent instead of PostEvent.
ViewSideLogs RunRandomTransactions(uint32_t seed, bool with_whole_batch_reader,
                                   bool kernel_posts = false) {
    KernelFixture fixture;
    ViewSideLogs logs;
    CChoosyListener changed("c", &logs.changed, {kEventChanged}, false);
    CChoosyListener two("t", &logs.two, {kEventOther, kEventGroup}, false);
    CChoosyListener none("n", &logs.none, {}, false);
    CRecordingListener whole("w", &logs.whole);
    fixture.ViewEvents().AddListener(&changed);
    fixture.ViewEvents().AddListener(&two);
    if (with_whole_batch_reader) {
        fixture.ViewEvents().AddListener(&whole);
    }
    fixture.ViewEvents().AddListener(&none);
    CRecordingListener model("m", &logs.model);
    fixture.ModelEvents().AddListener(&model);

    std::mt19937 random(seed);
    int32_t serial = 0;
    const auto post = [&](int index) {
        auto event = std::make_unique<CTestEvent>(kCopyIds[index], serial++ * 4 + index);
        if (kernel_posts) {
            fixture.ModelEvents().PostKernelEvent(std::move(event));
        } else {
            fixture.ModelEvents().PostEvent(std::move(event));
        }
    };
    const auto post_some = [&] {
        const int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            const int index = static_cast<int>(random() % 4);
            for (int run = static_cast<int>(random() % 3); run >= 0; --run) {
                post(index);
            }
        }
    };
    model.on_event = [&](const CZREventT<CZREventEnum>& event) {
        const int32_t value = static_cast<const CTestEvent&>(event).GetValue();
        if (value % 3 == 0 && serial < 2000) {
            post(value / 4 % 4);
        }
    };
    model.on_flush_end = [&] { post(serial % 4); };
    changed.on_event = [&](const CZREventT<CZREventEnum>& event) {
        if (static_cast<const CTestEvent&>(event).GetValue() % 5 == 0) {
            post(3);
        }
    };

    CTestEvent::clones = 0;
    for (int step = 0; step < 16; ++step) {
        none.SetEnabled(random() % 4 != 0);
        switch (random() % 5) {
            case 0:
                post_some();  // waits for the next transaction
                break;
            case 1:
                fixture.kernel->BeginTransaction();
                post_some();
                fixture.kernel->CancelTransaction();
                break;
            default:
                fixture.kernel->BeginTransaction();
                post_some();
                fixture.kernel->BeginTransaction();
                post_some();
                fixture.kernel->EndTransaction();
                fixture.kernel->EndTransaction();
                break;
        }
        for (CRecordingListener* listener : {&changed, &two, &none}) {
            logs.missed.push_back(listener->TakeMissedEvents() ? "missed" : "-");
        }
    }
    logs.clones = CTestEvent::clones;
    return logs;
}

// A copy is made only where a view listener takes the event or reads whole batches, or the
// view-side batch is still empty. Whether or not a listener reading whole batches makes every
// event copied, the others get the same events in the same order, with the same flushes and
// batches (empty or not) around them, and learn of the same missed events.
TEST(KernelViewCopies, ViewListenersGetTheSameEventsAsWhenEveryEventIsCopied) {
    int copies_of_all = 0;
    int copies_of_some = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const ViewSideLogs all = RunRandomTransactions(seed, true);
        const ViewSideLogs some = RunRandomTransactions(seed, false);
        ASSERT_FALSE(all.whole.empty());
        EXPECT_EQ(WithEmptyOrNotBatches(some.changed), WithEmptyOrNotBatches(all.changed));
        EXPECT_EQ(WithEmptyOrNotBatches(some.two), WithEmptyOrNotBatches(all.two));
        EXPECT_EQ(WithEmptyOrNotBatches(some.none), WithEmptyOrNotBatches(all.none));
        EXPECT_EQ(some.missed, all.missed);
        // Each got exactly the events of its ids out of everything delivered.
        EXPECT_EQ(WithEmptyOrNotBatches(all.changed), OnlyIds(all.whole, "c", {0}));
        EXPECT_EQ(WithEmptyOrNotBatches(all.two), OnlyIds(all.whole, "t", {1, 2}));
        EXPECT_LE(some.clones, all.clones);
        copies_of_all += all.clones;
        copies_of_some += some.clones;
    }
    EXPECT_LT(copies_of_some, copies_of_all);  // events nobody takes went uncopied
}

// A post of a known kernel event skips asking the event's type; both sides get what a plain
// post gives them, copies included.
TEST(KernelViewCopies, AKernelEventPostDeliversAsAPlainPost) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (const bool with_whole_batch_reader : {false, true}) {
            SCOPED_TRACE(testing::Message() << seed << " " << with_whole_batch_reader);
            const ViewSideLogs plain = RunRandomTransactions(seed, with_whole_batch_reader);
            const ViewSideLogs kernel = RunRandomTransactions(seed, with_whole_batch_reader, true);
            ASSERT_FALSE(plain.model.empty());
            EXPECT_EQ(kernel.model, plain.model);
            EXPECT_EQ(kernel.changed, plain.changed);
            EXPECT_EQ(kernel.two, plain.two);
            EXPECT_EQ(kernel.none, plain.none);
            EXPECT_EQ(kernel.whole, plain.whole);
            EXPECT_EQ(kernel.missed, plain.missed);
            EXPECT_EQ(kernel.clones, plain.clones);
        }
    }
}

// Each post asks the view listeners of that moment: one that joins takes part from the next
// post on, one that leaves no longer has its events copied, and a listener reading whole
// batches gets every event posted after it joined. The first event of a batch is always copied.
TEST(KernelViewCopies, EachPostAsksTheViewListenersOfThatMoment) {
    KernelFixture fixture;
    Log log;
    CChoosyListener changed("c", &log, {kEventChanged}, false);
    CChoosyListener other("o", &log, {kEventOther}, false);
    CRecordingListener whole("w", &log);
    const auto post = [&](CZREventEnum id, int32_t value) {
        fixture.ModelEvents().PostEvent(std::make_unique<CTestEvent>(id, value));
    };
    fixture.ViewEvents().AddListener(&changed);
    fixture.kernel->BeginTransaction();
    post(kEventGroup, 1);  // the first of the batch
    post(kEventOther, 2);  // nobody takes it
    fixture.ViewEvents().AddListener(&other);
    post(kEventOther, 3);
    post(kEventChanged, 4);
    fixture.ViewEvents().RemoveListener(&changed);
    post(kEventChanged, 5);  // its taker left
    fixture.ViewEvents().AddListener(&whole);
    post(kEventGroup, 6);
    post(kEventChanged, 7);
    Log queued;
    for (const auto& event : fixture.ViewEvents().GetFirstBatch()) {
        queued.push_back(Describe(*event));
    }
    EXPECT_EQ(queued, (Log{"e1", "e3", "e4", "e6", "e7"}));
    fixture.kernel->EndTransaction();
    EXPECT_EQ(log, (Log{"o:flush-begin", "w:flush-begin", "o:batch-begin(5)", "o:e3", "o:batch-end",
                        "w:batch-begin(5)", "w:e1", "w:e3", "w:e4", "w:e6", "w:e7", "w:batch-end",
                        "o:flush-end", "w:flush-end"}));
}

// While the view side delivers it drops what the model side posts, and its listeners learn that
// events went by them, whatever the event's id.
TEST(KernelViewCopies, AnEventDroppedDuringTheViewDeliveryIsMissedWhateverItsId) {
    for (const bool post_during_delivery : {false, true}) {
        SCOPED_TRACE(post_during_delivery);
        KernelFixture fixture;
        Log log;
        CChoosyListener changed("c", &log, {kEventChanged}, false);
        fixture.ViewEvents().AddListener(&changed);
        EXPECT_TRUE(changed.TakeMissedEvents());  // it joined
        if (post_during_delivery) {
            changed.on_event = [&](const CZREventT<CZREventEnum>&) {
                fixture.ModelEvents().PostEvent(std::make_unique<CTestEvent>(kEventOther, 9));
            };
        }
        fixture.kernel->BeginTransaction();
        fixture.Post(1);
        fixture.kernel->EndTransaction();
        EXPECT_EQ(changed.TakeMissedEvents(), post_during_delivery);
        EXPECT_TRUE(fixture.ViewEvents().GetFirstBatch().empty());
        // The model side keeps it for the next transaction.
        EXPECT_EQ(fixture.ModelEvents().GetFirstBatch().size(), post_during_delivery ? 1u : 0u);
    }
}

TEST(KernelWithoutUndo, TransactionsDeliverWithoutAnUndoOwner) {
    auto kernel = NewKernel(nullptr);
    Log log;
    CRecordingListener listener("model", &log);
    kernel->GetKernelEventManager()->AddListener(&listener);
    kernel->BeginTransaction();
    kernel->GetKernelEventManager()->PostEvent(MakeEvent(1));
    kernel->EndTransaction();
    EXPECT_EQ(log, (Log{"model:flush-begin", "model:batch-begin(1)", "model:e1", "model:batch-end",
                        "model:flush-end"}));
    EXPECT_EQ(kernel->GetUndoOwner(), nullptr);
}

}  // namespace
