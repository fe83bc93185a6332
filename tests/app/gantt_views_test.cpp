// Each project's Gantt view data in the project document: made and dropped with the projects
// and with undo, told to the frame that shows it, stored in section 330 and read back under
// the projects' new ids, and rebuilt from the model for documents older than version 10.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "gantt/time_scale_manager.h"
#include "model/class_ids.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "views/project_data.h"
#include "views/project_data_manager.h"
#include "views/task_data_manager.h"

namespace {

using hmp::test::AppendDouble;
using hmp::test::AppendInt;
using hmp::test::IntAt;
using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::PutInt;
using hmp::test::SaveBytes;
using hmp::test::SectionBytes;
using Bytes = std::vector<uint8_t>;

// Stands for a Gantt frame: counts the times it was told its view data went away.
class FakeFrame : public IQPGanttViewDataListener {
public:
    void OnViewDataRemoved(CQPGanttViewData* view_data) override { removed.push_back(view_data); }
    std::vector<CQPGanttViewData*> removed;
};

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

// A document with the projects Alpha (one task) and Beta (two tasks); a project made and
// deleted first moves their ids away from those a fresh document gives them when it reads them.
struct TwoProjects {
    std::unique_ptr<CQPDocument> document = NewDocument();
    IQPProject* alpha = nullptr;
    IQPProject* beta = nullptr;

