/*
 * Keeps the known XML tags by name and finds them from UTF-8 or UTF-16 names. The base hash table
 * takes ownership of the items; this class adds raw pointers to them in an insertion-ordered list,
 * an open-addressed index and two small caches keyed by the address of the name asked for. A
 * lookup tries its cache first, then the index. Adding extends the index, while removing or
 * deleting has to drop the raw pointers as well. An item also carries its parents, a delegate, a
 * default cell and the current cell built from that default.
 */
#include "msproject/tag_table.h"

#include <algorithm>
#include <cstring>

#include "platform/utf.h"

namespace {

// The index key of a name: its length and its first and last two bytes, which tell the tag
// names apart well enough; a slot always compares the whole name.
template <typename Char>
uint32_t NameKey(const Char* name, size_t length) {
    // An empty name has no bytes to read, and length - 1 would wrap around.
    if (length == 0)
        return 0;
    // The mask undoes the sign extension of a negative char. It also gives an ASCII name the same
    // key in char and char16_t, which lets FindWideIndexed search the index without converting.
    const auto byte = [name](size_t i) { return static_cast<uint32_t>(name[i]) & 0xFFu; };
    // "Task" gives length 4, 'T' (0x54), the middle byte 's' (0x73) and the last byte 'k' (0x6B),
    // so the key is 0x6B735404.
    const uint32_t key = static_cast<uint32_t>(length) | byte(0) << 8 | byte(length / 2) << 16 |
                         byte(length - 1) << 24;
    // The second byte is mixed in for names longer than two; shorter ones use the first byte
    // again, as index 1 would lie past a one-byte name. The steps after it spread the differences
    // into the low bits, which choose the slot.
    uint32_t h = (key ^ byte(length > 2 ? 1 : 0) << 5) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    return h ^ h >> 13;
}

uint32_t NameHash(std::string_view name) {
    return NameKey(name.data(), name.size());
}

}  // namespace

// The wide name comes from the stored name and not from the argument, so both forms agree on any
// cut. The two flags read m_delegate, so it has to be declared before them.
CTagItem::CTagItem(const char* name, std::unique_ptr<CTagDelegateVoid> delegate)
    : CHashItem(name),
      m_wideName(hmp::platform::FromUtf8(GetName())),
      m_delegate(std::move(delegate)),
      m_hasStart(m_delegate != nullptr && m_delegate->HasStart()),
      m_hasEnd(m_delegate != nullptr && m_delegate->HasEnd()) {}

void CTagItem::AddParent(CTagItem* parent) {
    if (parent != nullptr &&
        std::find(m_parents.begin(), m_parents.end(), parent) == m_parents.end())
        m_parents.push_back(parent);
}

// Prepares the current cell for the caller to fill, reusing its allocation from one element to the
// next. The reference ends when SetCurrentCell replaces the cell.
CNewParamCell& CTagItem::StartMergedCell() {
    if (!m_currentCell)
        m_currentCell = std::make_unique<CNewParamCell>();
    if (m_defaultCell) {
        m_currentCell->Assign(*m_defaultCell);
        // Only the default's attributes carry over; its text is dropped, unlike in SetCurrentCell,
        // where it remains if the new cell has no text flag.
        m_currentCell->Text().clear();
    } else {
        m_currentCell->Reset(CNewParamCell::kAttributes | CNewParamCell::kText);
    }
    m_hasCurrentCell = true;
    return *m_currentCell;
}

// The argument must not be this item's own current cell, which is released before the argument is
// read.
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
    // Names and values alternate in one flat list; a last name without a value is skipped.
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        merged->AddAttribute(attributes[i].c_str(), attributes[i + 1].c_str());
    m_currentCell = std::move(merged);
}

CTagTable::CTagTable() : CHashTable(kBucketCount) {}

CTagTable::~CTagTable() {
    CTagTable::DeleteAll();
}

// Expects a name already cut to kMaxNameLength. Probing ends at an empty slot, and there is one
// because IndexItem and RebuildIndex keep the index at least half empty. The mask works because
// the slot count is a power of two.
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
    // The item is already in the list, so a rebuild places it too. With 16 slots, eight items fit;
    // the ninth makes 18 > 16 and the index grows to 32.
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
    // A hit skips the hashing. Only names that were found are remembered, so a tag added later is
    // not hidden by an earlier miss.
    if (CTagItem* item = FindNarrowHit(name)) {
        m_cached = item;
        return item;
    }
    const std::string_view stored(name, strnlen(name, CHashItem::kMaxNameLength));
    m_cached = Lookup(stored, NameHash(stored));
    if (m_cached != nullptr)
        m_narrowHits[HitSlot(name)] = {name, m_cached};
    return m_cached;
}

bool CTagTable::AddName(const char* name) {
    if (name == nullptr)
        return false;
    return AddItem(std::make_unique<CTagItem>(name, nullptr));
}

