/*
 * Edits filters in a three-column grid that shows the conditions of one filter at a time. LoadData
 * copies the records into working_, keyed by filter type and index; SelectFilter turns one entry
 * into rows, StoreRows copies the rows back, and StoreData hands the whole copy out. Each grid row
 * points to an object in rows_ that holds its condition, and the cell editors, built once by
 * CreateGrid and shared by the rows, write through that object. rows_stored_ tells whether the
 * shown rows still have to be copied back. CreateGrid has to run before rows can be shown.
 */
#include "dialogs/filter_grid_controller.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialogs/grid_fill_p.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "ui/grid/grid_kernel.h"

namespace texts = hmp::services::texts;
namespace filter = hmp::dialogs::filter;
using hmp::dialogs::KeyedText;

namespace {

using ListEditor = hmp::dialogs::CQLInplaceEditForDataList<CQPFilterGridData>;
using TextEditor = CQLInplaceEditForName<CQPFilterGridData>;
using DateEditor = CQLInplaceEditForTime<CQPFilterGridData>;
using DurationEditor = CQLInplaceEditForDuration<CQPFilterGridData>;
using NumberEditor = CQLInplaceEditForNumber<CQPFilterGridData>;
using TypeEditor = CQLInplaceEditForType<CQPFilterGridData>;
using RateEditor = CQLInplaceEditForCost<CQPFilterGridData>;

constexpr int32_t kCellStored = 2;
constexpr int32_t kMouseDown = 17;
constexpr double kMaxCost = 9000000000.0;

// Column ids the grid lists per filter type; task column 9 is kept out.
constexpr int32_t kListedColumns[3] = {4, 8, 6};

// The step through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
// 0x00E9, not 0xFFE9.
std::u16string Ascii(const char* text) {
    std::u16string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return out;
}

}  // namespace

// --- a row --------------------------------------------------------------------------------------

CQPFilterGridData::CQPFilterGridData(const QPFilterCondition& condition, int32_t filter_type,
                                     IQLFormatManager* formats, const QPFilterCatalogue* catalogue,
                                     CQPFilterGridController* controller, CZRGridControlRow* row)
    : condition_(condition),
      filter_type_(filter_type),
      formats_(formats),
      catalogue_(catalogue),
      controller_(controller),
      row_(row) {}

// Only the id changes here; the controller then replaces the editors, operation and value that
// belonged to the old column. Without a controller they stay as they were.
void CQPFilterGridData::SetColumn(int32_t column_id) {
    condition_.column_id = column_id;
    if (controller_ != nullptr) {
        controller_->OnColumnChanged(*this);
    }
}

std::u16string CQPFilterGridData::GetColumnCaption() const {
    return catalogue_ != nullptr
               ? CQPFilterDlgData::ColumnCaption(*catalogue_, filter_type_, condition_.column_id)
               : std::u16string();
}

std::u16string CQPFilterGridData::GetOperationText() const {
    return filter::OperationText(condition_.condition);
}

// The value kind decides which field is read, so a kind that does not fit the column would show
// the wrong field. Kinds that need the format manager or the controller give an empty text without
// it.
std::u16string CQPFilterGridData::GetValueText() const {
    const QPFilterCondition& c = condition_;
    switch (c.value_kind) {
        case filter::kKindInteger:
            return Ascii(std::to_string(c.int_value).c_str());
        case filter::kKindNumber: {
            char buffer[64];
            // The width of five pads short numbers on the left: 1.5 becomes " 1.50". A number too
            // long for the buffer is cut off, not written past its end.
            std::snprintf(buffer, sizeof buffer, "%5.2f", c.double_value);
            return Ascii(buffer);
        }
        case filter::kKindText:
            return c.text_value;
        case filter::kKindDate:
            return controller_ != nullptr ? controller_->FormatDate(c.double_value)
                                          : std::u16string();
        case filter::kKindDuration:
            return formats_ != nullptr
                       ? formats_->FormatDuration(c.duration_amount, c.duration_unit)
                       : std::u16string();
        case filter::kKindYesNo:
            return KeyedText(c.int_value != 0 ? texts::CaptionForYes : texts::CaptionForNo);
        case filter::kKindResourceType:
            return KeyedText(c.int_value != 0 ? texts::FormatManagerResourceTypeWorker
                                              : texts::FormatManagerResourceTypeMaterial);
        case filter::kKindRate:
            return formats_ != nullptr ? formats_->FormatRate(c.rate_amount, c.rate_unit)
                                       : std::u16string();
        case filter::kKindCost:
            return formats_ != nullptr ? formats_->FormatCost(c.double_value) : std::u16string();
        case filter::kKindPercent:
            return formats_ != nullptr ? formats_->FormatPercent(c.double_value) : std::u16string();
        default:
            return {};
    }
}

