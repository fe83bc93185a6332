/*
 * Checks the type records that stand in for run-time type information. The first tests look
 * records up by name and walk their base lists, then one test registers records of its own to see
 * what the registry accepts. The last tests go through objects: IsKindOf asks the virtual
 * GetTypeDescriptor for a record and compares along that record's bases, so the C++ inheritance of
 * the object plays no part. The registry is shared by the whole process and keeps what a test
 * registers.
 */
#include "framework/services/class_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(ClassRecords, EveryRecordIsRegisteredUnderItsOwnName) {
    // A set, so a class that appears twice in the list counts once. The total of 144 is the number
    // of distinct names and has to be updated whenever a record is added or removed.
    std::set<std::string> names;
// The stringized name drives the lookup and ZR_CLASS_ID gives the record it must lead to. The null
// check is an ASSERT because the next checks dereference found; it ends the whole test, so classes
// later in the list are then not examined.
#define HMP_CHECK_RECORD(cls)                                               \
    {                                                                       \
        const ClassID* found = FindTypeDescriptor(#cls);                    \
        EXPECT_EQ(found, ZR_CLASS_ID(cls)) << #cls;                         \
        ASSERT_NE(found, nullptr) << #cls;                                  \
        EXPECT_STREQ(found->name, #cls);                                    \
        EXPECT_TRUE(found->IsDerivedFrom(ZR_CLASS_ID(RTTIObject))) << #cls; \
        names.insert(#cls);                                                 \
    }
    HMP_FRAMEWORK_CLASS_RECORDS(HMP_CHECK_RECORD)
#undef HMP_CHECK_RECORD
    EXPECT_EQ(names.size(), 144u);
}

TEST(ClassRecords, BasesAreKeptInDeclarationOrder) {
    const ClassID* grid_object = ZR_CLASS_ID(CZRGridControlObject);
    // The size must hold before the three bases are indexed.
    ASSERT_EQ(grid_object->bases.size(), 3u);
    EXPECT_EQ(grid_object->bases[0], ZR_CLASS_ID(CZRObject_RTTIObject));
    EXPECT_EQ(grid_object->bases[1], ZR_CLASS_ID(CZRBroadcaster));
    EXPECT_EQ(grid_object->bases[2], ZR_CLASS_ID(CZRListener));
    EXPECT_TRUE(ZR_CLASS_ID(RTTIObject)->bases.empty());
}

struct DerivationCase {
    const ClassID* record;
    const ClassID* other;
    bool derived;
};

// The table pins down three rules: a record counts as derived from itself, the relation runs one
// way only (VF_ELLIPSE from VF_RECT, not the reverse), and a null record is never a base, not even
// of the root.
TEST(ClassRecords, IsDerivedFromWalksEveryBase) {
    const DerivationCase cases[] = {
        // The grid control reaches both observer roots through two different paths.
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRView), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRResponder), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRBroadcaster), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRListener), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRObject_RTTIObject), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(RTTIObject), true},
        {ZR_CLASS_ID(CZRGridControl), ZR_CLASS_ID(CZRNotification), false},
        {ZR_CLASS_ID(VF_ELLIPSE), ZR_CLASS_ID(VF_RECT), true},
        {ZR_CLASS_ID(VF_ELLIPSE), ZR_CLASS_ID(VF_RECORD), true},
        {ZR_CLASS_ID(VF_RECT), ZR_CLASS_ID(VF_ELLIPSE), false},
        {ZR_CLASS_ID(CQLDGanttLink), ZR_CLASS_ID(CZRDDrawingStorage), true},
        {ZR_CLASS_ID(CZRDInnerMessageAZChangeAngle), ZR_CLASS_ID(CZRNotification), true},
        {ZR_CLASS_ID(CZRDInnerMessageAZChangeAngle), ZR_CLASS_ID(CZRNotificationMessage), false},
        {ZR_CLASS_ID(CQPDocument), ZR_CLASS_ID(IZRDocumentController), true},
        {ZR_CLASS_ID(CZRListener), ZR_CLASS_ID(CZRBroadcaster), false},
        {ZR_CLASS_ID(CZRArch), ZR_CLASS_ID(CZRArch), true},
        {ZR_CLASS_ID(RTTIObject), ZR_CLASS_ID(RTTIObject), true},
        {ZR_CLASS_ID(CZRArch), nullptr, false},
        {ZR_CLASS_ID(RTTIObject), nullptr, false},
    };
    for (const DerivationCase& c : cases) {
        // The message tests other for null because two of the cases pass a null record.
        EXPECT_EQ(c.record->IsDerivedFrom(c.other), c.derived)
            << c.record->name << " from " << (c.other ? c.other->name : "null");
    }
}

