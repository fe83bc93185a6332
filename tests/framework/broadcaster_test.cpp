/*
 * Checks that broadcasters and listeners keep matching lists of each other, and that a message
 * reaches the right listeners in registration order. Recorder appends its name to a log on each
 * call, so most delivery tests compare that log with an expected sequence. A reaction set on a
 * Recorder changes the lists, or destroys an object, in the middle of a walk. Two randomised tests
 * run the same operations on the real lists and on plain vectors and compare them as they go. The
 * last tests cover the kinds of notification and the way responder maps pick a handler, fall back
 * to the base map and report a message as handled.
 */
#include "framework/kernel/broadcaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/kernel/responder.h"

namespace {

// Records its calls in a shared log; the reaction runs inside OnNotify.
class Recorder : public CZRListener {
public:
    // The log is borrowed and must outlive the recorder. Several recorders share one log, so the
    // order of its entries is the order of the calls across all of them.
    Recorder(std::string name, std::vector<std::string>* log, bool handles = false)
        : name_(std::move(name)), log_(log), handles_(handles) {}

    // The name is logged and the arguments are stored before the reaction runs, so a nested
    // broadcast logs after the call that caused it. The return value reads a member after the
    // reaction, so a reaction may destroy the broadcaster or another listener but not its own
    // recorder.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        log_->push_back(name_);
        in_call_seen_ = IsHandlingMessage();
        last_broadcaster_ = broadcaster;
        last_message_ = message;
        // Calling an empty std::function throws, so a recorder without a reaction skips this.
        if (reaction) {
            reaction();
        }
        return handles_;
    }

    const std::string& GetName() const { return name_; }

    std::function<void()> reaction;
    // Sampled inside OnNotify, because IsHandlingMessage is expected to be false again once the
    // call has returned.
    bool in_call_seen_ = false;
    CZRBroadcaster* last_broadcaster_ = nullptr;
    CZRNotification* last_message_ = nullptr;

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool handles_;
};

using Log = std::vector<std::string>;

TEST(Broadcaster, RegistrationIsRecordedOnBothSidesOnce) {
    Log log;
    CZRBroadcaster broadcaster;
    Recorder listener("a", &log);

    broadcaster.AddListener(&listener);
    broadcaster.AddListener(&listener);
    // The pair is already linked from the broadcaster's side, so this third registration must add
    // nothing to either list; the null below must be ignored as well.
    listener.AddBroadcaster(&broadcaster);
    broadcaster.AddListener(nullptr);
    EXPECT_EQ(broadcaster.GetListeners(), std::vector<CZRListener*>{&listener});
    EXPECT_EQ(listener.GetBroadcasters(), std::vector<CZRBroadcaster*>{&broadcaster});

    // One removal must undo all three registrations and clear the listener's own list too.
    broadcaster.RemoveListener(&listener);
    EXPECT_TRUE(broadcaster.GetListeners().empty());
    EXPECT_TRUE(listener.GetBroadcasters().empty());
    broadcaster.BroadcastMessage(nullptr);
    EXPECT_TRUE(log.empty());

    // Registering from the listener's side works the same way.
    listener.AddBroadcaster(&broadcaster);
    EXPECT_EQ(broadcaster.GetListeners(), std::vector<CZRListener*>{&listener});
}

