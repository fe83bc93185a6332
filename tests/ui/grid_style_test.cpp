// Grid styles: attribute lookup along base styles, change propagation, the makers of pens,
// brushes and fonts, copies, dependencies and pastes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "framework/persistence/memory_file.h"
#include "grid_test_support.h"

using namespace grid_test;

namespace {

// Checks how grid styles find, create, change, copy and paste their attributes. The fixture gives
// each test a fresh kernel, its style manager, the default style as base, and a derived style that
// starts with no attributes of its own. Lookups begin in a style's own map and climb to its bases,
// while change messages run the other way, from a base down to the styles that listen to it. Many
// tests clear the undo history after their preparations, so that the next undo concerns only the
// step under test.
class GridStyleTest : public testing::Test {
protected:
    void SetUp() override {
        kernel = MakeKernel();
        manager = Styles(*kernel);
        base = DefaultStyle(*kernel);
        derived = manager->CreateDerivedStyle(base, true);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use derived
        // without checking it.
        ASSERT_NE(derived, nullptr);
        // Removes whatever steps the setup recorded; several tests expect an empty history until
        // they change something.
        kernel->GetUndoManager()->ClearAll();
    }
    CZRStateUndoManager& Undo() { return *kernel->GetUndoManager(); }

    std::unique_ptr<CZRGridKernel> kernel;
    // These three point at objects that belong to the kernel above; the fixture does not delete
    // them.
    CZRGridControlStyleManager* manager = nullptr;
    CZRGridControlStyle* base = nullptr;
    CZRGridControlStyle* derived = nullptr;
};

TEST_F(GridStyleTest, FindAttribWalksTheBaseChainOnlyWhenAsked) {
    EXPECT_EQ(derived->GetBaseStyle(), base);
    EXPECT_TRUE(derived->GetAttribs().empty());
    // The second argument limits the search to the style's own map; the third asks for an own
    // attribute to be made when only a base has the id.
    IZRStyleAttrib* inherited = derived->FindAttrib(1, false, false);
    ASSERT_NE(inherited, nullptr);
    // The inherited attribute is the base's own object, not a copy, so changing it through derived
    // would change the base.
    EXPECT_EQ(inherited, base->FindAttrib(1, true, false));
    EXPECT_EQ(derived->FindAttrib(1, true, false), nullptr);
    // Neither the style nor its bases have id 40, with or without instantiate.
    EXPECT_EQ(derived->FindAttrib(40, false, false), nullptr);
    // Instantiating needs an attribute further up the chain to go by, and id 40 has none, so
    // nothing is made.
    EXPECT_EQ(derived->FindAttrib(40, true, true), nullptr);
    // A style without base creates nothing.
    CZRGridControlStyle* lone = manager->CreateStyle();
    EXPECT_EQ(lone->FindAttrib(1, true, true), nullptr);
    EXPECT_TRUE(lone->GetAttribs().empty());
    // Two levels down the default style still answers.
    CZRGridControlStyle* grandchild = manager->CreateDerivedStyle(derived, true);
    EXPECT_EQ(grandchild->FindAttrib(13, false, false), base->FindAttrib(13, true, false));
}

TEST_F(GridStyleTest, InstantiateMakesAnOwnAttributeWithTheClassDefaultValue) {
    IZRStyleAttrib* own = derived->FindAttrib(5, true, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, base->FindAttrib(5, true, false));
    EXPECT_EQ(own->GetAttribID(), 5);
    auto* colour = dynamic_cast<IZRStyleAttribColor*>(own);
    ASSERT_NE(colour, nullptr);
    // The class's default colour (opaque black), not the base's white.
    EXPECT_TRUE(colour->GetColor().IsEqual(KV_COLOR()));
    EXPECT_TRUE(ColorAttrib(*base, 5)->GetColor().IsEqual(Rgb(1, 0, 0xFF, 0xFF, 0xFF)));
    // From now on the own attribute hides the base's, even in a search that may climb the chain.
    EXPECT_EQ(derived->FindAttrib(5, false, false), own);
    EXPECT_EQ(derived->GetAttribs().size(), 1u);
    // Asking again finds the own one.
    EXPECT_EQ(derived->FindAttrib(5, true, true), own);
}

TEST_F(GridStyleTest, AColourChangeReachesEveryStyleAndListenerDownTheChainOnce) {
    CZRGridControlStyle* grandchild = manager->CreateDerivedStyle(derived, true);
    CZRGridControlStyle* unrelated = manager->CreateStyle();
    CountingListener on_base, on_derived, on_grandchild, on_unrelated;
    base->AddListener(&on_base);
    derived->AddListener(&on_derived);
    grandchild->AddListener(&on_grandchild);
    unrelated->AddListener(&on_unrelated);
    // Creating the two styles must not count towards the single undo step expected at the end.
    Undo().ClearAll();
    IZRStyleAttribColor* lines = ColorAttrib(*base, 1);

    lines->SetColor(Rgb(1, 0, 0xDE, 0xDE, 0xDE));  // the colour it has
    // Setting an equal colour ends before anything is announced or recorded.
    EXPECT_EQ(on_base.heard + on_derived.heard + on_grandchild.heard, 0);
    EXPECT_FALSE(Undo().CanUndo());

    lines->SetColor(Rgb(1, 0, 0x80, 0x80, 0x80));
    EXPECT_EQ(on_base.heard, 1);
    EXPECT_EQ(on_derived.heard, 1);
    // The grandchild is based on derived, not on base, so the message reaches it through derived
    // and still arrives just once.
    EXPECT_EQ(on_grandchild.heard, 1);
    EXPECT_EQ(on_unrelated.heard, 0);
    EXPECT_EQ(on_grandchild.last_style, base);  // the message names the changed style
    // However many styles pass the message on, only the colour change itself is recorded.
    EXPECT_EQ(Undo().GetUndoCount(), 1);
}

TEST_F(GridStyleTest, SetBaseStyleWithTheCurrentBaseDoesNothing) {
    CountingListener listener;
    derived->AddListener(&listener);
    // Registering again with the same base would make derived hear every later change of that base
    // twice.
    derived->SetBaseStyle(base);
    EXPECT_EQ(listener.heard, 0);
    EXPECT_FALSE(Undo().CanUndo());
    // Still registered with its base exactly once.
    const auto& listeners = base->GetListeners();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), static_cast<CZRListener*>(derived)),
              1);
}

