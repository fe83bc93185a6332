// The application object's logic: the start-up order as a trace of its hooks, the commands that
// other starts forward (good, malformed, over-long and unknown) and the queue that holds them
// while a modal dialog is open.

#include "app/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each traced hook adds its name and then returns a preset result, so a test can compare the whole
// start-up order as one list. With the defaults every step succeeds, and a test switches off just
// the one it wants to fail.
struct TraceHooks : IQPStartupHooks {
    std::vector<std::string> trace;
    bool data_ok = true, frame_ok = true, main_window = true, shell_ok = true;

    bool CreateApplicationData() override {
        trace.push_back("data");
        return data_ok;
    }
    void SetDefaultPrinterLandscape() override { trace.push_back("landscape"); }
    bool CreateMainFrame() override {
        // Recorded before the result is returned, so a failing step still appears as the last
        // entry of the trace.
        trace.push_back("frame");
        return frame_ok;
    }
    void ShowSplash(bool enabled) override { trace.push_back(enabled ? "splash" : "no splash"); }
    void RegisterDialogs() override { trace.push_back("dialogs"); }
    void ShowMainWindow() override { trace.push_back("show"); }
    void WaitForSplash() override { trace.push_back("wait"); }
    // Not traced, so RunStartup may ask for the window at any point without changing the expected
    // lists.
    bool HasMainWindow() const override { return main_window; }
    void ShowStartupScreen() override { trace.push_back("startup screen"); }
    bool RunShellCommand(const SQPShellCommand& command) override {
        // The kind is recorded as its number: opening is 1, printing 2 and printing to a named
        // printer 3.
        trace.push_back("shell " + std::to_string(command.kind));
        return shell_ok;
    }
};

using Trace = std::vector<std::string>;

TEST(Startup, RunsItsStepsInOrderAndEndsWithTheScreenOrTheShellCommand) {
    // These seven steps are the same for every command. Only the entry after them differs, which
    // each case gives as its last.
    const Trace common = {"data", "landscape", "frame", "splash", "dialogs", "show", "wait"};
    using R = EQPStartupResult;
    struct Case {
        SQPShellCommand::Kind kind;
        bool shell_ok;
        EQPStartupResult result;
        const char* last;
    };
    // A new document runs no shell command and ends with the startup screen. The other kinds run
    // the command and never show that screen.
    const Case cases[] = {
        {SQPShellCommand::kNew, true, R::kRunning, "startup screen"},
        {SQPShellCommand::kOpen, true, R::kRunning, "shell 1"},
        {SQPShellCommand::kOpen, false, R::kFailed, "shell 1"},
        // Printing ends the program, with success only when the document printed.
        {SQPShellCommand::kPrint, true, R::kPrinted, "shell 2"},
        {SQPShellCommand::kPrint, false, R::kFailed, "shell 2"},
        {SQPShellCommand::kPrintTo, true, R::kPrinted, "shell 3"},
        {SQPShellCommand::kPrintTo, false, R::kFailed, "shell 3"},
    };
    for (const Case& c : cases) {
        TraceHooks hooks;
        hooks.shell_ok = c.shell_ok;
        SQPShellCommand command;
        command.kind = c.kind;
        EXPECT_EQ(RunStartup(hooks, command), c.result) << c.kind;
        Trace expected = common;
        expected.push_back(c.last);
        EXPECT_EQ(hooks.trace, expected) << c.kind;
    }
}

// Covers two points of failure. Without a frame nothing after it runs, not even the splash.
// Without a main window all seven common steps run, but neither the startup screen nor a shell
// command follows.
TEST(Startup, AFailedStepStopsWhatFollows) {
    TraceHooks no_frame;
    no_frame.frame_ok = false;
    EXPECT_EQ(RunStartup(no_frame, SQPShellCommand{}), EQPStartupResult::kFailed);
    EXPECT_EQ(no_frame.trace, (Trace{"data", "landscape", "frame"}));

    TraceHooks window_gone;
    window_gone.main_window = false;
    SQPShellCommand quiet;
    // Switching the splash off does not skip the hook. It is still called with false, hence "no
    // splash" in the trace.
    quiet.splash = false;
    EXPECT_EQ(RunStartup(window_gone, quiet), EQPStartupResult::kFailed);
    EXPECT_EQ(window_gone.trace,
              (Trace{"data", "landscape", "frame", "no splash", "dialogs", "show", "wait"}));
}

