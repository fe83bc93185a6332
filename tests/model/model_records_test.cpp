// The model's records compare and copy as each class's rule says, references check the class of
// what they are bound to, and the manager lookups answer only a manager of the right interface.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/project_prop.h"
#include "model/outline/tree_item_prop.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/assignment_prop.h"
#include "model/resources/resource_prop.h"
#include "model/scheduling/calendar_ms_prop.h"
#include "model/scheduling/link_manager_prop.h"
#include "model/scheduling/link_prop.h"
#include "model/tasks/task_manager_interface.h"
#include "model/tasks/task_manager_prop.h"
#include "model/tasks/task_prop.h"

namespace {

template <class Prop>
struct EditCase {
    const char* name;
    std::function<void(Prop&)> edit;
    bool stays_equal;
};

// Each case edits its own fresh copy, so the base stays as it was and no case sees the change of
// another. The case name is printed on failure, as all cases share the same two checks.
template <class Prop>
void ExpectEditCases(const std::vector<EditCase<Prop>>& cases, const Prop& base) {
    for (const auto& c : cases) {
        Prop edited;
        edited.CopyFrom(base);
        c.edit(edited);
        EXPECT_EQ(base.IsEqual(edited), c.stays_equal) << c.name;
        // IsEqual is called on one record with the other as argument, so a comparison that walks
        // only its own entries could pass one way and fail the other.
        EXPECT_EQ(edited.IsEqual(base), c.stays_equal) << c.name << " (reversed)";
    }
}

// SetUnbound stores the id without an object behind it. That is enough for the records here, whose
// references are compared and read back by id.
template <class C>
CZRObjectPtrT<C, ql_ClassID> Ref(int32_t id) {
    CZRObjectPtrT<C, ql_ClassID> ref;
    ref.SetUnbound(id);
    return ref;
}

using TaskDouble = double CQPTaskProp::*;

// The task's doubles compared within 1e-6; the costs are not among them.
const std::vector<std::pair<const char*, TaskDouble>> kTaskBandDoubles = {
    {"start", &CQPTaskProp::start},
    {"finish", &CQPTaskProp::finish},
    {"duration", &CQPTaskProp::duration},
    {"designStart", &CQPTaskProp::designStart},
    {"designFinish", &CQPTaskProp::designFinish},
    {"designDuration", &CQPTaskProp::designDuration},
    {"complete", &CQPTaskProp::complete},
    {"deadline", &CQPTaskProp::deadline},
    {"earlyStart", &CQPTaskProp::earlyStart},
    {"earlyFinish", &CQPTaskProp::earlyFinish},
    {"lateStart", &CQPTaskProp::lateStart},
    {"lateFinish", &CQPTaskProp::lateFinish},
    {"esefSlack", &CQPTaskProp::esefSlack},
    {"lslfSlack", &CQPTaskProp::lslfSlack},
};

// The edit cases below rely on these defaults: an edit must set a value other than the default, or
// it changes nothing.
TEST(ModelRecords, TaskDefaults) {
    const CQPTaskProp prop;
    EXPECT_EQ(prop.hyperlinkValue, -1);
    EXPECT_EQ(prop.durationUnit, 2);
    EXPECT_EQ(prop.lastEditedItem, 1);
    EXPECT_EQ(prop.previouslyEditedItem, 3);
    EXPECT_EQ(prop.esefSlack, -1.0);
    EXPECT_EQ(prop.lslfSlack, -1.0);
    EXPECT_FALSE(prop.criticalPath);
}

// Each of the 14 banded doubles gets three cases, two inside the band and one outside, which makes
// 42. The remaining 12 cases change one field each and must all break equality.
TEST(ModelRecords, TaskDoublesEqualWithinTheBandCostsExactly) {
    std::vector<EditCase<CQPTaskProp>> cases;
    for (const auto& [name, field] : kTaskBandDoubles) {
        // A lambda cannot capture a structured binding before C++20, so the member pointer is
        // copied to a plain variable first.
        const TaskDouble f = field;
        cases.push_back({name, [f](CQPTaskProp& p) { p.*f += 0.9e-6; }, true});
        // Tests the lower side at the edge itself: a difference of 1e-6, up to the rounding of the
        // subtraction, still counts as equal.
        cases.push_back({name, [f](CQPTaskProp& p) { p.*f -= 1e-6; }, true});
        cases.push_back({name, [f](CQPTaskProp& p) { p.*f += 2e-6; }, false});
    }
    // A change of 1e-9 is a thousand times smaller than the band, so this fails if a cost is ever
    // compared like the dates.
    cases.push_back({"baseCost", [](CQPTaskProp& p) { p.baseCost += 1e-9; }, false});
    cases.push_back({"cost", [](CQPTaskProp& p) { p.cost += 1e-9; }, false});
    cases.push_back({"name", [](CQPTaskProp& p) { p.name += u"x"; }, false});
    cases.push_back({"note", [](CQPTaskProp& p) { p.note += u"x"; }, false});
    cases.push_back({"hyperlink", [](CQPTaskProp& p) { p.hyperlink += u"x"; }, false});
    // The new values avoid the defaults: 4 against -1 here, then 1 against 2, 2 against 1 and 1
    // against 3 in the next cases.
    cases.push_back({"hyperlinkValue", [](CQPTaskProp& p) { p.hyperlinkValue = 4; }, false});
    cases.push_back({"durationUnit", [](CQPTaskProp& p) { p.durationUnit = 1; }, false});
    cases.push_back({"lastEditedItem", [](CQPTaskProp& p) { p.lastEditedItem = 2; }, false});
    cases.push_back(
        {"previouslyEditedItem", [](CQPTaskProp& p) { p.previouslyEditedItem = 1; }, false});
    cases.push_back({"milestone", [](CQPTaskProp& p) { p.milestone = !p.milestone; }, false});
    cases.push_back({"hasDeadline", [](CQPTaskProp& p) { p.hasDeadline = !p.hasDeadline; }, false});
    cases.push_back(
        {"criticalPath", [](CQPTaskProp& p) { p.criticalPath = !p.criticalPath; }, false});

    // Small values, so the band is not blurred by the rounding of large dates.
    CQPTaskProp base;
    base.baseCost = 0.25;
    base.cost = 0.5;
    ExpectEditCases(cases, base);
}

// Every field gets a value other than its default, and the doubles all differ from each other, so
// a field that is skipped or copied from its neighbour shows up.
TEST(ModelRecords, TaskCopyFromCopiesEveryField) {
    CQPTaskProp source;
    double value = 1.5;
    for (const auto& [name, field] : kTaskBandDoubles) {
        source.*field = value;
        // The banded doubles run from 1.5 for the first to 14.5 for the last, clear of the two
        // costs.
        value += 1.0;
    }
    source.baseCost = 100.25;
    source.cost = 200.5;
    source.name = u"Design";
    source.note = u"Note";
    source.hyperlink = u"http://example.org";
    source.hyperlinkValue = 7;
    source.durationUnit = 3;
    source.lastEditedItem = 2;
    source.previouslyEditedItem = 1;
    source.milestone = true;
    source.hasDeadline = true;
    source.criticalPath = true;

    CQPTaskProp copy;
    copy.CopyFrom(source);
    for (const auto& [name, field] : kTaskBandDoubles) {
        // Compares the values directly, since IsEqual would let a difference of up to 1e-6 pass.
        EXPECT_EQ(copy.*field, source.*field) << name;
    }
    EXPECT_EQ(copy.baseCost, 100.25);
    EXPECT_EQ(copy.cost, 200.5);
    EXPECT_EQ(copy.name, u"Design");
    EXPECT_EQ(copy.note, u"Note");
    EXPECT_EQ(copy.hyperlink, u"http://example.org");
    EXPECT_EQ(copy.hyperlinkValue, 7);
    EXPECT_EQ(copy.durationUnit, 3);
    EXPECT_EQ(copy.lastEditedItem, 2);
    EXPECT_EQ(copy.previouslyEditedItem, 1);
    EXPECT_TRUE(copy.milestone);
    EXPECT_TRUE(copy.hasDeadline);
    EXPECT_TRUE(copy.criticalPath);
    EXPECT_TRUE(copy.IsEqual(source));
}

// Links have no band: a lag of 0.5 and one of 0.5 plus 1e-12 are different records.
TEST(ModelRecords, LinkComparesExactly) {
    CQPLinkProp base;
    base.fromTask = Ref<CQPTask>(3);
    base.toTask = Ref<CQPTask>(4);
    base.type = 2;
    base.lag = 0.5;
    ExpectEditCases<CQPLinkProp>(
        {
            {"lag by 1e-12", [](CQPLinkProp& p) { p.lag += 1e-12; }, false},
            {"from", [](CQPLinkProp& p) { p.fromTask = Ref<CQPTask>(5); }, false},
            {"to", [](CQPLinkProp& p) { p.toTask = Ref<CQPTask>(5); }, false},
            {"type", [](CQPLinkProp& p) { p.type = 0; }, false},
            {"lagUnit", [](CQPLinkProp& p) { p.lagUnit = 1; }, false},
        },
        base);

    CQPLinkProp copy;
    copy.CopyFrom(base);
    EXPECT_EQ(copy.fromTask.GetObjectID(), 3);
    EXPECT_EQ(copy.toTask.GetObjectID(), 4);
    EXPECT_EQ(copy.type, 2);
    EXPECT_EQ(copy.lag, 0.5);
    // The base never sets the lag unit, so this 2 is the default, which is also why the edit case
    // above uses 1.
    EXPECT_EQ(copy.lagUnit, 2);
    EXPECT_EQ(CQPLinkProp().type, -1);
}

// Doubles near 40 lie about 7e-15 apart, so adding 1e-12 to the rate is a real change and must be
// noticed.
TEST(ModelRecords, ResourceComparesExactly) {
    CQPResourceProp base;
    base.name = u"Ann";
    base.standardRate = 40.0;
    base.calendar = Ref<CQPCalendarMS>(9);
    ExpectEditCases<CQPResourceProp>(
        {
            {"rate by 1e-12", [](CQPResourceProp& p) { p.standardRate += 1e-12; }, false},
            {"name", [](CQPResourceProp& p) { p.name = u"Bob"; }, false},
            {"note", [](CQPResourceProp& p) { p.note = u"n"; }, false},
            {"hyperlink", [](CQPResourceProp& p) { p.hyperlink = u"h"; }, false},
            {"email", [](CQPResourceProp& p) { p.email = u"e"; }, false},
            {"rateUnit", [](CQPResourceProp& p) { p.rateUnit = 1; }, false},
            {"type", [](CQPResourceProp& p) { p.type = 0; }, false},
            {"costAccrual", [](CQPResourceProp& p) { p.costAccrual = 2; }, false},
            {"calendar", [](CQPResourceProp& p) { p.calendar = Ref<CQPCalendarMS>(-1); }, false},
        },
        base);

    // Starts from the base and moves the other fields off their defaults, such as rate unit 1 for
    // 2 and cost accrual 3 for 1. A field that CopyFrom left out would then show its default in
    // the copy.
    CQPResourceProp source = base;
    source.note = u"N";
    source.hyperlink = u"H";
    source.email = u"E";
    source.rateUnit = 1;
    source.type = 0;
    source.costAccrual = 3;
    CQPResourceProp copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.name, u"Ann");
    EXPECT_EQ(copy.note, u"N");
    EXPECT_EQ(copy.hyperlink, u"H");
    EXPECT_EQ(copy.email, u"E");
    EXPECT_EQ(copy.standardRate, 40.0);
    EXPECT_EQ(copy.rateUnit, 1);
    EXPECT_EQ(copy.type, 0);
    EXPECT_EQ(copy.costAccrual, 3);
    EXPECT_EQ(copy.calendar.GetObjectID(), 9);
    const CQPResourceProp fresh;
    EXPECT_EQ(fresh.rateUnit, 2);
    EXPECT_EQ(fresh.type, 1);
    EXPECT_EQ(fresh.costAccrual, 1);
    // A reference that was never set reads -1, the id the calendar case above uses to stand for no
    // calendar.
    EXPECT_EQ(fresh.calendar.GetObjectID(), -1);
}

