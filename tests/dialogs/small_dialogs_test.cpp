// The column customization, workspace properties and export dialogs' controllers, without
// windows: a real grid header manager, a real project kernel with its property manager and a
// format manager, and a stand-in view for the modal runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/export_ms_project_xml_dlg_controller.h"
#include "dialogs/export_outline_dlg_controller.h"
#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/workspase_prop_dlg_controller.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "reports/format_manager.h"
#include "tests/dialogs/workspace_document.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

using hmp::dialogs::kStateChanged;
using hmp::dialogs::kStateUnchanged;

// --- Column customization ----------------------------------------------------------------------

class ColumnsTest : public ::testing::Test {
protected:
    // The kernel is initialised before its grid control is fetched, and InitData gives the
    // controller the data object that SetGrid fills. Tests with a controller that has no data
    // build their own.
    ColumnsTest() : kernel(std::make_unique<CZRGridKernel>(nullptr)) {
        kernel->Init();
        grid = kernel->GetGridControl();
        controller.InitData();
    }
    // Columns get their index from the order of the captions, starting at 0, and are shown from
    // the start. The expected display orders in the tests refer to these indexes.
    void AddColumns(std::initializer_list<const char16_t*> captions) {
        for (const char16_t* caption : captions) {
            grid->AddColumn(60, caption);
        }
    }
    // Collects the shown state of each listed line and checks on the way that the keys run 0, 1, 2
    // without a gap: the number of entries read so far is the key expected next.
    std::vector<bool> Listed() const {
        std::vector<bool> visible;
        for (const auto& [position, entry] : controller.GetColumnsData()->columns) {
            EXPECT_EQ(position, static_cast<int32_t>(visible.size()));
            visible.push_back(entry.visible);
        }
        return visible;
    }
    // What the dialog's OK stores: one entry per line, captions empty.
    void Check(const std::vector<bool>& lines) {
        // Line k stands for grid column k + 2, because the first two columns are not listed. The
        // old entries are cleared first; otherwise a shorter list would keep lines left by
        // SetGrid.
        auto& columns = controller.GetColumnsData()->columns;
        columns.clear();
        for (size_t k = 0; k < lines.size(); ++k) {
            columns[static_cast<int32_t>(k)] = {u"", lines[k]};
        }
    }

    std::unique_ptr<CZRGridKernel> kernel;
    // Belongs to the kernel and must not be used after it is gone.
    CZRGridControl* grid = nullptr;
    CQPGridColumnsCustomizeDlgController controller;
};

TEST_F(ColumnsTest, ListsColumnsFromTheThirdWithCaptionAndShownState) {
    AddColumns({u"#", u"Name", u"Duration", u"Start", u"Finish"});
    grid->MoveColumn(3, -1);  // Start hidden
    controller.SetGrid(grid);
    const auto& columns = controller.GetColumnsData()->columns;
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns.at(0).caption, u"Duration");
    EXPECT_EQ(columns.at(1).caption, u"Start");
    EXPECT_EQ(columns.at(2).caption, u"Finish");
    EXPECT_EQ(Listed(), (std::vector<bool>{true, false, true}));

    // A second grid replaces the list.
    auto other_kernel = std::make_unique<CZRGridKernel>(nullptr);
    other_kernel->Init();
    CZRGridControl* other = other_kernel->GetGridControl();
    other->AddColumn(60, u"#");
    other->AddColumn(60, u"Name");
    other->AddColumn(60, u"Cost");
    controller.SetGrid(other);
    // Of three columns only the third is listed. Lines left over from the first grid would raise
    // the size.
    ASSERT_EQ(controller.GetColumnsData()->columns.size(), 1u);
    EXPECT_EQ(controller.GetColumnsData()->columns.at(0).caption, u"Cost");
    EXPECT_EQ(controller.GetGrid(), other);
}

// One run of Apply, described by the display order it starts from, the boxes checked and the
// display order it must leave. An order names column indexes; a column missing from it is hidden.
struct ApplyCase {
    const char* name;
    // Display order before the dialog runs (columns 0..5 exist).
    std::vector<int32_t> before;
    std::vector<bool> checked;  // lines for columns 2..5
    std::vector<int32_t> after;
};

