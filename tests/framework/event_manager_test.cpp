#include "framework/kernel/event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;
using Manager = CZREventManagerT<CZREventEnum>;

TEST(EventManager, RegistrationIsRecordedOnBothSides) {
    Log log;
    Manager first;
    Manager second;
    {
        CRecordingListener listener("l", &log);
        first.AddListener(&listener);
        first.AddListener(&listener);
        second.AddListener(&listener);
        EXPECT_EQ(first.GetListeners().size(), 1u);
        EXPECT_EQ(listener.GetEventManagers().size(), 2u);

        first.RemoveListener(&listener);
        first.RemoveListener(&listener);  // not registered: nothing
        EXPECT_TRUE(first.GetListeners().empty());
        EXPECT_EQ(listener.GetEventManagers(), (std::set<Manager*>{&second}));
    }
    // The destroyed listener left the manager it was still registered with.
    EXPECT_TRUE(second.GetListeners().empty());

    CRecordingListener survivor("s", &log);
    {
        Manager short_lived;
        short_lived.AddListener(&survivor);
    }
    EXPECT_TRUE(survivor.GetEventManagers().empty());
}

TEST(EventManager, PlainManagerDeliversOnePassAndDropsWhatIsPostedMeanwhile) {
    Log log;
    Manager manager;  // drops while delivering, no repeated passes
    CRecordingListener listener("l", &log);
    manager.AddListener(&listener);
    listener.on_event = [&](const CZREventT<CZREventEnum>& event) {
        manager.PostEvent(MakeEvent(99));
        manager.Flush();  // no re-entry
    };

    manager.PostEvent(MakeEvent(1), /*deliver_now=*/true);
    EXPECT_EQ(log,
              (Log{"l:flush-begin", "l:batch-begin(1)", "l:e1", "l:batch-end", "l:flush-end"}));
    EXPECT_TRUE(manager.GetFirstBatch().empty());
    EXPECT_FALSE(manager.IsDelivering());
}

TEST(EventManager, QueueingManagerWithoutRepeatDropsThePostsOfItsPassAtTheEnd) {
    Log log;
    Manager manager(/*drop_while_delivering=*/false, /*repeat_passes=*/false);
    CRecordingListener listener("l", &log);
    manager.AddListener(&listener);
    listener.on_event = [&](const CZREventT<CZREventEnum>& event) {
        manager.PostEvent(MakeEvent(2));
    };
    manager.PostEvent(MakeEvent(1));
    manager.Flush();
    EXPECT_EQ(log,
              (Log{"l:flush-begin", "l:batch-begin(1)", "l:e1", "l:batch-end", "l:flush-end"}));
    EXPECT_TRUE(manager.GetFirstBatch().empty());
}

TEST(EventManager, ListenerRemovedDuringAPassGetsTheRestOfIt) {
    Log log;
    Manager manager;
    CRecordingListener remover("r", &log);
    CRecordingListener removed("x", &log);
    manager.AddListener(&remover);
    manager.AddListener(&removed);
    remover.on_event = [&](const CZREventT<CZREventEnum>&) { manager.RemoveListener(&removed); };

    manager.PostEvent(MakeEvent(1));
    manager.Flush();
    EXPECT_EQ(log, (Log{"r:flush-begin", "x:flush-begin", "r:batch-begin(1)", "r:e1", "r:batch-end",
                        "x:batch-begin(1)", "x:e1", "x:batch-end", "r:flush-end"}));
}

TEST(EventManager, ListenerDestroyedDuringAPassIsNotCalledAgain) {
    Log log;
    Manager manager;
    CRecordingListener killer("k", &log);
    auto victim = std::make_unique<CRecordingListener>("v", &log);
    manager.AddListener(victim.get());
    manager.AddListener(&killer);
    bool first = true;
    killer.on_event = [&](const CZREventT<CZREventEnum>&) {
        if (first) {
            first = false;
            victim.reset();
        }
    };
    manager.PostEvent(MakeEvent(1));
    manager.PostEvent(MakeEvent(2));
    manager.Flush();
    EXPECT_EQ(log, (Log{"v:flush-begin", "k:flush-begin", "v:batch-begin(2)", "v:e1", "v:e2",
                        "v:batch-end", "k:batch-begin(2)", "k:e1", "k:e2", "k:batch-end",
                        "k:flush-end"}));

    // A listener that destroys itself from its own OnEvent.
    log.clear();
    auto self = std::make_unique<CRecordingListener>("s", &log);
    manager.AddListener(self.get());
    self->on_event = [&](const CZREventT<CZREventEnum>&) { self.reset(); };
    manager.PostEvent(MakeEvent(3));
    manager.PostEvent(MakeEvent(4));
    manager.Flush();  // the listener dies inside its first OnEvent: no e4, no batch end
    EXPECT_EQ(log, (Log{"k:flush-begin", "s:flush-begin", "k:batch-begin(2)", "k:e3", "k:e4",
                        "k:batch-end", "s:batch-begin(2)", "s:e3", "k:flush-end"}));
}

