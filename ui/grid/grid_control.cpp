/*
 * Runs a grid made of a header row and, in the derived grid, a tree of nodes with one row each.
 * Changes belong in update brackets: the outermost BeginUpdate clears the layout flags and opens
 * an undo group, changes raise flags, and the last EndUpdate either lays out and closes the group
 * or cancels it and drops the cached layout. Properties sit in records that undo switches, so an
 * undo notification leads to a full rebuild. For loading, OnBeginLoad saves what lies outside the
 * records, OnCheckLoad tests the links, and OnEndLoad restores or repairs.
 */
#include "ui/grid/grid_control.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/cast_memo.h"
#include "framework/kernel/pointer_index.h"
#include "framework/kernel/state_undo_manager.h"
#include "ui/controls/rich_text_service.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace {

// Flags are only raised here; OnBeginUpdate lowers them. Null flags are accepted.
void RaiseLayoutFlags(bool* flags, std::initializer_list<int> which) {
    if (flags) {
        for (int index : which) {
            flags[index] = true;
        }
    }
}

// The live object of exactly this class, if the kernel has one.
CZRObjectT<GridClassID>* LiveObjectOfClass(CZRObjectManagerT<GridClassID>* objects,
                                           const ClassID* cls) {
    if (!objects) {
        return nullptr;
    }
    for (const auto& entry : objects->GetObjects()) {
        if (entry.second->IsValid() && objects->IsSameClass(entry.second->GetClassID(), cls)) {
            return entry.second;
        }
    }
    return nullptr;
}

}  // namespace

// --- options record ----------------------------------------------------------------------------

bool CZRGridControlCustomProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked, so other must be a record of this class or one derived from it. A
    // field missing from this comparison would make two differing records count as equal, so a new
    // field belongs here and in CopyFrom.
    const auto& o = static_cast<const CZRGridControlCustomProp&>(other);
    return CZRGridControlHeaderManagerProp::IsEqual(other) &&
           horizontal_lines == o.horizontal_lines && vertical_lines == o.vertical_lines &&
           dividers_in_headers_only == o.dividers_in_headers_only &&
           archived_option == o.archived_option && rows_resizable == o.rows_resizable &&
           focus_frame_option == o.focus_frame_option && row_highlight == o.row_highlight &&
           column_highlight == o.column_highlight && default_row_height == o.default_row_height &&
           reserved == o.reserved && fixed_focus_column == o.fixed_focus_column;
}

void CZRGridControlCustomProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlHeaderManagerProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlCustomProp&>(other);
    horizontal_lines = o.horizontal_lines;
    vertical_lines = o.vertical_lines;
    dividers_in_headers_only = o.dividers_in_headers_only;
    archived_option = o.archived_option;
    rows_resizable = o.rows_resizable;
    focus_frame_option = o.focus_frame_option;
    row_highlight = o.row_highlight;
    column_highlight = o.column_highlight;
    default_row_height = o.default_row_height;
    reserved = o.reserved;
    fixed_focus_column = o.fixed_focus_column;
}

bool CZRGridControlProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return CZRGridControlCustomProp::IsEqual(other) &&
           tree_column == static_cast<const CZRGridControlProp&>(other).tree_column;
}

void CZRGridControlProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlCustomProp::CopyFrom(other);
    tree_column = static_cast<const CZRGridControlProp&>(other).tree_column;
}

// --- grid view ---------------------------------------------------------------------------------

CZRGridControlCustom::CZRGridControlCustom(CZRGridContext* context)
    : CZRView(), CZRGridControlHeaderManager(context) {}

// Tells the context that this grid is going away, so that it can let go of its pointer.
CZRGridControlCustom::~CZRGridControlCustom() {
    if (CZRGridControlContext* context = GetGridContext()) {
        context->GridControlGone(this);
    }
}

const ClassID* CZRGridControlCustom::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlCustom);
}

