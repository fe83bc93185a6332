/*
 * Saves the manager's filters to a preferences archive and rebuilds them from it. Both directions
 * use the same tree: a key for all filters holding a count, numbered filter keys with their
 * settings and item count, and numbered item keys below those. Item values go through one exchange
 * routine for both directions, except that loading a deadline has its own path. On loading, a
 * caller's factory creates the item for a filter type and column, and the load rules decide how
 * strictly gaps are treated. Each key that was opened must be closed before moving to the next
 * sibling.
 */
#include "framework/services/filter_store.h"

#include <string>
#include <vector>

#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"

namespace {

constexpr char16_t kFiltersKey[] = u"Filters";
constexpr char16_t kAmountOfFilters[] = u"AmountOfFilters";
constexpr char16_t kFilterName[] = u"FilterName";
constexpr char16_t kRequirement[] = u"Requirement";
constexpr char16_t kActType[] = u"ActType";
constexpr char16_t kFilterType[] = u"FilterType";
constexpr char16_t kAmountOfItems[] = u"AmountOfItems";
constexpr char16_t kColumnID[] = u"ColumnID";
constexpr char16_t kCondition[] = u"Condition";
constexpr char16_t kStrValue[] = u"StrValue";
constexpr char16_t kIntValue[] = u"IntValue";
constexpr char16_t kDoubleValue[] = u"DoubleValue";
constexpr char16_t kBoolValue[] = u"BoolValue";

// "Filter0", "Item3": the key of the index-th entry.
std::u16string NumberedKey(const char16_t* prefix, int32_t index) {
    std::u16string key(prefix);
    // Decimal digits are ASCII, so each char widens to the same UTF-16 unit.
    for (char c : std::to_string(index)) {
        key.push_back(static_cast<char16_t>(c));
    }
    return key;
}

// Write or read the value fields of one item, by its kind; false when one of them failed.
bool ExchangeItemValues(CZRPreferencesArch& arch, CZRFilterItem& item) {
    // The archive's mode decides the direction. Each local starts with the item's current value,
    // which is what storing writes; the setter afterwards then puts the same value back. An item
    // of none of these kinds exchanges nothing and counts as success. Decimal places and a
    // duration's extra value are not exchanged, so a loaded item keeps what its factory gave it.
    bool ok = true;
    if (auto* text = dynamic_cast<CZRFilterItemString*>(&item)) {
        std::u16string value = text->GetValue();
        ok = arch.ExchangeStringValue(kStrValue, &value);
        if (ok) {
            text->SetValue(value);
        }
    } else if (auto* integer = dynamic_cast<CZRFilterItemInteger*>(&item)) {
        int32_t value = integer->GetValue();
        ok = arch.ExchangeIntValue(kIntValue, &value);
        if (ok) {
            integer->SetValue(value);
        }
    } else if (auto* number = dynamic_cast<CZRFilterItemDouble*>(&item)) {
        double value = number->GetValue();
        ok = arch.ExchangeDoubleValue(kDoubleValue, &value);
        if (ok) {
            number->SetValue(value);
        }
    } else if (auto* duration = dynamic_cast<CZRFilterItemDuration*>(&item)) {
        double amount = duration->GetAmount();
        int32_t unit = duration->GetUnit();
        // Both exchanges run before their results are combined, so a failing amount does not keep
        // the unit from being stored or read.
        const bool amount_ok = arch.ExchangeDoubleValue(kDoubleValue, &amount);
        const bool unit_ok = arch.ExchangeIntValue(kIntValue, &unit);
        if (amount_ok) {
            duration->SetAmount(amount);
        }
        if (unit_ok) {
            duration->SetUnit(unit);
        }
        ok = amount_ok && unit_ok;
    } else if (auto* cost = dynamic_cast<CZRFilterItemCost*>(&item)) {
        double amount = cost->GetAmount();
        int32_t unit = cost->GetUnit();
        // The flag travels as an integer, 0 or 1; any non-zero value reads back as true.
        int32_t flag = cost->GetFlag() ? 1 : 0;
        const bool amount_ok = arch.ExchangeDoubleValue(kDoubleValue, &amount);
        const bool unit_ok = arch.ExchangeIntValue(kIntValue, &unit);
        const bool flag_ok = arch.ExchangeIntValue(kBoolValue, &flag);
        if (amount_ok) {
            cost->SetAmount(amount);
        }
        if (unit_ok) {
            cost->SetUnit(unit);
        }
        if (flag_ok) {
            cost->SetFlag(flag != 0);
        }
        ok = amount_ok && unit_ok && flag_ok;
    } else if (auto* deadline = dynamic_cast<CZRFilterItemDeadline*>(&item)) {
        double date = deadline->GetDate();
        int32_t flag = deadline->GetFlag() ? 1 : 0;
        const bool date_ok = arch.ExchangeDoubleValue(kDoubleValue, &date);
        const bool flag_ok = arch.ExchangeIntValue(kBoolValue, &flag);
        if (date_ok) {
            deadline->SetDate(date);
        }
        if (flag_ok) {
            deadline->SetFlag(flag != 0);
        }
        ok = date_ok && flag_ok;
    }
    return ok;
}

bool SaveFilter(CZRPreferencesArch& arch, const CZRFilter& filter) {
    bool ok = arch.WriteStringValue(kFilterName, filter.GetName());
    // The call stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, the remaining fields would be skipped.
    ok = arch.WriteIntValue(kRequirement, filter.GetMatchAny()) && ok;
    ok = arch.WriteIntValue(kActType, filter.GetPositive()) && ok;
    ok = arch.WriteIntValue(kFilterType, filter.GetFilterType()) && ok;
    const auto count = static_cast<int32_t>(filter.GetItemCount());
    ok = arch.WriteIntValue(kAmountOfItems, count) && ok;
    for (int32_t i = 0; i < count; ++i) {
        CZRFilterItem* item = filter.GetItem(static_cast<size_t>(i));
        if (!arch.OpenKey(NumberedKey(u"Item", i))) {
            // No key was opened, so the loop must go on without reaching CloseKey, which would
            // close the filter's key instead.
            ok = false;
            continue;
        }
        ok = arch.WriteIntValue(kColumnID, item->GetColumnID()) && ok;
        ok = arch.WriteIntValue(kCondition, item->GetCondition()) && ok;
        ok = ExchangeItemValues(arch, *item) && ok;
        arch.CloseKey();
    }
    return ok;
}

// What reading the item under the open key gave.
enum class ItemRead { kItem, kNoCondition, kDamaged };

// The item stored under the open key into `out`.
ItemRead LoadItem(CZRPreferencesArch& arch, int32_t filter_type,
                  const ZRFilterItemFactory& make_item, const SZRFilterLoadRules& rules,
                  std::unique_ptr<CZRFilterItem>* out) {
    int32_t column_id = 0;
    int32_t condition = 0;
    if (!arch.ReadIntValue(kColumnID, &column_id) || !arch.ReadIntValue(kCondition, &condition)) {
        return ItemRead::kDamaged;
    }
    // The column has to be read first because the factory picks the item's class from it. An unset
    // factory is treated like one that does not know the column.
    std::unique_ptr<CZRFilterItem> item = make_item ? make_item(filter_type, column_id) : nullptr;
    if (item == nullptr) {
        return rules.skip_unknown_columns ? ItemRead::kNoCondition : ItemRead::kDamaged;
    }
    item->SetColumnID(column_id);
    item->SetCondition(condition);
    if (auto* deadline = dynamic_cast<CZRFilterItemDeadline*>(item.get())) {
        // The flag is optional: a stored deadline condition always means a task with one.
        double date = 0.0;
        int32_t flag = 1;
        if (!arch.ReadDoubleValue(kDoubleValue, &date)) {
            return ItemRead::kDamaged;
        }
        // The result is ignored on purpose, so a missing flag does not make the item damaged,
        // unlike a missing date.
        arch.ReadIntValue(kBoolValue, &flag);
        deadline->SetDate(date);
        deadline->SetFlag(flag != 0);
    } else if (!ExchangeItemValues(arch, *item)) {
        return ItemRead::kDamaged;
    }
    *out = std::move(item);
    return ItemRead::kItem;
}

}  // namespace

