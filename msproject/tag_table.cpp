#include "msproject/tag_table.h"

#include <algorithm>
#include <cstring>

#include "platform/utf.h"

namespace {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t HashStep(uint32_t h, unsigned char c) {
    return (h ^ c) * kFnvPrime;
}

uint32_t NameHash(std::string_view name) {
    uint32_t h = kFnvBasis;
    for (char c : name)
        h = HashStep(h, static_cast<unsigned char>(c));
    return h;
}

}  // namespace

CTagItem::CTagItem(const char* name, std::unique_ptr<CTagDelegateVoid> delegate)
    : CHashItem(name),
      m_wideName(hmp::platform::FromUtf8(GetName())),
      m_delegate(std::move(delegate)) {}

bool CTagItem::AcceptsParent(const CTagItem* parent) const {
    if (parent == nullptr)
        return m_parents.empty();
    return std::find(m_parents.begin(), m_parents.end(), parent) != m_parents.end();
}

void CTagItem::AddParent(CTagItem* parent) {
    if (parent != nullptr &&
        std::find(m_parents.begin(), m_parents.end(), parent) == m_parents.end())
        m_parents.push_back(parent);
}

CNewParamCell& CTagItem::StartCurrentCell() {
    if (!m_currentCell)
        m_currentCell = std::make_unique<CNewParamCell>();
    if (m_defaultCell) {
        m_currentCell->Assign(*m_defaultCell);
        m_currentCell->Text().clear();
    } else {
        m_currentCell->Reset(CNewParamCell::kAttributes | CNewParamCell::kText);
    }
    m_hasCurrentCell = true;
    return *m_currentCell;
}

void CTagItem::SetCurrentCell(const CNewParamCell& cell) {
    m_currentCell.reset();
    m_hasCurrentCell = true;
    if (!m_defaultCell) {
        m_currentCell = std::make_unique<CNewParamCell>(cell);
        return;
    }
    auto merged = std::make_unique<CNewParamCell>(*m_defaultCell);
    if (cell.GetFlags() & CNewParamCell::kText)
        merged->Text() = cell.Text();
    const CAttributes& attributes = cell.Attributes();
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        merged->AddAttribute(attributes[i].c_str(), attributes[i + 1].c_str());
    m_currentCell = std::move(merged);
}

CTagTable::CTagTable() : CHashTable(kBucketCount) {}

CTagTable::~CTagTable() {
    CTagTable::DeleteAll();
}

CTagItem* CTagTable::Lookup(std::string_view stored, uint32_t hash) const {
    if (m_index.empty())
        return nullptr;
    const size_t mask = m_index.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const SIndexSlot& entry = m_index[slot];
        if (entry.item == nullptr)
            return nullptr;
        if (entry.hash == hash && entry.length == stored.size() &&
            std::memcmp(entry.item->GetName(), stored.data(), stored.size()) == 0)
            return entry.item;
    }
}

void CTagTable::IndexItem(CTagItem* item) {
    m_items.push_back(item);
    if (2 * m_items.size() > m_index.size()) {
        RebuildIndex();
        return;
    }
    const std::string_view name = item->GetName();
    const uint32_t hash = NameHash(name);
    const size_t mask = m_index.size() - 1;
    size_t slot = hash & mask;
    while (m_index[slot].item != nullptr)
        slot = (slot + 1) & mask;
    m_index[slot] = {item, hash, static_cast<uint32_t>(name.size())};
}

void CTagTable::RebuildIndex() {
    size_t slots = 16;
    while (slots < 2 * m_items.size())
        slots *= 2;
    m_index.assign(slots, SIndexSlot{});
    const size_t mask = slots - 1;
    for (CTagItem* item : m_items) {
        const std::string_view name = item->GetName();
        const uint32_t hash = NameHash(name);
        size_t slot = hash & mask;
        while (m_index[slot].item != nullptr)
            slot = (slot + 1) & mask;
        m_index[slot] = {item, hash, static_cast<uint32_t>(name.size())};
    }
}