// The two rules meet in one record: units, total work and the start of a period compare exactly,
// while the finish and work inside a period may differ by up to 1e-6.
TEST(ModelRecords, AssignmentExactButPeriodFinishAndWorkWithinTheBand) {
    CQPAssignmentProp base;
    base.task = Ref<CQPTask>(3);
    base.resource = Ref<CQPResAssignObject>(6);
    base.units = 100.0;
    base.work = 0.5;
    // The periods are keyed by their start, each with a pair of finish and work. The first runs
    // from 1.25 to 1.5 with work 0.25, and the two works add up to the 0.5 set above.
    base.periods = {{1.25, {1.5, 0.25}}, {2.25, {2.5, 0.25}}};
    ExpectEditCases<CQPAssignmentProp>(
        {
            {"units by 1e-12", [](CQPAssignmentProp& p) { p.units += 1e-12; }, false},
            {"work by 1e-12", [](CQPAssignmentProp& p) { p.work += 1e-12; }, false},
            {"task", [](CQPAssignmentProp& p) { p.task = Ref<CQPTask>(4); }, false},
            {"resource", [](CQPAssignmentProp& p) { p.resource = Ref<CQPResAssignObject>(7); },
             false},
            {"period finish by 0.9e-6",
             [](CQPAssignmentProp& p) { p.periods[1.25].first += 0.9e-6; }, true},
            {"period work by 0.9e-6",
             [](CQPAssignmentProp& p) { p.periods[2.25].second -= 0.9e-6; }, true},
            {"period finish by 2e-6", [](CQPAssignmentProp& p) { p.periods[1.25].first += 2e-6; },
             false},
            {"period work by 2e-6", [](CQPAssignmentProp& p) { p.periods[2.25].second += 2e-6; },
             false},
            {"period start by 1e-12",
             [](CQPAssignmentProp& p) {
                 // A map key cannot be changed in place, so the period is copied out, erased and
                 // put back under a start 1e-12 later. The copy must come first, because erasing
                 // destroys the original.
                 const auto period = p.periods.at(2.25);
                 p.periods.erase(2.25);
                 p.periods[2.25 + 1e-12] = period;
             },
             false},
            {"one period fewer", [](CQPAssignmentProp& p) { p.periods.erase(2.25); }, false},
        },
        base);

    // The copy owns its periods: changing the source leaves it alone.
    CQPAssignmentProp copy;
    copy.CopyFrom(base);
    base.periods[1.25].second = 9.0;
    EXPECT_EQ(copy.task.GetObjectID(), 3);
    EXPECT_EQ(copy.resource.GetObjectID(), 6);
    EXPECT_EQ(copy.units, 100.0);
    EXPECT_EQ(copy.work, 0.5);
    EXPECT_EQ(copy.periods.size(), 2u);
    // Still the 0.25 from before the source was set to 9.0.
    EXPECT_EQ(copy.periods.at(1.25).second, 0.25);
}

