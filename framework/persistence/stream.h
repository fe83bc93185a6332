#pragma once
// The typed value stream and the positioned byte file every persisted byte goes through.
// Values are written as their raw little-endian bytes with no tags, gaps or alignment, so a
// structure's bytes are exactly the values its writer sends, whatever the host.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/persistence/thread_manager.h"

namespace hmp::persistence {

// Kind of every byte transfer between a stream and its file; files may ignore it.
constexpr int32_t kTypeOneByte = 0;
constexpr int32_t kTypeTwoBytes = 1;
constexpr int32_t kTypeFourBytes = 2;
constexpr int32_t kTypeEightBytes = 3;
constexpr int32_t kTypeWideText = 4;

// Seek origins.
constexpr int32_t kSeekBegin = 0;
constexpr int32_t kSeekCurrent = 1;
constexpr int32_t kSeekEnd = 2;

}  // namespace hmp::persistence

// Typed value stream; every operation returns the stream so that calls chain.
class IZRBaseStream {
public:
    virtual ~IZRBaseStream() = default;

    // The code units and the terminating zero unit, no length prefix.
    virtual IZRBaseStream& operator<<(const char16_t* text) = 0;
    virtual IZRBaseStream& operator<<(double value) = 0;
    virtual IZRBaseStream& operator<<(float value) = 0;
    virtual IZRBaseStream& operator<<(int32_t value) = 0;
    virtual IZRBaseStream& operator<<(uint32_t value) = 0;
    virtual IZRBaseStream& operator<<(int16_t value) = 0;
    virtual IZRBaseStream& operator<<(uint16_t value) = 0;
    virtual IZRBaseStream& operator<<(char value) = 0;
    virtual IZRBaseStream& operator<<(char16_t value) = 0;
    virtual IZRBaseStream& operator<<(uint8_t value) = 0;
    virtual IZRBaseStream& operator<<(bool value) = 0;
    // 64-bit integers have no stored form: refuse them rather than narrow silently.
    IZRBaseStream& operator<<(long) = delete;
    IZRBaseStream& operator<<(unsigned long) = delete;
    IZRBaseStream& operator<<(long long) = delete;
    IZRBaseStream& operator<<(unsigned long long) = delete;

    virtual IZRBaseStream& operator>>(double& value) = 0;
    virtual IZRBaseStream& operator>>(float& value) = 0;
    virtual IZRBaseStream& operator>>(int32_t& value) = 0;
    virtual IZRBaseStream& operator>>(uint32_t& value) = 0;
    virtual IZRBaseStream& operator>>(int16_t& value) = 0;
    virtual IZRBaseStream& operator>>(uint16_t& value) = 0;
    virtual IZRBaseStream& operator>>(char& value) = 0;
    virtual IZRBaseStream& operator>>(char16_t& value) = 0;
    virtual IZRBaseStream& operator>>(uint8_t& value) = 0;
    // Any nonzero byte is true.
    virtual IZRBaseStream& operator>>(bool& value) = 0;
};

// Positioned byte file. Its lock operations come from IZRSingleLock.
class IZRBaseFile : public IZRSingleLock {
public:
    virtual bool IsOpen() = 0;
    virtual bool IsEOF() = 0;
    virtual int64_t GetLength() = 0;
    virtual size_t Read(void* destination, size_t byteCount, int32_t typeCode) = 0;
    virtual size_t Write(const void* source, size_t byteCount, int32_t typeCode) = 0;
    virtual char16_t ReadChar() = 0;
    virtual bool UngetChar(char16_t c) = 0;
    virtual bool WriteChar(char16_t c) = 0;
    virtual int32_t ReadLine(char16_t* buffer, int32_t capacity) = 0;
    virtual int32_t WriteString(const char16_t* text) = 0;
    virtual bool Flush() = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t Tell() = 0;
    // True when the stream or buffer was released without error (a buffered file reports a
    // failed final write here).
    virtual bool Close() = 0;
};

// A file with the typed stream on top, and the length-prefixed strings shared by every file
// and the archive.
//
// Reading is strict: a typed read that cannot get all its bytes, a negative count or a count
// larger than the bytes that remain sets a sticky failure flag. From then on every read yields
// zeros and every write is dropped, so a damaged stream can never yield half-read values that
// look real; the loader tests IsFailed once at the end.
class IZRBaseFileStream : public IZRBaseFile, public IZRBaseStream {
public:
    IZRBaseStream& operator<<(const char16_t* text) override;
    IZRBaseStream& operator<<(double value) override;
    IZRBaseStream& operator<<(float value) override;
    IZRBaseStream& operator<<(int32_t value) override;
    IZRBaseStream& operator<<(uint32_t value) override;
    IZRBaseStream& operator<<(int16_t value) override;
    IZRBaseStream& operator<<(uint16_t value) override;
    IZRBaseStream& operator<<(char value) override;
    IZRBaseStream& operator<<(char16_t value) override;
    IZRBaseStream& operator<<(uint8_t value) override;
    IZRBaseStream& operator<<(bool value) override;
    using IZRBaseStream::operator<<;

    IZRBaseStream& operator>>(double& value) override;
    IZRBaseStream& operator>>(float& value) override;
    IZRBaseStream& operator>>(int32_t& value) override;
    IZRBaseStream& operator>>(uint32_t& value) override;
    IZRBaseStream& operator>>(int16_t& value) override;
    IZRBaseStream& operator>>(uint16_t& value) override;
    IZRBaseStream& operator>>(char& value) override;
    IZRBaseStream& operator>>(char16_t& value) override;
    IZRBaseStream& operator>>(uint8_t& value) override;
    IZRBaseStream& operator>>(bool& value) override;

    // int32 byte count (characters x 2), then the UTF-16 code units; no terminator.
    virtual bool WriteWString(std::u16string_view text);
    // int32 byte count, then the bytes; no terminator.
    virtual bool WriteAString(std::string_view text);
    // The text of a WriteWString; an odd count drops its last byte.
    virtual bool ReadWString(std::u16string& text);
    virtual bool ReadAString(std::string& text);

    bool IsFailed() const { return m_failed; }
    // Marks the stream as damaged (also for readers that find a value they cannot accept).
    void SetFailed() { m_failed = true; }

    // Reads exactly byteCount bytes or fails the stream (and zeroes the destination).
    bool ReadBytes(void* destination, size_t byteCount, int32_t typeCode);
    // Writes exactly byteCount bytes or fails the stream.
    bool WriteBytes(const void* source, size_t byteCount, int32_t typeCode);
    // Bytes between the position and the end (0 when unknown).
    int64_t GetRemaining();
    // A count read from the stream that claims count x unitSize bytes: fails the stream when
    // negative or larger than what remains.
    bool CheckCount(int64_t count, int64_t unitSize);

private:
    template <typename T>
    IZRBaseStream& PutLittleEndian(T value, int32_t typeCode);
    template <typename T>
    IZRBaseStream& GetLittleEndian(T& value, int32_t typeCode);

    bool m_failed = false;
};