bool CTagTable::AddItem(std::unique_ptr<CHashItem> item) {
    // The index and FindNarrow rely on every item being a CTagItem, so a null or an item of
    // another type is refused. The raw pointer is used only after the base table has accepted the
    // item.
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
    ForgetHits();
    if (name == nullptr)
        return false;
    const std::string_view stored(name, strnlen(name, CHashItem::kMaxNameLength));
    // Looked up before the base table removes it; afterwards the pointer is only compared, never
    // followed.
    CTagItem* item = Lookup(stored, NameHash(stored));
    if (item == nullptr || !CHashTable::Remove(name))
        return false;
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    // Emptying just the one slot would cut the probe chains that run through it and make later
    // names unfindable, so the index is built again from the remaining items.
    RebuildIndex();
    return true;
}

void CTagTable::DeleteAll() {
    // The raw pointers go first, before the base table deletes the items they point to.
    m_cached = nullptr;
    ForgetHits();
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
    // The count is of strings, not pairs: 4 gives two attributes, and 5 gives the same two, with
    // the last string ignored.
    for (int32_t i = 0; attributes != nullptr && i + 1 < attributeCount; i += 2)
        cell.AddAttribute(attributes[i], attributes[i + 1]);
    return AddTagItem(tag, parent, std::move(delegate), cell);
}

bool CTagTable::AddTagItem(const char* tag, const char* parent,
                           std::unique_ptr<CTagDelegateVoid> delegate, const CNewParamCell& cell) {
    if (tag == nullptr)
        return false;
    // A parent has to be registered before its children: an unknown one gives null, which
    // AddParent ignores.
    CTagItem* parentItem = parent != nullptr ? FindNarrow(parent) : nullptr;
    // The first registration of a tag wins. A repeated one only adds its parent; the delegate and
    // cell passed with it are discarded, and the result is still true.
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

// Mixes two ranges of address bits; kHitCount must be a power of two for the mask. Two names that
// share a slot merely overwrite each other's entry and cost a full lookup.
size_t CTagTable::HitSlot(const void* name) {
    const auto address = reinterpret_cast<uintptr_t>(name);
    return (address >> 1 ^ address >> 7) & (kHitCount - 1);
}

// The same address can hold another name by now, so the characters are compared as well. The loop
// stops at the first difference, and so at the terminator of a shorter name.
CTagItem* CTagTable::FindWideHit(const char16_t* name) const {
    const SWideHit& hit = m_wideHits[HitSlot(name)];
    if (hit.name != name || hit.item == nullptr)
        return nullptr;
    const std::u16string& wide = hit.item->GetWideName();
    for (size_t i = 0; i < wide.size(); ++i) {
        if (name[i] != wide[i])
            return nullptr;
    }
    // A stored name of full length may have been cut, so it matches whatever follows in the text;
    // a shorter one must end at the same place.
    return wide.size() == CHashItem::kMaxNameLength || name[wide.size()] == 0 ? hit.item : nullptr;
}

CTagItem* CTagTable::FindNarrowHit(const char* name) const {
    const SNarrowHit& hit = m_narrowHits[HitSlot(name)];
    if (hit.name != name || hit.item == nullptr)
        return nullptr;
    const char* stored = hit.item->GetName();
    size_t i = 0;
    for (; stored[i] != '\0'; ++i) {
        if (name[i] != stored[i])
            return nullptr;
    }
    return i == CHashItem::kMaxNameLength || name[i] == '\0' ? hit.item : nullptr;
}

CTagItem* CTagTable::FindWide(const char16_t* name) {
    if (name == nullptr)
        return nullptr;
    if (CTagItem* item = FindWideHit(name)) {
        m_cached = item;
        return item;
    }
    m_cached = FindWideIndexed(name);
    if (m_cached != nullptr)
        m_wideHits[HitSlot(name)] = {name, m_cached};
    return m_cached;
}

CTagItem* CTagTable::FindWideIndexed(const char16_t* name) {
    // Names are compared on their first bytes only; an ASCII name is compared unit by unit
    // with the stored bytes, any other one as UTF-8.
    size_t length = 0;
    for (; length < CHashItem::kMaxNameLength && name[length] != 0; ++length) {
        // The search leaves the address of this temporary string in the narrow cache. That is
        // harmless, because a cached address is only compared, and the text is read through the
        // name passed in.
        if (name[length] >= 0x80)
            return FindNarrow(hmp::platform::ToUtf8(name).c_str());
    }
    if (m_index.empty())
        return nullptr;
    const uint32_t hash = NameKey(name, length);
    const size_t mask = m_index.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const SIndexSlot& entry = m_index[slot];
        if (entry.item == nullptr)
            return nullptr;
        if (entry.hash == hash && entry.length == length &&
            std::equal(name, name + length, entry.item->GetName(), [](char16_t wide, char narrow) {
                return wide == static_cast<unsigned char>(narrow);
            }))
            return entry.item;
    }
}

CTagItem* CTagTable::FindNarrow(const char* name) {
    // The cast holds because AddItem admits nothing but CTagItem objects.
    return static_cast<CTagItem*>(Find(name));
}

// A null or unknown name gives null, so callers have to test the result before using the cell.
CNewParamCell* CTagTable::GetParamCellWide(const char16_t* name) {
    CTagItem* item = FindWide(name);
    return item != nullptr ? item->GetCurrentCell() : nullptr;
}

CNewParamCell* CTagTable::GetParamCellNarrow(const char* name) {
    CTagItem* item = FindNarrow(name);
    return item != nullptr ? item->GetCurrentCell() : nullptr;
}