// The base part comes first, and the reads below follow the writes field by field. A change of
// order or type on one side alone would shift everything that comes after it in the archive.
void CZRGridControlCustom::Serialize(CZRArch& archive) {
    CZRGridControlHeaderManager::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlCustomProp>(archive);
    if (!record) {
        return;
    }
    if (archive.IsStoring()) {
        archive << record->horizontal_lines << record->vertical_lines
                << record->dividers_in_headers_only << record->archived_option
                << record->rows_resizable << record->row_highlight << record->column_highlight
                << record->default_row_height << record->reserved << record->fixed_focus_column;
        return;
    }
    archive >> record->horizontal_lines >> record->vertical_lines >>
        record->dividers_in_headers_only >> record->archived_option >> record->rows_resizable >>
        record->row_highlight >> record->column_highlight >> record->default_row_height >>
        record->reserved >> record->fixed_focus_column;
}

bool CZRGridControlCustom::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Undo and redo switch records without a bracket: the layout is rebuilt whole.
    if (dynamic_cast<CZRStateUndoNotification*>(message)) {
        if (!IsDeleted() && !IsEndingUpdate()) {
            // The selection is saved before the rows are rebuilt and restored only once the new
            // rows exist; clearing in between keeps nothing of the old selection state.
            SaveSelection();
            LayoutColumns(true);
            RebuildRows(true);
            CZRGridControlSelectManager::ClearSelection();
            RestoreSelection();
            InvalidateAll();
        }
        return false;
    }
    // Messages from other objects of the grid end here: code 0 means that the columns need a new
    // layout, and other codes are dropped. The grid's own broadcasts go on to CZRView.
    if (broadcaster != static_cast<CZRBroadcaster*>(this) &&
        dynamic_cast<CZRGridControlObject*>(broadcaster)) {
        auto* kind = dynamic_cast<CZRNotificationMessage*>(message);
        if (kind && kind->GetCode() == 0) {
            MarkColumnsChanged();
        }
        return false;
    }
    return CZRView::OnNotify(broadcaster, message);
}

void CZRGridControlCustom::GetClassCreators(CreatorMap& creators) {
    creators[ZR_CLASS_ID(CZRGridControlCell)] = &CZRGridControlCell::Create;
    creators[ZR_CLASS_ID(CZRGridControlRow)] = &CZRGridControlRow::Create;
    creators[ZR_CLASS_ID(CZRGridControlColumnHeader)] = &CZRGridControlColumnHeader::Create;
    creators[ZR_CLASS_ID(CZRGridControlHeaderRow)] = &CZRGridControlHeaderRow::Create;
}

// Needs the object manager in place, since the header row is created through it. Listening to the
// undo manager is what lets OnNotify rebuild the grid after undo and redo.
void CZRGridControlCustom::OnRegistered() {
    // The one the lookup answers: the object manager registered this grid just now.
    if (CZRGridControlContext* context = GetGridContext();
        context && context->GetGridControlCustom() == this) {
        context->GridControlRegistered(this);
    }
    auto* header = dynamic_cast<CZRGridControlRow*>(
        GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRGridControlHeaderRow)));
    SetRow(header);
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->AddListener(this);
        }
    }
}

// Without a record the answer is 20.
double CZRGridControlCustom::GetDefaultRowHeight() const {
    const auto* record = ReadProp<CZRGridControlCustomProp>();
    return record ? record->default_row_height : 20.0;
}

// Heights below 5 are raised to 5, so a request for 0 or a negative height never yields rows
// without extent: 2 is stored as 5, 30 as 30.
void CZRGridControlCustom::SetDefaultRowHeight(double height) {
    if (auto* record = GetCurrentStateAs<CZRGridControlCustomProp>()) {
        record->default_row_height = std::max(height, 5.0);
    }
}

// Null if the grid has no object manager, or if the manager found is of another type, so callers
// must check.
CZRGridControlStyleManager* CZRGridControlCustom::GetStyleManager() const {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    return objects ? dynamic_cast<CZRGridControlStyleManager*>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)))
                   : nullptr;
}

