/*
 * Runs resources against a live kernel: default names, events, undo, calendar ownership, copy and
 * paste, stored versions and over-allocation. Tests change a resource through its setters or the
 * managers and read the effect back through getters, recorded event ids or the undo manager. The
 * paste tests carry bytes from SaveObjects into LoadObjects, while the persistence test joins a
 * hand-made stream head to one serialized resource. The load tests share a fixture whose resource
 * works 24 hours on all seven days, so one working day is one calendar day. Tests that count
 * events or undo steps first clear what their own setup recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

// Gathers the names in iterator order, so one comparison checks the number and the order of the
// resources along with their names.
std::vector<std::u16string> Names(ResourceFixture& k) {
    std::vector<std::u16string> names;
    for (auto it = k.resources->CreateIterator(); !it.IsDone(); it.Next()) {
        names.push_back(it.GetCurrent()->GetName());
    }
    return names;
}

TEST(Resources, DefaultNamesCountOnAndEachHasACalendarNamedAfterIt) {
    ResourceFixture k;
    CQPResource* r1 = k.AddResource();
    CQPResource* r2 = k.AddResource(kQPResourceMaterial);
    CQPResource* r3 = k.AddResource();
    // Material and work resources draw on the same counter: the material one in the middle takes
    // number 2.
    EXPECT_EQ(Names(k), (std::vector<std::u16string>{u"Resource1", u"Resource2", u"Resource3"}));
    for (CQPResource* r : {r1, r2, r3}) {
        ASSERT_NE(r->GetCalendarMS(), nullptr);
        // The calendar is the resource's own, with the standard calendar as its base, not the
        // standard calendar itself.
        EXPECT_NE(r->GetCalendarMS(), k.Standard());
        EXPECT_EQ(r->GetCalendarMS()->GetName(), r->GetName());
        EXPECT_EQ(r->GetCalendarMS()->GetBaseCalendar(), k.Standard());
    }
    EXPECT_EQ(r2->GetType(), kQPResourceMaterial);
    EXPECT_EQ(r1->GetRateUnit(), 2);
    EXPECT_EQ(r1->GetCostAccrual(), 1);
    EXPECT_EQ(r3->GetIndex(), 2);

    // After this two resources are left, so a number taken from the count would give Resource3,
    // which r3 already has. The expected Resource4 shows that numbering goes on past a deletion.
    k.resources->DeleteResource(r2);
    // The pointer is still read after the deletion; a resource that has left the list answers -1
    // instead of its old index 1.
    EXPECT_EQ(r2->GetIndex(), -1);
    EXPECT_EQ(k.AddResource()->GetName(), u"Resource4");
    // Without a calendar asked for, none is made.
    auto* bare = dynamic_cast<CQPResource*>(k.resources->CreateResource(kQPResourceWork, false));
    EXPECT_EQ(bare->GetCalendarMS(), nullptr);
}

TEST(Resources, RenamingRenamesTheCalendarInOneUndoStep) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    // Drops the steps recorded while the resource was added, so the one Undo below can take back
    // nothing but the renaming.
    k.undo.ClearUndo();
    r->SetName(u"Ada");
    EXPECT_EQ(r->GetCalendarMS()->GetName(), u"Ada");
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_EQ(r->GetName(), u"Resource1");
    EXPECT_EQ(r->GetCalendarMS()->GetName(), u"Resource1");
    // Nothing is left to undo after a single step. Had the calendar's renaming been recorded as a
    // step of its own, one would remain here.
    EXPECT_FALSE(k.undo.CanUndo());
}

TEST(Resources, SettersPostTheirEventOnlyOnAChange) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so the same setter
        // with the same value can be run twice per case.
        void (*set)(CQPResource*);
        CZREventEnum event;
    };
    const Case cases[] = {
        {"note", [](CQPResource* r) { r->SetNote(u"n"); }, CQPEventResourceUpdate::kId},
        {"hyperlink", [](CQPResource* r) { r->SetHyperlink(u"h"); }, CQPEventResourceUpdate::kId},
        {"e-mail", [](CQPResource* r) { r->SetEmail(u"a@b"); }, CQPEventResourceUpdate::kId},
        {"rate", [](CQPResource* r) { r->SetStandardRate(12.5); },
         CQPEventResourceUpdateStdCost::kId},
        {"rate unit", [](CQPResource* r) { r->SetRateUnit(1); },
         CQPEventResourceUpdateStdCost::kId},
        {"accrual", [](CQPResource* r) { r->SetCostAccrual(3); },
         CQPEventResourceUpdateCostAccrual::kId},
        {"type", [](CQPResource* r) { r->SetType(kQPResourceMaterial); },
         CQPEventResourceUpdateType::kId},
    };
    // A new fixture per case keeps the defaults in place, so the first call really is a change:
    // the rate unit starts at 2 and is set to 1, the accrual starts at 1 and is set to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceFixture k;
        CQPResource* r = k.AddResource();
        k.events.ids.clear();
        c.set(r);
        // Comparing the whole list demands exactly one event; a second one posted along with it
        // would fail as well.
        EXPECT_EQ(k.events.ids, std::vector<CZREventEnum>{c.event});
        k.events.ids.clear();
        // The value is now equal to the stored one, so the same call must stay silent.
        c.set(r);
        EXPECT_TRUE(k.events.ids.empty());
    }
    // The second half checks the stored values themselves, which the event cases above do not
    // read.
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    r->SetNote(u"note");
    r->SetHyperlink(u"http://x");
    r->SetEmail(u"x@y");
    r->SetStandardRate(3.5);
    EXPECT_EQ(r->GetNote(), u"note");
    EXPECT_EQ(r->GetHyperlink(), u"http://x");
    EXPECT_EQ(r->GetEmail(), u"x@y");
    EXPECT_EQ(r->GetStandardRate(), 3.5);
    // A rate that is no number is refused.
    r->SetStandardRate(std::nan(""));
    // NaN is unequal to every number, so this comparison would fail if it had been stored; the old
    // rate stays.
    EXPECT_EQ(r->GetStandardRate(), 3.5);
}

TEST(Resources, SetCalendarTakesOnlyModelCalendarsAndNamesThem) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPCalendarMS* own = r->GetCalendarMS();
    // The result tells whether the calendar was taken: 0 for the refused null, which leaves the
    // old calendar in place, and 1 for the model calendar below.
    EXPECT_EQ(r->SetCalendar(nullptr), 0);
    EXPECT_EQ(r->GetCalendarMS(), own);
    auto* other = dynamic_cast<CQPCalendarMS*>(k.calendars->CreateCalendar());
    EXPECT_EQ(r->SetCalendar(other), 1);
    EXPECT_EQ(r->GetCalendar(), other);
    // Assigning a calendar also renames it after the resource, so a calendar handed over here does
    // not keep its earlier name.
    EXPECT_EQ(other->GetName(), r->GetName());
    // Unlike SetCalendar, SetCalendarMS accepts null and leaves the resource without a calendar.
    r->SetCalendarMS(nullptr);
    EXPECT_EQ(r->GetCalendar(), nullptr);
}

TEST(Resources, DeletingDeletesItsCalendarButNeverTheStandardOne) {
    ResourceFixture k;
    CQPResource* r = k.AddResource();
    CQPCalendarMS* own = r->GetCalendarMS();
    // From here on the deletion is the one recorded step, so a single Undo has to bring back both
    // the resource and its calendar.
    k.undo.ClearUndo();
    k.resources->DeleteResource(r);
    EXPECT_TRUE(r->IsDeleted());
    EXPECT_TRUE(own->IsDeleted());
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_FALSE(r->IsDeleted());
    EXPECT_FALSE(own->IsDeleted());
    EXPECT_EQ(r->GetIndex(), 0);
    // The same calendar object is attached again, not a new one made in its place; the index is
    // back at 0 too.
    EXPECT_EQ(r->GetCalendarMS(), own);

    // Second deletion of the same resource, now pointing at the shared standard calendar, which
    // has to outlive it.
    r->SetCalendarMS(k.Standard());
    k.resources->DeleteResource(r);
    EXPECT_FALSE(k.Standard()->IsDeleted());
}

// Copying a resource that works on the document's standard calendar, and pasting it into another
// document, leaves that document's standard calendar alone; the pasted resource gets its own.
TEST(Resources, PastingAResourceOnTheStandardCalendarKeepsTheTargetsStandardCalendar) {
    ResourceFixture source;
    CQPResource* r = source.AddResource();
    r->SetName(u"Ada");
    r->SetCalendarMS(source.Standard());
    // Marks the source's standard calendar with a day off. If pasting carried it over, day 3 would
    // stop being a working day in the target.
    source.Standard()->SetWeekDayWorking(3, false);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    ASSERT_TRUE(source.Objects().SaveObjects(writer, {r->GetObjectID()}));
    // Tell is the write position and so the length of the saved data; the bytes are copied from
    // the start of the buffer up to there.
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    ResourceFixture target;
    // A name that differs from the source's, so that an overwritten standard calendar shows in the
    // name as well as in the week days.
    target.Standard()->SetName(u"Target");
    CZRArch reader(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(target.Objects().LoadObjects(reader, {}, translation));
    EXPECT_EQ(target.Standard()->GetName(), u"Target");
    EXPECT_TRUE(target.Standard()->IsWeekDayWorking(3));
    ASSERT_EQ(target.resources->GetResourceCount(), 1);
    CQPResource* pasted = target.resources->GetResourceAt(0);
    EXPECT_EQ(pasted->GetName(), u"Ada");
    ASSERT_NE(pasted->GetCalendarMS(), nullptr);
    EXPECT_NE(pasted->GetCalendarMS(), target.Standard());
    EXPECT_EQ(pasted->GetCalendarMS()->GetName(), u"Ada");
    // The new calendar is based on the target's standard calendar, so the pasted resource has no
    // tie to the source document's calendar.
    EXPECT_EQ(pasted->GetCalendarMS()->GetBaseCalendar(), target.Standard());
}

TEST(Resources, CopyingAResourceWithItsOwnCalendarCopiesTheCalendar) {
    ResourceFixture source;
    CQPResource* r = source.AddResource();
    r->GetCalendarMS()->SetWeekDayDefault(1, false);  // Monday off
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    // Only the resource's id is passed in. That the Monday off arrives in the target shows that
    // saving follows the resource to its own calendar.
    ASSERT_TRUE(source.Objects().SaveObjects(writer, {r->GetObjectID()}));
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    ResourceFixture target;
    target.events.ids.clear();
    CZRArch reader(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(target.Objects().LoadObjects(reader, {}, translation));
    ASSERT_EQ(target.resources->GetResourceCount(), 1);
    CQPCalendarMS* calendar = target.resources->GetResourceAt(0)->GetCalendarMS();
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->IsWeekDayWorking(1));
    // Exactly one add event for the pasted resource, although a calendar was loaded along with it.
    EXPECT_EQ(target.events.Count(CQPEventResourceAdd::kId), 1);
}

// A pasted task's resource that equals one of the document's (name, hyperlink, e-mail, rate,
// type, accrual and rate unit) is that one afterwards, and the pasted copy leaves no resource,
// calendar or add event behind; an unequal one stays, with a calendar of its own.
TEST(Resources, APastedTasksEqualResourceIsTheOneHereAndTheCopyLeavesNothingBehind) {
    ResourceFixture k;
    CQPResource* ada = k.AddResource();
    ada->SetName(u"Ada");
    CQPResource* bob = k.AddResource();
    bob->SetName(u"Bob");
    CQPTask* task = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), 1.0);
    k.Assign(ada, task, 100.0);
    k.Assign(bob, task, 100.0);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    // The task is saved by the id of its tree item; its assignments and their resources come
    // along, as the checks after the load show.
    ASSERT_TRUE(k.Objects().SaveObjects(writer, {task->GetTreeItem()->GetObjectID()}));
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    // Changed after the bytes were written, so the stored Bob has the old rate and no longer
    // equals this one, while Ada still matches in every compared field.
    bob->SetStandardRate(99.0);
    // Taken before the load, as the check at the end is on the difference: one calendar more, not
    // a fixed total.
    const int32_t calendars = k.calendars->GetCalendarCount();
    k.events.ids.clear();

    CZRArch reader(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(k.Objects().LoadObjects(reader, {{0, k.Root()->GetTreeItem()->GetObjectID()}},
                                        translation));

    // The translation map leads from an id in the saved bytes to the id of the object made for it.
    // Looking up the original task's id therefore finds the pasted task, not the original.
    auto* pasted =
        dynamic_cast<CQPTask*>(k.Objects().FindObjectById(translation[task->GetObjectID()], false));
    ASSERT_NE(pasted, nullptr);
    std::vector<CQPResource*> assigned;
    for (auto it = k.assignments->CreateIteratorByTask(pasted); !it.IsDone(); it.Next()) {
        assigned.push_back(dynamic_cast<CQPResource*>(it.GetCurrent()->GetResource()));
    }
    ASSERT_EQ(assigned.size(), 2u);
    // Compares pointers, not names: the pasted task must be assigned to this very Ada, and must
    // not be assigned to the changed Bob.
    EXPECT_EQ(std::count(assigned.begin(), assigned.end(), ada), 1);
    EXPECT_EQ(std::count(assigned.begin(), assigned.end(), bob), 0);
    // Ada and Bob plus the stored Bob make 3; the stored Ada was merged into the existing one. The
    // newcomer stands last, at index 2.
    ASSERT_EQ(k.resources->GetResourceCount(), 3);
    CQPResource* copy = k.resources->GetResourceAt(2);
    EXPECT_EQ(std::count(assigned.begin(), assigned.end(), copy), 1);
    EXPECT_EQ(copy->GetName(), u"Bob");
    ASSERT_NE(copy->GetCalendarMS(), nullptr);
    EXPECT_NE(copy->GetCalendarMS(), bob->GetCalendarMS());
    // One calendar more, for the copied Bob. A calendar left over from Ada's copy would make it
    // two.
    EXPECT_EQ(k.calendars->GetCalendarCount(), calendars + 1);
    EXPECT_EQ(k.events.Count(CQPEventResourceAdd::kId), 1);
}

TEST(ResourcePersistence, RoundTripKeepsEveryFieldAndVersionNineHasNoHyperlink) {
    ResourceFixture k;
    CQPResource* r = k.AddResource(kQPResourceMaterial);
    r->SetName(u"Sand");
    r->SetNote(u"dry");
    r->SetHyperlink(u"http://sand");
    r->SetEmail(u"s@x");
    r->SetStandardRate(2.25);
    r->SetRateUnit(1);
    r->SetCostAccrual(2);
    // Written without its calendar, which a whole document would carry along.
    r->SetCalendarMS(nullptr);

    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    // Writes the bare record, without the version and class id that a kernel load reads ahead of
    // it; these are put in front by hand below.
    r->Serialize(writer);
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    KernelStream v11(11, 1);
    v11.Int(kQPClassResource).Int(500);
    std::vector<uint8_t> stream = v11.Bytes();
    // The record follows directly on the stream head, as the kernel reads the class id first and
    // then hands the rest to the object.
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    ResourceFixture loaded;
    CZRArch stream_reader(stream.data(), stream.size(), true);
    ASSERT_TRUE(loaded.Objects().Serialize(stream_reader));
    ASSERT_EQ(loaded.resources->GetResourceCount(), 1);
    CQPResource* copy = loaded.resources->GetResourceAt(0);
    EXPECT_EQ(copy->GetName(), u"Sand");
    EXPECT_EQ(copy->GetNote(), u"dry");
    EXPECT_EQ(copy->GetHyperlink(), u"http://sand");
    EXPECT_EQ(copy->GetEmail(), u"s@x");
    EXPECT_EQ(copy->GetStandardRate(), 2.25);
    EXPECT_EQ(copy->GetRateUnit(), 1);
    EXPECT_EQ(copy->GetCostAccrual(), 2);
    EXPECT_EQ(copy->GetType(), kQPResourceMaterial);
    // It gets a calendar of its own after the load.
    ASSERT_NE(copy->GetCalendarMS(), nullptr);
    EXPECT_EQ(copy->GetCalendarMS()->GetName(), u"Sand");

    // Version 9: the same fields up to the rate unit, no hyperlink.
    KernelStream v9(9, 1);
    v9.Int(kQPClassResource).Int(500);
    std::vector<uint8_t> old = v9.Bytes();
    // A string is stored as a 4-byte length and 2 bytes per UTF-16 unit. The 11 units of the link
    // give 4 + 22 = 26 bytes.
    const size_t hyperlink_bytes = 4 + 2 * std::u16string(u"http://sand").size();
    // Cutting those bytes off the end gives the version 9 form because the hyperlink is the last
    // field of the record. A field added after it would make this cut remove the wrong bytes.
    old.insert(old.end(), bytes.begin(),
               bytes.end() - static_cast<std::ptrdiff_t>(hyperlink_bytes));
    ResourceFixture nine;
    CZRArch reader(old.data(), old.size(), true);
    ASSERT_TRUE(nine.Objects().Serialize(reader));
    ASSERT_EQ(nine.resources->GetResourceCount(), 1);
    EXPECT_EQ(nine.resources->GetResourceAt(0)->GetName(), u"Sand");
    EXPECT_EQ(nine.resources->GetResourceAt(0)->GetHyperlink(), u"");
    // The rate unit is the last field before the cut, so its value shows that the cut fell exactly
    // on the field boundary.
    EXPECT_EQ(nine.resources->GetResourceAt(0)->GetRateUnit(), 1);
}

// Over-allocation: a resource working around the clock, so periods of neighbouring days meet.
class Overallocation : public ::testing::Test {
protected:
    // Day intervals are fractions of a day, so 0.0 to 1.0 runs from midnight to midnight. The
    // existing intervals are cleared first, so that this one alone makes up the day.
    void SetUp() override {
        r = k.AddResource();
        CQPCalendarMS* calendar = r->GetCalendarMS();
        for (int32_t day = 0; day < 7; ++day) {
            calendar->SetWeekDayWorking(day, true);
            calendar->ClearWeekDayIntervals(day);
            calendar->AddWeekDayInterval(day, 0.0, 1.0);
        }
        k.Place(k.Root(), kMonday, kMonday + 7, 7);
    }
    // A task of days working days from the start of day first.
    CQPTask* Task(double first, double days) { return k.AddTask(first, first + days, days); }

    ResourceFixture k;
    CQPResource* r = nullptr;
};

TEST_F(Overallocation, TwoFullTimeAssignmentsAtOnceOverloadHalfTimeOnesDoNot) {
    // Both tasks fill Monday, so the full-time assignments add up to a load of 2, above the 1 that
    // one resource can carry.
    CQPAssignment* a = k.Assign(r, Task(kMonday, 1), 100);
    CQPAssignment* b = k.Assign(r, Task(kMonday, 1), 100);
    ASSERT_EQ(k.Periods(a).size(), 1u);
    EXPECT_TRUE(r->IsOverallocated(kMonday, kMonday + 7));
    // Outside the shared day nothing overlaps.
    EXPECT_FALSE(r->IsOverallocated(kTuesday, kMonday + 7));

    // Half time keeps the work and takes twice as long.
    a->SetUnits(50);
    b->SetUnits(50);
    // Two days at half units are 2 * 0.5 = 1 day of work, the same as before the change.
    EXPECT_NEAR(a->GetWork(2), 1.0, 1e-9);
    EXPECT_EQ(k.Periods(a).size(), 2u);
    EXPECT_FALSE(r->IsOverallocated(kMonday, kMonday + 7));
    std::vector<SQPOverallocationPeriod> periods;
    // The result says whether there is an overload, while the list is filled either way, also with
    // stretches that are within limits.
    EXPECT_FALSE(r->GetOverallocations(periods));
    // Monday and Tuesday each carry 0.5 + 0.5 = 1.0 from both tasks, and the idle rest of the week
    // follows with load 0. A load of exactly 1 does not count as an overload.
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_NEAR(periods[0].load, 1.0, 1e-9);
    EXPECT_EQ(periods[0].entries.size(), 2u);
    EXPECT_DOUBLE_EQ(periods[0].start, kMonday);
    EXPECT_DOUBLE_EQ(periods[0].finish, kTuesday);
    EXPECT_NEAR(periods[1].load, 1.0, 1e-9);
    EXPECT_NEAR(periods[2].load, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(periods[2].start, kWednesday);
    EXPECT_DOUBLE_EQ(periods[2].finish, kMonday + 7);
}

TEST_F(Overallocation, PeriodsThatMeetEndToStartDoNotAddUp) {
    CQPTask* first = Task(kMonday, 1);
    CQPTask* second = Task(kTuesday, 1);
    CQPTask* long_one = Task(kWednesday, 2);
    k.Assign(r, first, 100);
    k.Assign(r, second, 100);
    CQPAssignment* spread = k.Assign(r, long_one, 100);
    // Two days around the clock: two periods, the second starting where the first ends.
    const auto periods = k.Periods(spread);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_DOUBLE_EQ(periods[0].finish, periods[1].start);

    // If touching ends counted as overlap, the load at Tuesday's midnight would be 1 + 1 = 2 and
    // this would be true.
    EXPECT_FALSE(r->IsOverallocated(kMonday, kMonday + 7));
    std::vector<SQPOverallocationPeriod> found;
    EXPECT_FALSE(r->GetOverallocations(found));
    // Load 1 from Monday, unchanged at each meeting point, then 0 from Friday.
    ASSERT_EQ(found.size(), 5u);
    // Leaves out the last stretch, the idle one after Thursday. Requiring one entry here also
    // makes it valid to read the first entry of stretches 1 and 3 below.
    for (size_t i = 0; i + 1 < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(found[i].load, 1.0, 1e-9);
        ASSERT_EQ(found[i].entries.size(), 1u);
    }
    // Entries are keyed by the task's interface pointer, hence the cast before comparing.
    EXPECT_EQ(found[1].entries.begin()->first, static_cast<IQPTask*>(second));
    // The long task stays running across the midnight between its own periods.
    EXPECT_EQ(found[3].entries.begin()->first, static_cast<IQPTask*>(long_one));
    EXPECT_NEAR(found[4].load, 0.0, 1e-9);
    EXPECT_TRUE(found[4].entries.empty());
}

TEST_F(Overallocation, MaterialResourcesAndPhasesAreNeverOverallocated) {
    CQPResource* sand = k.AddResource(kQPResourceMaterial);
    CQPTask* t = Task(kMonday, 1);
    // Two assignments of 500 units on the same day would far overload a working resource; for a
    // material it is just quantity.
    k.Assign(sand, t, 500);
    k.Assign(sand, Task(kMonday, 1), 500);
    EXPECT_FALSE(sand->IsOverallocated(kMonday, kMonday + 7));
    // Starts with three elements, so the empty list afterwards proves that the call clears what
    // the caller passed in.
    std::vector<SQPOverallocationPeriod> periods(3);
    EXPECT_FALSE(sand->GetOverallocations(periods));
    EXPECT_TRUE(periods.empty());
    // A resource without assignments carries no load at all.
    EXPECT_FALSE(r->IsOverallocated(kMonday, kMonday + 7));
}

}  // namespace
