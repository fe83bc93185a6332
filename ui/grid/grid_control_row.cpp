/*
 * Implements grid rows, their cells and the container that holds a row, keeping their undoable
 * state in record objects that are read through ReadProp and written through GetCurrentStateAs. A
 * row's record holds the ordered cell references, while a cell finds its row through its parent
 * and caches its column index, so list edits have to keep parent and index in step. Style resolves
 * from an own style, then a shared id, then a fallback, which for a cell is its row. Rows and
 * cells listen to the style they resolve to, and AttachRow and SyncListening rebuild those links
 * from the records.
 */
#include "ui/grid/grid_control_row.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "framework/kernel/cached_cast.h"
#include "ui/controls/rich_text_service.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_header_manager.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace {

using CellRef = CZRGridRef<CZRGridControlCell>;

// Lists match only with equal length and equal object ids in the same order; two cells with the
// same content but different ids count as different.
bool SameCells(const std::vector<CellRef>& a, const std::vector<CellRef>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const CellRef& x, const CellRef& y) { return x.GetObjectID() == y.GetObjectID(); });
}

CZRGridControlCustom* GridOf(const CZRGridControlObject& object) {
    CZRGridControlContext* context = object.GetGridContext();
    return context ? context->GetGridControlCustom() : nullptr;
}

// Null when the object has no object manager, so callers test the result before use.
CZRGridControlStyleManager* StyleManagerOf(const CZRGridControlObject& object) {
    CZRObjectManagerT<GridClassID>* objects = object.GetObjectManager();
    return objects ? hmp::framework::CachedCast<CZRGridControlStyleManager>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)))
                   : nullptr;
}

CZRGridControlStyle* DefaultStyleOf(const CZRGridControlObject& object) {
    CZRGridControlStyleManager* styles = StyleManagerOf(object);
    return styles ? styles->GetDefaultStyle() : nullptr;
}

// The live grid style a shared style id names, through the load's id translation.
CZRGridControlStyle* SharedStyle(const CZRGridControlObject& object, int32_t id) {
    CZRObjectManagerT<GridClassID>* objects = object.GetObjectManager();
    auto* style =
        objects ? dynamic_cast<CZRGridControlStyle*>(objects->FindObjectById(id, true)) : nullptr;
    // A style that is found but already marked deleted counts as missing.
    return style && style->IsAlive() ? style : nullptr;
}

// Leaves every style but `keep` and listens to `keep`.
void ListenToStyleOnly(CZRListener& listener, CZRGridControlStyle* keep) {
    // A copy: leaving a style changes the list.
    const auto broadcasters = listener.GetBroadcasters();
    for (CZRBroadcaster* broadcaster : broadcasters) {
        // Only styles are considered here; broadcasters of other kinds keep this listener.
        auto* style = dynamic_cast<CZRGridControlStyle*>(broadcaster);
        if (style && style != keep) {
            style->RemoveListener(&listener);
        }
    }
    // With a null `keep` the loop has left every style and none is joined, which is how deleted
    // rows and cells stop hearing from styles.
    if (keep) {
        keep->AddListener(&listener);
    }
}

// Cells without a style of their own follow the row's.
void SyncCellListening(const CZRGridControlRow& row) {
    for (int32_t i = 0; i < row.GetCellCount(); ++i) {
        if (CZRGridControlCell* cell = row.GetCell(i)) {
            cell->SyncListening();
        }
    }
}

// Accepts a null array, so callers can pass GetLayoutFlags() straight in.
void SetFlag(bool* flags, int index) {
    if (flags) {
        flags[index] = true;
    }
}

}  // namespace

// The style reference of rows and cells: an own style or a shared style id in the record,
// with the style registration moved around each change.
struct CZRGridStyleReference {
    template <class Prop, class Owner>
    static void SetStyle(Owner& owner, IZRStyle* style) {
        // Null is a valid argument and clears the own style, while a non-null style of another
        // class is refused. Assigning the own style already in place does nothing, and neither
        // does passing null when there is none.
        auto* grid_style = dynamic_cast<CZRGridControlStyle*>(style);
        const auto* record = owner.template ReadProp<Prop>();
        if ((style && !grid_style) || !record || record->own_style.Get() == grid_style) {
            return;
        }
        // The owner's version runs Restyle and adds its own follow-up: a row also moves its cells
        // and repaints, a cell only moves its registration.
        owner.ChangeEffectiveStyle([grid_style](Prop& p) { p.own_style.Assign(grid_style); });
    }

    template <class Prop, class Owner>
    static int32_t GetStyleID(const Owner& owner) {
        const auto* record = owner.template ReadProp<Prop>();
        // Without a record the answer is -1, which GetStyle treats like any id of zero or below:
        // no shared style.
        return record ? record->style_id : -1;
    }

    template <class Prop, class Owner>
    static void SetStyleID(Owner& owner, int32_t id) {
        const auto* record = owner.template ReadProp<Prop>();
        if (!record || record->style_id == id) {
            return;
        }
        // An own style outranks the id in GetStyle, so while one is set the new id is stored but
        // does not change the style that applies.
        owner.ChangeEffectiveStyle([id](Prop& p) { p.style_id = id; });
    }

