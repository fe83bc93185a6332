// The calendar, time scale and project selection dialogs offscreen, driven by QTest over a real
// document: dates and week-day headers clicked in the month view, times typed and reformatted,
// refusals, Apply, OK and Cancel. Writes calendar-dialog.png, timescale.png and
// select-project.png under pictures/ in the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "dialogs/edit_calendar_dlg_controller.h"
#include "dialogs/qt/dlg_edit_calendar.h"
#include "dialogs/qt/dlg_select_project.h"
#include "dialogs/qt/dlg_time_scale.h"
#include "dialogs/select_project_dlg_controller.h"
#include "dialogs/time_scale_dlg_controller.h"
#include "framework/services/date_time.h"
#include "gantt/time_scale.h"
#include "model/outline/project_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/spin_edit.h"
#include "ui/qt/wnd_win.h"

namespace {

using hmp::gantt::test::kMonday;
// Dates here are day counts held in a double, so an hour is 1/24 of a day and half past nine is
// 9.5 * kHour.
constexpr double kHour = 1.0 / 24;
// The tests name days as offsets from this Monday: +1 is Tuesday the 10th, +2 Wednesday the 11th,
// +8 Tuesday the 17th.
constexpr double kNextMonday = kMonday + 7;  // 9 January 2023

// The folder is relative to the working directory. mkpath also succeeds when the folder exists, so
// the tests can run in any order.
QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

// Opens the calendar dialog over a document with two calendars, the default one and that of a
// resource based on it. The helpers turn dates, header columns and typed times into real mouse and
// key events, so a test passes through the same handlers as a user.
class CalendarWindowTest : public hmp::gantt::test::GanttFixture {
protected:
    // The setup sits in the constructor, where gtest's ASSERT macros cannot be used because they
    // return a void value. That is why the wait for the window is an EXPECT.
    CalendarWindowTest() {
        standard = GetCalendarManager(doc.GetKernel()->GetObjectManager())->GetDefaultCalendar();
        Edit([&] {
            standard->SetName(u"Standard");
            IQPResource* mason = Resources()->CreateResource(kQPResourceWork, true);
            mason->SetName(u"Mason");
            mason->GetCalendar()->SetName(u"Mason");
            mason->GetCalendar()->SetBaseCalendar(standard);
        });
        // Drops the undo step that the setup edit left. The tests read CanUndo as "the dialog
        // changed something", which holds only if the history starts empty.
        doc.Undo().ClearAll();
        controller.InitData();
        // Makes Monday the first column of the month view; the weekday columns used below count
        // from it.
        controller.SetWeekStart(1);
        controller.SetKernel(doc.GetKernel());
        dialog = std::make_unique<CQPDlgEditCalendar>();
        controller.SetDialog(dialog.get());
        dialog->InitDialog();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    ~CalendarWindowTest() override {
        // The controller lets go of the dialog before the dialog is destroyed. Both happen before
        // the base fixture, which holds the document, is torn down.
        controller.SetDialog(nullptr);
        dialog.reset();
    }

    CZRCalendarCtrl& View() { return dialog->MonthView(); }
    // Finds the cell that shows a date and returns a point 4 pixels inside its top left corner.
    // The grid is 6 weeks of 7 days, so index 9 is column 2, row 1. Dates compare as whole days,
    // any time of day being cut off. A date outside the grid records a failure and yields (0, 0),
    // and the caller still carries on with that point, so show the right month first.
    QPoint CellOf(double date) {
        const CZRCalendarCtrlModel& model = View().Model();
        for (int32_t i = 0; i < 42; ++i) {
            if (static_cast<int64_t>(model.cells[i].date) == static_cast<int64_t>(date)) {
                const CZRRect r = View().CellRect(i % 7, i / 7);
                return QPoint(static_cast<int>(r.left + 4), static_cast<int>(r.top + 4));
            }
        }
        ADD_FAILURE() << "date not shown";
        return {};
    }
    // The event goes to the viewport, since a scroll area takes its mouse input there and the cell
    // rectangles are used as viewport coordinates. Shift as modifier extends the selection from
    // the date clicked before.
    void ClickDate(double date, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(dialog->MonthHost()->viewport(), Qt::LeftButton, modifiers, CellOf(date));
    }
    // The column is the position on screen, not a fixed day of the week: with the week starting on
    // Monday, 0 is Monday and 6 is Sunday.
    void ClickWeekday(int32_t column) {
        const CZRRect r = View().WeekdayRect(column);
        QTest::mouseClick(dialog->MonthHost()->viewport(), Qt::LeftButton, {},
                          QPoint(static_cast<int>(r.left + 4), static_cast<int>(r.top + 3)));
    }
    // Types into a time edit, then leaves it for the next one, as the user tabs on.
    void TypeTime(bool start, int32_t row, const char* text) {
        QLineEdit* edit = dialog->TimeEdit(start, row);
        edit->setFocus();
        // Keys are inserted at the cursor, so without the selection the new text would be added to
        // the old one.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // Focus moves to the other edit of the same row, from start to end or back. Losing the
        // focus is what makes the dialog read and reformat the text.
        dialog->TimeEdit(!start, row)->setFocus();
    }
    std::vector<double> Selected() {
        std::vector<double> dates;
        View().GetSelectedDates(dates);
        return dates;
    }

    // Borrowed from the document's calendar manager; the fixture does not delete it.
    IQPCalendarMS* standard = nullptr;
    CQPEditCalendarDlgController controller;
    std::unique_ptr<CQPDlgEditCalendar> dialog;
};

// One continuous session: each block relies on the selection, times and stored day styles that the
// block before it left behind, so steps cannot be moved or dropped on their own.
TEST_F(CalendarWindowTest, DatesAndHeadersAreEditedAppliedAndRefused) {
    // Opening: the calendars, today's month, the week start, no day shown, Apply off.
    ASSERT_EQ(dialog->CalendarList()->count(), 2);
    EXPECT_EQ(dialog->CalendarList()->currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(dialog->CalendarList()->itemText(1), QStringLiteral("Mason"));
    CZRDateTime today;
    today.SetToToday();
    EXPECT_EQ(View().GetMonth(), today.month);
    EXPECT_EQ(View().Model().firstDayOfWeek, 1);
    // With no day selected there is nothing the kind buttons could apply to, so they start
    // disabled.
    EXPECT_FALSE(dialog->KindButton(0)->isEnabled());
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());

    // The view opens on today's month, and CellOf finds only dates on the grid, so January 2023 is
    // brought up first. Clearing the selection then makes the click the one thing that selects the
    // day.
    View().SetDate(kNextMonday);
    View().ClearSelection();
    ClickDate(kNextMonday);
    ASSERT_EQ(Selected(), std::vector<double>{kNextMonday});
    EXPECT_TRUE(dialog->KindButton(IQPCalendarDayControls::kDefault)->isChecked());
    EXPECT_EQ(dialog->TimeEdit(true, 0)->text(), QStringLiteral("08:00"));

    // Typed times are reformatted when the edit loses the focus.
    TypeTime(true, 0, "7:5");
    // Hour and minute are each padded to two digits: 7 and 5 become 07:05.
    EXPECT_EQ(dialog->TimeEdit(true, 0)->text(), QStringLiteral("07:05"));
    // Editing a time is enough to turn a default day into a nondefault one; no kind button was
    // pressed.
    EXPECT_TRUE(dialog->KindButton(IQPCalendarDayControls::kNondefault)->isChecked());
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
    TypeTime(false, 0, " 09 . 30 ");
    // Blanks are ignored and a dot is accepted in place of the colon.
    EXPECT_EQ(dialog->TimeEdit(false, 0)->text(), QStringLiteral("09:30"));
    // Emptying the start of the second row removes that interval. Only 07:05 to 09:30 remains,
    // which is why one interval is expected after Apply.
    dialog->TimeEdit(true, 1)->clear();
    // The next click stores the old selection and shows the new one.
    ClickDate(kNextMonday + 2);
    EXPECT_EQ(Selected(), std::vector<double>{kNextMonday + 2});
    CQPEditCalendarDlgData& data = *controller.GetCalendarData();
    // Style 3 marks a day with its own times. It is held in the dialog's data at this point; the
    // calendar itself changes with Apply.
    EXPECT_EQ(data.GetDayStyle(kNextMonday), 3);

    // A bad time: the message, the focus on the edit, the selection stays.
    TypeTime(true, 0, "9:60");
    // 60 is out of range for minutes, so the text stays as typed instead of being reformatted.
    EXPECT_EQ(dialog->TimeEdit(true, 0)->text(), QStringLiteral("9:60"));
    // Selecting another day first has to store the current one. That fails on the bad time, so the
    // click leaves Wednesday selected.
    ClickDate(kNextMonday + 3);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(messages->Calls().empty());
    EXPECT_EQ(messages->Calls().back().text, u"Incorrect time format");
    EXPECT_EQ(dialog->focusWidget(), dialog->TimeEdit(true, 0));
    EXPECT_EQ(Selected(), std::vector<double>{kNextMonday + 2});
    // A calendar change is refused too: the combo goes back.
    dialog->CalendarList()->setCurrentIndex(1);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends the
    // signal itself to reach the handler.
    emit dialog->CalendarList()->activated(1);
    EXPECT_EQ(dialog->CalendarList()->currentIndex(), 0);
    EXPECT_EQ(data.GetCurrentCalendar()->calendar, standard);

    // "Nonworking day" on the Saturday header, then Apply: one undo step.
    TypeTime(true, 0, "08:00");
    // The valid time typed just before is needed: while the bad one stands, the dialog refuses to
    // leave the day.
    QTest::mouseClick(dialog->KindButton(IQPCalendarDayControls::kNonworking), Qt::LeftButton);
    EXPECT_FALSE(dialog->TimeEdit(true, 0)->isEnabled());
    ClickWeekday(5);  // the week starts on Monday: column 5 is Saturday, the calendar's own
    EXPECT_TRUE(dialog->KindButton(IQPCalendarDayControls::kNonworking)->isChecked());
    EXPECT_FALSE(dialog->TimeEdit(true, 0)->isEnabled());
    // Clicking the header left Wednesday and so stored its edit; style 2 is a nonworking day.
    EXPECT_EQ(data.GetDayStyle(kNextMonday + 2), 2);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    ASSERT_TRUE(standard->IsExceptedDay(kNextMonday));
    ASSERT_EQ(standard->GetExceptedDayIntervalCount(kNextMonday), 1);
    // The end typed as 09:30 comes back as 9.5/24, about 0.3958 of a day. The tolerance of 1e-9
    // days is under a tenth of a millisecond.
    EXPECT_NEAR(standard->GetExceptedDayInterval(kNextMonday, 0).end, 9.5 * kHour, 1e-9);
    EXPECT_FALSE(standard->IsWorkingDate(kNextMonday + 2));
    EXPECT_TRUE(doc.Undo().CanUndo());

    // A selection of three days for the picture: 17 to 19 January.
    ClickDate(kNextMonday + 8);
    // Shift selects from the 17th, clicked just before, through the 19th: three dates with both
    // ends included.
    ClickDate(kNextMonday + 10, Qt::ShiftModifier);
    EXPECT_EQ(Selected().size(), 3u);
    const QImage picture = dialog->grab().toImage();
    EXPECT_TRUE(picture.save(PicturePath("calendar-dialog.png")));
    // The month view paints the three styles in their own colours.
    const QImage month = dialog->MonthHost()->grab().toImage();
    // CellOf points 4 pixels into the cell, so stepping back by 2 samples the background close to
    // its corner. The dates compared, the 9th to the 11th, lie outside the selected 17th to 19th,
    // so the selection colour plays no part.
    auto colour = [&](double date) {
        return month.pixelColor(CellOf(date) + QPoint(-2, -2)).rgb();
    };
    EXPECT_NE(colour(kNextMonday), colour(kNextMonday + 1));      // style 3 against 1
    EXPECT_NE(colour(kNextMonday + 2), colour(kNextMonday + 1));  // style 2 against 1
    EXPECT_NE(colour(kNextMonday), colour(kNextMonday + 2));

    // OK with nothing edited closes; the history still holds the one step of Apply.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A single undo must take back the Monday and the Wednesday edit together. CanUndo being false
    // afterwards shows that Apply made one step and that OK added none.
    doc.Undo().Undo();
    EXPECT_FALSE(doc.Undo().CanUndo());
    EXPECT_FALSE(standard->IsExceptedDay(kNextMonday));
}

TEST_F(CalendarWindowTest, CancelChangesNoCalendar) {
    View().SetDate(kNextMonday);
    View().ClearSelection();
    ClickDate(kNextMonday);
    QTest::mouseClick(dialog->KindButton(IQPCalendarDayControls::kNonworking), Qt::LeftButton);
    // Moving to Tuesday stores Monday's edit in the dialog's data. Cancel then has a stored change
    // to throw away, not just a pressed button.
    ClickDate(kNextMonday + 1);
    ASSERT_EQ(controller.GetCalendarData()->GetDayStyle(kNextMonday), 2);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(standard->IsWorkingDate(kNextMonday));
    EXPECT_FALSE(standard->IsExceptedDay(kNextMonday));
    EXPECT_FALSE(doc.Undo().CanUndo());
}

// Needs no document: the dialog edits a plain time scale object. A recording message box replaces
// the real one, so a refusal is logged and does not wait for a user.
class TimeScaleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // The raw pointer is taken before the move, which leaves box null. The service owns the
        // object from then on, so messages is usable only until TearDown replaces the service.
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        // Every test starts from Weeks over Days with a bottom count of 1. The scale is filled
        // before InitDialog, which shows its values.
        scale.SetTopTierUnits(kQPUnitWeeks);
        scale.SetBottomTierUnits(kQPUnitDays);
        scale.ResetScale();
        controller.InitData();
        controller.SetTimeScale(&scale);
        dialog = std::make_unique<CQPDlgTimeScale>();
        controller.SetDialog(dialog.get());
        dialog->InitDialog();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        controller.SetDialog(nullptr);
        dialog.reset();
        hmp::platform::SetMessageBoxService(nullptr);
    }
    // Replaces the whole count but leaves the focus alone, so committing the text is left to the
    // next step of the test.
    void TypeCount(const char* text) {
        QLineEdit* edit = dialog->Count()->Widget();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }

