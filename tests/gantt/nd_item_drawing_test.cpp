// The network box: its sections and their header clicks, its texts, its stored form and what it
// paints, against the recording painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "chart_kernel_fixture.h"
#include "drawing/handle_zones.h"
#include "gantt/nd_item_drawing.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

// A null result is not caught here. Most tests call through the pointer straight away; the first
// test asserts on it.
CQLDNDItemDrawing* NewBox(ChartKernel& k) {
    return k.Manager().CreateNetworkNode();
}

// Walks the kernel's object map and skips other drawing types and boxes that are no longer alive.
// A second live box records a failure but does not stop the walk, so the last one found is
// returned. With no box the result is null, which the caller has to assert on.
CQLDNDItemDrawing* OnlyBox(ChartKernel& k) {
    CQLDNDItemDrawing* found = nullptr;
    for (const auto& entry : k.kernel.GetObjectManager()->GetObjects()) {
        if (auto* box = dynamic_cast<CQLDNDItemDrawing*>(entry.second); box && box->IsAlive()) {
            EXPECT_EQ(found, nullptr);
            found = box;
        }
    }
    return found;
}

// ASSERT_NE returns from this helper alone: on a null zone the failure is recorded, the click is
// skipped, and the calling test goes on with its next line.
void ClickHeader(CZRDActiveZone* zone) {
    ASSERT_NE(zone, nullptr);
    zone->Click(CZRPoint(1, 1));
}

TEST(NetworkBox, NewBoxHasBothSectionsOpenAndItsZonesOnTheHeaders) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize().cx, 230);
    EXPECT_EQ(box->GetSize().cy, 140);
    EXPECT_TRUE(box->IsTaskInfoOpen());
    EXPECT_TRUE(box->IsDatesOpen());
    CZRDActiveZone* first = box->GetTaskInfoToggle();
    CZRDActiveZone* second = box->GetDatesToggle();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The title bar takes the top 20 units and each header 10. The first section's body is 40
    // high, so the second header starts at 20 + 10 + 40 = 70. The second body takes the remaining
    // 60 of the box's 140.
    EXPECT_EQ(first->GetOrigin().y, 20);
    EXPECT_EQ(second->GetOrigin().y, 70);
    EXPECT_EQ(second->GetSize().cx, 230);
    EXPECT_EQ(second->GetSize().cy, 10);
    EXPECT_EQ(box->GetStyle(false), k.Manager().GetNodeStyle());
}

TEST(NetworkBox, HeaderClicksOpenAndCloseTheirSections) {
    //  clicks on          height  second header y
    //  --                   140     70
    //  first                100     30
    //  second                80     70
    //  first, second         40     30
    //  first, first         140     70
    struct Case {
        int first_clicks, second_clicks;
        double height, second_top;
    };
    // Title and headers make up a fixed 40; the open first section adds 40 and the open second one
    // 60. With one click on the second header the height is 40 + 40 = 80, and its top stays at 70
    // because the section above it is still open.
    const Case cases[] = {
        {0, 0, 140, 70}, {1, 0, 100, 30}, {0, 1, 80, 70}, {1, 1, 40, 30}, {2, 0, 140, 70},
    };
    for (const Case& c : cases) {
        ChartKernel k;
        CQLDNDItemDrawing* box = NewBox(k);
        // Moving the box off the origin makes the zone's relative and absolute positions differ,
        // so the two checks below cannot pass for the same reason.
        box->SetOrigin(CZRPoint(300, 200));
        for (int i = 0; i < c.first_clicks; ++i) {
            ClickHeader(box->GetTaskInfoToggle());
        }
        for (int i = 0; i < c.second_clicks; ++i) {
            ClickHeader(box->GetDatesToggle());
        }
        SCOPED_TRACE(testing::Message() << c.first_clicks << " " << c.second_clicks);
        EXPECT_EQ(box->GetSize().cy, c.height);
        EXPECT_EQ(box->GetDatesToggle()->GetOrigin().y, c.second_top);
        // The zone's own origin is relative to the box. In the row {1, 0} the second header is at
        // 30 in the box and therefore at 230 in absolute terms.
        EXPECT_EQ(box->GetDatesToggle()->GetAbsoluteOrigin().y, 200 + c.second_top);
        // Both sections start open and a click flips one of them, so an even number of clicks
        // leaves it open.
        EXPECT_EQ(box->IsTaskInfoOpen(), c.first_clicks % 2 == 0);
        EXPECT_EQ(box->IsDatesOpen(), c.second_clicks % 2 == 0);
    }
}

