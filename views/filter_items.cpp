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

// The value a task row reports when its task has no deadline.
constexpr double kNoDeadline = 0.000001;

// An OLE date cut to the start of its day (dates before 1899 count down, so floor).
double WholeDay(double date) {
    return std::floor(date);
}

// A row's model object read through `read`; the empty value for a row without one.
template <class M, class F>
auto Read(const M* object, F read) -> decltype(read(*object)) {
    return object != nullptr ? read(*object) : decltype(read(*object)){};
}

template <class F>
auto OfTask(F read) {
    return [read](const CQPTaskData& row) { return Read(row.GetTask(), read); };
}
template <class F>
auto OfProject(F read) {
    return [read](const CQPProjectData& row) { return Read(row.GetProject(), read); };
}
template <class F>
auto OfResource(F read) {
    return [read](const CQPResourceData& row) { return Read(row.GetResource(), read); };
}

template <class T, class G>
std::unique_ptr<CZRFilterItem> Text(G getter) {
    return std::make_unique<CZRFilterItemStringT<T>>(getter);
}

template <class T, class G>
std::unique_ptr<CZRFilterItem> Number(G getter, int32_t places) {
    auto item = std::make_unique<CZRFilterItemDoubleT<T>>(getter);
    item->SetDecimalPlaces(places);
    return item;
}

std::unique_ptr<CZRFilterItem> ProjectItem(int32_t column) {
    using P = CQPProjectData;
    switch (column) {
        case 1:
            return Text<P>(OfProject([](const IQPProject& p) { return p.GetName(); }));
        case 2:
            return Number<P>(OfProject([](const IQPProject& p) { return p.GetStartDate(); }),
                             kDatePlaces);
        case 3:
            return Text<P>(OfProject([](const IQPProject& p) { return p.GetCompany(); }));
        case 4:
            return Text<P>(OfProject([](const IQPProject& p) { return p.GetAuthor(); }));
        default:
            return nullptr;
    }
}

std::unique_ptr<CZRFilterItem> TaskItem(int32_t column) {
    using T = CQPTaskData;
    switch (column) {
        case 1:
            return Text<T>(OfTask([](const IQPTask& t) { return t.GetName(); }));
        case 2:
            return Number<T>(
                OfTask([](const IQPTask& t) { return WholeDay(t.GetDesignStartDate()); }),
                kDatePlaces);
        case 3:
            return Number<T>(
                OfTask([](const IQPTask& t) { return WholeDay(t.GetDesignFinishDate()); }),
                kDatePlaces);
        case 4:
            return std::make_unique<CZRFilterItemDurationT<T>>(OfTask([](const IQPTask& t) {
                return SZRFilterDuration{t.GetDesignDurationInUnit(), t.GetDurationUnit()};
            }));
        case 5:
            return Number<T>(OfTask([](const IQPTask& t) { return t.GetComplete() * 100.0; }),
                             kPercentPlaces);
        case 6: {
            auto item = std::make_unique<CZRFilterItemDeadlineT<T>>(
                OfTask([](const IQPTask& t) {
                    return t.HasDeadline() ? t.GetDeadline() : kNoDeadline;
                }),
                OfTask([](const IQPTask& t) { return t.HasDeadline(); }));
            item->SetDecimalPlaces(kDatePlaces);
            item->SetFlag(true);
            return item;
        }
        case 7:
            return Number<T>(OfTask([](const IQPTask& t) { return t.GetCost(); }), kMoneyPlaces);
        case 8:
            return Number<T>(OfTask([](const IQPTask& t) { return t.GetBaseCost(); }),
                             kMoneyPlaces);
        default:
            return nullptr;
    }
}

std::unique_ptr<CZRFilterItem> ResourceItem(int32_t column) {
    using R = CQPResourceData;
    switch (column) {
        case 1:
            return Text<R>(OfResource([](const IQPResource& r) { return r.GetName(); }));
        case 2:
            return std::make_unique<CZRFilterItemIntegerT<R>>(
                OfResource([](const IQPResource& r) { return r.GetType(); }));
        case 3:
            return std::make_unique<CZRFilterItemCostT<R>>(OfResource([](const IQPResource& r) {
                return SZRFilterRate{r.GetStandardRate(), r.GetRateUnit()};
            }));
        case 4:
            // The model keeps a resource's group in its hyperlink text.
            return Text<R>(OfResource([](const IQPResource& r) { return r.GetHyperlink(); }));
        case 5:
            return Text<R>(OfResource([](const IQPResource& r) { return r.GetEmail(); }));
        case 6:
            return Text<R>(OfResource([](const IQPResource& r) { return r.GetNote(); }));
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<CZRFilterItem> CreateFilterItem(int32_t filter_type, int32_t column_id) {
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