TEST(EventManager, BatchDroppedDuringItsPassEndsTheWalk) {
    Log log;
    Manager manager;
    CRecordingListener dropper("d", &log);
    CRecordingListener later("l", &log);
    manager.AddListener(&dropper);
    manager.AddListener(&later);
    dropper.on_event = [&](const CZREventT<CZREventEnum>&) {
        manager.DropBatch(manager.GetFirstBatch());
    };
    manager.PostEvent(MakeEvent(1));
    manager.PostEvent(MakeEvent(2));
    manager.Flush();
    EXPECT_EQ(log, (Log{"d:flush-begin", "l:flush-begin", "d:batch-begin(2)", "d:e1", "d:batch-end",
                        "l:batch-begin(0)", "l:batch-end", "d:flush-end", "l:flush-end"}));
}

// Batches around and across the size of the blocks the batch keeps its events in.
TEST(EventManager, LargeBatchesAreDeliveredWholeAndInOrderPassAfterPass) {
    const size_t counts[] = {1, 1023, 1024, 1025, 2048, 5000};
    for (const size_t count : counts) {
        SCOPED_TRACE(count);
        Manager manager(/*drop_while_delivering=*/false, /*repeat_passes=*/true);
        Log log;
        CRecordingListener listener("l", &log);
        manager.AddListener(&listener);
        std::vector<int32_t> seen;
        // Each event of the first pass posts one of the second pass, which posts nothing.
        listener.on_event = [&](const CZREventT<CZREventEnum>& event) {
            const int32_t value = static_cast<const CTestEvent&>(event).GetValue();
            seen.push_back(value);
            if (value >= 0) {
                manager.PostEvent(MakeEvent(-1 - value));
            }
        };
        for (size_t i = 0; i < count; ++i) {
            manager.PostEvent(MakeEvent(static_cast<int32_t>(i)));
        }
        ASSERT_EQ(manager.GetFirstBatch().size(), count);
        const CZREventBatchT<CZREventEnum>& batch = manager.GetFirstBatch();
        int32_t expected_value = 0;
        for (const auto& event : batch) {
            ASSERT_EQ(static_cast<const CTestEvent&>(*event).GetValue(), expected_value++);
        }
        EXPECT_EQ(static_cast<const CTestEvent&>(*batch.back()).GetValue(),
                  static_cast<int32_t>(count) - 1);

        manager.Flush();
        std::vector<int32_t> expected;
        for (size_t i = 0; i < count; ++i) {
            expected.push_back(static_cast<int32_t>(i));
        }
        for (size_t i = 0; i < count; ++i) {
            expected.push_back(-1 - static_cast<int32_t>(i));
        }
        EXPECT_EQ(seen, expected);
        const std::string size = std::to_string(count);
        EXPECT_EQ(log[1], "l:batch-begin(" + size + ")");
        EXPECT_EQ(log[count + 3], "l:batch-begin(" + size + ")");
        EXPECT_TRUE(manager.GetFirstBatch().empty());

        // The manager takes posts again after the large passes.
        seen.clear();
        listener.on_event = [&](const CZREventT<CZREventEnum>& event) {
            seen.push_back(static_cast<const CTestEvent&>(event).GetValue());
        };
        manager.PostEvent(MakeEvent(7));
        manager.PostEvent(MakeEvent(8), /*deliver_now=*/true);
        EXPECT_EQ(seen, (std::vector<int32_t>{7, 8}));
    }
}