TEST(ClassRecords, FindTypeDescriptorAnswersNullForUnknownNames) {
    EXPECT_EQ(FindTypeDescriptor(nullptr), nullptr);
    EXPECT_EQ(FindTypeDescriptor(""), nullptr);
    EXPECT_EQ(FindTypeDescriptor("CZRNoSuchClass"), nullptr);
    EXPECT_EQ(FindTypeDescriptor("czrbroadcaster"), nullptr);  // names compare byte-wise
}

TEST(ClassRecords, RegistrationFillsTheRecordAndStopsAtNull) {
    // Static because the registry hands back this very address, and its entry outlives the test
    // body.
    static ClassID probe;
    RegisterTypeDescriptor(&probe, "HmpTestProbe",
                           {ZR_CLASS_ID(VF_RECT), nullptr, ZR_CLASS_ID(CZRArch)});
    EXPECT_EQ(FindTypeDescriptor("HmpTestProbe"), &probe);
    // The list held VF_RECT, null and CZRArch. Reading stops at the null, so only VF_RECT is kept
    // and CZRArch is lost, while VF_RECORD is still reached through VF_RECT.
    ASSERT_EQ(probe.bases.size(), 1u);
    EXPECT_TRUE(probe.IsDerivedFrom(ZR_CLASS_ID(VF_RECORD)));
    EXPECT_FALSE(probe.IsDerivedFrom(ZR_CLASS_ID(CZRArch)));

    // A later registration under the same name replaces the entry.
    static ClassID replacement;
    RegisterTypeDescriptor(&replacement, "HmpTestProbe", {});
    EXPECT_EQ(FindTypeDescriptor("HmpTestProbe"), &replacement);

    // A record without a name is filled but not entered.
    static ClassID anonymous;
    RegisterTypeDescriptor(&anonymous, nullptr, {ZR_CLASS_ID(RTTIObject)});
    EXPECT_EQ(anonymous.bases.size(), 1u);
    EXPECT_EQ(FindTypeDescriptor(nullptr), nullptr);
}

// A class with a record of its own, one that inherits its base's answer, and a record that
// shares its name with another.
ClassID g_twin_record;

// Derives from RTTIObject alone in C++ but answers with the CZRDDrawing record, which makes it a
// CZRDDrawing as far as IsKindOf can tell.
class Drawing : public RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override { return ZR_CLASS_ID(CZRDDrawing); }
};

class DrawingWithoutRecord : public Drawing {};

// Answers with a record that is never registered and has no bases.
class Twin : public RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override { return &g_twin_record; }
};

TEST(RTTIObjectTest, IsKindOfFollowsTheObjectsRecord) {
    RTTIObject root;
    EXPECT_EQ(root.GetTypeDescriptor(), ZR_CLASS_ID(RTTIObject));
    EXPECT_TRUE(root.IsKindOf(ZR_CLASS_ID(RTTIObject)));
    EXPECT_FALSE(root.IsKindOf(ZR_CLASS_ID(CZRDDrawing)));
    EXPECT_FALSE(root.IsKindOf(nullptr));

    DrawingWithoutRecord drawing;
    EXPECT_EQ(drawing.GetTypeDescriptor(), ZR_CLASS_ID(CZRDDrawing));
    // True through the bases of the CZRDDrawing record; the C++ class has no such base.
    EXPECT_TRUE(drawing.IsKindOf(ZR_CLASS_ID(CZRDActiveZone)));
    EXPECT_TRUE(drawing.IsKindOf(ZR_CLASS_ID(CZRObject_RTTIObject)));
    EXPECT_FALSE(drawing.IsKindOf(ZR_CLASS_ID(CZRDConnector)));
}

TEST(RTTIObjectTest, RecordsWithTheSameNameAreDistinctForIsKindOf) {
    g_twin_record.name = "CZRDDrawing";
    Twin twin;
    // Equal names are established first, so the two refusals below show that records are compared
    // by address.
    EXPECT_EQ(std::strcmp(twin.GetTypeDescriptor()->name, ZR_CLASS_ID(CZRDDrawing)->name), 0);
    EXPECT_FALSE(twin.IsKindOf(ZR_CLASS_ID(CZRDDrawing)));
    EXPECT_FALSE(Drawing().IsKindOf(&g_twin_record));
}

}  // namespace
