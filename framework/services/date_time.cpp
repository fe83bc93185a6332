#include "framework/services/date_time.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reciprocal of 86400 to 13 significant digits: stored dates were built with it, so it
// stays for identical values.
constexpr double kSecondFactor = 1.157407407407e-05;
constexpr double kHourFactor = 0.041666666666666664;
constexpr double kMinuteFactor = 0.0006944444444444445;

// Far beyond any date the system shows (about year +-27000); keeps the integer arithmetic in
// range for damaged values.
constexpr double kDayLimit = 1.0e7;

// Remainder from 0 to 6.
int32_t PositiveMod7(int32_t value) {
    const int32_t r = value % 7;
    return r < 0 ? r + 7 : r;
}

}  // namespace

void CZRDateTime::Clear() {
    year = month = day = hour = minute = second = dayOfWeek = 0;
}

void CZRDateTime::SetToToday() {
    // The user's local date: near midnight the UTC date would be yesterday or tomorrow.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    Clear();
    if (localtime_r(&now, &local) == nullptr)
        return;
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    UpdateDayOfWeek();
}

void CZRDateTime::FromOleDate(double date) {
    if (std::isnan(date))
        date = 0.0;
    if (date > kDayLimit)
        date = kDayLimit;
    if (date < -kDayLimit)
        date = -kDayLimit;
    const double whole = std::trunc(date);
    const int64_t n = static_cast<int64_t>(whole);
    const double f = std::fabs(date - whole);

    int32_t h = static_cast<int32_t>(f * 24.0);
    int32_t mi = static_cast<int32_t>(f * 1440.0 - h * 60.0);
    int32_t s = static_cast<int32_t>(f * 86400.0 - h * 3600.0 - mi * 60.0 + 0.5);
    if (s == 60) {
        ++mi;
        s = 0;
    }
    if (mi == 60) {
        ++h;
        mi = 0;
    }
    hour = h;
    minute = mi;
    second = s;

    int64_t j = n + 2447063;
    const int64_t b = (4 * j + 3) / 146097;
    j = j - 146097 * b / 4;
    const int64_t e = (4 * j + 3) / 1461;
    j = j - 1461 * e / 4;
    const int64_t m = (5 * j + 2) / 153;
    day = static_cast<int32_t>(j - (153 * m + 2) / 5 + 1);
    month = static_cast<int32_t>(m + 3 - 12 * (m / 10));
    year = static_cast<int32_t>(100 * b + e - 4800 + m / 10);
    UpdateDayOfWeek();
}

double CZRDateTime::ToOleDate() const {
    const int64_t a = (14 - static_cast<int64_t>(month)) / 12;
    const int64_t y = static_cast<int64_t>(year) + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    const int64_t n = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 2447064;
    const double t = (static_cast<double>(hour) * 3600.0 + minute * 60.0 + second) * kSecondFactor;
    return n >= 0 ? static_cast<double>(n) + t : static_cast<double>(n) - t;
}

void CZRDateTime::UpdateDayOfWeek() {
    const int64_t a = (14 - static_cast<int64_t>(month)) / 12;
    const int64_t y = year - a;
    const int64_t m = month + 12 * a - 2;
    dayOfWeek = static_cast<int32_t>((day + y + y / 4 - y / 100 + y / 400 + 31 * m / 12) % 7);
}

namespace {

// Start of the month-based period of `length` months `count` periods away.
void StepMonths(CZRDateTime& fields, int32_t length, int32_t count) {
    const int64_t t =
        fields.month - 1 - (fields.month - 1) % length + static_cast<int64_t>(length) * count;
    fields.year = static_cast<int32_t>(fields.year + t / 12);
    fields.month = static_cast<int32_t>(t % 12 + 1);
    fields.day = 1;
    fields.hour = fields.minute = 0;
}

void StepTenDays(CZRDateTime& fields, int32_t count) {
    int32_t start = fields.day >= 30 ? 21 : fields.day - (fields.day - 1) % 10;
    for (int32_t i = 0; i < count; ++i) {
        if (start <= 20) {
            start += 10;
        } else {
            start = 1;
            if (++fields.month > 12) {
                fields.month = 1;
                ++fields.year;
            }
        }
    }
    for (int32_t i = 0; i > count; --i) {
        if (start != 1) {
            start -= 10;
        } else {
            start = 21;
            if (--fields.month < 1) {
                fields.month = 12;
                --fields.year;
            }
        }
    }
    fields.day = start;
    fields.hour = fields.minute = 0;
}

}  // namespace

