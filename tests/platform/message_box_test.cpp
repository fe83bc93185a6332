/*
 * The tests check how a flag word is split into buttons and icon, and how message boxes are
 * answered through a replaceable service. With no service installed a call gets the fixed answer
 * kMessageBoxOther; a recording service answers from a script and keeps what it was asked.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

using namespace hmp::platform;

namespace {

// One flag word and the style it must decode to. In 0x302 the low bits 2 choose OK/Cancel and the
// 3 in bits 8-11 the warning icon; an icon number without a meaning, as in 0x500, gives no icon.
struct FlagCase {
    uint32_t flags;
    MessageBoxButtons buttons;
    MessageBoxIcon icon;
};

// What callers pass: 0 and 1 plain OK, 2 OK/Cancel, 4/8/16 and 9 Yes/No, 0x20 Yes/No/Cancel
// (over the others), icons in bits 8-11.
const FlagCase kFlagCases[] = {
    {0, MessageBoxButtons::kOk, MessageBoxIcon::kNone},
    {1, MessageBoxButtons::kOk, MessageBoxIcon::kNone},
    {2, MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone},
    {4, MessageBoxButtons::kYesNo, MessageBoxIcon::kNone},
    {8, MessageBoxButtons::kYesNo, MessageBoxIcon::kNone},
    {9, MessageBoxButtons::kYesNo, MessageBoxIcon::kNone},
    {16, MessageBoxButtons::kYesNo, MessageBoxIcon::kNone},
    {0x101, MessageBoxButtons::kOk, MessageBoxIcon::kInformation},
    {0x208, MessageBoxButtons::kYesNo, MessageBoxIcon::kQuestion},
    {0x302, MessageBoxButtons::kOkCancel, MessageBoxIcon::kWarning},
    {0x400, MessageBoxButtons::kOk, MessageBoxIcon::kError},
    {0x500, MessageBoxButtons::kOk, MessageBoxIcon::kNone},
    {0x20, MessageBoxButtons::kYesNoCancel, MessageBoxIcon::kNone},
    {0x222, MessageBoxButtons::kYesNoCancel, MessageBoxIcon::kQuestion},
};

TEST(MessageBoxFlags, SelectButtonsAndIcon) {
    for (const FlagCase& c : kFlagCases) {
        const MessageBoxStyle style = DecodeMessageBoxFlags(c.flags);
        EXPECT_EQ(style.buttons, c.buttons) << "flags " << std::hex << c.flags;
        EXPECT_EQ(style.icon, c.icon) << "flags " << std::hex << c.flags;
    }
}

TEST(MessageBoxService, HeadlessAnswersOneUntilABoxIsInstalled) {
    // Needs the default state, so no earlier test may leave a service installed.
    EXPECT_EQ(ShowMessageBox(u"Save changes?", u"Halvermoore Project 3", 9), kMessageBoxOther);

    auto recording = std::make_unique<RecordingMessageBox>();
    // Ownership moves to the service below; this plain pointer may be used only until the service
    // is replaced.
    RecordingMessageBox* box = recording.get();
    box->Script({kMessageBoxNo, kMessageBoxOk});
    SetMessageBoxService(std::move(recording));
    EXPECT_EQ(ShowMessageBox(u"Save changes?", u"Halvermoore Project 3", 9), kMessageBoxNo);
    EXPECT_EQ(ShowMessageBox(u"Saved.", u"Halvermoore Project 3", 0x101), kMessageBoxOk);
    EXPECT_EQ(ShowMessageBox(u"Again?", u"Halvermoore Project 3", 2), kMessageBoxOther)
        << "an exhausted script answers like a closed box";
    // The call beyond the script is recorded too, but not the one made before installation.
    ASSERT_EQ(box->Calls().size(), 3u);
    EXPECT_EQ(box->Calls()[1].text, u"Saved.");
    EXPECT_EQ(box->Calls()[1].caption, u"Halvermoore Project 3");
    EXPECT_EQ(box->Calls()[1].flags, 0x101u);

    // Null brings back the headless answer, and box must not be touched from here on.
    SetMessageBoxService(nullptr);
    EXPECT_EQ(ShowMessageBox(u"Gone?", u"", 0), kMessageBoxOther);
}

}  // namespace
