// The application document: forms by extension, new and open, Save, Save As, auto-save,
// closing a modified document, exports and imports, and the recent-file list. The user is a
// scripted file dialog and message box; the frame is a recording host.

#include "app/halvermoore_project_doc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application_data.h"
#include "app/document.h"
#include "app/document_list.h"
#include "app/export_choices.h"
#include "app/recent_file_list.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "model/tasks/task_manager_interface.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"

namespace {

using hmp::platform::kMessageBoxNo;
using hmp::platform::kMessageBoxOther;
using hmp::platform::kMessageBoxYes;
using hmp::platform::RecordingMessageBox;

// A file that is missing or cannot be opened reads as an empty string, with no error of its own.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next line reads them. Existing content is replaced.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Plays the user in file dialogs. Each save question is recorded first and then takes the next
// answer from the queue; an empty queue or a nullopt entry means Cancel. A test that scripts no
// answer therefore cancels, and can still inspect what was asked.
class ScriptedFileDialogs : public IQPFileDialogs {
public:
    std::optional<std::u16string> AskSavePath(const SaveRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::u16string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Unlike the save answers, this list is not used up: the same paths come back on each call.
    std::vector<std::u16string> AskOpenPaths(const std::u16string&) override { return open; }

    std::deque<std::optional<std::u16string>> answers;
    std::vector<SaveRequest> requests;
    std::vector<std::u16string> open;
};

class RecordingFrameHost : public IQPDocumentFrameHost {
public:
    bool HasGanttFrame() override { return gantt_frame; }
    void ShowGantt(IQPProject* project) override { shown.push_back(project); }
    void ShowProjectList() override { ++project_lists; }
    void CloseGanttFrame() override { ++closed; }
    void SetStatusText(const std::u16string& text) override { status = text; }

    // True by default, so a document that starts in the project list finds a Gantt frame to close.
    bool gantt_frame = true;
    std::vector<IQPProject*> shown;
    int project_lists = 0;
    int closed = 0;
    std::u16string status;
};

// Writes past `bytes` fail, as on a full disk, while it lives.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so tests keep the object in a narrow block around the
    // one call that has to fail and do their checks after it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Going over the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns an error the document can handle.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // The copy keeps the hard limit as it was and lowers just the soft one, which a process
        // may raise again without privileges; the destructor depends on that.
        rlimit small = previous_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so the signal stays ignored for as long as the small limit is
        // in force.
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit previous_{};
    void (*handler_)(int) = nullptr;
};

IQPProjectManager* Projects(CHalvermooreProjectDoc& doc) {
    return GetProjectManager(doc.GetProjectDocument()->GetObjectManager());
}

// Lists the workspace in reading order: each project's name in brackets, then its tasks with
// parents before children. The root task is not listed. The populated document gives "[Plan]",
// "Design", "Sketch", "Build". Tests compare two such lists to see that names and order survived a
// round trip.
std::vector<std::u16string> TaskNames(CHalvermooreProjectDoc& doc) {
    std::vector<std::u16string> names;
    // A std::function, because the lambda calls itself through the variable; the capture by
    // reference makes that work, as the variable is not yet initialised when the lambda is
    // created.
    std::function<void(IQPTask*)> walk = [&](IQPTask* task) {
        for (int32_t i = 0; i < task->GetChildCount(); ++i) {
            names.push_back(task->GetChildTask(i)->GetName());
            walk(task->GetChildTask(i));
        }
    };
    for (auto it = Projects(doc)->CreateIterator(); !it.IsDone(); it.Next()) {
        names.push_back(u"[" + it.GetCurrent()->GetName() + u"]");
        walk(it.GetCurrent()->GetRootTask());
    }
    return names;
}

class ProjectDocTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        auto recording = std::make_unique<RecordingMessageBox>();
        // Ownership moves to the message box service on the next line, so this plain pointer is
        // good until TearDown replaces the service.
        box = recording.get();
        hmp::platform::SetMessageBoxService(std::move(recording));
        application = std::make_unique<CQPApplicationData>();
        SetApplicationData(application.get());
    }
    void TearDown() override {
        // Documents go first because they hold pointers to the fixture's dialogs, host and recent
        // list and may still use the application data. The global pointer is then cleared before
        // the object behind it is destroyed.
        docs.clear();
        SetApplicationData(nullptr);
        application.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        SettingsTest::TearDown();
    }

    // The returned reference stays valid when further documents are made: the vector may move its
    // unique_ptrs, but not the documents they own. The documents live until TearDown.
    CHalvermooreProjectDoc& Make() {
        docs.push_back(std::make_unique<CHalvermooreProjectDoc>());
        CHalvermooreProjectDoc& doc = *docs.back();
        doc.SetFileDialogs(&dialogs);
        doc.SetFrameHost(&host);
        doc.SetRecentFiles(&recent);
        return doc;
    }

    // A new document whose project has the tasks "Design" > "Sketch", "Build".
    CHalvermooreProjectDoc& MakePopulated() {
        CHalvermooreProjectDoc& doc = Make();
        EXPECT_TRUE(doc.OnNewDocument());
        // OnNewDocument has just created exactly one project, so the iterator's first element is
        // that project.
        IQPProject* project = Projects(doc)->CreateIterator().GetCurrent();
        project->SetName(u"Plan");
        IQPTask* root = project->GetRootTask();
        IQPTask* design = root->AddChildTask(0);
        design->SetName(u"Design");
        design->AddChildTask(0)->SetName(u"Sketch");
        root->AddChildTask(1)->SetName(u"Build");
        // The flag is set by hand because the edits above go straight to the model; the tests
        // don't depend on such edits marking the document.
        doc.SetModified(true);
        return doc;
    }

    // A native file at `name` holding the populated document.
    std::u16string WriteNative(const std::string& name) {
        // The document that writes the file stays open beside those the test makes later.
        CHalvermooreProjectDoc& doc = MakePopulated();
        EXPECT_TRUE(doc.SaveToPath(folder.Wide(name)));
        return folder.Wide(name);
    }

    hmp::test::TempFolder folder;
    RecordingMessageBox* box = nullptr;
    std::unique_ptr<CQPApplicationData> application;
    ScriptedFileDialogs dialogs;
    RecordingFrameHost host;
    CQPRecentFileList recent;
    std::vector<std::unique_ptr<CHalvermooreProjectDoc>> docs;
};

