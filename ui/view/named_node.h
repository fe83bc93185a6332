#pragma once
// CZRNamedNode: a small in-memory tree of named text nodes, used for style descriptions
// ("StyleProject" > "TaskBarStyle" > "ForegroundColor" ...). A node may carry an integer
// identity as a child node, named by the caller, whose value is the decimal number.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CZRNamedNode {
public:
    explicit CZRNamedNode(std::u16string name);
    ~CZRNamedNode();
    CZRNamedNode(const CZRNamedNode&) = delete;
    CZRNamedNode& operator=(const CZRNamedNode&) = delete;

    const std::u16string& GetName() const { return m_name; }
    const std::u16string& GetValue() const { return m_value; }
    void SetValue(std::u16string value) { m_value = std::move(value); }
    std::map<std::u16string, std::u16string>& Attributes() { return m_attributes; }
    const std::map<std::u16string, std::u16string>& Attributes() const { return m_attributes; }

    // Appends a child and returns it (owned by this node).
    CZRNamedNode* AddChild(std::u16string name);
    size_t GetChildCount() const { return m_children.size(); }
    // Null when the index is out of range.
    CZRNamedNode* GetChild(size_t index) const;
    // Deletes the child and closes the gap; nothing when the index is out of range.
    void RemoveChild(size_t index);

    // The first child named `name`; with id >= 0, the first such child whose `idName` child
    // reads as id (leading digits). Looking at a candidate gives it an empty `idName` child
    // when it has none. Without a match: null, or with `create` a new last child, carrying
    // the id as an `idName` child when id >= 0.
    CZRNamedNode* FindChild(const std::u16string& name, int id, const std::u16string& idName,
                            bool create);

private:
    std::u16string m_name;
    std::u16string m_value;
    std::map<std::u16string, std::u16string> m_attributes;
    std::vector<std::unique_ptr<CZRNamedNode>> m_children;
};
