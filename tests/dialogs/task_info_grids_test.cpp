// The data side of the predecessors and resources grids on a real project: the rows and texts
// they show, which cells can be edited, "New" and "Delete", and rows handed back to the
// controller for its apply.
#include <gtest/gtest.h>

#include "dialogs/task_link_page_grid.h"
#include "dialogs/task_resource_page_grid_data.h"
#include "task_info_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

using namespace task_info_test;

namespace {

// Checks what the two grids display and what they hand back, without opening a window. A test
// builds its tasks, links and resources, loads them through Select, then calls Build and Fill so
// the grid shows the controller's Data(). Cells are read through the grid control, where data rows
// start at 1 while the matching entries in Data() start at 0. Where a test goes on to write,
// StoreRows ends the grid's part and controller.Apply changes the project. The resources grid also
// needs SetData before Fill.
class TaskInfoGridsTest : public ::testing::Test, public TaskInfoFixture {
protected:
    static std::u16string Text(CZRGridControl* grid, int32_t row, int32_t column) {
        return grid->GetRow(row)->GetCell(column)->GetText();
    }
    static bool ReadOnly(CZRGridControl* grid, int32_t row, int32_t column) {
        return grid->GetRow(row)->GetCell(column)->IsReadOnly();
    }
    // Data rows follow the header row.
    static int32_t DataRows(CZRGridControl* grid) {
        // The header is counted by GetAllRows and taken off here, so a grid holding four rows has
        // three data rows, numbered 1 to 3.
        return static_cast<int32_t>(grid->GetAllRows().size()) - 1;
    }
};

TEST_F(TaskInfoGridsTest, PredecessorRowsShowCandidateTypeAndLag) {
    IQPTask* a = AddTask(u"Survey");
    IQPTask* b = AddTask(u"Build");
    ASSERT_EQ(Link(a, b, kQPLinkStartToStart), 0);
    Select({b});
    CQPTaskLinkPageGrid grid;
    grid.Build();
    grid.Fill(&Data(), &formats);
    CZRGridControl* control = grid.GetGrid();
    ASSERT_EQ(DataRows(control), 1);
    EXPECT_EQ(Text(control, 1, 0), u" 1 - Survey");
    EXPECT_EQ(Text(control, 1, 1), u"Start to Start");
    // Link passes a lag of 0.0 in unit 2, so the expected text is built from the same pair.
    EXPECT_EQ(Text(control, 1, 2), formats.FormatDuration(0, 2));
    EXPECT_FALSE(ReadOnly(control, 1, 0));
    EXPECT_EQ(control->GetColumnHeader(0)->GetCaption(), u"Task From");
    EXPECT_DOUBLE_EQ(control->GetColumnHeader(0)->GetWidth(), 345);

    // Types outside 0 to 3 and unknown predecessors show nothing.
    Data().linkRows[0]->type = 9;
    // No task in this test is expected to have this id. Fill must run again because the change is
    // made directly in Data(), behind the grid.
    Data().linkRows[0]->fromTaskId = 12345;
    grid.Fill(&Data(), &formats);
    EXPECT_EQ(Text(control, 1, 0), u"");
    EXPECT_EQ(Text(control, 1, 1), u"");
}

TEST_F(TaskInfoGridsTest, NewAddsAFinishToStartRowFromTheFirstCandidate) {
    IQPTask* a = AddTask(u"A");
    AddTask(u"C");
    IQPTask* b = AddTask(u"B");
    Select({b});
    CQPTaskLinkPageGrid grid;
    grid.Build();
    grid.Fill(&Data(), &formats);
    grid.AddNewRow();
    grid.AddNewRow();
    ASSERT_EQ(Data().linkRows.size(), 2u);
    // AddNewRow puts its row into Data() at once, before StoreRows. The id -1 marks a row that has
    // no link in the project yet.
    EXPECT_EQ(Data().linkRows[0]->linkId, -1);
    EXPECT_EQ(Data().linkRows[0]->fromTaskId, a->GetObjectID());
    EXPECT_EQ(Data().linkRows[0]->type, kQPLinkFinishToStart);
    EXPECT_EQ(Data().linkRows[0]->lagUnit, 2);
    EXPECT_EQ(DataRows(grid.GetGrid()), 2);
    EXPECT_EQ(Text(grid.GetGrid(), 2, 1), u"Finish to Start");

    grid.StoreRows(&Data());
    // Storing empties the grid, while both rows stay in Data() for Apply.
    EXPECT_EQ(DataRows(grid.GetGrid()), 0);
    EXPECT_EQ(Data().linkRows.size(), 2u);
    controller.Apply();
    // Both new rows ask for the same link from A to B, so Apply creates one and reports the second
    // through the message box.
    ASSERT_EQ(LinksInto(b).size(), 1u);
    EXPECT_EQ(box->Calls().size(), 1u);
}

TEST_F(TaskInfoGridsTest, DeleteMarksTheSelectedRowsAndFocusesTheNextOne) {
    IQPTask* a = AddTask(u"A");
    IQPTask* c = AddTask(u"C");
    IQPTask* d = AddTask(u"D");
    IQPTask* b = AddTask(u"B");
    ASSERT_EQ(Link(a, b), 0);
    ASSERT_EQ(Link(c, b), 0);
    ASSERT_EQ(Link(d, b), 0);
    Select({b});
    CQPTaskLinkPageGrid grid;
    grid.Build();
    grid.Fill(&Data(), &formats);
    CZRGridControl* control = grid.GetGrid();
    ASSERT_EQ(DataRows(control), 3);
    EXPECT_FALSE(grid.HasSelection());
    control->SetRowMode(true);
    control->SelectRow(1);
    control->SelectRow(2);
    ASSERT_TRUE(grid.HasSelection());
    grid.DeleteSelectedRows();
    EXPECT_EQ(DataRows(control), 1);
    // Deleted rows are flagged and stay in linkRows, so the indexes do not shift: grid rows 1 and
    // 2 are entries 0 and 1, and D is still entry 2.
    EXPECT_TRUE(Data().linkRows[0]->deleted);
    EXPECT_TRUE(Data().linkRows[1]->deleted);
    EXPECT_FALSE(Data().linkRows[2]->deleted);
    // With rows 1 and 2 gone, D has moved up from row 3 to row 1 and takes the focus.
    EXPECT_EQ(control->GetFocusCell().first, 1);
    grid.StoreRows(&Data());
    controller.Apply();
    ASSERT_EQ(LinksInto(b).size(), 1u);
    EXPECT_EQ(LinksInto(b).front()->GetFromTask(), d);
}

TEST_F(TaskInfoGridsTest, ResourceRowsShowUnitsWorkAndWhatCanBeEdited) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Begin();
    a->SetDurationInUnit(2, 2);
    b->SetDurationInUnit(2, 2);
    End();
    IQPResource* anna = AddResource(u"Anna");
    IQPResource* ben = AddResource(u"Ben");
    IQPResource* sand = AddResource(u"Sand", kQPResourceMaterial);
    AddResource(u"Cleo");
    Assign(anna, a, 50);  // only the first task: mixed
    Assign(ben, b, 100);
    Assign(sand, a, 3);
    Assign(sand, b, 3);
    Select({a, b});
    CQPTaskResourcePageGridData grid;
    grid.Build();
    grid.SetData(&Data(), &formats);
    grid.Fill(&Data());
    CZRGridControl* control = grid.GetGrid();
    ASSERT_EQ(DataRows(control), 4);
    struct Case {
        int32_t row;
        std::u16string name, type, units;
        bool unitsReadOnly, workReadOnly, workShown;
    };
    // With two tasks selected, a worker on just one of them shows dashes and locks the units but
    // not the work. Sand has 3 on both tasks, so its units show and can be edited, while its work
    // cell is empty and locked. Cleo has no assignment, yet is listed with both cells open.
    const Case cases[] = {
        {1, u"Anna", u"Worker", u"---", true, false, true},
        {2, u"Ben", u"Worker", u"---", true, false, true},
        {3, u"Sand", u"Material", u"3", false, true, false},
        {4, u"Cleo", u"Worker", u"", false, false, true},
    };
    for (const Case& c : cases) {
        // The names are plain ASCII, so narrowing them character by character loses nothing.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(Text(control, c.row, 0), c.name);
        EXPECT_EQ(Text(control, c.row, 1), c.type);
        EXPECT_EQ(Text(control, c.row, 2), c.units);
        EXPECT_TRUE(ReadOnly(control, c.row, 0));
        EXPECT_TRUE(ReadOnly(control, c.row, 1));
        EXPECT_EQ(ReadOnly(control, c.row, 2), c.unitsReadOnly);
        EXPECT_EQ(ReadOnly(control, c.row, 3), c.workReadOnly);
        EXPECT_EQ(!Text(control, c.row, 3).empty(), c.workShown);
    }
    EXPECT_EQ(control->GetColumnHeader(3)->GetCaption(), u"Man-hour");

