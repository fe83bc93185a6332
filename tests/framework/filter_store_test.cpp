/*
 * Checks that filters written by SaveFilters come back through LoadFilters after the settings have
 * been flushed and read again. The factory MakeItem is handed to the loader and turns a column
 * number into a condition object of the matching type. One test reads the stored keys directly to
 * pin their names, and another writes broken entries by hand to show that a filter which cannot be
 * restored completely is dropped while an intact one is kept.
 */
#include "framework/services/filter_store.h"

#include <gtest/gtest.h>

#include "tests/support/settings_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item_t.h"
#include "framework/services/filter_manager.h"

namespace {

namespace fs = std::filesystem;
using hmp::platform::Registry;

// The getters in MakeItem read these fields directly. The deadline takes two of them, because a
// date alone cannot say that there is none.
class Row : public CZRFilterUserData {
public:
    std::u16string name;
    int32_t count = 0;
    double value = 0.0;
    SZRFilterDuration duration;
    SZRFilterRate rate;
    double deadline = 0.0;
    bool has_deadline = false;
};

// The column numbering of a small application: one column per condition kind.
enum Column : int32_t { kName = 1, kCount, kValue, kDuration, kRate, kDeadline };

// The column alone picks the condition's class and its getter; the filter type is accepted because
// the loader's factory takes it, and is ignored. An unknown column gives null, which the loader
// must treat as a condition it cannot restore. The caller owns the result and still has to see
// that column id and condition are set.
std::unique_ptr<CZRFilterItem> MakeItem(int32_t, int32_t column) {
    switch (column) {
        case kName:
            return std::make_unique<CZRFilterItemStringT<Row>>([](const Row& r) { return r.name; });
        case kCount:
            return std::make_unique<CZRFilterItemIntegerT<Row>>(
                [](const Row& r) { return r.count; });
        case kValue:
            return std::make_unique<CZRFilterItemDoubleT<Row>>(
                [](const Row& r) { return r.value; });
        case kDuration:
            return std::make_unique<CZRFilterItemDurationT<Row>>(
                [](const Row& r) { return r.duration; });
        case kRate:
            return std::make_unique<CZRFilterItemCostT<Row>>([](const Row& r) { return r.rate; });
        case kDeadline:
            return std::make_unique<CZRFilterItemDeadlineT<Row>>(
                [](const Row& r) { return r.deadline; },
                [](const Row& r) { return r.has_deadline; });
        default:
            return nullptr;
    }
}

// Item must be the class MakeItem builds for the column, for example CZRFilterItemInteger for
// kCount: the cast gives null for any other class and the result is used at once. The returned
// pointer is borrowed from the filter and is valid only as long as the filter keeps the item.
template <class Item>
Item* AddItem(CZRFilter* filter, int32_t filter_type, int32_t column, int32_t condition) {
    std::unique_ptr<CZRFilterItem> item = MakeItem(filter_type, column);
    auto* typed = dynamic_cast<Item*>(item.get());
    typed->SetColumnID(column);
    typed->SetCondition(condition);
    // Moving the unique_ptr hands over the same object, so typed still points at it afterwards,
    // while item is null.
    filter->AddItem(std::move(item));
    return typed;
}

class FilterStoreTest : public hmp::test::SettingsTest {
protected:
    // Saves, then reads the settings file afresh as the next start of the program would.
    void SaveAndReload(const CZRFilterManager& manager) {
        {
            // The scope destroys the archive before the settings are flushed and reloaded.
            CZRPreferencesArch arch(true);
            // A failing ASSERT leaves only this helper, not the test that called it, so the later
            // checks of that test still run.
            ASSERT_TRUE(SaveFilters(arch, manager));
        }
        // The flush has to come before the reload, which would otherwise read a file without the
        // changes just made.
        ASSERT_EQ(Registry::CurrentUser().Flush(), hmp::platform::RegResult::kOk);
        Registry::ReloadCurrentUser();
    }
};

TEST_F(FilterStoreTest, EveryKindOfConditionRoundTrips) {
    CZRFilterManager stored;
    CZRFilter* tasks = stored.CreateFilter();
    tasks->SetName(u"Long design tasks");
    tasks->SetFilterType(CZRFilter::kTaskFilter);
    tasks->SetMatchAny(1);
    tasks->SetPositive(0);
    // The six items have six different columns and six different conditions, so one restored in
    // the wrong place or with its neighbour's condition is noticed. The 1 passed as filter type
    // has no effect in MakeItem.
    AddItem<CZRFilterItemString>(tasks, 1, kName, 8)->SetValue(u"Design \u00e9");
    AddItem<CZRFilterItemInteger>(tasks, 1, kCount, 5)->SetValue(-12);
    // Doubles pass through text with six decimals. 2.125, like 1.5, 80.25 and 45000.5 below, fits
    // in that and is exact in binary, so the loaded values can be compared with plain equality.
    AddItem<CZRFilterItemDouble>(tasks, 1, kValue, 2)->SetValue(2.125);
    auto* duration = AddItem<CZRFilterItemDuration>(tasks, 1, kDuration, 1);
    duration->SetAmount(1.5);
    duration->SetUnit(3);
    auto* rate = AddItem<CZRFilterItemCost>(tasks, 1, kRate, 4);
    rate->SetAmount(80.25);
    rate->SetUnit(1);
    rate->SetFlag(true);
    auto* deadline = AddItem<CZRFilterItemDeadline>(tasks, 1, kDeadline, 0);
    deadline->SetDate(45000.5);
    deadline->SetFlag(true);
    stored.CreateFilter();  // an empty one, deleted: not stored
    CZRFilter* resources = stored.CreateFilter();
    resources->SetName(u"All resources");
    resources->SetFilterType(CZRFilter::kResourceFilter);
    resources->SetPositive(1);
    stored.DeleteFilter(1);

    SaveAndReload(stored);

    CZRFilterManager loaded;
    {
        CZRPreferencesArch arch(false);
        ASSERT_TRUE(LoadFilters(arch, loaded, MakeItem));
    }
    CZRFilter* first = loaded.FindFilter(0);
    // This filter had id 2 when it was saved. The deleted one leaves no gap in the settings and
    // the fresh manager numbers from 0, so it comes back as id 1: ids do not survive a save.
    CZRFilter* second = loaded.FindFilter(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(loaded.GetNextFilter(second), nullptr);

    EXPECT_EQ(first->GetName(), u"Long design tasks");
    EXPECT_EQ(first->GetFilterType(), CZRFilter::kTaskFilter);
    EXPECT_EQ(first->GetMatchAny(), 1);
    EXPECT_EQ(first->GetPositive(), 0);
    // The count is asserted first, because the loop and the casts below use the items by index
    // without testing for null.
    ASSERT_EQ(first->GetItemCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(first->GetItem(i)->GetColumnID(), tasks->GetItem(i)->GetColumnID());
        EXPECT_EQ(first->GetItem(i)->GetCondition(), tasks->GetItem(i)->GetCondition());
    }
    EXPECT_EQ(dynamic_cast<CZRFilterItemString*>(first->GetItem(0))->GetValue(), u"Design \u00e9");
    EXPECT_EQ(dynamic_cast<CZRFilterItemInteger*>(first->GetItem(1))->GetValue(), -12);
    EXPECT_EQ(dynamic_cast<CZRFilterItemDouble*>(first->GetItem(2))->GetValue(), 2.125);
    // The cast succeeds only if the loader built this item for its stored column, here kDuration.
    auto* loaded_duration = dynamic_cast<CZRFilterItemDuration*>(first->GetItem(3));
    EXPECT_EQ(loaded_duration->GetAmount(), 1.5);
    EXPECT_EQ(loaded_duration->GetUnit(), 3);
    auto* loaded_rate = dynamic_cast<CZRFilterItemCost*>(first->GetItem(4));
    EXPECT_EQ(loaded_rate->GetAmount(), 80.25);
    EXPECT_EQ(loaded_rate->GetUnit(), 1);
    EXPECT_TRUE(loaded_rate->GetFlag());
    auto* loaded_deadline = dynamic_cast<CZRFilterItemDeadline*>(first->GetItem(5));
    EXPECT_EQ(loaded_deadline->GetDate(), 45000.5);
    EXPECT_TRUE(loaded_deadline->GetFlag());

    EXPECT_EQ(second->GetName(), u"All resources");
    EXPECT_EQ(second->GetFilterType(), CZRFilter::kResourceFilter);
    EXPECT_EQ(second->GetPositive(), 1);
    EXPECT_EQ(second->GetItemCount(), 0u);

    // The loaded filter still filters.
    Row row;
    row.name = u"design \u00e9 review";
    EXPECT_FALSE(first->Matches(&row, nullptr));  // negative: the name condition holds
}

// Reads the archive directly instead of through LoadFilters, so a renamed key fails here even when
// saving and loading still agree with each other.
TEST_F(FilterStoreTest, StoredUnderTheNamesTheApplicationReads) {
    CZRFilterManager stored;
    CZRFilter* filter = stored.CreateFilter();
    filter->SetName(u"Late");
    filter->SetFilterType(CZRFilter::kProjectFilter);
    filter->SetMatchAny(0);
    filter->SetPositive(1);
    AddItem<CZRFilterItemDouble>(filter, 0, kValue, 1)->SetValue(8.0);
    SaveAndReload(stored);

    CZRPreferencesArch arch(false);
    ASSERT_TRUE(arch.OpenKey(u"Filters"));
    // Starts at a value that none of the checks below expects.
    int32_t value = -1;
    ASSERT_TRUE(arch.ReadIntValue(u"AmountOfFilters", &value));
    EXPECT_EQ(value, 1);
    // Keys open relative to the one opened before: without a CloseKey in between, this is Filter0
    // inside Filters, and Item0 below lies inside Filter0.
    ASSERT_TRUE(arch.OpenKey(u"Filter0"));
    std::u16string name;
    ASSERT_TRUE(arch.ReadStringValue(u"FilterName", &name));
    EXPECT_EQ(name, u"Late");
    // Requirement 0 and ActType 1 agree with the match-any 0 and positive 1 set above.
    ASSERT_TRUE(arch.ReadIntValue(u"Requirement", &value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(arch.ReadIntValue(u"ActType", &value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(arch.ReadIntValue(u"FilterType", &value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(arch.ReadIntValue(u"AmountOfItems", &value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(arch.OpenKey(u"Item0"));
    ASSERT_TRUE(arch.ReadIntValue(u"ColumnID", &value));
    // The number itself is stored, 3 for kValue, so renumbering Column would make filters already
    // saved refer to other columns.
    EXPECT_EQ(value, kValue);
    ASSERT_TRUE(arch.ReadIntValue(u"Condition", &value));
    EXPECT_EQ(value, 1);
    // Doubles are stored as text with six decimals.
    std::u16string text;
    ASSERT_TRUE(arch.ReadStringValue(u"DoubleValue", &text));
    EXPECT_EQ(text, u"8.000000");
}

// LoadFilters returns false here just as it does for damaged entries, so the result alone does not
// tell whether the manager received any filters.
TEST_F(FilterStoreTest, NothingStoredLoadsNothing) {
    CZRFilterManager loaded;
    CZRPreferencesArch arch(false);
    EXPECT_FALSE(LoadFilters(arch, loaded, MakeItem));
    EXPECT_EQ(loaded.GetFirstFilter(), nullptr);
}

TEST_F(FilterStoreTest, DamagedEntriesAreLeftOutWhole) {
    {
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenKey(u"Filters"));
        // Claims far more filters than are stored.
        arch.WriteIntValue(u"AmountOfFilters", 2000000000);
        // Filter0: complete.
        arch.OpenKey(u"Filter0");
        // Requirement, ActType and FilterType are not written for this filter, yet it is expected
        // to load, so their absence does not count as damage.
        arch.WriteStringValue(u"FilterName", u"Good");
        arch.WriteIntValue(u"AmountOfItems", 1);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", kCount);
        arch.WriteIntValue(u"Condition", 2);
        arch.WriteIntValue(u"IntValue", 4);
        // The first CloseKey leaves Item0 and the second Filter0, which returns to Filters.
        // Leaving one out would nest the next filter inside this one.
        arch.CloseKey();
        arch.CloseKey();
        // Filter1: a column the application does not know.
        arch.OpenKey(u"Filter1");
        arch.WriteStringValue(u"FilterName", u"Unknown column");
        arch.WriteIntValue(u"AmountOfItems", 2);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", kCount);
        arch.WriteIntValue(u"Condition", 2);
        arch.CloseKey();
        arch.OpenKey(u"Item1");
        // MakeItem returns null for 99. The whole filter goes, because an all-filter that lost one
        // of its conditions would let more rows through.
        arch.WriteIntValue(u"ColumnID", 99);
        arch.WriteIntValue(u"Condition", 2);
        arch.CloseKey();
        arch.CloseKey();
        // Filter2: one item fewer stored than counted.
        arch.OpenKey(u"Filter2");
        arch.WriteStringValue(u"FilterName", u"Missing item");
        // Item1 is counted but never written.
        arch.WriteIntValue(u"AmountOfItems", 2);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", kName);
        arch.WriteIntValue(u"Condition", 8);
        arch.CloseKey();
        arch.CloseKey();
        // Filter3: an item without its condition.
        arch.OpenKey(u"Filter3");
        arch.WriteStringValue(u"FilterName", u"No condition");
        arch.WriteIntValue(u"AmountOfItems", 1);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", kName);
        arch.CloseKey();
        arch.CloseKey();
        // Filter4: a value of the wrong type.
        arch.OpenKey(u"Filter4");
        arch.WriteStringValue(u"FilterName", u"Wrong value type");
        arch.WriteIntValue(u"AmountOfItems", 1);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", kCount);
        arch.WriteIntValue(u"Condition", 2);
        // Text that looks like a number is not accepted where an integer is expected.
        arch.WriteStringValue(u"IntValue", u"12");
        arch.CloseKey();
        arch.CloseKey();
        arch.CloseKey();
    }
    // Same flush and reload as in SaveAndReload, which cannot serve here because it saves a
    // manager rather than entries written by hand.
    Registry::CurrentUser().Flush();
    Registry::ReloadCurrentUser();

    CZRFilterManager loaded;
    {
        CZRPreferencesArch arch(false);
        // False reports the damage and does not mean that nothing was loaded: Filter0 is still in
        // the manager. The count of two thousand million also names a Filter5 that does not exist,
        // and the loader has to cope with that too.
        EXPECT_FALSE(LoadFilters(arch, loaded, MakeItem));
    }
    std::vector<std::u16string> names;
    for (CZRFilter* f = loaded.GetFirstFilter(); f != nullptr; f = loaded.GetNextFilter(f)) {
        names.push_back(f->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Good"}));
    EXPECT_EQ(dynamic_cast<CZRFilterItemInteger*>(loaded.FindFilter(0)->GetItem(0))->GetValue(), 4);
}

}  // namespace
