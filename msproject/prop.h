#pragma once
// Typed value holders: parse an element's text and remember whether that succeeded.

#include <string>

class CNewParamCell;

template <typename T>
class CPropT {
public:
    explicit CPropT(T defaultValue = T()) : m_value(defaultValue), m_default(defaultValue) {}
    virtual ~CPropT() = default;

    // Parses the text; the date, time and duration holders throw an int on text they cannot
    // read.
    virtual T Parse(const char16_t* text) = 0;

    // Clears the set flag, then parses a non-null text; only a parse that returns sets the
    // value. No exception leaves.
    void SetFromText(const char16_t* text) {
        m_set = false;
        if (text == nullptr)
            return;
        try {
            T value = Parse(text);
            m_value = std::move(value);
            m_set = true;
        } catch (...) {
        }
    }
    bool IsSet() const { return m_set; }
    // The value when set, else the default.
    const T& GetValue() const { return m_set ? m_value : m_default; }

private:
    bool m_set = false;
    T m_value;
    T m_default;
};

// C atoi of the text; numbers in the C locale whatever the user's locale.
class CPropInt : public CPropT<int> {
public:
    using CPropT::CPropT;
    int Parse(const char16_t* text) override;
};

// C atof of the text, in the C locale.
class CPropDouble : public CPropT<double> {
public:
    using CPropT::CPropT;
    double Parse(const char16_t* text) override;
};

class CPropString : public CPropT<std::u16string> {
public:
    using CPropT::CPropT;
    std::u16string Parse(const char16_t* text) override { return text; }
};

// "2007-03-15T08:00:00" as an OLE date; all six numbers are required.
class CPropDate : public CPropT<double> {
public:
    using CPropT::CPropT;
    double Parse(const char16_t* text) override;
};

// "08:30:00" as a fraction of a day.
class CPropTime : public CPropT<double> {
public:
    using CPropT::CPropT;
    double Parse(const char16_t* text) override;
};

// "PT8H0M0S" in days of 24 hours; a text that does not start with "PT" reads as 0.
class CPropDuration : public CPropT<double> {
public:
    using CPropT::CPropT;
    double Parse(const char16_t* text) override;
};

// Reads a cell into a holder: without a cell, or with a cell that has neither attributes nor
// text, the holder stays unset; `clear` empties the cell afterwards, so that a later element
// of the same name starts empty.
template <typename T>
void ReadCell(CNewParamCell* cell, CPropT<T>& holder, bool clear);
