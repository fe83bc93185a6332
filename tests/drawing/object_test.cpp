// The object part every drawing-kernel object shares: the parent reference in the snapshot,
// its stored form, the deletion and undo hooks of the listener part, and the inner messages.

#include <set>
#include <string>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/inner_message.h"
#include "tests/drawing/drawing_fixture.h"

namespace hmp::drawing::test {
namespace {

// Builds a little-endian signed 32-bit value. The top byte is widened to unsigned before its
// shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int; the bytes FF FF
// FF FF thus come out as -1. With fewer than four bytes the expectation fails and 0 is returned,
// so nothing is read past the end.
int32_t FirstInt(const Bytes& bytes) {
    EXPECT_GE(bytes.size(), 4u);
    return bytes.size() < 4 ? 0
                            : static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                   static_cast<uint32_t>(bytes[3]) << 24);
}

// Parent and drawing references keep their class check's answers per dynamic type: with
// objects of every class a kernel holds (more than the cache keeps) assigned in many orders, a
// reference holds exactly the objects dynamic_cast says are of its class.
template <class Ref, class C>
void ExpectRefsHoldWhatDynamicCastSays(const std::vector<CZRObjectT<const ClassID*>*>& objects,
                                       const char* what) {
    // The visiting order runs forwards, then backwards, then in strides. With five objects, stride
    // 2 adds 0, 2, 4, 1, 3, so neighbours in the map do not stay neighbours here and each object
    // is assigned several times after different predecessors.
    std::vector<size_t> order;
    for (size_t i = 0; i < objects.size(); ++i) {
        order.push_back(i);
    }
    for (size_t i = objects.size(); i-- > 0;) {
        order.push_back(i);
    }
    for (size_t stride : {2u, 3u, 5u, 7u}) {
        for (size_t start = 0; start < stride; ++start) {
            for (size_t i = start; i < objects.size(); i += stride) {
                order.push_back(i);
            }
        }
    }
    // One reference takes the whole sequence, so an object of the wrong class must also clear what
    // the previous assignment left: the pointer becomes null and the id -1.
    Ref ref;
    for (size_t i : order) {
        CZRObjectT<const ClassID*>* object = objects[i];
        C* expected = dynamic_cast<C*>(object);
        ref.Assign(object);
        EXPECT_EQ(ref.Get(), expected) << what << " " << object->GetClassID()->name;
        EXPECT_EQ(ref.GetObjectID(), expected ? object->GetObjectID() : -1) << what;
    }
}

TEST(DrawObjectRefs, HoldOnlyObjectsOfTheirClassInEveryOrder) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 10, 10);
    Box* ring = k.NewBox(20, 0, 10, 10, &g_ring_record);
    k.NewLayer();
    k.NewZoneOf(box);
    // Enabling handles on both boxes before the objects are collected lets whatever the kernel
    // creates for them join the sweep.
    k.InBracket([&] {
        box->EnableHandles(0xff);
        ring->EnableHandles(0x3);
    });
    std::vector<CZRObjectT<const ClassID*>*> objects;
    std::set<std::string> classes;
    for (const auto& entry : k.Objects().GetObjects()) {
        objects.push_back(entry.second);
        classes.insert(entry.second->GetClassID()->name);
    }
    // The set folds objects of the same class into one name, so this counts classes and not
    // objects. With too few of them the orders below would prove little, hence an assertion that
    // ends the test.
    ASSERT_GE(classes.size(), 10u);
    ExpectRefsHoldWhatDynamicCastSays<CZRDObjectRef, CZRDObject>(objects, "object");
    ExpectRefsHoldWhatDynamicCastSays<CZRDDrawingRef, CZRDDrawing>(objects, "drawing");
    ExpectRefsHoldWhatDynamicCastSays<CZRDZoneRef, CZRDActiveZone>(objects, "zone");
}

TEST(DrawObjectProp, ComparesParentsByIdOnly) {
    // Two kernels built alike give their first zones the same id.
    BuiltKernel one;
    BuiltKernel two;
    CZRDActiveZone* parent_one = one.NewZone();
    CZRDActiveZone* parent_two = two.NewZone();
    CZRDActiveZone* other = two.NewZone();
    // The comparison needs two different objects with one id, and a third object whose id differs.
    // If the kernels numbered their zones otherwise, the expectations below would say nothing, so
    // both conditions are asserted first.
    ASSERT_EQ(parent_one->GetID(), parent_two->GetID());
    ASSERT_NE(parent_one->GetID(), other->GetID());

    CZRDObjectProp a;
    CZRDObjectProp b;
    EXPECT_TRUE(a.IsEqual(b));
    a.parent.Assign(parent_one);
    b.parent.Assign(parent_two);
    EXPECT_TRUE(a.IsEqual(b));
    b.parent.Assign(other);
    EXPECT_FALSE(a.IsEqual(b));
    // Clearing one side must count as a difference too, since the other still names a parent. Two
    // properties that both name nothing are equal, as the first check shows.
    b.parent.Assign(nullptr);
    EXPECT_FALSE(a.IsEqual(b));

    // Copying takes the pointer along with the id.
    b.CopyFrom(a);
    EXPECT_EQ(b.parent.Get(), parent_one);
    EXPECT_EQ(b.parent.GetObjectID(), parent_one->GetID());
}

