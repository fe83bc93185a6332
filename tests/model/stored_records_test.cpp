// The stored form of every model record, byte for byte, and what older forms load: a field
// that a save writes out of place, or forgets, shows here as changed bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/support/project_records_fixture.h"
#include "tests/support/stored_bytes.h"

namespace {

using hmp_test::Bytes;
using hmp_test::StoredBytes;

// Adds an assignment to the project records of the base fixture and holds the helpers for loading.
// Tests set a record's fields through GetCurrentState and compare StoredBytes with bytes spelled
// out by hand. For older forms they call SetLoadedVersion first and then LoadInto, since a record
// picks the layout it reads by the version of the last kernel load.
class StoredRecordsTest : public hmp_test::ProjectRecordsFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone. The wrapper ends
        // this one too, before the objects it was to make are used.
        ASSERT_NO_FATAL_FAILURE(ProjectRecordsFixture::SetUp());
        assignment = GetAssignmentManagerObject(objects)->AddAssignment(resource, first, 0.5);
        ASSERT_NE(assignment, nullptr);
    }

    // Gives -1 for a null object, so expected bytes can also be written for a reference that may
    // be empty.
    static int32_t Id(const CZRObjectT<ql_ClassID>* object) {
        return object ? object->GetObjectID() : -1;
    }

    // Sets the format version the records' loads read, as a kernel load of that version does.
    void SetLoadedVersion(int32_t version) {
        // The smallest kernel stream: a version followed by a zero, with no object records. It
        // sets the loaded version while the fixture's objects stay usable for the record loads
        // that follow.
        std::vector<uint8_t> empty = Bytes().I32(version).I32(0).data;
        CZRArch archive(empty.data(), empty.size(), true);
        ASSERT_TRUE(objects->Serialize(archive));
        ASSERT_EQ(objects->GetLoadedFormatVersion(), version);
    }

    // Loads the bytes into the object's record; true when they were read whole and well.
    static bool LoadInto(CZRObjectT<ql_ClassID>& object, std::vector<uint8_t> bytes) {
        // The vector is passed by value, so the bytes live in this call for as long as the archive
        // reads from them.
        CZRArch archive(bytes.data(), bytes.size(), true);
        object.Serialize(archive);
        // Two checks are needed. Reading past the end makes the archive fail, but a record that
        // stops too early does not; that shows in a read position short of the size.
        return !archive.IsFailed() && archive.Tell() == static_cast<int64_t>(bytes.size());
    }

    CQPAssignment* assignment = nullptr;
};

// Each field a value of its own, so a swap of two shows.
void FillTask(CQPTaskProp& p) {
    // Flags have just two values, so the neighbours hasDeadline and milestone are set to opposite
    // ones; swapping them would change the bytes.
    p.hasDeadline = true;
    p.milestone = false;
    p.baseCost = 1.5;
    p.duration = 2.5;
    p.finish = 45010.25;
    p.start = 45001.75;
    p.complete = 0.25;
    p.cost = 99.5;
    p.deadline = 45020.5;
    p.designDuration = 3.5;
    p.designFinish = 45011.5;
    p.designStart = 45002.5;
    p.earlyStart = 45003.5;
    p.earlyFinish = 45004.5;
    p.lateStart = 45005.5;
    p.lateFinish = 45006.5;
    p.esefSlack = 7.5;
    p.lslfSlack = 8.5;
    p.criticalPath = true;
    p.name = u"Pour slab";
    p.note = u"n";
    // The two edited items also get different values, as they are stored side by side with the
    // same type.
    p.lastEditedItem = kQPEditedFinish;
    p.previouslyEditedItem = kQPEditedStart;
    p.durationUnit = 3;
    p.hyperlink = u"h";
    p.hyperlinkValue = 9;
}