    // Moves the owner's registration from its effective style to the one after the change.
    template <class Prop, class Owner, class Change>
    static void Restyle(Owner& owner, Change change) {
        // GetStyle resolves from the record, so the old style has to be looked up before the
        // change; afterwards it could no longer be found to leave it.
        if (CZRGridControlStyle* old = owner.GetStyle()) {
            old->RemoveListener(&owner);
        }
        if (auto* record = owner.template GetCurrentStateAs<Prop>()) {
            change(*record);
        }
        // The same call now resolves against the changed record. If the effective style did not
        // change, the removal and this addition cancel out.
        if (CZRGridControlStyle* now = owner.GetStyle()) {
            now->AddListener(&owner);
        }
    }

    // Made on first use, based on the style that applied, in one step: the new style and the
    // reference to it. `listen` registers the owner once the reference is set.
    template <class Prop, class Owner, class Listen>
    static CZRGridControlStyle* GetOwnStyle(Owner& owner, Listen listen) {
        const auto* record = owner.template ReadProp<Prop>();
        if (!record) {
            return nullptr;
        }
        // Later calls return the existing style and open no change.
        if (CZRGridControlStyle* own = record->own_style.Get()) {
            return own;
        }
        CZRGridControlStyleManager* styles = StyleManagerOf(owner);
        if (!styles) {
            return nullptr;
        }
        owner.BeginChange();
        // Resolved before the new reference is written; after that GetStyle would return the new
        // style, and the owner would stay registered with the former one.
        CZRGridControlStyle* applied = owner.GetStyle();
        if (applied) {
            applied->RemoveListener(&owner);
        }
        CZRGridControlStyle* own = styles->CreateDerivedStyle(applied, true);
        if (auto* writable = owner.template GetCurrentStateAs<Prop>()) {
            writable->own_style.Assign(own);
        }
        // Runs after the reference is stored because the row's callback, and the cells it updates,
        // look the style up again through GetStyle.
        listen(own);
        owner.EndChange();
        return own;
    }

    template <class Prop, class Owner>
    static bool HasOwnStyle(const Owner& owner) {
        const auto* record = owner.template ReadProp<Prop>();
        return record && !record->own_style.IsNull();
    }
};

// --- row container -----------------------------------------------------------------------------

void CZRGridControlRowContainer::SetRow(CZRGridControlRow* row) {
    // The old row is unlinked only if it still names this container; a row that has since moved
    // elsewhere keeps its newer link. Replacing a row does not delete it.
    if (CZRGridControlRow* old = row_.Get(); old && old != row && old->GetContainer() == this) {
        old->SetContainer(nullptr);
    }
    row_.Assign(row);
    if (row) {
        row->SetContainer(this);
    }
}

// Marks the row deleted but keeps the reference in row_.
void CZRGridControlRowContainer::DeleteRow() {
    if (CZRGridControlRow* row = row_.Get(); row && row->IsAlive()) {
        row->MarkDeleted();
    }
}

// Rebuilds the links that live outside the records: the row's container, the style registrations
// of row and cells, and the column indexes. Cells resolve their fallback style through the row, so
// they need their parent set beforehand.
void CZRGridControlRowContainer::AttachRow() {
    CZRGridControlRow* row = row_.Get();
    if (!row) {
        return;
    }
    row->SetContainer(this);
    row->SyncListening();
    for (int32_t i = 0; i < row->GetCellCount(); ++i) {
        if (CZRGridControlCell* cell = row->GetCell(i)) {
            cell->SyncListening();
        }
    }
    row->RenumberCells();
}

void CZRGridControlRowContainer::SerializeRowRef(CZRArch& archive,
                                                 CZRObjectManagerT<GridClassID>* objects) {
    // A missing object manager fails the whole archive here, whereas the Serialize methods of row
    // and cell just return.
    if (!objects) {
        archive.SetFailed();
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, row_);
    } else {
        objects->ReadObjectRef(archive, row_);
    }
}

// --- row record --------------------------------------------------------------------------------

bool CZRGridControlRowProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked, so `other` must be a row record. A field added to the record belongs
    // both here and in CopyFrom; left out here, a change to that field alone would still compare
    // as equal.
    const auto& o = static_cast<const CZRGridControlRowProp&>(other);
    return CZRGridControlObjectProp::IsEqual(other) && SameCells(cells, o.cells) &&
           flag_byte == o.flag_byte && height == o.height && user_data == o.user_data &&
           value == o.value && resizable == o.resizable && min_height == o.min_height &&
           max_height == o.max_height && own_style.GetObjectID() == o.own_style.GetObjectID() &&
           style_id == o.style_id;
}

void CZRGridControlRowProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlRowProp&>(other);
    // Copies references, not cells: afterwards both records name the same cell objects.
    cells = o.cells;
    flag_byte = o.flag_byte;
    height = o.height;
    user_data = o.user_data;
    value = o.value;
    resizable = o.resizable;
    min_height = o.min_height;
    max_height = o.max_height;
    own_style = o.own_style;
    style_id = o.style_id;
}

// --- row ---------------------------------------------------------------------------------------

CZRObjectT<GridClassID>* CZRGridControlRow::Create(CZRGridContext* context) {
    return new CZRGridControlRow(context);
}