TEST(NetworkBox, AClickOnTheBoxHitsTheHeaderZone) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    box->SetOrigin(CZRPoint(100, 50));
    // With the box's top at 50, y 75 is 25 inside the box and falls in the first header (20 to
    // 30). In the same way y 125 is 75 and falls in the second (70 to 80), while y 60 is 10, in
    // the title bar, where the box itself is hit.
    EXPECT_EQ(box->HitTest(CZRPoint(200, 75)), box->GetTaskInfoToggle());
    EXPECT_EQ(box->HitTest(CZRPoint(200, 125)), box->GetDatesToggle());
    EXPECT_EQ(box->HitTest(CZRPoint(200, 60)), box);
}

TEST(NetworkBox, FitTextKeepsLeadingWholeWords) {
    struct Case {
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        // 27 characters: whole.
        {u"Prepare the site for builds", u"Prepare the site for builds"},
        // 28: the words that fit in 23 ("Prepare the site for" is 20; " building" would be 29).
        {u"Prepare the site for buildin", u"Prepare the site for..."},
        // 30 without blanks: the first 24.
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", u"ABCDEFGHIJKLMNOPQRSTUVWX..."},
        // A first word longer than 23: no word fits, so 24 characters.
        {u"Supercalifragilisticexpia docs", u"Supercalifragilisticexpi..."},
        // The blank before the cut is dropped.
        {u"Aaaaaaaaaa bbbbbbbbbbbb cccccccc", u"Aaaaaaaaaa bbbbbbbbbbbb..."},
        {u"", u""},
    };
    for (const Case& c : cases) {
        // The limit of 27 counts the three dots: 24 kept characters and "..." fill it exactly.
        // Whole words get 23, one less, and the two words of the fifth case reach just that length
        // (10 + 1 + 12).
        EXPECT_EQ(CQLDNDItemDrawing::FitText(c.text, 27), c.shown);
    }
}

TEST(NetworkBox, AnEmptyTextClearsOnlyItsField) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    // The setters are called through the interface and the values read back from the concrete box.
    // Each field gets a different text, so a setter that wrote to another field's place would show
    // up below.
    IQLDNDItemDrawing* fields = box;
    fields->SetName(u"Dig");
    fields->SetStart(u"1/2/23");
    fields->SetFinish(u"1/4/23");
    fields->SetDuration(u"3 days");
    fields->SetCost(u"$0.00");
    fields->SetEarlyStart(u"es");
    fields->SetEarlyFinish(u"ef");
    fields->SetEarlySlack(u"esl");
    fields->SetLateStart(u"ls");
    fields->SetLateFinish(u"lf");
    fields->SetLateSlack(u"lsl");
    fields->SetCost(u"");
    // Listed in the order of the field indexes, from 0 for the name to 10 for the late slack. The
    // loop depends on that order, so a new or moved field has to be moved here too.
    const std::u16string expected[] = {u"Dig", u"1/2/23", u"1/4/23", u"3 days", u"",   u"es",
                                       u"ef",  u"esl",    u"ls",     u"lf",     u"lsl"};
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(box->GetField(i), expected[i]) << i;
    }
}

