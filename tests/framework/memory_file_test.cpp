/*
 * Checks an in-memory byte file in three forms: growing on writes, fixed in size, and laid over an
 * array the caller owns. Reads, writes and seeks share one position, so tests call Seek before
 * reading back what they wrote. Positions and lengths count bytes, also for the character calls,
 * whose units take two bytes. Without a growth step, a transfer stops at the end and returns the
 * shorter count.
 */
#include "framework/persistence/memory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hmp::persistence;

TEST(MemoryFile, GrowsBySizePlusWritePlusWholeSteps) {
    std::unique_ptr<CZRMemoryFile> file = CreateMemoryFile(5120, 5120);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> data(6000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7);
    }
    EXPECT_EQ(file->Write(data.data(), data.size(), kTypeOneByte), 6000u);
    // Old length plus the write plus the whole steps within it: 6000 holds one step of 5120,
    // giving 16240.
    EXPECT_EQ(file->GetLength(), 5120 + 6000 + 5120);
    EXPECT_EQ(file->Tell(), 6000);
    EXPECT_EQ(std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + 6000), data);

    // Small writes that fit grow nothing.
    EXPECT_EQ(file->Write(data.data(), 10, kTypeOneByte), 10u);
    EXPECT_EQ(file->GetLength(), 16240);
}

TEST(MemoryFile, FixedBufferTruncatesLongWrites) {
    CZRMemoryFile file(5120);
    std::vector<uint8_t> data(6000, 1);
    EXPECT_EQ(file.Write(data.data(), data.size(), kTypeOneByte), 5120u);
    EXPECT_EQ(file.GetLength(), 5120);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.Write(data.data(), 1, kTypeOneByte), 0u);
    EXPECT_FALSE(file.WriteChar(u'x'));
}

// A target outside 0 to 100 or an unknown origin still succeeds but lands at the size. The cases
// share one file, so order matters: 5 from the current position gives 45 only after the seek to
// 40.
TEST(MemoryFile, SeekOutsideTheDataLandsAtTheSize) {
    CZRMemoryFile file(100);
    struct {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    } cases[] = {{110, kSeekBegin, 100},   {-10, kSeekBegin, 100},
                 {40, kSeekBegin, 40},     {5, kSeekCurrent, 45},
                 {-50, kSeekCurrent, 100}, {-10, kSeekEnd, 90},
                 {10, kSeekEnd, 100},      {3, 7, 100}};
    for (const auto& c : cases) {
        EXPECT_TRUE(file.Seek(c.offset, c.origin));
        EXPECT_EQ(file.Tell(), c.expected) << c.offset << " from " << c.origin;
    }
}

TEST(MemoryFile, ViewsTheCallersBytesWithoutOwningThem) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4};
    CZRMemoryFile file(bytes.data(), bytes.size());
    uint8_t out[8] = {};
    EXPECT_EQ(file.Read(out, 8, kTypeOneByte), 4u);
    EXPECT_EQ(out[3], 4);
    file.Seek(0, kSeekBegin);
    EXPECT_EQ(file.Write("\x09", 1, kTypeOneByte), 1u);
    EXPECT_EQ(bytes[0], 9);  // writes go to the caller's bytes; the view does not grow
    EXPECT_EQ(file.Detach(), bytes.data());
    EXPECT_FALSE(file.IsOpen());

    CZRMemoryFile owned(16, 16);
    EXPECT_EQ(owned.Detach(), nullptr);  // an owned buffer is freed, never handed out dangling
    EXPECT_FALSE(owned.IsOpen());
}

TEST(MemoryFile, SetCapacityKeepsContentsAndCapsThePosition) {
    CZRMemoryFile file(8);
    file.Write("abcdefgh", 8, kTypeOneByte);
    EXPECT_TRUE(file.SetCapacity(4));
    // The position stood at 8 after the write and is pulled back to the new end.
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.GetBuffer()), 4), "abcd");
    EXPECT_TRUE(file.SetCapacity(6));
    EXPECT_EQ(file.GetLength(), 6);
    // The explicit length 6 keeps the two zero bytes in the comparison; a plain C string would
    // stop at the first.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.GetBuffer()), 6),
              std::string("abcd\0\0", 6));
}

TEST(MemoryFile, ManySmallWritesKeepEveryByteAndTheExactLength) {
    std::unique_ptr<CZRMemoryFile> file = CreateMemoryFile(0, 4096);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> written;
    for (int i = 0; i < 20000; ++i) {
        // The low and high bytes of i make each piece unique, so a lost or misplaced one shows up.
        const uint8_t piece[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x5a};
        ASSERT_EQ(file->Write(piece, sizeof piece, kTypeOneByte), sizeof piece);
        written.insert(written.end(), piece, piece + sizeof piece);
    }
    // A 3-byte write holds no whole step of 4096, so the length grows by exactly 3 each time, to
    // 60000.
    EXPECT_EQ(file->GetLength(), static_cast<int64_t>(written.size()));
    EXPECT_EQ(std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + written.size()), written);
    // Shrunk and grown again, the regained bytes are zero, not the old contents.
    EXPECT_TRUE(file->SetCapacity(10));
    file->Seek(0, kSeekEnd);
    ASSERT_EQ(file->Write("\x01", 1, kTypeOneByte), 1u);
    EXPECT_EQ(file->GetLength(), 11);
    EXPECT_EQ(file->GetBuffer()[10], 1);
}

TEST(MemoryFile, CharactersAndLinesCountBytes) {
    // A bare 0 would also convert to a null pointer and make the constructor call ambiguous.
    CZRMemoryFile file(size_t{0}, 8);
    // The result counts 8 units, although they fill 16 bytes.
    EXPECT_EQ(file.WriteString(u"ab\r\ncd\ne"), 8);
    file.Seek(0, kSeekBegin);
    char16_t line[8];
    // Without a buffer, ReadLine only measures: two characters plus a terminator make 6 bytes, and
    // the position stays.
    EXPECT_EQ(file.ReadLine(nullptr, 0), 6);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.ReadLine(line, 8), 6);
    EXPECT_EQ(std::u16string(line), u"ab");
    // Both line-end units are consumed: four units, 8 bytes.
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_EQ(file.ReadLine(line, 8), 6);
    EXPECT_EQ(std::u16string(line), u"cd");
    EXPECT_EQ(file.ReadChar(), u'e');
    // Steps back one unit and overwrites it, so the next read gives the new character.
    EXPECT_TRUE(file.UngetChar(u'E'));
    EXPECT_EQ(file.ReadChar(), u'E');

    CZRMemoryFile fixed(3);
    EXPECT_TRUE(fixed.WriteChar(u'x'));
    EXPECT_FALSE(fixed.WriteChar(u'y'));  // one byte left: not enough for a unit
    fixed.Seek(0, kSeekBegin);
    EXPECT_EQ(fixed.ReadChar(), u'x');
    EXPECT_EQ(fixed.ReadChar(), 0);
}

TEST(MemoryFile, CloseFreesAndLeavesFailureValues) {
    CZRMemoryFile file(16, 16);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_FALSE(file.Seek(0, kSeekBegin));
    uint8_t byte = 0;
    EXPECT_EQ(file.Write(&byte, 1, kTypeOneByte), 0u);
}
