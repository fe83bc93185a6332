// The open documents: New and Open make active documents, a file already open is activated
// rather than read twice, a failed open leaves the others as they were (and a failed recent
// file leaves the list), closing asks about changes, and the file commands reach the active
// document. The user is a scripted file dialog and message box; the window is a recording shell.

#include "app/document_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "app/application_data.h"
#include "app/document.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "tests/app/scripted_file_dialogs.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"

namespace {

using hmp::platform::kMessageBoxNo;
using hmp::platform::kMessageBoxOther;
using hmp::platform::kMessageBoxYes;
using hmp::platform::RecordingMessageBox;

// Drives CQPDocumentManager over real files in a temporary folder, with this shell standing in for
// the window and scripted answers for the user. A test queues its answers, calls the manager, then
// compares what must agree: the manager's document list and active document, what the shell was
// last told, and what is on disk. The shell keeps the latest active document, title and recent
// list, but closed frames pile up until a test clears them. Recorded document pointers are
// compared for identity after a close, not followed.
class RecordingShell : public IQPDocumentShell {
public:
    void ShowActiveDocument(CHalvermooreProjectDoc* document) override {
        active = document;
        // The title is copied at the time of the call, so a later rename shows up here only if the
        // manager calls the shell again. With no document left it becomes empty.
        title = document != nullptr ? document->GetTitle() : u"";
    }
    void CloseDocumentFrames(CHalvermooreProjectDoc* document) override {
        closed_frames.push_back(document);
    }
    void ShowRecentFiles(const std::vector<std::u16string>& files) override { recent = files; }

    CHalvermooreProjectDoc* active = nullptr;
    std::u16string title;
    std::vector<CHalvermooreProjectDoc*> closed_frames;
    std::vector<std::u16string> recent;
};

class DocumentManagerTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        auto recording = std::make_unique<RecordingMessageBox>();
        // Ownership moves to the message box service on the next line, so this raw pointer is good
        // only until TearDown replaces that service.
        box = recording.get();
        hmp::platform::SetMessageBoxService(std::move(recording));
        application = std::make_unique<CQPApplicationData>();
        SetApplicationData(application.get());
        CQPDocumentManager::Services services;
        services.dialogs = &dialogs;
        services.shell = &shell;
        manager = std::make_unique<CQPDocumentManager>(services);
    }
    // Undoes SetUp in reverse. The manager goes while the application data is still installed, and
    // the global pointer is cleared before the object it points to is freed.
    void TearDown() override {
        manager.reset();
        SetApplicationData(nullptr);
        application.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        SettingsTest::TearDown();
    }

    // A new document saved as `name`, with one task named after the file.
    std::u16string WriteNative(const std::string& name) {
        // Saving by path needs no dialog answer, and the close that follows asks nothing because
        // the document was just saved. The saved path also enters the recent list, which the
        // recent files test counts on.
        CHalvermooreProjectDoc* doc = manager->NewDocument();
        // A new document already holds one project, so the iterator starts on it.
        IQPProject* project = GetProjectManager(doc->GetProjectDocument()->GetObjectManager())
                                  ->CreateIterator()
                                  .GetCurrent();
        project->GetRootTask()->AddChildTask(0)->SetName(hmp::platform::FromUtf8(name));
        EXPECT_TRUE(doc->SaveToPath(folder.Wide(name)));
        EXPECT_TRUE(manager->CloseDocument(doc));
        return folder.Wide(name);
    }

    // Marks the document as changed by the user.
    static void Change(CHalvermooreProjectDoc* doc) {
        // Adds a real project, so the saved content differs as well as the flag. Each call raises
        // the project count by one, which the reopening check below adds up.
        GetProjectManager(doc->GetProjectDocument()->GetObjectManager())->AddProject();
        doc->SetModified(true);
    }

    hmp::test::TempFolder folder;
    RecordingMessageBox* box = nullptr;
    std::unique_ptr<CQPApplicationData> application;
    // The manager holds pointers to the dialogs and the shell, so both are declared before it and
    // outlive it.
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<CQPDocumentManager> manager;
};

TEST_F(DocumentManagerTest, NewDocumentsAreNumberedAndTheNewestIsActive) {
    CHalvermooreProjectDoc* first = manager->NewDocument();
    CHalvermooreProjectDoc* second = manager->NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetTitle(), u"Workspace1");
    EXPECT_EQ(second->GetTitle(), u"Workspace2");
    EXPECT_EQ(manager->GetActive(), second);
    EXPECT_EQ(shell.active, second);
    EXPECT_FALSE(second->IsModified());
    EXPECT_EQ(manager->GetDocuments().size(), 2u);
}