TEST_F(StoredRecordsTest, TaskBytes) {
    FillTask(*first->GetCurrentState());
    // The tree item's id comes first, then the fields in the order of FillTask. The order of dates
    // is not uniform: finish stands before start for the plain and design dates, but start before
    // finish for the early and late ones.
    const Bytes expected = Bytes()
                               .I32(Id(first->GetTreeItem()))
                               .Bool(true)
                               .Bool(false)
                               .F64(1.5)
                               .F64(2.5)
                               .F64(45010.25)
                               .F64(45001.75)
                               .F64(0.25)
                               .F64(99.5)
                               .F64(45020.5)
                               .F64(3.5)
                               .F64(45011.5)
                               .F64(45002.5)
                               .F64(45003.5)
                               .F64(45004.5)
                               .F64(45005.5)
                               .F64(45006.5)
                               .F64(7.5)
                               .F64(8.5)
                               .Bool(true)
                               .Str(u"Pour slab")
                               .Str(u"n")
                               .I32(kQPEditedFinish)
                               .I32(kQPEditedStart)
                               .I32(3)
                               .Str(u"h")
                               .I32(9);
    EXPECT_EQ(StoredBytes(*first), expected.data);
}

TEST_F(StoredRecordsTest, TaskOlderFormsLoadWithoutTheLaterFields) {
    // Version 9 knew no critical-path figures and no hyperlink; version 10 no hyperlink.
    const auto head = [this] {
        // The part shared by both older versions. The ten numbers count up from 1, so a loaded
        // value tells its place in the record: 10 has to arrive in designStart.
        return Bytes()
            .I32(Id(first->GetTreeItem()))
            .Bool(true)
            .Bool(true)
            .F64(1)
            .F64(2)
            .F64(3)
            .F64(4)
            .F64(5)
            .F64(6)
            .F64(7)
            .F64(8)
            .F64(9)
            .F64(10);
    };
    // The closing part shared by both versions: name, note, the two edited items and the duration
    // unit 4. It takes a copy and appends to it, so a version's extra fields can be put between
    // head and tail.
    const auto tail = [](Bytes b) { return b.Str(u"old").Str(u"").I32(1).I32(2).I32(4); };

    SetLoadedVersion(9);
    // Marks fields that version 9 does not store. If the load read or reset them, the 42 would be
    // gone.
    second->GetCurrentState()->esefSlack = 42.0;
    second->GetCurrentState()->hyperlinkValue = 42;
    // Version 9 is head and tail with nothing in between. Were the critical-path fields read here,
    // the name's bytes would be taken for numbers and the load would go wrong.
    ASSERT_TRUE(LoadInto(*second, tail(head()).data));
    const CQPTaskProp* p = second->State();
    EXPECT_EQ(p->name, u"old");
    EXPECT_EQ(p->designStart, 10.0);
    EXPECT_EQ(p->durationUnit, 4);
    EXPECT_EQ(p->esefSlack, 42.0);  // untouched
    EXPECT_EQ(p->hyperlinkValue, 42);

    SetLoadedVersion(10);
    // Version 10 adds six numbers and a flag between the two parts. They go on from 11 to 16, so
    // the first lands in earlyStart and the last in lslfSlack.
    ASSERT_TRUE(LoadInto(
        *second, tail(head().F64(11).F64(12).F64(13).F64(14).F64(15).F64(16).Bool(true)).data));
    p = second->State();
    EXPECT_EQ(p->earlyStart, 11.0);
    EXPECT_EQ(p->lslfSlack, 16.0);
    EXPECT_TRUE(p->criticalPath);
    // Still the mark set before the version 9 load: the same record was loaded twice, and neither
    // form touched this field.
    EXPECT_EQ(p->hyperlinkValue, 42);
}

