/*
 * Follows data from a logical format id, through the format manager, to the system formats of a
 * clipboard that belongs to the single test, and back again. The controller reads and writes only
 * between Open and Close: copying opens with false, which empties the clipboard, and pasting opens
 * with true, which keeps it. Text and picture readers are also fed raw blocks placed on the
 * clipboard behind the controller's back, to show what they accept and refuse.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/services/clipboard_controller.h"
#include "framework/services/clp_brd_format_manager.h"
#include "platform/clipboard.h"

namespace {

using hmp::platform::InProcessClipboard;
using hmp::platform::kCfDib;
using hmp::platform::kCfUnicodeText;

// A manager and a controller over a clipboard of their own, with the six start-up names
// registered in their usual order.
class ClipboardTest : public ::testing::Test {
protected:
    ClipboardTest() : formats_(&clipboard_), controller_(&clipboard_, &formats_) {
        // Ids are handed out in order of registration, starting at 1, so moving or inserting a
        // name here shifts the ids the first test expects.
        task_ = formats_.RegisterClipboardFormatName(u"CBF_QP_TASK");
        project_ = formats_.RegisterClipboardFormatName(u"CBF_QP_PROJECT");
        resource_ = formats_.RegisterClipboardFormatName(u"CBF_QP_RESOURCE");
        text_ = formats_.RegisterClipboardFormatName(u"ZR_UNICODE_STRING");
        image_ = formats_.RegisterClipboardFormatName(u"ZR_IMAGE");
        rtf_ = formats_.RegisterClipboardFormatName(u"ZR_RTF_TEXT");
    }

    // Stores a block without going through the controller, so that bytes its own setters would not
    // produce can reach its readers. A failing ASSERT leaves only this helper; the calling test
    // carries on.
    void PutRaw(uint32_t format, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(clipboard_.Open(this));
        ASSERT_TRUE(
            clipboard_.SetData(format, std::make_shared<const std::vector<uint8_t>>(bytes)));
        ASSERT_TRUE(clipboard_.Close());
    }

    // The order of these three matters: each later member is given pointers to the earlier ones,
    // so it must be constructed after them and destroyed before them.
    InProcessClipboard clipboard_;
    CZRClpBrdFormatManager formats_;
    CZRClipboardController controller_;
    int32_t task_ = 0, project_ = 0, resource_ = 0, text_ = 0, image_ = 0, rtf_ = 0;
};

TEST_F(ClipboardTest, FormatIdsFollowRegistrationOrder) {
    EXPECT_EQ((std::vector<int32_t>{task_, project_, resource_, text_, image_, rtf_}),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(formats_.GetSystemFormats(text_), (std::vector<uint32_t>{13}));
    EXPECT_EQ(formats_.GetSystemFormats(image_), (std::vector<uint32_t>{2, 14}));
    // The mapping is not symmetric. Format 8 is missing from the list of system formats for
    // image_, yet leads back to it.
    EXPECT_EQ(formats_.GetLogicalFormat(8), image_) << "the bitmap form still maps back";
    // The name has an id but no system format behind it, which is why the refusal tests use rtf_.
    EXPECT_TRUE(formats_.GetSystemFormats(rtf_).empty());
    const std::vector<uint32_t> taskFormats = formats_.GetSystemFormats(task_);
    ASSERT_EQ(taskFormats.size(), 1u);
    EXPECT_GE(taskFormats[0], hmp::platform::kFirstRegisteredFormat);
    EXPECT_EQ(formats_.GetLogicalFormat(taskFormats[0]), task_);
    // Unknown values give 0 in one direction and an empty list in the other; 0 is therefore no
    // usable id.
    EXPECT_EQ(formats_.GetLogicalFormat(12345), 0);
    EXPECT_TRUE(formats_.GetSystemFormats(99).empty());

    // A failed registration uses up an id.
    EXPECT_EQ(formats_.RegisterClipboardFormatName(u""), 0);
    // The fixture took ids 1 to 6 and the refused empty name used up 7, so the next name gets 8.
    EXPECT_EQ(formats_.RegisterClipboardFormatName(u"CBF_OTHER"), 8);

    // The process-wide manager registered the framework's names at start-up.
    EXPECT_NE(g_cfZRUnicodeString, 0);
    EXPECT_NE(g_cfZRImage, 0);
    EXPECT_NE(g_cfZRRtfText, 0);
    EXPECT_EQ(GetClpBrdFormatManager().GetSystemFormats(g_cfZRUnicodeString),
              (std::vector<uint32_t>{13}));
}

TEST_F(ClipboardTest, ArchivedPayloadCopyAndPaste) {
    // Copy: the payload is written through an archive on a memory file.
    {
        std::unique_ptr<CZRMemoryFile> file = CreateMemoryFile(64, 64);
        ASSERT_TRUE(file);
        // The last argument sets the direction: false writes, and true, as in the paste below,
        // reads.
        CZRArch arch(file.get(), false);
        arch << int32_t{2};
        arch.WriteWString(u"Design");
        arch << 1.5;
        ASSERT_FALSE(arch.IsFailed());
        // The position after the last write is the payload length. It is taken before the file
        // goes out of scope; by the time of the paste the file is gone, so the clipboard has to
        // hold its own copy of the bytes.
        const int32_t count = static_cast<int32_t>(file->Tell());
        ASSERT_TRUE(controller_.Open(false));
        ASSERT_TRUE(controller_.SetData(task_, file->GetBuffer(), count));
        ASSERT_TRUE(controller_.Close());
    }
    // Paste.
    ASSERT_TRUE(controller_.IsFormatAvailable(task_));
    ASSERT_TRUE(controller_.Open(true));
    const int32_t n = controller_.GetDataSize(task_);
    // 4 bytes for the integer, 4 + 12 for the string, whose six UTF-16 units take 12, and 8 for
    // the double: 28 in all, with no room for type tags. The reads must therefore follow the order
    // of the writes exactly.
    ASSERT_EQ(n, 4 + 4 + 12 + 8);
    std::vector<uint8_t> buffer(static_cast<size_t>(n));
    ASSERT_TRUE(controller_.GetData(task_, buffer.data(), n));
    ASSERT_TRUE(controller_.Close());

    CZRArch arch(buffer.data(), buffer.size(), true);
    int32_t count = 0;
    std::u16string name;
    double duration = 0;
    arch >> count;
    arch.ReadWString(name);
    arch >> duration;
    // Asked once, after the last read, for all three reads together.
    EXPECT_FALSE(arch.IsFailed());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(name, u"Design");
    EXPECT_EQ(duration, 1.5);
}

TEST_F(ClipboardTest, PayloadCopyAndPaste) {
    // Zero bytes inside and an odd length of 9 would show up any handling that treats the payload
    // as text or rounds its size.
    const std::vector<uint8_t> payload = {1, 0, 0, 0, 'T', 0, 'a', 0, 0xff};
    ASSERT_TRUE(controller_.Open(false));
    ASSERT_TRUE(controller_.SetData(task_, payload.data(), static_cast<int32_t>(payload.size())));
    ASSERT_TRUE(controller_.Close());

    EXPECT_TRUE(controller_.IsFormatAvailable(task_));
    EXPECT_FALSE(controller_.IsFormatAvailable(project_));

    ASSERT_TRUE(controller_.Open(true));
    const int32_t n = controller_.GetDataSize(task_);
    ASSERT_EQ(n, static_cast<int32_t>(payload.size()));
    std::vector<uint8_t> pasted(static_cast<size_t>(n));
    ASSERT_TRUE(controller_.GetData(task_, pasted.data(), n));
    ASSERT_TRUE(controller_.Close());
    EXPECT_EQ(pasted, payload);

    // A smaller capacity copies only that much.
    std::vector<uint8_t> part(6, 0xEE);
    ASSERT_TRUE(controller_.Open(true));
    // A capacity of 4 against a 9-byte block still succeeds, and the last two bytes of part must
    // keep their 0xEE filling.
    ASSERT_TRUE(controller_.GetData(task_, part.data(), 4));
    controller_.Close();
    EXPECT_EQ(part, (std::vector<uint8_t>{1, 0, 0, 0, 0xEE, 0xEE}));
}

TEST_F(ClipboardTest, TextCopyAndPaste) {
    ASSERT_TRUE(controller_.Open(false));
    ASSERT_TRUE(controller_.SetText(u"Task \u00e9 \U0001F600"));
    ASSERT_TRUE(controller_.Close());

    const int32_t wanted[] = {task_, text_};
    // task_ is asked for first but is not on the clipboard, so the choice falls to the next entry,
    // text_.
    EXPECT_EQ(controller_.GetBestClipboardFormat(wanted, 2), text_);
    EXPECT_EQ(controller_.CountFormats(), 1);

    ASSERT_TRUE(controller_.Open(true));
    // "Task " is 5 units, the accented letter and the space are 1 each and the emoji is a
    // surrogate pair of 2. That makes 9 units, 10 with the terminator, and 20 bytes.
    EXPECT_EQ(controller_.GetDataSize(text_), 2 * (9 + 1)) << "the terminator is included";
    std::u16string text;
    ASSERT_TRUE(controller_.GetText(&text));
    EXPECT_EQ(text, u"Task \u00e9 \U0001F600");
    controller_.Close();

    // Opening without keeping the contents empties the clipboard.
    ASSERT_TRUE(controller_.Open(false));
    controller_.Close();
    EXPECT_FALSE(controller_.IsFormatAvailable(text_));
    EXPECT_EQ(controller_.GetBestClipboardFormat(wanted, 2), 0);
    EXPECT_TRUE(controller_.Close()) << "closing a closed clipboard is harmless";
}

TEST_F(ClipboardTest, RefusedOperations) {
    const uint8_t byte = 1;
    ASSERT_TRUE(controller_.Open(false));
    EXPECT_FALSE(controller_.SetData(rtf_, &byte, 1)) << "rich text has no system format";
    EXPECT_FALSE(controller_.SetData(task_, &byte, 0));
    EXPECT_FALSE(controller_.SetData(task_, nullptr, 1));
    EXPECT_FALSE(controller_.SetData(0, &byte, 1));
    // A valid write after four refused ones shows that a refusal does not close the clipboard.
    EXPECT_TRUE(controller_.SetData(task_, &byte, 1));
    uint8_t out = 0;
    EXPECT_FALSE(controller_.GetData(rtf_, &out, 1));
    EXPECT_FALSE(controller_.GetData(task_, nullptr, 1));
    EXPECT_EQ(controller_.GetDataSize(rtf_), 0);
    EXPECT_FALSE(controller_.IsFormatAvailable(rtf_));
    controller_.Close();
    EXPECT_FALSE(controller_.SetData(task_, &byte, 1)) << "writing needs the clipboard open";
    EXPECT_FALSE(controller_.GetData(task_, &out, 1));

    // Another owner holding the clipboard keeps us out.
    ASSERT_TRUE(clipboard_.Open(&clipboard_));
    // The clipboard's own address serves only as an owner that differs from the controller's. The
    // clipboard must then be closed directly, since the controller never got hold of it.
    EXPECT_FALSE(controller_.Open(true));
    clipboard_.Close();
}

TEST_F(ClipboardTest, PictureCopyAndPaste) {
    // Only the last pixel has its top byte set, so the comparison at the end also shows that this
    // byte survives the round trip both as zero and as 0xFF.
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 0xFF000006};
    KVBMContext picture;
    picture.CreateFromPixels(2, 3, pixels);
    KVBMContext empty;
    ASSERT_TRUE(controller_.Open(false));
    EXPECT_FALSE(controller_.SetImage(&empty));
    EXPECT_FALSE(controller_.SetImage(nullptr));
    ASSERT_TRUE(controller_.SetImage(&picture));
    controller_.Close();
    EXPECT_TRUE(controller_.IsFormatAvailable(image_)) << "a bitmap is offered for a DIB";

    ASSERT_TRUE(controller_.Open(true));
    EXPECT_EQ(controller_.CountFormats(), 2) << "the bitmap and its device-independent form";
    const hmp::platform::DataBlock block = clipboard_.GetData(hmp::platform::kCfDib);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 64u) << "40-byte header and 2 x 3 pixels";
    int32_t height = 0;
    // The height sits at offset 8 of the header and is copied out because the block is plain
    // bytes. A negative height means that rows run from top to bottom, so the pixels keep the
    // order they have in memory.
    std::memcpy(&height, block->data() + 8, 4);
    EXPECT_EQ(height, -3);

    std::unique_ptr<KVBMContext> pasted;
    ASSERT_TRUE(controller_.GetImage(&pasted));
    controller_.Close();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->GetWidth(), 2);
    EXPECT_EQ(pasted->GetHeight(), 3);
    EXPECT_EQ(std::vector<uint32_t>(pasted->GetPixels(), pasted->GetPixels() + 6),
              std::vector<uint32_t>(pixels, pixels + 6));

    EXPECT_FALSE(controller_.GetImage(&pasted)) << "reading needs the clipboard open";
}

// Only whole UTF-16 units before the first zero or the end of the block count. In the odd-sized
// case the third byte is half a unit and is dropped, leaving "a"; a single byte yields no unit,
// which is still a successful read of empty text.
TEST_F(ClipboardTest, TextIsReadToTheEndOfItsBlockOnly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        {"no terminator", {'a', 0, 'b', 0}, u"ab"},
        {"odd size", {'a', 0, 'b'}, u"a"},
        {"one byte", {'a'}, u""},
        {"stops at zero", {'a', 0, 0, 0, 'b', 0}, u"a"},
    };
    for (const Case& c : cases) {
        PutRaw(kCfUnicodeText, c.bytes);
        ASSERT_TRUE(controller_.Open(true));
        // The starting value would show through if GetText reported success without assigning, as
        // it might for empty text.
        std::u16string text = u"unchanged";
        EXPECT_TRUE(controller_.GetText(&text)) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        // The next round opens the clipboard under the fixture's address, so the controller has to
        // let go first.
        controller_.Close();
    }
}

// Writes v with the low byte first, so 40 becomes 40, 0, 0, 0. There is no bounds check: b must
// hold at least at + 4 bytes.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Builds a bitmap header followed by zeros. size is the length the header claims and total the
// real length of the block, so the two can be made to disagree. Between 4 and 39 bytes only the
// size field is written, and planes and bits each get a single byte, which limits them to 255.
std::vector<uint8_t> Header(uint32_t size, int32_t w, int32_t h, uint16_t planes, uint16_t bits,
                            uint32_t compression, uint32_t clrUsed, size_t total) {
    std::vector<uint8_t> b(total, 0);
    if (total >= 4) {
        Put32(b, 0, size);
    }
    if (total >= 40) {
        Put32(b, 4, static_cast<uint32_t>(w));
        Put32(b, 8, static_cast<uint32_t>(h));
        b[12] = static_cast<uint8_t>(planes);
        b[14] = static_cast<uint8_t>(bits);
        Put32(b, 16, compression);
        Put32(b, 32, clrUsed);
    }
    return b;
}

// Many cases start from a 44-byte block that would hold a 40-byte header and one 32-bit pixel, and
// spoil one thing. A height of INT32_MIN has no positive counterpart, and a width of 0x7FFFFFFF at
// 4 bytes a pixel overflows a 32-bit row size. The 2 x 2 picture needs 16 bytes of pixels and gets
// 12.
TEST_F(ClipboardTest, MalformedPicturesAreRefused) {
    // With 8 bits and no colour count the table has 256 entries, or 1024 bytes, and the short case
    // leaves 104. The case with 257 entries has all its bytes but exceeds what 8 bits can index.
    // Compression 3 puts three 4-byte masks after a 40-byte header: one case leaves 4 bytes for
    // them, another supplies them as zeros.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {40, 0, 0}},
        {"header size zero", Header(0, 1, 1, 1, 32, 0, 0, 44)},
        {"header larger than block", Header(124, 1, 1, 1, 32, 0, 0, 60)},
        {"header size past block", Header(40, 1, 1, 1, 32, 0, 0, 4)},
        {"core header cut", {12, 0, 0, 0, 1, 0, 1, 0}},
        {"zero height", Header(40, 1, 0, 1, 32, 0, 0, 44)},
        {"negative width", Header(40, -1, 1, 1, 32, 0, 0, 44)},
        {"most negative height", Header(40, 1, INT32_MIN, 1, 32, 0, 0, 44)},
        {"two planes", Header(40, 1, 1, 2, 32, 0, 0, 44)},
        {"seven bits", Header(40, 1, 1, 1, 7, 0, 0, 44)},
        {"run-length", Header(40, 1, 1, 1, 8, 1, 0, 44 + 1024)},
        {"bits past end", Header(40, 2, 2, 1, 32, 0, 0, 40 + 12)},
        {"colour table past end", Header(40, 1, 1, 1, 8, 0, 0, 40 + 4 + 100)},
        {"colour table too large", Header(40, 1, 1, 1, 8, 0, 257, 40 + 257 * 4 + 4)},
        {"masks cut", Header(40, 1, 1, 1, 32, 3, 0, 44)},
        {"empty masks", Header(40, 1, 1, 1, 32, 3, 0, 40 + 12 + 4)},
        {"masks outside a 41-byte header", Header(41, 1, 1, 1, 16, 3, 0, 48)},
        {"huge dimensions", Header(40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, 0, 0, 44)},
        {"stride overflow", Header(40, 0x7FFFFFFF, 1, 1, 32, 0, 0, 44)},
    };
    for (const Case& c : cases) {
        PutRaw(kCfDib, c.bytes);
        ASSERT_TRUE(controller_.Open(true));
        std::unique_ptr<KVBMContext> image;
        EXPECT_FALSE(controller_.GetImage(&image)) << c.what;
        // A refusal must leave the caller's pointer as it was, with no half-built picture in it.
        EXPECT_EQ(image, nullptr) << c.what;
        controller_.Close();
    }
}

}  // namespace
