// The project and resource payloads of the sheets: what Copy writes, what Paste brings back
// with its row styles, one undo step, and payloads that must change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "ui/graphics/color.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/grid/style.h"
#include "views/sheet_payload.h"
#include "views/view_document.h"

namespace {

using hmp::views::PayloadKind;

// Copies projects and resources to the clipboard through the sheet payload, pastes them back, and
// compares the model, the grid and the undo history before and after. The document and the grid
// kernel share one undo manager, so a paste that touches both can be taken back in one step. The
// fixture stands in for a sheet: it hands the payload two callbacks, one for the grid kernel and
// one that finds or makes the row of a model object. Damaged payloads are put on the clipboard
// directly, bypassing Copy.
class Document : public IQPViewDocument {
public:
    Document() : kernel_(CreateProjectKernel(&undo_)) {}
    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return false; }
    void SetPrinting(bool) override {}
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }
    CZRStateUndoManager& Undo() { return undo_; }

private:
    // Declared before the kernel, which is built with its address. Members are destroyed in
    // reverse order, so the manager also outlives the kernel.
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    CZRBroadcaster broadcaster_;
};

// A sheet stand-in: one grid row per model object, made when first asked for.
class SheetPayloadTest : public ::testing::Test {
protected:
    // The grid kernel gets the document's undo manager instead of one of its own, so style changes
    // on rows land in the same history as model changes.
    SheetPayloadTest() : grid_kernel(&doc.Undo()) {
        grid_kernel.Init();
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // Taken before the move: from then on the service owns the recorder, and this pointer is
        // good only until the destructor replaces the service.
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
    }
    ~SheetPayloadTest() override {
        hmp::platform::SetMessageBoxService(nullptr);
        // The clipboard outlives the test, so it is emptied here; otherwise the next test could
        // find this one's payload.
        PutRaw(PayloadKind::kProjects, {}, false);
    }

    // The lambdas capture the fixture, so a payload must not outlive it. With RowOf as the row
    // lookup, an object the payload asks about ends up in rows, which lets a test see whose row
    // was requested.
    CQPSheetPayload Payload(PayloadKind kind) {
        return CQPSheetPayload(
            kind, [this] { return &grid_kernel; },
            [this](IZRObject* object) { return RowOf(object); });
    }
    // Returns the same row for an object each time, keyed by its address. The first request adds a
    // row to the grid, so calling this can itself change the grid.
    CZRGridControlRow* RowOf(IZRObject* object) {
        auto found = rows.find(object);
        if (found != rows.end()) {
            return found->second;
        }
        CZRGridControlRow* row = Grid().GetRoot()->InsertChild(-1)->GetHeldRow();
        rows[object] = row;
        return row;
    }
    CZRGridControl& Grid() { return *grid_kernel.GetGridControl(); }
    IZRStyle* DefaultStyle() { return Grid().GetStyleManager()->GetDefaultStyle(); }