// Like the setters below, it sets the kind together with the value, so that GetValueText reads the
// field just written.
void CQPFilterGridData::SetText(const std::u16string& text) {
    condition_.text_value = text;
    condition_.value_kind = filter::kKindText;
}

void CQPFilterGridData::SetDate(double date) {
    condition_.double_value = date;
    condition_.value_kind = filter::kKindDate;
}

void CQPFilterGridData::SetDuration(double amount, int32_t unit) {
    condition_.duration_amount = amount;
    condition_.duration_unit = unit;
    condition_.duration_calendar = nullptr;
    condition_.value_kind = filter::kKindDuration;
}

void CQPFilterGridData::SetResourceType(int32_t type) {
    condition_.int_value = type;
    condition_.value_kind = filter::kKindResourceType;
}

void CQPFilterGridData::SetRate(double amount, int32_t unit, bool per_time) {
    condition_.rate_amount = amount;
    condition_.rate_unit = unit;
    condition_.rate_per_time = per_time;
    condition_.value_kind = filter::kKindRate;
}

// Date, cost and percent share double_value; only the kind tells whether 50.0 is shown as an
// amount or a percentage.
void CQPFilterGridData::SetCost(double cost) {
    condition_.double_value = cost;
    condition_.value_kind = filter::kKindCost;
}

void CQPFilterGridData::SetPercent(double percent) {
    condition_.double_value = percent;
    condition_.value_kind = filter::kKindPercent;
}

QLDurationValue CQPFilterGridData::GetDuration() const {
    return QLDurationValue{condition_.duration_amount, condition_.duration_unit};
}

QLCostValue CQPFilterGridData::GetRate() const {
    return QLCostValue{condition_.rate_amount, condition_.rate_unit, condition_.rate_per_time};
}

// --- the controller -----------------------------------------------------------------------------

CQPFilterGridController::CQPFilterGridController() = default;

// The body runs before the members are destroyed, so grid, editors and rows still exist here. The
// open edit is dropped first, as it works on a row object; then the grid must forget this object,
// which it knows both as listener and as row comparator.
CQPFilterGridController::~CQPFilterGridController() {
    if (CZRGridControl* grid = GetGrid()) {
        grid->CancelEdit();
        grid->RemoveListener(this);
        grid->SetRowsComparator(nullptr);
    }
}

// Null until CreateGrid has made the kernel; the methods below use that as their test for a grid.
CZRGridControl* CQPFilterGridController::GetGrid() const {
    return kernel_ != nullptr ? kernel_->GetGridControl() : nullptr;
}

