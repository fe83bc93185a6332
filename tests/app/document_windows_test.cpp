// The open documents in the main window offscreen: opening a file titles the window and marks
// an imported one as changed, File > Save writes it through the save dialog, the recent files
// reopen from the File menu, File > Close and closing the window ask about changes, and each
// document's frames follow it (a test frame maker stands in for the chart frames). Writes
// document-window.png for a person to look at.

#include "app/qt/document_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <deque>
#include <filesystem>

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/qt/child_frame_window.h"
#include "app/qt/main_frame.h"
#include "model/outline/project.h"
#include "model/outline/project_manager_interface.h"
#include "platform/message_box.h"
#include "tests/app/command_test_fakes.h"
#include "tests/app/scripted_file_dialogs.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"

namespace {

using hmp::platform::kMessageBoxNo;
using hmp::platform::kMessageBoxOther;
using hmp::platform::RecordingMessageBox;

// Drives the open documents through a real main frame, with the message box and file dialogs
// replaced by scripted ones. The fixture builds the message box service, application data, frame
// and document windows in that order and takes them down in reverse. Tests act through menu
// actions or the document manager, let events run, then read back titles, files and frames.
// Answers have to be scripted before the action that asks for them. Chart frames appear only in
// tests that register the test frame maker before opening a document.
class GanttTestFrame : public CQPChildFrameWindow {
public:
    explicit GanttTestFrame(CQPProject* project) : project_(project) {
        // The subwindow takes ownership of the widget, so nothing here deletes it.
        setWidget(new QWidget);
        setWindowTitle(QString::fromStdU16String(project->GetName()));
        resize(400, 300);
    }
    EQPFrameKind GetFrameKind() const override { return EQPFrameKind::kGantt; }
    // Points into this frame, so it is valid only while the frame lives.
    IQPCommandView* GetCommandView() override { return &view; }
    CQPProject* GetShownProject() const override { return project_; }

    FakeView view;

private:
    // Borrowed: the frame never deletes it.
    CQPProject* project_;
};

// HMP_TEST_DATA_DIR must be a string literal, because it is joined to the literal after it at
// compile time.
const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

class DocumentWindowsTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        auto recording = std::make_unique<RecordingMessageBox>();
        // The raw pointer is taken before the move, which hands the object to the service. It
        // stays usable until TearDown clears the service.
        box = recording.get();
        hmp::platform::SetMessageBoxService(std::move(recording));
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        frame = std::make_unique<CMainFrame>(data.get());
        frame->setWindowTitle(QStringLiteral("Halvermoore Project 3"));
        // The windows object gets plain pointers to the frame, the data and the dialogs, so all
        // three have to outlive it.
        windows = std::make_unique<CQPDocumentWindows>(frame.get(), data.get(), &dialogs);
        // A copy: an import may write its log beside the file.
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        example = folder.Wide("warehouse-fit-out.xml");
    }
    // Users go before what they use: the windows before the frame, the frame before the data. The
    // global data pointer is cleared before the data is deleted, so it never dangles, and the
    // message box service stays until last in case something asks while closing.
    void TearDown() override {
        windows.reset();
        frame.reset();
        SetApplicationData(nullptr);
        data.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        SettingsTest::TearDown();
    }
    void AddGanttMaker() {
        frame->RegisterFrameMaker(EQPFrameKind::kGantt,
                                  [](CQPProject* project) { return new GanttTestFrame(project); });
    }
    void Run(int32_t id) {
        // Brings the enabled states up to date first; without it the check below could read the
        // state from before the last change.
        frame->RefreshCommands();
        QAction* action = frame->Action(id);
        // A failed ASSERT returns from this helper only, so the calling test carries on after it.
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QApplication::processEvents();
    }
    // Lets the title follow the modified flag.
    void Settle() { QTest::qWait(400); }
    // The File menu's entries that open a recent file.
    std::vector<QAction*> RecentEntries() {
        std::vector<QAction*> entries;
        for (QAction* top : frame->menuBar()->actions()) {
            if (top->menu() == nullptr || top->text() != QStringLiteral("&File")) {
                continue;
            }
            for (QAction* action : top->menu()->actions()) {
                // A recent file is recognised by a leading mnemonic and a slash from its path; an
                // entry such as "&Save" has no slash and is passed over. Menu order is kept, so
                // the first element is the topmost entry.
                if (action->isVisible() && action->text().startsWith(QLatin1Char('&')) &&
                    action->text().contains(QLatin1Char('/'))) {
                    entries.push_back(action);
                }
            }
        }
        return entries;
    }

    hmp::test::TempFolder folder;
    std::u16string example;
    RecordingMessageBox* box = nullptr;
    ScriptedDialogs dialogs;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CQPDocumentWindows> windows;
};

