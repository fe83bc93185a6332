// Confirming a sheet's pages and the wizard's default button, without windows; and the time of
// day as the time edit reads and shows it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/property_sheet_logic.h"
#include "dialogs/time_text.h"

namespace {

using namespace hmp::dialogs;

// Exercises dialog logic that needs no window. ApplySheetPages runs over fake pages and a
// controller that all write to one shared log, so the order of the entries shows the control flow:
// pages are asked whether they are valid, then come begin, the copies, apply and end.
// ChooseWizardDefaultButton gets its knowledge of usable buttons from a predicate. ParseTimeOfDay
// and FormatTimeOfDay convert between text and a fraction of a day, in which one minute is 1/1440.
// Data exists so that InitData has an object to create for the pages.
class Data : public CQLDlgData {
public:
    CValueStateT<int32_t, 0> value{this};
};

class LogController : public CQLDialogController {
public:
    explicit LogController(std::vector<std::string>* log) : log_(log) {}
    std::unique_ptr<CQLDlgData> CreateData() override { return std::make_unique<Data>(); }
    void BeginApply() override { log_->push_back("begin"); }
    void Apply() override { log_->push_back("apply"); }
    void EndApply() override { log_->push_back("end"); }

private:
    std::vector<std::string>* log_;
};

// A page whose created and valid answers are fixed by the test. The name tells the pages apart in
// the shared log, which belongs to the test and must outlive the page.
class FakePage : public IQPSheetPage {
public:
    FakePage(std::string name, std::vector<std::string>* log, bool created, bool valid = true)
        : name_(std::move(name)), log_(log), created_(created), valid_(valid) {}
    bool IsCreated() const override { return created_; }
    bool IsValid() const override { return valid_; }
    bool ControlsToData(CQLDlgData* data) override {
        // Logged before the result is worked out, so even a page that copies nothing leaves a
        // trace of being asked.
        log_->push_back("copy " + name_);
        return created_ && data != nullptr;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool created_;
    bool valid_;
};

TEST(SheetApply, CopiesEveryPageInsideOneBracket) {
    std::vector<std::string> log;
    LogController controller(&log);
    controller.InitData();
    FakePage shown("general", &log, true);
    FakePage never_shown("notes", &log, false);
    // The answer -1 means that no page refused. The page not created returns false from its copy,
    // yet "apply" and "end" still follow, so that false does not stop the run.
    EXPECT_EQ(ApplySheetPages(&controller, {&shown, &never_shown}), -1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"begin", "copy general", "copy notes", "apply", "end"}));
}

TEST(SheetApply, ARefusingPageStopsItBeforeAnythingIsWritten) {
    struct Case {
        bool first_valid, second_created, second_valid;
        int32_t refused;
    };
    const Case cases[] = {
        {false, true, true, 0},
        {true, true, false, 1},
        {false, true, false, 0},   // the first refusing page is the one shown
        {true, false, false, -1},  // a page never shown holds no input to refuse
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        LogController controller(&log);
        controller.InitData();
        FakePage first("first", &log, true, c.first_valid);
        FakePage second("second", &log, c.second_created, c.second_valid);
        EXPECT_EQ(ApplySheetPages(&controller, {&first, &second}), c.refused);
        if (c.refused >= 0) {
            // An empty log, even when only the second page refuses, shows that all pages are
            // checked before the bracket is opened.
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log.front(), "begin");
        }
    }
}

// A usable requested button wins, even over Next. Otherwise the first usable one in the order of
// the test's name is taken: 999 is in no set and gives Next. With nothing usable the answer is 0.
TEST(WizardDefault, FallsBackNextFinishBackCancel) {
    struct Case {
        std::set<int32_t> usable;
        int32_t requested;
        int32_t chosen;
    };
    const Case cases[] = {
        {{kIdWizardNext, kIdWizardFinish, kIdWizardBack, kIdCancel}, kIdWizardBack, kIdWizardBack},
        {{kIdWizardNext, kIdWizardFinish, kIdWizardBack, kIdCancel}, 999, kIdWizardNext},
        {{kIdWizardFinish, kIdWizardBack, kIdCancel}, kIdWizardNext, kIdWizardFinish},
        {{kIdWizardBack, kIdCancel}, kIdWizardNext, kIdWizardBack},
        {{kIdCancel}, kIdWizardFinish, kIdCancel},
        {{}, kIdWizardNext, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseWizardDefaultButton(c.requested,
                                            [&c](int32_t id) { return c.usable.count(id) > 0; }),
                  c.chosen)
            << "requested " << c.requested;
    }
}