// A formatter that has been set takes precedence over the short date form.
std::u16string CQPFilterGridController::FormatDate(double date) const {
    if (date_formatter_) {
        return date_formatter_(date);
    }
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

void CQPFilterGridController::CreateGrid(IZRViewController* view) {
    // A second call does nothing, even with another view: a new kernel would replace the one whose
    // rows and cells are in use.
    if (set_up_) {
        return;
    }
    set_up_ = true;
    kernel_ = std::make_unique<CZRGridKernel>(nullptr);
    kernel_->Init();
    CZRGridControl* grid = GetGrid();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    grid->AddColumn(100, KeyedText(texts::DlgFilterColumnCaption));
    grid->AddColumn(70, KeyedText(texts::DlgFilterOperationCaption));
    grid->AddColumn(165, KeyedText(texts::DlgFilterValueCaption));
    grid->ShowHeaderRow(true);
    for (int32_t column = 0; column < 3; ++column) {
        CZRGridControlColumnHeader* header = grid->GetColumnHeader(column);
        header->SetFlagField(hmp::grid::kCellHAlignMask, 3, 0);
        header->SetFlagField(hmp::grid::kCellVAlignMask, 3, 2);
    }
    grid->SetRowsComparator(this);
    context->EndUpdate();

    // A catalogue of its own, because catalogue_ is filled only by LoadData and the column lists
    // below need their captions now.
    const CQPFilterDlgData catalogue_source;
    // One list per family serves all rows of that family, since the getter and setter receive the
    // row as an argument and capture nothing. The list for family 1 offers codes 0 to 5.
    for (int32_t family = 0; family < 3; ++family) {
        auto list = std::make_unique<ListEditor>(
            view, [](const CQPFilterGridData& row) { return row.GetConditionCode(); },
            [](CQPFilterGridData& row, const int32_t& code) { row.SetConditionCode(code); });
        for (int32_t code : filter::FamilyOperations(family)) {
            list->AddItem(code, filter::OperationText(code));
        }
        operation_lists_[family] = std::move(list);
    }
    for (int32_t type = 0; type < 3; ++type) {
        auto list = std::make_unique<ListEditor>(
            view, [](const CQPFilterGridData& row) { return row.GetColumnId(); },
            [](CQPFilterGridData& row, const int32_t& id) {
                // Choosing the same column again must do nothing, because SetColumn would reset
                // the row's operation and value.
                if (id != row.GetColumnId()) {
                    row.SetColumn(id);
                }
            });
        // Relies on the listed ids running from 1 without gaps: type 0 lists columns 1 to 4. A
        // further column needs a higher number in kListedColumns as well as a row in the column
        // table.
        for (int32_t id = 1; id <= kListedColumns[type]; ++id) {
            list->AddItem(id,
                          CQPFilterDlgData::ColumnCaption(catalogue_source.catalogue, type, id));
        }
        column_lists_[type] = std::move(list);
    }
    text_editor_ = std::make_unique<TextEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetTextValue(); },
        [](CQPFilterGridData& row, const std::u16string& text) { row.SetText(text); });
    date_editor_ = std::make_unique<DateEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetDoubleValue(); },
        [](CQPFilterGridData& row, const double& date) { row.SetDate(date); });
    duration_editor_ = std::make_unique<DurationEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetDuration(); },
        [](CQPFilterGridData& row, const QLDurationValue& value) {
            row.SetDuration(value.value, value.unit);
        });
    // Percent and cost use the same editor class and the same field. They differ in the setter,
    // which marks the kind, and in range and format: 0 to 100 without decimals here, two decimals
    // for cost.
    auto percent = std::make_unique<NumberEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetDoubleValue(); },
        [](CQPFilterGridData& row, const double& value) { row.SetPercent(value); });
    percent->SetRange(0.0, 100.0);
    percent->SetPrintfFormat(u"%.0f");
    percent_editor_ = std::move(percent);
    auto cost = std::make_unique<NumberEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetDoubleValue(); },
        [](CQPFilterGridData& row, const double& value) { row.SetCost(value); });
    cost->SetRange(0.0, kMaxCost);
    cost->SetPrintfFormat(u"%.2f");
    cost_editor_ = std::move(cost);
    type_editor_ = std::make_unique<TypeEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetIntValue(); },
        [](CQPFilterGridData& row, const int32_t& type) { row.SetResourceType(type); });
    rate_editor_ = std::make_unique<RateEditor>(
        view, [](const CQPFilterGridData& row) { return row.GetRate(); },
        [](CQPFilterGridData& row, const QLCostValue& value) {
            row.SetRate(value.amount, value.unitData, value.perTime);
        });
    // Added last, so notices sent while the grid is being set up do not reach OnNotify.
    grid->AddListener(this);
}

// The kind comes from the static table, so the answer does not depend on LoadData having filled
// catalogue_. Null means that the value cell gets no editor.
CZRCustomInplaceEdit* CQPFilterGridController::ValueEditorFor(int32_t type, int32_t column) const {
    switch (CQPFilterDlgData::GetValueKind(type, column)) {
        case filter::kKindText:
            return text_editor_.get();
        case filter::kKindDate:
            return date_editor_.get();
        case filter::kKindDuration:
            return duration_editor_.get();
        case filter::kKindPercent:
            return percent_editor_.get();
        case filter::kKindCost:
            return cost_editor_.get();
        case filter::kKindResourceType:
            return type_editor_.get();
        case filter::kKindRate:
            return rate_editor_.get();
        default:
            return nullptr;  // task column 9 and anything unknown
    }
}

