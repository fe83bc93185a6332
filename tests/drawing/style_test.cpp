// Drawing styles and their attributes: the kernel's default style, the fallback up a chain,
// notifications down it, the setters' compare-first protocol, the style manager's copies,
// pastes and loads, the pen, brush and font makers, and damaged stored styles.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/style.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"

namespace hmp::drawing::test {
namespace {

// Counts the style notifications it hears and remembers the style each carried.
class Spy : public CZRListener {
public:
    // The override returns false after each message, so hearing one never depends on its kind.
    // Notifications of other classes raise the count too, which lets a test compare `heard` with
    // the length of `styles`.
    bool OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) override {
        // The cast yields null for a message that carries no style. Such a message is counted but
        // leaves no entry, so the two members can differ.
        if (auto* note = dynamic_cast<CZRDStyleNotification*>(message)) {
            styles.push_back(note->GetStyle());
        }
        ++heard;
        return false;
    }
    int heard = 0;
    std::vector<CZRDStyle*> styles;
};

// Adds typed shortcuts to the built kernel. The pointers they return belong to the kernel, so they
// must not outlive it.
struct StyleKernel : BuiltKernel {
    using BuiltKernel::BuiltKernel;

    // This and Default() ask the kernel again on each call instead of caching, so a test that
    // loads data sees whatever manager and default style the kernel then has.
    CZRDStyleManager& Manager() { return *kernel.GetStyleManager(); }
    CZRDStyle& Default() { return *Manager().GetDefaultStyle(); }

