// What the project document does as the model changes: Gantt view data per project as projects
// come and go, the network diagram's rebuild flag, the history while printing, the title stem
// and the report manager.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/outline/project_manager.h"
#include "model/tasks/task_interface.h"
#include "platform/utf.h"
#include "reports/format_manager.h"
#include "reports/output_html.h"
#include "reports/report_manager.h"
#include "tests/app/document_fixture.h"

namespace {

using hmp::test::NewDocument;

// Stands for a Gantt frame: notes the view data it was told went away.
class FakeFrame : public IQPGanttViewDataListener {
public:
    void OnViewDataRemoved(CQPGanttViewData* view_data) override { removed.push_back(view_data); }
    std::vector<CQPGanttViewData*> removed;
};

// Any event id, with no object.
class PlainEvent : public CZREventT<CZREventEnum> {
public:
    explicit PlainEvent(int32_t id) : id_(static_cast<CZREventEnum>(id)) {}
    CZREventEnum GetEventID() const override { return id_; }

private:
    CZREventEnum id_;
};

// The same, as the kernel posts it: copied for the user-interface side where wanted there.
class PlainKernelEvent : public CZRKernelEventBase {
public:
    explicit PlainKernelEvent(int32_t id) : id_(static_cast<CZREventEnum>(id)) {}
    CZREventEnum GetEventID() const override { return id_; }
    std::unique_ptr<CZRKernelEventBase> Clone() const override {
        return std::make_unique<PlainKernelEvent>(id_);
    }

private:
    CZREventEnum id_;
};

CQPProjectManager* ProjectsOf(CQPDocument& document) {
    return dynamic_cast<CQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

IQPProject* AddProject(CQPDocument& document, const std::u16string& name) {
    IQPProject* project = ProjectsOf(document)->AddProject();
    project->SetName(name);
    return project;
}

TEST(DocumentEvents, ProjectsGetTheirGanttViewDataRemovalsFirst) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    CQPGanttViewManager& views = *document->GetGanttViewManager();
    CZRKernel<ql_ClassID>& kernel = *document->GetKernel();
    const auto ids = [&] {
        std::vector<int32_t> listed;
        for (const auto& entry : views.GetViewData()) {
            listed.push_back(entry.first);
        }
        return listed;
    };

    kernel.BeginTransaction();
    IQPProject* alpha = AddProject(*document, u"Alpha");
    IQPProject* beta = AddProject(*document, u"Beta");
    kernel.EndTransaction();
    EXPECT_EQ(ids(), (std::vector<int32_t>{alpha->GetObjectID(), beta->GetObjectID()}));
    EXPECT_EQ(views.GetController(alpha->GetObjectID())->GetProject(), alpha);
    EXPECT_EQ(document->GetLastAddedProject()->GetName(), u"Beta");

    // One batch that deletes one project and adds another: the deleted project's frame is told.
    FakeFrame frame;
    CQPGanttViewData* alphaView = views.FindViewData(alpha->GetObjectID());
    alphaView->SetListener(&frame);
    const int32_t alphaId = alpha->GetObjectID();
    kernel.BeginTransaction();
    IQPProject* gamma = AddProject(*document, u"Gamma");
    ProjectsOf(*document)->DeleteProject(alpha);
    kernel.EndTransaction();
    EXPECT_EQ(frame.removed, std::vector<CQPGanttViewData*>{alphaView});
    EXPECT_EQ(ids(), (std::vector<int32_t>{beta->GetObjectID(), gamma->GetObjectID()}));
    EXPECT_EQ(views.FindViewData(alphaId), nullptr);
    EXPECT_EQ(document->GetLastAddedProject(), gamma);

    // One batch that adds a project and deletes it again leaves it no view data.
    kernel.BeginTransaction();
    IQPProject* delta = AddProject(*document, u"Delta");
    const int32_t deltaId = delta->GetObjectID();
    ProjectsOf(*document)->DeleteProject(delta);
    kernel.EndTransaction();
    EXPECT_EQ(views.FindViewData(deltaId), nullptr);
    EXPECT_EQ(ids(), (std::vector<int32_t>{beta->GetObjectID(), gamma->GetObjectID()}));

    // A batch that changes no project asks nothing.
    const std::vector<int32_t> before = ids();
    kernel.BeginTransaction();
    gamma->SetName(u"Gamma 2");
    kernel.EndTransaction();
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(frame.removed.size(), 1u);
}

// A batch that tells of one project deleted and then made again (as an undo and redo pair can):
// the old view data goes, its frame told, before fresh view data is made, whichever event came
// first.
TEST(DocumentEvents, AProjectDeletedAndAddedInOneBatchGetsFreshViewData) {
    for (bool add_first : {false, true}) {
        SCOPED_TRACE(add_first ? "add first" : "delete first");
        std::unique_ptr<CQPDocument> document = NewDocument();
        CQPGanttViewManager& views = *document->GetGanttViewManager();
        document->GetKernel()->BeginTransaction();
        auto* alpha = dynamic_cast<CQPProject*>(AddProject(*document, u"Alpha"));
        document->GetKernel()->EndTransaction();
        ASSERT_NE(alpha, nullptr);
        const int32_t id = alpha->GetObjectID();
        CQPGanttViewData* before = views.FindViewData(id);
        ASSERT_NE(before, nullptr);
        FakeFrame frame;
        before->SetListener(&frame);

        auto* events = document->GetKernel()->GetChainedEventManager();
        std::vector<std::unique_ptr<CZREventT<CZREventEnum>>> batch;
        batch.push_back(std::make_unique<CQPEventProjectDel>(alpha, id));
        batch.push_back(std::make_unique<CQPEventProjectAdd>(alpha));
        if (add_first) {
            std::swap(batch[0], batch[1]);
        }
        for (auto& event : batch) {
            events->PostEvent(std::move(event));
        }
        events->Flush();

        EXPECT_EQ(frame.removed, std::vector<CQPGanttViewData*>{before});
        ASSERT_NE(views.FindViewData(id), nullptr);
        EXPECT_EQ(views.GetController(id)->GetProject(), alpha);
        EXPECT_EQ(document->GetLastAddedProject(), alpha);
    }
}

TEST(DocumentEvents, TheNetDiagramRebuildFlagFollowsItsEventsLoadsUndoAndRedo) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    EXPECT_FALSE(document->IsNetDiagramRebuildNeeded());
    CZRKernel<ql_ClassID>* kernel = document->GetKernel();
    auto* events = kernel->GetChainedEventManager();
    // Posted on the model side in a transaction while no view listens: the flag is read from the
    // model side's batches, which is where every event is posted.
    const auto post = [&](int32_t id, bool through_kernel) {
        document->SetNetDiagramRebuildNeeded(false);
        if (through_kernel) {
            kernel->BeginTransaction();
            kernel->GetKernelEventManager()->PostEvent(std::make_unique<PlainKernelEvent>(id));
            kernel->EndTransaction();
        } else {
            events->PostEvent(std::make_unique<PlainEvent>(id), true);
        }
        return document->IsNetDiagramRebuildNeeded();
    };
    for (const bool through_kernel : {true}) {
        SCOPED_TRACE(through_kernel ? "through the kernel" : "on the user-interface side");
        // Tasks added and deleted, names, scheduled dates and durations, costs, the early and
        // late dates and slacks, the critical flag, outline parents, and links.
        for (int32_t id : {0x10401, 0x10402, 0x10409, 0x10414, 0x10415, 0x10416, 0x10418, 0x10419,
                           0x10424, 0x10425, 0x10426, 0x10427, 0x10428, 0x10429, 0x10432, 0x10703,
                           0x10301, 0x10302, 0x10304, 0x10305, 0x10306, 0x10307}) {
            EXPECT_TRUE(post(id, through_kernel)) << std::hex << id;
        }
        // Notes, entered dates, completion, calendars, projects and other outline moves do not.
        for (int32_t id : {0x10410, 0x10411, 0x10412, 0x10413, 0x10417, 0x10303, 0x10501, 0x10601,
                           0x10602, 0x10606, 0x10701, 0x10704, 0x10201}) {
            EXPECT_FALSE(post(id, through_kernel)) << std::hex << id;
        }
    }
    ASSERT_TRUE(document->GetGanttViewManager()->GetViewData().empty());

