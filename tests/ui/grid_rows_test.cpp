// Grid rows and cells: creation with a cell per column, height limits and their announcements,
// cell insertion and removal with undo, style resolution and listening, header captions and
// text layout.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "grid_test_support.h"
#include "platform/bm_context.h"

using namespace grid_test;

namespace {

// Hears the size messages of rows and columns.
class SizeListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* size = dynamic_cast<CZRGridSizeMessage*>(message)) {
            codes.push_back(size->GetCode());
            indexes.push_back(size->GetParam1());
            old_sizes.push_back(size->GetOldSize() ? *size->GetOldSize() : -99.0);
        }
        return false;
    }
    std::vector<int32_t> codes;
    std::vector<int32_t> indexes;
    std::vector<double> old_sizes;
};

// A kernel whose grid has three columns and one node under the root.
struct ThreeColumns {
    ThreeColumns() : kernel(MakeRecordingKernel()), grid(kernel->Grid()) {
        grid->AddColumn(80, u"Name");
        grid->AddColumn(60, u"Start");
        grid->AddColumn(60, u"Finish");
        node = grid->GetRoot()->InsertChild(-1);
        row = node->GetHeldRow();
        kernel->GetUndoManager()->ClearAll();
    }
    std::unique_ptr<RecordingKernel> kernel;
    RecordingGrid* grid;
    CZRGridControlNode* node = nullptr;
    CZRGridControlRow* row = nullptr;
};

TEST(GridRowTest, ANewRowHasACellPerColumnTheDefaultHeightAndTheLimits) {
    ThreeColumns f;
    ASSERT_NE(f.row, nullptr);
    ASSERT_EQ(f.row->GetCellCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(f.row->GetCell(i), nullptr);
        EXPECT_EQ(f.row->GetCell(i)->GetColumnIndex(), i);
        EXPECT_EQ(f.row->GetCell(i)->GetRow(), f.row);
    }
    EXPECT_EQ(f.row->GetCell(-1), nullptr);
    EXPECT_EQ(f.row->GetCell(3), nullptr);
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), f.grid->GetDefaultRowHeight());
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), 20.0);
    EXPECT_DOUBLE_EQ(f.row->GetMinHeight(), 6.0);
    EXPECT_DOUBLE_EQ(f.row->GetMaxHeight(), -1.0);
    EXPECT_TRUE(f.row->IsVisible());
    EXPECT_TRUE(f.row->IsResizable());
    // A new cell: left, top, read-only; the column's display kind applies.
    CZRGridControlCell* cell = f.row->GetCell(0);
    EXPECT_TRUE(cell->IsReadOnly());
    EXPECT_FALSE(cell->IsChecked());
    EXPECT_EQ(cell->GetHAlign(), 1);
    EXPECT_EQ(cell->GetVAlign(), 0);
    EXPECT_EQ(cell->GetDisplayKind(), 0);
    // The commit gave the row its row index after the header row.
    EXPECT_EQ(f.grid->GetRow(1), f.row);
    EXPECT_EQ(f.row->GetRowIndex(), 1);
}

TEST(GridRowTest, HeightIsClampedComparedWithinABandAndAnnouncedWithTheOldValue) {
    ThreeColumns f;
    SizeListener heard;
    f.row->AddListener(&heard);
    CZRStateUndoManager* undo = f.kernel->GetUndoManager();

    f.row->SetHeight(2.0);  // below the minimum
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), 6.0);
    ASSERT_EQ(heard.codes.size(), 1u);
    EXPECT_EQ(heard.codes[0], 1);
    EXPECT_EQ(heard.indexes[0], f.row->GetRowIndex());
    EXPECT_DOUBLE_EQ(heard.old_sizes[0], 20.0);
    EXPECT_EQ(undo->GetUndoCount(), 1);

    f.row->SetHeight(6.0000005);  // within 1e-6: no change, no step, no message
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), 6.0);
    EXPECT_EQ(heard.codes.size(), 1u);
    EXPECT_EQ(undo->GetUndoCount(), 1);

    // Raising the minimum raises the height with it, as one step.
    f.row->SetMinHeight(12.0);
    EXPECT_DOUBLE_EQ(f.row->GetMinHeight(), 12.0);
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), 12.0);
    EXPECT_EQ(undo->GetUndoCount(), 2);
    ASSERT_TRUE(undo->Undo());
    EXPECT_DOUBLE_EQ(f.row->GetMinHeight(), 6.0);
    EXPECT_DOUBLE_EQ(f.row->GetHeight(), 6.0);
    // The layout flags of a height change: rows and extent.
    bool* flags = f.kernel->GetContext()->GetLayoutFlags();
    f.kernel->GetContext()->BeginUpdate();
    f.row->SetHeight(30.0);
    EXPECT_TRUE(flags[CZRGridControlContext::kRowsChanged]);
    EXPECT_TRUE(flags[CZRGridControlContext::kExtentChanged]);
    EXPECT_FALSE(flags[CZRGridControlContext::kColumnsChanged]);
    f.kernel->GetContext()->EndUpdate();
}