TEST(ForwardedCommands, GoodCommandsRoundTripAndBadOnesAreRefused) {
    // A tab separates the fields, so the blanks in "/tmp/a b" and "Office Laser" must survive, as
    // must letters outside ASCII.
    const SQPForwardedCommand good[] = {
        {SQPForwardedCommand::kOpen, u"/home/ann/plan.hmp", u""},
        {SQPForwardedCommand::kPrint, u"/tmp/a b/\u00e9t\u00e9.hmp", u""},
        {SQPForwardedCommand::kPrintTo, u"/tmp/x.hmp", u"Office Laser"},
    };
    for (const SQPForwardedCommand& command : good) {
        SQPForwardedCommand parsed;
        std::string reason;
        ASSERT_TRUE(hmp::app::ParseForwardedCommand(hmp::app::FormatForwardedCommand(command),
                                                    &parsed, &reason))
            << reason;
        EXPECT_EQ(parsed.kind, command.kind);
        EXPECT_EQ(parsed.file, command.file);
        EXPECT_EQ(parsed.printer, command.printer);
    }

    // With "open", the tab and the leading slash this makes 606 characters, well over the limit.
    const std::u16string long_path = u"/" + std::u16string(600, u'a');
    // Each text breaks one rule: a missing or empty file, a relative path, an unknown or
    // upper-case verb, a field too many, a missing or empty printer, a control character, or the
    // length. The length 12 given with the NUL text keeps the characters from the NUL on, where a
    // plain literal would end at "/tmp/".
    const std::u16string bad[] = {
        u"",
        u"open",
        u"open\t",
        u"open\trelative/plan.hmp",
        u"close\t/tmp/x.hmp",
        u"OPEN\t/tmp/x.hmp",
        u"open\t/tmp/x.hmp\textra",
        u"printto\t/tmp/x.hmp",
        u"printto\t/tmp/x.hmp\t",
        u"open\t/tmp/x\n.hmp",
        std::u16string(u"open\t/tmp/\0x", 12),
        u"open\t" + long_path,
    };
    for (const std::u16string& text : bad) {
        SQPForwardedCommand parsed;
        // A marker to show that a refused command leaves the caller's object as it was.
        parsed.file = u"untouched";
        std::string reason;
        EXPECT_FALSE(hmp::app::ParseForwardedCommand(text, &parsed, &reason))
            << std::string(text.begin(), text.end());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(parsed.file, u"untouched");
    }
}

TEST(ForwardedCommands, TheLengthLimitIsFiveHundredAndTwentyCharacters) {
    const std::u16string head = u"open\t/";
    // The head has 6 characters, so 513 letters fill it up to 519, the longest text accepted here.
    // One more makes 520 and is refused.
    const std::u16string fits = head + std::u16string(519 - head.size(), u'a');
    const std::u16string too_long = fits + u"a";
    ASSERT_EQ(fits.size(), 519u);
    SQPForwardedCommand parsed;
    std::string reason;
    EXPECT_TRUE(hmp::app::ParseForwardedCommand(fits, &parsed, &reason));
    EXPECT_FALSE(hmp::app::ParseForwardedCommand(too_long, &parsed, &reason));
    // The exact reason shows that the length caused the refusal and not the path.
    EXPECT_EQ(reason, "command too long");
}

TEST(DeferredCommands, OneRunsPerIdlePassInArrivalOrderOnceTheWindowIsReady) {
    CQPDeferredCommands queue;
    std::vector<std::u16string> ran;
    auto run = [&](const SQPForwardedCommand& command) { ran.push_back(command.file); };
    queue.Append({SQPForwardedCommand::kOpen, u"/a.hmp", u""});
    queue.Append({SQPForwardedCommand::kOpen, u"/b.hmp", u""});

    // A pass that is not ready returns false and keeps both commands for later.
    EXPECT_FALSE(queue.OnIdle(false, run));  // the dialog is still open
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(queue.OnIdle(true, run));
    EXPECT_EQ(ran, std::vector<std::u16string>{u"/a.hmp"});
    // True means that this pass ran a command, not that more are waiting: the queue is empty
    // afterwards, and only the next pass returns false.
    EXPECT_TRUE(queue.OnIdle(true, run));
    EXPECT_EQ(ran, (std::vector<std::u16string>{u"/a.hmp", u"/b.hmp"}));
    EXPECT_FALSE(queue.OnIdle(true, run));
    EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
