#include "framework/kernel/state_undo_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;

// Counts the commits and rollbacks of the outermost groups.
class CCountingUndoManager : public CZRStateUndoManager {
public:
    void CommitStateChanges() override {
        ++commits;
        CZRStateUndoManager::CommitStateChanges();
    }
    void RollBackStateChanges() override {
        ++rollbacks;
        CZRStateUndoManager::RollBackStateChanges();
    }
    int commits = 0;
    int rollbacks = 0;
};

TEST(StateUndoManager, ObjectsRegisterOnlyWhileAGroupIsOpen) {
    CCountingUndoManager undo;
    CTestItem outside(nullptr);
    undo.RegisterStateObject(&outside);
    EXPECT_FALSE(undo.IsRegistered(&outside));
    EXPECT_EQ(outside.GetUndoManager(), nullptr);

    undo.BeginGroup();
    CTestItem inside(nullptr);
    undo.RegisterStateObject(&inside);
    undo.RegisterStateObject(&inside);
    EXPECT_EQ(undo.GetRegisteredObjects().size(), 1u);
    EXPECT_EQ(inside.GetUndoManager(), &undo);
    undo.EndGroup();

    undo.UnregisterStateObject(&inside);
    EXPECT_FALSE(undo.IsRegistered(&inside));
    EXPECT_EQ(inside.GetUndoManager(), nullptr);
    undo.UnregisterStateObject(&inside);  // not registered: nothing
}

TEST(StateUndoManager, OutermostGroupCommitsOnceAndACancelAnywhereRollsItBack) {
    CCountingUndoManager undo;
    undo.BeginGroup();
    undo.BeginGroup();
    EXPECT_EQ(undo.GetNesting(), 2);
    EXPECT_EQ(undo.GetOpenGroupCount(), 2);
    undo.EndGroup();
    EXPECT_TRUE(undo.IsGroupOpen());
    EXPECT_EQ(undo.commits, 0);
    undo.EndGroup();
    EXPECT_FALSE(undo.IsGroupOpen());
    EXPECT_EQ(undo.commits, 1);

    undo.BeginGroup();
    undo.BeginGroup();
    undo.CancelGroup();  // inner: marks the whole group
    EXPECT_TRUE(undo.IsCancelled());
    undo.EndGroup();
    EXPECT_EQ(undo.commits, 1);
    EXPECT_EQ(undo.rollbacks, 1);
    EXPECT_FALSE(undo.IsCancelled());

    undo.BeginGroup();
    undo.CancelGroup();
    EXPECT_EQ(undo.rollbacks, 2);
    EXPECT_EQ(undo.GetNesting(), 0);
    EXPECT_FALSE(undo.IsGroupOpen());

    // Unbalanced ends change nothing.
    undo.EndGroup();
    undo.CancelGroup();
    EXPECT_EQ(undo.GetNesting(), 0);
    EXPECT_EQ(undo.GetOpenGroupCount(), 0);
    EXPECT_EQ(undo.commits + undo.rollbacks, 3);
}

TEST(StateUndoManager, DestroyingTheManagerDeletesTheObjectsStillRegistered) {
    std::vector<int32_t> destroyed;
    auto undo = std::make_unique<CZRStateUndoManager>();
    undo->BeginGroup();
    auto* registered = new CTestItem(nullptr);
    registered->destroyed = &destroyed;
    undo->RegisterStateObject(registered);
    CTestItem kept(nullptr);
    undo->EndGroup();

    undo.reset();
    EXPECT_EQ(destroyed, (std::vector<int32_t>{-1}));
}