    TwoProjects() {
        CZRKernel<ql_ClassID>& kernel = *document->GetKernel();
        kernel.BeginTransaction();
        IQPProject* gone = Projects(*document)->AddProject();
        alpha = Projects(*document)->AddProject();
        alpha->SetName(u"Alpha");
        alpha->GetRootTask()->AddChildTask(-1)->SetName(u"Survey");
        beta = Projects(*document)->AddProject();
        beta->SetName(u"Beta");
        beta->GetRootTask()->AddChildTask(-1)->SetName(u"Piers");
        beta->GetRootTask()->AddChildTask(-1)->SetName(u"Deck");
        Projects(*document)->DeleteProject(gone);
        kernel.EndTransaction();
    }
    CQPGanttViewManager& Views() { return *document->GetGanttViewManager(); }
};

std::vector<int32_t> Keys(CQPGanttViewManager& views) {
    std::vector<int32_t> keys;
    for (const auto& entry : views.GetViewData()) {
        keys.push_back(entry.first);
    }
    return keys;
}

// Every project has a view data under its id whose controller shows it.
void ExpectOneViewPerProject(CQPDocument& document) {
    CQPGanttViewManager& views = *document.GetGanttViewManager();
    std::vector<int32_t> ids;
    for (IQPProject* project : ProjectList(document)) {
        ids.push_back(project->GetObjectID());
        CQPGanttController* controller = views.GetController(project->GetObjectID());
        ASSERT_NE(controller, nullptr) << project->GetObjectID();
        EXPECT_EQ(controller->GetProject(), project);
        EXPECT_NE(views.GetGridKernel(project->GetObjectID()), nullptr);
        EXPECT_NE(views.GetDrawKernel(project->GetObjectID()), nullptr);
        EXPECT_TRUE(controller->IsHandlingEvents());
    }
    EXPECT_EQ(Keys(views), ids);
}

// Gives every task of every project its row and bar, as a shown document has them.
void TieEveryTask(CQPDocument& document) {
    document.GetKernel()->BeginTransaction();
    for (IQPProject* project : ProjectList(document)) {
        document.GetGanttViewManager()->GetController(project->GetObjectID())->RebuildAll();
    }
    document.GetKernel()->EndTransaction();
}

// The ASCII names of the fixtures, for failure messages.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// The project's rows and bars follow its model: each task item is tied to a row holding its
// name and to a bar on that row's centre; the grid's top level holds those rows and the chart
// no other task bar.
void ExpectRowsAndBarsFollowTheModel(CQPGanttController& controller, IQPProject* project) {
    std::vector<IQPTreeItem*> items;
    for (auto it = project->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
         it.Next()) {
        items.push_back(it.GetCurrent());
    }
    for (IQPTreeItem* item : items) {
        IQPTask* task = item->GetObject();
        ASSERT_NE(task, nullptr);
        const QPGanttTaskEntry* entry = controller.FindTaskEntry(task);
        ASSERT_NE(entry, nullptr) << Narrow(task->GetName());
        ASSERT_NE(entry->bar, nullptr);
        ASSERT_NE(entry->row, nullptr);
        ASSERT_NE(entry->row->GetHeldRow(), nullptr);
        EXPECT_EQ(entry->row->GetHeldRow()->GetCell(CQPGanttController::kColName)->GetText(),
                  task->GetName());
        const CZRRect bounds = entry->bar->GetBounds();
        EXPECT_DOUBLE_EQ((bounds.top + bounds.bottom) / 2.0, controller.GetRowCentre(item))
            << Narrow(task->GetName());
    }
    EXPECT_EQ(controller.GetRecord()->tasks.size(), items.size());
    EXPECT_EQ(controller.GetGridKernel()->GetGridControl()->GetRoot()->GetChildCount(),
              static_cast<int32_t>(items.size()));
    size_t bars = 0;
    for (CZRDDrawing* drawing : controller.GetDrawManager()->GetDrawings()) {
        bars += dynamic_cast<CQLDTaskDrawing*>(drawing) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(bars, items.size());
}

TEST(GanttViews, OneViewDataPerIdAndUnknownIdsGiveNone) {
    TwoProjects source;
    CQPGanttViewManager& views = source.Views();
    ExpectOneViewPerProject(*source.document);
    const int32_t alpha = source.alpha->GetObjectID();
    CQPGanttViewData* made = views.FindViewData(alpha);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(views.GetOrCreateViewData(alpha), made);
    EXPECT_EQ(views.GetOrCreateViewData(alpha), made);
    EXPECT_EQ(views.GetViewDataCount(), 2u);
    EXPECT_EQ(views.GetController(alpha), made->GetController());
    EXPECT_EQ(views.GetGridKernel(alpha), made->GetGridKernel());
    EXPECT_EQ(views.GetDrawKernel(alpha), made->GetDrawKernel());
    EXPECT_EQ(views.GetSectionID(), 330);

    for (int32_t unknown : {-1, 0, 123456}) {
        EXPECT_EQ(views.FindViewData(unknown), nullptr) << unknown;
        EXPECT_EQ(views.GetController(unknown), nullptr) << unknown;
        EXPECT_EQ(views.GetGridKernel(unknown), nullptr) << unknown;
        EXPECT_EQ(views.GetDrawKernel(unknown), nullptr) << unknown;
        EXPECT_FALSE(views.RemoveViewData(unknown)) << unknown;
    }
    EXPECT_EQ(views.GetViewDataCount(), 2u);
}

// Run under AddressSanitizer: a view data taken away and brought back by undo and redo is the
// same object, its controller asleep while it is away.
TEST(GanttViews, RemovingAShownProjectTellsItsFrameOnceAndUndoBringsTheSameViewBack) {
    TwoProjects source;
    CQPDocument& document = *source.document;
    CQPGanttViewManager& views = source.Views();
    const int32_t alpha = source.alpha->GetObjectID();
    CQPGanttViewData* view = views.FindViewData(alpha);
    CQPGanttController* controller = view->GetController();
    FakeFrame frame;
    view->SetListener(&frame);

    document.GetKernel()->BeginTransaction();
    Projects(document)->DeleteProject(source.alpha);
    document.GetKernel()->EndTransaction();
    EXPECT_EQ(frame.removed, std::vector<CQPGanttViewData*>{view});
    EXPECT_EQ(views.FindViewData(alpha), nullptr);
    EXPECT_TRUE(view->IsDeleted());
    EXPECT_TRUE(controller->IsDeleted());
    EXPECT_FALSE(controller->IsHandlingEvents());
    EXPECT_FALSE(views.RemoveViewData(alpha));
    EXPECT_EQ(frame.removed.size(), 1u);

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(views.FindViewData(alpha), view);
    EXPECT_EQ(view->GetController(), controller);
    EXPECT_FALSE(controller->IsDeleted());
    EXPECT_TRUE(controller->IsHandlingEvents());
    EXPECT_EQ(frame.removed.size(), 1u);

    // Redo takes it away again: the frame that shows it hears of it.
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(views.FindViewData(alpha), nullptr);
    EXPECT_EQ(frame.removed.size(), 2u);
    EXPECT_FALSE(controller->IsHandlingEvents());
}

TEST(GanttViews, CreatingAProjectIsOneStepAfterTheEarlierOnesAndUndoingItTellsItsFrame) {
    TwoProjects source;
    CQPDocument& document = *source.document;
    CQPGanttViewManager& views = source.Views();
    CZRKernel<ql_ClassID>& kernel = *document.GetKernel();
    kernel.BeginTransaction();
    source.alpha->SetName(u"Alpha 2");
    kernel.EndTransaction();
    const int32_t steps = document.GetStateUndoManager()->GetUndoCount();

    kernel.BeginTransaction();
    IQPProject* gamma = Projects(document)->AddProject();
    kernel.EndTransaction();
    const int32_t id = gamma->GetObjectID();
    EXPECT_EQ(document.GetStateUndoManager()->GetUndoCount(), steps + 1);
    CQPGanttViewData* view = views.FindViewData(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetController()->GetProject(), gamma);
    FakeFrame frame;
    view->SetListener(&frame);

    // One undo removes the project and its view data; the frame showing it hears of it.
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(ProjectList(document).size(), 2u);
    EXPECT_EQ(views.FindViewData(id), nullptr);
    EXPECT_EQ(frame.removed, std::vector<CQPGanttViewData*>{view});
    EXPECT_EQ(views.GetViewDataCount(), 2u);
    // The earlier step is still there.
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(source.alpha->GetName(), u"Alpha");
    EXPECT_EQ(views.GetViewDataCount(), 2u);

    ASSERT_TRUE(document.Redo());
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(views.FindViewData(id), view);
    EXPECT_EQ(view->GetController()->GetProject(), gamma);
}

TEST(GanttViews, SectionHoldsEachProjectInAscendingIdAndReadsBackUnderTheNewIds) {
    TwoProjects source;
    const Bytes section = SectionBytes(source.Views());
    ASSERT_GE(section.size(), 8u);
    EXPECT_EQ(IntAt(section, 0), 2);
    EXPECT_EQ(IntAt(section, 4), source.alpha->GetObjectID());
    EXPECT_LT(source.alpha->GetObjectID(), source.beta->GetObjectID());

    const Bytes saved = SaveBytes(*source.document);
    // One document always saves to the same bytes.
    EXPECT_EQ(SaveBytes(*source.document), saved);
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    const std::vector<IQPProject*> projects = ProjectList(*fresh);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->GetName(), u"Alpha");
    // The ids did move.
    EXPECT_NE(projects[0]->GetObjectID(), source.alpha->GetObjectID());
    ExpectOneViewPerProject(*fresh);

    // The reopened document lists its own ids; reopened again, it saves the same bytes.
    const Bytes resaved = SaveBytes(*fresh);
    std::unique_ptr<CQPDocument> again = NewDocument();
    ASSERT_TRUE(LoadBytes(*again, resaved));
    ExpectOneViewPerProject(*again);
    EXPECT_EQ(SaveBytes(*again), resaved);
}

TEST(GanttViews, AnEntryNamingNoProjectIsReadInFullAndDropped) {
    TwoProjects source;
    Bytes saved = SaveBytes(*source.document);
    // Section 330 comes before the sheets' 360 and 390: the first entry's project id follows
    // the count.
    const Bytes section = SectionBytes(source.Views());
    size_t sheets = 0;
    for (int32_t id : {360, 390}) {
        sheets +=
            4 + SectionBytes(*source.document->GetSerializationManager()->FindItem(id)).size();
    }
    const size_t start = saved.size() - sheets - section.size();
    ASSERT_EQ(IntAt(saved, start - 4), 330);
    PutInt(saved, start + 4, 123456);

    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    CQPGanttViewManager& views = *fresh->GetGanttViewManager();
    const std::vector<IQPProject*> projects = ProjectList(*fresh);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(Keys(views), std::vector<int32_t>{projects[1]->GetObjectID()});
    ASSERT_NE(views.GetController(projects[1]->GetObjectID()), nullptr);
    EXPECT_EQ(views.GetController(projects[1]->GetObjectID())->GetProject(), projects[1]);
    EXPECT_EQ(views.FindViewData(123456), nullptr);
}

TEST(GanttViews, AReopenedDocumentUndoesAnInsertedTasksRowAndBarAndRedoBringsTheSameBack) {
    TwoProjects source;
    TieEveryTask(*source.document);
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, SaveBytes(*source.document)));
    const std::vector<IQPProject*> projects = ProjectList(*fresh);
    ASSERT_EQ(projects.size(), 2u);
    CQPGanttViewManager& views = *fresh->GetGanttViewManager();
    for (IQPProject* project : projects) {
        SCOPED_TRACE(Narrow(project->GetName()));
        ExpectRowsAndBarsFollowTheModel(*views.GetController(project->GetObjectID()), project);
    }
    CQPGanttController& beta = *views.GetController(projects[1]->GetObjectID());

    fresh->GetKernel()->BeginTransaction();
    IQPTask* added = projects[1]->GetRootTask()->AddChildTask(-1);
    added->SetName(u"Railing");
    fresh->GetKernel()->EndTransaction();
    ASSERT_NE(beta.FindTaskEntry(added), nullptr);
    const QPGanttTaskEntry tied = *beta.FindTaskEntry(added);
    ExpectRowsAndBarsFollowTheModel(beta, projects[1]);

    ASSERT_TRUE(fresh->Undo());
    EXPECT_EQ(beta.FindTaskEntry(added), nullptr);
    EXPECT_TRUE(tied.bar->IsDeleted());
    EXPECT_TRUE(tied.row->IsDeleted());
    ExpectRowsAndBarsFollowTheModel(beta, projects[1]);

    ASSERT_TRUE(fresh->Redo());
    ASSERT_NE(beta.FindTaskEntry(added), nullptr);
    EXPECT_EQ(*beta.FindTaskEntry(added), tied);
    EXPECT_FALSE(tied.bar->IsDeleted());
    EXPECT_FALSE(tied.row->IsDeleted());
    ExpectRowsAndBarsFollowTheModel(beta, projects[1]);
    // Alpha never moved.
    ExpectRowsAndBarsFollowTheModel(*views.GetController(projects[0]->GetObjectID()), projects[0]);
}