TEST(NetworkBox, AReadBoxKeepsItsSectionsTextsAndZones) {
    ChartKernel source;
    CQLDNDItemDrawing* box = NewBox(source);
    box->SetOrigin(CZRPoint(287, 180));
    box->SetName(u"Pour concrete");
    box->SetLateSlack(u"2 days");
    // Closing one section gives the stored box a state that a new box does not have. If reading
    // fell back to the defaults, the section would come back open and the height would be 140
    // instead of 100.
    ClickHeader(box->GetTaskInfoToggle());
    const auto bytes = source.Save();

    ChartKernel target;
    // Cut short, the stored kernel is refused.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2}) {
        // Each cut is loaded into a kernel of its own, so a refused load leaves nothing behind in
        // the target that the full bytes go into.
        ChartKernel damaged;
        EXPECT_FALSE(damaged.Load(
            hmp::drawing::test::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
            << cut;
    }
    ASSERT_TRUE(target.Load(bytes));
    CQLDNDItemDrawing* read = OnlyBox(target);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsTaskInfoOpen());
    EXPECT_TRUE(read->IsDatesOpen());
    EXPECT_EQ(read->GetSize().cy, 100);
    EXPECT_EQ(read->GetField(CQLDNDItemDrawing::kName), u"Pour concrete");
    EXPECT_EQ(read->GetField(CQLDNDItemDrawing::kLateSlack), u"2 days");
    EXPECT_EQ(read->GetOrigin().x, 287);
    // Two zones, each where it was, and the headers still work.
    CZRDActiveZone* first = read->GetTaskInfoToggle();
    CZRDActiveZone* second = read->GetDatesToggle();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The first section was stored closed, so the second header follows directly on the first: 20
    // + 10 = 30.
    EXPECT_EQ(second->GetOrigin().y, 30);
    // The click shows that the zone read back is tied to the box read back. The section reopens,
    // the height grows from 100 to 140, and the second zone, still the same object, moves from 30
    // to 70.
    ClickHeader(first);
    EXPECT_TRUE(read->IsTaskInfoOpen());
    EXPECT_EQ(read->GetSize().cy, 140);
    EXPECT_EQ(second->GetOrigin().y, 70);
}

TEST(NetworkBox, ACopyTakesTextsAndSectionsAndGetsItsOwnZones) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    box->SetName(u"Frame");
    // A closed section differs from a new box's state, so the copy can match it only by taking it
    // over from the source.
    ClickHeader(box->GetDatesToggle());
    CZRDDrawing* clone = box->Clone();
    auto* copy = dynamic_cast<CQLDNDItemDrawing*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetField(CQLDNDItemDrawing::kName), u"Frame");
    EXPECT_FALSE(copy->IsDatesOpen());
    ASSERT_NE(copy->GetDatesToggle(), nullptr);
    EXPECT_NE(copy->GetDatesToggle(), box->GetDatesToggle());
    // The zone's position is relative to its parent, so the copy's header has to be a child of the
    // copy and not of the box it was cloned from.
    EXPECT_EQ(copy->GetDatesToggle()->GetParent(), copy);
}

// The centre of an AddArc call's box and the direction of its middle from there.
struct ArcBulge {
    double cx, cy, dx, dy;
};

ArcBulge Bulge(const hmp::test::RecordedCall& arc) {
    // Arguments 0 to 3 are the arc's box as left, top, width and height; 4 is the start angle and
    // 5 the sweep, both in radians. A start of pi with a sweep of pi/2 has its middle at 5pi/4,
    // where cosine and sine are both about -0.71: left and, with y growing downwards, up.
    const double mid = arc.args[4] + arc.args[5] / 2.0;
    return {arc.args[0] + arc.args[2] / 2.0, arc.args[1] + arc.args[3] / 2.0, std::cos(mid),
            std::sin(mid)};
}

TEST(NetworkBox, EveryRoundedCornerBulgesOutwards) {
    hmp::test::CKVRecordingGraphics graphics;
    CQLDNDItemDrawing::AddRoundedBoxPath(graphics, 0, 0, 230, 140, CQLDNDItemDrawing::kRoundAll);
    const auto arcs = graphics.Calls("AddArc");
    ASSERT_EQ(arcs.size(), 4u);
    // The box's centre is (115, 70). The sign factors below turn the outward direction positive
    // for whichever corner is tested, so a right arc gives about 0.71 on both axes, and one swept
    // the wrong way falls below 0.5.
    for (const auto* arc : arcs) {
        const ArcBulge b = Bulge(*arc);
        SCOPED_TRACE(testing::Message() << "corner at " << b.cx << "," << b.cy);
        EXPECT_EQ(arc->args[2], 10);
        EXPECT_EQ(arc->args[3], 10);
        // A corner square's arc bends towards that corner of the box.
        EXPECT_GT(b.dx * (b.cx < 115 ? -1 : 1), 0.5);
        EXPECT_GT(b.dy * (b.cy < 70 ? -1 : 1), 0.5);
    }
    // Top only and bottom only.
    for (int32_t kind : {CQLDNDItemDrawing::kRoundTop, CQLDNDItemDrawing::kRoundBottom}) {
        hmp::test::CKVRecordingGraphics g;
        CQLDNDItemDrawing::AddRoundedBoxPath(g, 0, 0, 230, 20, kind);
        const auto two = g.Calls("AddArc");
        ASSERT_EQ(two.size(), 2u);
        for (const auto* arc : two) {
            // The corner squares are 10 high in a box 20 high, so the top pair starts at 0 and the
            // bottom pair at 20 - 10 = 10.
            EXPECT_EQ(arc->args[1], kind == CQLDNDItemDrawing::kRoundTop ? 0 : 10);
        }
    }
}