void StepDate(int32_t kind, int32_t count, double& date, int32_t weekStart) {
    CZRDateTime fields;
    fields.FromOleDate(date);
    fields.second = 0;
    switch (kind) {
        case kStepYear:
            fields.year += count;
            fields.month = 1;
            fields.day = 1;
            fields.hour = fields.minute = 0;
            date = fields.ToOleDate();
            break;
        case kStepHalfYear:
            StepMonths(fields, 6, count);
            date = fields.ToOleDate();
            break;
        case kStepQuarter:
            StepMonths(fields, 3, count);
            date = fields.ToOleDate();
            break;
        case kStepMonth:
            StepMonths(fields, 1, count);
            date = fields.ToOleDate();
            break;
        case kStepTenDays:
            StepTenDays(fields, count);
            date = fields.ToOleDate();
            break;
        case kStepWeek:
            fields.hour = fields.minute = 0;
            date = fields.ToOleDate() - PositiveMod7(fields.dayOfWeek - weekStart) +
                   7.0 * static_cast<double>(count);
            break;
        case kStepDay:
            fields.hour = fields.minute = 0;
            date = fields.ToOleDate() + static_cast<double>(count);
            break;
        case kStepHour:
            fields.minute = 0;
            date = fields.ToOleDate() + static_cast<double>(count) * kHourFactor;
            break;
        case kStepMinute:
            date = fields.ToOleDate() + static_cast<double>(count) * kMinuteFactor;
            break;
        default:
            break;
    }
}

namespace {

// The user's locale for dates, as the C library would choose it for LC_TIME.
icu::Locale UserDateLocale() {
    const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
    for (const char* variable : names) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        std::string name(value);
        // "de_DE.UTF-8@euro" -> "de_DE"
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX")
            break;
        icu::Locale locale(name.c_str());
        if (!locale.isBogus())
            return locale;
        break;
    }
    return icu::Locale::getUS();
}

// The variables UserDateLocale reads, joined: a change of any of them makes new formatters.
void ReadDateLocaleKey(std::string& key) {
    key.clear();
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        key += value != nullptr ? value : "";
        key += '\n';
    }
}

// Open DateLocaleScopes on this thread, and whether the outermost one has read the key.
thread_local int t_localeScopes = 0;
thread_local bool t_scopeKeyRead = false;

std::unique_ptr<icu::DateFormat> MakeDateFormat(int32_t form) {
    const icu::Locale locale = UserDateLocale();
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(
        form == kDateFormLong ? icu::DateFormat::kLong : icu::DateFormat::kShort, locale));
    if (!format)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // Our dates are proleptic Gregorian, also before 1582.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptCalendar(calendar.release());
    return format;
}

// Making a formatter costs far more than formatting: each thread keeps one per form until the
// locale variables change, with the texts of the days it formatted last.
struct DateFormatCache {
    static constexpr size_t kTexts = 4096;
    struct Text {
        int64_t days = 0;
        bool filled = false;
        std::u16string text;
    };
    std::string key;
    std::unique_ptr<icu::DateFormat> formats[2];
    bool made[2] = {false, false};
    // Per form, indexed by the day number's low bits.
    std::vector<Text> texts[2];
};

DateFormatCache& DateFormatsForLocale() {
    thread_local DateFormatCache cache;
    if (t_scopeKeyRead) {
        return cache;
    }
    thread_local std::string key;
    ReadDateLocaleKey(key);
    if (key != cache.key) {
        cache = DateFormatCache{};
        cache.key = key;
    }
    t_scopeKeyRead = t_localeScopes > 0;
    return cache;
}

// From here to kDayLimit the calendar fields give every whole day back unchanged, so the day
// of a date is its whole part; below, the field arithmetic leaves its range and is kept as is.
constexpr double kFieldsExactFrom = -2400000.0;

// The day of the date part of `date`, counted from 1 January 1970.
int64_t UnixDayOf(double date) {
    int64_t whole = 0;
    if (date >= kFieldsExactFrom && date <= kDayLimit) {
        whole = static_cast<int64_t>(date);
    } else {
        CZRDateTime fields;
        fields.FromOleDate(date);
        fields.hour = fields.minute = fields.second = 0;
        whole = static_cast<int64_t>(std::llround(fields.ToOleDate()));
    }
    return whole - 25569;
}

}  // namespace

void FormatOleDate(std::u16string& text, int32_t form, double date) {
    text.clear();
    if (form != kDateFormLong && form != kDateFormShort)
        return;
    // Days since 1 January 1970, at midnight in UTC; the formatter works in UTC as well, so
    // the calendar date is shown whatever the time zone.
    const int64_t days = UnixDayOf(date);

    DateFormatCache& cache = DateFormatsForLocale();
    const int slot = form == kDateFormLong ? 0 : 1;
    std::vector<DateFormatCache::Text>& texts = cache.texts[slot];
    if (texts.empty()) {
        texts.resize(DateFormatCache::kTexts);
    }
    DateFormatCache::Text& known =
        texts[static_cast<uint64_t>(days) & (DateFormatCache::kTexts - 1)];
    if (known.filled && known.days == days) {
        text = known.text;
        return;
    }
    if (!cache.made[slot]) {
        cache.formats[slot] = MakeDateFormat(form);
        cache.made[slot] = true;
    }
    icu::DateFormat* format = cache.formats[slot].get();
    if (format == nullptr)
        return;
    icu::UnicodeString result;
    format->format(static_cast<UDate>(days) * 86400000.0, result);
    text.assign(reinterpret_cast<const char16_t*>(result.getBuffer()),
                static_cast<size_t>(result.length()));
    known.days = days;
    known.filled = true;
    known.text = text;
}

hmp::framework::DateLocaleScope::DateLocaleScope() {
    ++t_localeScopes;
}

hmp::framework::DateLocaleScope::~DateLocaleScope() {
    if (--t_localeScopes == 0) {
        t_scopeKeyRead = false;
    }
}
