// Storing and loading grids with columns, rows, cells and a node tree: golden bytes of a small
// grid, round trips that keep the whole structure, kernels of the first version, and damaged
// trees and lists.

#include <gtest/gtest.h>

#include <sstream>

#include "grid_test_support.h"

using namespace grid_test;

namespace {

std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Everything a reader of the grid sees, as text: header settings, columns, display order and
// the tree with each node's expanded flag, row and cells.
std::string Describe(CZRGridControl& grid) {
    // Two grids are compared by comparing these texts, so a property that is not printed here is
    // not covered by the round-trip tests. The grid must have a header row, since it is used
    // without a check.
    std::ostringstream out;
    out << "header " << grid.IsHeaderRowShown() << " fixed " << grid.GetFixedColumnCount()
        << " tree column " << grid.GetTreeColumn() << " show " << grid.IsTreeShown() << "\n";
    // Columns are listed by index, hidden ones included; only the order line below shows which are
    // displayed and in what sequence.
    for (int32_t i = 0; i < grid.GetColumnCount(); ++i) {
        CZRGridControlColumnHeader* column = grid.GetColumnHeader(i);
        out << "column " << column->GetIndex() << " " << Narrow(column->GetCaption()) << " "
            << column->GetStoredWidth() << " min " << column->GetMinWidth() << " kind "
            << column->GetDisplayKind() << " resizable " << column->IsResizable() << "\n";
    }
    out << "order";
    for (int32_t column : grid.GetDisplayOrder()) {
        out << " " << column;
    }
    out << "\n";
    // Shared by the header row and the rows of the tree, so a header row is described in as much
    // detail as any other, whether it is shown or not.
    const auto row_text = [&out](CZRGridControlRow* row) {
        out << " h " << row->GetHeight() << " min " << row->GetMinHeight() << " own "
            << row->HasOwnStyle() << " |";
        for (int32_t i = 0; i < row->GetCellCount(); ++i) {
            CZRGridControlCell* cell = row->GetCell(i);
            out << " " << cell->GetColumnIndex() << ":" << Narrow(cell->GetText()) << "/"
                << cell->GetFlagField(-1, 0) << "/" << cell->GetDisplayKind() << "/"
                << cell->HasOwnStyle();
        }
        out << "\n";
    };
    out << "header row";
    row_text(grid.GetHeldRow());
    // A stack takes the place of recursion. Children of collapsed nodes are visited too. Nothing
    // guards against a cycle, so this is for sound trees only; ExpectWalksEnd handles trees loaded
    // from damaged streams.
    std::vector<CZRGridControlNode*> pending{grid.GetRoot()};
    while (!pending.empty()) {
        CZRGridControlNode* node = pending.back();
        pending.pop_back();
        out << std::string(static_cast<size_t>(node->GetLevel()), ' ') << "node "
            << node->IsExpanded() << " index " << node->GetIndexInParent();
        if (CZRGridControlRow* row = node->GetHeldRow()) {
            row_text(row);
        } else {
            out << "\n";
        }
        // Pushed last child first, so the first child is popped first and the text follows the
        // tree from top to bottom. For Project that gives root, phase, task1, task2, milestone.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) {
            pending.push_back(node->GetChild(i));
        }
    }
    return out.str();
}

