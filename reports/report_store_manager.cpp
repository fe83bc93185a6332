/*
 * Builds the report tree in memory, turns typed values into display text and hands the finished
 * tree to an output. Create makes an object and parks it in the store's m_detached map through
 * Adopt; InsertChild claims it from there into a parent's list. DetachChild moves a child back to
 * the map, from which DeleteChild destroys it. Ownership of an object below the root thus sits
 * either in one parent's list or in that map. Write walks the tree depth first through the Accept
 * methods, which put a container's children between a Begin and an End call.
 */
#include "reports/report_store_manager.h"

#include <algorithm>

#include "reports/format_manager.h"

namespace {

// Longest display text of a number value.
constexpr size_t kMaxValueLength = 1023;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CQLRValue

void CQLRValue::SetText(std::u16string text) {
    m_kind = kText;
    m_text = std::move(text);
}

// The symbol goes into m_text, so a value holds either text or a number and the last setter wins.
// Positions are 0 symbol before, 1 before with a space, 2 after, 3 after with a space.
void CQLRValue::SetNumber(double value, int32_t digits, std::u16string symbol, int32_t position) {
    m_kind = kNumber;
    m_number = value;
    m_digits = digits;
    m_text = std::move(symbol);
    m_position = position;
}

void CQLRValue::SetInteger(int32_t value, std::u16string symbol, int32_t position) {
    SetNumber(static_cast<double>(value), 0, std::move(symbol), position);
}

void CQLRValue::SetPercent(double value, int32_t digits) {
    SetNumber(value, digits, u"%", 3);
}

void CQLRValue::SetCurrency(double value) {
    int32_t digits = 2;
    std::u16string symbol;
    int32_t placement = 3;
    if (m_formatter != nullptr) {
        digits = m_formatter->GetCurrencyDigits();
        symbol = m_formatter->GetCurrencySymbol();
        placement = m_formatter->GetCurrencyPosition();
    }
    // The manager's placement (0 before, 1 after, 2 before with a space, 3 after with a space)
    // mapped onto the value's own positions.
    int32_t position = 3;
    // Codes 1 and 2 trade places: placement 2 becomes position 1, which GetText joins as symbol,
    // space, number.
    switch (placement) {
        case 0:
            position = 0;
            break;
        case 1:
            position = 2;
            break;
        case 2:
            position = 1;
            break;
        default:
            position = 3;
            break;
    }
    SetNumber(value, digits, std::move(symbol), position);
}

void CQLRValue::SetDuration(double value, int32_t unit) {
    std::u16string symbol;
    if (m_formatter != nullptr)
        symbol = m_formatter->GetUnitSymbol(unit, true);
    SetNumber(value, 1, std::move(symbol), 3);
}

// Only the raw number is stored. The date is formatted when GetText runs, so without a formatter
// the text is empty.
void CQLRValue::SetFormatted(double value) {
    m_kind = kDate;
    m_number = value;
}

std::u16string CQLRValue::GetText() const {
    switch (m_kind) {
        case kText:
            return m_text;
        case kDate:
            return m_formatter != nullptr ? m_formatter->FormatDate(m_number) : std::u16string();
        case kNumber:
            break;
        default:
            return {};
    }
    const std::u16string number = hmp::reports::FormatFixed(m_number, m_digits);
    // A count of 7 set with position 3 and no symbol would otherwise end in a stray space.
    const int32_t position = m_text.empty() ? 2 : m_position;
    std::u16string text;
    switch (position) {
        case 0:
            text = m_text + number;
            break;
        case 1:
            text = m_text + u" " + number;
            break;
        case 2:
            text = number + m_text;
            break;
        case 3:
            text = number + u" " + m_text;
            break;
        default:
            return {};
    }
    if (text.size() > kMaxValueLength) {
        text.resize(kMaxValueLength);
        // The cut can fall inside a surrogate pair. Dropping the lone high half leaves 1022 units
        // and no broken character at the end.
        if (text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.pop_back();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// CQLRObject

CQLRObject::CQLRObject(CQLReportStoreManager* store) : m_store(store) {
    m_store->m_live.insert(this);
}

CQLRObject::~CQLRObject() {
    m_store->m_live.erase(this);
}

IQLRObject* CQLRObject::AddChild(IQLRObject* child, int32_t index) {
    // The -1 is resolved here, before the virtual InsertChild. A leaf keeps the base InsertChild,
    // which answers null.
    if (index == -1)
        index = GetChildCount();
    return InsertChild(child, index);
}

void CQLRObject::DeleteChild(int32_t index) {
    CQLRObject* child = ChildAt(index);
    if (child == nullptr)
        return;
    // Detaching must come first, because Release finds only objects in the detached map. The call
    // is virtual, so a cell also drops its cached text pointer.
    DetachChild(index);
    m_store->Release(child);  // destroys it
}

IQLRObject* CQLRObject::InsertChild(IQLRObject* /*child*/, int32_t /*index*/) {
    return nullptr;
}

CQLRObject* CQLRObject::ChildAt(int32_t /*index*/) {
    return nullptr;
}

void CQLRObject::DetachChild(int32_t /*index*/) {}

int32_t CQLRObject::Depth() const {
    int32_t depth = 0;
    for (const CQLRObject* p = m_parent; p != nullptr; p = p->m_parent)
        ++depth;
    return depth;
}

// ---------------------------------------------------------------------------------------------
// CQLRText

CQLRText::CQLRText(CQLReportStoreManager* store)
    : CQLRLeafObject(store), m_value(store->GetFormatter()) {}

void CQLRText::Accept(IQLROutput* output) {
    output->BeginText(this);
    output->EndText(this);
}

// ---------------------------------------------------------------------------------------------
// CQLRCompositeObject

CQLRCompositeObject::~CQLRCompositeObject() {
    // Children go first, in list order.
    for (auto& child : m_children)
        child.reset();
}

IQLRObject* CQLRCompositeObject::InsertChild(IQLRObject* child, int32_t index) {
    // The cast yields null for a null pointer or a foreign implementation. An object of another
    // store is refused because its ownership is kept there.
    auto* object = dynamic_cast<CQLRObject*>(child);
    if (object == nullptr || object->m_store != GetStore())
        return nullptr;
    // A child already in this list stays at its old index, whatever index asks for, and the call
    // still succeeds.
    for (const auto& existing : m_children) {
        if (existing.get() == object)
            return child;
    }
    // An object cannot become its own descendant.
    for (const CQLRObject* p = this; p != nullptr; p = p->m_parent) {
        if (p == object)
            return nullptr;
    }
    // An object has one owner: a child of another parent moves here.
    std::unique_ptr<CQLRObject> owned;
    if (object->m_parent != nullptr) {
        // Only this method sets m_parent to an object, and it sets a composite, so the static_cast
        // holds.
        auto* oldParent = static_cast<CQLRCompositeObject*>(object->m_parent);
        for (size_t i = 0; i < oldParent->m_children.size(); ++i) {
            if (oldParent->m_children[i].get() == object) {
                // The object lands in the detached map, where Release below picks it up. A cell as
                // old parent forgets its cached text on the way.
                oldParent->DetachChild(static_cast<int32_t>(i));
                break;
            }
        }
    }
    owned = GetStore()->Release(object);
    if (owned == nullptr)
        return nullptr;  // the root belongs to the store itself
    // An index out of range appends: with 3 children, both -5 and 9 become 3.
    const auto count = static_cast<int32_t>(m_children.size());
    if (index < 0 || index > count)
        index = count;
    m_children.insert(m_children.begin() + index, std::move(owned));
    object->m_parent = this;
    return child;
}

CQLRObject* CQLRCompositeObject::ChildAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_children.size()))
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

void CQLRCompositeObject::DetachChild(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_children.size()))
        return;
    // The pointer is moved out before the erase, which would otherwise destroy the child.
    std::unique_ptr<CQLRObject> child = std::move(m_children[static_cast<size_t>(index)]);
    m_children.erase(m_children.begin() + index);
    child->m_parent = nullptr;
    GetStore()->Adopt(std::move(child));
}

