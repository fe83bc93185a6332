/*
 * Maps a row kind and a column number to a new filter condition that reads that column from the
 * row data. CreateFilterItem picks the row kind, and one switch per kind binds the getter and, for
 * number columns, the decimal places. The column numbers have meaning only within their kind:
 * column 4 is the author of a project, the duration of a task and the group of a resource. Callers
 * must expect null and set the value to compare with themselves.
 */
#include "views/filter_items.h"

#include <cmath>

#include "framework/services/filter_item_t.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace {

// Decimal places kept by the less and greater tests of the number columns.
constexpr int32_t kDatePlaces = 1;
constexpr int32_t kPercentPlaces = 0;
constexpr int32_t kMoneyPlaces = 2;

// An OLE date cut to the start of its day (dates before 1899 count down, so floor).
double WholeDay(double date) {
    // 45000.75, which is 18:00 on its day, becomes 45000.
    return std::floor(date);
}

// The getter may be a member function pointer or a lambda, as long as it can be called for a row
// of type T.
template <class T, class G>
std::unique_ptr<CZRFilterItem> Text(G getter) {
    return std::make_unique<CZRFilterItemStringT<T>>(getter);
}

template <class T, class G>
std::unique_ptr<CZRFilterItem> Number(G getter, int32_t places) {
    // Kept as the concrete type until the places are set, then returned as the base class.
    auto item = std::make_unique<CZRFilterItemDoubleT<T>>(getter);
    item->SetDecimalPlaces(places);
    return item;
}

std::unique_ptr<CZRFilterItem> ProjectItem(int32_t column) {
    using P = CQPProjectData;
    switch (column) {
        case 1:
            return Text<P>(&P::GetName);
        case 2:
            // The getter is bound directly, so the time of day stays in the value, unlike task
            // Start and Finish. One decimal place of a day is 2.4 hours.
            return Number<P>(&P::GetStartDate, kDatePlaces);
        case 3:
            return Text<P>(&P::GetCompany);
        case 4:
            return Text<P>(&P::GetAuthor);
        default:
            return nullptr;
    }
}

std::unique_ptr<CZRFilterItem> TaskItem(int32_t column) {
    using T = CQPTaskData;
    switch (column) {
        case 1:
            return Text<T>(&T::GetName);
        case 2:
            // The cut happens each time a row is read; the row itself keeps its time. Tasks
            // starting at 45000.25 and 45000.75 both give 45000 and so pass or fail together.
            return Number<T>([](const T& row) { return WholeDay(row.GetStart()); }, kDatePlaces);
        case 3:
            return Number<T>([](const T& row) { return WholeDay(row.GetFinish()); }, kDatePlaces);
        case 4:
            // Amount and unit travel together, since 2 means nothing until it is known whether it
            // counts hours or days.
            return std::make_unique<CZRFilterItemDurationT<T>>([](const T& row) {
                const QPDurationValue value = row.GetDuration();
                return SZRFilterDuration{value.amount, value.unit};
            });
        case 5:
            return Number<T>(&T::GetCompletePercent, kPercentPlaces);
        // Two getters are needed because a task may have no deadline: one gives the date, the
        // other tells whether there is one.
        case 6: {
            auto item =
                std::make_unique<CZRFilterItemDeadlineT<T>>(&T::GetDeadlineOrNone, &T::HasDeadline);
            item->SetDecimalPlaces(kDatePlaces);
            item->SetFlag(true);
            return item;
        }
        case 7:
            return Number<T>(&T::GetCost, kMoneyPlaces);
        case 8:
            return Number<T>(&T::GetBaseCost, kMoneyPlaces);
        default:
            return nullptr;
    }
}

std::unique_ptr<CZRFilterItem> ResourceItem(int32_t column) {
    using R = CQPResourceData;
    switch (column) {
        case 1:
            return Text<R>(&R::GetName);
        case 2:
            return std::make_unique<CZRFilterItemIntegerT<R>>(&R::GetType);
        case 3:
            // As with the duration, the rate's amount is handed over with its unit.
            return std::make_unique<CZRFilterItemCostT<R>>([](const R& row) {
                const QPCostValue rate = row.GetRate();
                return SZRFilterRate{rate.amount, rate.rate_unit};
            });
        case 4:
            return Text<R>(&R::GetGroup);
        case 5:
            return Text<R>(&R::GetEmail);
        case 6:
            return Text<R>(&R::GetNote);
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<CZRFilterItem> CreateFilterItem(int32_t filter_type, int32_t column_id) {
    // A stored filter can carry any number here, so unknown kinds give null, just as unknown
    // columns do in the three functions above.
    switch (filter_type) {
        case 0:
            return ProjectItem(column_id);
        case 1:
            return TaskItem(column_id);
        case 2:
            return ResourceItem(column_id);
        default:
            return nullptr;
    }
}