// Columns Name, Work (hidden), Start; a phase with two tasks (the phase collapsed), a
// milestone; styles on one row and one cell.
struct Project {
    explicit Project(CZRGridKernel& kernel) : grid(kernel.GetGridControl()) {
        kernel.GetContext()->BeginUpdate();
        grid->AddColumn(150, u"Name");
        grid->AddColumn(50, u"Work");
        grid->AddColumn(70, u"Start");
        grid->GetColumnHeader(0)->SetResizable(true);
        grid->GetColumnHeader(2)->SetMinWidth(90);
        grid->GetColumnHeader(2)->SetDisplayKind(1);
        // Hiding Work does not renumber the columns: Start keeps index 2, and GetCell(2) below is
        // still its cell. Start then moves to the front, ahead of Name.
        grid->MoveColumn(1, -1);
        grid->MoveColumn(2, 0);
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        grid->SetTreeColumn(2);
        // The index -1 appends, so the phase is child 0 of the root and the milestone child 1. The
        // columns were added first, which gives each new row its three cells.
        phase = grid->GetRoot()->InsertChild(-1);
        task1 = phase->InsertChild(-1);
        task2 = phase->InsertChild(-1);
        milestone = grid->GetRoot()->InsertChild(-1);
        // The accented letter checks that text survives as 16-bit characters.
        phase->GetHeldRow()->GetCell(0)->SetText(u"Phase \u00e9");
        task1->GetHeldRow()->GetCell(0)->SetText(u"Dig");
        task2->GetHeldRow()->GetCell(0)->SetText(u"Pour");
        task2->GetHeldRow()->GetCell(2)->SetFlags(hmp::grid::kCellReadOnly, false);
        task2->GetHeldRow()->GetCell(2)->SetDisplayKind(3);
        task2->GetHeldRow()->SetMinHeight(24);
        milestone->GetHeldRow()->GetCell(0)->SetText(u"Done");
        milestone->GetHeldRow()->SetHeight(33);
        kernel.GetContext()->EndUpdate();
        phase->SetExpanded(false);
        // The load test looks for both colours again: attribute 5 of the phase row through one of
        // its cells, attribute 18 in task1's own cell style. Only these two own styles are given a
        // colour, so a style that ends up on the wrong object shows.
        dynamic_cast<IZRStyleAttribColor*>(
            phase->GetHeldRow()->GetOwnStyle()->FindAttrib(5, true, true))
            ->SetColor(Rgb(1, 0, 0xEE, 0xEE, 0xEE));
        dynamic_cast<IZRStyleAttribColor*>(
            task1->GetHeldRow()->GetCell(2)->GetOwnStyle()->FindAttrib(18, true, true))
            ->SetColor(Rgb(1, 0, 0xFF, 0, 0));
    }
    // Neither the grid nor the nodes are owned, so a Project must not be used after its kernel is
    // gone.
    CZRGridControl* grid;
    CZRGridControlNode *phase, *task1, *task2, *milestone;
};

// The ids in the expected stream follow the order of creation. A fresh kernel takes 0 to 24:
// manager 0, styles 1 and 2, grid 3, header row 4, root 5 and the 19 attributes from 6. An extra
// object made by Init, or another order, would move all later ids and break the comparison.
TEST(GridTreeStorageTest, ASmallGridIsStoredAsTheGoldenBytes) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    grid->AddColumn(80, u"Name");                                 // column 25, its header cell 26
    grid->AddColumn(40, u"Dur");                                  // column 27, header cell 28
    CZRGridControlNode* node = grid->GetRoot()->InsertChild(-1);  // node 29, row 30, cells 31, 32
    node->GetHeldRow()->GetCell(0)->SetText(u"Task");
    // Stops here if the numbering has moved, which is easier to read than a mismatch somewhere in
    // the bytes.
    ASSERT_EQ(node->GetObjectID(), 29);

    StreamBuilder b;
    // Format version 2, then the number of records: objects 0 to 32 make 33. The records follow in
    // rising id order, and because the comparison is byte for byte, the calls below must keep that
    // order.
    b.I32(2).I32(33);
    b.Manager(0, {}, 1, 2);
    b.DefaultStyleWithAttributes(6);
    b.Style("CZRGridControlCurrentStyle", 2, u"", -1, {});
    StreamBuilder::GridRecord record;
    record.header_row = 4;
    record.columns = {25, 27};
    record.display = {0, 1};
    record.root = 5;
    b.Grid(3, record);
    b.Row("CZRGridControlHeaderRow", 4, {26, 28});
    b.Node("CZRGridControlRoot", 5, -1, true, -1, {29});
    b.DefaultAttributes(6);
    b.Column(25, 3, u"Name", 80, 0);
    // Header cells are stored with empty text. The caption is in the column record, and a loaded
    // header cell shows it from there.
    b.Cell(26, 4, u"");
    b.Column(27, 3, u"Dur", 40, 1);
    b.Cell(28, 4, u"");
    b.Node("CZRGridControlNode", 29, 30, true, 5, {});
    b.Row("CZRGridControlRow", 30, {31, 32});
    b.Cell(31, 30, u"Task");
    b.Cell(32, 30, u"");
    EXPECT_EQ(Store(*kernel), b.Bytes());

    // Loading the golden bytes gives the same grid.
    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, b.Bytes()));
    EXPECT_EQ(Describe(*loaded->GetGridControl()), Describe(*grid));
}