void CQPFilterGridController::AttachOperationEditor(CQPFilterGridData& row) {
    const int32_t family =
        CQPFilterDlgData::ColumnFamily(catalogue_, row.GetFilterType(), row.GetColumnId());
    CZRCustomInplaceEdit* editor =
        family >= 0 && family < 3 ? operation_lists_[family].get() : nullptr;
    if (CZRGridControlCell* cell = row.GetRow()->GetCell(kColumnOperation)) {
        // Null is set too: otherwise a row whose new column has no known family would keep the
        // operation list of its old column.
        cell->SetEditData(editor);
    }
}

void CQPFilterGridController::AttachValueEditor(CQPFilterGridData& row) {
    if (CZRGridControlCell* cell = row.GetRow()->GetCell(kColumnValue)) {
        cell->SetEditData(ValueEditorFor(row.GetFilterType(), row.GetColumnId()));
    }
}

// Puts a row into the starting state of its column. Changing a task row from column 1 (name) to
// column 2 (start) gives the ordered family, so the operation becomes 0, "<", the kind becomes
// date and the value is today.
void CQPFilterGridController::ResetCondition(CQPFilterGridData& row) {
    QPFilterCondition& c = row.Condition();
    const int32_t family =
        CQPFilterDlgData::ColumnFamily(catalogue_, row.GetFilterType(), c.column_id);
    c.condition = filter::FamilyDefaultCondition(family);
    c.ResetValues();
    // Set separately, because ResetValues does not touch the kind.
    c.value_kind = CQPFilterDlgData::GetValueKind(row.GetFilterType(), c.column_id);
    // The zero left by ResetValues would stand for 30 December 1899, day 0 of OLE dates.
    if (c.value_kind == filter::kKindDate) {
        CZRDateTime today;
        today.SetToToday();
        c.double_value = today.ToOleDate();
    }
}

// Expects the new column id to be in the row already. The texts come last, because they show the
// operation and value that ResetCondition has just set.
void CQPFilterGridController::OnColumnChanged(CQPFilterGridData& row) {
    AttachOperationEditor(row);
    AttachValueEditor(row);
    ResetCondition(row);
    WriteTexts(row);
}

// The cells hold copies of the texts, so a change to the condition shows only after this call.
void CQPFilterGridController::WriteTexts(CQPFilterGridData& row) {
    CZRGridControlRow* grid_row = row.GetRow();
    grid_row->GetCell(kColumnColumn)->SetText(row.GetColumnCaption());
    grid_row->GetCell(kColumnOperation)->SetText(row.GetOperationText());
    grid_row->GetCell(kColumnValue)->SetText(row.GetValueText());
}

// Shows a copy of the condition as a new row under the grid's root. The copy reaches the working
// copy only through StoreRows.
void CQPFilterGridController::AddRow(const QPFilterCondition& condition) {
    CZRGridControl* grid = GetGrid();
    if (grid == nullptr) {
        return;
    }
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    CZRGridControlRow* row = grid->GetRoot()->InsertChild(-1)->GetHeldRow();
    QPFilterCondition copy = condition;
    // Worked out again from the current filter's type, so the editor and the shown text agree
    // whatever kind the caller passed.
    copy.value_kind = CQPFilterDlgData::GetValueKind(current_.type, copy.column_id);
    // The grid row keeps a plain pointer to this object. Holding it through unique_ptr keeps its
    // address the same when the vector grows.
    rows_.push_back(
        std::make_unique<CQPFilterGridData>(copy, current_.type, formats_, &catalogue_, this, row));
    CQPFilterGridData* data = rows_.back().get();
    // Cast to the base before it becomes a void pointer, because the readers cast back to exactly
    // that base; with several bases the two addresses could differ.
    row->SetUserData(static_cast<CZRInplaceEditBaseData*>(data));
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnColumn), 3, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnOperation), 3, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnValue), 3, 1, false);
    // Guards the array index: with no filter selected the type is -1, and the cell gets no list.
    const bool known_type = current_.type >= 0 && current_.type < 3;
    row->GetCell(kColumnColumn)
        ->SetEditData(known_type ? column_lists_[current_.type].get() : nullptr);
    AttachOperationEditor(*data);
    AttachValueEditor(*data);
    WriteTexts(*data);
    context->EndUpdate();
}

