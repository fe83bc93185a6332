// The Gantt controller's font (one undo step over the font table, the chart's default style and
// the grid), the font size steps, the custom styles it writes into a style tree, and its ties
// between outline items and their rows and bars in the document's section 330.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "drawing/context.h"
#include "drawing/style.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "model/class_ids.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/font.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/view/named_node.h"
#include "views/font_data_manager.h"
#include "views/task_data.h"
#include "views/task_data_manager.h"

namespace {

using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;

// Each test here builds a Plan, whose constructor makes a document with one project and three
// tasks, and then reaches the controller, grid and chart through that project's object id. Tests
// that need rows and bars call Tie, which stores them in the controller's state record, and later
// read them back from there. Model changes sit inside a kernel transaction, and direct grid or
// chart changes sit inside an update of their own context, nested in that transaction. The
// persistence tests save the plan's document and load it into a second one, so they match old to
// new by task name, not by pointer.
IQPProjectManager* Projects(CQPDocument& document) {
    return dynamic_cast<IQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

std::vector<IQPProject*> ProjectList(CQPDocument& document) {
    std::vector<IQPProject*> list;
    for (auto it = Projects(document)->CreateIterator(); !it.IsDone(); it.Next()) {
        list.push_back(it.GetCurrent());
    }
    return list;
}

// Collects the items first, so that Tie opens its transactions when the iterator is already
// finished.
std::vector<IQPTreeItem*> Items(IQPProject* project) {
    std::vector<IQPTreeItem*> items;
    for (auto it = project->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
         it.Next()) {
        items.push_back(it.GetCurrent());
    }
    return items;
}

// A document with one project of three tasks, and its Gantt controller.
struct Plan {
    // The initialiser runs before the constructor body, which needs the document's kernel at once.
    // The pointers below are borrowed from the document's model, and Plan never deletes them.
    std::unique_ptr<CQPDocument> document = NewDocument();
    IQPProject* project = nullptr;
    std::vector<IQPTask*> tasks;

    // Builds the project and its tasks in one transaction, and fills tasks in creation order, so
    // that index 0 is Survey, 1 is Piers and 2 is Deck throughout the tests.
    Plan() {
        CZRKernel<ql_ClassID>& kernel = *document->GetKernel();
        kernel.BeginTransaction();
        project = Projects(*document)->AddProject();
        project->SetName(u"Bridge");
        for (const char16_t* name : {u"Survey", u"Piers", u"Deck"}) {
            // The -1 puts each task after the earlier ones. A later test relies on this when it
            // deletes child 2 and expects Deck to be the one that goes.
            IQPTask* task = project->GetRootTask()->AddChildTask(-1);
            task->SetName(name);
            tasks.push_back(task);
        }
        kernel.EndTransaction();
    }
    // Looks the controller up by project id on each call, so nothing is cached here. Grid, Chart
    // and ChartStyle all go through it.
    CQPGanttController& Controller() {
        return *document->GetGanttViewManager()->GetController(project->GetObjectID());
    }
    CZRGridControl& Grid() { return *Controller().GetGridKernel()->GetGridControl(); }
    CQLDrawKernel& Chart() { return *Controller().GetDrawKernel(); }
    CZRDStyle& ChartStyle() { return *Chart().GetStyleManager()->GetDefaultStyle(); }
    const CZRFontDataSrc& GanttFont() { return *document->GetFontDataManager()->GetGanttFont(); }

    // Gives every task item a row and a bar labelled with the task's name, unless the
    // controller already tied one to it.
    void Tie() {
        for (IQPTreeItem* item : Items(project)) {
            TieItem(item);
        }
    }
    // Ties one item in a transaction of its own. An item that already has an entry is left as it
    // is, so repeated calls add no second row or bar.
    void TieItem(IQPTreeItem* item) {
        document->GetKernel()->BeginTransaction();
        // Taken after BeginTransaction because the map in it is written below. Tests that only
        // look something up use ReadStateAs instead.
        auto* record = Controller().GetCurrentStateAs<CQPGanttControllerProp>();
        if (record->tasks.count(item) == 0) {
            auto& chart = dynamic_cast<CQLGanttDrawManager&>(*Chart().GetDrawManager());
            Controller().GetGridKernel()->GetContext()->BeginUpdate();
            CZRGridControlNode* row = Grid().GetRoot()->InsertChild(-1);
            Controller().GetGridKernel()->GetContext()->EndUpdate();
            CQLDTaskDrawing* bar = chart.CreateTaskDrawing();
            Chart().GetContext()->BeginUpdate();
            // An item can outlive its task: once the task is deleted GetObject may give null, and
            // the bar then gets a placeholder label instead of a name.
            const IQPTask* task = item->GetObject();
            bar->SetText(task != nullptr ? task->GetName().c_str() : u"(deleted)");
            Chart().GetContext()->EndUpdate();
            // The aggregate is filled in the order bar, row.
            record->tasks[item] = QPGanttTaskEntry{bar, row};
        }
        document->GetKernel()->EndTransaction();
    }
};

// Returns "(none)" both when the attribute is not found and when it is of another type, since
// dynamic_cast turns either into null. An attribute that holds no string gives an empty text, so a
// failed comparison shows which of the two happened.
std::u16string Text(IZRStyle& style, int32_t id) {
    auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, true, false));
    if (attrib == nullptr) {
        return u"(none)";
    }
    // The variant is kept in a local so that the pointer from GetString is still good while the
    // string is copied.
    const CZRVariant value = attrib->GetValue();
    return value.GetString() != nullptr ? std::u16string(value.GetString()) : std::u16string();
}