TEST(EventManager, ABatchDropsAndTakesEventsAcrossItsBlocks) {
    CZREventBatchT<CZREventEnum> batch;
    for (int32_t i = 0; i < 3000; ++i) {
        batch.push_back(MakeEvent(i));
    }
    std::swap(batch[0], batch[2999]);
    EXPECT_EQ(static_cast<const CTestEvent&>(*batch.front()).GetValue(), 2999);
    EXPECT_EQ(static_cast<const CTestEvent&>(*batch[1024]).GetValue(), 1024);
    EXPECT_EQ(static_cast<const CTestEvent&>(*batch.back()).GetValue(), 0);
    batch.clear();
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(batch.begin(), batch.end());
    for (int32_t i = 0; i < 1500; ++i) {
        batch.push_back(MakeEvent(i));
    }
    size_t n = 0;
    for (auto& event : batch) {
        ASSERT_EQ(static_cast<const CTestEvent&>(*event).GetValue(), static_cast<int32_t>(n++));
    }
    EXPECT_EQ(n, 1500u);
}

// Runs of one id, alternating ids and runs across the batch's blocks, each delivered to a
// listener that takes everything and to listeners that take some ids.
TEST(EventManager, AListenerGetsOnlyTheEventsItTakesInOrderAndTheWholeBatchAroundThem) {
    const struct {
        const char* name;
        std::vector<std::pair<CZREventEnum, int32_t>> runs;  // id, count
    } cases[] = {
        {"one run", {{kEventChanged, 5}}},
        {"alternating",
         {{kEventChanged, 1}, {kEventOther, 1}, {kEventChanged, 1}, {kEventOther, 1}}},
        {"runs across blocks",
         {{kEventOther, 1023}, {kEventChanged, 2}, {kEventOther, 1500}, {kEventGroup, 3}}},
        {"first and last differ", {{kEventGroup, 1}, {kEventChanged, 2050}, {kEventGroup, 1}}},
    };
    const std::set<CZREventEnum> choices[] = {
        {}, {kEventChanged}, {kEventOther}, {kEventChanged, kEventGroup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& chosen : choices) {
            Manager manager;
            Log all_log;
            Log choosy_log;
            CRecordingListener all("a", &all_log);
            CChoosyListener choosy("c", &choosy_log, chosen);
            manager.AddListener(&choosy);
            manager.AddListener(&all);
            Log expected{"c:flush-begin"};
            size_t count = 0;
            for (const auto& [id, n] : c.runs) {
                for (int32_t k = 0; k < n; ++k) {
                    manager.PostEvent(
                        std::make_unique<CTestEvent>(id, static_cast<int32_t>(count)));
                    ++count;
                }
            }
            const CZREventBatchT<CZREventEnum>& batch = manager.GetFirstBatch();
            ASSERT_EQ(batch.size(), count);
            expected.push_back("c:batch-begin(" + std::to_string(count) + ")");
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(batch.IdAt(i), batch[i]->GetEventID()) << i;
                if (chosen.count(batch[i]->GetEventID()) != 0) {
                    expected.push_back("c:" + Describe(*batch[i]));
                }
            }
            expected.push_back("c:batch-end");
            expected.push_back("c:flush-end");

            manager.Flush();
            EXPECT_EQ(choosy_log, expected);
            ASSERT_EQ(all_log.size(), count + 4);
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(all_log[i + 2], "a:e" + std::to_string(i));
            }
        }
    }
}

TEST(EventManager, SkippedListenerSitsOutOneDelivery) {
    Log log;
    Manager manager;
    CRecordingListener listener("l", &log);
    manager.AddListener(&listener);
    listener.SetSkip(true);
    manager.PostEvent(MakeEvent(1));
    manager.Flush();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(listener.IsSkipped());

    manager.PostEvent(MakeEvent(2));
    manager.Flush();
    EXPECT_EQ(log,
              (Log{"l:flush-begin", "l:batch-begin(1)", "l:e2", "l:batch-end", "l:flush-end"}));
}