// Letter case does not matter, and the last dot decides: "a.b.xml" is XML. A dot in a folder name
// does not count, so "/w/v1.hmp/plan" has no form. Both hmp and qpr give the native form; an
// unknown or absent extension gives no value.
TEST(DocumentForms, TheExtensionAfterTheLastDotOfTheFileNameChoosesTheReader) {
    struct Case {
        const char16_t* path;
        std::optional<EQPDocumentForm> form;
    };
    const Case cases[] = {
        {u"/w/plan.txt", EQPDocumentForm::kOutline},
        {u"/w/PLAN.TXT", EQPDocumentForm::kOutline},
        {u"/w/notes.rtf", EQPDocumentForm::kRtf},
        {u"/w/a.b.xml", EQPDocumentForm::kMSProjectXml},
        {u"/w/map.hmmm", EQPDocumentForm::kMindMap},
        {u"/w/plan.hmp", EQPDocumentForm::kNative},
        {u"/w/Plan.QPR", EQPDocumentForm::kNative},
        {u"/w/plan.doc", std::nullopt},
        {u"/w/v1.hmp/plan", std::nullopt},
        {u"plan", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hmp::platform::ToUtf8(c.path));
        EXPECT_EQ(FormOfPath(c.path), c.form);
    }
}

TEST_F(ProjectDocTest, ANewDocumentHasOneProjectNothingToUndoAndShowsItsGanttChart) {
    CHalvermooreProjectDoc& doc = Make();
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Projects(doc)->GetProjectCount(), 1);
    EXPECT_FALSE(doc.GetProjectDocument()->CanUndo());
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(host.shown.size(), 1u);
    // Compares pointers: the frame must be given the document's own project object.
    EXPECT_EQ(host.shown[0], Projects(doc)->CreateIterator().GetCurrent());

    // Starting in the project list closes the Gantt frame.
    application->SetStartView(CQPApplicationData::kStartViewProjects);
    CHalvermooreProjectDoc& listed = Make();
    ASSERT_TRUE(listed.OnNewDocument());
    EXPECT_EQ(host.project_lists, 1);
    // The host reports an open Gantt frame, so the change to the project list has to close it. The
    // count of shown charts stays at 1, from the first document.
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(ProjectDocTest, AQprFileReadsLikeHmpOpensImportedAndModifiedAndSaveAsksForANewName) {
    const std::u16string native = WriteNative("plan.hmp");
    // The bytes are identical, so any difference between the two documents below comes from the
    // extension alone.
    std::filesystem::copy_file(folder.Path("plan.hmp"), folder.Path("Plan.QPR"));

    CHalvermooreProjectDoc& hmp = Make();
    ASSERT_TRUE(hmp.OnOpenDocument(native.c_str()));
    EXPECT_FALSE(hmp.IsImported());
    EXPECT_FALSE(hmp.IsModified());

    CHalvermooreProjectDoc& qpr = Make();
    ASSERT_TRUE(qpr.OnOpenDocument(folder.Wide("Plan.QPR").c_str()));
    EXPECT_EQ(TaskNames(qpr), TaskNames(hmp));
    EXPECT_TRUE(qpr.IsImported());
    EXPECT_TRUE(qpr.IsModified());
    // The document counts as modified although there is no step to undo: the flag comes from the
    // import, not from an edit.
    EXPECT_FALSE(qpr.GetProjectDocument()->CanUndo());
    // The document's title keeps the extension while the inner project document's title drops it.
    // The shorter one is also the name Save proposes below.
    EXPECT_EQ(qpr.GetTitle(), u"Plan.QPR");
    EXPECT_EQ(qpr.GetProjectDocument()->GetTitle(), u"Plan");

    const std::string before = ReadAll(folder.Path("Plan.QPR"));
    qpr.OnFileSave();  // the dialog is cancelled
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].proposed_name, u"Plan");
    EXPECT_EQ(dialogs.requests[0].default_extension, u"hmp");
    EXPECT_EQ(ReadAll(folder.Path("Plan.QPR")), before);
    EXPECT_TRUE(qpr.IsModified());
}