// Gives -1.0 for an attribute that is missing or of another type. The tests expect values of 0 and
// up, so an absent attribute cannot pass for a real 0.
double Number(IZRStyle& style, int32_t id) {
    auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, true, false));
    return attrib != nullptr ? attrib->GetValue().GetAsDouble() : -1.0;
}

TEST(GanttFonts, ASetFontIsOneUndoStepOverFontTableChartStyleAndGrid) {
    Plan plan;
    CQPGanttController& controller = plan.Controller();
    // A new view takes the document's Gantt font.
    EXPECT_EQ(plan.GanttFont().GetFaceName(), u"Arial");
    EXPECT_EQ(plan.GanttFont().GetSize(false), 8.0);
    EXPECT_EQ(Text(plan.ChartStyle(), 13), u"Arial");
    EXPECT_EQ(Number(plan.ChartStyle(), 14), 8.0);
    // Counted after the controller exists, so that steps taken while the plan was built do not
    // enter the comparison below.
    const int32_t steps = plan.document->GetStateUndoManager()->GetUndoCount();

    controller.SetGridFont(u"Verdana", 12, 0);
    // Exactly one more step, although the font table, the chart's default style and the grid all
    // change.
    EXPECT_EQ(plan.document->GetStateUndoManager()->GetUndoCount(), steps + 1);
    EXPECT_EQ(plan.GanttFont().GetFaceName(), u"Verdana");
    EXPECT_EQ(plan.GanttFont().GetSize(false), 12.0);
    EXPECT_EQ(plan.GanttFont().GetSize(true), 12.0);
    EXPECT_EQ(Text(plan.ChartStyle(), 13), u"Verdana");
    EXPECT_EQ(Number(plan.ChartStyle(), 14), 12.0);
    EXPECT_EQ(Number(plan.ChartStyle(), 15), 0.0);
    EXPECT_EQ(plan.Grid().GetFontFace(), u"Verdana");
    EXPECT_EQ(plan.Grid().GetFontSize(), 12.0);
    // Size 12 sits at index 4 of the size table; the cases of the next test put 8 at 0, 9 at 1 and
    // 14 at 5.
    EXPECT_EQ(controller.GetFontSizeIndex(), 4);

    // A single Undo has to bring back both the font table and the chart style. If SetGridFont had
    // split its work over two steps, one of the checks below would still see Verdana or 12.
    ASSERT_TRUE(plan.document->Undo());
    EXPECT_EQ(plan.GanttFont().GetFaceName(), u"Arial");
    EXPECT_EQ(plan.GanttFont().GetSize(false), 8.0);
    EXPECT_EQ(Text(plan.ChartStyle(), 13), u"Arial");
    EXPECT_EQ(Number(plan.ChartStyle(), 14), 8.0);
    ASSERT_TRUE(plan.document->Redo());
    EXPECT_EQ(Number(plan.ChartStyle(), 14), 12.0);
    EXPECT_EQ(plan.GanttFont().GetSize(false), 12.0);
}