TEST_F(GridStyleTest, ABaseThatLeadsBackIsRefused) {
    CZRGridControlStyle* grandchild = manager->CreateDerivedStyle(derived, true);
    Undo().ClearAll();
    base->SetBaseStyle(grandchild);  // default -> ... -> grandchild -> derived -> default
    derived->SetBaseStyle(derived);  // itself
    // Both requests would close a loop, and they are turned down before the base or the undo
    // history is touched.
    EXPECT_EQ(base->GetBaseStyle(), nullptr);
    EXPECT_EQ(derived->GetBaseStyle(), base);
    EXPECT_FALSE(Undo().CanUndo());
    // Lookups still end.
    EXPECT_EQ(grandchild->FindAttrib(99, false, true), nullptr);
}

TEST_F(GridStyleTest, ChangingTheBaseMovesTheListening) {
    CZRGridControlStyle* other = manager->CreateStyle();
    // This style has no base, so FindAttrib could not create the attribute; GetOrCreateAttrib is
    // told the class instead.
    other->GetOrCreateAttrib(1, ZR_CLASS_ID(CZRGridControlStyleAttribColor));
    CountingListener listener;
    derived->AddListener(&listener);
    derived->SetBaseStyle(other);
    EXPECT_EQ(listener.heard, 1);  // the style itself announces its new base
    ColorAttrib(*base, 1)->SetColor(Rgb(1, 0, 1, 1, 1));
    EXPECT_EQ(listener.heard, 1);  // the old base is no longer heard
    ColorAttrib(*other, 1)->SetColor(Rgb(1, 0, 2, 2, 2));
    EXPECT_EQ(listener.heard, 2);
    // Undo puts the old base back, and the listening with it.
    Undo().Undo();
    Undo().Undo();
    // Steps are undone newest first: the colour of other, then the colour of base, and only this
    // third one takes back SetBaseStyle.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(derived->GetBaseStyle(), base);
    // The undo steps may have been announced as well, so the count is read afresh and only the
    // increase is checked.
    const int heard = listener.heard;
    ColorAttrib(*base, 1)->SetColor(Rgb(1, 0, 3, 3, 3));
    EXPECT_EQ(listener.heard, heard + 1);
}

