#include "msproject/param_cell.h"

#include <cstring>

#include "platform/text_conversion.h"
#include "platform/utf.h"

void CXMLCdataBlock::Set(const char16_t* data, int32_t lengthBytes) {
    m_data.clear();
    if (data == nullptr || lengthBytes <= 0)
        return;
    const size_t units = (static_cast<size_t>(lengthBytes) + 1) / sizeof(char16_t);
    m_data.assign(units, u'\0');
    std::memcpy(m_data.data(), data, static_cast<size_t>(lengthBytes));
}

CNewParamCell::CNewParamCell(const CNewParamCell& other)
    : m_flags(other.m_flags), m_cdata(other.m_cdata) {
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

void CNewParamCell::Reset(int32_t flags) {
    m_flags = flags;
    Clear();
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
        m_attributes.push_back(key);
        m_attributes.push_back(value != nullptr ? value : u"");
        stored = &m_attributes.back();
    }
    if (key == u"F")
        ReplaceAllSubstrings(*stored, u",", u";");
}

const std::u16string* CNewParamCell::GetAttribute(const std::u16string& name) const {
    for (size_t i = 0; i + 1 < m_attributes.size(); i += 2) {
        if (m_attributes[i] == name)
            return &m_attributes[i + 1];
    }
    return nullptr;
}

void CNewParamCell::Clear() {
    m_attributes.clear();
    m_text.clear();
    m_asciiTail.clear();
    m_cdata.Clear();
}

void CNewParamCell::Widen() const {
    if (m_asciiTail.empty())
        return;
    m_text.append(m_asciiTail.begin(), m_asciiTail.end());
    m_asciiTail.clear();
}

namespace {

// Whether any byte of the word is 0x00, 0x0E or above 0x7F: those need more than a copy.
bool NeedsCare(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return ((word & kHighs) | hasZero(word) | hasZero(word ^ (kOnes * 0x0E))) != 0;
}

// Whether the text needs more than a copy, eight bytes at a time.
bool NeedsCare(std::string_view text) {
    const auto word = [&text](size_t at) {
        uint64_t value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    const size_t size = text.size();
    if (size < 8) {
        for (const char c : text) {
            const auto unit = static_cast<unsigned char>(c);
            if (unit == 0 || unit == 0x0E || unit >= 0x80)
                return true;
        }
        return false;
    }
    for (size_t at = 0; at + 8 <= size; at += 8) {
        if (NeedsCare(word(at)))
            return true;
    }
    // The last eight bytes, overlapping the words before.
    return NeedsCare(word(size - 8));
}

}  // namespace

void CNewParamCell::AppendText(std::string_view utf8) {
    if (!NeedsCare(utf8)) {
        m_asciiTail.append(utf8);
        return;
    }
    const size_t nul = utf8.find('\0');
    if (nul != std::string_view::npos)
        utf8 = utf8.substr(0, nul);
    unsigned char high = 0;
    for (const char c : utf8)
        high |= static_cast<unsigned char>(c);
    if (high < 0x80) {
        const size_t at = m_asciiTail.size();
        m_asciiTail.append(utf8);
        for (size_t i = at; i < m_asciiTail.size(); ++i) {
            if (m_asciiTail[i] == '\x0E')
                m_asciiTail[i] = '\n';
        }
        return;
    }
    Widen();
    std::u16string wide = hmp::platform::FromUtf8(utf8);
    // Control characters travel in the private-use area U+E000..U+E01F.
    for (char16_t& c : wide) {
        if (c >= 0xE000 && c <= 0xE01F)
            c = static_cast<char16_t>(c & 0x1F);
        if (c == 0x000E)
            c = u'\n';
    }
    const size_t end = wide.find(u'\0');
    m_text.append(wide, 0, end);
}