const ApplyCase kApplyCases[] = {
    {"all kept", {0, 1, 2, 3, 4, 5}, {true, true, true, true}, {0, 1, 2, 3, 4, 5}},
    {"all unchecked", {0, 1, 2, 3, 4, 5}, {false, false, false, false}, {0, 1}},
    {"reordered come back in grid order",
     {0, 1, 5, 3, 2, 4},
     {true, true, true, true},
     {0, 1, 2, 3, 4, 5}},
    {"hidden shown at its grid place", {0, 1, 2, 5}, {true, true, true, true}, {0, 1, 2, 3, 4, 5}},
    {"mixed", {0, 1, 4, 2, 5}, {false, true, true, false}, {0, 1, 3, 4}},
    {"first two out of order", {1, 0, 3}, {true, false, false, true}, {0, 1, 2, 5}},
    {"first two hidden", {4, 2}, {false, false, true, false}, {0, 1, 4}},
};

class ColumnsApplyTest : public ColumnsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ColumnsApplyTest, ShowsTheFirstTwoThenTheCheckedInGridOrder) {
    const ApplyCase& c = GetParam();
    AddColumns({u"#", u"Name", u"A", u"B", u"C", u"D"});
    for (int32_t column = 0; column < 6; ++column) {
        // Hiding every column first gives each case the same empty start.
        grid->MoveColumn(column, -1);
    }
    // Remove everything, then show in the wanted order by appending.
    for (int32_t column : c.before) {
        // The number of shown columns is the position just past the last one, so each call appends
        // and the order of the list becomes the display order.
        grid->MoveColumn(column, grid->GetShownColumnCount());
    }
    // Stops here if the starting order could not be built, since the result of Apply would then
    // prove nothing.
    ASSERT_EQ(grid->GetDisplayOrder(), c.before);

    controller.SetGrid(grid);
    // Comes after SetGrid, which would overwrite these lines with the state of the grid.
    Check(c.checked);
    controller.Apply();
    EXPECT_EQ(grid->GetDisplayOrder(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, ColumnsApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "all kept" becomes all_kept. The cast is needed because
                             // isalnum is undefined for negative char values. Names must still
                             // differ after the replacement.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(ColumnsTest, ATwoColumnGridListsNothingAndKeepsItsTwoColumns) {
    AddColumns({u"#", u"Name"});
    controller.SetGrid(grid);
    EXPECT_TRUE(controller.GetColumnsData()->columns.empty());
    // An empty list is not a reason to hide everything: the first two columns are shown regardless
    // of it.
    controller.Apply();
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ColumnsTest, WithoutAGridOrDataNothingHappens) {
    AddColumns({u"#", u"Name", u"A"});
    controller.SetGrid(nullptr);
    EXPECT_TRUE(controller.GetColumnsData()->columns.empty());
    // An unchecked line would hide column 2 if Apply still reached the grid, so the unchanged
    // order below means something.
    Check({false});
    controller.Apply();  // no grid
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 2}));

    // InitData is left out on purpose; both calls have to cope with the missing data object.
    CQPGridColumnsCustomizeDlgController bare;  // no data object
    bare.SetGrid(grid);
    bare.Apply();
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 2}));
}

// --- Workspace properties ---------------------------------------------------------------------

using hmp::dialogs::test::WorkspaceDocument;

// The ids of the kernel properties written, in order.
class PropertyWrites : public CZREventListenerT<CZREventEnum> {
public:
    // Events of other types pass through unrecorded. The ids are kept in order of arrival, so a
    // test can check the sequence of writes as well as their number.
    int32_t OnEvent(const Event& event) override {
        if (const auto* update = dynamic_cast<const CZREventUpdateKernelProp*>(&event)) {
            ids.push_back(update->GetPropertyID());
        }
        return 0;
    }
    std::vector<int32_t> ids;
};

