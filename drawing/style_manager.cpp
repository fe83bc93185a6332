/*
 * Keeps the set of styles of a drawing kernel consistent through creation, deletion, undo, loading
 * and pasting. The manager's snapshot holds references only, while the styles are kernel objects
 * with snapshots of their own. Listening is not part of that snapshot, so undo, load and paste
 * each have to set it up again. Creators must be registered before OnRegistered runs, because it
 * makes the default and current style through the object manager. On a load, OnCheckLoad looks for
 * loops in the parent chains, and OnLoadEnd repairs the current style of old data before it
 * restores the listening.
 */
#include "drawing/style_manager.h"

#include <algorithm>

#include "framework/kernel/cast_memo.h"

namespace {

// Order and length both count: ids {3, 7} differ from {7, 3} and from {3}. Passing both end
// iterators lets std::equal answer false for lists of unequal length instead of reading past the
// shorter one.
bool SameRefs(const std::vector<CZRDStyleRef>& a, const std::vector<CZRDStyleRef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZRDStyleRef& x, const CZRDStyleRef& y) {
                          return x.GetObjectID() == y.GetObjectID();
                      });
}

// The live object of exactly this class, if the kernel has one.
CZRObjectT<const ClassID*>* LiveObjectOfClass(CZRContextT<const ClassID*>* context,
                                              const ClassID* record) {
    CZRObjectManagerT<const ClassID*>* objects = context ? context->GetObjectManager() : nullptr;
    if (!objects) {
        return nullptr;
    }
    for (const auto& entry : objects->GetObjects()) {
        if (entry.second->IsValid() && objects->IsSameClass(entry.second->GetClassID(), record)) {
            return entry.second;
        }
    }
    return nullptr;
}

// One per kernel: the creator answers the live one when there is one.
CZRObjectT<const ClassID*>* MakeDefaultStyle(CZRContextT<const ClassID*>* context) {
    if (auto* existing = LiveObjectOfClass(context, ZR_CLASS_ID(CZRDDefaultStyle))) {
        return existing;
    }
    return hmp::drawing::MakeObject<CZRDDefaultStyle>(context);
}

CZRObjectT<const ClassID*>* MakeCurrentStyle(CZRContextT<const ClassID*>* context) {
    if (auto* existing = LiveObjectOfClass(context, ZR_CLASS_ID(CZRDCurrentStyle))) {
        return existing;
    }
    return hmp::drawing::MakeObject<CZRDCurrentStyle>(context);
}

}  // namespace

// References compare by object id, so editing a style does not make the manager's snapshot differ;
// only a change in which styles it names does.
bool CZRDStyleManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDStyleManagerProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && SameRefs(styles, prop->styles) &&
           SameRefs(second_styles, prop->second_styles) &&
           default_style.GetObjectID() == prop->default_style.GetObjectID() &&
           current_style.GetObjectID() == prop->current_style.GetObjectID();
}

void CZRDStyleManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDStyleManagerProp*>(&other)) {
        styles = prop->styles;
        second_styles = prop->second_styles;
        default_style = prop->default_style;
        current_style = prop->current_style;
    }
}

const ClassID* CZRDStyleManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleManager);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDStyleManager::CreateStateData() const {
    return std::make_unique<CZRDStyleManagerProp>();
}

void CZRDStyleManager::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDStyleManagerProp>();
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        // The own styles of copies shown for a gesture are not written (nor are the copies).
        const auto lasting = [](std::vector<CZRDStyleRef> list) {
            // The lambda takes its list by value, so the filter works on a copy and the snapshot
            // keeps its temporary styles. An empty reference does not count as temporary and stays
            // in the list.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [](const CZRDStyleRef& style) {
                                          return style && style->IsTemporaryPart();
                                      }),
                       list.end());
            return list;
        };
        // The order of these four writes is the file format: the reads at the end of this function
        // must follow it exactly.
        objects->WriteObjectRefList(archive, lasting(prop->styles));
        objects->WriteObjectRefList(archive, lasting(prop->second_styles));
        objects->WriteObjectRef(archive, prop->default_style);
        objects->WriteObjectRef(archive, prop->current_style);
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDStyleManagerProp>();
    // The manager is one object: a damaged file that names it twice would resize lists whose
    // references still wait for their fix-up.
    if (!prop || !objects || archive.IsFailed() ||
        (objects->IsRecordingTranslations() &&
         objects->GetObjectRefs().count(&prop->default_style) != 0)) {
        // The recorded references are looked up by the address of the field they will fill. An
        // entry for default_style therefore shows that this same snapshot has already been read
        // during the load.
        archive.SetFailed();
        return;
    }
    objects->ReadObjectRefList(archive, prop->styles);
    objects->ReadObjectRefList(archive, prop->second_styles);
    objects->ReadObjectRef(archive, prop->default_style);
    objects->ReadObjectRef(archive, prop->current_style);
}

void CZRDStyleManager::OnUndoRedo(int32_t change_code) {
    CZRDManager::OnUndoRedo(change_code);
    // DeleteStyle takes the manager off the style's listeners. When undo puts the style back into
    // the list, nothing in the snapshot restores that link, so the live listed styles are hooked
    // up again here.
    for (CZRDStyle* style : GetStyles()) {
        style->AddListener(this);
    }
}