const ClassID* CZRGridControlRow::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlRow);
}

// Hands back the first valid header row the context's object manager already holds and makes a new
// one only when there is none, so the caller may receive an object that is already in use.
CZRObjectT<GridClassID>* CZRGridControlHeaderRow::Create(CZRGridContext* context) {
    if (CZRObjectManagerT<GridClassID>* objects = context ? context->GetObjectManager() : nullptr) {
        for (const auto& entry : objects->GetObjects()) {
            if (entry.second->IsValid() &&
                objects->IsSameClass(entry.second->GetClassID(),
                                     ZR_CLASS_ID(CZRGridControlHeaderRow))) {
                return entry.second;
            }
        }
    }
    return new CZRGridControlHeaderRow(context);
}

const ClassID* CZRGridControlHeaderRow::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlHeaderRow);
}

CZRGridControlCustom* CZRGridControlRow::Grid() const {
    return GridOf(*this);
}

CZRGridControlStyleManager* CZRGridControlRow::StyleManager() const {
    return StyleManagerOf(*this);
}

// Reading must follow the writing order exactly: cells, flag byte, height, value, resizable,
// limits, style id, own style. A new field has to be added to both branches at the same place.
void CZRGridControlRow::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlRowProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRefList(archive, record->cells);
        archive << record->flag_byte << record->height << record->value << record->resizable
                << record->min_height << record->max_height << record->style_id;
        objects->WriteObjectRef(archive, record->own_style);
        return;
    }
    // The cells held before the load are replaced by those in the archive; without this they would
    // stay alive with no row listing them.
    for (CellRef& cell : record->cells) {
        if (cell && cell->IsAlive()) {
            cell->MarkDeleted();
        }
    }
    record->cells.clear();
    objects->ReadObjectRefList(archive, record->cells);
    archive >> record->flag_byte >> record->height >> record->value >> record->resizable >>
        record->min_height >> record->max_height >> record->style_id;
    // User data is a raw pointer that is not written to the archive, so a loaded row starts
    // without it.
    record->user_data = nullptr;
    objects->ReadObjectRef(archive, record->own_style);
}

void CZRGridControlRow::OnCreate() {
    // Keeps a repeated call from resetting the height and adding a second set of cells.
    if (created_) {
        return;
    }
    created_ = true;
    CZRGridControlCustom* grid = Grid();
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        // Without a grid to ask, the height starts at 20.
        record->height = grid ? grid->GetDefaultRowHeight() : 20.0;
    }
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    // During a load the cells come from the archive, so none are made here.
    if (grid && objects && !objects->IsLoading()) {
        const int32_t columns = grid->GetColumnCount();
        if (GetCellCount() == 0) {
            AppendNewCells(columns);
        } else {
            // New cells go in front of those already present. With one cell X and three columns,
            // inserting at 0, 1 and 2 gives n0 X, then n0 n1 X, then n0 n1 n2 X.
            for (int32_t i = 0; i < columns; ++i) {
                AddCell(i);
            }
        }
    }
    SetFlag(GetLayoutFlags(), CZRGridControlContext::kRowsChanged);
    SetFlag(GetLayoutFlags(), CZRGridControlContext::kExtentChanged);
    if (CZRGridControlStyle* style = DefaultStyleOf(*this)) {
        style->AddListener(this);
    }
}

// Fills a row in one pass instead of calling AddCell for each column, which would renumber the
// whole list every time. Does nothing for a deleted row, a missing object manager or a count of
// zero or less.
void CZRGridControlRow::AppendNewCells(int32_t count) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !IsAlive() || count <= 0) {
        return;
    }
    BeginChange();
    // A new cell has no style of its own and follows the row's, the default style unless the
    // row has one; it listens to nothing yet, so it only starts listening to that style.
    CZRGridControlStyle* style = GetStyle();
    if (!style) {
        style = DefaultStyleOf(*this);
    }
    // The list grows once for all the new cells.
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        record->cells.reserve(record->cells.size() + static_cast<size_t>(count));
    }
    // The first cell comes through the object manager; when its creator made a plain cell, the
    // rest are made the same way without asking the manager again, in the row's own context
    // when the manager's is that one.
    CZRGridContext* const context = objects->GetContext();
    CZRGridControlContext* const grid = context == GetContext() ? GetGridContext() : nullptr;
    // Every new cell gets the same parent reference, made once.
    const CZRGridRef<CZRGridControlObject> parent(this);
    bool plain = false;
    for (int32_t i = 0; i < count; ++i) {
        CZRGridControlCell* cell = nullptr;
        if (plain) {
            cell = grid != nullptr
                       ? new CZRGridControlCell(context, grid)
                       : static_cast<CZRGridControlCell*>(CZRGridControlCell::Create(context));
            // This cell did not come through CreateObject, so its creation hook is called by hand.
            cell->OnCreated();
        } else {
            cell = hmp::framework::CachedCast<CZRGridControlCell>(
                objects->CreateObject(ZR_CLASS_ID(CZRGridControlCell)));
            // The exact type is compared, so a creator that makes a derived cell class is asked
            // again for each further cell.
            plain = cell && typeid(*cell) == typeid(CZRGridControlCell);
        }
        // A cell that could not be made is skipped without leaving a gap; the next one takes its
        // place in the list.
        if (!cell) {
            continue;
        }
        if (auto* cell_record = cell->GetCurrentStateAs<CZRGridControlObjectProp>()) {
            cell_record->parent = parent;
        }
        auto* record = GetCurrentStateAs<CZRGridControlRowProp>();
        if (!record) {
            break;
        }
        // The size before the append is the new cell's position, so in a row that already has two
        // cells the next gets index 2. This makes a RenumberCells pass unnecessary.
        cell->SetColumnIndex(static_cast<int32_t>(record->cells.size()));
        record->cells.emplace_back(cell);
        if (style) {
            style->AddListener(cell);
        }
    }
    EndChange();
}

