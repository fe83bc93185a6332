/*
 * Holds one value of a changing kind, converts it, compares it and moves it to or from an archive.
 * The type code decides which storage counts: scalars share a union, while texts and byte blocks
 * have their own buffers. Setters go through Reset, which frees the old content before the new
 * type is taken, except when a text fits the buffer already held. Getters check the type first and
 * fall back to a neutral result on a mismatch. Write handles both directions, so its two switches
 * must agree on the layout of each kind.
 */
#include "framework/persistence/variant.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "framework/persistence/arch.h"
#include "framework/services/numeric.h"

using namespace hmp::persistence;

namespace {

const char16_t kEmptyText[] = u"";

std::u16string Widen(const char* text) {
    std::u16string wide;
    for (; *text != 0; ++text) {
        // Going through unsigned char stops sign extension: the byte 0xE9 becomes 0x00E9, not
        // 0xFFE9, where char is signed.
        wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
    }
    return wide;
}

}  // namespace

void CZRVariant::SetEmpty() {
    Reset(kEmpty);
}

void CZRVariant::Reset(int32_t type) {
    Release();
    m_type = type;
}

void CZRVariant::Release() {
    m_text.reset();
    m_bytes.reset();
    m_capacity = 0;
    m_size = 0;
    // The double spans the whole union, so this also clears the bytes used by the narrower
    // members.
    m_value.d = 0;
}

void CZRVariant::SetChar(char value) {
    Reset(kChar);
    m_value.c = value;
}

void CZRVariant::SetInt(int32_t value) {
    Reset(kInt);
    m_value.i = value;
}

void CZRVariant::SetFloat(float value) {
    Reset(kFloat);
    m_value.f = value;
}

void CZRVariant::SetLong(int32_t value) {
    Reset(kLong);
    m_value.i = value;
}

void CZRVariant::SetDouble(double value) {
    Reset(kDouble);
    m_value.d = value;
}

void CZRVariant::SetBool(bool value) {
    Reset(kBool);
    m_value.b = value ? 1 : 0;
}

void CZRVariant::SetString(const char16_t* text) {
    if (text == nullptr) {
        text = kEmptyText;
    }
    const size_t length = std::char_traits<char16_t>::length(text);
    // Keeps length + 1, the size with the terminator, within int32_t; a longer text leaves the
    // variant empty.
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        SetEmpty();
        return;
    }
    const auto needed = static_cast<int32_t>(length + 1);
    if (m_type == kString && m_text && m_capacity >= needed) {
        // The source may lie inside this same buffer, hence memmove. With "abc" held (capacity 4)
        // and a pointer to its "bc", needed is 3 and the ranges overlap. The capacity stays 4, so
        // it can exceed the current text.
        std::memmove(m_text.get(), text, needed * sizeof(char16_t));
        return;
    }
    // Copy before releasing: the text may be the variant's own.
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[needed]);
    if (buffer) {
        std::memcpy(buffer.get(), text, needed * sizeof(char16_t));
    }
    Reset(kString);
    m_text = std::move(buffer);
    // If the allocation failed, the variant is still a string but has no text, and capacity 0
    // keeps the reuse path closed.
    m_capacity = m_text ? needed : 0;
}

void CZRVariant::Assign(const CZRVariant& other) {
    if (this == &other) {
        return;
    }
    if (other.m_type == kString) {
        if (other.m_text) {
            SetString(other.m_text.get());
        } else {
            // A missing text is copied as missing; passing it through SetString would turn it into
            // a held text.
            Reset(kString);
        }
        return;
    }
    Reset(other.m_type);
    // Copies the whole union, so one line serves every scalar kind.
    m_value = other.m_value;
    if (other.m_type == kBytes && other.m_size > 0 && other.m_bytes) {
        m_bytes.reset(new (std::nothrow) uint8_t[other.m_size]);
        if (m_bytes) {
            std::memcpy(m_bytes.get(), other.m_bytes.get(), other.m_size);
            // The size is set only once the bytes are in place. After a failed allocation it stays
            // 0, which keeps the rule that a size above 0 means a held buffer.
            m_capacity = m_size = other.m_size;
        }
    }
}

char CZRVariant::GetChar() const {
    return m_type == kChar ? m_value.c : 0;
}

const char16_t* CZRVariant::GetString() const {
    // The pointer leads into the variant's own buffer, so it must not be used after the variant is
    // set again or destroyed.
    return (m_type == kString && m_text) ? m_text.get() : kEmptyText;
}

const uint8_t* CZRVariant::GetBytes() const {
    return m_type == kBytes ? m_bytes.get() : nullptr;
}

int32_t CZRVariant::GetByteCount() const {
    return m_type == kBytes ? m_size : 0;
}

double CZRVariant::GetAsDouble() const {
    switch (m_type) {
        case kInt:
        case kLong:
            return m_value.i;
        case kFloat:
            return m_value.f;
        case kDouble:
            return m_value.d;
        default:
            return 0;
    }
}