// The grid takes ownership of the service; passing null leaves it without one.
void CZRGridControlCustom::SetRichTextService(std::unique_ptr<IZRRichTextService> service) {
    rich_text_ = std::move(service);
}

// Looks in the list filled by CollectRows, not in the tree. After a cancelled update that list is
// empty, so the answer is null for any index until the rows are collected again.
CZRGridControlRow* CZRGridControlCustom::GetRow(int32_t row_index) const {
    if (row_index < 0 || row_index >= static_cast<int32_t>(all_rows_.size())) {
        return nullptr;
    }
    return all_rows_[static_cast<size_t>(row_index)];
}

// The base grid has just its header row, and a deleted header is left out. Other methods walk the
// live structure through this instead of trusting all_rows_, which may be out of date.
std::vector<CZRGridControlRow*> CZRGridControlCustom::WalkRows() const {
    std::vector<CZRGridControlRow*> rows;
    if (CZRGridControlRow* header = GetHeldRow(); header && header->IsAlive()) {
        rows.push_back(header);
    }
    return rows;
}

// Makes each row's index equal to its place in all_rows_, which GetRow relies on. A live header
// gets 0 because WalkRows puts it first.
void CZRGridControlCustom::CollectRows() {
    all_rows_ = WalkRows();
    int32_t index = 0;
    for (CZRGridControlRow* row : all_rows_) {
        row->SetRowIndex(index++);
    }
    rows_dirty_ = false;
}

// The columns are laid out before the rows, and the scroll area comes after both because it
// depends on their extent. False leaves the work to what was marked as changed, while undo and
// loading pass true to force it.
void CZRGridControlCustom::LayoutAfterUpdate() {
    LayoutColumns(false);
    RebuildRows(false);
    UpdateScrollArea(false);
    InvalidateAll();
}

void CZRGridControlCustom::MarkColumnsChanged() {
    RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kColumnsChanged,
                                        CZRGridControlContext::kExtentChanged});
    InvalidateAll();
}

// Each row gets a cell at the new column's index, so that cell and column indexes stay in step.
// The rows come from WalkRows, which does not look at whether a node is expanded, so rows hidden
// under a collapsed node get their cell too.
void CZRGridControlCustom::OnColumnInserted(int32_t column_index) {
    BeginChange();
    for (CZRGridControlRow* row : WalkRows()) {
        row->AddCell(column_index);
    }
    RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kColumnsChanged,
                                        CZRGridControlContext::kExtentChanged});
    InvalidateAll();
    EndChange();
}

// The mirror of OnColumnInserted: the index is the one the column had before it went, and the same
// cell leaves every live row.
void CZRGridControlCustom::OnColumnRemoved(int32_t column_index) {
    BeginChange();
    for (CZRGridControlRow* row : WalkRows()) {
        row->RemoveCell(column_index);
    }
    RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kColumnsChanged,
                                        CZRGridControlContext::kExtentChanged});
    InvalidateAll();
    EndChange();
}

// Raises no extent flag, unlike insertion and removal.
void CZRGridControlCustom::OnColumnsChanged() {
    RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kColumnsChanged});
    InvalidateAll();
}

// Brackets nest, and only the outermost one opens an undo group. Calls made while an update is
// ending are ignored here and in EndUpdate alike, so a pair issued by the layout code leaves the
// counter as it was.
void CZRGridControlCustom::BeginUpdate() {
    if (ending_) {
        return;
    }
    if (nesting_++ == 0) {
        OnBeginUpdate();
    }
}

