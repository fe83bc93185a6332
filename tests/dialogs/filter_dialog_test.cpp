// The filter dialog's data side: the column catalogue and value texts, the working copy of the
// condition grid (filters added, copied, renamed, deleted; rows edited in place), and Save into
// the real filter manager and the settings store, read back as at the next start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/filter_dlg_controller.h"
#include "dialogs/filter_grid_controller.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/date_time.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_manager.h"
#include "framework/services/filter_store.h"
#include "platform/registry.h"
#include "task_info_fixture.h"
#include "tests/support/settings_fixture.h"
#include "ui/controls/headless_edit_windows.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/filter_items.h"
#include "views/task_data.h"

namespace {

using hmp::platform::Registry;
namespace filter = hmp::dialogs::filter;

// An OLE date counts days, so the whole number is midnight and the fraction is the time of day:
// 46461.5 would be noon on the same day.
constexpr double k15March = 46461.0;  // Monday 15 March 2027, 0:00

// Keeps just the last digit of the whole day, so 3.14159 gives "day 3" and 46461.0 gives "day 1".
// Dates ten days apart share a text, which is enough to tell that a cell went through the
// formatter.
std::u16string FakeDate(double date) {
    return u"day " + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(date) % 10));
}

// Counts the filter manager's notices as (code, id) pairs.
class NoticeLog : public CZRListener {
public:
    // Messages of another type fail the cast and leave no trace, so the tests can compare the
    // whole list.
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* notice = dynamic_cast<CZRFilterNotificationMessage*>(message)) {
            notices.emplace_back(notice->GetCode(), notice->GetParam1());
        }
        return false;
    }
    // Kept in order of arrival; the tests compare order and number as well as content.
    std::vector<std::pair<int32_t, int32_t>> notices;
};

// The grid controller over a dialog data object, with a fixed date text.
class FilterGridTest : public ::testing::Test {
protected:
    FilterGridTest() {
        // A null parent means the grid has no window here. Cells and rows still work, but an
        // editor has to be opened by hand, as EditorsLimitPercentAndCost does.
        grid.CreateGrid(nullptr);
        grid.SetDateFormatter(FakeDate);
        data.format_manager = &formats;
    }
    // Data row i of the grid (the header row comes first).
    std::u16string Cell(int32_t row, int32_t column) const {
        // Column 0 holds the caption of the filtered column, 1 the operation text and 2 the value
        // text.
        return grid.GetGrid()->GetRow(row + 1)->GetCell(column)->GetText();
    }
    // Requirement and act_type stay at the record's own defaults; a test that needs other values
    // sets them after the record is in the map.
    static SQPFilterRecord Record(int32_t id, int32_t type, std::u16string name,
                                  std::vector<QPFilterCondition> conditions = {}) {
        SQPFilterRecord record;
        record.id = id;
        record.filter_type = type;
        record.name = std::move(name);
        record.conditions = std::move(conditions);
        return record;
    }
    // Sets only what selects the column, the operation and the value field in use. The value
    // itself keeps its default until a test fills it in.
    static QPFilterCondition Condition(int32_t column, int32_t code, int32_t kind) {
        QPFilterCondition c;
        c.column_id = column;
        c.condition = code;
        c.value_kind = kind;
        return c;
    }

    // Declared before data, which holds a pointer to it, so it is destroyed after data.
    CQLFormatManager formats;
    CQPFilterDlgData data;
    CQPFilterGridController grid;
};

