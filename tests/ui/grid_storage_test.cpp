// Storing and loading grid kernels: the golden bytes of a fresh kernel, round trips that keep
// every reference, what is left out, version-1 kernels and a table of damaged streams.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "grid_test_support.h"

using namespace grid_test;

namespace {

// A fresh kernel after Init, written by hand: manager 0, default style 1, current style 2,
// grid 3 with its header row 4 and root 5, then the default attributes 6 to 24 in attribute
// id order.
std::vector<uint8_t> FreshKernelBytes() {
    StreamBuilder b;
    b.I32(2).I32(25);
    b.Manager(0, {}, 1, 2);
    b.DefaultStyleWithAttributes(6);
    b.Style("CZRGridControlCurrentStyle", 2, u"", -1, {});
    StreamBuilder::GridRecord grid;
    grid.header_row = 4;
    grid.root = 5;
    b.Grid(3, grid);
    b.Row("CZRGridControlHeaderRow", 4, {});
    b.Node("CZRGridControlRoot", 5, -1, true, -1, {});
    b.DefaultAttributes(6);
    return b.Bytes();
}

TEST(GridStorageTest, AFreshKernelIsStoredAsTheGoldenBytes) {
    auto kernel = MakeKernel();
    EXPECT_EQ(Store(*kernel), FreshKernelBytes());
}

// Two kernels hold the same structure when every live object of the first has a live
// counterpart (through the load's translation) of the same class, parent, name, base, value
// and attribute map.
void ExpectSameStructure(CZRGridKernel& stored, CZRGridKernel& loaded) {
    const auto same = [&loaded](const CZRObjectT<GridClassID>* a) -> CZRObjectT<GridClassID>* {
        return a ? Loaded(loaded, a->GetObjectID()) : nullptr;
    };
    int32_t live = 0;
    for (const auto& [id, object] : stored.GetObjectManager()->GetObjects()) {
        if (!object->IsValid()) {
            continue;
        }
        ++live;
        SCOPED_TRACE(id);
        CZRObjectT<GridClassID>* twin = Loaded(loaded, id);
        ASSERT_NE(twin, nullptr);
        ASSERT_TRUE(twin->IsValid());
        EXPECT_EQ(twin->GetClassID(), object->GetClassID());
        const auto* a = dynamic_cast<const CZRGridControlObject*>(object);
        const auto* b = dynamic_cast<const CZRGridControlObject*>(twin);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(same(a->GetParent()), b->GetParent());
        if (const auto* style = dynamic_cast<const CZRGridControlStyle*>(a)) {
            const auto* other = dynamic_cast<const CZRGridControlStyle*>(b);
            EXPECT_EQ(other->GetName(), style->GetName());
            EXPECT_EQ(same(style->GetBase()), other->GetBase());
            ASSERT_EQ(other->GetAttribs().size(), style->GetAttribs().size());
            for (const auto& [attrib_id, ref] : style->GetAttribs()) {
                const auto found = other->GetAttribs().find(attrib_id);
                ASSERT_NE(found, other->GetAttribs().end());
                EXPECT_EQ(same(ref.Get()), found->second.Get());
            }
        }
        if (const auto* colour = dynamic_cast<const CZRGridControlStyleAttribColor*>(a)) {
            EXPECT_TRUE(dynamic_cast<const CZRGridControlStyleAttribColor*>(b)->GetColor().IsEqual(
                colour->GetColor()));
        }
        if (const auto* variant = dynamic_cast<const CZRGridControlStyleAttribVariant*>(a)) {
            EXPECT_TRUE(
                dynamic_cast<const CZRGridControlStyleAttribVariant*>(b)->GetValue().IsEqual(
                    variant->GetValue()));
        }
        if (const auto* rect = dynamic_cast<const CZRGridControlStyleAttribRect*>(a)) {
            EXPECT_TRUE(dynamic_cast<const CZRGridControlStyleAttribRect*>(b)->GetRect().IsEqual(
                rect->GetRect()));
        }
        if (const auto* size = dynamic_cast<const CZRGridControlStyleAttribSize*>(a)) {
            EXPECT_EQ(dynamic_cast<const CZRGridControlStyleAttribSize*>(b)->GetSize().cy,
                      size->GetSize().cy);
        }
        if (const auto* point = dynamic_cast<const CZRGridControlStyleAttribPoint*>(a)) {
            EXPECT_EQ(dynamic_cast<const CZRGridControlStyleAttribPoint*>(b)->GetPoint().x,
                      point->GetPoint().x);
        }
    }
    EXPECT_EQ(LiveCount(loaded), live);
}

TEST(GridStorageTest, ALoadedKernelKeepsEveryParentAttributeMapAndBase) {
    auto kernel = MakeKernel();
    CZRGridControlStyleManager* manager = Styles(*kernel);
    CZRGridControlStyle* parent = manager->CreateDerivedStyle(DefaultStyle(*kernel), true);
    parent->SetName(u"Phase rows");
    CZRGridControlStyle* child = manager->CreateDerivedStyle(parent, true);
    child->SetName(u"Late tasks \u00e9");
    dynamic_cast<IZRStyleAttribColor*>(child->FindAttrib(18, true, true))
        ->SetColor(Rgb(3, 255, 128, 0, 51));
    dynamic_cast<IZRStyleAttribVariant*>(parent->FindAttrib(13, true, true))
        ->SetString(u"Liberation Sans");
    dynamic_cast<IZRStyleAttribRect*>(
        child->GetOrCreateAttrib(40, ZR_CLASS_ID(CZRGridControlStyleAttribRect)))
        ->SetRect(CZRRect(1.5, 2, 3, 4.25));
    dynamic_cast<IZRStyleAttribSize*>(
        child->GetOrCreateAttrib(41, ZR_CLASS_ID(CZRGridControlStyleAttribSize)))
        ->SetSize(10, 20);
    dynamic_cast<IZRStyleAttribPoint*>(
        parent->GetOrCreateAttrib(42, ZR_CLASS_ID(CZRGridControlStyleAttribPoint)))
        ->SetPoint(-1, 0.5);
    ColorAttrib(*DefaultStyle(*kernel), 1)->SetColor(Rgb(1, 0, 0x11, 0x22, 0x33));

    const std::vector<uint8_t> bytes = Store(*kernel);
    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, bytes));
    ExpectSameStructure(*kernel, *loaded);
    EXPECT_EQ(DefaultStyle(*loaded)->GetAttribs().size(), 19u);
    EXPECT_EQ(Styles(*loaded)->GetStyles().size(), 2u);

    // The loaded chain is live: a change of its default style reaches the child.
    auto* loaded_child = dynamic_cast<CZRGridControlStyle*>(Loaded(*loaded, child->GetObjectID()));
    CountingListener listener;
    loaded_child->AddListener(&listener);
    ColorAttrib(*DefaultStyle(*loaded), 1)->SetColor(Rgb(1, 0, 0, 0, 0));
    EXPECT_EQ(listener.heard, 1);

    // And a second round gives the same structure again.
    auto again = MakeKernel();
    ASSERT_TRUE(Load(*again, Store(*loaded)));
    ExpectSameStructure(*loaded, *again);
}