// Two BeginUpdate calls take nesting_ to 2; the first EndUpdate takes it to 1 and returns, the
// second reaches 0 and finishes the update. A surplus EndUpdate is ignored, so the counter cannot
// fall below 0.
void CZRGridControlCustom::EndUpdate() {
    if (ending_ || nesting_ == 0) {
        return;
    }
    if (--nesting_ != 0) {
        return;
    }
    // Set for the whole commit or cancel, so that brackets opened by the layout do not start
    // another update inside this one.
    ending_ = true;
    if (cancelled_) {
        CancelUpdate();
        // Only the bracket that was cancelled is rolled back; the next one commits.
        cancelled_ = false;
    } else {
        CommitUpdate();
    }
    ending_ = false;
}

void CZRGridControlCustom::OnBeginUpdate() {
    if (bool* flags = GetLayoutFlags()) {
        // Flags raised before the outermost bracket opens are wiped here, so a change has to raise
        // its flags after BeginUpdate.
        flags[0] = flags[1] = flags[2] = false;
    }
    rows_dirty_ = false;
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->BeginGroup();
        }
    }
}

void CZRGridControlCustom::CommitUpdate() {
    // The layout runs while the undo group is still open, so record changes it makes belong to the
    // same undo step as the edit that caused them.
    LayoutAfterUpdate();
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->EndGroup();
        }
    }
}

void CZRGridControlCustom::CancelUpdate() {
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->CancelGroup();
        }
    }
    // The cached lists hold plain pointers, and the rollback may have removed rows and columns
    // made during the update. They are emptied after the group is cancelled and marked as lost, so
    // that they are built anew and not reused.
    all_rows_.clear();
    shown_rows_.clear();
    column_layout_.clear();
    rows_lost_ = true;
    columns_lost_ = true;
}

const ClassID* CZRGridControl::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControl);
}

// The stream holds the custom grid's part, then the root reference, the tree column and one byte
// for the tree's visibility. The root and the visibility are members of the grid and not of the
// record, which is why OnBeginLoad has to save them separately.
void CZRGridControl::Serialize(CZRArch& archive) {
    CZRGridControlCustom::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, root_);
        archive << record->tree_column << static_cast<uint8_t>(show_tree_ ? 1 : 0);
        return;
    }
    objects->ReadObjectRef(archive, root_);
    uint8_t show = 1;
    archive >> record->tree_column >> show;
    show_tree_ = show != 0;
}

// Starts from the custom grid's map and adds the two node classes, so a tree grid can create
// everything the plain one can.
void CZRGridControl::GetClassCreators(CreatorMap& creators) {
    CZRGridControlCustom::GetClassCreators(creators);
    creators[ZR_CLASS_ID(CZRGridControlNode)] = &CZRGridControlNode::Create;
    creators[ZR_CLASS_ID(CZRGridControlRoot)] = &CZRGridControlRoot::Create;
}

// The base call creates the header row first. The root has to exist before RebuildRows, because
// WalkRows reaches the nodes through it.
void CZRGridControl::OnRegistered() {
    CZRGridControlCustom::OnRegistered();
    root_.Assign(dynamic_cast<CZRGridControlRoot*>(
        GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRGridControlRoot))));
    RebuildRows(true);
    LayoutColumns(true);
}

// Reading overwrites these members directly, so the copies are the only way back if the load
// fails. The root's row and expanded state are saved as well, because restoring root_ alone would
// not bring them back.
void CZRGridControl::OnBeginLoad() {
    saved_ = std::make_unique<Saved>();
    saved_->display_order = GetDisplayOrder();
    saved_->header_row = RowRef();
    saved_->root = root_;
    if (CZRGridControlRoot* root = root_.Get()) {
        saved_->root_row = root->HeldRowRef();
        saved_->root_expanded = root->IsExpanded();
    }
    saved_->show_tree = show_tree_;
}