TEST_F(ProjectDocTest, SaveAsWithoutAnExtensionWritesHmpAndAsksAboutThatFile) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    // The dialog returns a bare "plan", and the document adds the extension before it writes.
    dialogs.answers = {folder.Wide("plan")};
    doc.OnFileSaveAs();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("plan.hmp")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("plan")));
    EXPECT_EQ(doc.GetPathName(), folder.Wide("plan.hmp"));
    EXPECT_FALSE(doc.IsModified());
    // No question was asked, because plan.hmp did not exist yet.
    EXPECT_TRUE(box->Calls().empty());
    ASSERT_FALSE(recent.GetFiles().empty());
    EXPECT_EQ(recent.GetFiles()[0], folder.Wide("plan.hmp"));

    // plan.hmp now exists: the question names it, and No keeps it as it is.
    doc.SetModified(true);
    // Recognisable content takes the place of the saved project, so any write to the file would
    // show.
    WriteAll(folder.Path("plan.hmp"), "keep");
    box->Script({kMessageBoxNo});
    // The chosen name "plan" still does not exist. The overwrite check has to look at the name
    // after the extension is added, or plan.hmp would be lost without a question.
    dialogs.answers = {folder.Wide("plan")};
    doc.OnFileSaveAs();
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_NE(box->Calls()[0].text.find(u"\"plan.hmp\""), std::u16string::npos);
    EXPECT_EQ(ReadAll(folder.Path("plan.hmp")), "keep");
}

TEST_F(ProjectDocTest, SaveAsTxtExportsAndTheNextSaveWritesNativeToTheOldPath) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    ASSERT_TRUE(doc.SaveToPath(folder.Wide("plan.hmp")));
    IQPProject* project = Projects(doc)->CreateIterator().GetCurrent();
    // Added after the native save, so this task tells the new state from the one in plan.hmp: it
    // must show up in the export, and in plan.hmp only after the next save.
    project->GetRootTask()->AddChildTask(2)->SetName(u"Test");
    doc.SetModified(true);

    dialogs.answers = {folder.Wide("report.txt")};
    doc.OnFileSaveAs();
    const std::string outline = ReadAll(folder.Path("report.txt"));
    EXPECT_NE(outline.find("Test"), std::string::npos);
    // A text export is not a save: the document stays tied to plan.hmp and stays modified, so the
    // new task is not taken for stored.
    EXPECT_EQ(doc.GetPathName(), folder.Wide("plan.hmp"));
    EXPECT_TRUE(doc.IsModified());

    // No dialog answer is left in the queue, so this save can succeed only by going to the known
    // path without asking.
    doc.OnFileSave();
    EXPECT_FALSE(doc.IsModified());
    CHalvermooreProjectDoc& reopened = Make();
    ASSERT_TRUE(reopened.OnOpenDocument(folder.Wide("plan.hmp").c_str()));
    EXPECT_EQ(TaskNames(reopened), TaskNames(doc));
}

