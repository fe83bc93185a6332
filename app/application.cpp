/*
 * Drives program start-up through the caller's hooks, and turns commands sent between program
 * starts into tab-separated text and back. RunStartup stops at the first failed step and maps the
 * outcome to a result. The forwarding half is independent of it: FormatForwardedCommand builds the
 * text, ParseForwardedCommand checks it strictly and fills a command, and CQPDeferredCommands
 * holds such commands until an idle pass may run one.
 */
#include "app/application.h"

EQPStartupResult RunStartup(IQPStartupHooks& hooks, const SQPShellCommand& command) {
    if (!hooks.CreateApplicationData()) {
        return EQPStartupResult::kFailed;
    }
    hooks.SetDefaultPrinterLandscape();
    if (!hooks.CreateMainFrame()) {
        return EQPStartupResult::kFailed;
    }
    hooks.ShowSplash(command.splash);
    hooks.RegisterDialogs();
    hooks.ShowMainWindow();
    hooks.WaitForSplash();
    // Both the start-up screen and the shell command come after this check, so neither runs
    // without a main window.
    if (!hooks.HasMainWindow()) {
        return EQPStartupResult::kFailed;
    }
    if (command.kind == SQPShellCommand::kNew) {
        hooks.ShowStartupScreen();
        return EQPStartupResult::kRunning;
    }
    const bool done = hooks.RunShellCommand(command);
    // Printing from the command line ends the program either way.
    if (command.kind == SQPShellCommand::kPrint || command.kind == SQPShellCommand::kPrintTo) {
        return done ? EQPStartupResult::kPrinted : EQPStartupResult::kFailed;
    }
    return done ? EQPStartupResult::kRunning : EQPStartupResult::kFailed;
}

namespace hmp::app {

namespace {
constexpr char16_t kOpen[] = u"open";
constexpr char16_t kPrint[] = u"print";
constexpr char16_t kPrintTo[] = u"printto";

std::vector<std::u16string> SplitTabs(const std::u16string& text) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        const size_t tab = text.find(u'\t', start);
        // A tab at the very end still yields a last, empty part, and empty text yields one empty
        // part, so the result has at least one element and parts[0] is valid in the parser.
        parts.push_back(text.substr(start, tab == std::u16string::npos ? tab : tab - start));
        if (tab == std::u16string::npos) {
            return parts;
        }
        start = tab + 1;
    }
}

bool Fail(std::string* reason, const char* text) {
    if (reason != nullptr) {
        *reason = text;
    }
    return false;
}
}  // namespace

// Does not check its input: a tab inside the file name, or a result of 520 characters or more, is
// refused only by ParseForwardedCommand. A kind outside the three gives an empty string, which the
// parser refuses as well.
std::u16string FormatForwardedCommand(const SQPForwardedCommand& command) {
    switch (command.kind) {
        case SQPForwardedCommand::kOpen:
            return std::u16string(kOpen) + u"\t" + command.file;
        case SQPForwardedCommand::kPrint:
            return std::u16string(kPrint) + u"\t" + command.file;
        case SQPForwardedCommand::kPrintTo:
            return std::u16string(kPrintTo) + u"\t" + command.file + u"\t" + command.printer;
    }
    return {};
}

bool ParseForwardedCommand(const std::u16string& text, SQPForwardedCommand* command,
                           std::string* reason) {
    if (text.size() >= kMaxForwardedCommand) {
        return Fail(reason, "command too long");
    }
    for (char16_t c : text) {
        if (c < 0x20 && c != u'\t') {
            return Fail(reason, "control character in command");
        }
    }
    const std::vector<std::u16string> parts = SplitTabs(text);
    // Filled first and moved to the caller only at the end, so a refused text leaves *command
    // untouched.
    SQPForwardedCommand parsed;
    // The part count must match exactly: "open\t/a\tb" splits into three parts and is refused as
    // unknown, not opened as "/a".
    if (parts[0] == kOpen && parts.size() == 2) {
        parsed.kind = SQPForwardedCommand::kOpen;
    } else if (parts[0] == kPrint && parts.size() == 2) {
        parsed.kind = SQPForwardedCommand::kPrint;
    } else if (parts[0] == kPrintTo && parts.size() == 3) {
        parsed.kind = SQPForwardedCommand::kPrintTo;
        if (parts[2].empty()) {
            return Fail(reason, "no printer named");
        }
        parsed.printer = parts[2];
    } else {
        return Fail(reason, "unknown command");
    }
    parsed.file = parts[1];
    if (parsed.file.empty() || parsed.file[0] != u'/') {
        return Fail(reason, "file name is not absolute");
    }
    *command = std::move(parsed);
    return true;
}

}  // namespace hmp::app

bool CQPDeferredCommands::OnIdle(bool window_ready, const Runner& run) {
    if (!window_ready || queue_.empty()) {
        return false;
    }
    // Taken off the queue before it runs, so a runner that appends commands or causes another idle
    // pass cannot run this one twice.
    SQPForwardedCommand command = std::move(queue_.front());
    queue_.pop_front();
    run(command);
    return true;
}