TEST(GanttViews, ATieNamingADeletedItemIsDroppedAndTheChartRebuilt) {
    TwoProjects source;
    CQPDocument& document = *source.document;
    TieEveryTask(document);
    CQPGanttController& beta = *source.Views().GetController(source.beta->GetObjectID());
    // A task deleted after its tie was taken: the saved tie names an item no longer stored,
    // with a row and a bar of its own.
    CZRKernel<ql_ClassID>& kernel = *document.GetKernel();
    kernel.BeginTransaction();
    IQPTask* gone = source.beta->GetRootTask()->AddChildTask(-1);
    gone->SetName(u"Gone");
    kernel.EndTransaction();
    IQPTreeItem* gone_item = gone->GetTreeItemInProject(source.beta);
    ASSERT_NE(gone_item, nullptr);
    ASSERT_NE(beta.FindTaskEntry(gone), nullptr);
    kernel.BeginTransaction();
    source.beta->GetRootTask()->DeleteChildTask(2);
    kernel.EndTransaction();
    ASSERT_EQ(beta.FindTaskEntry(gone), nullptr);
    kernel.BeginTransaction();
    CQLGanttDrawManager& chart = *beta.GetDrawManager();
    beta.GetGridKernel()->GetContext()->BeginUpdate();
    CZRGridControlNode* row = beta.GetGridKernel()->GetGridControl()->GetRoot()->InsertChild(-1);
    beta.GetGridKernel()->GetContext()->EndUpdate();
    chart.GetContext()->BeginUpdate();
    CQLDTaskDrawing* bar = chart.CreateTaskDrawing();
    bar->SetText(u"Gone");
    chart.GetContext()->EndUpdate();
    beta.GetCurrentStateAs<CQPGanttControllerProp>()->tasks[gone_item] = QPGanttTaskEntry{bar, row};
    kernel.EndTransaction();
    ASSERT_EQ(beta.GetRecord()->tasks.size(), 3u);

    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, SaveBytes(document)));
    const std::vector<IQPProject*> projects = ProjectList(*fresh);
    ASSERT_EQ(projects.size(), 2u);
    CQPGanttController& reopened =
        *fresh->GetGanttViewManager()->GetController(projects[1]->GetObjectID());
    // Piers and Deck only, each on its row; the stray row and bar are gone.
    ExpectRowsAndBarsFollowTheModel(reopened, projects[1]);
    for (CZRDDrawing* drawing : reopened.GetDrawManager()->GetDrawings()) {
        if (auto* task_bar = dynamic_cast<CQLDTaskDrawing*>(drawing)) {
            EXPECT_NE(std::u16string(task_bar->GetText()), u"Gone");
        }
    }
    // The rebuilt view reads back the same, and from then on saves the same bytes.
    std::unique_ptr<CQPDocument> again = NewDocument();
    ASSERT_TRUE(LoadBytes(*again, SaveBytes(*fresh)));
    ExpectRowsAndBarsFollowTheModel(
        *again->GetGanttViewManager()->GetController(ProjectList(*again)[1]->GetObjectID()),
        ProjectList(*again)[1]);
    const Bytes resaved = SaveBytes(*again);
    std::unique_ptr<CQPDocument> third = NewDocument();
    ASSERT_TRUE(LoadBytes(*third, resaved));
    EXPECT_EQ(SaveBytes(*third), resaved);
}