// Long lists are indexed and squeezed: registration order, single registration and removal
// must hold across both, whether listeners leave by removal or by destruction.
TEST(Broadcaster, ALongListKeepsItsOrderThroughRemovalsAndDestruction) {
    Log log;
    CZRBroadcaster broadcaster;
    std::vector<std::unique_ptr<Recorder>> listeners;
    for (int i = 0; i < 200; ++i) {
        listeners.push_back(std::make_unique<Recorder>(std::to_string(i), &log));
        broadcaster.AddListener(listeners.back().get());
        // The immediate second registration must be recognised as a duplicate at every length from
        // 1 to 200.
        broadcaster.AddListener(listeners.back().get());
    }
    // Every third removed, every fifth destroyed, then the first one removed comes back last.
    for (size_t i = 0; i < listeners.size(); ++i) {
        // The test for 3 comes first, so 15 is removed but stays alive. Of 200 listeners 67 are
        // removed and 26 destroyed, which leaves 107 registered.
        if (i % 3 == 0) {
            broadcaster.RemoveListener(listeners[i].get());
        } else if (i % 5 == 0) {
            listeners[i].reset();
        }
    }
    // Listener 0 lost its place when it was removed, so it registers as new and goes to the end,
    // making 108 entries.
    broadcaster.AddListener(listeners[0].get());
    broadcaster.RemoveListener(listeners[3].get());  // already gone: nothing
    Log expected;
    std::vector<CZRListener*> order;
    for (size_t i = 0; i < listeners.size(); ++i) {
        // Skips removed and destroyed slots alike, so the null pointers left by reset are not
        // dereferenced for the expected order.
        if (i % 3 != 0 && i % 5 != 0) {
            expected.push_back(std::to_string(i));
            order.push_back(listeners[i].get());
        }
    }
    expected.push_back("0");
    order.push_back(listeners[0].get());
    EXPECT_EQ(broadcaster.GetListeners(), order);
    broadcaster.BroadcastMessage(nullptr);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(listeners[0]->GetBroadcasters(), std::vector<CZRBroadcaster*>{&broadcaster});
    EXPECT_TRUE(listeners[3]->GetBroadcasters().empty());

    // Removing all but one squeezes the list back to a short one that still finds its member.
    for (size_t i = 1; i < listeners.size(); ++i) {
        // Slots such as 5 and 10 were reset earlier and hold null. Removing the ones that are
        // alive but already unregistered, such as 3, must do nothing.
        if (listeners[i]) {
            broadcaster.RemoveListener(listeners[i].get());
        }
    }
    // Listener 0 is still registered, so this finds it in the shortened list and must not add a
    // second entry.
    broadcaster.AddListener(listeners[0].get());
    EXPECT_EQ(broadcaster.GetListeners(), std::vector<CZRListener*>{listeners[0].get()});
    listeners[0].reset();
    EXPECT_TRUE(broadcaster.GetListeners().empty());
}

// One listener of many broadcasters (a draw manager hears every drawing): registered from
// either side, again, removed and destroyed, each side lists the other once, in order.
TEST(Broadcaster, AListenerOfManyBroadcastersKeepsThemInOrderThroughEveryChange) {
    Log log;
    Recorder listener("a", &log);
    std::vector<std::unique_ptr<CZRBroadcaster>> broadcasters;
    for (int i = 0; i < 120; ++i) {
        broadcasters.push_back(std::make_unique<CZRBroadcaster>());
        CZRBroadcaster* broadcaster = broadcasters.back().get();
        // Each pair is registered from both sides, and the side that goes first alternates, so
        // neither entry point may add a duplicate whichever one made the link.
        if (i % 2 == 0) {
            broadcaster->AddListener(&listener);
            listener.AddBroadcaster(broadcaster);
        } else {
            listener.AddBroadcaster(broadcaster);
            broadcaster->AddListener(&listener);
        }
        // At i = 7 broadcaster 6 is registered again although 7 has joined since. It must keep its
        // place before 7, not move to the end.
        if (i % 7 == 0 && i > 0) {
            broadcasters[static_cast<size_t>(i - 1)]->AddListener(&listener);
        }
    }
    // Every third removed (from alternate sides), every fifth destroyed, the first back last.
    for (size_t i = 0; i < broadcasters.size(); ++i) {
        if (i % 3 == 0) {
            broadcasters[i]->RemoveListener(&listener);
        } else if (i % 5 == 0) {
            broadcasters[i].reset();
        }
    }
    // Broadcaster 0 was removed in the first round of the loop above, so it comes back as a new
    // entry behind the 64 that remain.
    listener.AddBroadcaster(broadcasters[0].get());
    std::vector<CZRBroadcaster*> order;
    for (size_t i = 0; i < broadcasters.size(); ++i) {
        if (i % 3 != 0 && i % 5 != 0) {
            order.push_back(broadcasters[i].get());
        }
    }
    order.push_back(broadcasters[0].get());
    EXPECT_EQ(listener.GetBroadcasters(), order);
    for (CZRBroadcaster* broadcaster : order) {
        EXPECT_EQ(broadcaster->GetListeners(), std::vector<CZRListener*>{&listener});
    }
    // Broadcaster 3 was removed but not destroyed, so its own list can still be read.
    EXPECT_TRUE(broadcasters[3]->GetListeners().empty());
    // The listener's end leaves every broadcaster.
    {
        // The inner scope ends the second listener while the first stays registered. Its
        // destructor must take out its own entries and leave the others in place.
        Recorder second("b", &log);
        for (CZRBroadcaster* broadcaster : order) {
            broadcaster->AddListener(&second);
        }
        EXPECT_EQ(second.GetBroadcasters(), order);
    }
    for (CZRBroadcaster* broadcaster : order) {
        EXPECT_EQ(broadcaster->GetListeners(), std::vector<CZRListener*>{&listener});
    }
}

