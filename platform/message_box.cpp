/*
 * Answers message boxes through one replaceable process-wide service: ShowMessageBox hands its
 * arguments unchanged to whatever is installed and returns that answer. A separate decoder turns
 * packed flags into buttons and an icon.
 */
#include "platform/message_box.h"

namespace hmp::platform {
namespace {

std::unique_ptr<IMessageBox>& Installed() {
    static std::unique_ptr<IMessageBox> service = std::make_unique<HeadlessMessageBox>();
    return service;
}

}  // namespace

MessageBoxStyle DecodeMessageBoxFlags(uint32_t flags) {
    MessageBoxStyle style;
    // The first match wins, so 0x22 gives Yes, No and Cancel.
    if ((flags & kMessageBoxYesNoCancel) != 0) {
        style.buttons = MessageBoxButtons::kYesNoCancel;
    } else if ((flags & 2u) != 0) {
        style.buttons = MessageBoxButtons::kOkCancel;
    } else if ((flags & (4u | 8u | 16u)) != 0) {
        style.buttons = MessageBoxButtons::kYesNo;
    }
    // The four bits are compared as one number, not tested singly: 0x304 is a warning with Yes and
    // No, while 0x500 has no icon.
    switch (flags & 0xF00u) {
        case 0x100u:
            style.icon = MessageBoxIcon::kInformation;
            break;
        case 0x200u:
            style.icon = MessageBoxIcon::kQuestion;
            break;
        case 0x300u:
            style.icon = MessageBoxIcon::kWarning;
            break;
        case 0x400u:
            style.icon = MessageBoxIcon::kError;
            break;
        default:
            break;
    }
    return style;
}

int32_t RecordingMessageBox::Show(std::u16string_view text, std::u16string_view caption,
                                  uint32_t flags) {
    // Recorded before the script is consulted, so unscripted questions are kept too.
    calls_.push_back({std::u16string(text), std::u16string(caption), flags});
    if (answers_.empty()) {
        return kMessageBoxOther;
    }
    const int32_t answer = answers_.front();
    answers_.pop_front();
    return answer;
}

IMessageBox& MessageBoxService() {
    return *Installed();
}

void SetMessageBoxService(std::unique_ptr<IMessageBox> service) {
    // The previous service is destroyed here, so references obtained earlier from
    // MessageBoxService must not be used afterwards.
    Installed() = service ? std::move(service) : std::make_unique<HeadlessMessageBox>();
}

}  // namespace hmp::platform

int32_t ShowMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
    return hmp::platform::MessageBoxService().Show(text, caption, flags);
}
