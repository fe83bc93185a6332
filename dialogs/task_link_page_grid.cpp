/*
 * Shows the link rows of a task information data object in a three-column grid and edits them in
 * place. Build makes the columns and editors and has to run before Fill can add rows; Fill then
 * loads the candidate texts and appends a grid row for each link row not marked deleted. Grid rows
 * point at the data object's link rows, so edits, additions and deletions land there at once and
 * the data object must outlive the rows shown. StoreRows ends the cycle by copying in any row the
 * target lacks and emptying the grid.
 */
#include "dialogs/task_link_page_grid.h"

#include <algorithm>
#include <string>
#include <unordered_set>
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

}  // namespace

void CQPLinkGridData::GetLag(double& lag, int32_t& unit, int32_t& extra) const {
    lag = row_->lag;
    unit = row_->lagUnit;
    extra = row_->lagExtra;
}

// Writes straight into the link row of the data object, so nothing is left to commit later. The
// lag number means nothing without its unit, hence both are set together.
void CQPLinkGridData::SetLag(double lag, int32_t unit, int32_t extra) {
    row_->lag = lag;
    row_->lagUnit = unit;
    row_->lagExtra = extra;
}

// Candidate number 12 named "Paint" gives " 12 - Paint". Copying the digits char by char into
// UTF-16 works because std::to_string yields plain ASCII here.
std::u16string CQPTaskLinkPageGrid::CandidateText(const SQPLinkCandidate& candidate) {
    const std::string number = std::to_string(candidate.number);
    return u" " + std::u16string(number.begin(), number.end()) + u" - " + candidate.name;
}

std::u16string CQPTaskLinkPageGrid::TypeText(int32_t type) {
    // The order has to match the codes of SQPLinkRow::type, since the type is the index: 2 picks
    // the F2S text. A type outside 0 to 3 gives an empty text instead of reading past the table.
    static const int32_t* const kTypes[] = {
        &texts::DlgPredessesorsLinkS2S, &texts::DlgPredessesorsLinkS2F,
        &texts::DlgPredessesorsLinkF2S, &texts::DlgPredessesorsLinkF2F};
    return type >= 0 && type < 4 ? KeyedText(*kTypes[type]) : std::u16string();
}

// Later calls return at once, so the columns and editors are created a single time and the view of
// the first call is the one the editors keep.
void CQPTaskLinkPageGrid::Build(IZRViewController* view) {
    if (!firstBuild_) {
        return;
    }
    firstBuild_ = false;
    CZRGridControl* grid = BeginBuild({{345, texts::DlgPredessesorsColunmTaskFrom},
                                       {100, texts::DlgPredessesorsColunmType},
                                       {70, texts::DlgPredessesorsColunmLag}});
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
            // The editor's value carries only the number and the unit; lagExtra is left out here,
            // and the setter below passes the row's current one back so that editing the lag keeps
            // it.
            return QLDurationValue{value, unit};
        },
        [](CQPLinkGridData& row, const QLDurationValue& value) {
            row.SetLag(value.value, value.unit, row.GetRow()->lagExtra);
        });
    // The headers take raw pointers, so this must come before the moves below, which leave the
    // unique_ptrs empty.
    grid->GetColumnHeader(kColumnFrom)->SetEditData(from.get());
    grid->GetColumnHeader(kColumnType)->SetEditData(type.get());
    grid->GetColumnHeader(kColumnLag)->SetEditData(lag.get());
    // The From and Lag editors are remembered because Fill gives them new items and a formatter.
    // The type editor's four items never change, so no pointer to it is kept.
    fromEditor_ = AdoptEditor(std::move(from));
    AdoptEditor(std::move(type));
    lagEditor_ = AdoptEditor(std::move(lag));
    EndBuild();
}

