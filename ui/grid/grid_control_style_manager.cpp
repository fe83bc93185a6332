/*
 * Creates, lists and releases the styles of a grid kernel and steps in when objects are loaded,
 * saved or pasted. The references to the styles sit in the manager's undoable record, but listener
 * registrations do not, so OnUndoRedo and SyncListening rebuild them from the records. Loading and
 * pasting first settle which style is based on which, or which one is current, and call
 * SyncListening last. The default and current styles are made in OnRegistered and kept outside the
 * list that CreateStyle fills and ReleaseStyle empties.
 */
#include "ui/grid/grid_control_style_manager.h"

#include <algorithm>
#include <set>

#include "framework/kernel/cast_memo.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_attrib.h"
#include "ui/grid/grid_kernel.h"

namespace {

using StyleRef = CZRGridRef<CZRGridControlStyle>;

bool SameRefs(const std::vector<StyleRef>& a, const std::vector<StyleRef>& b) {
    // With both end iterators given, lists of different length compare unequal. Order counts too:
    // ids 3, 7 differ from 7, 3.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const StyleRef& x, const StyleRef& y) { return x.GetObjectID() == y.GetObjectID(); });
}

}  // namespace

bool CZRGridControlStyleManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked: `other` must be a style manager record.
    const auto& o = static_cast<const CZRGridControlStyleManagerProp&>(other);
    return CZRGridControlObjectProp::IsEqual(other) && SameRefs(styles, o.styles) &&
           SameRefs(second_styles, o.second_styles) &&
           default_style.GetObjectID() == o.default_style.GetObjectID() &&
           current_style.GetObjectID() == o.current_style.GetObjectID();
}

void CZRGridControlStyleManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlStyleManagerProp&>(other);
    // Copies references, not styles: a style's name, attributes and base live in its own record
    // and are restored from there.
    styles = o.styles;
    second_styles = o.second_styles;
    default_style = o.default_style;
    current_style = o.current_style;
}

CZRObjectT<GridClassID>* CZRGridControlStyleManager::Create(CZRGridContext* context) {
    return new CZRGridControlStyleManager(context);
}

const ClassID* CZRGridControlStyleManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlStyleManager);
}

void CZRGridControlStyleManager::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlStyleManagerProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRefList(archive, record->styles);
        objects->WriteObjectRefList(archive, record->second_styles);
        objects->WriteObjectRef(archive, record->default_style);
        objects->WriteObjectRef(archive, record->current_style);
        return;
    }
    // Must read in exactly the order written above, as nothing in this method marks where one list
    // or reference ends and the next begins.
    objects->ReadObjectRefList(archive, record->styles);
    objects->ReadObjectRefList(archive, record->second_styles);
    objects->ReadObjectRef(archive, record->default_style);
    objects->ReadObjectRef(archive, record->current_style);
}

bool CZRGridControlStyleManager::OnNotify(CZRBroadcaster* /*broadcaster*/,
                                          CZRNotification* /*message*/) {
    return true;
}

CZRGridControlStyle* CZRGridControlStyleManager::GetDefaultStyle() const {
    const auto* record = ReadProp<CZRGridControlStyleManagerProp>();
    // Unlike GetStyles, this does not check IsAlive, so a caller that needs a live style has to
    // check for itself, as OnDelete does.
    return record ? record->default_style.Get() : nullptr;
}

CZRGridControlStyle* CZRGridControlStyleManager::GetCurrentStyle() const {
    const auto* record = ReadProp<CZRGridControlStyleManagerProp>();
    return record ? record->current_style.Get() : nullptr;
}

std::vector<CZRGridControlStyle*> CZRGridControlStyleManager::GetStyles() const {
    std::vector<CZRGridControlStyle*> styles;
    if (const auto* record = ReadProp<CZRGridControlStyleManagerProp>()) {
        for (const StyleRef& ref : record->styles) {
            // A listed style can be marked deleted by other means than ReleaseStyle, so its entry
            // alone does not prove it is alive.
            if (ref && ref->IsAlive()) {
                styles.push_back(ref.Get());
            }
        }
    }
    return styles;
}

CZRGridControlStyle* CZRGridControlStyleManager::CreateStyle() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !IsAlive()) {
        return nullptr;
    }
    // The bracket joins the new style and its list entry into one change. It is closed on failure
    // too, when null is returned and nothing is listed.
    BeginChange();
    auto* style =
        dynamic_cast<CZRGridControlStyle*>(objects->CreateObject(ZR_CLASS_ID(CZRGridControlStyle)));
    if (style) {
        if (auto* record = GetCurrentStateAs<CZRGridControlStyleManagerProp>()) {
            record->styles.emplace_back(style);
        }
        style->AddListener(this);
    }
    EndChange();
    return style;
}