    // Declared before the controller that points to it, so it is destroyed after it.
    CQPTimeScale scale;
    CQPTimeScaleDlgController controller;
    std::unique_ptr<CQPDlgTimeScale> dialog;
    hmp::platform::RecordingMessageBox* messages = nullptr;
};

TEST_F(TimeScaleWindowTest, TheTierRulesHoldOnEverySelectionAndOnOk) {
    EXPECT_EQ(dialog->TopUnits()->currentText(), QStringLiteral("Weeks"));
    EXPECT_EQ(dialog->BottomUnits()->currentText(), QStringLiteral("Days"));
    // A top unit finer than the bottom one goes back at once.
    dialog->TopUnits()->setCurrentIndex(kQPUnitHours);
    // The combo indexes equal the unit constants, so both can be compared directly. Setting the
    // index from code is enough to run the tier check here.
    EXPECT_EQ(dialog->TopUnits()->currentIndex(), kQPUnitWeeks);
    ASSERT_EQ(messages->Calls().size(), 1u);
    // Compares just the 19 characters of the fixed beginning; the rest of the message is left
    // open.
    EXPECT_EQ(messages->Calls()[0].text.substr(0, 19), u"Tier size mismatch:");

    // Months over Days: 32 refused on OK, 31 accepted.
    dialog->TopUnits()->setCurrentIndex(kQPUnitMonths);
    // The longest month has 31 days, so a bottom tick of 32 days cannot fit into one top tick.
    TypeCount("32");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages->Calls().size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    // A refused OK writes nothing at all: the unit is still Weeks although Months was a valid
    // choice by itself.
    EXPECT_EQ(scale.GetTopTierUnits(), kQPUnitWeeks);
    TypeCount("31");
    dialog->TopAlign()->setCurrentIndex(kQPAlignRight);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(scale.GetTopTierUnits(), kQPUnitMonths);
    EXPECT_EQ(scale.GetBottomTierCount(), 31);
    EXPECT_EQ(scale.GetTopTierAlign(), kQPAlignRight);
    // With 31 days to one bottom tick the scale becomes 1/31, about 0.032.
    EXPECT_DOUBLE_EQ(scale.GetScale(), 1.0 / 31);
}

