// Change Working Time in the program over a Gantt frame of the example project, offscreen:
// Monday made non-working in the calendar dialog moves the tasks scheduled on that calendar,
// their bars follow, and Undo brings dates and bars back. Writes working-time-before.png,
// working-time-after.png and working-time-undone.png for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/application_data.h"
#include "app/calendar_dialog_opener.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_commands.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/application.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/gantt_frame_maker.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "dialogs/qt/dlg_edit_calendar.h"
#include "gantt/gantt_controller.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "model/outline/tree_item_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"
#include "ui/qt/wnd_win.h"

namespace {

const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

class WorkingTimeFrameTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
        hmp::platform::SetMessageBoxService(std::make_unique<hmp::platform::RecordingMessageBox>());
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        // The calendar dialog as the program registers it.
        calendar_dialog = std::make_unique<CQPDlgEditCalendar>();
        auto calendar = std::make_unique<CQPDocumentEditCalendarDlgController>();
        calendar->SetDialog(calendar_dialog.get());
        data->GetDialogFactory().RegisterController(kDlgEditCalendar, std::move(calendar));
        main = std::make_unique<CMainFrame>(data.get());
        RegisterGanttFrameMaker(main.get(), data.get());
        windows = std::make_unique<CQPDocumentWindows>(main.get(), data.get());
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        main->resize(1300, 760);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
        QApplication::processEvents();
        std::vector<IQPChildFrame*> frames = main->GetChildFrames();
        ASSERT_EQ(frames.size(), 1u);
        auto* frame = dynamic_cast<CQPGanttFrame*>(frames[0]);
        ASSERT_NE(frame, nullptr);
        auto* view = dynamic_cast<CQPGanttFrameViewData*>(frame->GetGanttView());
        ASSERT_NE(view, nullptr);
        controller = view->GetController();
        document = dynamic_cast<CQPDocument*>(view->GetViewDocument());
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override {
        windows.reset();
        main.reset();
        SetApplicationData(nullptr);
        data.reset();
        calendar_dialog.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }

    IQPTask* TaskNamed(const std::u16string& name) {
        for (const auto& entry : controller->GetRecord()->tasks) {
            if (entry.first->GetObject() != nullptr &&
                entry.first->GetObject()->GetName() == name) {
                return entry.first->GetObject();
            }
        }
        return nullptr;
    }
    CQLDTaskDrawing* BarOf(IQPTask* task) {
        const QPGanttTaskEntry* entry = controller->FindTaskEntry(task);
        return entry != nullptr ? entry->bar : nullptr;
    }

    hmp::test::TempFolder folder;
    std::unique_ptr<CQPDlgEditCalendar> calendar_dialog;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> main;
    std::unique_ptr<CQPDocumentWindows> windows;
    CQPGanttController* controller = nullptr;
    CQPDocument* document = nullptr;
};

TEST_F(WorkingTimeFrameTest, MondayMadeNonworkingMovesTheBarAndUndoBringsItBack) {
    // Kick-off meeting: Monday 3 March 2025, 8:00 to 17:00, staffed by the site manager whose
    // calendar derives from the project calendar.
    const double monday = 45719.0;
    IQPTask* kickoff = TaskNamed(u"Kick-off meeting");
    ASSERT_NE(kickoff, nullptr);
    CQLDTaskDrawing* bar = BarOf(kickoff);
    ASSERT_NE(bar, nullptr);
    ASSERT_NEAR(kickoff->GetDesignStartDate(), monday + 8.0 / 24.0, 1e-6);
    CQPTimeScale* scale = controller->GetTimeScale();
    ASSERT_NE(scale, nullptr);
    const double x = bar->GetDrawingOrigin().x;
    const double day = scale->DateToViewX(monday + 1) - scale->DateToViewX(monday);
    ASSERT_GT(day, 0.0);
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-before.png")));
    const int32_t steps = document->GetStateUndoManager()->GetUndoCount();

    // Change Working Time: the Monday header, "Nonworking day", Apply, then OK.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CQPDlgEditCalendar*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        CZRCalendarCtrl& view = dialog->MonthView();
        const int32_t column = (1 - view.Model().firstDayOfWeek + 7) % 7;
        const CZRRect r = view.WeekdayRect(column);
        QTest::mouseClick(dialog->MonthHost()->viewport(), Qt::LeftButton, {},
                          QPoint(static_cast<int>(r.left + 4), static_cast<int>(r.top + 3)));
        QTest::mouseClick(dialog->KindButton(IQPCalendarDayControls::kNonworking), Qt::LeftButton);
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
        // Apply alone moves the task and its bar while the dialog is open.
        EXPECT_NEAR(kickoff->GetDesignStartDate(), monday + 1 + 8.0 / 24.0, 1e-6);
        EXPECT_NEAR(bar->GetDrawingOrigin().x, x + day, 0.5);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    main->SendCommand(kCmdChangeWorkingTime);
    ASSERT_TRUE(ran);
    QApplication::processEvents();

    EXPECT_NEAR(kickoff->GetDesignStartDate(), monday + 1 + 8.0 / 24.0, 1e-6);
    EXPECT_NEAR(kickoff->GetDesignFinishDate(), monday + 1 + 17.0 / 24.0, 1e-6);
    EXPECT_NEAR(bar->GetDrawingOrigin().x, x + day, 0.5);
    EXPECT_EQ(document->GetStateUndoManager()->GetUndoCount(), steps + 1)
        << "Apply, then OK with nothing new, is one undo step";
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-after.png")));

    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    EXPECT_NEAR(kickoff->GetDesignStartDate(), monday + 8.0 / 24.0, 1e-6);
    // The bar is drawn where it was, and its bounds (links, hit tests) agree.
    EXPECT_NEAR(bar->GetDrawingOrigin().x, x, 0.5);
    EXPECT_NEAR(bar->GetBounds().left, x, 0.5);
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-undone.png")));
    EXPECT_TRUE(GetCalendarManager(document->GetObjectManager())
                    ->GetDefaultCalendar()
                    ->IsWeekDayWorking(1));
}

}  // namespace
