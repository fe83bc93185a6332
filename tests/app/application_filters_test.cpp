// The user's filters read at start-up: every condition kind of the stored layout, the defects
// that leave no filter at all, columns without a condition, numbers stored in the C locale, and
// conditions that select the same rows as the filter dialog's.

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application_data.h"
#include "app/document.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_store.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager.h"
#include "model/tasks/task_interface.h"
#include "platform/registry.h"
#include "platform/utf.h"
#include "tests/support/settings_fixture.h"
#include "views/task_data.h"
#include "views/task_data_manager.h"

namespace {

using hmp::platform::Registry;

// One stored condition: its column, its condition code and the values the layout gives it.
struct Item {
    // Column numbers count within one filter type: column 2 takes a number in a project filter but
    // an integer in a resource filter.
    int32_t column;
    int32_t condition;
    // StoreFilters runs this while the item's own key is open, so the values land beside its
    // ColumnID and Condition.
    std::function<void(CZRPreferencesArch&)> values;
};

// One stored filter in the order a test lists it. In the data below, type 0 goes with projects, 1
// with tasks and 2 with resources, and the requirement comes back through GetMatchAny as the r
// number of Describe.
struct Filter {
    std::u16string name;
    int32_t type;
    int32_t requirement;
    int32_t act_type;  // -1: not stored
    std::vector<Item> items;
};

// These helpers return a writer instead of writing at once, because the key to write below is
// opened only later, in StoreFilters. The lambdas capture by value, since the arguments are gone
// by then.
std::function<void(CZRPreferencesArch&)> Str(std::u16string text) {
    return [text](CZRPreferencesArch& a) { a.WriteStringValue(u"StrValue", text); };
}
std::function<void(CZRPreferencesArch&)> Dbl(double value) {
    return [value](CZRPreferencesArch& a) { a.WriteDoubleValue(u"DoubleValue", value); };
}
// A duration needs two values, the amount and its unit. DblInt(2.5, 3) is read back as "duration
// 2.5 u3".
std::function<void(CZRPreferencesArch&)> DblInt(double value, int32_t unit) {
    return [value, unit](CZRPreferencesArch& a) {
        a.WriteDoubleValue(u"DoubleValue", value);
        a.WriteIntValue(u"IntValue", unit);
    };
}
std::function<void(CZRPreferencesArch&)> Int(int32_t value) {
    return [value](CZRPreferencesArch& a) { a.WriteIntValue(u"IntValue", value); };
}
// The flag is stored as an integer under BoolValue, so a rate takes three values below one item
// key.
std::function<void(CZRPreferencesArch&)> Rate(double rate, int32_t unit, int32_t flag) {
    return [rate, unit, flag](CZRPreferencesArch& a) {
        a.WriteDoubleValue(u"DoubleValue", rate);
        a.WriteIntValue(u"IntValue", unit);
        a.WriteIntValue(u"BoolValue", flag);
    };
}
// Writes nothing but can still be called. An empty std::function in its place would throw when
// StoreFilters calls it.
std::function<void(CZRPreferencesArch&)> None() {
    return [](CZRPreferencesArch&) {};
}

// Stored names count from zero without padding, so Key(u"Filter", 0) gives "Filter0".
std::u16string Key(const char16_t* prefix, size_t index) {
    return prefix + hmp::platform::FromUtf8(std::to_string(index));
}

// Writes the filters in the stored layout; `omit` names one value left out of the first place
// it would be written below `omit_in` ("Filter1", "Item0", ...).
void StoreFilters(const std::vector<Filter>& filters, const std::u16string& omit = u"",
                  const std::u16string& omit_in = u"") {
    CZRPreferencesArch arch(true);
    // A failed ASSERT in this helper ends only the helper. The test that called it is marked as
    // failed but runs on.
    ASSERT_TRUE(arch.OpenKey(u"Filters"));
    // The amount is the full list size even when a filter is left out below. With "Filter1"
    // omitted the store still promises three filters, and that mismatch is the defect under test.
    arch.WriteIntValue(u"AmountOfFilters", static_cast<int32_t>(filters.size()));
    for (size_t f = 0; f < filters.size(); ++f) {
        const Filter& filter = filters[f];
        const std::u16string filter_key = Key(u"Filter", f);
        // Leaving out a whole filter depends on omit alone, so such a case passes an empty
        // omit_in.
        if (omit == filter_key) {
            continue;
        }
        ASSERT_TRUE(arch.OpenKey(filter_key));
        const bool here = omit_in == filter_key;
        // Writes one integer of the filter unless it is the value to leave out. FilterName is a
        // string and has the same check written out above the calls.
        const auto put = [&](const char16_t* name, int32_t value) {
            if (!(here && omit == name)) {
                arch.WriteIntValue(name, value);
            }
        };
        if (!(here && omit == u"FilterName")) {
            arch.WriteStringValue(u"FilterName", filter.name);
        }
        put(u"Requirement", filter.requirement);
        // A negative act_type writes no ActType at all, which is how a test gets the default of a
        // missing value.
        if (filter.act_type >= 0) {
            put(u"ActType", filter.act_type);
        }
        put(u"FilterType", filter.type);
        put(u"AmountOfItems", static_cast<int32_t>(filter.items.size()));
        for (size_t i = 0; i < filter.items.size(); ++i) {
            const std::u16string item_key = Key(u"Item", i);
            // The item's key is skipped, but AmountOfItems has already counted it, so the reader
            // is told of an item that it cannot open.
            if (here && omit == item_key) {
                continue;
            }
            ASSERT_TRUE(arch.OpenKey(item_key));
            // An item is named by its path, such as "Filter1/Item0", because each filter numbers
            // its items from Item0 and the bare name would fit several.
            const bool in_item = omit_in == filter_key + u"/" + item_key;
            if (!(in_item && omit == u"ColumnID")) {
                arch.WriteIntValue(u"ColumnID", filter.items[i].column);
            }
            if (!(in_item && omit == u"Condition")) {
                arch.WriteIntValue(u"Condition", filter.items[i].condition);
            }
            // "values" is no stored name. It stands for everything the item's writer would store,
            // so omitting it for Filter1/Item3 drops both the amount and the unit of the duration.
            if (!(in_item && omit == u"values")) {
                filter.items[i].values(arch);
            }
            arch.CloseKey();
        }
        arch.CloseKey();
    }
}

// Every filter as one line: name, type, requirement, action, then each condition.
std::string Describe(const CZRFilterManager& manager) {
    std::string out;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        out += std::to_string(f->GetID()) + " " + hmp::platform::ToUtf8(f->GetName()) + " t" +
               std::to_string(f->GetFilterType()) + " r" + std::to_string(f->GetMatchAny()) + " a" +
               std::to_string(f->GetPositive()) + ":";
        for (size_t i = 0; i < f->GetItemCount(); ++i) {
            CZRFilterItem* item = f->GetItem(i);
            char text[160];
            std::string value;
            // The item's class decides the word printed before the value. An item built as the
            // wrong class therefore fails the comparison even if its number is right, and a class
            // not listed here prints no value.
            if (auto* s = dynamic_cast<CZRFilterItemString*>(item)) {
                value = "text " + hmp::platform::ToUtf8(s->GetValue());
            } else if (auto* n = dynamic_cast<CZRFilterItemDouble*>(item)) {
                // %g keeps six significant digits, so 45000.25 prints as 45000.2 and 45010.75 as
                // 45010.8. Differences smaller than that do not show in the text.
                std::snprintf(text, sizeof text, "number %g p%d", n->GetValue(),
                              n->GetDecimalPlaces());
                value = text;
            } else if (auto* d = dynamic_cast<CZRFilterItemDuration*>(item)) {
                std::snprintf(text, sizeof text, "duration %g u%d", d->GetAmount(), d->GetUnit());
                value = text;
            } else if (auto* l = dynamic_cast<CZRFilterItemDeadline*>(item)) {
                std::snprintf(text, sizeof text, "deadline %g f%d p%d", l->GetDate(),
                              l->GetFlag() ? 1 : 0, l->GetDecimalPlaces());
                value = text;
            } else if (auto* k = dynamic_cast<CZRFilterItemInteger*>(item)) {
                value = "integer " + std::to_string(k->GetValue());
            } else if (auto* c = dynamic_cast<CZRFilterItemCost*>(item)) {
                std::snprintf(text, sizeof text, "rate %g u%d f%d", c->GetAmount(), c->GetUnit(),
                              c->GetFlag() ? 1 : 0);
                value = text;
            }
            out += " [" + std::to_string(item->GetColumnID()) + " c" +
                   std::to_string(item->GetCondition()) + " " + value + "]";
        }
        out += "\n";
    }
    return out;
}