TEST(FilterCatalogueTest, ColumnsFamiliesKindsAndOperationTexts) {
    struct Case {
        int32_t type;
        int32_t column;
        const char16_t* caption;
        int32_t family;
        int32_t kind;
    };
    // The last three rows ask for pairs the catalogue lacks: two unknown columns and an unknown
    // type. They answer with an empty caption, family -1 and kind 0. Kind 0 alone does not mean
    // "unknown", since task column 9 has it too; the family tells the two apart.
    const Case cases[] = {
        {0, 1, u"Project Name", 2, 2},
        {0, 2, u"Start Date", 1, 3},
        {0, 4, u"Author", 2, 2},
        {1, 1, u"Name", 2, 2},
        {1, 4, u"Duration", 1, 4},
        {1, 5, u"Complete", 1, 9},
        {1, 6, u"Deadline", 1, 3},
        {1, 8, u"Base Cost", 1, 8},
        {1, 9, u"Have deadline?", 0, 0},
        {2, 2, u"Type", 0, 6},
        {2, 3, u"Cost", 1, 7},
        {2, 5, u"E-Mail", 2, 2},
        {0, 5, u"", -1, 0},
        {1, 10, u"", -1, 0},
        {3, 1, u"", -1, 0},
    };
    const CQPFilterDlgData data;
    ASSERT_EQ(data.catalogue.size(), 3u);
    EXPECT_EQ(data.catalogue[1].caption, u"Tasks Filters");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.column);
        EXPECT_EQ(CQPFilterDlgData::ColumnCaption(data.catalogue, c.type, c.column), c.caption);
        EXPECT_EQ(CQPFilterDlgData::ColumnFamily(data.catalogue, c.type, c.column), c.family);
        EXPECT_EQ(CQPFilterDlgData::GetValueKind(c.type, c.column), c.kind);
    }
    // The position in this list is the operation code stored in a condition, so reordering the
    // texts would change the meaning of saved filters. Code 9 is past the last operation and gives
    // an empty text.
    const std::vector<std::u16string> texts = {u"<",  u">",      u"=",    u"<>",       u"<=",
                                               u">=", u"Begins", u"Ends", u"Contains", u""};
    for (int32_t code = 0; code < 10; ++code) {
        EXPECT_EQ(filter::OperationText(code), texts[static_cast<size_t>(code)]);
    }
    // The families list codes, not texts: 2 and 3 are "=" and "<>", while 6, 7 and 8 are "Begins",
    // "Ends" and "Contains". The first code is also the one a column of that family starts with.
    EXPECT_EQ(filter::FamilyOperations(0), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(filter::FamilyOperations(2), (std::vector<int32_t>{6, 7, 8}));
}

TEST_F(FilterGridTest, ValueTextsFollowTheKind) {
    struct Case {
        int32_t kind;
        std::u16string expected;
    };
    // One condition carries a different value in each field, so reading the wrong field for a kind
    // shows up as a wrong text.
    QPFilterCondition c;
    c.int_value = 7;
    c.double_value = 3.14159;
    c.text_value = u"Design";
    c.duration_amount = 2.5;
    c.duration_unit = 3;
    c.rate_amount = 12.5;
    c.rate_unit = 1;
    // Kinds 1, 3, 8 and 9 share double_value and differ only in formatting; kinds 0, 5 and 6 share
    // int_value. Kind 1 has two decimals and a leading blank, and kind 10, which is not known,
    // gives an empty text.
    const Case cases[] = {
        {0, u"7"},
        {1, u" 3.14"},
        {2, u"Design"},
        {3, FakeDate(3.14159)},
        {4, formats.FormatDuration(2.5, 3)},
        {5, u"Yes"},
        {6, u"Worker"},
        {7, formats.FormatRate(12.5, 1)},
        {8, formats.FormatCost(3.14159)},
        {9, formats.FormatPercent(3.14159)},
        {10, u""},
    };
    for (const Case& one : cases) {
        c.value_kind = one.kind;
        const CQPFilterGridData row(c, 1, &formats, &data.catalogue, &grid, nullptr);
        EXPECT_EQ(row.GetValueText(), one.expected) << "kind " << one.kind;
    }
    // Kinds 5 and 6 treat the integer as a flag: the 7 above gave "Yes" and "Worker", and 0 gives
    // the other text of each pair.
    c.int_value = 0;
    c.value_kind = 6;
    EXPECT_EQ(CQPFilterGridData(c, 2, &formats, &data.catalogue, &grid, nullptr).GetValueText(),
              u"Material");
    c.value_kind = 5;
    EXPECT_EQ(CQPFilterGridData(c, 2, &formats, &data.catalogue, &grid, nullptr).GetValueText(),
              u"No");
}

