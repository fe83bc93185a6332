#include "drawing/drawing_storage.h"

#include "drawing/layout_generation.h"

#include <algorithm>

#include "drawing/context.h"
#include "drawing/drawing.h"

template <>
bool CZRDDrawingRef::Accepts(const CZRObjectT<const ClassID*>* object) const {
    return dynamic_cast<const CZRDDrawing*>(object) != nullptr;
}

bool CZRDDrawingStorageProp::IsEqualList(const CZRDDrawingStorageProp& other) const {
    return std::equal(drawings.begin(), drawings.end(), other.drawings.begin(),
                      other.drawings.end(), [](const CZRDDrawingRef& a, const CZRDDrawingRef& b) {
                          return a.GetObjectID() == b.GetObjectID();
                      });
}

const ClassID* CZRDDrawingStorage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawingStorage);
}

int32_t CZRDDrawingStorage::GetCount() const {
    const CZRDDrawingStorageProp* list = GetListState();
    return list ? static_cast<int32_t>(list->drawings.size()) : 0;
}

CZRDDrawing* CZRDDrawingStorage::GetAt(int32_t index) const {
    const CZRDDrawingStorageProp* list = GetListState();
    if (!list || index < 0 || index >= static_cast<int32_t>(list->drawings.size())) {
        return nullptr;
    }
    return list->drawings[static_cast<size_t>(index)].Get();
}

CZRDDrawing* CZRDDrawingStorage::FindByClass(const ClassID* record) const {
    const CZRDDrawingStorageProp* list = GetListState();
    if (!list) {
        return nullptr;
    }
    for (const CZRDDrawingRef& ref : list->drawings) {
        if (ref && ref->GetClassID() == record) {
            return ref.Get();
        }
    }
    return nullptr;
}

int32_t CZRDDrawingStorage::IndexOf(const CZRDDrawing* drawing) const {
    const CZRDDrawingStorageProp* list = GetListState();
    if (!drawing || !list) {
        return -1;
    }
    for (size_t i = 0; i < list->drawings.size(); ++i) {
        if (list->drawings[i].Get() == drawing) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::vector<CZRDDrawing*> CZRDDrawingStorage::GetDrawings() const {
    std::vector<CZRDDrawing*> drawings;
    if (const CZRDDrawingStorageProp* list = GetListState()) {
        for (const CZRDDrawingRef& ref : list->drawings) {
            if (ref && ref->IsAlive()) {
                drawings.push_back(ref.Get());
            }
        }
    }
    return drawings;
}

void CZRDDrawingStorage::Clear() {
    if (IsEmpty()) {
        return;
    }
    ChangeList([](std::vector<CZRDDrawingRef>& drawings) { drawings.clear(); });
}

void CZRDDrawingStorage::Add(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) >= 0) {
        return;
    }
    ChangeList(
        [drawing](std::vector<CZRDDrawingRef>& drawings) { drawings.emplace_back(drawing); });
}

bool CZRDDrawingStorage::Remove(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index < 0) {
        return false;
    }
    ChangeList([index](std::vector<CZRDDrawingRef>& drawings) {
        if (static_cast<size_t>(index) < drawings.size()) {
            drawings.erase(drawings.begin() + index);
        }
    });
    return true;
}

void CZRDDrawingStorage::SendToBack(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index <= 0) {
        return;
    }
    MoveTo(drawing, 0);
}

void CZRDDrawingStorage::BringToFront(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index < 0 || index == GetCount() - 1) {
        return;
    }
    MoveTo(drawing, GetCount() - 1);
}

void CZRDDrawingStorage::MoveTo(CZRDDrawing* drawing, int32_t index) {
    const int32_t from = IndexOf(drawing);
    if (index < 0 || index >= GetCount() || from < 0 || from == index) {
        return;
    }
    ChangeList([from, index](std::vector<CZRDDrawingRef>& drawings) {
        if (static_cast<size_t>(from) >= drawings.size() ||
            static_cast<size_t>(index) >= drawings.size()) {
            return;
        }
        const CZRDDrawingRef moved = drawings[static_cast<size_t>(from)];
        drawings.erase(drawings.begin() + from);
        drawings.insert(drawings.begin() + index, moved);
    });
}

std::vector<CZRDZoneRef> CZRDDrawingStorage::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        std::vector<CZRDZoneRef> found = (*it)->CollectZonesInRect(rect);
        zones.insert(zones.end(), found.begin(), found.end());
    }
    return zones;
}

CZRDActiveZone* CZRDDrawingStorage::HitTest(const CZRPoint& point) {
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        if (CZRDActiveZone* hit = (*it)->HitTest(point)) {
            return hit;
        }
    }
    return nullptr;
}

void CZRDDrawingStorage::SerializeList(CZRArch& archive,
                                       CZRObjectManagerT<const ClassID*>* objects) {
    if (archive.IsStoring()) {
        const CZRDDrawingStorageProp* list = GetListState();
        if (!list || !objects) {
            archive << int32_t{0};
            return;
        }
        objects->WriteObjectRefList(archive, list->drawings);
        return;
    }
    CZRDDrawingStorageProp* list = GetListStateForChange();
    if (!list || !objects) {
        archive.SetFailed();
        return;
    }
    objects->ReadObjectRefList(archive, list->drawings);
    OnListChanged();
}

void CZRDDrawingStorage::OnListChanged() {
    hmp::drawing::BumpLayoutGeneration();
}

void CZRDDrawingStorage::DeleteEach(CZRDContext* context) {
    hmp::drawing::UpdateBracket bracket(context);
    for (int32_t guard = GetCount(); !IsEmpty() && guard >= 0; --guard) {
        CZRDDrawing* first = GetAt(0);
        if (!first || !Delete(first)) {
            CZRDDrawingStorage::Clear();
        }
    }
}