TEST(ModelRecords, CalendarCopyIsDeepAndTheBaseComparesById) {
    CQPCalendarMSProp source;
    source.data.name = u"Standard";
    source.data.weekDays[1] = {false, true, {{0.25, 0.5}}};
    source.data.exceptedDays[45000] = {false, true, {{0.375, 0.625}}};
    // The base calendar is held twice, as a reference and as an id inside the data. Both must read
    // 12 in the copy, as checked below.
    source.SetBaseCalendar(Ref<CQPCalendarMS>(12));

    CQPCalendarMSProp copy;
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_EQ(copy.baseCalendar.GetObjectID(), 12);
    EXPECT_EQ(copy.data.baseCalendarId, 12);

    // Changes an interval nested inside a day of the source. A copy that shared its days or
    // intervals would now read 0.75 and not 0.625.
    source.data.exceptedDays[45000].intervals[0].end = 0.75;
    EXPECT_EQ(copy.data.exceptedDays.at(45000).intervals[0].end, 0.625);
    EXPECT_FALSE(copy.IsEqual(source));

    CQPCalendarMSProp rebased;
    // Taken from the copy and not from the source, whose interval has changed by now, so the base
    // calendar is the only difference left: 13 against 12.
    rebased.CopyFrom(copy);
    rebased.SetBaseCalendar(Ref<CQPCalendarMS>(13));
    EXPECT_FALSE(rebased.IsEqual(copy));
}