TEST(GridRowTest, CellsAreInsertedAtTheClampedIndexAndRemovalRenumbersAndUndoes) {
    ThreeColumns f;
    CZRGridControlRow* row = f.row;
    CZRGridControlCell* first = row->GetCell(0);
    CZRGridControlCell* middle = row->GetCell(1);
    CZRGridControlCell* last = row->GetCell(2);

    // A cell made elsewhere and inserted below 0 goes to the front.
    f.kernel->GetContext()->BeginUpdate();
    auto* front = dynamic_cast<CZRGridControlCell*>(
        f.kernel->GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRGridControlCell)));
    front->SetParent(row);
    EXPECT_EQ(row->InsertCell(-5, front), 0);
    f.kernel->GetContext()->EndUpdate();
    EXPECT_EQ(row->GetCell(0), front);
    EXPECT_EQ(first->GetColumnIndex(), 1);
    ASSERT_TRUE(f.kernel->GetUndoManager()->Undo());
    EXPECT_EQ(row->GetCellCount(), 3);
    EXPECT_FALSE(front->IsAlive());
    row->RenumberCells();

    // An index past the end appends.
    EXPECT_EQ(row->AddCell(99), 3);
    EXPECT_EQ(row->GetCell(3)->GetColumnIndex(), 3);
    ASSERT_TRUE(f.kernel->GetUndoManager()->Undo());
    row->RenumberCells();
    ASSERT_EQ(row->GetCellCount(), 3);

    // Removing the middle one renumbers the last; undo brings it back in its place.
    EXPECT_TRUE(row->RemoveCell(1));
    ASSERT_EQ(row->GetCellCount(), 2);
    EXPECT_EQ(row->GetCell(1), last);
    EXPECT_EQ(last->GetColumnIndex(), 1);
    EXPECT_FALSE(middle->IsAlive());
    EXPECT_FALSE(row->RemoveCell(2));  // out of range: nothing
    EXPECT_FALSE(row->RemoveCell(-1));
    ASSERT_TRUE(f.kernel->GetUndoManager()->Undo());
    row->RenumberCells();
    ASSERT_EQ(row->GetCellCount(), 3);
    EXPECT_EQ(row->GetCell(1), middle);
    EXPECT_TRUE(middle->IsAlive());
    EXPECT_EQ(middle->GetColumnIndex(), 1);
    EXPECT_EQ(last->GetColumnIndex(), 2);
}

TEST(GridCellTest, StyleResolutionFollowsOwnStyleSharedIdRowAndDefault) {
    ThreeColumns f;
    CZRGridControlStyle* defaults = DefaultStyle(*f.kernel);
    CZRGridControlCell* cell = f.row->GetCell(1);
    EXPECT_EQ(cell->GetStyle(), defaults);
    EXPECT_EQ(cell->GetStyle(true), nullptr);
    EXPECT_FALSE(cell->HasOwnStyle());

    // The row's own style applies to its cells; a shared style by id wins over it.
    CZRGridControlStyle* row_style = f.row->GetOwnStyle();
    ASSERT_NE(row_style, nullptr);
    EXPECT_EQ(row_style->GetBase(), defaults);
    EXPECT_EQ(cell->GetStyle(), row_style);
    CZRGridControlStyle* shared = Styles(*f.kernel)->CreateStyle();
    cell->SetStyleID(shared->GetObjectID());
    EXPECT_EQ(cell->GetStyle(), shared);
    // An id that names no style gives none; an id of 0 or less gives the row's again.
    cell->SetStyleID(9999);
    EXPECT_EQ(cell->GetStyle(), nullptr);
    auto* attrib = dynamic_cast<CZRGridControlStyleAttrib*>(defaults->FindAttrib(1, true, false));
    cell->SetStyleID(attrib->GetObjectID());  // an attribute, not a style
    EXPECT_EQ(cell->GetStyle(), nullptr);
    cell->SetStyleID(0);
    EXPECT_EQ(cell->GetStyle(), row_style);
    // A row without a style of its own and with style id -1 uses the default style.
    CZRGridControlNode* other = f.grid->GetRoot()->InsertChild(-1);
    EXPECT_EQ(other->GetHeldRow()->GetStyle(), defaults);
    EXPECT_EQ(other->GetHeldRow()->GetCell(0)->GetStyle(), defaults);
}

