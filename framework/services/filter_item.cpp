/*
 * Compares a row's value with the value stored in a condition, one Matches per kind of value. Each
 * Matches rejects a null row, fetches the row's value through the virtual GetValue and applies the
 * stored condition code; a code the kind does not handle gives false. Numbers and deadlines share
 * one comparison, durations and rates another, the latter two after unit conversion through the
 * context's calendar.
 */
#include "framework/services/filter_item.h"

#include <cmath>

#include "framework/services/filter.h"
#include "framework/services/numeric.h"

namespace hmp::services {

double TruncateToPlaces(double x, int32_t places) {
    if (places == 0) {
        return x;
    }
    const double scale = std::pow(10.0, places < 0 ? 9 : places);
    const double scaled = x * scale;
    // std::trunc equals a cut through a 64-bit integer wherever that fits, and keeps values
    // beyond its range (where a double holds no fraction anyway) instead of wrapping them.
    if (!std::isfinite(scaled)) {
        // An overflowing product would come back from the division as infinity, so x is returned
        // uncut.
        return x;
    }
    return std::trunc(scaled) / scale;
}

}  // namespace hmp::services

namespace {

namespace fc = hmp::services::filter_condition;

constexpr double kNumberTolerance = 0.01;
constexpr double kDurationTolerance = hmp::framework::kEqualTolerance;

// The bound itself counts as near. A NaN on either side is never near, so kNotEqual then holds.
bool Near(double r, double v, double tolerance) {
    return std::fabs(r - v) <= tolerance;
}

// Numbers and deadlines: equality within 0.01 on the plain values, order on truncated ones.
bool CompareTruncated(int32_t condition, double r, double v, int32_t places) {
    using hmp::services::TruncateToPlaces;
    // At 1 place, 5.27 and 5.21 are both cut to 5.2, so neither is less or greater. The equality
    // tests ignore the places: 5.27 and 5.21 differ by 0.06 and are unequal.
    switch (condition) {
        case fc::kLess:
            return TruncateToPlaces(r, places) < TruncateToPlaces(v, places);
        case fc::kGreater:
            return TruncateToPlaces(r, places) > TruncateToPlaces(v, places);
        case fc::kEqual:
            return Near(r, v, kNumberTolerance);
        case fc::kNotEqual:
            return !Near(r, v, kNumberTolerance);
        case fc::kLessOrEqual:
            return Near(r, v, kNumberTolerance) ||
                   TruncateToPlaces(r, places) < TruncateToPlaces(v, places);
        case fc::kGreaterOrEqual:
            return Near(r, v, kNumberTolerance) ||
                   TruncateToPlaces(r, places) > TruncateToPlaces(v, places);
        default:
            return false;
    }
}

// Durations and rates in one scale: equality within the model's tolerance, the inclusive orders
// within 0.01.
bool CompareConverted(int32_t condition, double r, double v) {
    // Strict orders use the raw values, so 5.004 is greater than 5.0, while kLessOrEqual also
    // holds for that pair because they lie within 0.01.
    switch (condition) {
        case fc::kLess:
            return r < v;
        case fc::kGreater:
            return r > v;
        case fc::kEqual:
            return Near(r, v, kDurationTolerance);
        case fc::kNotEqual:
            return !Near(r, v, kDurationTolerance);
        case fc::kLessOrEqual:
            return Near(r, v, kNumberTolerance) || r < v;
        case fc::kGreaterOrEqual:
            return Near(r, v, kNumberTolerance) || r > v;
        default:
            return false;
    }
}

const IZRDurationConverter* ConverterOf(const CZRFilterContext* context) {
    // The cast gives null for a null context as well as for another context class, so callers need
    // only one check.
    const auto* duration_context = dynamic_cast<const CZRFilterContextDuration*>(context);
    return duration_context != nullptr ? duration_context->GetCalendarManager() : nullptr;
}

// Upper case of a to z only, whatever the locale, like toupper in the C locale.
std::u16string UpperAscii(std::u16string text) {
    for (char16_t& unit : text) {
        if (unit >= u'a' && unit <= u'z') {
            unit = static_cast<char16_t>(unit - (u'a' - u'A'));
        }
    }
    return text;
}

}  // namespace

