// Text drawings (a drawing's text lives in its first text child) and connectors (a drawing
// that hears its two ends, also after undo and redo, and stores them by id).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/connector.h"
#include "drawing/text_drawing.h"
#include "drawing_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

// Tests text drawings and connectors on small kernels built afresh in each test. Boxes are made
// and changed inside update brackets, or by calls that record their own undo step, and the results
// are read back from the child list, the listener lists, the stored bytes or a recording painter.
// The connector tests register their own link class first, because the kernel creates objects
// through a table of creators. TextOf turns a null text into "<null>", so a missing text and an
// empty one compare as different.
std::u16string TextOf(const CZRDDrawing& drawing) {
    const char16_t* text = drawing.GetText();
    return text ? text : u"<null>";
}

TEST(TextDrawing, SetTextMakesOneTextChildFirstInTheList) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 20, 10);
    Box* child = k.NewBox(1, 1, 2, 2);
    // The box gets an ordinary child first, so finding the text at index 0 later shows that it was
    // put in front and not appended.
    k.InBracket([&] { box->AddChild(child); });
    EXPECT_EQ(box->GetText(), nullptr);
    EXPECT_EQ(box->GetTextLength(), 0);
    box->SetText(nullptr);
    EXPECT_EQ(box->GetCount(), 1);

    const int32_t steps = k.Steps();
    // Called outside a bracket, this makes the child and fills it in one undo step.
    box->SetText(u"abc");
    EXPECT_EQ(k.Steps(), steps + 1);
    ASSERT_EQ(box->GetCount(), 2);
    auto* text = dynamic_cast<CZRDTextDrawing*>(box->GetAt(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetParent(), box);
    EXPECT_EQ(TextOf(*box), u"abc");
    EXPECT_EQ(box->GetTextLength(), 3);

    box->SetText(u"de");
    EXPECT_EQ(box->GetCount(), 2);
    EXPECT_EQ(TextOf(*box), u"de");
    // Null on the owner changes nothing; on the text drawing it empties the text.
    box->SetText(nullptr);
    EXPECT_EQ(TextOf(*box), u"de");
    text->SetText(nullptr);
    EXPECT_EQ(TextOf(*box), u"");

    // Takes back just the emptying of the text drawing, the last change made.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(TextOf(*box), u"de");
    // A text drawing has no clone in this kernel.
    EXPECT_EQ(text->Clone(), nullptr);
}

TEST(TextDrawing, AnEmptyBoxPaintsOnlyWhenTheStyleAsksAndItsCornerIsInTheClip) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 20, 10);
    box->SetText(u"abc");
    auto* text = dynamic_cast<CZRDTextDrawing*>(box->GetAt(0));
    ASSERT_NE(text, nullptr);
    // The size is zero, so the clip test comes down to the corner (5, 5): it lies inside the clip
    // 0 to 10 and outside the clip 50 to 60.
    k.InBracket([&] {
        text->SetOrigin(CZRPoint(5, 5));
        text->SetSize(CZRSize(0, 0));
    });
    CZRDStyle* style = text->GetOwnStyle();
    const auto set_flags = [&](int64_t flags) {
        k.InBracket([&] {
            dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(17, true, true))->SetLong(flags);
        });
    };
    const CZRRect around(0, 0, 10, 10);
    const CZRRect away(50, 50, 60, 60);
    struct Case {
        int64_t flags;
        const char16_t* text;
        const CZRRect* clip;
        bool painted;
    };
    const Case cases[] = {
        {0x10000, u"abc", &around, true}, {0x10000, u"abc", nullptr, true},
        {0x10000, u"abc", &away, false},  {0, u"abc", &around, false},
        {0x80000, u"abc", &around, true}, {0x10000, nullptr, &around, false},
    };
    // Either flag, 0x10000 or 0x80000, is enough to paint, and a null clip shuts nothing out. No
    // flag, no text or a clip away from the corner each prevents it.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " clip " << (c.clip == &away));
        set_flags(c.flags);
        text->SetText(c.text ? c.text : nullptr);
        EXPECT_EQ(text->UpdateBounds(c.clip), c.painted);
        // Restores the text for the next case. The last case leaves 0x10000 set, and the fit flag
        // check after the loop relies on that.
        text->SetText(u"abc");
    }
    // Setting a text while the style asks for fitting sets the fit flag.
    EXPECT_TRUE(text->GetFitFlag());
}

