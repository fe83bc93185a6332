/*
 * Builds a grid in two steps, owns the data behind its rows and has a row rewritten after one of
 * its cells was stored. BeginBuild opens an update that EndBuild closes, so a derived class must
 * call both, in that order, and set up its column editors in between. Rows hold bare pointers into
 * rowData_, which is why rows go before their data.
 */
#include "dialogs/page_grid.h"

#include "dialogs/grid_fill_p.h"
#include "ui/grid/grid_kernel.h"

namespace {

constexpr int32_t kCellStored = 2;
constexpr int32_t kMouseDown = 17;

}  // namespace

CQPPageGrid::CQPPageGrid() = default;

CQPPageGrid::~CQPPageGrid() {
    // The grid outlives this destructor body, so an open edit is ended and both links back to this
    // object are cut while it is still whole.
    if (CZRGridControl* grid = GetGrid()) {
        grid->CancelEdit();
        grid->RemoveListener(this);
        grid->SetRowsComparator(nullptr);
    }
}

CZRGridControl* CQPPageGrid::GetGrid() const {
    return kernel_ != nullptr ? kernel_->GetGridControl() : nullptr;
}

CZRGridControl* CQPPageGrid::BeginBuild(std::initializer_list<Column> columns) {
    kernel_ = std::make_unique<CZRGridKernel>(nullptr);
    kernel_->Init();
    CZRGridControl* grid = GetGrid();
    kernel_->GetContext()->BeginUpdate();
    for (const Column& column : columns) {
        grid->AddColumn(column.width, hmp::dialogs::KeyedText(column.title));
    }
    grid->ShowHeaderRow(true);
    for (int32_t column = 0; column < static_cast<int32_t>(columns.size()); ++column) {
        CZRGridControlColumnHeader* header = grid->GetColumnHeader(column);
        header->SetFlagField(hmp::grid::kCellHAlignMask, 3, 0);
        header->SetFlagField(hmp::grid::kCellVAlignMask, 3, 2);
    }
    return grid;
}

void CQPPageGrid::EndBuild() {
    kernel_->GetContext()->EndUpdate();
    CZRGridControl* grid = GetGrid();
    // Attached last, so nothing that happens during the build reaches OnNotify.
    grid->SetRowsComparator(this);
    grid->AddListener(this);
}

CZRGridControlRow* CQPPageGrid::AppendRow(std::unique_ptr<CZRInplaceEditBaseData> data) {
    CZRGridControlRow* row = GetGrid()->GetRoot()->InsertChild(-1)->GetHeldRow();
    // The row gets the bare pointer and rowData_ the ownership. Moving the unique_ptr, or growing
    // the vector, leaves the data at the same address.
    row->SetUserData(data.get());
    rowData_.push_back(std::move(data));
    return row;
}

void CQPPageGrid::RemoveRows() {
    if (CZRGridControl* grid = GetGrid()) {
        grid->CancelEdit();
        CZRGridControlContext* context = kernel_->GetContext();
        context->BeginUpdate();
        hmp::dialogs::RemoveAllRows(grid);
        context->EndUpdate();
    }
    rowData_.clear();
}

void CQPPageGrid::ForgetRowData(const CZRInplaceEditBaseData* data) {
    // This deletes the data, so the row that pointed to it must not have its user data used
    // afterwards.
    std::erase_if(rowData_, [data](const auto& held) { return held.get() == data; });
}

bool CQPPageGrid::OnNotify(CZRBroadcaster*, CZRNotification* message) {
    auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message);
    if (grid == nullptr) {
        return false;
    }
    if (grid->GetCode() == kCellStored) {
        if (CZRGridControl* control = GetGrid()) {
            CZRGridControlContext* context = kernel_->GetContext();
            context->BeginUpdate();
            // The message's first parameter is the index of the row whose cell was stored.
            WriteRow(control->GetRow(grid->GetParam1()));
            context->EndUpdate();
        }
    } else if (grid->GetCode() == kMouseDown) {
        grid->SetParam2(0);
    }
    return false;
}