// A deleted row takes its live cells with it and gives its own style back to the style manager; a
// style it merely shares by id is left alone. TakeCellsFrom empties both the list and the own
// style so that this does not hit what has moved.
void CZRGridControlRow::OnDelete() {
    auto* record = GetCurrentStateAs<CZRGridControlRowProp>();
    if (!record) {
        return;
    }
    for (CellRef& cell : record->cells) {
        if (cell && cell->IsAlive()) {
            cell->MarkDeleted();
        }
    }
    if (CZRGridControlStyle* own = record->own_style.Get()) {
        if (CZRGridControlStyleManager* styles = StyleManager()) {
            styles->ReleaseStyle(own);
        }
    }
}

void CZRGridControlRow::OnUndoRedo(int32_t change_code) {
    CZRGridControlObject::OnUndoRedo(change_code);
    // Undo or redo can bring back a record with another style, but registrations are not part of
    // the record and must be matched to it again. A row that is now deleted is skipped.
    if (IsAlive()) {
        SyncListening();
    }
}

// Repaints the row when its style reports a change, provided the row is currently shown at a valid
// position. Returns true for any style notification, even if nothing was repainted, and false for
// other broadcasters.
bool CZRGridControlRow::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* /*message*/) {
    if (!dynamic_cast<CZRGridControlStyle*>(broadcaster)) {
        return false;
    }
    CZRGridControlCustom* grid = Grid();
    if (grid && shown_position_ >= 0 && shown_position_ < grid->GetRowCount()) {
        // True goes with a shown position here; ChangeEffectiveStyle passes false with the row
        // index. The two numbers are not interchangeable.
        grid->InvalidateRow(shown_position_, true);
    }
    return true;
}

double CZRGridControlRow::GetHeight() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    return record ? record->height : 0.0;
}

double CZRGridControlRow::GetMinHeight() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    // A limit of -1 means there is none, whereas 0 is a real limit. The maximum works the same
    // way.
    return record ? record->min_height : -1.0;
}

double CZRGridControlRow::GetMaxHeight() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    return record ? record->max_height : -1.0;
}

// Clamps the request to the row's limits, stores it, marks the layout as changed and tells
// listeners the former height. With limits 10 and 40, a request for 50 stores 40.
void CZRGridControlRow::SetHeight(double height, int32_t /*unused*/) {
    const auto* current = ReadProp<CZRGridControlRowProp>();
    if (!current) {
        return;
    }
    if (current->min_height > -1.0 && current->min_height > height) {
        height = current->min_height;
    }
    // Applied after the minimum, so the maximum wins if the two conflict: with minimum 30 and
    // maximum 20, a request for 25 becomes 30 and then 20.
    if (current->max_height > -1.0 && height > current->max_height) {
        height = current->max_height;
    }
    // Compared after clamping, so asking for 50 when the row already stands at its maximum of 40
    // sends no message and marks nothing.
    if (hmp::framework::EqualWithinBand(current->height, height)) {
        return;
    }
    BeginChange();
    // Copied before the write, because `current` may show the new height afterwards.
    const double old = current->height;
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        record->height = height;
    }
    SetFlag(GetLayoutFlags(), CZRGridControlContext::kRowsChanged);
    SetFlag(GetLayoutFlags(), CZRGridControlContext::kExtentChanged);
    // The message is given the address of a local variable, so listeners must not hold on to it
    // after the broadcast.
    CZRGridSizeMessage message(1, row_index_, &old);
    BroadcastMessage(&message);
    EndChange();
}

void CZRGridControlRow::SetMinHeight(double height) {
    const auto* current = ReadProp<CZRGridControlRowProp>();
    if (!current) {
        return;
    }
    // The minimum is cut down to the maximum, which keeps the two limits in order. Passing -1
    // removes the minimum.
    if (current->max_height > -1.0 && height > current->max_height) {
        height = current->max_height;
    }
    if (hmp::framework::EqualWithinBand(current->min_height, height)) {
        return;
    }
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        record->min_height = height;
    }
    // Runs the present height through the new limit: at height 20, a new minimum of 30 raises the
    // row to 30. Lowering the minimum leaves the height as it is. The inner change is nested in
    // this one.
    SetHeight(GetHeight());
    EndChange();
}

bool CZRGridControlRow::IsResizable() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    return record && record->resizable != 0;
}

