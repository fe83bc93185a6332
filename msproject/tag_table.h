#pragma once
// The tag table: what the XML archive accepts where, and whom it calls for each element.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msproject/hash_table.h"
#include "msproject/param_cell.h"

class CNewXmlArch;
class CXmlSerializer;

// A tag's start and end handlers.
class CTagDelegateVoid {
public:
    virtual void Start(const char16_t* tagName) = 0;
    virtual void End(const char16_t* tagName) = 0;
    // False when Start (End) does nothing, so that the archive need not call it.
    virtual bool HasStart() const { return true; }
    virtual bool HasEnd() const { return true; }
    virtual ~CTagDelegateVoid() = default;
};

// Handlers that are member operations of a table; either may be absent.
template <typename T>
class CTagDelegate : public CTagDelegateVoid {
public:
    using Handler = void (T::*)(const char16_t*);

    CTagDelegate(T* target, Handler start, Handler end)
        : m_target(target), m_start(start), m_end(end) {}

    void Start(const char16_t* tagName) override {
        if (m_target != nullptr && m_start != nullptr)
            (m_target->*m_start)(tagName);
    }
    void End(const char16_t* tagName) override {
        if (m_target != nullptr && m_end != nullptr)
            (m_target->*m_end)(tagName);
    }
    bool HasStart() const override { return m_target != nullptr && m_start != nullptr; }
    bool HasEnd() const override { return m_target != nullptr && m_end != nullptr; }

private:
    T* m_target;
    Handler m_start;
    Handler m_end;
};

class CTagItem : public CHashItem {
public:
    CTagItem(const char* name, std::unique_ptr<CTagDelegateVoid> delegate);

    // The outermost element (no parent) is accepted only by a tag without parents; any other
    // element only inside one of its tag's parents.
    bool AcceptsParent(const CTagItem* parent) const {
        if (parent == nullptr)
            return m_parents.empty();
        if (parent == m_acceptedParent)
            return true;
        for (const CTagItem* listed : m_parents) {
            if (listed == parent) {
                m_acceptedParent = parent;
                return true;
            }
        }
        return false;
    }
    // Appends a parent unless it is listed already.
    void AddParent(CTagItem* parent);
    const std::vector<CTagItem*>& GetParents() const { return m_parents; }

    // The name as the handlers receive it.
    const std::u16string& GetWideName() const { return m_wideName; }
    CTagDelegateVoid* GetDelegate() const { return m_delegate.get(); }
    // The delegate when its Start does something, else null.
    CTagDelegateVoid* GetStartDelegate() const { return m_hasStart ? m_delegate.get() : nullptr; }
    // The same for End.
    CTagDelegateVoid* GetEndDelegate() const { return m_hasEnd ? m_delegate.get() : nullptr; }
    void SetDefaultCell(std::unique_ptr<CNewParamCell> cell) { m_defaultCell = std::move(cell); }
    // Replaces the current cell by a copy of `cell` (merged into the default cell when the
    // tag has one).
    void SetCurrentCell(const CNewParamCell& cell);
    // Makes the current cell what SetCurrentCell of an empty text and attribute cell makes, in
    // the storage of the last one; the element's attributes are added to it.
    CNewParamCell& StartCurrentCell() {
        if (m_currentCell == nullptr || m_defaultCell != nullptr)
            return StartMergedCell();
        m_currentCell->Reset(CNewParamCell::kAttributes | CNewParamCell::kText);
        m_hasCurrentCell = true;
        return *m_currentCell;
    }
    // The same for a tag without a default cell whose last cell holds nothing or plain text
    // alone, without a call; false, with nothing done, for any other.
    bool TryStartCurrentCell() {
        if (m_currentCell == nullptr || m_defaultCell != nullptr ||
            !m_currentCell->TryResetPlain(CNewParamCell::kAttributes | CNewParamCell::kText))
            return false;
        m_hasCurrentCell = true;
        return true;
    }
    void ClearCurrentCell() { m_hasCurrentCell = false; }
    // The handlers never read the element's own text (it holds other elements): the archive
    // does not collect the blank text between its children.
    void SetTextUnread(bool unread) { m_textUnread = unread; }
    bool IsTextUnread() const { return m_textUnread; }
    CNewParamCell* GetCurrentCell() const {
        return m_hasCurrentCell ? m_currentCell.get() : nullptr;
    }

private:
    // StartCurrentCell of a tag with a default cell, or of its first element.
    CNewParamCell& StartMergedCell();

