#pragma once
// Little-endian record writer over a workbook stream, shared by every workbook object.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/compound_file.h"

// The largest record body a BIFF8 reader accepts; longer data continues in CONTINUE records.
inline constexpr size_t kBiffMaxRecordData = 8224;
inline constexpr uint16_t kBiffContinue = 0x003C;

class CLEStore {
public:
    explicit CLEStore(hmp::platform::CompoundStream* stream = nullptr) : stream_(stream) {}
    virtual ~CLEStore() = default;

    void SetStream(hmp::platform::CompoundStream* stream) { stream_ = stream; }
    hmp::platform::CompoundStream* Stream() const { return stream_; }

    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDWord(uint32_t value);
    void WriteDouble(double value);
    void WriteBytes(const void* data, size_t size);
    void WriteRecordHeader(uint16_t type, uint16_t length);

    // Writes a record whose body is `head` followed by `text` as UTF-16 units. A body longer
    // than a record can hold goes on in CONTINUE records, each starting with the string's
    // option byte (1, uncompressed) as readers expect of split strings.
    void WriteStringRecord(uint16_t type, std::string_view head, std::u16string_view text);

    uint64_t Tell() const { return stream_ != nullptr ? stream_->Tell() : seek_position_; }
    // Moves to an absolute position; -1 moves to the end.
    void Seek(int64_t position);

private:
    hmp::platform::CompoundStream* stream_ = nullptr;
    int32_t last_result_ = 0;
    uint64_t seek_position_ = 0;
};

// The text with at most `limit` UTF-16 units, never cutting a surrogate pair in two.
std::u16string_view ClampUtf16(std::u16string_view text, size_t limit);