TEST(GridCellTest, AnOwnStyleIsBasedOnTheOneThatAppliedAndOnlyItsCellHearsIt) {
    ThreeColumns f;
    CZRGridControlCell* cell = f.row->GetCell(2);
    CZRGridControlCell* neighbour = f.row->GetCell(1);
    CZRGridControlStyle* before = cell->GetStyle();
    const KV_COLOR colour = ColorAttrib(*before, 5)->GetColor();
    const int32_t steps = f.kernel->GetUndoManager()->GetUndoCount();

    CZRGridControlStyle* own = cell->GetOwnStyle();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, before);
    EXPECT_EQ(own->GetBase(), before);
    EXPECT_TRUE(own->GetAttribs().empty());
    EXPECT_EQ(cell->GetOwnStyle(), own);  // made once
    EXPECT_EQ(cell->GetStyle(), own);
    EXPECT_TRUE(cell->HasOwnStyle());
    EXPECT_EQ(f.kernel->GetUndoManager()->GetUndoCount(), steps + 1);
    // The look is unchanged until an attribute of the own style is set.
    EXPECT_TRUE(ColorAttrib(*cell->GetStyle(), 5)->GetColor().IsEqual(colour));
    EXPECT_EQ(neighbour->GetStyle(), before);

    f.grid->cells.clear();
    f.grid->rows.clear();
    dynamic_cast<IZRStyleAttribColor*>(own->FindAttrib(5, true, true))
        ->SetColor(Rgb(1, 0, 0xFF, 0xEE, 0xCC));
    EXPECT_TRUE(ColorAttrib(*cell->GetStyle(), 5)->GetColor().IsEqual(Rgb(1, 0, 0xFF, 0xEE, 0xCC)));
    EXPECT_TRUE(ColorAttrib(*neighbour->GetStyle(), 5)->GetColor().IsEqual(colour));
    // The attribute was made, then set: two repaints, both of this cell alone.
    ASSERT_EQ(f.grid->cells.size(), 2u);
    for (const auto& repaint : f.grid->cells) {
        EXPECT_EQ(repaint, std::make_pair(f.row->GetRowIndex(), 2));
    }
    EXPECT_TRUE(f.grid->rows.empty());

    // A change of the default style reaches every row and cell whose chain ends in it; rows
    // repaint where they are shown.
    f.grid->GetHeldRow()->SetShownPosition(0);
    f.row->SetShownPosition(1);
    f.grid->cells.clear();
    ColorAttrib(*DefaultStyle(*f.kernel), 1)->SetColor(Rgb(1, 0, 1, 2, 3));
    EXPECT_EQ(f.grid->cells.size(), 6u);  // three header cells and three body cells
    std::sort(f.grid->rows.begin(), f.grid->rows.end());
    EXPECT_EQ(f.grid->rows, (std::vector<int32_t>{0, 1}));
}

TEST(GridCellTest, SettingAStyleMovesTheListeningAndUndoRestoresIt) {
    ThreeColumns f;
    CZRGridControlCell* cell = f.row->GetCell(0);
    CZRGridControlStyle* shared = Styles(*f.kernel)->CreateStyle();
    cell->SetStyle(shared);
    EXPECT_EQ(cell->GetStyle(true), shared);
    f.grid->cells.clear();
    ColorAttrib(*DefaultStyle(*f.kernel), 1)->SetColor(Rgb(1, 0, 1, 2, 3));
    // The shared style has no base: the default style's change does not reach the cell.
    for (const auto& repaint : f.grid->cells) {
        EXPECT_NE(repaint, std::make_pair(f.row->GetRowIndex(), 0));
    }
    f.grid->cells.clear();
    shared->SetName(u"x");
    shared->NotifyChanged();
    EXPECT_EQ(f.grid->cells.size(), 1u);
    // Undo of the cell's own style brings the row's style (and its listening) back.
    CZRGridControlCell* other = f.row->GetCell(1);
    other->GetOwnStyle();
    ASSERT_TRUE(f.kernel->GetUndoManager()->Undo());
    EXPECT_FALSE(other->HasOwnStyle());
    f.grid->cells.clear();
    ColorAttrib(*DefaultStyle(*f.kernel), 1)->SetColor(Rgb(1, 0, 4, 5, 6));
    EXPECT_NE(std::find(f.grid->cells.begin(), f.grid->cells.end(),
                        std::make_pair(f.row->GetRowIndex(), 1)),
              f.grid->cells.end());
}