// The lists are sequences and not sets: the same ids in another order, or a list that is only the
// beginning of the other, make the records unequal.
TEST(ModelRecords, ReferenceListsCompareIdsInOrder) {
    CQPLinkManagerProp a;
    a.links = {Ref<CQPLink>(1), Ref<CQPLink>(2)};
    CQPLinkManagerProp same;
    same.CopyFrom(a);
    EXPECT_TRUE(same.IsEqual(a));
    CQPLinkManagerProp swapped;
    swapped.links = {Ref<CQPLink>(2), Ref<CQPLink>(1)};
    EXPECT_FALSE(swapped.IsEqual(a));
    CQPLinkManagerProp shorter;
    shorter.links = {Ref<CQPLink>(1)};
    EXPECT_FALSE(shorter.IsEqual(a));

    CQPTreeItemProp item;
    item.children = {Ref<CQPTreeItem>(4), Ref<CQPTreeItem>(5)};
    item.position = 3;
    CQPTreeItemProp item_copy;
    item_copy.CopyFrom(item);
    EXPECT_TRUE(item_copy.IsEqual(item));
    // The children still match here, so the result depends on the linked items being compared as
    // well.
    item_copy.linkedItems.push_back(Ref<CQPTreeItem>(8));
    EXPECT_FALSE(item_copy.IsEqual(item));
    EXPECT_EQ(CQPTreeItemProp().position, -1);

    CQPTaskManagerProp tasks;
    tasks.tasks = {Ref<CQPTask>(1)};
    CQPTaskManagerProp tasks_copy;
    tasks_copy.CopyFrom(tasks);
    EXPECT_TRUE(tasks_copy.IsEqual(tasks));
    // One start task more than the original is enough to break equality, even when the entry is
    // null.
    tasks_copy.startTasks.insert(nullptr);
    EXPECT_FALSE(tasks_copy.IsEqual(tasks));
}

