#pragma once
// One snapshot of an assignment.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CZRArch;

// An assignment's work periods: start -> (finish, work), by ascending start. A map in one array:
// an assignment has a few periods a working day, and a tree node apiece costs more than the
// period.
class CQPPeriodMap {
public:
    using value_type = std::pair<double, std::pair<double, double>>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = std::vector<value_type>::iterator;

    CQPPeriodMap() = default;
    CQPPeriodMap(std::initializer_list<value_type> periods) {
        for (const value_type& period : periods) {
            (*this)[period.first] = period.second;
        }
    }
    // Periods in any order; of those with the same start the later one is kept.
    explicit CQPPeriodMap(std::vector<value_type> periods) : entries_(std::move(periods)) {
        // Periods read back from a file come in ascending start already.
        const auto out_of_order = std::adjacent_find(
            entries_.begin(), entries_.end(),
            [](const value_type& a, const value_type& b) { return !(a.first < b.first); });
        if (out_of_order == entries_.end()) {
            entries_.shrink_to_fit();
            return;
        }
        std::stable_sort(
            entries_.begin(), entries_.end(),
            [](const value_type& a, const value_type& b) { return a.first < b.first; });
        auto kept = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (kept != entries_.begin() && std::prev(kept)->first == it->first) {
                *std::prev(kept) = *it;
            } else {
                *kept++ = *it;
            }
        }
        entries_.erase(kept, entries_.end());
        entries_.shrink_to_fit();
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    auto rbegin() const { return entries_.rbegin(); }
    auto rend() const { return entries_.rend(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void swap(CQPPeriodMap& other) noexcept { entries_.swap(other.entries_); }

    // The first period starting at start or later.
    const_iterator lower_bound(double start) const {
        return std::lower_bound(
            entries_.begin(), entries_.end(), start,
            [](const value_type& period, double value) { return period.first < value; });
    }
    // The period starting at start, made (empty) in its place when there is none. Periods
    // added in ascending order go to the end at once.
    std::pair<double, double>& operator[](double start) {
        if (entries_.empty() || entries_.back().first < start) {
            return entries_.emplace_back(start, std::pair<double, double>()).second;
        }
        const auto at = std::lower_bound(
            entries_.begin(), entries_.end(), start,
            [](const value_type& period, double value) { return period.first < value; });
        if (at != entries_.end() && at->first == start) {
            return at->second;
        }
        return entries_.emplace(at, start, std::pair<double, double>())->second;
    }

    // The period starting at start; throws std::out_of_range when there is none.
    const std::pair<double, double>& at(double start) const {
        const auto found = lower_bound(start);
        if (found == entries_.end() || found->first != start) {
            throw std::out_of_range("no period starts there");
        }
        return found->second;
    }
    // Removes the period starting at start; the count removed.
    size_t erase(double start) {
        const auto found = lower_bound(start);
        if (found == entries_.end() || found->first != start) {
            return 0;
        }
        entries_.erase(found);
        return 1;
    }

    friend bool operator==(const CQPPeriodMap& a, const CQPPeriodMap& b) {
        return a.entries_ == b.entries_;
    }

private:
    std::vector<value_type> entries_;
};

class CQPAssignmentProp : public CZRStateUndoObjectData {
public:
    // start -> (finish, work), by ascending start.
    using PeriodMap = CQPPeriodMap;

    // The periods in a field list: starts compare exactly, a period's finish and work within
    // the tolerance. Stored as an int32 count and (start, finish, work) each; a load drops
    // damaged or empty periods, and a later period with the same start replaces the earlier.
    template <class Map>
    struct PeriodsField {
        Map& value;

        template <class Other>
        bool operator==(const PeriodsField<Other>& other) const {
            if (value.size() != other.value.size()) {
                return false;
            }
            using hmp::framework::EqualWithinBand;
            for (auto a = value.begin(), b = other.value.begin(); a != value.end(); ++a, ++b) {
                if (a->first != b->first || !EqualWithinBand(a->second.first, b->second.first) ||
                    !EqualWithinBand(a->second.second, b->second.second)) {
                    return false;
                }
            }
            return true;
        }
        template <class Other>
        PeriodsField& operator=(const PeriodsField<Other>& other) {
            value = other.value;
            return *this;
        }
        void StoreTo(CZRArch& archive) const { StorePeriods(archive, value); }
        void LoadFrom(CZRArch& archive, int32_t) const { LoadPeriods(archive, value); }
    };

    CZRObjectPtrT<CQPTask, ql_ClassID> task;
    CZRObjectPtrT<CQPResAssignObject, ql_ClassID> resource;
    double units = 0.0;
    double work = 0.0;
    PeriodMap periods;

    // Every field, once, in stored order: units and work compare exactly. Files before version 5
    // hold the units alone.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Finite;
        using hmp::framework::Since;
        return hmp::framework::FieldList(
            p.task, p.resource, Finite(p.units), Since(5, Finite(p.work)),
            Since(5, PeriodsField<std::remove_reference_t<decltype((p.periods))>>{p.periods}));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPAssignmentProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPAssignmentProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }

private:
    static void StorePeriods(CZRArch& archive, const PeriodMap& periods);
    static void LoadPeriods(CZRArch& archive, PeriodMap& periods);
};
