#include "msproject/prop.h"

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "framework/services/date_time.h"
#include "msproject/param_cell.h"
#include "platform/utf.h"

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string Narrow(const char16_t* text) {
    return text != nullptr ? hmp::platform::ToUtf8(text) : std::string();
}

}  // namespace

int CPropInt::Parse(const char16_t* text) {
    const std::string narrow = Narrow(text);
    // atoi, without its undefined behaviour on numbers out of range.
    const long long value = strtoll_l(narrow.c_str(), nullptr, 10, CLocale());
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double CPropDouble::Parse(const char16_t* text) {
    const std::string narrow = Narrow(text);
    return strtod_l(narrow.c_str(), nullptr, CLocale());
}

double CPropDate::Parse(const char16_t* text) {
    if (text == nullptr)
        return 0.0;
    const std::string narrow = Narrow(text);
    CZRDateTime fields;
    char s1[2], s2[2], s3[2], s4[2], s5[2];
    if (std::sscanf(narrow.c_str(), "%4d%1s%2d%1s%2d%1s%2d%1s%2d%1s%2d", &fields.year, s1,
                    &fields.month, s2, &fields.day, s3, &fields.hour, s4, &fields.minute, s5,
                    &fields.second) != 11)
        throw 0;
    return fields.ToOleDate();
}

namespace {

// "%d%1s%d%1s%d": hours, separator, minutes, separator, seconds, in days.
double ParseClock(const char* text) {
    int hours = 0, minutes = 0, seconds = 0;
    char s1[2], s2[2];
    if (std::sscanf(text, "%d%1s%d%1s%d", &hours, s1, &minutes, s2, &seconds) != 5)
        throw 0;
    return hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
}

}  // namespace

double CPropTime::Parse(const char16_t* text) {
    if (text == nullptr)
        return 0.0;
    return ParseClock(Narrow(text).c_str());
}

double CPropDuration::Parse(const char16_t* text) {
    if (text == nullptr)
        return 0.0;
    const std::string narrow = Narrow(text);
    if (narrow.compare(0, 2, "PT") != 0)
        return 0.0;
    return ParseClock(narrow.c_str() + 2);
}

template <typename T>
void ReadCell(CNewParamCell* cell, CPropT<T>& holder, bool clear) {
    if (cell == nullptr || !cell->HasContent()) {
        holder.SetFromText(nullptr);
        return;
    }
    holder.SetFromText(cell->Text().c_str());
    if (clear)
        cell->Clear();
}

template void ReadCell<int>(CNewParamCell*, CPropT<int>&, bool);
template void ReadCell<double>(CNewParamCell*, CPropT<double>&, bool);
template void ReadCell<std::u16string>(CNewParamCell*, CPropT<std::u16string>&, bool);