TEST(Broadcaster, BroadcastCallsEveryEnabledListenerAndSendStopsAtTheFirstHandler) {
    Log log;
    CZRBroadcaster broadcaster;
    Recorder a("a", &log, /*handles=*/false);
    Recorder b("b", &log, /*handles=*/true);
    Recorder c("c", &log, /*handles=*/true);
    Recorder d("d", &log, /*handles=*/true);
    for (Recorder* r : {&a, &b, &c, &d}) {
        broadcaster.AddListener(r);
    }
    // Disabling keeps the registration: b stays in the list and is passed over during delivery.
    b.EnableListening(false);

    CZRNotificationMessage message(7, 1, 2);
    // A broadcast ignores the return values: c reports the message as handled and d is still
    // called.
    broadcaster.BroadcastMessage(&message);
    EXPECT_EQ(log, (Log{"a", "c", "d"}));
    EXPECT_EQ(a.last_message_, &message);
    EXPECT_EQ(a.last_broadcaster_, &broadcaster);
    EXPECT_TRUE(a.in_call_seen_);
    // Both flags must be back to false after the walk, although a saw its own flag set during the
    // call.
    EXPECT_FALSE(a.IsHandlingMessage());
    EXPECT_FALSE(broadcaster.IsBroadcasting());

    log.clear();
    EXPECT_TRUE(broadcaster.SendMessage(&message));
    EXPECT_EQ(log, (Log{"a", "c"}));  // b is disabled, c handles it, d is never asked

    log.clear();
    c.EnableListening(false);
    d.EnableListening(false);
    // Now b, c and d are all disabled, so a is the only one asked. It returns false, and with no
    // handler found the send returns false. The null message is passed on to the listener as it
    // is.
    EXPECT_FALSE(broadcaster.SendMessage(nullptr));
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(a.last_message_, nullptr);
}

TEST(Broadcaster, DestroyedListenerLeavesEveryBroadcaster) {
    Log log;
    CZRBroadcaster one, two, three;
    Recorder stays("stays", &log);
    auto leaves = std::make_unique<Recorder>("leaves", &log);
    for (CZRBroadcaster* b : {&one, &two, &three}) {
        b->AddListener(leaves.get());
        b->AddListener(&stays);
    }
    leaves.reset();
    for (CZRBroadcaster* b : {&one, &two, &three}) {
        EXPECT_EQ(b->GetListeners(), std::vector<CZRListener*>{&stays});
        // An entry left behind would make this call into a destroyed object. One call per
        // broadcaster gives the three entries expected below.
        b->BroadcastMessage(nullptr);
    }
    EXPECT_EQ(log, (Log{"stays", "stays", "stays"}));
}