TEST(TextDrawing, ASavedTextChildComesBackWithoutItsText) {
    DrawingKernel source;
    Box* box = source.NewBox(0, 0, 20, 10);
    CZRDLayer* layer = source.NewLayer();
    // The loaded box is looked up through its layer, so the source box has to be in one before
    // saving.
    source.InBracket([&] { box->SetLayer(layer); });
    box->SetText(u"abc");
    DrawingKernel target;
    ASSERT_TRUE(target.Load(source.Save()));
    CZRDDrawing* loaded = target.LastLayer()->GetAt(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCount(), 1);
    EXPECT_EQ(loaded->GetAt(0)->GetClassID(), ZR_CLASS_ID(CZRDTextDrawing));
    EXPECT_EQ(TextOf(*loaded), u"");
}

// A connector for the tests: paints a line between its ends.
inline ClassID g_link_record;
inline ClassID g_link_maker_record;
// Initialising this constant runs the registrations before the tests start. The addresses of the
// two records then serve as the class ids.
const bool g_link_records = [] {
    RegisterTypeDescriptor(&g_link_record, "HmpTestLink", {ZR_CLASS_ID(CZRDConnector)});
    RegisterTypeDescriptor(&g_link_maker_record, "HmpTestLinkMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

class Link : public CZRDConnector {
public:
    using CZRDConnector::CZRDConnector;
    const ClassID* GetTypeDescriptor() const override { return &g_link_record; }
    // Records no call, so a painted link shows up in a recording just by the Translate made for
    // it.
    void Paint(IKVGraphics& graphics) override {}
};

class LinkMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_link_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        // CreateObject with this id ends up here; without the entry NewLink would have no Link to
        // return.
        creators[&g_link_record] = &MakeObject<Link>;
    }
};

struct LinkKernel : DrawingKernel {
    LinkKernel() {
        InBracket([&] { Objects().RegisterClass(&g_link_maker_record, &MakeObject<LinkMaker>); });
        // Setting up the manager must not count as history, so tests start with nothing to undo.
        Undo().ClearAll();
    }
    Link* NewLink() {
        Link* link = nullptr;
        InBracket([&] { link = dynamic_cast<Link*>(Objects().CreateObject(&g_link_record)); });
        return link;
    }
};

// Counts entries instead of looking for one, so a listener added twice shows as 2.
size_t TimesHeard(CZRBroadcaster* end, CZRListener* listener) {
    const auto& listeners = end->GetListeners();
    return static_cast<size_t>(std::count(listeners.begin(), listeners.end(), listener));
}

TEST(Connector, HearsExactlyItsEndsAlsoAfterUndoAndRedo) {
    LinkKernel k;
    Box* a = k.NewBox(0, 0, 5, 5);
    Box* b = k.NewBox(10, 0, 5, 5);
    Box* c = k.NewBox(20, 0, 5, 5);
    Link* link = k.NewLink();
    ASSERT_NE(link, nullptr);
    link->Connect(a, b);
    const int32_t steps = k.Steps();
    // Swaps one end and keeps the other: a must lose its listener, c must gain one, and b must
    // stay at 1 and not go to 2.
    link->Connect(c, b);
    EXPECT_EQ(k.Steps(), steps + 1);

    struct State {
        const char* what;
        Box* from;
        size_t heard_a, heard_b, heard_c;
    };
    const auto check = [&](const State& s) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(link->GetFrom(), s.from);
        EXPECT_EQ(link->GetTo(), b);
        EXPECT_EQ(TimesHeard(a, link), s.heard_a);
        EXPECT_EQ(TimesHeard(b, link), s.heard_b);
        EXPECT_EQ(TimesHeard(c, link), s.heard_c);
    };
    check({"after Connect(c, b)", c, 0, 1, 1});
    ASSERT_TRUE(k.Undo().Undo());
    check({"after the undo", a, 1, 1, 0});
    ASSERT_TRUE(k.Undo().Redo());
    check({"after the redo", c, 0, 1, 1});

    link->SetFrom(nullptr);
    EXPECT_EQ(link->GetFrom(), nullptr);
    EXPECT_EQ(TimesHeard(c, link), 0u);
    // An end that is also the connector's parent stays heard when it stops being an end.
    k.InBracket([&] { b->AddChild(link); });
    link->SetTo(nullptr);
    EXPECT_EQ(TimesHeard(b, link), 1u);
}

