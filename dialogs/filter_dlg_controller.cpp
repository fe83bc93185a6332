/*
 * Moves filters between the filter manager, the dialog's data object and the settings store.
 * LoadFilters turns the manager's filters into records, which are edited elsewhere. SaveFilters
 * then walks the records once, updating the manager and the store side by side, and keeps in
 * apply_id_ the id of the filter marked for applying. Apply hands that id to the view, so it has
 * an effect only after a save that met a marked record.
 */
#include "dialogs/filter_dlg_controller.h"

#include <string>

#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_manager.h"
#include "platform/registry.h"
#include "views/filter_items.h"
#include "views/view_controller.h"

namespace filter = hmp::dialogs::filter;

namespace {

constexpr char16_t kFiltersKey[] = u"Filters";

// Notice codes sent for each stored condition and for an applied filter.
constexpr int32_t kNoticeNewFilter = 0;
constexpr int32_t kNoticeFilterChanged = 2;

// The digits are ASCII, so each one widens to a UTF-16 unit unchanged: "Filter" and 12 give
// "Filter12".
std::u16string NumberedKey(const char16_t* prefix, int32_t index) {
    std::u16string key(prefix);
    for (char c : std::to_string(index)) {
        key.push_back(static_cast<char16_t>(c));
    }
    return key;
}

// The value of a condition of the manager, as the dialog keeps it.
QPFilterCondition ConditionOf(int32_t type, const CZRFilterItem& item) {
    QPFilterCondition c;
    c.column_id = item.GetColumnID();
    c.condition = item.GetCondition();
    c.ResetValues();
    // The kind is looked up by filter type and column, while the value below is picked by the
    // item's class. An item of a class not tested here keeps the default values.
    c.value_kind = CQPFilterDlgData::GetValueKind(type, c.column_id);
    if (auto* text = dynamic_cast<const CZRFilterItemString*>(&item)) {
        c.text_value = text->GetValue();
    } else if (auto* number = dynamic_cast<const CZRFilterItemDouble*>(&item)) {
        c.double_value = number->GetValue();
    } else if (auto* deadline = dynamic_cast<const CZRFilterItemDeadline*>(&item)) {
        c.double_value = deadline->GetDate();
    } else if (auto* duration = dynamic_cast<const CZRFilterItemDuration*>(&item)) {
        c.duration_amount = duration->GetAmount();
        c.duration_unit = duration->GetUnit();
    } else if (auto* integer = dynamic_cast<const CZRFilterItemInteger*>(&item)) {
        c.int_value = integer->GetValue();
    } else if (auto* rate = dynamic_cast<const CZRFilterItemCost*>(&item)) {
        c.rate_amount = rate->GetAmount();
        c.rate_unit = rate->GetUnit();
        c.rate_per_time = rate->GetFlag();
    }
    return c;
}

// Gives the new condition the record's values and writes them under the open item key (when
// `write`); false when a write failed.
bool FillItem(CZRFilterItem& item, const QPFilterCondition& c, CZRPreferencesArch& arch,
              bool write) {
    // The item receives its values even when nothing is written; with `write` false the result
    // stays true.
    bool ok = true;
    if (auto* text = dynamic_cast<CZRFilterItemString*>(&item)) {
        text->SetValue(c.text_value);
        ok = !write || arch.WriteStringValue(u"StrValue", c.text_value);
    } else if (auto* number = dynamic_cast<CZRFilterItemDouble*>(&item)) {
        number->SetValue(c.double_value);
        ok = !write || arch.WriteDoubleValue(u"DoubleValue", c.double_value);
    } else if (auto* deadline = dynamic_cast<CZRFilterItemDeadline*>(&item)) {
        deadline->SetDate(c.double_value);
        deadline->SetFlag(true);
        deadline->SetDecimalPlaces(1);
        ok = !write || arch.WriteDoubleValue(u"DoubleValue", c.double_value);
    } else if (auto* duration = dynamic_cast<CZRFilterItemDuration*>(&item)) {
        duration->SetAmount(c.duration_amount);
        duration->SetUnit(c.duration_unit);
        if (write) {
            ok = arch.WriteDoubleValue(u"DoubleValue", c.duration_amount);
            // The write stands left of `&& ok` so that it still runs after the one before it
            // failed; the other way round, the first failure would skip the rest.
            ok = arch.WriteIntValue(u"IntValue", c.duration_unit) && ok;
        }
    } else if (auto* integer = dynamic_cast<CZRFilterItemInteger*>(&item)) {
        integer->SetValue(c.int_value);
        ok = !write || arch.WriteIntValue(u"IntValue", c.int_value);
    } else if (auto* rate = dynamic_cast<CZRFilterItemCost*>(&item)) {
        rate->SetAmount(c.rate_amount);
        rate->SetUnit(c.rate_unit);
        rate->SetFlag(c.rate_per_time);
        if (write) {
            ok = arch.WriteDoubleValue(u"DoubleValue", c.rate_amount);
            ok = arch.WriteIntValue(u"IntValue", c.rate_unit) && ok;
            ok = arch.WriteIntValue(u"BoolValue", c.rate_per_time ? 1 : 0) && ok;
        }
    }
    return ok;
}

}  // namespace

