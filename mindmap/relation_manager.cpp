/*
 * Creates, finds, changes and deletes relations and keeps their line ends on the borders of moving
 * branches. Two indexes in the manager's record drive it: from a branch to its relations, and from
 * a relation to its positions, one for each page shared by both tasks. Changes run inside a
 * transaction, and most also post an event, before the old value is overwritten or the object is
 * marked deleted. When a branch position moves, the handler finds the relations through the first
 * index, the position on that page through the second, and sets the new end through the ordinary
 * setters.
 */
#include "mindmap/relation_manager.h"

#include <algorithm>
#include <cmath>

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_storage.h"
#include "mindmap/branch.h"
#include "mindmap/event_manager.h"
#include "mindmap/pages.h"
#include "model/outline/project.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"

using hmp::mindmap::MakeRef;

CQMRelationManager::CQMRelationManager(CZRContextT<ql_ClassID>* context)
    : CQMKernelManager(context) {
    // OnEvent only dispatches to handlers added here; without this entry the line ends would not
    // follow a moved branch.
    handlers_.Add(CQMEventBranchPosUpdatePos::kId, &CQMRelationManager::OnBranchPosUpdatePos);
}

CZRObjectT<ql_ClassID>* CQMRelationManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMRelationManager(context);
}

CQMRelationManager* GetRelationManager(CZRObjectManagerT<ql_ClassID>* objects) {
    return objects ? dynamic_cast<CQMRelationManager*>(
                         objects->GetManagerByClassID(kQMClassRelationManager))
                   : nullptr;
}

void CQMRelationManager::GetClassCreators(CreatorMap& creators) {
    // AddRelation asks the object manager for objects by these same two class ids.
    creators[kQMClassRelation] = &CQMRelation::Create;
    creators[kQMClassRelationPos] = &CQMRelationPos::Create;
}

void CQMRelationManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMRelationManagerProp>();
    if (objects == nullptr || prop == nullptr) {
        archive.SetFailed();
        return;
    }
    // stored_ takes part in the serialization and is bound to the two indexes in OnCheckLoad, so
    // it must keep its content until then; OnEndLoad clears it.
    hmp::framework::SerializeFields(archive, *objects, CQMRelationManagerProp::Fields(*prop),
                                    stored_);
}

bool CQMRelationManager::OnCheckLoad() {
    if (auto* prop = GetCurrentStateAs<CQMRelationManagerProp>()) {
        stored_.Bind(prop->branches, prop->relations);
    }
    return true;
}

void CQMRelationManager::OnEndLoad() {
    stored_.Clear();
}

int32_t CQMRelationManager::OnEvent(const Event& event) {
    return handlers_.Dispatch(*this, event);
}

// ---------------------------------------------------------------------------------------------
// Lookups

std::vector<CQMRelation*> CQMRelationManager::GetRelationsOfBranch(const CQMBranch* branch) const {
    std::vector<CQMRelation*> found;
    const CQMRelationManagerProp* prop = State();
    if (prop == nullptr || branch == nullptr) {
        return found;
    }
    // The index holds one entry per relation under the same branch, hence a range and not a single
    // find. The const_cast only builds the key.
    const auto [first, last] = prop->branches.equal_range(MakeRef(const_cast<CQMBranch*>(branch)));
    for (auto it = first; it != last; ++it) {
        // References that no longer yield an object are skipped. The result is a separate list, so
        // callers may erase index entries while walking it.
        if (CQMRelation* relation = it->second.Get()) {
            found.push_back(relation);
        }
    }
    return found;
}

std::vector<CQMRelationPos*> CQMRelationManager::GetPositionsOfRelation(
    const CQMRelation* relation) const {
    std::vector<CQMRelationPos*> found;
    const CQMRelationManagerProp* prop = State();
    if (prop == nullptr || relation == nullptr) {
        return found;
    }
    const auto [first, last] =
        prop->relations.equal_range(MakeRef(const_cast<CQMRelation*>(relation)));
    for (auto it = first; it != last; ++it) {
        if (CQMRelationPos* pos = it->second.Get()) {
            found.push_back(pos);
        }
    }
    return found;
}

CQMRelationPos* CQMRelationManager::FindRelationPos(const CQMRelation* relation,
                                                    const CQPProject* page) const {
    for (CQMRelationPos* pos : GetPositionsOfRelation(relation)) {
        // The null test matters: a position whose own page is missing would otherwise match a null
        // page.
        if (page != nullptr && pos->GetPage() == page) {
            return pos;
        }
    }
    return nullptr;
}