TEST(Connector, StoresItsEndsByIdAndAnUnregisteredEndAsMinusOne) {
    LinkKernel source;
    Box* a = source.NewBox(0, 0, 5, 5);
    Box* b = source.NewBox(10, 0, 5, 5);
    Link* link = source.NewLink();
    CZRDLayer* layer = source.NewLayer();
    source.InBracket([&] {
        // The link enters the layer ahead of its ends, which is why GetAt(0) finds it in the
        // loaded kernel.
        link->SetLayer(layer);
        a->SetLayer(layer);
        b->SetLayer(layer);
    });
    link->Connect(a, b);

    LinkKernel target;
    ASSERT_TRUE(target.Load(source.Save()));
    auto* loaded = dynamic_cast<Link*>(target.LastLayer()->GetAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetFrom(), nullptr);
    // The end must be the target's own object found by its id, not the source's pointer. The
    // origins 0 and 10 then tell the two ends apart.
    EXPECT_NE(loaded->GetFrom(), a);
    EXPECT_EQ(loaded->GetFrom()->GetOrigin().x, 0.0);
    EXPECT_EQ(loaded->GetTo()->GetOrigin().x, 10.0);
    EXPECT_EQ(TimesHeard(loaded->GetTo(), loaded), 1u);

    Box loose(nullptr);  // known to no object manager
    link->SetTo(&loose);
    const Bytes bytes = Store(*link);
    ASSERT_GE(bytes.size(), 8u);
    ByteWriter ends;
    // The stored link closes with two 32-bit ids, from and then to, which make up the last 8 bytes
    // compared here.
    ends.I32(a->GetObjectID()).I32(-1);
    EXPECT_TRUE(std::equal(ends.bytes.begin(), ends.bytes.end(), bytes.end() - 8));
    // The loose box is destroyed before the source kernel that holds the link, so the link has to
    // let go of it here.
    link->SetTo(nullptr);
}

}  // namespace
}  // namespace hmp::drawing::test

namespace hmp::drawing::test {
namespace {

// Connectors lie under the boxes of their layer though listed after them; a hidden layer is
// not painted.
TEST(Connector, IsPaintedBeforeTheBoxesOfItsLayer) {
    //   base: box a (0,0 10x10), link l (12,5; listed after a), box b (20,0 10x10)
    //   top (hidden): box c
    LinkKernel k;
    CZRDLayer* base = k.Manager().GetLayerAt(0);
    Box* a = k.NewBox(0, 0, 10, 10);
    Link* l = k.NewLink();
    Box* b = k.NewBox(20, 0, 10, 10);
    CZRDLayer* top = k.Manager().AddLayer();
    Box* c = k.NewBox(40, 0, 10, 10);
    k.InBracket([&] {
        l->SetOrigin(CZRPoint(12, 5));
        l->SetSize(CZRSize(6, 1));
        // The list order becomes a, l, b, so a link painted first cannot owe its place to the
        // list.
        for (CZRDDrawing* d : std::vector<CZRDDrawing*>{a, l, b}) {
            d->SetLayer(base);
        }
        c->SetLayer(top);
        top->SetVisible(false);
    });
    l->Connect(a, b);
    ::hmp::test::CKVRecordingGraphics graphics;
    k.Manager().DrawContent(graphics, nullptr);
    std::vector<double> translated_x;
    // Each painted drawing is moved to its origin, so the x values 12, 0 and 20 give the order of
    // painting.
    for (const auto& call : graphics.calls) {
        if (call.name == "Translate") {
            translated_x.push_back(call.args.at(0));
        }
    }
    EXPECT_EQ(translated_x, (std::vector<double>{12, 0, 20}));  // l, then a, then b
    EXPECT_EQ(graphics.Count("AddRectangle"), 2u);              // the link paints nothing
    EXPECT_EQ(graphics.Count("SetAntialias"), 1u);
    // With the top layer shown, c comes last.
    k.InBracket([&] { top->SetVisible(true); });
    // Without clearing, the two rectangles of the first pass would be added to the three of this
    // one.
    graphics.Clear();
    k.Manager().DrawContent(graphics, nullptr);
    EXPECT_EQ(graphics.Count("AddRectangle"), 3u);
}

}  // namespace
}  // namespace hmp::drawing::test
