// The time scale dialog's tier rules and write-back, and the project selection dialog's
// controller, without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/select_project_dlg_controller.h"
#include "dialogs/time_scale_dlg_controller.h"
#include "gantt/time_scale.h"
#include "model/outline/project_interface.h"
#include "tests/gantt/gantt_controller_fixture.h"

namespace {

using hmp::dialogs::CTierUnitChoice;
using hmp::dialogs::IsValidTierPair;
using hmp::dialogs::MaxTierCount;

struct TierCase {
    int32_t top;
    int32_t bottom;
    int32_t count;
    bool valid;
};

// One top unit of nominal length must hold count bottom units.
constexpr TierCase kTierCases[] = {
    {kQPUnitMonths, kQPUnitDays, 31, true},   // 31 days in a nominal month
    {kQPUnitMonths, kQPUnitDays, 32, false},  //
    {kQPUnitWeeks, kQPUnitWeeks, 1, true},    // equal units: count 1 only
    {kQPUnitWeeks, kQPUnitWeeks, 2, false},   //
    {kQPUnitDays, kQPUnitWeeks, 1, false},    // bottom coarser than top
    {kQPUnitYears, kQPUnitMonths, 12, true},  // 372 days hold 12 months of 31
    {kQPUnitYears, kQPUnitMonths, 13, false},
    {kQPUnitQuarters, kQPUnitThirdsOfMonths, 9, true},  // 93 days, thirds of 10
    {kQPUnitQuarters, kQPUnitThirdsOfMonths, 10, false},
    {kQPUnitDays, kQPUnitHours, 24, true},
    {kQPUnitDays, kQPUnitHours, 25, false},
    {kQPUnitHours, kQPUnitMinutes, 60, true},
    {kQPUnitHours, kQPUnitMinutes, 61, false},
    {kQPUnitWeeks, kQPUnitDays, 7, true},
    {kQPUnitWeeks, kQPUnitDays, 8, false},
    {kQPUnitMonths, kQPUnitWeeks, 4, true},
    {kQPUnitMonths, kQPUnitWeeks, 5, false},
};

TEST(TimeScaleDialogTest, TierPairsFollowTheNominalLengths) {
    for (const TierCase& c : kTierCases) {
        EXPECT_EQ(IsValidTierPair(c.top, c.bottom, c.count), c.valid)
            << "top " << c.top << " bottom " << c.bottom << " count " << c.count;
    }
    EXPECT_EQ(MaxTierCount(kQPUnitDays), 365);
    EXPECT_EQ(MaxTierCount(kQPUnitHours), 100);
    EXPECT_EQ(MaxTierCount(kQPUnitWeeks), 100);
}

TEST(TimeScaleDialogTest, AUnitChoiceThatCrossesTheOtherTierIsRefused) {
    CTierUnitChoice choice;
    choice.Reset(kQPUnitWeeks, kQPUnitDays);
    EXPECT_FALSE(choice.ChooseTop(kQPUnitHours));  // finer than the bottom
    EXPECT_EQ(choice.Top(), kQPUnitWeeks);
    EXPECT_TRUE(choice.ChooseTop(kQPUnitDays));  // equal is left to the rule on OK
    EXPECT_EQ(choice.Top(), kQPUnitDays);
    EXPECT_FALSE(choice.ChooseBottom(kQPUnitMonths));  // coarser than the top
    EXPECT_EQ(choice.Bottom(), kQPUnitDays);
    EXPECT_TRUE(choice.ChooseBottom(kQPUnitMinutes));
    EXPECT_EQ(choice.Bottom(), kQPUnitMinutes);
}

class TimeScaleApplyTest : public ::testing::Test {
protected:
    TimeScaleApplyTest() {
        scale.SetTopTierUnits(kQPUnitWeeks);
        scale.SetBottomTierUnits(kQPUnitDays);
        scale.ResetScale();
        scale.SetStartDate(kWednesday);
        controller.InitData();
        controller.SetTimeScale(&scale);
    }
    CQPTimeScaleDlgData& Data() { return *controller.GetTimeScaleData(); }