// Run under AddressSanitizer: a failed load leaves the open document's views as they were and
// still following the model.
TEST(GanttViews, ADamagedSectionFailsTheLoadAndTheOpenViewsKeepHearing) {
    TwoProjects source;
    const Bytes saved = SaveBytes(*source.document);
    const Bytes section = SectionBytes(source.Views());
    const size_t start = saved.size() - section.size();

    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"cut inside the first entry", Bytes(saved.begin(), saved.begin() + start + 40)});
    cases.push_back({"cut after the count", Bytes(saved.begin(), saved.begin() + start + 4)});
    Bytes negative = saved;
    PutInt(negative, start, -1);
    cases.push_back({"a negative count", negative});
    Bytes huge = saved;
    PutInt(huge, start, 1000000);
    cases.push_back({"a count beyond the bytes left", huge});
    Bytes longer = saved;
    PutInt(longer, start, 3);
    cases.push_back({"one entry more than written", longer});

    TwoProjects open;
    CQPDocument& document = *open.document;
    for (const Case& c : cases) {
        const std::vector<int32_t> before = Keys(open.Views());
        std::vector<CQPGanttViewData*> views;
        for (const auto& entry : open.Views().GetViewData()) {
            views.push_back(entry.second);
        }
        EXPECT_FALSE(LoadBytes(document, c.bytes)) << c.what;
        EXPECT_EQ(Keys(open.Views()), before) << c.what;
        size_t i = 0;
        for (const auto& entry : open.Views().GetViewData()) {
            EXPECT_EQ(entry.second, views[i++]) << c.what;
            EXPECT_FALSE(entry.second->IsDeleted()) << c.what;
            EXPECT_TRUE(entry.second->GetController()->IsHandlingEvents()) << c.what;
        }
        ExpectOneViewPerProject(document);
    }
    // Editing afterwards reaches live views only.
    document.GetKernel()->BeginTransaction();
    open.beta->GetRootTask()->GetChildTask(0)->SetDuration(4, 2);
    document.GetKernel()->EndTransaction();
    ASSERT_TRUE(document.Undo());
}