// Null data empties the grid and the From list and adds no rows. The candidate texts and formats_
// must be in place before the rows are added, because WriteRow reads both.
void CQPTaskLinkPageGrid::Fill(CQPTaskInfoDlgData* data, IQLFormatManager* formats) {
    data_ = data;
    formats_ = formats;
    RemoveRows();
    fromTexts_.clear();
    auto* from = dynamic_cast<FromEditor*>(fromEditor_);
    if (from != nullptr) {
        from->ResetContent();
    }
    if (data != nullptr) {
        // Iterating makes a deferred candidate list at this point, if nothing has read it before.
        for (const SQPLinkCandidate& candidate : data->candidates) {
            std::u16string text = CandidateText(candidate);
            if (from != nullptr) {
                from->AddItem(candidate.taskId, text);
            }
            // A task listed twice shows as its first entry.
            fromTexts_.emplace(candidate.taskId, std::move(text));
        }
    }
    if (auto* lag = dynamic_cast<LagEditor*>(lagEditor_)) {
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

// The grid must already be built; both callers check GetGrid() first. The row data is attached by
// AppendRow before WriteRow runs, which finds the link through it.
void CQPTaskLinkPageGrid::AddGridRow(SQPLinkRow* linkRow) {
    CZRGridControlContext* context = GetKernel()->GetContext();
    context->BeginUpdate();
    CZRGridControlRow* row = AppendRow(std::make_unique<CQPLinkGridData>(linkRow));
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnFrom), 1, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnType), 3, 3, false);
    hmp::dialogs::SetCellLayout(row->GetCell(kColumnLag), 3, 3, false);
    WriteRow(row);
    context->EndUpdate();
}

void CQPTaskLinkPageGrid::WriteRow(CZRGridControlRow* row) {
    auto* user =
        static_cast<CZRInplaceEditBaseData*>(row != nullptr ? row->GetUserData() : nullptr);
    // A null row or null user data passes through the casts as null and ends in the return below.
    auto* rowData = dynamic_cast<CQPLinkGridData*>(user);
    if (rowData == nullptr) {
        return;
    }
    const SQPLinkRow& link = *rowData->GetRow();
    const auto from = fromTexts_.find(link.fromTaskId);
    // A task id without a candidate, such as -1, leaves the cell blank.
    row->GetCell(kColumnFrom)->SetText(from != fromTexts_.end() ? from->second : u"");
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
    // Taken before the move. It stays valid as linkRows grows, because the vector holds
    // unique_ptrs and the rows themselves don't move.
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
    // Removing from the highest shown row down keeps the remaining indexes right: with rows 2 and
    // 5 selected, taking out 5 first leaves 2 where it was.
    std::sort(shown.begin(), shown.end());
    const int32_t first = shown.front();
    // Ends any edit in progress before its row can be taken away.
    grid->CancelEdit();
    grid->ClearSelection();
    CZRGridControlContext* context = GetKernel()->GetContext();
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
        // Cleared before ForgetRowData, so that the grid row no longer refers to data being
        // dropped. The link row stays in linkRows, marked deleted, and later fills skip it.
        row->SetUserData(nullptr);
        if (rowData != nullptr) {
            rowData->GetRow()->deleted = true;
            ForgetRowData(rowData);
        }
        // RemoveNode wants the index under the root, which differs from the shown row, so the node
        // is searched for among the children.
        for (int32_t i = 0; i < root->GetChildCount(); ++i) {
            if (root->GetChild(i) == node) {
                grid->RemoveNode(root, i);
                break;
            }
        }
    }
    context->EndUpdate();
    // Shown rows that aren't children of the root. Say there is 1 of these and 5 links, and shown
    // rows 2 and 5 are deleted: 4 rows remain, fixed is 1, last is 3 and the focus goes to row 2.
    // With all links deleted, last is 0, below fixed, and no focus is set.
    const int32_t fixed = static_cast<int32_t>(grid->GetShownRows().size()) -
                          static_cast<int32_t>(root->GetChildCount());
    const int32_t last = static_cast<int32_t>(grid->GetShownRows().size()) - 1;
    if (last >= fixed) {
        grid->SetFocusCell(std::min(first, last), 0, true, true);
    }
}

// Must run while the link rows behind the grid are still alive, since it reads them through the
// row data. Null data only empties the grid.
void CQPTaskLinkPageGrid::StoreRows(CQPTaskInfoDlgData* data) {
    if (data != nullptr) {
        std::unordered_set<const SQPLinkRow*> listed;
        for (const std::unique_ptr<SQPLinkRow>& own : data->linkRows) {
            listed.insert(own.get());
        }
        for (const std::unique_ptr<CZRInplaceEditBaseData>& held : GetRowData()) {
            auto* linkData = dynamic_cast<const CQPLinkGridData*>(held.get());
            if (linkData == nullptr) {
                continue;
            }
            SQPLinkRow* row = linkData->GetRow();
            // Rows the data object already owns were edited in place and need nothing. A row owned
            // elsewhere is copied, so the data object never shares ownership.
            if (listed.count(row) == 0) {
                data->linkRows.push_back(std::make_unique<SQPLinkRow>(*row));
                listed.insert(data->linkRows.back().get());
            }
        }
    }
    RemoveRows();
}