TEST_F(GridStyleTest, RemoveAttribThenUndoBringsTheAttributeBackWithItsValue) {
    auto* own = dynamic_cast<IZRStyleAttribColor*>(derived->FindAttrib(5, true, true));
    ASSERT_NE(own, nullptr);
    own->SetColor(Rgb(1, 0, 10, 20, 30));
    // With the creation and the colour out of the history, the single Undo below takes back the
    // removal.
    Undo().ClearAll();
    CountingListener listener;
    derived->AddListener(&listener);

    derived->RemoveAttrib(5);
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(derived->FindAttrib(5, true, false), nullptr);
    EXPECT_EQ(ColorAttrib(*derived, 5), ColorAttrib(*base, 5));  // the base's again

    ASSERT_TRUE(Undo().Undo());
    auto* back = dynamic_cast<IZRStyleAttribColor*>(derived->FindAttrib(5, true, false));
    // Undo revives the same object instead of making a new one, so a pointer taken before the
    // removal names the style's attribute again.
    ASSERT_EQ(back, own);
    EXPECT_TRUE(back->GetColor().IsEqual(Rgb(1, 0, 10, 20, 30)));
    EXPECT_TRUE(dynamic_cast<CZRGridControlStyleAttrib*>(back)->IsAlive());

    // Removing an id the style does not own changes nothing.
    derived->RemoveAttrib(1);
    // The one recorded step was already undone, so any step recorded by this call would show here.
    // Id 1 is only inherited by derived.
    EXPECT_FALSE(Undo().CanUndo());
}

TEST_F(GridStyleTest, RemoveAllAttribsThenUndoRestoresTheMap) {
    ASSERT_EQ(base->GetAttribs().size(), 19u);
    base->RemoveAllAttribs();
    EXPECT_TRUE(base->GetAttribs().empty());
    // Derived owns nothing and relied on the base, so it loses the attribute too.
    EXPECT_EQ(derived->FindAttrib(1, false, false), nullptr);
    // One undo brings back all 19 attributes, so the removal has to be recorded as a single step.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(base->GetAttribs().size(), 19u);
    EXPECT_TRUE(ColorAttrib(*derived, 1)->GetColor().IsEqual(Rgb(1, 0, 0xDE, 0xDE, 0xDE)));
}

// --- makers ------------------------------------------------------------------------------------