CZRFilterItem::~CZRFilterItem() = default;

bool CZRFilterItemString::Matches(const CZRFilterUserData* data, const CZRFilterContext*) const {
    if (data == nullptr) {
        return false;
    }
    const int32_t condition = GetCondition();
    // Turning away the other codes here lets the default branch of the switch below stand for
    // kContains alone.
    if (condition != fc::kBeginsWith && condition != fc::kEndsWith && condition != fc::kContains) {
        return false;
    }
    const std::u16string row = UpperAscii(GetValue(data));
    const std::u16string wanted = UpperAscii(text_);
    // Keeps the unsigned subtraction for kEndsWith from wrapping. An empty wanted text gets past
    // this and matches every row.
    if (row.size() < wanted.size()) {
        return false;
    }
    switch (condition) {
        case fc::kBeginsWith:
            return row.compare(0, wanted.size(), wanted) == 0;
        case fc::kEndsWith:
            return row.compare(row.size() - wanted.size(), wanted.size(), wanted) == 0;
        default:
            return row.find(wanted) != std::u16string::npos;
    }
}

bool CZRFilterItemInteger::Matches(const CZRFilterUserData* data, const CZRFilterContext*) const {
    if (data == nullptr) {
        return false;
    }
    const int32_t r = GetValue(data);
    const int32_t v = value_;
    switch (GetCondition()) {
        case fc::kLess:
            return r < v;
        case fc::kGreater:
            return r > v;
        case fc::kEqual:
            return r == v;
        case fc::kNotEqual:
            return r != v;
        case fc::kLessOrEqual:
            return r <= v;
        case fc::kGreaterOrEqual:
            return r >= v;
        default:
            return false;
    }
}

bool CZRFilterItemDouble::Matches(const CZRFilterUserData* data, const CZRFilterContext*) const {
    if (data == nullptr) {
        return false;
    }
    return CompareTruncated(GetCondition(), GetValue(data), value_, decimal_places_);
}

bool CZRFilterItemDuration::Matches(const CZRFilterUserData* data,
                                    const CZRFilterContext* context) const {
    const IZRDurationConverter* calendar = ConverterOf(context);
    if (data == nullptr || calendar == nullptr) {
        return false;
    }
    const SZRFilterDuration row = GetValue(data);
    // Row and condition may carry different units, so each amount is converted with its own unit
    // before the two are compared.
    return CompareConverted(GetCondition(), calendar->ConvertToDays(row.amount, row.unit),
                            calendar->ConvertToDays(amount_, unit_));
}

bool CZRFilterItemCost::Matches(const CZRFilterUserData* data,
                                const CZRFilterContext* context) const {
    const IZRDurationConverter* calendar = ConverterOf(context);
    if (data == nullptr || calendar == nullptr) {
        return false;
    }
    const SZRFilterRate row = GetValue(data);
    // A rate is an amount per unit, so it scales the opposite way to a duration, hence
    // ConvertFromDays: with 24 hours to a day, 10 per hour becomes 240 per day.
    return CompareConverted(GetCondition(), calendar->ConvertFromDays(row.amount, row.unit),
                            calendar->ConvertFromDays(amount_, unit_));
}

bool CZRFilterItemDeadline::Matches(const CZRFilterUserData* data, const CZRFilterContext*) const {
    if (data == nullptr) {
        return false;
    }
    const SZRFilterDeadline row = GetValue(data);
    // Checked before comparing, so a row without a deadline fails kNotEqual too.
    if (!row.present) {
        return false;
    }
    // Dates count days, so the 0.01 tolerance for equality is 14.4 minutes.
    return CompareTruncated(GetCondition(), row.date, date_, decimal_places_);
}