TEST_F(TimeScaleWindowTest, TheCountRangeFollowsTheBottomUnit) {
    // Days take 365; Hours limit the range to 100, and a shown 200 is clamped when it commits.
    TypeCount("365");
    EXPECT_EQ(dialog->Count()->GetValue(), 365.0);
    TypeCount("200");
    dialog->BottomUnits()->setCurrentIndex(kQPUnitHours);
    // Changing the unit narrows the range but does not touch the text that is already shown.
    EXPECT_EQ(dialog->Count()->Widget()->text(), QStringLiteral("200"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // The commit on OK clamps 200 to 100 before the tiers are checked. A week has 168 hours, so
    // 100 passes where 200 would not have fitted.
    EXPECT_EQ(dialog->Count()->Widget()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(scale.GetBottomTierUnits(), kQPUnitHours);
    EXPECT_EQ(scale.GetBottomTierCount(), 100);

    const QImage picture = dialog->grab().toImage();
    EXPECT_TRUE(picture.save(PicturePath("timescale.png")));
}

TEST_F(TimeScaleWindowTest, CancelChangesNothing) {
    dialog->TopUnits()->setCurrentIndex(kQPUnitMonths);
    TypeCount("3");
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(scale.GetTopTierUnits(), kQPUnitWeeks);
    EXPECT_EQ(scale.GetBottomTierCount(), 1);
    // After Cancel the data object carries no pending change either, so the edits cannot reach the
    // scale later through it.
    EXPECT_EQ(controller.GetTimeScaleData()->GetFieldState(CQPTimeScaleDlgData::kTopUnits),
              hmp::dialogs::kStateUnchanged);
}

class SelectProjectWindowTest : public hmp::gantt::test::GanttFixture {
protected:
    // The new project belongs to the document's project list; the returned pointer is borrowed.
    // Edit runs the callback before it returns, so the pointer is set by then.
    IQPProject* AddProject(const std::u16string& name) {
        IQPProject* added = nullptr;
        Edit([&] {
            added = Projects()->AddProject();
            added->SetName(name);
        });
        return added;
    }
};

TEST_F(SelectProjectWindowTest, NamesSortTheChoiceIsStoredAndCancelClearsIt) {
    IQPProject* roads = AddProject(u"Roads");
    IQPProject* bridges = AddProject(u"Bridges");
    IQPProject* canals = AddProject(u"Canals");
    CQPSelectProjectDlgController controller;
    controller.InitData();
    CQPDlgSelectProject dialog;
    controller.SetDialog(&dialog);
    // Passed out of alphabetical order on purpose for the check: the list must show Bridges,
    // Canals, Roads.
    controller.SetProjects({roads, bridges, canals});

    controller.SetTaskFocused(false);
    dialog.InitDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.Projects()->count(), 3);
    EXPECT_EQ(dialog.Projects()->itemText(0), QStringLiteral("Bridges"));
    EXPECT_EQ(dialog.Projects()->itemText(2), QStringLiteral("Roads"));
    EXPECT_EQ(dialog.Projects()->currentIndex(), 0);
    EXPECT_FALSE(dialog.SubTask()->isEnabled());
    EXPECT_FALSE(dialog.SubTask()->isChecked());
    // Index 1 is Canals in the sorted list but Bridges in the order passed in, so the check on the
    // chosen project also proves that the index is resolved against the sorted order.
    dialog.Projects()->setCurrentIndex(1);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(controller.GetChosenProject(), canals);
    EXPECT_FALSE(controller.InsertUnderFocusedTask());
    EXPECT_TRUE(controller.IsAccepted());

    // The same dialog opens again. InitDialog resets it to the first project with the box
    // unchecked, so OK without touching the list gives Bridges, not the earlier Canals.
    controller.SetTaskFocused(true);
    dialog.InitDialog();
    dialog.show();
    EXPECT_TRUE(dialog.SubTask()->isEnabled());
    EXPECT_FALSE(dialog.SubTask()->isChecked());
    QTest::mouseClick(dialog.SubTask(), Qt::LeftButton);
    const QImage picture = dialog.grab().toImage();
    EXPECT_TRUE(picture.save(PicturePath("select-project.png")));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(controller.GetChosenProject(), bridges);
    EXPECT_TRUE(controller.InsertUnderFocusedTask());

    dialog.InitDialog();
    dialog.show();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    // Cancel wipes the result of the previous OK, so a caller cannot pick up Bridges from the last
    // session.
    EXPECT_EQ(controller.GetChosenProject(), nullptr);
    EXPECT_FALSE(controller.InsertUnderFocusedTask());
    EXPECT_FALSE(controller.IsAccepted());
    controller.SetDialog(nullptr);
}

}  // namespace