TEST_F(GridStyleTest, MakePenReadsColourLineStyleAndWidth) {
    const struct {
        bool half;
        uint32_t argb;
    } cases[] = {{false, 0xFFDEDEDEu}, {true, 0x80DEDEDEu}};
    for (const auto& c : cases) {
        CKVPen pen;
        // The ids are passed in the order colour, line style, width: 1, 4 and 3.
        base->MakePen(pen, 1, 4, 3, c.half);
        EXPECT_EQ(pen.kind, hmp::ui::kPenSolid);
        EXPECT_DOUBLE_EQ(pen.width, 1.0);
        EXPECT_TRUE(pen.dashes.empty());
        // With half set only the alpha changes, from 0xFF to 0x80; red, green and blue stay 0xDE.
        EXPECT_EQ(KVColorToArgb(pen.color), c.argb);
    }
    // A derived style reads inherited values and its own overrides.
    auto* width = dynamic_cast<IZRStyleAttribVariant*>(derived->FindAttrib(3, true, true));
    width->SetDouble(2.0);
    auto* style = dynamic_cast<IZRStyleAttribVariant*>(derived->FindAttrib(4, true, true));
    style->SetLong(5);  // dotted: 10/10 tenths of a millimetre
    CKVPen pen;
    derived->MakePen(pen, 1, 4, 3, false);
    // Width and line style now come from derived's own attributes, while colour id 1 is not
    // overridden and is still the base's.
    EXPECT_DOUBLE_EQ(pen.width, 2.0);
    EXPECT_EQ(pen.kind, hmp::ui::kPenCustom);
    EXPECT_EQ(KVColorToArgb(pen.color), 0xFFDEDEDEu);
}

TEST_F(GridStyleTest, MakeBrushAndMakeFontOnTheDefaultStyle) {
    CKVBrush brush;
    base->MakeBrush(brush, 5, 6, 7, false, nullptr);
    EXPECT_EQ(brush.kind, hmp::ui::kBrushSolid);
    // The first colour is read from id 5, which is white in the default style.
    EXPECT_EQ(KVColorToArgb(brush.color1), 0xFFFFFFFFu);
    EXPECT_EQ(KVColorToArgb(brush.color2), 0xFF000000u);

    CKVFont font;
    // Derived owns none of the ids 13 to 16, so the whole font is put together from inherited
    // values.
    derived->MakeFont(font, 13, 14, 15, 16);
    EXPECT_TRUE(font.IsCreated());
    EXPECT_EQ(font.Family(), u"Arial");
    EXPECT_DOUBLE_EQ(font.Size(), 8.0);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(font.Unit(), hmp::ui::kUnitPoint);
}

TEST_F(GridStyleTest, MakersOnAStyleWithoutTheAttributesGiveValuesThatPaintNothing) {
    // A damaged or hand-made style may lack the ids: no crash, nothing drawn.
    CZRGridControlStyle* lone = manager->CreateStyle();
    CKVPen pen;
    // With no attributes and no base every lookup comes back null, and the makers have to cope
    // with each of them missing.
    lone->MakePen(pen, 1, 4, 3, false);
    EXPECT_FALSE(pen.Draws());
    CKVBrush brush;
    lone->MakeBrush(brush, 5, 6, 7, false, nullptr);
    EXPECT_FALSE(brush.Paints());
    CKVFont font;
    lone->MakeFont(font, 13, 14, 15, 16);
    EXPECT_FALSE(font.IsCreated());
}

// --- copies ------------------------------------------------------------------------------------

