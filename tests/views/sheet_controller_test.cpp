// The project list and the resource sheet on the real model and grid: rows kept in step with
// the model, deletes as undo steps, the filter message, sorting, fonts, menus, texts, printing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "tests/views/sheet_fixture.h"
#include "views/filter_items.h"

namespace sheet_test {
namespace {

// Drives the two sheet controllers through a real document: a test changes the model inside a
// transaction or calls a controller directly, then reads the outcome back from the grid's cell
// texts. Mark and Refreshed work as a pair around such a change, the first overwriting column 1 in
// the grid alone, the second counting the rows that were written again since. Row 0 is the header,
// so data rows and selections count from 1. The fixture builds a new document for each test, so no
// rows or undo steps carry over.
class SheetTest : public SheetFixture {
protected:
    // Every data row's cell 1 set to a mark, so a refresh shows as the mark's absence.
    static void Mark(CZRGridControl& grid) {
        for (int32_t i = grid.GetFirstDataRow(); i < grid.GetRowCount(); ++i) {
            grid.GetShownRow(i)->GetCell(1)->SetText(u"*");
        }
    }
    static int32_t Refreshed(CZRGridControl& grid) {
        int32_t count = 0;
        for (const std::u16string& text : Column(grid, 1)) {
            count += text != u"*" ? 1 : 0;
        }
        return count;
    }
    // Selects the shown data rows (1 is the first data row), in the order given.
    static void SelectRows(CZRGridControl& grid, const std::vector<int32_t>& rows) {
        // SelectRow adds to what is already selected, so the old selection has to go first.
        grid.ClearSelection();
        for (int32_t row : rows) {
            grid.SelectRow(row);
        }
    }
};

TEST_F(SheetTest, RowsFollowTheModelInObjectOrderAndNumberFromOne) {
    IQPProject* a = AddProject(u"Alpha");
    IQPProject* b = AddProject(u"Beta");
    EXPECT_EQ(Column(ProjectGrid(), 1), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_EQ(Column(ProjectGrid(), 0), (std::vector<std::u16string>{u"1", u"2"}));
    Edit([&] { a->SetCompany(u"Halvermoore"); });
    EXPECT_EQ(ProjectCell(a, 3), u"Halvermoore");
    // Column 0 is the row's position, not an id: with Alpha gone, Beta's number falls from 2 to 1.
    Edit([&] { Projects()->DeleteProject(a); });
    EXPECT_EQ(Column(ProjectGrid(), 1), (std::vector<std::u16string>{u"Beta"}));
    EXPECT_EQ(ProjectCell(b, 0), u"1");
    EXPECT_TRUE(doc.modified);
}

TEST_F(SheetTest, ARenameRefreshesOnlyItsRowAndAFinishDateEventNothing) {
    AddProject(u"Alpha");
    IQPProject* b = AddProject(u"Beta");
    AddProject(u"Gamma");
    Mark(ProjectGrid());
    Edit([&] { b->SetName(u"Beta 2"); });
    EXPECT_EQ(Refreshed(ProjectGrid()), 1);
    EXPECT_EQ(ProjectCell(b, 1), u"Beta 2");

    // The rename has replaced Beta's mark, so the rows are marked afresh for the second half.
    Mark(ProjectGrid());
    // The batch is built by hand and passed to the controller in delivery order: begin, event,
    // end. No transaction runs, so a lost mark could come only from the controller's own handling.
    CQPSheetController::Batch batch;
    batch.push_back(
        std::make_unique<CQPEventProjectUpdateFinishDate>(dynamic_cast<CQPProject*>(b)));
    ProjectList().OnBatchBegin(batch);
    EXPECT_EQ(ProjectList().OnEvent(*batch.front()), -1);
    ProjectList().OnBatchEnd(batch);
    EXPECT_EQ(Refreshed(ProjectGrid()), 0);
}

TEST_F(SheetTest, ResourceRateTypeAndCostAccrualChangesRefreshTheRow) {
    struct Case {
        const char* what;
        void (*change)(IQPResource*);
    };
    // The changes pile up on one resource: it turns into type 0 in the second case and stays so
    // for the last two. The accrual case picks its value from the current one, 1 giving 2 and
    // anything else giving 1, so there is a real change whatever the default is.
    const Case cases[] = {
        {"rate", [](IQPResource* r) { r->SetStandardRate(40.0); }},
        {"type", [](IQPResource* r) { r->SetType(0); }},
        {"cost accrual",
         [](IQPResource* r) { r->SetCostAccrual(r->GetCostAccrual() == 1 ? 2 : 1); }},
        {"name", [](IQPResource* r) { r->SetName(u"Renamed"); }},
    };
    // This row is never changed. It makes a refresh of the whole sheet count 2 instead of 1.
    AddResource(u"First");
    IQPResource* r = AddResource(u"Second", 1, 10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mark(ResourceGrid());
        Edit([&] { c.change(r); });
        EXPECT_EQ(Refreshed(ResourceGrid()), 1);
        // The count alone would also be 1 if the wrong row were refreshed; this pins it to the
        // changed resource.
        EXPECT_NE(ResourceCell(r, 1), u"*");
    }
}

TEST_F(SheetTest, DeletingThreeProjectsIsOneUndoStepThatBringsTheNodesBack) {
    IQPProject* a = AddProject(u"A");
    IQPProject* b = AddProject(u"B");
    IQPProject* c = AddProject(u"C");
    IQPProject* d = AddProject(u"D");
    // Taken before the delete, to compare addresses after the undo. The order is A, B, D, so
    // nodes[2] belongs to D, while C is never deleted.
    const std::vector<CZRGridControlNode*> nodes = {
        ProjectList().FindNode(a), ProjectList().FindNode(b), ProjectList().FindNode(d)};
    SelectRows(ProjectGrid(), {1, 2, 4});
    ASSERT_TRUE(ProjectList().HasSelectionToDelete());
    ProjectList().DeleteSelectedProjects();
    EXPECT_EQ(Column(ProjectGrid(), 1), (std::vector<std::u16string>{u"C"}));

    // A single step back has to restore all three projects. Had each delete been its own step,
    // only one would return here.
    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(Column(ProjectGrid(), 1), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));
    // The same node objects must come back, not new ones with equal content, so that pointers to
    // them held elsewhere still match.
    EXPECT_EQ(ProjectList().FindNode(a), nodes[0]);
    EXPECT_EQ(ProjectList().FindNode(b), nodes[1]);
    EXPECT_EQ(ProjectList().FindNode(d), nodes[2]);
    EXPECT_NE(ProjectList().FindNode(c), nullptr);
}

TEST_F(SheetTest, DeletingResourcesSelectsTheNewLastRowAndNothingSelectedDoesNothing) {
    AddResource(u"A");
    AddResource(u"B");
    AddResource(u"C");
    // Creating the resources left undo steps behind. With those dropped, CanUndo tells whether the
    // empty delete recorded anything.
    doc.Undo().ClearAll();
    ResourceGrid().ClearSelection();
    ResourceSheet().DeleteSelectedResources();
    EXPECT_FALSE(doc.Undo().CanUndo());
    EXPECT_EQ(Column(ResourceGrid(), 1).size(), 3u);

    // Rows 2 and 3 are B and C. Once they are gone row 1 is the last row, and it takes both the
    // focus and the selection.
    SelectRows(ResourceGrid(), {2, 3});
    ResourceSheet().DeleteSelectedResources();
    EXPECT_EQ(Column(ResourceGrid(), 1), (std::vector<std::u16string>{u"A"}));
    EXPECT_EQ(ResourceGrid().GetFocusRow(), 1);
    std::vector<int32_t> selected;
    ASSERT_TRUE(ResourceGrid().GetSelectedRows(selected));
    EXPECT_EQ(selected, (std::vector<int32_t>{1}));
}

TEST_F(SheetTest, AFilterThatNewProjectsFailShowsItsMessageOnceAfterTheDelivery) {
    CZRFilter* filter = doc.filters.CreateFilter();
    filter->SetFilterType(CZRFilter::kProjectFilter);
    filter->SetPositive(1);
    auto item = CreateFilterItem(0, 1);
    ASSERT_NE(item, nullptr);
    item->SetCondition(0);
    // The item is filled in while the test still owns it, since the move into the filter leaves
    // the local pointer null.
    dynamic_cast<CZRFilterItemString*>(item.get())->SetValue(u"Keep");
    filter->AddItem(std::move(item));
    ProjectList().SetActiveFilter(filter->GetID());
    ASSERT_EQ(ProjectList().GetActiveFilter(), filter->GetID());

    // A listener after the controller sees the batch end before the message.
    struct Probe : CZREventListenerT<CZREventEnum> {
        explicit Probe(hmp::platform::RecordingMessageBox* box) : box(box) {}
        int32_t OnEvent(const Event&) override { return 0; }
        int32_t OnBatchEnd(const Batch&) override {
            seen = box->Calls().size();
            return 0;
        }
        hmp::platform::RecordingMessageBox* box;
        // Starts at a value the test does not expect, so the check for 0 passes only if OnBatchEnd
        // really ran.
        size_t seen = 99;
    } probe(messages);
    // The controllers registered when the document was built, so the probe comes after them in the
    // listener order.
    doc.GetKernel()->GetChainedEventManager()->AddListener(&probe);
    // Both projects are added in one transaction, and neither name matches "Keep". Two failing
    // projects must still give one message.
    Edit([&] {
        Projects()->AddProject()->SetName(u"Other one");
        Projects()->AddProject()->SetName(u"Other two");
    });
    // The probe is a local while the event manager lives on in the document, so it has to be taken
    // off before the test returns.
    doc.GetKernel()->GetChainedEventManager()->RemoveListener(&probe);
    EXPECT_EQ(probe.seen, 0u);
    // The box counts calls from the start of the test, so this also shows that activating the
    // filter on the empty list raised no message.
    ASSERT_EQ(messages->Calls().size(), 1u);
    EXPECT_EQ(messages->Calls()[0].caption, u"Task representing notification");
    EXPECT_EQ(messages->Calls()[0].flags, 0x101u);
    // The message does not switch the filter off; the new projects simply fail it.
    EXPECT_EQ(ProjectList().GetActiveFilter(), filter->GetID());
}

TEST_F(SheetTest, TheComparatorOrdersDatesAndRatesAndLeavesTextsToTheGrid) {
    // Names and dates run in opposite orders, so comparing the wrong column would give the reverse
    // result.
    IQPProject* early = AddProject(u"Zeta", 44900.0);
    IQPProject* late = AddProject(u"Alpha", 45000.0);
    IQPProject* same = AddProject(u"Same", 44900.0);
    auto row = [&](IQPProject* p) { return ProjectList().FindProjectRow(p); };
    // CompareRows answers 2 when the first row's value is smaller, 1 when it is larger or equal,
    // and 0 when it leaves the column to the grid's own text comparison. For dates, 44900 against
    // 45000 gives 2, the reverse gives 1, and 44900 against 44900 gives 1.
    EXPECT_EQ(ProjectList().CompareRows(row(early), row(late), 2), 2);
    EXPECT_EQ(ProjectList().CompareRows(row(late), row(early), 2), 1);
    EXPECT_EQ(ProjectList().CompareRows(row(early), row(same), 2), 1);
    EXPECT_EQ(ProjectList().CompareRows(row(early), row(late), 1), 0);
    EXPECT_FALSE(ProjectList().IsSortableColumn(0));
    EXPECT_TRUE(ProjectList().IsSortableColumn(1));

    // 30 per hour against 100 per day: the rate decides, not the unit.
    IQPResource* hourly = AddResource(u"Hourly", 1, 30.0, 1);
    IQPResource* daily = AddResource(u"Daily", 1, 100.0, 2);
    IQPResource* material = AddResource(u"Steel", 0, 30.0);
    auto rrow = [&](IQPResource* r) { return ResourceSheet().FindResourceRow(r); };
    // The bare numbers are compared, 30 against 100, giving 2. Converted to an eight-hour day the
    // hourly rate would be 240 and the order would turn round. The material's 30 equals the hourly
    // 30, which gives 1.
    EXPECT_EQ(ResourceSheet().CompareRows(rrow(hourly), rrow(daily), 3), 2);
    EXPECT_EQ(ResourceSheet().CompareRows(rrow(daily), rrow(hourly), 3), 1);
    EXPECT_EQ(ResourceSheet().CompareRows(rrow(hourly), rrow(material), 3), 1);
    EXPECT_EQ(ResourceSheet().CompareRows(rrow(hourly), rrow(material), 2), 0);
}

TEST_F(SheetTest, SortingTheGridByStartDateAndByType) {
    AddProject(u"Late", 45000.0);
    AddProject(u"Early", 44900.0);
    // The projects were added latest first, so the order of insertion cannot pass for a sorted
    // one. One click sorts ascending.
    ProjectGrid().OnSortClick(2);
    EXPECT_EQ(Column(ProjectGrid(), 1), (std::vector<std::u16string>{u"Early", u"Late"}));

    AddResource(u"Welder", 1);
    AddResource(u"Steel", 0);
    // The resource comparator returns 0 for column 2, so the grid orders by the shown texts,
    // "Material" before "Worker".
    ResourceGrid().OnSortClick(2);
    EXPECT_EQ(Column(ResourceGrid(), 2), (std::vector<std::u16string>{u"Material", u"Worker"}));
}

TEST_F(SheetTest, FontSizeCommandsStepThroughTheTable) {
    CQPProjectController& list = ProjectList();
    // The size table runs from index 0 to 14, with 8.0 at the bottom and 48.0 at the top. At
    // either end the matching Can method turns false.
    list.SetFontSizeIndex(14);
    EXPECT_FALSE(list.CanIncreaseFontSize());
    list.SetFontSizeIndex(13);
    ASSERT_TRUE(list.CanIncreaseFontSize());
    list.IncreaseFontSize();
    EXPECT_EQ(list.GetFontSizeIndex(), 14);
    EXPECT_EQ(ProjectGrid().GetFontSize(), 48.0);
    // A step has to reach both the grid and the document's stored project font, or the two would
    // disagree.
    EXPECT_EQ(doc.GetFontDataManager()->GetProjectFont()->GetSize(false), 48.0);

    list.SetFontSizeIndex(1);
    list.DecreaseFontSize();
    EXPECT_EQ(list.GetFontSizeIndex(), 0);
    EXPECT_EQ(ProjectGrid().GetFontSize(), 8.0);
    EXPECT_FALSE(list.CanDecreaseFontSize());
}

TEST_F(SheetTest, RightClicksOpenTheColumnMenuOnTheHeaderAndTheSheetMenuElsewhere) {
    RecordingMenus menus;
    SetPopupMenuController(&menus);
    AddProject(u"A");
    AddResource(u"R");
    auto click = [](CZRGridControl& grid, int32_t row) {
        CZRGridCellHitInfo hit;
        hit.row = row;
        hit.column = 1;
        // The hit is fed straight into the grid's notification, so no mouse or window is needed.
        // The record lives on the stack and is valid just for this call.
        grid.NotifyRecord(26, &hit, 0);
    };
    click(ProjectGrid(), 0);
    click(ProjectGrid(), 1);
    click(ProjectGrid(), -1);
    click(ResourceGrid(), 0);
    click(ResourceGrid(), 1);
    // The setter keeps a plain pointer to a local, so it is cleared before the recorder goes out
    // of scope.
    SetPopupMenuController(nullptr);
    // Kind 3 is the column menu, shared by both grids, 1 the project list's menu and 2 the
    // resource sheet's. Row -1, a click off the rows, opens the sheet menu just as a data row
    // does.
    EXPECT_EQ(menus.kinds, (std::vector<int32_t>{3, 1, 1, 3, 2}));
}

TEST_F(SheetTest, CostAndTypeTextsFollowTheFormatsAndANewCurrencySymbol) {
    IQPResource* worker = AddResource(u"Welder", 1, 25.0, 1);
    IQPResource* material = AddResource(u"Steel", 0, 12.5);
    EXPECT_EQ(ResourceCell(worker, 2), u"Worker");
    EXPECT_EQ(ResourceCell(material, 2), u"Material");
    EXPECT_EQ(ResourceCell(worker, 3), doc.formats.FormatRate(25.0, 1));
    // A worker's rate carries its unit after a slash, while a material shows a plain cost without
    // one.
    EXPECT_NE(ResourceCell(worker, 3).find(u'/'), std::u16string::npos);
    EXPECT_EQ(ResourceCell(material, 3), doc.formats.FormatCost(12.5));
    EXPECT_EQ(ResourceCell(material, 3).find(u'/'), std::u16string::npos);

    // Cell texts are stored when a row is written, so a new symbol changes nothing on screen until
    // the broadcast makes the sheet rewrite its rows.
    doc.formats.SetCurrencySymbol(u"EUR");
    EXPECT_EQ(ResourceCell(material, 3).find(u"EUR"), std::u16string::npos);
    CQPNotificationDocumentMessage changed(CQPNotificationDocumentMessage::kWorkspaceChanged);
    doc.broadcaster.BroadcastMessage(&changed);
    EXPECT_NE(ResourceCell(worker, 3).find(u"EUR"), std::u16string::npos);
    EXPECT_NE(ResourceCell(material, 3).find(u"EUR"), std::u16string::npos);
}

TEST_F(SheetTest, ChangesWhilePrintingShowWhenPrintingEnds) {
    IQPProject* a = AddProject(u"Before");
    ProjectList().OnBeginPrinting();
    EXPECT_GT(doc.dialogs.invalidated, 0);
    EXPECT_FALSE(ProjectList().HasSelectionToDelete());
    // The model takes the rename and the new project at once; just the grid holds still, so the
    // rows cannot shift under the printout.
    Edit([&] { a->SetName(u"After"); });
    IQPProject* b = AddProject(u"New");
    EXPECT_EQ(ProjectCell(a, 1), u"Before");
    EXPECT_EQ(ProjectList().FindNode(b), nullptr);
    // The end of printing catches up on both kinds of change, the altered text and the row that
    // had no node yet.
    ProjectList().OnEndPrinting();
    EXPECT_EQ(ProjectCell(a, 1), u"After");
    EXPECT_EQ(ProjectCell(b, 1), u"New");
}

TEST_F(SheetTest, TheActiveSheetFeedsItsPaneAndEmptiesItWhenDeactivated) {
    IQPResource* r = AddResource(u"R");
    CQPViewController::ActivateController(&ResourceSheet(), true);
    SelectRows(ResourceGrid(), {1});
    ResourceSheet().UpdateDialogsFromSelection();
    ASSERT_FALSE(doc.dialogs.panes.resource_calls.empty());
    // Looking at the latest call alone keeps the test independent of how often the pane was fed
    // before.
    EXPECT_EQ(doc.dialogs.panes.resource_calls.back(), (std::vector<IQPResource*>{r}));
    CQPViewController::ActivateController(&ResourceSheet(), false);
    // Deactivating sends an empty list instead of staying silent, so the pane does not go on
    // showing resources of an inactive sheet.
    EXPECT_TRUE(doc.dialogs.panes.resource_calls.back().empty());
}

TEST_F(SheetTest, SelectAllAndTheSelectedProjectId) {
    IQPProject* a = AddProject(u"A");
    AddProject(u"B");
    // An id is returned for exactly one selected row: none gives -1, row 1 gives A's id, and rows
    // 1 and 2 together give -1 again.
    EXPECT_EQ(ProjectList().GetSelectedProjectId(), -1);
    SelectRows(ProjectGrid(), {1});
    EXPECT_EQ(ProjectList().GetSelectedProjectId(), a->GetObjectID());
    ProjectList().SelectAllRows();
    std::vector<int32_t> rows;
    ASSERT_TRUE(ProjectGrid().GetSelectedRows(rows));
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ProjectList().GetSelectedProjectId(), -1);
}

}  // namespace
}  // namespace sheet_test