TEST_F(FilterGridTest, AFreshRowAndAColumnChangeResetTheCondition) {
    grid.LoadData(&data);
    grid.AddFilter(filter::kTaskType);
    grid.AddCondition();
    ASSERT_EQ(grid.GetRows().size(), 1u);
    EXPECT_EQ(Cell(0, 0), u"Name");
    EXPECT_EQ(Cell(0, 1), u"Begins");
    EXPECT_EQ(Cell(0, 2), u"");

    CQPFilterGridData& row = *grid.GetRows()[0];
    // A text is put in first so that the column change has something to clear.
    row.SetText(u"x");
    row.SetColumn(2);
    CZRDateTime today;
    today.SetToToday();
    // A date column belongs to the ordered family, so the operation falls back to code 0, "<", and
    // the value becomes today's date instead of staying empty.
    EXPECT_EQ(row.GetCondition().condition, 0);
    EXPECT_EQ(row.GetCondition().value_kind, filter::kKindDate);
    EXPECT_DOUBLE_EQ(row.GetDoubleValue(), today.ToOleDate());
    EXPECT_EQ(row.GetTextValue(), u"");
    EXPECT_EQ(Cell(0, 0), u"Start");
    EXPECT_EQ(Cell(0, 1), u"<");
    EXPECT_EQ(Cell(0, 2), FakeDate(today.ToOleDate()));
    // The cells now carry the editors of a date column.
    CZRGridControlRow* grid_row = row.GetRow();
    EXPECT_NE(grid_row->GetCell(2)->GetEditData(), nullptr);
    // Kept for comparison: an ordered column and a text column offer different operations, so
    // going back to column 1 must give the operation cell another editor.
    CZRCustomInplaceEdit* ordered = grid_row->GetCell(1)->GetEditData();
    row.SetColumn(1);
    EXPECT_EQ(Cell(0, 1), u"Begins");
    EXPECT_EQ(Cell(0, 2), u"");
    EXPECT_NE(grid_row->GetCell(1)->GetEditData(), ordered);

    grid.AddFilter(filter::kResourceType);
    grid.AddCondition();
    // AddFilter made the resource filter current, so row 0 is now its row and has to be fetched
    // again. Column 2 is of kind 6, whose integer starts at 0, hence "Material", and its family
    // starts with "=".
    grid.GetRows()[0]->SetColumn(2);
    EXPECT_EQ(Cell(0, 0), u"Type");
    EXPECT_EQ(Cell(0, 1), u"=");
    EXPECT_EQ(Cell(0, 2), u"Material");

    grid.AddFilter(filter::kProjectType);
    grid.AddCondition();
    EXPECT_EQ(Cell(0, 0), u"Project Name");
    EXPECT_EQ(Cell(0, 1), u"Begins");
}

TEST_F(FilterGridTest, NewFiltersAreNumberedAcrossTypesAndLoads) {
    grid.LoadData(&data);
    // A key is the type and a position within that type, while the number in the name runs across
    // types. So the second filter is called "New Filter 2" but has position 0 among the resource
    // filters.
    const SQPFilterKey first = grid.AddFilter(filter::kTaskType);
    const SQPFilterKey second = grid.AddFilter(filter::kResourceType);
    EXPECT_EQ(grid.GetFilterName(first), u"New Filter 1");
    EXPECT_EQ(grid.GetFilterName(second), u"New Filter 2");
    EXPECT_EQ(first, (SQPFilterKey{1, 0}));
    EXPECT_EQ(second, (SQPFilterKey{2, 0}));
    EXPECT_EQ(grid.GetCurrentKey(), second);
    const SQPFilterEntry* entry = grid.FindEntry(second);
    // An id of -1 marks a filter that the manager does not know yet; Save gives it a real one.
    EXPECT_EQ(entry->id, -1);
    EXPECT_EQ(entry->requirement, 0);
    EXPECT_EQ(entry->act_type, 1);
    // Nothing was stored into data, so loading it again empties the working copy. The name counter
    // belongs to the grid controller and goes on, which makes the next filter number 3.
    grid.LoadData(&data);
    EXPECT_TRUE(grid.GetWorkingCopy().empty());
    EXPECT_EQ(grid.GetFilterName(grid.AddFilter(filter::kProjectType)), u"New Filter 3");
}

