// The grid's layout: one layout per outermost bracket, the shown rows of a tree (collapsed,
// filtered, sorted), lookups by position, tree buttons, and the layout after a load.

#include <gtest/gtest.h>

#include <map>

#include "grid_test_support.h"

using namespace grid_test;

namespace {

// Counts the grid notifications by code.
class CodeListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            ++codes[grid->GetCode()];
            last_params[grid->GetCode()] = {grid->GetParam1(), grid->GetParam2()};
        }
        return false;
    }
    std::map<int32_t, int> codes;
    std::map<int32_t, std::pair<int32_t, int32_t>> last_params;
};

// Sorts by the cell text of the column backwards (so its order differs from the text order)
// and filters out rows whose first cell text starts with the filtered character.
class Comparator : public CZRRowsComparator {
public:
    int32_t Compare(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column) override {
        const std::u16string ta = a->GetCell(column)->GetText();
        const std::u16string tb = b->GetCell(column)->GetText();
        if (ta == tb) {
            return 0;
        }
        return ta > tb ? 2 : 1;
    }
    bool CanSortBy(int32_t column) override { return column == 0; }
    bool IsFilterActive() override { return filter != 0; }
    bool PassesFilter(CZRGridControlRow* row, int32_t) override {
        const std::u16string text = row->GetCell(0)->GetText();
        return filter == 0 || text.empty() || text[0] != filter;
    }
    char16_t filter = 0;
};

// Column Name (100 wide) and Work (50); under the root: A (children A1, A2; A2 has A2x), B, C.
struct Outline {
    Outline() : kernel(MakeRecordingKernel()), grid(kernel->Grid()) {
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(100, u"Name");
        grid->AddColumn(50, u"Work");
        grid->ShowHeaderRow(true);
        a = Add(grid->GetRoot(), u"A");
        a1 = Add(a, u"A1");
        a2 = Add(a, u"A2");
        a2x = Add(a2, u"A2x");
        b = Add(grid->GetRoot(), u"B");
        c = Add(grid->GetRoot(), u"C");
        context->EndUpdate();
        grid->AddListener(&heard);
    }
    CZRGridControlNode* Add(CZRGridControlNode* parent, const std::u16string& name) {
        CZRGridControlNode* node = parent->InsertChild(-1);
        node->GetHeldRow()->GetCell(0)->SetText(name);
        return node;
    }
    // The names of the shown rows after the header row.
    std::vector<std::u16string> Shown() const {
        std::vector<std::u16string> names;
        for (const auto& shown : grid->GetShownRows()) {
            if (shown.row != grid->GetHeldRow()) {
                names.push_back(shown.row->GetCell(0)->GetText());
            }
        }
        return names;
    }
    std::unique_ptr<RecordingKernel> kernel;
    RecordingGrid* grid;
    CZRGridControlNode *a, *a1, *a2, *a2x, *b, *c;
    CodeListener heard;
};

using Names = std::vector<std::u16string>;

TEST(GridLayoutTest, NestedBracketsLayOutAndRepaintOnceAsOneStep) {
    Outline t;
    const int32_t steps = t.kernel->GetUndoManager()->GetUndoCount();
    t.grid->invalidated_all = 0;
    CZRGridControlContext* context = t.kernel->GetContext();
    context->BeginUpdate();
    t.a->GetHeldRow()->SetHeight(30);
    context->BeginUpdate();
    t.b->GetHeldRow()->SetHeight(40);
    t.c->GetHeldRow()->SetHeight(50);
    context->EndUpdate();
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsLaidOut], 0);
    context->EndUpdate();
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsLaidOut], 1);
    EXPECT_EQ(t.grid->invalidated_all, 1);
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), steps + 1);
    EXPECT_DOUBLE_EQ(t.grid->GetTotalHeight(), 20 + 30 + 20 + 20 + 20 + 40 + 50);

    // A cancelled outer bracket leaves the model and lays nothing out.
    t.heard.codes.clear();
    context->BeginUpdate();
    t.a->GetHeldRow()->SetHeight(80);
    t.Add(t.c, u"C1");
    context->BeginUpdate();
    context->CancelUpdate();
    context->EndUpdate();
    EXPECT_DOUBLE_EQ(t.a->GetHeldRow()->GetHeight(), 30);
    EXPECT_EQ(t.c->GetChildCount(), 0);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsLaidOut], 0);
    // The next commit lays the rows out again from what is left.
    t.b->GetHeldRow()->SetHeight(41);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"C"}));
    EXPECT_DOUBLE_EQ(t.grid->GetTotalHeight(), 20 + 30 + 20 + 20 + 20 + 41 + 50);
}

