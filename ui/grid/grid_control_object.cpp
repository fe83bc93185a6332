#include "ui/grid/grid_control_object.h"

#include <typeinfo>

#include "framework/kernel/state_undo_manager.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

// Every grid object made asks for its context's grid side, and a kernel makes its objects one
// after another in one context: the last cast is kept with the context's address and dynamic
// type, and an object of the same address and type casts the same way.
CZRGridControlContext* GridContextOf(CZRGridContext* context) {
    if (!context) {
        return nullptr;
    }
    struct LastCast {
        const CZRGridContext* context = nullptr;
        const std::type_info* type = nullptr;
        CZRGridControlContext* grid = nullptr;
    };
    static thread_local LastCast last;
    const std::type_info& type = typeid(*context);
    if (last.context != context || last.type != &type) {
        last = {context, &type, dynamic_cast<CZRGridControlContext*>(context)};
    }
    return last.grid;
}

CZRStateUndoManager* UndoManagerOf(CZRGridControlContext* grid) {
    return grid ? grid->GetUndoManager() : nullptr;
}

}  // namespace

bool CZRGridControlObjectProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto& o = static_cast<const CZRGridControlObjectProp&>(other);
    return parent.GetObjectID() == o.parent.GetObjectID();
}

void CZRGridControlObjectProp::CopyFrom(const CZRStateUndoObjectData& other) {
    parent = static_cast<const CZRGridControlObjectProp&>(other).parent;
}

CZRGridControlObject::CZRGridControlObject(CZRGridContext* context)
    : CZRGridControlObject(context, GridContextOf(context)) {}

CZRGridControlObject::CZRGridControlObject(CZRGridContext* context, CZRGridControlContext* grid)
    : CZRObject_RTTIObject(context), CZRStateUndoObject(UndoManagerOf(grid)), grid_context_(grid) {}

CZRGridControlObject::~CZRGridControlObject() = default;

const ClassID* CZRGridControlObject::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlObject);
}

const ClassID* CZRGridControlManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlManager);
}

bool CZRGridControlObject::EnterLoad(CZRArch& archive) {
    if (!grid_context_) {
        return true;
    }
    if (read_in_load_ == grid_context_->GetLoadSerial()) {
        archive.SetFailed();
        return false;
    }
    read_in_load_ = grid_context_->GetLoadSerial();
    return true;
}

void CZRGridControlObject::Serialize(CZRArch& archive) {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    auto* record = GetCurrentStateAs<CZRGridControlObjectProp>();
    if (!objects || !record) {
        archive.SetFailed();
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, record->parent);
        return;
    }
    if (EnterLoad(archive)) {
        objects->ReadObjectRef(archive, record->parent);
    }
}

void CZRGridControlObject::SetParent(CZRGridControlObject* parent) {
    // A row gives all its cells one parent in a row: the reference made for the first is
    // copied to the others, without a class check each. Only the address and id of the last
    // parent are compared; the object they named is never reached through them.
    static thread_local CZRGridRef<CZRGridControlObject> last;
    if (parent == nullptr) {
        last.Reset();
    } else if (last.GetObject() != static_cast<CZRObjectT<GridClassID>*>(parent) ||
               last.GetObjectID() != parent->GetObjectID()) {
        last.Assign(parent);
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlObjectProp>()) {
        record->parent = last;
    }
}

CZRGridControlObject* CZRGridControlObject::GetParent() const {
    const auto* record = ReadStateAs<CZRGridControlObjectProp>();
    return record ? record->parent.Get() : nullptr;
}

bool* CZRGridControlObject::GetLayoutFlags() const {
    return grid_context_ ? grid_context_->GetLayoutFlags() : nullptr;
}

void CZRGridControlObject::BeginChange() {
    if (grid_context_) {
        grid_context_->BeginUpdate();
    }
}

void CZRGridControlObject::EndChange() {
    if (grid_context_) {
        grid_context_->EndUpdate();
    }
}

void CZRGridControlObject::SetFlags(int32_t mask, bool on) {
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlObjectProp>()) {
        if (int32_t* flags = FlagsWordOf(*record)) {
            *flags = on ? (*flags | mask) : (*flags & ~mask);
        }
    }
    EndChange();
}

void CZRGridControlObject::SetFlagField(int32_t mask, int32_t value, int32_t shift) {
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlObjectProp>()) {
        if (int32_t* flags = FlagsWordOf(*record)) {
            // Shifted as an unsigned word, so no shift of a negative value is undefined.
            const auto shifted = static_cast<int32_t>(static_cast<uint32_t>(value)
                                                      << (static_cast<uint32_t>(shift) & 31u));
            *flags = (mask & shifted) | (*flags & ~mask);
        }
    }
    EndChange();
}

bool CZRGridControlObject::HasFlags(int32_t mask) const {
    return GetFlagField(mask, 0) != 0;
}

int32_t CZRGridControlObject::GetFlagField(int32_t mask, int32_t shift) const {
    const auto* record = ReadStateAs<CZRGridControlObjectProp>();
    if (!record) {
        return 0;
    }
    const int32_t* flags = FlagsWordOf(const_cast<CZRGridControlObjectProp&>(*record));
    if (!flags) {
        return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(*flags & mask) >>
                                (static_cast<uint32_t>(shift) & 31u));
}

void CZRGridControlObject::OnUndoRedo(int32_t change_code) {
    if (change_code == kWentAway) {
        EnableListening(false);
    } else if (change_code == kCameBack) {
        EnableListening(true);
    }
}

bool CZRGridControlObject::OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* /*message*/) {
    return false;
}