TEST(StateUndoManager, KernelObjectsOutliveNeitherTheKernelNorTheUndoManager) {
    // Undo manager first: it deletes its objects, which leave the kernel's objects map.
    auto undo = std::make_unique<CZRStateUndoManager>();
    auto kernel = NewKernel(undo.get());
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    kernel->BeginTransaction();
    ASSERT_TRUE(
        kernel->GetObjectManager()->RegisterClass(kItemManagerClass, &CTestItemManager::Create));
    kernel->GetObjectManager()->CreateObject(kItemClass);
    kernel->EndTransaction();
    EXPECT_EQ(undo->GetRegisteredObjects().size(), 2u);

    undo.reset();
    EXPECT_TRUE(kernel->GetObjectManager()->GetObjects().empty());
    EXPECT_EQ(kernel->GetObjectManager()->GetManagerByClassID(kItemManagerClass), nullptr);
}

// --- Undo steps made by kernel transactions --------------------------------------------------

namespace history {

using Touched = std::vector<std::pair<int32_t, int32_t>>;  // change code, object id

// Keeps what each state-undo notification carried.
class CTouchedRecorder : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        const auto* undo = dynamic_cast<CZRStateUndoNotification*>(message);
        if (!undo) {
            return false;
        }
        EXPECT_TRUE(undo->IsKindOf(ZR_CLASS_ID(CZRStateUndoNotification)));
        EXPECT_TRUE(undo->IsKindOf(ZR_CLASS_ID(CZRNotificationMessage)));
        EXPECT_EQ(undo->GetParam2(), 0);
        codes.push_back(undo->GetCode());
        Touched entries;
        for (const auto& [code, object] : *undo->GetTouchedList()) {
            entries.emplace_back(code, dynamic_cast<CTestItem*>(object)->GetObjectID());
        }
        touched.push_back(entries);
        return true;
    }

    std::vector<int32_t> codes;
    std::vector<Touched> touched;
};

// An item that logs the codes its undo and redo report.
class CReportingItem : public CTestItem {
public:
    using CTestItem::CTestItem;
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CReportingItem(context);
    }
    void OnUndoRedo(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

class StateUndoHistoryTest : public ::testing::Test, public KernelFixture {
protected:
    StateUndoHistoryTest() {
        RegisterItemManager();
        recorder.AddBroadcaster(&undo);
    }
    // The items report into `destroyed`, so they go first.
    ~StateUndoHistoryTest() override { kernel.reset(); }

    // Runs the edit inside one kernel transaction.
    template <class Edit>
    void Step(Edit edit) {
        kernel->BeginTransaction();
        edit();
        kernel->EndTransaction();
    }

    CTestItem* Item(int32_t number, double amount = 0.0) {
        CTestItem* item = NewItem();
        item->destroyed = &destroyed;
        item->GetCurrentState()->number = number;
        item->GetCurrentState()->amount = amount;
        return item;
    }

    bool Alive(int32_t id) const { return kernel->GetObjectManager()->FindObjectById(id, false); }
    static int32_t Number(CTestItem* item) { return item->GetCurrentState()->number; }

    CTouchedRecorder recorder;
    std::vector<int32_t> destroyed;
};

TEST_F(StateUndoHistoryTest, CreateChangeAndDeleteUndoAndRedo) {
    CTestItem* item = nullptr;
    Step([&] { item = Item(5); });
    Step([&] {
        item->GetCurrentState()->number = 6;
        item->GetCurrentState()->name = u"Build";
    });
    Step([&] { item->MarkDeleted(); });
    ASSERT_EQ(undo.GetUndoCount(), 3);
    EXPECT_EQ(item->GetCurrentState(), nullptr);

    ASSERT_TRUE(undo.Undo());  // the deletion
    EXPECT_FALSE(item->IsDeleted());
    EXPECT_EQ(Number(item), 6);
    EXPECT_EQ(item->GetCurrentState()->name, u"Build");
    ASSERT_TRUE(undo.Undo());  // the change
    EXPECT_EQ(Number(item), 5);
    EXPECT_EQ(item->GetCurrentState()->name, u"");
    ASSERT_TRUE(undo.Undo());  // the creation
    EXPECT_TRUE(item->IsDeleted());
    EXPECT_TRUE(Alive(item->GetObjectID()));  // kept so that redo can bring it back
    EXPECT_FALSE(undo.Undo());

    ASSERT_TRUE(undo.Redo());
    EXPECT_FALSE(item->IsDeleted());
    EXPECT_EQ(Number(item), 5);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(Number(item), 6);
    ASSERT_TRUE(undo.Redo());
    EXPECT_TRUE(item->IsDeleted());
    EXPECT_FALSE(undo.Redo());
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{0, 0, 0, 1, 1, 1}));

    // A change after an undo is detected against the restored pair.
    undo.Undo();
    undo.Undo();
    Step([&] { item->GetCurrentState()->number = 9; });
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Number(item), 5);
}