void CQPFilterGridController::EndEdit() {
    if (CZRGridControl* grid = GetGrid()) {
        grid->EndEdit();
    }
}

// Walks the grid and not rows_, so the result is in the order of the grid's nodes, while rows_ is
// in the order of adding. Rows without a condition object are passed over.
std::vector<CQPFilterGridData*> CQPFilterGridController::GetRows() const {
    std::vector<CQPFilterGridData*> rows;
    CZRGridControl* grid = GetGrid();
    CZRGridControlNode* root = grid != nullptr ? grid->GetRoot() : nullptr;
    if (root == nullptr) {
        return rows;
    }
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        CZRGridControlRow* row = root->GetChild(i)->GetHeldRow();
        auto* user =
            row != nullptr ? static_cast<CZRInplaceEditBaseData*>(row->GetUserData()) : nullptr;
        if (auto* data = dynamic_cast<CQPFilterGridData*>(user)) {
            rows.push_back(data);
        }
    }
    return rows;
}

// The order protects the pointers between grid and rows: the edit is cancelled, the grid rows lose
// their pointers and are removed, and only then are the row objects destroyed. Values in the rows
// are lost unless StoreRows ran before.
void CQPFilterGridController::ClearGrid() {
    CZRGridControl* grid = GetGrid();
    if (grid == nullptr) {
        rows_.clear();
        return;
    }
    grid->CancelEdit();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    CZRGridControlNode* root = grid->GetRoot();
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        if (CZRGridControlRow* row = root->GetChild(i)->GetHeldRow()) {
            row->SetUserData(nullptr);
        }
    }
    hmp::dialogs::RemoveAllRows(grid);
    context->EndUpdate();
    rows_.clear();
}

// Type -1 means that no filter is selected, whatever the index says, since Deselect and
// DeleteCurrentFilter change only the type. The pointer stays good while entries are added to the
// map, but not once its own entry is erased.
SQPFilterEntry* CQPFilterGridController::CurrentEntry() {
    const auto it = working_.find(current_);
    return current_.type != -1 && it != working_.end() ? &it->second : nullptr;
}

const SQPFilterEntry* CQPFilterGridController::CurrentEntry() const {
    return FindEntry(current_);
}

const SQPFilterEntry* CQPFilterGridController::FindEntry(const SQPFilterKey& key) const {
    const auto it = working_.find(key);
    return key.type != -1 && it != working_.end() ? &it->second : nullptr;
}

// Replaces the entry's whole condition list with what the grid holds now. It must therefore not
// run after the grid was cleared while the filter is still current, or the stored conditions would
// be lost.
void CQPFilterGridController::StoreRows() {
    SQPFilterEntry* entry = CurrentEntry();
    if (entry == nullptr) {
        return;
    }
    // Ends the edit before copying, so that a value still in an open editor can reach its row
    // first.
    EndEdit();
    entry->conditions.clear();
    for (CQPFilterGridData* row : GetRows()) {
        entry->conditions.push_back(row->GetCondition());
    }
}

void CQPFilterGridController::SelectFilter(int32_t type, int32_t index) {
    // With rows_stored_ set, the rows were already stored or discarded and the grid is empty, so
    // the new rows can be added at once.
    if (!rows_stored_) {
        StoreRows();
        ClearGrid();
    }
    // From here on the grid may hold changes that working_ does not have yet.
    rows_stored_ = false;
    // A key without an entry is accepted; the grid then stays empty.
    current_ = SQPFilterKey{type, index};
    if (const SQPFilterEntry* entry = CurrentEntry()) {
        // A copy, so that the loop does not depend on the entry while rows are being added.
        const std::vector<QPFilterCondition> conditions = entry->conditions;
        for (const QPFilterCondition& condition : conditions) {
            AddRow(condition);
        }
    }
}

void CQPFilterGridController::Deselect() {
    // Tells the next SelectFilter and StoreData that nothing is waiting to be stored.
    rows_stored_ = true;
    StoreRows();
    ClearGrid();
    // Must follow StoreRows, which needs the current key to find the entry.
    current_.type = -1;
}