// Answers whether the loaded links form a proper tree; false means the data must be refused. It
// changes nothing, and empty references are let through because OnEndLoad drops them.
bool CZRGridControl::OnCheckLoad() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return true;
    }
    // Every node sits in at most one children list, the root in none; every row in at most
    // one container and every cell in at most one row.
    std::map<const CZRGridControlNode*, const CZRGridControlNode*> owner;
    std::set<const CZRGridControlRow*> held_rows;
    std::set<const CZRGridControlCell*> held_cells;
    // The header's row is entered first, so a node that claims the same row is caught below.
    if (const CZRGridControlRow* header = GetHeldRow()) {
        held_rows.insert(header);
    }
    hmp::framework::CastMemo<const CZRGridControlNode> as_node;
    hmp::framework::CastMemo<const CZRGridControlRoot> as_root;
    hmp::framework::CastMemo<const CZRGridControlRow> as_row;
    for (const auto& entry : objects->GetObjects()) {
        if (!entry.second->IsValid()) {
            continue;
        }
        if (const auto* node = as_node(entry.second)) {
            for (const auto& child : node->GetChildren()) {
                const CZRGridControlNode* c = child.Get();
                if (!c) {
                    continue;
                }
                // emplace fails if the child already has an owner, whether another node lists it
                // or the same node lists it twice.
                if (as_root(c) || !owner.emplace(c, node).second) {
                    return false;
                }
            }
            if (const CZRGridControlRow* row = node->GetHeldRow();
                row && !held_rows.insert(row).second) {
                return false;
            }
        } else if (const auto* row = as_row(entry.second)) {
            for (int32_t i = 0; i < row->GetCellCount(); ++i) {
                if (const CZRGridControlCell* cell = row->GetCell(i);
                    cell && !held_cells.insert(cell).second) {
                    return false;
                }
            }
        }
    }
    // No node may be its own ancestor through the lists.
    std::set<const CZRGridControlNode*> cleared;
    // Single ownership alone does not rule out loops: if A lists B and B lists A, each has just
    // one owner. Starting at A, the walk visits A, then B, then meets A again and the load is
    // refused. Nodes known to lead upwards without a loop go into cleared, so later walks stop
    // there and long branches are not climbed repeatedly.
    for (const auto& link : owner) {
        const CZRGridControlNode* start = link.first;
        std::set<const CZRGridControlNode*> walk;
        for (const CZRGridControlNode* n = start; n && cleared.count(n) == 0;) {
            if (!walk.insert(n).second) {
                return false;
            }
            const auto up = owner.find(n);
            n = up == owner.end() ? nullptr : up->second;
        }
        cleared.insert(walk.begin(), walk.end());
    }
    return true;
}

void CZRGridControl::OnEndLoad() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    // root_ is put back before its row and expanded state, since those are written through the
    // restored root.
    if (objects->GetLoadError() != hmp::kernel::LoadError::kNone) {
        // A failed load: what lives outside the records goes back as it was.
        if (saved_) {
            DisplayOrder() = saved_->display_order;
            RowRef() = saved_->header_row;
            root_ = saved_->root;
            if (CZRGridControlRoot* root = root_.Get()) {
                root->HeldRowRef() = saved_->root_row;
                root->StoreExpanded(saved_->root_expanded);
            }
            show_tree_ = saved_->show_tree;
        }
        saved_.reset();
        RebuildRows(true);
        LayoutColumns(true);
        return;
    }
    saved_.reset();
    // Entries that name objects of another class were read as empty references: they go, and
    // each node's parent is the node whose list holds it.
    std::vector<CZRGridControlNode*> nodes;
    hmp::framework::CastMemo<CZRGridControlNode> as_node;
    hmp::framework::CastMemo<CZRGridControlRow> as_row;
    for (const auto& entry : objects->GetObjects()) {
        if (!entry.second->IsValid()) {
            continue;
        }
        if (auto* node = as_node(entry.second)) {
            // Empty entries have to go before the owner map is built, or a null child would be
            // entered as a key.
            node->DropEmptyChildRefs();
            nodes.push_back(node);
        } else if (auto* row = as_row(entry.second)) {
            row->DropEmptyCellRefs();
        }
    }
    std::map<CZRGridControlNode*, CZRGridControlNode*> owner;
    for (CZRGridControlNode* node : nodes) {
        for (const auto& child : node->GetChildren()) {
            owner[child.Get()] = node;
        }
    }
    // The children lists decide, and the stored parent is corrected to match them. A node that is
    // in no list, such as the root, gets a null parent. Records that already agree are left
    // untouched.
    for (CZRGridControlNode* node : nodes) {
        const auto found = owner.find(node);
        CZRGridControlNode* parent = found == owner.end() ? nullptr : found->second;
        if (node->GetParentNode() != parent) {
            if (auto* record = node->GetCurrentStateAs<CZRGridControlNodeProp>()) {
                record->parent_node.Assign(parent);
            }
        }
    }
    // If the root reference was read as empty, a live root among the loaded objects takes its
    // place. This must come before AttachAll and RebuildRows, which start from the root.
    if (!root_) {
        root_.Assign(dynamic_cast<CZRGridControlRoot*>(
            LiveObjectOfClass(objects, ZR_CLASS_ID(CZRGridControlRoot))));
    }
    AfterHeaderLoad();
    if (CZRGridControlRoot* root = root_.Get()) {
        root->AttachAll();
    }
    RebuildRows(true);
    LayoutColumns(true);
}