    // Undo and redo.
    document->GetKernel()->BeginTransaction();
    AddProject(*document, u"Alpha");
    document->GetKernel()->EndTransaction();
    document->SetNetDiagramRebuildNeeded(false);
    ASSERT_TRUE(document->Undo());
    EXPECT_TRUE(document->IsNetDiagramRebuildNeeded());
    document->SetNetDiagramRebuildNeeded(false);
    ASSERT_TRUE(document->Redo());
    EXPECT_TRUE(document->IsNetDiagramRebuildNeeded());

    // A load, and a failed one too.
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch store(&file, false);
    ASSERT_TRUE(document->Serialize(store));
    std::vector<uint8_t> saved(file.GetBuffer(), file.GetBuffer() + file.Tell());
    for (size_t size : {saved.size(), size_t{10}}) {
        std::unique_ptr<CQPDocument> other = NewDocument();
        ASSERT_FALSE(other->IsNetDiagramRebuildNeeded());
        CZRArch load(saved.data(), size, true);
        EXPECT_EQ(other->Serialize(load), size == saved.size());
        EXPECT_TRUE(other->IsNetDiagramRebuildNeeded()) << size;
        EXPECT_FALSE(other->IsModified());
    }
    // A new document starts clear again.
    ASSERT_TRUE(document->InitDocument());
    EXPECT_FALSE(document->IsNetDiagramRebuildNeeded());
}