TEST_F(GridStyleTest, CopyFromTakesNameBaseAndAttributesWhichStayWithTheCopy) {
    derived->SetName(u"Summary rows");
    auto* colour = dynamic_cast<IZRStyleAttribColor*>(derived->FindAttrib(18, true, true));
    colour->SetColor(Rgb(1, 0, 0, 0, 0xFF));
    // Id 30 is nowhere along the chain, so the class has to be named; FindAttrib would return null
    // even when asked to instantiate.
    derived->GetOrCreateAttrib(30, ZR_CLASS_ID(CZRGridControlStyleAttribRect));
    dynamic_cast<IZRStyleAttribRect*>(derived->FindAttrib(30, true, false))
        ->SetRect(CZRRect(1, 2, 3, 4));

    // False asks for a copy of derived; true would make a new, empty style based on it.
    CZRGridControlStyle* copy = manager->CreateDerivedStyle(derived, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"Summary rows");
    EXPECT_EQ(copy->GetBaseStyle(), base);
    // Only the own attributes 18 and 30 are copied; the inherited ones are still reached through
    // the shared base.
    ASSERT_EQ(copy->GetAttribs().size(), 2u);
    auto* copied = dynamic_cast<CZRGridControlStyleAttribColor*>(copy->FindAttrib(18, true, false));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(static_cast<IZRStyleAttribColor*>(copied), colour);
    EXPECT_EQ(copied->GetAttribID(), 18);
    EXPECT_TRUE(copied->GetColor().IsEqual(Rgb(1, 0, 0, 0, 0xFF)));
    // The copied attribute has to belong to the copy, since its changes are announced there, as
    // the listeners below show.
    EXPECT_EQ(copied->GetParent(), copy);
    auto* rect = dynamic_cast<IZRStyleAttribRect*>(copy->FindAttrib(30, true, false));
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(rect->GetRect().IsEqual(CZRRect(1, 2, 3, 4)));

    // A change of the copied attribute is announced by the copy, not by the source.
    CountingListener on_copy, on_source;
    copy->AddListener(&on_copy);
    derived->AddListener(&on_source);
    copied->SetColor(Rgb(1, 0, 0, 0xFF, 0));
    EXPECT_EQ(on_copy.heard, 1);
    EXPECT_EQ(on_source.heard, 0);
    EXPECT_TRUE(colour->GetColor().IsEqual(Rgb(1, 0, 0, 0, 0xFF)));
    // And the copy hears its new base.
    ColorAttrib(*base, 1)->SetColor(Rgb(1, 0, 5, 5, 5));
    // The first message was the copy's own colour change, the second comes from the base.
    EXPECT_EQ(on_copy.heard, 2);
}

TEST_F(GridStyleTest, CopyAttribsFromFillsOnlyWhatTheStyleOwnsOrInherits) {
    CZRGridControlStyle* source = manager->CreateStyle();
    dynamic_cast<IZRStyleAttribColor*>(
        source->GetOrCreateAttrib(5, ZR_CLASS_ID(CZRGridControlStyleAttribColor)))
        ->SetColor(Rgb(1, 0, 1, 2, 3));
    dynamic_cast<IZRStyleAttribPoint*>(
        source->GetOrCreateAttrib(50, ZR_CLASS_ID(CZRGridControlStyleAttribPoint)))
        ->SetPoint(7, 8);
    derived->CopyAttribsFrom(source);
    // Id 5 is inherited, so an own one is made and copied; id 50 is nowhere along the chain.
    ASSERT_NE(derived->FindAttrib(5, true, false), nullptr);
    EXPECT_TRUE(ColorAttrib(*derived, 5)->GetColor().IsEqual(Rgb(1, 0, 1, 2, 3)));
    EXPECT_EQ(derived->FindAttrib(50, false, false), nullptr);
    // The value is copied into a separate object, so later changes of one style do not show in the
    // other.
    EXPECT_NE(ColorAttrib(*derived, 5), ColorAttrib(*source, 5));
}

TEST_F(GridStyleTest, ADependencyListHoldsEachIdOnce) {
    dynamic_cast<IZRStyleAttribColor*>(derived->FindAttrib(5, true, true))
        ->SetColor(Rgb(1, 0, 9, 9, 9));
    CZRGridControlStyle* twice = manager->CreateDerivedStyle(derived, true);
    dynamic_cast<IZRStyleAttribVariant*>(twice->FindAttrib(3, true, true))->SetDouble(3.0);

    // Derived is needed twice, once because it is listed and once as the base of the style before
    // it, which is how a duplicate could arise.
    std::vector<int32_t> ids = {twice->GetObjectID(), derived->GetObjectID()};
    // Extends the list in place with what the listed styles depend on, here their own attributes.
    manager->OnSaveObjects(ids);
    // A plain set would hide duplicates, so a multiset counts them.
    const std::multiset<int32_t> counted(ids.begin(), ids.end());
    // Two styles with one own attribute each make four ids. The default style is not among them
    // although derived is based on it.
    const std::set<int32_t> expected = {
        twice->GetObjectID(), derived->GetObjectID(),
        dynamic_cast<CZRGridControlStyleAttrib*>(twice->FindAttrib(3, true, false))->GetObjectID(),
        dynamic_cast<CZRGridControlStyleAttrib*>(derived->FindAttrib(5, true, false))
            ->GetObjectID()};
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()), expected);
    for (int32_t id : expected) {
        EXPECT_EQ(counted.count(id), 1u) << id;
    }
    // The first ids keep their places.
    EXPECT_EQ(ids[0], twice->GetObjectID());
    EXPECT_EQ(ids[1], derived->GetObjectID());
}