// The setting is no part of the property record, so changing it involves no undo record, only a
// repaint.
void CZRGridControl::SetShowTree(bool show) {
    if (show == show_tree_) {
        return;
    }
    show_tree_ = show;
    InvalidateAll();
}

int32_t CZRGridControl::GetTreeColumn() const {
    const auto* record = ReadProp<CZRGridControlProp>();
    return record ? record->tree_column : 0;
}

// The first function tells whether the record already holds the value, the second writes it; the
// grid is repainted only if Modify returns true.
void CZRGridControl::SetTreeColumn(int32_t column_index) {
    if (Modify<CZRGridControlProp>(
            [column_index](const auto& p) { return p.tree_column == column_index; },
            [column_index](auto& p) { p.tree_column = column_index; })) {
        InvalidateAll();
    }
}

// The header row answers with the root, so code that works on nodes can treat the header as the
// top of the tree. A row without a container gives null.
CZRGridControlNode* CZRGridControl::GetNodeOfRow(const CZRGridControlRow* row) const {
    if (!row) {
        return nullptr;
    }
    CZRGridControlRowContainer* container = row->GetContainer();
    if (auto* node = dynamic_cast<CZRGridControlNode*>(container)) {
        return node;
    }
    return container && container->IsHeader() ? GetRoot() : nullptr;
}

// The parent must be alive and belong to this grid's object manager; otherwise nothing is created
// and the result is null. Null also comes back if the node or its row could not be created, and
// then the tree is left unlinked.
CZRGridControlNode* CZRGridControl::InsertNode(CZRGridControlNode* parent, int32_t index) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !parent || !parent->IsAlive() || parent->GetObjectManager() != objects) {
        return nullptr;
    }
    BeginChange();
    // A tree grid inserts a node per row: the casts come from the cast cache.
    auto* node = hmp::framework::CachedCast<CZRGridControlNode>(
        objects->CreateObject(ZR_CLASS_ID(CZRGridControlNode)));
    auto* row = hmp::framework::CachedCast<CZRGridControlRow>(
        objects->CreateObject(ZR_CLASS_ID(CZRGridControlRow)));
    if (node && row) {
        // The node has its row and its parent before it enters the parent's list, so it is
        // complete by the time a walk can find it.
        node->SetRow(row);
        node->SetParentNode(parent);
        parent->InsertChildRef(index, node);
        SetRowsDirty();
        RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kRowsChanged});
    }
    EndChange();
    return node && row ? node : nullptr;
}

