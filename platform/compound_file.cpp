/*
 * Collects named streams in memory and lays them out as one compound document. CreateStream hands
 * out streams that callers fill; Commit asks Serialize for the complete image and rewrites the
 * file with it, so it can run again after more writes. Close and the destructor both go through
 * Commit. The descriptor fd_ steers all of this: -1 means there is no file, either because the
 * storage was made in memory or because Close has run.
 */
#include "platform/compound_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/byte_order.h"
#include "platform/utf.h"

namespace hmp::platform {
namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderFatSlots = 109;
constexpr uint32_t kDirEntrySize = 128;

constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// Equal to kFreeSect in value but used elsewhere: this one ends links between directory entries,
// the other marks unused FAT slots.
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Rounds up: 513 bytes in units of 512 give 1024 / 512 = 2, while 512 bytes give 1 and 0 bytes
// give 0.
uint32_t CeilDiv(uint64_t value, uint32_t unit) {
    return static_cast<uint32_t>((value + unit - 1) / unit);
}

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    StoreLittleEndian(value, &out[at]);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    StoreLittleEndian(value, &out[at]);
}

void Put64(std::vector<uint8_t>& out, size_t at, uint64_t value) {
    StoreLittleEndian(value, &out[at]);
}

char16_t UpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? c - 32 : c;
}

// Sibling order of directory entries: shorter names first, then by upper-cased code units.
bool NameLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = UpperAscii(a[i]);
        const char16_t y = UpperAscii(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    return false;
}

bool NameEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// A directory entry before it is written. The links left, right and child are indexes into the
// entries vector of Serialize. class_id borrows the storage's bytes and stays null for streams,
// whose field is then left zero.
struct DirEntry {
    std::u16string name;
    uint8_t type = 0;   // 2 stream, 5 root
    uint8_t color = 1;  // 0 red, 1 black
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    const uint8_t* class_id = nullptr;
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
};

// Builds a balanced binary tree over the sorted ids. Its leaves sit on the last two levels,
// so colouring the deepest level red and the rest black keeps the red-black rules.
uint32_t BuildTree(std::vector<DirEntry>& entries, const std::vector<uint32_t>& sorted, size_t lo,
                   size_t hi, int depth, int deepest) {
    if (lo >= hi) {
        return kNoStream;
    }
    // For five ids the middle is index 2, with two ids on each side, so the two halves never
    // differ by more than one.
    const size_t mid = lo + (hi - lo) / 2;
    const uint32_t id = sorted[mid];
    entries[id].left = BuildTree(entries, sorted, lo, mid, depth + 1, deepest);
    entries[id].right = BuildTree(entries, sorted, mid + 1, hi, depth + 1, deepest);
    // A tree of one entry has its root on the deepest level; the test for deepest > 0 keeps that
    // root black.
    entries[id].color = (depth == deepest && deepest > 0) ? 0 : 1;
    return id;
}

// Gives the level of the deepest node, counting the root as 0: five entries halve as 5, 2, 1, 0
// and give 2. An empty tree gives -1.
int TreeDepth(size_t count) {
    int depth = -1;
    while (count > 0) {
        ++depth;
        count /= 2;
    }
    return depth;
}

StorageResult FromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kStoragePathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return kStorageAccessDenied;
        case ENAMETOOLONG:
            return kStorageInvalidName;
        case ENOSPC:
            return kStorageMediumFull;
        // Create gets this from flock with LOCK_NB when another open of the file holds the lock.
        case EWOULDBLOCK:
            return kStorageLockViolation;
        default:
            return kStorageWriteFault;
    }
}

}  // namespace

StorageClassId StorageClassId::FromFields(uint32_t data1, uint16_t data2, uint16_t data3,
                                          const std::array<uint8_t, 8>& data4) {
    StorageClassId id;
    // The integer fields are stored low byte first, so a data1 of 0x11223344 becomes 44 33 22 11;
    // data4 is already a byte sequence and keeps its order.
    StoreLittleEndian(data1, &id.bytes[0]);
    StoreLittleEndian(data2, &id.bytes[4]);
    StoreLittleEndian(data3, &id.bytes[6]);
    std::copy(data4.begin(), data4.end(), id.bytes.begin() + 8);
    return id;
}

void CompoundStream::Write(const void* data, size_t size) {
    if (size == 0) {
        return;
    }
    // With 10 bytes stored and the position at 12, writing 4 bytes grows the buffer to 16 and
    // leaves bytes 10 and 11 zero. The buffer never shrinks here, so patching an earlier part
    // keeps what follows it.
    const size_t end = static_cast<size_t>(position_) + size;
    if (end > data_.size()) {
        data_.resize(end, 0);
    }
    std::memcpy(data_.data() + position_, data, size);
    position_ = end;
}

