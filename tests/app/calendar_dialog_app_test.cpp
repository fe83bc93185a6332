// The calendar, time scale and project selection dialogs in the program's tables (dialogs 7, 8
// and 9), and the calendar dialog loaded by the document's working-time command on a real
// document: the week start comes from the application data and Apply is one undo step.
#include <gtest/gtest.h>

#include "app/application_data.h"
#include "app/calendar_dialog_opener.h"
#include "app/document.h"
#include "app/qt/application.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "dialogs/qt/dlg_edit_calendar.h"
#include "dialogs/qt/dlg_select_project.h"
#include "dialogs/qt/dlg_time_scale.h"
#include "dialogs/select_project_dlg_controller.h"
#include "dialogs/time_scale_dlg_controller.h"
#include "gantt/gantt_dialogs.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "tests/support/settings_fixture.h"

namespace {

// Registers the program's dialogs for each test. The registrations are held by the classes and not
// by an application object, so they stay until TearDown clears them. They are cleared before the
// settings fixture is taken down, the reverse of the order in SetUp.
class CalendarDialogAppTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
    }
    void TearDown() override {
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }
};

TEST_F(CalendarDialogAppTest, DialogsSevenToNineAreRegisteredWithTheirWindows) {
    CHalvermooreProjectApp app;
    // The application data has to exist first, because the dialogs are looked up in the factory
    // that it holds.
    ASSERT_TRUE(app.CreateApplicationData());
    app.RegisterDialogs();
    CQLDialogFactory& factory = app.Data()->GetDialogFactory();
    auto* calendar = dynamic_cast<CQPDocumentEditCalendarDlgController*>(factory.GetController(7));
    ASSERT_NE(calendar, nullptr);
    // A dynamic_cast of a null pointer gives null, so this one check covers both a missing window
    // and one of the wrong type.
    EXPECT_NE(dynamic_cast<CQPDlgEditCalendar*>(calendar->GetDialog()), nullptr);
    // Looked up in two ways: under the chart's constant as the interface the chart uses, and by
    // number as the real window.
    EXPECT_NE(dynamic_cast<IQLTimeScaleDialog*>(
                  factory.GetDialogController(hmp::gantt::dialogs::kTimeScale)),
              nullptr);
    EXPECT_NE(dynamic_cast<CQPDlgTimeScale*>(factory.GetController(8)->GetDialog()), nullptr);
    EXPECT_NE(dynamic_cast<IQLSelectProjectDialog*>(
                  factory.GetDialogController(hmp::gantt::dialogs::kSelectProject)),
              nullptr);
    EXPECT_NE(dynamic_cast<CQPDlgSelectProject*>(factory.GetController(9)->GetDialog()), nullptr);
}

TEST_F(CalendarDialogAppTest, TheDocumentLoadsItsCalendarsAndTheWeekStartAndApplyIsOneUndoStep) {
    auto data = std::make_unique<CQPApplicationData>();
    // The global gets a bare pointer while the unique_ptr keeps ownership. The inner block ends
    // the document and the controller before the global is reset, and the data is freed last.
    SetApplicationData(data.get());
    data->SetWeekStartOn(1);
    {
        CQPDocument document;
        ASSERT_TRUE(document.InitDocument());
        // Drops whatever the set-up recorded, so that the undo steps counted below come from Apply
        // alone.
        document.GetStateUndoManager()->ClearAll();

        CQPDocumentEditCalendarDlgController controller;
        controller.InitData();
        controller.SetDocument(&document);
        EXPECT_EQ(controller.GetWeekStart(), 1);
        IQPCalendarMS* standard =
            GetCalendarManager(document.GetObjectManager())->GetDefaultCalendar();
        ASSERT_EQ(controller.GetCalendars(), std::vector<IQPCalendarMS*>{standard});
        CQPEditCalendarDlgData* calendars = controller.GetCalendarData();
        calendars->SelectCalendar(standard);
        // A day record left at its defaults is a day off, so weekday 1 stops being a working day
        // once it is applied.
        SQPCalendarEditDay off;
        calendars->SetWeekdayRecord(1, &off);
        controller.Apply();
        EXPECT_FALSE(standard->IsWeekDayWorking(1));
        ASSERT_TRUE(document.CanUndo());
        document.Undo();
        // One Undo has emptied the history, which shows that Apply recorded a single step. With
        // two steps, one would still be left here.
        EXPECT_FALSE(document.CanUndo());
        EXPECT_TRUE(standard->IsWeekDayWorking(1));
    }
    SetApplicationData(nullptr);
}

}  // namespace