TEST(GridStorageTest, DeletedObjectsAreNotStoredAndTheLiveOnesFollowInAscendingId) {
    auto kernel = MakeKernel();
    CZRGridControlStyleManager* manager = Styles(*kernel);
    CZRGridControlStyle* kept = manager->CreateDerivedStyle(DefaultStyle(*kernel), true);
    CZRGridControlStyle* released = manager->CreateDerivedStyle(kept, true);
    released->FindAttrib(5, true, true);
    kept->FindAttrib(3, true, true);
    DefaultStyle(*kernel)->RemoveAttrib(2);
    manager->ReleaseStyle(released);

    std::set<int32_t> live;
    for (const auto& [id, object] : kernel->GetObjectManager()->GetObjects()) {
        if (object->IsValid()) {
            live.insert(id);
        }
    }
    const std::vector<uint8_t> bytes = Store(*kernel);
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, static_cast<int32_t>(live.size()));

    // Read the saved ids back in stream order: each record is the class name, the id, and
    // data whose length the kernel knows; a load records them in order.
    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, bytes));
    std::set<int32_t> saved;
    for (const auto& [saved_id, new_id] : loaded->GetObjectManager()->GetIDTranslation()) {
        saved.insert(saved_id);
    }
    EXPECT_EQ(saved, live);
    EXPECT_EQ(saved.count(released->GetObjectID()), 0u);
    // The live ones were written in ascending id: the loaded kernel numbered its new objects
    // in the stream's order, so translation keeps the order of the saved ids.
    int32_t previous_new = -1;
    for (const auto& [saved_id, new_id] : loaded->GetObjectManager()->GetIDTranslation()) {
        if (saved_id > 5) {  // objects made by the load, not the six it read into
            EXPECT_GT(new_id, previous_new) << saved_id;
            previous_new = new_id;
        }
    }
}