// One filter of each row kind with every column the layout knows.
std::vector<Filter> EveryColumn() {
    return {
        {u"Projects",
         0,
         0,
         1,
         {{1, 6, Str(u"Hall")}, {2, 1, Dbl(45000.5)}, {3, 8, Str(u"Kestro")}, {4, 7, Str(u"da")}}},
        {u"Tasks",
         1,
         1,
         0,
         {{1, 8, Str(u"Design")},
          {2, 1, Dbl(45000.25)},
          {3, 0, Dbl(45010.75)},
          {4, 5, DblInt(2.5, 3)},
          {5, 4, Dbl(50)},
          {6, 0, Dbl(45020)},
          {7, 1, Dbl(1250.5)},
          {8, 3, Dbl(99.99)}}},
        {u"Resources",
         2,
         0,
         1,
         {{1, 2, Str(u"Ada")},
          {2, 2, Int(1)},
          {3, 5, Rate(80.25, 1, 1)},
          {4, 8, Str(u"Crew")},
          {5, 7, Str(u"@example.org")},
          {6, 8, Str(u"night")}}},
    };
}

// The p numbers and the f1 of the deadline are not among the values StoreFilters writes. They must
// come from the reading side, which picks them by column: one place for the dates, none for task
// column 5, two for columns 7 and 8.
const char kEveryColumn[] =
    "0 Projects t0 r0 a1: [1 c6 text Hall] [2 c1 number 45000.5 p1] [3 c8 text Kestro] [4 c7 "
    "text da]\n"
    "1 Tasks t1 r1 a0: [1 c8 text Design] [2 c1 number 45000.2 p1] [3 c0 number 45010.8 p1] [4 "
    "c5 duration 2.5 u3] [5 c4 number 50 p0] [6 c0 deadline 45020 f1 p1] [7 c1 number 1250.5 "
    "p2] [8 c3 number 99.99 p2]\n"
    "2 Resources t2 r0 a1: [1 c2 text Ada] [2 c2 integer 1] [3 c5 rate 80.25 u1 f1] [4 c8 text "
    "Crew] [5 c7 text @example.org] [6 c8 text night]\n";

