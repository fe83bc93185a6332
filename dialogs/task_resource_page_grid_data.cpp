/*
 * Shows the resource rows of a dialog's data object in a grid and lets the user edit units and
 * work in place. Build makes the columns and editors, SetData hands over the formatter and Fill
 * appends the grid rows, which is also the order to call them in. Each grid row carries a
 * CQPGridRowData pointing at its SQPResourceRow, and the editors read and write through it, so an
 * edit lands in the data object at once. StoreRows then reorders the data object's list to match
 * the grid.
 */
#include "dialogs/task_resource_page_grid_data.h"

#include <algorithm>
#include <unordered_map>

#include "dialogs/grid_fill_p.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "ui/grid/grid_kernel.h"

namespace texts = hmp::services::texts;
using hmp::dialogs::KeyedText;

namespace {

using UnitsEditor = CQLInplaceEditForNumber<CQPGridRowData>;
using WorkEditor = CQLInplaceEditForDuration<CQPGridRowData>;

// Both setters below write this to the resource row's state, so an edit of either value marks the
// row.
constexpr int32_t kEditedRow = 3;

// The static_cast relies on a row's user data pointing to a CZRInplaceEditBaseData. The
// dynamic_cast then gives null for rows with another kind of data, which callers skip.
CQPGridRowData* RowDataOf(CZRGridControlRow* row) {
    return row != nullptr ? dynamic_cast<CQPGridRowData*>(
                                static_cast<CZRInplaceEditBaseData*>(row->GetUserData()))
                          : nullptr;
}

}  // namespace

// The last edit decides between units and work: this clears workChanged and SetWork sets it.
// Entering work first and units afterwards leaves workChanged false, while the entered work stays
// in the row. Even 0 units mark the row as assigned.
void CQPGridRowData::SetUnits(double units) {
    row_->units = units;
    row_->assigned = true;
    row_->workChanged = false;
    row_->state = kEditedRow;
}

void CQPGridRowData::GetWork(double& work, int32_t& unit, int32_t& extra) const {
    work = row_->work;
    unit = row_->workUnit;
    extra = 0;
}

void CQPGridRowData::SetWork(double work, int32_t unit, int32_t) {
    row_->work = work;
    row_->workUnit = unit;
    row_->workChanged = true;
    row_->state = kEditedRow;
}

void CQPTaskResourcePageGridData::Build(IZRViewController* view) {
    if (GetKernel() != nullptr) {
        return;
    }
    // The order of these entries must match the kColumn constants: the third entry is
    // kColumnUnits, which is 2.
    CZRGridControl* grid = BeginBuild({{325, texts::DlgResourceGridColumnName},
                                       {60, texts::DlgResourceGridColumnType},
                                       {60, texts::DlgResourceGridColumnUnits},
                                       {70, texts::DlgResourceGridColumnManHour}});
    auto units = std::make_unique<UnitsEditor>(
        view, [](const CQPGridRowData& row) { return row.GetUnits(); },
        [](CQPGridRowData& row, const double& value) { row.SetUnits(value); });
    units->SetRange(0.0, 1000000.0);
    units->SetPrintfFormat(u"%.0f");
    auto work = std::make_unique<WorkEditor>(
        view,
        [](const CQPGridRowData& row) {
            double value = 0.0;
            int32_t unit = 1;
            int32_t extra = 0;
            row.GetWork(value, unit, extra);
            return QLDurationValue{value, unit};
        },
        [](CQPGridRowData& row, const QLDurationValue& value) {
            row.SetWork(value.value, value.unit, 0);
        });
    // The headers get the raw pointers before std::move empties the two unique_ptrs; after the
    // move, get() would give null.
    grid->GetColumnHeader(kColumnUnits)->SetEditData(units.get());
    grid->GetColumnHeader(kColumnWork)->SetEditData(work.get());
    unitsEditor_ = AdoptEditor(std::move(units));
    workEditor_ = AdoptEditor(std::move(work));
    EndBuild();
}