bool SaveFilters(CZRPreferencesArch& arch, const CZRFilterManager& manager) {
    // The mode is tested first, so a loading archive is refused before any key is opened.
    if (!arch.IsStoring() || !arch.OpenKey(kFiltersKey)) {
        return false;
    }
    // Counted in a walk of its own because the manager offers no count and the number is written
    // ahead of the filters.
    int32_t count = 0;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        ++count;
    }
    bool ok = arch.WriteIntValue(kAmountOfFilters, count);
    int32_t index = 0;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        // Keys are numbered by position, not by id: filters with ids 0, 2 and 5 go to Filter0,
        // Filter1 and Filter2, and get ids 0, 1 and 2 when loaded into a fresh manager. A view's
        // stored id may therefore not survive a save and load.
        if (!arch.OpenKey(NumberedKey(u"Filter", index++))) {
            ok = false;
            continue;
        }
        ok = SaveFilter(arch, *f) && ok;
        arch.CloseKey();
    }
    arch.CloseKey();
    return ok;
}

bool LoadFilters(CZRPreferencesArch& arch, CZRFilterManager& manager,
                 const ZRFilterItemFactory& make_item, const SZRFilterLoadRules& rules) {
    if (arch.IsStoring() || !arch.OpenKey(kFiltersKey)) {
        return false;
    }
    // A count of zero or less creates no filters and still returns true.
    int32_t count = 0;
    arch.ReadIntValue(kAmountOfFilters, &count);
    bool ok = true;
    // A damaged count cannot make us walk keys that are not there: the first missing one ends.
    for (int32_t i = 0; i < count; ++i) {
        if (!arch.OpenKey(NumberedKey(u"Filter", i))) {
            ok = false;
            break;
        }
        std::u16string name;
        int32_t match_any = 0;
        int32_t positive = 1;
        int32_t filter_type = 0;
        int32_t amount = 0;
        bool complete = arch.ReadStringValue(kFilterName, &name);
        complete = arch.ReadIntValue(kRequirement, &match_any) && complete;
        // Left out of the completeness check, so a filter without this entry is accepted even
        // under all_or_nothing.
        arch.ReadIntValue(kActType, &positive);
        complete = arch.ReadIntValue(kFilterType, &filter_type) && complete;
        complete = arch.ReadIntValue(kAmountOfItems, &amount) && complete;
        if (!rules.all_or_nothing) {
            complete = true;  // these have defaults
        }

        // A filter missing one of its conditions would let other rows through, so it is
        // taken whole or not at all.
        std::vector<std::unique_ptr<CZRFilterItem>> items;
        // Testing complete in the loop condition stops at the first item that fails.
        for (int32_t j = 0; j < amount && complete; ++j) {
            complete = arch.OpenKey(NumberedKey(u"Item", j));
            if (complete) {
                std::unique_ptr<CZRFilterItem> item;
                const ItemRead read = LoadItem(arch, filter_type, make_item, rules, &item);
                // An item skipped for its unknown column does not spoil the filter, which is then
                // created without that condition.
                complete = read != ItemRead::kDamaged;
                if (read == ItemRead::kItem) {
                    items.push_back(std::move(item));
                }
                arch.CloseKey();
            }
        }
        // Closed before the completeness check so that the break, the continue and the normal path
        // all leave only the outer key open.
        arch.CloseKey();
        if (!complete) {
            ok = false;
            if (rules.all_or_nothing) {
                break;
            }
            continue;
        }
        // Registered only once its items have been read, so a rejected filter never appears in the
        // manager or uses up an id.
        CZRFilter* filter = manager.CreateFilter();
        filter->SetName(name);
        filter->SetMatchAny(match_any);
        filter->SetPositive(positive);
        filter->SetFilterType(filter_type);
        for (auto& item : items) {
            filter->AddItem(std::move(item));
        }
    }
    arch.CloseKey();
    if (!ok && rules.all_or_nothing) {
        // Clears the whole manager, including filters it held before this load, and restarts the
        // ids at 0 without notifying listeners. Without all_or_nothing the filters read so far
        // stay, even though the result is false.
        manager.RemoveAllFilters();
    }
    return ok;
}
