#include "msproject/param_cell.h"

#include <cstring>

#include "platform/text_conversion.h"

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
    if (m_flags & kText)
        m_text = other.m_text;
    if (m_flags & kAttributes)
        m_attributes = other.m_attributes;
}

void CNewParamCell::Assign(const CNewParamCell& other) {
    if (&other == this)
        return;
    m_flags = other.m_flags;
    m_cdata = other.m_cdata;
    if (m_flags & kText)
        m_text = other.m_text;
    else
        m_text.clear();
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
    m_cdata.Clear();
}