TEST_F(ProjectDocTest, AFailedSaveKeepsTheOldFileThePathAndTheFlagAndSaysSo) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    ASSERT_TRUE(doc.SaveToPath(folder.Wide("plan.hmp")));
    const std::string old = ReadAll(folder.Path("plan.hmp"));
    // Changes the model so that the failing save has something different to write; otherwise an
    // unchanged file would prove nothing.
    Projects(doc)->AddProject();
    doc.SetModified(true);
    {
        // With 64 bytes allowed, a write can start and then break off, which is harder on the old
        // file than one that fails to open.
        FileSizeLimit limit(64);
        EXPECT_FALSE(doc.SaveToPath(folder.Wide("plan.hmp")));
    }
    EXPECT_EQ(ReadAll(folder.Path("plan.hmp")), old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), folder.Wide("plan.hmp"));
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_EQ(box->Calls()[0].text, u"Could not save document");
    // The mask keeps bits 8 to 11 of the flags, so the other bits are free to change without
    // failing this check.
    EXPECT_EQ(box->Calls()[0].flags & 0xF00u, 0x400u);
    // Nothing but the old file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()),
                            std::filesystem::directory_iterator()),
              1);

    // Save As to a folder that does not exist keeps the document's own path.
    EXPECT_FALSE(doc.SaveToPath(folder.Wide("missing/plan.hmp")));
    EXPECT_EQ(doc.GetPathName(), folder.Wide("plan.hmp"));
    EXPECT_TRUE(doc.IsModified());
}

