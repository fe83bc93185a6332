/*
 * Keeps uniquely named items in a fixed number of buckets. The bucket hash picks a chain, and the
 * full hash kept in the item spares most text comparisons along it. Each bucket owns its first
 * item and each item owns the next, so unlinking must move the rest of the chain out before an
 * item dies. New items go to the end of their chain.
 */
#include "msproject/hash_table.h"

#include <cstring>
#include <string_view>

namespace {

// Names are hashed and compared as stored, at most 63 bytes.
std::string_view StoredName(const char* name) {
    return std::string_view(name, strnlen(name, CHashItem::kMaxNameLength));
}

}  // namespace

CHashItem::CHashItem(const char* name) : m_name(name != nullptr ? StoredName(name) : "") {}

CHashItem::~CHashItem() {
    // Unlink the chain one item at a time: a long chain must not recurse.
    std::unique_ptr<CHashItem> next = std::move(m_next);
    // The assignment takes the follower out before it deletes the item, so each destructor run
    // here finds an empty chain.
    while (next)
        next = std::move(next->m_next);
}

// At least one bucket exists, so the modulo in BucketHash never divides by zero.
CHashTable::CHashTable(uint16_t bucketCount) : m_buckets(bucketCount == 0 ? 1 : bucketCount) {}

CHashTable::~CHashTable() {
    // DeleteAll of this class: a derived table is already gone.
    CHashTable::DeleteAll();
}

uint16_t CHashTable::BucketHash(const char* name) const {
    // Rotates left by one bit and mixes in the sign-extended byte: "ab" gives 0x61, then 0xC2 ^
    // 0x62 = 0xA0, which is bucket 0 of 10.
    uint16_t h = 0;
    for (char c : StoredName(name)) {
        const auto extended =
            static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
        h = static_cast<uint16_t>(((h << 1) | (h >> 15)) ^ extended);
    }
    return static_cast<uint16_t>(h % m_buckets.size());
}

uint32_t CHashTable::FullHash(const char* name) const {
    uint32_t h = 0;
    for (char c : StoredName(name)) {
        const auto extended =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        h = ((h >> 11) | (h << 3)) ^ extended;
    }
    // Changes only the value 0xFFFFFFFF, which becomes 0.
    return h % 0xFFFFFFFFu;
}

bool CHashTable::Matches(const CHashItem& item, const char* name) const {
    return item.m_fullHash == FullHash(name) && item.m_name == StoredName(name);
}

CHashItem* CHashTable::Find(const char* name) {
    if (name == nullptr)
        return nullptr;
    const uint32_t hash = FullHash(name);
    const std::string_view stored = StoredName(name);
    for (CHashItem* item = m_buckets[BucketHash(name)].get(); item != nullptr;
         item = item->m_next.get()) {
        if (item->m_fullHash == hash && item->m_name == stored)
            return item;
    }
    return nullptr;
}

CHashItem* CHashTable::FindChainTail(uint16_t bucket, const char* name) const {
    if (bucket >= m_buckets.size())
        return nullptr;
    CHashItem* item = m_buckets[bucket].get();
    if (item == nullptr)
        return nullptr;
    const uint32_t hash = FullHash(name);
    const std::string_view stored = StoredName(name);
    for (;; item = item->m_next.get()) {
        if (item->m_fullHash == hash && item->m_name == stored)
            return nullptr;
        if (!item->m_next)
            return item;
    }
}

bool CHashTable::AddName(const char* name) {
    if (name == nullptr)
        return false;
    return AddItem(std::make_unique<CHashItem>(name));
}

bool CHashTable::AddItem(std::unique_ptr<CHashItem> item) {
    if (!item)
        return false;
    const char* name = item->m_name.c_str();
    const uint16_t bucket = BucketHash(name);
    item->m_fullHash = FullHash(name);
    // An empty bucket is handled first because FindChainTail answers null both for it and for a
    // duplicate.
    if (!m_buckets[bucket]) {
        m_buckets[bucket] = std::move(item);
        return true;
    }
    CHashItem* tail = FindChainTail(bucket, name);
    if (tail == nullptr)
        return false;  // a duplicate: the item is deleted here
    tail->m_next = std::move(item);
    return true;
}

bool CHashTable::Remove(const char* name) {
    if (name == nullptr)
        return false;
    // Points at the owning pointer, bucket head or m_next alike, so the first item needs no
    // special case.
    std::unique_ptr<CHashItem>* link = &m_buckets[BucketHash(name)];
    while (*link) {
        if (Matches(**link, name)) {
            // The item is held here while its follower moves into its place; otherwise deleting it
            // would take the rest of the chain along.
            std::unique_ptr<CHashItem> removed = std::move(*link);
            *link = std::move(removed->m_next);
            return true;
        }
        link = &(*link)->m_next;
    }
    return false;
}

void CHashTable::DeleteAll() {
    for (auto& head : m_buckets)
        head.reset();
}