int32_t CZRVariant::GetAsInt64() const {
    double value = 0;
    switch (m_type) {
        case kInt:
        case kLong:
            return m_value.i;
        case kFloat:
            value = m_value.f;
            break;
        case kDouble:
            value = m_value.d;
            break;
        default:
            return 0;
    }
    // Converting an out-of-range double is undefined; saturate instead.
    if (std::isnan(value)) {
        return 0;
    }
    // Both int32_t limits are exact as doubles, so whatever passes these two tests fits the cast:
    // 3e9 gives 2147483647, -2.9 gives -2. NaN had to go first because it fails both comparisons
    // and would reach the cast.
    if (value <= std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool CZRVariant::GetAsBool() const {
    switch (m_type) {
        case kInt:
        case kLong:
            return m_value.i != 0;
        case kBool:
            return m_value.b != 0;
        default:
            // Floating-point values also land here, so a double of 1.0 reads as false.
            return false;
    }
}

bool CZRVariant::IsEqual(const CZRVariant& other) const {
    // Kinds are never converted for comparison: an kInt 5 and a kLong 5 differ.
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
        case kChar:
            return m_value.c == other.m_value.c;
        case kBool:
            return m_value.b == other.m_value.b;
        case kInt:
        case kLong:
            return m_value.i == other.m_value.i;
        case kFloat:
            return m_value.f == other.m_value.f;
        case kString:
            if (!m_text || !other.m_text) {
                // A missing text equals only another missing text, not a held one of length zero.
                return !m_text && !other.m_text;
            }
            // The extra character brings in the terminator, so "ab" against "abc" differs at the
            // third position instead of matching as a prefix.
            return std::char_traits<char16_t>::compare(
                       m_text.get(), other.m_text.get(),
                       std::char_traits<char16_t>::length(m_text.get()) + 1) == 0;
        case kDouble:
            return hmp::framework::NearlyEqual(m_value.d, other.m_value.d);
        case kBytes:
            // Sizes are compared first, and size 0 skips memcmp, since an empty block may have no
            // buffer.
            return m_size == other.m_size &&
                   (m_size == 0 || std::memcmp(m_bytes.get(), other.m_bytes.get(), m_size) == 0);
        default:
            return true;
    }
}

void CZRVariant::Write(CZRArch& arch) {
    if (arch.IsStoring()) {
        arch << m_type;
        switch (m_type) {
            case kChar:
                arch << m_value.c;
                break;
            case kInt:
            case kLong:
                arch << m_value.i;
                break;
            case kFloat:
                arch << m_value.f;
                break;
            case kString: {
                // The length is counted up to the terminator because the capacity may be larger
                // than the text. A missing text is written as count 0, like a held text of length
                // zero.
                const int32_t count =
                    m_text ? static_cast<int32_t>(std::char_traits<char16_t>::length(m_text.get()))
                           : 0;
                arch << count;
                for (int32_t i = 0; i < count; ++i) {
                    arch << m_text[i];
                }
                break;
            }
            case kDouble:
                arch << m_value.d;
                break;
            case kBool:
                arch << static_cast<uint8_t>(m_value.b != 0 ? 1 : 0);
                break;
            case kBytes:
                arch << m_size;
                if (m_size > 0) {
                    arch.WriteBytes(m_bytes.get(), static_cast<size_t>(m_size), kTypeOneByte);
                }
                break;
            default:
                break;
        }
        return;
    }

    int32_t type = kEmpty;
    arch >> type;
    // The type is set before the payload is read, so the reads below fill a cleared value.
    Reset(type);
    switch (type) {
        case kEmpty:
            break;
        case kChar:
            arch >> m_value.c;
            break;
        case kInt:
        case kLong:
            arch >> m_value.i;
            break;
        case kFloat:
            arch >> m_value.f;
            break;
        case kString: {
            int32_t count = 0;
            arch >> count;
            // The count comes from the archive, so it is checked before it sizes a buffer. The
            // second argument is 2 here and 1 for byte blocks, matching the bytes in one element.
            if (!arch.CheckCount(count, 2)) {
                break;
            }
            m_text.reset(new (std::nothrow) char16_t[static_cast<size_t>(count) + 1]);
            if (!m_text) {
                arch.SetFailed();
                break;
            }
            m_capacity = count + 1;
            for (int32_t i = 0; i < count; ++i) {
                arch >> m_text[i];
            }
            // The archive holds no terminator: "ab" is stored as count 2 plus two characters and
            // needs a capacity of 3 here.
            m_text[count] = 0;
            break;
        }
        case kDouble:
            arch >> m_value.d;
            break;
        case kBool: {
            uint8_t byte = 0;
            arch >> byte;
            m_value.b = byte;
            break;
        }
        case kBytes: {
            int32_t count = 0;
            arch >> count;
            if (!arch.CheckCount(count, 1)) {
                break;
            }
            if (count > 0) {
                m_bytes.reset(new (std::nothrow) uint8_t[count]);
                if (!m_bytes) {
                    arch.SetFailed();
                    break;
                }
                m_capacity = m_size = count;
                arch.ReadBytes(m_bytes.get(), static_cast<size_t>(count), kTypeOneByte);
            }
            break;
        }
        default:
            // Our writer never stores such a code: the data is damaged or not a variant.
            arch.SetFailed();
            break;
    }
    // One check after the switch covers a failure at any point, so a half-filled buffer is not
    // kept.
    if (arch.IsFailed()) {
        Reset(kEmpty);
    }
}

void FormatIntValue(std::pair<std::u16string, std::u16string>& target, int32_t value) {
    char text[16];
    // The longest int32_t text, "-2147483648", takes 11 characters and a terminator, so 16 is
    // enough.
    std::snprintf(text, sizeof text, "%i", value);
    target.second = Widen(text);
}

void FormatColorValue(std::pair<std::u16string, std::u16string>& target, uint32_t colour) {
    char text[16];
    // The shift drops the lowest byte and leaves 24 bits, at most six hex digits: 0x12345678 gives
    // "123456" and 0x0000FF00 gives "0000ff".
    std::snprintf(text, sizeof text, "%06x", colour >> 8);
    target.second = Widen(text);
}
