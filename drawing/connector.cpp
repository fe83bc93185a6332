/*
 * Keeps a connector's two end references in the undoable state and its listener registrations in
 * step with them. A change of an end passes through SetEnd, which writes the state, drops the old
 * registration and adds the new one within one update bracket. Undo, redo and loading replace the
 * references without SetEnd, so RewireEnds then compares them with heard_from_ and heard_to_,
 * which lie outside the state and still name the drawings registered with before.
 */
#include "drawing/connector.h"

// Ends are compared by object id, and a state of another type is unequal.
bool CZRDConnectorProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDConnectorProp*>(&other);
    return prop && CZRDDrawingProp::IsEqual(other) &&
           from.GetObjectID() == prop->from.GetObjectID() &&
           to.GetObjectID() == prop->to.GetObjectID();
}

void CZRDConnectorProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDDrawingProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDConnectorProp*>(&other)) {
        from = prop->from;
        to = prop->to;
    }
}

const ClassID* CZRDConnector::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDConnector);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDConnector::CreateStateData() const {
    return std::make_unique<CZRDConnectorProp>();
}

void CZRDConnector::Serialize(CZRArch& archive) {
    CZRDDrawing::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDConnectorProp>();
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        objects->WriteObjectRef(archive, prop->from);
        objects->WriteObjectRef(archive, prop->to);
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDConnectorProp>();
    if (!prop || !objects) {
        archive.SetFailed();
        return;
    }
    // Same order as the writes above. Loading fills the references only; listening starts in
    // RestoreListeners.
    objects->ReadObjectRef(archive, prop->from);
    objects->ReadObjectRef(archive, prop->to);
}

CZRDDrawing* CZRDConnector::GetFrom() const {
    const auto* prop = ReadStateAs<CZRDConnectorProp>();
    return prop ? prop->from.Get() : nullptr;
}

CZRDDrawing* CZRDConnector::GetTo() const {
    const auto* prop = ReadStateAs<CZRDConnectorProp>();
    return prop ? prop->to.Get() : nullptr;
}

void CZRDConnector::LeaveEnd(CZRDDrawing* drawing) {
    // The registration also serves the parent and the children, so removing it while such a
    // relation holds would silence that too.
    if (!drawing || drawing == GetFrom() || drawing == GetTo() || drawing == GetParent() ||
        IndexOf(drawing) >= 0) {
        return;
    }
    drawing->RemoveListener(this);
}

void CZRDConnector::SetEnd(bool from, CZRDDrawing* drawing) {
    if (!IsAlive()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CZRDDrawing* old = from ? GetFrom() : GetTo();
    if (auto* prop = GetCurrentStateAs<CZRDConnectorProp>()) {
        CZRDDrawingRef& end = from ? prop->from : prop->to;
        if (drawing) {
            end.Assign(drawing);
        } else {
            end.Reset();
        }
    }
    // Must follow the write above, because LeaveEnd reads the ends afresh and would otherwise
    // still find the old one in use. If both ends are A, SetFrom(B) keeps A heard as the to end.
    LeaveEnd(old);
    if (drawing) {
        drawing->AddListener(this);
    }
    (from ? heard_from_ : heard_to_) = drawing;
    if (context) {
        context->EndUpdate();
    }
}

void CZRDConnector::SetFrom(CZRDDrawing* drawing) {
    SetEnd(true, drawing);
}

void CZRDConnector::SetTo(CZRDDrawing* drawing) {
    SetEnd(false, drawing);
}

int32_t CZRDConnector::Connect(CZRDDrawing* from, CZRDDrawing* to) {
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    SetFrom(from);
    SetTo(to);
    // The nesting left: 0 when called outside any bracket, since each setter closes the level it
    // opened.
    return context ? context->EndUpdate() : 0;
}

void CZRDConnector::RewireEnds() {
    // A deleted connector counts as having no ends, so it leaves both. Otherwise, with A and B
    // heard and a state naming A and C, only B is left and C is added.
    CZRDDrawing* from = IsAlive() ? GetFrom() : nullptr;
    CZRDDrawing* to = IsAlive() ? GetTo() : nullptr;
    for (CZRDDrawing* old : {heard_from_, heard_to_}) {
        if (old && old != from && old != to) {
            LeaveEnd(old);
        }
    }
    for (CZRDDrawing* end : {from, to}) {
        if (end) {
            end->AddListener(this);
        }
    }
    heard_from_ = from;
    heard_to_ = to;
}

void CZRDConnector::OnUndoRedo(int32_t change_code) {
    CZRDDrawing::OnUndoRedo(change_code);
    RewireEnds();
}

void CZRDConnector::RestoreListeners(CZRListener* fallback) {
    CZRDDrawing::RestoreListeners(fallback);
    if (IsAlive()) {
        RewireEnds();
    }
}

void CZRDConnector::Assign(const CZRDConnector& other) {
    if (&other == this || !IsAlive()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CopyObjectValuesFrom(other);
    // The setters, unlike a plain state copy, move this connector's registrations along with the
    // ends.
    SetFrom(other.GetFrom());
    SetTo(other.GetTo());
    Invalidate();
    if (context) {
        context->EndUpdate();
    }
}