TEST(GridTreeStorageTest, ALoadedGridHasTheSameStructureAndItsStylesStillReachIt) {
    auto kernel = MakeKernel();
    Project project(*kernel);
    const std::string before = Describe(*project.grid);
    // Makes sure the starting grid really has a collapsed node; otherwise equal descriptions would
    // say nothing about the expanded flag.
    ASSERT_NE(before.find("node 0 index 0"), std::string::npos);  // the collapsed phase

    // A recording kernel is loaded so that the repaint requests caused by later style changes can
    // be counted.
    auto loaded = MakeRecordingKernel();
    ASSERT_TRUE(Load(*loaded, Store(*kernel)));
    RecordingGrid* grid = loaded->Grid();
    EXPECT_EQ(Describe(*grid), before);
    // The loaded kernel had a header row and a root of its own from Init. Equal counts, and
    // exactly one object of each of these classes, show that the loaded objects replaced them
    // instead of joining them.
    EXPECT_EQ(LiveCount(*loaded), LiveCount(*kernel));
    EXPECT_EQ(LiveCount(*loaded, ZR_CLASS_ID(CZRGridControlHeaderRow)), 1);
    EXPECT_EQ(LiveCount(*loaded, ZR_CLASS_ID(CZRGridControlRoot)), 1);
    // Header cells show the loaded captions; rows know their containers and indexes.
    EXPECT_EQ(grid->GetHeldRow()->GetCell(2)->GetText(), u"Start");
    CZRGridControlNode* task1 = grid->GetRoot()->GetChild(0)->GetChild(0);
    CZRGridControlRow* row = task1->GetHeldRow();
    EXPECT_EQ(grid->GetNodeOfRow(row), task1);
    EXPECT_EQ(grid->GetRow(row->GetRowIndex()), row);
    // The header row, the phase, its two tasks and the milestone; rows under the collapsed phase
    // count as well.
    EXPECT_EQ(grid->GetAllRows().size(), 5u);

    // A style change after the load still reaches the loaded rows and cells.
    grid->cells.clear();
    ColorAttrib(*DefaultStyle(*loaded), 1)->SetColor(Rgb(1, 0, 1, 2, 3));
    EXPECT_EQ(grid->cells.size(), 15u);  // three cells in each of the five rows
    // The loaded own style of a cell reaches that cell alone.
    grid->cells.clear();
    CZRGridControlStyle* own = row->GetCell(2)->GetStyle(true);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(ColorAttrib(*own, 18)->GetColor().IsEqual(Rgb(1, 0, 0xFF, 0, 0)));
    ColorAttrib(*own, 18)->SetColor(Rgb(1, 0, 0, 0xFF, 0));
    // The whole list is compared, so a repaint of any other cell, or a second one of the same
    // cell, would fail.
    EXPECT_EQ(grid->cells, (std::vector<std::pair<int32_t, int32_t>>{{row->GetRowIndex(), 2}}));
    // The loaded phase row's own style colours its cells.
    CZRGridControlRow* phase_row = grid->GetRoot()->GetChild(0)->GetHeldRow();
    // Cell 1 was given no colour of its own in Project, so the colour found through its style must
    // come from the row.
    EXPECT_TRUE(ColorAttrib(*phase_row->GetCell(1)->GetStyle(), 5)
                    ->GetColor()
                    .IsEqual(Rgb(1, 0, 0xEE, 0xEE, 0xEE)));

    // A second round keeps it all.
    auto again = MakeKernel();
    // This time the bytes come from a kernel that was itself loaded, which shows that nothing
    // needed for storing was lost on the way in.
    ASSERT_TRUE(Load(*again, Store(*loaded)));
    EXPECT_EQ(Describe(*again->GetGridControl()), before);
}

