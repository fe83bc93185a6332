// The task clipboard of the Gantt view: what Copy puts on the clipboard, where Paste puts it,
// the row and bar styles that travel with it, and payloads that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drawing/context.h"
#include "drawing/style.h"
#include "drawing/style_manager.h"
#include "framework/services/clipboard_controller.h"
#include "gantt/gantt_rows.h"
#include "gantt/task_drawing.h"
#include "model/resources/assignment_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "platform/clipboard.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/style.h"
#include "views/clipboard_payload.h"

namespace {

using hmp::gantt::test::GanttPlan;
using hmp::gantt::test::kMonday;

// Exercises copy, cut and paste of tasks through the Gantt controller and the clipboard. Copy
// writes a payload of five parts: the task data, two blocks of style objects, and two lists
// linking items to styles, first for grid rows, then for chart bars. Paste reads it into the same
// or another document. The tests compare shown rows, object counts, styles and undo steps before
// and after; some fetch the payload as bytes, alter them and put them back. The clipboard is
// shared between tests, so the fixture empties it when it goes.
class GanttClipboardTest : public hmp::gantt::test::GanttFixture {
protected:
    ~GanttClipboardTest() override { PutRaw({}, false); }

    // The names of the shown rows below the header, top to bottom; a child is written
    // after a dot per level.
    std::string Rows() {
        // Position 0 is the header row, so the walk starts at 1. A row without a task is written
        // as a question mark rather than skipped, so a stray row shows up in the comparison.
        std::string text;
        for (int32_t p = 1; p < Grid().GetRowCount(); ++p) {
            IQPTask* task = hmp::gantt::TaskOfRow(Grid().GetShownRow(p));
            if (!text.empty()) {
                text += ' ';
            }
            IQPTreeItem* item = task ? task->GetTreeItemInProject(project) : nullptr;
            // Adds a dot for each ancestor that itself has a parent, which leaves out the
            // project's root. For C1 under P the walk counts P and stops at the root, giving
            // ".C1"; for P it starts at the root and adds nothing.
            for (IQPTreeItem* up = item ? item->GetParent() : nullptr; up && up->GetParent();
                 up = up->GetParent()) {
                text += '.';
            }
            // Narrowing each character to one byte is enough because the tests name their tasks in
            // ASCII.
            for (char16_t c : task ? task->GetName() : std::u16string(u"?")) {
                text.push_back(static_cast<char>(c));
            }
        }
        return text;
    }
    // Gives -1 for a task that has no row, so a later SetFocus on it can be seen to fail.
    int32_t PositionOf(IQPTask* task) {
        CZRGridControlRow* row = RowOf(task);
        return row ? row->GetShownPosition() : -1;
    }
    void Select(std::vector<IQPTask*> tasks) {
        Grid().ClearSelection();
        for (size_t i = 0; i < tasks.size(); ++i) {
            // The first call passes true to start a new selection and the later ones false to
            // extend it. The last task listed is focused last, which matters because Paste goes
            // before the focused task.
            ASSERT_TRUE(Grid().SetFocus(PositionOf(tasks[i]), 1, i == 0));
        }
    }
    int32_t Steps() { return doc.Undo().GetUndoCount(); }
    // Counts tasks in the kernel's object table instead of the grid, so a task left behind without
    // a row is noticed too. Tasks marked deleted do not count. The tests use the number only
    // relative to an earlier one, such as tasks + 3 after pasting a subtree of three.
    int32_t TaskCount() {
        int32_t count = 0;
        for (const auto& entry : doc.GetKernel()->GetObjectManager()->GetObjects()) {
            auto* task = dynamic_cast<IQPTask*>(entry.second);
            count += task != nullptr && !task->IsDeleted() ? 1 : 0;
        }
        return count;
    }
    // The n-th shown row's task.
    IQPTask* Shown(int32_t position) { return hmp::gantt::TaskOfRow(Grid().GetShownRow(position)); }

