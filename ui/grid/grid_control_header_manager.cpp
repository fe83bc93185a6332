/*
 * Keeps the grid's columns: their widths, limits, captions and editors, and the order in which
 * they are shown. Two numberings run through the code: a column's index is its place in the
 * manager's record, while its display position is its place in `display_order_`, which holds
 * indexes and leaves out hidden columns. Column headers hold their own properties in a state
 * record and ask the manager, their parent, where they are shown. Changes that affect layout run
 * between BeginChange and EndChange, which must stay balanced on every path. After a load,
 * AfterHeaderLoad has to run to restore parents, listeners and numbering.
 */
#include "ui/grid/grid_control_header_manager.h"

#include <algorithm>
#include <set>

#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

using ColumnRef = CZRGridRef<CZRGridControlColumnHeader>;

// Columns are compared by object ID and in order. The four-iterator form of std::equal also
// returns false when the lengths differ, so neither list is read past its end.
bool SameColumns(const std::vector<ColumnRef>& a, const std::vector<ColumnRef>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const ColumnRef& x, const ColumnRef& y) { return x.GetObjectID() == y.GetObjectID(); });
}

// A caller may have no layout flags at hand; null is accepted and nothing is marked.
void SetColumnFlags(bool* flags) {
    if (flags) {
        flags[CZRGridControlContext::kColumnsChanged] = true;
        flags[CZRGridControlContext::kExtentChanged] = true;
    }
}

}  // namespace

// --- column header -----------------------------------------------------------------------------

bool CZRGridControlColumnHeaderProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked, so `other` must be a record of this same type.
    const auto& o = static_cast<const CZRGridControlColumnHeaderProp&>(other);
    return CZRGridControlObjectProp::IsEqual(other) && flags == o.flags && width == o.width &&
           caption == o.caption && check_box == o.check_box && flag_a == o.flag_a &&
           resizable == o.resizable && min_width == o.min_width && max_width == o.max_width &&
           flag_b == o.flag_b && display_kind == o.display_kind && editor == o.editor &&
           index == o.index;
}

// The base part is copied first, then the same fields that IsEqual compares. A field added to the
// record belongs in both lists, or a copy would no longer compare equal to its source.
void CZRGridControlColumnHeaderProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlColumnHeaderProp&>(other);
    flags = o.flags;
    width = o.width;
    caption = o.caption;
    check_box = o.check_box;
    flag_a = o.flag_a;
    resizable = o.resizable;
    min_width = o.min_width;
    max_width = o.max_width;
    flag_b = o.flag_b;
    display_kind = o.display_kind;
    editor = o.editor;
    index = o.index;
}

CZRObjectT<GridClassID>* CZRGridControlColumnHeader::Create(CZRGridContext* context) {
    return new CZRGridControlColumnHeader(context);
}

const ClassID* CZRGridControlColumnHeader::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlColumnHeader);
}

// Null when the column has no parent or the parent is of another type; callers test for it.
CZRGridControlHeaderManager* CZRGridControlColumnHeader::Manager() const {
    return dynamic_cast<CZRGridControlHeaderManager*>(GetParent());
}

// Reading must follow the order of writing field by field, since the stream carries no names to
// match them up. Changing the order or adding a field here alters the stored layout.
void CZRGridControlColumnHeader::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlColumnHeaderProp>(archive);
    if (!record) {
        return;
    }
    if (archive.IsStoring()) {
        archive << record->flags << record->width;
        archive.WriteWString(record->caption);
        archive << record->flag_a << record->resizable << record->min_width << record->max_width
                << record->flag_b << record->display_kind << record->index;
        return;
    }
    archive >> record->flags >> record->width;
    archive.ReadWString(record->caption);
    archive >> record->flag_a >> record->resizable >> record->min_width >> record->max_width >>
        record->flag_b >> record->display_kind >> record->index;
    // The editor is a live pointer that is not written to the archive, so a loaded column starts
    // without one until SetEditData is called.
    record->editor = nullptr;
}

// A hidden column takes no room, so its width is 0 here while the stored width is kept for when it
// is shown again.
double CZRGridControlColumnHeader::GetWidth() const {
    return GetDisplayPosition() < 0 ? 0.0 : GetStoredWidth();
}

double CZRGridControlColumnHeader::GetStoredWidth() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->width : 0.0;
}

