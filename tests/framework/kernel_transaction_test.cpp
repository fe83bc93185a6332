#include "framework/kernel/kernel.h"

#include <gtest/gtest.h>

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