void CQLRCompositeObject::AcceptChildren(IQLROutput* output) {
    for (const auto& child : m_children)
        child->Accept(output);
}

// Adopt has to precede InsertChild, which takes ownership out of the detached map. The raw pointer
// stays good because only the owner changes.
template <class T>
T* CQLRCompositeObject::Create(int32_t index) {
    auto owned = std::make_unique<T>(GetStore());
    T* object = owned.get();
    GetStore()->Adopt(std::move(owned));
    InsertChild(static_cast<CQLRObject*>(object), index);
    return object;
}

// ---------------------------------------------------------------------------------------------
// Tables, rows, cells and the root

IQLRTableRow* CQLRTable::GetRow(int32_t index) {
    // Null for an index out of range and also for a child of another type, since InsertChild does
    // not check what kind of object it receives.
    return dynamic_cast<CQLRTableRow*>(ChildAt(index));
}

IQLRTableRow* CQLRTable::AddRow(int32_t index) {
    return Create<CQLRTableRow>(index);
}

void CQLRTable::Accept(IQLROutput* output) {
    output->BeginTable(this);
    AcceptChildren(output);
    output->EndTable(this);
}

IQLRTableCell* CQLRTableRow::GetCell(int32_t index) {
    return dynamic_cast<CQLRTableCell*>(ChildAt(index));
}