void CZRGridControl::RemoveNode(CZRGridControlNode* parent, int32_t index) {
    if (!parent || index < 0 || index >= parent->GetChildCount()) {
        return;
    }
    BeginChange();
    // The child has to be fetched before its reference is removed, because afterwards the same
    // index names the next sibling.
    CZRGridControlNode* child = parent->GetChild(index);
    parent->RemoveChildRef(index);
    if (child && child->IsAlive()) {
        // The child is marked as deleted, not destroyed. Its descendants need no visit here: with
        // the link gone, WalkRows no longer reaches them.
        child->MarkDeleted();
    }
    SetRowsDirty();
    RaiseLayoutFlags(GetLayoutFlags(),
                     {CZRGridControlContext::kRowsChanged, CZRGridControlContext::kExtentChanged});
    EndChange();
}

// index counts positions in the new parent's list as it is before the move, and the node goes in
// front of the child now at that place; an index equal to the child count appends. Invalid
// arguments leave the tree unchanged, and so does a node without a parent, which means the root
// cannot be moved.
void CZRGridControl::MoveNode(CZRGridControlNode* node, CZRGridControlNode* new_parent,
                              int32_t index) {
    if (!node || !new_parent || index < 0 || !node->IsAlive() || !new_parent->IsAlive()) {
        return;
    }
    CZRGridControlNode* old_parent = node->GetParentNode();
    // A node never goes below itself: the tree would lose the subtree in a loop.
    if (!old_parent || new_parent == node || new_parent->IsDescendantOf(node)) {
        return;
    }
    if (index > new_parent->GetChildCount()) {
        return;
    }
    const int32_t current = node->GetIndexInParent();
    if (old_parent == new_parent) {
        if (current == index) {
            return;
        }
        // With children A, B, C, D, moving A to index 2 should put it before C. Once A is removed
        // C is at 1, so the index drops to 1 and the result is B, A, C, D.
        if (current >= 0 && index > current) {
            --index;  // its own removal shifts the later children
        }
    }
    BeginChange();
    if (current >= 0) {
        old_parent->RemoveChildRef(current);
    }
    new_parent->InsertChildRef(index, node);
    node->SetParentNode(new_parent);
    SetRowsDirty();
    RaiseLayoutFlags(GetLayoutFlags(), {CZRGridControlContext::kRowsChanged});
    EndChange();
}

// Nodes are included whether expanded or not, but a deleted node is skipped together with
// everything below it. The root adds no row of its own.
std::vector<CZRGridControlRow*> CZRGridControl::WalkRows() const {
    std::vector<CZRGridControlRow*> rows = CZRGridControlCustom::WalkRows();
    CZRGridControlRoot* root = GetRoot();
    if (!root || !root->IsAlive()) {
        return rows;
    }
    // Depth first in child order, each node once.
    std::vector<CZRGridControlNode*> pending;
    const auto push_children = [&pending](CZRGridControlNode* node) {
        const auto& children = node->GetChildren();
        // Children are pushed last to first so that the first is popped first. If the root has A
        // and B, and A has A1, the rows come out as A, A1, B.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (CZRGridControlNode* next = child->Get(); next && next->IsAlive()) {
                pending.push_back(next);
            }
        }
    };
    // Only a damaged tree reaches a node twice; the flat table keeps the check cheap.
    hmp::framework::PointerIndex seen;
    seen.Reserve(GetAllRows().size() + 1);
    // Entering the root beforehand stops a damaged list that leads back to it.
    seen.Set(root, 0);
    push_children(root);
    while (!pending.empty()) {
        CZRGridControlNode* node = pending.back();
        pending.pop_back();
        if (seen.Find(node) != hmp::framework::PointerIndex::kNone) {
            continue;
        }
        seen.Set(node, 0);
        // A node without a live row adds nothing itself, yet its children are still walked.
        if (CZRGridControlRow* row = node->GetHeldRow(); row && row->IsAlive()) {
            rows.push_back(row);
        }
        push_children(node);
    }
    return rows;
}

// The new grid is handed over as a plain pointer, so the caller is responsible for it from here
// on.
CZRObjectT<GridClassID>* CZRGridControl::Create(CZRGridContext* context) {
    return new CZRGridControl(context);
}