void CQPFilterGridController::LoadData(CQPFilterDlgData* data) {
    // Rows of a filter of the old copy must never land in the new one.
    ClearGrid();
    // The cleared rows were dropped on purpose, so the next SelectFilter must not try to store
    // them.
    rows_stored_ = true;
    current_ = SQPFilterKey{};
    working_.clear();
    // The counters hold the last index given out; -1 makes the first filter of a type get index 0.
    counters_[0] = counters_[1] = counters_[2] = -1;
    deleted_count_ = 0;
    if (data == nullptr) {
        return;
    }
    formats_ = data->format_manager;
    // The editors exist only after CreateGrid. If LoadData runs earlier, the casts give null and
    // the editors do not receive the format manager.
    if (auto* duration = dynamic_cast<DurationEditor*>(duration_editor_.get())) {
        duration->SetFormatter(formats_);
    }
    if (auto* rate = dynamic_cast<RateEditor*>(rate_editor_.get())) {
        rate->SetFormatManager(formats_);
    }
    if (auto* type = dynamic_cast<TypeEditor*>(type_editor_.get())) {
        type->SetFormatManager(formats_);
    }
    catalogue_ = data->catalogue;
    for (const auto& [key, record] : data->filters) {
        int32_t index = -1;
        if (record.filter_type >= 0 && record.filter_type < 3) {
            // Numbers the filters of each type separately, in the order of the records: a task, a
            // project and another task filter get the keys (1, 0), (0, 0) and (1, 1).
            index = ++counters_[record.filter_type];
        }
        SQPFilterEntry entry;
        entry.id = record.id;
        entry.filter_type = record.filter_type;
        entry.name = record.name;
        entry.requirement = record.requirement;
        entry.act_type = record.act_type;
        entry.conditions = record.conditions;
        working_[SQPFilterKey{record.filter_type, index}] = std::move(entry);
    }
}

void CQPFilterGridController::StoreData(CQPFilterDlgData* data) {
    // The rows on screen are copied first, so the filter being edited goes out with its latest
    // conditions. rows_stored_ stays false, because the rows remain open for editing and a later
    // call must store them again.
    if (!rows_stored_) {
        StoreRows();
    }
    if (data == nullptr) {
        return;
    }
    data->filters.clear();
    int32_t key = 0;
    for (const auto& [working_key, entry] : working_) {
        SQPFilterRecord record;
        record.id = entry.id;
        record.deleted = entry.deleted;
        record.apply = entry.apply;
        record.name = entry.name;
        record.requirement = entry.requirement;
        record.act_type = entry.act_type;
        record.filter_type = entry.filter_type;
        for (const QPFilterCondition& condition : entry.conditions) {
            // Conditions with a negative column id are left out of the record.
            if (condition.column_id < 0) {
                continue;
            }
            QPFilterCondition copy = condition;
            // Derived again from type and column, so the record does not depend on the kind the
            // row last carried.
            copy.value_kind = CQPFilterDlgData::GetValueKind(entry.filter_type, copy.column_id);
            record.conditions.push_back(copy);
        }
        data->filters[key++] = std::move(record);
    }
}

// Starts a walk that GetNextFilter continues. When the answer is false, the caller's key is left
// unchanged.
bool CQPFilterGridController::GetFirstFilter(int32_t type, SQPFilterKey* key) const {
    const SQPFilterKey first{type, 0};
    if (working_.count(first) == 0) {
        return false;
    }
    *key = first;
    return true;
}

bool CQPFilterGridController::GetNextFilter(SQPFilterKey* key) const {
    // The key moves on even when the answer is false, so after the end of a walk it names no
    // filter.
    ++key->index;
    return working_.count(*key) != 0;
}

std::u16string CQPFilterGridController::GetFilterName(const SQPFilterKey& key) const {
    const SQPFilterEntry* entry = FindEntry(key);
    return entry != nullptr ? entry->name : std::u16string();
}

void CQPFilterGridController::SetFilterName(const SQPFilterKey& key, const std::u16string& name) {
    const auto it = working_.find(key);
    if (it != working_.end()) {
        it->second.name = name;
    }
}