TEST(DrawObjectParent, IsStoredAsAnIdAndMinusOneWhenItNamesNothing) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone();
    CZRDActiveZone* parent = built.NewZone();
    EXPECT_EQ(zone->GetParent(), nullptr);
    // The parent's id is the first thing in the stored form, which is why reading the leading four
    // bytes is enough here.
    EXPECT_EQ(FirstInt(Store(*zone)), -1);

    built.InBracket([&] { zone->SetParent(parent); });
    EXPECT_EQ(zone->GetParent(), parent);
    EXPECT_EQ(FirstInt(Store(*zone)), parent->GetID());

    // A deleted parent is not stored, so the reference would name nothing after a load.
    built.InBracket([&] { parent->MarkDeleted(); });
    EXPECT_EQ(FirstInt(Store(*zone)), -1);

    // Clearing the reference also resets the live pointer, whereas the step before looked at the
    // stored form alone.
    built.InBracket([&] { zone->SetParent(nullptr); });
    EXPECT_EQ(zone->GetParent(), nullptr);
    EXPECT_EQ(FirstInt(Store(*zone)), -1);
}

TEST(DrawObjectParent, IsPartOfTheUndoStep) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone();
    CZRDActiveZone* parent = built.NewZone();
    built.InBracket([&] { zone->SetParent(parent); });
    // The parent was set in a bracket of its own, so a single undo takes back just that and leaves
    // both zones in place. Redo must give the same object back, hence the comparison by pointer.
    ASSERT_TRUE(built.Undo().Undo());
    EXPECT_EQ(zone->GetParent(), nullptr);
    ASSERT_TRUE(built.Undo().Redo());
    EXPECT_EQ(zone->GetParent(), parent);
}

TEST(DrawObjectDeletion, SilencesTheObjectUntilUndoBringsItBack) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(3.0, 4.0);
    ASSERT_TRUE(zone->IsListening());
    built.InBracket([&] { zone->MarkDeleted(); });
    EXPECT_FALSE(zone->IsAlive());
    EXPECT_FALSE(zone->IsListening());

    ASSERT_TRUE(built.Undo().Undo());
    EXPECT_TRUE(zone->IsAlive());
    EXPECT_TRUE(zone->IsListening());
    // The origin given at creation survives deletion and undo, so the zone comes back with its
    // state and not merely with its alive flag.
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 3.0);

    ASSERT_TRUE(built.Undo().Redo());
    EXPECT_FALSE(zone->IsAlive());
    EXPECT_FALSE(zone->IsListening());
}

TEST(DrawObjectDeletion, AChangeOfStateLeavesTheListenerAlone) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone();
    built.InBracket([&] { zone->SetOrigin(CZRPoint(5.0, 5.0)); });
    // Switched off outside a bracket and after the move, so the undo below has only the origin to
    // take back. If undo switched listening on for every restored state, and not just for a
    // revived object, it would override this choice.
    zone->EnableListening(false);  // as a derived class may
    ASSERT_TRUE(built.Undo().Undo());
    EXPECT_FALSE(zone->IsListening());
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 0.0);
}

// The message pointers refer to locals of the test, so a case must not outlive them. The flag
// tells whether the message also descends from CZRDInnerMessageAZ.
struct MessageCase {
    const char* name;
    CZRNotification* message;
    bool is_geometry;
};

TEST(DrawInnerMessages, AnswerTheirRecordsAndCarryTheirFields) {
    CZRDInnerMessageAZChangeOrigin origin(nullptr, 1.5, -2.0);
    CZRDInnerMessageAZChangeSize size(nullptr, 3.0, 4.0);
    CZRDInnerMessageAZChangeAngle angle(nullptr, 0.5);
    CZRDInnerMessageChangeVisible visible(nullptr);
    CZRDInnerMessageClickZone click(nullptr);
    CZRDInnerMessageTextZone text(nullptr, 7.0, 8.0);
    CZRDInnerMessageDeleteDrawing deleted(nullptr);
    const MessageCase cases[] = {
        {"CZRDInnerMessageAZChangeOrigin", &origin, true},
        {"CZRDInnerMessageAZChangeSize", &size, true},
        {"CZRDInnerMessageAZChangeAngle", &angle, true},
        {"CZRDInnerMessageChangeVisible", &visible, false},
        {"CZRDInnerMessageClickZone", &click, false},
        {"CZRDInnerMessageTextZone", &text, false},
        {"CZRDInnerMessageDeleteDrawing", &deleted, false},
    };
    // The descriptor found by name must be the very one the object reports, which ties the
    // registered name to the class. The second check holds for each row, while the third separates
    // the three geometry messages from the other four.
    for (const MessageCase& c : cases) {
        EXPECT_EQ(c.message->GetTypeDescriptor(), FindTypeDescriptor(c.name)) << c.name;
        EXPECT_TRUE(c.message->IsKindOf(ZR_CLASS_ID(CZRDInnerMessage))) << c.name;
        EXPECT_EQ(c.message->IsKindOf(ZR_CLASS_ID(CZRDInnerMessageAZ)), c.is_geometry) << c.name;
    }
    EXPECT_EQ(origin.GetDX(), 1.5);
    EXPECT_EQ(origin.GetDY(), -2.0);
    EXPECT_EQ(size.GetDX(), 3.0);
    EXPECT_EQ(size.GetDY(), 4.0);
    // The angle message answers the offset getters with zero, so code that reads offsets from a
    // geometry message sees no movement here.
    EXPECT_EQ(angle.GetDX(), 0.0);
    EXPECT_EQ(angle.GetDY(), 0.0);
    EXPECT_EQ(angle.GetAngle(), 0.5);
    EXPECT_EQ(text.GetX(), 7.0);
    EXPECT_EQ(text.GetY(), 8.0);
}

}  // namespace
}  // namespace hmp::drawing::test
