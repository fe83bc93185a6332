/*
 * Stores and loads a tagged, counted list of custom entries, each a name with a text or a picture.
 * Storing writes the type code ahead of the entry, and loading uses it to build the right object,
 * which then reads its own fields. Loaded entries wait in a separate list that BeforeSerialize
 * clears and AfterSerialize joins to the real one, so the three calls must run in that order.
 */
#include "framework/persistence/doc_info_serialization_item.h"

#include "framework/persistence/arch.h"

void CZRDocInfoStringItem::Serialize(CZRArch& arch) {
    if (arch.IsStoring()) {
        arch.WriteWString(m_name);
        arch.WriteWString(m_text);
    } else {
        arch.ReadWString(m_name);
        arch.ReadWString(m_text);
    }
}

void CZRDocInfoPictureItem::Serialize(CZRArch& arch) {
    if (arch.IsStoring()) {
        arch.WriteWString(m_name);
        // A missing picture is stored as an empty one, so the loader finds a picture record either
        // way.
        const KVBMContext empty;
        if (!KVBMContext::WriteToArchive(m_picture ? m_picture.get() : &empty, &arch)) {
            arch.SetFailed();
        }
    } else {
        arch.ReadWString(m_name);
        m_picture.reset();
        m_picture = KVBMContext::ReadFromArchive(&arch);
    }
}

// Null is dropped, since Serialize uses the entries without a test.
void CZRDocInfoSerializationItem::AddEntry(std::unique_ptr<CZRDocInfoCustomItem> entry) {
    if (entry) {
        m_entries.push_back(std::move(entry));
    }
}

void CZRDocInfoSerializationItem::Serialize(CZRArch& arch) {
    if (arch.IsStoring()) {
        arch << kTag << static_cast<int32_t>(m_entries.size());
        for (const auto& entry : m_entries) {
            arch << entry->GetType();
            entry->Serialize(arch);
        }
        return;
    }
    uint32_t tag = 0;
    int32_t count = 0;
    arch >> tag >> count;
    if (tag != kTag) {
        arch.SetFailed();
        return;
    }
    // An entry takes at least its type and its name's count.
    if (!arch.CheckCount(count, 8)) {
        return;
    }
    // Collected locally, so a failure at the third of five entries discards the first two as well
    // and leaves m_read unchanged.
    std::vector<std::unique_ptr<CZRDocInfoCustomItem>> read;
    for (int32_t i = 0; i < count && !arch.IsFailed(); ++i) {
        int32_t type = -1;
        arch >> type;
        std::unique_ptr<CZRDocInfoCustomItem> entry;
        if (type == CZRDocInfoCustomItem::kString) {
            entry = std::make_unique<CZRDocInfoStringItem>();
        } else if (type == CZRDocInfoCustomItem::kPicture) {
            entry = std::make_unique<CZRDocInfoPictureItem>();
        } else {
            // Its layout is unknown, so nothing after it could be read.
            arch.SetFailed();
            break;
        }
        entry->Serialize(arch);
        read.push_back(std::move(entry));
    }
    if (arch.IsFailed()) {
        return;
    }
    for (auto& entry : read) {
        m_read.push_back(std::move(entry));
    }
}

void CZRDocInfoSerializationItem::BeforeSerialize(CZRArch&) {
    m_read.clear();
}

void CZRDocInfoSerializationItem::AfterSerialize(CZRArch& arch) {
    if (!arch.IsStoring()) {
        for (auto& entry : m_read) {
            // Loading appends: entries already in the list stay, ahead of the loaded ones.
            m_entries.push_back(std::move(entry));
        }
    }
    m_read.clear();
}