TEST(Broadcaster, DestroyedBroadcasterLeavesEveryListener) {
    Log log;
    Recorder listener("a", &log);
    CZRBroadcaster stays;
    stays.AddListener(&listener);
    {
        // Ends at the closing brace, before the listener does, so its destructor has to take it
        // out of the listener's list.
        CZRBroadcaster leaves;
        leaves.AddListener(&listener);
        EXPECT_EQ(listener.GetBroadcasters().size(), 2u);
    }
    EXPECT_EQ(listener.GetBroadcasters(), std::vector<CZRBroadcaster*>{&stays});
}

TEST(Broadcaster, ChangesDuringAWalkApplyToTheNextWalk) {
    Log log;
    CZRBroadcaster broadcaster;
    Recorder first("first", &log);
    Recorder second("second", &log);
    Recorder added("added", &log);
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    first.reaction = [&] {
        broadcaster.RemoveListener(&second);
        broadcaster.AddListener(&added);
    };

    broadcaster.BroadcastMessage(nullptr);
    // The walk goes over a copy: the removed listener is still called, the new one is not.
    EXPECT_EQ(log, (Log{"first", "second"}));

    log.clear();
    // The second walk runs without a reaction, so its log shows the list just as the first walk
    // left it.
    first.reaction = nullptr;
    broadcaster.BroadcastMessage(nullptr);
    EXPECT_EQ(log, (Log{"first", "added"}));
}

TEST(Broadcaster, ListenerDestroyedDuringAWalkIsNotCalled) {
    Log log;
    CZRBroadcaster broadcaster;
    Recorder killer("killer", &log);
    auto victim = std::make_unique<Recorder>("victim", &log);
    Recorder last("last", &log);
    broadcaster.AddListener(&killer);
    broadcaster.AddListener(victim.get());
    broadcaster.AddListener(&last);
    // The victim is registered after the killer, so it dies while its turn is still to come. A
    // removed listener that is still alive does get its call, but a destroyed one must be skipped
    // and the walk must go on to the last.
    killer.reaction = [&] { victim.reset(); };

    broadcaster.BroadcastMessage(nullptr);
    EXPECT_EQ(log, (Log{"killer", "last"}));
}

TEST(Broadcaster, ListenerMayDestroyTheBroadcasterDuringAWalk) {
    Log log;
    auto broadcaster = std::make_unique<CZRBroadcaster>();
    Recorder killer("killer", &log);
    Recorder next("next", &log);
    broadcaster->AddListener(&killer);
    broadcaster->AddListener(&next);
    killer.reaction = [&] { broadcaster.reset(); };

    // The call goes through a plain pointer because the reaction empties the unique_ptr while the
    // walk is running. The pointer dangles once the call returns and must not be used again.
    CZRBroadcaster* raw = broadcaster.get();
    raw->BroadcastMessage(nullptr);
    EXPECT_EQ(log, (Log{"killer"}));
    // The broadcaster's destructor must unlink both listeners even though it runs inside the walk,
    // and the walk must stop without calling next.
    EXPECT_TRUE(next.GetBroadcasters().empty());
    EXPECT_TRUE(killer.GetBroadcasters().empty());
}

TEST(Broadcaster, NestedBroadcastKeepsTheOuterState) {
    Log log;
    CZRBroadcaster broadcaster;
    Recorder outer("outer", &log);
    Recorder inner("inner", &log);
    broadcaster.AddListener(&outer);
    broadcaster.AddListener(&inner);
    bool nested_once = false;
    outer.reaction = [&] {
        if (!nested_once) {
            // Set before the nested call; otherwise the nested walk would call outer again and
            // recurse without end.
            nested_once = true;
            broadcaster.BroadcastMessage(nullptr);
            // Back in the outer walk: still broadcasting and still inside the outer call.
            EXPECT_TRUE(broadcaster.IsBroadcasting());
            EXPECT_TRUE(outer.IsHandlingMessage());
        }
    };
    broadcaster.BroadcastMessage(nullptr);
    // The first outer starts the nested walk, which logs the second outer and the first inner. The
    // outer walk then resumes and logs the last inner.
    EXPECT_EQ(log, (Log{"outer", "outer", "inner", "inner"}));
    EXPECT_FALSE(broadcaster.IsBroadcasting());
}