void CZRGridControlRow::SetResizable(bool resizable) {
    const uint8_t value = resizable ? 1 : 0;
    // Modify takes two functions, a test for whether the record already has the value and the
    // write itself.
    Modify<CZRGridControlRowProp>([value](const auto& p) { return p.resizable == value; },
                                  [value](auto& p) { p.resizable = value; });
}

void* CZRGridControlRow::GetUserData() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    return record ? record->user_data : nullptr;
}

// The pointer is kept as given and is compared and copied with the record, but it is not saved;
// loading resets it to null.
void CZRGridControlRow::SetUserData(void* data) {
    Modify<CZRGridControlRowProp>([data](const auto& p) { return p.user_data == data; },
                                  [data](auto& p) { p.user_data = data; });
}

int32_t CZRGridControlRow::GetCellCount() const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    return record ? static_cast<int32_t>(record->cells.size()) : 0;
}

// Null can mean an index out of range or an empty reference in the list, so a null result does not
// mark the end of the row.
CZRGridControlCell* CZRGridControlRow::GetCell(int32_t index) const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    if (!record || index < 0 || index >= static_cast<int32_t>(record->cells.size())) {
        return nullptr;
    }
    return record->cells[static_cast<size_t>(index)].Get();
}

// Creates a cell and inserts it at `index`, which InsertCell clamps to the list. Returns the
// position it ended up at, or -1 when nothing was added.
int32_t CZRGridControlRow::AddCell(int32_t index) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !IsAlive()) {
        return -1;
    }
    int32_t position = -1;
    BeginChange();
    auto* cell =
        dynamic_cast<CZRGridControlCell*>(objects->CreateObject(ZR_CLASS_ID(CZRGridControlCell)));
    if (cell) {
        // The parent comes first because SyncListening below finds the row's style through it.
        cell->SetParent(this);
        position = InsertCell(index, cell);
        // Heard from the style that applies to it: the row's, which is the default style
        // unless the row has one of its own.
        if (!objects->IsLoading()) {
            cell->SyncListening();
        }
    }
    EndChange();
    return position;
}

// Places an existing cell and renumbers the row. The caller has to set the cell's parent, as
// AddCell does. In a row of three cells, index -5 becomes 0 and index 9 appends at 3; the position
// used is returned.
int32_t CZRGridControlRow::InsertCell(int32_t index, CZRGridControlCell* cell) {
    if (!cell || !IsAlive()) {
        return -1;
    }
    int32_t position = 0;
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        const auto count = static_cast<int32_t>(record->cells.size());
        if (index < 0) {
            index = 0;
        }
        if (index < count) {
            record->cells.insert(record->cells.begin() + index, CellRef(cell));
            position = index;
        } else {
            record->cells.emplace_back(cell);
            position = count;
        }
    }
    RenumberCells();
    EndChange();
    return position;
}

bool CZRGridControlRow::RemoveCell(int32_t index) {
    if (index < 0 || index >= GetCellCount()) {
        return false;
    }
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        // Fetched before the erase, which drops the reference it is read from.
        CZRGridControlCell* cell = record->cells[static_cast<size_t>(index)].Get();
        record->cells.erase(record->cells.begin() + index);
        if (cell && cell->IsAlive()) {
            cell->MarkDeleted();
        }
    }
    // Cells to the right of the gap move down by one and need their new index.
    RenumberCells();
    EndChange();
    return true;
}

void CZRGridControlRow::RenumberCells() {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    if (!record) {
        return;
    }
    int32_t index = 0;
    for (const CellRef& cell : record->cells) {
        if (cell) {
            cell->SetColumnIndex(index);
        }
        // Empty references use up a number too, so an index equals the position in the list: for
        // A, empty, B the indexes are 0 and 2.
        ++index;
    }
}

void CZRGridControlRow::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    // Visibility is a plain member rather than part of the record, so copying or comparing records
    // does not involve it.
    visible_ = visible;
    CZRGridControlCustom* grid = Grid();
    // Focus must not stay on a hidden row, so hiding the focused one clears it. Showing the row
    // again does not bring the focus back.
    if (!visible && grid && shown_position_ >= 0 && grid->GetFocusRow() == shown_position_) {
        grid->SetFocusCell(-1, -1, true, false);
    }
}

// The own style comes first, then the default for an id of zero or below, then the shared style. A
// positive id that names no live style gives null rather than the default. The parameter has no
// effect on rows, unlike on cells.
CZRGridControlStyle* CZRGridControlRow::GetStyle(bool /*own_only*/) const {
    const auto* record = ReadProp<CZRGridControlRowProp>();
    if (!record) {
        return nullptr;
    }
    if (CZRGridControlStyle* own = record->own_style.Get()) {
        return own;
    }
    if (record->style_id <= 0) {
        return DefaultStyleOf(*this);
    }
    return SharedStyle(*this, record->style_id);
}

// Restyles the row first and its cells second, since cells without a style of their own resolve
// through the row and must see the new result.
template <class Change>
void CZRGridControlRow::ChangeEffectiveStyle(Change change) {
    CZRGridStyleReference::Restyle<CZRGridControlRowProp>(*this, change);
    SyncCellListening(*this);
    CZRGridControlCustom* grid = Grid();
    // Repaints only when the grid really lists this row at that index; another row may stand
    // there, or the index may be unset.
    if (grid && row_index_ >= 0 && grid->GetRow(row_index_) == this) {
        grid->InvalidateRow(row_index_, false);
    }
}

