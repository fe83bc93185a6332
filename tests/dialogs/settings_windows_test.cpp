// The preferences sheet offscreen on recorded preferences, driven by synthetic clicks and keys:
// the cost samples, the Apply button, the time rows and their messages, the auto-save controls,
// the report folder, OK, Apply and Cancel. Writes preferences-general.png,
// preferences-calendar.png and preferences-save.png into the working folder for a person to
// look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/settings_pages.h"
#include "dialogs/qt/settings_sheet.h"
#include "dialogs/qt/time_edit.h"
#include "platform/message_box.h"
#include "settings_fixture.h"
#include "ui/qt/spin_edit.h"

namespace {

using namespace hmp::dialogs;
using settings_test::RecordedPreferences;

// Plays a user against the real preferences sheet: the controller is loaded from a recorded
// preferences object, clicks and keys change the widgets, and the assertions compare the widgets,
// the recorded fields and the log of writes. The SettingsWindows fixture holds all the parts;
// SetUp fills the formats and joins controller to sheet before Open loads and shows them. The
// message box service and the folder chooser are set through shared calls, so TearDown resets them
// for the next test. H gives an hour as the fraction of a day used by working intervals, so H(8)
// is 8/24.
constexpr double H(int hours) {
    return hours / 24.0;
}

// Replaces the text by key events instead of setText, because Qt emits textEdited only for changes
// made by the user. An empty text leaves just the deletion, which SetRows uses to blank a row.
// Taking the focus also makes the field edited before lose it.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Members are destroyed in reverse order, so the sheet goes first, then the controller, then the
// preferences whose address the controller was given. Keep that order when adding members.
class SettingsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // The raw pointer is taken before the move, since the service becomes the owner. It may be
        // used only until TearDown replaces the service.
        boxes = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        ASSERT_TRUE(folder.isValid());
        // The folder must exist on disk, because the save page refuses a report folder that does
        // not.
        preferences.folder = QDir(folder.path()).filePath(QString()).toStdU16String();
        // The symbol and the two digits are the starting point for the "$1.23" sample and for the
        // checks that a refused OK left "$" in place.
        preferences.formats.SetCurrencySymbol(u"$");
        preferences.formats.SetCurrencyDigits(2);
        controller.InitData();
        controller.SetDialog(&sheet);
    }
    void TearDown() override {
        // A failed ASSERT ends a test early and can leave the sheet open, so it is closed here
        // before the services are reset.
        if (sheet.isVisible()) {
            sheet.reject();
        }
        // The chooser is static and outlives the test; one test installs a lambda that refers to
        // its own locals, which are gone by now.
        CQPSettingsSavePage::SetFolderChooser(nullptr);
        hmp::platform::SetMessageBoxService(nullptr);
    }
    // Loads again on each call, so a second Open in the same test starts from what the preferences
    // now hold. The ASSERT leaves only this helper, not the calling test.
    void Open(int page = 0) {
        controller.LoadPreferences(&preferences);
        sheet.SelectStartPage();
        sheet.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ShowTab(page);
    }
    void ShowTab(int index) {
        sheet.findChild<QTabWidget*>()->setCurrentIndex(index);
        // Lets the page finish showing before a test reaches for its widgets.
        QApplication::processEvents();
    }
    // Clicks near the left edge at mid-height, because a check box or radio button stretched by
    // its layout reacts only over its mark and label. A button 10 pixels wide is hit at 5, a wide
    // one at 8.
    void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    void Save(const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(sheet.grab().toImage().save(QString::fromLatin1(name))) << name;
    }
    bool ApplyEnabled() const { return sheet.GetButton(kIdApplyNow)->isEnabled(); }
    // Writes every row of the page and blanks those not given. With one pair passed, the loaded
    // 13:00 to 17:00 row is emptied too, so nothing of the default calendar mixes with the test's
    // rows.
    void SetRows(const std::vector<std::pair<QString, QString>>& rows) {
        CQPSettingsCalendarPage* page = sheet.GetCalendarPage();
        for (int32_t i = 0; i < CQPSettingsCalendarPage::kRows; ++i) {
            const auto row = i < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(i)]
                                                                   : std::pair<QString, QString>{};
            Retype(page->GetStart(i), row.first);
            Retype(page->GetEnd(i), row.second);
        }
    }

    hmp::platform::RecordingMessageBox* boxes = nullptr;
    QTemporaryDir folder;
    RecordedPreferences preferences;
    CQPSettingsDlgController controller;
    CQPSettingsSheet sheet;
};

