/*
 * Checks disk files, in-memory files and the documents folder lookup by driving them through their
 * public calls and comparing positions, return values and exact bytes. Tests that touch the disk
 * work in a TempFolder of their own, and where one needs finished content it lets the writer go
 * out of scope before a reader opens the same path. The stream tests write to memory, compare the
 * raw bytes, then rewind and read the values back in the order they were written. Two tables of
 * cases feed the parameterised tests, one for open modes and one for damaged strings.
 */
#include "framework/persistence/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/persistence/memory_file.h"
#include "tests/framework/temp_folder.h"

using namespace hmp::persistence;
using hmp::test::ReadAll;
using hmp::test::TempFolder;
using hmp::test::WriteAll;
using Bytes = std::vector<uint8_t>;

namespace {

// Copies from the start of the buffer up to the current position, not up to the file's length, so
// call it after the last write and before any Seek. After a rewind to 0 it would return nothing.
Bytes Written(CZRMemoryFile& file) {
    const uint8_t* data = file.GetBuffer();
    return Bytes(data, data + file.Tell());
}

}  // namespace

// What each open mode does to an existing file holding "abc" and to a missing one.
struct ModeCase {
    int32_t flags;
    const char* mode;
    bool opensExisting;
    bool opensMissing;
    int64_t lengthAfterOpen;  // of the existing file
    bool canRead;
    bool canWrite;
    friend std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
        return out << "flags " << c.flags;
    }
};

class FileModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(FileModes, BehaveAsTheirModeText) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(FileModeText(c.flags), c.mode);

    TempFolder folder;
    WriteAll(folder.Path("existing"), {'a', 'b', 'c'});
    CZRFile existing(folder.Wide("existing").c_str(), c.flags);
    ASSERT_EQ(existing.IsOpen(), c.opensExisting);
    EXPECT_EQ(existing.GetFlags(), c.flags);
    if (c.opensExisting) {
        EXPECT_EQ(existing.GetLength(), c.lengthAfterOpen);
        char byte = 0;
        // A mode that may read still gets no byte when opening emptied the file: flags 15 have
        // canRead true but length 0, so the read is expected to fail.
        EXPECT_EQ(existing.Read(&byte, 1, kTypeOneByte) == 1, c.canRead && c.lengthAfterOpen > 0);
        // Puts the write at the end whether or not the read above moved the position.
        existing.Seek(0, kSeekEnd);
        // Flush is part of the condition because a buffered write can report success before the
        // bytes reach the disk. It runs only when Write counted one item.
        EXPECT_EQ(existing.Write("z", 1, kTypeOneByte) == 1 && existing.Flush(), c.canWrite);
    }
    CZRFile missing(folder.Wide("missing").c_str(), c.flags);
    EXPECT_EQ(missing.IsOpen(), c.opensMissing);
    // Shows that a refused open also leaves no empty file behind.
    EXPECT_EQ(std::filesystem::exists(folder.Path("missing")), c.opensMissing);
}

INSTANTIATE_TEST_SUITE_P(Table, FileModes,
                         ::testing::Values(ModeCase{5, "rb", true, false, 3, true, false},
                                           ModeCase{14, "wb", true, true, 0, false, true},
                                           ModeCase{15, "w+b", true, true, 0, true, true},
                                           ModeCase{7, "r+b", true, false, 3, true, true},
                                           ModeCase{1, "r", true, false, 3, true, false},
                                           ModeCase{3, "r+", true, false, 3, true, true}),
                         [](const auto& info) {
                             // The suffix makes names such as Flags14. GoogleTest needs them
                             // unique, so two rows with the same flags would clash.
                             return "Flags" + std::to_string(info.param.flags);
                         });

TEST(File, ClosedFileGivesFailureValues) {
    TempFolder folder;
    // The parent folders don't exist, so the open fails, yet OpenFile still hands back an object.
    // Callers have to ask IsOpen rather than test for null.
    std::unique_ptr<CZRFile> file = OpenFile(folder.Wide("no/such/folder/x").c_str(), 5);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->Tell(), -1);
    EXPECT_EQ(file->GetLength(), 0);
    EXPECT_EQ(file->GetName(), nullptr);
    char byte = 0;
    EXPECT_EQ(file->Read(&byte, 1, kTypeOneByte), 0u);
    EXPECT_EQ(file->Write(&byte, 1, kTypeOneByte), 0u);
    // A closed file gives 0 here, while an open file at its end gives 0xFFFF, as
    // ReadLineEndsAtCrLfOrCrLf expects.
    EXPECT_EQ(file->ReadChar(), 0);
    EXPECT_FALSE(file->Seek(0, kSeekBegin));
    EXPECT_FALSE(file->Flush());
}