    // Passes false for the create flag, so a lookup never adds an attribute. Without own_only the
    // result may belong to an ancestor, and setting it then changes that ancestor for its other
    // children too. Null means the id is absent or its attribute is not a variant.
    CZRDStyleAttribVariant* Variant(CZRDStyle& style, int32_t id, bool own_only = false) {
        return dynamic_cast<CZRDStyleAttribVariant*>(style.FindAttrib(id, own_only, false));
    }
    // Searches up the chain with no own-only choice. To change a colour on a child, a test must
    // first make an own attribute through FindAttrib with both flags true, or it would write to
    // the ancestor.
    CZRDStyleAttribColor* Color(CZRDStyle& style, int32_t id) {
        return dynamic_cast<CZRDStyleAttribColor*>(style.FindAttrib(id, false, false));
    }
    // An own attribute of the inherited class, made the way drawings make one.
    CZRDStyleAttribVariant* OwnVariant(CZRDStyle& style, int32_t id) {
        // Own-only plus create returns the style's attribute if it has one and makes it otherwise.
        // The class comes from an ancestor, so a style with no ancestor holding the id gets null,
        // as does an id whose inherited class is not a variant.
        return dynamic_cast<CZRDStyleAttribVariant*>(style.FindAttrib(id, true, true));
    }
};

// Reads the word as 0xAABBGGRR: 0xFF0000FF is opaque red, because the lowest byte is red and the
// highest is alpha.
KV_COLOR Rgb(uint32_t word) {
    KV_COLOR color;
    KV_COLOR::FromRGB(color, word);
    return color;
}

// --- the default style ----------------------------------------------------------------------

struct DefaultAttribute {
    int32_t id;
    // Class identities are compared as pointers, and this one also decides which of the remaining
    // columns a row uses.
    const ClassID* cls;
    int32_t variant_type;  // for variants
    // Long and double defaults share this column because both are read with GetAsDouble. The
    // string row leaves it at 0 and is checked against its text instead.
    double number;         // variants read as a double
    uint32_t color;        // colours as 0xAABBGGRR
};

// A wrong class, variant type or value in one row is reported under that row's id through the
// trace, and the loop goes on unless the attribute itself is missing.
TEST(DrawStyleDefault, HoldsExactlyTheTwentyOneAttributesOfTheTable) {
    const ClassID* kColor = ZR_CLASS_ID(CZRDStyleAttribColor);
    const ClassID* kVariant = ZR_CLASS_ID(CZRDStyleAttribVariant);
    constexpr uint32_t black = 0xFF000000;
    constexpr uint32_t white = 0xFFFFFFFF;
    const DefaultAttribute table[] = {
        {1, kColor, 0, 0, black},
        {2, kColor, 0, 0, black},
        {3, kVariant, CZRVariant::kDouble, 1.0, 0},
        {4, kVariant, CZRVariant::kLong, 1, 0},
        {5, kColor, 0, 0, black},
        {6, kColor, 0, 0, white},
        {7, kVariant, CZRVariant::kLong, 1, 0},
        {8, kColor, 0, 0, black},
        {9, kColor, 0, 0, black},
        {10, kVariant, CZRVariant::kLong, 1, 0},
        {11, kVariant, CZRVariant::kDouble, 0.0, 0},
        {12, kVariant, CZRVariant::kDouble, 1.57, 0},
        {13, kVariant, CZRVariant::kString, 0, 0},
        {14, kVariant, CZRVariant::kLong, 8, 0},
        {15, kVariant, CZRVariant::kLong, 0, 0},
        {16, kVariant, CZRVariant::kLong, 3, 0},
        {17, kVariant, CZRVariant::kLong, 0, 0},
        {18, kColor, 0, 0, black},
        {19, kVariant, CZRVariant::kLong, 0, 0},
        {20, kVariant, CZRVariant::kLong, 0, 0},
        {21, kVariant, CZRVariant::kLong, 0, 0},
    };
    StyleKernel k;
    const CZRDStyle::AttribMap& map = k.Default().GetAttribs();
    // The ids in the table are distinct, so equal sizes together with a successful find for each
    // row prove that the map holds these ids and no others.
    ASSERT_EQ(map.size(), std::size(table));
    for (const DefaultAttribute& row : table) {
        SCOPED_TRACE(row.id);
        const auto found = map.find(row.id);
        ASSERT_NE(found, map.end());
        CZRDStyleAttrib* attrib = found->second.Get();
        ASSERT_NE(attrib, nullptr);
        EXPECT_EQ(attrib->GetClassID(), row.cls);
        EXPECT_EQ(attrib->GetAttribID(), row.id);
        // The back pointer must name the holding style, since an attribute reaches the listeners
        // through it when its value changes.
        EXPECT_EQ(attrib->GetStyle(), &k.Default());
        if (row.cls == kColor) {
            const KV_COLOR color = k.Color(k.Default(), row.id)->GetColor();
            // The kind is checked apart from the value because the pen and brush tests below
            // expect the same kind 2 from colours made out of these defaults.
            EXPECT_EQ(color.Kind(), 2);
            EXPECT_TRUE(color.IsEqual(Rgb(row.color)));
            continue;
        }
        const CZRVariant value = k.Variant(k.Default(), row.id)->GetValue();
        // The stored type is checked before the number: a long 1 and a double 1.0 read the same
        // through GetAsDouble, so the value alone would hide a changed type.
        EXPECT_EQ(value.GetType(), row.variant_type);
        if (row.variant_type == CZRVariant::kString) {
            EXPECT_EQ(std::u16string(value.GetString()), u"Arial");
        } else {
            EXPECT_EQ(value.GetAsDouble(), row.number);
        }
    }
    // Building left nothing to undo, and the current style exists beside the default one.
    EXPECT_FALSE(k.Undo().CanUndo());
    ASSERT_NE(k.Manager().GetCurrentStyle(), nullptr);
    EXPECT_TRUE(k.Manager().GetCurrentStyle()->IsKindOf(ZR_CLASS_ID(CZRDCurrentStyle)));
    EXPECT_TRUE(k.Default().IsKindOf(ZR_CLASS_ID(CZRDDefaultStyle)));
}

TEST(DrawStyleDefault, IsOnePerKernel) {
    StyleKernel k;
    CZRObjectManager_RTTIObject& objects = *k.kernel.GetObjectManager();
    // Asking the object manager to create either special class again must hand back the existing
    // object. A second default style would give the chain two tops.
    EXPECT_EQ(objects.CreateObject(ZR_CLASS_ID(CZRDDefaultStyle)), &k.Default());
    EXPECT_EQ(objects.CreateObject(ZR_CLASS_ID(CZRDCurrentStyle)), k.Manager().GetCurrentStyle());
    // The repeated request must not fill the table again or drop entries from it.
    EXPECT_EQ(k.Default().GetAttribs().size(), 21u);
}

// --- fallback and notifications -------------------------------------------------------------

TEST(DrawStyleChain, AChildOfTheDefaultAnswersEveryIdFromIt) {
    StyleKernel k;
    CZRDStyle* child = k.Manager().CreateStyle(&k.Default(), true);
    ASSERT_NE(child, nullptr);
    for (int32_t id = 1; id <= 21; ++id) {
        SCOPED_TRACE(id);
        // Pointer equality shows that the child answers with the default style's own attribute and
        // not with a copy of it.
        EXPECT_EQ(child->FindAttrib(id, false, false), k.Default().FindAttrib(id, true, false));
        // Own-only lookup still finds nothing after the inherited lookup on the line above, so
        // reading through the chain leaves no entry behind in the child.
        EXPECT_EQ(child->FindAttrib(id, true, false), nullptr);
    }
    EXPECT_EQ(child->FindAttrib(99, false, false), nullptr);
    EXPECT_EQ(child->FindAttrib(99, false, true), nullptr);  // nothing to inherit the class of

    // The create flag makes an own attribute of the inherited class; setting it leaves the
    // parent alone.
    IZRStyleAttrib* made = child->FindAttrib(3, true, true);
    ASSERT_NE(made, nullptr);
    // The own attribute has to be a separate object. If the parent's were returned, the
    // SetDouble(4.5) below would change the default style for all its children.
    EXPECT_NE(made, k.Default().FindAttrib(3, true, false));
    EXPECT_EQ(dynamic_cast<CZRDStyleAttrib*>(made)->GetClassID(),
              ZR_CLASS_ID(CZRDStyleAttribVariant));
    dynamic_cast<IZRStyleAttribVariant*>(made)->SetDouble(4.5);
    EXPECT_EQ(k.Variant(*child, 3)->GetValue().GetAsDouble(), 4.5);
    EXPECT_EQ(k.Variant(k.Default(), 3)->GetValue().GetAsDouble(), 1.0);
    // The create flag acts only when the style lacks the id; a second request returns the
    // attribute already made, with its 4.5 intact.
    EXPECT_EQ(child->FindAttrib(3, true, true), made);

    IZRStyleAttrib* color = child->FindAttrib(6, true, true);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(dynamic_cast<CZRDStyleAttrib*>(color)->GetClassID(),
              ZR_CLASS_ID(CZRDStyleAttribColor));

    // A style without a parent makes nothing for an id it lacks.
    CZRDStyle* orphan = k.Manager().CreateStyle(nullptr, true);
    // The create flag is set, yet there is no ancestor to supply a class for id 3, so the result
    // is null and the map stays empty.
    EXPECT_EQ(orphan->FindAttrib(3, false, true), nullptr);
    EXPECT_TRUE(orphan->GetAttribs().empty());
}

TEST(DrawStyleChain, AChangeAtTheTopIsHeardOncePerLevel) {
    StyleKernel k;
    CZRDStyle* middle = k.Manager().CreateStyle(&k.Default(), true);
    CZRDStyle* bottom = k.Manager().CreateStyle(middle, true);
    Spy at_default;
    Spy at_middle;
    Spy at_bottom;
    k.Default().AddListener(&at_default);
    middle->AddListener(&at_middle);
    bottom->AddListener(&at_bottom);

    // The attribute is the default style's own, so this one change starts at the top and has to
    // travel two levels down.
    k.Color(k.Default(), 1)->SetColor(Rgb(0xFF0000FF));
    for (Spy* spy : {&at_default, &at_middle, &at_bottom}) {
        EXPECT_EQ(spy->heard, 1);
        ASSERT_EQ(spy->styles.size(), 1u);
        // A listener on a lower style can tell where the change began, because the notification
        // keeps the originating style at each level.
        EXPECT_EQ(spy->styles[0], &k.Default());  // passed on unchanged
    }
    // A change in the middle goes down, not up.
    k.OwnVariant(*middle, 3)->SetDouble(2.0);
    // The default style stays at its single earlier notification. The other two go from 1 to 3:
    // one for creating the attribute, one for the change from the inherited default to 2.0.
    EXPECT_EQ(at_default.heard, 1);
    EXPECT_EQ(at_middle.heard, 3);  // the new attribute, then its value
    EXPECT_EQ(at_bottom.heard, 3);
    EXPECT_EQ(k.Variant(*bottom, 3)->GetValue().GetAsDouble(), 2.0);
}

TEST(DrawStyleChain, SetBaseStyleMovesTheListeningAndRefusesALoop) {
    StyleKernel k;
    CZRDStyle* a = k.Manager().CreateStyle(&k.Default(), true);
    CZRDStyle* b = k.Manager().CreateStyle(a, true);
    Spy at_b;
    b->AddListener(&at_b);

    // b leads to a: a cannot take b (or itself) as its parent.
    a->SetBaseStyle(b);
    a->SetBaseStyle(a);
    EXPECT_EQ(a->GetParentStyle(), &k.Default());
    EXPECT_EQ(at_b.heard, 0);

    // Taken after the refused calls, so the counts below measure just the accepted change of
    // parent.
    const int32_t steps = k.Undo().GetUndoCount();
    b->SetBaseStyle(&k.Default());
    // Changing the parent can change each inherited value, so b's listeners hear about it although
    // no attribute was touched.
    EXPECT_EQ(at_b.heard, 1);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);
    b->SetBaseStyle(&k.Default());  // the same parent: nothing
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);

    // Creating the attribute and setting it would be separate changes. The bracket makes them one
    // undo step, which the two Undo() calls below rely on: the first takes back this bracket, the
    // second b's change of parent.
    k.InBracket([&] { k.OwnVariant(*a, 4)->SetLong(3); });
    EXPECT_EQ(at_b.heard, 1) << "b no longer hears its old parent";

    // Undo gives b its old parent back, and the listening follows.
    ASSERT_TRUE(k.Undo().Undo());
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(b->GetParentStyle(), a);
    // The undo steps may themselves have notified b, so a new starting count is read here instead
    // of reusing the earlier 1.
    const int heard = at_b.heard;
    k.OwnVariant(*a, 4)->SetLong(5);
    // Undo also removed a's own attribute 4, so the line above creates it again and then sets it.
    // The test asks only for an increase, not for an exact count.
    EXPECT_GT(at_b.heard, heard);
    EXPECT_EQ(k.Variant(*b, 4)->GetValue().GetAsInt64(), 5);
}

