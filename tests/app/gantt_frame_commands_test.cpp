// The Gantt frame's command table against a recording view.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/command_ids.h"
#include "app/gantt_frame_commands.h"

namespace {

// Runs the frame's command table with no window at all: a recording view takes the place of the
// real one and notes the commands run and the updates asked for. Harness connects the three
// callbacks of the table to plain fields, so a test sets the frame's situation by setting a field
// and then calls RunCommand or Update. The callbacks read those fields at the moment of the call,
// so a change in the middle of a test counts from the next command on. What happened is then read
// from runs, updates, fits and printed, or from the returned state.
class RecordingView : public IQPGanttCommandSink {
public:
    void RunGanttCommand(int32_t id) override { runs.push_back(id); }
    SQPCommandState UpdateGanttCommand(int32_t id) override {
        updates.push_back(id);
        auto it = states.find(id);
        // An id without an entry in states counts as enabled, unchecked and without text, so a
        // test lists only the commands that differ. The empty text also shows that any item text
        // comes from the command table.
        return it == states.end() ? SQPCommandState{true, false, {}} : it->second;
    }
    bool CanPrint() override { return can_print; }
    void FitAllColumns() override { ++fits; }

    std::vector<int32_t> runs;
    std::vector<int32_t> updates;
    std::map<int32_t, SQPCommandState> states;
    bool can_print = true;
    int fits = 0;
};

struct Harness {
    RecordingView view;
    bool shows_view = true;
    bool focus_in_pane = false;
    std::vector<int32_t> printed;
    // The callbacks capture this, so a Harness has to stay where it was built and must not be
    // copied or moved.
    CQPGanttFrameCommands commands{CQPGanttFrameCommands::Site{
        [this]() -> IQPGanttCommandSink* { return shows_view ? &view : nullptr; },
        [this] { return focus_in_pane; },
        [this](int32_t id) { printed.push_back(id); },
    }};

    // Also checks that the table knows the id at all, since UpdateCommand reports that apart from
    // the state it fills in.
    SQPCommandState Update(int32_t id) {
        SQPCommandState state;
        EXPECT_TRUE(commands.UpdateCommand(id, state)) << id;
        return state;
    }
};

TEST(GanttFrameCommands, WithoutViewEveryCommandIsHarmlessAndDisabled) {
    Harness h;
    h.shows_view = false;
    for (int32_t id : CQPGanttFrameCommands::GanttFrameCommandIds()) {
        const SQPCommandState state = h.Update(id);
        EXPECT_FALSE(state.enabled) << id;
        EXPECT_FALSE(state.checked) << id;
        // Some ids are only updated here and not run, such as kCmdFilePrintSetup and
        // kCmdPageSetup, so RunCommand is called just for those the table handles.
        if (h.commands.HandlesCommand(id)) {
            h.commands.RunCommand(id);
        }
    }
    EXPECT_TRUE(h.view.runs.empty());
    EXPECT_TRUE(h.view.updates.empty());
    EXPECT_TRUE(h.printed.empty());
    EXPECT_EQ(h.view.fits, 0);
}

TEST(GanttFrameCommands, FontSizeUpdatesAskForTheViewFirst) {
    Harness h;
    h.shows_view = false;
    EXPECT_FALSE(h.Update(kCmdIncreaseFontSize).enabled);
    EXPECT_FALSE(h.Update(kCmdDecreaseFontSize).enabled);
    h.shows_view = true;
    // Only decrease gets a disabled state. Increase falls back to the enabled default, so the two
    // results differ only through the view's answer.
    h.view.states[kCmdDecreaseFontSize] = SQPCommandState{false, false, {}};
    EXPECT_TRUE(h.Update(kCmdIncreaseFontSize).enabled);
    EXPECT_FALSE(h.Update(kCmdDecreaseFontSize).enabled);
}

TEST(GanttFrameCommands, ViewCommandsGoToTheViewAsTheyAre) {
    Harness h;
    for (int32_t id : CQPGanttFrameCommands::GanttFrameViewCommands()) {
        h.commands.RunCommand(id);
    }
    const auto ids = CQPGanttFrameCommands::GanttFrameViewCommands();
    // Comparing the whole list checks that each command arrives once, with its id unchanged and in
    // the order it was sent.
    EXPECT_EQ(h.view.runs, std::vector<int32_t>(ids.begin(), ids.end()));
    // The four link types and Select All are among them, each under its own number.
    for (int32_t id : {kCmdLinkFinishStart, kCmdLinkStartStart, kCmdLinkFinishFinish,
                       kCmdLinkStartFinish, kCmdEditSelectAll}) {
        EXPECT_NE(std::find(h.view.runs.begin(), h.view.runs.end(), id), h.view.runs.end()) << id;
    }
}

TEST(GanttFrameCommands, UpdatesCarryTheViewsEnableAndCheck) {
    Harness h;
    h.view.states[kCmdMilestone] = SQPCommandState{true, true, {}};
    h.view.states[kCmdDeadline] = SQPCommandState{false, false, {}};
    h.view.states[kCmdShowCriticalPath] = SQPCommandState{true, true, {}};
    EXPECT_TRUE(h.Update(kCmdMilestone).checked);
    EXPECT_FALSE(h.Update(kCmdDeadline).enabled);
    EXPECT_TRUE(h.Update(kCmdShowCriticalPath).checked);
    // Zoom in has no entry in states, so this is the view's default answer coming through.
    EXPECT_TRUE(h.Update(kCmdZoomIn).enabled);
}

TEST(GanttFrameCommands, ItemTextsWhileTheFrameIsActive) {
    struct Case {
        int32_t id;
        std::u16string text;
    };
    const Case cases[] = {
        {kCmdEditCopy, u"Copy\tCtrl + C"},         {kCmdEditCut, u"Cut\tCtrl + X"},
        {kCmdEditPaste, u"Paste\tCtrl + V"},       {kCmdInsertTask, u"Insert New Task\tIns"},
        {kCmdDeleteTasks, u"Delete Task(s)\tDel"}, {kCmdZoomIn, u""},
    };
    Harness h;
    // Paste is disabled, yet the loop below still expects its text: the text does not depend on
    // the enabled flag.
    h.view.states[kCmdEditPaste] = SQPCommandState{false, false, {}};
    for (const Case& c : cases) {
        EXPECT_EQ(h.Update(c.id).text, c.text) << c.id;
    }
    // Without a view the items still read the frame's texts, disabled.
    h.shows_view = false;
    const SQPCommandState copy = h.Update(kCmdEditCopy);
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.text, u"Copy\tCtrl + C");
}