TEST(ModelRecords, ProjectDatesCompareExactly) {
    CQPProjectProp base;
    // A small date keeps the edit visible. Near 45000 doubles lie about 7e-12 apart, so adding
    // 1e-12 there would round back to the same value and the record would rightly stay equal.
    base.startDate = 0.5;
    ExpectEditCases<CQPProjectProp>(
        {
            {"start by 1e-12", [](CQPProjectProp& p) { p.startDate += 1e-12; }, false},
            {"finish by 1e-12", [](CQPProjectProp& p) { p.finishDate += 1e-12; }, false},
            {"author", [](CQPProjectProp& p) { p.author = u"A"; }, false},
            {"company", [](CQPProjectProp& p) { p.company = u"C"; }, false},
            {"name", [](CQPProjectProp& p) { p.name = u"N"; }, false},
        },
        base);
}

// A kernel object that answers one class id, standing in for a model object.
class StandIn : public CZRKernelObject<ql_ClassID> {
public:
    StandIn(CZRContextT<ql_ClassID>* context, ql_ClassID id)
        : CZRKernelObject<ql_ClassID>(context), id_(id) {}
    void Serialize(CZRArch&) override {}
    ql_ClassID GetClassID() const override { return id_; }
    // Matches the one id exactly and knows no base classes, unlike a model class that also answers
    // for its parent.
    bool IsKindOfClass(ql_ClassID id) const override { return id == id_; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }

private:
    ql_ClassID id_;
};