TEST_F(DocumentWindowsTest, AnOpenedXmlFileIsChangedUntilFileSaveWritesItNatively) {
    frame->show();
    ASSERT_TRUE(windows->OpenDocument(example));
    Settle();
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unresolved,
    // changed or not, so the flag is checked separately.
    EXPECT_EQ(frame->windowTitle(),
              QStringLiteral("Halvermoore Project 3 - warehouse-fit-out.xml[*]"));
    EXPECT_TRUE(frame->isWindowModified());
    ASSERT_NE(frame->AttachedDocument(), nullptr);
    EXPECT_EQ(frame->AttachedDocument(), windows->Manager().GetActive()->GetProjectDocument());
    frame->grab().save(QStringLiteral("document-window.png"));

    // Save on an imported document asks for a native name, proposing the file's stem.
    dialogs.answers = {folder.Wide("warehouse")};
    // The scripted answer has no extension, yet the file must end up as warehouse.hmp.
    Run(kCmdFileSave);
    EXPECT_EQ(dialogs.proposed, std::vector<std::u16string>{u"warehouse-fit-out"});
    EXPECT_TRUE(std::filesystem::exists(folder.Path("warehouse.hmp")));
    Settle();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Halvermoore Project 3 - warehouse.hmp[*]"));
    EXPECT_FALSE(frame->isWindowModified());
    // Newest first: the file saved, then the file opened.
    const std::vector<QAction*> recent = RecentEntries();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_TRUE(recent[0]->text().endsWith(QStringLiteral("/warehouse.hmp")));
    EXPECT_TRUE(recent[1]->text().endsWith(QStringLiteral("/warehouse-fit-out.xml")));

    // A change shows in the title; Save now writes to the same file without asking.
    CQPDocument* document = frame->AttachedDocument();
    GetProjectManager(document->GetObjectManager())->AddProject();
    // The flag is set by hand here; the added project is what makes the saved bytes differ.
    windows->Manager().GetActive()->SetModified(true);
    Settle();
    EXPECT_TRUE(frame->isWindowModified());
    const auto before = hmp::test::ReadAll(folder.Path("warehouse.hmp"));
    Run(kCmdFileSave);
    // Still one proposal, the one from the first save: the dialog was not opened again.
    EXPECT_EQ(dialogs.proposed.size(), 1u);
    EXPECT_NE(hmp::test::ReadAll(folder.Path("warehouse.hmp")), before);
    Settle();
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_TRUE(box->Calls().empty());
}

TEST_F(DocumentWindowsTest, FileCloseAndTheRecentFileEntryCloseAndReopenTheDocument) {
    ASSERT_TRUE(windows->OpenDocument(example));
    dialogs.answers = {folder.Wide("plan.hmp")};
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(std::filesystem::exists(folder.Path("plan.hmp")));

    Run(kCmdFileClose);
    EXPECT_TRUE(windows->Manager().GetDocuments().empty());
    EXPECT_EQ(frame->AttachedDocument(), nullptr);
    Settle();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Halvermoore Project 3"));
    // The states are read directly, not through Run, so they have to be refreshed here.
    frame->RefreshCommands();
    EXPECT_FALSE(frame->Action(kCmdFileClose)->isEnabled());
    EXPECT_FALSE(frame->Action(kCmdFileSave)->isEnabled());

    const std::vector<QAction*> recent = RecentEntries();
    ASSERT_EQ(recent.size(), 2u);
    // Index 0 is plan.hmp, saved after the XML file was opened. It is triggered directly because
    // Run needs a command id.
    recent[0]->trigger();
    QApplication::processEvents();
    ASSERT_EQ(windows->Manager().GetDocuments().size(), 1u);
    EXPECT_EQ(windows->Manager().GetActive()->GetPathName(), folder.Wide("plan.hmp"));
    // A native file opens unchanged, unlike the import, which starts out modified.
    EXPECT_FALSE(windows->Manager().GetActive()->IsModified());
    EXPECT_EQ(windows->Manager().GetActive()->GetProjectDocument()->GetTitle(), u"plan");
}

TEST_F(DocumentWindowsTest, ClosingTheWindowAsksAboutChangesAndCancelKeepsItOpen) {
    frame->show();
    ASSERT_TRUE(windows->OpenDocument(example));
    // kMessageBoxOther is the Cancel answer. No edit is needed to bring up the question, since an
    // imported document already counts as changed.
    box->Script({kMessageBoxOther});
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_EQ(box->Calls()[0].text, u"Save changes to warehouse-fit-out.xml?");
    EXPECT_EQ(windows->Manager().GetDocuments().size(), 1u);

    box->Script({kMessageBoxNo});
    // Answering No discards the changes, so the window closes and takes its document along.
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(windows->Manager().GetDocuments().empty());
}