void CZRGridControlRow::SetStyle(IZRStyle* style) {
    CZRGridStyleReference::SetStyle<CZRGridControlRowProp>(*this, style);
}

int32_t CZRGridControlRow::GetStyleID() const {
    return CZRGridStyleReference::GetStyleID<CZRGridControlRowProp>(*this);
}

void CZRGridControlRow::SetStyleID(int32_t id) {
    CZRGridStyleReference::SetStyleID<CZRGridControlRowProp>(*this, id);
}

// Creates a style on first call and so changes the row; use HasOwnStyle to merely ask.
CZRGridControlStyle* CZRGridControlRow::GetOwnStyle() {
    return CZRGridStyleReference::GetOwnStyle<CZRGridControlRowProp>(
        *this, [this](CZRGridControlStyle*) {
            // Looks the style up again instead of using the argument, so the row still gets a
            // registration if no new style was created.
            if (CZRGridControlStyle* now = GetStyle()) {
                now->AddListener(this);
            }
            SyncCellListening(*this);
        });
}

bool CZRGridControlRow::HasOwnStyle() const {
    return CZRGridStyleReference::HasOwnStyle<CZRGridControlRowProp>(*this);
}

void CZRGridControlRow::SyncListening() {
    ListenToStyleOnly(*this, IsAlive() ? GetStyle() : nullptr);
}

// Turns this row into the holder of everything in the old row's record, including cells, height,
// limits, user data and style. This row's own record is overwritten and any cells it listed are
// not marked deleted, so it is meant for a row that has none to keep.
void CZRGridControlRow::TakeCellsFrom(CZRGridControlRow& old) {
    auto* from = old.GetCurrentStateAs<CZRGridControlRowProp>();
    auto* to = GetCurrentStateAs<CZRGridControlRowProp>();
    if (!from || !to || &old == this) {
        return;
    }
    for (CellRef& cell : from->cells) {
        if (cell) {
            cell->SetParent(this);
        }
    }
    to->CopyFrom(*from);
    // The old row's OnDelete would otherwise mark the moved cells deleted.
    from->cells.clear();
    // The own style moves over too: the old row's deletion must not release it.
    from->own_style.Reset();
    RenumberCells();
}

// Checks with a read first, so a row without empty references is not opened for writing. Positions
// shift when entries go, and the column indexes are not updated here; RenumberCells has to follow.
void CZRGridControlRow::DropEmptyCellRefs() {
    const auto* current = ReadProp<CZRGridControlRowProp>();
    if (!current || std::none_of(current->cells.begin(), current->cells.end(),
                                 [](const CellRef& cell) { return cell.IsNull(); })) {
        return;
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlRowProp>()) {
        record->cells.erase(std::remove_if(record->cells.begin(), record->cells.end(),
                                           [](const CellRef& cell) { return cell.IsNull(); }),
                            record->cells.end());
    }
}

// --- cell record -------------------------------------------------------------------------------

bool CZRGridControlCellProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto& o = static_cast<const CZRGridControlCellProp&>(other);
    // The text is compared last, so the string comparison runs only when all other fields agree.
    return CZRGridControlObjectProp::IsEqual(other) && flags == o.flags &&
           text_extent.cx == o.text_extent.cx && text_extent.cy == o.text_extent.cy &&
           display_kind == o.display_kind && own_style.GetObjectID() == o.own_style.GetObjectID() &&
           style_id == o.style_id && text == o.text;
}

void CZRGridControlCellProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlCellProp&>(other);
    flags = o.flags;
    text_extent = o.text_extent;
    display_kind = o.display_kind;
    own_style = o.own_style;
    style_id = o.style_id;
    text = o.text;
}

// --- cell --------------------------------------------------------------------------------------

CZRGridControlCell::~CZRGridControlCell() = default;

CZRObjectT<GridClassID>* CZRGridControlCell::Create(CZRGridContext* context) {
    return new CZRGridControlCell(context);
}

const ClassID* CZRGridControlCell::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlCell);
}

CZRGridControlCustom* CZRGridControlCell::Grid() const {
    return GridOf(*this);
}

// As with the row, both branches must keep the same field order. The flags are signed in the
// record but travel as an unsigned value.
void CZRGridControlCell::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlCellProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    if (archive.IsStoring()) {
        archive << static_cast<uint32_t>(record->flags);
        archive.WriteWString(record->text);
        archive << record->text_extent.cx << record->text_extent.cy << record->display_kind
                << record->style_id;
        objects->WriteObjectRef(archive, record->own_style);
        return;
    }
    uint32_t flags = 0;
    archive >> flags;
    record->flags = static_cast<int32_t>(flags);
    archive.ReadWString(record->text);
    archive >> record->text_extent.cx >> record->text_extent.cy;
    if (objects->GetLoadedFormatVersion() < 2) {
        int32_t dropped = 0;  // the first version kept one more value here
        archive >> dropped;
    }
    archive >> record->display_kind >> record->style_id;
    objects->ReadObjectRef(archive, record->own_style);
    // Forces the next UpdateTextLayout to measure again instead of relying on the extent from the
    // archive.
    text_changed_ = true;
}