// Without rename, auto-save writes to the document's own file and clears the flag. With rename it
// writes a copy with "C_" before the name, and the document stays modified because its own file is
// still old. Text and XML documents are skipped both ways.
TEST_F(ProjectDocTest, AutoSaveWritesOnlyNativeDocumentsAndACopyLeavesTheDocumentAlone) {
    struct Case {
        const char* name;
        bool rename;
        const char* written;  // empty: nothing written
        bool modified_after;
    };
    const Case cases[] = {
        {"plan.hmp", false, "plan.hmp", false},
        {"plan.hmp", true, "C_plan.hmp", true},
        {"PLAN.TXT", false, "", true},
        {"PLAN.TXT", true, "", true},
        {"plan.xml", true, "", true},
        // An imported document is never written over the file it came from.
        {"Plan.qpr", false, "", true},
        {"Plan.qpr", true, "C_Plan.qpr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.rename ? " rename" : ""));
        // A fresh folder for each case lets the listing below be compared exactly, with no files
        // left from earlier rows.
        hmp::test::TempFolder here;
        CHalvermooreProjectDoc& source = MakePopulated();
        // The comparison is exact and follows the spellings in the table. Names that are neither
        // ".TXT" nor ".xml", Plan.qpr among them, are written in native form.
        const std::string ext = std::filesystem::path(c.name).extension().string();
        if (ext == ".TXT") {
            ASSERT_TRUE(source.GetProjectDocument()->ExportOutline(here.Wide(c.name).c_str()));
        } else if (ext == ".xml") {
            ASSERT_TRUE(source.GetProjectDocument()->ExportMSProjectXml(here.Wide(c.name).c_str()));
        } else {
            ASSERT_TRUE(source.SaveToPath(here.Wide(c.name)));
        }
        const std::string original = ReadAll(here.Path(c.name));
        CHalvermooreProjectDoc& doc = Make();
        ASSERT_TRUE(doc.OnOpenDocument(here.Wide(c.name).c_str()));
        // The source file holds one project, so a count of 2 on reopening shows that auto-save
        // wrote the current state and not the one first read.
        Projects(doc)->AddProject();
        doc.SetModified(true);
        // Taken after the open, which may itself change the list, so a later difference can come
        // only from auto-save.
        const std::vector<std::u16string> recent_before = recent.GetFiles();

        doc.AutoSave(c.rename);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(here.Root())) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected = {c.name};
        // The folder should hold the opened file plus a copy if one was written under another
        // name. Row one expects just "plan.hmp", row two "C_plan.hmp" and "plan.hmp", and a row
        // with an empty name just its own file. Both lists are sorted because directory order is
        // unspecified.
        if (std::string(c.written) != c.name && *c.written != 0) {
            expected.push_back(c.written);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
        // The file must keep its bytes exactly when auto-save was not meant to write it. In row
        // one the written name equals the file's own, so the right side is false and the content
        // has to differ.
        EXPECT_EQ(ReadAll(here.Path(c.name)) == original, std::string(c.written) != c.name);
        EXPECT_EQ(doc.GetPathName(), here.Wide(c.name));
        EXPECT_EQ(doc.IsModified(), c.modified_after);
        // A copy is a backup, not a document the user opened, so it must not push entries out of
        // the recent list.
        if (c.rename) {
            EXPECT_EQ(recent.GetFiles(), recent_before);
        }
        if (*c.written != 0) {
            CHalvermooreProjectDoc& copy = Make();
            const std::filesystem::path written = here.Path(c.written);
            ASSERT_TRUE(copy.OnOpenDocument(hmp::platform::FromUtf8(written.string()).c_str()));
            EXPECT_EQ(Projects(copy)->GetProjectCount(), 2);
        }
    }
}

TEST_F(ProjectDocTest, AFailedAutoSaveLeavesTheDocumentModifiedAndSaysSoInTheStatusBar) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    ASSERT_TRUE(doc.SaveToPath(folder.Wide("plan.hmp")));
    const std::string old = ReadAll(folder.Path("plan.hmp"));
    Projects(doc)->AddProject();
    doc.SetModified(true);
    for (bool rename : {false, true}) {
        SCOPED_TRACE(rename);
        // Cleared so that the second round cannot pass on the message left by the first.
        host.status.clear();
        {
            FileSizeLimit limit(64);
            doc.AutoSave(rename);
        }
        EXPECT_TRUE(doc.IsModified());
        EXPECT_NE(host.status.find(u"Auto-save"), std::u16string::npos);
        EXPECT_EQ(ReadAll(folder.Path("plan.hmp")), old);
        // A copy that broke off must be removed, or a later reader could take the fragment for a
        // usable backup.
        EXPECT_FALSE(std::filesystem::exists(folder.Path("C_plan.hmp")));
    }
    // Auto-save runs without the user asking for it, so its failure goes to the status bar and
    // opens no message box.
    EXPECT_TRUE(box->Calls().empty());
}

