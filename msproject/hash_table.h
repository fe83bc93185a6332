#pragma once
// A chained hash table of named items with fixed buckets; names are 8-bit text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHashItem {
public:
    // Names longer than this are cut.
    static constexpr size_t kMaxNameLength = 63;

    explicit CHashItem(const char* name);
    CHashItem(const CHashItem&) = delete;
    CHashItem& operator=(const CHashItem&) = delete;
    // Also deletes the chain that follows the item.
    virtual ~CHashItem();

    virtual CHashItem* GetNext() const { return m_next.get(); }
    virtual const char* GetName() const { return m_name.c_str(); }

private:
    friend class CHashTable;

    std::string m_name;
    uint32_t m_fullHash = 0;
    std::unique_ptr<CHashItem> m_next;
};

class CHashTable {
public:
    explicit CHashTable(uint16_t bucketCount);
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;
    virtual ~CHashTable();

    // The item with exactly this name (case-sensitive), or null.
    virtual CHashItem* Find(const char* name);
    // Null when the bucket is empty or holds the name; otherwise the last item of its chain.
    virtual CHashItem* FindChainTail(uint16_t bucket, const char* name) const;
    virtual uint16_t BucketHash(const char* name) const;
    virtual uint32_t FullHash(const char* name) const;
    virtual bool Matches(const CHashItem& item, const char* name) const;
    // Adds a plain item; false for a duplicate or a null name.
    virtual bool AddName(const char* name);
    // Adds an item; a duplicate name deletes the item and gives false.
    virtual bool AddItem(std::unique_ptr<CHashItem> item);
    // Unlinks and deletes the item; false when absent.
    virtual bool Remove(const char* name);
    virtual void DeleteAll();

    uint16_t GetBucketCount() const { return static_cast<uint16_t>(m_buckets.size()); }

private:
    std::vector<std::unique_ptr<CHashItem>> m_buckets;
};