TEST_F(DocumentWindowsTest, EachDocumentKeepsItsOwnFramesAndActivatingOneSwitchesDocuments) {
    AddGanttMaker();
    frame->show();
    ASSERT_TRUE(windows->OpenDocument(example));
    CHalvermooreProjectDoc* imported = windows->Manager().GetActive();
    windows->NewDocument();
    CHalvermooreProjectDoc* fresh = windows->Manager().GetActive();
    ASSERT_NE(imported, fresh);
    QApplication::processEvents();

    // Each document showed its first project's chart.
    const QList<QMdiSubWindow*> windows_made = frame->MdiArea()->subWindowList();
    // The list is in creation order by default, so index 0 is the imported document's frame and
    // index 1 the new one's.
    ASSERT_EQ(windows_made.size(), 2);
    // The area holds two subwindows, but the frame lists only those of the attached document.
    EXPECT_EQ(frame->GetChildFrames().size(), 1u);
    EXPECT_EQ(frame->AttachedDocument(), fresh->GetProjectDocument());

    // Activating the imported document's frame makes it the document the commands reach.
    frame->MdiArea()->setActiveSubWindow(windows_made[0]);
    QApplication::processEvents();
    EXPECT_EQ(windows->Manager().GetActive(), imported);
    EXPECT_EQ(frame->AttachedDocument(), imported->GetProjectDocument());
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    // The cast brings both sides to the same pointer type, so that the comparison is about the
    // same window.
    EXPECT_EQ(dynamic_cast<QMdiSubWindow*>(frame->GetChildFrames()[0]), windows_made[0]);

    // Closing the document closes its frames only.
    box->Script({kMessageBoxNo});
    ASSERT_TRUE(windows->Manager().CloseDocument(imported));
    QApplication::processEvents();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    // The closed frame must be gone from the area once events have run, and the other document's
    // frame must be the one left.
    EXPECT_EQ(frame->MdiArea()->subWindowList()[0], windows_made[1]);
    EXPECT_EQ(windows->Manager().GetActive(), fresh);
}

TEST_F(DocumentWindowsTest, TheSaveDialogAddsTheNativeExtensionToATypedName) {
    // The program's own dialogs, answered by typing into them.
    windows.reset();
    // The first instance is already destroyed at this point. Assigning without the reset would
    // build the second while the first was still tied to the same frame.
    windows = std::make_unique<CQPDocumentWindows>(frame.get(), data.get());
    frame->show();
    ASSERT_TRUE(windows->OpenDocument(example));
    QString proposed;
    // Queued before Run because the modal dialog blocks inside it. The timer fires in the dialog's
    // own event loop, and the locals captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // "fileNameEdit" is the object name Qt gives the name field in its own dialog; a native
        // system dialog has no such child widget.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        name->setText(QString::fromStdString(folder.Path("typed").string()));
        // Return accepts the dialog, which ends its event loop and lets Run go on.
        QTest::keyClick(name, Qt::Key_Return);
    });
    Run(kCmdFileSaveAs);
    EXPECT_EQ(proposed, QStringLiteral("warehouse-fit-out"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("typed.hmp")));
    EXPECT_EQ(windows->Manager().GetActive()->GetPathName(), folder.Wide("typed.hmp"));
    EXPECT_FALSE(windows->Manager().GetActive()->IsModified());
}

TEST_F(DocumentWindowsTest, ClosingTheLastFrameOfADocumentAsksAboutItsChangesAndClosesIt) {
    AddGanttMaker();
    frame->show();
    ASSERT_TRUE(windows->OpenDocument(example));  // imported: modified
    windows->NewDocument();
    CHalvermooreProjectDoc* fresh = windows->Manager().GetActive();
    QApplication::processEvents();
    // Creation order is asked for by name because activation changes the other orders: made[0] is
    // the imported document's frame, made[1] the new one's.
    const QList<QMdiSubWindow*> made = frame->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(made.size(), 2);

    // Cancel keeps the frame and the document.
    box->Script({kMessageBoxOther});
    // The new document is the active one, yet the question must name the document whose frame is
    // closing.
    EXPECT_FALSE(made[0]->close());
    QApplication::processEvents();
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_EQ(box->Calls()[0].text, u"Save changes to warehouse-fit-out.xml?");
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(windows->Manager().GetDocuments().size(), 2u);

    // No closes the frame, and with it the document.
    box->Script({kMessageBoxNo});
    EXPECT_TRUE(made[0]->close());
    // Gives the event loop time to finish closing the document after the frame's close() has
    // returned.
    QTest::qWait(50);
    EXPECT_EQ(windows->Manager().GetDocuments(), std::vector<CHalvermooreProjectDoc*>{fresh});
    EXPECT_EQ(windows->Manager().GetActive(), fresh);
    EXPECT_EQ(frame->AttachedDocument(), fresh->GetProjectDocument());

    // An unchanged document closes with its frame unasked.
    EXPECT_TRUE(made[1]->close());
    QTest::qWait(50);
    EXPECT_TRUE(windows->Manager().GetDocuments().empty());
    EXPECT_EQ(frame->AttachedDocument(), nullptr);
    // The calls add up over the test: one for Cancel and one for No. The unchanged document added
    // none.
    EXPECT_EQ(box->Calls().size(), 2u);
}

}  // namespace