TEST(GridLayoutTest, TheDefaultRowHeightIsNeverBelowFive) {
    Outline t;
    t.grid->SetDefaultRowHeight(3);
    EXPECT_DOUBLE_EQ(t.grid->GetDefaultRowHeight(), 5.0);
    t.grid->SetDefaultRowHeight(17);
    EXPECT_DOUBLE_EQ(t.grid->GetDefaultRowHeight(), 17.0);
}

TEST(GridLayoutTest, RowsAndColumnsAreFoundByPosition) {
    Outline t;
    // Rows: header 0-20, A 20-40, A1 40-60, A2 60-80, A2x 80-100, B 100-120, C 120-140.
    int32_t position = -1;
    EXPECT_EQ(t.grid->RowAtY(60.0 - 5e-7, position, true), t.a2->GetHeldRow());
    EXPECT_EQ(position, 3);
    EXPECT_EQ(t.grid->RowAtY(60.0, position, true), t.a2->GetHeldRow());
    EXPECT_EQ(t.grid->RowAtY(59.9, position, true), t.a1->GetHeldRow());
    EXPECT_EQ(t.grid->RowAtY(139.0, position, true), t.c->GetHeldRow());
    EXPECT_EQ(t.grid->RowAtY(140.0, position, true), t.c->GetHeldRow());
    EXPECT_EQ(t.grid->RowAtY(160.5, position, true), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(t.grid->RowAtY(-1.0, position, true), nullptr);
    int32_t column = -1;
    EXPECT_EQ(t.grid->ColumnAtX(100.0, column, true), t.grid->GetColumnHeader(1));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(t.grid->ColumnAtX(99.0, column, true), t.grid->GetColumnHeader(0));
    EXPECT_EQ(t.grid->ColumnAtX(151.0, column, true), nullptr);

    // Scrolled down by 100: a point inside the header band finds the header row.
    t.grid->visible = CZRRect(0, 100, 300, 400);
    EXPECT_EQ(t.grid->RowAtY(110.0, position, false), t.grid->GetHeldRow());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(t.grid->RowAtY(125.0, position, false), t.c->GetHeldRow());
    // The header cell: none in the plain form, the header cell in the raw one.
    EXPECT_EQ(t.grid->CellFromPoint(10, 105, false), std::make_pair(-1, -1));
    EXPECT_EQ(t.grid->CellFromPoint(10, 105, true), std::make_pair(0, 0));
    EXPECT_EQ(t.grid->CellFromPoint(120, 125, false), std::make_pair(6, 1));
}

TEST(GridLayoutTest, CollapsingHidesTheRowsBelowAndExpandingBringsThemBack) {
    Outline t;
    t.a->SetExpanded(false);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"B", u"C"}));
    EXPECT_FALSE(t.a1->GetHeldRow()->IsVisible());
    EXPECT_FALSE(t.a2x->GetHeldRow()->IsVisible());
    EXPECT_EQ(t.a2x->GetHeldRow()->GetShownPosition(), -1);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyNodeExpanded], 1);
    EXPECT_EQ(t.heard.last_params[hmp::grid::kNotifyNodeExpanded],
              std::make_pair(t.a->GetHeldRow()->GetRowIndex(), 0));
    // A collapsed node inside a collapsed one stays collapsed when the outer one opens.
    t.a2->SetExpanded(false);
    t.a->SetExpanded(true);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"B", u"C"}));
    EXPECT_FALSE(t.a2x->GetHeldRow()->IsVisible());
    EXPECT_EQ(t.b->GetHeldRow()->GetShownPosition(), 4);
}

TEST(GridLayoutTest, ARowOfHeightZeroIsNotShownButItsChildrenAre) {
    Outline t;
    t.a->GetHeldRow()->SetMinHeight(0);
    t.a->GetHeldRow()->SetHeight(0);
    EXPECT_EQ(t.Shown(), (Names{u"A1", u"A2", u"A2x", u"B", u"C"}));
}

TEST(GridLayoutTest, AFilterShowsTheRowsFlatInTreeOrderCollapsedOnesIncluded) {
    Outline t;
    Comparator comparator;
    t.grid->SetRowsComparator(&comparator);
    t.a->SetExpanded(false);
    comparator.filter = u'B';
    t.grid->Rebuild();
    EXPECT_FALSE(t.grid->IsTreeActive());
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"C"}));
    EXPECT_FALSE(t.b->GetHeldRow()->IsVisible());
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsFiltered], 1);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsSorted], 0);
    // No tree button is hit while the tree is not active.
    CZRRect cell(0, 20, 100, 40);
    EXPECT_FALSE(t.grid->HitTreeButton(0, 10, 25, cell));
    comparator.filter = 0;
    t.grid->Rebuild();
    EXPECT_TRUE(t.grid->IsTreeActive());
    EXPECT_EQ(t.Shown(), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsFiltered], 1);
    t.grid->SetRowsComparator(nullptr);
}