CZRDStyle* CZRDStyleManager::GetDefaultStyle() const {
    const auto* prop = ReadStateAs<CZRDStyleManagerProp>();
    // Unlike GetStyles, this does not test IsAlive.
    return prop ? prop->default_style.Get() : nullptr;
}

CZRDStyle* CZRDStyleManager::GetCurrentStyle() const {
    const auto* prop = ReadStateAs<CZRDStyleManagerProp>();
    return prop ? prop->current_style.Get() : nullptr;
}

// The result is a separate vector, so a caller may create or delete styles while looping over it
// without disturbing the iteration. Empty references are dropped along with deleted styles.
std::vector<CZRDStyle*> CZRDStyleManager::GetStyles() const {
    std::vector<CZRDStyle*> styles;
    if (const auto* prop = ReadStateAs<CZRDStyleManagerProp>()) {
        for (const CZRDStyleRef& ref : prop->styles) {
            if (ref && ref->IsAlive()) {
                styles.push_back(ref.Get());
            }
        }
    }
    return styles;
}

CZRDStyle* CZRDStyleManager::CreateStyle(CZRDStyle* base, bool inherit) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDContext* context = GetContext();
    if (!objects || !context || !IsAlive()) {
        return nullptr;
    }
    // One bracket spans the creation, the list entry and the setup from the base, so they belong
    // to one update and undo together.
    context->BeginUpdate();
    auto* style = dynamic_cast<CZRDStyle*>(objects->CreateObject(ZR_CLASS_ID(CZRDStyle)));
    if (style) {
        if (auto* prop = GetCurrentStateAs<CZRDStyleManagerProp>()) {
            prop->styles.emplace_back(style);
        }
        style->AddListener(this);
        // Without a base neither branch runs, and the style stays as its creator made it, whatever
        // inherit says.
        if (base && inherit) {
            // Emptied before it is tied to the base, so the new style starts with no attributes of
            // its own.
            style->RemoveAllAttribs();
            style->SetBaseStyle(base);
        } else if (base) {
            style->CopyFrom(*base);
        }
    }
    context->EndUpdate();
    return style;
}

void CZRDStyleManager::DeleteStyle(CZRDStyle* style) {
    const auto* current = ReadStateAs<CZRDStyleManagerProp>();
    CZRDContext* context = GetContext();
    if (!style || !current || !context) {
        return;
    }
    const int32_t id = style->GetObjectID();
    const auto in_list = [id](const CZRDStyleRef& ref) { return ref.GetObjectID() == id; };
    // Tested before the bracket opens, so a style outside the list causes no update at all.
    // OnRegistered does not list the default and the current style, so DeleteStyle leaves them
    // alone unless they were listed some other way.
    if (std::none_of(current->styles.begin(), current->styles.end(), in_list)) {
        return;
    }
    context->BeginUpdate();
    style->RemoveListener(this);
    // A style that is already deleted but still listed skips the marking and yet leaves the list
    // below.
    if (style->IsAlive()) {
        style->MarkDeleted();
    }
    if (auto* prop = GetCurrentStateAs<CZRDStyleManagerProp>()) {
        // Searched again in the writable snapshot: it may be another object than the one read
        // above, and an iterator into one vector is no use for erasing from another.
        const auto found = std::find_if(prop->styles.begin(), prop->styles.end(), in_list);
        if (found != prop->styles.end()) {
            prop->styles.erase(found);
        }
    }
    context->EndUpdate();
}

void CZRDStyleManager::SyncListening() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    hmp::framework::CastMemo<CZRDStyle> as_style;
    // Two passes with different reach. The first covers every style object in the kernel,
    // including the default and current style, and ties it to its parent; the second ties the
    // manager only to the live styles of its own list.
    for (const auto& entry : objects->GetObjects()) {
        if (auto* style = as_style(entry.second)) {
            style->SyncListening();
        }
    }
    for (CZRDStyle* style : GetStyles()) {
        style->AddListener(this);
    }
}

// --- manager hooks ----------------------------------------------------------------------------

void CZRDStyleManager::RegisterCreators(CreatorMap& creators) {
    using hmp::drawing::MakeObject;
    creators[ZR_CLASS_ID(CZRDStyle)] = &MakeObject<CZRDStyle>;
    // These two go through the functions above instead of MakeObject, so a later request for
    // either class, such as the one in OnLoadEnd, gets the live style and not a second one.
    creators[ZR_CLASS_ID(CZRDDefaultStyle)] = &MakeDefaultStyle;
    creators[ZR_CLASS_ID(CZRDCurrentStyle)] = &MakeCurrentStyle;
    creators[ZR_CLASS_ID(CZRDStyleAttribColor)] = &MakeObject<CZRDStyleAttribColor>;
    creators[ZR_CLASS_ID(CZRDStyleAttribVariant)] = &MakeObject<CZRDStyleAttribVariant>;
    creators[ZR_CLASS_ID(CZRDStyleAttribPoint)] = &MakeObject<CZRDStyleAttribPoint>;
    creators[ZR_CLASS_ID(CZRDStyleAttribSize)] = &MakeObject<CZRDStyleAttribSize>;
    creators[ZR_CLASS_ID(CZRDStyleAttribRect)] = &MakeObject<CZRDStyleAttribRect>;
}

