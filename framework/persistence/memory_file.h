#pragma once
// Files over a byte buffer: owned and growable for payloads being written, or a view of the
// caller's bytes for payloads being read.

#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/persistence/stream.h"

class IZRMemoryFile : public IZRBaseFileStream {
public:
    // Views the caller's bytes (not owned, not growable); null data gives an empty view.
    virtual void Attach(void* data, size_t size) = 0;
    // Closes the file and returns the viewed bytes; null for an owned buffer, which closing
    // frees.
    virtual uint8_t* Detach() = 0;
    // Moves the contents into a new owned buffer of that size; false when it cannot be had.
    virtual bool SetCapacity(size_t size) = 0;
    virtual uint8_t* GetBuffer() = 0;
};

class CZRMemoryFile : public IZRMemoryFile {
public:
    // An owned, fixed buffer.
    explicit CZRMemoryFile(size_t size);
    // A view of the caller's bytes.
    CZRMemoryFile(void* data, size_t size);
    // An owned buffer that grows by the step.
    CZRMemoryFile(size_t size, size_t growthStep);
    ~CZRMemoryFile() override = default;
    CZRMemoryFile(const CZRMemoryFile&) = delete;
    CZRMemoryFile& operator=(const CZRMemoryFile&) = delete;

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
    char16_t ReadChar() override;
    bool UngetChar(char16_t c) override;
    bool WriteChar(char16_t c) override;
    // Counts bytes: stored units x 2 + 2.
    int32_t ReadLine(char16_t* buffer, int32_t capacity) override;
    int32_t WriteString(const char16_t* text) override;
    bool Flush() override;
    // A position outside the data becomes the size.
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool Close() override;

    void Attach(void* data, size_t size) override;
    uint8_t* Detach() override;
    bool SetCapacity(size_t size) override;
    uint8_t* GetBuffer() override;

    // A growable owned buffer makes room for byteCount more bytes at the position.
    void EnsureRoom(size_t byteCount);

    // Read, Tell and GetLength without the lock, for an owner no other thread can reach the
    // file through.
    size_t ReadUnlocked(void* destination, size_t byteCount) {
        if (m_buffer == nullptr || m_position >= m_size || destination == nullptr) {
            return 0;
        }
        const size_t count = byteCount < m_size - m_position ? byteCount : m_size - m_position;
        std::memcpy(destination, m_buffer + m_position, count);
        m_position += count;
        return count;
    }
    // The next byteCount bytes in place, the position moved past them; null (the position
    // unmoved) when fewer remain.
    const uint8_t* TakeUnlocked(size_t byteCount) {
        if (m_buffer == nullptr || m_position >= m_size || m_size - m_position < byteCount) {
            return nullptr;
        }
        const uint8_t* bytes = m_buffer + m_position;
        m_position += byteCount;
        return bytes;
    }
    int64_t TellUnlocked() const { return static_cast<int64_t>(m_position); }
    int64_t LengthUnlocked() const { return static_cast<int64_t>(m_size); }

private:
    void CloseBuffer();
    bool Resize(size_t size, bool amortized = false);
    void Grow(size_t byteCount);

    std::unique_ptr<uint8_t[]> m_owned;
    uint8_t* m_buffer = nullptr;
    size_t m_capacity = 0;  // of the owned buffer
    size_t m_size = 0;
    size_t m_position = 0;
    bool m_growable = false;
    size_t m_growthStep = 0;
    CZRSingleLock m_lock;
};

// A growable memory file with an owned buffer of size bytes (0 when it cannot be had).
std::unique_ptr<CZRMemoryFile> CreateMemoryFile(size_t size, size_t growthStep);
