// During one event delivery a work assignment's recalculation that would read exactly what the
// last one read is skipped. Every change to what it reads between the two must still give the
// second recalculation, with the result (work, periods, events) a kernel that keeps nothing gets.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

constexpr double kThird = 1.0 / 3.0;

// One kernel with a one-day task, a work resource assigned to it and a link limit provider
// whose limit a case may move.
struct Scene {
    Scene() {
        resource = k.AddResource();
        other = k.AddResource();
        task = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
        k.assignments->SetLinkLimitsProvider([this](CQPTask* of, SQPLinkDateLimits& limits) {
            if (of != task || !(limit > 0.0)) {
                return false;
            }
            limits.hasES = true;
            limits.ES = limit;
            return true;
        });
        assignment = k.Assign(resource, task, 100);
    }

    void Recalc() { k.assignments->RecalcAssignment(assignment, 1, true); }

    ResourceFixture k;
    CQPResource* resource = nullptr;
    CQPResource* other = nullptr;
    CQPTask* task = nullptr;
    CQPAssignment* assignment = nullptr;
    double limit = kMonday + Hours(10);
};

struct Outcome {
    uint64_t work = 0;  // bits
    std::vector<uint64_t> periods;
    std::vector<CZREventEnum> events;

    bool operator==(const Outcome&) const = default;
};

Outcome Read(Scene& s) {
    Outcome out;
    out.work = std::bit_cast<uint64_t>(s.assignment->State()->work);
    for (const auto& period : s.k.Periods(s.assignment)) {
        out.periods.push_back(std::bit_cast<uint64_t>(period.start));
        out.periods.push_back(std::bit_cast<uint64_t>(period.finish));
        out.periods.push_back(std::bit_cast<uint64_t>(period.work));
    }
    out.events = s.k.events.ids;
    return out;
}

struct Change {
    std::string name;
    std::function<void(Scene&)> apply;
};

// Within one open transaction, so that nothing is delivered in between: recalculate until the
// work settles, apply the change, recalculate again. The kernel that keeps the last inputs is
// switched on as a delivery does; the other never is.
Outcome RunCase(Scene& s, const Change& change, bool keep, uint64_t* skippedBefore,
                uint64_t* skippedAfter) {
    s.k.kernel->BeginTransaction();
    if (keep) {
        s.k.assignments->OnFlushBegin();
    }
    for (int i = 0; i < 3; ++i) {
        s.Recalc();
    }
    *skippedBefore = s.k.assignments->GetSkippedRecalculations();
    s.k.events.ids.clear();
    change.apply(s);
    s.Recalc();
    *skippedAfter = s.k.assignments->GetSkippedRecalculations();
    if (keep) {
        s.k.assignments->OnFlushEnd();
    }
    Outcome inside = Read(s);
    s.k.kernel->EndTransaction();
    // What the end of the transaction delivers and recalculates must agree too.
    Outcome after = Read(s);
    inside.events.insert(inside.events.end(), after.events.begin(), after.events.end());
    inside.periods.insert(inside.periods.end(), after.periods.begin(), after.periods.end());
    return inside;
}

// The same change in a kernel that keeps the inputs and in one that never does, with the
// skips the keeping one counted before and after the change.
struct KeptAndFresh {
    Outcome got;
    Outcome want;
    uint64_t before = 0;
    uint64_t after = 0;
};
KeptAndFresh RunBothWays(Scene& kept, Scene& fresh, const Change& change) {
    KeptAndFresh run;
    uint64_t unused = 0;
    run.got = RunCase(kept, change, true, &run.before, &run.after);
    run.want = RunCase(fresh, change, false, &unused, &unused);
    return run;
}

