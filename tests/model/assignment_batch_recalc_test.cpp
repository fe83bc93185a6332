// The assignment manager's recalculation at the end of a batch and the periods a recalculation
// writes into the record it found.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

constexpr double kThird = 1.0 / 3.0;

// The assignments whose periods moved, in the order the moves were posted.
class PeriodMoves : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        if (event.GetEventID() == CQPEventAssignmentUpdateManHourPeriods::kId) {
            moved.push_back(static_cast<const CQPEventAssignment&>(event).GetObject());
        }
        return 0;
    }
    std::vector<CQPAssignment*> moved;
};

// Three work resources with calendars of their own (based on the standard one), and four
// assignments listed as a (r2), b (r1), c (r2), d (r3), each on a one-day task on Monday.
struct CalendarScene {
    CalendarScene() {
        r1 = k.AddResource();
        r2 = k.AddResource();
        r3 = k.AddResource();
        a = k.Assign(r2, Task(), 100);
        b = k.Assign(r1, Task(), 100);
        c = k.Assign(r2, Task(), 100);
        d = k.Assign(r3, Task(), 100);
        k.kernel->GetKernelEventManager()->AddListener(&moves);
    }
    ~CalendarScene() { k.kernel->GetKernelEventManager()->RemoveListener(&moves); }
    CQPTask* Task() { return k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird); }

    ResourceFixture k;
    PeriodMoves moves;
    CQPResource* r1 = nullptr;
    CQPResource* r2 = nullptr;
    CQPResource* r3 = nullptr;
    CQPAssignment* a = nullptr;
    CQPAssignment* b = nullptr;
    CQPAssignment* c = nullptr;
    CQPAssignment* d = nullptr;
};

TEST(AssignmentBatchRecalc, CalendarChangesPlaceEachAffectedAssignmentOnceInListOrder) {
    struct Case {
        std::string name;
        bool r1Off;
        bool r2Off;
        bool standardOff;
        std::vector<char> moved;
        // Recalculations that read what the one before did: a change of the standard calendar
        // reaches the calendars based on it in a later batch of the step, which finds every
        // assignment placed already.
        uint64_t skips;
    };
    const std::vector<Case> cases = {
        {"one resource's calendar", false, true, false, {'a', 'c'}, 0},
        {"two resources' calendars", true, true, false, {'a', 'b', 'c'}, 0},
        {"the standard calendar", false, false, true, {'a', 'b', 'c', 'd'}, 4},
        {"a resource's and the standard calendar", true, false, true, {'a', 'b', 'c', 'd'}, 4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CalendarScene s;
        const auto name = [&s](const CQPAssignment* x) {
            return x == s.a ? 'a' : x == s.b ? 'b' : x == s.c ? 'c' : x == s.d ? 'd' : '?';
        };
        const uint64_t skipped = s.k.assignments->GetSkippedRecalculations();
        s.k.kernel->BeginTransaction();
        if (test.r1Off) {
            s.r1->GetCalendarMS()->SetWeekDayDefault(1, false);
        }
        if (test.r2Off) {
            s.r2->GetCalendarMS()->SetWeekDayDefault(1, false);
        }
        if (test.standardOff) {
            s.k.Standard()->SetWeekDayWorking(1, false);
        }
        s.moves.moved.clear();
        s.k.kernel->EndTransaction();
        std::vector<char> moved;
        for (const CQPAssignment* x : s.moves.moved) {
            moved.push_back(name(x));
        }
        EXPECT_EQ(moved, test.moved);
        // One more recalculation of an assignment in a batch would read what the first did.
        EXPECT_EQ(s.k.assignments->GetSkippedRecalculations() - skipped, test.skips);
        for (const CQPAssignment* x : {s.a, s.b, s.c, s.d}) {
            const bool off =
                std::find(test.moved.begin(), test.moved.end(), name(x)) != test.moved.end();
            ASSERT_FALSE(s.k.Periods(x).empty());
            EXPECT_EQ(s.k.Periods(x).front().start, (off ? kTuesday : kMonday) + Hours(8));
        }
    }
}

std::vector<uint64_t> Bits(ResourceFixture& k, const CQPAssignment* assignment) {
    std::vector<uint64_t> out;
    for (const auto& period : k.Periods(assignment)) {
        for (const double value : {period.start, period.finish, period.work}) {
            out.push_back(std::bit_cast<uint64_t>(value));
        }
    }
    return out;
}

// A recalculation writes its periods over the ones the record held: whether they grow or
// shrink, the record holds exactly what a first placement from the same inputs gives, and undo
// brings back the periods before.
TEST(AssignmentBatchRecalc, NewPeriodsReplaceTheOldOnesExactly) {
    struct Case {
        std::string name;
        double from;  // work before, model days
        double to;    // work after
    };
    const std::vector<Case> cases = {
        {"shrinking", 3 * kThird * 3, kThird},
        {"growing", kThird, 3 * kThird * 3},
        {"shrinking within a day", kThird, kThird * 0.5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ResourceFixture k;
        CQPResource* r = k.AddResource();
        CQPTask* t = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
        CQPAssignment* x = k.Assign(r, t, 100);
        x->SetWork(test.from, 2);
        const std::vector<uint64_t> before = Bits(k, x);

        CQPResource* other = k.AddResource();
        CQPTask* same = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), kThird);
        CQPAssignment* fresh = k.Assign(other, same, 100);
        fresh->SetWork(test.to, 2);
        const std::vector<uint64_t> after = Bits(k, fresh);
        ASSERT_NE(after, before);

        x->SetWork(test.to, 2);
        EXPECT_EQ(Bits(k, x), after);
        k.undo.Undo();
        EXPECT_EQ(Bits(k, x), before);
        k.undo.Redo();
        EXPECT_EQ(Bits(k, x), after);
    }
}

}  // namespace