class ApplicationFiltersTest : public hmp::test::SettingsTest {
protected:
    // Flush comes first so that the settings just written are there to be read again when the
    // current user's registry is reloaded.
    void Reload() {
        Registry::CurrentUser().Flush();
        Registry::ReloadCurrentUser();
    }
};

TEST_F(ApplicationFiltersTest, EveryKindOfConditionIsReadAndSavedBackTheSame) {
    StoreFilters(EveryColumn());
    Reload();
    // Declared outside the block because it must outlive the first data object and be compared
    // with the second.
    std::string first;
    {
        CQPApplicationData data;
        first = Describe(data.GetFilterManager());
        EXPECT_EQ(first, kEveryColumn);
        // What the filter dialog's Save writes is read back the same at the next start.
        Registry::CurrentUser().DeleteKey(hmp::platform::kRegCurrentUser,
                                          u"Software\\Kestrovane\\Halvermoore Project 3\\Filters");
        // The Filters key was deleted just before, so whatever the second start finds was written
        // by SaveFilters and cannot be left over from StoreFilters.
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(SaveFilters(arch, data.GetFilterManager()));
    }
    Reload();
    CQPApplicationData next;
    // Compared with the first description, not the constant, so this line checks the round trip
    // alone.
    EXPECT_EQ(Describe(next.GetFilterManager()), first);
}

