#include "ui/view/named_node.h"

#include <climits>
#include <cstdint>

namespace {

// The integer the text starts with: leading blanks, a sign and digits, 0 without digits;
// clamped to the int range so that long digit runs never wrap onto a valid id.
int64_t LeadingInteger(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) {
            value = static_cast<int64_t>(INT_MAX) + 1;
        }
    }
    return negative ? -value : value;
}

std::u16string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

CZRNamedNode::CZRNamedNode(std::u16string name) : m_name(std::move(name)) {}

CZRNamedNode::~CZRNamedNode() = default;

CZRNamedNode* CZRNamedNode::AddChild(std::u16string name) {
    m_children.push_back(std::make_unique<CZRNamedNode>(std::move(name)));
    return m_children.back().get();
}

CZRNamedNode* CZRNamedNode::GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

void CZRNamedNode::RemoveChild(size_t index) {
    if (index < m_children.size()) {
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

CZRNamedNode* CZRNamedNode::FindChild(const std::u16string& name, int id,
                                      const std::u16string& idName, bool create) {
    for (const auto& child : m_children) {
        if (child->m_name != name) {
            continue;
        }
        if (id < 0) {
            return child.get();
        }
        CZRNamedNode* idNode = child->FindChild(idName, -1, std::u16string(), true);
        if (LeadingInteger(idNode->m_value) == id) {
            return child.get();
        }
    }
    if (!create) {
        return nullptr;
    }
    CZRNamedNode* added = AddChild(name);
    if (id >= 0) {
        // The whole number is written, so that a later search finds what was made here.
        added->AddChild(idName)->SetValue(DecimalText(id));
    }
    return added;
}
