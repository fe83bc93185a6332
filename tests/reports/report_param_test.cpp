/*
 * Tests the parameters a report offers its user: making them by kind, the typed interface of each,
 * the text that shows the current value, and the manager that lists a report's parameters. The
 * first half runs without a kernel, as those texts need only the decoder or the parameter's own
 * data. The second half builds a small kernel with fake projects and a fake resource, because id
 * lists become names by looking the ids up there. Tests hold plain pointers from Create and use
 * them while the factory that made them is alive.
 */
#include <gtest/gtest.h>

#include "tests/support/pinned_locale.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/resources/resource_interface.h"
#include "report_test_support.h"
#include "reports/format_manager.h"
#include "reports/report_manager.h"
#include "reports/report_param.h"

namespace {

using hmp::reports::test::FakeReport;
using hmp::reports::test::Ole;

using hmp::test::PinnedLocale;

class ReportParams : public ::testing::Test {
protected:
    // No kernel is given, so parameters from this factory cannot look up model objects. The
    // decoder is declared before the factory and therefore outlives it.
    ReportParams() : factory(nullptr) { factory.SetStringDecoder(&decoder); }

    template <class T>
    T* Make(int32_t kind) {
        // Gives null when the parameter does not implement T. The tests use the result unchecked,
        // so kind and T must belong together.
        return dynamic_cast<T*>(factory.Create(kind));
    }