TEST(GridCellTest, AHeaderCellShowsItsColumnsCaption) {
    ThreeColumns f;
    CZRGridControlRow* header = f.grid->GetHeldRow();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsKindOf(ZR_CLASS_ID(CZRGridControlHeaderRow)));
    ASSERT_EQ(header->GetCellCount(), 3);
    header->GetCell(1)->SetText(u"ignored");
    EXPECT_EQ(header->GetCell(0)->GetText(), u"Name");
    EXPECT_EQ(header->GetCell(1)->GetText(), u"Start");
    EXPECT_EQ(header->GetCell(2)->GetText(), u"Finish");
    f.row->GetCell(1)->SetText(u"Mon 3 Mar");
    EXPECT_EQ(f.row->GetCell(1)->GetText(), u"Mon 3 Mar");
    EXPECT_EQ(f.grid->GetNodeOfRow(header), f.grid->GetRoot());
    EXPECT_EQ(f.grid->GetNodeOfRow(f.row), f.node);
}

TEST(GridCellTest, TheTextLayoutMeasuresForTheColumnWidthOnceAfterEachTextChange) {
    ThreeColumns f;
    auto service = std::make_unique<FakeMeasuringService>();
    FakeMeasuringService* measure = service.get();
    f.grid->SetRichTextService(std::move(service));
    CZRGridControlCell* cell = f.row->GetCell(0);  // column 0 is 80 wide
    cell->SetText(u"Design the foundations");
    EXPECT_TRUE(cell->IsTextChanged());
    EXPECT_TRUE(cell->UpdateTextLayout());
    ASSERT_EQ(measure->widths.size(), 1u);
    EXPECT_EQ(measure->widths[0], 80);
    EXPECT_EQ(measure->measured[0], u"Design the foundations");
    // 22 characters at 7 wrap at 11 a line: two lines.
    EXPECT_DOUBLE_EQ(cell->GetTextExtent().cx, 77.0);
    EXPECT_DOUBLE_EQ(cell->GetTextExtent().cy, 28.0);
    cell->UpdateTextLayout();  // unchanged text: not measured again
    EXPECT_EQ(measure->widths.size(), 1u);

    // A hidden column has no width: the text is laid out on one long line.
    f.grid->MoveColumn(0, -1);
    cell->SetText(u"Design");
    cell->UpdateTextLayout();
    EXPECT_EQ(measure->widths.back(), 32000);
    // A header cell measures its caption.
    CZRGridControlCell* caption = f.grid->GetHeldRow()->GetCell(1);
    caption->UpdateTextLayout();
    EXPECT_EQ(measure->measured.back(), u"Start");
    // Without a service nothing is measured and the extent stays.
    f.grid->SetRichTextService(nullptr);
    CZRSize size(5, 5);
    EXPECT_FALSE(cell->LayoutText(size, 50));
    EXPECT_DOUBLE_EQ(size.cx, 0.0);
}

TEST(GridCellTest, FlagFieldsSetAlignmentReadOnlyAndChecked) {
    ThreeColumns f;
    CZRGridControlCell* cell = f.row->GetCell(0);
    cell->SetFlagField(hmp::grid::kCellHAlignMask, 2, 0);
    cell->SetFlagField(hmp::grid::kCellVAlignMask, 3, 2);
    cell->SetFlags(hmp::grid::kCellReadOnly, false);
    cell->SetFlags(hmp::grid::kCellChecked, true);
    EXPECT_EQ(cell->GetHAlign(), 2);
    EXPECT_EQ(cell->GetVAlign(), 3);
    EXPECT_FALSE(cell->IsReadOnly());
    EXPECT_TRUE(cell->IsChecked());
    ASSERT_TRUE(f.kernel->GetUndoManager()->Undo());
    EXPECT_FALSE(cell->IsChecked());
}

