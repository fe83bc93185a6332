/*
 * Turns typed values and length-prefixed strings into little-endian bytes and back, on top of a
 * file's own Read and Write. The operators and string methods all go through ReadBytes and
 * WriteBytes, which set the shared m_failed flag on a short transfer; a bad count or an overlong
 * string sets it too. Nothing here clears the flag, so a caller can chain many values and test
 * IsFailed once.
 */
#include "framework/persistence/stream.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"

using namespace hmp::persistence;

using hmp::platform::LoadLittleEndian;
using hmp::platform::StoreLittleEndian;

// The width comes from T alone, so the overload's parameter type fixes the stored size: an int32_t
// of 0x01020304 is stored as 04 03 02 01. The type code is only passed along and has to be matched
// to T by hand.
template <typename T>
IZRBaseStream& IZRBaseFileStream::PutLittleEndian(T value, int32_t typeCode) {
    uint8_t bytes[sizeof(T)];
    StoreLittleEndian(value, bytes);
    WriteBytes(bytes, sizeof(T), typeCode);
    return *this;
}

template <typename T>
IZRBaseStream& IZRBaseFileStream::GetLittleEndian(T& value, int32_t typeCode) {
    uint8_t bytes[sizeof(T)];
    ReadBytes(bytes, sizeof(T), typeCode);
    // Needs no failure test: ReadBytes has zeroed the buffer by then, so the value becomes 0 and
    // not leftover memory.
    value = LoadLittleEndian<T>(bytes);
    return *this;
}

IZRBaseStream& IZRBaseFileStream::operator<<(const char16_t* text) {
    // Null writes nothing at all, not even the terminator that an empty text gets.
    if (text == nullptr) {
        return *this;
    }
    const size_t length = std::char_traits<char16_t>::length(text);
    // The bound includes the terminator: "ab" is stored as 61 00 62 00 00 00.
    for (size_t i = 0; i <= length; ++i) {
        uint8_t bytes[2];
        StoreLittleEndian(text[i], bytes);
        WriteBytes(bytes, 2, kTypeOneByte);
    }
    return *this;
}

