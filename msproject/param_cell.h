#pragma once
// What the XML archive collects for one element: its text, attributes and CDATA block.

#include <cstdint>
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
    void Reset(int32_t flags);

    int32_t GetFlags() const { return m_flags; }
    // Adds or replaces one attribute (only with the attribute flag and a name); the values of
    // "F" keep ";" where the file has ",".
    void AddAttribute(const char16_t* name, const char16_t* value);
    // The value of an attribute, or null.
    const std::u16string* GetAttribute(const std::u16string& name) const;
    // At least one attribute, or some text.
    bool HasContent() const {
        return !m_attributes.empty() || !m_text.empty() || !m_asciiTail.empty();
    }
    void Clear();

    // Appends text as the parser delivers it, in UTF-8: cut at a NUL, with 0x0E read as a line
    // feed and U+E000..U+E01F as the control characters they stand for.
    void AppendText(std::string_view utf8);
    // The whole text; what was appended as plain ASCII is widened here, once.
    std::u16string& Text() {
        Widen();
        return m_text;
    }
    const std::u16string& Text() const {
        Widen();
        return m_text;
    }
    // The whole text when it is plain ASCII, which then needs no widening; else null.
    const std::string* AsciiText() const { return m_text.empty() ? &m_asciiTail : nullptr; }
    const CAttributes& Attributes() const { return m_attributes; }
    CXMLCdataBlock& CData() { return m_cdata; }
    const CXMLCdataBlock& CData() const { return m_cdata; }

private:
    void Widen() const;

    int32_t m_flags = 0;
    CXMLCdataBlock m_cdata;
    // The text is m_text followed by m_asciiTail, plain ASCII bytes not widened yet: numbers and
    // dates are read straight from those bytes.
    mutable std::u16string m_text;
    mutable std::string m_asciiTail;
    CAttributes m_attributes;
};