TEST(GridRowTest, TheRowsUserDataAndVisibilityAreKeptOutsideTheFile) {
    ThreeColumns f;
    int task = 0;
    f.row->SetUserData(&task);
    EXPECT_EQ(f.row->GetUserData(), &task);
    f.row->SetVisible(false);
    EXPECT_FALSE(f.row->IsVisible());
    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, Store(*f.kernel)));
    auto* row = dynamic_cast<CZRGridControlRow*>(Loaded(*loaded, f.row->GetObjectID()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetUserData(), nullptr);
    EXPECT_TRUE(row->IsVisible());
}

}  // namespace

namespace {

// Per cell of a row: column, text, whether it follows the default style, which styles it
// listens to and how often it is among the default style's listeners, and how often a change
// of the default style repaints it.
std::string DescribeCells(RecordingKernel& kernel, CZRGridControlRow& row) {
    static uint8_t shade = 0;
    CZRGridControlStyle* defaults = DefaultStyle(kernel);
    RecordingGrid* grid = kernel.Grid();
    grid->cells.clear();
    // Outside the history, so the redo steps stay.
    CZRStateUndoManager* undo = kernel.GetUndoManager();
    undo->Disable();
    ColorAttrib(*defaults, 1)->SetColor(Rgb(1, 0, ++shade, 7, 9));
    undo->Enable();
    std::string out = "cells " + std::to_string(row.GetCellCount()) + "\n";
    const std::vector<CZRListener*>& listeners = defaults->GetListeners();
    for (int32_t i = 0; i < row.GetCellCount(); ++i) {
        CZRGridControlCell* cell = row.GetCell(i);
        if (!cell) {
            out += "missing\n";
            continue;
        }
        std::string text;
        for (char16_t c : cell->GetText()) {
            text += static_cast<char>(c);
        }
        out += "column " + std::to_string(cell->GetColumnIndex()) + " alive " +
               std::to_string(cell->IsAlive()) + " row " + std::to_string(cell->GetRow() == &row) +
               " text '" + text + "' default " + std::to_string(cell->GetStyle() == defaults);
        out += " hears";
        for (CZRBroadcaster* broadcaster : cell->GetBroadcasters()) {
            out += broadcaster == defaults ? " default" : " other";
        }
        out += " listed " + std::to_string(std::count(listeners.begin(), listeners.end(), cell));
        out += " repainted " + std::to_string(std::count(grid->cells.begin(), grid->cells.end(),
                                                         std::make_pair(row.GetRowIndex(), i)));
        out += "\n";
    }
    return out;
}

}  // namespace