// --- the setters ----------------------------------------------------------------------------

TEST(DrawStyleAttrib, SettersCompareInTheirOwnTypeFirst) {
    StyleKernel k;
    CZRDStyle* style = k.Manager().CreateStyle(&k.Default(), true);
    // Both attributes are created before the spy and the step count start, so neither creation
    // shows up in the numbers below.
    CZRDStyleAttribVariant* width = k.OwnVariant(*style, 3);
    CZRDStyleAttribVariant* face = k.OwnVariant(*style, 13);
    ASSERT_TRUE(width && face);
    Spy spy;
    style->AddListener(&spy);
    const int32_t steps = k.Undo().GetUndoCount();

    width->SetDouble(2.25);
    // The second call finds an equal value and returns without opening a step or notifying; both
    // counts therefore rise by one, not two.
    width->SetDouble(2.25);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(spy.heard, 1);

    face->SetString(u"Courier");
    face->SetString(u"Courier");
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(spy.heard, 2);

    // An integer reads back as a double; the same number set as a long changes nothing.
    width->SetInt(7);
    EXPECT_EQ(width->GetValue().GetType(), CZRVariant::kInt);
    EXPECT_EQ(width->GetValue().GetAsDouble(), 7.0);
    // Read as a long, the stored int is already 7, and read as a double it is 7.0. Neither call
    // writes, so the variant keeps the type kInt and the only new step is that of SetInt.
    width->SetLong(7);
    width->SetDouble(7.0);
    EXPECT_EQ(width->GetValue().GetType(), CZRVariant::kInt);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 3);

    // Text compares as text: a number stored is the empty text.
    width->SetString(u"");
    EXPECT_EQ(width->GetValue().GetType(), CZRVariant::kInt);
    // Here the comparison does find a difference, so the variant changes its type to a character.
    // This is the fourth step; the repeated character and the false below add none.
    width->SetChar('x');
    EXPECT_EQ(width->GetValue().GetChar(), 'x');
    width->SetChar('x');
    width->SetBool(false);  // a character reads as false
    EXPECT_EQ(width->GetValue().GetType(), CZRVariant::kChar);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 4);

    // Several changes inside one open bracket are one step.
    k.InBracket([&] {
        width->SetFloat(0.5f);
        face->SetString(u"Verdana");
    });
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 5);
    // A single undo must restore both attributes, the face to Courier and the width to the
    // character, because both were changed in one bracket.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(std::u16string(face->GetValue().GetString()), u"Courier");
    EXPECT_EQ(width->GetValue().GetChar(), 'x');
}

TEST(DrawStyleAttrib, TheOtherValueTypesCompareEveryNumber) {
    StyleKernel k;
    Spy spy;
    k.Default().AddListener(&spy);
    // Ids 300 to 302 lie outside the default table, so there is no class to inherit and it has to
    // be named. The default style has no parent to ask in any case.
    auto* point = dynamic_cast<CZRDStyleAttribPoint*>(
        k.Default().GetOrCreateAttrib(300, ZR_CLASS_ID(CZRDStyleAttribPoint)));
    auto* size = dynamic_cast<CZRDStyleAttribSize*>(
        k.Default().GetOrCreateAttrib(301, ZR_CLASS_ID(CZRDStyleAttribSize)));
    auto* rect = dynamic_cast<CZRDStyleAttribRect*>(
        k.Default().GetOrCreateAttrib(302, ZR_CLASS_ID(CZRDStyleAttribRect)));
    ASSERT_TRUE(point && size && rect);
    EXPECT_EQ(spy.heard, 3);  // one per new attribute

    // New attributes start at zero, so setting zeros compares equal and the count stays at the
    // three creations.
    point->SetPoint(0.0, 0.0);  // the starting value
    size->SetSize(0.0, 0.0);
    rect->SetRect(CZRRect());
    EXPECT_EQ(spy.heard, 3);

    point->SetPoint(1.0, 2.0);
    size->SetSize(3.0, 4.0);
    rect->SetRect(CZRRect(1.0, 2.0, 3.0, 4.0));
    rect->SetRect(CZRRect(1.0, 2.0, 3.0, 4.0));
    // The comparison is exact, with no tolerance: 1e-12 is far above the spacing of doubles near
    // 4, so this counts as a change.
    rect->SetRect(CZRRect(1.0, 2.0, 3.0, 4.0 + 1e-12));
    // Three creations, one point, one size and two rectangles make 7; the repeated identical
    // rectangle adds nothing.
    EXPECT_EQ(spy.heard, 7);
    EXPECT_EQ(point->GetPoint().y, 2.0);
    EXPECT_EQ(size->GetSize().cx, 3.0);
    EXPECT_EQ(rect->GetRect().bottom, 4.0 + 1e-12);

    // A class that is no attribute class makes nothing.
    EXPECT_EQ(k.Default().GetOrCreateAttrib(303, ZR_CLASS_ID(CZRDStyle)), nullptr);
}

TEST(DrawStyleAttrib, AnAttributeWhoseParentIsNoStyleNotifiesNothing) {
    StyleKernel k;
    CZRDActiveZone* zone = k.NewZone();
    CZRDStyleAttribVariant* loose = nullptr;
    k.InBracket([&] {
        loose = dynamic_cast<CZRDStyleAttribVariant*>(
            k.kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDStyleAttribVariant)));
        // The qualified name calls the base class's version directly, whatever the attribute class
        // itself defines. It gives the attribute a zone as parent, which the style calls would not
        // do.
        loose->CZRDObject::SetParent(zone);
    });
    ASSERT_NE(loose, nullptr);
    Spy at_zone;
    Spy at_default;
    zone->AddListener(&at_zone);
    k.Default().AddListener(&at_default);
    const int32_t steps = k.Undo().GetUndoCount();
    // The setter has to cope with finding no style above it: the value changes and is recorded,
    // but there is no one to notify, not even the zone that is the parent.
    loose->SetDouble(3.0);
    EXPECT_EQ(at_zone.heard, 0);
    EXPECT_EQ(at_default.heard, 0);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);  // still an undoable change
    EXPECT_EQ(loose->GetStyle(), nullptr);
}