class FormatsHeard : public CQLFormatManagerListener {
public:
    // Counts notifications, not changed fields, which is how one call for several changes can be
    // told from several calls.
    void OnFormatsChanged() override { ++count; }
    int count = 0;
};

class WorkspaceTest : public ::testing::Test {
protected:
    WorkspaceTest() {
        // The document is filled before the observers are attached, so its own set-up writes do
        // not appear in the lists that tests compare exactly.
        doc.Seed();
        doc.formats.AddObserver(&heard);
        doc.GetKernel()->GetChainedEventManager()->AddListener(&writes);
        controller.InitData();
    }
    // Needs InitData to have run. The reference is good only until the next InitData, which
    // replaces the object, so tests ask for it anew.
    CQPWorkspasePropDlgData& Data() { return *controller.GetWorkspaceData(); }

    WorkspaceDocument doc;
    FormatsHeard heard;
    PropertyWrites writes;
    CQPWorkspasePropDlgController controller;
};

TEST_F(WorkspaceTest, LoadsTheFormatsAndTheKernelPropertiesAsIntegers) {
    controller.LoadFromDocument(&doc);
    EXPECT_EQ(controller.GetDocument(), &doc);
    EXPECT_TRUE(controller.IsActive());
    EXPECT_TRUE(Data().IsValid());
    EXPECT_EQ(Data().symbol.GetValue(), u"$");
    EXPECT_EQ(Data().position.GetValue(), 0);
    EXPECT_EQ(Data().digits.GetValue(), 2);
    // The seeded 7, 35 and 21 differ from the data object's own default of 8 hours a day, so a
    // load that did nothing would show.
    EXPECT_EQ(Data().hoursPerDay.GetValue(), 7);
    EXPECT_EQ(Data().hoursPerWeek.GetValue(), 35);
    EXPECT_EQ(Data().daysPerMonth.GetValue(), 21);
    for (CBaseValueState* field : Data().GetFields()) {
        // The state matters as much as the value: a field that came out of loading as changed
        // would be written back by the next Apply.
        EXPECT_EQ(field->GetState(), kStateUnchanged) << field->GetIndex();
    }
}

TEST_F(WorkspaceTest, MissingOrDamagedPropertiesLoadTheDefaults) {
    doc.GetKernel()->BeginTransaction();
    doc.Properties()->SetDouble(kQPPropHoursPerDay, 0.0);
    doc.Properties()->SetDouble(kQPPropHoursPerWeek, -4.0);
    // Zero and negative values are replaced by the defaults, but 12.75 is positive and usable, so
    // it is kept and cut to 12, not rounded to 13.
    doc.Properties()->SetDouble(kQPPropDaysPerMonth, 12.75);
    doc.GetKernel()->EndTransaction();
    controller.LoadFromDocument(&doc);
    EXPECT_EQ(Data().hoursPerDay.GetValue(), kQPDefaultHoursPerDay);
    EXPECT_EQ(Data().hoursPerWeek.GetValue(), kQPDefaultHoursPerWeek);
    EXPECT_EQ(Data().daysPerMonth.GetValue(), 12);  // cut to an integer
}

TEST_F(WorkspaceTest, WithoutFormatsNothingIsLoadedOrApplied) {
    doc.has_formats = false;
    controller.LoadFromDocument(&doc);
    EXPECT_FALSE(Data().IsValid());
    EXPECT_EQ(Data().hoursPerDay.GetValue(), 8);  // the data object's own default
    // Gives Apply a changed field, so the empty list of writes shows that the document was left
    // alone and not merely that there was nothing to do.
    Data().hoursPerDay = 9;
    controller.Apply();
    EXPECT_TRUE(writes.ids.empty());
    EXPECT_FALSE(doc.modified);

    // A null document must be accepted, and Apply must then have no target.
    controller.LoadFromDocument(nullptr);
    controller.Apply();
    EXPECT_TRUE(writes.ids.empty());
}

struct WorkspaceCase {
    const char* name;
    // Plays the user's changes on the data after it was loaded, without going through a view.
    std::function<void(CQPWorkspasePropDlgData&)> edit;
    std::vector<int32_t> written;  // kernel properties, in order
    bool currency_changed;
};