CQPFilterDlgController::CQPFilterDlgController() = default;
CQPFilterDlgController::~CQPFilterDlgController() = default;

std::unique_ptr<CQLDlgData> CQPFilterDlgController::CreateData() {
    return std::make_unique<CQPFilterDlgData>();
}

CQPFilterDlgData* CQPFilterDlgController::GetFilterData() const {
    return dynamic_cast<CQPFilterDlgData*>(GetData());
}

void CQPFilterDlgController::LoadFilters(CZRFilterManager* manager) {
    // Kept before the early returns, so that a later ReloadFilters or SaveFilters works with this
    // manager even if no data object could be had now.
    filter_manager_ = manager;
    if (GetData() == nullptr) {
        InitData();
    }
    CQPFilterDlgData* data = GetFilterData();
    if (data == nullptr) {
        return;
    }
    // A null manager still leaves a valid data object, with an empty filter list.
    data->SetValid(true);
    data->filters.clear();
    data->format_manager = format_manager_;
    if (manager == nullptr) {
        return;
    }
    for (CZRFilter* f = manager->GetFirstFilter(); f != nullptr; f = manager->GetNextFilter(f)) {
        SQPFilterRecord record;
        record.id = f->GetID();
        record.name = f->GetName();
        record.requirement = f->GetMatchAny();
        record.act_type = f->GetPositive();
        record.filter_type = f->GetFilterType();
        for (size_t i = 0; i < f->GetItemCount(); ++i) {
            record.conditions.push_back(ConditionOf(record.filter_type, *f->GetItem(i)));
        }
        // The id is the key, so two filters with the same id would leave one record, the later
        // one.
        data->filters[record.id] = std::move(record);
    }
}