// --- removal and copies ---------------------------------------------------------------------

TEST(DrawStyleAttrib, RemovalMarksTheAttributesDeletedAndUndoBringsThemBack) {
    StyleKernel k;
    CZRDStyle* style = k.Manager().CreateStyle(&k.Default(), true);
    // The child holds nothing of its own before this call. Copying from its parent gives it a full
    // set, so removal has real attributes to work on.
    style->ApplyValues(&k.Default());  // own copies of all 21
    ASSERT_EQ(style->GetAttribs().size(), 21u);
    // The pointer is kept across the removal. It stays readable because removed attributes are
    // marked deleted and not destroyed, which is also what lets undo return the same object.
    CZRDStyleAttrib* width = style->GetAttribs().at(3).Get();
    Spy spy;
    style->AddListener(&spy);

    const int32_t steps = k.Undo().GetUndoCount();
    style->RemoveAttrib(3);
    style->RemoveAttrib(3);  // not in the map: nothing
    EXPECT_FALSE(width->IsAlive());
    // With its own attribute gone, the style answers from the default style again instead of
    // returning null.
    EXPECT_EQ(style->FindAttrib(3, false, false), k.Default().FindAttrib(3, true, false));
    style->RemoveAllAttribs();
    style->RemoveAllAttribs();
    EXPECT_TRUE(style->GetAttribs().empty());
    // Removing one id and clearing the remaining 20 each notify once and make one step. The
    // repeats find nothing to remove and do neither.
    EXPECT_EQ(spy.heard, 2);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 2);

    // Undo runs backwards: the first call brings back the 20 cleared attributes, the second brings
    // back id 3.
    ASSERT_TRUE(k.Undo().Undo());
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(width->IsAlive());
    EXPECT_EQ(style->FindAttrib(3, true, false), width);
    EXPECT_EQ(style->GetAttribs().size(), 21u);
}

TEST(DrawStyleManager, CreateStyleInheritsOrCopies) {
    StyleKernel k;
    CZRDStyle* base = k.Manager().CreateStyle(&k.Default(), true);
    base->SetName(u"Bars");
    k.OwnVariant(*base, 3)->SetDouble(2.0);
    k.InBracket([&] {
        dynamic_cast<CZRDStyleAttribColor*>(base->FindAttrib(5, true, true))
            ->SetColor(Rgb(0xFF00FF00));
    });

    // With true the new style becomes a child: it gets no attributes and no name, and later
    // changes to the base reach it.
    CZRDStyle* inherits = k.Manager().CreateStyle(base, true);
    EXPECT_TRUE(inherits->GetAttribs().empty());
    EXPECT_EQ(inherits->GetParentStyle(), base);
    EXPECT_EQ(inherits->GetName(), u"");

    CZRDStyle* copy = k.Manager().CreateStyle(base, false);
    // The copy becomes a sibling of its base, not a child, so later changes to the base do not
    // reach it.
    EXPECT_EQ(copy->GetParentStyle(), &k.Default());
    EXPECT_EQ(copy->GetName(), u"Bars");
    // Only ids 3 and 5 were base's own. The inherited values are not copied and still come from
    // the default style.
    ASSERT_EQ(copy->GetAttribs().size(), 2u);
    for (const auto& entry : copy->GetAttribs()) {
        CZRDStyleAttrib* attrib = entry.second.Get();
        EXPECT_NE(attrib, base->GetAttribs().at(entry.first).Get());
        EXPECT_EQ(attrib->GetAttribID(), entry.first);
        // The copy belongs to the style that holds it.
        EXPECT_EQ(attrib->GetStyle(), copy);
    }
    EXPECT_EQ(k.Variant(*copy, 3, true)->GetValue().GetAsDouble(), 2.0);
    EXPECT_TRUE(k.Color(*copy, 5)->GetColor().IsEqual(Rgb(0xFF00FF00)));

    // The copy's values are its own, and it hears its parent.
    Spy spy;
    copy->AddListener(&spy);
    // Own-only lookup makes sure that the write goes to the copy's attribute, so the check on base
    // below really tests that they are separate.
    k.Variant(*copy, 3, true)->SetDouble(9.0);
    EXPECT_EQ(k.Variant(*base, 3, true)->GetValue().GetAsDouble(), 2.0);
    k.Variant(k.Default(), 4)->SetLong(2);
    // One notification comes from the copy's own change to 9.0, the other from the default style's
    // id 4, passed down.
    EXPECT_EQ(spy.heard, 2);

    // Styles are listed in the order of creation, whichever way they were made.
    EXPECT_EQ(k.Manager().GetStyles(), (std::vector<CZRDStyle*>{base, inherits, copy}));
}

TEST(DrawStyleManager, ApplyValuesCopiesIntoOwnAttributesAndSkipsUnknownIds) {
    StyleKernel k;
    CZRDStyle* source = k.Manager().CreateStyle(nullptr, true);
    k.InBracket([&] {
        // The source has no parent, so FindAttrib could not create these attributes;
        // GetOrCreateAttrib is given the class instead.
        dynamic_cast<IZRStyleAttribVariant*>(
            source->GetOrCreateAttrib(3, ZR_CLASS_ID(CZRDStyleAttribVariant)))
            ->SetDouble(6.0);
        dynamic_cast<IZRStyleAttribVariant*>(
            source->GetOrCreateAttrib(500, ZR_CLASS_ID(CZRDStyleAttribVariant)))
            ->SetDouble(1.0);
    });
    CZRDStyle* target = k.Manager().CreateStyle(&k.Default(), true);
    Spy spy;
    target->AddListener(&spy);
    const int32_t steps = k.Undo().GetUndoCount();
    // Each source id needs a class the target can inherit. Id 3 has one in the default style and
    // is copied; id 500 has none and is skipped without failing the call. The whole copy is one
    // undo step.
    target->ApplyValues(source);
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(k.Variant(*target, 3, true)->GetValue().GetAsDouble(), 6.0);
    EXPECT_EQ(target->FindAttrib(500, false, false), nullptr);
    // The target made its own attribute for the value 6.0; writing through the inherited one would
    // have changed the default style.
    EXPECT_EQ(k.Variant(k.Default(), 3)->GetValue().GetAsDouble(), 1.0);
    EXPECT_GE(spy.heard, 1);
}

