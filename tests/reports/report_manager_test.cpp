/*
 * Checks the report manager from the outside: the sixteen catalogue reports its factory makes, the
 * groups that gather them, the numbered output writers and the parts it creates for itself. The
 * fixture hands the manager a format manager and a string decoder by address, and tests that need
 * reports register fake classes before asking for one. CreateReport returns one shared instance
 * per id, so the group tests can compare plain pointers. Classes are registered or taken away
 * before InitGroups, because that call decides which reports the groups hold.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/persistence/file.h"
#include "report_test_support.h"
#include "reports/format_manager.h"
#include "reports/report_manager.h"
#include "reports/report_store_manager.h"

namespace {

using hmp::reports::test::FakeReport;
using hmp::reports::test::RegisterFakeReports;

class ReportManager : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetFormatManager(&formats);
        manager.SetStringDecoder(&decoder);
    }

    // formats and decoder stand before manager, so they are destroyed after it. The manager keeps
    // their addresses from SetUp, and the opposite order would leave it pointing at dead objects
    // during its own destruction.
    CQLFormatManager formats;
    CQLStringResDecoder decoder;
    CQPReportManager manager;
};

// The texts come through the decoder set in SetUp, so this covers the key lookup as well as the
// catalogue.
TEST_F(ReportManager, FactoryNamesEachReportFromItsKeys) {
    RegisterFakeReports(manager);
    struct Case {
        int32_t id;
        const char16_t* name;
        const char16_t* shortName;
        const char16_t* description;
        int32_t bitmap;
    };
    // The values are spelled out because they follow no formula. Bitmaps do not rise with the id
    // (2 has 1134, 3 has 1138, 4 has 1135), and id 13 is named "Project overview" but described as
    // just "Overview".
    const Case cases[] = {
        {1, u"Resource report", u"ppr_resource_report", u"Resource report", 1302},
        {2, u"All tasks", u"all_tasks", u"Show list of all tasks without any filters", 1134},
        {3, u"Tasks for period", u"period_tasks", u"Show list of tasks for period", 1138},
        {4, u"Unstarted tasks", u"unstarted_tasks", u"Show list of unstarted tasks", 1135},
        {5, u"Unstarted tasks for period", u"unstarted_period_tasks",
         u"Show list of unstarted tasks for period", 1139},
        {6, u"Completed tasks", u"completed_tasks", u"Show list of completed tasks", 1136},
        {7, u"Completed tasks for period", u"completed_period_tasks",
         u"Show list of completed tasks for period", 1140},
        {8, u"Tasks In Progress", u"process_tasks",
         u"Show list of tasks which have completeness greater than zero", 1137},
        {9, u"Tasks In Progress for period", u"progress_period_tasks",
         u"Show list of tasks which have completeness greater than zero for period", 1141},
        {10, u"Top Level Tasks", u"top_level_tasks", u"Top Level Tasks", 1142},
        {11, u"Who Does What", u"who_does_what", u"Who Does What", 1145},
        {12, u"Cash flow on tasks", u"cash_flow_task", u"Cash flow on tasks", 1147},
        {13, u"Project overview", u"project_overview", u"Overview", 1149},
        {14, u"Who Does What When", u"WhoDoesWhatWhen", u"Who Does What When", 1150},
        {15, u"Cash flow on resources", u"cash_flow_res", u"Cash flow on resources", 1151},
        {16, u"Overallocated resources", u"Overallocated_resources", u"Overallocated resources",
         1152},
    };
    for (const Case& c : cases) {
        IQPReport* report = manager.CreateReport(c.id);
        // Fatal on purpose, since the lines below dereference the pointer.
        ASSERT_NE(report, nullptr) << c.id;
        EXPECT_EQ(report->GetID(), c.id);
        EXPECT_EQ(report->GetName(), c.name) << c.id;
        EXPECT_EQ(report->GetShortName(), c.shortName) << c.id;
        EXPECT_EQ(report->GetDescription(), c.description) << c.id;
        EXPECT_EQ(report->GetBitmapId(), c.bitmap) << c.id;
        // The static_cast is unchecked at run time, so it holds only while the registered classes
        // derive from CQPReport.
        EXPECT_EQ(static_cast<CQPReport*>(report)->GetManager(), &manager);
    }
}

// Users' parameter choices live in the report instance, so a second CreateReport has to return the
// same object and not a fresh one with default parameters.
TEST_F(ReportManager, FactoryMakesEachReportOnceAndKeepsItsParameters) {
    RegisterFakeReports(manager, {kParamDatePeriod, kParamLevelTasks});
    IQPReport* first = manager.CreateReport(2);
    auto* level =
        dynamic_cast<IQPRParamLevelTasks*>(first->GetParamManager()->FindByKind(kParamLevelTasks));
    ASSERT_NE(level, nullptr);
    level->SetLevel(3);

    IQPReport* again = manager.CreateReport(2);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetParamManager(), first->GetParamManager());
    // Level 3 was set through first and is read through again, which shows that the second call
    // did not initialise the parameters anew.
    EXPECT_EQ(
        dynamic_cast<IQPRParamLevelTasks*>(again->GetParamManager()->FindByKind(kParamLevelTasks))
            ->GetLevel(),
        3);
}

TEST_F(ReportManager, FactoryRefusesIdsOutsideTheCatalogueAndClassesNotBuilt) {
    RegisterFakeReports(manager);
    // The catalogue runs from 1 to 16, so 0 and 17 are the nearest ids outside it.
    for (int32_t id : {0, -1, 17, 1000})
        EXPECT_EQ(manager.CreateReport(id), nullptr) << id;
    EXPECT_FALSE(manager.GetReportFactory()->SetReportClass(
        17, [] { return std::make_unique<FakeReport>(17, std::vector<int32_t>{}); }));

    // A report class taken away is no longer made, and the factory says so.
    CQPReportManager other;
    // Clearing a class returns true because 5 is a catalogue id, while 17 above returns false even
    // with a working maker. The result tells whether the id is valid, not whether a class is now
    // present.
    ASSERT_TRUE(other.GetReportFactory()->SetReportClass(5, nullptr));
    EXPECT_FALSE(other.GetReportFactory()->HasReportClass(5));
    EXPECT_EQ(other.CreateReport(5), nullptr);
}

// A manager without a decoder still makes reports. Their three texts come back empty, so code that
// shows them must cope with empty strings.
TEST_F(ReportManager, WithoutADecoderTheReportTextsStayEmpty) {
    CQPReportManager bare;
    RegisterFakeReports(bare);
    IQPReport* report = bare.CreateReport(2);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetName(), u"");
    EXPECT_EQ(report->GetShortName(), u"");
    EXPECT_EQ(report->GetDescription(), u"");
}

TEST_F(ReportManager, GroupsComeInTheirOrderWithTheirReports) {
    RegisterFakeReports(manager);
    // Has to follow RegisterFakeReports, as a report whose class is not there yet would be left
    // out of its group.
    manager.InitGroups();
    struct Group {
        const char16_t* name;
        int32_t bitmap;
        std::vector<int32_t> ids;
    };
    // Both the group order and the id order inside a group are part of the contract. The lists
    // hold 9 + 2 + 2 + 2 = 15 of the 16 reports.
    const Group expected[] = {
        {u"Current Activities...", 1143, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"Assignments...", 1144, {11, 14}},
        {u"Costs...", 1146, {12, 15}},
        {u"Overview...", 1148, {13, 16}},
    };
    ASSERT_EQ(manager.GetGroupCount(), 4);
    for (int32_t g = 0; g < 4; ++g) {
        IQPReportGroup* group = manager.GetGroup(g);
        const Group& want = expected[g];
        EXPECT_EQ(group->GetName(), want.name);
        EXPECT_EQ(group->GetBitmapId(), want.bitmap);
        // Stops the test on a wrong count, so the loop below cannot dereference a null report.
        ASSERT_EQ(group->GetReportCount(), static_cast<int32_t>(want.ids.size())) << g;
        for (size_t i = 0; i < want.ids.size(); ++i) {
            IQPReport* report = group->GetReport(static_cast<int32_t>(i));
            EXPECT_EQ(report->GetID(), want.ids[i]);
            // The group holds the factory's one instance.
            EXPECT_EQ(report, manager.CreateReport(want.ids[i]));
        }
        // Indexes just outside both ends give null, for reports here and for groups further down.
        EXPECT_EQ(group->GetReport(-1), nullptr);
        EXPECT_EQ(group->GetReport(group->GetReportCount()), nullptr);
    }
    EXPECT_EQ(manager.GetGroup(-1), nullptr);
    EXPECT_EQ(manager.GetGroup(4), nullptr);

    // Report 1 is in no group.
    IQPReport* test = manager.CreateReport(1);
    for (int32_t g = 0; g < 4; ++g) {
        for (int32_t i = 0; i < manager.GetGroup(g)->GetReportCount(); ++i)
            EXPECT_NE(manager.GetGroup(g)->GetReport(i), test);
    }
}

TEST_F(ReportManager, GroupsLeaveOutReportsWhoseClassIsNotBuilt) {
    RegisterFakeReports(manager);
    manager.GetReportFactory()->SetReportClass(3, nullptr);
    manager.GetReportFactory()->SetReportClass(14, nullptr);
    manager.InitGroups();
    ASSERT_EQ(manager.GetGroupCount(), 4);
    // Group 0 normally holds nine reports. Without report 3 it has eight and the rest move up, so
    // index 1 is now report 4. Group 1 loses 14 and keeps only 11.
    EXPECT_EQ(manager.GetGroup(0)->GetReportCount(), 8);
    EXPECT_EQ(manager.GetGroup(0)->GetReport(1)->GetID(), 4);
    EXPECT_EQ(manager.GetGroup(1)->GetReportCount(), 1);
}

TEST_F(ReportManager, GroupHoldsAReportOnce) {
    CQPReportGroup group;
    // The report lives on the stack, so the group may only borrow it and must not delete it.
    FakeReport report(2, {});
    group.AddReport(&report);
    group.AddReport(&report);
    // A null is ignored as quietly as the repeated pointer before it, leaving a count of 1.
    group.AddReport(nullptr);
    EXPECT_EQ(group.GetReportCount(), 1);
}

// The least that satisfies the output interface. The test compares addresses only, so the drawing
// calls do nothing.
class RecordingOutput : public IQLROutput {
public:
    void Open() override {}
    void Close() override {}
    void BeginDocument(IQLRRoot*) override {}
    void BeginTable(IQLRTable*) override {}
    void BeginRow(IQLRTableRow*) override {}
    void BeginCell(IQLRTableCell*) override {}
    void BeginText(IQLRText*) override {}
    void EndDocument(IQLRRoot*) override {}
    void EndTable(IQLRTable*) override {}
    void EndRow(IQLRTableRow*) override {}
    void EndCell(IQLRTableCell*) override {}
    void EndText(IQLRText*) override {}
    void SetPath(std::u16string path) override { m_path = std::move(path); }
    std::u16string GetPath() const override { return m_path; }
    int32_t Show() override { return 0; }
    int32_t Print() override { return 0; }

private:
    std::u16string m_path;
};

TEST_F(ReportManager, WritersAreRegisteredByNumber) {
    RecordingOutput html, excel, rtf, other;
    EXPECT_EQ(manager.GetCurrentOutput(), nullptr);
    // Number 0 is not a usable slot: the registration is dropped, and selecting 0 leaves no
    // current output.
    manager.RegisterOutput(0, &other);
    manager.SetCurrentOutput(0);
    EXPECT_EQ(manager.GetCurrentOutput(), nullptr);

    manager.RegisterOutput(1, &html);
    manager.RegisterOutput(2, &excel);
    manager.RegisterOutput(3, &rtf);
    manager.SetCurrentOutput(1);
    EXPECT_EQ(manager.GetCurrentOutput(), &html);
    manager.SetCurrentOutput(3);
    EXPECT_EQ(manager.GetCurrentOutput(), &rtf);
    // Selecting a number with no writer clears the current output. It does not keep the rtf writer
    // chosen before.
    manager.SetCurrentOutput(4);
    EXPECT_EQ(manager.GetCurrentOutput(), nullptr);

    // Registering a taken number again replaces the earlier writer, so slot 2 now yields other
    // instead of excel.
    manager.RegisterOutput(2, &other);
    manager.SetCurrentOutput(2);
    EXPECT_EQ(manager.GetCurrentOutput(), &other);
}

// Asking twice must give the same object, and the store and parameter factory must end up with the
// fixture's own formatter and decoder.
TEST_F(ReportManager, OwnedPartsAreMadeOnFirstUse) {
    CQLReportStoreManager* store = manager.GetStore();
    EXPECT_EQ(manager.GetStore(), store);
    EXPECT_EQ(store->GetFormatter(), &formats);
    CQPRParamFactory* params = manager.GetParamFactory();
    EXPECT_EQ(manager.GetParamFactory(), params);
    EXPECT_EQ(params->GetStringDecoder(), &decoder);
    EXPECT_EQ(manager.GetReportFactory(), manager.GetReportFactory());
}

TEST_F(ReportManager, TheReportFolderStartsInTheUsersDocuments) {
    // A separate manager shows the default folder before anything has set one.
    CQPReportManager fresh;
    EXPECT_EQ(fresh.GetReportFolder(), GetMyDocumentsFolder());
    EXPECT_FALSE(fresh.GetReportFolder().empty());
    fresh.SetReportFolder(u"/srv/reports");
    EXPECT_EQ(fresh.GetReportFolder(), u"/srv/reports");
}

}  // namespace