TEST(GanttFonts, TheSizeCommandsStepThroughTheTable) {
    struct Case {
        const char* what;
        double start_size;    // applied first
        // -2 means that the index is left as SetGridFont made it. -1 cannot serve for that,
        // because a negative index is itself one of the cases.
        int32_t start_index;  // then set as the controller's index
        int command;          // 1 increase, -1 decrease, 0 none
        double size;          // the font size after the command
        int32_t index;
    };
    // Third case traced: 13 is not in the table, so applying it leaves the index alone; the index
    // is then set to 4, the place of 12, and increase moves it to 5, which is 14. In the last case
    // the index still moves from 14 to 15, but there is no size there, so 48 stays.
    const Case cases[] = {
        {"a size in the table sets its index", 14, -2, 0, 14, 5},
        {"a size outside the table keeps the index", 13, -2, 0, 13, 0},
        {"13 keeps 12's index, so increase gives 14", 13, 4, 1, 14, 5},
        {"decrease at index 1 gives 8 and index 0", 9, 1, -1, 8, 0},
        {"decrease at index 0 stays at 8", 8, 0, -1, 8, 0},
        {"decrease from 48", 48, 14, -1, 36, 13},
        {"increase from 36 gives 48", 36, 13, 1, 48, 14},
        {"a negative index counts as 0 for increase", 8, -1, 1, 9, 1},
        {"increase past the table applies nothing", 48, 14, 1, 48, 15},
    };
    for (const Case& c : cases) {
        // A new plan for each case, so that every case starts from size 8 and index 0 and not from
        // what the case before left.
        Plan plan;
        CQPGanttController& controller = plan.Controller();
        controller.SetGridFont(u"Tahoma", c.start_size, 0);
        if (c.start_index != -2) {
            // Has to follow SetGridFont, which sets the index itself for a size in the table. The
            // other way round, applying 8 would turn the -1 of the negative case back into 0.
            controller.SetFontSizeIndex(c.start_index);
        }
        if (c.command > 0) {
            controller.IncreaseFontSize();
        } else if (c.command < 0) {
            controller.DecreaseFontSize();
        }
        EXPECT_EQ(plan.Grid().GetFontSize(), c.size) << c.what;
        EXPECT_EQ(Number(plan.ChartStyle(), 14), c.size) << c.what;
        // The size commands must carry the current face over, not fall back to the document's
        // Arial.
        EXPECT_EQ(plan.Grid().GetFontFace(), u"Tahoma") << c.what;
        EXPECT_EQ(controller.GetFontSizeIndex(), c.index) << c.what;
    }
}

// Measures every character at 0.6 of the font's size.
class SizedPainter : public hmp::test::CKVRecordingGraphics {
public:
    int32_t MeasureCharWidths(const char16_t* text, int32_t length, const CKVFont& font,
                              double* widths, int32_t capacity) override {
        // Set before the base class measures, so the widths depend on the font: size 8 gives 4.8
        // for each character and size 12 gives 7.2.
        advance = font.Size() * 0.6;
        return CKVRecordingGraphics::MeasureCharWidths(text, length, font, widths, capacity);
    }
};