TEST_F(DocumentManagerTest, AFileAlreadyOpenIsActivatedUnderAnyOfItsNames) {
    const std::u16string plan = WriteNative("plan.hmp");
    // The folder has to exist for sub/../plan.hmp to resolve, and it also holds the link.
    std::filesystem::create_directory(folder.Path("sub"));
    std::filesystem::create_symlink(folder.Path("plan.hmp"), folder.Path("sub/link.hmp"));

    CHalvermooreProjectDoc* opened = manager->OpenDocument(plan);
    ASSERT_NE(opened, nullptr);
    CHalvermooreProjectDoc* other = manager->NewDocument();
    EXPECT_EQ(manager->GetActive(), other);

    for (const std::string& name :
         {std::string("plan.hmp"), std::string("sub/../plan.hmp"), std::string("sub/link.hmp")}) {
        SCOPED_TRACE(name);
        // Without this step the file would still be active from the previous round, and the check
        // below could not tell whether opening it activated it.
        manager->Activate(other);
        EXPECT_EQ(manager->OpenDocument(folder.Wide(name)), opened);
        EXPECT_EQ(manager->GetActive(), opened);
        EXPECT_EQ(manager->GetDocuments().size(), 2u);
    }
    // The last open went through link.hmp, yet the title is still the name the file was first
    // opened under.
    EXPECT_EQ(shell.title, u"plan.hmp");
}

TEST_F(DocumentManagerTest, AFailedOpenLeavesTheOtherDocumentsAndTheActiveOneAsTheyWere) {
    CHalvermooreProjectDoc* kept = manager->NewDocument();
    // Three different failures: a project extension over unusable content, a file with another
    // extension, and a path where nothing exists.
    std::ofstream(folder.Path("damaged.hmp"), std::ios::binary) << "HMPR garbage";
    std::ofstream(folder.Path("notes.doc"), std::ios::binary) << "text";
    for (const std::string& name :
         {std::string("damaged.hmp"), std::string("notes.doc"), std::string("missing.hmp")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager->OpenDocument(folder.Wide(name)), nullptr);
        EXPECT_EQ(manager->GetDocuments().size(), 1u);
        EXPECT_EQ(manager->GetActive(), kept);
        EXPECT_EQ(shell.active, kept);
    }
    // Each failure said why, naming the file.
    ASSERT_EQ(box->Calls().size(), 3u);
    EXPECT_NE(box->Calls()[0].text.find(u"damaged.hmp"), std::u16string::npos);
    EXPECT_NE(box->Calls()[1].text.find(u"notes.doc"), std::u16string::npos);
    EXPECT_NE(box->Calls()[2].text.find(u"missing.hmp"), std::u16string::npos);
}

TEST_F(DocumentManagerTest, ARecentFileThatNoLongerOpensLeavesTheList) {
    const std::u16string plan = WriteNative("plan.hmp");
    const std::u16string gone = WriteNative("gone.hmp");
    // Newest first: gone.hmp was written after plan.hmp.
    ASSERT_EQ(manager->GetRecentFiles().GetFiles(), (std::vector<std::u16string>{gone, plan}));
    std::filesystem::remove(folder.Path("gone.hmp"));

    EXPECT_EQ(manager->OpenRecentFile(gone), nullptr);
    EXPECT_EQ(manager->GetRecentFiles().GetFiles(), std::vector<std::u16string>{plan});
    EXPECT_EQ(shell.recent, std::vector<std::u16string>{plan});
    ASSERT_NE(manager->OpenRecentFile(plan), nullptr);
    // Opening a file already in the list does not add it a second time.
    EXPECT_EQ(manager->GetRecentFiles().GetFiles(), std::vector<std::u16string>{plan});

    // The list is in the settings store: a new manager reads it back.
    CQPDocumentManager::Services services;
    // The first manager is still alive here, so the list must have been stored when it changed,
    // not when the manager is destroyed.
    CQPDocumentManager reread(services);
    EXPECT_EQ(reread.GetRecentFiles().GetFiles(), std::vector<std::u16string>{plan});
}

TEST_F(DocumentManagerTest, ClosingAsksAboutChangesAndTheNewestOtherDocumentTakesOver) {
    struct Case {
        const char* name;
        std::vector<int32_t> answers;
        bool closed;
    };
    const Case cases[] = {
        {"Cancel keeps it", {kMessageBoxOther}, false},
        {"No closes without saving", {kMessageBoxNo}, true},
        {"Yes with Save As cancelled keeps it", {kMessageBoxYes}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames closed by the previous round's clean-up would otherwise be taken for this
        // round's.
        shell.closed_frames.clear();
        CHalvermooreProjectDoc* older = manager->NewDocument();
        CHalvermooreProjectDoc* changed = manager->NewDocument();
        Change(changed);
        const std::u16string title = changed->GetTitle();
        // The third case leaves the dialog without an answer. A new document has no path, so Yes
        // leads to Save As, which then counts as cancelled, and the document stays open.
        box->Script(c.answers);
        const size_t asked = box->Calls().size();
        EXPECT_EQ(manager->CloseDocument(changed), c.closed);
        ASSERT_EQ(box->Calls().size(), asked + 1);
        EXPECT_EQ(box->Calls().back().text, u"Save changes to " + title + u"?");
        EXPECT_EQ(manager->GetActive(), c.closed ? older : changed);
        EXPECT_EQ(shell.active, manager->GetActive());
        EXPECT_EQ(shell.closed_frames.empty() ? nullptr : shell.closed_frames.back(),
                  c.closed ? changed : nullptr);
        // A changed document that was kept asks once more here; the older one is unmodified and
        // closes unasked.
        box->Script({kMessageBoxNo, kMessageBoxNo});
        manager->CloseAllDocuments();
        ASSERT_TRUE(manager->GetDocuments().empty());
        EXPECT_EQ(shell.active, nullptr);
    }

    // Yes saves through Save As and then closes.
    CHalvermooreProjectDoc* saved = manager->NewDocument();
    Change(saved);
    box->Script({kMessageBoxYes});
    // The name has no extension; the save adds .hmp.
    dialogs.answers = {folder.Wide("kept")};
    EXPECT_TRUE(manager->CloseDocument(saved));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("kept.hmp")));
}