// The result says whether the document may close. "Yes" is not enough for that: a cancelled
// dialog, a failed write and an export to text each leave work that no native file holds.
TEST_F(ProjectDocTest, SaveModifiedClosesOnlyWhenNotAskedToSaveOrTheNativeSaveHappened) {
    enum class Setup { kUnmodified, kSaved, kUntitled, kExportedOnly, kFailing };
    struct Case {
        const char* name;
        Setup setup;
        int32_t answer;
        std::optional<std::u16string> dialog;  // the Save As dialog's answer
        bool closes;
        bool asked;
    };
    // An untitled document has no path, so "Yes" leads to the Save As dialog. There "out.txt" is
    // an export and keeps the document open, while "new.hmp" is a native save and lets it close.
    const Case cases[] = {
        {"unmodified", Setup::kUnmodified, kMessageBoxYes, std::nullopt, true, false},
        {"No", Setup::kSaved, kMessageBoxNo, std::nullopt, true, true},
        {"Cancel", Setup::kSaved, kMessageBoxOther, std::nullopt, false, true},
        {"Yes, saved", Setup::kSaved, kMessageBoxYes, std::nullopt, true, true},
        {"Yes, Save As cancelled", Setup::kUntitled, kMessageBoxYes, std::nullopt, false, true},
        {"Yes, exported", Setup::kUntitled, kMessageBoxYes, u"out.txt", false, true},
        {"Yes, Save As done", Setup::kUntitled, kMessageBoxYes, u"new.hmp", true, true},
        {"Yes, failed", Setup::kFailing, kMessageBoxYes, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hmp::test::TempFolder here;
        CHalvermooreProjectDoc& doc = MakePopulated();
        if (c.setup != Setup::kUntitled) {
            // An earlier native save succeeded: its result must not let a later failure close.
            ASSERT_TRUE(doc.SaveToPath(here.Wide("plan.hmp")));
            if (c.setup != Setup::kUnmodified) {
                doc.SetModified(true);
            }
        }
        box->Script({c.answer});
        // Recorded calls add up over the cases, so this count marks where the current case begins.
        const size_t calls = box->Calls().size();
        // Drops an answer that an earlier case may have left, which would otherwise reach this
        // one's dialog.
        dialogs.answers.clear();
        if (c.dialog) {
            dialogs.answers.push_back(here.Wide(hmp::platform::ToUtf8(*c.dialog)));
        }
        // Read before the call, because a completed Save As can change the title the question was
        // asked with.
        const std::u16string title = doc.GetTitle();
        bool closes = false;
        if (c.setup == Setup::kFailing) {
            FileSizeLimit limit(64);
            closes = doc.SaveModified();
        } else {
            closes = doc.SaveModified();
        }
        EXPECT_EQ(closes, c.closes);
        ASSERT_GE(box->Calls().size(), calls);
        // Tests for more calls, not for exactly one more, since a failed save adds its own message
        // after the question. The question is the first new entry.
        EXPECT_EQ(box->Calls().size() > calls, c.asked);
        if (c.asked) {
            EXPECT_EQ(box->Calls()[calls].text, u"Save changes to " + title + u"?");
        }
    }
}

// The files fail at different points: a native file cut in half, text that is not XML, well-formed
// XML without a project, an extension no reader handles, a mind map with nothing usable in it, and
// a file that does not exist.
TEST_F(ProjectDocTest, AFailedOpenNamesTheFileAndLeavesTheOpenDocumentsAlone) {
    CHalvermooreProjectDoc& open = MakePopulated();
    ASSERT_TRUE(open.SaveToPath(folder.Wide("plan.hmp")));
    const std::vector<std::u16string> names = TaskNames(open);

    std::string damaged = ReadAll(folder.Path("plan.hmp"));
    damaged.resize(damaged.size() / 2);
    WriteAll(folder.Path("cut.hmp"), damaged);
    WriteAll(folder.Path("notxml.xml"), "this is not XML at all");
    WriteAll(folder.Path("empty.xml"), "<?xml version=\"1.0\"?><Nothing/>");
    WriteAll(folder.Path("plan.doc"), "whatever");
    WriteAll(folder.Path("map.hmmm"), "HMMM but nothing after it");
    const char* const files[] = {"cut.hmp",  "notxml.xml", "empty.xml",
                                 "plan.doc", "map.hmmm",   "absent.hmp"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const size_t calls = box->Calls().size();
        CHalvermooreProjectDoc& doc = Make();
        EXPECT_FALSE(doc.OnOpenDocument(folder.Wide(name).c_str()));
        // Exactly one new message per failure, so a reader and the document must not both report
        // the same error.
        ASSERT_EQ(box->Calls().size(), calls + 1);
        EXPECT_NE(box->Calls().back().text.find(u"\"" + hmp::platform::FromUtf8(name) + u"\""),
                  std::u16string::npos);
    }
    // The failed opens ran beside a document that was already loaded; its tasks and path must be
    // as they were.
    EXPECT_EQ(TaskNames(open), names);
    EXPECT_EQ(open.GetPathName(), folder.Wide("plan.hmp"));
}

// The open succeeds although nothing is taken from the text: the workspace has zero projects. With
// no project to draw, the host is asked for the project list instead of a Gantt chart.
TEST_F(ProjectDocTest, AnRtfFileGivesAnEmptyModifiedWorkspace) {
    WriteAll(folder.Path("notes.rtf"), "{\\rtf1 hello}");
    CHalvermooreProjectDoc& doc = Make();
    ASSERT_TRUE(doc.OnOpenDocument(folder.Wide("notes.rtf").c_str()));
    EXPECT_EQ(Projects(doc)->GetProjectCount(), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.IsImported());
    EXPECT_EQ(host.project_lists, 1);
}

TEST_F(ProjectDocTest, AnOutlineSavedAsTxtReopensEqual) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    dialogs.answers = {folder.Wide("plan.txt")};
    doc.OnExportOutline();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The export command asks for a path through the same dialog as Save As, but with txt as the
    // default extension.
    EXPECT_EQ(dialogs.requests[0].default_extension, u"txt");

    CHalvermooreProjectDoc& reopened = Make();
    ASSERT_TRUE(reopened.OnOpenDocument(folder.Wide("plan.txt").c_str()));
    EXPECT_EQ(TaskNames(reopened), TaskNames(doc));
    EXPECT_TRUE(reopened.IsImported());
    EXPECT_EQ(reopened.GetLastForm(), EQPDocumentForm::kOutline);
    EXPECT_FALSE(reopened.GetProjectDocument()->CanUndo());

    // A declined export writes nothing.
    struct Decline : CQPDefaultExportChoices {
        // An empty choice means the user backed out of the export options after naming the file.
        std::optional<SQPOutlineExportChoice> ChooseOutlineExport() override {
            return std::nullopt;
        }
    } decline;
    doc.SetExportChoices(&decline);
    // SaveToPath returns false for a declined export just as for a failed one. The export command
    // below has to tell the two apart, since only a failure deserves a message.
    EXPECT_FALSE(doc.SaveToPath(folder.Wide("declined.txt"), EQPDocumentForm::kOutline));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("declined.txt")));
    // Declining through the export command is no error to report.
    const size_t messages = box->Calls().size();
    dialogs.answers = {folder.Wide("declined-too.txt")};
    doc.OnExportOutline();
    EXPECT_FALSE(std::filesystem::exists(folder.Path("declined-too.txt")));
    EXPECT_EQ(box->Calls().size(), messages);
    // A file that cannot be written still is.
    doc.SetExportChoices(nullptr);
    // The target folder does not exist, so this is a real write error and must add exactly one
    // message.
    dialogs.answers = {folder.Wide("no-such-folder/plan.txt")};
    doc.OnExportOutline();
    EXPECT_EQ(box->Calls().size(), messages + 1);
}