// A row's cells are made together when the columns exist, or one by one as columns are added
// later; either way each cell is numbered, follows and hears the default style once, and its
// edits, the row's removal, undo, redo and a store and load give the same cells.
TEST(GridRowTest, CellsMadeWithTheRowOrAddedPerColumnBehaveAlike) {
    struct Case {
        const char* name;
        int32_t columns_before_row;
    };
    const Case cases[] = {{"made with the row", 3}, {"added per column", 0}, {"both", 2}};
    std::vector<std::string> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto kernel = MakeRecordingKernel();
        RecordingGrid* grid = kernel->Grid();
        const char16_t* captions[] = {u"Name", u"Start", u"Finish"};
        for (int32_t i = 0; i < c.columns_before_row; ++i) {
            grid->AddColumn(60, captions[i]);
        }
        CZRGridControlNode* node = grid->GetRoot()->InsertChild(-1);
        for (int32_t i = c.columns_before_row; i < 3; ++i) {
            grid->AddColumn(60, captions[i]);
        }
        CZRStateUndoManager* undo = kernel->GetUndoManager();
        undo->ClearAll();
        CZRGridControlRow* row = node->GetHeldRow();
        ASSERT_NE(row, nullptr);

        std::vector<std::string> seen;
        seen.push_back(DescribeCells(*kernel, *row));
        row->GetCell(1)->SetText(u"x");
        seen.push_back(DescribeCells(*kernel, *row));
        ASSERT_TRUE(undo->Undo());
        seen.push_back(DescribeCells(*kernel, *row));
        ASSERT_TRUE(undo->Redo());
        seen.push_back(DescribeCells(*kernel, *row));
        std::vector<CZRGridControlCell*> cells;
        for (int32_t i = 0; i < row->GetCellCount(); ++i) {
            cells.push_back(row->GetCell(i));
        }
        grid->GetRoot()->RemoveChild(0);
        seen.push_back(DescribeCells(*kernel, *row));
        for (CZRGridControlCell* cell : cells) {
            EXPECT_FALSE(cell->IsAlive());
        }
        ASSERT_TRUE(undo->Undo());
        seen.push_back(DescribeCells(*kernel, *row));

        auto loaded = MakeRecordingKernel();
        ASSERT_TRUE(Load(*loaded, Store(*kernel)));
        CZRGridControlNode* loaded_node = loaded->Grid()->GetRoot()->GetChild(0);
        ASSERT_NE(loaded_node, nullptr);
        seen.push_back(DescribeCells(*loaded, *loaded_node->GetHeldRow()));

        const std::string fresh =
            "cells 3\n"
            "column 0 alive 1 row 1 text '' default 1 hears default listed 1 repainted 1\n"
            "column 1 alive 1 row 1 text '' default 1 hears default listed 1 repainted 1\n"
            "column 2 alive 1 row 1 text '' default 1 hears default listed 1 repainted 1\n";
        EXPECT_EQ(seen[0], fresh);
        EXPECT_NE(seen[1].find("text 'x'"), std::string::npos);
        EXPECT_EQ(seen[2], fresh);
        EXPECT_EQ(seen[3], seen[1]);
        EXPECT_EQ(seen[4], "cells 0\n");  // a removed row reads as empty
        EXPECT_EQ(seen[5], seen[1]);
        EXPECT_EQ(seen[6], seen[1]);
        if (first.empty()) {
            first = seen;
        } else {
            EXPECT_EQ(seen, first);
        }
    }
}

// Rows made in turn in two grids, one removed and brought back by undo, and columns added after
// the rows: every cell names its own row as its parent, live, through undo and redo, and in the
// stored kernel read back.
TEST(GridRowTest, EveryCellNamesItsOwnRowAcrossGridsUndoAndALoad) {
    auto first = MakeRecordingKernel();
    auto second = MakeRecordingKernel();
    RecordingKernel* kernels[] = {first.get(), second.get()};
    for (RecordingKernel* kernel : kernels) {
        kernel->Grid()->AddColumn(80, u"Name");
        kernel->Grid()->AddColumn(60, u"Start");
    }
    for (int32_t i = 0; i < 6; ++i) {
        kernels[i % 2]->Grid()->GetRoot()->InsertChild(-1);
    }
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (RecordingKernel* kernel : kernels) {
            CZRGridControlNode* root = kernel->Grid()->GetRoot();
            ASSERT_EQ(root->GetChildCount(), 3);
            for (int32_t r = 0; r < root->GetChildCount(); ++r) {
                CZRGridControlRow* row = root->GetChild(r)->GetHeldRow();
                ASSERT_NE(row, nullptr);
                ASSERT_EQ(row->GetCellCount(), 3);
                for (int32_t c = 0; c < row->GetCellCount(); ++c) {
                    EXPECT_EQ(row->GetCell(c)->GetRow(), row) << "row " << r << " cell " << c;
                    EXPECT_EQ(row->GetCell(c)->GetParent(), row) << "row " << r << " cell " << c;
                }
            }
        }
    };
    for (RecordingKernel* kernel : kernels) {
        kernel->Grid()->AddColumn(60, u"Finish");
    }
    CZRStateUndoManager* undo = first->GetUndoManager();
    undo->ClearAll();
    first->Grid()->GetRoot()->RemoveChild(1);
    second->Grid()->GetRoot()->InsertChild(-1);
    second->Grid()->GetRoot()->RemoveChild(3);
    ASSERT_TRUE(undo->Undo());
    check("made, one removed and undone");
    ASSERT_TRUE(undo->Redo());
    ASSERT_TRUE(undo->Undo());
    check("redone and undone again");

    for (RecordingKernel* kernel : kernels) {
        auto loaded = MakeRecordingKernel();
        ASSERT_TRUE(Load(*loaded, Store(*kernel)));
        CZRGridControlNode* root = loaded->Grid()->GetRoot();
        ASSERT_EQ(root->GetChildCount(), 3);
        for (int32_t r = 0; r < 3; ++r) {
            CZRGridControlRow* row = root->GetChild(r)->GetHeldRow();
            ASSERT_NE(row, nullptr);
            ASSERT_EQ(row->GetCellCount(), 3);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(row->GetCell(c)->GetParent(), row) << "loaded row " << r << " cell " << c;
            }
        }
    }
}