// Del in that grid must not delete tasks of the chart behind it. The same command is run twice
// with only the focus changed, so the missing first run can come only from the focus.
TEST(GanttFrameCommands, DeleteDoesNothingWhileTheAssignResourcesGridHasTheFocus) {
    Harness h;
    h.focus_in_pane = true;
    h.commands.RunCommand(kCmdDeleteTasks);
    EXPECT_TRUE(h.view.runs.empty());
    h.focus_in_pane = false;
    h.commands.RunCommand(kCmdDeleteTasks);
    EXPECT_EQ(h.view.runs, std::vector<int32_t>{kCmdDeleteTasks});
}

TEST(GanttFrameCommands, PrintingGoesToTheWindowHostAndSetUpStaysWithTheDocument) {
    Harness h;
    for (int32_t id : {kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview}) {
        ASSERT_TRUE(h.commands.HandlesCommand(id)) << id;
        h.commands.RunCommand(id);
    }
    EXPECT_EQ(h.printed,
              (std::vector<int32_t>{kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview}));
    // The table does not run these two, but it does answer their updates, as the loop below shows,
    // so HandlesCommand and UpdateCommand cover different sets of ids.
    EXPECT_FALSE(h.commands.HandlesCommand(kCmdFilePrintSetup));
    EXPECT_FALSE(h.commands.HandlesCommand(kCmdPageSetup));
    for (int32_t id : {kCmdFilePrintSetup, kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview,
                       kCmdPageSetup}) {
        EXPECT_TRUE(h.Update(id).enabled) << id;
    }
    // One answer from the view's CanPrint switches all five items, the two set-up commands
    // included.
    h.view.can_print = false;
    for (int32_t id : {kCmdFilePrintSetup, kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview,
                       kCmdPageSetup}) {
        EXPECT_FALSE(h.Update(id).enabled) << id;
    }
    // Drops the three ids recorded above, so the last check sees only the run made while printing
    // is off. RunCommand has to respect CanPrint itself and not count on the item being disabled.
    h.printed.clear();
    h.commands.RunCommand(kCmdFilePrint);
    EXPECT_TRUE(h.printed.empty());
}

TEST(GanttFrameCommands, FitAllColumnsReachesTheGrid) {
    Harness h;
    EXPECT_TRUE(h.Update(kCmdFitAllColumns).enabled);
    h.commands.RunCommand(kCmdFitAllColumns);
    // The command arrives through FitAllColumns, a call of its own in the sink, so it is counted
    // in fits.
    EXPECT_EQ(h.view.fits, 1);
}

}  // namespace