// One defect in one of three filters must discard the two good ones as well. The cases cover
// values of a filter, a whole filter, a whole item and the parts of an item.
TEST_F(ApplicationFiltersTest, AnyDefectLeavesNoFilterAtAll) {
    struct Case {
        std::u16string omit;
        std::u16string in;
    };
    const Case cases[] = {
        {u"FilterType", u"Filter1"},
        {u"FilterName", u"Filter1"},
        {u"Requirement", u"Filter2"},
        {u"AmountOfItems", u"Filter0"},
        {u"Filter1", u""},
        {u"Item3", u"Filter1"},
        {u"ColumnID", u"Filter1/Item0"},
        {u"Condition", u"Filter2/Item5"},
        {u"values", u"Filter1/Item3"},
        {u"values", u"Filter0/Item0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hmp::platform::ToUtf8(c.omit + u" in " + c.in));
        // Every case starts from an empty key. Otherwise the value a case leaves out would still
        // be there from the case before, and no defect would be stored.
        Registry::CurrentUser().DeleteKey(hmp::platform::kRegCurrentUser,
                                          u"Software\\Kestrovane\\Halvermoore Project 3\\Filters");
        StoreFilters(EveryColumn(), c.omit, c.in);
        CQPApplicationData data;
        EXPECT_EQ(Describe(data.GetFilterManager()), "");
        // The ids start again at 0 for the filters made afterwards.
        EXPECT_EQ(data.GetFilterManager().CreateFilter()->GetID(), 0);
    }
}

// Unlike a missing value, an unknown column is no defect: only its condition is dropped. Column 9
// of a task filter, column 5 of a project filter and any column of type 7 have none. The project
// item with column 5 also stores no values, and that does not count as a defect either.
TEST_F(ApplicationFiltersTest, ColumnsWithoutAConditionAreLeftOutAndTheFilterStays) {
    StoreFilters({
        {u"Late tasks", 1, 0, -1, {{9, 2, Int(1)}, {1, 8, Str(u"Build")}}},
        {u"Odd project", 0, 1, 1, {{5, 2, None()}, {4, 6, Str(u"Ad")}}},
        {u"Unknown kind", 7, 0, 1, {{1, 2, Str(u"x")}}},
        {u"No items", 2, 0, 1, {}},
    });
    CQPApplicationData data;
    EXPECT_EQ(Describe(data.GetFilterManager()),
              "0 Late tasks t1 r0 a1: [1 c8 text Build]\n"  // a missing ActType is 1
              "1 Odd project t0 r1 a1: [4 c6 text Ad]\n"
              "2 Unknown kind t7 r0 a1:\n"
              "3 No items t2 r0 a1:\n");
}

TEST_F(ApplicationFiltersTest, NumbersAreReadInTheCLocaleUnderACommaLocale) {
    // Copied into a string because the text behind the returned pointer may change with the next
    // setlocale call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Systems spell the same locale differently, so both German names are tried before the French
    // one. Any of them will do, as long as it has a decimal comma.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_ALL, "de_DE.utf8") == nullptr) {
        std::setlocale(LC_ALL, "fr_FR.UTF-8");
    }
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',') << "no locale with a decimal comma";
    {
        // Stored by hand and not through StoreFilters, because the first item needs its number as
        // literal text.
        CZRPreferencesArch arch(true);
        arch.OpenKey(u"Filters");
        arch.WriteIntValue(u"AmountOfFilters", 1);
        arch.OpenKey(u"Filter0");
        arch.WriteStringValue(u"FilterName", u"Half done");
        arch.WriteIntValue(u"Requirement", 0);
        arch.WriteIntValue(u"FilterType", 1);
        arch.WriteIntValue(u"AmountOfItems", 2);
        arch.OpenKey(u"Item0");
        arch.WriteIntValue(u"ColumnID", 5);
        arch.WriteIntValue(u"Condition", 5);
        // The point is what matters here. A parser that follows the comma locale would stop at it
        // and read 12 instead of 12.75.
        arch.WriteStringValue(u"DoubleValue", u"12.75");
        arch.CloseKey();
        arch.OpenKey(u"Item1");
        arch.WriteIntValue(u"ColumnID", 7);
        arch.WriteIntValue(u"Condition", 0);
        arch.WriteDoubleValue(u"DoubleValue", 1234.5);  // written as the C locale has it
        arch.CloseKey();
    }
    {
        // A second archive reads the raw text back. It separates a fault in writing from one in
        // reading, which two matching locale mistakes would otherwise hide.
        CZRPreferencesArch arch(false);
        arch.OpenKey(u"Filters");
        arch.OpenKey(u"Filter0");
        arch.OpenKey(u"Item1");
        std::u16string text;
        arch.ReadStringValue(u"DoubleValue", &text);
        EXPECT_EQ(text, u"1234.500000");
    }
    // Created while the comma locale is still in force, since this is the reading under test. The
    // old locale returns before the checks, so a failing one does not leave the comma behind for
    // later tests.
    CQPApplicationData data;
    std::setlocale(LC_ALL, old.c_str());
    CZRFilter* filter = data.GetFilterManager().GetFirstFilter();
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->GetItemCount(), 2u);
    // Exact comparison works because 12.75 and 1234.5 have exact binary forms.
    EXPECT_EQ(dynamic_cast<CZRFilterItemDouble*>(filter->GetItem(0))->GetValue(), 12.75);
    EXPECT_EQ(dynamic_cast<CZRFilterItemDouble*>(filter->GetItem(1))->GetValue(), 1234.5);
}