TEST_F(DocumentManagerTest, CloseAllStopsAtTheFirstDocumentTheUserKeeps) {
    CHalvermooreProjectDoc* first = manager->NewDocument();
    CHalvermooreProjectDoc* kept = manager->NewDocument();
    manager->NewDocument();  // unchanged: closes unasked
    Change(first);
    Change(kept);
    // One answer is enough because closing runs from newest to oldest: the third document closes
    // unasked, the second is cancelled, and the first is never reached. That leaves two documents
    // and one question.
    box->Script({kMessageBoxOther});
    EXPECT_FALSE(manager->CloseAllDocuments());
    EXPECT_EQ(manager->GetDocuments(), (std::vector<CHalvermooreProjectDoc*>{first, kept}));
    EXPECT_EQ(box->Calls().size(), 1u);
    EXPECT_EQ(manager->GetActive(), kept);
}

TEST_F(DocumentManagerTest, SaveAndSaveAsReachTheActiveDocumentAndTheShellSeesTheNewName) {
    CHalvermooreProjectDoc* first = manager->NewDocument();
    CHalvermooreProjectDoc* second = manager->NewDocument();
    Change(first);
    Change(second);
    dialogs.answers = {folder.Wide("plan")};
    manager->Save();
    // Only the active document's title was proposed, so the first document was not offered for
    // saving.
    EXPECT_EQ(dialogs.proposed, std::vector<std::u16string>{u"Workspace2"});
    EXPECT_EQ(second->GetPathName(), folder.Wide("plan.hmp"));
    EXPECT_FALSE(second->IsModified());
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(shell.title, u"plan.hmp");
    EXPECT_EQ(shell.recent, std::vector<std::u16string>{folder.Wide("plan.hmp")});

    // Save As report.txt exports and leaves the document's own file as it was.
    Change(second);
    dialogs.answers = {folder.Wide("report.txt")};
    manager->SaveAs();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("report.txt")));
    EXPECT_EQ(shell.title, u"plan.hmp");
    // An export is not a save of the document, so its changes still count as unsaved.
    EXPECT_TRUE(second->IsModified());
    // Goes to plan.hmp, the path kept from the first save, not to the exported report.
    manager->Save();
    EXPECT_FALSE(second->IsModified());

    // Reopening what was saved gives the same workspace.
    ASSERT_TRUE(manager->CloseDocument(second));
    CHalvermooreProjectDoc* reopened = manager->OpenDocument(folder.Wide("plan.hmp"));
    ASSERT_NE(reopened, nullptr);
    // One project from the new document plus one for each of the two Change calls makes 3. The
    // second Change came after the first save, so 2 here would mean the last Save did not reach
    // plan.hmp.
    EXPECT_EQ(
        GetProjectManager(reopened->GetProjectDocument()->GetObjectManager())->GetProjectCount(),
        3);
    EXPECT_FALSE(reopened->IsModified());
}

TEST_F(DocumentManagerTest, AtTheEndOfTheSessionOnlyModifiedDocumentsGetTheirCopies) {
    const std::u16string changed_path = WriteNative("changed.hmp");
    const std::u16string same_path = WriteNative("same.hmp");
    CHalvermooreProjectDoc* changed = manager->OpenDocument(changed_path);
    manager->OpenDocument(same_path);
    // The other file was opened last and is active, so a copy of this one shows that inactive
    // documents are covered too.
    Change(changed);
    const auto before = hmp::test::ReadAll(folder.Path("changed.hmp"));
    manager->SaveCopies();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("C_changed.hmp")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("C_same.hmp")));
    EXPECT_EQ(hmp::test::ReadAll(folder.Path("changed.hmp")), before);
    // The copy goes to a separate C_ file beside the original, so the document still has unsaved
    // changes.
    EXPECT_TRUE(changed->IsModified());
    EXPECT_EQ(manager->GetDocuments().size(), 2u);
}

}  // namespace