TEST_F(StateUndoHistoryTest, OutermostTransactionIsOneStepHoweverDeeplyNested) {
    CTestItem* a = nullptr;
    CTestItem* b = nullptr;
    Step([&] {
        a = Item(1);
        b = Item(2);
    });
    Step([&] {
        a->GetCurrentState()->number = 10;
        Step([&] {
            Step([&] { b->GetCurrentState()->number = 20; });
            Step([&] { Item(30); });
        });
    });
    EXPECT_EQ(undo.GetUndoCount(), 2);
    EXPECT_EQ(undo.GetOpenGroupCount(), 0);
    EXPECT_EQ(undo.GetUndoName(), nullptr);  // a group has no name

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Number(a), 1);
    EXPECT_EQ(Number(b), 2);
    ASSERT_EQ(recorder.touched.size(), 1u);
    EXPECT_EQ(recorder.touched[0].size(), 3u);  // a, b and the new item in one step
}

// A new object's committed pair is one record until it is written; a write reaches a copy, and
// every way back (undo, cancel, undone deletion) finds the committed values.
TEST_F(StateUndoHistoryTest, ANewObjectSharesItsCommittedRecordUntilTheFirstWrite) {
    CTestItem* item = nullptr;
    Step([&] { item = Item(5); });
    EXPECT_EQ(item->GetStateCount(), 1u);
    EXPECT_EQ(item->ReadState(), item->GetReferenceState());

    kernel->BeginTransaction();
    item->GetCurrentState()->number = 6;
    item->GetCurrentState()->number = 7;  // changed twice in one step
    EXPECT_EQ(item->GetReferenceState()->GetSnapshotID(), 1);
    EXPECT_EQ(static_cast<const CTestItemProp*>(item->GetReferenceState())->number, 5);
    kernel->EndTransaction();
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(item->ReadStateAs<CTestItemProp>()->number, 5);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(item->ReadStateAs<CTestItemProp>()->number, 7);
    ASSERT_TRUE(undo.Undo());

    // Undone to the first pair, a cancelled write leaves it as committed.
    kernel->BeginTransaction();
    item->GetCurrentState()->number = 8;
    kernel->CancelTransaction();
    EXPECT_EQ(item->ReadStateAs<CTestItemProp>()->number, 5);

    // A new object never written after its step, deleted and brought back.
    CTestItem* other = nullptr;
    Step([&] { other = Item(3); });
    Step([&] { other->MarkDeleted(); });
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(other->ReadStateAs<CTestItemProp>()->number, 3);
    ASSERT_TRUE(undo.Undo());  // its creation
    EXPECT_TRUE(other->IsDeleted());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(other->ReadStateAs<CTestItemProp>()->number, 3);
    Step([&] { other->GetCurrentState()->number = 4; });
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(other->ReadStateAs<CTestItemProp>()->number, 3);
    EXPECT_EQ(item->ReadStateAs<CTestItemProp>()->number, 5);
}

