/*
 * Turns numbers and strings into little-endian bytes and passes them to the attached stream. The
 * typed writers all end in one raw byte writer, which alone deals with a missing stream. Long
 * strings are cut into record-sized pieces, and neither a cut nor a clamp separates a surrogate
 * pair.
 */
#include "reports/output/le_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/byte_order.h"

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// How many units of `text` fit into `bytes`, keeping surrogate pairs together.
size_t UnitsThatFit(std::u16string_view text, size_t bytes) {
    size_t units = std::min(text.size(), bytes / 2);
    // A single unit is kept even if it is a high surrogate, because returning 0 would stop the
    // caller's loop from advancing.
    if (units > 1 && units < text.size() && IsHighSurrogate(text[units - 1])) {
        --units;
    }
    return units;
}

}  // namespace

std::u16string_view ClampUtf16(std::u16string_view text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t units = limit;
    // Here the result may become empty: a pair clamped to 1 unit leaves nothing.
    if (units > 0 && IsHighSurrogate(text[units - 1])) {
        --units;
    }
    return text.substr(0, units);
}

void CLEStore::WriteBytes(const void* data, size_t size) {
    // Without a stream the bytes are dropped and the position stays put; the next write with a
    // stream resets the result to 0.
    if (stream_ == nullptr) {
        last_result_ = -1;
        return;
    }
    stream_->Write(data, size);
    last_result_ = 0;
}

void CLEStore::WriteByte(uint8_t value) {
    WriteBytes(&value, 1);
}

void CLEStore::WriteWord(uint16_t value) {
    uint8_t bytes[2];
    hmp::platform::StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 2);
}

void CLEStore::WriteDWord(uint32_t value) {
    uint8_t bytes[4];
    hmp::platform::StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 4);
}

void CLEStore::WriteDouble(double value) {
    uint8_t bytes[8];
    hmp::platform::StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 8);
}

void CLEStore::WriteRecordHeader(uint16_t type, uint16_t length) {
    WriteWord(type);
    WriteWord(length);
}

void CLEStore::WriteStringRecord(uint16_t type, std::string_view head, std::u16string_view text) {
    // The head must not exceed kBiffMaxRecordData, or this unsigned subtraction wraps. With a
    // 3-byte head and 5000 plain units, 4110 go here and 890 into a CONTINUE record of 1781 bytes.
    const size_t first = UnitsThatFit(text, kBiffMaxRecordData - head.size());
    std::string body(head);
    hmp::platform::AppendUtf16LittleEndian(body, text.substr(0, first));
    WriteRecordHeader(type, static_cast<uint16_t>(body.size()));
    WriteBytes(body.data(), body.size());
    text.remove_prefix(first);
    while (!text.empty()) {
        const size_t units = UnitsThatFit(text, kBiffMaxRecordData - 1);
        body.assign(1, '\x01');
        hmp::platform::AppendUtf16LittleEndian(body, text.substr(0, units));
        WriteRecordHeader(kBiffContinue, static_cast<uint16_t>(body.size()));
        WriteBytes(body.data(), body.size());
        text.remove_prefix(units);
    }
}

void CLEStore::Seek(int64_t position) {
    if (stream_ == nullptr) {
        // With no stream there is no end to find, so a negative position becomes 0.
        seek_position_ = position < 0 ? 0 : static_cast<uint64_t>(position);
        return;
    }
    if (position < 0) {
        stream_->SeekToEnd();
    } else {
        stream_->Seek(static_cast<uint64_t>(position));
    }
}