TEST_F(FilterGridTest, LoadKeysEachTypeFromZeroAndCopyKeepsTheFilter) {
    QPFilterCondition late = Condition(3, 1, 3);
    late.double_value = k15March;
    data.filters[4] = Record(4, 1, u"Late", {late, Condition(1, 8, 2)});
    // Both values differ from those of a new filter, which are 0 and 1, so the checks on the copy
    // fail if it is built from defaults.
    data.filters[4].requirement = 1;
    data.filters[4].act_type = 0;
    data.filters[6] = Record(6, 2, u"Crew");
    data.filters[9] = Record(9, 1, u"Mine");
    grid.LoadData(&data);
    SQPFilterKey key;
    // The walk stays within one type and closes the gaps of the map: records 4 and 9 become task
    // positions 0 and 1, and record 6 is not visited because it is a resource filter.
    ASSERT_TRUE(grid.GetFirstFilter(1, &key));
    EXPECT_EQ(grid.GetFilterName(key), u"Late");
    ASSERT_TRUE(grid.GetNextFilter(&key));
    EXPECT_EQ(grid.GetFilterName(key), u"Mine");
    EXPECT_FALSE(grid.GetNextFilter(&key));
    EXPECT_FALSE(grid.GetFirstFilter(0, &key));

    grid.SelectFilter(1, 0);
    ASSERT_EQ(grid.GetRows().size(), 2u);
    EXPECT_EQ(Cell(0, 0), u"Finish");
    EXPECT_EQ(Cell(0, 1), u">");
    const SQPFilterKey copy = grid.CopyFilter({1, 0});
    // Positions 0 and 1 are taken by "Late" and "Mine", so the copy gets 2. Its id is -1, not 4,
    // so that saving it adds a filter instead of overwriting the one it came from.
    EXPECT_EQ(copy, (SQPFilterKey{1, 2}));
    const SQPFilterEntry* entry = grid.FindEntry(copy);
    EXPECT_EQ(entry->name, u"Copy of \"Late\"");
    EXPECT_EQ(entry->id, -1);
    EXPECT_EQ(entry->requirement, 1);
    EXPECT_EQ(entry->act_type, 0);
    ASSERT_EQ(entry->conditions.size(), 2u);
    EXPECT_DOUBLE_EQ(entry->conditions[0].double_value, k15March);
    EXPECT_EQ(grid.GetRows().size(), 2u);
}

TEST_F(FilterGridTest, DeletingRowsAndFiltersReachesTheWorkingCopy) {
    data.filters[0] = Record(0, 1, u"Saved", {Condition(1, 6, 2), Condition(1, 7, 2)});
    data.filters[1] = Record(1, 1, u"Other");
    grid.LoadData(&data);
    grid.SelectFilter(1, 0);
    CZRGridControl* control = grid.GetGrid();
    // In row mode SelectRow takes the whole row, which is what HasSelectedConditions looks for.
    control->SetRowMode(true);
    for (int32_t left = 2; left > 0; --left) {
        EXPECT_FALSE(grid.HasSelectedConditions());
        // Row 0 is the header, so this is the first condition each time; the next one moves up
        // after the deletion. The check at the top of the loop also shows that no selection is
        // left behind.
        control->SelectRow(1);
        ASSERT_TRUE(grid.HasSelectedConditions());
        grid.DeleteSelectedConditions();
        EXPECT_EQ(grid.GetRows().size(), static_cast<size_t>(left - 1));
    }
    EXPECT_FALSE(grid.HasConditions());
    // Selecting another filter moves the grid's rows into the entry that was current, so the
    // deletions reach the working copy here.
    grid.SelectFilter(1, 1);
    EXPECT_TRUE(grid.FindEntry({1, 0})->conditions.empty());

    // A saved filter waits under type 255; one made in this run leaves nothing.
    grid.SelectFilter(1, 0);
    grid.DeleteCurrentFilter();
    EXPECT_EQ(grid.GetCurrentKey().type, -1);
    const SQPFilterEntry* parked = grid.FindEntry({filter::kDeletedType, 0});
    ASSERT_NE(parked, nullptr);
    EXPECT_TRUE(parked->deleted);
    // The parked entry keeps its id, which tells Save which filter to remove from the manager.
    EXPECT_EQ(parked->id, 0);
    grid.AddFilter(0);
    grid.DeleteCurrentFilter();
    // The two that remain are "Other" and the parked "Saved". The filter just added had no id, so
    // there is nothing to remove later.
    EXPECT_EQ(grid.GetWorkingCopy().size(), 2u);

    grid.StoreData(&data);
    ASSERT_EQ(data.filters.size(), 2u);
    // The records are numbered afresh from 0 in storing: "Other" of type 1 comes first, and the
    // deleted one, parked under type 255, comes last.
    EXPECT_EQ(data.filters[0].name, u"Other");
    EXPECT_TRUE(data.filters[1].deleted);
}

