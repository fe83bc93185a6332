#pragma once
// What the XML archive collects for one element: its text, attributes and CDATA block.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A CDATA block as UTF-16 with its terminating NUL.
class CXMLCdataBlock {
public:
    // Copies `lengthBytes` bytes of UTF-16; a length of 0 or below leaves the block empty.
    void Set(const char16_t* data, int32_t lengthBytes);
    void Clear() { m_data.clear(); }
    // The block, or null when empty.
    const char16_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    // In bytes, terminating NUL included.
    int32_t GetLength() const { return static_cast<int32_t>(m_data.size() * sizeof(char16_t)); }

private:
    std::vector<char16_t> m_data;
};

// Attribute names and values, in one list: name, value, name, value ...
using CAttributes = std::vector<std::u16string>;

namespace hmp::msproject {

// The bytes of a word that are 0x00, 0x0E or above 0x7F, as their high bits (zero when there
// is none; a marked byte may also mark the bytes above it): those need more than a copy.
template <typename Word>
Word SpecialBytes(Word word) {
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101ull);
    constexpr Word kHighs = static_cast<Word>(0x8080808080808080ull);
    const auto zeroBytes = [](Word v) -> Word { return (v - kOnes) & ~v & kHighs; };
    return (word & kHighs) | zeroBytes(word) | zeroBytes(word ^ static_cast<Word>(kOnes * 0x0E));
}