// Clamps to the limits before comparing with the current width, so a request that ends at the same
// value changes nothing and sends no message.
void CZRGridControlColumnHeader::SetWidth(double width) {
    const auto* current = ReadProp<CZRGridControlColumnHeaderProp>();
    if (!current) {
        return;
    }
    // A limit of -1 or less means no limit. The maximum is applied last and wins a conflict: with
    // minimum 50 and maximum 30, a width of 20 becomes 50 and then 30.
    if (current->min_width > -1.0 && width < current->min_width) {
        width = current->min_width;
    }
    if (current->max_width > -1.0 && width > current->max_width) {
        width = current->max_width;
    }
    if (width == current->width) {
        return;
    }
    // In a bracket of its own, so that a lone width change is laid out and undone as a step.
    BeginChange();
    // Taken before the record is written, because the message must carry the former width. The
    // message holds the address of this local, so listeners may read it only during the broadcast.
    const double old = current->width;
    if (auto* record = GetCurrentStateAs<CZRGridControlColumnHeaderProp>()) {
        record->width = width;
    }
    SetColumnFlags(GetLayoutFlags());
    CZRGridSizeMessage message(0, GetIndex(), &old);
    BroadcastMessage(&message);
    EndChange();
}

double CZRGridControlColumnHeader::GetMinWidth() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->min_width : -1.0;
}

double CZRGridControlColumnHeader::GetMaxWidth() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->max_width : -1.0;
}

// The outer bracket joins the new limit and the width it may force into one change.
void CZRGridControlColumnHeader::SetMinWidth(double width) {
    BeginChange();
    Modify<CZRGridControlColumnHeaderProp>([width](const auto& p) { return p.min_width == width; },
                                           [width](auto& p) { p.min_width = width; });
    // Setting the stored width again runs it through the new limit: stored 40 with a new minimum
    // of 60 becomes 60. GetWidth would not do here, since it gives 0 for a hidden column and the
    // real width would be lost.
    SetWidth(GetStoredWidth());
    EndChange();
}

void CZRGridControlColumnHeader::SetMaxWidth(double width) {
    BeginChange();
    Modify<CZRGridControlColumnHeaderProp>([width](const auto& p) { return p.max_width == width; },
                                           [width](auto& p) { p.max_width = width; });
    // As with the minimum, this pulls the stored width inside the new limit: 120 with a new
    // maximum of 100 becomes 100.
    SetWidth(GetStoredWidth());
    EndChange();
}

std::u16string CZRGridControlColumnHeader::GetCaption() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->caption : std::u16string();
}

void CZRGridControlColumnHeader::SetCaption(const std::u16string& caption) {
    if (auto* record = GetCurrentStateAs<CZRGridControlColumnHeaderProp>()) {
        record->caption = caption;
    }
}

bool CZRGridControlColumnHeader::IsResizable() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record && record->resizable != 0;
}

void CZRGridControlColumnHeader::SetResizable(bool resizable) {
    if (auto* record = GetCurrentStateAs<CZRGridControlColumnHeaderProp>()) {
        record->resizable = resizable ? 1 : 0;
    }
}

bool CZRGridControlColumnHeader::IsCheckBoxColumn() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record && record->check_box != 0;
}

void CZRGridControlColumnHeader::SetCheckBoxColumn(bool check_box) {
    const uint8_t value = check_box ? 1 : 0;
    // The first function tells whether the record already holds the value, the second writes it.
    // The other Modify calls follow the same pattern.
    Modify<CZRGridControlColumnHeaderProp>([value](const auto& p) { return p.check_box == value; },
                                           [value](auto& p) { p.check_box = value; });
}

int32_t CZRGridControlColumnHeader::GetDisplayKind() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->display_kind : 2;
}

void CZRGridControlColumnHeader::SetDisplayKind(int32_t kind) {
    Modify<CZRGridControlColumnHeaderProp>([kind](const auto& p) { return p.display_kind == kind; },
                                           [kind](auto& p) { p.display_kind = kind; });
}

CZRCustomInplaceEdit* CZRGridControlColumnHeader::GetEditData() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->editor : nullptr;
}

// The editor is stored in the record and also attached to the grid, when the column has a context
// with one. Null clears the column's editor and attaches nothing.
void CZRGridControlColumnHeader::SetEditData(CZRCustomInplaceEdit* editor) {
    if (auto* record = GetCurrentStateAs<CZRGridControlColumnHeaderProp>()) {
        record->editor = editor;
    }
    CZRGridControlContext* context = GetGridContext();
    CZRGridControlCustom* grid = context ? context->GetGridControlCustom() : nullptr;
    if (grid && editor) {
        grid->AttachEditData(editor);
    }
}