    CQLStringResDecoder decoder;
    CQPRParamFactory factory;
};

TEST_F(ReportParams, FactoryMakesEachKindWithItsName) {
    struct Case {
        int32_t kind;
        const char16_t* name;
        // Expected result of IsListed. Columns is the one kind in the table for which it is false.
        bool listed;
    };
    const Case cases[] = {
        {kParamColumns, u"Columns", false},           {kParamProjects, u"Projects", true},
        {kParamResources, u"Resources", true},        {kParamDatePeriod, u"Date period", true},
        {kParamTimeInterval, u"Time interval", true}, {kParamLevelTasks, u"Level tasks", true},
    };
    for (const Case& c : cases) {
        IQPRParam* param = factory.Create(c.kind);
        ASSERT_NE(param, nullptr) << c.kind;
        EXPECT_EQ(param->GetKind(), c.kind);
        EXPECT_EQ(param->GetName(), c.name);
        EXPECT_EQ(dynamic_cast<CQPRParam*>(param)->IsListed(), c.listed) << c.kind;
    }
    // Unknown kinds yield null and not a default parameter, so callers have to check the result.
    EXPECT_EQ(factory.Create(6), nullptr);
    EXPECT_EQ(factory.Create(-1), nullptr);

    // The typed interface of another kind is out of reach.
    IQPRParam* period = factory.Create(kParamDatePeriod);
    EXPECT_EQ(dynamic_cast<IQPRParamTimeInterval*>(period), nullptr);
    EXPECT_NE(dynamic_cast<IQPRParamDatePeriod*>(period), nullptr);

    // Without a decoder the parameter is still made, but its name is empty.
    CQPRParamFactory bare(nullptr);
    EXPECT_EQ(bare.Create(kParamLevelTasks)->GetName(), u"");
}

TEST_F(ReportParams, IntervalAndLevelTexts) {
    auto* interval = Make<IQPRParamTimeInterval>(kParamTimeInterval);
    // The position in this array is the stored value, so 0 is Days and 5 is Years. Reordering the
    // texts would change the meaning of stored values.
    const char16_t* intervals[] = {u"Days",     u"Weeks",      u"Months",
                                   u"Quarters", u"Half Years", u"Years"};
    EXPECT_EQ(interval->GetInterval(), 0);
    for (int32_t i = 0; i < 6; ++i) {
        interval->SetInterval(i);
        EXPECT_EQ(interval->GetValueText(), intervals[i]);
    }
    // The setter does not clamp or reject. A value outside 0 to 5 is kept, and only the text shows
    // it by being empty.
    for (int32_t bad : {6, -1}) {
        interval->SetInterval(bad);
        EXPECT_EQ(interval->GetInterval(), bad);  // stored as given
        EXPECT_EQ(interval->GetValueText(), u"");
    }

    auto* level = Make<IQPRParamLevelTasks>(kParamLevelTasks);
    // Values 1 to 3 match the number in their text, with "Projects only" at 0 below them and "All
    // tasks" at 4 above.
    const char16_t* levels[] = {u"Projects only", u"Level 1", u"Level 2", u"Level 3", u"All tasks"};
    EXPECT_EQ(level->GetLevel(), 0);
    for (int32_t i = 0; i < 5; ++i) {
        level->SetLevel(i);
        EXPECT_EQ(level->GetValueText(), levels[i]);
    }
    level->SetLevel(5);
    EXPECT_EQ(level->GetValueText(), u"");
}

TEST_F(ReportParams, DatePeriodTextIsTwoShortDates) {
    // The short date format depends on the locale, so it is fixed here to make the expected texts
    // hold on every machine.
    PinnedLocale pinned("en_US.UTF-8");
    auto* period = Make<IQPRParamDatePeriod>(kParamDatePeriod);
    EXPECT_EQ(period->GetStart(), 0.0);
    EXPECT_EQ(period->GetFinish(), 0.0);
    // Day 0 of an OLE date is December 30, 1899. With a two-digit year it reads 12/30/99, which is
    // what an unset period shows.
    EXPECT_EQ(period->GetValueText(), u"12/30/99 - 12/30/99");
    // The added 0.5 is noon. The text drops the time of day and still shows 1/3/24.
    period->SetStart(Ole(2024, 1, 3) + 0.5);
    period->SetFinish(Ole(2024, 1, 16));
    EXPECT_EQ(period->GetValueText(), u"1/3/24 - 1/16/24");
}

TEST_F(ReportParams, ColumnsTextListsTheShownColumns) {
    auto* columns = Make<IQPRParamColums>(kParamColumns);
    // -1 stands for no sort column, since 0 is a real column index.
    EXPECT_EQ(columns->GetSortColumn(), -1);
    EXPECT_FALSE(columns->GetDescending());
    // Each entry is a sortable flag and a name. Being unsortable does not hide a column: "#" still
    // counts as shown and appears in the text.
    columns->SetColumns({{false, u"#"}, {true, u"Name"}, {true, u"Start"}});
    ASSERT_EQ(columns->GetColumnCount(), 3);
    EXPECT_EQ(columns->GetShownCount(), 3);
    EXPECT_FALSE(columns->GetColumn(0)->IsSortable());
    EXPECT_TRUE(columns->GetColumn(1)->IsSortable());
    EXPECT_EQ(columns->GetColumn(3), nullptr);
    EXPECT_EQ(columns->GetColumn(-1), nullptr);
    EXPECT_EQ(columns->GetValueText(), u"#; Name; Start");

    // Hiding a column removes it from the text and the shown count, but the other columns keep
    // their indexes, so GetColumn(2) below is still "Start".
    columns->GetColumn(1)->SetShown(false);
    EXPECT_EQ(columns->GetShownCount(), 2);
    EXPECT_EQ(columns->GetValueText(), u"#; Start");
    columns->GetColumn(0)->SetShown(false);
    columns->GetColumn(2)->SetShown(false);
    EXPECT_EQ(columns->GetValueText(), u"");

    // A new list shows every column again; the sort choice stays.
    columns->SetSortColumn(2);
    columns->SetDescending(true);
    // The list now has one column while the sort column stays 2, past its end. Whoever reads the
    // sort column must check it against the current count.
    columns->SetColumns({{true, u"Task"}});
    EXPECT_EQ(columns->GetShownCount(), 1);
    EXPECT_EQ(columns->GetSortColumn(), 2);
    EXPECT_TRUE(columns->GetDescending());
}

TEST_F(ReportParams, IdListsKeepOrderAndNoDuplicates) {
    auto* projects = Make<IQPRParamProjects>(kParamProjects);
    auto* resources = Make<IQPRParamResources>(kParamResources);
    // The second 7 is dropped and the first keeps its place, so both lists become 7, 3, 9.
    for (int32_t id : {7, 3, 7, 9}) {
        projects->Add(id);
        resources->Add(id);
    }
    ASSERT_EQ(projects->GetCount(), 3);
    ASSERT_EQ(resources->GetCount(), 3);
    EXPECT_EQ(projects->GetAt(1), 3);
    EXPECT_EQ(projects->IndexOf(9), 2);
    EXPECT_EQ(projects->IndexOf(4), -1);
    // Out of range: -1 for projects, 0 for resources.
    EXPECT_EQ(projects->GetAt(3), -1);
    // The two lists answer differently for a bad index, so callers cannot share one test for "no
    // entry".
    EXPECT_EQ(projects->GetAt(-1), -1);
    EXPECT_EQ(resources->GetAt(3), 0);
    EXPECT_EQ(resources->GetAt(-1), 0);

    // An index past the end is ignored. RemoveAt(0) then drops the 7 and leaves 3, 9.
    projects->RemoveAt(5);
    projects->RemoveAt(0);
    EXPECT_EQ(projects->GetCount(), 2);
    EXPECT_EQ(projects->GetAt(0), 3);
    resources->RemoveAll();
    EXPECT_EQ(resources->GetCount(), 0);

    // Whether combining is offered and whether it is chosen are two separate flags, both off at
    // first.
    EXPECT_FALSE(projects->GetCombineOffered());
    EXPECT_FALSE(projects->GetCombine());
    projects->SetCombineOffered(true);
    projects->SetCombine(true);
    EXPECT_TRUE(projects->GetCombineOffered());
    EXPECT_TRUE(projects->GetCombine());
}

TEST_F(ReportParams, ManagerListsTheReportsKindsInOrder) {
    // Kind 42 does not exist. It stands in the middle so that the test shows later kinds closing
    // up without a null entry between them.
    FakeReport report(3, {kParamLevelTasks, 42, kParamColumns, kParamDatePeriod},
                      {{false, u"#"}, {true, u"Name"}});
    CQPRParamManager params(&factory);
    // Init asks the report for its kinds and columns and makes the parameters through the factory.
    // The order of the report's list becomes the order of GetAt.
    params.Init(&report);
    ASSERT_EQ(params.GetCount(), 3);  // the unknown kind is skipped
    EXPECT_EQ(params.GetAt(0)->GetKind(), kParamLevelTasks);
    EXPECT_EQ(params.GetAt(1)->GetKind(), kParamColumns);
    EXPECT_EQ(params.GetAt(2)->GetKind(), kParamDatePeriod);
    EXPECT_EQ(params.GetAt(3), nullptr);
    EXPECT_EQ(params.GetAt(-1), nullptr);
    EXPECT_EQ(params.FindByKind(kParamDatePeriod), params.GetAt(2));
    EXPECT_EQ(params.FindByKind(kParamProjects), nullptr);
    // The skipped kind cannot be found afterwards either, just like a known kind the report did
    // not ask for.
    EXPECT_EQ(params.FindByKind(42), nullptr);

    // The column parameter was filled by Init from the report's own columns, each shown at first.
    auto* columns = dynamic_cast<IQPRParamColums*>(params.FindByKind(kParamColumns));
    ASSERT_EQ(columns->GetColumnCount(), 2);
    EXPECT_EQ(columns->GetColumn(1)->GetName(), u"Name");
    EXPECT_TRUE(columns->GetColumn(1)->IsShown());
}

}  // namespace

