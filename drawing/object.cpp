#include "drawing/object.h"

#include "drawing/layout_generation.h"

bool CZRDObjectProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDObjectProp*>(&other);
    return prop && parent.GetObjectID() == prop->parent.GetObjectID();
}

void CZRDObjectProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* prop = dynamic_cast<const CZRDObjectProp*>(&other)) {
        parent = prop->parent;
    }
}

CZRDObject::CZRDObject(CZRDContext* context)
    : CZRObject_RTTIObject(context),
      CZRStateUndoObject(context ? context->GetUndoManager() : nullptr) {}

CZRDObject::~CZRDObject() = default;

const ClassID* CZRDObject::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDObject);
}

CZRDContext* CZRDObject::GetContext() const {
    // Drawing objects are only ever made with a drawing context (see hmp::drawing::MakeObject).
    return static_cast<CZRDContext*>(CZRObject_RTTIObject::GetContext());
}

CZRDObject* CZRDObject::GetParent() const {
    const auto* prop = ReadStateAs<CZRDObjectProp>();
    return prop ? prop->parent.Get() : nullptr;
}

bool CZRDObject::IsTemporaryPart() const {
    // No sound chain is longer than the kernel; a damaged one must not hang the walk.
    int guard = 0;
    for (const CZRDObject* object = this; object && guard < 4096; object = object->GetParent()) {
        if (object->IsTemporaryDrawing()) {
            return true;
        }
        ++guard;
    }
    return false;
}

void CZRDObject::SetParent(CZRDObject* parent) {
    if (auto* prop = GetCurrentStateAs<CZRDObjectProp>()) {
        prop->parent.Assign(parent);
    }
}

void CZRDObject::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDObjectProp>();
        if (objects && prop) {
            objects->WriteObjectRef(archive, prop->parent);
        } else {
            archive << int32_t{-1};
        }
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDObjectProp>();
    if (objects && prop) {
        objects->ReadObjectRef(archive, prop->parent);
    } else {
        int32_t ignored = -1;
        archive >> ignored;
    }
}

std::unique_ptr<CZRStateUndoObjectData> CZRDObject::CreateStateData() const {
    return std::make_unique<CZRDObjectProp>();
}

void CZRDObject::OnDelete() {
    hmp::drawing::BumpLayoutGeneration();
    EnableListening(false);
}

void CZRDObject::OnUndoRedo(int32_t change_code) {
    hmp::drawing::BumpLayoutGeneration();
    if (change_code == kCameBack) {
        EnableListening(true);
    } else if (change_code == kWentAway) {
        EnableListening(false);
    }
}

namespace hmp::drawing {

namespace {
uint64_t g_layout_generation = 0;
}

uint64_t LayoutGeneration() {
    return g_layout_generation;
}

void BumpLayoutGeneration() {
    ++g_layout_generation;
}

}  // namespace hmp::drawing