namespace {

// A context that is no grid context.
class PlainContext : public CZRGridContext {
public:
    void BeginTransaction() override {}
    void EndTransaction() override {}
    void CancelTransaction() override {}
};

}  // namespace

// Every grid object finds the grid side of the context it was made in: with two kernels making
// rows in turn, each row answers its own kernel's context and its own undo history takes it
// back; a context of another kind made where a grid context was gives no grid side.
TEST(GridObjectTest, EachObjectFindsTheGridContextItWasMadeIn) {
    ThreeColumns a;
    ThreeColumns b;
    std::vector<CZRGridControlRow*> rows_a;
    std::vector<CZRGridControlRow*> rows_b;
    for (int32_t i = 0; i < 3; ++i) {
        rows_a.push_back(a.grid->GetRoot()->InsertChild(-1)->GetHeldRow());
        rows_b.push_back(b.grid->GetRoot()->InsertChild(-1)->GetHeldRow());
    }
    for (int32_t i = 0; i < 3; ++i) {
        for (auto [row, kernel] :
             {std::pair{rows_a[i], a.kernel.get()}, std::pair{rows_b[i], b.kernel.get()}}) {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->GetGridContext(), kernel->GetContext());
            EXPECT_EQ(row->GetUndoManager(), kernel->GetUndoManager());
            ASSERT_EQ(row->GetCellCount(), 3);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(row->GetCell(c)->GetGridContext(), kernel->GetContext());
                EXPECT_EQ(row->GetCell(c)->GetUndoManager(), kernel->GetUndoManager());
            }
        }
    }
    CZRGridControlCell* last_cell_a = rows_a[2]->GetCell(0);
    ASSERT_TRUE(a.kernel->GetUndoManager()->Undo());
    EXPECT_FALSE(rows_a[2]->IsAlive());
    EXPECT_FALSE(last_cell_a->IsAlive());
    EXPECT_TRUE(rows_b[2]->IsAlive());
    EXPECT_TRUE(rows_b[2]->GetCell(0)->IsAlive());

    alignas(std::max_align_t) unsigned char
        storage[std::max(sizeof(CZRGridControlContext), sizeof(PlainContext))];
    auto* grid_context = new (storage) CZRGridControlContext(nullptr);
    {
        CZRGridControlRow row(grid_context);
        EXPECT_EQ(row.GetGridContext(), grid_context);
    }
    grid_context->~CZRGridControlContext();
    auto* plain = new (storage) PlainContext;
    {
        CZRGridControlRow row(plain);
        EXPECT_EQ(row.GetGridContext(), nullptr);
        EXPECT_EQ(row.GetLayoutFlags(), nullptr);
    }
    plain->~PlainContext();
}