#ifndef HMP_EXAMPLES_DATA
// Used when the build does not define the folder itself. The literals are joined by the compiler,
// so HMP_TEST_DATA_DIR has to be a string literal.
#define HMP_EXAMPLES_DATA HMP_TEST_DATA_DIR "/../../examples/data"
#endif

TEST_F(ProjectDocTest, TheExampleXmlOpensExportsAndReopensWithTheSameModel) {
    const std::filesystem::path example =
        std::filesystem::path(HMP_EXAMPLES_DATA) / "warehouse-fit-out.xml";
    ASSERT_TRUE(std::filesystem::exists(example)) << example;
    // Works on a copy because reading XML can write a log beside the source file, and the examples
    // folder should stay unchanged.
    std::filesystem::copy_file(example, folder.Path("fit.xml"));

    // Counts by walking the iterators and returns links first, resources second. The task names
    // alone would not show that either of these was lost.
    const auto counts = [](CHalvermooreProjectDoc& doc) {
        CZRObjectManagerT<ql_ClassID>* objects = doc.GetProjectDocument()->GetObjectManager();
        int32_t links = 0;
        for (auto it = GetLinkManager(objects)->CreateIterator(); !it.IsDone(); it.Next()) {
            ++links;
        }
        int32_t resources = 0;
        for (auto it = GetResourceManager(objects)->CreateIterator(); !it.IsDone(); it.Next()) {
            ++resources;
        }
        return std::make_pair(links, resources);
    };
    CHalvermooreProjectDoc& doc = Make();
    ASSERT_TRUE(doc.OnOpenDocument(folder.Wide("fit.xml").c_str()));
    EXPECT_EQ(doc.GetLastForm(), EQPDocumentForm::kMSProjectXml);
    EXPECT_TRUE(doc.IsModified());
    const std::vector<std::u16string> names = TaskNames(doc);
    // These lower limits keep the comparison at the end from passing on two equally empty models.
    EXPECT_GT(names.size(), 5u);
    EXPECT_GT(counts(doc).first, 0);
    EXPECT_GT(counts(doc).second, 0);

    dialogs.answers = {folder.Wide("again.xml")};
    doc.OnExportMSProjectXml();
    CHalvermooreProjectDoc& again = Make();
    ASSERT_TRUE(again.OnOpenDocument(folder.Wide("again.xml").c_str()));
    EXPECT_EQ(TaskNames(again), names);
    EXPECT_EQ(counts(again), counts(doc));
}