// A bar measures its label when it is drawn and remembers the width. The test draws at size 8,
// changes the font, and expects the remembered width to be dropped before the next draw and to be
// larger after it.
TEST(GanttFonts, AfterAFontChangeEveryBarMeasuresItsLabelAgain) {
    Plan plan;
    plan.Tie();
    std::vector<CQLDTaskDrawing*> bars;
    for (const auto& entry : plan.Controller().ReadStateAs<CQPGanttControllerProp>()->tasks) {
        bars.push_back(entry.second.bar);
    }
    ASSERT_EQ(bars.size(), 3u);
    // Runs parallel to bars: at8[i] is the width of bars[i] at the first size.
    std::vector<double> at8;
    for (CQLDTaskDrawing* bar : bars) {
        SizedPainter painter;
        bar->Draw(painter, nullptr);
        ASSERT_TRUE(bar->IsTextMeasured());
        at8.push_back(bar->GetTextWidth());
    }

    // Keeps the face Arial and changes only the size, so a bar that dropped its width just on a
    // change of face would fail here.
    plan.Controller().SetGridFont(u"Arial", 12, 0);
    for (size_t i = 0; i < bars.size(); ++i) {
        // Checked before the new Draw, which would measure the label and hide a width that had
        // been kept.
        EXPECT_FALSE(bars[i]->IsTextMeasured()) << i;
        SizedPainter painter;
        bars[i]->Draw(painter, nullptr);
        EXPECT_GT(bars[i]->GetTextWidth(), at8[i]) << i;
    }
}

// Lists the nodes below the given one, parents before children, with two more spaces for each
// level; the given node itself is not listed. A value follows "=" only when it is not empty.
// Characters are narrowed to char, which suits the plain ASCII names and values used here.
std::vector<std::string> Describe(const CZRNamedNode& node, const std::string& indent = "") {
    std::vector<std::string> lines;
    for (size_t i = 0; i < node.GetChildCount(); ++i) {
        const CZRNamedNode* child = node.GetChild(i);
        std::string line = indent;
        for (char16_t c : child->GetName()) {
            line += static_cast<char>(c);
        }
        if (!child->GetValue().empty()) {
            line += "=";
            for (char16_t c : child->GetValue()) {
                line += static_cast<char>(c);
            }
        }
        lines.push_back(line);
        for (const std::string& below : Describe(*child, indent + "  ")) {
            lines.push_back(below);
        }
    }
    return lines;
}

void SetColor(IZRStyle& style, int32_t id, uint32_t rgb) {
    dynamic_cast<IZRStyleAttribColor*>(style.FindAttrib(id, false, true))->SetColor(KV_COLOR(rgb));
}

void SetPattern(IZRStyle& style, int32_t id, int32_t pattern) {
    dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, false, true))->SetLong(pattern);
}