// Random registrations from both sides, removals, destructions of either side and deliveries,
// against plain lists of who hears whom. With many listeners the broadcasters' lists pass the
// length where they are indexed and squeezed, and come back below it; with a handful they go
// past the two kept inline and back, on both sides.
// Compared after every step, and only now and then: reading a list squeezes its removed entries
// out, so the second run keeps them (and the places the listeners noted before) for a while.
void RunRandomChanges(int compare_every, int listener_count) {
    constexpr int kBroadcasters = 4;
    // A fixed seed repeats the same steps on each run, so the step number in a failure message can
    // be reproduced.
    std::mt19937 random(20261216);
    Log log;
    std::vector<std::unique_ptr<Recorder>> listeners(listener_count);
    std::vector<std::unique_ptr<CZRBroadcaster>> broadcasters(kBroadcasters);
    std::vector<std::vector<int>> hears(kBroadcasters);   // listener slots, in order
    std::vector<std::vector<int>> heard(listener_count);  // broadcaster slots, in order
    std::vector<bool> enabled(listener_count, true);
    int made = 0;
    // The assignment destroys the old listener after the new one is built. The running number in
    // the name tells successive listeners in one slot apart in the log. A new listener starts
    // enabled, so the model's flag is reset with it.
    auto remake_listener = [&](int l) {
        listeners[static_cast<size_t>(l)] =
            std::make_unique<Recorder>(std::to_string(l) + "/" + std::to_string(made++), &log);
        enabled[static_cast<size_t>(l)] = true;
    };
    for (int l = 0; l < listener_count; ++l) {
        remake_listener(l);
    }
    for (auto& broadcaster : broadcasters) {
        broadcaster = std::make_unique<CZRBroadcaster>();
    }
    auto erase = [](std::vector<int>& items, int item) {
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    };
    auto contains = [](const std::vector<int>& items, int item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };

    for (int step = 0; step < 30000; ++step) {
        // Both slots stay in range, and the added 1 in the listener draw rules out a modulus of
        // zero. With 5 listeners, slot 0 comes up about 46% of the time and slot 4 about 4%.
        const int b = static_cast<int>(random() % kBroadcasters);
        // Skewed towards the first listeners, so some lists grow long and others stay short.
        const int l = static_cast<int>(random() % (1 + random() % listener_count));
        // These references last only until their slot is remade further down, so the comparison at
        // the end of the step goes through the slots again.
        CZRBroadcaster& broadcaster = *broadcasters[static_cast<size_t>(b)];
        Recorder& listener = *listeners[static_cast<size_t>(l)];
        auto& listeners_of = hears[static_cast<size_t>(b)];
        auto& broadcasters_of = heard[static_cast<size_t>(l)];
        const unsigned action = random() % 100;
        if (action < 50) {
            if (action < 35) {
                broadcaster.AddListener(&listener);
            } else {
                listener.AddBroadcaster(&broadcaster);
            }
            // A repeated registration must not change the order, so the model appends only when
            // the pair is new.
            if (!contains(listeners_of, l)) {
                listeners_of.push_back(l);
                broadcasters_of.push_back(b);
            }
        } else if (action < 80) {
            broadcaster.RemoveListener(&listener);
            erase(listeners_of, l);
            erase(broadcasters_of, b);
        } else if (action < 88) {
            // Destroying the listener takes it out of each broadcaster it was registered with. The
            // model does the same by hand, and clears the listener's own list only after the loop
            // that reads it.
            for (int of : broadcasters_of) {
                erase(hears[static_cast<size_t>(of)], l);
            }
            broadcasters_of.clear();
            remake_listener(l);
        } else if (action < 89 && random() % 4 == 0) {
            // The mirror case: the broadcaster's end removes it from each of its listeners. It
            // needs a draw of 88 and then a one in four chance, about 75 times in 30000 steps, so
            // lists have time to grow in between.
            for (int of : listeners_of) {
                erase(heard[static_cast<size_t>(of)], b);
            }
            listeners_of.clear();
            broadcasters[static_cast<size_t>(b)] = std::make_unique<CZRBroadcaster>();
        } else if (action < 92) {
            // Draws of 88 that miss the one in four chance land here together with 89 to 91.
            // Registrations stay as they are; only delivery changes.
            enabled[static_cast<size_t>(l)] = !enabled[static_cast<size_t>(l)];
            listener.EnableListening(enabled[static_cast<size_t>(l)]);
        } else {
            log.clear();
            broadcasters[static_cast<size_t>(b)]->BroadcastMessage(nullptr);
            // Built from the model's order without the disabled listeners, so a delivery is
            // checked even on steps where the lists are not compared.
            Log expected;
            for (int of : listeners_of) {
                if (enabled[static_cast<size_t>(of)]) {
                    expected.push_back(listeners[static_cast<size_t>(of)]->GetName());
                }
            }
            ASSERT_EQ(log, expected) << "step " << step;
        }

        // The sides touched by this step, and now and then every side: each lists the members
        // its plain list names, in order.
        if (step % compare_every != 0) {
            continue;
        }
        // With an interval of 1, each step compares the two owners it touched and each 500th step
        // compares them all. With 97, every owner is compared, but only at steps 0, 97, 194 and so
        // on.
        const bool all = compare_every > 1 || step % 500 == 0;
        auto check = [&](const auto& owners, const auto& lists, const auto& members, int touched,
                         auto listed) {
            for (size_t o = 0; o < owners.size(); ++o) {
                if (!all && static_cast<int>(o) != touched) {
                    continue;
                }
                // Takes its type from what the getter returns, so one lambda serves both the
                // listener and the broadcaster lists.
                std::remove_cvref_t<decltype(listed(*owners[o]))> expected;
                for (int of : lists[o]) {
                    expected.push_back(members[static_cast<size_t>(of)].get());
                }
                ASSERT_EQ(listed(*owners[o]), expected) << "step " << step;
            }
        };
        check(broadcasters, hears, listeners, b,
              [](const CZRBroadcaster& x) { return x.GetListeners(); });
        check(listeners, heard, broadcasters, l,
              [](const Recorder& x) { return x.GetBroadcasters(); });
        // A failed ASSERT inside the lambda returns from the lambda only, so the loop has to be
        // stopped here.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(Broadcaster, AgreesWithPlainListsOverRandomChanges) {
    for (const int listeners : {300, 5}) {
        for (const int compare_every : {1, 97}) {
            SCOPED_TRACE(testing::Message() << listeners << " listeners, compared every "
                                            << compare_every << " steps");
            RunRandomChanges(compare_every, listeners);
            // A fatal failure ends the called function but not this test, so without this check
            // the remaining combinations would still run.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(SmallPtrList, AgreesWithAVectorOverRandomChanges) {
    // Values repeat, so the search for the last equal entry is checked; lengths go past the
    // two kept inline and back, and copies are taken of both kinds of list.
    int values[6] = {};
    std::mt19937 random(20261217);
    hmp::framework::SmallPtrList<int> list;
    std::vector<int*> plain;
    for (int step = 0; step < 4000; ++step) {
        int* value = &values[random() % 6];
        switch (random() % 7) {
            case 0:
            case 1:
                list.push_back(value);
                plain.push_back(value);
                break;
            case 2:
                // The model is a std::vector, and pop_back on an empty one is undefined.
                if (!plain.empty()) {
                    list.pop_back();
                    plain.pop_back();
                }
                break;
            case 3: {
                const auto last = std::find(plain.rbegin(), plain.rend(), value);
                const bool found = last != plain.rend();
                if (found) {
                    // A reverse iterator's base lies one past its element, so stepping on once
                    // first gives the element itself. In {A, B, A} a search for A erases index 2,
                    // not index 0.
                    plain.erase(std::next(last).base());
                }
                ASSERT_EQ(list.EraseLast(value), found) << "step " << step;
                break;
            }
            case 4: {
                const hmp::framework::SmallPtrList<int> copy = list;
                ASSERT_TRUE(copy == list) << "step " << step;
                // Three entries take this list past the two kept inline before it is overwritten,
                // so the assignment has to replace longer contents. The values come back to the
                // list unchanged, and the model needs no update.
                hmp::framework::SmallPtrList<int> other;
                other.push_back(value);
                other.push_back(value);
                other.push_back(value);
                other = copy;
                list = other;
                break;
            }
            case 5:
                // Blanked entries are squeezed out, the others keeping their order.
                if (!plain.empty()) {
                    const size_t at = random() % plain.size();
                    // About half the time the null stays in the list, so later steps push, pop,
                    // search and copy with nulls present. A later squeeze removes those along with
                    // the new one.
                    list[at] = nullptr;
                    plain[at] = nullptr;
                    if (random() % 2 == 0) {
                        list.RemoveNulls();
                        plain.erase(std::remove(plain.begin(), plain.end(), nullptr), plain.end());
                    }
                }
                break;
            default:
                // Clears on about one step in 112, so the list can grow between clears.
                if (random() % 16 == 0) {
                    list.clear();
                    plain.clear();
                }
                break;
        }
        ASSERT_EQ(list, plain) << "step " << step;
        ASSERT_EQ(list.size(), plain.size());
        ASSERT_EQ(list.Contains(value),
                  std::find(plain.begin(), plain.end(), value) != plain.end());
        ASSERT_EQ(std::vector<int*>(list), plain);
        // back and index 0 need at least one entry.
        if (!plain.empty()) {
            ASSERT_EQ(list.back(), plain.back());
            ASSERT_EQ(list[0], plain[0]);
        }
    }
}

TEST(Notification, RecordsAndKinds) {
    CZRNotification plain;
    CZRNotificationMessage message(5, -1, 9);
    EXPECT_EQ(plain.GetTypeDescriptor(), ZR_CLASS_ID(CZRNotification));
    // Kinds are matched from derived to base: a message is also a plain notification, but not the
    // other way round.
    EXPECT_FALSE(plain.IsKindOf(ZR_CLASS_ID(CZRNotificationMessage)));
    EXPECT_TRUE(message.IsKindOf(ZR_CLASS_ID(CZRNotification)));
    EXPECT_EQ(message.GetCode(), 5);
    EXPECT_EQ(message.GetParam1(), -1);
    EXPECT_EQ(message.GetParam2(), 9);

    CZRBroadcaster broadcaster;
    EXPECT_TRUE(broadcaster.IsKindOf(ZR_CLASS_ID(RTTIObject)));
    EXPECT_FALSE(broadcaster.IsKindOf(ZR_CLASS_ID(CZRListener)));
}

// A responder hierarchy: the base handles a range, the derived class adds its own entries and
// reaches its responder part through a virtual base, so the handler needs an adjusted object.
class BaseResponder : public CZRResponder {
    ZR_DECLARE_NOTIFICATION_MAP()
public:
    void OnRange() { calls.push_back("base range " + std::to_string(last_code)); }
    void OnShadowed() { calls.push_back("base shadowed"); }
    // The code is stored before the dispatch because OnRange puts it in its text. A null pointer
    // or a notification of another kind gives -1, since dynamic_cast returns null for both.
    bool OnNotify(CZRBroadcaster* b, CZRNotification* m) override {
        auto* message = dynamic_cast<CZRNotificationMessage*>(m);
        last_code = message ? message->GetCode() : -1;
        return CZRResponder::OnNotify(b, m);
    }
    std::vector<std::string> calls;
    int32_t last_code = -1;
};

// The entry for 5 is hidden by the derived map's own entry, so it is reached only through a
// responder that uses this map directly.
ZR_BEGIN_NOTIFICATION_MAP(BaseResponder, CZRResponder)
ZR_ON_NOTIFICATION_RANGE(100, 199, OnRange)
ZR_ON_NOTIFICATION(5, OnShadowed)
ZR_END_NOTIFICATION_MAP()

class Padding {
public:
    virtual ~Padding() = default;
    // Known values that OnFive reads back; a handler called with a wrongly adjusted object would
    // be unlikely to find 3 in the last one.
    int pad[3] = {1, 2, 3};
};

// Padding comes first and holds data, so the responder part does not start where the object
// starts. C++ also forbids a static_cast from a virtual base down to the derived class.
class DerivedResponder : public Padding, public virtual BaseResponder {
    ZR_DECLARE_NOTIFICATION_MAP()
public:
    void OnFive() {
        EXPECT_EQ(pad[2], 3);  // the handler runs on the right object
        calls.push_back("derived five");
    }
};

// For 155 both maps have a match. The claim here is found first, so the message counts as handled
// and OnRange is not called.
ZR_BEGIN_NOTIFICATION_MAP(DerivedResponder, BaseResponder)
ZR_ON_NOTIFICATION(5, OnFive)
ZR_CLAIM_NOTIFICATION(6)
ZR_CLAIM_NOTIFICATION_RANGE(150, 160)
ZR_END_NOTIFICATION_MAP()

TEST(Responder, DispatchesByKindWithFallbackToTheBaseMap) {
    struct Case {
        int32_t code;
        bool handled;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {5, true, {"derived five"}},      // the derived entry wins over the base's
        {6, true, {}},                    // claimed: handled, nothing called
        {155, true, {}},                  // claimed range wins over the base range
        {120, true, {"base range 120"}},  // only the base map has it
        {199, true, {"base range 199"}},  // ranges include both ends
        {200, false, {}},                 // no map has it
        {-3, false, {}},
    };
    CZRBroadcaster source;
    DerivedResponder responder;
    source.AddListener(&responder);
    for (const Case& c : cases) {
        // One responder serves all the cases, so calls from the previous code must not carry over.
        responder.calls.clear();
        CZRNotificationMessage message(c.code);
        // Sending through a broadcaster also checks that the responder's answer comes back as the
        // result of SendMessage.
        EXPECT_EQ(source.SendMessage(&message), c.handled) << c.code;
        EXPECT_EQ(responder.calls, c.calls) << c.code;
    }
}

TEST(Responder, IgnoresNullAndOtherNotifications) {
    BaseResponder responder;
    CZRNotification plain;
    EXPECT_FALSE(responder.OnNotify(nullptr, nullptr));
    EXPECT_FALSE(responder.OnNotify(nullptr, &plain));
    CZRNotificationMessage message(5);
    // The broadcaster may be null here, as the dispatch depends on the message alone. With no
    // derived map in front, code 5 reaches the base handler.
    EXPECT_TRUE(responder.OnNotify(nullptr, &message));
    EXPECT_EQ(responder.calls, std::vector<std::string>{"base shadowed"});
}

TEST(Responder, RootMapClaimsNothingAndBroadcastsForward) {
    Log log;
    CZRResponder root;
    CZRNotificationMessage message(1);
    EXPECT_FALSE(root.OnNotify(nullptr, &message));
    EXPECT_TRUE(root.IsKindOf(ZR_CLASS_ID(CZRBroadcaster)));
    EXPECT_TRUE(root.IsKindOf(ZR_CLASS_ID(CZRListener)));

    Recorder a("a", &log, true);
    Recorder b("b", &log, true);
    root.AddListener(&a);
    root.AddListener(&b);
    // Both listeners report the message as handled, yet Broadcast calls a and b.
    // BroadcastUntilHandled stops after a, which gives the final a, b, a.
    root.Broadcast(&message);
    EXPECT_TRUE(root.BroadcastUntilHandled(&message));
    EXPECT_EQ(log, (Log{"a", "b", "a"}));
}

}  // namespace
