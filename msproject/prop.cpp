#include "msproject/prop.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "framework/services/date_time.h"
#include "msproject/param_cell.h"
#include "platform/utf.h"

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The text as UTF-8. Short ASCII texts, as numbers and dates are, are copied into the object
// itself; others are converted.
class Narrow {
public:
    explicit Narrow(const char16_t* text) {
        if (text == nullptr) {
            m_buffer[0] = '\0';
            return;
        }
        size_t length = 0;
        for (; length < sizeof m_buffer - 1 && text[length] != 0 && text[length] < 0x80; ++length)
            m_buffer[length] = static_cast<char>(text[length]);
        if (text[length] == 0) {
            m_buffer[length] = '\0';
            return;
        }
        m_long = hmp::platform::ToUtf8(text);
        m_text = m_long.c_str();
    }
    Narrow(const Narrow&) = delete;
    Narrow& operator=(const Narrow&) = delete;

    const char* c_str() const { return m_text; }

private:
    char m_buffer[64];
    std::string m_long;
    const char* m_text = m_buffer;
};

int ClampToInt(long long value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A one-character separator as sscanf's "%1s" takes it: any printable ASCII but a space.
bool IsSeparator(char c) {
    return c > ' ' && c < 0x7F;
}

// Reads `count` digits at `text`.
int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "yyyy?mm?dd?hh?mm?ss" with plain digits and one separator character between the numbers:
// the fields sscanf reads from it. False for any other form, which sscanf then reads.
constexpr char kFixedDate[] = "dddd-dd-dd-dd-dd-dd";

// Each character of the text against the form, in order: the first that does not match ends
// the test, so nothing beyond the text's end is read.
template <size_t... I>
bool MatchesFixedDate(const char* text, std::index_sequence<I...>) {
    return ((kFixedDate[I] == 'd' ? IsDigit(text[I]) : IsSeparator(text[I])) && ...);
}

bool ReadFixedDate(const char* text, CZRDateTime& fields) {
    if (!MatchesFixedDate(text, std::make_index_sequence<sizeof kFixedDate - 1>()))
        return false;
    fields.year = Digits(text, 4);
    fields.month = Digits(text + 5, 2);
    fields.day = Digits(text + 8, 2);
    fields.hour = Digits(text + 11, 2);
    fields.minute = Digits(text + 14, 2);
    fields.second = Digits(text + 17, 2);
    return true;
}

// A run of one to nine digits at `text`: its value, with `text` moved past it.
bool ReadDigitRun(const char*& text, int& value) {
    const char* start = text;
    while (IsDigit(*text) && text - start < 10)
        ++text;
    if (text == start || text - start > 9)
        return false;
    value = Digits(start, static_cast<int>(text - start));
    return true;
}

// "h?m?s" with plain digit runs and one separator character between them: the numbers sscanf
// reads from it. False for any other form.
bool ReadPlainClock(const char* text, int& hours, int& minutes, int& seconds) {
    return ReadDigitRun(text, hours) && IsSeparator(*text++) && ReadDigitRun(text, minutes) &&
           IsSeparator(*text++) && ReadDigitRun(text, seconds);
}

// A plain decimal: an optional minus sign and one to eighteen digits, nothing else. Its value as
// strtoll reads it, or false for any other text, which strtoll then reads.
bool ReadPlainInteger(const char* text, long long& value) {
    const bool negative = *text == '-';
    const char* digit = negative ? text + 1 : text;
    long long magnitude = 0;
    int count = 0;
    for (; IsDigit(*digit); ++digit, ++count) {
        if (count == 18)
            return false;
        magnitude = magnitude * 10 + (*digit - '0');
    }
    if (count == 0 || *digit != 0)
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

namespace hmp::msproject {

bool ReadPlainDecimal(const char* text, double& value) {
    // Powers of ten that a double holds exactly.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool anyDigit = false;
    for (; IsDigit(*at); ++at) {
        anyDigit = true;
        if (mantissa == 0 && *at == '0')
            continue;
        if (++significant > 15)
            return false;
        mantissa = mantissa * 10 + static_cast<uint64_t>(*at - '0');
    }
    if (*at == '.') {
        for (++at; IsDigit(*at); ++at) {
            anyDigit = true;
            --exponent;
            if (mantissa == 0 && *at == '0')
                continue;
            if (++significant > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*at - '0');
        }
    }
    if (!anyDigit)
        return false;
    if (*at == 'e' || *at == 'E') {
        ++at;
        const bool below = *at == '-';
        if (*at == '-' || *at == '+')
            ++at;
        if (!IsDigit(*at))
            return false;
        int written = 0;
        for (; IsDigit(*at); ++at) {
            if (written > 1000)
                return false;
            written = written * 10 + (*at - '0');
        }
        exponent += below ? -written : written;
    }
    if (*at != '\0' || exponent < -22 || exponent > 22)
        return false;
    // Fifteen digits stay below 2^53: the mantissa and the power are exact, and one operation
    // rounds once, as strtod does.
    double result = static_cast<double>(mantissa);
    result = exponent < 0 ? result / kPowers[-exponent] : result * kPowers[exponent];
    value = negative ? -result : result;
    return true;
}

}  // namespace hmp::msproject

template <typename T>
T CPropNarrowT<T>::Parse(const char16_t* text) {
    if (text == nullptr)
        return T();
    return this->ParseUtf8(Narrow(text).c_str());
}

template class CPropNarrowT<int>;
template class CPropNarrowT<double>;

int CPropInt::ParseUtf8(const char* text) {
    long long value = 0;
    if (ReadPlainInteger(text, value))
        return ClampToInt(value);
    // atoi, without its undefined behaviour on numbers out of range.
    return ClampToInt(strtoll_l(text, nullptr, 10, CLocale()));
}

double CPropDouble::ParseUtf8(const char* text) {
    double value = 0.0;
    if (hmp::msproject::ReadPlainDecimal(text, value))
        return value;
    // "nan", "inf" and numbers beyond a double's range read as 0, as unreadable text does: a
    // value that is not finite never settles in the schedule.
    value = strtod_l(text, nullptr, CLocale());
    return std::isfinite(value) ? value : 0.0;
}

std::u16string CPropString::ParseUtf8(const char* text) {
    std::u16string wide;
    hmp::msproject::WidenUtf8(text, wide);
    return wide;
}

void hmp::msproject::WidenUtf8(const char* text, std::u16string& wide) {
    const std::string_view bytes(text);
    // Plain ASCII widens unit by unit.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        wide.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), wide.begin());
    } else {
        wide = hmp::platform::FromUtf8(bytes);
    }
}

bool hmp::msproject::ReadText(CNewParamCell* cell, std::u16string& text) {
    if (cell == nullptr || !cell->HasContent())
        return false;
    if (const char* ascii = cell->AsciiText())
        WidenUtf8(ascii, text);
    else
        text = cell->Text().c_str();  // up to a NUL
    cell->Clear();
    return true;
}

double CPropDate::ParseUtf8(const char* text) {
    CZRDateTime fields;
    if (ReadFixedDate(text, fields))
        return fields.ToOleDate();
    char s1[2], s2[2], s3[2], s4[2], s5[2];
    if (std::sscanf(text, "%4d%1s%2d%1s%2d%1s%2d%1s%2d%1s%2d", &fields.year, s1, &fields.month, s2,
                    &fields.day, s3, &fields.hour, s4, &fields.minute, s5, &fields.second) != 11)
        throw 0;
    return fields.ToOleDate();
}

namespace {

// "%d%1s%d%1s%d": hours, separator, minutes, separator, seconds, in days.
double ParseClock(const char* text) {
    int hours = 0, minutes = 0, seconds = 0;
    char s1[2], s2[2];
    if (!ReadPlainClock(text, hours, minutes, seconds) &&
        std::sscanf(text, "%d%1s%d%1s%d", &hours, s1, &minutes, s2, &seconds) != 5)
        throw 0;
    return hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
}

}  // namespace

double CPropTime::ParseUtf8(const char* text) {
    return ParseClock(text);
}

double CPropDuration::ParseUtf8(const char* text) {
    if (text[0] != 'P' || text[1] != 'T')
        return 0.0;
    return ParseClock(text + 2);
}

template <typename T>
void ReadCell(CNewParamCell* cell, CPropT<T>& holder, bool clear) {
    if (cell == nullptr || !cell->HasContent()) {
        holder.SetFromText(nullptr);
        return;
    }
    if (const char* ascii = cell->AsciiText())
        holder.SetFromUtf8(ascii);
    else
        holder.SetFromText(cell->Text().c_str());
    if (clear)
        cell->Clear();
}

template void ReadCell<int>(CNewParamCell*, CPropT<int>&, bool);
template void ReadCell<double>(CNewParamCell*, CPropT<double>&, bool);
template void ReadCell<std::u16string>(CNewParamCell*, CPropT<std::u16string>&, bool);