    static std::vector<uint8_t> Payload() {
        CZRClipboardController& clipboard = GetClipboardController();
        std::vector<uint8_t> bytes;
        // EXPECT is used because a function that returns a value cannot contain a fatal ASSERT; on
        // failure the caller goes on with whatever bytes were read.
        EXPECT_EQ(hmp::views::TakePayloadFromClipboard(clipboard, hmp::views::TaskClipboardFormat(),
                                                       bytes),
                  hmp::views::PayloadTake::kTaken);
        return bytes;
    }
    // Bytes straight onto the clipboard under the task format (none: it is emptied).
    static void PutRaw(std::vector<uint8_t> bytes, bool put = true) {
        hmp::platform::IClipboard& clipboard = hmp::platform::SystemClipboard();
        const uint32_t format =
            GetClpBrdFormatManager().GetSystemFormats(hmp::views::TaskClipboardFormat()).front();
        // The clipboard has to be closed again below before the controller can open it for a
        // paste.
        ASSERT_TRUE(clipboard.Open(&clipboard));
        clipboard.Empty();
        // An empty vector with put left true still places the format, with zero bytes of data.
        // That differs from put = false, which leaves the clipboard without the format.
        if (put) {
            clipboard.SetData(format,
                              std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
        }
        clipboard.Close();
    }

    // A missing style or colour attribute gives a default KV_COLOR instead of a crash, so the
    // comparison in the test reports the problem.
    static KV_COLOR Colour(IZRStyle* style) {
        auto* attrib =
            style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(5, true, true)) : nullptr;
        return attrib ? attrib->GetColor() : KV_COLOR();
    }
    // Colours the row and the bar of one task inside a single undo group. It asks for the own
    // style, since GetStyle on an unstyled row returns the grid's shared default, and a colour set
    // there would show on other rows as well.
    void GiveOwnStyles(IQPTask* task, uint32_t row_colour, uint32_t bar_colour) {
        doc.Undo().BeginGroup();
        grid_kernel.GetContext()->BeginUpdate();
        dynamic_cast<IZRStyleAttribColor*>(RowOf(task)->GetOwnStyle()->FindAttrib(5, true, true))
            ->SetColor(KV_COLOR(row_colour));
        grid_kernel.GetContext()->EndUpdate();
        {
            // The inner block ends the chart's update bracket before the undo group is closed, as
            // EndUpdate does for the grid above.
            hmp::drawing::UpdateBracket lock(Chart().GetContext());
            dynamic_cast<IZRStyleAttribColor*>(
                Entry(task)->bar->GetOwnStyle()->FindAttrib(5, true, true))
                ->SetColor(KV_COLOR(bar_colour));
        }
        doc.Undo().EndGroup();
    }
    IZRStyle* GridDefault() { return Grid().GetStyleManager()->GetDefaultStyle(); }
    IZRStyle* ChartDefault() { return chart.GetStyleManager()->GetDefaultStyle(); }