TEST(GridStorageTest, AVersionOneKernelEndsWithExactlyOneCurrentStyle) {
    // Version 1 named a plain style as the current one.
    const struct {
        int32_t version;
        bool repaired;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        StreamBuilder b;
        b.I32(c.version).I32(4);
        b.Manager(0, {5}, 1, 5);
        b.Style("CZRGridControlDefaultStyle", 1, u"Default", -1, {{1, 6}});
        b.Style("CZRGridControlStyle", 5, u"Current", 1, {});
        b.Color(6, 1, 1, 0, 1, 2, 3);
        auto kernel = MakeKernel();
        ASSERT_TRUE(Load(*kernel, b.Bytes()));
        CZRGridControlStyle* current = Styles(*kernel)->GetCurrentStyle();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(LiveCount(*kernel, ZR_CLASS_ID(CZRGridControlCurrentStyle)), 1);
        EXPECT_EQ(current->IsKindOf(ZR_CLASS_ID(CZRGridControlCurrentStyle)), c.repaired);
        // The plain style gives way (made and deleted by the same load, it is gone for good).
        auto* plain = dynamic_cast<CZRGridControlStyle*>(Loaded(*kernel, 5));
        EXPECT_EQ(plain != nullptr && plain->IsAlive(), !c.repaired);
        EXPECT_EQ(DefaultStyle(*kernel)->GetName(), u"Default");
        ASSERT_EQ(DefaultStyle(*kernel)->GetAttribs().size(), 1u);
        EXPECT_TRUE(ColorAttrib(*DefaultStyle(*kernel), 1)->GetColor().IsEqual(Rgb(1, 0, 1, 2, 3)));
    }
}

// --- damaged streams ---------------------------------------------------------------------------

// A small valid stream with one derived style (5) over the default style (1), the style
// having one own colour attribute (6), changed by the case.
struct Parts {
    int32_t count = 5;
    std::string style_class = "CZRGridControlStyle";
    int32_t style_base = 1;
    int32_t default_base = -1;
    int32_t attrib_count = 1;
    int32_t attrib_object = 6;
    bool manager_twice = false;
};

std::vector<uint8_t> SmallStream(const Parts& p) {
    StreamBuilder b;
    b.I32(2).I32(p.count + (p.manager_twice ? 1 : 0));
    b.Manager(0, {5}, 1, 2);
    if (p.manager_twice) {
        b.Manager(0, {}, 1, 2);
    }
    b.Style("CZRGridControlDefaultStyle", 1, u"", p.default_base, {{1, 7}});
    b.Head(p.style_class, 5).WStr(u"Rows").I32(p.style_base).I32(p.attrib_count);
    b.I32(18).I32(p.attrib_object);
    b.Color(6, 5, 18, 0, 9, 9, 9);
    b.Color(7, 1, 1, 0, 0xDE, 0xDE, 0xDE);
    return b.Bytes();
}