TEST_F(GridStyleTest, PastedStylesKeepAPastedBaseAndGetTheDefaultOtherwise) {
    CZRGridControlStyle* twice = manager->CreateDerivedStyle(derived, true);
    twice->SetName(u"Child");
    derived->SetName(u"Parent");
    std::vector<uint8_t> clip;
    {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch archive(&file, false);
        ASSERT_TRUE(kernel->GetObjectManager()->SaveObjects(
            archive, {twice->GetObjectID(), derived->GetObjectID()}));
        // Tell gives the number of bytes written so far, and they are copied out before the file
        // goes out of scope.
        clip.assign(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    auto target = MakeKernel();
    // Taken before the paste, so the check below measures only what the paste adds.
    const int32_t styles_before = LiveCount(*target, ZR_CLASS_ID(CZRGridControlStyle));
    std::map<int32_t, int32_t> translation;
    CZRArch archive(clip.data(), clip.size(), true);
    ASSERT_TRUE(target->GetObjectManager()->LoadObjects(archive, {}, translation));

    // Exactly the two styles arrive: no orphan second copy.
    EXPECT_EQ(LiveCount(*target, ZR_CLASS_ID(CZRGridControlStyle)), styles_before + 2);
    // The new kernel gives its own ids, so the pasted objects are found through the translation
    // from saved to new id; at() throws if a style was not loaded.
    auto* child = dynamic_cast<CZRGridControlStyle*>(
        target->GetObjectManager()->FindObjectById(translation.at(twice->GetObjectID()), false));
    auto* parent = dynamic_cast<CZRGridControlStyle*>(
        target->GetObjectManager()->FindObjectById(translation.at(derived->GetObjectID()), false));
    ASSERT_NE(child, nullptr);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(child->GetName(), u"Child");
    // The base was pasted along with the child, so the reference has to lead to the new parent and
    // not to the target's default style.
    EXPECT_EQ(child->GetBaseStyle(), parent);
    // Derived's base was not in the saved data, so the target's default style takes its place.
    EXPECT_EQ(parent->GetBaseStyle(), DefaultStyle(*target));
    // The pasted chain hears the target's default style.
    CountingListener listener;
    child->AddListener(&listener);
    ColorAttrib(*DefaultStyle(*target), 1)->SetColor(Rgb(1, 0, 4, 4, 4));
    EXPECT_EQ(listener.heard, 1);
}

TEST_F(GridStyleTest, ReleasedStylesAreMarkedDeletedAndUndoBringsThemBack) {
    CZRGridControlStyle* made = manager->CreateStyle();
    Undo().ClearAll();
    manager->ReleaseStyle(made);
    // The style is only marked as deleted; the object still exists, so the pointer can be read
    // here and again after the undo.
    EXPECT_FALSE(made->IsAlive());
    const auto left = manager->GetStyles();
    EXPECT_EQ(std::find(left.begin(), left.end(), made), left.end());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(made->IsAlive());
    const auto styles = manager->GetStyles();
    EXPECT_NE(std::find(styles.begin(), styles.end(), made), styles.end());
    // A style the manager did not create is left alone.
    manager->ReleaseStyle(base);
    EXPECT_TRUE(base->IsAlive());
}

}  // namespace