TEST_F(FilterGridTest, StoreDataKeepsRowsDropsNegativeColumnsAndSkipsAStoredGrid) {
    // The condition with column -1 still gets a row in the grid, which is why the percent row
    // below has index 1. It is dropped only when the rows are stored.
    data.filters[3] = Record(3, 1, u"Late", {Condition(-1, 0, 0), Condition(5, 1, 9)});
    grid.LoadData(&data);
    grid.SelectFilter(1, 0);
    grid.GetRows()[1]->SetPercent(40);
    grid.AddCondition();
    grid.StoreData(&data);
    ASSERT_EQ(data.filters.size(), 1u);
    // The record moves from map key 3 to 0, but its id stays 3, so the link to the manager's
    // filter does not depend on the key.
    const SQPFilterRecord& record = data.filters.at(0);
    EXPECT_EQ(record.id, 3);
    ASSERT_EQ(record.conditions.size(), 2u);
    EXPECT_EQ(record.conditions[0].column_id, 5);
    EXPECT_DOUBLE_EQ(record.conditions[0].double_value, 40);
    EXPECT_EQ(record.conditions[1].column_id, 1);

    // After a group was selected the rows are already stored: StoreData must not write the
    // emptied grid into the filter again.
    grid.Deselect();
    grid.StoreData(&data);
    EXPECT_EQ(data.filters.at(0).conditions.size(), 2u);
    grid.ForgetWorkingCopy();
    EXPECT_TRUE(grid.GetWorkingCopy().empty());
}

TEST_F(FilterGridTest, EditorsLimitPercentAndCost) {
    struct Case {
        int32_t column;
        char16_t first;
        std::u16string typed;
        double stored;
    };
    // The first character opens the editor and the rest is typed into it. 150 percent is held at
    // 100, 42 passes unchanged, and a 9 followed by ten zeros is stored as 9000000000, one zero
    // shorter.
    const Case cases[] = {
        {5, u'1', u"50", 100.0},
        {5, u'4', u"2", 42.0},
        {7, u'9', u"0000000000", 9000000000.0},
        {8, u'1', u"2.5", 12.5},
    };
    grid.LoadData(&data);
    grid.AddFilter(filter::kTaskType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        grid.ClearConditions();
        grid.AddCondition();
        CQPFilterGridData& row = *grid.GetRows()[0];
        // The column comes first: it decides which editor the value cell holds, so an editor
        // fetched before this call would belong to the text column.
        row.SetColumn(c.column);
        // Without a window the grid has no client area, so the edit is opened on the editor.
        CZRCustomInplaceEdit* editor = row.GetRow()->GetCell(2)->GetEditData();
        auto* spin = dynamic_cast<CQLSpinEditBase*>(editor);
        ASSERT_NE(spin, nullptr);
        CZRGridControl* control = grid.GetGrid();
        control->AttachEditor(editor);
        // Gives the editor the row as its data and an explicit rectangle, since there is no cell
        // area to take one from.
        control->BeginEditWithChar(editor, &row, ZRIntRect{0, 0, 165, 18},
                                   static_cast<uint32_t>(c.first));
        auto* window = dynamic_cast<CQLHeadlessEdit*>(spin->GetWindow());
        ASSERT_NE(window, nullptr);
        window->Type(c.typed);
        // Code 13 is Enter. It ends the edit and writes the value into the row, so the row is read
        // only after it.
        EXPECT_TRUE(window->PressKey(0, 13));
        EXPECT_DOUBLE_EQ(row.GetDoubleValue(), c.stored);
        EXPECT_EQ(row.GetCondition().value_kind, c.column == 5 ? 9 : 8);
    }
}

// --- Save
// -----------------------------------------------------------------------------------------

class FilterSaveTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        hmp::test::SettingsTest::SetUp();
        controller.SetFormatManager(&formats);
        grid.CreateGrid(nullptr);
        manager.AddListener(&log);
    }
    void TearDown() override {
        // The log is declared after the manager and so is destroyed before it; without this call
        // the manager would outlive a listener it still points to.
        manager.RemoveListener(&log);
        hmp::test::SettingsTest::TearDown();
    }
    // The dialog's round: load, edit the working copy, store into the data object, save.
    template <class Edit>
    bool Round(Edit edit) {
        // Each round starts from what the manager holds now, so it sees the result of earlier
        // rounds and counts positions from 0 again. The grid edits a working copy, and nothing
        // reaches the data object before StoreData or the manager before SaveFilters.
        controller.LoadFilters(&manager);
        grid.LoadData(controller.GetFilterData());
        edit();
        grid.StoreData(controller.GetFilterData());
        return controller.SaveFilters();
    }
    bool ReadInt(const std::u16string& path, const std::u16string& name, int32_t* out) {
        // A new archive is opened for each read, and a missing key or value returns false, so a
        // stored 0 can be told from nothing stored.
        CZRPreferencesArch arch(false);
        if (!arch.OpenKey(path)) {
            return false;
        }
        return arch.ReadIntValue(name, out);
    }
    std::u16string ReadName(const std::u16string& path) {
        CZRPreferencesArch arch(false);
        std::u16string name;
        if (arch.OpenKey(path)) {
            arch.ReadStringValue(u"FilterName", &name);
        }
        return name;
    }
    bool Exists(const std::u16string& path) {
        CZRPreferencesArch arch(false);
        return arch.OpenKey(path);
    }

    CQLFormatManager formats;
    CZRFilterManager manager;
    NoticeLog log;
    CQPFilterDlgController controller;
    CQPFilterGridController grid;
};

TEST_F(FilterSaveTest, AnUnchangedNewFilterIsStoredWithItsDefaultsAndNoNotice) {
    ASSERT_TRUE(Round([this] { grid.AddFilter(filter::kTaskType); }));
    int32_t value = -1;
    ASSERT_TRUE(ReadInt(u"Filters", u"AmountOfFilters", &value));
    EXPECT_EQ(value, 1);
    const struct {
        const char16_t* name;
        int32_t expected;
    } fields[] = {{u"Requirement", 0}, {u"ActType", 1}, {u"FilterType", 1}, {u"AmountOfItems", 0}};
    for (const auto& field : fields) {
        ASSERT_TRUE(ReadInt(u"Filters\\Filter0", field.name, &value)) << "no value";
        EXPECT_EQ(value, field.expected);
    }
    EXPECT_EQ(ReadName(u"Filters\\Filter0"), u"New Filter 1");
    // The notices of a save go with its conditions, and this filter has none. The next test saves
    // two conditions and sees two notices.
    EXPECT_TRUE(log.notices.empty());
    ASSERT_NE(manager.GetFirstFilter(), nullptr);
    EXPECT_EQ(manager.GetFirstFilter()->GetName(), u"New Filter 1");
    EXPECT_EQ(manager.GetFirstFilter()->GetPositive(), 1);
}