TEST(File, UnnamedOpenStaysClosedAndMarksATemporaryFile) {
    CZRFile file(nullptr, 5);
    EXPECT_FALSE(file.IsOpen());
    // The two extra bits are added to the caller's 5, even though nothing was opened.
    EXPECT_EQ(file.GetFlags(), 5 | kFileCreate | kFileDeleteOnDestroy);
}

TEST(File, ReadLineEndsAtCrLfOrCrLf) {
    TempFolder folder;
    {
        CZRFile file(folder.Wide("lines").c_str(), 14);
        file.WriteString(u"ab\r\nc\rd\ne");
    }
    CZRFile file(folder.Wide("lines").c_str(), 5);
    char16_t line[16];
    // Measuring leaves the position where it was.
    EXPECT_EQ(file.ReadLine(nullptr, 0), 3);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.ReadLine(line, 16), 3);
    EXPECT_EQ(std::u16string(line), u"ab");
    // Getting 'c' proves that both halves of the CR LF pair were consumed with the line.
    EXPECT_EQ(file.ReadChar(), u'c');
    // Seek counts bytes and a character takes two, so this steps back exactly one character.
    file.Seek(-2, kSeekCurrent);
    // This line ends at a lone CR. The 'd' after it must stay unread, or the next call would not
    // return "d".
    EXPECT_EQ(file.ReadLine(line, 16), 2);
    EXPECT_EQ(std::u16string(line), u"c");
    EXPECT_EQ(file.ReadLine(line, 16), 2);
    EXPECT_EQ(std::u16string(line), u"d");
    // The last line has no ending at all; the end of the file closes it and the count still
    // includes the terminator.
    EXPECT_EQ(file.ReadLine(line, 16), 2);
    EXPECT_EQ(std::u16string(line), u"e");
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.ReadChar(), char16_t{0xFFFF});
}

TEST(File, ReadLineIntoAFullBufferKeepsTheRestForTheNextCall) {
    TempFolder folder;
    {
        CZRFile file(folder.Wide("long").c_str(), 14);
        file.WriteString(u"abcdef\n");
    }
    CZRFile file(folder.Wide("long").c_str(), 5);
    char16_t line[4];
    // Four units hold three characters and the terminator, so the call stops after "abc" and the
    // next one continues at 'd'.
    EXPECT_EQ(file.ReadLine(line, 4), 4);
    EXPECT_EQ(std::u16string(line), u"abc");
    EXPECT_EQ(file.ReadLine(line, 4), 4);
    EXPECT_EQ(std::u16string(line), u"def");
}

TEST(File, UpdateModeSwitchesBetweenWritingAndReading) {
    TempFolder folder;
    CZRFile file(folder.Wide("update").c_str(), 15);
    ASSERT_TRUE(file.IsOpen());
    file << int32_t{7} << int32_t{8};
    EXPECT_EQ(file.GetLength(), 8);  // counts bytes still in the write buffer
    EXPECT_EQ(file.Tell(), 8);
    file.Seek(0, kSeekBegin);
    int32_t first = 0;
    file >> first;
    // The read left the position at 4, so 9 replaces the bytes of 8. C update streams need a
    // repositioning call between a read and a following write; none is made here, so the file
    // class has to handle the switch itself.
    file << int32_t{9};  // overwrites the second value right after a read
    file.Seek(4, kSeekBegin);
    int32_t second = 0;
    file >> second;
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 9);
    EXPECT_FALSE(file.IsFailed());
}

