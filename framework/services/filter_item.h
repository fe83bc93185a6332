#pragma once
// Conditions of a filter: one column of a row compared with a value. The typed bases compare;
// the row-data bindings (filter_item_t.h) read the row's value.

#include <cstdint>
#include <string>

class CZRFilterUserData;
class CZRFilterContext;

namespace hmp::services {

// The comparison of a condition, as stored with the filter.
namespace filter_condition {
inline constexpr int32_t kLess = 0;
inline constexpr int32_t kGreater = 1;
inline constexpr int32_t kEqual = 2;
inline constexpr int32_t kNotEqual = 3;
inline constexpr int32_t kLessOrEqual = 4;
inline constexpr int32_t kGreaterOrEqual = 5;
inline constexpr int32_t kBeginsWith = 6;
inline constexpr int32_t kEndsWith = 7;
inline constexpr int32_t kContains = 8;
}  // namespace filter_condition

}  // namespace hmp::services

// A duration as the rows hold it: an amount in a display unit (0 minutes, 1 hours, 2 days,
// 3 weeks, 4 months).
struct SZRFilterDuration {
    double amount = 0.0;
    int32_t unit = 2;
};

// A rate: an amount per display unit.
struct SZRFilterRate {
    double amount = 0.0;
    int32_t unit = 0;
};

// A deadline: an OLE date, meaningful only when present.
struct SZRFilterDeadline {
    double date = 0.0;
    bool present = false;
};

// One condition. The user data is the row; the context supplies unit conversions and may be
// null when the filter holds no duration or cost condition.
class CZRFilterItem {
public:
    CZRFilterItem() = default;
    CZRFilterItem(const CZRFilterItem&) = delete;
    CZRFilterItem& operator=(const CZRFilterItem&) = delete;

    virtual bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const = 0;
    virtual ~CZRFilterItem();

    int32_t GetColumnID() const { return column_id_; }
    void SetColumnID(int32_t column_id) { column_id_ = column_id; }
    int32_t GetCondition() const { return condition_; }
    void SetCondition(int32_t condition) { condition_ = condition; }

private:
    int32_t column_id_ = 0;
    int32_t condition_ = 0;
    // Part of the item's layout; nothing reads or writes it.
    std::u16string text_;
};

// Text conditions: begins with, ends with and contains, ignoring the case of a to z.
class CZRFilterItemString : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    // The row's text.
    virtual std::u16string GetValue(const CZRFilterUserData* data) const = 0;

    std::u16string GetValue() const { return text_; }
    void SetValue(const std::u16string& text) { text_ = text; }

private:
    std::u16string text_;
};

// Whole-number conditions, compared exactly.
class CZRFilterItemInteger : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    virtual int32_t GetValue(const CZRFilterUserData* data) const = 0;

    int32_t GetValue() const { return value_; }
    void SetValue(int32_t value) { value_ = value; }

private:
    int32_t value_ = 0;
};

// Number conditions: equal within 0.01; less and greater on values truncated to the decimal
// places (-1: not set, nine places).
class CZRFilterItemDouble : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    virtual double GetValue(const CZRFilterUserData* data) const = 0;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    int32_t GetDecimalPlaces() const { return decimal_places_; }
    void SetDecimalPlaces(int32_t places) { decimal_places_ = places; }

private:
    double value_ = 0.0;
    int32_t decimal_places_ = -1;
};

// Duration conditions: both sides converted to model days by the context's calendar manager.
class CZRFilterItemDuration : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    virtual SZRFilterDuration GetValue(const CZRFilterUserData* data) const = 0;

    double GetAmount() const { return amount_; }
    void SetAmount(double amount) { amount_ = amount; }
    int32_t GetUnit() const { return unit_; }
    void SetUnit(int32_t unit) { unit_ = unit; }
    // Kept for the creator; matching does not use it.
    int32_t GetExtra() const { return extra_; }
    void SetExtra(int32_t extra) { extra_ = extra; }

private:
    double amount_ = 0.0;
    int32_t unit_ = 2;
    int32_t extra_ = 0;
};

// Rate conditions: both sides brought to one scale by the context's calendar manager.
class CZRFilterItemCost : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    virtual SZRFilterRate GetValue(const CZRFilterUserData* data) const = 0;

    double GetAmount() const { return amount_; }
    void SetAmount(double amount) { amount_ = amount; }
    int32_t GetUnit() const { return unit_; }
    void SetUnit(int32_t unit) { unit_ = unit; }
    // Stored with the filter; matching does not use it.
    bool GetFlag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }

private:
    double amount_ = 0.0;
    int32_t unit_ = 0;
    bool flag_ = false;
};

// Deadline conditions: compared like numbers; a row without a deadline never meets one.
class CZRFilterItemDeadline : public CZRFilterItem {
public:
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const override;
    virtual SZRFilterDeadline GetValue(const CZRFilterUserData* data) const = 0;

    double GetDate() const { return date_; }
    void SetDate(double date) { date_ = date; }
    // Stored with the filter; matching does not use it.
    bool GetFlag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }
    int32_t GetDecimalPlaces() const { return decimal_places_; }
    void SetDecimalPlaces(int32_t places) { decimal_places_ = places; }

private:
    double date_ = 0.0;
    bool flag_ = false;
    int32_t decimal_places_ = -1;
};

namespace hmp::services {

// x truncated toward zero to `places` decimals (negative: nine; zero: x unchanged).
double TruncateToPlaces(double x, int32_t places);

}  // namespace hmp::services