TEST_F(StoredRecordsTest, LinkBytesAndItsFormWithoutALagUnit) {
    CQPLinkProp* q = link->GetCurrentState();
    q->type = 1;
    q->lag = 0.75;
    q->lagUnit = 5;
    CQPLinkProp p;
    // The type is stored last, after the lag and its unit, whatever the order of the assignments
    // above.
    EXPECT_EQ(StoredBytes(*link),
              Bytes().I32(Id(first)).I32(Id(second)).F64(0.75).I32(5).I32(1).data);

    SetLoadedVersion(2);
    // Set to something other than days, so the 2 expected below can only come from the load. A lag
    // unit missing in the stored form is set to days, unlike the later task fields, which keep
    // their old value.
    link->GetCurrentState()->lagUnit = 5;
    // The ends are swapped against the fixture's link, so the load has to replace both. With no
    // lag unit in this form, the 3 right after the lag is the type.
    ASSERT_TRUE(LoadInto(*link, Bytes().I32(Id(second)).I32(Id(first)).F64(1.25).I32(3).data));
    p = *link->State();
    EXPECT_EQ(p.fromTask.GetObjectID(), Id(second));
    EXPECT_EQ(p.toTask.GetObjectID(), Id(first));
    EXPECT_EQ(p.lag, 1.25);
    EXPECT_EQ(p.type, 3);
    EXPECT_EQ(p.lagUnit, 2);  // days
}

TEST_F(StoredRecordsTest, OutlineBytes) {
    CQPTreeItem* item = first->GetTreeItem();
    CQPTreeItem* other = second->GetTreeItem();
    CQPTreeItemManager* outline = project->GetOutline();
    ASSERT_NE(outline, nullptr);
    CQPTreeItemProp& p = *item->GetCurrentState();
    // The second task's item serves both as master and as linked item, so its id is expected
    // twice.
    p.master = other;
    p.linkedItems.emplace_back(other);
    p.position = 6;
    // Links to other objects are stored as their ids. The linked items are written as a count,
    // here 1, and then the id of the one item; the position closes the record.
    EXPECT_EQ(StoredBytes(*item), Bytes()
                                      .I32(Id(outline))
                                      .I32(Id(p.parent.Get()))
                                      .I32(Id(first))
                                      .I32(Id(other))
                                      .I32(0)
                                      .I32(1)
                                      .I32(Id(other))
                                      .I32(6)
                                      .data);

    // The outline's root is the tree item of the project's own task, and the outline stores just
    // the ids of the project and that root.
    CQPTreeItem* root = project->GetTask()->GetTreeItem();
    EXPECT_EQ(StoredBytes(*outline), Bytes().I32(Id(project)).I32(Id(root)).data);

    // The stored order differs from the order of these assignments: the finish date comes before
    // the start date, then author, company and name.
    CQPProjectProp& q = *project->GetCurrentState();
    q.name = u"P";
    q.author = u"A";
    q.company = u"C";
    q.startDate = 45000.5;
    q.finishDate = 45100.25;
    EXPECT_EQ(
        StoredBytes(*project),
        Bytes().I32(Id(outline)).F64(45100.25).F64(45000.5).Str(u"A").Str(u"C").Str(u"P").data);
}

TEST_F(StoredRecordsTest, ResourceBytesAndItsFormWithoutAHyperlink) {
    CQPResourceProp& p = *resource->GetCurrentState();
    // The calendar reference is the one the fixture gave the resource; its id is needed for the
    // expected bytes here and for the older form below.
    const int32_t calendar = Id(p.calendar.Get());
    p.standardRate = 12.5;
    p.costAccrual = 2;
    p.type = 1;
    p.email = u"e";
    p.name = u"Ada";
    p.note = u"n";
    p.rateUnit = 4;
    p.hyperlink = u"h";
    // The hyperlink stands at the very end, which is what lets the older form be the same record
    // simply broken off after the rate unit.
    EXPECT_EQ(StoredBytes(*resource), Bytes()
                                          .I32(calendar)
                                          .F64(12.5)
                                          .I32(2)
                                          .I32(1)
                                          .Str(u"e")
                                          .Str(u"Ada")
                                          .Str(u"n")
                                          .I32(4)
                                          .Str(u"h")
                                          .data);

    SetLoadedVersion(9);
    // A mark for the field that version 9 lacks; the load must leave it alone.
    resource->GetCurrentState()->hyperlink = u"h";
    // The accrual 1 and the type 2 differ, so reading them in the wrong order would show in the
    // type. LoadInto also requires that the load ends right after the rate unit, with no attempt
    // at a hyperlink.
    ASSERT_TRUE(LoadInto(
        *resource,
        Bytes().I32(calendar).F64(3).I32(1).I32(2).Str(u"x").Str(u"Bo").Str(u"").I32(1).data));
    const CQPResourceProp& r = *resource->State();
    EXPECT_EQ(r.name, u"Bo");
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.rateUnit, 1);
    EXPECT_EQ(r.hyperlink, u"h");  // untouched
}