void CZRGridControlCell::OnUndoRedo(int32_t change_code) {
    CZRGridControlObject::OnUndoRedo(change_code);
    // The restored record may resolve to another style, so the registration is matched again, as
    // for the row.
    if (IsAlive()) {
        SyncListening();
    }
}

bool CZRGridControlCell::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* /*message*/) {
    if (!dynamic_cast<CZRGridControlStyle*>(broadcaster)) {
        return false;
    }
    CZRGridControlCustom* grid = Grid();
    CZRGridControlRow* row = GetRow();
    if (grid && row) {
        const int32_t row_index = row->GetRowIndex();
        CZRGridControlRow* shown = grid->GetRow(row_index);
        // The indexes are checked against the grid before repainting, since the cell may belong to
        // a row the grid does not list.
        if (shown && shown->GetCell(column_index_)) {
            grid->InvalidateCell(row_index, column_index_, false);
        }
    }
    return true;
}

// Does not compare with the present text, so even setting the same string opens a change and asks
// for a new measurement.
void CZRGridControlCell::SetText(const std::u16string& text) {
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlCellProp>()) {
        record->text = text;
    }
    text_changed_ = true;
    EndChange();
}

void CZRGridControlCell::SetTextAndFlags(const std::u16string& text, int32_t mask, int32_t bits) {
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlCellProp>()) {
        record->text = text;
        // Only bits inside the mask change. With flags 1100, mask 0110 and bits 0011 in binary,
        // the new part is 0010, the kept part 1000 and the result 1010.
        record->flags = (bits & mask) | (record->flags & ~mask);
    }
    text_changed_ = true;
    EndChange();
}

void CZRGridControlCell::SetTextAndFlags(std::u16string&& text, int32_t mask, int32_t bits) {
    BeginChange();
    WriteTextAndFlags(std::move(text), mask, bits);
    EndChange();
}

// Opens no change of its own; the caller has to bracket it with BeginChange and EndChange, as the
// overload above does.
void CZRGridControlCell::WriteTextAndFlags(std::u16string&& text, int32_t mask, int32_t bits) {
    if (auto* record = GetCurrentStateAs<CZRGridControlCellProp>()) {
        record->text = std::move(text);
        record->flags = (bits & mask) | (record->flags & ~mask);
    }
    text_changed_ = true;
}

// Cells of a header row show the column's caption instead of the text in their record, so SetText
// on such a cell does not alter what this returns. A header cell without a column gives an empty
// string.
std::u16string CZRGridControlCell::GetText() const {
    if (CZRGridControlRow* row = GetRow()) {
        CZRGridControlRowContainer* container = row->GetContainer();
        if (container && container->IsHeader()) {
            auto* header = dynamic_cast<CZRGridControlHeaderManager*>(container);
            CZRGridControlColumnHeader* column =
                header ? header->GetColumnHeader(column_index_) : nullptr;
            return column ? column->GetCaption() : std::u16string();
        }
    }
    const auto* record = ReadProp<CZRGridControlCellProp>();
    return record ? record->text : std::u16string();
}

CZRGridControlRow* CZRGridControlCell::GetRow() const {
    return hmp::framework::CachedCast<CZRGridControlRow>(GetParent());
}

int32_t CZRGridControlCell::GetDisplayKind() const {
    const auto* record = ReadProp<CZRGridControlCellProp>();
    return record ? record->display_kind : 0;
}

void CZRGridControlCell::SetDisplayKind(int32_t kind) {
    Modify<CZRGridControlCellProp>([kind](const auto& p) { return p.display_kind == kind; },
                                   [kind](auto& p) { p.display_kind = kind; });
}

// Returns the last stored measurement; it measures nothing and can lag behind the text until
// UpdateTextLayout runs.
CZRSize CZRGridControlCell::GetTextExtent() const {
    const auto* record = ReadProp<CZRGridControlCellProp>();
    return record ? record->text_extent : CZRSize();
}

bool CZRGridControlCell::UpdateTextLayout() {
    CZRGridControlCustom* grid = Grid();
    if (text_changed_ && grid && column_index_ >= 0 && column_index_ < grid->GetColumnCount()) {
        CZRGridControlColumnHeader* column = grid->GetColumnHeader(column_index_);
        CZRSize extent;
        // The result is not checked: if measuring fails, LayoutText leaves a default extent and
        // that is what gets stored.
        LayoutText(extent, column ? column->GetWidth() : 0.0);
        const auto* current = ReadProp<CZRGridControlCellProp>();
        // A measurement, not an edit: written in place only when it differs.
        if (current &&
            (current->text_extent.cx != extent.cx || current->text_extent.cy != extent.cy)) {
            if (auto* record = GetCurrentStateAs<CZRGridControlCellProp>()) {
                record->text_extent = extent;
            }
        }
    }
    text_changed_ = false;
    return true;
}