TEST(DrawStyleManager, DeleteStyleTakesItsAttributesAndUndoBringsThemBack) {
    StyleKernel k;
    CZRDStyle* style = k.Manager().CreateStyle(&k.Default(), true);
    style->ApplyValues(&k.Default());
    CZRDStyleAttrib* attrib = style->GetAttribs().at(1).Get();
    CZRDStyle* stranger = nullptr;
    k.InBracket([&] {
        // Creating the object directly through the object manager bypasses the style manager, so
        // the stranger is a live style that its list does not contain.
        stranger = dynamic_cast<CZRDStyle*>(
            k.kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDStyle)));
    });
    const int32_t steps = k.Undo().GetUndoCount();
    k.Manager().DeleteStyle(stranger);  // not in the list: nothing
    EXPECT_TRUE(stranger->IsAlive());
    k.Manager().DeleteStyle(style);
    EXPECT_FALSE(style->IsAlive());
    // The attributes go with their style in the same step, which is why a single undo is enough to
    // revive both.
    EXPECT_FALSE(attrib->IsAlive());
    EXPECT_TRUE(k.Manager().GetStyles().empty());
    EXPECT_EQ(k.Undo().GetUndoCount(), steps + 1);

    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(style->IsAlive());
    EXPECT_TRUE(attrib->IsAlive());
    EXPECT_EQ(k.Manager().GetStyles(), std::vector<CZRDStyle*>{style});
    // Back, it hears the default style again.
    Spy spy;
    style->AddListener(&spy);
    // The default for id 4 is 1, so 0 is a real change. Setting 1 would compare equal and send
    // nothing, and the check would fail for the wrong reason.
    k.Variant(k.Default(), 4)->SetLong(0);
    EXPECT_EQ(spy.heard, 1);
}

// --- makers ---------------------------------------------------------------------------------

TEST(DrawStyleMakers, DefaultsGiveASolidBlackPenAndBrushAndArial8) {
    StyleKernel k;
    CZRDStyle* style = k.Manager().CreateStyle(&k.Default(), true);
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        // The flag picks one of two fixed alphas: 128 for translucent, 255 otherwise.
        const uint8_t alpha = translucent ? 128 : 255;
        CKVPen pen;
        // The ids are passed in as colour, dash pattern and width, so the caller decides which
        // attributes a pen is made from.
        style->MakePen(pen, 1, 4, 3, translucent);
        EXPECT_EQ(pen.kind, hmp::ui::kPenSolid);
        EXPECT_TRUE(pen.dashes.empty());
        EXPECT_EQ(pen.width, 1.0);
        EXPECT_EQ(pen.color.Kind(), 2);
        EXPECT_EQ(pen.color.value[0], alpha);
        // The alpha sits in the low byte of the word, so shifting by 8 leaves the three colour
        // channels: 0 is black, and 0xFFFFFF below is white.
        EXPECT_EQ(pen.color.ValueWord() >> 8, 0u);

        CKVBrush brush;
        // An impossible kind is set beforehand, so finding a solid brush afterwards proves that
        // MakeBrush wrote the field.
        brush.kind = -1;
        style->MakeBrush(brush, 5, 6, 7, translucent, nullptr);
        EXPECT_EQ(brush.kind, hmp::ui::kBrushSolid);
        EXPECT_EQ(brush.color1.value[0], alpha);
        EXPECT_EQ(brush.color1.ValueWord() >> 8, 0u);
        EXPECT_EQ(brush.color2.value[0], alpha);
        EXPECT_EQ(brush.color2.ValueWord() >> 8, 0xFFFFFFu);
    }
    CKVFont font;
    style->MakeFont(font, 13, 14, 15, 16);
    EXPECT_TRUE(font.IsCreated());
    // Ids 13 to 16 supply the family, size, style and unit in that order: Arial, 8, 0 and 3 in the
    // default table.
    EXPECT_EQ(font.Family(), u"Arial");
    EXPECT_EQ(font.Size(), 8.0);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(font.Unit(), 3);
}

TEST(DrawStyleMakers, TheMakerDecidesTheAlphaWhateverIsStored) {
    StyleKernel k;
    CZRDStyle* style = k.Manager().CreateStyle(&k.Default(), true);
    k.InBracket([&] {
        dynamic_cast<CZRDStyleAttribColor*>(style->FindAttrib(1, true, true))
            ->SetColor(Rgb(0x40332211));  // alpha 0x40
        k.OwnVariant(*style, 3)->SetDouble(2.5);
        k.OwnVariant(*style, 4)->SetLong(2);  // a dash pattern
    });
    CKVPen pen;
    // The stored alpha 0x40 must not come through; the pen gets 255 here and 128 in the
    // translucent call below, with the colour channels unchanged.
    style->MakePen(pen, 1, 4, 3, false);
    EXPECT_EQ(pen.color.value[0], 255);
    EXPECT_EQ(pen.color.value[1], 0x11);  // red
    EXPECT_EQ(pen.color.value[2], 0x22);  // green
    EXPECT_EQ(pen.color.value[3], 0x33);  // blue
    EXPECT_EQ(pen.width, 2.5);
    EXPECT_FALSE(pen.dashes.empty());
    // The same pen is filled again, so the maker has to overwrite the earlier alpha instead of
    // relying on a fresh object.
    style->MakePen(pen, 1, 4, 3, true);
    EXPECT_EQ(pen.color.value[0], 128);
    EXPECT_EQ(pen.color.value[3], 0x33);
}

TEST(DrawStyleMakers, FromRgbNamesRedGreenAndBlueFromTheLowByteUp) {
    KV_COLOR color;
    KV_COLOR::FromRGB(color, 0x00563412);
    // The input bytes run alpha, blue, green, red from the top, while `value` holds alpha, red,
    // green, blue. So 0x12, the lowest byte, lands at index 1.
    EXPECT_EQ(color.Kind(), 2);
    EXPECT_EQ(color.value[1], 0x12);
    EXPECT_EQ(color.value[2], 0x34);
    EXPECT_EQ(color.value[3], 0x56);
}

// --- the mend: building on a shared undo manager --------------------------------------------

class Counter : public CZRStateUndoObject {
public:
    // The state that the undo manager compares and copies. Both overrides cast without a check, so
    // the other state must also be a Prop.
    struct Prop : CZRStateUndoObjectData {
        int value = 0;
        bool IsEqual(const CZRStateUndoObjectData& other) const override {
            return value == static_cast<const Prop&>(other).value;
        }
        void CopyFrom(const CZRStateUndoObjectData& other) override {
            value = static_cast<const Prop&>(other).value;
        }
    };
    using CZRStateUndoObject::CZRStateUndoObject;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<Prop>();
    }
    // Writes through the current, undoable state, so the test calls it inside an open group.
    void Set(int v) { GetCurrentStateAs<Prop>()->value = v; }
    // Checks for deletion before touching the state, since undoing the counter's creation leaves
    // it deleted. The test sets only 1, 2 and 3, so -1 cannot be mistaken for a value.
    int Get() const { return IsDeleted() ? -1 : ReadStateAs<Prop>()->value; }
};

