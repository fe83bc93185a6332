// Change Working Time in the program over a Gantt frame of the example project, offscreen:
// Monday made non-working in the calendar dialog moves the tasks scheduled on that calendar,
// their bars follow, the chart shades the Mondays, and Undo and Redo bring dates, bars and
// shading back and forth. Writes working-time-before.png, working-time-after.png,
// working-time-undone.png and working-time-redone.png for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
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
#include "gantt/gantt_commands.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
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
    // Pixels of the non-working hatch in the chart window's column of the day, below the band,
    // as the screen shows them: only what the window was asked to paint again is fresh.
    int HatchPixels(double day) {
        QApplication::processEvents();
        CWZRViewWin* chart = dynamic_cast<CQPGanttFrame*>(main->GetChildFrames()[0])->ChartWindow();
        if (painted.window == nullptr) {
            painted.window = chart->viewport();
            painted.window->installEventFilter(&painted);
            screen = chart->Offscreen().copy();
        } else {
            QPainter onto(&screen);
            onto.setClipRegion(painted.region);
            onto.drawImage(0, 0, chart->Offscreen());
        }
        painted.region = QRegion();
        const QImage& image = screen;
        CQPTimeScale* scale = controller->GetTimeScale();
        CZRPoint left;
        CZRPoint right;
        controller->GetDrawManager()->DrawingToViewVisiblePoint(CZRPoint(scale->DateToX(day), 0.0),
                                                                left);
        controller->GetDrawManager()->DrawingToViewVisiblePoint(
            CZRPoint(scale->DateToX(day + 1.0), 0.0), right);
        int count = 0;
        for (int x = static_cast<int>(left.x) + 2; x < static_cast<int>(right.x) - 1; ++x) {
            for (int y = 40; y < image.height(); ++y) {
                if (x >= 0 && x < image.width() && image.pixel(x, y) == qRgb(220, 220, 220)) {
                    ++count;
                }
            }
        }
        return count;
    }

    // Collects the parts of the chart window that paint events renewed.
    struct PaintedRegion : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
        QWidget* window = nullptr;
        QRegion region;
    };

    hmp::test::TempFolder folder;
    PaintedRegion painted;
    QImage screen;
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
    // The weekend before is shaded, the Monday is not.
    const double sunday = monday - 1;
    const int weekendShade = HatchPixels(sunday);
    ASSERT_GT(weekendShade, 20);
    EXPECT_EQ(HatchPixels(monday), 0);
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
    // Mondays are shaded as the weekend is, this one and the next.
    EXPECT_GE(HatchPixels(monday), weekendShade * 8 / 10);
    EXPECT_GE(HatchPixels(monday + 7), weekendShade * 8 / 10);
    EXPECT_EQ(HatchPixels(monday + 1), 0);
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-after.png")));

    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    EXPECT_NEAR(kickoff->GetDesignStartDate(), monday + 8.0 / 24.0, 1e-6);
    // The bar is drawn where it was, and its bounds (links, hit tests) agree.
    EXPECT_NEAR(bar->GetDrawingOrigin().x, x, 0.5);
    EXPECT_NEAR(bar->GetBounds().left, x, 0.5);
    EXPECT_EQ(HatchPixels(monday), 0);
    EXPECT_EQ(HatchPixels(monday + 7), 0);
    EXPECT_GT(HatchPixels(sunday), 20);
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-undone.png")));
    EXPECT_TRUE(GetCalendarManager(document->GetObjectManager())
                    ->GetDefaultCalendar()
                    ->IsWeekDayWorking(1));

    ASSERT_TRUE(document->Redo());
    QApplication::processEvents();
    EXPECT_NEAR(kickoff->GetDesignStartDate(), monday + 1 + 8.0 / 24.0, 1e-6);
    EXPECT_GE(HatchPixels(monday), weekendShade * 8 / 10);
    EXPECT_GE(HatchPixels(monday + 7), weekendShade * 8 / 10);
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-time-redone.png")));
}

// A Sunday made a working day before the project starts moves no task, so no row repaints for
// it: the chart's whole shading is painted again all the same, and again on undo and redo.
TEST_F(WorkingTimeFrameTest, ASundayMadeWorkingBeforeTheStartLosesItsShadingAtOnce) {
    const double sunday = 45718.0;  // 2 March 2025, the day before the project starts
    IQPTask* kickoff = TaskNamed(u"Kick-off meeting");
    ASSERT_NE(kickoff, nullptr);
    const double start = kickoff->GetDesignStartDate();
    // Only the phases' rows are shown, with the chart's empty part below them.
    main->SendCommand(kGanttCmdHideAllSubtasks);
    const int shaded = HatchPixels(sunday);
    ASSERT_GT(shaded, 20);
    IQPCalendarMS* calendar =
        GetCalendarManager(document->GetObjectManager())->GetDefaultCalendar();
    document->GetKernel()->BeginTransaction();
    calendar->SetExceptedDay(sunday, true);
    calendar->SetExceptedDayWorking(sunday, true);
    calendar->AddExceptedDayInterval(sunday, 8.0 / 24.0, 12.0 / 24.0);
    document->GetKernel()->EndTransaction();
    ASSERT_NEAR(kickoff->GetDesignStartDate(), start, 1e-9);
    EXPECT_EQ(HatchPixels(sunday), 0);
    EXPECT_GE(HatchPixels(sunday + 6), shaded * 8 / 10);  // the next Saturday
    EXPECT_TRUE(main->grab().save(QStringLiteral("working-sunday.png")));

    ASSERT_TRUE(document->Undo());
    EXPECT_GE(HatchPixels(sunday), shaded * 8 / 10);
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(HatchPixels(sunday), 0);
}

}  // namespace