IZRBaseStream& IZRBaseFileStream::operator<<(double value) {
    return PutLittleEndian(value, kTypeEightBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(float value) {
    return PutLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(int32_t value) {
    return PutLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(uint32_t value) {
    return PutLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(int16_t value) {
    return PutLittleEndian(value, kTypeTwoBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(uint16_t value) {
    return PutLittleEndian(value, kTypeTwoBytes);
}
IZRBaseStream& IZRBaseFileStream::operator<<(char value) {
    return PutLittleEndian(value, kTypeOneByte);
}
IZRBaseStream& IZRBaseFileStream::operator<<(char16_t value) {
    return *this << static_cast<uint16_t>(value);
}
IZRBaseStream& IZRBaseFileStream::operator<<(uint8_t value) {
    return PutLittleEndian(value, kTypeOneByte);
}
IZRBaseStream& IZRBaseFileStream::operator<<(bool value) {
    // Goes through char so that the stored form is one byte, whatever size the host gives bool.
    return *this << static_cast<char>(value ? 1 : 0);
}

IZRBaseStream& IZRBaseFileStream::operator>>(double& value) {
    return GetLittleEndian(value, kTypeEightBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(float& value) {
    return GetLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(int32_t& value) {
    return GetLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(uint32_t& value) {
    return GetLittleEndian(value, kTypeFourBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(int16_t& value) {
    return GetLittleEndian(value, kTypeTwoBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(uint16_t& value) {
    return GetLittleEndian(value, kTypeTwoBytes);
}
IZRBaseStream& IZRBaseFileStream::operator>>(char& value) {
    return GetLittleEndian(value, kTypeOneByte);
}
IZRBaseStream& IZRBaseFileStream::operator>>(char16_t& value) {
    uint16_t unit = 0;
    *this >> unit;
    value = static_cast<char16_t>(unit);
    return *this;
}
IZRBaseStream& IZRBaseFileStream::operator>>(uint8_t& value) {
    return GetLittleEndian(value, kTypeOneByte);
}
IZRBaseStream& IZRBaseFileStream::operator>>(bool& value) {
    char byte = 0;
    *this >> byte;
    value = byte != 0;
    return *this;
}

bool IZRBaseFileStream::ReadBytes(void* destination, size_t byteCount, int32_t typeCode) {
    // Nothing to transfer leaves the file and destination untouched, so null is fine here; an
    // earlier failure is still reported.
    if (byteCount == 0) {
        return !m_failed;
    }
    size_t got = 0;
    if (!m_failed && destination != nullptr) {
        got = Read(destination, byteCount, typeCode);
    }
    // An already failed stream also lands here with got at 0. If 2 of 4 bytes arrive, all 4 are
    // zeroed, so half a value cannot pass for a real one.
    if (got != byteCount) {
        m_failed = true;
        if (destination != nullptr) {
            std::memset(destination, 0, byteCount);
        }
        return false;
    }
    return true;
}

bool IZRBaseFileStream::WriteBytes(const void* source, size_t byteCount, int32_t typeCode) {
    // Tested before the zero count, so even an empty write reports an earlier failure.
    if (m_failed) {
        return false;
    }
    if (byteCount == 0) {
        return true;
    }
    if (source == nullptr || Write(source, byteCount, typeCode) != byteCount) {
        m_failed = true;
        return false;
    }
    return true;
}

int64_t IZRBaseFileStream::GetRemaining() {
    const int64_t length = GetLength();
    const int64_t position = Tell();
    // An unknown length or a position past the end counts as nothing left, which makes CheckCount
    // refuse a positive count with a positive unit size.
    if (length < 0 || position < 0 || position > length) {
        return 0;
    }
    return length - position;
}

bool IZRBaseFileStream::CheckCount(int64_t count, int64_t unitSize) {
    if (m_failed || count < 0 || unitSize < 0) {
        m_failed = true;
        return false;
    }
    // Dividing avoids the overflow that count * unitSize could cause. With 10 bytes left and units
    // of 4, 10 / 4 = 2, so a count of 2 passes and 3 fails. A unit size of 0 skips this test.
    if (unitSize > 0 && count > GetRemaining() / unitSize) {
        m_failed = true;
        return false;
    }
    return true;
}

bool IZRBaseFileStream::WriteWString(std::u16string_view text) {
    // The prefix counts bytes in an int32_t, so at most 1073741823 units fit: doubled, that is
    // 2147483646.
    if (text.size() > static_cast<size_t>(INT32_MAX / 2)) {
        m_failed = true;
        return false;
    }
    *this << static_cast<int32_t>(text.size() * 2);
    std::vector<uint8_t> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        StoreLittleEndian(text[i], &bytes[2 * i]);
    }
    // If the prefix failed to write, the flag is set and this call returns false without writing.
    return WriteBytes(bytes.data(), bytes.size(), kTypeWideText);
}

bool IZRBaseFileStream::WriteAString(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        m_failed = true;
        return false;
    }
    *this << static_cast<int32_t>(text.size());
    return WriteBytes(text.data(), text.size(), kTypeOneByte);
}

bool IZRBaseFileStream::ReadWString(std::u16string& text) {
    text.clear();
    int32_t byteCount = 0;
    *this >> byteCount;
    // An empty text (most notes and links) leaves nothing to check or read.
    if (byteCount == 0) {
        return !m_failed;
    }
    // Has to come before the resize, or a damaged count could demand a huge allocation.
    if (!CheckCount(byteCount, 1)) {
        return false;
    }
    // The units go straight into the text; an odd last byte is read and dropped.
    const size_t units = static_cast<size_t>(byteCount) / 2;
    text.resize(units);
    uint8_t odd[1];
    // A count of 5 reads 2 units (4 bytes) and then 1 odd byte, leaving the position at the next
    // field. For an even count the second read asks for 0 bytes and succeeds.
    if (!ReadBytes(text.data(), units * 2, kTypeWideText) ||
        !ReadBytes(odd, static_cast<size_t>(byteCount) % 2, kTypeWideText)) {
        text.clear();
        return false;
    }
    // The units were read in file order, which is already right on a little-endian host; others
    // convert them in place.
    if constexpr (std::endian::native != std::endian::little) {
        for (char16_t& unit : text) {
            unit = LoadLittleEndian<char16_t>(reinterpret_cast<const uint8_t*>(&unit));
        }
    }
    return true;
}

bool IZRBaseFileStream::ReadAString(std::string& text) {
    text.clear();
    int32_t byteCount = 0;
    *this >> byteCount;
    // Also catches a failed read of the prefix, since the flag is already set. A count of 0 passes
    // and yields an empty text.
    if (!CheckCount(byteCount, 1)) {
        return false;
    }
    text.resize(static_cast<size_t>(byteCount));
    if (!ReadBytes(text.data(), text.size(), kTypeOneByte)) {
        text.clear();
        return false;
    }
    return true;
}
