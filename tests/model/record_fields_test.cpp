// Undo records field by field: for each record family, every field changed alone makes one undo
// step and that step puts the field back. A field that comparison or copy misses fails here.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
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
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/support/field_undo.h"
#include "tests/support/project_records_fixture.h"

namespace {

using hmp_test::FieldChange;

// Builds one FieldChange for a reference field: its name is the field's own spelling, its change
// stores the object, and its comparison looks at object IDs instead of the references themselves.
// The capture evaluates the argument once, when the list is built, and keeps only the pointer. A
// null must therefore be passed with its pointer type, or o would become a std::nullptr_t.
#define REF_FIELD(P, field, object)                                                   \
    FieldChange<P> {                                                                  \
#field, [o = object](P& p) { p.field = o; },                                        \
            [](const P& a, const P& b) {                                                \
                return a.field.GetObjectID() == b.field.GetObjectID();                  \
            } \
    }

// Reduces a list of references to their IDs in list order, so two lists match only if length,
// order and repeats all agree. An empty list gives an empty vector.
template <class Refs>
std::vector<int32_t> Ids(const Refs& refs) {
    std::vector<int32_t> ids;
    for (const auto& ref : refs) {
        ids.push_back(ref.GetObjectID());
    }
    return ids;
}

// Each test names a record type P and one change per field; the fixture passes them to the shared
// checker together with the object's two record accessors.
class RecordFieldsTest : public hmp_test::ProjectRecordsFixture {
protected:
    void SetUp() override {
        // Stops here if the base set-up failed, so that the rest of the set-up does not run on
        // half-built members.
        ASSERT_NO_FATAL_FAILURE(ProjectRecordsFixture::SetUp());
        undo.ClearAll();
    }

