#include "dialogs/task_link_page_grid.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/grid_fill_p.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "ui/grid/grid_kernel.h"

namespace texts = hmp::services::texts;
using hmp::dialogs::KeyedText;

namespace {

using FromEditor = hmp::dialogs::CQLInplaceEditForDataList<CQPLinkGridData>;
using TypeEditor = hmp::dialogs::CQLInplaceEditForDataList<CQPLinkGridData>;
using LagEditor = CQLInplaceEditForDuration<CQPLinkGridData>;

constexpr int32_t kCellStored = 2;
constexpr int32_t kMouseDown = 17;

}  // namespace

void CQPLinkGridData::GetLag(double& lag, int32_t& unit, int32_t& extra) const {
    lag = row_->lag;
    unit = row_->lagUnit;
    extra = row_->lagExtra;
}

void CQPLinkGridData::SetLag(double lag, int32_t unit, int32_t extra) {
    row_->lag = lag;
    row_->lagUnit = unit;
    row_->lagExtra = extra;
}

CQPTaskLinkPageGrid::CQPTaskLinkPageGrid() = default;

CQPTaskLinkPageGrid::~CQPTaskLinkPageGrid() {
    if (CZRGridControl* grid = GetGrid()) {
        grid->CancelEdit();
        grid->RemoveListener(this);
        grid->SetRowsComparator(nullptr);
    }
}

CZRGridControl* CQPTaskLinkPageGrid::GetGrid() const {
    return kernel_ != nullptr ? kernel_->GetGridControl() : nullptr;
}

std::u16string CQPTaskLinkPageGrid::CandidateText(const SQPLinkCandidate& candidate) {
    const std::string number = std::to_string(candidate.number);
    return u" " + std::u16string(number.begin(), number.end()) + u" - " + candidate.name;
}

std::u16string CQPTaskLinkPageGrid::TypeText(int32_t type) {
    static const int32_t* const kTypes[] = {
        &texts::DlgPredessesorsLinkS2S, &texts::DlgPredessesorsLinkS2F,
        &texts::DlgPredessesorsLinkF2S, &texts::DlgPredessesorsLinkF2F};
    return type >= 0 && type < 4 ? KeyedText(*kTypes[type]) : std::u16string();
}

void CQPTaskLinkPageGrid::Build(IZRViewController* view) {
    if (!firstBuild_) {
        return;
    }
    firstBuild_ = false;
    kernel_ = std::make_unique<CZRGridKernel>(nullptr);
    kernel_->Init();
    CZRGridControl* grid = GetGrid();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    grid->AddColumn(345, KeyedText(texts::DlgPredessesorsColunmTaskFrom));
    grid->AddColumn(100, KeyedText(texts::DlgPredessesorsColunmType));
    grid->AddColumn(70, KeyedText(texts::DlgPredessesorsColunmLag));
    grid->ShowHeaderRow(true);
    for (int32_t column = 0; column < 3; ++column) {
        CZRGridControlColumnHeader* header = grid->GetColumnHeader(column);
        header->SetFlagField(hmp::grid::kCellHAlignMask, 3, 0);
        header->SetFlagField(hmp::grid::kCellVAlignMask, 3, 2);
    }
    auto from = std::make_unique<FromEditor>(
        view, [](const CQPLinkGridData& row) { return row.GetFromTask(); },
        [](CQPLinkGridData& row, const int32_t& id) { row.SetFromTask(id); });
    auto type = std::make_unique<TypeEditor>(
        view, [](const CQPLinkGridData& row) { return row.GetType(); },
        [](CQPLinkGridData& row, const int32_t& value) { row.SetType(value); });
    for (int32_t value = 0; value < 4; ++value) {
        type->AddItem(value, TypeText(value));
    }
    auto lag = std::make_unique<LagEditor>(
        view,
        [](const CQPLinkGridData& row) {
            double value = 0.0;
            int32_t unit = 0;
            int32_t extra = 0;
            row.GetLag(value, unit, extra);
            return QLDurationValue{value, unit};
        },
        [](CQPLinkGridData& row, const QLDurationValue& value) {
            row.SetLag(value.value, value.unit, row.GetRow()->lagExtra);
        });
    grid->GetColumnHeader(kColumnFrom)->SetEditData(from.get());
    grid->GetColumnHeader(kColumnType)->SetEditData(type.get());
    grid->GetColumnHeader(kColumnLag)->SetEditData(lag.get());
    fromEditor_ = std::move(from);
    typeEditor_ = std::move(type);
    lagEditor_ = std::move(lag);
    context->EndUpdate();
    grid->SetRowsComparator(this);
    grid->AddListener(this);
}

void CQPTaskLinkPageGrid::Clear() {
    CZRGridControl* grid = GetGrid();
    if (grid == nullptr) {
        return;
    }
    grid->CancelEdit();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    hmp::dialogs::RemoveAllRows(grid);
    context->EndUpdate();
    rowData_.clear();
}

void CQPTaskLinkPageGrid::Fill(CQPTaskInfoDlgData* data, IQLFormatManager* formats) {
    data_ = data;
    formats_ = formats;
    Clear();
    auto* from = dynamic_cast<FromEditor*>(fromEditor_.get());
    if (from != nullptr) {
        from->ResetContent();
        if (data != nullptr) {
            for (const SQPLinkCandidate& candidate : data->candidates) {
                from->AddItem(candidate.taskId, CandidateText(candidate));
            }
        }
    }
    if (auto* lag = dynamic_cast<LagEditor*>(lagEditor_.get())) {
        lag->SetFormatter(formats);
    }
    if (data == nullptr || GetGrid() == nullptr) {
        return;
    }
    for (const std::unique_ptr<SQPLinkRow>& row : data->linkRows) {
        if (!row->deleted) {
            AddGridRow(row.get());
        }
    }
}