TEST_F(StoredRecordsTest, AssignmentBytesAndDamagedValues) {
    CQPAssignmentProp& p = *assignment->GetCurrentState();
    p.units = 0.5;
    p.work = 16.0;
    // The map is keyed by a period's start and holds its finish and an amount, so periods are
    // stored in order of their start.
    p.periods = {{45001.0, {45002.0, 8.0}}, {45003.0, {45003.5, 4.0}}};
    // After the two ids, the units and the work comes the number of periods, then three numbers
    // for each: start, finish and amount.
    EXPECT_EQ(StoredBytes(*assignment), Bytes()
                                            .I32(Id(first))
                                            .I32(Id(resource))
                                            .F64(0.5)
                                            .F64(16.0)
                                            .I32(2)
                                            .F64(45001.0)
                                            .F64(45002.0)
                                            .F64(8.0)
                                            .F64(45003.0)
                                            .F64(45003.5)
                                            .F64(4.0)
                                            .data);

    // Numbers that are no numbers become 0; empty, reversed or damaged periods are dropped, and
    // a later period with the same start replaces the earlier.
    SetLoadedVersion(11);
    // The five periods in turn: 1 to 2 is good, 4 to 4 is empty, 5 to NaN is damaged, 6 to 5 is
    // reversed, and 1 to 7 has the start of the first. The load still succeeds, since bad values
    // are dropped or zeroed and do not fail the archive.
    ASSERT_TRUE(LoadInto(*assignment, Bytes()
                                          .I32(Id(first))
                                          .I32(Id(resource))
                                          .F64(NAN)
                                          .F64(INFINITY)
                                          .I32(5)
                                          .F64(1)
                                          .F64(2)
                                          .F64(3)
                                          .F64(4)
                                          .F64(4)
                                          .F64(1)
                                          .F64(5)
                                          .F64(NAN)
                                          .F64(1)
                                          .F64(6)
                                          .F64(5)
                                          .F64(1)
                                          .F64(1)
                                          .F64(7)
                                          .F64(9)
                                          .data));
    const CQPAssignmentProp* a = assignment->State();
    EXPECT_EQ(a->units, 0.0);
    EXPECT_EQ(a->work, 0.0);
    // What is left is the last period alone: start 1 with finish 7 and amount 9 in place of finish
    // 2 and amount 3.
    const CQPAssignmentProp::PeriodMap periods = {{1.0, {7.0, 9.0}}};
    EXPECT_EQ(a->periods, periods);

    // Before version 5 an assignment held its units alone.
    SetLoadedVersion(4);
    // Marks the work, which this form does not hold. The periods need no mark, as one is still
    // there from the load above.
    assignment->GetCurrentState()->work = 3.0;
    ASSERT_TRUE(LoadInto(*assignment, Bytes().I32(Id(first)).I32(Id(resource)).F64(0.75).data));
    a = assignment->State();
    EXPECT_EQ(a->units, 0.75);
    EXPECT_EQ(a->work, 3.0);  // untouched
    // The periods are emptied although the stored form has none, while the work keeps its value:
    // the two missing fields are treated differently.
    EXPECT_TRUE(a->periods.empty());
}