// Derives from both the kernel manager, so that it can be registered, and the task manager
// interface, which the lookup has to find on it.
class StandInTaskManager : public CZRKernelManager<ql_ClassID>, public IQPTaskManager {
public:
    using CZRKernelManager<ql_ClassID>::CZRKernelManager;
    // Has the form of the factory function that RegisterClass is given.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new StandInTaskManager(context);
    }
    void Serialize(CZRArch&) override {}
    ql_ClassID GetClassID() const override { return kQPClassTaskManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTaskManager; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    // Empty iterators satisfy the interface, as the lookup test never walks any tasks.
    IteratorT<IQPTask*> CreateTaskIterator(bool) override { return {}; }
    IteratorT<IQPTask*> CreateReverseTaskIterator(bool) override { return {}; }
};

// A bare kernel with a context and an object manager but no managers registered, so a test can see
// what a lookup answers before and after registration.
class KernelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_ = NewKernel(&undo_);
        kernel_->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel_.get()));
        kernel_->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    }
    CZRObjectManagerT<ql_ClassID>* Objects() { return kernel_->GetObjectManager(); }
    CZRContextT<ql_ClassID>* Context() { return kernel_->GetContext(); }

    // Comes before the kernel so that it outlives it, since the kernel is created with a pointer
    // to it.
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
};

TEST_F(KernelFixture, ReferencesAcceptOnlyObjectsOfTheirClass) {
    StandIn task(Context(), kQPClassTask);
    StandIn standard_calendar(Context(), kQPClassWPCalendarMS);
    StandIn calendar(Context(), kQPClassCalendarMS);
    StandIn resource(Context(), kQPClassResource);
    // Viewed through the common base class, the object reaches the form of Assign that has to ask
    // for its class.
    CZRObjectT<ql_ClassID>* task_object = &task;

    CZRObjectPtrT<CQPTask, ql_ClassID> task_ref;
    task_ref.Assign(task_object);
    EXPECT_EQ(task_ref.GetObjectID(), task.GetObjectID());

    CZRObjectPtrT<CQPLink, ql_ClassID> link_ref;
    link_ref.Assign(task_object);
    // A refused object leaves the reference null with id -1, and not holding the id of the wrong
    // object.
    EXPECT_TRUE(link_ref.IsNull());
    EXPECT_EQ(link_ref.GetObjectID(), -1);

    // A resource is what an assignment's resource reference takes.
    CZRObjectPtrT<CQPResAssignObject, ql_ClassID> resource_ref;
    resource_ref.Assign(static_cast<CZRObjectT<ql_ClassID>*>(&resource));
    EXPECT_EQ(resource_ref.GetObjectID(), resource.GetObjectID());

    CZRObjectPtrT<CQPCalendarMS, ql_ClassID> calendar_ref;
    calendar_ref.Assign(static_cast<CZRObjectT<ql_ClassID>*>(&calendar));
    EXPECT_FALSE(calendar_ref.IsNull());
    // The stand-in answers 0x1017 alone; the real standard calendar answers 0x1016 as well.
    calendar_ref.Assign(static_cast<CZRObjectT<ql_ClassID>*>(&standard_calendar));
    // The reference held the plain calendar until now, so a refused Assign also clears the earlier
    // target and does not keep it.
    EXPECT_TRUE(calendar_ref.IsNull());
}

TEST_F(KernelFixture, LookupsAnswerOnlyAManagerOfTheInterface) {
    EXPECT_EQ(GetTaskManager(nullptr), nullptr);
    // The object manager exists but has no task manager yet, which must give null like the missing
    // object manager above.
    EXPECT_EQ(GetTaskManager(Objects()), nullptr);
    kernel_->BeginTransaction();
    ASSERT_TRUE(Objects()->RegisterClass(kQPClassTaskManager, &StandInTaskManager::Create));
    kernel_->EndTransaction();
    IQPTaskManager* tasks = GetTaskManager(Objects());
    ASSERT_NE(tasks, nullptr);
    // Both sides are interface pointers. With two base classes the interface part can lie at
    // another address than the manager object, so the registered manager is cast before the two
    // are compared.
    EXPECT_EQ(tasks,
              dynamic_cast<IQPTaskManager*>(Objects()->GetManagerByClassID(kQPClassTaskManager)));
    // The task manager is no assignment manager.
    EXPECT_EQ(GetAssignmentManager(Objects()), nullptr);
}

}  // namespace
