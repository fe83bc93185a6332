#pragma once
// The binary archive: a typed stream over one file with a direction (storing or loading),
// and an optional layer of nested tagged blocks. Every serialising routine tests IsStoring and
// either writes its fields in order or reads them in the same order.
//
// Loading is strict (see IZRBaseFileStream): a short read, a bad count or a damaged block
// header sets the sticky failure flag, after which reads give zeros; loaders test IsFailed
// before they trust what they read.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/persistence/memory_file.h"
#include "framework/persistence/stream.h"
#include "framework/services/class_id.h"
#include "platform/byte_order.h"

// One open or pending block while storing, or one entered block while loading.
struct SZRBlockRecord {
    int32_t position = 0;      // of the header (its tag byte)
    int32_t end = 0;           // just past the block's last byte
    int32_t firstChild = -1;   // header position of the first child container, -1 for none
    int32_t nextSibling = -1;  // header position of the next sibling container, -1 for none
    uint8_t tag = 0;
    uint8_t closed = 0;
};

// A depth-first search for a tag: the wanted tag and the path walked so far.
struct SZRBlockSearch {
    uint8_t tag = 0;
    std::vector<SZRBlockRecord> records;
};

// Nested tagged blocks: tags 0-99 are containers (13-byte header with links to the first
// child and the next sibling), tags 100-255 leaves (5-byte header). No format of the system
// opens blocks; they serve formats that need skippable, findable parts.
class CZRBlockSerializer {
public:
    static constexpr uint8_t kFirstLeafTag = 100;

    CZRBlockSerializer(IZRBaseFileStream& stream, bool storing);
    virtual ~CZRBlockSerializer() = default;
    CZRBlockSerializer(const CZRBlockSerializer&) = delete;
    CZRBlockSerializer& operator=(const CZRBlockSerializer&) = delete;

    // Storing: opens a block. Loading: enters the block when the next header carries the tag,
    // else leaves the position as it was and returns false.
    virtual bool BeginBlock(uint8_t tag);
    // Storing: closes the innermost open block. Loading: skips to the block's end and leaves it.
    virtual bool EndBlock();
    // Loading: moves to the current block's end without leaving it.
    virtual bool SkipToBlockEnd();
    // The header position of the first block with the search's tag, depth first from the
    // current position, or -1; afterwards the file stands just after the found header.
    virtual int32_t FindBlock(SZRBlockSearch& search);
    virtual int32_t SeekNextBlock(SZRBlockSearch& search);
    // Loading: false (and the overrun and failure flags set) when reading byteCount more bytes
    // would pass the current block's end.
    virtual bool CheckReadLimit(int64_t byteCount);
    // Storing: patches and drops the last pending closed container.
    virtual void FlushPendingBlock();

    bool IsOverrun() const { return m_overrun; }

protected:
    void PatchHeader(const SZRBlockRecord& record);
    void LinkBlock(SZRBlockRecord record);
    bool EndBlockWrite();
    // Index of the last container record, or -1.
    int32_t InnermostContainer() const;

private:
    void WriteHeader(const SZRBlockRecord& record);
    // Reads and checks a header at the current position.
    bool ReadHeader(SZRBlockRecord& record);
    bool ReadHeaderAt(int32_t position, SZRBlockRecord& record);

    IZRBaseFileStream& m_stream;
    bool m_storing;
    bool m_overrun = false;
    std::vector<SZRBlockRecord> m_records;
};

class CZRArch : public IZRBaseFileStream, public CZRBlockSerializer, public RTTIObject {
public:
    // Over an existing file, which the archive does not own.
    CZRArch(IZRBaseFileStream* file, bool loading);
    // Opens the path itself (read untranslated to load, write-create untranslated to store)
    // and owns the file; the caller tests IsOpen. A load reads the whole file into memory
    // first and works on that copy.
    CZRArch(const char16_t* path, bool loading);
    // Over the caller's bytes (which stay the caller's); storing without data, over an owned
    // fixed buffer of 5120 bytes; loading without data, over nothing.
    CZRArch(void* data, size_t size, bool loading);
    ~CZRArch() override;
    CZRArch(const CZRArch&) = delete;
    CZRArch& operator=(const CZRArch&) = delete;

    const ClassID* GetTypeDescriptor() const override { return ZR_CLASS_ID(CZRArch); }

    bool IsStoring() const { return m_storing; }
    IZRBaseFileStream* GetFile() { return m_file; }

    bool Lock(int32_t timeout = -1) override;
    bool Unlock(int32_t count = 1, int32_t* previousCount = nullptr) override;
    bool IsLocked() const override;

    bool IsOpen() override;
    bool IsEOF() override;
    int64_t GetLength() override;
    // Nothing moves once the archive has failed.
    size_t Read(void* destination, size_t byteCount, int32_t typeCode) override;
    size_t Write(const void* source, size_t byteCount, int32_t typeCode) override;
    char16_t ReadChar() override;
    bool UngetChar(char16_t c) override;
    bool WriteChar(char16_t c) override;
    int32_t ReadLine(char16_t* buffer, int32_t capacity) override;
    int32_t WriteString(const char16_t* text) override;
    bool Flush() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool Close() override;

    // A load reads hundreds of thousands of these: from memory they are taken in place, without
    // the calls of the general path.
    IZRBaseStream& operator>>(double& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(float& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(int32_t& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(uint32_t& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(int16_t& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(uint16_t& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(char& value) final { return ReadFixed(value); }
    IZRBaseStream& operator>>(uint8_t& value) final { return ReadFixed(value); }
    using IZRBaseFileStream::operator>>;

private:
    // The memory file's next bytes when they are all there and the archive has not failed;
    // anything else (a short read fails the archive and gives zero) goes the general way.
    template <typename T>
    IZRBaseStream& ReadFixed(T& value) {
        if (m_memory != nullptr && !IsFailed()) {
            if (const uint8_t* bytes = m_memory->TakeUnlocked(sizeof(T))) {
                value = hmp::platform::LoadLittleEndian<T>(bytes);
                return *this;
            }
        }
        return IZRBaseFileStream::operator>>(value);
    }

    std::unique_ptr<uint8_t[]> m_loadedBytes;  // a file read whole for a load
    std::unique_ptr<IZRBaseFileStream> m_ownedFile;
    IZRBaseFileStream* m_file = nullptr;
    // The owned file when it is a memory file: only this archive reaches it, so reads skip its
    // lock and virtual calls.
    CZRMemoryFile* m_memory = nullptr;
    bool m_storing;
};