TEST_F(FilterSaveTest, ConditionsAreWrittenWithTheirValuesAndAnnounced) {
    ASSERT_TRUE(Round([this] {
        grid.AddFilter(filter::kResourceType);
        grid.AddCondition();
        grid.AddCondition();
        // The column is set before the rate, because a column change resets the value.
        grid.GetRows()[0]->SetColumn(3);
        grid.GetRows()[0]->SetRate(80.25, 2, true);
        grid.GetRows()[1]->SetText(u"Ada");
    }));
    // One notice for each condition. The filter was new when it was saved, so the notices carry -1
    // instead of an id.
    EXPECT_EQ(log.notices, (std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {0, -1}}));
    int32_t value = 0;
    ASSERT_TRUE(ReadInt(u"Filters\\Filter0\\Item0", u"ColumnID", &value));
    EXPECT_EQ(value, 3);
    // For a rate, the unit goes into IntValue and the third argument of SetRate into BoolValue;
    // the amount is checked on the manager's item below.
    ASSERT_TRUE(ReadInt(u"Filters\\Filter0\\Item0", u"IntValue", &value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(ReadInt(u"Filters\\Filter0\\Item0", u"BoolValue", &value));
    EXPECT_EQ(value, 1);
    CZRFilter* saved = manager.GetFirstFilter();
    ASSERT_EQ(saved->GetItemCount(), 2u);
    auto* rate = dynamic_cast<CZRFilterItemCost*>(saved->GetItem(0));
    ASSERT_NE(rate, nullptr);
    EXPECT_DOUBLE_EQ(rate->GetAmount(), 80.25);
    EXPECT_EQ(rate->GetCondition(), 0);
    EXPECT_EQ(dynamic_cast<CZRFilterItemString*>(saved->GetItem(1))->GetValue(), u"Ada");

    // Saving again announces the filter's own id, and the dialog reads back what it wrote.
    log.notices.clear();
    const int32_t id = saved->GetID();
    // Even an empty edit writes the filters again. The notice code is now 2 and the id is real,
    // because the filter came from the manager this time.
    ASSERT_TRUE(Round([] {}));
    EXPECT_EQ(log.notices, (std::vector<std::pair<int32_t, int32_t>>{{2, id}, {2, id}}));
    const SQPFilterRecord& record = controller.GetFilterData()->filters.at(0);
    ASSERT_EQ(record.conditions.size(), 2u);
    EXPECT_EQ(record.conditions[0].value_kind, filter::kKindRate);
    EXPECT_DOUBLE_EQ(record.conditions[0].rate_amount, 80.25);
    EXPECT_EQ(record.conditions[0].rate_unit, 2);
}

TEST_F(FilterSaveTest, DeletingTheFirstOfThreeRenumbersAndLeavesTheOldKey) {
    ASSERT_TRUE(Round([this] {
        grid.AddFilter(filter::kTaskType);
        grid.AddFilter(filter::kTaskType);
        grid.AddFilter(filter::kTaskType);
    }));
    int32_t count = 0;
    ASSERT_TRUE(ReadInt(u"Filters", u"AmountOfFilters", &count));
    ASSERT_EQ(count, 3);
    const int32_t first_id = manager.GetFirstFilter()->GetID();
    log.notices.clear();
    ASSERT_TRUE(Round([this] {
        grid.SelectFilter(1, 0);
        grid.DeleteCurrentFilter();
    }));
    ASSERT_TRUE(ReadInt(u"Filters", u"AmountOfFilters", &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadName(u"Filters\\Filter0"), u"New Filter 2");
    EXPECT_EQ(ReadName(u"Filters\\Filter1"), u"New Filter 3");
    // A save does not remove the key of a position no longer used. AmountOfFilters is what bounds
    // reading, so the old Filter2 is never reached with a count of 2.
    EXPECT_TRUE(Exists(u"Filters\\Filter2"));
    EXPECT_EQ(manager.FindFilter(first_id), nullptr);
    // The two remaining filters were written again as well, but they have no conditions, so the
    // deletion is the single notice.
    EXPECT_EQ(log.notices, (std::vector<std::pair<int32_t, int32_t>>{{1, first_id}}));

    // Deleting the rest stores a count of 0; with no filters at all nothing is written.
    ASSERT_TRUE(Round([this] {
        // Deleting does not move the other filters within the working copy: the second one is
        // still at position 1 after the first has gone.
        grid.SelectFilter(1, 0);
        grid.DeleteCurrentFilter();
        grid.SelectFilter(1, 1);
        grid.DeleteCurrentFilter();
    }));
    EXPECT_EQ(manager.GetFirstFilter(), nullptr);
    ASSERT_TRUE(ReadInt(u"Filters", u"AmountOfFilters", &count));
    EXPECT_EQ(count, 0);
    {
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenKey(u"Filters"));
        // The 7 is a marker: any save that wrote the count would replace it.
        ASSERT_TRUE(arch.WriteIntValue(u"AmountOfFilters", 7));
    }
    ASSERT_TRUE(Round([] {}));
    ASSERT_TRUE(ReadInt(u"Filters", u"AmountOfFilters", &count));
    EXPECT_EQ(count, 7);
}

TEST_F(FilterSaveTest, AStartAfterMidnightMissesATaskThatDayAfterSaveAndRestart) {
    task_info_test::TaskInfoFixture model;
    IQPTask* task = model.AddTask(u"Pour");
    model.Begin();
    task->SetStartDate(k15March + 14.0 / 24);
    model.End();
    // Makes sure the model kept 14:00 as the start; a start moved to another time would make the
    // matches below meaningless.
    ASSERT_NEAR(task->GetDesignStartDate(), k15March + 14.0 / 24, 1e-9);
    const CQPTaskData row(nullptr, task);

    ASSERT_TRUE(Round([this] {
        grid.AddFilter(filter::kTaskType);
        grid.AddCondition();
        grid.GetRows()[0]->SetColumn(2);
        // Code 1 is ">" and the second filter's code 2 is "=". Both the code and the date come
        // after SetColumn, which would reset them.
        grid.GetRows()[0]->SetConditionCode(1);
        grid.GetRows()[0]->SetDate(k15March);
        grid.AddFilter(filter::kTaskType);
        grid.AddCondition();
        grid.GetRows()[0]->SetColumn(2);
        grid.GetRows()[0]->SetConditionCode(2);
        grid.GetRows()[0]->SetDate(k15March);
    }));
    std::vector<bool> matches;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        matches.push_back(f->Matches(&row, nullptr));
    }
    // Only the day counts. As plain numbers 46461.583 is greater than 46461.0, yet ">" does not
    // match and "=" does, for a task starting at 14:00 on that day.
    EXPECT_EQ(matches, (std::vector<bool>{false, true}));

    // The next start reads the same conditions.
    Registry::ReloadCurrentUser();
    // A second, empty manager, so the matches can come only from what was read back from the
    // store.
    CZRFilterManager next;
    CZRPreferencesArch arch(false);
    SZRFilterLoadRules rules;
    rules.all_or_nothing = true;
    rules.skip_unknown_columns = true;
    ASSERT_TRUE(LoadFilters(arch, next, CreateFilterItem, rules));
    matches.clear();
    for (CZRFilter* f = next.GetFirstFilter(); f != nullptr; f = next.GetNextFilter(f)) {
        matches.push_back(f->Matches(&row, nullptr));
    }
    EXPECT_EQ(matches, (std::vector<bool>{false, true}));
}