TEST(File, RenameReplacesTheTargetAndDeleteOnDestroyRemovesTheFile) {
    TempFolder folder;
    WriteAll(folder.Path("target"), {'o', 'l', 'd'});
    {
        CZRFile file(folder.Wide("scratch").c_str(), 14 | kFileDeleteOnDestroy);
        file.Write("new", 3, kTypeOneByte);
        // Rename works on the open file: it closes it, carries the written "new" along and
        // replaces the "old" already at the target.
        ASSERT_TRUE(file.Rename(folder.Wide("target").c_str()));
        EXPECT_FALSE(file.IsOpen());
        // The delete flag must be cleared, or the destructor at the end of this block would remove
        // the file under its new name and the content check below would fail.
        EXPECT_EQ(file.GetFlags() & (kFileCreate | kFileDeleteOnDestroy), 0);
        EXPECT_EQ(std::u16string(file.GetName()), folder.Wide("target"));
    }
    EXPECT_EQ(ReadAll(folder.Path("target")), (Bytes{'n', 'e', 'w'}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("scratch")));
    {
        // Without a rename the flag stays in force: the file exists while the object lives and is
        // gone after the block.
        CZRFile file(folder.Wide("temp").c_str(), 14 | kFileDeleteOnDestroy);
        EXPECT_TRUE(std::filesystem::exists(folder.Path("temp")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("temp")));
    CZRFile file(folder.Wide("target").c_str(), 5);
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("target")));
}

TEST(File, NonAsciiNamesReachTheDiskAsUtf8) {
    TempFolder folder;
    // The bytes C3 A1 are UTF-8 for U+00E1. The name goes in as wide text and must come out on
    // disk as those same two bytes.
    CZRFile file(folder.Wide("pl\xC3\xA1n.hmp").c_str(), 14);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("pl\xC3\xA1n.hmp")));
}

TEST(DocumentsFolder, FollowsXdgUserDirsElseHome) {
    TempFolder folder;
    const std::string home = folder.Root().string();
    std::filesystem::create_directories(folder.Path("config"));
    {
        std::ofstream dirs(folder.Path("config/user-dirs.dirs"));
        // The lookup has to pass over a comment and another folder's entry, then expand $HOME,
        // which is set below to the temporary folder.
        dirs << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    }
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    EXPECT_EQ(GetMyDocumentsFolder(), folder.Wide("Papers"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Papers")));  // created

    ::setenv("XDG_CONFIG_HOME", folder.Path("none").c_str(), 1);
    // This config folder has no user-dirs.dirs, so the result falls back to HOME itself, with no
    // subfolder added.
    EXPECT_EQ(GetMyDocumentsFolder(), hmp::platform::FromUtf8(home));

    ::unsetenv("XDG_CONFIG_HOME");
    if (oldHome != nullptr) {
        ::setenv("HOME", savedHome.c_str(), 1);
    }
}

TEST(Stream, WritesFixedLittleEndianWidths) {
    CZRMemoryFile file(64, 64);
    file << int32_t{-2} << uint32_t{0x01020304} << int16_t{-3} << uint16_t{0xABCD} << 'x'
         << char16_t{0x263A} << uint8_t{0xFE} << true << false << 1.0 << 1.5f << u"hi";
    // Values sit back to back without padding, 36 bytes in all. A bool takes one byte, 1.0 is six
    // zeros then F0 3F, 1.5f is 00 00 C0 3F, and u"hi" is written as bare units with a two-byte
    // terminator and no length prefix.
    EXPECT_EQ(Written(file),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFD, 0xFF, 0xCD, 0xAB,
                     'x',  0x3A, 0x26, 0xFE, 0x01, 0x00, 0,    0,    0,    0,    0,    0,
                     0xF0, 0x3F, 0,    0,    0xC0, 0x3F, 'h',  0,    'i',  0,    0,    0}));

    file.Seek(0, kSeekBegin);
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    char c = 0;
    char16_t w = 0;
    uint8_t u8 = 0;
    // The two flags start as the opposite of what is expected, so a read that stored nothing would
    // be noticed.
    bool yes = false;
    bool no = true;
    double d = 0;
    float f = 0;
    // The stream holds no type marks, so the reads must repeat the order and widths of the writes.
    file >> i32 >> u32 >> i16 >> u16 >> c >> w >> u8 >> yes >> no >> d >> f;
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i16, -3);
    EXPECT_EQ(u16, 0xABCD);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(w, char16_t{0x263A});
    EXPECT_EQ(u8, 0xFE);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(file.IsFailed());
}