// Setting a cell's text and flag bits in one step gives what SetText, SetFlags and
// SetFlagField give one after another: the same text, flags word and layout mark, one undo step
// each, and the same after undo and redo.
TEST(GridCellTest, TextAndFlagsInOneStepMatchTheSeparateSetters) {
    using namespace hmp::grid;
    struct Case {
        int32_t initial;
        int32_t mask;
        int32_t bits;
    };
    const Case cases[] = {
        {0x41, 0, 0xFF},
        {0x41, kCellReadOnly, 0},
        {0x01, kCellReadOnly, kCellReadOnly},
        {0x41, kCellHAlignMask, 3},
        {0x43, kCellHAlignMask, 0},
        {0x41, kCellReadOnly | kCellHAlignMask, 2},
        {0x00, kCellReadOnly | kCellHAlignMask, kCellReadOnly | 3},
        {0xCF, kCellReadOnly | kCellHAlignMask, 0xFF & ~kCellReadOnly},
        {0x41, kCellVAlignMask, 1 << 2},
        {0x8D, kCellReadOnly | kCellHAlignMask | kCellVAlignMask, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial * 100000 + c.mask * 1000 + c.bits);
        ThreeColumns f;
        CZRStateUndoManager* undo = f.kernel->GetUndoManager();
        CZRGridControlCell* separate = f.row->GetCell(0);
        CZRGridControlCell* together = f.row->GetCell(1);
        for (CZRGridControlCell* cell : {separate, together}) {
            cell->SetFlagField(-1, c.initial, 0);
            cell->SetText(u"before");
            cell->UpdateTextLayout();
        }
        const int32_t steps = undo->GetUndoCount();

        f.kernel->GetContext()->BeginUpdate();
        separate->SetText(u"after");
        if (c.mask & kCellReadOnly) {
            separate->SetFlags(kCellReadOnly, (c.bits & kCellReadOnly) != 0);
        }
        if (c.mask & kCellHAlignMask) {
            separate->SetFlagField(kCellHAlignMask, c.bits & kCellHAlignMask, 0);
        }
        if (c.mask & kCellVAlignMask) {
            separate->SetFlagField(kCellVAlignMask, (c.bits & kCellVAlignMask) >> 2, 2);
        }
        f.kernel->GetContext()->EndUpdate();
        together->SetTextAndFlags(u"after", c.mask, c.bits);
        EXPECT_EQ(undo->GetUndoCount(), steps + 2);

        auto same = [&](const char16_t* text) {
            EXPECT_EQ(separate->GetText(), text);
            EXPECT_EQ(together->GetText(), text);
            EXPECT_EQ(together->GetFlagField(-1, 0), separate->GetFlagField(-1, 0));
            EXPECT_EQ(together->IsTextChanged(), separate->IsTextChanged());
        };
        same(u"after");
        EXPECT_EQ(together->GetFlagField(-1, 0), (c.initial & ~c.mask) | (c.bits & c.mask));
        EXPECT_TRUE(together->IsTextChanged());
        ASSERT_TRUE(undo->Undo());
        ASSERT_TRUE(undo->Undo());
        same(u"before");
        EXPECT_EQ(together->GetFlagField(-1, 0), c.initial);
        ASSERT_TRUE(undo->Redo());
        ASSERT_TRUE(undo->Redo());
        same(u"after");
    }
}

// Pictures and the attachment are kept apart from each other per cell, and the
// attachment goes with its cell.
TEST(GridCellTest, PicturesAndAttachmentAreEachCellsOwn) {
    struct Tracked : RTTIObject {
        explicit Tracked(bool* gone) : gone_(gone) {}
        ~Tracked() override { *gone_ = true; }
        bool* gone_;
    };
    KVBMContext pictures[2];
    KVBMContext* icon = &pictures[0];
    KVBMContext* other = &pictures[1];
    bool gone = false;
    {
        ThreeColumns f;
        CZRGridControlCell* first = f.row->GetCell(0);
        CZRGridControlCell* second = f.row->GetCell(1);
        for (CZRGridControlCell* cell : {first, second}) {
            EXPECT_EQ(cell->GetEditData(), nullptr);
            EXPECT_EQ(cell->GetAttachment(), nullptr);
            EXPECT_TRUE(cell->GetImageList().empty());
            for (int32_t which = -1; which <= 3; ++which) {
                EXPECT_EQ(cell->GetImage(which), nullptr);
            }
        }
        first->SetImage(1, icon);
        first->SetImage(3, other);  // out of range: nothing
        second->SetImageList({other, icon});
        first->SetAttachment(std::make_unique<Tracked>(&gone));

        EXPECT_EQ(first->GetImage(0), nullptr);
        EXPECT_EQ(first->GetImage(1), icon);
        EXPECT_EQ(first->GetImage(2), nullptr);
        EXPECT_EQ(first->GetImage(3), nullptr);
        EXPECT_TRUE(first->GetImageList().empty());
        EXPECT_EQ(first->GetEditData(), nullptr);
        EXPECT_NE(first->GetAttachment(), nullptr);
        EXPECT_EQ(second->GetImage(1), nullptr);
        EXPECT_EQ(second->GetImageList(), (std::vector<KVBMContext*>{other, icon}));
        EXPECT_EQ(second->GetEditData(), nullptr);
        EXPECT_EQ(second->GetAttachment(), nullptr);
        EXPECT_EQ(f.row->GetCell(2)->GetImage(1), nullptr);

        second->SetEditData(nullptr);
        EXPECT_EQ(second->GetEditData(), nullptr);
        EXPECT_EQ(second->GetImageList(), (std::vector<KVBMContext*>{other, icon}));
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}