struct DamageCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
};

void ExpectKernelAsBefore(CZRGridKernel& kernel) {
    CZRGridControlStyle* style = DefaultStyle(kernel);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetAttribs().size(), 19u);
    EXPECT_TRUE(ColorAttrib(*style, 1)->GetColor().IsEqual(Rgb(1, 0, 0xDE, 0xDE, 0xDE)));
    EXPECT_NE(kernel.GetGridControl(), nullptr);
    EXPECT_EQ(kernel.GetGridControl()->GetUpdateNesting(), 0);
    EXPECT_FALSE(kernel.GetObjectManager()->IsLoading());
    EXPECT_EQ(LiveCount(kernel), 25);
    EXPECT_TRUE(Styles(kernel)->GetStyles().empty());
}

TEST(GridStorageTest, DamagedStreamsFailTheLoadOrLeaveEmptyReferences) {
    std::vector<DamageCase> cases;
    cases.push_back({"the small stream itself", SmallStream({}), true});
    {
        Parts p;
        p.style_class = "CZRGridControlNoSuchClass";
        cases.push_back({"an unknown class name", SmallStream(p), false});
    }
    {
        Parts p;
        p.count = 1000;
        cases.push_back({"more objects than the data holds", SmallStream(p), false});
    }
    {
        Parts p;
        p.attrib_count = 100000;
        cases.push_back({"an attribute count beyond the data", SmallStream(p), false});
    }
    {
        Parts p;
        p.attrib_count = -1;
        cases.push_back({"a negative attribute count", SmallStream(p), false});
    }
    {
        Parts p;
        p.default_base = 5;
        cases.push_back({"a base chain that loops", SmallStream(p), false});
    }
    {
        Parts p;
        p.style_base = 5;
        cases.push_back({"a style based on itself", SmallStream(p), false});
    }
    {
        Parts p;
        p.manager_twice = true;
        cases.push_back({"the manager stored twice", SmallStream(p), false});
    }
    {
        Parts p;
        p.style_base = 999;
        cases.push_back({"a base that names no object", SmallStream(p), true});
    }
    {
        Parts p;
        p.style_base = 6;
        cases.push_back({"a base that names an attribute", SmallStream(p), true});
    }
    {
        Parts p;
        p.attrib_object = 1;
        cases.push_back({"an attribute entry that names a style", SmallStream(p), true});
    }
    const std::vector<uint8_t> golden = FreshKernelBytes();
    for (size_t cut :
         {size_t{0}, size_t{3}, size_t{8}, size_t{40}, golden.size() / 2, golden.size() - 1}) {
        cases.push_back({"a stream cut short",
                         std::vector<uint8_t>(golden.begin(), golden.begin() + cut), false});
    }
    {
        std::vector<uint8_t> bytes = golden;
        bytes[8] = 0xFF;  // the first class name's length
        cases.push_back({"a class name longer than the data", bytes, false});
    }

    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto kernel = MakeKernel();
        const bool loaded = Load(*kernel, c.bytes);
        EXPECT_EQ(loaded, c.loads);
        if (!loaded) {
            ExpectKernelAsBefore(*kernel);
            continue;
        }
        auto* style = dynamic_cast<CZRGridControlStyle*>(Loaded(*kernel, 5));
        ASSERT_NE(style, nullptr);
        // References to missing objects or objects of the wrong class come back empty, and
        // lookups and makers work on what is left.
        CZRGridControlStyle* base = style->GetBase();
        EXPECT_TRUE(base == nullptr || base == DefaultStyle(*kernel));
        IZRStyleAttrib* own = style->FindAttrib(18, true, false);
        EXPECT_TRUE(own == nullptr || dynamic_cast<IZRStyleAttribColor*>(own) != nullptr);
        CKVPen pen;
        style->MakePen(pen, 1, 4, 3, false);
        CKVFont font;
        style->MakeFont(font, 13, 14, 15, 16);
    }
}

}  // namespace
