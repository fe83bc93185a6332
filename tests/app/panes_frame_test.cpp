// The Format pane of the main window beside a Gantt frame of the example project: a colour
// chosen recolours the selected bar at once and the document's Undo brings it back. Writes
// format-pane-in-frame.png for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/application_data.h"
#include "app/document.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/application.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/gantt_frame_maker.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "dialogs/line_dlg_controller.h"
#include "dialogs/qt/color_button.h"
#include "dialogs/qt/dlg_line_format.h"
#include "dialogs/qt/pattern_combo.h"
#include "drawing/draw_kernel_event.h"
#include "framework/kernel/command_undo_manager.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/task_drawing.h"
#include "platform/message_box.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"

namespace {

const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";
constexpr int32_t kFormatPane = 1393;

int64_t FillOf(CQLDTaskDrawing* bar) {
    auto* color = dynamic_cast<IZRStyleAttribColor*>(
        bar->GetStyle(false)->FindAttrib(hmp::dialogs::kAttrFillForeground, false, false));
    return color ? static_cast<int64_t>(hmp::dialogs::ColorValueOf(color->GetColor())) : -1;
}

class PanesFrameTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
        hmp::platform::SetMessageBoxService(std::make_unique<hmp::platform::RecordingMessageBox>());
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        main = std::make_unique<CMainFrame>(data.get());
        RegisterGanttFrameMaker(main.get(), data.get());
        windows = std::make_unique<CQPDocumentWindows>(main.get(), data.get());
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        main->resize(1300, 760);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override {
        windows.reset();
        main.reset();
        SetApplicationData(nullptr);
        data.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }

    hmp::test::TempFolder folder;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> main;
    std::unique_ptr<CQPDocumentWindows> windows;
};

TEST_F(PanesFrameTest, AColourChosenRecoloursTheSelectedBarAndUndoBringsItBack) {
    ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
    QApplication::processEvents();
    std::vector<IQPChildFrame*> frames = main->GetChildFrames();
    ASSERT_EQ(frames.size(), 1u);
    auto* frame = dynamic_cast<CQPGanttFrame*>(frames[0]);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CQPGanttFrameViewData*>(frame->GetGanttView());
    ASSERT_NE(view, nullptr);
    CQPGanttController* controller = view->GetController();
    auto* document = dynamic_cast<CQPDocument*>(view->GetViewDocument());
    ASSERT_NE(document, nullptr);

    main->Pane(kFormatPane)->show();
    main->Pane(kFormatPane)->raise();
    QApplication::processEvents();
    auto* pane = dynamic_cast<CQPDlgLineFormat*>(main->Pane(kFormatPane)->widget());
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->FillForeground()->isEnabled()) << "nothing selected yet";

    CQLDTaskDrawing* bar = nullptr;
    CQLDTaskDrawing* other = nullptr;
    for (const auto& entry : controller->GetRecord()->tasks) {
        CQLDTaskDrawing* candidate = entry.second.bar;
        if (candidate != nullptr && candidate->GetKind() == CQLDTaskDrawing::kTask) {
            (bar == nullptr ? bar : other) = candidate;
            if (other != nullptr) {
                break;
            }
        }
    }
    ASSERT_NE(other, nullptr);
    CQLGanttDrawManager* chart = controller->GetDrawManager();
    chart->SelectDrawing(bar);
    chart->PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
    ASSERT_TRUE(pane->FillForeground()->isEnabled());
    const int64_t before = FillOf(bar);
    document->SetModified(false);
    auto* history = dynamic_cast<CZRCommandUndoManager*>(document->GetUndoManager());
    ASSERT_NE(history, nullptr);
    const int32_t steps = history->GetUndoCount();

    pane->FillForeground()->ChooseColor(QColor(220, 40, 40));
    EXPECT_EQ(history->GetUndoCount(), steps + 1);
    EXPECT_EQ(FillOf(bar), 0xFF2828DC);
    EXPECT_EQ(FillOf(other), before);
    EXPECT_TRUE(document->IsModified());
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(QStringLiteral("format-pane-in-frame.png")));
    EXPECT_EQ(history->GetUndoCount(), steps + 1);

    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    EXPECT_EQ(FillOf(bar), before);
    EXPECT_EQ(hmp::dialogs::ValueOfQColor(pane->FillForeground()->GetColor()) & 0xFFFFFF,
              before & 0xFFFFFF);
}

}  // namespace
