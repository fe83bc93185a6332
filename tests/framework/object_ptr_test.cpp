// Object references and the iteration protocol.

#include "framework/kernel/object_ptr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/kernel/iterator.h"
#include "tests/framework/kernel_persistence_support.h"

namespace {

using namespace kernel_test;

TEST(ObjectPtr, AssignTakesTheIdAndNullEmptiesIt) {
    NodeKernel k;
    CTestNode* node = k.AddNode(1);
    NodeRef ref;
    EXPECT_EQ(ref.GetObjectID(), -1);
    EXPECT_FALSE(ref);

    ref.Assign(node);
    EXPECT_EQ(ref.Get(), node);
    EXPECT_EQ(ref.GetObjectID(), node->GetObjectID());

    NodeRef copy = ref;
    EXPECT_EQ(copy.Get(), node);
    EXPECT_EQ(copy.GetObjectID(), node->GetObjectID());

    ref.Assign(nullptr);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(ref.GetObjectID(), -1);
    EXPECT_EQ(copy.Get(), node);
}

TEST(ObjectPtr, EndingAReferenceLeavesItsObjectAlone) {
    NodeKernel k;
    CTestNode* node = k.AddNode(1);
    const int32_t id = node->GetObjectID();
    {
        auto ref = std::make_unique<NodeRef>(node);
        CZRObjectPtr<ql_ClassID>* as_base = ref.get();
        EXPECT_EQ(as_base->GetObject(), node);
    }
    EXPECT_EQ(k.Objects().FindObjectById(id, false), node);
    EXPECT_FALSE(node->IsDeleted());
}

TEST(ObjectPtr, ATypedReferenceRefusesAnObjectOfAnotherClass) {
    NodeKernel k;
    NodeRef ref;
    CZRObjectPtr<ql_ClassID>& untyped = ref;
    untyped.Assign(k.Nodes());  // the manager is no node
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(ref.GetObjectID(), -1);

    // The same during a load: a stored reference naming the manager reads back empty.
    int32_t manager_id = k.Nodes()->GetObjectID();
    CZRArch archive(&manager_id, sizeof manager_id, true);
    k.Objects().BeginLoad(archive);
    k.Objects().ReadObjectRef(archive, ref);
    EXPECT_EQ(ref.GetObjectID(), manager_id);
    EXPECT_EQ(k.Objects().GetObjectRefs().count(&ref), 1u);
    k.Objects().AddIDTranslation(manager_id, manager_id);
    k.Objects().RebindObjectRefs(false);
    k.Objects().EndLoad(archive);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(ref.GetObjectID(), -1);
}

// Many references rebound at once, over a compact range of saved ids with gaps and over ids
// spread too far apart for an array: each binds to the object its saved id now names, an id the
// load did not translate stays as it is (or comes back empty when dropped), and a reference read
// twice is rebound once.
TEST(ObjectPtr, ManyReferencesRebindByTheirTranslatedIds) {
    struct Case {
        const char* name;
        int32_t spacing;  // between saved ids
        bool drop_untranslated;
    };
    const Case cases[] = {
        {"compact, kept", 1, false},
        {"compact, dropped", 1, true},
        {"spread, kept", 1 << 20, false},
        {"spread, dropped", 1 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeKernel k;
        std::vector<CTestNode*> nodes;
        for (int32_t i = 0; i < 100; ++i) {
            nodes.push_back(k.AddNode(i));
        }
        // Saved ids 1000 + spacing * i; every third one is missing from the translations, and
        // the last one names the first node's current id, translated or not.
        const auto saved = [&c](int32_t i) { return 1000 + c.spacing * i; };
        std::vector<int32_t> stored;
        for (int32_t i = 0; i < 100; ++i) {
            stored.push_back(saved(i));
        }
        stored.push_back(nodes[0]->GetObjectID());
        stored.push_back(-1);
        CZRArch archive(stored.data(), stored.size() * sizeof(int32_t), true);
        std::vector<NodeRef> refs(stored.size());
        k.Objects().BeginLoad(archive);
        for (size_t i = 0; i < refs.size(); ++i) {
            k.Objects().ReadObjectRef(archive, refs[i]);
            // Asked for halfway: the references read later are sorted in with the first half.
            if (i == 50) {
                EXPECT_EQ(k.Objects().GetObjectRefs().count(&refs[10]), 1u);
                EXPECT_EQ(k.Objects().GetObjectRefs().count(&refs[51]), 0u);
            }
        }
        EXPECT_EQ(k.Objects().GetObjectRefs().size(), refs.size());
        // Read again into the first: it is rebound once, from the id it holds now.
        CZRArch again(stored.data(), sizeof(int32_t), true);
        k.Objects().ReadObjectRef(again, refs[0]);
        for (int32_t i = 0; i < 100; ++i) {
            if (i % 3 != 1) {
                k.Objects().AddIDTranslation(saved(i),
                                             nodes[static_cast<size_t>(99 - i)]->GetObjectID());
            }
        }
        k.Objects().RebindObjectRefs(c.drop_untranslated);
        k.Objects().EndLoad(archive);
        for (int32_t i = 0; i < 100; ++i) {
            SCOPED_TRACE(i);
            const NodeRef& ref = refs[static_cast<size_t>(i)];
            if (i % 3 != 1) {
                EXPECT_EQ(ref.Get(), nodes[static_cast<size_t>(99 - i)]);
            } else {
                // No object carries a saved id this high.
                EXPECT_EQ(ref.Get(), nullptr);
                EXPECT_EQ(ref.GetObjectID(), -1);
            }
        }
        EXPECT_EQ(refs[100].Get(), c.drop_untranslated ? nullptr : nodes[0]);
        EXPECT_EQ(refs[101].Get(), nullptr);
        EXPECT_EQ(refs[101].GetObjectID(), -1);
    }
}

// A load binds the references it read, where they are: a read reference overwritten by a copy
// is bound from the id it holds then, a copy of a read reference is not bound, and a reference
// read in one load is bound again only when the next load reads it.
TEST(ObjectPtr, ALoadBindsTheReferencesItReadNotTheirCopies) {
    NodeKernel k;
    CTestNode* first = k.AddNode(1);
    CTestNode* second = k.AddNode(2);
    const int32_t saved[] = {500, 501};
    CZRArch archive(const_cast<int32_t*>(saved), sizeof saved, true);
    NodeRef overwritten;
    NodeRef read;
    NodeRef unlisted;
    unlisted.SetUnbound(501);
    k.Objects().BeginLoad(archive);
    k.Objects().ReadObjectRef(archive, overwritten);
    k.Objects().ReadObjectRef(archive, read);
    overwritten = unlisted;  // now holds 501, as if read so
    NodeRef copy = read;
    NodeRef assigned;
    assigned = read;
    k.Objects().AddIDTranslation(500, first->GetObjectID());
    k.Objects().AddIDTranslation(501, second->GetObjectID());
    k.Objects().RebindObjectRefs(true);
    k.Objects().EndLoad(archive);
    EXPECT_EQ(overwritten.Get(), second);
    EXPECT_EQ(read.Get(), second);
    for (const NodeRef* ref : {&copy, &assigned, &unlisted}) {
        EXPECT_EQ(ref->Get(), nullptr);
        EXPECT_EQ(ref->GetObjectID(), 501);
    }

    // The next load reads only `read` again; the one it did not read keeps its binding.
    const int32_t next_saved = 700;
    CZRArch next(const_cast<int32_t*>(&next_saved), sizeof next_saved, true);
    k.Objects().ClearIDTranslation();
    k.Objects().BeginLoad(next);
    k.Objects().ReadObjectRef(next, read);
    k.Objects().AddIDTranslation(700, first->GetObjectID());
    k.Objects().AddIDTranslation(second->GetObjectID(), first->GetObjectID());
    k.Objects().RebindObjectRefs(true);
    k.Objects().EndLoad(next);
    EXPECT_EQ(read.Get(), first);
    EXPECT_EQ(overwritten.Get(), second);
}

// Walks a vector of ints by index; the interface side sees them as const ints.
class CIntWalk : public IteratorAlgorithmBaseT<int, const int> {
public:
    CIntWalk(std::vector<int>* values, int position) : values_(values), position_(position) {}

    using IteratorAlgorithmBaseT::Clone;
    using IteratorAlgorithmBaseT::GetCurrent;
    using IteratorAlgorithmBaseT::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<int*>>& out) const override {
        out = std::make_unique<CIntWalk>(values_, position_);
    }
    void Next() override { ++position_; }
    void Prev() override { --position_; }
    bool IsDone() const override {
        return position_ < 0 || position_ >= static_cast<int>(values_->size());
    }
    int* GetCurrent(int*& out) const override {
        out = IsDone() ? nullptr : &(*values_)[position_];
        return out;
    }
    bool IsSamePosition(const IteratorAlgorithmT<int*>& other) const override {
        const auto* walk = dynamic_cast<const CIntWalk*>(&other);
        return walk && walk->values_ == values_ && walk->position_ == position_;
    }

private:
    std::vector<int>* values_;
    int position_;
};

TEST(Iterator, WithoutAnAlgorithmEverythingIsEmpty) {
    IteratorT<int*> empty;
    EXPECT_EQ(empty.GetCurrent(), nullptr);
    EXPECT_TRUE(empty.IsDone());
    IteratorT<int*> before = empty.PostIncrement();
    EXPECT_EQ(before.GetAlgorithm(), nullptr);
    EXPECT_EQ(before.GetCurrent(), nullptr);
}

TEST(Iterator, PostIncrementReturnsThePositionBeforeTheStep) {
    std::vector<int> values{1, 2, 3};
    IteratorT<int*> it(std::make_unique<CIntWalk>(&values, 0));
    std::vector<int> seen;
    while (int* current = it.GetCurrent()) {
        seen.push_back(*current);
        if (*current == 3) {
            IteratorT<int*> last = it.PostIncrement();
            EXPECT_EQ(*last.GetCurrent(), 3);
            EXPECT_TRUE(it.IsDone());
        } else {
            it++;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Iterator, ACopyWalksOnItsOwn) {
    std::vector<int> values{1, 2, 3};
    IteratorT<int*> it(std::make_unique<CIntWalk>(&values, 1));
    IteratorT<int*> copy = it;
    EXPECT_NE(copy.GetAlgorithm(), it.GetAlgorithm());
    EXPECT_TRUE(copy.GetAlgorithm()->IsSamePosition(*it.GetAlgorithm()));
    copy.Next();
    EXPECT_EQ(*copy.GetCurrent(), 3);
    EXPECT_EQ(*it.GetCurrent(), 2);
    EXPECT_FALSE(copy.GetAlgorithm()->IsSamePosition(*it.GetAlgorithm()));
}

TEST(Iterator, TheInterfaceSideFollowsTheConcreteSide) {
    std::vector<int> values{4, 5};
    auto walk = std::make_unique<CIntWalk>(&values, 0);
    IteratorAlgorithmT<const int*>& view = *walk;
    const int* current = nullptr;
    EXPECT_EQ(*view.GetCurrent(current), 4);
    EXPECT_EQ(current, &values[0]);

    std::unique_ptr<IteratorAlgorithmT<const int*>> clone;
    view.Clone(clone);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(view.IsSamePosition(*clone));
    clone->Next();
    EXPECT_EQ(*clone->GetCurrent(current), 5);
    EXPECT_FALSE(view.IsSamePosition(*clone));
    clone->Next();
    EXPECT_TRUE(clone->IsDone());
    EXPECT_EQ(clone->GetCurrent(current), nullptr);

    IteratorT<const int*> handle(std::move(clone));
    EXPECT_EQ(handle.GetCurrent(), nullptr);
}

}  // namespace