    // Resources and assignments of a plan (this fixture's own or another document's).
    static CZRObjectManagerT<ql_ClassID>* Objects(GanttPlan& plan) {
        return plan.doc.GetKernel()->GetObjectManager();
    }
    // Creates a work resource in a transaction of its own. The plan is a parameter so that the
    // same helper can fill this fixture's document or a second one.
    static IQPResource* AddResource(GanttPlan& plan, const std::u16string& name, double rate) {
        IQPResource* resource = nullptr;
        plan.doc.GetKernel()->BeginTransaction();
        resource = GetResourceManager(Objects(plan))->CreateResource(kQPResourceWork, true);
        resource->SetName(name);
        resource->SetStandardRate(rate);
        plan.doc.GetKernel()->EndTransaction();
        return resource;
    }
    static void Assign(GanttPlan& plan, IQPResource* resource, IQPTask* task) {
        plan.doc.GetKernel()->BeginTransaction();
        ASSERT_NE(GetAssignmentManager(Objects(plan))->AddAssignment(resource, task, 100.0),
                  nullptr);
        plan.doc.GetKernel()->EndTransaction();
    }
    // Keeps the order of the manager's iterator. Tests compare whole lists by pointer, so a
    // replaced or reordered resource fails as surely as an added one.
    static std::vector<IQPResource*> ResourceList(GanttPlan& plan) {
        std::vector<IQPResource*> list;
        for (auto it = GetResourceManager(Objects(plan))->CreateIterator(); !it.IsDone();
             it.Next()) {
            list.push_back(it.GetCurrent());
        }
        return list;
    }
    // By object id: a pasted task lists its assignments in another order than the original.
    static std::vector<IQPResource*> AssignedTo(GanttPlan& plan, IQPTask* task) {
        std::vector<IQPResource*> list;
        for (auto it = GetAssignmentManager(Objects(plan))->CreateIteratorByTask(task);
             !it.IsDone(); it.Next()) {
            list.push_back(it.GetCurrent()->GetResource());
        }
        std::sort(list.begin(), list.end(), [](IQPResource* a, IQPResource* b) {
            return a->GetObjectID() < b->GetObjectID();
        });
        return list;
    }
    // Counts assignments in the whole document, not those of one task, so one that hangs on an
    // unexpected task is caught as well.
    static int32_t AssignmentCount(GanttPlan& plan) {
        int32_t count = 0;
        for (auto it = GetAssignmentManager(Objects(plan))->CreateIterator(); !it.IsDone();
             it.Next()) {
            ++count;
        }
        return count;
    }
    static int32_t CalendarCount(GanttPlan& plan) {
        return GetCalendarManagerMS(Objects(plan))->GetCalendarCount();
    }
    // The task of the n-th shown row of a plan.
    static IQPTask* ShownIn(GanttPlan& plan, int32_t position) {
        // Position 0 is the header, so the first task is at position 1.
        return hmp::gantt::TaskOfRow(plan.grid_kernel.GetGridControl()->GetShownRow(position));
    }
};

TEST_F(GanttClipboardTest, APhaseCopiedWithOneOfItsTasksComesBackAsItsSubtreeOnce) {
    IQPTask* phase = AddTask(u"P");
    IQPTask* c1 = AddTask(u"C1", kMonday, 1.0, phase);
    AddTask(u"C2", kMonday, 1.0, phase);
    AddTask(u"T");
    ASSERT_EQ(Rows(), "P .C1 .C2 T");
    // The child is selected before its parent and C2 not at all. The copy must still hold the
    // phase's subtree once: C1 not repeated as a task of its own, C2 brought along by its parent.
    Select({c1, phase});
    controller->CopySelectedTasks();
    const int32_t tasks = TaskCount();
    const int32_t steps = Steps();

    // Nothing focused: the end of the project.
    Grid().ClearSelection();
    ASSERT_TRUE(controller->PasteTasks());
    EXPECT_EQ(Rows(), "P .C1 .C2 T P .C1 .C2");
    // P, C1 and C2 make three new tasks; the bar entries go from four to seven for the same
    // reason.
    EXPECT_EQ(TaskCount(), tasks + 3);
    EXPECT_EQ(TaskEntries(), 7u);
    // Positions 1 to 4 hold the originals, so 5 is the pasted phase, which must be a new object
    // and not the old one moved.
    EXPECT_NE(Shown(5), phase);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(messages->Calls().empty());

    // A single undo has to take back rows, tasks and bar entries together, since the paste counted
    // as one step.
    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(Rows(), "P .C1 .C2 T");
    EXPECT_EQ(TaskCount(), tasks);
    EXPECT_EQ(TaskEntries(), 4u);
}

TEST_F(GanttClipboardTest, PasteGoesBeforeTheFocusedTaskUnderItsParent) {
    IQPTask* phase = AddTask(u"P");
    AddTask(u"C1", kMonday, 1.0, phase);
    IQPTask* c2 = AddTask(u"C2", kMonday, 1.0, phase);
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Select({a, b});
    controller->CopySelectedTasks();
    // The payload is already on the clipboard, so changing the selection here sets just the
    // target. A and B were copied from the top level and come out with one dot because they take
    // the parent of C2.
    Select({c2});
    const int32_t steps = Steps();

    ASSERT_TRUE(controller->PasteTasks());

    EXPECT_EQ(Rows(), "P .C1 .A .B .C2 A B");
    EXPECT_EQ(Steps(), steps + 1);
    // The clipboard keeps the payload: a second paste brings another copy.
    Select({a});
    ASSERT_TRUE(controller->PasteTasks());
    EXPECT_EQ(Rows(), "P .C1 .A .B .C2 A B A B");
}

TEST_F(GanttClipboardTest, CutRemovesTheTasksAndPasteBringsThemBack) {
    AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    AddTask(u"C");
    Select({b});
    const int32_t steps = Steps();
    controller->CutSelectedTasks();
    EXPECT_EQ(Rows(), "A C");
    EXPECT_EQ(Steps(), steps + 1);
    // With nothing focused the paste goes to the end of the project, so B returns after C and not
    // to its old place between A and C.
    Grid().ClearSelection();
    ASSERT_TRUE(controller->PasteTasks());
    EXPECT_EQ(Rows(), "A C B");
}

TEST_F(GanttClipboardTest, DefaultStylesAddNothingAndCustomStylesComeBackOnTheirRowAndBarOnly) {
    IQPTask* plain = AddTask(u"Plain");
    Select({plain});
    controller->CopySelectedTasks();
    // Parts 2 to 5 are empty: two blocks of no object, then two empty link lists.
    const std::vector<uint8_t> bytes = Payload();
    ASSERT_GE(bytes.size(), 24u);
    // The last 24 bytes are six words of four bytes. An empty style block takes two words, the
    // second being its object count, so the counts are words 1 and 3. An empty link list is a
    // count alone, which makes words 4 and 5.
    const uint8_t* tail = bytes.data() + bytes.size() - 24;
    const auto word = [tail](int i) {
        int32_t v;
        // Copied with memcpy because the tail may start at an address that is not aligned for an
        // int32_t.
        std::memcpy(&v, tail + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(word(1), 0);
    EXPECT_EQ(word(3), 0);
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(5), 0);

    IQPTask* styled = AddTask(u"Styled");
    GiveOwnStyles(styled, 0x00EEEEEEu, 0x000000FFu);
    Select({plain, styled});
    controller->CopySelectedTasks();
    Grid().ClearSelection();
    ASSERT_TRUE(controller->PasteTasks());
    ASSERT_EQ(Rows(), "Plain Styled Plain Styled");

    // Positions 1 and 2 are the originals and 3 and 4 their copies, in the same order.
    IQPTask* plain_copy = Shown(3);
    IQPTask* styled_copy = Shown(4);
    // Compared by pointer: the unstyled copy must share the default style object, not hold a style
    // of its own that merely looks the same.
    EXPECT_EQ(RowOf(plain_copy)->GetStyle(), GridDefault());
    EXPECT_EQ(Entry(plain_copy)->bar->GetStyle(false), ChartDefault());
    IZRStyle* row_style = RowOf(styled_copy)->GetStyle();
    IZRStyle* bar_style = Entry(styled_copy)->bar->GetStyle(false);
    EXPECT_NE(row_style, GridDefault());
    // The copy's style must be a separate object with the same colour; if it were shared,
    // recolouring one row would recolour the other.
    EXPECT_NE(row_style, static_cast<IZRStyle*>(RowOf(styled)->GetStyle()));
    EXPECT_TRUE(Colour(row_style).IsEqual(KV_COLOR(0x00EEEEEEu)));
    EXPECT_NE(bar_style, ChartDefault());
    EXPECT_NE(bar_style, static_cast<IZRStyle*>(Entry(styled)->bar->GetStyle(false)));
    EXPECT_TRUE(Colour(bar_style).IsEqual(KV_COLOR(0x000000FFu)));
    // The originals keep theirs.
    EXPECT_EQ(RowOf(plain)->GetStyle(), GridDefault());
    EXPECT_TRUE(Colour(RowOf(styled)->GetStyle()).IsEqual(KV_COLOR(0x00EEEEEEu)));
}

// A style link naming an item or style the payload did not hold binds nothing, even when an
// object of this document carries that id.
TEST_F(GanttClipboardTest, StyleLinksNamingIdsOutsideThePayloadAreSkipped) {
    IQPTask* styled = AddTask(u"Styled");
    GiveOwnStyles(styled, 0x00EEEEEEu, 0x000000FFu);
    IQPTask* other = AddTask(u"Other");
    Select({styled});
    controller->CopySelectedTasks();
    std::vector<uint8_t> bytes = Payload();
    // The row link (item, style) sits before the bar list's four count and eight pair bytes;
    // point its item at a task of this document that was not copied.
    const int32_t outside = other->GetTreeItemInProject(project)->GetObjectID();
    // Counted from the end, the bar list takes 4 + 8 = 12 bytes and the row pair the 8 before
    // them, so the row link's item is at end - 20 and its style at end - 16.
    std::memcpy(bytes.data() + bytes.size() - 12 - 8, &outside, 4);
    // The id written above exists in this document, so a plain lookup by id would find it and
    // style the wrong row. The link must be checked against what the payload held.
    PutRaw(bytes);
    Grid().ClearSelection();

    ASSERT_TRUE(controller->PasteTasks());

    ASSERT_EQ(Rows(), "Styled Other Styled");
    EXPECT_EQ(RowOf(other)->GetStyle(), GridDefault());
    // The copy's row stays at the default because its link was pointed elsewhere, while its bar,
    // whose link was left alone, still gets its style. One skipped link does not cost the others.
    EXPECT_EQ(RowOf(Shown(3))->GetStyle(), GridDefault());
    EXPECT_NE(Entry(Shown(3))->bar->GetStyle(false), ChartDefault());
}

// Every payload here is refused whole: the document, its rows and bars and the undo history
// stay as they were, the clipboard is closed again, and the user is told once.
TEST_F(GanttClipboardTest, BadPayloadsChangeNothing) {
    IQPTask* phase = AddTask(u"P");
    AddTask(u"C", kMonday, 1.0, phase);
    IQPTask* styled = AddTask(u"S");
    GiveOwnStyles(styled, 0x00EEEEEEu, 0x000000FFu);
    Grid().SelectAll();
    controller->CopySelectedTasks();
    const std::vector<uint8_t> good = Payload();
    // Where each part starts: part 1 holds six objects; parts 4 and 5 one link each, and the
    // style blocks sit between.
    ASSERT_GT(good.size(), 60u);
    const size_t end = good.size();
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(65);
    std::vector<uint8_t> noise(300);
    for (uint8_t& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> huge_count = good;
    const int32_t most = 0x7FFFFFFF;
    // The object count of part 1 follows the four version bytes, hence offset 4. A reader that
    // reserves memory or loops by this count before checking it against the remaining bytes would
    // fail here.
    std::memcpy(huge_count.data() + 4, &most, 4);
    std::vector<uint8_t> huge_links = good;
    // Each link list takes 12 bytes here, a count and one pair, so the row list's count sits 24
    // bytes before the end.
    std::memcpy(huge_links.data() + end - 24, &most, 4);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);

    // The cuts follow from the layout at the end: part 5 is the last 12 bytes and part 4 the 12
    // before it. Dropping 2 bytes breaks part 5, dropping 14 loses part 5 and 2 bytes of part 4,
    // and dropping 40 ends 16 bytes before part 4 begins, inside the bar styles.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"version only", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"cut inside part 1", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"cut inside part 2", std::vector<uint8_t>(good.begin(), good.end() - 120)},
        {"cut inside part 3", std::vector<uint8_t>(good.begin(), good.end() - 40)},
        {"cut inside part 4", std::vector<uint8_t>(good.begin(), good.end() - 14)},
        {"cut inside part 5", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"object count 2^31-1", huge_count},
        {"link count 2^31-1", huge_links},
        {"a byte too many", trailing},
        {"random bytes", noise},
    };
    const std::string rows = Rows();
    const int32_t tasks = TaskCount();
    const int32_t steps = Steps();
    const size_t entries = TaskEntries();
    // Object counts in the grid and chart kernels reveal rows, bars or styles that a refused paste
    // created and left behind without showing them.
    const size_t grid_objects = grid_kernel.GetObjectManager()->GetObjects().size();
    const size_t chart_objects = chart.GetObjectManager()->GetObjects().size();
    for (const Case& c : cases) {
        PutRaw(c.bytes);
        // Taken anew in each round, since messages add up over the cases and exactly one more is
        // expected per payload.
        const size_t shown = messages->Calls().size();
        // EXPECT lets the remaining cases run after a failure, and the case name tells which
        // payload caused it.
        EXPECT_FALSE(controller->PasteTasks()) << c.name;
        EXPECT_EQ(Rows(), rows) << c.name;
        EXPECT_EQ(TaskCount(), tasks) << c.name;
        EXPECT_EQ(TaskEntries(), entries) << c.name;
        EXPECT_EQ(grid_kernel.GetObjectManager()->GetObjects().size(), grid_objects) << c.name;
        EXPECT_EQ(chart.GetObjectManager()->GetObjects().size(), chart_objects) << c.name;
        EXPECT_EQ(Steps(), steps) << c.name;
        EXPECT_EQ(messages->Calls().size(), shown + 1) << c.name;
        EXPECT_FALSE(GetClipboardController().IsOpen()) << c.name;
        hmp::platform::IClipboard& system = hmp::platform::SystemClipboard();
        // Opening the system clipboard directly shows that the refused paste released it there
        // too, not just in the controller. It is closed at once so the next round can open it.
        EXPECT_TRUE(system.Open(&system)) << c.name;
        system.Close();
    }
    // The good payload still pastes after all that.
    PutRaw(good);
    Grid().ClearSelection();
    EXPECT_TRUE(controller->PasteTasks());
    EXPECT_EQ(Rows(), rows + " " + rows);
}

// Pasted tasks keep their resources. In the document they were copied from, that is the very
// resource, with nothing added; the whole paste, assignments included, is one undo step.
TEST_F(GanttClipboardTest, AssignedTasksPastedInTheirOwnDocumentKeepTheirResources) {
    IQPResource* crew = AddResource(*this, u"Crew", 50.0);
    IQPResource* crane = AddResource(*this, u"Crane", 80.0);
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Assign(*this, crew, a);
    Assign(*this, crane, a);
    Assign(*this, crew, b);
    // Noted because a resource can bring a calendar along; binding to the existing resource must
    // not leave an extra one.
    const int32_t calendars = CalendarCount(*this);
    Select({a, b});
    controller->CopySelectedTasks();
    Grid().ClearSelection();
    const int32_t steps = Steps();

    ASSERT_TRUE(controller->PasteTasks());

    ASSERT_EQ(Rows(), "A B A B");
    IQPTask* a_copy = Shown(3);
    IQPTask* b_copy = Shown(4);
    ASSERT_NE(a_copy, a);
    EXPECT_EQ(AssignedTo(*this, a_copy), AssignedTo(*this, a));
    EXPECT_EQ(AssignedTo(*this, b_copy), std::vector<IQPResource*>{crew});
    // The list must be the same two pointers in the same order, so even an equal duplicate of Crew
    // would fail.
    EXPECT_EQ(ResourceList(*this), (std::vector<IQPResource*>{crew, crane}));
    EXPECT_EQ(CalendarCount(*this), calendars);
    // Three assignments existed, two on A and one on B, and the paste adds the same three for the
    // copies.
    EXPECT_EQ(AssignmentCount(*this), 6);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(messages->Calls().empty());

    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(Rows(), "A B");
    EXPECT_EQ(AssignmentCount(*this), 3);
    EXPECT_EQ(ResourceList(*this), (std::vector<IQPResource*>{crew, crane}));
    EXPECT_EQ(CalendarCount(*this), calendars);
    ASSERT_TRUE(doc.Undo().Redo());
    EXPECT_EQ(Rows(), "A B A B");
    // The copy is looked up by position again after the redo, so the check does not depend on
    // a_copy still being the object in that row.
    EXPECT_EQ(AssignedTo(*this, Shown(3)), AssignedTo(*this, a));
}

// Into another document, a pasted assignment takes the resource there that equals its own in
// name, hyperlink, e-mail, rate, type, accrual and rate unit; without one, its resource comes
// along as a new resource of that document, with a calendar of its own. One undo takes back
// tasks, assignments and the new resource alike.
TEST_F(GanttClipboardTest,
       AssignedTasksPastedInAnotherDocumentBindToItsEqualResourceOrBringTheirs) {
    IQPResource* crew = AddResource(*this, u"Crew", 50.0);
    IQPTask* a = AddTask(u"A");
    Assign(*this, crew, a);
    Select({a});
    controller->CopySelectedTasks();

    // The payload copied once above serves all three cases. In the second, Crew at rate 50 is at
    // index 1 and is taken, past a Crane and before a Cook. In the third, the name matches but 70
    // is not 50, so a second Crew is created next to the first.
    struct Case {
        const char* name;
        // The resources the other document has before the paste: name and rate.
        std::vector<std::pair<std::u16string, double>> before;
        // Which of them the pasted task gets; -1: a new one.
        int32_t bound;
    } cases[] = {
        {"no resources", {}, -1},
        {"an equal one among others", {{u"Crane", 80.0}, {u"Crew", 50.0}, {u"Cook", 20.0}}, 1},
        {"the same name at another rate", {{u"Crew", 70.0}}, -1},
    };
    for (const Case& c : cases) {
        GanttPlan other;
        std::vector<IQPResource*> theirs;
        for (const auto& [name, rate] : c.before) {
            theirs.push_back(AddResource(other, name, rate));
        }
        // Drops the steps made by adding the resources, so the count of 1 checked after the paste
        // is the paste alone.
        other.doc.Undo().ClearAll();
        const int32_t calendars = CalendarCount(other);

        ASSERT_TRUE(other.controller->PasteTasks()) << c.name;

        IQPTask* pasted = ShownIn(other, 1);
        ASSERT_NE(pasted, nullptr) << c.name;
        EXPECT_EQ(pasted->GetName(), u"A") << c.name;
        const std::vector<IQPResource*> assigned = AssignedTo(other, pasted);
        ASSERT_EQ(assigned.size(), 1u) << c.name;
        IQPResource* resource = assigned.front();
        const std::vector<IQPResource*> now = ResourceList(other);
        if (c.bound >= 0) {
            EXPECT_EQ(resource, theirs[static_cast<size_t>(c.bound)]) << c.name;
            EXPECT_EQ(now, theirs) << c.name;
            EXPECT_EQ(CalendarCount(other), calendars) << c.name;
        } else {
            EXPECT_EQ(std::count(theirs.begin(), theirs.end(), resource), 0) << c.name;
            ASSERT_EQ(now.size(), theirs.size() + 1) << c.name;
            // The new resource comes last in the iterator's order, after those the document
            // already had.
            EXPECT_EQ(now.back(), resource) << c.name;
            EXPECT_EQ(resource->GetName(), u"Crew") << c.name;
            EXPECT_EQ(resource->GetStandardRate(), 50.0) << c.name;
            EXPECT_EQ(resource->GetType(), kQPResourceWork) << c.name;
            ASSERT_NE(resource->GetCalendar(), nullptr) << c.name;
            EXPECT_EQ(resource->GetCalendar()->GetName(), u"Crew") << c.name;
            EXPECT_EQ(CalendarCount(other), calendars + 1) << c.name;
        }
        // The copy in this document is untouched.
        EXPECT_EQ(AssignedTo(*this, a), std::vector<IQPResource*>{crew}) << c.name;
        EXPECT_EQ(other.doc.Undo().GetUndoCount(), 1) << c.name;

        ASSERT_TRUE(other.doc.Undo().Undo()) << c.name;
        // One row means just the header is left.
        EXPECT_EQ(other.grid_kernel.GetGridControl()->GetRowCount(), 1) << c.name;
        EXPECT_EQ(AssignmentCount(other), 0) << c.name;
        EXPECT_EQ(ResourceList(other), theirs) << c.name;
        EXPECT_EQ(CalendarCount(other), calendars) << c.name;
    }
}

// An assignment block that does not hold together is refused whole, like any bad payload.
TEST_F(GanttClipboardTest, ABadAssignmentBlockIsRefusedAndChangesNothing) {
    IQPResource* crew = AddResource(*this, u"Crew", 50.0);
    // The outsider and task B are live objects of this document that the payload does not hold.
    // Their ids would resolve here, so the refusal has to come from checking references against
    // the payload.
    IQPResource* outsider = AddResource(*this, u"Outsider", 10.0);
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Assign(*this, crew, a);
    Select({a});
    controller->CopySelectedTasks();
    const std::vector<uint8_t> good = Payload();
    // The assignment's record starts with its task and resource references.
    const int32_t pair[2] = {a->GetObjectID(), crew->GetObjectID()};
    // Finds the record by its first eight bytes, the two ids next to each other, so the test need
    // not know how much data comes before the assignment.
    const auto found = std::search(good.begin(), good.end(), reinterpret_cast<const uint8_t*>(pair),
                                   reinterpret_cast<const uint8_t*>(pair) + 8);
    ASSERT_NE(found, good.end());
    const size_t at = static_cast<size_t>(found - good.begin());
    // Returns a copy of the good payload with one four-byte value replaced, so each case differs
    // from a payload that works in a single field.
    const auto with = [&good](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // Offsets count from the start of the record: the task reference at 0, the resource reference
    // at 4 and the period count at 8 + 16 = 24. The last case stops 12 bytes in, right after the
    // references and one more word. Unlike a style link, a bad reference here rejects the entire
    // paste.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no task", with(at, -1)},
        {"a task outside the payload", with(at, b->GetObjectID())},
        {"no resource", with(at + 4, -1)},
        {"a resource outside the payload", with(at + 4, outsider->GetObjectID())},
        {"period count 2^31-1", with(at + 8 + 16, 0x7FFFFFFF)},
        {"cut inside the assignment", std::vector<uint8_t>(good.begin(), found + 12)},
    };
    Grid().ClearSelection();
    const std::string rows = Rows();
    const int32_t assignments = AssignmentCount(*this);
    const std::vector<IQPResource*> resources = ResourceList(*this);
    const int32_t calendars = CalendarCount(*this);
    const int32_t steps = Steps();
    for (const Case& c : cases) {
        PutRaw(c.bytes);
        const size_t shown = messages->Calls().size();
        EXPECT_FALSE(controller->PasteTasks()) << c.name;
        EXPECT_EQ(Rows(), rows) << c.name;
        EXPECT_EQ(AssignmentCount(*this), assignments) << c.name;
        EXPECT_EQ(ResourceList(*this), resources) << c.name;
        EXPECT_EQ(CalendarCount(*this), calendars) << c.name;
        EXPECT_EQ(Steps(), steps) << c.name;
        EXPECT_EQ(messages->Calls().size(), shown + 1) << c.name;
        EXPECT_FALSE(GetClipboardController().IsOpen()) << c.name;
    }
    // The unaltered payload must still paste, which shows that the refusals above came from the
    // changed bytes. Rows 1 and 2 are A and B, so the copy is at position 3.
    PutRaw(good);
    EXPECT_TRUE(controller->PasteTasks());
    EXPECT_EQ(AssignedTo(*this, Shown(3)), std::vector<IQPResource*>{crew});
}

}  // namespace
