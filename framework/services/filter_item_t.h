#pragma once
// Conditions bound to one row-data class T: each reads the row's value through a getter of T.
// A getter is anything callable on a const T (a const member function, a lambda). The row is
// reached from its CZRFilterUserData part; a row that is not a T reads as the empty value.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/services/filter.h"
#include "framework/services/filter_item.h"

namespace hmp::services {

template <class T, class R>
R ReadFilterRow(const CZRFilterUserData* data, const std::function<R(const T&)>& getter) {
    static_assert(std::is_base_of_v<CZRFilterUserData, T>, "rows derive from CZRFilterUserData");
    const T* row = dynamic_cast<const T*>(data);
    if (row == nullptr || !getter) {
        return R{};
    }
    return getter(*row);
}

}  // namespace hmp::services

template <class T>
class CZRFilterItemStringT : public CZRFilterItemString {
public:
    using Getter = std::function<std::u16string(const T&)>;
    explicit CZRFilterItemStringT(Getter getter) : getter_(std::move(getter)) {}

    using CZRFilterItemString::GetValue;
    std::u16string GetValue(const CZRFilterUserData* data) const override {
        return hmp::services::ReadFilterRow(data, getter_);
    }

private:
    Getter getter_;
};

template <class T>
class CZRFilterItemIntegerT : public CZRFilterItemInteger {
public:
    using Getter = std::function<int32_t(const T&)>;
    explicit CZRFilterItemIntegerT(Getter getter) : getter_(std::move(getter)) {}

    using CZRFilterItemInteger::GetValue;
    int32_t GetValue(const CZRFilterUserData* data) const override {
        return hmp::services::ReadFilterRow(data, getter_);
    }

private:
    Getter getter_;
};

template <class T>
class CZRFilterItemDoubleT : public CZRFilterItemDouble {
public:
    using Getter = std::function<double(const T&)>;
    explicit CZRFilterItemDoubleT(Getter getter) : getter_(std::move(getter)) {
        SetDecimalPlaces(-1);
    }

    using CZRFilterItemDouble::GetValue;
    double GetValue(const CZRFilterUserData* data) const override {
        return hmp::services::ReadFilterRow(data, getter_);
    }

private:
    Getter getter_;
};

template <class T>
class CZRFilterItemDurationT : public CZRFilterItemDuration {
public:
    using Getter = std::function<SZRFilterDuration(const T&)>;
    explicit CZRFilterItemDurationT(Getter getter) : getter_(std::move(getter)) { SetUnit(2); }

    SZRFilterDuration GetValue(const CZRFilterUserData* data) const override {
        return hmp::services::ReadFilterRow(data, getter_);
    }

private:
    Getter getter_;
};

template <class T>
class CZRFilterItemCostT : public CZRFilterItemCost {
public:
    using Getter = std::function<SZRFilterRate(const T&)>;
    explicit CZRFilterItemCostT(Getter getter) : getter_(std::move(getter)) {}

    SZRFilterRate GetValue(const CZRFilterUserData* data) const override {
        return hmp::services::ReadFilterRow(data, getter_);
    }

private:
    Getter getter_;
};

// The deadline reads two getters: the date, and whether the row has a deadline at all.
template <class T>
class CZRFilterItemDeadlineT : public CZRFilterItemDeadline {
public:
    using DateGetter = std::function<double(const T&)>;
    using PresentGetter = std::function<bool(const T&)>;
    CZRFilterItemDeadlineT(DateGetter date, PresentGetter present)
        : date_(std::move(date)), present_(std::move(present)) {}

    SZRFilterDeadline GetValue(const CZRFilterUserData* data) const override {
        SZRFilterDeadline deadline;
        deadline.present = hmp::services::ReadFilterRow(data, present_);
        if (deadline.present) {
            deadline.date = hmp::services::ReadFilterRow(data, date_);
        }
        return deadline;
    }

private:
    DateGetter date_;
    PresentGetter present_;
};