    // The one task Ben works on alone: his units as a percentage, editable.
    Select({b});
    // Select has reloaded the controller, so the grid needs its data again. Ben stays in row 2
    // because unassigned resources keep their rows too.
    grid.SetData(&Data(), &formats);
    grid.Fill(&Data());
    EXPECT_EQ(Text(control, 2, 2), u"100 %");
    EXPECT_FALSE(ReadOnly(control, 2, 2));
    // A duration of 2 in unit 2 at 100 percent comes to 16 in unit 1.
    EXPECT_EQ(Text(control, 2, 3), formats.FormatDuration(16, 1));
}

TEST_F(TaskInfoGridsTest, RowDataSettersDecideWhetherUnitsOrWorkWin) {
    SQPResourceRow row;
    CQPGridRowData data(&row);
    data.SetWork(8, 1, 0);
    EXPECT_TRUE(row.workChanged);
    EXPECT_EQ(row.state, 3);
    // The last setter called wins: giving units drops the pending work change, and the SetWork
    // below brings it back.
    data.SetUnits(50);
    EXPECT_FALSE(row.workChanged);
    EXPECT_TRUE(row.assigned);
    data.SetWork(4, 2, 0);
    EXPECT_TRUE(row.workChanged);
    EXPECT_EQ(row.workUnit, 2);
}

TEST_F(TaskInfoGridsTest, StoredResourceRowsAreAppliedToEveryTask) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPResource* anna = AddResource(u"Anna");
    Select({a, b});
    CQPTaskResourcePageGridData grid;
    grid.Build();
    grid.SetData(&Data(), &formats);
    grid.Fill(&Data());
    // The dynamic_cast confirms the row's real data type, and the assert below ends the test if it
    // does not match.
    auto* rowData = dynamic_cast<CQPGridRowData*>(
        static_cast<CZRInplaceEditBaseData*>(grid.GetGrid()->GetRow(1)->GetUserData()));
    ASSERT_NE(rowData, nullptr);
    rowData->SetUnits(100);
    grid.StoreRows(&Data());
    ASSERT_EQ(Data().resourceRows.size(), 1u);
    controller.Apply();
    EXPECT_NE(Assignments()->FindAssignment(anna, a), nullptr);
    EXPECT_NE(Assignments()->FindAssignment(anna, b), nullptr);
}

}  // namespace