void CQPFilterGridController::RenameCurrent(const std::u16string& name) {
    if (SQPFilterEntry* entry = CurrentEntry()) {
        entry->name = name;
    }
}

std::u16string CQPFilterGridController::GetCurrentName() const {
    const SQPFilterEntry* entry = CurrentEntry();
    return entry != nullptr ? entry->name : std::u16string();
}

int32_t CQPFilterGridController::GetRequirement() const {
    const SQPFilterEntry* entry = CurrentEntry();
    return entry != nullptr ? entry->requirement : 0;
}

void CQPFilterGridController::SetRequirement(int32_t requirement) {
    if (SQPFilterEntry* entry = CurrentEntry()) {
        entry->requirement = requirement;
    }
}

int32_t CQPFilterGridController::GetActType() const {
    const SQPFilterEntry* entry = CurrentEntry();
    // The answer without a current filter is that of a fresh record, matching rows shown; 0 would
    // mean hidden.
    return entry != nullptr ? entry->act_type : 1;
}

void CQPFilterGridController::SetActType(int32_t act_type) {
    if (SQPFilterEntry* entry = CurrentEntry()) {
        entry->act_type = act_type;
    }
}

// Applies nothing yet: the mark travels through StoreData into the record, where SaveFilters turns
// it into the id that Apply uses.
void CQPFilterGridController::MarkCurrentForApply() {
    if (SQPFilterEntry* entry = CurrentEntry()) {
        entry->apply = true;
    }
}

SQPFilterKey CQPFilterGridController::AddFilter(int32_t type) {
    // Tested before the counter is touched, as the type indexes counters_. A bad type gives a
    // default key and leaves the selection alone.
    if (type < 0 || type >= 3) {
        return SQPFilterKey{};
    }
    std::u16string name = KeyedText(texts::DlgFilterNewFilterName);
    // This number runs across all three types and LoadData does not reset it; it serves the name
    // alone and is separate from the index.
    name += Ascii(std::to_string(new_filter_number_++).c_str());
    // Indexes are not reused after a deletion: with 0, 1 and 2 given out and 1 deleted, the next
    // filter gets 3.
    const SQPFilterKey key{type, ++counters_[type]};
    SQPFilterEntry entry;
    entry.filter_type = type;
    entry.name = name;
    working_[key] = std::move(entry);
    // Also stores the rows of the filter shown until now, then shows the new one.
    SelectFilter(key.type, key.index);
    return key;
}

SQPFilterKey CQPFilterGridController::CopyFilter(const SQPFilterKey& source_key) {
    // The source may be the filter on screen, whose latest edits are still only in the grid.
    StoreRows();
    const SQPFilterEntry* source = FindEntry(source_key);
    if (source == nullptr || source_key.type < 0 || source_key.type >= 3) {
        return SQPFilterKey{};
    }
    // The source's id and apply mark are not taken over, since the copy is a filter of its own.
    SQPFilterEntry entry;
    entry.filter_type = source->filter_type;
    entry.name = KeyedText(texts::DlgFilterCopyOfFilterName) + u"\"" + source->name + u"\"";
    entry.requirement = source->requirement;
    entry.act_type = source->act_type;
    entry.conditions = source->conditions;
    const SQPFilterKey key{source_key.type, ++counters_[source_key.type]};
    working_[key] = std::move(entry);
    SelectFilter(key.type, key.index);
    return key;
}

void CQPFilterGridController::DeleteCurrentFilter() {
    const auto it = working_.find(current_);
    if (current_.type == -1 || it == working_.end()) {
        return;
    }
    // A filter that the manager knows is parked under the deleted type, because SaveFilters needs
    // its record to delete it there. One made in the dialog, id -1, is simply dropped.
    if (it->second.id != -1) {
        SQPFilterEntry parked = it->second;
        parked.deleted = true;
        working_[SQPFilterKey{filter::kDeletedType, deleted_count_++}] = std::move(parked);
    }
    working_.erase(current_);
    // With no filter current, a later StoreRows does nothing, so the empty grid cannot be stored
    // as anyone's conditions.
    current_.type = -1;
    ClearGrid();
}