int32_t CZRGridControlColumnHeader::GetIndex() const {
    const auto* record = ReadProp<CZRGridControlColumnHeaderProp>();
    return record ? record->index : -1;
}

// The index mirrors the column's place in the manager's list and is kept in step by
// RenumberColumns. Setting it does not move the column; MoveTo does that for the display order.
void CZRGridControlColumnHeader::SetIndex(int32_t index) {
    const auto* current = ReadProp<CZRGridControlColumnHeaderProp>();
    if (!current || current->index == index) {
        return;
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlColumnHeaderProp>()) {
        record->index = index;
    }
}

// Gives -1 both for a hidden column and for one without a manager, which is why GetWidth treats
// the two alike.
int32_t CZRGridControlColumnHeader::GetDisplayPosition() const {
    CZRGridControlHeaderManager* manager = Manager();
    return manager ? manager->GetDisplayPosition(GetIndex()) : -1;
}

void CZRGridControlColumnHeader::MoveTo(int32_t display_position) {
    if (CZRGridControlHeaderManager* manager = Manager()) {
        manager->MoveColumn(GetIndex(), display_position);
    }
}

// --- header manager ----------------------------------------------------------------------------

bool CZRGridControlHeaderManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto& o = static_cast<const CZRGridControlHeaderManagerProp&>(other);
    return CZRGridControlObjectProp::IsEqual(other) && SameColumns(columns, o.columns) &&
           header_row_shown == o.header_row_shown && height == o.height &&
           fixed_rows == o.fixed_rows && fixed_columns == o.fixed_columns;
}

void CZRGridControlHeaderManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlHeaderManagerProp&>(other);
    columns = o.columns;
    header_row_shown = o.header_row_shown;
    height = o.height;
    fixed_rows = o.fixed_rows;
    fixed_columns = o.fixed_columns;
}

const ClassID* CZRGridControlHeaderManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlHeaderManager);
}

// The held row comes first, then the column references, the display order with its count, and the
// remaining fields. Both branches must keep this order.
void CZRGridControlHeaderManager::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlHeaderManagerProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    SerializeRowRef(archive, objects);
    if (archive.IsStoring()) {
        objects->WriteObjectRefList(archive, record->columns);
        archive << static_cast<uint32_t>(display_order_.size());
        for (int32_t column : display_order_) {
            archive << column;
        }
        archive << record->header_row_shown << record->height << record->fixed_rows
                << record->fixed_columns;
        return;
    }
    objects->ReadObjectRefList(archive, record->columns);
    uint32_t count = 0;
    archive >> count;
    display_order_.clear();
    // The count comes from the archive, so it is checked before anything is sized by it. Values
    // above 0x7FFFFFFF would not fit the signed argument. On failure the display order stays empty
    // and the fields after it are not read.
    if (count > 0x7FFFFFFFu || !archive.CheckCount(static_cast<int32_t>(count), 4)) {
        archive.SetFailed();
        return;
    }
    display_order_.resize(count);
    // The entries are taken as they come; AfterHeaderLoad later drops those that are repeated or
    // out of range.
    for (int32_t& column : display_order_) {
        archive >> column;
    }
    archive >> record->header_row_shown >> record->height >> record->fixed_rows >>
        record->fixed_columns;
}

int32_t CZRGridControlHeaderManager::GetColumnCount() const {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    return record ? static_cast<int32_t>(record->columns.size()) : 0;
}

// Takes a stored index, not a display position. Null means the index is out of range or the
// reference there is empty, so callers must test the result.
CZRGridControlColumnHeader* CZRGridControlHeaderManager::GetColumnHeader(int32_t index) const {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    if (!record || index < 0 || index >= static_cast<int32_t>(record->columns.size())) {
        return nullptr;
    }
    return record->columns[static_cast<size_t>(index)].Get();
}

int32_t CZRGridControlHeaderManager::AddColumn(double width, const std::u16string& caption) {
    return InsertColumn(GetColumnCount(), width, caption);
}