TEST_F(SettingsWindows, CostSamplesFollowSymbolAndDigits) {
    Open();
    CQPSettingsGeneralPage* page = sheet.GetGeneralPage();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_TRUE(page->GetShowStartup()->isChecked());
    Click(page->GetShowStartup());
    EXPECT_FALSE(ApplyEnabled());  // the start-up box alone enables nothing
    EXPECT_EQ(page->GetCostFormat()->itemText(0), QStringLiteral("$1.23"));
    // A choice other than the first is made before the samples change, so that a rebuilt list
    // losing its selection would show.
    page->GetCostFormat()->setCurrentIndex(2);
    Retype(page->GetSymbol(), QStringLiteral("EUR"));
    EXPECT_TRUE(ApplyEnabled());
    page->GetDigits()->Widget()->setFocus();  // the symbol edit loses the focus
    const QStringList expected{QStringLiteral("EUR1.23"), QStringLiteral("1.23EUR"),
                               QStringLiteral("EUR 1.23"), QStringLiteral("1.23 EUR")};
    QStringList shown;
    for (int i = 0; i < page->GetCostFormat()->count(); ++i) {
        shown << page->GetCostFormat()->itemText(i);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(page->GetCostFormat()->currentIndex(), 2);  // the selection stays
    // With two digits the sample reads 1.23 and with four 1.2346, so the samples are formatted
    // anew from the number and not padded from the text shown.
    Retype(page->GetDigits()->Widget(), QStringLiteral("4"));
    page->GetSymbol()->setFocus();
    EXPECT_EQ(page->GetCostFormat()->itemText(3), QStringLiteral("1.2346 EUR"));
    Save("preferences-general.png");
    Click(sheet.GetButton(kIdOk));
    EXPECT_FALSE(sheet.isVisible());
    // The start-up box did not enable Apply, yet OK stores its new state.
    EXPECT_FALSE(preferences.show);
    EXPECT_EQ(preferences.formats.GetCurrencySymbol(), u"EUR");
    EXPECT_EQ(preferences.formats.GetCurrencyPosition(), 2);
    EXPECT_EQ(preferences.formats.GetCurrencyDigits(), 4);
}

TEST_F(SettingsWindows, TimeRowsAreStoredInTheDefaultCalendar) {
    Open(1);
    CQPSettingsCalendarPage* page = sheet.GetCalendarPage();
    // The calendar's own week: Monday to Friday, 8:00-12:00 and 13:00-17:00.
    EXPECT_FALSE(page->GetDay(0)->isChecked());
    EXPECT_TRUE(page->GetDay(1)->isChecked());
    EXPECT_EQ(page->GetStart(1)->text(), QStringLiteral("13:00"));
    EXPECT_EQ(page->GetStart(2)->text(), QString());
    // The rows are out of order on purpose: the two shifts come back sorted by start. The 18:00
    // row, given after an empty one, does not reach the calendar.
    SetRows({{"13:00", "17:00"}, {"8:00", "12:00"}, {"", ""}, {"18:00", "19:00"}});
    // Day 0 is Sunday, as the default week starts at index 1 with Monday, so 6 adds Saturday.
    Click(page->GetDay(6));
    Retype(page->GetHoursPerDay()->Widget(), QStringLiteral("7"));
    Save("preferences-calendar.png");
    Click(sheet.GetButton(kIdOk));
    EXPECT_FALSE(sheet.isVisible());
    CQPDefaultCalendar& calendar = preferences.calendar;
    ASSERT_EQ(calendar.GetWorkingIntervalCount(), 2);
    EXPECT_EQ(calendar.GetWorkingInterval(0), (SQPWorkingInterval{H(8), H(12)}));
    EXPECT_EQ(calendar.GetWorkingInterval(1), (SQPWorkingInterval{H(13), H(17)}));
    EXPECT_TRUE(calendar.IsWorkingDay(6));
    EXPECT_EQ(preferences.hoursPerDay, 7);
}

TEST_F(SettingsWindows, BadTimeRowsKeepTheSheetOnTheCalendarPage) {
    // Each case fails in its own way: a separator that is no time separator, a shift of no length
    // (equal start and end are refused), and a second shift starting at 11:00 while the first runs
    // until 12:00.
    struct Case {
        std::vector<std::pair<QString, QString>> rows;
        std::u16string message;
    } cases[] = {
        {{{"8-30", "12:00"}}, u"Incorrect time format: 8-30"},
        {{{"12:00", "12:00"}}, u"The end of a shift must be later than the start"},
        {{{"8:00", "12:00"}, {"11:00", "14:00"}},
         u"The start of a shift must be later than the end of a previous shift"},
    };
    for (const Case& c : cases) {
        Open(1);
        SetRows(c.rows);
        // Leaves the calendar page and changes another one, so that OK has to come back to the
        // refusing page and has a valid change it must hold back.
        ShowTab(0);
        Retype(sheet.GetGeneralPage()->GetSymbol(), QStringLiteral("EUR"));
        // The recorder keeps the calls of earlier cases, so only the increase by one is compared.
        const size_t before = boxes->Calls().size();
        Click(sheet.GetButton(kIdOk));
        ASSERT_EQ(boxes->Calls().size(), before + 1);
        EXPECT_EQ(boxes->Calls().back().text, c.message);
        EXPECT_EQ(boxes->Calls().back().caption, u"Halvermoore Project");
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // No page stored: neither the calendar nor the other pages' fields.
        EXPECT_EQ(preferences.calendar.GetWorkingIntervalCount(), 2);
        EXPECT_TRUE(preferences.log.empty());
        EXPECT_EQ(preferences.formats.GetCurrencySymbol(), u"$");
        // Closes the sheet so that the next case can open it and load the untouched preferences
        // again.
        Click(sheet.GetButton(kIdCancel));
    }
}

TEST_F(SettingsWindows, UncheckingAutosaveStoresZero) {
    Open(2);
    CQPSettingsSavePage* page = sheet.GetSavePage();
    EXPECT_TRUE(page->GetAutosave()->isChecked());
    EXPECT_EQ(page->GetMinutes()->GetText(), u"15");
    EXPECT_TRUE(page->GetCopy()->isChecked());
    EXPECT_TRUE(page->GetActiveOnly()->isEnabled());
    Click(page->GetCopy());  // the value it already has
    EXPECT_FALSE(ApplyEnabled());
    // Makes a pending change of scope, which turning auto-save off must then keep out of the
    // preferences.
    Click(page->GetAllUnsaved());
    EXPECT_TRUE(ApplyEnabled());
    Click(page->GetAutosave());
    EXPECT_FALSE(page->GetMinutes()->Widget()->isEnabled());
    EXPECT_FALSE(page->GetAllUnsaved()->isEnabled());
    EXPECT_FALSE(page->GetCopy()->isEnabled());
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(preferences.autosave, 0);
    EXPECT_EQ(preferences.scope, 0);  // not stored while auto-save is off
    // The start-up entry is written although its box was not touched; the auto-save time is the
    // only other write.
    EXPECT_EQ(preferences.log, (std::vector<std::string>{"ShowStartupDialog", "AutosaveTime"}));
}

TEST_F(SettingsWindows, ChangingOnlyTheFolderWritesOnlyTheFolder) {
    QTemporaryDir other;
    QString asked_title;
    // Stands in for the folder dialog and keeps the title it was asked with. It returns a path
    // without a trailing slash, and the page adds one.
    CQPSettingsSavePage::SetFolderChooser([&](QWidget*, const QString& title) {
        asked_title = title;
        return other.path();
    });
    Open(2);
    CQPSettingsSavePage* page = sheet.GetSavePage();
    EXPECT_TRUE(page->GetFolder()->isReadOnly());
    Click(page->GetBrowse());
    EXPECT_EQ(asked_title, QStringLiteral("Pick a Directory"));
    EXPECT_EQ(page->GetFolder()->text(), other.path() + QStringLiteral("/"));
    EXPECT_TRUE(ApplyEnabled());
    Save("preferences-save.png");
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(preferences.log, (std::vector<std::string>{"ShowStartupDialog", "ReportPath"}));
    EXPECT_EQ(preferences.folder, (other.path() + QStringLiteral("/")).toStdU16String());
}

TEST_F(SettingsWindows, AMissingFolderIsRefusedOnTheSavePage) {
    CQPSettingsSavePage::SetFolderChooser(
        [](QWidget*, const QString&) { return QStringLiteral("/no/such/folder/here"); });
    Open(2);
    Click(sheet.GetSavePage()->GetBrowse());
    // Another page is active when OK is clicked, so the refusal has to bring the save page back.
    ShowTab(0);
    Click(sheet.GetButton(kIdOk));
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].text, u"Reports folder does not exist");
    // The mask keeps only the second hex digit of the flags, so the other bits are free to change.
    EXPECT_EQ(boxes->Calls()[0].flags & 0xF0u, 0x10u);  // an error
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(preferences.log.empty());
}