    // 4 January 2023, a Wednesday, at noon.
    static constexpr double kWednesday = 44930.0;
    CQPTimeScale scale;
    CQPTimeScaleDlgController controller;
};

TEST_F(TimeScaleApplyTest, LoadsTheTiersAndWritesOnlyChangedFields) {
    EXPECT_EQ(Data().topUnits.GetValue(), kQPUnitWeeks);
    EXPECT_EQ(Data().bottomUnits.GetValue(), kQPUnitDays);
    EXPECT_EQ(Data().bottomCount.GetValue(), 1);
    for (int32_t field = 0; field < 5; ++field) {
        EXPECT_EQ(Data().GetFieldState(field), hmp::dialogs::kStateUnchanged);
    }
    Data().topUnits = kQPUnitMonths;
    Data().bottomCount = 2;
    Data().bottomAlign = kQPAlignRight;
    // Behind the dialog's back: an unchanged field must not write its loaded value over it.
    scale.SetTopTierAlign(kQPAlignCenter);
    controller.Apply();
    EXPECT_EQ(scale.GetTopTierUnits(), kQPUnitMonths);
    EXPECT_EQ(scale.GetBottomTierUnits(), kQPUnitDays);
    EXPECT_EQ(scale.GetBottomTierCount(), 2);
    EXPECT_EQ(scale.GetBottomTierAlign(), kQPAlignRight);
    EXPECT_EQ(scale.GetTopTierAlign(), kQPAlignCenter);
    EXPECT_DOUBLE_EQ(scale.GetScale(), 0.5);
}

TEST_F(TimeScaleApplyTest, UnchangedStillResetsTheScaleAndReroundsTheStart) {
    // The scale's bottom unit changes behind the dialog: OK writes no tier value, yet the scale
    // follows the scale's own bottom unit and the start is rounded to its grid (weeks).
    scale.SetBottomTierUnits(kQPUnitWeeks);
    ASSERT_DOUBLE_EQ(scale.GetScale(), 1.0);
    controller.Apply();
    EXPECT_EQ(scale.GetBottomTierUnits(), kQPUnitWeeks);
    EXPECT_DOUBLE_EQ(scale.GetScale(), CQPTimeScale::UnitsPerDay(kQPUnitWeeks));
    double expected = kWednesday;
    CQPTimeScale::RoundDate(kQPUnitWeeks, 1, expected, scale.GetWeekStart());
    EXPECT_DOUBLE_EQ(scale.GetStartDate(), expected);
    EXPECT_NE(scale.GetStartDate(), kWednesday);
}

class SelectProjectTest : public hmp::gantt::test::GanttFixture {
protected:
    IQPProject* AddProject(const std::u16string& name) {
        IQPProject* added = nullptr;
        Edit([&] {
            added = Projects()->AddProject();
            added->SetName(name);
        });
        return added;
    }
};

TEST_F(SelectProjectTest, CandidatesSortByNameAndTheChoiceFollowsTheLastRun) {
    IQPProject* roads = AddProject(u"roads");
    IQPProject* bridges = AddProject(u"Bridges");
    IQPProject* canals = AddProject(u"Canals");
    CQPSelectProjectDlgController controller;
    controller.InitData();
    controller.SetProjects({roads, bridges, canals});
    controller.SetTaskFocused(false);
    EXPECT_FALSE(controller.IsSubtaskAllowed());
    EXPECT_EQ(controller.GetSortedCandidates(), (std::vector<IQPProject*>{bridges, canals, roads}));
    EXPECT_EQ(controller.GetCandidates(), (std::vector<IQPProject*>{roads, bridges, canals}));

    controller.SetChoice(canals, true, true);
    EXPECT_EQ(controller.GetChosenProject(), canals);
    EXPECT_TRUE(controller.InsertUnderFocusedTask());
    EXPECT_TRUE(controller.IsAccepted());
    // A later Cancel clears the choice.
    controller.SetChoice(nullptr, false, false);
    EXPECT_EQ(controller.GetChosenProject(), nullptr);
    EXPECT_FALSE(controller.InsertUnderFocusedTask());
    EXPECT_FALSE(controller.IsAccepted());
}

}  // namespace