IQMRelation* CQMRelationManager::FindRelation(IQMBranch* from, IQMBranch* to) const {
    auto* a = dynamic_cast<CQMBranch*>(from);
    auto* b = dynamic_cast<CQMBranch*>(to);
    // Searching the entries of one end is enough, because AddRelation files a relation under both
    // branches. The match is directed: with only B to A present, asking for A to B finds nothing.
    // A null branch has no entries and gives null.
    for (CQMRelation* relation : GetRelationsOfBranch(a)) {
        if (relation->GetFromBranch() == a && relation->GetToBranch() == b) {
            return relation;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Relations

IQMRelation* CQMRelationManager::AddRelation(IQMBranch* a, IQMBranch* b) {
    auto* from = dynamic_cast<CQMBranch*>(a);
    auto* to = dynamic_cast<CQMBranch*>(b);
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMRelationManagerProp>();
    // A relation from a branch to itself is refused, before any transaction is opened.
    if (from == nullptr || to == nullptr || from == to || objects == nullptr || prop == nullptr) {
        return nullptr;
    }
    // From here on each way out must call End, also when an existing relation is returned or
    // creation fails.
    Begin();
    if (IQMRelation* existing = FindRelation(from, to)) {
        End();
        return existing;
    }
    // A relation needs at least one page on which both tasks stand. With tasks on P1, P2 and on
    // P2, P3 it gets a single position, on P2; with no shared page nothing is created and the
    // result is null.
    const std::vector<CQPProject*> pages =
        hmp::mindmap::CommonProjects(from->GetTaskObject(), to->GetTaskObject());
    auto* relation = pages.empty()
                         ? nullptr
                         : dynamic_cast<CQMRelation*>(objects->CreateObject(kQMClassRelation));
    CQMRelationProp* relationProp = relation ? relation->GetCurrentState() : nullptr;
    if (relationProp == nullptr) {
        End();
        return nullptr;
    }
    relationProp->from.Assign(from);
    relationProp->to.Assign(to);
    // Filed under both ends, so that a move or deletion of either branch finds the relation.
    prop->branches.emplace(MakeRef(from), MakeRef(relation));
    prop->branches.emplace(MakeRef(to), MakeRef(relation));
    CQMEventManager* events = Events();
    if (events) {
        // Posted once the ends and both index entries are in place, and ahead of the events of its
        // positions.
        events->PostRelationAdd(relation);
    }
    for (CQPProject* page : pages) {
        auto* pos = dynamic_cast<CQMRelationPos*>(objects->CreateObject(kQMClassRelationPos));
        CQMRelationPosProp* posProp = pos ? pos->GetCurrentState() : nullptr;
        // A position that cannot be created costs only its own page; the relation and its other
        // positions stay.
        if (posProp == nullptr) {
            continue;
        }
        posProp->relation.Assign(relation);
        posProp->project.Assign(page);
        prop->relations.emplace(MakeRef(relation), MakeRef(pos));
        if (events) {
            events->PostRelationPosAdd(pos);
        }
    }
    End();
    return relation;
}

void CQMRelationManager::RemoveRelation(CQMRelation* relation) {
    auto* prop = GetCurrentStateAs<CQMRelationManagerProp>();
    // An already deleted relation is left alone, so a repeated removal posts no second event.
    if (prop == nullptr || relation == nullptr || relation->IsDeleted()) {
        return;
    }
    Begin();
    CQMEventManager* events = Events();
    // Positions go first, each event being posted while its object is not yet marked deleted. The
    // walk uses a copied list, independent of the index erased below.
    for (CQMRelationPos* pos : GetPositionsOfRelation(relation)) {
        if (events) {
            events->PostRelationPosDel(pos);
        }
        pos->MarkDeleted();
    }
    // Drops all position entries of this relation at once, since they share one key.
    prop->relations.erase(MakeRef(relation));
    const int32_t id = relation->GetObjectID();
    // Exactly this relation's two entries, whatever else joins the same branches.
    for (auto it = prop->branches.begin(); it != prop->branches.end();) {
        // Entries are matched by the relation's id over the whole index, so they are found even if
        // they are filed under a branch that is no longer one of its ends. Taking the iterator
        // returned by erase keeps the loop valid.
        it = it->second.GetObjectID() == id ? prop->branches.erase(it) : std::next(it);
    }
    if (events) {
        events->PostRelationDel(relation);
    }
    relation->MarkDeleted();
    End();
}

void CQMRelationManager::DeleteRelation(IQMBranch* a, IQMBranch* b) {
    auto* first = dynamic_cast<CQMBranch*>(a);
    auto* second = dynamic_cast<CQMBranch*>(b);
    for (CQMRelation* relation : GetRelationsOfBranch(first)) {
        const CQMBranch* from = relation->GetFromBranch();
        const CQMBranch* to = relation->GetToBranch();
        // Unlike FindRelation, either direction matches. Only the first match is removed: with
        // both A to B and B to A present, one call leaves the other.
        if ((from == first && to == second) || (from == second && to == first)) {
            RemoveRelation(relation);
            return;
        }
    }
}

void CQMRelationManager::DeleteRelationObject(IQMRelation* relation) {
    auto* own = dynamic_cast<CQMRelation*>(relation);
    if (own != nullptr) {
        DeleteRelation(own->GetFromBranch(), own->GetToBranch());
    }
}

void CQMRelationManager::DeleteRelationsOfBranch(IQMBranch* branch) {
    // A copy is needed here, because RemoveRelation erases entries from the very index this list
    // comes from.
    const std::vector<CQMRelation*> relations =
        GetRelationsOfBranch(dynamic_cast<CQMBranch*>(branch));
    if (relations.empty()) {
        return;
    }
    // The outer pair encloses those opened by each RemoveRelation, so the removals are made within
    // one transaction.
    Begin();
    for (CQMRelation* relation : relations) {
        RemoveRelation(relation);
    }
    End();
}

void CQMRelationManager::MoveRelationToBranch(IQMRelation* relation, IQMBranch* newBranch,
                                              IQMBranch* oldBranch) {
    // Only the branch index changes here: the relation is taken from the old branch's entries and
    // filed under the new one. The ends in its own record are set by SetFrom and SetTo, which in
    // turn leave the index alone. With a null old branch it only adds, with a null new branch it
    // only removes.
    auto* own = dynamic_cast<CQMRelation*>(relation);
    auto* to = dynamic_cast<CQMBranch*>(newBranch);
    auto* from = dynamic_cast<CQMBranch*>(oldBranch);
    auto* prop = GetCurrentStateAs<CQMRelationManagerProp>();
    if (own == nullptr || prop == nullptr) {
        return;
    }
    // An index change is a change of the record: it belongs in an undo step.
    Begin();
    if (from != nullptr) {
        // The id picks out this relation, so others filed under the old branch keep their entries.
        hmp::mindmap::EraseEntry(prop->branches, MakeRef(from), own->GetObjectID());
    }
    if (to != nullptr) {
        prop->branches.emplace(MakeRef(to), MakeRef(own));
    }
    End();
}

// ---------------------------------------------------------------------------------------------
// Relation data

void CQMRelationManager::SetFrom(CQMRelation* relation, CQMBranch* branch) {
    CQMRelationProp* prop = relation ? relation->GetCurrentState() : nullptr;
    // Setting the branch already held opens no transaction and posts no event.
    if (prop == nullptr || prop->from.Get() == branch) {
        return;
    }
    Begin();
    // Must come before Assign, as the event carries the branch being replaced.
    if (CQMEventManager* events = Events()) {
        events->PostRelationUpdateBranch(relation, prop->from.Get(), 1);
    }
    prop->from.Assign(branch);
    End();
}

void CQMRelationManager::SetTo(CQMRelation* relation, CQMBranch* branch) {
    CQMRelationProp* prop = relation ? relation->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->to.Get() == branch) {
        return;
    }
    Begin();
    if (CQMEventManager* events = Events()) {
        // As in SetFrom, the old end has to be read before it is overwritten.
        events->PostRelationUpdateBranch(relation, prop->to.Get(), 1);
    }
    prop->to.Assign(branch);
    End();
}

namespace {

// Sets one point of a relation position, posting its event with the old value.
template <class Post>
void SetPoint(CQMRelationPos* pos, CZRPoint CQMRelationPosProp::*field, double x, double y,
              IZRKernel<ql_ClassID>* kernel, Post post) {
    CQMRelationPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    // Compared exactly, without tolerance: the same coordinates change nothing, while the smallest
    // difference counts as a move.
    if (prop == nullptr || ((prop->*field).x == x && (prop->*field).y == y)) {
        return;
    }
    if (kernel) {
        kernel->BeginTransaction();
    }
    // The callers' lambdas take the old point by reference to the field itself, so this call has
    // to precede the write or they would report the new value.
    post(prop->*field);
    prop->*field = CZRPoint(x, y);
    if (kernel) {
        kernel->EndTransaction();
    }
}

}  // namespace

void CQMRelationManager::SetFromPoint(CQMRelationPos* pos, double x, double y) {
    CQMEventManager* events = Events();
    SetPoint(pos, &CQMRelationPosProp::fromPoint, x, y, GetKernel(), [&](const CZRPoint& old) {
        if (events) {
            // The last argument tells the ends apart: 1 for the from end, 0 for the to end.
            events->PostRelationPosUpdatePos(pos, old.x, old.y, 1);
        }
    });
}

void CQMRelationManager::SetToPoint(CQMRelationPos* pos, double x, double y) {
    CQMEventManager* events = Events();
    SetPoint(pos, &CQMRelationPosProp::toPoint, x, y, GetKernel(), [&](const CZRPoint& old) {
        if (events) {
            events->PostRelationPosUpdatePos(pos, old.x, old.y, 0);
        }
    });
}

void CQMRelationManager::SetFromVector(CQMRelationPos* pos, double x, double y) {
    CQMEventManager* events = Events();
    // Only the direction changes; fromPoint stays where it is until it is set or the branch next
    // moves.
    SetPoint(pos, &CQMRelationPosProp::fromVector, x, y, GetKernel(), [&](const CZRPoint& old) {
        if (events) {
            events->PostRelationPosUpdateVector(pos, old.x, old.y, 1);
        }
    });
}

void CQMRelationManager::SetToVector(CQMRelationPos* pos, double x, double y) {
    CQMEventManager* events = Events();
    SetPoint(pos, &CQMRelationPosProp::toVector, x, y, GetKernel(), [&](const CZRPoint& old) {
        if (events) {
            events->PostRelationPosUpdateVector(pos, old.x, old.y, 0);
        }
    });
}

void CQMRelationManager::SetRelationFlag(CQMRelationPos* pos, bool on) {
    CQMRelationPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    // The flag changes within a transaction like the other fields, but no event is posted for it.
    if (prop == nullptr || prop->relationFlag == on) {
        return;
    }
    Begin();
    prop->relationFlag = on;
    End();
}

// ---------------------------------------------------------------------------------------------
// Following branch moves

bool CQMRelationManager::BorderPoint(double x, double y, double width, double height, double vx,
                                     double vy, CZRPoint& point) {
    // Without a direction there is no border point to find, and point is left unwritten.
    if (vx == 0.0 && vy == 0.0) {
        return false;
    }
    const double cx = x + width / 2.0;
    const double cy = y + height / 2.0;
    // Compares the slope of the vector with that of the rectangle's diagonal, multiplied out to
    // avoid dividing by zero. For a 100 by 40 branch at (0, 0), vector (1, 1) gives 40 < 100, so
    // the ray from the centre (50, 20) leaves through the edge y = 40, at (70, 40). Vector (-2,
    // 0.5) gives 80 against 50, so it leaves through x = 0, at (0, 32.5).
    if (std::fabs(vx) * height < std::fabs(vy) * width) {
        const double edge = vy < 0.0 ? y : y + height;
        point = CZRPoint(cx + vx * (edge - cy) / vy, edge);
    } else {
        const double edge = vx < 0.0 ? x : x + width;
        point = CZRPoint(edge, cy + vy * (edge - cx) / vx);
    }
    // Catches divisions that went wrong: with width 0 and vx 0 the second case computes 0 / 0. The
    // point has been written by then, so callers must use it only when the result is true.
    return std::isfinite(point.x) && std::isfinite(point.y);
}

int32_t CQMRelationManager::OnBranchPosUpdatePos(const CQMEventBranchPosUpdatePos& event) {
    auto* pos = dynamic_cast<CQMBranchPos*>(event.GetObject());
    if (pos == nullptr || pos->IsDeleted()) {
        return 0;
    }
    CQMBranch* branch = pos->GetBranchObject();
    const CQPTreeItem* item = pos->GetTreeItemObject();
    // The page is that of the tree item behind the moved position. Without it, or without a
    // branch, there is nothing to adjust.
    const CQPProject* page = item ? item->GetProject() : nullptr;
    if (branch == nullptr || page == nullptr) {
        return 0;
    }
    const CZRPoint at = pos->GetPosition();
    const CZRSize size = branch->GetSize();
    for (CQMRelation* relation : GetRelationsOfBranch(branch)) {
        // Only the geometry on the page of the move is touched; the same relation's positions on
        // other pages keep their points.
        CQMRelationPos* relationPos = FindRelationPos(relation, page);
        if (relationPos == nullptr) {
            continue;
        }
        CZRPoint end;
        if (relation->GetFromBranch() == branch) {
            const CZRPoint v = relationPos->GetFromVector();
            // The stored vector is kept, so the line leaves the branch in the same direction as
            // before and just its end moves with the border. Going through SetFromPoint posts the
            // event, and does nothing if the point is unchanged.
            if (BorderPoint(at.x, at.y, size.cx, size.cy, v.x, v.y, end)) {
                SetFromPoint(relationPos, end.x, end.y);
            }
        } else if (relation->GetToBranch() == branch) {
            const CZRPoint v = relationPos->GetToVector();
            // The to end works likewise with its own vector; the other end of the line is not
            // moved.
            if (BorderPoint(at.x, at.y, size.cx, size.cy, v.x, v.y, end)) {
                SetToPoint(relationPos, end.x, end.y);
            }
        }
    }
    return 0;
}