    // Callers spell out both Object and P, because a braced list of changes gives the compiler
    // nothing to deduce P from. A null object ends only this function; the calling test carries
    // on.
    template <class Object, class P>
    void ExpectEachFieldUndoesAlone(Object* object, const std::vector<FieldChange<P>>& changes) {
        ASSERT_NE(object, nullptr);
        // The accessors go in as functions, so the record is looked up at each call and not fixed
        // to the one that was current when the check began.
        hmp_test::ExpectEachFieldUndoesAlone<P>(
            *kernel, undo, [object] { return object->template ReadStateAs<P>(); },
            [object] { return object->template GetCurrentStateAs<P>(); }, changes);
    }
};

// Each value has to differ from what the task holds at the start, since writing an equal value is
// no change and makes no undo step. For the doubles that compare with a tolerance, the difference
// must also exceed it, which is why the values are well apart from ordinary defaults.
TEST_F(RecordFieldsTest, TaskFields) {
    using P = CQPTaskProp;
    ExpectEachFieldUndoesAlone<CQPTask, P>(first,
                                           {
                                               FIELD(P, name, u"renamed"),
                                               FIELD(P, note, u"a note"),
                                               FIELD(P, hyperlink, u"https://example.org"),
                                               FIELD(P, hyperlinkValue, 7),
                                               FIELD(P, start, 45001.5),
                                               FIELD(P, finish, 45010.5),
                                               FIELD(P, duration, 3.25),
                                               FIELD(P, durationUnit, 3),
                                               FIELD(P, lastEditedItem, kQPEditedFinish),
                                               FIELD(P, previouslyEditedItem, kQPEditedStart),
                                               FIELD(P, designStart, 45002.5),
                                               FIELD(P, designFinish, 45011.5),
                                               FIELD(P, designDuration, 4.5),
                                               FIELD(P, complete, 0.5),
                                               FIELD(P, baseCost, 12.5),
                                               FIELD(P, cost, 99.0),
                                               FIELD(P, milestone, true),
                                               FIELD(P, hasDeadline, true),
                                               FIELD(P, deadline, 45020.0),
                                               FIELD(P, earlyStart, 45003.0),
                                               FIELD(P, earlyFinish, 45004.0),
                                               FIELD(P, lateStart, 45005.0),
                                               FIELD(P, lateFinish, 45006.0),
                                               FIELD(P, esefSlack, 2.0),
                                               FIELD(P, lslfSlack, 3.0),
                                               FIELD(P, criticalPath, true),
                                           });
}

// Pins down how finely the record comparison sees doubles: the same 1e-7 is ignored on a design
// date but counts on a cost. With N steps at the start, the count is still N after the first
// transaction and N + 1 after the second.
TEST_F(RecordFieldsTest, TaskDoublesWithinTheToleranceAreNoChange) {
    const int32_t steps = undo.GetUndoCount();
    kernel->BeginTransaction();
    // Written straight into the record, so that only the comparison at the end of the transaction
    // decides. Doubles near a date such as 45000 lie about 7e-12 apart, so adding 1e-7 really
    // alters the stored value and only a tolerance can call it equal.
    first->GetCurrentState()->designStart += 1e-7;
    kernel->EndTransaction();
    EXPECT_EQ(undo.GetUndoCount(), steps);
    // The costs compare exactly.
    kernel->BeginTransaction();
    first->GetCurrentState()->cost += 1e-7;
    kernel->EndTransaction();
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
}

TEST_F(RecordFieldsTest, ResourceFields) {
    using P = CQPResourceProp;
    // The calendar change below sets the reference to null, so it is a change only if the resource
    // has a calendar to begin with.
    CQPCalendarMS* calendar = resource->State()->calendar.Get();
    ASSERT_NE(calendar, nullptr);
    ExpectEachFieldUndoesAlone<CQPResource, P>(
        resource, {
                      FIELD(P, name, u"Ada"),
                      FIELD(P, note, u"note"),
                      FIELD(P, hyperlink, u"link"),
                      FIELD(P, email, u"ada@example.org"),
                      FIELD(P, standardRate, 42.0),
                      FIELD(P, rateUnit, 1),
                      FIELD(P, type, kQPResourceMaterial),
                      FIELD(P, costAccrual, 3),
                      REF_FIELD(P, calendar, static_cast<CQPCalendarMS*>(nullptr)),
                  });
}

TEST_F(RecordFieldsTest, LinkFields) {
    using P = CQPLinkProp;
    // A newly made task cannot be at either end of the existing link yet, so pointing fromTask or
    // toTask at it is sure to be a change.
    CQPTask* third = dynamic_cast<CQPTask*>(project->GetTask()->AddChildTask(-1));
    // Drops the history left by adding the task, so that the check starts from the finished
    // set-up.
    undo.ClearAll();
    ExpectEachFieldUndoesAlone<CQPLink, P>(link, {
                                                     REF_FIELD(P, fromTask, third),
                                                     REF_FIELD(P, toTask, third),
                                                     FIELD(P, type, 0),
                                                     FIELD(P, lag, 1.5),
                                                     FIELD(P, lagUnit, 3),
                                                 });
}

TEST_F(RecordFieldsTest, ProjectFields) {
    using P = CQPProjectProp;
    ExpectEachFieldUndoesAlone<CQPProject, P>(project, {
                                                           FIELD(P, name, u"Plan"),
                                                           FIELD(P, author, u"Ada"),
                                                           FIELD(P, company, u"Halvermoore"),
                                                           FIELD(P, startDate, 45100.0),
                                                           FIELD(P, finishDate, 45200.0),
                                                       });
}

TEST_F(RecordFieldsTest, TreeItemFields) {
    using P = CQPTreeItemProp;
    CQPTreeItem* item = first->GetTreeItem();
    CQPTreeItem* other = second->GetTreeItem();
    ASSERT_NE(item, nullptr);
    // Takes a pointer to a list member and returns the comparison for it, so children and
    // linkedItems share one rule: the same IDs in the same order.
    const auto sameList = [](auto member) {
        return [member](const P& a, const P& b) { return Ids(a.*member) == Ids(b.*member); };
    };
    // Each change writes to this item's record alone. Setting parent or adding a child does not
    // touch the other item, so the tree is briefly one-sided until the undo; what is tested is the
    // record, not the tree operations.
    ExpectEachFieldUndoesAlone<CQPTreeItem, P>(
        item,
        {
            REF_FIELD(P, object, second),
            REF_FIELD(P, parent, other),
            {"children", [other](P& p) { p.children.emplace_back(other); }, sameList(&P::children)},
            {"linkedItems", [other](P& p) { p.linkedItems.emplace_back(other); },
             sameList(&P::linkedItems)},
            REF_FIELD(P, master, other),
            FIELD(P, position, 42),
        });
}

TEST_F(RecordFieldsTest, AssignmentFields) {
    using P = CQPAssignmentProp;
    // Made with the first task and 1.0 units, so that the second task, a null resource and 0.25
    // units below all differ from it.
    CQPAssignment* assignment =
        GetAssignmentManagerObject(objects)->AddAssignment(resource, first, 1.0);
    ASSERT_NE(assignment, nullptr);
    undo.ClearAll();
    // The period map is wrapped in parentheses because the preprocessor would otherwise split its
    // braces at the commas and pass FIELD too many arguments.
    ExpectEachFieldUndoesAlone<CQPAssignment, P>(
        assignment, {
                        REF_FIELD(P, task, second),
                        REF_FIELD(P, resource, static_cast<CQPResource*>(nullptr)),
                        FIELD(P, units, 0.25),
                        FIELD(P, work, 12.0),
                        FIELD(P, periods, (P::PeriodMap{{45001.0, {45002.0, 8.0}}})),
                    });
}

TEST_F(RecordFieldsTest, CalendarFields) {
    using P = CQPCalendarMSProp;
    CQPCalendarMS* calendar = resource->GetCalendarMS();
    CQPCalendarMS* standard = GetCalendarManagerMS(objects)->GetCalendarAt(0);
    ASSERT_NE(calendar, nullptr);
    // The resource must have a calendar of its own; otherwise the edits would land on the calendar
    // at index 0, which also serves below as the base to switch to.
    ASSERT_NE(calendar, standard);
    // Name, week days and excepted days sit together in data, so their three changes share this
    // whole-value comparison. Their check is only as fine as IsEqual.
    const auto sameData = [](const P& a, const P& b) { return a.data.IsEqual(b.data); };
    // The week day is flipped instead of set, so it is a change whatever day 3 held before.
    // Indexing exceptedDays with 45000 adds the entry if it is absent.
    ExpectEachFieldUndoesAlone<CQPCalendarMS, P>(
        calendar, {
                      {"name", [](P& p) { p.data.name = u"Night"; }, sameData},
                      {"weekDays", [](P& p) { p.data.weekDays[3].isWorking ^= true; }, sameData},
                      {"exceptedDays", [](P& p) { p.data.exceptedDays[45000] = {}; }, sameData},
                      {"baseCalendar",
                       [standard](P& p) {
                           // Switches between null and the standard calendar, so the new value
                           // differs from the old one whichever the calendar started with.
                           p.baseCalendar = p.baseCalendar.Get() == standard ? nullptr : standard;
                       },
                       [](const P& a, const P& b) {
                           return a.baseCalendar.GetObjectID() == b.baseCalendar.GetObjectID();
                       }},
                  });
}

// The managers' records: their object lists and the stamps of their indexes.
TEST_F(RecordFieldsTest, ManagerFields) {
    // Both the member and the records are generic here, because every block below has a different
    // P.
    const auto sameIds = [](auto member) {
        return [member](const auto& a, const auto& b) { return Ids(a.*member) == Ids(b.*member); };
    };
    {
        using P = CQPTreeItemManagerProp;
        ExpectEachFieldUndoesAlone<CQPTreeItemManager, P>(
            project->GetOutline(), {REF_FIELD(P, rootItem, first->GetTreeItem())});
    }
    {
        using P = CQPProjectManagerProp;
        auto* projects =
            dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
        // Clearing is a change only while the list has something in it, so this block depends on
        // the project the fixture made. The resource, link and assignment lists below have the
        // same need.
        ExpectEachFieldUndoesAlone<CQPProjectManager, P>(
            projects, {{"projects", [](P& p) { p.projects.clear(); }, sameIds(&P::projects)}});
    }
    {
        using P = CQPResourceManagerProp;
        ExpectEachFieldUndoesAlone<CQPResourceManager, P>(
            GetResourceManagerObject(objects),
            {{"resources", [](P& p) { p.resources.clear(); }, sameIds(&P::resources)}});
    }
    {
        using P = CQPCalendarManagerMSProp;
        // Removing the last element needs a non-empty list: pop_back on an empty vector is
        // undefined, not a harmless no-op.
        ExpectEachFieldUndoesAlone<CQPCalendarManagerMS, P>(
            GetCalendarManagerMS(objects),
            {{"calendars", [](P& p) { p.calendars.pop_back(); }, sameIds(&P::calendars)}});
    }
    {
        using P = CQPLinkManagerProp;
        ExpectEachFieldUndoesAlone<CQPLinkManager, P>(
            GetLinkManagerObject(objects),
            {{"links", [](P& p) { p.links.clear(); }, sameIds(&P::links)}, FIELD(P, stamp, 12345)});
    }
    {
        using P = CQPAssignmentManagerProp;
        // Makes sure there is an assignment for clear() to remove; an empty list cleared is still
        // equal to itself and would make no step.
        GetAssignmentManagerObject(objects)->AddAssignment(resource, first, 1.0);
        undo.ClearAll();
        ExpectEachFieldUndoesAlone<CQPAssignmentManager, P>(
            GetAssignmentManagerObject(objects),
            {{"assignments", [](P& p) { p.assignments.clear(); }, sameIds(&P::assignments)},
             FIELD(P, stamp, 12345)});
    }
    {
        using P = CQPDependencyManagerProp;
        ExpectEachFieldUndoesAlone<CQPDependencyManager, P>(GetDependencyManagerObject(objects),
                                                            {FIELD(P, stamp, 12345)});
    }
    {
        using P = CQPTaskManagerProp;
        // An insert into a set is a change only if the task is not already there, so second must
        // start outside startTasks and first outside endTasks. These sets are compared directly,
        // without going through IDs.
        ExpectEachFieldUndoesAlone<CQPTaskManager, P>(
            GetTaskManagerObject(objects),
            {{"tasks", [](P& p) { p.tasks.pop_back(); }, sameIds(&P::tasks)},
             {"startTasks", [this](P& p) { p.startTasks.insert(second); },
              [](const P& a, const P& b) { return a.startTasks == b.startTasks; }},
             {"endTasks", [this](P& p) { p.endTasks.insert(first); },
              [](const P& a, const P& b) { return a.endTasks == b.endTasks; }}});
    }
}

}  // namespace