const WorkspaceCase kWorkspaceCases[] = {
    {"nothing", [](CQPWorkspasePropDlgData&) {}, {}, false},
    {"typed back to the loaded value",
     [](CQPWorkspasePropDlgData& d) {
         // Going from 35 to 36 and back leaves nothing to write: a field is compared with the
         // value loaded, not marked for good by its first edit.
         d.hoursPerWeek = 36;
         d.hoursPerWeek = 35;
         d.symbol = u"EUR";
         d.symbol = u"$";
     },
     {},
     false},
    {"hours per week only",
     [](CQPWorkspasePropDlgData& d) { d.hoursPerWeek = 40; },
     {0x103},
     false},
    {"all three hours",
     [](CQPWorkspasePropDlgData& d) {
         // The fields are set month first, yet the ids are expected in ascending order, so the
         // order of writing does not follow the order of editing.
         d.daysPerMonth = 22;
         d.hoursPerDay = 8;
         d.hoursPerWeek = 40;
     },
     {0x102, 0x103, 0x104},
     false},
    {"symbol only", [](CQPWorkspasePropDlgData& d) { d.symbol = u"EUR"; }, {}, true},
    {"position and digits",
     [](CQPWorkspasePropDlgData& d) {
         // Two currency fields change here, and the test still expects a single notification.
         d.position = 3;
         d.digits = 0;
     },
     {},
     true},
};

class WorkspaceApplyTest : public WorkspaceTest,
                           public ::testing::WithParamInterface<WorkspaceCase> {};

TEST_P(WorkspaceApplyTest, WritesOnlyWhatChanged) {
    const WorkspaceCase& c = GetParam();
    controller.LoadFromDocument(&doc);
    c.edit(Data());
    controller.Apply();
    EXPECT_EQ(writes.ids, c.written);
    // Only a currency change marks the document modified through this flag; a change of the hour
    // values is seen as kernel property writes.
    EXPECT_EQ(doc.modified, c.currency_changed);
    EXPECT_EQ(heard.count, c.currency_changed ? 1 : 0);
    // What was written is what the data holds.
    EXPECT_EQ(doc.formats.GetCurrencySymbol(), Data().symbol.GetValue());
    // Holds for untouched fields too, because the data then still has the loaded value. A write to
    // the wrong field would break one of these comparisons.
    EXPECT_EQ(doc.formats.GetCurrencyPosition(), Data().position.GetValue());
    EXPECT_EQ(doc.formats.GetCurrencyDigits(), Data().digits.GetValue());
    EXPECT_EQ(doc.Property(kQPPropHoursPerDay), Data().hoursPerDay.GetValue());
    EXPECT_EQ(doc.Property(kQPPropHoursPerWeek), Data().hoursPerWeek.GetValue());
    EXPECT_EQ(doc.Property(kQPPropDaysPerMonth), Data().daysPerMonth.GetValue());
}