template <typename Word>
Word LoadWord(const char* at) {
    Word value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename Word>
void StoreWord(char* at, Word value) {
    std::memcpy(at, &value, sizeof value);
}

// Whether any byte of the text is 0x00, 0x0E or above 0x7F.
bool HasSpecialBytes(std::string_view text);

// Plain ASCII text as the parser hands it over, kept NUL-terminated. The short pieces elements
// hold are checked and copied a word at a time, in place.
class AsciiBuffer {
public:
    AsciiBuffer() = default;
    AsciiBuffer(const AsciiBuffer& other) { Append(other.m_data.get(), other.m_size); }
    AsciiBuffer& operator=(const AsciiBuffer& other) {
        if (this != &other) {
            clear();
            Append(other.m_data.get(), other.m_size);
        }
        return *this;
    }

    const char* c_str() const { return m_data != nullptr ? m_data.get() : ""; }
    char* data() { return m_data.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* begin() const { return c_str(); }
    const char* end() const { return c_str() + m_size; }
    void clear() {
        if (m_size != 0) {
            m_size = 0;
            m_data[0] = '\0';
        }
    }
    // Appends the bytes as they are.
    void Append(const char* text, size_t size);
    // Appends the bytes unless one of them is 0x00, 0x0E or above 0x7F; false, with nothing
    // appended, then.
    bool AppendPlain(const char* text, size_t size) {
        return TryAppendWords(text, size) || AppendPlainBytes(text, size);
    }
    // The same for a piece of one to 32 bytes with room for it, without a call; false, with
    // nothing appended, for any other piece.
    bool TryAppendWords(const char* text, size_t size) {
        if (size - 1 >= kWordPiece || m_capacity - m_size <= kWordPiece)
            return false;
        char* to = m_data.get() + m_size;
        if (size < 4) {
            // The first, middle and last bytes cover one to three bytes; a plain letter pads
            // the word.
            const auto first = static_cast<uint8_t>(text[0]);
            const auto middle = static_cast<uint8_t>(text[size / 2]);
            const auto last = static_cast<uint8_t>(text[size - 1]);
            const uint32_t word =
                first | uint32_t{middle} << 8 | uint32_t{last} << 16 | 0x41000000u;
            if (SpecialBytes(word) != 0)
                return false;
            to[0] = static_cast<char>(first);
            to[size / 2] = static_cast<char>(middle);
            to[size - 1] = static_cast<char>(last);
        } else if (size < 8) {
            const auto first = LoadWord<uint32_t>(text);
            const auto last = LoadWord<uint32_t>(text + size - 4);
            if ((SpecialBytes(first) | SpecialBytes(last)) != 0)
                return false;
            StoreWord(to, first);
            StoreWord(to + size - 4, last);
        } else if (size <= 16) {
            const auto first = LoadWord<uint64_t>(text);
            const auto last = LoadWord<uint64_t>(text + size - 8);
            if ((SpecialBytes(first) | SpecialBytes(last)) != 0)
                return false;
            StoreWord(to, first);
            StoreWord(to + size - 8, last);
        } else {
            // Two words from each end, overlapping in the middle.
            const auto first = LoadWord<uint64_t>(text);
            const auto second = LoadWord<uint64_t>(text + 8);
            const auto third = LoadWord<uint64_t>(text + size - 16);
            const auto last = LoadWord<uint64_t>(text + size - 8);
            if ((SpecialBytes(first) | SpecialBytes(second) | SpecialBytes(third) |
                 SpecialBytes(last)) != 0)
                return false;
            StoreWord(to, first);
            StoreWord(to + 8, second);
            StoreWord(to + size - 16, third);
            StoreWord(to + size - 8, last);
        }
        m_size += size;
        m_data[m_size] = '\0';
        return true;
    }

private:
    // Pieces up to this length take the word path.
    static constexpr size_t kWordPiece = 32;

    bool AppendPlainBytes(const char* text, size_t size);
    void Reserve(size_t size);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

}  // namespace hmp::msproject

class CNewParamCell {
public:
    enum : int32_t { kAttributes = 1, kText = 2 };

    explicit CNewParamCell(int32_t flags = 0) : m_flags(flags) {}
    // Copies the flags, the text when the text flag is set, the CDATA block and the attributes
    // when the attribute flag is set.
    CNewParamCell(const CNewParamCell& other);
    CNewParamCell& operator=(const CNewParamCell&) = delete;
    virtual ~CNewParamCell() = default;

    // What the copy constructor makes of `other`, in this cell's storage.
    void Assign(const CNewParamCell& other);
    // An empty cell with these flags, in this cell's storage.
    void Reset(int32_t flags) {
        m_flags = flags;
        Clear();
    }

    // Reset of a cell that holds nothing or plain text alone, without a call; false, with
    // nothing done, for any other cell.
    bool TryResetPlain(int32_t flags) {
        if (m_written && (!m_text.empty() || !m_attributes.empty() || m_cdata.GetData() != nullptr))
            return false;
        m_flags = flags;
        if (m_written) {
            m_asciiTail.clear();
            m_written = false;
        }
        return true;
    }

    int32_t GetFlags() const { return m_flags; }
    // Adds or replaces one attribute (only with the attribute flag and a name); the values of
    // "F" keep ";" where the file has ",".
    void AddAttribute(const char16_t* name, const char16_t* value);
    // The value of an attribute, or null.
    const std::u16string* GetAttribute(const std::u16string& name) const;
    // At least one attribute, or some text.
    bool HasContent() const {
        return m_written && (!m_attributes.empty() || !m_text.empty() || !m_asciiTail.empty());
    }
    // Empties the cell; a cell nothing was written to since it was last emptied is left alone,
    // and one that holds plain text alone, as most do, only drops that.
    void Clear() {
        if (!m_written)
            return;
        if (m_text.empty() && m_attributes.empty() && m_cdata.GetData() == nullptr) {
            m_asciiTail.clear();
            m_written = false;
            return;
        }
        ClearWritten();
    }

    // Appends text as the parser delivers it, in UTF-8: cut at a NUL, with 0x0E read as a line
    // feed and U+E000..U+E01F as the control characters they stand for.
    void AppendText(std::string_view utf8) {
        m_written = true;
        if (!m_asciiTail.AppendPlain(utf8.data(), utf8.size()))
            AppendSpecial(utf8);
    }
    // AppendText of a short plain piece there is room for; false, with nothing done, for any
    // other piece.
    bool TryAppendPlain(std::string_view utf8) {
        if (!m_asciiTail.TryAppendWords(utf8.data(), utf8.size()))
            return false;
        m_written = true;
        return true;
    }
    // The whole text; what was appended as plain ASCII is widened here, once.
    std::u16string& Text() {
        Widen();
        m_written = true;
        return m_text;
    }
    const std::u16string& Text() const {
        Widen();
        return m_text;
    }
    // The whole text when it is plain ASCII, which then needs no widening, NUL-terminated; else
    // null.
    const char* AsciiText() const { return m_text.empty() ? m_asciiTail.c_str() : nullptr; }
    const CAttributes& Attributes() const { return m_attributes; }
    CXMLCdataBlock& CData() {
        m_written = true;
        return m_cdata;
    }
    const CXMLCdataBlock& CData() const { return m_cdata; }

private:
    void Widen() const;
    void ClearWritten();
    // Text beyond plain ASCII, a NUL or 0x0E.
    void AppendSpecial(std::string_view utf8);

    int32_t m_flags = 0;
    // Something may have been stored since the cell was last emptied: every writer sets it,
    // including the accessors that hand out the text and the CDATA block for writing.
    bool m_written = false;
    CXMLCdataBlock m_cdata;
    // The text is m_text followed by m_asciiTail, plain ASCII bytes not widened yet: numbers and
    // dates are read straight from those bytes.
    mutable std::u16string m_text;
    mutable hmp::msproject::AsciiBuffer m_asciiTail;
    CAttributes m_attributes;
};