CZRGridControlStyle* CZRGridControlStyleManager::CreateDerivedStyle(CZRGridControlStyle* source,
                                                                    bool derive) {
    // Encloses the bracket CreateStyle opens, so creating the style and setting it up count as one
    // change. Without a source the new style is returned as it is.
    BeginChange();
    CZRGridControlStyle* style = CreateStyle();
    if (style && source) {
        if (derive) {
            // A lookup along the chain takes the nearest attribute, so any of its own would hide
            // the source's.
            style->RemoveAllAttribs();
            style->SetBaseStyle(source);
        } else {
            // The copy gets the source's base, not the source as base, so later changes to the
            // source's own attributes do not reach it.
            style->CopyFrom(*source);
        }
    }
    EndChange();
    return style;
}

void CZRGridControlStyleManager::ReleaseStyle(CZRGridControlStyle* style) {
    const auto* current = ReadProp<CZRGridControlStyleManagerProp>();
    if (!style || !current) {
        return;
    }
    const int32_t id = style->GetObjectID();
    const auto in_list = [id](const StyleRef& ref) { return ref.GetObjectID() == id; };
    // Checked before the bracket opens, so a style outside the list, such as the default one made
    // in OnRegistered, is left untouched and no change is begun.
    if (std::none_of(current->styles.begin(), current->styles.end(), in_list)) {
        return;
    }
    BeginChange();
    // If the release is undone, the style is back in the restored list and OnUndoRedo listens to
    // it again.
    style->RemoveListener(this);
    if (style->IsAlive()) {
        style->MarkDeleted();
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleManagerProp>()) {
        // Searched anew in the record fetched for writing; `current` is read-only and was fetched
        // before the bracket opened.
        const auto found = std::find_if(record->styles.begin(), record->styles.end(), in_list);
        if (found != record->styles.end()) {
            record->styles.erase(found);
        }
    }
    EndChange();
}

void CZRGridControlStyleManager::OnDelete() {
    auto* record = GetCurrentStateAs<CZRGridControlStyleManagerProp>();
    if (!record) {
        return;
    }
    // The default style is not in the list, so it needs its own step. The IsAlive tests keep an
    // already deleted style from being marked again.
    if (CZRGridControlStyle* style = record->default_style.Get(); style && style->IsAlive()) {
        style->MarkDeleted();
    }
    for (StyleRef& ref : record->styles) {
        if (ref && ref->IsAlive()) {
            ref->MarkDeleted();
        }
    }
    record->styles.clear();
}

void CZRGridControlStyleManager::OnUndoRedo(int32_t change_code) {
    CZRGridControlObject::OnUndoRedo(change_code);
    // Goes by the list as undo or redo left it, so a style that has just come back is heard again.
    for (CZRGridControlStyle* style : GetStyles()) {
        style->AddListener(this);
    }
}

void CZRGridControlStyleManager::SyncListening() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    hmp::framework::CastMemo<CZRGridControlStyle> as_style;
    // Walks all objects of the kernel rather than the list, because the default, current and
    // pasted styles also have bases to listen to but are not entered in it.
    for (const auto& entry : objects->GetObjects()) {
        if (auto* style = as_style(entry.second)) {
            style->SyncListening();
        }
    }
    for (CZRGridControlStyle* style : GetStyles()) {
        style->AddListener(this);
    }
}

// --- manager hooks ---------------------------------------------------------------------------

void CZRGridControlStyleManager::GetClassCreators(CreatorMap& creators) {
    // Styles and attributes are created by class id, so a class needs its entry here before
    // CreateObject can make one.
    creators[ZR_CLASS_ID(CZRGridControlStyle)] = &CZRGridControlStyle::Create;
    creators[ZR_CLASS_ID(CZRGridControlDefaultStyle)] = &CZRGridControlDefaultStyle::Create;
    creators[ZR_CLASS_ID(CZRGridControlCurrentStyle)] = &CZRGridControlCurrentStyle::Create;
    creators[ZR_CLASS_ID(CZRGridControlStyleAttribColor)] = &CZRGridControlStyleAttribColor::Create;
    creators[ZR_CLASS_ID(CZRGridControlStyleAttribVariant)] =
        &CZRGridControlStyleAttribVariant::Create;
    creators[ZR_CLASS_ID(CZRGridControlStyleAttribPoint)] = &CZRGridControlStyleAttribPoint::Create;
    creators[ZR_CLASS_ID(CZRGridControlStyleAttribSize)] = &CZRGridControlStyleAttribSize::Create;
    creators[ZR_CLASS_ID(CZRGridControlStyleAttribRect)] = &CZRGridControlStyleAttribRect::Create;
}

