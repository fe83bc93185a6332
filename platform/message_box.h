#pragma once
// The message box of every subsystem. Core code asks through ShowMessageBox; the process-wide
// service answers. Headless runs answer 1 ("nothing shown") without asking anybody; the user
// interface installs a real box; tests install a recording box with scripted answers.
//
// Flags: 0x20 Yes, No and Cancel; 2 OK and Cancel; 4, 8 or 16 Yes and No; otherwise OK alone
// (1 is used for OK). Bits 8-11: 0x100 information, 0x200 question, 0x300 warning, 0x400 error
// icon. Answers: 0 OK, 2 Yes, 3 No, 1 anything else (Cancel, the box closed, nothing shown).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hmp::platform {

inline constexpr int32_t kMessageBoxOk = 0;
inline constexpr int32_t kMessageBoxOther = 1;
inline constexpr int32_t kMessageBoxYes = 2;
inline constexpr int32_t kMessageBoxNo = 3;

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };

inline constexpr uint32_t kMessageBoxYesNoCancel = 0x20;
enum class MessageBoxIcon { kNone, kInformation, kQuestion, kWarning, kError };

struct MessageBoxStyle {
    MessageBoxButtons buttons = MessageBoxButtons::kOk;
    MessageBoxIcon icon = MessageBoxIcon::kNone;
};

// The buttons and icon the flags ask for.
MessageBoxStyle DecodeMessageBoxFlags(uint32_t flags);

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual int32_t Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) = 0;
};

// Shows nothing and answers 1, like a box without a main window to own it.
class HeadlessMessageBox : public IMessageBox {
public:
    int32_t Show(std::u16string_view, std::u16string_view, uint32_t) override {
        return kMessageBoxOther;
    }
};

// Records every question and answers from a script, then 1 once the script is used up.
class RecordingMessageBox : public IMessageBox {
public:
    struct Call {
        std::u16string text;
        std::u16string caption;
        uint32_t flags = 0;
    };

    int32_t Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) override;

    void Script(std::vector<int32_t> answers) { answers_.assign(answers.begin(), answers.end()); }
    const std::vector<Call>& Calls() const { return calls_; }

private:
    std::vector<Call> calls_;
    std::deque<int32_t> answers_;
};

// The process-wide service: headless until one is installed. Installing null restores the
// headless one.
IMessageBox& MessageBoxService();
void SetMessageBoxService(std::unique_ptr<IMessageBox> service);

}  // namespace hmp::platform

int32_t ShowMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t flags);