// A kernel of the first version: the header row is a plain row and every cell carries one
// more int32 after its text extent.
std::vector<uint8_t> VersionOneGrid() {
    StreamBuilder b;
    // Version 1 and 14 records. The second number is a count, not the highest id: the ids are 0 to
    // 3, 5 and 10 to 18.
    b.I32(1).I32(14);
    b.Manager(0, {}, 1, 2);
    b.Style("CZRGridControlDefaultStyle", 1, u"", -1, {});
    b.Style("CZRGridControlCurrentStyle", 2, u"", -1, {});
    StreamBuilder::GridRecord record;
    record.header_row = 10;
    record.columns = {11, 16};
    record.display = {1, 0};
    record.root = 5;
    record.header_shown = 1;
    record.fixed_rows = 1;
    b.Grid(3, record);
    b.Node("CZRGridControlRoot", 5, -1, true, -1, {12});
    // This is the header row named by the grid record, written under the class name of an ordinary
    // row, as the first version did.
    b.Row("CZRGridControlRow", 10, {13, 17});
    b.Column(11, 3, u"Task", 100, 0);
    b.Node("CZRGridControlNode", 12, 14, false, 5, {});
    b.Cell(13, 10, u"", true);
    b.Row("CZRGridControlRow", 14, {15, 18}, 31.0);
    // The flags are 0x43 where other cells have 0x41, and the test reads the difference back as
    // horizontal alignment 3. That shows the flags were read in the right place.
    b.Cell(15, 14, u"Old task", true, 0x43);
    b.Column(16, 3, u"Notes", 60, 1);
    b.Cell(17, 10, u"", true);
    b.Cell(18, 14, u"note", true);
    return b.Bytes();
}

// The stream puts the extra value into all four cells, so a single one not skipped would garble
// the records after it. The new header row has to take over the cells of the old one and its place
// with the root.
TEST(GridTreeStorageTest, AVersionOneGridSkipsTheOldCellValueAndGetsAHeaderRow) {
    auto kernel = MakeKernel();
    ASSERT_TRUE(Load(*kernel, VersionOneGrid()));
    CZRGridControl* grid = kernel->GetGridControl();
    CZRGridControlRow* header = grid->GetHeldRow();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsKindOf(ZR_CLASS_ID(CZRGridControlHeaderRow)));
    EXPECT_EQ(LiveCount(*kernel, ZR_CLASS_ID(CZRGridControlHeaderRow)), 1);
    EXPECT_EQ(LiveCount(*kernel, ZR_CLASS_ID(CZRGridControlRow)), 1);  // only the task's row
    // The plain row gives way (made and dropped by the same load, it is gone for good).
    auto* old_header = dynamic_cast<CZRGridControlRow*>(Loaded(*kernel, 10));
    EXPECT_TRUE(old_header == nullptr || !old_header->IsAlive());
    // The same cells, now in the header row and showing the captions.
    ASSERT_EQ(header->GetCellCount(), 2);
    // The same objects, not copies: the cells of row 10 are handed over to the new header row and
    // now name it as their row.
    EXPECT_EQ(header->GetCell(0), Loaded(*kernel, 13));
    EXPECT_EQ(header->GetCell(1), Loaded(*kernel, 17));
    EXPECT_EQ(header->GetCell(0)->GetRow(), header);
    EXPECT_EQ(header->GetCell(0)->GetText(), u"Task");
    EXPECT_EQ(header->GetCell(1)->GetText(), u"Notes");
    EXPECT_EQ(grid->GetNodeOfRow(header), grid->GetRoot());

    CZRGridControlNode* node = grid->GetRoot()->GetChild(0);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsExpanded());
    CZRGridControlRow* row = node->GetHeldRow();
    EXPECT_DOUBLE_EQ(row->GetHeight(), 31.0);
    EXPECT_EQ(row->GetCell(0)->GetText(), u"Old task");
    EXPECT_EQ(row->GetCell(0)->GetHAlign(), 3);
    EXPECT_EQ(row->GetCell(1)->GetText(), u"note");
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(grid->IsHeaderRowShown(), 1);
    // Stored again, it is a kernel of the current version with a proper header row.
    auto again = MakeKernel();
    // Storing writes the current format, so this load no longer goes through the conversion; equal
    // descriptions show that the converted grid is complete.
    ASSERT_TRUE(Load(*again, Store(*kernel)));
    EXPECT_EQ(Describe(*again->GetGridControl()), Describe(*grid));
}

// --- damaged trees and lists -------------------------------------------------------------------

