/*
 * Builds small trees of named nodes and checks appending, access by index, removal and the search
 * by name and id. FindChild takes a name, an id or -1 for none, the name of the child that holds
 * the id, and whether to append a node when nothing matches. A search by id can change the tree
 * even when it may not append, because a candidate without an id child is given one. Results are
 * compared as pointers, so a test tells the very node from another with the same name.
 */
#include "ui/view/named_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the names in child order, so one comparison covers the count, the order and which children
// are left.
std::vector<std::u16string> ChildNames(const CZRNamedNode& node) {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < node.GetChildCount(); ++i) {
        names.push_back(node.GetChild(i)->GetName());
    }
    return names;
}

// "StyleProject" with children GridRowStyle, TaskBarStyle (ID 3), TaskBarStyle (ID 12),
// TaskBarStyle (no ID child).
struct StyleTree {
    // The order of these calls matters: searches without an id have to give the first
    // TaskBarStyle, and the tests count on four children under the root.
    StyleTree() {
        root.AddChild(u"GridRowStyle");
        first = root.AddChild(u"TaskBarStyle");
        first->AddChild(u"ID")->SetValue(u"3");
        second = root.AddChild(u"TaskBarStyle");
        second->AddChild(u"TextColor")->SetValue(u"255");
        // The id is the second child here, so a search that looked at the first child alone would
        // read 255.
        second->AddChild(u"ID")->SetValue(u"12");
        bare = root.AddChild(u"TaskBarStyle");
        // PatternID ends in the id child's name but is not equal to it, so this node still counts
        // as having no id.
        bare->AddChild(u"PatternID")->SetValue(u"7");
    }
    CZRNamedNode root{u"StyleProject"};
    // Kept from building the tree, so that a search result can be compared with the exact node
    // expected.
    CZRNamedNode* first = nullptr;
    CZRNamedNode* second = nullptr;
    CZRNamedNode* bare = nullptr;
};

}  // namespace

TEST(NamedNode, StartsEmptyAndAppendsChildrenInOrder) {
    CZRNamedNode node(u"StyleProject");
    EXPECT_EQ(node.GetName(), u"StyleProject");
    EXPECT_EQ(node.GetValue(), u"");
    EXPECT_TRUE(node.Attributes().empty());
    EXPECT_EQ(node.GetChildCount(), 0u);
    CZRNamedNode* a = node.AddChild(u"A");
    CZRNamedNode* b = node.AddChild(u"B");
    // The pointer from the first AddChild has to be still good after the second one: appending may
    // not move the existing nodes.
    EXPECT_EQ(node.GetChild(0), a);
    EXPECT_EQ(node.GetChild(1), b);
    EXPECT_EQ(b->GetName(), u"B");
}

// An index past the end is harmless: reading gives null and removing leaves the children as they
// were.
TEST(NamedNode, IndexesOutOfRangeGiveNullOrNothing) {
    CZRNamedNode node(u"root");
    EXPECT_EQ(node.GetChild(0), nullptr);
    // Removing from a node without children has to do nothing.
    node.RemoveChild(0);
    node.AddChild(u"A");
    node.AddChild(u"B");
    EXPECT_EQ(node.GetChild(2), nullptr);
    // This is the largest size_t. A bounds check that added one to the index would wrap to 0 and
    // let it through.
    EXPECT_EQ(node.GetChild(static_cast<size_t>(-1)), nullptr);
    node.RemoveChild(2);
    node.RemoveChild(static_cast<size_t>(-1));
    EXPECT_EQ(ChildNames(node), (std::vector<std::u16string>{u"A", u"B"}));
}

// The rows remove the first, the middle and the last child. The middle one has a child of its own,
// so a node with a subtree is removed too.
TEST(NamedNode, RemoveChildClosesTheGap) {
    const struct {
        size_t index;
        std::vector<std::u16string> left;
    } cases[] = {
        {0, {u"B", u"C"}},
        {1, {u"A", u"C"}},
        {2, {u"A", u"B"}},
    };
    for (const auto& c : cases) {
        // Built anew for each row, because the removal changes the tree.
        CZRNamedNode node(u"root");
        node.AddChild(u"A");
        CZRNamedNode* b = node.AddChild(u"B");
        b->AddChild(u"grandchild");
        node.AddChild(u"C");
        node.RemoveChild(c.index);
        EXPECT_EQ(ChildNames(node), c.left) << "removing " << c.index;
    }
}