CHashItem* CTagTable::Find(const char* name) {
    if (name == nullptr)
        return nullptr;
    // The name's stored length and its hash in one pass.
    uint32_t hash = kFnvBasis;
    size_t length = 0;
    for (; length < CHashItem::kMaxNameLength && name[length] != '\0'; ++length)
        hash = HashStep(hash, static_cast<unsigned char>(name[length]));
    m_cached = Lookup(std::string_view(name, length), hash);
    return m_cached;
}

bool CTagTable::AddName(const char* name) {
    if (name == nullptr)
        return false;
    return AddItem(std::make_unique<CTagItem>(name, nullptr));
}

bool CTagTable::AddItem(std::unique_ptr<CHashItem> item) {
    auto* tag = dynamic_cast<CTagItem*>(item.get());
    if (tag == nullptr)
        return false;
    if (!CHashTable::AddItem(std::move(item)))
        return false;
    IndexItem(tag);
    return true;
}

bool CTagTable::Remove(const char* name) {
    m_cached = nullptr;
    if (name == nullptr)
        return false;
    const std::string_view stored(name, strnlen(name, CHashItem::kMaxNameLength));
    CTagItem* item = Lookup(stored, NameHash(stored));
    if (item == nullptr || !CHashTable::Remove(name))
        return false;
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    RebuildIndex();
    return true;
}

void CTagTable::DeleteAll() {
    m_cached = nullptr;
    m_items.clear();
    m_index.clear();
    CHashTable::DeleteAll();
}

bool CTagTable::AddTag(const char* tag, const char* parent,
                       std::unique_ptr<CTagDelegateVoid> delegate, int32_t kind,
                       const char16_t* text, const char16_t* const* attributes,
                       int32_t attributeCount) {
    CNewParamCell cell(kind);
    if ((kind & CNewParamCell::kText) && text != nullptr)
        cell.Text() = text;
    for (int32_t i = 0; attributes != nullptr && i + 1 < attributeCount; i += 2)
        cell.AddAttribute(attributes[i], attributes[i + 1]);
    return AddTagItem(tag, parent, std::move(delegate), cell);
}

bool CTagTable::AddTagItem(const char* tag, const char* parent,
                           std::unique_ptr<CTagDelegateVoid> delegate, const CNewParamCell& cell) {
    if (tag == nullptr)
        return false;
    CTagItem* parentItem = parent != nullptr ? FindNarrow(parent) : nullptr;
    if (CTagItem* existing = FindNarrow(tag)) {
        existing->AddParent(parentItem);
        return true;
    }
    auto item = std::make_unique<CTagItem>(tag, std::move(delegate));
    if (cell.HasContent())
        item->SetDefaultCell(std::make_unique<CNewParamCell>(cell));
    item->AddParent(parentItem);
    return AddItem(std::move(item));
}

CTagItem* CTagTable::FindWide(const char16_t* name) {
    if (name == nullptr)
        return nullptr;
    // Names are compared on their first bytes only: ASCII ones are narrowed in place.
    char narrow[CHashItem::kMaxNameLength];
    uint32_t hash = kFnvBasis;
    size_t length = 0;
    for (; length < CHashItem::kMaxNameLength && name[length] != 0; ++length) {
        if (name[length] >= 0x80)
            return FindNarrow(hmp::platform::ToUtf8(name).c_str());
        narrow[length] = static_cast<char>(name[length]);
        hash = HashStep(hash, static_cast<unsigned char>(narrow[length]));
    }
    m_cached = Lookup(std::string_view(narrow, length), hash);
    return m_cached;
}

CTagItem* CTagTable::FindNarrow(const char* name) {
    return static_cast<CTagItem*>(Find(name));
}

CNewParamCell* CTagTable::GetParamCellWide(const char16_t* name) {
    CTagItem* item = FindWide(name);
    return item != nullptr ? item->GetCurrentCell() : nullptr;
}

CNewParamCell* CTagTable::GetParamCellNarrow(const char* name) {
    CTagItem* item = FindNarrow(name);
    return item != nullptr ? item->GetCurrentCell() : nullptr;
}
