#include "msproject/tag_table.h"

#include <algorithm>

#include "platform/utf.h"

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

CHashItem* CTagTable::Find(const char* name) {
    if (name == nullptr)
        return nullptr;
    if (m_cached != nullptr && Matches(*m_cached, name))
        return m_cached;
    m_cached = static_cast<CTagItem*>(CHashTable::Find(name));
    return m_cached;
}

bool CTagTable::AddName(const char* name) {
    if (name == nullptr)
        return false;
    return AddItem(std::make_unique<CTagItem>(name, nullptr));
}

bool CTagTable::AddItem(std::unique_ptr<CHashItem> item) {
    if (dynamic_cast<CTagItem*>(item.get()) == nullptr)
        return false;
    return CHashTable::AddItem(std::move(item));
}

bool CTagTable::Remove(const char* name) {
    m_cached = nullptr;
    return CHashTable::Remove(name);
}

void CTagTable::DeleteAll() {
    m_cached = nullptr;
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
    char narrow[CHashItem::kMaxNameLength + 1];
    size_t length = 0;
    for (; length < CHashItem::kMaxNameLength && name[length] != 0; ++length) {
        if (name[length] >= 0x80)
            return FindNarrow(hmp::platform::ToUtf8(name).c_str());
        narrow[length] = static_cast<char>(name[length]);
    }
    narrow[length] = '\0';
    return FindNarrow(narrow);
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
