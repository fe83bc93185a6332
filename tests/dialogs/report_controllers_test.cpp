// The report list and report wizard controllers without windows: the catalogue copy, the
// parameter copies loaded from and stored into the real parameters of every catalogue report,
// the pages each report gets, the proposed output file, the split of a chosen path, and a
// whole Generate run with a stand-in wizard window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "report_dialog_fixture.h"

using namespace report_dialog_test;
using hmp::dialogs::kReportFinishPage;
using hmp::dialogs::kWizardFirst;
using hmp::dialogs::kWizardLast;
using hmp::dialogs::kWizardMiddle;
using hmp::dialogs::SQPReportWizardPage;

namespace {

// A wizard window that, when run, lets the test act as the user and then finishes (through
// the controller's Apply, as the sheet's Finish does) or cancels.
class ScriptedWizard : public CQLDialog {
public:
    // There are no controls to read: the test writes straight into the controller's data, so this
    // only reports success.
    bool ControlsToData() override { return true; }
    void EnableControls(bool) override {}
    void DataToControls(CQLDlgData*) override {}
    // Plays one modal run: count it, let the test edit the data, then either leave without Apply()
    // or apply and leave. The edits stay in the data in both cases; Apply() is what carries them
    // further.
    int32_t DoModal() override {
        ++runs;
        // The unchecked cast holds only while this window is attached to the wizard controller,
        // whose data has this type.
        auto* data = static_cast<CQPReportWizardDlgData*>(GetController()->GetData());
        if (user) {
            user(*data);
        }
        if (!finish) {
            return 2;
        }
        GetController()->Apply();
        return 1;
    }

    // May stay empty, in which case the run goes straight to finishing or cancelling.
    std::function<void(CQPReportWizardDlgData&)> user;
    bool finish = true;
    int runs = 0;
};

// What the Finish page stores when its edit shows a path.
void StorePath(CQPReportWizardDlgData& data, const std::u16string& path) {
    // An equal path leaves both value and state alone, so a run in which the user picks nothing
    // does not look like a choice.
    if (path != data.output_path.GetValue()) {
        data.output_path = path;
        data.output_path.SetState(hmp::dialogs::kStateChanged);
    }
}

class ReportControllers : public ::testing::Test, public ReportDialogFixture {
protected:
    void SetUp() override {
        // A non-empty answer from Missing() stops the test here and is printed as the reason.
        ASSERT_EQ(project.Missing(hmp::reports::test::ReportProject::kSchedule), "");
    }