void CZRGridControlStyleManager::OnRegistered() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    auto* record = GetCurrentStateAs<CZRGridControlStyleManagerProp>();
    if (!objects || !record) {
        return;
    }
    // Neither style enters `styles`, so GetStyles does not return them and ReleaseStyle ignores
    // them.
    record->default_style.Assign(dynamic_cast<CZRGridControlStyle*>(
        objects->CreateObject(ZR_CLASS_ID(CZRGridControlDefaultStyle))));
    record->current_style.Assign(dynamic_cast<CZRGridControlStyle*>(
        objects->CreateObject(ZR_CLASS_ID(CZRGridControlCurrentStyle))));
}

void CZRGridControlStyleManager::OnBeginLoad() {
    if (CZRGridControlContext* context = GetGridContext()) {
        context->NextLoadSerial();
    }
}

bool CZRGridControlStyleManager::OnCheckLoad() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return true;
    }
    // Walks every chain once: a style whose walk comes back to a style of the same walk loops.
    std::set<const CZRGridControlStyle*> cleared;
    hmp::framework::CastMemo<const CZRGridControlStyle> as_style;
    for (const auto& entry : objects->GetObjects()) {
        const auto* start = as_style(entry.second);
        if (!start || !start->IsAlive()) {
            continue;
        }
        std::set<const CZRGridControlStyle*> walk;
        // With 1 based on 2 and 2 on 3, the walk from 1 clears all three and a later start at 2
        // ends at once. If 3 were based on 1, the fourth step would meet 1 again, the insert would
        // fail and the load would be refused.
        for (const CZRGridControlStyle* s = start; s && cleared.count(s) == 0; s = s->GetBase()) {
            if (!walk.insert(s).second) {
                return false;
            }
        }
        // Only a finished walk may be cleared. Clearing styles during the walk would end a loop at
        // its own start, and it would pass unnoticed.
        cleared.insert(walk.begin(), walk.end());
    }
    return true;
}

void CZRGridControlStyleManager::OnEndLoad() {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    auto* record = GetCurrentStateAs<CZRGridControlStyleManagerProp>();
    if (objects && record && objects->GetLoadedFormatVersion() < 2) {
        CZRGridControlStyle* current = record->current_style.Get();
        if (!current || !current->IsKindOf(ZR_CLASS_ID(CZRGridControlCurrentStyle))) {
            // Kernels of the first version named some other style as the current one.
            if (current && current->IsAlive() && current != record->default_style.Get()) {
                // The default style may be the one named as current; it is spared because
                // default_style still refers to it.
                current->MarkDeleted();
            }
            record->current_style.Assign(dynamic_cast<CZRGridControlStyle*>(
                objects->CreateObject(ZR_CLASS_ID(CZRGridControlCurrentStyle))));
        }
    }
    // Runs for every version, and after the replacement above, so a newly made current style is
    // covered as well.
    SyncListening();
}

void CZRGridControlStyleManager::OnSaveObjects(std::vector<int32_t>& object_ids) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    // Collected apart, because appending to object_ids inside the loop over it could invalidate
    // the loop's iterators.
    std::vector<int32_t> needed;
    for (int32_t id : object_ids) {
        auto* style = dynamic_cast<CZRGridControlStyle*>(objects->FindObjectById(id, true));
        if (style) {
            style->CollectDependencies(needed, objects);
        }
    }
    object_ids.insert(object_ids.end(), needed.begin(), needed.end());
    // Each id once: a repeated id would be stored (and pasted) twice, the second copy an
    // orphan nothing refers to.
    std::set<int32_t> seen;
    // Keeps the first occurrence and the order: 5, 8 with 5, 9, 8 appended becomes 5, 8, 9. `seen`
    // is captured by reference since remove_if may copy the predicate, and the copies must share
    // one set.
    object_ids.erase(std::remove_if(object_ids.begin(), object_ids.end(),
                                    [&seen](int32_t id) { return !seen.insert(id).second; }),
                     object_ids.end());
}

void CZRGridControlStyleManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                                 std::map<int32_t, int32_t> /*parameters*/) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    CZRGridControlStyle* default_style = GetDefaultStyle();
    if (!objects) {
        return;
    }
    const std::set<int32_t> loaded(object_ids.begin(), object_ids.end());
    for (int32_t id : object_ids) {
        auto* style = dynamic_cast<CZRGridControlStyle*>(objects->FindObjectById(id, false));
        // Without the second test the default style, if it were among the ids, could be given
        // itself as base.
        if (!style || style == default_style) {
            continue;
        }
        CZRGridControlStyle* base = style->GetBase();
        // If 21 and 22 are pasted, 22 based on 21 and 21 on an unpasted 9, then 21 moves to the
        // default style and 22 stays on 21.
        if (!base || loaded.count(base->GetObjectID()) == 0) {
            style->SetBaseStyle(default_style);
        }
    }
    // Comes after the loop so that listening follows the final bases.
    SyncListening();
}