TEST(GanttFonts, WriteTaskStylesWritesOnlyTheCustomStyles) {
    Plan plan;
    plan.Tie();
    CQPGanttController& controller = plan.Controller();
    IQPTreeItem* survey = plan.tasks[0]->GetTreeItem();
    IQPTreeItem* piers = plan.tasks[1]->GetTreeItem();
    IQPTreeItem* deck = plan.tasks[2]->GetTreeItem();
    const auto* record = controller.ReadStateAs<CQPGanttControllerProp>();
    ASSERT_EQ(record->tasks.count(survey), 1u);

    // Piers gets a row style of its own, Deck a bar style of its own.
    CZRGridControlStyleManager& grid_styles = *plan.Grid().GetStyleManager();
    plan.document->GetKernel()->BeginTransaction();
    plan.Controller().GetGridKernel()->GetContext()->BeginUpdate();
    // The row style is derived from the grid's default, so giving it to Piers leaves the rows of
    // the other two tasks on the default style.
    CZRGridControlStyle* row_style =
        grid_styles.CreateDerivedStyle(grid_styles.GetDefaultStyle(), true);
    // The ids show up in the expected text further down: 18 as TextColor, 5 as ForegroundColor, 6
    // as BackgroundColor and 7 as PatternID. Colours are written as six hex digits in the order
    // given here, so 0x332211 reads 332211.
    SetColor(*row_style, 18, 0x332211);
    SetColor(*row_style, 5, 0x665544);
    SetColor(*row_style, 6, 0xabcdef);
    SetPattern(*row_style, 7, 17);
    record->tasks.at(piers).row->GetHeldRow()->SetStyle(row_style);
    plan.Controller().GetGridKernel()->GetContext()->EndUpdate();
    plan.Chart().GetContext()->BeginUpdate();
    CZRDStyle* bar_style = plan.Chart().GetStyleManager()->CreateStyle(&plan.ChartStyle(), true);
    // Only the text and foreground colours are set, which leaves the background and the pattern to
    // be taken from the parent style.
    SetColor(*bar_style, 18, 0x010203);
    SetColor(*bar_style, 5, 0x0000ff);
    record->tasks.at(deck).bar->SetStyle(bar_style);
    plan.Chart().GetContext()->EndUpdate();
    plan.document->GetKernel()->EndTransaction();

    // Default row and bar: every "StyleProject" node goes, the rest stays.
    CZRNamedNode tree(u"Styles");
    tree.AddChild(u"StyleProject")->AddChild(u"GridRowStyle");
    tree.AddChild(u"Other");
    // A second node of that name, placed after an unrelated one, shows that the removal does not
    // stop at the first match.
    tree.AddChild(u"StyleProject");
    controller.WriteTaskStyles(survey, tree);
    EXPECT_EQ(Describe(tree), std::vector<std::string>{"Other"});

    CZRNamedNode row_tree(u"Styles");
    controller.WriteTaskStyles(piers, row_tree);
    // Piers still has the default bar style, so no TaskBarStyle node may appear beside the row's.
    EXPECT_EQ(Describe(row_tree),
              (std::vector<std::string>{"StyleProject", "  GridRowStyle", "    TextColor=332211",
                                        "    ForegroundColor=665544", "    BackgroundColor=abcdef",
                                        "    PatternID=17"}));

    // The bar's other colours and patterns come from the chart's default style.
    CZRNamedNode bar_tree(u"Styles");
    controller.WriteTaskStyles(deck, bar_tree);
    EXPECT_EQ(
        Describe(bar_tree),
        (std::vector<std::string>{
            "StyleProject", "  TaskBarStyle", "    TextColor=010203", "    ForegroundColor=0000ff",
            "    BackgroundColor=ff7864", "    PatternID=42", "  TaskCompleteBarStyle",
            "    ForegroundColor=146400", "    BackgroundColor=78ff64", "    PatternID=42"}));

    // An item without a tie writes nothing.
    CZRNamedNode untouched(u"Styles");
    // The node has to survive: for an item without a tie even the removal of old "StyleProject"
    // nodes is skipped.
    untouched.AddChild(u"StyleProject");
    controller.WriteTaskStyles(nullptr, untouched);
    EXPECT_EQ(Describe(untouched), std::vector<std::string>{"StyleProject"});
}

// The controller's part of section 330 on its own.
Bytes ControllerBytes(CQPGanttController& controller) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    controller.Serialize(archive);
    // Copies up to the write position only, because the buffer may be larger than what was
    // written.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// First checks the byte layout: project id at 0, number of ties at 4, then 12 bytes for each tie
