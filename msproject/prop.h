#pragma once
// Typed value holders: parse an element's text and remember whether that succeeded.

#include <string>
#include <utility>

class CNewParamCell;

template <typename T>
class CPropT {
public:
    explicit CPropT(T defaultValue = T()) : m_value(defaultValue), m_default(defaultValue) {}
    CPropT(const CPropT&) = default;
    CPropT(CPropT&&) noexcept = default;
    CPropT& operator=(const CPropT&) = default;
    CPropT& operator=(CPropT&&) noexcept = default;
    virtual ~CPropT() = default;

    // Parses the text; the date, time and duration holders throw an int on text they cannot
    // read.
    virtual T Parse(const char16_t* text) = 0;
    // The same for UTF-8 text.
    virtual T ParseUtf8(const char* text) = 0;

    // Clears the set flag, then parses a non-null text; only a parse that returns sets the
    // value. No exception leaves.
    void SetFromText(const char16_t* text) { Set(text, &CPropT::Parse); }
    void SetFromUtf8(const char* text) { Set(text, &CPropT::ParseUtf8); }
    bool IsSet() const { return m_set; }
    // The value when set, else the default.
    const T& GetValue() const { return m_set ? m_value : m_default; }
    // GetValue's value, moved out when set.
    T TakeValue() { return m_set ? std::move(m_value) : m_default; }

private:
    template <typename Char>
    void Set(const Char* text, T (CPropT::*parse)(const Char*)) {
        m_set = false;
        if (text == nullptr)
            return;
        try {
            T value = (this->*parse)(text);
            m_value = std::move(value);
            m_set = true;
        } catch (...) {
        }
    }

    bool m_set = false;
    T m_value;
    T m_default;
};

// A holder that reads numbers from UTF-8: a UTF-16 text is narrowed first.
template <typename T>
class CPropNarrowT : public CPropT<T> {
public:
    using CPropT<T>::CPropT;
    T Parse(const char16_t* text) override;
};

// C atoi of the text; numbers in the C locale whatever the user's locale.
class CPropInt : public CPropNarrowT<int> {
public:
    using CPropNarrowT::CPropNarrowT;
    int ParseUtf8(const char* text) override;
};

// C atof of the text, in the C locale.
class CPropDouble : public CPropNarrowT<double> {
public:
    using CPropNarrowT::CPropNarrowT;
    double ParseUtf8(const char* text) override;
};

class CPropString : public CPropT<std::u16string> {
public:
    using CPropT::CPropT;
    std::u16string Parse(const char16_t* text) override { return text; }
    std::u16string ParseUtf8(const char* text) override;
};

// "2007-03-15T08:00:00" as an OLE date; all six numbers are required.
class CPropDate : public CPropNarrowT<double> {
public:
    using CPropNarrowT::CPropNarrowT;
    double ParseUtf8(const char* text) override;
};

// "08:30:00" as a fraction of a day.
class CPropTime : public CPropNarrowT<double> {
public:
    using CPropNarrowT::CPropNarrowT;
    double ParseUtf8(const char* text) override;
};

// "PT8H0M0S" in days of 24 hours; a text that does not start with "PT" reads as 0.
class CPropDuration : public CPropNarrowT<double> {
public:
    using CPropNarrowT::CPropNarrowT;
    double ParseUtf8(const char* text) override;
};

namespace hmp::msproject {

// A decimal that needs no rounding beyond one multiplication or division: an optional sign, at most
// fifteen significant digits with an optional point, an optional exponent, nothing else, and a
// power of ten up to 1e22. Its value as strtod reads it, bit for bit; false for any other text,
// which strtod then reads.
bool ReadPlainDecimal(const char* text, double& value);

// UTF-8 text as CPropString reads it, into `wide`.
void WidenUtf8(const char* text, std::u16string& wide);

// ReadCell of a CPropString with `clear`, straight into `text`: false, with `text` as it was, when
// the holder would stay unset.
bool ReadText(CNewParamCell* cell, std::u16string& text);

}  // namespace hmp::msproject

// Reads a cell into a holder: without a cell, or with a cell that has neither attributes nor
// text, the holder stays unset; `clear` empties the cell afterwards, so that a later element
// of the same name starts empty.
template <typename T>
void ReadCell(CNewParamCell* cell, CPropT<T>& holder, bool clear);