CompoundFile::~CompoundFile() {
    // The commit's result is lost here. A caller that needs it calls Close first, which sets fd_
    // to -1 and so keeps this from writing again.
    if (fd_ >= 0) {
        Commit();
        ::close(fd_);
    }
}

StorageResult CompoundFile::Create(const std::u16string& path, uint32_t mode,
                                   std::unique_ptr<CompoundFile>& out) {
    out.reset();
    // The mode must match exactly; an extra or a lacking flag is refused. The out pointer was
    // reset above, so it is null after each failure.
    if (mode != (kStorageCreate | kStorageShareExclusive | kStorageReadWrite)) {
        return kStorageInvalidFlag;
    }
    const std::string native = ToUtf8(path);
    // c_str() would end at an embedded zero, and a file with a shorter name would be opened.
    if (native.empty() || native.find('\0') != std::string::npos) {
        return kStoragePathNotFound;
    }
    // O_TRUNC is left out because open would apply it before the lock is held.
    const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return FromErrno(errno);
    }
    // Exclusive share mode: a second writer of the same file is refused before truncating.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        // Read errno before close, which may overwrite it.
        const StorageResult result = FromErrno(errno);
        ::close(fd);
        return result;
    }
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->fd_ = fd;
    out = std::move(file);
    return kStorageOk;
}

std::unique_ptr<CompoundFile> CompoundFile::CreateInMemory() {
    return std::unique_ptr<CompoundFile>(new CompoundFile());
}

StorageResult CompoundFile::CreateStream(std::u16string_view name, uint32_t mode,
                                         CompoundStream*& out) {
    out = nullptr;
    // Looser than Create: both bits must be set, but other flags are ignored.
    if ((mode & kStorageReadWrite) == 0 || (mode & kStorageShareExclusive) == 0) {
        return kStorageInvalidFlag;
    }
    // The name field of a directory entry is 64 bytes, room for 31 units and the closing zero.
    if (name.empty() || name.size() > 31 ||
        name.find_first_of(u"/\\:!") != std::u16string_view::npos) {
        return kStorageInvalidName;
    }
    // Names match without regard to ASCII case, so creating "BOOK" removes "Book". The old stream
    // is destroyed and pointers to it become invalid. Pointers to the other streams stay good,
    // because the vector holds them through unique_ptr.
    std::erase_if(streams_, [&](const auto& s) { return NameEqual(s->Name(), name); });
    streams_.push_back(std::make_unique<CompoundStream>(std::u16string(name)));
    out = streams_.back().get();
    return kStorageOk;
}