TEST_F(StoredRecordsTest, ManagerBytes) {
    // The task manager lists its tasks; the other managers' lists are rebuilt as their objects
    // load, so they store nothing.
    std::vector<int32_t> tasks;
    // The ids are read from the manager's own list, so the bytes must follow the order of that
    // list.
    for (const auto& task :
         GetTaskManagerObject(objects)->GetCurrentStateAs<CQPTaskManagerProp>()->tasks) {
        tasks.push_back(task.GetObjectID());
    }
    // Stops the test before tasks[0] to tasks[2] are used if the list is shorter.
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(StoredBytes(*GetTaskManagerObject(objects)),
              Bytes().I32(3).I32(tasks[0]).I32(tasks[1]).I32(tasks[2]).data);
    for (ql_ClassID id : {kQPClassProjectManager, kQPClassLinkManager, kQPClassResourceManager,
                          kQPClassAssignmentManager, kQPClassCalendarManagerMS}) {
        SCOPED_TRACE(id);
        // The manager is looked up by class id and cast to the object type that StoredBytes takes.
        auto* manager = dynamic_cast<CZRObjectT<ql_ClassID>*>(objects->GetManagerByClassID(id));
        ASSERT_NE(manager, nullptr);
        // Not even a count of 0 is written, so a manager that began to store its list would show
        // here at once.
        EXPECT_TRUE(StoredBytes(*manager).empty());
    }
}

TEST_F(StoredRecordsTest, CalendarBytes) {
    CQPCalendarMS* standard = GetCalendarManagerMS(objects)->GetCalendarAt(0);
    CQPCalendarMS* calendar = resource->GetCalendarMS();
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(calendar, nullptr);
    // The base calendar is set to the standard one below; were both the same object, the calendar
    // would be its own base.
    ASSERT_NE(calendar, standard);
    CQPCalendarMSProp& p = *calendar->GetCurrentState();
    p.data.name = u"Night";
    // Resets the whole week to default days, so the expected bytes do not depend on the hours the
    // fixture's calendar came with.
    for (SQPCalendarDay& day : p.data.weekDays) {
        day = SQPCalendarDay{};
    }
    // The one day that differs from the default in both flags and has two intervals, so the order
    // of flags, count and intervals can be told from the bytes.
    p.data.weekDays[1] = {false, true, {{0.25, 0.5}, {0.75, 1.0}}};
    // Excepted days are keyed by day number. One has no intervals and the other has one, which
    // covers both lengths of the list.
    p.data.exceptedDays = {{45000, {false, false, {}}}, {45001, {true, true, {{0.0, 0.5}}}}};
    // SetBaseCalendar takes an object pointer of this type, so the plain pointer is first assigned
    // to one.
    CZRObjectPtrT<CQPCalendarMS, ql_ClassID> base;
    base = standard;
    p.SetBaseCalendar(base);

    Bytes expected;
    // The 7 is the count of week days written ahead of them.
    expected.Str(u"Night").I32(7);
    for (int day = 0; day < 7; ++day) {
        if (day == 1) {
            expected.Bool(false).Bool(true).I32(2).F64(0.25).F64(0.5).F64(0.75).F64(1.0);
        } else {
            // A default day is stored as true, false and no intervals, so the six days that were
            // only reset all look like this.
            expected.Bool(true).Bool(false).I32(0);
        }
    }
    // The count of excepted days, then for each its day number followed by the same form as a week
    // day: two flags, the number of intervals and their bounds.
    expected.I32(2).I32(45000).Bool(false).Bool(false).I32(0);
    expected.I32(45001).Bool(true).Bool(true).I32(1).F64(0.0).F64(0.5);
    // The base calendar's id comes last, after all the calendar's own data.
    expected.I32(Id(standard));
    EXPECT_EQ(StoredBytes(*calendar), expected.data);
}

}  // namespace