TEST(Stream, WideStringsCountBytes) {
    // The zero is typed because a bare 0 also converts to a pointer, and this class can be built
    // from a buffer pointer and a size too.
    CZRMemoryFile file(size_t{0}, 16);
    file.WriteWString(u"ab");
    file.WriteWString(u"");
    file.WriteAString("xyz");
    // The prefix counts bytes, not characters, and no terminator follows: "ab" has prefix 4, the
    // empty text is just four zero bytes, and "xyz" has prefix 3.
    EXPECT_EQ(Written(file),
              (Bytes{0x04, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'}));
    file.Seek(0, kSeekBegin);
    std::u16string wide = u"old";
    std::string narrow;
    EXPECT_TRUE(file.ReadWString(wide));
    EXPECT_EQ(wide, u"ab");
    // The string still holds "ab" here, so reading an empty text has to clear it.
    EXPECT_TRUE(file.ReadWString(wide));
    EXPECT_EQ(wide, u"");
    EXPECT_EQ(file.Tell(), 12);  // the empty text read nothing past its prefix
    EXPECT_TRUE(file.ReadAString(narrow));
    EXPECT_EQ(narrow, "xyz");
}

// Each unit is read little-endian whatever the host; an odd count drops its last byte but still
// moves past it, so the next value is read from the right place.
TEST(Stream, WideStringsReadLittleEndianUnitsAndSkipAnOddByte) {
    // The first count of 6 covers three units: 0x3041 and the surrogate pair D834 DF00, which
    // together encode U+1D300.
    Bytes bytes = {0x06, 0, 0, 0, 0x41, 0x30, 0x34, 0xD8, 0x00, 0xDF,  // U+3041, U+1D300
                   0x03, 0, 0, 0, 0x7A, 0,    0xEE,                    // "z" and a stray byte
                   0x2A, 0, 0, 0};
    CZRMemoryFile file(bytes.data(), bytes.size());
    std::u16string text;
    EXPECT_TRUE(file.ReadWString(text));
    EXPECT_EQ(text, u"\u3041\U0001D300");
    EXPECT_TRUE(file.ReadWString(text));
    EXPECT_EQ(text, u"z");
    int32_t after = 0;
    file >> after;
    // If the stray EE were left unread, the four bytes taken here would be EE 2A 00 00, giving
    // 10990 instead of 42.
    EXPECT_EQ(after, 42);
    EXPECT_FALSE(file.IsFailed());
    EXPECT_EQ(file.GetRemaining(), 0);
}

// Damaged input: each case must fail the stream, never crash or allocate what the count says.
struct DamagedString {
    // Also used as the test name suffix, so it must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    Bytes bytes;
    friend std::ostream& operator<<(std::ostream& out, const DamagedString& c) {
        return out << c.name;
    }
};

class DamagedStrings : public ::testing::TestWithParam<DamagedString> {};

TEST_P(DamagedStrings, FailTheStream) {
    Bytes bytes = GetParam().bytes;
    CZRMemoryFile file(bytes.data(), bytes.size());
    // Starts non-empty so that the check below proves a failed read clears the caller's string.
    std::u16string text = u"previous";
    EXPECT_FALSE(file.ReadWString(text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(file.IsFailed());
    // Sticky: later reads give zeros even where bytes remain.
    int32_t value = 99;
    file.Seek(0, kSeekBegin);
    // In the TruncatedText case the bytes at the start would read as 6, so 0 shows that Seek did
    // not lift the failure, and that the old 99 is overwritten rather than kept.
    file >> value;
    EXPECT_EQ(value, 0);
}

// NegativeCount encodes -2 and HugeCount 2147483647, each with only two bytes behind it.
// TruncatedOddText promises 5 bytes and has 4: both whole units are present, but the missing odd
// byte still counts as damage.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStrings,
    ::testing::Values(DamagedString{"Empty", {}}, DamagedString{"ShortPrefix", {4, 0}},
                      DamagedString{"NegativeCount", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}},
                      DamagedString{"HugeCount", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
                      DamagedString{"TruncatedText", {6, 0, 0, 0, 'a', 0, 'b', 0}},
                      DamagedString{"TruncatedOddText", {5, 0, 0, 0, 'a', 0, 'b', 0}}),
    [](const auto& info) { return std::string(info.param.name); });