    // Plans the pages from whatever parameters were loaded last, so LoadReport() has to come
    // first.
    std::vector<int32_t> PageKinds() {
        std::vector<int32_t> kinds;
        for (const SQPReportWizardPage& page : hmp::dialogs::PlanReportWizardPages(WizardData()))
            kinds.push_back(page.kind);
        return kinds;
    }
    // Fills the wizard's copies from the report's real parameters without running a window. The
    // ASSERT leaves only this helper; the calling test goes on after a failure.
    void LoadReport(int32_t id) {
        CQPReport* report = RawReport(id);
        ASSERT_NE(report, nullptr) << id;
        wizard->SetParameters(report->GetParamManager(), project.kernel.get());
    }
};

// Short names for the tables below. The last one, F, is no parameter: the page plan adds the
// Finish page by itself.
constexpr int32_t C = kParamColumns;
constexpr int32_t P = kParamProjects;
constexpr int32_t R = kParamResources;
constexpr int32_t D = kParamDatePeriod;
constexpr int32_t T = kParamTimeInterval;
constexpr int32_t L = kParamLevelTasks;
constexpr int32_t F = kReportFinishPage;

TEST_F(ReportControllers, EachCatalogueReportGetsItsPagesEndingWithFinish) {
    const struct {
        std::vector<int32_t> ids;
        std::vector<int32_t> pages;
    } cases[] = {
        {{2, 4, 6, 8, 10}, {P, C, F}},
        {{3, 5, 7, 9}, {D, P, C, F}},  // the parameters' order of these reports
        {{11}, {P, R, C, D, F}},
        {{12}, {D, T, L, P, F}},
        {{13}, {P, F}},
        {{14, 15}, {D, T, P, F}},
        {{16}, {D, C, F}},
    };
    // Counts the ids tried. The table holds 5 + 4 + 1 + 1 + 1 + 2 + 1 = 15, which has to equal the
    // catalogue's size, so a report added there fails this test until it gets a row.
    size_t covered = 0;
    for (const auto& c : cases) {
        for (int32_t id : c.ids) {
            LoadReport(id);
            EXPECT_EQ(PageKinds(), c.pages) << "report " << id;
            ++covered;
        }
    }
    EXPECT_EQ(covered, CatalogueIds().size());
}

TEST_F(ReportControllers, PagesTakeFirstMiddleAndLastPositions) {
    // Without parameters the Finish page stands alone and still takes the last position, not the
    // first.
    CQPReportWizardDlgData data;
    EXPECT_EQ(hmp::dialogs::PlanReportWizardPages(data),
              (std::vector<SQPReportWizardPage>{{F, kWizardLast}}));
    // Pages follow the order in which the parameters were added: the columns come first, the
    // period lands in the middle and Finish closes the row.
    data.params.emplace_back(C, std::make_unique<CQPReportParamDOColumns>(&data));
    data.params.emplace_back(D, std::make_unique<CQPReportParamDODatePeriod>(&data));
    EXPECT_EQ(hmp::dialogs::PlanReportWizardPages(data),
              (std::vector<SQPReportWizardPage>{
                  {C, kWizardFirst}, {D, kWizardMiddle}, {F, kWizardLast}}));
}

TEST(WizardButtons, BackUnlessFirstFinishOnLastElseNext) {
    using hmp::dialogs::SQPWizardButtons;
    // The three flags are back, next and finish, in this order. Next and Finish exclude each other
    // at each position.
    EXPECT_EQ(hmp::dialogs::WizardButtonsAt(kWizardFirst), (SQPWizardButtons{false, true, false}));
    EXPECT_EQ(hmp::dialogs::WizardButtonsAt(kWizardMiddle), (SQPWizardButtons{true, true, false}));
    EXPECT_EQ(hmp::dialogs::WizardButtonsAt(kWizardLast), (SQPWizardButtons{true, false, true}));
}

TEST_F(ReportControllers, ProjectsAndResourcesWithNoneSelectedLoadAllChecked) {
    CQPReport* report = RawReport(11);
    auto* projects = project.ParamOf<IQPRParamProjects>(report, P);
    auto* resources = project.ParamOf<IQPRParamResources>(report, R);
    // An empty selection in the parameter means "everything". Both are cleared so that the load
    // has to fill in the full lists.
    projects->RemoveAll();
    resources->RemoveAll();
    LoadReport(11);
    auto* p = WizardData().FindAs<CQPReportParamDOProjects>(P);
    auto* r = WizardData().FindAs<CQPReportParamDOResources>(R);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(p->objects.size(), 2u);
    EXPECT_EQ(p->objects[0].name, u"Apollo");
    EXPECT_EQ(p->objects[1].name, u"Beacon");
    EXPECT_EQ(p->selected, (std::vector<int32_t>{p->objects[0].id, p->objects[1].id}));
    // Filling in the full list marks the copy as changed, so Finish stores it even when the user
    // touches nothing on that page.
    EXPECT_TRUE(p->IsChanged());
    ASSERT_EQ(r->objects.size(), 3u);
    EXPECT_EQ(r->selected.size(), 3u);
    EXPECT_TRUE(r->IsChanged());

    // A selection that names one project and one resource keeps exactly those.
    projects->Add(project.beacon->GetObjectID());
    // Beacon goes in twice, yet the loaded selection below names it once.
    projects->Add(project.beacon->GetObjectID());
    resources->Add(project.bob->GetObjectID());
    LoadReport(11);
    // The copies are looked up again after the second load instead of keeping the pointers from
    // the first one.
    p = WizardData().FindAs<CQPReportParamDOProjects>(P);
    r = WizardData().FindAs<CQPReportParamDOResources>(R);
    EXPECT_EQ(p->selected, (std::vector<int32_t>{project.beacon->GetObjectID()}));
    EXPECT_EQ(r->selected, (std::vector<int32_t>{project.bob->GetObjectID()}));
}

TEST_F(ReportControllers, AnUnsetPeriodBecomesTheProjectsSpanAndIsWrittenBack) {
    CQPReport* report = RawReport(16);
    auto* period = project.ParamOf<IQPRParamDatePeriod>(report, D);
    // The expected span runs from Apollo's start to the later of the two projects' finishes.
    const double start = project.apollo->GetRootTask()->GetDesignStartDate();
    const double finish = std::max(project.apollo->GetRootTask()->GetDesignFinishDate(),
                                   project.beacon->GetRootTask()->GetDesignFinishDate());
    ASSERT_GT(finish, start);
    const struct {
        // Whole days decide whether a date is set: 0.4 and 0.9 both fall on day 0, so the pair
        // counts as unset and the span replaces it. With 46100 and 0 one date is set, so the pair
        // stays, including the 0 for the end.
        double start, end;  // in the parameter
        double want_start, want_end;
    } cases[] = {
        {0.0, 0.0, start, finish},
        {0.4, 0.9, start, finish},     // still day 0
        {46100.0, 0.0, 46100.0, 0.0},  // one date set: kept as it is
        {46090.0, 46095.0, 46090.0, 46095.0},
    };
    for (const auto& c : cases) {
        period->SetStart(c.start);
        period->SetFinish(c.end);
        LoadReport(16);
        auto* item = WizardData().FindAs<CQPReportParamDODatePeriod>(D);
        ASSERT_NE(item, nullptr);
        EXPECT_DOUBLE_EQ(item->start, c.want_start) << c.start;
        EXPECT_DOUBLE_EQ(item->end, c.want_end) << c.end;
        // Read from the report's own parameter: the load has already written the span back, with
        // no window run and no Finish.
        EXPECT_DOUBLE_EQ(period->GetStart(), c.want_start);
        EXPECT_DOUBLE_EQ(period->GetFinish(), c.want_end);
        // Holds for each row, also where the dates were kept as they were.
        EXPECT_TRUE(item->IsChanged());
    }
}

TEST_F(ReportControllers, FinishStoresOnlyChangedCopiesAndCancelStoresNothing) {
    CQPReport* report = RawReport(12);
    auto* interval = project.ParamOf<IQPRParamTimeInterval>(report, T);
    auto* level = project.ParamOf<IQPRParamLevelTasks>(report, L);
    auto* projects = project.ParamOf<IQPRParamProjects>(report, P);
    // Values that differ from what the callback sets later (1 for both), so a store or a missing
    // one shows.
    interval->SetInterval(2);
    level->SetLevel(3);
    // A local window attached to a controller that outlives it, hence the SetDialog(nullptr) at
    // the end of the test.
    ScriptedWizard window;
    wizard->SetDialog(&window);

    // The user picks weeks and only Beacon; the level copy stays untouched.
    window.user = [this](CQPReportWizardDlgData& data) {
        auto* t = data.FindAs<CQPReportParamDOTimeInterval>(T);
        EXPECT_EQ(t->interval, 2);
        EXPECT_EQ(data.FindAs<CQPReportParamDOLevelTask>(L)->level, 3);
        t->interval = 1;
        t->SetChanged();
        auto* p = data.FindAs<CQPReportParamDOProjects>(P);
        p->selected = {project.beacon->GetObjectID()};
        // Meanwhile the level parameter changes elsewhere: an unchanged copy must not undo it.
        project.ParamOf<IQPRParamLevelTasks>(RawReport(12), L)->SetLevel(1);
    };
    // The cancelled run comes first: the copies were edited and marked, but without Apply() the
    // interval stays 2 and the project selection stays empty.
    window.finish = false;
    LoadReport(12);
    wizard->DoModal();
    EXPECT_FALSE(wizard->IsFinished());
    EXPECT_EQ(interval->GetInterval(), 2);
    EXPECT_EQ(projects->GetCount(), 0);

    // The callback of the cancelled run set the real level to 1. It goes back to 3, because the
    // callback expects to find 3 in the freshly loaded copy.
    level->SetLevel(3);
    window.finish = true;
    // A new load replaces the edits left over from the cancelled run with the parameters' present
    // values.
    LoadReport(12);
    wizard->DoModal();
    EXPECT_TRUE(wizard->IsFinished());
    EXPECT_EQ(interval->GetInterval(), 1);
    // The copy still holds 3 and the parameter was set to 1 during the run. A result of 3 would
    // mean that an unchanged copy had been stored.
    EXPECT_EQ(level->GetLevel(), 1);
    ASSERT_EQ(projects->GetCount(), 1);
    EXPECT_EQ(projects->GetAt(0), project.beacon->GetObjectID());
    wizard->SetDialog(nullptr);
}

TEST_F(ReportControllers, ColumnsLoadUnchangedAndStoreCheckedSortAndOrder) {
    CQPReport* report = RawReport(2);
    auto* columns = project.ParamOf<IQPRParamColums>(report, C);
    ASSERT_GE(columns->GetColumnCount(), 2);
    // Hides one column so that both a checked and an unchecked entry come out of the load.
    columns->GetColumn(1)->SetShown(false);
    LoadReport(2);
    auto* item = WizardData().FindAs<CQPReportParamDOColumns>(C);
    ASSERT_EQ(item->columns.size(), static_cast<size_t>(columns->GetColumnCount()));
    EXPECT_EQ(item->columns[0].name, columns->GetColumn(0)->GetName());
    EXPECT_TRUE(item->columns[0].checked);
    EXPECT_FALSE(item->columns[1].checked);
    EXPECT_EQ(item->columns[0].sortable, columns->GetColumn(0)->IsSortable());
    EXPECT_EQ(item->sort_column, columns->GetSortColumn());
    // Unlike projects and resources, columns are taken over as they stand, so the load leaves no
    // change mark and Store() answers false.
    EXPECT_FALSE(item->IsChanged());
    EXPECT_FALSE(item->Store(columns));

    item->columns[0].checked = false;
    item->columns[1].checked = true;
    item->sort_column = 1;
    item->descending = 1;
    // Store() refused the unmarked copy above. With the mark set, the refusal on the next lines
    // can only come from the wrong parameter kind.
    item->SetChanged();
    // A copy stores into a parameter of its own kind only.
    EXPECT_FALSE(item->Store(project.ParamOf<IQPRParam>(report, P)));
    // The refused load must also leave the edits in place, since the store that follows writes
    // exactly them.
    EXPECT_FALSE(item->Load(project.ParamOf<IQPRParam>(report, P), project.kernel.get()));
    ASSERT_TRUE(item->Store(columns));
    EXPECT_FALSE(columns->GetColumn(0)->IsShown());
    EXPECT_TRUE(columns->GetColumn(1)->IsShown());
    EXPECT_EQ(columns->GetSortColumn(), 1);
    EXPECT_TRUE(columns->GetDescending());
}

TEST_F(ReportControllers, NoParametersLeaveTheCopiesAsTheyWere) {
    LoadReport(13);
    ASSERT_EQ(WizardData().params.size(), 1u);
    // A manager without parameters is handled like a null one: the single copy of report 13 stays,
    // while GetParamManager() answers null.
    CQPRParamManager empty(nullptr);
    wizard->SetParameters(&empty, project.kernel.get());
    EXPECT_EQ(WizardData().params.size(), 1u);
    EXPECT_EQ(wizard->GetParamManager(), nullptr);
    wizard->SetParameters(nullptr, project.kernel.get());
    EXPECT_EQ(WizardData().params.size(), 1u);
}

TEST_F(ReportControllers, ProposalCountsUpWhileTheFileExists) {
    // The local name hides the fixture's folder member, which is why that one is reached through
    // this.
    const std::u16string folder = hmp::platform::FromUtf8(this->folder.Root().string());
    const std::string root = this->folder.Root().string();
    using hmp::dialogs::ProposeReportPath;
    EXPECT_EQ(ProposeReportPath(folder, u"Plan Tasks", 1), folder + u"/Plan Tasks.html");
    // Format numbers 1, 2 and 3 give .html, .xls and .rtf. A folder that already ends in a
    // separator does not get a second one.
    EXPECT_EQ(ProposeReportPath(folder + u"/", u"Plan Tasks", 2), folder + u"/Plan Tasks.xls");
    EXPECT_EQ(ProposeReportPath(folder, u"Plan Tasks", 3), folder + u"/Plan Tasks.rtf");
    // With "Plan Tasks.html" taken, the number 1 is put directly behind the name; with that file
    // taken as well, the proposal moves on to 2.
    std::ofstream(root + "/Plan Tasks.html") << "x";
    EXPECT_EQ(ProposeReportPath(folder, u"Plan Tasks", 1), folder + u"/Plan Tasks1.html");
    std::ofstream(root + "/Plan Tasks1.html") << "x";
    EXPECT_EQ(ProposeReportPath(folder, u"Plan Tasks", 1), folder + u"/Plan Tasks2.html");
    // Other formats are not held up by the HTML files.
    EXPECT_EQ(ProposeReportPath(folder, u"Plan Tasks", 3), folder + u"/Plan Tasks.rtf");
}

TEST(ReportPathSplit, FolderKeepsItsSeparatorAndTheNameLosesOnlyItsExtension) {
    // The cut is made behind the last separator of either kind, so "/a/b\\c.rtf" gives "/a/b\\"
    // and "c". The name then loses what follows its last dot, except when that dot is its first
    // character, as in ".hidden". Without a usable separator both parts are empty, even though the
    // path has a name.
    const struct {
        std::u16string path;
        std::u16string folder;
        std::u16string name;
    } cases[] = {
        {u"/out/my.plan.html", u"/out/", u"my.plan"},
        {u"C:\\Out\\my.plan.html", u"C:\\Out\\", u"my.plan"},
        {u"/a/b\\c.rtf", u"/a/b\\", u"c"},
        {u"/out/Plan Tasks", u"/out/", u"Plan Tasks"},
        {u"/out/.hidden", u"/out/", u".hidden"},
        {u"my.html", u"", u""},
        {u"/my.html", u"", u""},  // the first character is never the separator
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const hmp::dialogs::SQPReportPathSplit split = hmp::dialogs::SplitReportPath(c.path);
        EXPECT_EQ(split.folder, c.folder) << hmp::platform::ToUtf8(c.path);
        EXPECT_EQ(split.name, c.name) << hmp::platform::ToUtf8(c.path);
    }
}

TEST_F(ReportControllers, ACatalogueCopyOfTheFourGroups) {
    ASSERT_EQ(ListData().groups.size(), 4u);
    // Collects the ids group by group. The comparison below checks the order as well as the set,
    // for example 14 before 12.
    std::vector<int32_t> ids;
    for (size_t g = 0; g < ListData().groups.size(); ++g) {
        const CQPReportObjectGroup& group = *ListData().groups[g];
        IQPReportGroup* source = project.manager.GetGroup(static_cast<int32_t>(g));
        EXPECT_EQ(group.name, source->GetName());
        // A group has no description of its own: its name serves as both.
        EXPECT_EQ(group.description, source->GetName());
        EXPECT_EQ(group.bitmap_id, source->GetBitmapId());
        EXPECT_FALSE(group.name.empty());
        for (const auto& report : group.reports)
            ids.push_back(report->id);
    }
    EXPECT_EQ(ids, CatalogueIds());
    // Takes a report id and a group index. A non-zero id looks for a report, while id 0 makes the
    // index count. An unknown id such as 99, or index 4 with four groups, gives null.
    const CQPReportObjectItem* who = ListData().FindEntry(11, -1);
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->name, RawReport(11)->GetName());
    EXPECT_EQ(who->description, RawReport(11)->GetDescription());
    EXPECT_EQ(ListData().FindEntry(0, 2), ListData().groups[2].get());
    EXPECT_EQ(ListData().FindEntry(99, -1), nullptr);
    EXPECT_EQ(ListData().FindEntry(0, 4), nullptr);
}

