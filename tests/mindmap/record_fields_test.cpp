// Undo records of the mind map field by field: for each record family, every field changed alone
// makes one undo step and that step puts the field back. A field that comparison or copy misses
// fails here.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mind_map_fixture.h"
#include "tests/support/field_undo.h"

namespace mindmap_test {
namespace {

using hmp::mindmap::MakeRef;
using hmp::mindmap::SameRef;
using hmp::mindmap::SameRefMap;

using hmp_test::FieldChange;

// Builds one change for a reference field: its name as text for messages, a function that points
// the field at another object, and a comparison by SameRef. The object expression is evaluated
// once, when the list is built, and the lambda keeps the resulting pointer.
#define REF_FIELD(P, field, object)                                                                \
    FieldChange<P> {                                                                               \
#field,                                                                                    \
            [o = object](                                                                          \
                P &                                                                                \
                p) { p.field = MakeRef(o); }, [](const P& a,                                       \
                                                 const P& b) { return SameRef(a.field, b.field); } \
    }
// A reference map loses its first entry.
#define MAP_FIELD(P, field)                                                   \
    FieldChange<P> {                                                          \
#field, [](P & p) { p.field.erase(p.field.begin()); },                      \
            [](const P& a, const P& b) { return SameRefMap(a.field, b.field); } \
    }

// Holds at least two objects of each kind the records refer to, so every reference field can be
// switched to a different but valid object.
class MindMapRecordFieldsTest : public MindMapFixture {
protected:
    // Builds two pages, three sibling topics on the first page, two relations and two attached
    // objects. The steps depend on each other: relations and attached objects need branches, and
    // their positions exist only once they do.
    void SetUp() override {
        page = AddPage();
        other_page = AddPage();
        CQPTreeItem* main = AddTopic(Root(page));
        first_item = AddTopic(main);
        second_item = AddTopic(main);
        first = BranchOf(first_item);
        second = BranchOf(second_item);
        third = BranchOf(AddTopic(main));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them again.
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(third, nullptr);
        relation = dynamic_cast<CQMRelation*>(Relations()->AddRelation(first, second));
        other_relation = dynamic_cast<CQMRelation*>(Relations()->AddRelation(second, third));
        ASSERT_NE(relation, nullptr);
        ASSERT_NE(other_relation, nullptr);
        // The position is looked up by relation and page, not created here: adding the relation
        // already made one for the page that holds both topics.
        relation_pos = Relations()->FindRelationPos(relation, page);
        attached = dynamic_cast<CQMAttachedObject*>(Attached()->AddAttachedObject(first));
        other_attached = dynamic_cast<CQMAttachedObject*>(Attached()->AddAttachedObject(second));
        ASSERT_NE(relation_pos, nullptr);
        ASSERT_NE(attached, nullptr);
        ASSERT_NE(other_attached, nullptr);
        attached_pos = dynamic_cast<CQMAttachedObjectPos*>(attached->GetPosInPage(page));
        ASSERT_NE(attached_pos, nullptr);
        // The setup left undo steps of its own. Clearing them lets each test start from an empty
        // history, where one change should account for one step.
        undo.ClearAll();
    }

    // `record` gives the object's current record, which a transaction snapshots before the
    // change.
    template <class P>
    void ExpectEachFieldUndoesAlone(const std::function<P*()>& record,
                                    const std::vector<FieldChange<P>>& changes) {
        // The helper takes two record accessors, and the object's current record serves as both.
        hmp_test::ExpectEachFieldUndoesAlone<P>(*kernel, undo, record, record, changes);
    }

    // Returns a function instead of a record pointer. It asks the object again on each call, so a
    // record replaced by a transaction or an undo is not held on to.
    template <class P, class Object>
    static std::function<P*()> RecordOf(Object* object) {
        // The template keyword is needed because the type of `object` depends on a template
        // parameter. Without it the angle bracket would be parsed as a less-than sign.
        return [object] { return object->template GetCurrentStateAs<P>(); };
    }

    CQPProject* page = nullptr;
    CQPProject* other_page = nullptr;
    CQPTreeItem* first_item = nullptr;
    CQPTreeItem* second_item = nullptr;
    CQMBranch* first = nullptr;
    CQMBranch* second = nullptr;
    CQMBranch* third = nullptr;
    CQMRelation* relation = nullptr;
    CQMRelation* other_relation = nullptr;
    CQMRelationPos* relation_pos = nullptr;
    CQMAttachedObject* attached = nullptr;
    CQMAttachedObject* other_attached = nullptr;
    CQMAttachedObjectPos* attached_pos = nullptr;
};

TEST_F(MindMapRecordFieldsTest, BranchFields) {
    using P = CQMBranchProp;
    // The task of another topic, so the reference really changes when the first branch is pointed
    // at it.
    CQPTask* other_task = second_item->GetTaskRef();
    // Each new value has to differ from the one the branch already holds, or the change would make
    // no undo step. The two coordinates of the point are separate entries, so a comparison that
    // looked only at x would fail on y. The list values are in parentheses because the commas
    // within their braces would otherwise split the macro arguments.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(first),
                                  {
                                      REF_FIELD(P, task, other_task),
                                      FIELD(P, flags, 0x55),
                                      FIELD(P, attributes, (std::set<int32_t>{3, 9})),
                                      FIELD(P, width, 11.5),
                                      FIELD(P, height, 7.25),
                                      FIELD(P, symbols, (std::vector<int32_t>{4, 2})),
                                      FIELD(P, auxInteger1, 9),
                                      FIELD(P, auxPoint.x, 3.5),
                                      FIELD(P, auxPoint.y, 4.5),
                                      FIELD(P, auxReal, 2.5),
                                      FIELD(P, auxInteger2, 6),
                                      FIELD(P, horizontalSpacing, 3.25),
                                      FIELD(P, verticalSpacing, 2.75),
                                      FIELD(P, direction, 3),
                                      FIELD(P, sortKind, 2),
                                      FIELD(P, numberingOff, true),
                                      FIELD(P, outlineNumber, u"1.2"),
                                  });
}

TEST_F(MindMapRecordFieldsTest, BranchPositionFields) {
    using P = CQMBranchPosProp;
    // The three flags are set to false, which counts as a change only because the position of a
    // newly added topic has them true. The test therefore also depends on those starting values.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(PosOf(first_item)),
                                  {
                                      REF_FIELD(P, treeItem, second_item),
                                      FIELD(P, x, 123.5),
                                      FIELD(P, y, -45.25),
                                      FIELD(P, placedByLayout, false),
                                      FIELD(P, subBranchesShown, false),
                                      FIELD(P, visible, false),
                                  });
}