bool CQPFilterDlgController::SaveFilters() {
    // Cleared before the early returns: a save that ends there must not leave Apply with the id of
    // an earlier save.
    apply_id_ = -1;
    CQPFilterDlgData* data = GetFilterData();
    if (data == nullptr || filter_manager_ == nullptr) {
        return false;
    }
    CZRFilterManager& manager = *filter_manager_;
    bool ok = true;
    {
        CZRPreferencesArch arch(true);
        // Without the "Filters" key nothing is written (it would land in the root), but the
        // manager still takes the filters.
        const bool stored = arch.KeyDepth() > 0 && arch.OpenKey(kFiltersKey);
        ok = stored;
        if (data->filters.empty()) {
            return ok;
        }
        // Counts just the filters that are kept, so deleted ones leave no gap in the key numbers:
        // a kept, a deleted and a kept record become "Filter0" and "Filter1", and
        // "AmountOfFilters" is 2.
        int32_t count = 0;
        for (const auto& [key, record] : data->filters) {
            if (record.deleted) {
                manager.DeleteFilter(record.id);
                continue;
            }
            // Id -1 has nothing to look up. An id the manager does not find also leads to a new
            // filter, so the record is kept rather than dropped.
            CZRFilter* f = record.id == -1 ? nullptr : manager.FindFilter(record.id);
            if (f == nullptr) {
                f = manager.CreateFilter();
            }
            // The id is asked of the filter and not of the record, because a filter made in the
            // dialog gets its real id only from CreateFilter. If several records are marked, the
            // last one wins.
            if (record.apply) {
                apply_id_ = f->GetID();
            }
            const bool filter_key = stored && arch.OpenKey(NumberedKey(u"Filter", count));
            // Rises even when the key could not be opened, so the next filter never takes the same
            // number.
            ++count;
            ok = ok && filter_key;
            f->SetName(record.name);
            f->SetMatchAny(record.requirement);
            f->SetPositive(record.act_type);
            f->SetFilterType(record.filter_type);
            const auto items = static_cast<int32_t>(record.conditions.size());
            if (filter_key) {
                ok = arch.WriteStringValue(u"FilterName", record.name) && ok;
                ok = arch.WriteIntValue(u"Requirement", record.requirement) && ok;
                ok = arch.WriteIntValue(u"ActType", record.act_type) && ok;
                ok = arch.WriteIntValue(u"FilterType", record.filter_type) && ok;
                ok = arch.WriteIntValue(u"AmountOfItems", items) && ok;
            }
            // The old items are not matched with the new conditions; the list is emptied and built
            // again in the record's order.
            f->DeleteItems();
            for (int32_t i = 0; i < items; ++i) {
                const QPFilterCondition& c = record.conditions[static_cast<size_t>(i)];
                const bool item_key = filter_key && arch.OpenKey(NumberedKey(u"Item", i));
                ok = ok && item_key;
                if (item_key) {
                    ok = arch.WriteIntValue(u"ColumnID", c.column_id) && ok;
                    ok = arch.WriteIntValue(u"Condition", c.condition) && ok;
                }
                // The item's class follows from filter type and column, and FillItem goes by that
                // class when it chooses the value to copy. Where no item is created, the filter
                // gets no condition for this entry.
                std::unique_ptr<CZRFilterItem> item =
                    CreateFilterItem(record.filter_type, c.column_id);
                if (item != nullptr) {
                    ok = FillItem(*item, c, arch, item_key) && ok;
                    item->SetCondition(c.condition);
                    item->SetColumnID(c.column_id);
                    f->AddItem(std::move(item));
                    // Sent after AddItem, so a listener that looks at the filter finds this
                    // condition already in it. A filter with three conditions causes three
                    // notices.
                    CZRFilterNotificationMessage notice(
                        record.id == -1 ? kNoticeNewFilter : kNoticeFilterChanged, record.id, 0);
                    manager.BroadcastMessage(&notice);
                }
                // Closed only if it was opened: an extra CloseKey would close the filter's key
                // instead, and the following items would be written one level too high.
                if (item_key) {
                    arch.CloseKey();
                }
            }
            if (filter_key) {
                arch.CloseKey();
            }
        }
        // The count is known only after the loop, so it is written last, while "Filters" is still
        // the open key.
        if (stored) {
            ok = arch.WriteIntValue(u"AmountOfFilters", count) && ok;
            arch.CloseKey();
        }
    }
    // The archive is closed: the store must now reach its file.
    ok = hmp::platform::Registry::CurrentUser().Flush() == hmp::platform::RegResult::kOk && ok;
    return ok;
}

int32_t CQPFilterDlgController::DoModal() {
    CQLDialogController::DoModal();
    return 1;
}

bool CQPFilterDlgController::ApplyToView(int32_t filter_id) {
    if (view_controller_ == nullptr) {
        return false;
    }
    view_controller_->SetActiveFilter(filter_id);
    return true;
}

void CQPFilterDlgController::Apply() {
    // The order of the tests matters: the view is touched only when a filter was marked and a
    // manager is there to broadcast, and the notice goes out only once the view has taken the
    // filter. Id -1 means that no filter was marked.
    if (apply_id_ < 0 || filter_manager_ == nullptr || !ApplyToView(apply_id_)) {
        return;
    }
    CZRFilterNotificationMessage notice(kNoticeFilterChanged, apply_id_, 0);
    filter_manager_->BroadcastMessage(&notice);
}