// With the id -1 the id children play no part and the first node of the name is the answer.
// Permission to append makes no difference when a match exists.
TEST(NamedNode, FindWithoutIdGivesTheFirstOfTheNameOrAppends) {
    StyleTree tree;
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", -1, u"ID", false), tree.first);
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", -1, u"ID", true), tree.first);
    // Names compare exactly.
    EXPECT_EQ(tree.root.FindChild(u"taskbarstyle", -1, u"ID", false), nullptr);
    EXPECT_EQ(tree.root.FindChild(u"TaskCompleteBarStyle", -1, u"ID", false), nullptr);
    // The failed searches above were not allowed to append, so the count is still four.
    EXPECT_EQ(tree.root.GetChildCount(), 4u);

    CZRNamedNode* made = tree.root.FindChild(u"TaskCompleteBarStyle", -1, u"ID", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree.root.GetChildCount(), 5u);
    EXPECT_EQ(tree.root.GetChild(4), made);
    EXPECT_EQ(made->GetName(), u"TaskCompleteBarStyle");
    EXPECT_EQ(made->GetChildCount(), 0u);  // no id, no id child
    EXPECT_EQ(tree.root.FindChild(u"TaskCompleteBarStyle", -1, u"ID", false), made);
}

// The three candidates read as 3, 12 and, for the one without an id child, 0. The order of the
// searches matters: the one for 5 matches nothing, so it has to look at all three and leaves an
// empty id child in the last.
TEST(NamedNode, FindByIdReadsTheIdChildOfEachCandidate) {
    StyleTree tree;
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", 12, u"ID", false), tree.second);
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", 3, u"ID", false), tree.first);
    // A candidate without an id child gets an empty one, which reads as 0.
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", 5, u"ID", false), nullptr);
    // PatternID was the single child before; the new id child is appended after it.
    ASSERT_EQ(tree.bare->GetChildCount(), 2u);
    EXPECT_EQ(tree.bare->GetChild(1)->GetName(), u"ID");
    EXPECT_EQ(tree.bare->GetChild(1)->GetValue(), u"");
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", 0, u"ID", false), tree.bare);
    // What the search added sits inside a candidate, so the root's own count is unchanged.
    EXPECT_EQ(tree.root.GetChildCount(), 4u);
}

// Reading stops at the first character that is not a digit, so "1 2" is 1, and text without
// leading digits is 0. Numbers too large for an int may not wrap: 4294967308 is 2 to the power 32
// plus 12 and would match 12 if cut to 32 bits.
TEST(NamedNode, IdTextIsReadByItsLeadingDigits) {
    const struct {
        std::u16string text;
        int id;
        bool matches;
    } cases[] = {
        {u"12", 12, true},          {u"12abc", 12, true},
        {u"012", 12, true},         {u"", 0, true},
        {u"abc", 0, true},          {u"1 2", 1, true},
        {u"12", 1, false},          {u"-12", 12, false},
        {u"4294967308", 12, false}, {u"99999999999", 0, false},
    };
    for (const auto& c : cases) {
        CZRNamedNode root(u"root");
        CZRNamedNode* child = root.AddChild(u"Style");
        // The id child has another name here than in the other tests, since the caller chooses it.
        child->AddChild(u"Key")->SetValue(c.text);
        EXPECT_EQ(root.FindChild(u"Style", c.id, u"Key", false) == child, c.matches)
            << std::string(c.text.begin(), c.text.end()) << " as " << c.id;
    }
}

// A node made by a search gets its id as decimal text in an id child, which is what lets the next
// search for the same id find it.
TEST(NamedNode, CreatedChildCarriesItsIdAndIsFoundAgain) {
    StyleTree tree;
    // No candidate reads as 40, so a fifth child is appended.
    CZRNamedNode* made = tree.root.FindChild(u"TaskBarStyle", 40, u"ID", true);
    ASSERT_EQ(tree.root.GetChildCount(), 5u);
    EXPECT_EQ(tree.root.GetChild(4), made);
    ASSERT_EQ(made->GetChildCount(), 1u);
    EXPECT_EQ(made->GetChild(0)->GetName(), u"ID");
    EXPECT_EQ(made->GetChild(0)->GetValue(), u"40");
    EXPECT_EQ(tree.root.FindChild(u"TaskBarStyle", 40, u"ID", true), made);
    EXPECT_EQ(tree.root.GetChildCount(), 5u);

    CZRNamedNode root(u"StyleProject");
    CZRNamedNode* twelve = root.FindChild(u"TaskBarStyle", 12, u"ID", true);
    ASSERT_EQ(twelve->GetChildCount(), 1u);
    EXPECT_EQ(twelve->GetChild(0)->GetName(), u"ID");
    EXPECT_EQ(twelve->GetChild(0)->GetValue(), u"12");
    EXPECT_EQ(root.FindChild(u"TaskBarStyle", 12, u"ID", true), twelve);

    // Ids of nine digits and more are written whole, so the next search finds the same node
    // instead of adding one per search.
    CZRNamedNode* large = root.FindChild(u"TaskBarStyle", 2147483647, u"ID", true);
    EXPECT_EQ(large->GetChild(0)->GetValue(), u"2147483647");
    EXPECT_EQ(root.FindChild(u"TaskBarStyle", 2147483647, u"ID", true), large);
    EXPECT_EQ(root.FindChild(u"TaskBarStyle", 123456789, u"ID", true)->GetChild(0)->GetValue(),
              u"123456789");
    // Three different ids were asked for, 12, 2147483647 and 123456789; the repeated searches
    // added nothing.
    EXPECT_EQ(root.GetChildCount(), 3u);
}