TEST(RepeatedAssignmentRecalc, AChangeBetweenTwoRecalculationsIsNeverSkipped) {
    const std::vector<Change> changes = {
        {"units", [](Scene& s) { s.assignment->GetCurrentState()->units = 50; }},
        {"work", [](Scene& s) { s.assignment->GetCurrentState()->work = kThird; }},
        {"work by one bit",
         [](Scene& s) {
             double& work = s.assignment->GetCurrentState()->work;
             work = std::bit_cast<double>(std::bit_cast<uint64_t>(work) + 1);
         }},
        {"resource calendar",
         [](Scene& s) { s.resource->GetCalendarMS()->SetWeekDayDefault(1, false); }},
        {"standard calendar", [](Scene& s) { s.k.Standard()->SetWeekDayWorking(1, false); }},
        {"another calendar",
         [](Scene& s) {
             s.k.resources->SetResourceCalendar(s.resource, s.other->GetCalendarMS());
             s.other->GetCalendarMS()->SetWeekDayDefault(1, false);
         }},
        {"task start",
         [](Scene& s) {
             s.k.Place(s.task, kTuesday + Hours(8), kTuesday + Hours(17), 2 * kThird);
         }},
        {"scheduling type",
         [](Scene& s) {
             s.k.Place(s.task, kMonday + Hours(8), kTuesday + Hours(17), 2 * kThird,
                       kQPEditedFinish, kQPEditedDuration);
         }},
        {"link limit", [](Scene& s) { s.limit = kMonday + Hours(14); }},
        {"link limit gone", [](Scene& s) { s.limit = 0.0; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Scene kept;
        Scene fresh;
        const KeptAndFresh run = RunBothWays(kept, fresh, change);
        // The settling recalculations reached a skip: the inputs were kept.
        EXPECT_GE(run.before, 1u);
        EXPECT_EQ(run.after, run.before);
        EXPECT_TRUE(run.got == run.want);
    }
}

TEST(RepeatedAssignmentRecalc, TheSameInputsSkipAndLeaveWhatAFullRecalculationWould) {
    const Change nothing{"nothing", [](Scene&) {}};
    Scene kept;
    Scene fresh;
    const KeptAndFresh run = RunBothWays(kept, fresh, nothing);
    EXPECT_EQ(run.after, run.before + 1);
    EXPECT_TRUE(run.got == run.want);
    EXPECT_EQ(fresh.k.assignments->GetSkippedRecalculations(), 0u);

    // Limits handed over equal to the fetched ones read the same; other limits do not.
    kept.k.kernel->BeginTransaction();
    kept.k.assignments->OnFlushBegin();
    for (int i = 0; i < 3; ++i) {
        kept.Recalc();
    }
    const uint64_t settled = kept.k.assignments->GetSkippedRecalculations();
    kept.k.assignments->RecalcAssignmentWithLimits(kept.assignment, 0, kept.limit, true, 0, false);
    EXPECT_EQ(kept.k.assignments->GetSkippedRecalculations(), settled + 1);
    kept.k.assignments->RecalcAssignmentWithLimits(kept.assignment, 0, kept.limit + Hours(1), true,
                                                   0, false);
    EXPECT_EQ(kept.k.assignments->GetSkippedRecalculations(), settled + 1);
    double start = 0.0;
    kept.assignment->GetStart(start);
    EXPECT_EQ(start, kept.limit + Hours(1));
    kept.k.assignments->OnFlushEnd();
    kept.k.kernel->EndTransaction();
}

// A link check that finds no limit moves nothing, the same as no check: either reads the same
// as the other. Where a limit is found, leaving the check out reads otherwise and runs.
TEST(RepeatedAssignmentRecalc, ACheckWithoutALimitReadsTheSameAsNone) {
    struct Case {
        const char* name;
        double limit;
        uint64_t skips;  // of the run without the check, after settling with it
    };
    const Case cases[] = {
        {"no limit found", 0.0, 1},
        {"a limit found", kMonday + Hours(10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&c](Scene& s, bool keep) {
            s.limit = c.limit;
            s.k.kernel->BeginTransaction();
            if (keep) {
                s.k.assignments->OnFlushBegin();
            }
            for (int i = 0; i < 3; ++i) {
                s.Recalc();
            }
            const uint64_t settled = s.k.assignments->GetSkippedRecalculations();
            s.k.events.ids.clear();
            s.k.assignments->RecalcAssignmentWithLimits(s.assignment, 1, 0.0, false, 0.0, false);
            const uint64_t skips = s.k.assignments->GetSkippedRecalculations() - settled;
            if (keep) {
                s.k.assignments->OnFlushEnd();
            }
            Outcome inside = Read(s);
            s.k.kernel->EndTransaction();
            return std::make_pair(inside, skips);
        };
        Scene kept;
        Scene fresh;
        const auto [got, skips] = run(kept, true);
        const auto [want, unused] = run(fresh, false);
        EXPECT_EQ(skips, c.skips);
        EXPECT_TRUE(got == want);
    }
}

// Runs in one transaction from the given task start, work and link limit: what each run leaves,
// then what the end of the transaction leaves and delivers.
std::vector<Outcome> Runs(Scene& s, double start, double work, double limit, bool keep,
                          uint64_t* skippedAtSecond) {
    s.k.Place(s.task, start, start + Hours(9), work);
    s.limit = limit;
    s.k.kernel->BeginTransaction();
    s.assignment->GetCurrentState()->work = work;
    s.k.events.ids.clear();
    if (keep) {
        s.k.assignments->OnFlushBegin();
    }
    std::vector<Outcome> outcomes;
    for (int i = 0; i < 3; ++i) {
        s.Recalc();
        outcomes.push_back(Read(s));
        if (i == 1) {
            *skippedAtSecond = s.k.assignments->GetSkippedRecalculations();
        }
    }
    if (keep) {
        s.k.assignments->OnFlushEnd();
    }
    s.k.kernel->EndTransaction();
    outcomes.push_back(Read(s));
    return outcomes;
}

// A run whose periods sum to other work than it was given leaves that work for the next run to
// read. Where the next run spans the same dates with it, that run is skipped; where the new work
// moves the span (a finish at the end of an interval gains or loses a little), it runs. Either
// way every run leaves what it leaves in a kernel that keeps nothing.
TEST(RepeatedAssignmentRecalc, NewWorkIsKeptOnlyWhereItSpansTheSameDates) {
    std::mt19937 random(11);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int skippedSecond = 0;
    int movedSecond = 0;
    for (int i = 0; i < 400; ++i) {
        const double start = kMonday + pick(0, 4000) + Hours(pick(8, 16));
        // Whole and half hours, many of them ending a working interval exactly.
        const double work = Hours(0.5 * pick(1, 160));
        const double limit = pick(0, 2) == 0 ? start + Hours(pick(0, 40)) : 0.0;
        SCOPED_TRACE(testing::Message()
                     << "start " << start << " work " << work << " limit " << limit);
        Scene kept;
        Scene fresh;
        uint64_t skipped = 0;
        uint64_t unused = 0;
        const std::vector<Outcome> got = Runs(kept, start, work, limit, true, &skipped);
        const std::vector<Outcome> want = Runs(fresh, start, work, limit, false, &unused);
        ASSERT_EQ(got.size(), want.size());
        for (size_t run = 0; run < got.size(); ++run) {
            EXPECT_TRUE(got[run] == want[run]) << "after run " << run + 1;
        }
        skippedSecond += skipped == 1 ? 1 : 0;
        movedSecond += want[0].periods != want[1].periods ? 1 : 0;
    }
    // Both kinds of case came up.
    EXPECT_GT(skippedSecond, 0);
    EXPECT_GT(movedSecond, 0);
}

}  // namespace

// Two alike tasks entered in one transaction, each given an assignment and then its work as the
// file import does; the second assignment reads what the first read unless a case changes it.
struct Twins {
    Twins() {
        resource = k.AddResource();
        other = k.AddResource();
        first = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
        second = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
        secondResource = resource;
        k.assignments->SetLinkLimitsProvider([this](CQPTask* of, SQPLinkDateLimits& limits) {
            if (of != second || !(limit > 0.0)) {
                return false;
            }
            limits.hasES = true;
            limits.ES = limit;
            return true;
        });
    }
    CQPAssignment* Enter(CQPResource* by, CQPTask* task, double units, double work) {
        CQPAssignment* made = k.Assign(by, task, units);
        const IQPCalendarManagerMS* calendars = k.calendars;
        k.assignments->SetAssignmentWork(made, calendars->ConvertFromDays(work, 2), 2);
        return made;
    }

    ResourceFixture k;
    CQPResource* resource = nullptr;
    CQPResource* other = nullptr;
    CQPTask* first = nullptr;
    CQPTask* second = nullptr;
    // What the second entry uses.
    CQPResource* secondResource = nullptr;
    double units = 100;
    double work = 2 * kThird;
    double limit = 0.0;
};

struct TwinsOutcome {
    std::vector<uint64_t> placed;  // work and period bits of both assignments
    std::vector<CZREventEnum> events;
    bool operator==(const TwinsOutcome&) const = default;
};

void AddPlaced(ResourceFixture& k, const CQPAssignment* assignment, std::vector<uint64_t>& out) {
    out.push_back(std::bit_cast<uint64_t>(assignment->State()->work));
    for (const auto& period : k.Periods(assignment)) {
        for (const double value : {period.start, period.finish, period.work}) {
            out.push_back(std::bit_cast<uint64_t>(value));
        }
    }
}

TwinsOutcome EnterTwins(Twins& t, const std::function<void(Twins&)>& change, bool shared) {
    TwinsOutcome out;
    t.k.kernel->BeginTransaction();
    if (shared) {
        t.k.assignments->BeginSharedPlacement();
    }
    CQPAssignment* a = t.Enter(t.resource, t.first, 100, 2 * kThird);
    change(t);
    CQPAssignment* b = t.Enter(t.secondResource, t.second, t.units, t.work);
    if (shared) {
        t.k.assignments->EndSharedPlacement();
    }
    AddPlaced(t.k, a, out.placed);
    AddPlaced(t.k, b, out.placed);
    t.k.kernel->EndTransaction();
    // What the end of the transaction delivers and recalculates must agree too.
    AddPlaced(t.k, a, out.placed);
    AddPlaced(t.k, b, out.placed);
    out.events = t.k.events.ids;
    return out;
}

// While placements are shared, the second assignment takes the first one's periods only where
// it reads the same; any input that differs gives it its own, as a kernel sharing nothing does.
TEST(SharedAssignmentPlacement, AnAlikeAssignmentEndsAsItsOwnRecalculationLeavesIt) {
    const std::vector<std::pair<std::string, std::function<void(Twins&)>>> changes = {
        {"nothing", [](Twins&) {}},
        {"units", [](Twins& t) { t.units = 50; }},
        {"work", [](Twins& t) { t.work = kThird; }},
        {"work by one bit",
         [](Twins& t) { t.work = std::bit_cast<double>(std::bit_cast<uint64_t>(t.work) + 1); }},
        {"another resource", [](Twins& t) { t.secondResource = t.other; }},
        {"resource calendar",
         [](Twins& t) { t.resource->GetCalendarMS()->SetWeekDayDefault(1, false); }},
        {"standard calendar", [](Twins& t) { t.k.Standard()->SetWeekDayWorking(1, false); }},
        {"task start",
         [](Twins& t) { t.k.Place(t.second, kTuesday + Hours(8), kTuesday + Hours(17), kThird); }},
        {"scheduling type",
         [](Twins& t) {
             t.k.Place(t.second, kMonday + Hours(8), kTuesday + Hours(17), 2 * kThird,
                       kQPEditedFinish, kQPEditedDuration);
         }},
        {"link limit", [](Twins& t) { t.limit = kMonday + Hours(10); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Twins shared;
        Twins fresh;
        EXPECT_TRUE(EnterTwins(shared, change, true) == EnterTwins(fresh, change, false));
    }
}