INSTANTIATE_TEST_SUITE_P(Table, WorkspaceApplyTest, ::testing::ValuesIn(kWorkspaceCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // Replaces the characters GoogleTest does not allow, as for the
                                 // column cases: "symbol only" becomes symbol_only.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(WorkspaceTest, ThreeHourValuesComeBackWithOneUndo) {
    controller.LoadFromDocument(&doc);
    Data().hoursPerDay = 6;
    Data().hoursPerWeek = 30;
    Data().daysPerMonth = 18;
    controller.Apply();
    ASSERT_EQ(doc.Property(kQPPropHoursPerWeek), 30.0);

    // The three writes form one undo step. Were each its own step, the first Undo would bring back
    // one value and the last Undo below would still find work.
    EXPECT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(doc.Property(kQPPropHoursPerDay), 7.0);
    EXPECT_EQ(doc.Property(kQPPropHoursPerWeek), 35.0);
    EXPECT_EQ(doc.Property(kQPPropDaysPerMonth), 21.0);
    // Nothing is left to undo, so neither the seeding nor the currency fields added a step of
    // their own.
    EXPECT_FALSE(doc.Undo().Undo());
}

TEST_F(WorkspaceTest, ANewDataObjectForgetsTheDocument) {
    controller.LoadFromDocument(&doc);
    // The fresh data object holds defaults that do not come from the document. Dropping the
    // document with the old object keeps a later Apply from writing them into it.
    controller.InitData();
    EXPECT_EQ(controller.GetDocument(), nullptr);
    Data().hoursPerDay = 3;
    controller.Apply();
    EXPECT_TRUE(writes.ids.empty());
}

// --- Export dialogs ---------------------------------------------------------------------------

// Copies of the data as the view found them at the start of each run.
struct XmlSeen {
    bool accepted;
    int32_t projectId;
    bool includeSubprojects;
    // Only the number of projects is kept, enough to tell that the list survived the reset between
    // runs.
    size_t projects;
};

// Plays the dialog window. The controller's DoModal ends up in this DoModal, which notes the data
// as it found it and then lets run act as the user. The run function must be set first, as calling
// an empty std::function throws.
class XmlView : public CQLDialog {
public:
    bool ControlsToData() override { return true; }
    void DataToControls(CQLDlgData*) override {}
    void EnableControls(bool) override {}
    int32_t DoModal() override {
        auto& data = *dynamic_cast<CQPExportMSProjectXMLDlgData*>(GetController()->GetData());
        // Has to come before run, which changes the very object being recorded.
        seen.push_back(
            {data.accepted, data.projectId, data.includeSubprojects, data.projects.size()});
        return run(data);
    }
    std::function<int32_t(CQPExportMSProjectXMLDlgData&)> run;
    std::vector<XmlSeen> seen;
};

TEST(ExportXmlController, EveryRunStartsOnAllProjectsWithSubprojectsAndNotAccepted) {
    CQPExportMSProjectXMLDlgController controller;
    controller.InitData();
    XmlView view;
    controller.SetDialog(&view);
    controller.SetProjects({{7, u"Roads"}, {3, u"Bridges"}});
    // The projects are kept in a map, so they are ordered by id: 3 comes first although 7 was
    // given first.
    EXPECT_EQ(controller.GetExportData()->projects.begin()->first, 3);

    view.run = [](CQPExportMSProjectXMLDlgData& data) {
        data.projectId = 7;
        data.includeSubprojects = false;
        data.accepted = true;
        // The view's answer is handed through as the controller's own result, while acceptance is
        // read from the data and not from this number.
        return 1;
    };
    EXPECT_EQ(controller.DoModal(), 1);
    EXPECT_TRUE(controller.IsAccepted());
    EXPECT_EQ(controller.GetProjectId(), 7);
    EXPECT_FALSE(controller.GetIncludeSubprojects());

    // A run that ends without the view answering (the window went away) consents to nothing.
    view.run = [](CQPExportMSProjectXMLDlgData&) { return 2; };
    // The second view sets nothing, so all the values checked next come from the reset before the
    // run: no consent, project 0 for all projects, and subprojects included.
    EXPECT_EQ(controller.DoModal(), 2);
    EXPECT_FALSE(controller.IsAccepted());
    EXPECT_EQ(controller.GetProjectId(), 0);
    EXPECT_TRUE(controller.GetIncludeSubprojects());

    ASSERT_EQ(view.seen.size(), 2u);
    for (const XmlSeen& seen : view.seen) {
        EXPECT_FALSE(seen.accepted);
        EXPECT_EQ(seen.projectId, 0);
        EXPECT_TRUE(seen.includeSubprojects);
        EXPECT_EQ(seen.projects, 2u);
    }
    // The view is declared after the controller and so is destroyed first; detaching it leaves the
    // controller no pointer to a dead object.
    controller.SetDialog(nullptr);
}

TEST(ExportXmlController, SetProjectsReplacesTheListAndToleratesItsOwnMap) {
    CQPExportMSProjectXMLDlgController controller;
    controller.InitData();
    controller.SetProjects({{1, u"A"}, {2, u"B"}});
    controller.SetProjects({{5, u"C"}});
    EXPECT_EQ(controller.GetExportData()->projects, (std::map<int32_t, std::u16string>{{5, u"C"}}));
    // Passes the controller its own list. Clearing the list before reading the argument would
    // leave it empty when both are the same map, so the one entry must still be there.
    controller.SetProjects(controller.GetExportData()->projects);
    EXPECT_EQ(controller.GetExportData()->projects.size(), 1u);
}

struct OutlineSeen {
    bool spaces;
    bool subprojects;
    bool confirmed;
};

// Works like the XML view above: it notes the data first, then lets run answer for the user, and
// it needs a controller that has its data object.
class OutlineView : public CQLDialog {
public:
    bool ControlsToData() override { return true; }
    void DataToControls(CQLDlgData*) override {}
    void EnableControls(bool) override {}
    int32_t DoModal() override {
        auto& data = *dynamic_cast<CQPExportOutlineDlgData*>(GetController()->GetData());
        seen.push_back({data.indentWithSpaces, data.includeSubprojects, data.confirmed});
        return run(data);
    }
    std::function<int32_t(CQPExportOutlineDlgData&)> run;
    std::vector<OutlineSeen> seen;
};

TEST(ExportOutlineController, EveryRunStartsFromTabsWithSubprojectsAndNotConfirmed) {
    CQPExportOutlineDlgController controller;
    controller.InitData();
    OutlineView view;
    controller.SetDialog(&view);
    // Turns every option away from its starting value, so that the second run can show each one
    // being reset.
    view.run = [](CQPExportOutlineDlgData& data) {
        data.indentWithSpaces = true;
        data.includeSubprojects = false;
        data.confirmed = true;
        return 1;
    };
    EXPECT_EQ(controller.DoModal(), 1);
    EXPECT_TRUE(controller.IsConfirmed());
    EXPECT_TRUE(controller.UseSpaces());
    EXPECT_FALSE(controller.IncludeSubprojects());

    view.run = [](CQPExportOutlineDlgData&) { return 2; };
    EXPECT_EQ(controller.DoModal(), 2);
    // The choices of the first run do not carry over: without an answer from the view the export
    // counts as not confirmed, even though the run before it was.
    EXPECT_FALSE(controller.IsConfirmed());
    EXPECT_FALSE(controller.UseSpaces());
    EXPECT_TRUE(controller.IncludeSubprojects());

    ASSERT_EQ(view.seen.size(), 2u);
    for (const OutlineSeen& seen : view.seen) {
        EXPECT_FALSE(seen.spaces);
        EXPECT_TRUE(seen.subprojects);
        EXPECT_FALSE(seen.confirmed);
    }
    controller.SetDialog(nullptr);
}

TEST(ExportControllers, WithoutADataObjectEveryAnswerIsNo) {
    CQPExportOutlineDlgController outline;
    EXPECT_FALSE(outline.UseSpaces());
    // With a data object this option starts as true; without one the answer is false, so a caller
    // cannot mistake a missing object for a choice.
    EXPECT_FALSE(outline.IncludeSubprojects());
    EXPECT_FALSE(outline.IsConfirmed());
    // The result 0 differs from the 1 and 2 that the views return, and marks a run that did not
    // take place.
    EXPECT_EQ(outline.DoModal(), 0);
    outline.SetConfirmed(true);
    EXPECT_FALSE(outline.IsConfirmed());

    CQPExportMSProjectXMLDlgController xml;
    EXPECT_FALSE(xml.IsAccepted());
    EXPECT_FALSE(xml.GetIncludeSubprojects());
    EXPECT_EQ(xml.GetProjectId(), 0);
    xml.SetProjects({{1, u"A"}});
    // The setters have nowhere to store a value without a data object, so they must do nothing,
    // and acceptance cannot be forced before InitData.
    xml.SetAccepted(true);
    EXPECT_FALSE(xml.IsAccepted());
    EXPECT_EQ(xml.DoModal(), 0);
}

}  // namespace