    // Runs f as one kernel transaction. A fatal assertion inside f would leave only f, and the
    // transaction would still be ended.
    template <class F>
    void Edit(F f) {
        doc.GetKernel()->BeginTransaction();
        f();
        doc.GetKernel()->EndTransaction();
    }
    IQPProjectManager* Projects() { return GetProjectManager(doc.GetKernel()->GetObjectManager()); }
    IQPResourceManager* Resources() {
        return dynamic_cast<IQPResourceManager*>(
            doc.GetKernel()->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
    }
    // Lists the projects in iterator order. The tests count on pasted projects following the
    // existing ones, as with all[2] and all[3] after two were added to two.
    std::vector<IQPProject*> AllProjects() {
        std::vector<IQPProject*> all;
        for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next()) {
            all.push_back(it.GetCurrent());
        }
        return all;
    }
    std::vector<IQPResource*> AllResources() {
        std::vector<IQPResource*> all;
        for (auto it = Resources()->CreateIterator(); !it.IsDone(); it.Next()) {
            all.push_back(it.GetCurrent());
        }
        return all;
    }
    // Builds a root with the given number of children, each with one child of its own: for tasks =
    // 2 that is 1 + 2 + 2 = 5 tasks. The name is set on the root task, and a test later reads it
    // back through the project.
    IQPProject* AddProject(const std::u16string& name, int32_t tasks) {
        IQPProject* project = nullptr;
        Edit([&] {
            project = Projects()->AddProject();
            project->GetRootTask()->SetName(name);
            for (int32_t i = 0; i < tasks; ++i) {
                IQPTask* task = project->GetRootTask()->AddChildTask(-1);
                task->AddChildTask(-1);
            }
        });
        return project;
    }
    // Sets the colour inside an undo group and a context update. The update is closed before the
    // group, so whatever happens when it ends still falls within the group.
    void GiveRowStyle(IZRObject* object, uint32_t colour) {
        doc.Undo().BeginGroup();
        grid_kernel.GetContext()->BeginUpdate();
        dynamic_cast<IZRStyleAttribColor*>(RowOf(object)->GetOwnStyle()->FindAttrib(5, true, true))
            ->SetColor(KV_COLOR(colour));
        grid_kernel.GetContext()->EndUpdate();
        doc.Undo().EndGroup();
    }
    // A null style, or one without this attribute, gives a default colour, so a missing style
    // shows up as a failed comparison and not as a crash.
    static KV_COLOR Colour(IZRStyle* style) {
        auto* attrib =
            style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(5, true, true)) : nullptr;
        return attrib ? attrib->GetColor() : KV_COLOR();
    }
    // Counts an item and everything below it, with null counting as 0. A root with two children
    // that each have one child gives 1 + (1 + 1) + (1 + 1) = 5.
    static int32_t Items(IQPTreeItem* item) {
        int32_t count = item ? 1 : 0;
        for (int32_t i = 0; item && i < item->GetChildCount(); ++i) {
            count += Items(item->GetChild(i));
        }
        return count;
    }
    static int32_t OutlineSize(IQPProject* project) {
        return Items(project->GetRootTask()->GetTreeItemInProject(project));
    }
    // Reads back the raw bytes under the format of this kind. The vector stays empty if nothing is
    // delivered, so a caller must check the size before indexing from the end.
    static std::vector<uint8_t> Taken(PayloadKind kind) {
        std::vector<uint8_t> bytes;
        hmp::views::TakePayloadFromClipboard(GetClipboardController(),
                                             kind == PayloadKind::kProjects
                                                 ? hmp::views::ProjectClipboardFormat()
                                                 : hmp::views::ResourceClipboardFormat(),
                                             bytes);
        return bytes;
    }
    // Lets a test offer bytes that Copy would not write. With put false the clipboard is left
    // empty, which is not the same as offering a payload of zero bytes.
    static void PutRaw(PayloadKind kind, std::vector<uint8_t> bytes, bool put = true) {
        hmp::platform::IClipboard& clipboard = hmp::platform::SystemClipboard();
        const int32_t logical = kind == PayloadKind::kProjects
                                    ? hmp::views::ProjectClipboardFormat()
                                    : hmp::views::ResourceClipboardFormat();
        const uint32_t format = GetClpBrdFormatManager().GetSystemFormats(logical).front();
        // ASSERT_TRUE needs a void function and returns from this helper only; the calling test
        // goes on after a failed open.
        ASSERT_TRUE(clipboard.Open(&clipboard));
        // Drops what an earlier payload left, including one of the other kind.
        clipboard.Empty();
        if (put) {
            clipboard.SetData(format,
                              std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
        }
        clipboard.Close();
    }

    // The order matters: grid_kernel is constructed with the undo manager inside doc and is
    // destroyed before it.
    Document doc;
    CZRGridKernel grid_kernel;
    std::map<IZRObject*, CZRGridControlRow*> rows;
    hmp::platform::RecordingMessageBox* messages = nullptr;
};

TEST_F(SheetPayloadTest, TwoProjectsOneStyledComeBackWithNewIdsOutlinesAndTheStyleOnItsRowOnly) {
    IQPProject* plain = AddProject(u"Plain", 2);
    IQPProject* styled = AddProject(u"Styled", 1);
    // Gives the plain project a row without setting a style on it, so the payload has to tell the
    // two rows apart.
    RowOf(plain);
    GiveRowStyle(styled, 0x00EEEEEEu);
    // Forgets the steps of the setup, so the count after the paste is that of the paste alone.
    doc.Undo().ClearAll();
    CQPSheetPayload payload = Payload(PayloadKind::kProjects);
    ASSERT_TRUE(payload.Copy({plain, styled}, &doc));
    EXPECT_TRUE(payload.CanPaste());
    EXPECT_FALSE(Payload(PayloadKind::kResources).CanPaste());
    // One style object (the style block's count) and one link, at the payload's end.
    const std::vector<uint8_t> bytes = Taken(PayloadKind::kProjects);
    // The link count is read 12 bytes from the end: 4 bytes for the count and 8 for the single
    // link after it. With another number of links it would sit elsewhere.
    ASSERT_GT(bytes.size(), 12u);
    int32_t links = 0;
    std::memcpy(&links, bytes.data() + bytes.size() - 12, 4);
    EXPECT_EQ(links, 1);

    ASSERT_TRUE(payload.Paste(&doc));
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);

    std::vector<IQPProject*> all = AllProjects();
    // Two originals and two copies; the indexes below rely on this size.
    ASSERT_EQ(all.size(), 4u);
    IQPProject* plain_copy = all[2];
    IQPProject* styled_copy = all[3];
    EXPECT_NE(plain_copy->GetObjectID(), plain->GetObjectID());
    EXPECT_EQ(plain_copy->GetName(), u"Plain");
    EXPECT_EQ(styled_copy->GetName(), u"Styled");
    EXPECT_EQ(OutlineSize(plain_copy), OutlineSize(plain));
    EXPECT_EQ(OutlineSize(styled_copy), OutlineSize(styled));
    // The plain copy's row was never given a style.
    EXPECT_EQ(rows.count(plain_copy), 0u);
    // If the paste had not asked for this row, RowOf would make a new one here. The comparison
    // with the default style is there to catch that.
    IZRStyle* style = RowOf(styled_copy)->GetStyle();
    EXPECT_NE(style, DefaultStyle());
    // The copy needs a style object of its own, or a later change to one row would show in the
    // other.
    EXPECT_NE(style, static_cast<IZRStyle*>(RowOf(styled)->GetStyle()));
    EXPECT_TRUE(Colour(style).IsEqual(KV_COLOR(0x00EEEEEEu)));
    EXPECT_TRUE(messages->Calls().empty());

    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(AllProjects().size(), 2u);
}