TEST(DrawStyleMend, AKernelBuiltInsideTheDocumentsOpenStepStaysOutOfIt) {
    CZRStateUndoManager document;
    document.BeginGroup();
    // The counter is created inside the first group, so undoing that group deletes it. This gives
    // the test a mark for the very bottom of the history.
    auto* counter = new Counter(&document);  // the document's manager owns it
    counter->Set(1);
    document.EndGroup();
    document.BeginGroup();
    counter->Set(2);
    document.EndGroup();
    ASSERT_EQ(document.GetUndoCount(), 2);

    document.BeginGroup();  // the user's step, still open
    counter->Set(3);
    {
        // The kernel is built on the document's manager while a group is open. Had its objects
        // been recorded in that group, undoing the user's step would take the styles away with it.
        StyleKernel k(&document);
        document.EndGroup();
        // Only the user's own step is added to the earlier two, so building the kernel contributed
        // none.
        EXPECT_EQ(document.GetUndoCount(), 3);
        EXPECT_EQ(document.GetRedoCount(), 0);

        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(counter->Get(), 2);
        EXPECT_TRUE(k.Default().IsAlive());
        EXPECT_TRUE(k.Manager().IsAlive());
        ASSERT_EQ(k.Default().GetAttribs().size(), 21u);
        for (const auto& entry : k.Default().GetAttribs()) {
            // The null test comes first, so an entry that lost its attribute is reported as a
            // failure with its id instead of crashing the test.
            EXPECT_TRUE(entry.second.Get() && entry.second.Get()->IsAlive()) << entry.first;
        }
        EXPECT_EQ(k.Variant(k.Default(), 14)->GetValue().GetAsInt64(), 8);

        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(counter->Get(), 1);
        // This passes the counter's creation, the oldest step. The kernel must still stand,
        // although the history is now back before it was built.
        ASSERT_TRUE(document.Undo());
        EXPECT_TRUE(counter->IsDeleted());
        EXPECT_TRUE(k.Default().IsAlive());

        // The kernel's own later changes are steps of the document like any other.
        ASSERT_TRUE(document.Redo());
        // All three steps were undone and one was redone, so the count is read afresh here and is
        // not the earlier 3.
        const int32_t steps = document.GetUndoCount();
        k.Variant(k.Default(), 3)->SetDouble(5.0);
        EXPECT_EQ(document.GetUndoCount(), steps + 1);
        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(k.Variant(k.Default(), 3)->GetValue().GetAsDouble(), 1.0);
    }
}

// --- storage --------------------------------------------------------------------------------

TEST(DrawStyleStorage, StylesAndTheManagerSurviveARoundTripWithNewIds) {
    StyleKernel source;
    CZRDStyle* bars = source.Manager().CreateStyle(&source.Default(), true);
    bars->SetName(u"Bars");
    source.OwnVariant(*bars, 3)->SetDouble(2.5);
    // The copy is taken before bars receives id 40, so it holds just its own version of id 3. The
    // size comparison after the load depends on this order.
    CZRDStyle* copy = source.Manager().CreateStyle(bars, false);
    CZRDStyle* below = source.Manager().CreateStyle(bars, true);
    source.InBracket([&] {
        // An alpha that is neither opaque nor empty shows whether storage keeps all four bytes of
        // a colour.
        source.Color(source.Default(), 18)->SetColor(Rgb(0x7F563412));
        source.Variant(source.Default(), 14)->SetLong(11);
        auto* rect = dynamic_cast<CZRDStyleAttribRect*>(
            bars->GetOrCreateAttrib(40, ZR_CLASS_ID(CZRDStyleAttribRect)));
        rect->SetRect(CZRRect(1, 2, 3, 4));
    });
    const Bytes bytes = source.Save();

    StyleKernel target;
    target.NewZone();  // shifts the ids the loaded objects get
    std::vector<CZRDStyleAttrib*> built;
    for (const auto& entry : target.Default().GetAttribs()) {
        // Raw pointers to the attributes built with the kernel, kept to check that the load marks
        // exactly those as deleted. They stay readable because deletion only marks.
        built.push_back(entry.second.Get());
    }
    ASSERT_TRUE(target.Load(bytes));

    // The loaded default style replaced the built attributes.
    EXPECT_EQ(target.Default().GetAttribs().size(), 21u);
    for (CZRDStyleAttrib* old : built) {
        EXPECT_FALSE(old->IsAlive());
    }
    EXPECT_EQ(target.Variant(target.Default(), 14)->GetValue().GetAsInt64(), 11);
    const KV_COLOR text = target.Color(target.Default(), 18)->GetColor();
    EXPECT_TRUE(text.IsEqual(Rgb(0x7F563412)));
    EXPECT_EQ(text.value[0], 0x7F);
    EXPECT_EQ(text.value[1], 0x12);

    const std::vector<CZRDStyle*> styles = target.Manager().GetStyles();
    ASSERT_EQ(styles.size(), 3u);
    CZRDStyle* bars2 = styles[0];
    // Since ids shift during the load, a reference that kept its stored number would point at the
    // wrong object. The parent checks below depend on the ids being translated.
    EXPECT_NE(bars2->GetObjectID(), bars->GetObjectID());
    EXPECT_EQ(bars2->GetName(), u"Bars");
    EXPECT_EQ(bars2->GetParentStyle(), &target.Default());
    EXPECT_EQ(target.Variant(*bars2, 3, true)->GetValue().GetAsDouble(), 2.5);
    // The loaded attribute must lead back to the loaded style, or later changes to it would reach
    // no listener.
    EXPECT_EQ(target.Variant(*bars2, 3, true)->GetStyle(), bars2);
    auto* rect = dynamic_cast<CZRDStyleAttribRect*>(bars2->FindAttrib(40, true, false));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRect().bottom, 4.0);
    // The list keeps its stored order: bars, the copy, then the child below bars.
    EXPECT_EQ(styles[1]->GetAttribs().size(), copy->GetAttribs().size());
    EXPECT_EQ(styles[2]->GetParentStyle(), bars2);
    EXPECT_TRUE(styles[2]->GetAttribs().empty());
    EXPECT_TRUE(below->GetAttribs().empty());
    EXPECT_EQ(target.Manager().GetCurrentStyle()->GetClassID(), ZR_CLASS_ID(CZRDCurrentStyle));

    // The chain is live after the load: a change at the top reaches the bottom.
    Spy spy;
    styles[2]->AddListener(&spy);
    target.Variant(target.Default(), 4)->SetLong(2);
    EXPECT_EQ(spy.heard, 1);

    // What the target stores loads again.
    StyleKernel third;
    // Saving from the target shows that the translated objects are themselves complete enough to
    // store, not merely readable in memory.
    ASSERT_TRUE(third.Load(target.Save()));
    EXPECT_EQ(third.Manager().GetStyles().size(), 3u);
    EXPECT_EQ(third.Variant(third.Default(), 14)->GetValue().GetAsInt64(), 11);
}