// A valid v2 grid: root 5 over nodes 12 (row 14) and 20 (row 21); one column 11 whose header
// cell is 13; rows 14 and 21 hold cells 15 and 22. Fields the cases change are parameters.
struct TreeParts {
    // The defaults describe the valid tree, so a case sets only what it damages. The numbers are
    // object ids, except in display, which holds column indexes.
    std::vector<int32_t> root_children = {12, 20};
    std::vector<int32_t> node12_children = {};
    std::vector<int32_t> node20_children = {};
    int32_t node12_parent = 5;
    int32_t node20_row = 21;
    std::vector<int32_t> row14_cells = {15};
    std::vector<int32_t> row21_cells = {22};
    std::vector<int32_t> display = {0};
    int32_t header_row = 10;
    std::vector<int32_t> columns = {11};
};

std::vector<uint8_t> TreeStream(const TreeParts& p) {
    StreamBuilder b;
    // The same 14 records are written in every case and only the references between them change.
    // The count therefore stays right, and a failed load is due to the references.
    b.I32(2).I32(14);
    b.Manager(0, {}, 1, 2);
    b.Style("CZRGridControlDefaultStyle", 1, u"", -1, {});
    b.Style("CZRGridControlCurrentStyle", 2, u"", -1, {});
    StreamBuilder::GridRecord record;
    record.header_row = p.header_row;
    record.columns = p.columns;
    record.display = p.display;
    record.root = 5;
    b.Grid(3, record);
    b.Node("CZRGridControlRoot", 5, -1, true, -1, p.root_children);
    b.Row("CZRGridControlHeaderRow", 10, {13});
    b.Column(11, 3, u"Name", 100, 0);
    b.Node("CZRGridControlNode", 12, 14, true, p.node12_parent, p.node12_children);
    b.Cell(13, 10, u"");
    b.Row("CZRGridControlRow", 14, p.row14_cells);
    b.Cell(15, 14, u"first");
    // The parent of node 20 is always stored as 5, even where a case takes the node off the root's
    // list.
    b.Node("CZRGridControlNode", 20, p.node20_row, true, 5, p.node20_children);
    b.Row("CZRGridControlRow", 21, p.row21_cells);
    b.Cell(22, 21, u"second");
    return b.Bytes();
}

// Every walk over the loaded tree ends.
void ExpectWalksEnd(CZRGridKernel& kernel) {
    CZRGridControl* grid = kernel.GetGridControl();
    for (const auto& entry : kernel.GetObjectManager()->GetObjects()) {
        auto* node = dynamic_cast<CZRGridControlNode*>(entry.second);
        if (node && node->IsAlive()) {
            EXPECT_LE(node->GetLevel(), 3);
            node->IsDescendantOf(grid->GetRoot());
            node->GetIndexInParent();
        }
    }
    // The stream has three rows (10, 14 and 21), so a walk that went round in a circle would
    // exceed this bound.
    EXPECT_LE(grid->WalkRows().size(), 4u);
}