// Returns the index the column really got, or -1 if it could not be created. A negative index
// becomes 0, and one past the end appends: index 7 with three columns gives 3.
int32_t CZRGridControlHeaderManager::InsertColumn(int32_t index, double width,
                                                  const std::u16string& caption) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !IsAlive()) {
        return -1;
    }
    BeginChange();
    auto* column = dynamic_cast<CZRGridControlColumnHeader*>(
        objects->CreateObject(ZR_CLASS_ID(CZRGridControlColumnHeader)));
    if (!column) {
        // The bracket is already open at this point, so this early exit has to close it too.
        EndChange();
        return -1;
    }
    // The parent is set before the calls below, because the column reaches its manager, and
    // through it its display position, by way of the parent.
    column->SetParent(this);
    column->AddListener(this);
    int32_t result = 0;
    if (auto* record = GetCurrentStateAs<CZRGridControlHeaderManagerProp>()) {
        const auto count = static_cast<int32_t>(record->columns.size());
        if (index < 0) {
            index = 0;
        }
        if (index < count) {
            record->columns.insert(record->columns.begin() + index, ColumnRef(column));
            result = index;
        } else {
            record->columns.emplace_back(column);
            result = count;
        }
    }
    // The column needs its index before SetWidth runs, since the size message sent from there
    // carries it.
    RenumberColumns();
    MoveColumn(result, result);
    column->SetCaption(caption);
    column->SetWidth(width);
    OnColumnInserted(result);
    RefreshGrid();
    EndChange();
    return result;
}

void CZRGridControlHeaderManager::RenumberColumns() {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    if (!record) {
        return;
    }
    int32_t index = 0;
    for (const ColumnRef& column : record->columns) {
        if (column) {
            column->SetIndex(index);
        }
        // An empty reference still uses up a number, so an index always equals the place in the
        // list.
        ++index;
    }
}

int32_t CZRGridControlHeaderManager::GetFixedColumnCount() const {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    if (!record) {
        return 0;
    }
    // Clamped on reading, not on setting: a stored 5 reads as 3 while there are three columns, and
    // as 5 once there are enough. A negative value reads as 0.
    return std::clamp(record->fixed_columns, 0, static_cast<int32_t>(record->columns.size()));
}

void CZRGridControlHeaderManager::SetFixedColumnCount(int32_t count) {
    Modify<CZRGridControlHeaderManagerProp>(
        [count](const auto& p) { return p.fixed_columns == count; },
        [count](auto& p) { p.fixed_columns = count; });
}

int32_t CZRGridControlHeaderManager::GetFixedRowCount() const {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    return record ? record->fixed_rows : 0;
}

// Maps a display position to a stored index, the reverse of GetDisplayPosition. The -1 for a
// position outside the shown columns can go straight into GetColumnHeader, which answers it with
// null.
int32_t CZRGridControlHeaderManager::GetColumnAt(int32_t display_position) const {
    if (display_position < 0 || display_position >= GetShownColumnCount()) {
        return -1;
    }
    return display_order_[static_cast<size_t>(display_position)];
}

CZRGridControlColumnHeader* CZRGridControlHeaderManager::GetColumnHeaderAt(
    int32_t display_position) const {
    return GetColumnHeader(GetColumnAt(display_position));
}

int32_t CZRGridControlHeaderManager::GetDisplayPosition(int32_t column_index) const {
    if (column_index < 0) {
        return -1;
    }
    // A linear search through the display order; a column that is not in it is hidden and gives
    // -1.
    const auto found = std::find(display_order_.begin(), display_order_.end(), column_index);
    return found == display_order_.end() ? -1
                                         : static_cast<int32_t>(found - display_order_.begin());
}

// Shows, hides or moves a column. A negative `to` takes it out of the display order and so hides
// it; its entry in the column list, and with it its index and stored width, is untouched.
void CZRGridControlHeaderManager::MoveColumn(int32_t column_index, int32_t to) {
    if (column_index < 0 || column_index >= GetColumnCount()) {
        return;
    }
    // A `to` equal to the index is let through, so that InsertColumn can place a new column that
    // falls within the fixed range.
    if (column_index < GetFixedColumnCount() && to != column_index) {
        return;  // a row-header column stays where it is
    }
    const int32_t shown = GetShownColumnCount();
    if (to > shown) {
        to = shown;
    }
    BeginChange();
    const int32_t at = GetDisplayPosition(column_index);
    if (at >= 0) {
        display_order_.erase(display_order_.begin() + at);
        if (to >= 0) {
            // Lands right after the column that was shown at `to`.
            const int32_t position = at > to ? to + 1 : to;
            // With 0, 1, 2, 3 shown, moving column 3 to 1 gives 0, 1, 3, 2, and moving column 0 to
            // 2 gives 1, 2, 0, 3. The order is one entry shorter after the erase, so a `to` of 4
            // for column 0 lies past its end and must append.
            if (position >= static_cast<int32_t>(display_order_.size())) {
                display_order_.push_back(column_index);
            } else {
                display_order_.insert(display_order_.begin() + position, column_index);
            }
        }
    } else if (to >= 0) {
        // The column was hidden and nothing was erased, so it goes in at `to` itself without a
        // shift.
        display_order_.insert(display_order_.begin() + to, column_index);
    }
    RefreshGrid();
    SetColumnFlags(GetLayoutFlags());
    EndChange();
}