    std::u16string m_wideName;
    std::vector<CTagItem*> m_parents;
    // The parent last accepted: parents are only ever added, so it stays accepted.
    mutable const CTagItem* m_acceptedParent = nullptr;
    std::unique_ptr<CTagDelegateVoid> m_delegate;
    bool m_hasStart = false;
    bool m_hasEnd = false;
    std::unique_ptr<CNewParamCell> m_defaultCell;
    std::unique_ptr<CNewParamCell> m_currentCell;
    bool m_hasCurrentCell = false;
    bool m_textUnread = false;
};

class CTagTable : public CHashTable {
public:
    static constexpr uint16_t kBucketCount = 512;

    CTagTable();
    ~CTagTable() override;

    CHashItem* Find(const char* name) override;
    // Every item of a tag table is a tag item: a plain name becomes one without handlers, and
    // an item of another kind is refused.
    bool AddName(const char* name) override;
    bool AddItem(std::unique_ptr<CHashItem> item) override;
    bool Remove(const char* name) override;
    void DeleteAll() override;

    // Fills the table; false when a registration failed.
    virtual bool BuildTable() = 0;
    // The yes/no question the archive may ask of its table.
    virtual bool Query() const = 0;

    virtual void SetOwner(CNewXmlArch* owner) { m_owner = owner; }
    virtual CNewXmlArch* GetOwner() const { return m_owner; }
    virtual void SetSerializer(CXmlSerializer* serializer) { m_serializer = serializer; }
    virtual CXmlSerializer* GetSerializer() const { return m_serializer; }

    // Registers a tag under a parent with a cell of `kind` flags holding the text and the
    // attribute pairs (`attributeCount` strings: name, value, ...).
    virtual bool AddTag(const char* tag, const char* parent,
                        std::unique_ptr<CTagDelegateVoid> delegate, int32_t kind,
                        const char16_t* text, const char16_t* const* attributes,
                        int32_t attributeCount);
    // The first registration of a name creates its item with the delegate; later ones only
    // add the parent (a parent not in the table adds nothing).
    virtual bool AddTagItem(const char* tag, const char* parent,
                            std::unique_ptr<CTagDelegateVoid> delegate, const CNewParamCell& cell);

    virtual CTagItem* GetCached() const { return m_cached; }
    // Every item, in the order they were added.
    const std::vector<CTagItem*>& GetItems() const { return m_items; }
    virtual CTagItem* FindWide(const char16_t* name);
    virtual CTagItem* FindNarrow(const char* name);
    // The named tag's current cell, or null.
    virtual CNewParamCell* GetParamCellWide(const char16_t* name);
    virtual CNewParamCell* GetParamCellNarrow(const char* name);

private:
    // The item stored under the name cut as stored names are, or null; `hash` is the name's.
    CTagItem* Lookup(std::string_view stored, uint32_t hash) const;
    void IndexItem(CTagItem* item);
    void RebuildIndex();

    struct SIndexSlot {
        CTagItem* item = nullptr;
        uint32_t hash = 0;
        uint32_t length = 0;
    };

    // The parser hands over its interned names and the handlers ask for the same few field
    // names again and again: the items last found through a name's address, each checked
    // against the name it is asked for.
    struct SWideHit {
        const char16_t* name = nullptr;
        CTagItem* item = nullptr;
    };
    struct SNarrowHit {
        const char* name = nullptr;
        CTagItem* item = nullptr;
    };
    static constexpr size_t kHitCount = 64;
    static size_t HitSlot(const void* name);
    CTagItem* FindNarrowHit(const char* name) const;
    CTagItem* FindWideHit(const char16_t* name) const;
    CTagItem* FindWideIndexed(const char16_t* name);
    void ForgetHits() {
        m_wideHits.fill(SWideHit{});
        m_narrowHits.fill(SNarrowHit{});
    }

    std::array<SWideHit, kHitCount> m_wideHits{};
    std::array<SNarrowHit, kHitCount> m_narrowHits{};
    CTagItem* m_cached = nullptr;
    // Every item, and an open-addressed index of them by name (a power-of-two number of
    // slots, at most half full): the parser's element names and the handlers' field names are
    // looked up here, without walking the hash chains.
    std::vector<CTagItem*> m_items;
    std::vector<SIndexSlot> m_index;
    CNewXmlArch* m_owner = nullptr;
    CXmlSerializer* m_serializer = nullptr;
};

class CCommonTags : public CTagTable {
public:
    ~CCommonTags() override = default;
};