// The cases draw the line between two kinds of damage. An object claimed twice, or a cycle, makes
// the tree ambiguous and fails the whole load. A reference to nothing or to an object of the wrong
// class can simply be left out, and the rest must load.
TEST(GridTreeStorageTest, DamagedTreesFailTheLoadAndDamagedListsLoseTheirBadEntries) {
    struct Case {
        const char* what;
        TreeParts parts;
        bool loads;
    };
    std::vector<Case> cases;
    cases.push_back({"the stream itself", {}, true});
    {
        TreeParts p;
        p.node12_children = {20};  // 20 is the root's child too
        cases.push_back({"a node under two parents", p, false});
    }
    {
        TreeParts p;
        // With no children on the root, nodes 12 and 20 hang only from each other. A check that
        // walks down from the root would never meet this cycle.
        p.root_children = {};
        p.node12_children = {20};
        p.node20_children = {12};
        cases.push_back({"two nodes each other's ancestor", p, false});
    }
    {
        TreeParts p;
        p.node12_children = {12};
        cases.push_back({"a node its own child", p, false});
    }
    {
        TreeParts p;
        p.node20_children = {5};
        cases.push_back({"the root as a child", p, false});
    }
    {
        TreeParts p;
        // Cell 15 is in the list of row 14 as well.
        p.row21_cells = {22, 15};
        cases.push_back({"a cell in two rows", p, false});
    }
    {
        TreeParts p;
        // Node 12 already holds row 14, and row 21 is left without a node.
        p.node20_row = 14;
        cases.push_back({"a row held by two nodes", p, false});
    }
    {
        TreeParts p;
        // There is one column, so only index 0 is valid: 7 and -1 are dropped, the second 0 is
        // dropped as a repeat, and {0} remains.
        p.display = {0, 7, -1, 0};
        cases.push_back({"display entries outside the columns", p, true});
    }
    {
        TreeParts p;
        // Object 12 is a node and 99 has no record, so only cell 15 remains.
        p.row14_cells = {15, 12, 99};
        cases.push_back({"a cell list naming a node and nothing", p, true});
    }
    {
        TreeParts p;
        // Row 14 and cell 13 are dropped from between and after the nodes; 12 and 20 keep their
        // order.
        p.root_children = {12, 14, 20, 13};
        cases.push_back({"a children list naming a row and a cell", p, true});
    }
    {
        TreeParts p;
        p.columns = {11, 12};
        cases.push_back({"a column list naming a node", p, true});
    }
    {
        TreeParts p;
        // The grid still has to end up with a header row of the right class that shows the
        // caption.
        p.header_row = 12;
        cases.push_back({"a header row reference naming a node", p, true});
    }
    {
        TreeParts p;
        // The children lists decide: node 12 is on the root's list, so its parent must come out as
        // the root, whatever its own record says.
        p.node12_parent = 20;
        cases.push_back({"a parent reference that disagrees with the lists", p, true});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = TreeStream(c.parts);
        auto kernel = MakeKernel();
        const bool loaded = Load(*kernel, bytes);
        EXPECT_EQ(loaded, c.loads);
        if (!loaded) {
            // A grid in use is left as it was, down to what lives outside the records.
            auto busy = MakeKernel();
            Project project(*busy);
            const std::string before = Describe(*project.grid);
            const int32_t live = LiveCount(*busy);
            EXPECT_FALSE(Load(*busy, bytes));
            EXPECT_EQ(Describe(*project.grid), before);
            EXPECT_EQ(LiveCount(*busy), live);
            // A failed load must leave no update open on the grid.
            EXPECT_EQ(project.grid->GetUpdateNesting(), 0);
            continue;
        }
        ExpectWalksEnd(*kernel);
        CZRGridControl* grid = kernel->GetGridControl();
        CZRGridControlRoot* root = grid->GetRoot();
        ASSERT_NE(root, nullptr);
        // All the cases that load must give the same tree, so the checks from here on are shared:
        // dropping a bad entry may not disturb the good ones beside it.
        ASSERT_EQ(root->GetChildCount(), 2);
        auto* first = dynamic_cast<CZRGridControlNode*>(Loaded(*kernel, 12));
        auto* second = dynamic_cast<CZRGridControlNode*>(Loaded(*kernel, 20));
        EXPECT_EQ(root->GetChild(0), first);
        EXPECT_EQ(root->GetChild(1), second);
        EXPECT_EQ(first->GetParentNode(), root);
        EXPECT_EQ(second->GetParentNode(), root);
        ASSERT_EQ(first->GetHeldRow()->GetCellCount(), 1);
        EXPECT_EQ(first->GetHeldRow()->GetCell(0)->GetText(), u"first");
        EXPECT_EQ(grid->GetColumnCount(), 1);
        EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0}));
        CZRGridControlRow* header = grid->GetHeldRow();
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->IsKindOf(ZR_CLASS_ID(CZRGridControlHeaderRow)));
        EXPECT_EQ(header->GetCell(0)->GetText(), u"Name");
    }
}

TEST(GridTreeStorageTest, ACutStreamFailsAndLeavesTheGridAsItWas) {
    auto source = MakeKernel();
    Project stored(*source);
    const std::vector<uint8_t> bytes = Store(*source);
    // Twelve bytes hold the version, the record count and the length of the first class name, so
    // that cut falls just before the name itself. The last cut lacks a single byte of the final
    // record, when nearly everything has already been read.
    for (size_t cut : {size_t{12}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        auto kernel = MakeKernel();
        Project project(*kernel);
        const std::string before = Describe(*project.grid);
        EXPECT_FALSE(Load(*kernel, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
        EXPECT_EQ(Describe(*project.grid), before);
        // The grid still works: a node and a column can be added.
        project.grid->GetRoot()->InsertChild(-1);
        // Project has two nodes under the root and three columns, so the new node makes three and
        // the new column gets index 3.
        EXPECT_EQ(project.grid->GetRoot()->GetChildCount(), 3);
        EXPECT_EQ(project.grid->AddColumn(20, u"More"), 3);
    }
}

}  // namespace