TEST(ReportProposedName, TitleUpToItsFirstDotABlankAndTheReportName) {
    // The title is cut at its first dot, so "a.b.c" leaves "a". A chosen path is cut at its last
    // dot instead, see the split above.
    EXPECT_EQ(CQPReportListDlgController::ProposedFileName(u"Plan.2024", u"Who Does What"),
              u"Plan Who Does What");
    EXPECT_EQ(CQPReportListDlgController::ProposedFileName(u"a.b.c", u"R"), u"a R");
    EXPECT_EQ(CQPReportListDlgController::ProposedFileName(u"Plan", u"R"), u"Plan R");
}

TEST_F(ReportControllers, GenerateRunsTheWizardThenWritesAndShowsTheChosenFile) {
    ScriptedWizard window;
    wizard->SetDialog(&window);
    // The folder has to exist before the report is written into it.
    std::filesystem::create_directories(folder.Path("chosen"));
    const std::u16string chosen = folder.Wide("chosen") + u"/my.plan.rtf";
    std::u16string proposed;
    window.user = [&](CQPReportWizardDlgData& data) {
        proposed = data.file_name;
        EXPECT_EQ(data.format, 3);
        // At this point the path holds just the preferred folder; the proposed name is kept
        // separately in file_name.
        EXPECT_EQ(data.output_path.GetValue(), preference.path);
        StorePath(data, chosen);
    };
    ListData().report_id = 11;
    ListData().format = 3;
    // Runs everything before it returns: the wizard with the scripted user, the writing of the
    // file and the hand-over to the launcher.
    list->Apply();
    EXPECT_EQ(proposed, u"Plan " + RawReport(11)->GetName());
    // The chosen path is split into ".../chosen/" for the preference and "my.plan" for the name.
    // The inner dot survives because only ".rtf" is the extension.
    EXPECT_EQ(preference.path, folder.Wide("chosen") + u"/");
    EXPECT_EQ(wizard->GetFileName(), u"my.plan");
    // The manager started with a folder that does not exist, so its folder must have been replaced
    // before generating.
    EXPECT_EQ(project.manager.GetReportFolder(), preference.path);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("chosen/my.plan.rtf")));
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(launcher.opened[0]).filename(), "my.plan.rtf");

    // Cancelled: nothing written, the preference and the name stay.
    window.finish = false;
    // The path reaches the wizard's data, but without Apply() it is neither split nor stored.
    window.user = [&](CQPReportWizardDlgData& data) { StorePath(data, folder.Wide("other.html")); };
    ListData().format = 1;
    list->Apply();
    // Shows that the wizard did open a second time and was cancelled, rather than being skipped.
    EXPECT_EQ(window.runs, 2);
    EXPECT_EQ(preference.path, folder.Wide("chosen") + u"/");
    // The second run put its own proposal in place of the earlier "my.plan"; the cancelled path
    // did not.
    EXPECT_EQ(wizard->GetFileName(), u"Plan " + RawReport(11)->GetName());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("other.html")));
    EXPECT_EQ(launcher.opened.size(), 1u);
    wizard->SetDialog(nullptr);
}

TEST_F(ReportControllers, GenerateDoesNothingWithoutReportWizardOrDocument) {
    // With no user callback and finish left on, this window would complete a report if it were
    // ever run, so a missed check would show in runs and in the launcher.
    ScriptedWizard window;
    wizard->SetDialog(&window);
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"a group selected", [&] { ListData().report_id = 0; }},
        {"an unknown report", [&] { ListData().report_id = 99; }},
        {"no document", [&] { list->SetDocumentTitle(std::nullopt); }},
        {"no wizard", [&] { list->SetDialogRegistry(nullptr); }},
    };
    for (const auto& c : cases) {
        // Title, registry and report id persist between rounds. Each round restores a working
        // set-up and then breaks exactly one part of it.
        ListData().report_id = 2;
        list->SetDocumentTitle(u"Plan");
        list->SetDialogRegistry(&factory);
        c.arrange();
        list->Apply();
        EXPECT_EQ(window.runs, 0) << c.what;
    }
    EXPECT_TRUE(launcher.opened.empty());
    wizard->SetDialog(nullptr);
}

}  // namespace