// ---- Value texts that name model objects ----

namespace {

// A project with a name and little else. The kernel object base gives it an id and a deleted
// state, and the project interface gives it the name that the value text reads. Constructing it
// with the kernel's context is enough for these tests to find it by id.
class FakeProject : public CZRKernelObject<ql_ClassID>, public IQPProject {
public:
    FakeProject(CZRContextT<ql_ClassID>* context, std::u16string name)
        : CZRKernelObject(context), m_name(std::move(name)) {}

    // Differs from the class id of FakeResource, so the two kinds of object can be told apart in
    // one kernel.
    ql_ClassID GetClassID() const override { return kQPClassProject; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    // Passes the kernel object's state on, so MarkDeleted on the base is also seen through the
    // project interface. GetObjectID does the same for the id.
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }

    IQPTreeItemManager* GetTreeItemManager() const override { return nullptr; }
    void SetStartDate(double) override {}
    double GetStartDate() const override { return 0.0; }
    void SetFinishDate(double) override {}
    double GetFinishDate() const override { return 0.0; }
    void SetName(const std::u16string& name) override { m_name = name; }
    std::u16string GetName() const override { return m_name; }
    void SetAuthor(const std::u16string&) override {}
    std::u16string GetAuthor() const override { return {}; }
    void SetCompany(const std::u16string&) override {}
    std::u16string GetCompany() const override { return {}; }
    IQPTask* GetRootTask() const override { return nullptr; }
    int32_t GetIndex() const override { return 0; }

private:
    std::u16string m_name;
};

// Counterpart of FakeProject for the resource list: the name is real, and dates, costs and work
// are neutral constants because the value text does not need them.
class FakeResource : public CZRKernelObject<ql_ClassID>, public IQPResource {
public:
    FakeResource(CZRContextT<ql_ClassID>* context, std::u16string name)
        : CZRKernelObject(context), m_name(std::move(name)) {}

    ql_ClassID GetClassID() const override { return kQPClassResource; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }

    int32_t SetCalendar(IQPCalendarMS*) override { return 0; }
    IQPCalendarMS* GetCalendar() const override { return nullptr; }
    void SetName(const std::u16string& name) override { m_name = name; }
    std::u16string GetName() const override { return m_name; }
    void SetNote(const std::u16string&) override {}
    std::u16string GetNote() const override { return {}; }
    void SetHyperlink(const std::u16string&) override {}
    std::u16string GetHyperlink() const override { return {}; }
    void SetEmail(const std::u16string&) override {}
    std::u16string GetEmail() const override { return {}; }
    void SetType(int32_t) override {}
    // Fixed as a work resource, and SetType has no effect on it.
    int32_t GetType() const override { return kQPResourceWork; }
    void SetStandardRate(double) override {}
    double GetStandardRate() const override { return 0.0; }
    void SetRateUnit(int32_t) override {}
    int32_t GetRateUnit() const override { return 0; }
    void SetCostAccrual(int32_t) override {}
    int32_t GetCostAccrual() const override { return 0; }
    int32_t GetIndex() const override { return 0; }
    double GetCostInProject(double, double, IQPProject*, bool) const override { return 0.0; }
    double GetCostOnTask(double, double, IQPTask*) const override { return 0.0; }
    double GetCost(double, double) const override { return 0.0; }
    double GetWorkInProject(double, double, IQPProject*, bool) const override { return 0.0; }
    double GetWorkOnTask(double, double, IQPTask*) const override { return 0.0; }
    double GetWork(double, double) const override { return 0.0; }
    bool IsOverallocated(double, double) const override { return false; }
    bool GetOverallocations(std::vector<SQPOverallocationPeriod>&) const override { return false; }

private:
    std::u16string m_name;
};

// A kernel holding two projects and a resource; the objects leave the kernel before it goes.
class ModelValueTexts : public ::testing::Test {
protected:
    // The order matters: the kernel needs its context and object manager before the first object
    // is built, since the objects take that context in their constructors. The factory comes last
    // and gets the kernel in which it looks up ids.
    ModelValueTexts() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        auto* context = kernel->GetContext();
        alpha = std::make_unique<FakeProject>(context, u"Alpha");
        beta = std::make_unique<FakeProject>(context, u"Beta");
        ada = std::make_unique<FakeResource>(context, u"Ada");
        factory = std::make_unique<CQPRParamFactory>(kernel.get());
    }

    // Declared first, so it is built before the kernel that receives its address and destroyed
    // after it.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::unique_ptr<FakeProject> alpha;
    std::unique_ptr<FakeProject> beta;
    std::unique_ptr<FakeResource> ada;
    std::unique_ptr<CQPRParamFactory> factory;
};

TEST_F(ModelValueTexts, NamesOfLiveObjectsOfTheKindJoined) {
    auto* projects = dynamic_cast<IQPRParamProjects*>(factory->Create(kParamProjects));
    auto* resources = dynamic_cast<IQPRParamResources*>(factory->Create(kParamResources));
    // An empty list gives an empty text.
    EXPECT_EQ(projects->GetValueText(), u"");

    // A resource id and an unknown id in the project list are skipped.
    for (int32_t id : {beta->GetObjectID(), ada->GetObjectID(), 9999, alpha->GetObjectID()})
        projects->Add(id);
    // The names follow the order of the list and not the order of creation, so Beta comes first.
    // The two skipped ids between them leave no doubled separator.
    EXPECT_EQ(projects->GetValueText(), u"Beta; Alpha");
    // The reverse case: a project id in the resource list is skipped as well.
    for (int32_t id : {alpha->GetObjectID(), ada->GetObjectID()})
        resources->Add(id);
    EXPECT_EQ(resources->GetValueText(), u"Ada");

    // A deleted first project leaves no leading separator.
    beta->MarkDeleted();
    // Beta still exists as an object here and is left out only because it is marked deleted.
    EXPECT_EQ(projects->GetValueText(), u"Alpha");
    // Nor does one that has left the kernel altogether.
    const int32_t alphaId = alpha->GetObjectID();
    // Destroys the project, which takes it out of the kernel. Its id was copied beforehand because
    // it cannot be asked afterwards.
    alpha.reset();
    // Skipping a name does not remove its id. The list still holds beta, ada, 9999 and alpha, so
    // alpha stays at index 3.
    EXPECT_EQ(projects->IndexOf(alphaId), 3);
    EXPECT_EQ(projects->GetValueText(), u"");

    // A saved id is read through the load-time map.
    kernel->GetObjectManager()->AddIDTranslation(500, ada->GetObjectID());
    resources->RemoveAll();
    // No object here was given 500 as its own id. The lookup goes from 500 to Ada's present id and
    // from there to her name.
    resources->Add(500);
    EXPECT_EQ(resources->GetValueText(), u"Ada");
}

TEST_F(ModelValueTexts, WithoutAKernelTheTextIsEmpty) {
    CQPRParamFactory bare(nullptr);
    auto* projects = dynamic_cast<IQPRParamProjects*>(bare.Create(kParamProjects));
    // The id belongs to a live project in the fixture's kernel, but this factory has no kernel to
    // look it up in. The text is empty and the call does not fail.
    projects->Add(alpha->GetObjectID());
    EXPECT_EQ(projects->GetValueText(), u"");
}

}  // namespace
