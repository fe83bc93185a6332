// The Gantt frames of the main window: opening the example project shows its Gantt chart in a
// frame of its own, over the view data the document keeps for the project. Writes
// gantt-frame-window.png for a person to look at.

#include "app/qt/gantt_frame_maker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/application_data.h"
#include "app/document.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/splitter_wnd.h"
#include "model/outline/project.h"
#include "platform/message_box.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"
#include "ui/qt/view_win.h"

namespace {

// Runs the real main window on documents that are opened or newly made and checks the Gantt frame
// that appears. SetUp builds the parts in the order they depend on each other: application data,
// main frame, the registered frame maker, then the document windows that open documents. A test
// acts through windows, lets Qt handle its pending events and then looks for the frame in main.
// TearDown takes the parts down in the reverse order.
const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

class GanttFrameMakerTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Installed first, so that a message box raised later in the set-up or in a test goes to
        // the recorder and does not wait for a person.
        hmp::platform::SetMessageBoxService(std::make_unique<hmp::platform::RecordingMessageBox>());
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        main = std::make_unique<CMainFrame>(data.get());
        // Has to come before a document is opened, since the frame is expected to be there right
        // after that.
        RegisterGanttFrameMaker(main.get(), data.get());
        windows = std::make_unique<CQPDocumentWindows>(main.get(), data.get());
        // The test opens a copy in the temporary folder, so the example itself stays as it is.
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        main->resize(1400, 800);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override {
        // Goes first because it was built on plain pointers to main and data, which must still be
        // alive while it closes down.
        windows.reset();
        main.reset();
        // Cleared before data is freed, so the global pointer is not left dangling.
        SetApplicationData(nullptr);
        data.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        SettingsTest::TearDown();
    }

    // Gives null for no frame, for several frames and for a single frame of another kind, so one
    // null check in a test covers all three.
    CQPGanttFrame* OnlyGanttFrame() {
        std::vector<IQPChildFrame*> frames = main->GetChildFrames();
        if (frames.size() != 1 || frames[0]->GetFrameKind() != EQPFrameKind::kGantt) {
            return nullptr;
        }
        return dynamic_cast<CQPGanttFrame*>(frames[0]);
    }

    hmp::test::TempFolder folder;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> main;
    std::unique_ptr<CQPDocumentWindows> windows;
};

TEST_F(GanttFrameMakerTest, AnOpenedProjectShowsItsGanttChart) {
    ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
    // Handles the events that opening has queued before the frame is looked up and measured.
    QApplication::processEvents();
    CQPGanttFrame* frame = OnlyGanttFrame();
    ASSERT_NE(frame, nullptr);
    CQPProject* project = frame->GetShownProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("warehouse-fit-out : Gantt Chart - ") +
                                        QString::fromStdU16String(project->GetName()));
    EXPECT_EQ(main->GetDocumentCommands()->GetLastGanttProject(), project);
    EXPECT_TRUE(frame->GridWindow()->HasView());
    EXPECT_TRUE(frame->ChartWindow()->HasView());
    EXPECT_EQ(frame->GridWindow()->width(), frame->Splitter()->AvailableExtent() / 2);
    main->grab().save(QStringLiteral("gantt-frame-window.png"));

    // Closing the document closes its frame and leaves nothing attached.
    QPointer<CQPGanttFrame> watched(frame);
    windows.reset();
    // Objects released with deleteLater are destroyed only when their DeferredDelete event is
    // delivered. No event loop runs here, so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(GanttFrameMakerTest, ANewDocumentGetsAGanttFrameToo) {
    windows->NewDocument();
    QApplication::processEvents();
    CQPGanttFrame* frame = OnlyGanttFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetShownProject(), nullptr);
}

}  // namespace