TEST(DrawStyleStorage, APastedStyleWhoseParentStayedBehindTakesTheDefault) {
    StyleKernel source;
    CZRDStyle* bars = source.Manager().CreateStyle(&source.Default(), true);
    source.OwnVariant(*bars, 3)->SetDouble(3.5);
    CZRDStyle* below = source.Manager().CreateStyle(bars, true);

    CZRMemoryFile file(size_t{0}, 256);
    CZRArch out(&file, false);
    // Only the lowest style is asked for; whatever it needs from above has to be collected by the
    // save.
    ASSERT_TRUE(source.kernel.GetObjectManager()->SaveObjects(out, {below->GetObjectID()}));
    // Takes just the bytes up to the write position, because the file's buffer can be larger than
    // what was written.
    Bytes bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    StyleKernel target;
    CZRArch in(bytes.data(), bytes.size(), true);
    // Maps each stored id to the id the object received in the target. The pasted objects are
    // found through it, as the source ids mean nothing there.
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(target.kernel.GetObjectManager()->LoadObjects(in, {}, translation));
    // The copy took the chain up to the default style: below, bars and bars' attribute.
    ASSERT_EQ(translation.count(below->GetObjectID()), 1u);
    ASSERT_EQ(translation.count(bars->GetObjectID()), 1u);
    auto* below2 = dynamic_cast<CZRDStyle*>(target.kernel.GetObjectManager()->FindObjectById(
        translation.at(below->GetObjectID()), false));
    auto* bars2 = dynamic_cast<CZRDStyle*>(target.kernel.GetObjectManager()->FindObjectById(
        translation.at(bars->GetObjectID()), false));
    ASSERT_TRUE(below2 && bars2);
    EXPECT_EQ(below2->GetParentStyle(), bars2);
    // bars' parent, the source's default style, was not pasted: the target's takes its place.
    EXPECT_EQ(bars2->GetParentStyle(), &target.Default());
    EXPECT_EQ(target.Variant(*below2, 3)->GetValue().GetAsDouble(), 3.5);
    // Neither pasted style has id 4, so both lookups must end at the very same attribute of the
    // target's default style.
    EXPECT_EQ(target.Variant(*below2, 4), target.Variant(target.Default(), 4));
    // Pasting must add nothing to the target's default style, whose set of attributes stays as
    // built.
    EXPECT_EQ(target.Default().GetAttribs().size(), 21u);
}

TEST(DrawStyleStorage, AVersionOneLoadGetsAProperCurrentStyle) {
    StyleKernel source;
    CZRDStyle* plain = source.Manager().CreateStyle(&source.Default(), true);
    plain->SetName(u"was current");
    source.InBracket([&] {
        // Writes the reference directly into the manager's state, inside a bracket because it is
        // an undoable change. The result is a current style of the plain class, which a newly
        // built kernel does not have.
        source.Manager().GetCurrentStateAs<CZRDStyleManagerProp>()->current_style.Assign(plain);
    });
    for (const int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        // The same source is saved in both formats, so a difference in the result comes from the
        // version alone.
        source.kernel.GetObjectManager()->SetFormatVersion(version);
        StyleKernel target;
        ASSERT_TRUE(target.Load(source.Save()));
        CZRDStyle* current = target.Manager().GetCurrentStyle();
        ASSERT_NE(current, nullptr);
        if (version == 2) {
            // Version 2 data is taken at its word: the named style stays current even though it is
            // not of the current-style class.
            EXPECT_EQ(current->GetName(), u"was current");
            continue;
        }
        EXPECT_EQ(current->GetClassID(), ZR_CLASS_ID(CZRDCurrentStyle));
        EXPECT_TRUE(current->IsAlive());
        // The style the old data named stays a style of the list.
        const std::vector<CZRDStyle*> styles = target.Manager().GetStyles();
        // The replacement current style is kept out of the list, so the list still has just the
        // one stored style.
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_EQ(styles[0]->GetName(), u"was current");
        EXPECT_NE(styles[0], current);
    }
}

// --- damaged stored styles ------------------------------------------------------------------

// A source kernel with a marked style a (parent: the default style, one attribute of id 777),
// a style b below it and a zone; its stored bytes and where a's parent id sits in them.
struct DamageSource {
    // The id 777 makes the stored bytes of a easy to find, and b below a provides the id needed to
    // build a loop. Everything must exist before Save(), since the tests only patch the bytes
    // afterwards.
    DamageSource() {
        a = k.Manager().CreateStyle(&k.Default(), true);
        k.InBracket([&] {
            dynamic_cast<IZRStyleAttribVariant*>(
                a->GetOrCreateAttrib(777, ZR_CLASS_ID(CZRDStyleAttribVariant)))
                ->SetDouble(7.0);
        });
        b = k.Manager().CreateStyle(a, true);
        zone = k.NewZone();
        bytes = k.Save();
        const int32_t attrib = a->GetAttribs().at(777).GetObjectID();
        // The four words searched for are the parent id, the attribute count 1, the id 777 and the
        // attribute's object id. From `parent_at` they lie at offsets 0, 4, 8 and 12.
        parent_at = Find({k.Default().GetObjectID(), 1, 777, attrib});
    }
    size_t Find(const std::vector<int32_t>& words) const {
        ByteWriter w;
        for (int32_t word : words) {
            w.I32(word);
        }
        const auto at = std::search(bytes.begin(), bytes.end(), w.bytes.begin(), w.bytes.end());
        // EXPECT is used because the ASSERT macros need a function returning void. A missing
        // pattern is therefore reported while the function still returns the end position.
        EXPECT_NE(at, bytes.end());
        return static_cast<size_t>(at - bytes.begin());
    }
    StyleKernel k;
    CZRDStyle* a = nullptr;
    CZRDStyle* b = nullptr;
    CZRDActiveZone* zone = nullptr;
    Bytes bytes;
    size_t parent_at = 0;  // then the count, the id 777 and the attribute's object id
};