bool CZRGridControlCell::LayoutText(CZRSize& result, double width) const {
    result = CZRSize();
    CZRGridControlCustom* grid = Grid();
    IZRRichTextService* service = grid ? grid->GetRichTextService() : nullptr;
    if (!service) {
        return false;
    }
    // A width of zero or less means no column width to wrap at, so 32000 stands in as the limit.
    // Fractions are cut off: 80.9 becomes 80.
    const auto layout_width = static_cast<int32_t>(width <= 0.0 ? 32000.0 : width);
    int32_t measured_width = 0;
    int32_t measured_height = 0;
    if (!service->MeasureText(measured_width, measured_height, GetText(), layout_width)) {
        return false;
    }
    result = CZRSize(measured_width, measured_height);
    return true;
}

// The extras are allocated on first use, so cells without an editor or images carry only an empty
// pointer. Readers test extras_ instead of calling this.
CZRGridControlCell::CellExtras& CZRGridControlCell::Extras() {
    if (!extras_) {
        extras_ = std::make_unique<CellExtras>();
    }
    return *extras_;
}

void CZRGridControlCell::SetEditData(CZRCustomInplaceEdit* editor) {
    // A null editor clears an existing entry but does not allocate extras just to store null.
    if (editor || extras_) {
        Extras().editor = editor;
    }
    if (CZRGridControlCustom* grid = Grid(); grid && editor) {
        grid->AttachEditData(editor);
    }
}

KVBMContext* CZRGridControlCell::GetImage(int32_t which) const {
    return which >= 0 && which < 3 && extras_ ? extras_->images[which] : nullptr;
}

void CZRGridControlCell::SetImage(int32_t which, KVBMContext* image) {
    // Valid slots are 0 to 2; other numbers are ignored here and give null in GetImage.
    if (which >= 0 && which < 3) {
        Extras().images[which] = image;
    }
}

const std::vector<KVBMContext*>& CZRGridControlCell::GetImageList() const {
    // One shared empty list lets the method return a reference even for cells without extras.
    static const std::vector<KVBMContext*> kNone;
    return extras_ ? extras_->image_list : kNone;
}

bool CZRGridControlCell::IsCurrent() const {
    CZRGridControlCustom* grid = Grid();
    CZRGridControlRow* row = GetRow();
    if (!grid || !row || row->GetShownPosition() < 0) {
        return false;
    }
    return grid->GetFocusRow() == row->GetShownPosition() &&
           grid->GetFocusColumn() == grid->GetDisplayPosition(column_index_);
}

bool CZRGridControlCell::IsSelected() const {
    CZRGridControlCustom* grid = Grid();
    CZRGridControlRow* row = GetRow();
    if (!grid || !row) {
        return false;
    }
    return grid->IsCellSelected(row->GetShownPosition(), grid->GetDisplayPosition(column_index_));
}

// Looks for an own style, then a shared id, then the row's style. With `own_only` the search stops
// after the first step and yields null if there is none.
CZRGridControlStyle* CZRGridControlCell::GetStyle(bool own_only) const {
    const auto* record = ReadProp<CZRGridControlCellProp>();
    if (!record) {
        return nullptr;
    }
    if (CZRGridControlStyle* own = record->own_style.Get()) {
        return own;
    }
    if (own_only) {
        return nullptr;
    }
    if (record->style_id <= 0) {
        CZRGridControlRow* row = GetRow();
        CZRGridControlStyle* style = row ? row->GetStyle() : nullptr;
        // The default steps in when there is no row or the row resolves to nothing, for example
        // because its shared id names no live style.
        return style ? style : DefaultStyleOf(*this);
    }
    return SharedStyle(*this, record->style_id);
}

// Only moves the registration: no other object takes its style from a cell, and unlike the row's
// version this one does not repaint.
template <class Change>
void CZRGridControlCell::ChangeEffectiveStyle(Change change) {
    CZRGridStyleReference::Restyle<CZRGridControlCellProp>(*this, change);
}

void CZRGridControlCell::SetStyle(IZRStyle* style) {
    CZRGridStyleReference::SetStyle<CZRGridControlCellProp>(*this, style);
}

int32_t CZRGridControlCell::GetStyleID() const {
    return CZRGridStyleReference::GetStyleID<CZRGridControlCellProp>(*this);
}

void CZRGridControlCell::SetStyleID(int32_t id) {
    CZRGridStyleReference::SetStyleID<CZRGridControlCellProp>(*this, id);
}

// Creates the style on first call. The new style can be joined directly, because a cell's own
// style outranks everything else in GetStyle.
CZRGridControlStyle* CZRGridControlCell::GetOwnStyle() {
    return CZRGridStyleReference::GetOwnStyle<CZRGridControlCellProp>(
        *this, [this](CZRGridControlStyle* own) {
            if (own) {
                own->AddListener(this);
            }
        });
}

bool CZRGridControlCell::HasOwnStyle() const {
    return CZRGridStyleReference::HasOwnStyle<CZRGridControlCellProp>(*this);
}

// For a cell that falls back to its row, the result depends on the row's style, so this has to run
// again whenever that changes; ChangeEffectiveStyle and GetOwnStyle on the row see to it.
void CZRGridControlCell::SyncListening() {
    ListenToStyleOnly(*this, IsAlive() ? GetStyle() : nullptr);
}