// The flag and the fixed row count are written together, so the header row is fixed exactly when
// this shows it.
void CZRGridControlHeaderManager::ShowHeaderRow(bool shown) {
    const uint8_t value = shown ? 1 : 0;
    const auto* current = ReadProp<CZRGridControlHeaderManagerProp>();
    if (!current || current->header_row_shown == value) {
        return;
    }
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlHeaderManagerProp>()) {
        record->header_row_shown = value;
        record->fixed_rows = shown ? 1 : 0;
    }
    RefreshGrid();
    EndChange();
}

// Answers from the fixed row count rather than the flag, so callers can use the result as a number
// of rows as well as a condition.
int32_t CZRGridControlHeaderManager::IsHeaderRowShown() const {
    return GetFixedRowCount();
}

double CZRGridControlHeaderManager::GetHeaderHeight() const {
    const auto* record = ReadProp<CZRGridControlHeaderManagerProp>();
    return record ? record->height : 25.0;
}

void CZRGridControlHeaderManager::TakeCellsFrom(CZRGridControlRow& row) {
    if (CZRGridControlRow* header = GetHeldRow()) {
        header->TakeCellsFrom(row);
    }
}

// Puts the manager in order once its objects are loaded: the header row first, then the column
// list, the display order, and last the links and numbers that depend on them.
void CZRGridControlHeaderManager::AfterHeaderLoad() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    CZRGridControlRow* held = GetHeldRow();
    const bool plain = held && !held->IsKindOf(ZR_CLASS_ID(CZRGridControlHeaderRow));
    // A plain row is replaced only in files of a format below 2; a later format keeps the row it
    // has. With no row at all, one is created whatever the format.
    if ((objects->GetLoadedFormatVersion() < 2 && plain) || !held) {
        auto* header = dynamic_cast<CZRGridControlRow*>(
            objects->CreateObject(ZR_CLASS_ID(CZRGridControlHeaderRow)));
        if (header && header != held) {
            if (held) {
                // The cells move over before the old row is marked deleted, while it is still
                // alive to give them up.
                header->TakeCellsFrom(*held);
                if (held->IsAlive()) {
                    held->MarkDeleted();
                }
            }
            SetRow(header);
        }
    }
    // Entries that name no column go: empty column references, display entries outside the
    // columns or repeated.
    if (const auto* current = ReadProp<CZRGridControlHeaderManagerProp>();
        current && std::any_of(current->columns.begin(), current->columns.end(),
                               [](const ColumnRef& column) { return column.IsNull(); })) {
        if (auto* record = GetCurrentStateAs<CZRGridControlHeaderManagerProp>()) {
            record->columns.erase(
                std::remove_if(record->columns.begin(), record->columns.end(),
                               [](const ColumnRef& column) { return column.IsNull(); }),
                record->columns.end());
        }
    }
    // Counted after the empty references are gone, so that the range check below uses the final
    // number of columns.
    const int32_t count = GetColumnCount();
    std::set<int32_t> seen;
    // With three columns, 2, 0, 2, 5, -1 becomes 2, 0. `seen` is captured by reference because the
    // algorithm may copy the predicate, and the copies must share one set. Columns absent from the
    // order are not added, since absence means hidden.
    display_order_.erase(std::remove_if(display_order_.begin(), display_order_.end(),
                                        [count, &seen](int32_t column) {
                                            return column < 0 || column >= count ||
                                                   !seen.insert(column).second;
                                        }),
                         display_order_.end());
    // Gives loaded columns the same parent and listener links that InsertColumn sets up for new
    // ones.
    for (int32_t i = 0; i < count; ++i) {
        if (CZRGridControlColumnHeader* column = GetColumnHeader(i)) {
            column->SetParent(this);
            column->AddListener(this);
        }
    }
    // Removing empty references may have shifted columns, so the indexes read from the archive are
    // written anew.
    RenumberColumns();
    AttachRow();
}
