/*
 * Gathers the text, attributes and CDATA of one XML element, holding text as single bytes for as
 * long as it is plain ASCII. A piece the header's word path declines is scanned here and copied to
 * the byte tail if plain; otherwise AppendSpecial cleans it and picks the tail or the UTF-16 text.
 * Before anything goes into the UTF-16 text the tail is moved there, which keeps the pieces in
 * order.
 */
#include "msproject/param_cell.h"

#include <algorithm>
#include <cstring>

#include "platform/text_conversion.h"
#include "platform/utf.h"

void CXMLCdataBlock::Set(const char16_t* data, int32_t lengthBytes) {
    m_data.clear();
    if (data == nullptr || lengthBytes <= 0)
        return;
    // An odd length rounds up, with the missing byte left zero: 5 bytes give 3 units. No NUL is
    // added, so the caller's length has to include it.
    const size_t units = (static_cast<size_t>(lengthBytes) + 1) / sizeof(char16_t);
    m_data.assign(units, u'\0');
    std::memcpy(m_data.data(), data, static_cast<size_t>(lengthBytes));
}

CNewParamCell::CNewParamCell(const CNewParamCell& other)
    : m_flags(other.m_flags), m_written(other.m_written), m_cdata(other.m_cdata) {
    if (m_flags & kText) {
        m_text = other.m_text;
        m_asciiTail = other.m_asciiTail;
    }
    if (m_flags & kAttributes)
        m_attributes = other.m_attributes;
}

void CNewParamCell::Assign(const CNewParamCell& other) {
    if (&other == this)
        return;
    m_flags = other.m_flags;
    m_written = true;
    m_cdata = other.m_cdata;
    if (m_flags & kText) {
        m_text = other.m_text;
        m_asciiTail = other.m_asciiTail;
    } else {
        m_text.clear();
        m_asciiTail.clear();
    }
    if (m_flags & kAttributes)
        m_attributes = other.m_attributes;
    else
        m_attributes.clear();
}

void CNewParamCell::AddAttribute(const char16_t* name, const char16_t* value) {
    if (!(m_flags & kAttributes) || name == nullptr)
        return;
    const std::u16string key(name);
    std::u16string* stored = nullptr;
    for (size_t i = 0; i + 1 < m_attributes.size(); i += 2) {
        if (m_attributes[i] == key) {
            stored = &m_attributes[i + 1];
            break;
        }
    }
    if (stored != nullptr) {
        *stored = value != nullptr ? value : u"";
    } else {
        // Only a new pair needs the flag: a cell that already holds an attribute has it set.
        m_written = true;
        m_attributes.push_back(key);
        m_attributes.push_back(value != nullptr ? value : u"");
        // Taken after both insertions, since either may reallocate the list.
        stored = &m_attributes.back();
    }
    if (key == u"F")
        ReplaceAllSubstrings(*stored, u",", u";");
}

// The pointer goes stale once an attribute is added or the cell is emptied or reassigned.
const std::u16string* CNewParamCell::GetAttribute(const std::u16string& name) const {
    for (size_t i = 0; i + 1 < m_attributes.size(); i += 2) {
        if (m_attributes[i] == name)
            return &m_attributes[i + 1];
    }
    return nullptr;
}

void CNewParamCell::ClearWritten() {
    m_attributes.clear();
    m_text.clear();
    m_asciiTail.clear();
    m_cdata.Clear();
    m_written = false;
}

void CNewParamCell::Widen() const {
    if (m_asciiTail.empty())
        return;
    m_text.append(m_asciiTail.begin(), m_asciiTail.end());
    m_asciiTail.clear();
}

namespace hmp::msproject {

bool HasSpecialBytes(std::string_view text) {
    const char* data = text.data();
    const size_t size = text.size();
    if (size >= 8) {
        uint64_t special = 0;
        // Stops short of the last word, which the load below covers, overlapping if need be: 20
        // bytes are read at 0, 8 and 12.
        for (size_t at = 0; at + 8 < size; at += 8)
            special |= SpecialBytes(LoadWord<uint64_t>(data + at));
        return (special | SpecialBytes(LoadWord<uint64_t>(data + size - 8))) != 0;
    }
    if (size >= 4)
        return (SpecialBytes(LoadWord<uint32_t>(data)) |
                SpecialBytes(LoadWord<uint32_t>(data + size - 4))) != 0;
    for (size_t i = 0; i < size; ++i) {
        const auto unit = static_cast<unsigned char>(data[i]);
        if (unit == 0 || unit == 0x0E || unit >= 0x80)
            return true;
    }
    return false;
}

void AsciiBuffer::Reserve(size_t size) {
    // Room for the text, its NUL and one word piece beyond, so that the next short piece takes
    // the word path.
    const size_t needed = size + kWordPiece + 1;
    // A first piece of 5 bytes needs 38, which leaves 33 free, just over the 32 that
    // TryAppendWords insists on.
    if (needed <= m_capacity)
        return;
    const size_t capacity = std::max(needed, 2 * m_capacity);
    auto grown = std::make_unique<char[]>(capacity);
    if (m_size != 0)
        std::memcpy(grown.get(), m_data.get(), m_size);
    grown[m_size] = '\0';
    m_data = std::move(grown);
    m_capacity = capacity;
}

void AsciiBuffer::Append(const char* text, size_t size) {
    // Also keeps the null pointer of a never-filled buffer away from memcpy when such a buffer is
    // copied.
    if (size == 0)
        return;
    // May free the old storage, so the text must not point into this buffer.
    Reserve(m_size + size);
    std::memcpy(m_data.get() + m_size, text, size);
    m_size += size;
    m_data[m_size] = '\0';
}

bool AsciiBuffer::AppendPlainBytes(const char* text, size_t size) {
    if (HasSpecialBytes(std::string_view(text, size)))
        return false;
    Append(text, size);
    return true;
}

}  // namespace hmp::msproject

void CNewParamCell::AppendSpecial(std::string_view utf8) {
    const size_t nul = utf8.find('\0');
    if (nul != std::string_view::npos)
        utf8 = utf8.substr(0, nul);
    unsigned char high = 0;
    for (const char c : utf8)
        high |= static_cast<unsigned char>(c);
    // With the part from the NUL on cut away, ASCII can stay in the tail; only the newly added
    // bytes are searched for 0x0E.
    if (high < 0x80) {
        const size_t at = m_asciiTail.size();
        m_asciiTail.Append(utf8.data(), utf8.size());
        char* bytes = m_asciiTail.data();
        for (size_t i = at; i < m_asciiTail.size(); ++i) {
            if (bytes[i] == '\x0E')
                bytes[i] = '\n';
        }
        return;
    }
    Widen();
    std::u16string wide = hmp::platform::FromUtf8(utf8);
    // Control characters travel in the private-use area U+E000..U+E01F.
    for (char16_t& c : wide) {
        // Runs before the 0x0E test so that U+E00E also ends as a line feed. U+E000 becomes a NUL,
        // which is why the text is cut a second time below.
        if (c >= 0xE000 && c <= 0xE01F)
            c = static_cast<char16_t>(c & 0x1F);
        if (c == 0x000E)
            c = u'\n';
    }
    const size_t end = wide.find(u'\0');
    // Without a NUL, end is npos and the whole piece is appended; a cut drops the rest of this
    // piece only.
    m_text.append(wide, 0, end);
}