TEST_F(MindMapRecordFieldsTest, RelationFields) {
    using P = CQMRelationProp;
    // The relation joins the first and second branch, so the third is new to both ends. Using
    // either existing end would leave one of the two entries without a change.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(relation), {
                                                             REF_FIELD(P, from, third),
                                                             REF_FIELD(P, to, third),
                                                         });
}

TEST_F(MindMapRecordFieldsTest, RelationPositionFields) {
    using P = CQMRelationPosProp;
    // The relation flag is covered here even though it is not part of the stored form: undo works
    // on the whole record, while a file leaves the flag out. The eight coordinates each get their
    // own value, 101 to 108.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(relation_pos),
                                  {
                                      REF_FIELD(P, relation, other_relation),
                                      REF_FIELD(P, project, other_page),
                                      FIELD(P, fromPoint.x, 101.0),
                                      FIELD(P, fromPoint.y, 102.0),
                                      FIELD(P, toPoint.x, 103.0),
                                      FIELD(P, toPoint.y, 104.0),
                                      FIELD(P, fromVector.x, 105.0),
                                      FIELD(P, fromVector.y, 106.0),
                                      FIELD(P, toVector.x, 107.0),
                                      FIELD(P, toVector.y, 108.0),
                                      FIELD(P, relationFlag, true),
                                  });
}

TEST_F(MindMapRecordFieldsTest, AttachedObjectFields) {
    using P = CQMAttachedObjectProp;
    // The object was attached to the first branch, so the third is a real change. The fractional
    // sizes would also reveal a record that kept only whole numbers.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(attached), {
                                                             REF_FIELD(P, branch, third),
                                                             FIELD(P, width, 31.5),
                                                             FIELD(P, height, 17.5),
                                                         });
}

TEST_F(MindMapRecordFieldsTest, AttachedObjectPositionFields) {
    using P = CQMAttachedObjectPosProp;
    // Both references move to the second topic's side, one at a time, so for the length of a
    // single step the record mixes objects of two branches. Undo must restore it without relying
    // on the two agreeing.
    ExpectEachFieldUndoesAlone<P>(RecordOf<P>(attached_pos),
                                  {
                                      REF_FIELD(P, attachedObject, other_attached),
                                      REF_FIELD(P, branchPos, PosOf(second_item)),
                                      FIELD(P, x, 77.5),
                                      FIELD(P, y, 88.5),
                                  });
}

// The changes erase a map's first entry, which is valid only when the map is not empty. The
// topics, relations and attached objects made in SetUp fill all six maps. Each block has its own
// scope so that P can name a different record type and the trace message ends with it.
TEST_F(MindMapRecordFieldsTest, ManagerFields) {
    {
        SCOPED_TRACE("branch manager");
        using P = CQMBranchManagerProp;
        // The two maps are changed separately, so a record comparison that looked at tasks but not
        // at tree items would see no difference in the second case and fail there.
        ExpectEachFieldUndoesAlone<P>(RecordOf<P>(Branches()),
                                      {MAP_FIELD(P, tasks), MAP_FIELD(P, treeItems)});
    }
    {
        SCOPED_TRACE("relation manager");
        using P = CQMRelationManagerProp;
        // Erasing one entry leaves the other map as it was, so for that step the two disagree. The
        // undo has to bring back the erased key together with the reference filed under it.
        ExpectEachFieldUndoesAlone<P>(RecordOf<P>(Relations()),
                                      {MAP_FIELD(P, branches), MAP_FIELD(P, relations)});
    }
    {
        SCOPED_TRACE("attached-object manager");
        using P = CQMAttachedObjectManagerProp;
        // Removing an entry drops only the reference from the manager's record. The attached
        // object is not deleted by this change, so undo is tested on the map alone.
        ExpectEachFieldUndoesAlone<P>(RecordOf<P>(Attached()),
                                      {MAP_FIELD(P, branches), MAP_FIELD(P, positions)});
    }
}

}  // namespace
}  // namespace mindmap_test