// A project's tasks keep their assignments: pasted into the same document they are bound to
// the resources they had, and nothing is added to the resource list.
TEST_F(SheetPayloadTest, AProjectsAssignmentsComeBackOnTheSameResources) {
    IQPProject* project = AddProject(u"Assigned", 2);
    IQPResource* crew = nullptr;
    IQPTask* first = project->GetRootTask()->GetChildTask(0);
    Edit([&] {
        crew = Resources()->CreateResource(kQPResourceWork, true);
        crew->SetName(u"Crew");
        GetAssignmentManager(doc.GetKernel()->GetObjectManager())
            ->AddAssignment(crew, first, 100.0);
    });
    RowOf(project);
    doc.Undo().ClearAll();
    CQPSheetPayload payload = Payload(PayloadKind::kProjects);
    ASSERT_TRUE(payload.Copy({project}, &doc));

    ASSERT_TRUE(payload.Paste(&doc));

    EXPECT_TRUE(messages->Calls().empty());
    std::vector<IQPProject*> all = AllProjects();
    ASSERT_EQ(all.size(), 2u);
    IQPTask* copy = all[1]->GetRootTask()->GetChildTask(0);
    // If this were the original task, the checks below would find its old assignment and prove
    // nothing.
    ASSERT_NE(copy, first);
    IQPAssignmentManager* assignments = GetAssignmentManager(doc.GetKernel()->GetObjectManager());
    auto it = assignments->CreateIteratorByTask(copy);
    ASSERT_FALSE(it.IsDone());
    // Compares addresses: an equal resource newly made by the paste would not pass.
    EXPECT_EQ(it.GetCurrent()->GetResource(), crew);
    EXPECT_EQ(AllResources(), std::vector<IQPResource*>{crew});
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(AllProjects().size(), 1u);
    // The undo has to take away the pasted assignment along with the task it belongs to.
    EXPECT_TRUE(assignments->CreateIteratorByTask(copy).IsDone());
}

TEST_F(SheetPayloadTest, CutResourcesComeBackEqualUnderNewIds) {
    IQPResource* work = nullptr;
    IQPResource* stuff = nullptr;
    Edit([&] {
        // The two resources differ in type, rate and unit, so values swapped between them would
        // show.
        work = Resources()->CreateResource(0, false);
        work->SetName(u"Ann");
        work->SetStandardRate(42.5);
        work->SetRateUnit(3);
        stuff = Resources()->CreateResource(1, false);
        stuff->SetName(u"Sand");
        stuff->SetStandardRate(7.0);
        stuff->SetRateUnit(0);
    });
    // Kept before the deletion, so the id need not be read from a deleted object.
    const int32_t work_id = work->GetObjectID();
    CQPSheetPayload payload = Payload(PayloadKind::kResources);
    ASSERT_TRUE(payload.Copy({work, stuff}, &doc));
    // Copying and then deleting amounts to a cut. With the originals gone from the manager, the
    // paste has to rebuild both from the values in the payload.
    Edit([&] {
        Resources()->DeleteResource(work);
        Resources()->DeleteResource(stuff);
    });
    ASSERT_TRUE(AllResources().empty());

    ASSERT_TRUE(payload.Paste(&doc));

    std::vector<IQPResource*> all = AllResources();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0]->GetObjectID(), work_id);
    // Listed in the order they were copied. Both rates, 42.5 and 7.0, are exact in binary, so the
    // doubles can be compared for equality.
    const struct {
        std::u16string name;
        int32_t type;
        double rate;
        int32_t unit;
    } expected[] = {{u"Ann", 0, 42.5, 3}, {u"Sand", 1, 7.0, 0}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(all[i]->GetName(), expected[i].name);
        EXPECT_EQ(all[i]->GetType(), expected[i].type);
        EXPECT_EQ(all[i]->GetStandardRate(), expected[i].rate);
        EXPECT_EQ(all[i]->GetRateUnit(), expected[i].unit);
    }
}

