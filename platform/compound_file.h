#pragma once
// Structured storage for files in the compound document format (the container of Excel 97
// workbooks): one root storage holding named streams. Streams live in memory while they are
// written, sought and patched; the storage lays the whole file out when it is committed or
// released. Short streams (under 4,096 bytes) go to the mini stream, as the format requires.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hmp::platform {

// Result codes in the form structured storage reports them (0 success, negative failure).
using StorageResult = int32_t;
inline constexpr StorageResult kStorageOk = 0;
inline constexpr StorageResult kStorageFileNotFound = static_cast<int32_t>(0x80030002u);
inline constexpr StorageResult kStoragePathNotFound = static_cast<int32_t>(0x80030003u);
inline constexpr StorageResult kStorageAccessDenied = static_cast<int32_t>(0x80030005u);
inline constexpr StorageResult kStorageWriteFault = static_cast<int32_t>(0x8003001Du);
inline constexpr StorageResult kStorageLockViolation = static_cast<int32_t>(0x80030021u);
inline constexpr StorageResult kStorageMediumFull = static_cast<int32_t>(0x80030070u);
inline constexpr StorageResult kStorageInvalidName = static_cast<int32_t>(0x800300FCu);
inline constexpr StorageResult kStorageInvalidFlag = static_cast<int32_t>(0x800300FFu);

// Open modes of the storage interface; only the create / exclusive / read-write mode is
// supported, which is the one the workbook writer uses.
inline constexpr uint32_t kStorageReadWrite = 0x0002;
inline constexpr uint32_t kStorageShareExclusive = 0x0010;
inline constexpr uint32_t kStorageCreate = 0x1000;

// A class id in its stored byte order (first three fields little-endian).
struct StorageClassId {
    std::array<uint8_t, 16> bytes{};

    static StorageClassId FromFields(uint32_t data1, uint16_t data2, uint16_t data3,
                                     const std::array<uint8_t, 8>& data4);
    bool operator==(const StorageClassId&) const = default;
};

// One stream of a compound file: a growable byte buffer with a current position.
class CompoundStream {
public:
    explicit CompoundStream(std::u16string name) : name_(std::move(name)) {}

    // Writes at the current position (overwriting or extending) and moves past the bytes.
    void Write(const void* data, size_t size);
    // Moves to an absolute position; a position past the end extends the stream with zeros
    // on the next write.
    void Seek(uint64_t position) { position_ = position; }
    void SeekToEnd() { position_ = data_.size(); }
    uint64_t Tell() const { return position_; }

    const std::u16string& Name() const { return name_; }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::u16string name_;
    std::vector<uint8_t> data_;
    uint64_t position_ = 0;
};

class CompoundFile {
public:
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // Creates (or truncates) the file and takes it exclusively; nothing but an empty storage
    // is written until Commit or destruction.
    static StorageResult Create(const std::u16string& path, uint32_t mode,
                                std::unique_ptr<CompoundFile>& out);

    // A storage that is never written to a file (tests, in-memory use).
    static std::unique_ptr<CompoundFile> CreateInMemory();

    void SetClass(const StorageClassId& id) { class_id_ = id; }
    const StorageClassId& ClassId() const { return class_id_; }

    // Creates the stream, replacing one of the same name. The storage owns the stream.
    StorageResult CreateStream(std::u16string_view name, uint32_t mode, CompoundStream*& out);

    // The whole file as it would be written.
    std::vector<uint8_t> Serialize() const;

    // Writes the file; a storage made in memory has nothing to write to and succeeds.
    StorageResult Commit();
    // Commits and lets the file go; nothing is written after. The result is the commit's.
    StorageResult Close();

private:
    CompoundFile() = default;

    int fd_ = -1;
    StorageClassId class_id_;
    std::vector<std::unique_ptr<CompoundStream>> streams_;
};

}  // namespace hmp::platform