// A time-scale record told apart by its start date.
Bytes TimeScaleRecord(double start) {
    Bytes bytes;
    AppendDouble(bytes, 0.5);
    AppendDouble(bytes, start);
    AppendDouble(bytes, start - 10);
    AppendDouble(bytes, start + 40);
    for (int32_t value : {int32_t{kQPUnitMonths}, int32_t{kQPUnitDays}, 0, 1, 3, 1}) {
        AppendInt(bytes, value);
    }
    return bytes;
}

Bytes Stored(IQPProjectTimeScale* time_scale) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    time_scale->Serialize(archive);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Run under AddressSanitizer: editing after opening a version-9 document reaches only live
// kernels.
TEST(GanttViews, AVersionNineDocumentGetsFreshViewsAttributesTimeScalesAndRowData) {
    TwoProjects source;
    // Section 90 keeps Beta's time scale only; section 330 holds today's views, which a
    // version-9 document never had: they are not used.
    Bytes old_scales;
    AppendInt(old_scales, 1);
    AppendInt(old_scales, source.beta->GetObjectID());
    const Bytes record = TimeScaleRecord(39500.0);
    old_scales.insert(old_scales.end(), record.begin(), record.end());
    const Bytes file =
        hmp::test::ComposeFile(CQPDocument::kSignature, 9,
                               {{30, SectionBytes(*source.document->GetKernelSection())},
                                {90, old_scales},
                                {330, SectionBytes(source.Views())}});

    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, file));
    ExpectOneViewPerProject(*document);
    const std::vector<IQPProject*> projects = ProjectList(*document);
    ASSERT_EQ(projects.size(), 2u);
    CQPProjectDataManager& project_data = *document->GetProjectDataManager();
    CQPProjectAttrib* alpha = project_data.FindProjectAttrib(projects[0]);
    CQPProjectAttrib* beta = project_data.FindProjectAttrib(projects[1]);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // The controller fits the shown range to the project; the scale factor tells them apart.
    const auto factor = [](const Bytes& bytes) { return Bytes(bytes.begin(), bytes.begin() + 8); };
    EXPECT_EQ(factor(Stored(beta->GetTimeScale())), factor(record));
    CQPTimeScale fresh_scale;
    EXPECT_EQ(factor(Stored(alpha->GetTimeScale())), factor(Stored(&fresh_scale)));
    EXPECT_EQ(document->GetTimeScaleManager()->GetTimeScaleCount(), 0u);
    // Three tasks and the two projects' root tasks.
    EXPECT_EQ(document->GetTaskDataManager()->GetTaskDataCount(), 5u);
    for (IQPProject* project : projects) {
        for (int32_t i = 0; i < project->GetRootTask()->GetChildCount(); ++i) {
            EXPECT_NE(document->GetTaskDataManager()->FindTaskData(
                          project->GetRootTask()->GetChildTask(i)),
                      nullptr);
        }
    }

    // A duration edit afterwards reaches the row and the bar.
    CQPGanttController& beta_view =
        *document->GetGanttViewManager()->GetController(projects[1]->GetObjectID());
    IQPTask* deck = projects[1]->GetRootTask()->GetChildTask(1);
    ASSERT_NE(beta_view.FindTaskEntry(deck), nullptr);
    const QPGanttTaskEntry deck_entry = *beta_view.FindTaskEntry(deck);
    CZRGridControlRow* deck_row = deck_entry.row->GetHeldRow();
    ASSERT_NE(deck_row, nullptr);
    const std::u16string duration_before =
        deck_row->GetCell(CQPGanttController::kColDuration)->GetText();
    const CZRRect bar_before = deck_entry.bar->GetBounds();
    document->GetKernel()->BeginTransaction();
    deck->SetDuration(5, 2);
    document->GetKernel()->EndTransaction();
    EXPECT_NE(deck_row->GetCell(CQPGanttController::kColDuration)->GetText(), duration_before);
    EXPECT_NE(deck_row->GetCell(CQPGanttController::kColDuration)->GetText().find(u"5"),
              std::u16string::npos);
    EXPECT_GT(deck_entry.bar->GetBounds().right - deck_entry.bar->GetBounds().left,
              bar_before.right - bar_before.left);
    EXPECT_EQ(*beta_view.FindTaskEntry(deck), deck_entry);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(deck_row->GetCell(CQPGanttController::kColDuration)->GetText(), duration_before);
    EXPECT_DOUBLE_EQ(deck_entry.bar->GetBounds().right, bar_before.right);
    // Saved now, it is a current document that reads back the same.
    const Bytes saved = SaveBytes(*document);
    std::unique_ptr<CQPDocument> again = NewDocument();
    ASSERT_TRUE(LoadBytes(*again, saved));
    ExpectOneViewPerProject(*again);
    EXPECT_EQ(SaveBytes(*again), saved);
}

