#pragma once
// The application object's logic without windows: the start-up order, the shell command the
// command line asks for, the commands other starts of the program forward, and the queue that
// holds them while a modal dialog is open.
//
// Start-up runs its steps through hooks in a fixed order: application data, landscape printer
// default, the main frame, the splash, the dialogs, the main window, waiting for the splash, and
// then either the start-up screen (no file named) or the shell command. A failed step ends the
// start-up; printing always ends the program afterwards.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// What the command line asks for.
struct SQPShellCommand {
    enum Kind { kNew, kOpen, kPrint, kPrintTo };
    Kind kind = kNew;
    // kOpen: every file to open, in order; kPrint and kPrintTo: the one file.
    std::vector<std::u16string> files;
    std::u16string printer;
    bool splash = true;
};

class IQPStartupHooks {
public:
    virtual ~IQPStartupHooks() = default;
    virtual bool CreateApplicationData() = 0;
    virtual void SetDefaultPrinterLandscape() = 0;
    virtual bool CreateMainFrame() = 0;
    virtual void ShowSplash(bool enabled) = 0;
    virtual void RegisterDialogs() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void WaitForSplash() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual void ShowStartupScreen() = 0;
    // Opens (or prints) what the shell command names; false when that failed.
    virtual bool RunShellCommand(const SQPShellCommand& command) = 0;
};

// How the start-up ended: the program goes on to its event loop, or it ends, with success only
// when a print request printed its document.
enum class EQPStartupResult { kRunning, kFailed, kPrinted };
EQPStartupResult RunStartup(IQPStartupHooks& hooks, const SQPShellCommand& command);

// A command forwarded by another start of the program.
struct SQPForwardedCommand {
    enum Kind { kOpen, kPrint, kPrintTo };
    Kind kind = kOpen;
    std::u16string file;
    std::u16string printer;
};

namespace hmp::app {
// Commands of this length or more are refused.
inline constexpr size_t kMaxForwardedCommand = 520;

// The text form sent between starts: "open\t<file>", "print\t<file>",
// "printto\t<file>\t<printer>". Files must be absolute paths.
std::u16string FormatForwardedCommand(const SQPForwardedCommand& command);
// False (with a reason) for an over-long, unknown or malformed command.
bool ParseForwardedCommand(const std::u16string& text, SQPForwardedCommand* command,
                           std::string* reason);
}  // namespace hmp::app

// Forwarded commands that arrive while the main window is disabled (a modal dialog is open) wait
// here; each idle pass runs the oldest one once the window is enabled and visible again.
class CQPDeferredCommands {
public:
    using Runner = std::function<void(const SQPForwardedCommand&)>;

    void Append(SQPForwardedCommand command) { queue_.push_back(std::move(command)); }
    size_t Count() const { return queue_.size(); }
    // One idle pass: runs at most one command; true when one ran.
    bool OnIdle(bool window_ready, const Runner& run);

private:
    std::deque<SQPForwardedCommand> queue_;
};