std::vector<uint8_t> CompoundFile::Serialize() const {
    // Sector plan: large streams, the mini stream, the mini FAT, the directory, the FAT and
    // finally the DIFAT sectors that list FAT sectors beyond the header's 109 slots.
    std::vector<DirEntry> entries(1 + streams_.size());
    // Entry 0 is the root and stream i becomes entry i + 1; the loops below rely on this mapping.
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].class_id = class_id_.bytes.data();

    std::vector<uint32_t> fat;  // chains, filled as sectors are allocated
    // Appends a chain of consecutive sectors and returns its first. With 5 sectors taken,
    // allocate(3) appends 6, 7 and the end mark and returns 5. A count of 0 takes nothing and
    // returns the end mark, which is what an empty chain must show.
    auto allocate = [&](uint32_t count) {
        const uint32_t first = static_cast<uint32_t>(fat.size());
        for (uint32_t i = 0; i < count; ++i) {
            fat.push_back(i + 1 < count ? first + i + 1 : kEndOfChain);
        }
        return count == 0 ? kEndOfChain : first;
    };

    std::vector<uint32_t> mini_fat;
    std::vector<uint8_t> mini_stream;
    for (size_t i = 0; i < streams_.size(); ++i) {
        const auto& data = streams_[i]->Data();
        DirEntry& e = entries[i + 1];
        e.name = streams_[i]->Name();
        e.type = 2;
        e.size = data.size();
        // An empty stream owns no sector; its entry keeps the end mark as start and a size of 0.
        if (data.empty()) {
            continue;
        }
        if (data.size() < kMiniStreamCutoff) {
            const uint32_t count = CeilDiv(data.size(), kMiniSectorSize);
            const uint32_t first = static_cast<uint32_t>(mini_fat.size());
            for (uint32_t k = 0; k < count; ++k) {
                mini_fat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
            }
            e.start = first;
            mini_stream.insert(mini_stream.end(), data.begin(), data.end());
            // Padding to whole mini sectors keeps mini_stream at 64 bytes for each mini_fat entry,
            // so an index in one is also a place in the other. A stream of 100 bytes takes two
            // mini sectors and pads to 128, while its entry still records 100.
            mini_stream.resize(static_cast<size_t>(first + count) * kMiniSectorSize, 0);
        } else {
            e.start = allocate(CeilDiv(data.size(), kSectorSize));
        }
    }
    const uint32_t mini_stream_first = allocate(CeilDiv(mini_stream.size(), kSectorSize));
    // The root entry's start and size locate the mini stream, as readers of the format expect.
    entries[0].start = mini_stream_first;
    entries[0].size = mini_stream.size();
    const uint32_t mini_fat_count = CeilDiv(mini_fat.size() * 4, kSectorSize);
    const uint32_t mini_fat_first = allocate(mini_fat_count);
    const uint32_t dir_count = CeilDiv(entries.size() * kDirEntrySize, kSectorSize);
    const uint32_t dir_first = allocate(dir_count);

    // The FAT must also describe its own sectors and the DIFAT sectors.
    const uint32_t data_sectors = static_cast<uint32_t>(fat.size());
    uint32_t fat_count = 0;
    uint32_t difat_count = 0;
    // Each FAT sector needs a FAT entry itself, so the counts are repeated until they settle. With
    // 128 data sectors the passes need 1, then 2 for 129 entries, then 2 again for 130, and the
    // loop ends. Both counts start at 0 and can only grow. From the 110th FAT sector on, DIFAT
    // sectors are needed too, each listing 127 FAT sectors.
    for (;;) {
        const uint32_t fat_needed =
            CeilDiv(data_sectors + fat_count + difat_count, kEntriesPerSector);
        const uint32_t difat_needed =
            fat_needed > kHeaderFatSlots
                ? CeilDiv(fat_needed - kHeaderFatSlots, kEntriesPerSector - 1)
                : 0;
        if (fat_needed == fat_count && difat_needed == difat_count) {
            break;
        }
        fat_count = fat_needed;
        difat_count = difat_needed;
    }
    const uint32_t fat_first = data_sectors;
    const uint32_t difat_first = fat_first + fat_count;
    // These marks must go in the same order as fat_first and difat_first place the sectors.
    fat.insert(fat.end(), fat_count, kFatSect);
    fat.insert(fat.end(), difat_count, kDifSect);
    // Take the total before the padding below, whose free entries describe no sector in the file.
    const uint32_t total_sectors = static_cast<uint32_t>(fat.size());
    fat.resize(static_cast<size_t>(fat_count) * kEntriesPerSector, kFreeSect);

    // Directory tree: the root's children form one balanced red-black tree.
    std::vector<uint32_t> sorted;
    // Starts at 1, since the root is the parent of this tree and not a member of it.
    for (uint32_t id = 1; id < entries.size(); ++id) {
        sorted.push_back(id);
    }
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return NameLess(entries[a].name, entries[b].name); });
    entries[0].child = BuildTree(entries, sorted, 0, sorted.size(), 0, TreeDepth(sorted.size()));

    std::vector<uint8_t> out(kSectorSize * (static_cast<size_t>(total_sectors) + 1), 0);
    // The header fills the first 512 bytes, so sector 0 begins at offset 512 and sector 1 at 1024.
    auto sector_at = [](uint32_t sector) {
        return kSectorSize * (static_cast<size_t>(sector) + 1);
    };

    // Header.
    static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), kSignature, sizeof kSignature);
    Put16(out, 0x18, 0x003E);  // minor version
    Put16(out, 0x1A, 0x0003);  // major version: 512-byte sectors
    Put16(out, 0x1C, 0xFFFE);  // little-endian
    // The shifts are powers of two that must agree with the constants: 1 << 9 is 512 and 1 << 6 is
    // 64.
    Put16(out, 0x1E, 9);       // sector shift
    Put16(out, 0x20, 6);       // mini sector shift
    Put32(out, 0x2C, fat_count);
    Put32(out, 0x30, dir_first);
    Put32(out, 0x38, kMiniStreamCutoff);
    Put32(out, 0x3C, mini_fat_count == 0 ? kEndOfChain : mini_fat_first);
    Put32(out, 0x40, mini_fat_count);
    // Without DIFAT sectors, difat_first is just the number after the last FAT sector, so the end
    // mark must stand in for it.
    Put32(out, 0x44, difat_count == 0 ? kEndOfChain : difat_first);
    Put32(out, 0x48, difat_count);
    // The 109 slots of 4 bytes start at 0x4C and end exactly at byte 512, the end of the header.
    for (uint32_t i = 0; i < kHeaderFatSlots; ++i) {
        Put32(out, 0x4C + 4 * i, i < fat_count ? fat_first + i : kFreeSect);
    }

    // Stream contents.
    for (size_t i = 0; i < streams_.size(); ++i) {
        const auto& data = streams_[i]->Data();
        // Same test as in the planning loop: shorter streams have a start that counts mini
        // sectors, not sectors. The rest of a last sector stays zero from the buffer's creation.
        if (data.size() >= kMiniStreamCutoff) {
            std::memcpy(out.data() + sector_at(entries[i + 1].start), data.data(), data.size());
        }
    }
    if (!mini_stream.empty()) {
        std::memcpy(out.data() + sector_at(mini_stream_first), mini_stream.data(),
                    mini_stream.size());
    }
    if (mini_fat_count > 0) {
        // Pad only now, as the sector count was worked out from the unpadded length.
        mini_fat.resize(static_cast<size_t>(mini_fat_count) * kEntriesPerSector, kFreeSect);
        for (size_t i = 0; i < mini_fat.size(); ++i) {
            Put32(out, sector_at(mini_fat_first) + 4 * i, mini_fat[i]);
        }
    }

    // Directory; unused slots of the last sector are empty entries.
    for (uint32_t slot = 0; slot < dir_count * (kSectorSize / kDirEntrySize); ++slot) {
        const size_t at = sector_at(dir_first) + static_cast<size_t>(slot) * kDirEntrySize;
        if (slot >= entries.size()) {
            // The links need the explicit mark, because a zero would point to entry 0, the root.
            Put32(out, at + 0x44, kNoStream);
            Put32(out, at + 0x48, kNoStream);
            Put32(out, at + 0x4C, kNoStream);
            continue;
        }
        const DirEntry& e = entries[slot];
        for (size_t k = 0; k < e.name.size(); ++k) {
            Put16(out, at + 2 * k, e.name[k]);
        }
        // The length is in bytes and includes the closing zero: "Root Entry" has 10 units and
        // gives 22.
        Put16(out, at + 0x40, static_cast<uint16_t>((e.name.size() + 1) * 2));
        out[at + 0x42] = e.type;
        out[at + 0x43] = e.color;
        Put32(out, at + 0x44, e.left);
        Put32(out, at + 0x48, e.right);
        Put32(out, at + 0x4C, e.child);
        if (e.class_id != nullptr) {
            std::memcpy(out.data() + at + 0x50, e.class_id, 16);
        }
        Put32(out, at + 0x74, e.start);
        Put64(out, at + 0x78, e.size);
    }

    // FAT and DIFAT.
    for (size_t i = 0; i < fat.size(); ++i) {
        Put32(out, sector_at(fat_first) + 4 * i, fat[i]);
    }
    for (uint32_t d = 0; d < difat_count; ++d) {
        const size_t at = sector_at(difat_first + d);
        for (uint32_t k = 0; k < kEntriesPerSector - 1; ++k) {
            // The first DIFAT sector starts at FAT sector index 109 and the second at 236, since
            // each holds 127.
            const uint32_t index = kHeaderFatSlots + d * (kEntriesPerSector - 1) + k;
            Put32(out, at + 4 * k, index < fat_count ? fat_first + index : kFreeSect);
        }
        // The last slot links to the next DIFAT sector or ends the chain.
        Put32(out, at + 4 * (kEntriesPerSector - 1),
              d + 1 < difat_count ? difat_first + d + 1 : kEndOfChain);
    }
    return out;
}

StorageResult CompoundFile::Close() {
    const StorageResult result = Commit();
    // The descriptor is closed even when the commit failed, so a later Commit finds no file and
    // reports success without writing.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return result;
}

StorageResult CompoundFile::Commit() {
    if (fd_ < 0) {
        return kStorageOk;
    }
    const std::vector<uint8_t> bytes = Serialize();
    // An earlier Commit leaves the file offset at its end; without the seek, this one would begin
    // with a gap of zeros.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        return FromErrno(errno);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        // A write may take only part of the bytes; the loop goes on from where it stopped and
        // retries when a signal interrupts it.
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FromErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
    return kStorageOk;
}

}  // namespace hmp::platform