IQLRTableCell* CQLRTableRow::AddCell(int32_t index) {
    return Create<CQLRTableCell>(index);
}

void CQLRTableRow::Accept(IQLROutput* output) {
    output->BeginRow(this);
    AcceptChildren(output);
    output->EndRow(this);
}

IQLRTable* CQLRCompositeObjectCreator::AddTable(int32_t index) {
    return Create<CQLRTable>(index);
}

IQLRText* CQLRCompositeObjectCreator::AddText(int32_t index) {
    return Create<CQLRText>(index);
}

int32_t CQLRCompositeObjectCreator::DeleteAll() {
    // Deleting the front child shifts the others down, so index 0 is right until the list is
    // empty.
    while (GetChildCount() > 0)
        DeleteChild(0);
    return 0;
}

IQLRText* CQLRTableCell::FindTextObject() {
    // The cached pointer counts only while it is still a direct child. Texts added through AddText
    // are not considered.
    if (m_textObject != nullptr) {
        for (int32_t i = 0; i < GetChildCount(); ++i) {
            if (ChildAt(i) == m_textObject)
                return m_textObject;
        }
    }
    return nullptr;
}

IQLRText* CQLRTableCell::GetTextObject() {
    if (IQLRText* text = FindTextObject(); text != nullptr)
        return text;
    // Index 0 puts the cell's own text ahead of anything the cell already holds.
    m_textObject = Create<CQLRText>(0);
    return m_textObject;
}

void CQLRTableCell::DetachChild(int32_t index) {
    // The cached text may be about to be destroyed or moved elsewhere.
    if (m_textObject != nullptr && ChildAt(index) == m_textObject)
        m_textObject = nullptr;
    CQLRCompositeObjectCreator::DetachChild(index);
}

void CQLRTableCell::Accept(IQLROutput* output) {
    output->BeginCell(this);
    AcceptChildren(output);
    output->EndCell(this);
}

void CQLRRoot::Accept(IQLROutput* output) {
    output->BeginDocument(this);
    AcceptChildren(output);
    output->EndDocument(this);
}

// ---------------------------------------------------------------------------------------------
// CQLReportStoreManager

CQLReportStoreManager::CQLReportStoreManager(const IQLFormatManager* formatter)
    : m_formatter(formatter) {
    // Made in the body and not in the initializer list: the root registers itself in m_live, which
    // is declared after m_root and would not exist yet.
    m_root = std::make_unique<CQLRRoot>(this);
}

CQLReportStoreManager::~CQLReportStoreManager() {
    // Reset by hand while m_live still exists, because each object erases itself from that set.
    // Left to the member order, m_live would go before m_root.
    m_root.reset();
    // Whatever was detached and never inserted again.
    while (!m_detached.empty()) {
        // The entry leaves the map before its object is destroyed, so no destructor runs in the
        // middle of a map operation.
        auto node = m_detached.extract(m_detached.begin());
        node.mapped().reset();
    }
}

void CQLReportStoreManager::Write(IQLROutput* output) {
    if (output == nullptr)
        return;
    output->Open();
    m_root->Accept(output);
    output->Close();
}

void CQLReportStoreManager::Clear() {
    // The root itself, its title and the detached objects stay.
    m_root->DeleteAll();
}

void CQLReportStoreManager::Adopt(std::unique_ptr<CQLRObject> object) {
    // Read before the move, which empties object.
    CQLRObject* key = object.get();
    m_detached[key] = std::move(object);
}

std::unique_ptr<CQLRObject> CQLReportStoreManager::Release(CQLRObject* object) {
    auto it = m_detached.find(object);
    // Null means that the object is not detached: it is the root or still sits in a parent's list.
    if (it == m_detached.end())
        return nullptr;
    std::unique_ptr<CQLRObject> owned = std::move(it->second);
    m_detached.erase(it);
    return owned;
}