// A stored filter selects what the filter dialog's own conditions select: task starts as whole
// days, deadlines and money at their precisions.
TEST_F(ApplicationFiltersTest, StoredConditionsSelectTheRowsTheDialogsWould) {
    constexpr double k15March = 45000.0;  // any midnight
    // Codes 0, 1 and 2 act here as before, after and on. The filters are matched in this order, so
    // the expected list at the end follows it.
    StoreFilters({
        {u"Start after", 1, 0, 1, {{2, 1, Dbl(k15March)}}},
        {u"Start on", 1, 0, 1, {{2, 2, Dbl(k15March)}}},
        {u"Cost above", 1, 0, 1, {{7, 1, Dbl(0.001)}}},
        {u"Deadline before", 1, 0, 1, {{6, 0, Dbl(k15March + 3)}}},
    });
    CQPApplicationData data;
    SetApplicationData(&data);
    CQPDocument document;
    ASSERT_TRUE(document.InitDocument());
    auto* projects = dynamic_cast<CQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    IQPTask* task = nullptr;
    document.GetKernel()->BeginTransaction();
    IQPProject* project = projects->AddProject();
    project->SetStartDate(k15March);
    task = project->GetRootTask()->AddChildTask(-1);
    // The whole part of a date is the day and the fraction the time, so 14:00 adds about 0.583.
    // The 14.0 matters: 14 / 24 in integers would be 0 and leave the task at midnight.
    task->SetStartDate(k15March + 14.0 / 24);  // 14:00
    task->SetHasDeadline(true);
    // This is 0.05 of a day short of the bound of "Deadline before", which lies at three days.
    task->SetDeadline(k15March + 2.95);
    document.GetKernel()->EndTransaction();
    // Guards the test itself. Had the start been moved to midnight, "Start after" and "Start on"
    // would give the expected results without showing that the time of day is ignored.
    ASSERT_NEAR(task->GetDesignStartDate(), k15March + 14.0 / 24, 1e-9);
    ASSERT_TRUE(task->HasDeadline());

    // The document's own row data of the task.
    CQPTaskData* row = document.GetTaskDataManager()->FindTaskData(task);
    ASSERT_NE(row, nullptr);
    // "Start on" is the telling case: 45000.583 differs from the stored 45000 as a number, yet it
    // must match because both fall on the same day.
    std::vector<bool> matches;
    CZRFilterManager& filters = data.GetFilterManager();
    for (CZRFilter* f = filters.GetFirstFilter(); f != nullptr; f = filters.GetNextFilter(f)) {
        matches.push_back(f->Matches(row, nullptr));
    }
    // 14:00 is not after the day's start; cost 0 is not above 0.001 at two places; the
    // deadline is before the third day.
    EXPECT_EQ(matches, (std::vector<bool>{false, true, false, true}));
    // Cleared while data still exists, so later tests do not find a pointer to this test's local
    // object.
    SetApplicationData(nullptr);
}

}  // namespace