TEST_F(FilterSaveTest, ApplyHandsTheMarkedFilterToTheView) {
    // Without a view nothing is applied; the id is still known.
    ASSERT_TRUE(Round([this] {
        grid.AddFilter(filter::kTaskType);
        grid.MarkCurrentForApply();
    }));
    const int32_t id = manager.GetFirstFilter()->GetID();
    // The mark was set while the filter still had id -1; the save turns it into the id the manager
    // assigned.
    EXPECT_EQ(controller.GetApplyId(), id);
    log.notices.clear();
    controller.Apply();
    EXPECT_TRUE(log.notices.empty());
    // A save without a marked filter has nothing to apply.
    ASSERT_TRUE(Round([] {}));
    EXPECT_EQ(controller.GetApplyId(), -1);
}

TEST_F(FilterSaveTest, AStoreThatRefusesWritesIsReportedAndTheManagerKeepsTheFilters) {
    // The settings folder's place is taken by a plain file: the store cannot write there.
    const std::filesystem::path folder = Registry::DefaultSettingsFile().parent_path();
    std::filesystem::create_directories(folder.parent_path());
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "in the way"; }
    // An empty reporter takes the store's complaints, which are expected here.
    Registry::SetReporter([](const std::string&) {});
    // The reload comes after the file is in place, so that the store meets the obstacle.
    Registry::ReloadCurrentUser();
    EXPECT_FALSE(Round([this] { grid.AddFilter(filter::kTaskType); }));
    ASSERT_NE(manager.GetFirstFilter(), nullptr);
    EXPECT_EQ(manager.GetFirstFilter()->GetName(), u"New Filter 1");
    Registry::SetReporter(nullptr);
    // The reporter, the folder's place and the store are all put back, since they outlive this
    // test and would affect the next ones.
    std::filesystem::remove(folder);
    Registry::ReloadCurrentUser();
}

}  // namespace