// A listener learns whether events went by without reaching it: after joining or leaving,
// sitting out a delivery that had events, or events dropped undelivered. A delivery it took
// whole, or one with nothing in it, leaves the flag clear.
TEST(EventManager, AListenerIsToldWhenEventsMayHaveMissedIt) {
    struct Case {
        const char* what;
        std::function<void(Manager&, Manager&, CRecordingListener&)> run;
        bool missed;
    };
    auto post_and_flush = [](Manager& manager, int id) {
        manager.PostEvent(MakeEvent(id));
        manager.Flush();
    };
    const Case cases[] = {
        {"a delivery taken whole",
         [&](Manager& m, Manager&, CRecordingListener&) { post_and_flush(m, 1); }, false},
        {"an empty delivery while disabled",
         [](Manager& m, Manager&, CRecordingListener& l) {
             l.SetEnabled(false);
             m.Flush();
             l.SetEnabled(true);
         },
         false},
        {"a delivery while disabled",
         [&](Manager& m, Manager&, CRecordingListener& l) {
             l.SetEnabled(false);
             post_and_flush(m, 1);
             l.SetEnabled(true);
         },
         true},
        {"a delivery skipped",
         [&](Manager& m, Manager&, CRecordingListener& l) {
             l.SetSkip(true);
             post_and_flush(m, 1);
         },
         true},
        {"a batch dropped",
         [](Manager& m, Manager&, CRecordingListener&) {
             m.PostEvent(MakeEvent(1));
             m.DropBatch(m.GetFirstBatch());
         },
         true},
        {"an empty batch dropped",
         [](Manager& m, Manager&, CRecordingListener&) { m.DropBatch(m.GetFirstBatch()); }, false},
        {"left and joined again",
         [](Manager& m, Manager&, CRecordingListener& l) {
             m.RemoveListener(&l);
             m.AddListener(&l);
         },
         true},
        {"posted while delivering, dropped",
         [&](Manager& m, Manager&, CRecordingListener& l) {
             l.on_event = [&m](const CZREventT<CZREventEnum>&) { m.PostEvent(MakeEvent(9)); };
             post_and_flush(m, 1);
             l.on_event = nullptr;
         },
         true},
        {"dropped by another listener's manager",
         [&](Manager& m, Manager& other, CRecordingListener& l) {
             other.PostEvent(MakeEvent(1));
             other.DropBatch(other.GetFirstBatch());
             post_and_flush(m, 2);
         },
         true},
        {"another manager's delivery taken whole",
         [&](Manager&, Manager& other, CRecordingListener&) { post_and_flush(other, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        Manager manager;
        Manager other;
        CRecordingListener listener("l", &log);
        EXPECT_FALSE(listener.GetEventManagers().count(&manager));
        manager.AddListener(&listener);
        other.AddListener(&listener);
        EXPECT_TRUE(listener.TakeMissedEvents());  // it joined
        EXPECT_FALSE(listener.TakeMissedEvents());
        c.run(manager, other, listener);
        EXPECT_EQ(listener.TakeMissedEvents(), c.missed);
        EXPECT_FALSE(listener.TakeMissedEvents());
        // Deliveries go on as before.
        log.clear();
        post_and_flush(manager, 5);
        EXPECT_EQ(log,
                  (Log{"l:flush-begin", "l:batch-begin(1)", "l:e5", "l:batch-end", "l:flush-end"}));
        EXPECT_FALSE(listener.TakeMissedEvents());
    }
}

// Batches emptied by a delivery take the next posts: many flushes in a row deliver each
// batch whole and in order, whatever its size.
TEST(EventManager, BatchesReusedAcrossFlushesDeliverEachWholeAndInOrder) {
    Log log;
    Manager manager(/*drop_while_delivering=*/false, /*repeat_passes=*/true);
    CRecordingListener listener("l", &log);
    manager.AddListener(&listener);
    // The first pass posts a follow-up pass once per flush.
    listener.on_event = [&](const CZREventT<CZREventEnum>& event) {
        if (Describe(event) == "e1") {
            manager.PostEvent(MakeEvent(2));
        }
    };
    for (const size_t count : {size_t{3}, size_t{2500}, size_t{0}, size_t{1}, size_t{1030}}) {
        SCOPED_TRACE(count);
        log.clear();
        for (size_t i = 0; i < count; ++i) {
            manager.PostEvent(MakeEvent(i == 0 ? 1 : 7));
        }
        manager.Flush();
        // An empty flush still hands its one empty batch over.
        Log expected{"l:flush-begin", "l:batch-begin(" + std::to_string(count) + ")"};
        for (size_t i = 0; i < count; ++i) {
            expected.push_back(i == 0 ? "l:e1" : "l:e7");
        }
        expected.push_back("l:batch-end");
        if (count > 0) {
            expected.insert(expected.end(), {"l:batch-begin(1)", "l:e2", "l:batch-end"});
        }
        expected.push_back("l:flush-end");
        EXPECT_EQ(log, expected);
        EXPECT_TRUE(manager.GetFirstBatch().empty());
    }
}

// Runs of one id of every length, across the batch's blocks, to listeners that take different
// sets of ids: each gets exactly the events of its ids, in posting order, and every listener
// sees the whole batch begin and end.
TEST(EventManager, ListenersGetTheEventsOfTheIdsTheyTakeAcrossRunsOfIds) {
    const std::vector<CZREventEnum> ids{kEventChanged, kEventOther, CZREventEnum{0x10405},
                                        CZREventEnum{0x10406}};
    const std::vector<std::set<CZREventEnum>> takes{
        {}, {ids[0]}, {ids[1], ids[3]}, {ids[2]}, {ids[0], ids[1], ids[2], ids[3]}, {ids[3]}};
    std::mt19937 random(20261216);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Log log;
        Manager manager;
        std::vector<std::unique_ptr<CChoosyListener>> listeners;
        for (size_t l = 0; l < takes.size(); ++l) {
            listeners.push_back(
                std::make_unique<CChoosyListener>("l" + std::to_string(l), &log, takes[l]));
            manager.AddListener(listeners.back().get());
        }
        // Short runs early, long ones later; a run may repeat the id before it.
        std::vector<CZREventEnum> posted;
        const size_t total = std::uniform_int_distribution<size_t>(0, 2600)(random);
        while (posted.size() < total) {
            const CZREventEnum id = ids[random() % ids.size()];
            const size_t length = 1 + random() % (posted.size() < 200 ? 3 : 90);
            for (size_t k = 0; k < length && posted.size() < total; ++k) {
                manager.PostEvent(
                    std::make_unique<CTestEvent>(id, static_cast<int32_t>(posted.size())));
                posted.push_back(id);
            }
        }
        manager.Flush();

        Log expected;
        for (size_t l = 0; l < takes.size(); ++l) {
            expected.push_back("l" + std::to_string(l) + ":flush-begin");
        }
        for (size_t l = 0; l < takes.size(); ++l) {
            const std::string name = "l" + std::to_string(l) + ":";
            expected.push_back(name + "batch-begin(" + std::to_string(total) + ")");
            for (size_t i = 0; i < posted.size(); ++i) {
                if (takes[l].count(posted[i]) != 0) {
                    expected.push_back(name + "e" + std::to_string(i));
                }
            }
            expected.push_back(name + "batch-end");
        }
        for (size_t l = 0; l < takes.size(); ++l) {
            expected.push_back("l" + std::to_string(l) + ":flush-end");
        }
        EXPECT_EQ(log, expected);
    }
}

// Makes the listener empty the batch at the first event it is given and fill it again with
// events of the given ids, valued from 10 on.
void RefillAtFirstEvent(Manager& manager, CChoosyListener& listener,
                        std::vector<CZREventEnum> ids) {
    listener.on_event = [&manager, ids = std::move(ids),
                         refilled = false](const CZREventT<CZREventEnum>&) mutable {
        if (refilled) {
            return;
        }
        refilled = true;
        CZREventBatchT<CZREventEnum>& batch = manager.GetFirstBatch();
        batch.clear();
        int32_t value = 10;
        for (const CZREventEnum id : ids) {
            batch.push_back(std::make_unique<CTestEvent>(id, value++));
        }
    };
}

// A listener that empties the batch it is handed and fills it again: the walks from then on
// go over the new events, so a run a listener does not take ends where the new events change
// id, not where the old ones did.
TEST(EventManager, ABatchRefilledDuringDeliveryIsWalkedAsItIsNow) {
    const CZREventEnum a = kEventChanged;
    const CZREventEnum b = kEventOther;
    Log log;
    Manager manager;
    CChoosyListener refiller("r", &log, {a});
    CChoosyListener later("l", &log, {a});
    manager.AddListener(&refiller);
    manager.AddListener(&later);
    RefillAtFirstEvent(manager, refiller, {b, b, b, a, b, b, a});
    // The refiller passes over the first b before it takes a1; the old batch's last run
    // starts where the new one has b15.
    int32_t value = 0;
    for (const CZREventEnum id : {b, a, b, b, b, a}) {
        manager.PostEvent(std::make_unique<CTestEvent>(id, value++));
    }
    manager.Flush();
    const Log expected{"r:flush-begin", "l:flush-begin", "r:batch-begin(6)", "r:e1",  "r:e13",
                       "r:e16",         "r:batch-end",   "l:batch-begin(7)", "l:e13", "l:e16",
                       "l:batch-end",   "r:flush-end",   "l:flush-end"};
    EXPECT_EQ(log, expected);
}

// A listener that changes the batch it is handed while its walk is in one of the batch's blocks:
// emptied and filled again (the blocks after the first are let go and made anew) or added to
// (the last block fills up and a new one follows). The walk goes on by index over the batch as
// it is now, and the next listener is handed the batch as it is then.
TEST(EventManager, ABatchChangedInTheMiddleOfItsBlocksIsWalkedAsItIsNow) {
    const CZREventEnum a = kEventChanged;
    const CZREventEnum b = kEventOther;
    const auto id_of_old = [&](int32_t value) { return value % 3 == 0 ? b : a; };
    const auto id_of_new = [&](int32_t j) { return j % 2 == 0 ? a : b; };
    const struct {
        const char* name;
        int32_t count;  // events posted, value = index
        int32_t at;     // the value whose delivery changes the batch; taken
        bool refill;    // empty the batch first, or only add to it
        int32_t added;  // events put in, valued from 10000 on
    } cases[] = {
        {"refilled from the second block with more blocks", 3000, 1501, true, 4000},
        {"refilled from the second block with fewer events", 3000, 1501, true, 1200},
        {"refilled from the first block with three blocks", 600, 10, true, 2500},
        {"refilled at a block's last event", 2100, 2047, true, 2049},
        {"grown past a full block", 1024, 1000, false, 500},
        {"grown from the third block", 2500, 2300, false, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(id_of_old(c.at), a);
        Log log;
        Manager manager;
        CChoosyListener changer("r", &log, {a});
        CChoosyListener later("l", &log, {a});
        manager.AddListener(&changer);
        manager.AddListener(&later);
        changer.on_event = [&, changed = false](const CZREventT<CZREventEnum>& event) mutable {
            if (changed || static_cast<const CTestEvent&>(event).GetValue() != c.at) {
                return;
            }
            changed = true;
            CZREventBatchT<CZREventEnum>& batch = manager.GetFirstBatch();
            if (c.refill) {
                batch.clear();
            }
            for (int32_t j = 0; j < c.added; ++j) {
                batch.push_back(std::make_unique<CTestEvent>(id_of_new(j), 10000 + j));
            }
        };
        for (int32_t i = 0; i < c.count; ++i) {
            manager.PostEvent(std::make_unique<CTestEvent>(id_of_old(i), i));
        }
        manager.Flush();

        // The events at each index once the batch changed.
        std::vector<std::pair<CZREventEnum, int32_t>> now;
        if (!c.refill) {
            for (int32_t i = 0; i < c.count; ++i) {
                now.emplace_back(id_of_old(i), i);
            }
        }
        for (int32_t j = 0; j < c.added; ++j) {
            now.emplace_back(id_of_new(j), 10000 + j);
        }
        Log expected{"r:flush-begin", "l:flush-begin",
                     "r:batch-begin(" + std::to_string(c.count) + ")"};
        for (int32_t i = 0; i <= c.at; ++i) {
            if (id_of_old(i) == a) {
                expected.push_back("r:e" + std::to_string(i));
            }
        }
        for (size_t i = static_cast<size_t>(c.at) + 1; i < now.size(); ++i) {
            if (now[i].first == a) {
                expected.push_back("r:e" + std::to_string(now[i].second));
            }
        }
        expected.push_back("r:batch-end");
        expected.push_back("l:batch-begin(" + std::to_string(now.size()) + ")");
        for (const auto& [id, value] : now) {
            if (id == a) {
                expected.push_back("l:e" + std::to_string(value));
            }
        }
        expected.insert(expected.end(), {"l:batch-end", "r:flush-end", "l:flush-end"});
        EXPECT_EQ(log, expected);
    }
}

// A batch numbers the ids it sees and keeps the ids past its numbered ones event by event, for
// its whole life (flush after flush): every event keeps its id and reaches exactly the listeners
// that take it, whether its id is numbered or not.
TEST(EventManager, EventsKeepTheirIdsAndListenersPastTheBatchsNumberedIds) {
    const struct {
        const char* name;
        int32_t distinct;  // ids of the first flush; the second flush has as many new ones
    } cases[] = {{"one id", 1}, {"all numbered", 254}, {"one past", 256}, {"many past", 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manager manager(/*drop_while_delivering=*/false, /*repeat_passes=*/true);
        Log log;
        std::set<CZREventEnum> taken;
        for (int32_t k = 0; k < 2 * c.distinct; k += 3) {
            taken.insert(CZREventEnum{0x20000 + k});
        }
        CChoosyListener choosy("c", &log, taken);
        manager.AddListener(&choosy);
        for (int32_t flush = 0; flush < 2; ++flush) {
            SCOPED_TRACE(flush);
            log.clear();
            // Each id twice, once in order and once backwards, so runs and repeats both occur.
            std::vector<CZREventEnum> posted;
            for (int32_t k = 0; k < c.distinct; ++k) {
                posted.push_back(CZREventEnum{0x20000 + flush * c.distinct + k});
            }
            for (int32_t k = c.distinct - 1; k >= 0; --k) {
                posted.push_back(CZREventEnum{0x20000 + flush * c.distinct + k});
            }
            Log expected{"c:flush-begin", "c:batch-begin(" + std::to_string(posted.size()) + ")"};
            for (size_t i = 0; i < posted.size(); ++i) {
                manager.PostEvent(std::make_unique<CTestEvent>(posted[i], static_cast<int32_t>(i)));
                if (taken.count(posted[i]) != 0) {
                    expected.push_back("c:e" + std::to_string(i));
                }
            }
            const CZREventBatchT<CZREventEnum>& batch = manager.GetFirstBatch();
            for (size_t i = 0; i < posted.size(); ++i) {
                ASSERT_EQ(batch.IdAt(i), posted[i]) << i;
            }
            expected.insert(expected.end(), {"c:batch-end", "c:flush-end"});
            manager.Flush();
            EXPECT_EQ(log, expected);
        }
    }
}

// A listener that refills the batch with an id new to it gets those events too; the next
// listener is given the batch as it is then.
TEST(EventManager, IdsNewToABatchRefilledDuringDeliveryAreAskedAbout) {
    const CZREventEnum a = kEventChanged;
    const CZREventEnum b = kEventOther;
    const CZREventEnum c{0x10405};
    Log log;
    Manager manager;
    CChoosyListener refiller("r", &log, {a, c});
    CChoosyListener later("l", &log, {c});
    manager.AddListener(&refiller);
    manager.AddListener(&later);
    RefillAtFirstEvent(manager, refiller, {b, c, a, b});
    manager.PostEvent(std::make_unique<CTestEvent>(a, 0));
    manager.PostEvent(std::make_unique<CTestEvent>(b, 1));
    manager.Flush();
    // The walk goes on after a0 at index 1 of the new events.
    const Log expected{"r:flush-begin", "l:flush-begin", "r:batch-begin(2)", "r:e0",
                       "r:e11",         "r:e12",         "r:batch-end",      "l:batch-begin(4)",
                       "l:e11",         "l:batch-end",   "r:flush-end",      "l:flush-end"};
    EXPECT_EQ(log, expected);
}

// HasListenerFor keeps its answers per id: with more ids than it has slots for, and listeners
// joining, leaving and being destroyed between the questions, each answer is the one the
// registered listeners give now.
TEST(EventManager, HasListenerForAnswersAsTheListenersDoNow) {
    std::vector<CZREventEnum> ids;
    for (int32_t k = 0; k < 300; ++k) {
        ids.push_back(CZREventEnum{0x10400 + k * 7});
    }
    const auto takes_of = [&](size_t every, size_t offset) {
        std::set<CZREventEnum> taken;
        for (size_t k = offset; k < ids.size(); k += every) {
            taken.insert(ids[k]);
        }
        return taken;
    };
    Log log;
    Manager manager;
    std::vector<std::unique_ptr<CChoosyListener>> listeners;
    for (size_t l = 0; l < 4; ++l) {
        listeners.push_back(std::make_unique<CChoosyListener>(
            "l" + std::to_string(l), &log, takes_of(5 + l, l), /*reads_whole_batch=*/false));
    }
    CChoosyListener whole("w", &log, {}, /*reads_whole_batch=*/true);
    std::set<const CChoosyListener*> joined;
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int ask = 0; ask < 2; ++ask) {
            for (const CZREventEnum id : ids) {
                bool expected = false;
                for (const CChoosyListener* listener : joined) {
                    expected = expected || listener->ReadsWholeBatch() || listener->TakesEvent(id);
                }
                ASSERT_EQ(manager.HasListenerFor(id), expected) << std::hex << id;
            }
        }
    };
    check("no listener");
    manager.AddListener(listeners[0].get());
    joined.insert(listeners[0].get());
    check("one");
    manager.AddListener(listeners[1].get());
    manager.AddListener(listeners[2].get());
    joined.insert({listeners[1].get(), listeners[2].get()});
    check("three");
    manager.RemoveListener(listeners[0].get());
    joined.erase(listeners[0].get());
    check("one left");
    joined.erase(listeners[2].get());
    listeners[2].reset();
    check("one destroyed");
    manager.AddListener(&whole);
    joined.insert(&whole);
    check("one reads whole batches");
    manager.RemoveListener(&whole);
    joined.erase(&whole);
    manager.AddListener(listeners[3].get());
    joined.insert(listeners[3].get());
    check("the whole-batch reader left");
}

// A listener dispatching through its handler table.
class CTableListener : public CZREventListenerT<CZREventEnum> {
public:
    CTableListener() {
        table_.Add(kEventChanged, &CTableListener::OnChanged);
        table_.Add(ZR_EVENT_UPDATE_KERNEL_PROP, &CTableListener::OnProp);
    }
    int32_t OnEvent(const Event& event) override { return table_.Dispatch(*this, event); }

    std::vector<std::string> handled;

private:
    int32_t OnChanged(const CTestEvent& event) {
        handled.push_back("changed " + std::to_string(event.GetValue()));
        return event.GetValue();
    }
    int32_t OnProp(const CZREventUpdateKernelProp& event) {
        handled.push_back("prop " + std::to_string(event.GetPropertyID()));
        return 0;
    }

    CZREventHandlerTableT<CZREventEnum, CTableListener> table_;
};

TEST(EventHandlerTable, DispatchesByExactEventId) {
    CTableListener listener;
    struct Case {
        std::unique_ptr<CZREventT<CZREventEnum>> event;
        int32_t result;
    };
    Case cases[] = {
        {MakeEvent(5), 5},
        {std::make_unique<CZREventUpdateKernelProp>(0x104), 0},
        {std::make_unique<CTestEvent>(kEventOther, 1), -1},  // no entry
        {std::make_unique<CTestEvent>(kEventGroup, 1), -1},  // groups are not matched
        // A different class under a table id is not handed to the handler.
        {std::make_unique<CTestEvent>(ZR_EVENT_UPDATE_KERNEL_PROP, 3), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listener.OnEvent(*c.event), c.result) << Describe(*c.event);
    }
    EXPECT_EQ(listener.handled, (std::vector<std::string>{"changed 5", "prop 260"}));
}

// Ids entered in any order, some of them twice.
class CManyIdsListener : public CZREventListenerT<CZREventEnum> {
public:
    explicit CManyIdsListener(const std::vector<std::pair<int32_t, bool>>& entries) {
        for (const auto& [id, second] : entries) {
            table_.Add(CZREventEnum{id},
                       second ? &CManyIdsListener::Second : &CManyIdsListener::First);
        }
    }
    int32_t OnEvent(const Event& event) override { return table_.Dispatch(*this, event); }
    bool TakesEvent(CZREventEnum id) const override { return table_.Has(id); }

private:
    int32_t First(const CTestEvent& event) { return 1000 + event.GetValue(); }
    int32_t Second(const CTestEvent& event) { return 2000 + event.GetValue(); }

    CZREventHandlerTableT<CZREventEnum, CManyIdsListener> table_;
};

TEST(EventHandlerTable, EachIdReachesTheHandlerEnteredLastForIt) {
    CManyIdsListener listener({{7, false},
                               {3, false},
                               {9, false},
                               {3, true},
                               {1, false},
                               {7, true},
                               {12, false},
                               {5, true}});
    const struct {
        int32_t id;
        int32_t result;
    } cases[] = {
        {1, 1001},
        {3, 2003},
        {5, 2005},
        {7, 2007},
        {9, 1009},
        {12, 1012},
        // Between, below and above the entered ids.
        {0, -1},
        {2, -1},
        {4, -1},
        {8, -1},
        {10, -1},
        {13, -1},
    };
    for (const auto& c : cases) {
        const CTestEvent event(CZREventEnum{c.id}, c.id);
        EXPECT_EQ(listener.OnEvent(event), c.result) << "id " << c.id;
        EXPECT_EQ(listener.TakesEvent(CZREventEnum{c.id}), c.result != -1) << "id " << c.id;
    }
}

}  // namespace
