/*
 * Stores a document as signature, version, section count and then an id and body per section, and
 * reads it back by looking up the ids. Manager and sections point at each other, so registering,
 * unregistering and both destructors keep the two sides in step, whichever is destroyed first.
 * Serialize prepares the registered sections, runs the bodies, then finishes the sections in
 * reverse order.
 */
#include "framework/persistence/serialization_manager.h"

#include <algorithm>

#include "framework/persistence/arch.h"

IZRSerializationItem::~IZRSerializationItem() {
    if (m_manager != nullptr) {
        // The derived part is already destroyed here, so UnregisterItem must find the item by
        // pointer and not call GetID.
        m_manager->UnregisterItem(this);
    }
}

CZRSerializationManager::~CZRSerializationManager() {
    for (IZRSerializationItem* item : m_items) {
        // Calling UnregisterItem here would erase from the vector being looped over.
        item->m_manager = nullptr;
    }
}

bool CZRSerializationManager::IsAcceptedSignature(uint32_t signature) const {
    return signature == m_signature || m_accepted.count(signature) != 0;
}

void CZRSerializationManager::RegisterItem(IZRSerializationItem* item) {
    if (item == nullptr || item->m_manager == this) {
        return;
    }
    // Must precede the assignment below, because UnregisterItem sets m_manager to null.
    if (item->m_manager != nullptr) {
        item->m_manager->UnregisterItem(item);
    }
    m_items.push_back(item);
    item->m_manager = this;
}

void CZRSerializationManager::UnregisterItem(IZRSerializationItem* item) {
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end()) {
        m_items.erase(found);
        item->m_manager = nullptr;
    }
}

IZRSerializationItem* CZRSerializationManager::FindItem(int32_t id) const {
    for (IZRSerializationItem* item : m_items) {
        if (item->GetID() == id) {
            return item;
        }
    }
    return nullptr;
}

bool CZRSerializationManager::Serialize(CZRArch& arch) {
    // Sorting a copy leaves registration order intact for FindItem. Ids 30, 10, 30 are written as
    // 10, 30, 30, the equal ones still in registration order.
    std::vector<IZRSerializationItem*> sections = m_items;
    std::stable_sort(sections.begin(), sections.end(),
                     [](const IZRSerializationItem* a, const IZRSerializationItem* b) {
                         return a->GetID() < b->GetID();
                     });
    for (IZRSerializationItem* section : sections) {
        section->BeforeSerialize(arch);
    }
    auto afterAll = [&] {
        for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
            (*it)->AfterSerialize(arch);
        }
    };

    if (arch.IsStoring()) {
        arch << GetSignature() << GetVersion() << static_cast<int32_t>(sections.size());
        for (IZRSerializationItem* section : sections) {
            arch << section->GetID();
            section->Serialize(arch);
        }
        afterAll();
        return !arch.IsFailed();
    }

    uint32_t signature = 0;
    arch >> signature;
    if (arch.IsFailed() || !IsAcceptedSignature(signature)) {
        return false;
    }
    int32_t version = 0;
    arch >> version;
    if (arch.IsFailed()) {
        return false;
    }
    // Recorded before the check, so a refused file still reports its version: a file at 5 with a
    // manager at 4 fails and GetFileVersion gives 5.
    m_fileVersion = version;
    if (version > GetVersion()) {
        return false;
    }
    int32_t count = 0;
    arch >> count;
    if (arch.IsFailed()) {
        return false;
    }
    // Every listed section takes at least its id's four bytes.
    if (count > 0 && !arch.CheckCount(count, 4)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        arch >> id;
        // Bodies are read in the order the file lists them, not in the sorted order.
        IZRSerializationItem* section = arch.IsFailed() ? nullptr : FindItem(id);
        if (section == nullptr) {
            return false;
        }
        section->Serialize(arch);
        if (arch.IsFailed()) {
            return false;
        }
    }
    afterAll();
    return !arch.IsFailed();
}