// A document saved while the Gantt grids' header rows still scrolled with the rows opens with
// them fixed, as a current document does: the same undo history, not modified, and saved again
// the same bytes.
TEST(GanttViews, AGridStoredWithoutItsFixedHeaderRowOpensWithItFixed) {
    TwoProjects source;
    TieEveryTask(*source.document);
    const Bytes current = SaveBytes(*source.document);
    // What the grids were before their header row was fixed.
    source.document->GetKernel()->BeginTransaction();
    for (IQPProject* project : ProjectList(*source.document)) {
        source.Views()
            .GetGridKernel(project->GetObjectID())
            ->GetGridControl()
            ->ShowHeaderRow(false);
    }
    source.document->GetKernel()->EndTransaction();
    for (IQPProject* project : ProjectList(*source.document)) {
        ASSERT_EQ(source.Views()
                      .GetGridKernel(project->GetObjectID())
                      ->GetGridControl()
                      ->GetFixedRowCount(),
                  0);
    }
    const Bytes old = SaveBytes(*source.document);
    ASSERT_NE(old, current);

    std::unique_ptr<CQPDocument> reference = NewDocument();
    ASSERT_TRUE(LoadBytes(*reference, current));
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, old));
    for (IQPProject* project : ProjectList(*document)) {
        SCOPED_TRACE(Narrow(project->GetName()));
        CZRGridControl* grid = document->GetGanttViewManager()
                                   ->GetGridKernel(project->GetObjectID())
                                   ->GetGridControl();
        EXPECT_EQ(grid->GetFixedRowCount(), 1);
        EXPECT_EQ(grid->IsHeaderRowShown(), 1);
        EXPECT_EQ(grid->GetFirstDataRow(), 1);
    }
    EXPECT_EQ(document->GetStateUndoManager()->GetUndoCount(),
              reference->GetStateUndoManager()->GetUndoCount());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(SaveBytes(*document), SaveBytes(*reference));
}

}  // namespace