TEST_F(SettingsWindows, CancelAfterApplyKeepsWhatApplyWrote) {
    Open(1);
    Retype(sheet.GetCalendarPage()->GetHoursPerDay()->Widget(), QStringLiteral("6"));
    EXPECT_TRUE(ApplyEnabled());
    Click(sheet.GetButton(kIdApplyNow));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(preferences.hoursPerDay, 6);
    // A value typed after Apply is still pending, and Cancel drops it: 6 stays and 5 is lost.
    Retype(sheet.GetCalendarPage()->GetHoursPerDay()->Widget(), QStringLiteral("5"));
    Click(sheet.GetButton(kIdCancel));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(preferences.hoursPerDay, 6);
    // Cancel alone writes nothing.
    preferences.log.clear();
    Open(1);
    Retype(sheet.GetCalendarPage()->GetHoursPerDay()->Widget(), QStringLiteral("3"));
    SetRows({{"9:00", "10:00"}});
    Click(sheet.GetButton(kIdCancel));
    EXPECT_TRUE(preferences.log.empty());
    EXPECT_EQ(preferences.calendar.GetWorkingIntervalCount(), 2);
}

TEST_F(SettingsWindows, DoModalAtPageOpensThatPage) {
    controller.LoadPreferences(&preferences);
    // Starts at -1 so that a timer that did not fire cannot be taken for page 0.
    int shown = -1;
    // Queued before the modal call, because that call blocks; the timer fires inside its event
    // loop, reads the page and ends the run.
    QTimer::singleShot(0, [&] {
        shown = sheet.GetActiveIndex();
        sheet.reject();
    });
    EXPECT_EQ(controller.DoModalAtPage(2), kResultCancel);
    EXPECT_EQ(shown, 2);
}

}  // namespace