TEST(TimeOfDay, AcceptsTheFormsUsersType) {
    struct Case {
        std::u16string text;
        int hours, minutes;
    };
    const Case cases[] = {
        {u"8:05", 8, 5},    {u"8.05", 8, 5}, {u" 8 . 5 ", 8, 5}, {u"\t08 :\t05\t", 8, 5},
        {u"23:59", 23, 59}, {u"0:0", 0, 0},  {u"12.30", 12, 30},
    };
    for (const Case& c : cases) {
        // Starts outside the range of a day, so a parse that reports success without storing a
        // time is caught.
        double time = -1.0;
        ASSERT_TRUE(ParseTimeOfDay(c.text, &time)) << std::string(c.text.begin(), c.text.end());
        // For 8:05 this is 485/1440; the dot separates minutes just as the colon does and is no
        // decimal point.
        EXPECT_DOUBLE_EQ(time, (c.hours * 60 + c.minutes) / 1440.0);
    }
}

TEST(TimeOfDay, RefusesAnythingElseAndKeepsTheTime) {
    // Among these are a missing separator, three-digit parts, out-of-range hours and minutes, and
    // a full-width digit eight, which is a digit in Unicode but not accepted here.
    const std::u16string refused[] = {
        u"24:00",  u"12:60", u"1230",  u"8:",   u"8:05x", u"",    u"   ",       u":05",
        u"123:05", u"8:055", u"8::05", u"8,05", u"-1:00", u"8 5", u"\uff18:05",
    };
    for (const std::u16string& text : refused) {
        double time = 0.25;
        EXPECT_FALSE(ParseTimeOfDay(text, &time)) << std::string(text.begin(), text.end());
        EXPECT_EQ(time, 0.25);
    }
    // A valid time followed by blanks past the length the edit reads is refused, not cut.
    EXPECT_TRUE(ParseTimeOfDay(u"8:05" + std::u16string(252, u' '), nullptr));
    // The limit is 256 characters: four for the time plus 252 blanks pass, one blank more is
    // refused. The null pointer shows that a caller may check a text without taking the time.
    EXPECT_FALSE(ParseTimeOfDay(u"8:05" + std::u16string(253, u' '), nullptr));
}

TEST(TimeOfDay, ShowsHoursAndMinutes) {
    EXPECT_EQ(FormatTimeOfDay(0.5), u"12:00");
    EXPECT_EQ(FormatTimeOfDay(0.0), u"00:00");
    EXPECT_EQ(FormatTimeOfDay((8 * 60 + 5) / 1440.0), u"08:05");
    EXPECT_EQ(FormatTimeOfDay(45000.75), u"18:00");         // the time of day of a date
    // 1439.6 minutes round to 1440, which is a full day and has to wrap to 00:00 instead of
    // showing 24:00.
    EXPECT_EQ(FormatTimeOfDay(1439.6 / 1440.0), u"00:00");  // rounds to the next midnight
    EXPECT_EQ(FormatTimeOfDay(std::nan("")), u"00:00");
    // What it shows reads back as the same minute.
    for (int minute = 0; minute < 1440; minute += 7) {
        double time = -1.0;
        // Steps of 7 try 206 times of the day, and since 7 and 60 share no factor, every minute
        // value from 0 to 59 occurs.
        ASSERT_TRUE(ParseTimeOfDay(FormatTimeOfDay(minute / 1440.0), &time));
        EXPECT_DOUBLE_EQ(time, minute / 1440.0);
    }
}

}  // namespace
