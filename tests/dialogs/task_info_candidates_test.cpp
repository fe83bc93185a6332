// The predecessor candidates a controller keeps between loads against those of a controller that
// has never loaded: after outline edits, their undo and redo, between two loads, inside an open
// transaction and with the sheet reloading at each batch end. And a load's list stays the load's
// when the model changes before the list is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "task_info_fixture.h"

using namespace task_info_test;

namespace {

using Listed = std::vector<std::tuple<int32_t, int32_t, std::u16string>>;

Listed ListOf(const CQPTaskInfoDlgData& data) {
    Listed listed;
    for (const SQPLinkCandidate& candidate : data.candidates) {
        listed.emplace_back(candidate.taskId, candidate.number, candidate.name);
    }
    return listed;
}

class TaskInfoCandidatesTest : public ::testing::Test, public TaskInfoFixture {
protected:
    // Phase 1 holds Selected and Sibling, then Loose, then Phase 2 holding Inner.
    TaskInfoCandidatesTest() {
        phase1 = AddTask(u"Phase 1");
        selected = AddTask(u"Selected", phase1);
        AddTask(u"Sibling", phase1);
        loose = AddTask(u"Loose");
        phase2 = AddTask(u"Phase 2");
        AddTask(u"Inner", phase2);
        undo.ClearAll();
    }

    // Loads the selected task again, the history kept.
    void Load() { controller.SetTasks({selected->GetTreeItem()}, kernel.get(), &formats); }

    // What a controller that has never loaded lists for the selected task now.
    Listed Fresh() {
        CQPTaskInfoDlgController fresh;
        fresh.InitData();
        fresh.SetTasks({selected->GetTreeItem()}, kernel.get(), &formats);
        EXPECT_EQ(fresh.GetTaskData()->linksPageUnavailable, Data().linksPageUnavailable);
        return ListOf(*fresh.GetTaskData());
    }

    // Undo, redo and undo again, loading after each: the list goes back, forth and back.
    void UndoRedoUndoListing(const Listed& before, const Listed& edited) {
        undo.Undo();
        Load();
        EXPECT_EQ(ListOf(Data()), before);
        undo.Redo();
        Load();
        EXPECT_EQ(ListOf(Data()), edited);
        undo.Undo();
        Load();
        EXPECT_EQ(ListOf(Data()), before);
    }

    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    std::vector<Edit> Edits() {
        return {
            {"added", [this] { project->GetRootTask()->AddChildTask(-1)->SetName(u"Added"); }},
            {"renamed", [this] { loose->SetName(u"Renamed"); }},
            {"deleted", [this] { project->GetRootTask()->DeleteChildTask(1); }},
            {"moved under a phase",
             [this] { loose->GetTreeItem()->ChangeParent(phase2->GetTreeItem(), 0); }},
            {"moved under the selected task",
             [this] { loose->GetTreeItem()->ChangeParent(selected->GetTreeItem(), -1); }},
        };
    }

    IQPTask* phase1 = nullptr;
    IQPTask* selected = nullptr;
    IQPTask* loose = nullptr;
    IQPTask* phase2 = nullptr;
};

TEST_F(TaskInfoCandidatesTest, KeptCandidatesEqualAFreshLoadAfterEachEditItsUndoAndRedo) {
    Load();
    const Listed before = ListOf(Data());
    ASSERT_EQ(before, Fresh());
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.what);
        Begin();
        edit.run();
        End();
        Load();
        const Listed edited = ListOf(Data());
        EXPECT_NE(edited, before);
        EXPECT_EQ(edited, Fresh());
        // A load with nothing changed in between lists the same.
        Load();
        EXPECT_EQ(ListOf(Data()), edited);

        UndoRedoUndoListing(before, edited);
    }
}

TEST_F(TaskInfoCandidatesTest, ALoadInsideAnOpenTransactionSeesItsEditsSoFar) {
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.what);
        Load();
        const Listed before = ListOf(Data());
        Begin();
        edit.run();
        Load();
        EXPECT_NE(ListOf(Data()), before);
        EXPECT_EQ(ListOf(Data()), Fresh());
        kernel->CancelTransaction();
        Load();
        EXPECT_EQ(ListOf(Data()), before);
    }
}

TEST_F(TaskInfoCandidatesTest, WhileTheSheetRunsEachBatchEndLoadsTheEditedOutline) {
    CZREventManagerT<CZREventEnum>* events = kernel->GetChainedEventManager();
    events->AddListener(controller.GetEventListener());
    Load();
    const Listed before = ListOf(Data());
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.what);
        Begin();
        edit.run();
        End();
        // No load here: the batch end has loaded.
        const Listed edited = ListOf(Data());
        EXPECT_NE(edited, before);
        EXPECT_EQ(edited, Fresh());
        // An undo posts no batch; the document refreshes its dialogs, which loads.
        UndoRedoUndoListing(before, edited);
    }
    events->RemoveListener(controller.GetEventListener());
}

TEST_F(TaskInfoCandidatesTest, ALoadsListIsTheLoadsWhenReadAfterTheOutlineChanged) {
    Load();
    const Listed atLoad = Fresh();
    // The pane never reads the list; nothing lists it until something does.
    EXPECT_FALSE(Data().candidates.IsListed());
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.what);
        Load();
        Begin();
        edit.run();
        End();
        EXPECT_EQ(ListOf(Data()), atLoad);
        undo.Undo();
    }
}

TEST_F(TaskInfoCandidatesTest, TheLastOtherTaskDeletedMakesThePageUnavailableOnTheNextLoad) {
    Load();
    ASSERT_FALSE(Data().linksPageUnavailable);
    // Everything but the selected task's own phase goes.
    Begin();
    project->GetRootTask()->DeleteChildTask(2);
    project->GetRootTask()->DeleteChildTask(1);
    phase1->DeleteChildTask(1);
    End();
    Load();
    EXPECT_TRUE(Data().linksPageUnavailable);
    EXPECT_TRUE(Data().candidates.empty());
    undo.Undo();
    Load();
    EXPECT_FALSE(Data().linksPageUnavailable);
    EXPECT_EQ(ListOf(Data()), Fresh());
}

}  // namespace