TEST(NetworkBox, PaintsTitleSectionsAndLabels) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    // This name has 28 characters, one over the title's limit, so the painted text must be the
    // shortened one while the field keeps the whole name.
    box->SetName(u"Prepare the site for buildin");
    box->SetCost(u"$12.00");
    hmp::test::CKVRecordingGraphics graphics;
    box->Paint(graphics);
    std::vector<std::u16string> texts;
    for (const auto* call : graphics.Calls("DrawTextBox")) {
        texts.push_back(call->text);
    }
    auto has = [&](const std::u16string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has(u"Prepare the site for..."));
    EXPECT_TRUE(has(u"Task Info Data"));
    EXPECT_TRUE(has(u"Early / Late  Dates"));
    for (const char16_t* label :
         {u"Start", u"Finish", u"Cost", u"Duration", u"ES", u"EF", u"ESL", u"LS", u"LF", u"LSL"}) {
        EXPECT_TRUE(has(label)) << std::string(label,
                                               label + std::char_traits<char16_t>::length(label));
    }
    // The cost value: right column, its clip 57 wide.
    const hmp::test::RecordedCall* cost = nullptr;
    for (const auto* call : graphics.Calls("DrawTextBox")) {
        if (call->text == u"$12.00") {
            cost = call;
        }
    }
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->args[0], 170);
    // The first body row starts right below the first header: 20 + 10 = 30.
    EXPECT_EQ(cost->args[1], 30);
    ASSERT_TRUE(cost->clip.has_value());
    EXPECT_NEAR(cost->clip->right - cost->clip->left, 57, 1e-9);

    // Closed sections paint no bodies: fewer texts, and no label of either section.
    ClickHeader(box->GetTaskInfoToggle());
    ClickHeader(box->GetDatesToggle());
    hmp::test::CKVRecordingGraphics closed;
    box->Paint(closed);
    // The three texts left are the title and the two section headings.
    EXPECT_EQ(closed.Count("DrawTextBox"), 3u);
}

TEST(NetworkBox, SelectionAddsTheRoundedOutline) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    hmp::test::CKVRecordingGraphics plain;
    box->Paint(plain);
    box->SetSelected(true);
    hmp::test::CKVRecordingGraphics selected;
    box->Paint(selected);
    // Comparing with the unselected painting keeps the test independent of how many paths the box
    // itself strokes. The four extra arcs show that the outline is rounded at all four corners.
    EXPECT_EQ(selected.Count("StrokePath"), plain.Count("StrokePath") + 1);
    EXPECT_EQ(selected.Count("AddArc"), plain.Count("AddArc") + 4);
}

TEST(NetworkBox, APreviewPaintsEveryColourAtHalfAlpha) {
    ChartKernel k;
    CQLDNDItemDrawing* box = NewBox(k);
    box->SetName(u"Dig");
    // Selecting the box brings its outline's colour into the check as well.
    box->SetSelected(true);
    for (bool preview : {false, true}) {
        box->SetTemporary(preview);
        hmp::test::CKVRecordingGraphics graphics;
        box->Paint(graphics);
        // The lowest byte of the colour word is the alpha: 255 is opaque and 128 is half.
        const uint32_t alpha = preview ? 128u : 255u;
        size_t checked = 0;
        for (const auto& call : graphics.calls) {
            if (call.pen) {
                EXPECT_EQ(call.pen->color.ValueWord() & 0xFFu, alpha) << call.name;
                ++checked;
            }
            if (call.brush) {
                EXPECT_EQ(call.brush->color1.ValueWord() & 0xFFu, alpha) << call.name;
                EXPECT_EQ(call.brush->color2.ValueWord() & 0xFFu, alpha) << call.name;
                ++checked;
            }
        }
        // Without this the loop would pass on a painting that recorded no pens or brushes.
        EXPECT_GT(checked, 20u);
    }
}

}  // namespace
}  // namespace hmp::gantt::test