void CQPFilterGridController::AddCondition() {
    // The default condition is column 1 with operation 6 and a text value. It suits all three
    // filter types, since column 1 is a text column in each.
    AddRow(QPFilterCondition{});
}

void CQPFilterGridController::ClearConditions() {
    EndEdit();
    // Entry and grid are emptied together, so they agree at once; the filter itself stays
    // selected.
    if (SQPFilterEntry* entry = CurrentEntry()) {
        entry->conditions.clear();
    }
    ClearGrid();
}

bool CQPFilterGridController::HasSelectedConditions() const {
    CZRGridControl* grid = GetGrid();
    std::vector<int32_t> rows;
    if (grid == nullptr || !grid->GetSelectedRows(rows)) {
        return false;
    }
    // A selected row counts only if it carries a condition object.
    return std::any_of(rows.begin(), rows.end(), [grid](int32_t shown) {
        CZRGridControlNode* node = grid->GetNodeAtShownRow(shown);
        return node != nullptr && node->GetHeldRow() != nullptr &&
               node->GetHeldRow()->GetUserData() != nullptr;
    });
}

bool CQPFilterGridController::HasConditions() const {
    // Asks the grid, so conditions not yet stored in working_ count as well.
    return !GetRows().empty();
}

void CQPFilterGridController::DeleteSelectedConditions() {
    CZRGridControl* grid = GetGrid();
    std::vector<int32_t> shown;
    if (grid == nullptr || !grid->GetSelectedRows(shown) || shown.empty()) {
        return;
    }
    EndEdit();
    std::sort(shown.begin(), shown.end());
    // The positions are turned into nodes before anything is removed, because each removal shifts
    // the positions after it: once row 1 is gone, the former row 3 is row 2.
    std::vector<CZRGridControlNode*> nodes;
    for (int32_t position : shown) {
        CZRGridControlNode* node = grid->GetNodeAtShownRow(position);
        if (node != nullptr && node->GetHeldRow() != nullptr &&
            node->GetHeldRow()->GetUserData() != nullptr) {
            nodes.push_back(node);
        }
    }
    // The selection refers to rows that are about to go, so it is cleared first.
    grid->ClearSelection();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    CZRGridControlNode* root = grid->GetRoot();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        CZRGridControlRow* row = (*it)->GetHeldRow();
        auto* data = dynamic_cast<CQPFilterGridData*>(
            static_cast<CZRInplaceEditBaseData*>(row->GetUserData()));
        // The grid row must lose its pointer before the object behind it is destroyed in the next
        // statement.
        row->SetUserData(nullptr);
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                   [data](const auto& held) { return held.get() == data; }),
                    rows_.end());
        // The child index is looked up for each node, since earlier removals change it and it need
        // not equal the shown position.
        for (int32_t i = 0; i < root->GetChildCount(); ++i) {
            if (root->GetChild(i) == *it) {
                grid->RemoveNode(root, i);
                break;
            }
        }
    }
    context->EndUpdate();
}

// Discards the edits without storing them. A StoreData after this would empty the data object's
// filter list, because it writes out what working_ holds.
void CQPFilterGridController::ForgetWorkingCopy() {
    ClearGrid();
    working_.clear();
    current_ = SQPFilterKey{};
    rows_stored_ = true;
}

bool CQPFilterGridController::OnNotify(CZRBroadcaster*, CZRNotification* message) {
    auto* grid_message = dynamic_cast<CZRGridNotificationMessage*>(message);
    if (grid_message == nullptr) {
        // False leaves messages other than grid notices unhandled.
        return false;
    }
    if (grid_message->GetCode() == kCellStored) {
        CZRGridControl* grid = GetGrid();
        CZRGridControlRow* row =
            grid != nullptr ? grid->GetRow(grid_message->GetParam1()) : nullptr;
        auto* user =
            row != nullptr ? static_cast<CZRInplaceEditBaseData*>(row->GetUserData()) : nullptr;
        if (auto* data = dynamic_cast<CQPFilterGridData*>(user)) {
            // The editor has changed the row object, but the cells still hold the old texts. All
            // three are rewritten, because a new column also changes operation and value.
            WriteTexts(*data);
        }
        return true;
    }
    if (grid_message->GetCode() == kMouseDown) {
        grid_message->SetParam2(0);
    }
    return true;
}