// Settled objects take the same shared pair; a later write is still an undo step of its own.
TEST_F(StateUndoHistoryTest, ASettledNewObjectKeepsItsValuesThroughALaterStepsUndo) {
    CTestItem* settled = nullptr;
    kernel->BeginTransaction();
    settled = Item(2);
    undo.SettleStateObject(settled);
    kernel->EndTransaction();
    EXPECT_EQ(settled->GetStateCount(), 1u);
    EXPECT_FALSE(undo.CanUndo());

    Step([&] { settled->GetCurrentState()->number = 9; });
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(settled->ReadStateAs<CTestItemProp>()->number, 2);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(settled->ReadStateAs<CTestItemProp>()->number, 9);
}

TEST_F(StateUndoHistoryTest, EqualWritesAndEmptyGroupsLeaveNoStep) {
    CTestItem* item = nullptr;
    Step([&] { item = Item(4, 1.0); });
    Step([&] {
        item->GetCurrentState()->number = 5;
        item->GetCurrentState()->number = 4;             // back to the old value
        item->GetCurrentState()->amount = 1.0 + 0.5e-6;  // within the record's band
    });
    Step([] {});
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(StateUndoHistoryTest, CancelRestoresChangedObjectsAndRemovesCreatedOnes) {
    CTestItem* changed = nullptr;
    CTestItem* doomed = nullptr;
    Step([&] {
        changed = Item(1);
        changed->GetCurrentState()->name = u"Old";
        doomed = Item(2);
    });
    const int32_t steps = undo.GetUndoCount();

    int32_t read_id = -1;
    int32_t unread_id = -1;
    kernel->BeginTransaction();
    changed->GetCurrentState()->number = 100;
    changed->GetCurrentState()->name = u"New";
    doomed->MarkDeleted();
    kernel->BeginTransaction();
    CTestItem* read = Item(3);
    read_id = read->GetObjectID();
    CTestItem* unread = NewItem();  // never read: it must go too
    unread->destroyed = &destroyed;
    unread_id = unread->GetObjectID();
    const bool read_lower = std::less<>()(read, unread);
    kernel->CancelTransaction();  // inner: the outer transaction keeps going
    EXPECT_TRUE(Alive(read_id));
    kernel->CancelTransaction();

    EXPECT_EQ(Number(changed), 1);
    EXPECT_EQ(changed->GetCurrentState()->name, u"Old");
    EXPECT_FALSE(doomed->IsDeleted());
    EXPECT_EQ(Number(doomed), 2);
    EXPECT_FALSE(Alive(read_id));
    EXPECT_FALSE(Alive(unread_id));
    // Both go, in the registered set's order (by address) from its end.
    const std::vector<int32_t> order = read_lower ? std::vector<int32_t>{unread_id, read_id}
                                                  : std::vector<int32_t>{read_id, unread_id};
    EXPECT_EQ(destroyed, order);
    EXPECT_EQ(undo.GetUndoCount(), steps);
    EXPECT_FALSE(undo.IsCancelled());

    // The next group commits normally.
    Step([&] { changed->GetCurrentState()->number = 7; });
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    undo.Undo();
    EXPECT_EQ(Number(changed), 1);
}

TEST_F(StateUndoHistoryTest, CancelInsideNestedGroupsRollsBackTheWholeOutermostGroup) {
    CTestItem* item = nullptr;
    Step([&] { item = Item(1); });
    kernel->BeginTransaction();
    item->GetCurrentState()->number = 2;
    // A cancelled undo group nested in the transaction's group marks the whole of it.
    undo.BeginGroup(nullptr);
    undo.CancelGroup();
    kernel->EndTransaction();
    EXPECT_EQ(Number(item), 1);
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(StateUndoHistoryTest, ObjectCreatedAndDeletedInOneStepLeavesNothingBehind) {
    int32_t read_id = -1;
    int32_t unread_id = -1;
    Step([&] {
        CTestItem* read = Item(1);
        read_id = read->GetObjectID();
        read->MarkDeleted();
        CTestItem* unread = NewItem();
        unread->destroyed = &destroyed;
        unread_id = unread->GetObjectID();
        unread->MarkDeleted();
    });
    EXPECT_FALSE(undo.CanUndo());  // undoing must not bring back what never existed before
    EXPECT_FALSE(Alive(read_id));
    EXPECT_FALSE(Alive(unread_id));
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST_F(StateUndoHistoryTest, NewEditAfterUndoClearsRedoAndFreesWhatCannotComeBack) {
    CTestItem* kept = nullptr;
    Step([&] { kept = Item(1); });
    Step([&] { kept->GetCurrentState()->number = 2; });
    int32_t created_id = -1;
    Step([&] { created_id = Item(3)->GetObjectID(); });
    EXPECT_EQ(kept->GetStateCount(), 4u);

    undo.Undo();  // the creation: the item stays for redo
    undo.Undo();  // the change of kept
    EXPECT_TRUE(Alive(created_id));
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(undo.GetRedoCount(), 2);

    Step([&] { Item(4); });
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(Alive(created_id));
    EXPECT_EQ(destroyed, (std::vector<int32_t>{created_id}));
    EXPECT_EQ(undo.GetPendingDeletionCount(), 0u);
    // kept is back on its pair (1, 2); the records only the redo step used are gone.
    EXPECT_EQ(kept->GetStateCount(), 2u);
    EXPECT_EQ(Number(kept), 1);

    // ClearAll reaches the same clearing.
    int32_t second_id = -1;
    Step([&] { second_id = Item(5)->GetObjectID(); });
    undo.Undo();
    undo.ClearAll();
    EXPECT_FALSE(Alive(second_id));
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(StateUndoHistoryTest, SettledChangesAfterAnUndoFileNoStepAndKeepTheRedo) {
    CTestItem* derived = nullptr;  // follows the edited one, as a bar follows its task
    CTestItem* edited = nullptr;
    Step([&] {
        derived = Item(1);
        edited = Item(10);
    });
    Step([&] {
        edited->GetCurrentState()->number = 20;
        derived->GetCurrentState()->number = 2;
    });
    ASSERT_TRUE(undo.Undo());
    ASSERT_EQ(Number(derived), 1);
    // The follower is set again after the undo, then settled: no step, the redo stays.
    Step([&] {
        derived->GetCurrentState()->number = 3;
        undo.SettleChangedObjects();
    });
    EXPECT_EQ(undo.GetUndoCount(), 1);
    ASSERT_TRUE(undo.CanRedo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(Number(edited), 20);
    EXPECT_EQ(Number(derived), 2);
    // Without the settling the same change is a step of its own and the redo is gone.
    ASSERT_TRUE(undo.Undo());
    Step([&] { derived->GetCurrentState()->number = 4; });
    EXPECT_FALSE(undo.CanRedo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Number(derived), 3);
}

TEST_F(StateUndoHistoryTest, LimitTrimsTheOldestSteps) {
    ASSERT_TRUE(undo.SetLimit(3));
    CTestItem* item = nullptr;
    Step([&] { item = Item(0); });
    for (int32_t n = 1; n <= 3; ++n) {
        Step([&] { item->GetCurrentState()->number = n; });
    }
    EXPECT_EQ(undo.GetUndoCount(), 3);  // the creation step went
    while (undo.CanUndo()) {
        undo.Undo();
    }
    EXPECT_FALSE(item->IsDeleted());
    EXPECT_EQ(Number(item), 0);

    EXPECT_EQ(undo.GetRedoCount(), 3);
    EXPECT_FALSE(undo.SetLimit(2));  // fewer than the redo steps
    EXPECT_EQ(undo.GetLimit(), 3);
    EXPECT_TRUE(undo.SetLimit(4));
    EXPECT_TRUE(undo.SetLimit(0));
}

TEST_F(StateUndoHistoryTest, TouchedListCarriesCodesForCameBackChangedAndWentAway) {
    CReportingItem* gone = nullptr;
    CReportingItem* changed = nullptr;
    CReportingItem* made = nullptr;
    auto make = [&](int32_t number) {
        auto* item = static_cast<CReportingItem*>(CReportingItem::Create(Objects().GetContext()));
        item->GetCurrentState()->number = number;
        return item;
    };
    Step([&] {
        gone = make(1);
        changed = make(2);
    });
    Step([&] {
        gone->MarkDeleted();
        changed->GetCurrentState()->number = 20;
        made = make(3);
    });
    // The registered set's order: ascending addresses.
    std::vector<CReportingItem*> order{gone, changed, made};
    std::sort(order.begin(), order.end());
    // Undo runs the step's commands last to first.
    auto expected = [&](int32_t for_gone, int32_t for_changed, int32_t for_made, bool undoing) {
        Touched out;
        for (CReportingItem* item : order) {
            const int32_t code = item == gone ? for_gone : item == changed ? for_changed : for_made;
            out.emplace_back(code, item->GetObjectID());
        }
        if (undoing) {
            std::reverse(out.begin(), out.end());
        }
        return out;
    };

    undo.Undo();
    ASSERT_EQ(recorder.touched.size(), 1u);
    EXPECT_EQ(recorder.codes.back(), 0);
    EXPECT_EQ(recorder.touched.back(), expected(1, 2, 3, true));
    EXPECT_EQ(undo.GetTouchedList().size(), 3u);
    undo.Redo();
    EXPECT_EQ(recorder.codes.back(), 1);
    EXPECT_EQ(recorder.touched.back(), expected(3, 2, 1, false));
    EXPECT_EQ(gone->codes, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(changed->codes, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(made->codes, (std::vector<int32_t>{3, 1}));

    // An undo with nothing to undo broadcasts nothing.
    while (undo.CanUndo()) {
        undo.Undo();
    }
    const size_t broadcasts = recorder.codes.size();
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(recorder.codes.size(), broadcasts);
}

TEST_F(StateUndoHistoryTest, ObjectMadeOutsideAGroupNeverRecordsAnything) {
    CTestItem* outside = Item(1);
    EXPECT_EQ(outside->GetUndoManager(), nullptr);
    Step([&] { outside->GetCurrentState()->number = 2; });
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(StateUndoHistoryTest, CommitComparesOnlyObjectsWhoseRecordsWereHandedOut) {
    std::vector<CTestItem*> items;
    Step([&] {
        for (int32_t n = 0; n < 50; ++n) {
            items.push_back(Item(n));
        }
    });
    EXPECT_EQ(undo.GetCompareQueueSize(), 0u);
    kernel->BeginTransaction();
    items[7]->GetCurrentState()->number = 70;
    items[9]->GetCurrentState();  // read only
    EXPECT_EQ(undo.GetCompareQueueSize(), 2u);
    kernel->EndTransaction();
    EXPECT_EQ(undo.GetUndoCount(), 2);

    // A record handed out between groups is compared by the next commit all the same.
    items[3]->GetCurrentState()->number = 30;
    Step([] {});
    EXPECT_EQ(undo.GetUndoCount(), 3);
    undo.Undo();
    EXPECT_EQ(Number(items[3]), 3);
}

// Random edits, reads, cancels, undos and redos against a plain model of the committed values:
// every record handed out for writing, first or again, fresh or shared with the committed
// state, inside a step or between steps, must reach the next commit.
TEST_F(StateUndoHistoryTest, RandomStepsMatchAPlainModelOfTheCommittedValues) {
    constexpr size_t kItems = 12;
    std::vector<CTestItem*> items;
    Step([&] {
        for (size_t i = 0; i < kItems; ++i) {
            items.push_back(Item(0));
        }
    });
    // The values after each step; position is the number of steps undone-to.
    std::vector<std::vector<int32_t>> history{std::vector<int32_t>(kItems, 0)};
    size_t position = 0;
    const int32_t base_steps = undo.GetUndoCount();
    std::mt19937 random(20261216);
    const auto pick = [&random](size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    const auto check = [&](int round) {
        ASSERT_EQ(undo.GetUndoCount(), base_steps + static_cast<int32_t>(position))
            << "round " << round;
        for (size_t i = 0; i < kItems; ++i) {
            ASSERT_EQ(items[i]->ReadStateAs<CTestItemProp>()->number, history[position][i])
                << "round " << round << ", item " << i;
        }
    };
    for (int round = 0; round < 2000; ++round) {
        const size_t action = pick(10);
        if (action < 6) {
            // A step of writes (some of them equal to what is there) and reads; a write may
            // come just before the step opens, and a third of the steps are cancelled.
            std::vector<int32_t> values = history[position];
            const bool before = pick(4) == 0;
            if (before) {
                const size_t i = pick(kItems);
                values[i] = static_cast<int32_t>(pick(4));
                items[i]->GetCurrentState()->number = values[i];
            }
            const bool cancel = !before && pick(3) == 0;
            kernel->BeginTransaction();
            for (size_t n = pick(4); n > 0; --n) {
                const size_t i = pick(kItems);
                if (pick(3) == 0) {
                    EXPECT_EQ(items[i]->GetCurrentState()->number, values[i]);
                } else {
                    values[i] = static_cast<int32_t>(pick(4));
                    items[i]->GetCurrentState()->number = values[i];
                }
            }
            if (cancel) {
                kernel->CancelTransaction();
            } else {
                kernel->EndTransaction();
                if (values != history[position]) {
                    history.resize(position + 1);
                    history.push_back(values);
                    ++position;
                }
            }
        } else if (action < 8) {
            // Never past the step that made the items.
            if (position > 0) {
                EXPECT_TRUE(undo.Undo());
                --position;
            }
        } else {
            EXPECT_EQ(undo.Redo(), position + 1 < history.size());
            position += position + 1 < history.size() ? 1 : 0;
        }
        check(round);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(StateUndoHistoryTest, UndoAfterTheKernelIsGoneTouchesNothing) {
    Step([&] { Item(1); });
    Step([&] { Item(2); });
    undo.Undo();
    ASSERT_EQ(undo.GetTouchedList().size(), 1u);
    kernel.reset();  // deletes its objects while undo commands still name them
    EXPECT_EQ(undo.GetTouchedList()[0].second, nullptr);
    EXPECT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.Redo());
    EXPECT_TRUE(undo.GetTouchedList().empty());
    undo.ClearAll();
    EXPECT_EQ(destroyed.size(), 2u);
}

// A command whose undo fails.
class CFailingUndo : public IZRCommand {
public:
    const char16_t* GetName() const override { return nullptr; }
    bool Redo() override { return true; }
    bool Undo() override { return false; }
};

TEST_F(StateUndoHistoryTest, FailedUndoOfAMixedStepPutsTheObjectsBack) {
    CTestItem* item = nullptr;
    Step([&] { item = Item(1); });
    Step([&] {
        undo.AddCommand(std::make_unique<CFailingUndo>());
        item->GetCurrentState()->number = 2;
    });
    const int32_t id = item->GetObjectID();
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(Number(item), 2);  // undone, then put back
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_EQ(recorder.touched.back(), (Touched{{2, id}, {2, id}}));

    // Both entries of the object lose it when it goes.
    Step([&] { item->MarkDeleted(); });
    kernel.reset();
    for (const auto& entry : undo.GetTouchedList()) {
        EXPECT_EQ(entry.second, nullptr);
    }
    EXPECT_TRUE(undo.Undo());   // the deletion: its object is gone, nothing to switch
    EXPECT_FALSE(undo.Undo());  // the mixed step still fails
}

}  // namespace history

// --- Records that move their fields ------------------------------------------------------------

// A record whose list a commit may move out of the record it overwrites next; counts the moves.
class CListProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return values == static_cast<const CListProp&>(other).values;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        values = static_cast<const CListProp&>(other).values;
    }
    void TakeFrom(CZRStateUndoObjectData& other) override {
        auto& that = static_cast<CListProp&>(other);
        values = std::move(that.values);
        that.values = {-1};  // what a moved-from record holds must not matter
        ++takes;
    }
    std::vector<int> values;
    static inline int takes = 0;
};

class CListObject : public CZRStateUndoObject {
public:
    using CZRStateUndoObject::CZRStateUndoObject;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CListProp>();
    }
    CListProp* State() { return GetCurrentStateAs<CListProp>(); }
    std::vector<int> Values() const { return ReadStateAs<CListProp>()->values; }
};

TEST(StateUndoMovingRecords, StepsOfARecordThatMovesUndoAndRedoToEachValue) {
    using Values = std::vector<int>;
    CZRStateUndoManager undo;
    undo.BeginGroup();
    CListObject list(&undo);
    list.State()->values = {1};
    undo.EndGroup();
    const int takesBefore = CListProp::takes;
    for (int value : {2, 3}) {
        undo.BeginGroup();
        list.State()->values.push_back(value);
        undo.EndGroup();
    }
    EXPECT_EQ(CListProp::takes - takesBefore, 2);
    EXPECT_EQ(list.Values(), (Values{1, 2, 3}));
    const auto* reference = static_cast<const CListProp*>(list.GetReferenceState());
    EXPECT_EQ(reference->values, (Values{1, 2, 3}));
    EXPECT_NE(list.GetReferenceState(), list.ReadState());

    struct Move {
        bool undoing;
        Values after;
    };
    const Move moves[] = {
        {true, {1, 2}}, {true, {1}}, {false, {1, 2}}, {false, {1, 2, 3}}, {true, {1, 2}},
    };
    for (const Move& move : moves) {
        ASSERT_TRUE(move.undoing ? undo.Undo() : undo.Redo());
        EXPECT_EQ(list.Values(), move.after);
    }
    // An edit after the undo is a step from the restored values.
    undo.BeginGroup();
    list.State()->values.push_back(9);
    undo.EndGroup();
    EXPECT_FALSE(undo.CanRedo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(list.Values(), (Values{1, 2}));
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(list.Values(), (Values{1, 2, 9}));
}

// --- Doubles in records -----------------------------------------------------------------------

// A record whose doubles must be exactly equal.
class CExactProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return value == static_cast<const CExactProp&>(other).value;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        value = static_cast<const CExactProp&>(other).value;
    }
    double value = 0.0;
};

class CExactObject : public CZRStateUndoObject {
public:
    using CZRStateUndoObject::CZRStateUndoObject;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CExactProp>();
    }
    CExactProp* State() { return GetCurrentStateAs<CExactProp>(); }
};

TEST(StateUndoDoubles, BandOrExactlyAsTheRecordClassSays) {
    struct Case {
        double change;
        bool band_records;
        bool exact_records;
    };
    const Case cases[] = {
        {1e-6, false, true},  // at the band's edge: equal within it
        {-1e-6, false, true}, {2e-6, true, true}, {1e-12, false, true}, {0.0, false, false},
    };
    for (const Case& c : cases) {
        CZRStateUndoManager undo;
        undo.BeginGroup();
        CTestItem band(nullptr);
        undo.RegisterStateObject(&band);
        CExactObject exact(&undo);
        // From 0, so that the change is exactly the difference the records see.
        band.GetCurrentState()->amount = 0.0;
        exact.State()->value = 0.0;
        undo.EndGroup();
        ASSERT_EQ(undo.GetUndoCount(), 1);

        undo.BeginGroup();
        band.GetCurrentState()->amount += c.change;
        undo.EndGroup();
        EXPECT_EQ(undo.GetUndoCount() == 2, c.band_records) << c.change;

        const int32_t before = undo.GetUndoCount();
        undo.BeginGroup();
        exact.State()->value += c.change;
        undo.EndGroup();
        EXPECT_EQ(undo.GetUndoCount() == before + 1, c.exact_records) << c.change;
    }
}

}  // namespace