// Each payload is refused whole: no object, no grid object and no undo step more, the
// clipboard closed again and one message.
TEST_F(SheetPayloadTest, BadPayloadsChangeNothing) {
    IQPProject* project = AddProject(u"P", 2);
    // The styled row gives the payload a style block and one link, which the cases below cut into
    // or overwrite.
    GiveRowStyle(project, 0x00EEEEEEu);
    IQPResource* resource = nullptr;
    Edit([&] { resource = Resources()->CreateResource(0, false); });
    ASSERT_TRUE(Payload(PayloadKind::kProjects).Copy({project}, &doc));
    // Taken before the second Copy, which uses the same clipboard.
    const std::vector<uint8_t> projects = Taken(PayloadKind::kProjects);
    ASSERT_TRUE(Payload(PayloadKind::kResources).Copy({resource}, &doc));
    const std::vector<uint8_t> resources = Taken(PayloadKind::kResources);
    // Leaves room for the cut after 20 bytes, the cut of the last 30 and both overwritten counts.
    ASSERT_GT(projects.size(), 40u);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(122);
    std::vector<uint8_t> noise(200);
    for (uint8_t& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    const int32_t most = 0x7FFFFFFF;
    std::vector<uint8_t> huge_objects = projects;
    std::memcpy(huge_objects.data() + 4, &most, 4);
    std::vector<uint8_t> huge_links = projects;
    // Same place as in the first test, since this payload also holds exactly one link.
    std::memcpy(huge_links.data() + projects.size() - 12, &most, 4);
    // Drops bytes from the end: 3 stops within the 8 bytes of the link, while 30 reaches back past
    // the link block.
    const auto cut = [](const std::vector<uint8_t>& bytes, size_t drop) {
        return std::vector<uint8_t>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(drop));
    };

    struct Case {
        const char* name;
        PayloadKind kind;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", PayloadKind::kProjects, {}},
        {"cut inside the objects", PayloadKind::kProjects,
         std::vector<uint8_t>(projects.begin(), projects.begin() + 20)},
        {"cut inside the styles", PayloadKind::kProjects, cut(projects, 30)},
        {"cut inside the links", PayloadKind::kProjects, cut(projects, 3)},
        {"object count 2^31-1", PayloadKind::kProjects, huge_objects},
        {"link count 2^31-1", PayloadKind::kProjects, huge_links},
        {"a project payload under the resource format", PayloadKind::kResources, projects},
        {"a resource payload under the project format", PayloadKind::kProjects, resources},
        {"random bytes", PayloadKind::kResources, noise},
    };
    // Taken once, before the first case, so anything a case left behind would fail the cases after
    // it too.
    const size_t model_objects = doc.GetKernel()->GetObjectManager()->GetObjects().size();
    const size_t grid_objects = grid_kernel.GetObjectManager()->GetObjects().size();
    const int32_t steps = doc.Undo().GetUndoCount();
    for (const Case& c : cases) {
        PutRaw(c.kind, c.bytes);
        const size_t shown = messages->Calls().size();
        EXPECT_FALSE(Payload(c.kind).Paste(&doc)) << c.name;
        EXPECT_EQ(doc.GetKernel()->GetObjectManager()->GetObjects().size(), model_objects)
            << c.name;
        EXPECT_EQ(grid_kernel.GetObjectManager()->GetObjects().size(), grid_objects) << c.name;
        EXPECT_EQ(doc.Undo().GetUndoCount(), steps) << c.name;
        EXPECT_EQ(messages->Calls().size(), shown + 1) << c.name;
        EXPECT_FALSE(GetClipboardController().IsOpen()) << c.name;
    }
    // Nothing offered: nothing done, nothing said.
    PutRaw(PayloadKind::kProjects, {}, false);
    // The first case offered zero bytes and expects a message. With no payload at all Paste fails
    // too, but silently.
    EXPECT_FALSE(Payload(PayloadKind::kProjects).Paste(&doc));
    // One message for each of the nine cases and none from the last call.
    EXPECT_EQ(messages->Calls().size(), std::size(cases));
}

}  // namespace