// starting with its item id, then the number of links. With three ties the link count is at 8 + 36
// = 44 and the part ends at 48. Then it loads the saved document and checks that the ties lead to
// the new document's objects.
TEST(GanttPersistence, TiesAreWrittenInObjectIdOrderAndReadBackToTheNewObjects) {
    Plan plan;
    plan.Tie();
    plan.Controller().SetGridFont(u"Arial", 12, 0);
    const Bytes part = ControllerBytes(plan.Controller());
    // Both integers read next need these 8 bytes.
    ASSERT_GE(part.size(), 8u);
    EXPECT_EQ(hmp::test::IntAt(part, 0), plan.project->GetObjectID());
    const int32_t count = hmp::test::IntAt(part, 4);
    ASSERT_EQ(count, 3);
    int32_t previous = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t item = hmp::test::IntAt(part, 8 + 12 * static_cast<size_t>(i));
        // Strictly greater, so an item written twice fails as well as one out of order.
        EXPECT_GT(item, previous);
        previous = item;
    }
    EXPECT_EQ(hmp::test::IntAt(part, 8 + 12 * 3), 0);  // no links
    EXPECT_EQ(part.size(), 8u + 12 * 3 + 4);

    const Bytes saved = SaveBytes(*plan.document);
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    IQPProject* project = ProjectList(*fresh).at(0);
    CQPGanttController& controller =
        *fresh->GetGanttViewManager()->GetController(project->GetObjectID());
    const auto* record = controller.ReadStateAs<CQPGanttControllerProp>();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->tasks.size(), 3u);
    for (const auto& entry : record->tasks) {
        IQPTask* task = entry.first->GetObject();
        ASSERT_NE(entry.second.bar, nullptr);
        ASSERT_NE(entry.second.row, nullptr);
        // The bar was labelled with its task's name before saving, so equal names show that the
        // entry joined the right bar to the right item.
        EXPECT_EQ(std::u16string(entry.second.bar->GetText()), task->GetName());
        EXPECT_EQ(entry.second.bar->GetObjectManager(),
                  controller.GetDrawKernel()->GetObjectManager());
        // Each row holds its task's row data again.
        CZRGridControlRow* row = entry.second.row->GetHeldRow();
        ASSERT_NE(row, nullptr);
        // The cast to the base type makes both sides the same kind of pointer; the base part of an
        // object need not start at the object's own address.
        EXPECT_EQ(row->GetUserData(), static_cast<CZRInplaceEditBaseData*>(
                                          fresh->GetTaskDataManager()->FindTaskData(task)));
    }
    // The grid and the chart take the document's font.
    EXPECT_EQ(controller.GetGridKernel()->GetGridControl()->GetFontFace(), u"Arial");
    EXPECT_EQ(Number(*controller.GetDrawKernel()->GetStyleManager()->GetDefaultStyle(), 14), 12.0);
    EXPECT_EQ(controller.GetGridKernel()->GetGridControl()->GetFontSize(), 12.0);
    EXPECT_EQ(controller.GetGridKernel()->GetGridControl()->GetRowsComparator(),
              static_cast<CZRRowsComparator*>(&controller));
    // Compares the length only, which shows that the same number of ties is written again but not
    // that the bytes agree.
    EXPECT_EQ(ControllerBytes(controller).size(), part.size());
}

TEST(GanttPersistence, ATieNamingADeletedTaskIsNotKept) {
    Plan plan;
    plan.Tie();
    // Deck goes from the model while its tie stays behind (as a damaged file would have it).
    IQPTreeItem* deck = plan.tasks[2]->GetTreeItem();
    plan.document->GetKernel()->BeginTransaction();
    plan.project->GetRootTask()->DeleteChildTask(2);
    plan.document->GetKernel()->EndTransaction();
    // Ties Deck again in case the deletion removed its entry; if the entry is still there this
    // changes nothing. The check below makes sure the saved file really contains the stale tie.
    plan.TieItem(deck);
    ASSERT_EQ(plan.Controller().ReadStateAs<CQPGanttControllerProp>()->tasks.count(deck), 1u);

    const Bytes saved = SaveBytes(*plan.document);
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    IQPProject* project = ProjectList(*fresh).at(0);
    CQPGanttController& controller =
        *fresh->GetGanttViewManager()->GetController(project->GetObjectID());
    const auto* loaded = controller.ReadStateAs<CQPGanttControllerProp>();
    ASSERT_NE(loaded, nullptr);
    for (const auto& entry : loaded->tasks) {
        EXPECT_NE(entry.first, nullptr);
        EXPECT_NE(entry.second.bar, nullptr);
        EXPECT_NE(entry.second.row, nullptr);
        EXPECT_NE(entry.first->GetObject()->GetName(), u"Deck");
    }
    // An upper bound: the ties of Survey and Piers may stay, but a third entry would mean that the
    // stale one was kept.
    EXPECT_LE(loaded->tasks.size(), 2u);
}

}  // namespace