void CZRDStyleManager::OnRegistered() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CZRDStyleManagerProp>();
    if (!objects || !prop) {
        return;
    }
    prop->default_style.Assign(
        dynamic_cast<CZRDStyle*>(objects->CreateObject(ZR_CLASS_ID(CZRDDefaultStyle))));
    prop->current_style.Assign(
        dynamic_cast<CZRDStyle*>(objects->CreateObject(ZR_CLASS_ID(CZRDCurrentStyle))));
}

// Returns false when a parent chain loops. With A under B under C, the walk from A clears all
// three, and a later start at B ends at once. With A under B and B under A, the walk takes A, then
// B, and fails to insert A again. Without this check, code that follows parents to the top would
// not come to an end.
bool CZRDStyleManager::OnCheckLoad() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return true;
    }
    // Every chain walked once: a walk that meets one of its own styles again loops.
    std::set<const CZRDStyle*> cleared;
    hmp::framework::CastMemo<const CZRDStyle> as_style;
    for (const auto& entry : objects->GetObjects()) {
        const auto* start = as_style(entry.second);
        if (!start || !start->IsAlive()) {
            continue;
        }
        std::set<const CZRDStyle*> walk;
        // Reaching a cleared style ends the walk early, because the rest of its chain has already
        // been followed to the top.
        for (const CZRDStyle* s = start; s && cleared.count(s) == 0; s = s->GetParentStyle()) {
            if (!walk.insert(s).second) {
                return false;
            }
        }
        // The walk is added only after it has ended. If styles were cleared as they were visited,
        // the loop condition would stop at the first repeated one and the loop would go unnoticed.
        cleared.insert(walk.begin(), walk.end());
    }
    return true;
}

void CZRDStyleManager::OnLoadEnd() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (objects && objects->GetLoadedFormatVersion() < 2) {
        auto* prop = GetCurrentStateAs<CZRDStyleManagerProp>();
        CZRDStyle* current = prop ? prop->current_style.Get() : nullptr;
        // Replaced when the reference is empty or names a style of another kind; a proper current
        // style is kept even in old data.
        if (prop && (!current || !current->IsKindOf(ZR_CLASS_ID(CZRDCurrentStyle)))) {
            // The first version named some other style as the current one. That style stays:
            // made by this load and deleted in its own step, it would be destroyed at once
            // while the style list and drawings still refer to it.
            // The kernel's one current style (made anew when there is none).
            auto* made =
                dynamic_cast<CZRDStyle*>(objects->CreateObject(ZR_CLASS_ID(CZRDCurrentStyle)));
            prop->current_style.Assign(made);
        }
    }
    // Runs for data of any version, and last, so that a current style made just above is included.
    SyncListening();
}

void CZRDStyleManager::CollectForCopy(std::vector<int32_t>& object_ids) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    // One set serves all the listed styles, so an object that several of them need is gathered
    // once. It can still repeat an id from the caller's list, which the last step removes.
    std::set<CZRDObject*> needed;
    for (int32_t id : object_ids) {
        if (auto* style = dynamic_cast<CZRDStyle*>(objects->FindObjectById(id, true))) {
            style->CollectReferenced(needed);
        }
    }
    for (CZRDObject* object : needed) {
        object_ids.push_back(object->GetObjectID());
    }
    // Each id once: a repeated one would be stored, and pasted, twice.
    std::set<int32_t> seen;
    // The first occurrence stays in place: ids 4, 9 with needed 9, 12 become 4, 9, 9, 12 and then
    // 4, 9, 12. The set is captured by reference because the algorithm may copy its predicate, and
    // the copies must share what they have seen.
    object_ids.erase(std::remove_if(object_ids.begin(), object_ids.end(),
                                    [&seen](int32_t id) { return !seen.insert(id).second; }),
                     object_ids.end());
}

void CZRDStyleManager::AfterPaste(std::set<int32_t> object_ids) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDStyle* default_style = GetDefaultStyle();
    if (!objects) {
        return;
    }
    for (int32_t id : object_ids) {
        auto* style = dynamic_cast<CZRDStyle*>(objects->FindObjectById(id, false));
        // The default style is skipped, as it would otherwise be made its own parent, which is the
        // kind of loop OnCheckLoad refuses.
        if (!style || style == default_style) {
            continue;
        }
        CZRDStyle* parent = style->GetParentStyle();
        // A parent pasted along is kept. For pasted ids 20 and 21, where 21 is under 20 and 20 is
        // under 5, style 20 moves to the default style and 21 stays under 20.
        if (!parent || object_ids.count(parent->GetObjectID()) == 0) {
            style->SetBaseStyle(default_style);
        }
    }
    // Comes after the parents are settled, so that the styles listen to their new parents and not
    // to the old ones.
    SyncListening();
}