// Call this after Build: while the editors are still null both casts fail, and only the pointers
// are remembered, with no formatter set on the editors. It writes no cells, so Fill has to follow.
void CQPTaskResourcePageGridData::SetData(CQPTaskInfoDlgData* data, IQLFormatManager* formats) {
    data_ = data;
    formats_ = formats;
    if (auto* units = dynamic_cast<UnitsEditor*>(unitsEditor_)) {
        units->SetFormatter(formats, kQLNumberPercent);
    }
    if (auto* work = dynamic_cast<WorkEditor*>(workEditor_)) {
        work->SetFormatter(formats);
    }
}

void CQPTaskResourcePageGridData::Fill(CQPTaskInfoDlgData* data) {
    // Old rows go first, so null data leaves an empty grid. The new rows keep raw pointers into
    // data->resourceRows, whose objects must outlive them.
    RemoveRows();
    if (data == nullptr || GetGrid() == nullptr) {
        return;
    }
    CZRGridControlContext* context = GetKernel()->GetContext();
    context->BeginUpdate();
    for (const std::unique_ptr<SQPResourceRow>& resource : data->resourceRows) {
        WriteRow(AppendRow(std::make_unique<CQPGridRowData>(resource.get())));
    }
    context->EndUpdate();
}

void CQPTaskResourcePageGridData::WriteRow(CZRGridControlRow* row) {
    CQPGridRowData* rowData = RowDataOf(row);
    if (rowData == nullptr) {
        return;
    }
    const SQPResourceRow& resource = *rowData->GetRow();
    std::u16string units;
    // Mixed wins over everything else, and an unassigned row or 0 units leaves the cell blank.
    // Units of 50 read "50" for a material and, without a formatter, "50 %" for other resources.
    if (resource.mixed) {
        units = u"---";
    } else if (resource.assigned && resource.units != 0.0) {
        if (resource.material) {
            units = hmp::ui::FormatNumber(u"%.0f", resource.units);
        } else {
            units = formats_ != nullptr ? formats_->FormatPercent(resource.units)
                                        : hmp::ui::FormatNumber(u"%.0f %%", resource.units);
        }
    }
    std::u16string work;
    if (!resource.material && formats_ != nullptr) {
        work = formats_->FormatDuration(resource.work, resource.workUnit);
    }
    const std::u16string type =
        formats_ != nullptr ? formats_->GetResourceTypeName(!resource.material)
        : resource.material ? KeyedText(texts::FormatManagerResourceTypeMaterial)
                            : KeyedText(texts::FormatManagerResourceTypeWorker);
    row->GetCell(kColumnName)->SetText(resource.name);
    row->GetCell(kColumnType)->SetText(type);
    row->GetCell(kColumnUnits)->SetText(units);
    row->GetCell(kColumnWork)->SetText(work);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnName), 1, 3, true);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnType), 3, 3, true);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnUnits), 3, 3, resource.mixed);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnWork), 3, 3, resource.material);
}

void CQPTaskResourcePageGridData::StoreRows(CQPTaskInfoDlgData* data) {
    CZRGridControl* grid = GetGrid();
    if (data == nullptr || grid == nullptr) {
        return;
    }
    // Only the unique_ptrs move, not the resource rows they own, so the pointers held by the grid
    // rows stay valid and can serve as keys.
    std::vector<std::unique_ptr<SQPResourceRow>> before = std::move(data->resourceRows);
    data->resourceRows.clear();
    std::unordered_map<const SQPResourceRow*, size_t> indexOf;
    for (size_t i = 0; i < before.size(); ++i) {
        indexOf.emplace(before[i].get(), i);
    }
    const auto take = [&before, &indexOf, data](SQPResourceRow* wanted) {
        const auto found = indexOf.find(wanted);
        // The null check lets each resource row be taken once, even if two grid rows refer to it.
        if (found != indexOf.end() && before[found->second] != nullptr) {
            data->resourceRows.push_back(std::move(before[found->second]));
        }
    };
    // With A, B, C, D in the list and the grid showing C, A, D while B is hidden, the list becomes
    // C, A, D, B.
    for (CZRGridControlRow* row : grid->WalkRows()) {
        if (CQPGridRowData* rowData = RowDataOf(row); rowData != nullptr && row->IsVisible()) {
            take(rowData->GetRow());
        }
    }
    // Rows the grid did not show stay owned by the list, after the shown ones.
    for (std::unique_ptr<SQPResourceRow>& owned : before) {
        if (owned != nullptr) {
            data->resourceRows.push_back(std::move(owned));
        }
    }
}