TEST(GridLayoutTest, ThreeHeaderClicksSortAscendingDescendingThenTreeOrder) {
    Outline t;
    Comparator comparator;  // sorts by text backwards: "ascending" is C, B, A2x, A2, A1, A
    t.grid->SetRowsComparator(&comparator);
    t.grid->OnSortClick(0);
    EXPECT_EQ(t.grid->GetSortColumn(), 0);
    EXPECT_EQ(t.Shown(), (Names{u"C", u"B", u"A2x", u"A2", u"A1", u"A"}));
    t.grid->OnSortClick(0);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"C"}));
    EXPECT_EQ(t.grid->GetSortState(), 1);
    t.a->StoreExpanded(false);
    t.grid->OnSortClick(0);
    EXPECT_EQ(t.grid->GetSortColumn(), -1);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRowsSorted], 2);

    // Without a comparator the texts decide, code unit by code unit.
    t.grid->SetRowsComparator(nullptr);
    CZRGridRowOrder order(0, false, nullptr);
    EXPECT_TRUE(order(t.a->GetHeldRow(), t.a1->GetHeldRow()));
    EXPECT_FALSE(order(t.b->GetHeldRow(), t.a2x->GetHeldRow()));
    CZRGridRowOrder descending(0, true, nullptr);
    EXPECT_TRUE(descending(t.b->GetHeldRow(), t.a2x->GetHeldRow()));
}

TEST(GridLayoutTest, ATreeButtonIsHitWithinFifteenUnitsLeftOfItsIndentation) {
    Outline t;
    // A2 has depth 2 and is shown at 60-80 in column 0 (left 0).
    const CZRRect cell(0, 60, 99, 79);
    EXPECT_TRUE(t.grid->HitTreeButton(0, 30.0, 65, cell));  // left + 15 x 2
    EXPECT_FALSE(t.a2->IsExpanded());
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"B", u"C"}));
    EXPECT_FALSE(t.grid->HitTreeButton(0, 31.0, 65, cell));  // one unit further right
    EXPECT_FALSE(t.a2->IsExpanded());
    EXPECT_TRUE(t.grid->HitTreeButton(0, 15.0, 65, cell));  // the button's left edge
    EXPECT_TRUE(t.a2->IsExpanded());
    EXPECT_FALSE(t.grid->HitTreeButton(0, 14.0, 65, cell));
    // Not in the tree column, nor on the header row.
    EXPECT_FALSE(t.grid->HitTreeButton(0, 130, 65, CZRRect(100, 60, 149, 79)));
    EXPECT_FALSE(t.grid->HitTreeButton(0, 0, 5, CZRRect(0, 0, 99, 19)));
}

TEST(GridLayoutTest, UndoLaysTheRowsOutAgain) {
    Outline t;
    t.kernel->GetContext()->BeginUpdate();
    t.Add(t.b, u"B1");
    t.kernel->GetContext()->EndUpdate();
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"B1", u"C"}));
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"C"}));
    ASSERT_TRUE(t.kernel->GetUndoManager()->Redo());
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"B1", u"C"}));
    // A new step drops the redo history; the lists never hold what it frees.
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    t.c->GetHeldRow()->SetHeight(25);
    EXPECT_EQ(t.Shown(), (Names{u"A", u"A1", u"A2", u"A2x", u"B", u"C"}));
}

TEST(GridLayoutTest, ALoadedGridShowsTheSameRowsInTheSamePlaces) {
    Outline t;
    t.a2->SetExpanded(false);
    t.b->GetHeldRow()->SetHeight(33);
    auto loaded = MakeRecordingKernel();
    ASSERT_TRUE(Load(*loaded, Store(*t.kernel)));
    const auto& before = t.grid->GetShownRows();
    const auto& after = loaded->Grid()->GetShownRows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_DOUBLE_EQ(after[i].top, before[i].top);
        EXPECT_DOUBLE_EQ(after[i].height, before[i].height);
        EXPECT_EQ(Loaded(*loaded, before[i].row->GetObjectID()), after[i].row);
    }
    EXPECT_DOUBLE_EQ(loaded->Grid()->GetTotalWidth(), 150.0);
}

}  // namespace
