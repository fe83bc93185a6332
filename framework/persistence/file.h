#pragma once
// Named files over the C run-time's buffered streams.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "framework/persistence/stream.h"

namespace hmp::persistence {

// Open flags of a CZRFile (a bit set).
constexpr int32_t kFileRead = 1;
constexpr int32_t kFileWrite = 2;
constexpr int32_t kFileUntranslated = 4;
constexpr int32_t kFileCreate = 8;
constexpr int32_t kFileDeleteOnDestroy = 16;

// The C run-time mode text for a set of open flags: 5 "rb", 14 "wb", 15 "w+b", 7 "r+b".
std::string FileModeText(int32_t flags);

}  // namespace hmp::persistence

class IZRFile : public IZRBaseFileStream {
public:
    virtual bool Open(const char16_t* name, int32_t flags) = 0;
    virtual int32_t GetFlags() = 0;
    // The name of the open file, or null.
    virtual const char16_t* GetName() = 0;
    // Moves the file to a new name, replacing any file there; the file is closed afterwards.
    virtual bool Rename(const char16_t* newName) = 0;
    virtual bool Delete() = 0;
};

class CZRFile : public IZRFile {
public:
    CZRFile(const char16_t* name, int32_t flags);
    ~CZRFile() override;
    CZRFile(const CZRFile&) = delete;
    CZRFile& operator=(const CZRFile&) = delete;

    bool Lock(int32_t timeout = -1) override { return m_lock.Lock(timeout); }
    bool Unlock(int32_t count = 1, int32_t* previousCount = nullptr) override {
        return m_lock.Unlock(count, previousCount);
    }
    bool IsLocked() const override { return m_lock.IsLocked(); }

    bool IsOpen() override;
    bool IsEOF() override;
    int64_t GetLength() override;
    size_t Read(void* destination, size_t byteCount, int32_t typeCode) override;
    size_t Write(const void* source, size_t byteCount, int32_t typeCode) override;
    // At the end of the file 0xFFFF; 0 from a closed file.
    char16_t ReadChar() override;
    // Steps back over the unit just read; true when that unit is c.
    bool UngetChar(char16_t c) override;
    bool WriteChar(char16_t c) override;
    int32_t ReadLine(char16_t* buffer, int32_t capacity) override;
    int32_t WriteString(const char16_t* text) override;
    // Flushes the C run-time buffer and asks the system to put the data on disk.
    bool Flush() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool Close() override;

    bool Open(const char16_t* name, int32_t flags) override;
    int32_t GetFlags() override;
    const char16_t* GetName() override;
    bool Rename(const char16_t* newName) override;
    bool Delete() override;

private:
    enum class LastTransfer { None, Read, Write };

    bool CloseStream();
    int64_t TellStream();
    bool SeekStream(int64_t offset, int32_t origin);
    char16_t ReadUnit();
    bool StepBack(char16_t c);
    bool WriteUnit(char16_t c);
    // The C run-time needs a seek between reading and writing on an update stream.
    void TurnTo(LastTransfer direction);

    std::FILE* m_stream = nullptr;
    std::optional<std::u16string> m_name;
    int32_t m_flags = 0;
    LastTransfer m_last = LastTransfer::None;
    // Readers ask for both before every counted value: the file keeps them (-1: ask the
    // system) until a write or a seek.
    int64_t m_length = -1;
    int64_t m_position = -1;
    CZRSingleLock m_lock;
};

// Creates a file and opens it; the caller tests IsOpen. Null only when allocation fails.
std::unique_ptr<CZRFile> OpenFile(const char16_t* name, int32_t flags);

// The user's documents folder (XDG_DOCUMENTS_DIR, else the home folder), created when missing.
std::u16string GetMyDocumentsFolder();