TEST(DocumentEvents, NothingIsUndoneWhilePrintingAndEditsEndFirst) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    document->GetKernel()->BeginTransaction();
    AddProject(*document, u"Alpha");
    document->GetKernel()->EndTransaction();
    ASSERT_TRUE(document->CanUndo());

    document->SetPrinting(true);
    EXPECT_FALSE(document->IsNotPrinting());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->Undo());
    EXPECT_EQ(ProjectsOf(*document)->GetProjectCount(), 1);
    document->SetPrinting(false);

    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(ProjectsOf(*document)->GetProjectCount(), 0);
    ASSERT_TRUE(document->CanRedo());
    document->SetPrinting(true);
    EXPECT_FALSE(document->CanRedo());
    EXPECT_FALSE(document->Redo());
    document->SetPrinting(false);
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(ProjectsOf(*document)->GetProjectCount(), 1);
}

TEST(DocumentEvents, TheTitleLosesItsExtension) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"plan.hmp", u"plan"},      {u"plan", u"plan"}, {u"my.plan.hmp", u"my.plan"},
        {u".hmp", u".hmp"},          {u"", u""},         {u"plan.", u"plan"},
        {u"Ünïcode.qpr", u"Ünïcode"}};
    CQPDocument document;
    for (const auto& [title, stem] : cases) {
        document.SetTitle(title);
        EXPECT_EQ(document.GetTitle(), stem) << hmp::platform::ToUtf8(title);
    }
}

TEST(DocumentEvents, OneReportManagerWithItsWritersHtmlSelected) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    CQPReportManager* reports = document->GetReportManager();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(document->GetReportManager(), reports);
    EXPECT_EQ(reports->GetKernel(), document->GetKernel());
    EXPECT_EQ(reports->GetFormatManager(),
              static_cast<IQLFormatManager*>(document->GetFormatManager()));
    EXPECT_NE(reports->GetStringDecoder(), nullptr);
    EXPECT_GT(reports->GetGroupCount(), 0);
    EXPECT_NE(dynamic_cast<CQLROutputHTML*>(reports->GetCurrentOutput()), nullptr);
    // A new document in the same object reports on its new kernel.
    ASSERT_TRUE(document->InitDocument());
    EXPECT_EQ(document->GetReportManager()->GetKernel(), document->GetKernel());
}

}  // namespace