void CQPTaskLinkPageGrid::AddGridRow(SQPLinkRow* linkRow) {
    CZRGridControl* grid = GetGrid();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    CZRGridControlRow* row = grid->GetRoot()->InsertChild(-1)->GetHeldRow();
    rowData_.push_back(std::make_unique<CQPLinkGridData>(linkRow));
    row->SetUserData(static_cast<CZRInplaceEditBaseData*>(rowData_.back().get()));
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnFrom), 1, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnType), 3, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnLag), 3, 3, false);
    WriteTexts(row);
    context->EndUpdate();
}

void CQPTaskLinkPageGrid::WriteTexts(CZRGridControlRow* row) {
    auto* user =
        static_cast<CZRInplaceEditBaseData*>(row != nullptr ? row->GetUserData() : nullptr);
    auto* rowData = dynamic_cast<CQPLinkGridData*>(user);
    if (rowData == nullptr) {
        return;
    }
    const SQPLinkRow& link = *rowData->GetRow();
    std::u16string from;
    if (data_ != nullptr) {
        for (const SQPLinkCandidate& candidate : data_->candidates) {
            if (candidate.taskId == link.fromTaskId) {
                from = CandidateText(candidate);
                break;
            }
        }
    }
    row->GetCell(kColumnFrom)->SetText(from);
    row->GetCell(kColumnType)->SetText(TypeText(link.type));
    row->GetCell(kColumnLag)
        ->SetText(formats_ != nullptr ? formats_->FormatDuration(link.lag, link.lagUnit) : u"");
}

void CQPTaskLinkPageGrid::AddNewRow() {
    if (data_ == nullptr || GetGrid() == nullptr) {
        return;
    }
    auto row = std::make_unique<SQPLinkRow>();
    row->linkId = -1;
    row->fromTaskId = data_->candidates.empty() ? -1 : data_->candidates.front().taskId;
    row->type = 2;
    row->lag = 0.0;
    row->lagUnit = 2;
    SQPLinkRow* added = row.get();
    data_->linkRows.push_back(std::move(row));
    AddGridRow(added);
}

bool CQPTaskLinkPageGrid::HasSelection() const {
    CZRGridControl* grid = GetGrid();
    std::vector<int32_t> rows;
    return grid != nullptr && grid->GetSelectedRows(rows) && !rows.empty();
}

void CQPTaskLinkPageGrid::DeleteSelectedRows() {
    CZRGridControl* grid = GetGrid();
    std::vector<int32_t> shown;
    if (grid == nullptr || !grid->GetSelectedRows(shown) || shown.empty()) {
        return;
    }
    std::sort(shown.begin(), shown.end());
    const int32_t first = shown.front();
    grid->CancelEdit();
    grid->ClearSelection();
    CZRGridControlContext* context = kernel_->GetContext();
    context->BeginUpdate();
    CZRGridControlNode* root = grid->GetRoot();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        CZRGridControlNode* node = grid->GetNodeAtShownRow(*it);
        CZRGridControlRow* row = node != nullptr ? node->GetHeldRow() : nullptr;
        if (row == nullptr) {
            continue;
        }
        auto* rowData = dynamic_cast<CQPLinkGridData*>(
            static_cast<CZRInplaceEditBaseData*>(row->GetUserData()));
        row->SetUserData(nullptr);
        if (rowData != nullptr) {
            rowData->GetRow()->deleted = true;
            rowData_.erase(
                std::find_if(rowData_.begin(), rowData_.end(),
                             [rowData](const auto& held) { return held.get() == rowData; }));
        }
        for (int32_t i = 0; i < root->GetChildCount(); ++i) {
            if (root->GetChild(i) == node) {
                grid->RemoveNode(root, i);
                break;
            }
        }
    }
    context->EndUpdate();
    const int32_t fixed = static_cast<int32_t>(grid->GetShownRows().size()) -
                          static_cast<int32_t>(root->GetChildCount());
    const int32_t last = static_cast<int32_t>(grid->GetShownRows().size()) - 1;
    if (last >= fixed) {
        grid->SetFocusCell(std::min(first, last), 0, true, true);
    }
}

void CQPTaskLinkPageGrid::StoreRows(CQPTaskInfoDlgData* data) {
    if (data != nullptr) {
        for (const std::unique_ptr<CQPLinkGridData>& held : rowData_) {
            SQPLinkRow* row = held->GetRow();
            const bool listed = std::any_of(
                data->linkRows.begin(), data->linkRows.end(),
                [row](const std::unique_ptr<SQPLinkRow>& own) { return own.get() == row; });
            if (!listed) {
                data->linkRows.push_back(std::make_unique<SQPLinkRow>(*row));
            }
        }
    }
    Clear();
}

bool CQPTaskLinkPageGrid::OnNotify(CZRBroadcaster*, CZRNotification* message) {
    auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message);
    if (grid == nullptr) {
        return false;
    }
    if (grid->GetCode() == kCellStored) {
        if (CZRGridControl* control = GetGrid()) {
            WriteTexts(control->GetRow(grid->GetParam1()));
        }
        return false;
    }
    if (grid->GetCode() == kMouseDown) {
        grid->SetParam2(0);
    }
    return false;
}