// Overwrites four bytes in place and never grows the buffer, so the position must leave room for
// all four. The word is written the same way Find() writes its pattern.
void PutI32(Bytes& bytes, size_t at, int32_t value) {
    ByteWriter w;
    w.I32(value);
    std::copy(w.bytes.begin(), w.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The default style's record stored a second time, and the object count raised to match.
Bytes WithDefaultStyleTwice(const Bytes& bytes) {
    const std::string name = "CZRDDefaultStyle";
    const std::string next = "CZRD";
    // The record begins four bytes before its class name, so the search result is moved back by
    // that much. The name has to be present, or there would be nothing to step back from.
    const auto start = std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - 4;
    // The search for the next record starts behind the whole name. Started earlier, it would match
    // the CZRD at the front of CZRDDefaultStyle itself and yield an empty record.
    const auto end = std::search(start + 4 + static_cast<std::ptrdiff_t>(name.size()), bytes.end(),
                                 next.begin(), next.end()) -
                     4;
    // The output is everything up to the end of the record, the record once more, and then the
    // rest, so the two copies stand next to each other.
    Bytes out(bytes.begin(), end);
    out.insert(out.end(), start, end);
    out.insert(out.end(), end, bytes.end());
    int32_t count = 0;
    // The count sits at offset 4. Copying it out with memcpy avoids reading an int through a
    // pointer that may not be aligned.
    std::memcpy(&count, out.data() + 4, 4);
    PutI32(out, 4, count + 1);
    return out;
}

// A snapshot for comparing a kernel before and after a refused load. It holds identities and
// counts, not the values of the attributes.
struct KernelState {
    explicit KernelState(StyleKernel& k) {
        for (const auto& entry : k.kernel.GetObjectManager()->GetObjects()) {
            // Stores the address along with the id, so an object replaced by another under the
            // same id also shows up as a difference.
            objects.emplace_back(entry.first, entry.second);
        }
        for (const auto& entry : k.Default().GetAttribs()) {
            // Counts only live attributes, so one that was marked deleted but left in the map is
            // noticed.
            alive_attribs += entry.second.Get() && entry.second.Get()->IsAlive() ? 1 : 0;
        }
        steps = k.Undo().GetUndoCount();
        styles = k.Manager().GetStyles().size();
    }
    bool operator==(const KernelState&) const = default;
    std::vector<std::pair<int32_t, const void*>> objects;
    int alive_attribs = 0;
    int32_t steps = 0;
    size_t styles = 0;
};

TEST(DrawStyleDamage, LoopsAndBadCountsAreRefusedAndLeaveTheKernelAsItWas) {
    DamageSource source;
    const int32_t a_id = source.a->GetObjectID();
    const int32_t b_id = source.b->GetObjectID();
    struct Case {
        const char* what;
        // Offset 0 hits the parent id and 4 the attribute count behind it.
        size_t offset;  // from a's parent id
        int32_t value;
    };
    const Case cases[] = {
        {"a's parent is b, whose parent is a", 0, b_id},
        {"a is its own parent", 0, a_id},
        {"a's attribute count runs past the data", 4, 1000000},
        {"a's attribute count is negative", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so exactly one fault is present at a time.
        Bytes bytes = source.bytes;
        PutI32(bytes, source.parent_at + c.offset, c.value);
        StyleKernel target;
        target.NewZone();
        const KernelState before(target);
        EXPECT_FALSE(target.Load(bytes));
        EXPECT_TRUE(KernelState(target) == before);
        // A failed load must also close the update bracket it opened; one left open would swallow
        // later changes into the same step.
        EXPECT_EQ(target.Updater().GetNesting(), 0);
    }
    StyleKernel target;
    const KernelState before(target);
    // The object count was raised along with the extra record, so the data is consistent in length
    // and the refusal is due to the second default style.
    EXPECT_FALSE(target.Load(WithDefaultStyleTwice(source.bytes)));
    EXPECT_TRUE(KernelState(target) == before);
    // The undamaged bytes load.
    EXPECT_TRUE(target.Load(source.bytes));
}

TEST(DrawStyleDamage, EveryTruncationIsRefusedWithoutHarm) {
    DamageSource source;
    // One target takes all the failed loads, so even a small leftover from one of them would show
    // in the comparison.
    StyleKernel target;
    const KernelState before(target);
    // Starts at the empty buffer and stops one byte short of the full length, which would load
    // properly.
    for (size_t size = 0; size < source.bytes.size(); ++size) {
        if (target.Load(Bytes(source.bytes.begin(),
                              source.bytes.begin() + static_cast<std::ptrdiff_t>(size)))) {
            // Stops at the first failure: after a load that went through, the target no longer
            // matches `before`, and each later size would fail as well.
            ADD_FAILURE() << "a load of " << size << " bytes succeeded";
            return;
        }
        if (!(KernelState(target) == before)) {
            ADD_FAILURE() << "a failed load of " << size << " bytes changed the kernel";
            return;
        }
    }
}

TEST(DrawStyleDamage, ReferencesToObjectsOfAnotherClassReadAsAbsent) {
    DamageSource source;
    const int32_t zone_id = source.zone->GetObjectID();
    // From a's parent id, 12 bytes skip the parent, the count and the id 777, and land on the
    // attribute's object id.
    for (const size_t offset : {size_t{0}, size_t{12}}) {  // the parent, the map entry
        SCOPED_TRACE(offset);
        Bytes bytes = source.bytes;
        PutI32(bytes, source.parent_at + offset, zone_id);
        StyleKernel target;
        // Unlike a loop or a bad count, a reference to an object of the wrong class does not fail
        // the load; just that reference is dropped.
        ASSERT_TRUE(target.Load(bytes));
        const std::vector<CZRDStyle*> styles = target.Manager().GetStyles();
        ASSERT_EQ(styles.size(), 2u);
        CZRDStyle* a = styles[0];
        if (offset == 0) {
            EXPECT_EQ(a->GetParentStyle(), nullptr);
            // Only the parent link was lost, so a keeps its own attribute. Id 3 is gone below
            // because nothing is left above a to supply it.
            EXPECT_NE(a->FindAttrib(777, true, false), nullptr);
            EXPECT_EQ(a->FindAttrib(3, false, false), nullptr);
        } else {
            EXPECT_EQ(a->GetParentStyle(), &target.Default());
            EXPECT_EQ(a->FindAttrib(777, false, false), nullptr);
            // The damaged entry no longer counts as an attribute, and the default style has no id
            // 777, so even the create flag finds no class to make one from.
            EXPECT_EQ(a->FindAttrib(777, false, true), nullptr);
        }
        // Whatever was dropped, the chain still answers and paints.
        CKVPen pen;
        // With the parent link dropped, the chain from here ends at a, where none of the ids 1, 4
        // and 3 exist. MakePen must then manage without finding an attribute.
        styles[1]->MakePen(pen, 1, 4, 3, false);
        EXPECT_EQ(styles[1]->GetParentStyle(), a);
    }
}

}  // namespace
}  // namespace hmp::drawing::test