TEST_F(ProjectDocTest, AnXmlFileReadWithErrorsOpensWhatItReadAndNamesItsLog) {
    // The text stops inside the second task and closes none of its outer elements. The first task
    // is complete, so there is something worth keeping.
    WriteAll(folder.Path("cut.xml"),
             "<?xml version=\"1.0\"?><Project><Tasks><Task><UID>1</UID><Name>Kept</Name>"
             "</Task><Task><UID>2</UID>");
    CHalvermooreProjectDoc& doc = Make();
    ASSERT_TRUE(doc.OnOpenDocument(folder.Wide("cut.xml").c_str()));
    EXPECT_EQ(Projects(doc)->GetProjectCount(), 1);
    // The open returns true and still shows one message, so the user learns that the result may be
    // partial. The log takes the XML file's name with another extension: cut.xml gives cut.xlog.
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_NE(box->Calls()[0].text.find(u"\"cut.xlog\""), std::u16string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("cut.xlog")));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ProjectDocTest, AnXmlImportIntoTheWorkspaceThatGivesNoProjectChangesNothing) {
    CHalvermooreProjectDoc& doc = MakePopulated();
    const std::vector<std::u16string> names = TaskNames(doc);
    // The resource is readable but no task or complete project follows, so the import gets part of
    // the way before it fails.
    WriteAll(folder.Path("bad.xml"), "<Project><Resources><Resource><Name>R</Name>");
    dialogs.open = {folder.Wide("bad.xml")};
    doc.OnImportMSProjectXmlToWorkspace();
    EXPECT_EQ(TaskNames(doc), names);
    // Checked apart from the task names, which do not include resources: one left behind by the
    // failed import would otherwise go unnoticed.
    int32_t resources = 0;
    for (auto it =
             GetResourceManager(doc.GetProjectDocument()->GetObjectManager())->CreateIterator();
         !it.IsDone(); it.Next()) {
        ++resources;
    }
    EXPECT_EQ(resources, 0);
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_NE(box->Calls()[0].text.find(u"\"bad.xlog\""), std::u16string::npos);
    // An undo step left here would offer to take back an import that changed nothing.
    EXPECT_FALSE(doc.GetProjectDocument()->CanUndo());
}

TEST_F(ProjectDocTest, TheRecentFileListKeepsFourNewestFirstInTheSettings) {
    for (const char16_t* path :
         {u"/a.hmp", u"/b.hmp", u"/c.hmp", u"/d.hmp", u"/b.hmp", u"/e.hmp"}) {
        recent.Add(path);
    }
    // After four additions the list is d, c, b, a. Adding b again moves it to the front without a
    // second entry, giving b, d, c, a; e then pushes out the oldest, a, which leaves e, b, d, c.
    const std::vector<std::u16string> expected = {u"/e.hmp", u"/b.hmp", u"/d.hmp", u"/c.hmp"};
    EXPECT_EQ(recent.GetFiles(), expected);
    recent.Save();
    hmp::platform::Registry::ReloadCurrentUser();
    // A separate object, so the entries have to come from the settings and not from the memory of
    // the list that saved them.
    CQPRecentFileList loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetFiles(), expected);
}

TEST_F(ProjectDocTest, AutoSaveDocumentsSavesAllOrTheActiveOneByThePreference) {
    CHalvermooreProjectDoc& first = MakePopulated();
    CHalvermooreProjectDoc& second = MakePopulated();
    ASSERT_TRUE(first.SaveToPath(folder.Wide("first.hmp")));
    ASSERT_TRUE(second.SaveToPath(folder.Wide("second.hmp")));
    CQPDocumentList list;
    list.Add(&first);
    list.Add(&second);
    list.SetActive(&second);
    // Copies show which documents were saved, because a "C_" file appears for each one. Both
    // documents are unmodified after SaveToPath, and a copy is still expected.
    application->SetAutosaveRename(1);

    application->SetAutosaveAllProjects(0);
    list.AutoSaveDocuments(application.get());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("C_first.hmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("C_second.hmp")));

    application->SetAutosaveAllProjects(1);
    // Removing the active document leaves no active one. First is then saved because the
    // preference covers the whole list, not because it took over as active.
    list.Remove(&second);
    EXPECT_EQ(list.GetActive(), nullptr);
    list.AutoSaveDocuments(application.get());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("C_first.hmp")));
}

}  // namespace
