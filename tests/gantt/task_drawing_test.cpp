// The task bar's geometry, handles, record, storage, copies and undo, on a plain kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "drawing/inner_message.h"
#include "task_bar_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

using hmp::drawing::test::Bytes;

constexpr int32_t kTask = CQLDTaskDrawing::kTask;
constexpr int32_t kPhase = CQLDTaskDrawing::kPhase;
constexpr int32_t kMilestone = CQLDTaskDrawing::kMilestone;

// SetBarSpan(x, right, centre 20): the bar's origin and size.
struct SpanCase {
    int32_t kind;
    double x, right;
    double left, top, width;
};

// The expected numbers follow from the centre at 20: top is 20 - 5 = 15, and a task's width is
// max(right, x + 3) - x, so a right end of 11 gives 13 - 10 = 3. A milestone instead runs from x -
// 5 for a width of 10, so x = 10 gives left 5. These values are exact in binary, which lets the
// checks use plain equality.
TEST(TaskBarGeometry, SpanPlacesTheBarTenHighWithItsOriginFiveAboveTheCentre) {
    const SpanCase cases[] = {
        {kTask, 10.0, 50.0, 10.0, 15.0, 40.0},
        {kTask, 10.0, 11.0, 10.0, 15.0, 3.0},       // below x + 3: 3 wide
        {kTask, 10.0, 13.0, 10.0, 15.0, 3.0},       // exactly x + 3
        {kTask, 10.0, -40.0, 10.0, 15.0, 3.0},      // right left of x
        {kPhase, 10.0, 12.5, 10.0, 15.0, 3.0},      // phases too
        {kMilestone, 10.0, 90.0, 5.0, 15.0, 10.0},  // right ignored, square around x
        {kMilestone, 10.0, 10.0, 5.0, 15.0, 10.0},
    };
    for (const SpanCase& c : cases) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(c.kind, c.x, c.right);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetOrigin().x, c.left) << c.kind << " " << c.right;
        EXPECT_EQ(bar->GetOrigin().y, c.top);
        EXPECT_EQ(bar->GetSize().cx, c.width) << c.kind << " " << c.right;
        EXPECT_EQ(bar->GetSize().cy, 10.0);
    }
}

// The geometry notes a bar sends its listeners, in order.
class GeometryNotes : public CZRListener {
public:
    // Only messages whose class derives from the geometry base are kept, and the descriptor check
    // has to come first because the static_cast below relies on it. A null message, or one without
    // a descriptor, is passed over. Returning false in every case means the listener only watches.
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        const ClassID* kind = message ? message->GetTypeDescriptor() : nullptr;
        if (kind && kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZ))) {
            const auto* note = static_cast<const CZRDInnerMessageAZ*>(message);
            notes.push_back({kind->name, note->GetDX(), note->GetDY()});
        }
        return false;
    }
    struct Note {
        std::string kind;
        double dx, dy;
        // Compares the class name and both deltas without tolerance, so two recorded sequences
        // match only when the same notes came in the same order with identical distances.
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
};

// Every zone of the bar, the bar first: relative and absolute place and size.
std::vector<double> Places(CZRDDrawing& bar) {
    // The result is one flat list of six numbers per zone, in zone order. A null zone adds
    // nothing, so a bar that lost a zone gives a shorter list and compares unequal. Vector
    // equality has no tolerance, so a difference in the last digit also shows.
    std::vector<double> places;
    auto add = [&](const CZRDActiveZone& zone) {
        for (double value : {zone.GetOrigin().x, zone.GetOrigin().y, zone.GetAbsoluteOrigin().x,
                             zone.GetAbsoluteOrigin().y, zone.GetSize().cx, zone.GetSize().cy}) {
            places.push_back(value);
        }
    };
    add(bar);
    for (int32_t i = 0; i < bar.GetZoneCount(); ++i) {
        if (const CZRDActiveZone* zone = bar.GetZone(i)) {
            add(*zone);
        }
    }
    return places;
}

// SetBarSpan lays the handles out once; what it leaves must be what moving the bar and then
// resizing it leaves: every place to the bit, the completion held to the old width first, the
// same notes, and the same undo and redo.
TEST(TaskBarGeometry, SpanGivesWhatAMoveAndThenAResizeGive) {
    struct Case {
        const char* what;
        int32_t kind;
        // complete_x is a chart position, while max_length is measured from the bar's start. With
        // 80 and 200 on the bar from 10 to 50 the handle is put at length 70, beyond the 40 wide
        // bar; with -1 it cannot pass the bar's end.
        double complete_x, max_length;  // where the handle is put before, and its limit
        bool deadline;
        double x, right, centre;
    };
    const Case cases[] = {
        {"wider, handle past the old end", kTask, 80.0, 200.0, false, 20.0, 110.0, 40.0},
        {"wider, handle inside", kTask, 30.1, -1.0, true, 13.7, 95.3, 33.3},
        {"narrower, handle past the new end", kTask, 45.0, -1.0, true, 5.0, 25.0, 20.0},
        {"moved only", kTask, 37.3, -1.0, false, 30.0, 70.0, 55.0},
        {"resized only", kTask, 80.0, 200.0, false, 10.0, 90.0, 20.0},
        {"vertical only", kTask, 44.4, -1.0, true, 10.0, 50.0, 77.0},
        {"nothing changes", kTask, 20.0, -1.0, false, 10.0, 50.0, 20.0},
        {"left of the chart", kTask, 12.0, -1.0, false, -300.0, -250.5, 20.0},
        {"phase", kPhase, 30.0, -1.0, false, 0.0, 120.0, 10.0},
        {"milestone", kMilestone, 30.0, -1.0, true, 60.0, 60.0, 10.0},
    };
    for (const Case& c : cases) {
        BarKernel k;
        CQLDTaskDrawing* span = k.NewBar(c.kind, 10.0, 50.0);
        CQLDTaskDrawing* steps = k.NewBar(c.kind, 10.0, 50.0);
        ASSERT_NE(span, nullptr);
        ASSERT_NE(steps, nullptr);
        for (CQLDTaskDrawing* bar : {span, steps}) {
            k.InBracket([&] {
                bar->SetCompleteX(c.complete_x, c.max_length);
                bar->SetDeadline(70.0, c.deadline);
            });
        }
        // Both bars must start out identical, otherwise a difference found after the change would
        // say nothing about SetBarSpan.
        ASSERT_EQ(Places(*span), Places(*steps)) << c.what;
        GeometryNotes span_notes;
        GeometryNotes steps_notes;
        // The listeners are attached only after the handles have been set up, so the recorded
        // notes come from the compared change alone.
        span->AddListener(&span_notes);
        steps->AddListener(&steps_notes);
        // Marks the undo depth after both bars were made and prepared. The undo loop below goes
        // back no further than this, so the bars themselves stay in place.
        const int32_t before = k.Steps();

        k.InBracket([&] { span->SetBarSpan(c.x, c.right, c.centre); });
        const int32_t after_span = k.Steps();
        k.InBracket([&] {
            double left = c.x;
            // The target geometry is worked out here from the bar's public constants,
            // independently of SetBarSpan. For 20 to 110 it gives left 20 and width 90; for a
            // milestone at 60 it gives left 55 and width 10, whatever the right end is.
            double width = std::max(c.right, c.x + CQLDTaskDrawing::kMinWidth) - c.x;
            if (c.kind == kMilestone) {
                left = c.x - CQLDTaskDrawing::kHandleHalf;
                width = CQLDTaskDrawing::kHeight;
            }
            // The move has to come before the resize. The completion is then held to the old width
            // while the bar moves, and the notes come in the order that SetBarSpan is expected to
            // send them.
            steps->SetOrigin(CZRPoint(left, c.centre - CQLDTaskDrawing::kHeight / 2.0));
            steps->SetSize(CZRSize(width, CQLDTaskDrawing::kHeight));
        });
        // Kept from before the undo, because the redo must bring both bars back to exactly these
        // places.
        const std::vector<double> placed = Places(*span);
        EXPECT_EQ(placed, Places(*steps)) << c.what;
        EXPECT_EQ(span->GetCompleteLength(), steps->GetCompleteLength()) << c.what;
        EXPECT_EQ(span_notes.notes, steps_notes.notes) << c.what;
        const int32_t after_steps = k.Steps();
        // Each bar was changed in a bracket of its own, so the two differences count the undo
        // steps of each way separately. They must be equal, also when the case changes nothing.
        EXPECT_EQ(after_span - before, after_steps - after_span) << c.what;

        // Takes back the steps of both bars, the later bracket first. Both are then at their
        // common starting state, which is why they can be compared with each other again.
        for (int32_t step = before; step < after_steps; ++step) {
            ASSERT_TRUE(k.Undo().Undo()) << c.what;
        }
        EXPECT_EQ(Places(*span), Places(*steps)) << c.what << " after the undo";
        for (int32_t step = before; step < after_steps; ++step) {
            ASSERT_TRUE(k.Undo().Redo()) << c.what;
        }
        EXPECT_EQ(Places(*span), placed) << c.what << " after the redo";
        EXPECT_EQ(Places(*steps), placed) << c.what << " after the redo";
        // The listeners are declared after the kernel and so are destroyed before it. Detaching
        // them here ends the link while the bars and the listeners both still exist.
        span->RemoveListener(&span_notes);
        steps->RemoveListener(&steps_notes);
    }
}

// A bar whose completion lay past its end is held to the old width when it grows, as a move
// and then a resize hold it: SetBarSpan does not move the handle further.
TEST(TaskBarGeometry, SpanHoldsTheCompletionToTheWidthBeforeTheResize) {
    // Traced: 90 - 10 puts the handle at length 80, so its origin is 75. Moving the bar holds it
    // to the old width of 40, origin 35, and the growth to 130 wide leaves it there. Clamping to
    // the new width only would have kept 80.
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetCompleteX(90.0, 200.0); });
    ASSERT_EQ(bar->GetCompleteHandle()->GetOrigin().x, 80.0 - CQLDTaskDrawing::kHandleHalf);
    k.InBracket([&] { bar->SetBarSpan(20.0, 150.0, 20.0); });
    EXPECT_EQ(bar->GetCompleteLength(), 40.0);
    EXPECT_EQ(bar->GetCompleteHandle()->GetOrigin().x, 40.0 - CQLDTaskDrawing::kHandleHalf);
}

// The centre is turned into an origin by taking off half the height, 100 - 5 = 95, and the left
// edge is left alone.
TEST(TaskBarGeometry, CentreYMovesOnlyVertically) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetCentreY(100.0); });
    EXPECT_EQ(bar->GetOrigin().x, 10.0);
    EXPECT_EQ(bar->GetOrigin().y, 95.0);
}

// SetCompleteX on the bar from 10 to 50 (40 wide).
struct CompleteCase {
    double x, max_length;
    double length, handle_x;
};

// The length is x minus the bar's start, held between 0 and the smaller of the width and the
// limit; the handle is centred on it, 5 further left. With x = 45 and limit 25, 35 is cut to 25
// and the handle sits at 20. A negative limit means none, whereas 0 is a real limit and forces the
// length to 0.
TEST(TaskBarGeometry, CompleteXIsClampedToTheBar) {
    const CompleteCase cases[] = {
        {0.0, -1.0, 0.0, -5.0},    // left of the bar
        {10.0, -1.0, 0.0, -5.0},   // at its start
        {30.0, -1.0, 20.0, 15.0},  // inside
        {50.0, -1.0, 40.0, 35.0},  // at its end
        {70.0, -1.0, 40.0, 35.0},  // past its end: the full width
        {45.0, 25.0, 25.0, 20.0},  // a shorter limit
        {30.0, 0.0, 0.0, -5.0},
    };
    for (const CompleteCase& c : cases) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
        k.InBracket([&] { bar->SetCompleteX(c.x, c.max_length); });
        EXPECT_EQ(bar->GetCompleteLength(), c.length) << c.x << " " << c.max_length;
        ASSERT_NE(bar->GetCompleteHandle(), nullptr);
        EXPECT_EQ(bar->GetCompleteHandle()->GetOrigin().x, c.handle_x) << c.x;
        EXPECT_EQ(bar->GetCompleteHandle()->GetOrigin().y, 0.0);
    }
}

// The length is not stored but read back from the handle: its origin plus 5, held between 0 and
// the bar's width. An origin of 12.5 gives 17.5, while 80 gives 85 and is cut to 40. Callers
// therefore get a usable length even when the handle was put off the bar directly.
TEST(TaskBarGeometry, CompleteLengthStaysOnTheBarWhateverTheHandleSays) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    CZRDActiveZone* handle = bar->GetCompleteHandle();
    ASSERT_NE(handle, nullptr);
    const double cases[][2] = {{-30.0, 0.0}, {-5.0, 0.0}, {12.5, 17.5}, {35.0, 40.0}, {80.0, 40.0}};
    for (const auto& c : cases) {
        k.InBracket([&] { handle->SetOrigin(CZRPoint(c[0], 3.0)); });
        EXPECT_EQ(bar->GetCompleteLength(), c[1]) << c[0];
    }
}

// Handle origins are relative to the bar. The completion at chart x 40 is 30 into the bar, so the
// handle's origin is 25 and its absolute place 35; the deadline at 70 is 60 in, which gives 55.
TEST(TaskBarGeometry, HandlesAreTenWideAsHighAsTheBarAndFollowItsWidth) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 40.0);
    k.InBracket([&] { bar->SetDeadline(70.0, true); });
    CZRDActiveZone* complete = bar->GetCompleteHandle();
    CZRDActiveZone* deadline = bar->GetDeadlineHandle();
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(deadline, nullptr);
    EXPECT_EQ(complete->GetSize().cx, 10.0);
    EXPECT_EQ(complete->GetSize().cy, 10.0);
    EXPECT_EQ(deadline->GetOrigin().x, 55.0);
    EXPECT_EQ(deadline->GetSize().cx, 10.0);
    // Absolute positions follow the bar, so the pointer finds the handles where they show.
    EXPECT_EQ(complete->GetAbsoluteOrigin().x, 35.0);
    EXPECT_EQ(complete->GetAbsoluteOrigin().y, 15.0);
    // Shrinking the bar pulls the complete handle back onto it.
    k.InBracket([&] { bar->SetBarSpan(10.0, 30.0, 20.0); });
    EXPECT_EQ(bar->GetCompleteLength(), 20.0);
    EXPECT_EQ(complete->GetOrigin().x, 15.0);
    // After the shrink the bar ends at 30 and the handle covers 25 to 35. The point at 35 is
    // outside the bar's own width and on the handle's right edge, so the handle must be hit beyond
    // the bar, edge included.
    EXPECT_EQ(bar->HitTest(CZRPoint(35.0, 20.0)), complete);
}

// Each zone of the bar: its class, place, size and whether it shows.
struct ZonePlace {
    const ClassID* record;
    double x, y, cx, cy;
    bool visible;
    bool operator==(const ZonePlace&) const = default;
};

// Lists only the zones inside the bar, not the bar itself, and in absolute positions. It has no
// check for null, so each index below the zone count must give a zone.
std::vector<ZonePlace> ZonePlaces(const CQLDTaskDrawing& bar) {
    std::vector<ZonePlace> places;
    for (int32_t i = 0; i < bar.GetZoneCount(); ++i) {
        const CZRDActiveZone* zone = bar.GetZone(i);
        const CZRPoint at = zone->GetAbsoluteOrigin();
        places.push_back({zone->GetClassID(), at.x, at.y, zone->GetSize().cx, zone->GetSize().cy,
                          zone->IsVisible()});
    }
    return places;
}

// A bar made to be placed at once lays its handles out only with its first placement; they end
// where those of a bar laid out at size 0 first do, then and after a later resize. One that is
// not placed after all gets them where its making would have put them.
TEST(TaskBarGeometry, HandlesLaidOutWithTheFirstPlacementSitWhereTheyDo) {
    struct Case {
        int32_t kind;
        double x, right, complete_x, deadline_x;
        bool deadline;
    };
    const Case cases[] = {
        {kTask, 10.0, 50.0, 30.0, 0.0, false},     {kTask, 10.0, 50.0, 70.0, 60.0, true},
        {kTask, -20.0, -19.0, -20.0, 5.0, true},   {kPhase, 0.0, 80.0, 40.0, 90.0, true},
        {kMilestone, 40.0, 40.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.x);
        BarKernel k;
        auto make = [&] {
            return dynamic_cast<CQLDTaskDrawing*>(
                k.kernel.GetDrawManager()->CreateDrawing(ZR_CLASS_ID(CQLDTaskDrawing)));
        };
        CQLDTaskDrawing* laid_out = make();
        CQLDTaskDrawing* later = nullptr;
        {
            // Works as a scope guard: a bar made while it lives leaves its handles unplaced. The
            // block ends right after the one creation, so bars made later are laid out as usual
            // again.
            CQLDTaskDrawing::HandlesPlacedLater handles_later;
            later = make();
        }
        ASSERT_NE(laid_out, nullptr);
        ASSERT_NE(later, nullptr);
        // Confirms that the two bars really took different ways. Without this the comparisons
        // below could pass with both bars made alike.
        EXPECT_FALSE(laid_out->AreHandlesUnplaced());
        EXPECT_TRUE(later->AreHandlesUnplaced());
        for (CQLDTaskDrawing* bar : {laid_out, later}) {
            k.InBracket([&] {
                bar->SetKind(c.kind);
                // This is the first placement. For the late bar it must lay the handles out before
                // SetCompleteX and SetDeadline position them, and it clears the unplaced state
                // that is checked after the loop.
                bar->SetBarSpan(c.x, c.right, 20.0);
                bar->SetCompleteX(c.complete_x, -1.0);
                bar->SetDeadline(c.deadline_x, c.deadline);
            });
        }
        EXPECT_FALSE(later->AreHandlesUnplaced());
        EXPECT_EQ(ZonePlaces(*later), ZonePlaces(*laid_out));
        for (CQLDTaskDrawing* bar : {laid_out, later}) {
            // A second placement, for example from 10 to 50 on to 15 to 80, shows that the late
            // handles also follow an ordinary resize and not just their first layout.
            k.InBracket([&] { bar->SetBarSpan(c.x + 5.0, c.right + 30.0, 40.0); });
        }
        EXPECT_EQ(ZonePlaces(*later), ZonePlaces(*laid_out));
        EXPECT_EQ(ZonePlaces(*later).size(), 4u);

        CQLDTaskDrawing* unplaced = make();
        CQLDTaskDrawing* left_unplaced = nullptr;
        {
            CQLDTaskDrawing::HandlesPlacedLater handles_later;
            left_unplaced = make();
        }
        ASSERT_NE(left_unplaced, nullptr);
        // The way out for a bar that never gets a SetBarSpan: this call must leave the handles
        // exactly where a bar made without the guard has them.
        k.InBracket([&] { left_unplaced->PlaceHandlesLeftUnplaced(); });
        EXPECT_FALSE(left_unplaced->AreHandlesUnplaced());
        EXPECT_EQ(ZonePlaces(*left_unplaced), ZonePlaces(*unplaced));
    }
}

// The classes of the bar's zones in order, each with whether it shows.
std::vector<std::pair<const ClassID*, bool>> ZonesShown(const CQLDTaskDrawing& bar) {
    std::vector<std::pair<const ClassID*, bool>> shown;
    for (int32_t i = 0; i < bar.GetZoneCount(); ++i) {
        shown.emplace_back(bar.GetZone(i)->GetClassID(), bar.GetZone(i)->IsVisible());
    }
    return shown;
}

// A bar made to be placed at once shows its handles as a bar made the usual way does, after
// every kind of a run given to both.
TEST(TaskBarGeometry, HandlesOfABarMadeToBePlacedShowAsItsKindsWant) {
    // The runs include repeated kinds and returns to a task, because visibility must depend on the
    // latest kind alone. A handle hidden by a phase or milestone has to come back, and setting the
    // same kind twice must not toggle anything.
    const std::vector<int32_t> runs[] = {
        {kTask},
        {kPhase},
        {kMilestone},
        {kPhase, kTask},
        {kMilestone, kTask},
        {kTask, kPhase, kTask},
        {kTask, kTask, kMilestone, kMilestone, kTask},
    };
    for (const std::vector<int32_t>& run : runs) {
        SCOPED_TRACE(testing::Message() << "first kind " << run.front() << " of " << run.size());
        BarKernel k;
        auto make = [&] {
            return dynamic_cast<CQLDTaskDrawing*>(
                k.kernel.GetDrawManager()->CreateDrawing(ZR_CLASS_ID(CQLDTaskDrawing)));
        };
        CQLDTaskDrawing* usual = make();
        CQLDTaskDrawing* later = nullptr;
        {
            CQLDTaskDrawing::HandlesPlacedLater handles_later;
            later = make();
        }
        ASSERT_NE(usual, nullptr);
        ASSERT_NE(later, nullptr);
        ASSERT_EQ(ZonesShown(*later), ZonesShown(*usual));
        for (const int32_t kind : run) {
            for (CQLDTaskDrawing* bar : {usual, later}) {
                k.InBracket([&] { bar->SetKind(kind); });
            }
            EXPECT_EQ(ZonesShown(*later), ZonesShown(*usual)) << "after kind " << kind;
        }
        const auto shown = ZonesShown(*later);
        // Comparing the two bars would miss a mistake they share, so the count is also fixed: a
        // task without a deadline shows three of its four zones, the deadline handle being the
        // hidden one, and a phase or milestone shows none.
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& z) { return z.second; }),
                  run.back() == kTask ? 3 : 0);
    }
}

// The deadline is stored as an offset from the bar's left edge, so moving the bar by 7 must take 7
// off it: 50 becomes 43 and the chart position stays 17 + 43 = 60. The handle follows to 43 - 5 =
// 38. A purely vertical move changes nothing.
TEST(TaskBarGeometry, MoveByIsHorizontalAndKeepsTheDeadlineOnTheChart) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetDeadline(60.0, true); });
    EXPECT_EQ(bar->GetDeadlineOffset(), 50.0);
    bar->MoveBy(CZRSize(7.0, 9.0));
    EXPECT_EQ(bar->GetOrigin().x, 17.0);
    EXPECT_EQ(bar->GetOrigin().y, 15.0);
    EXPECT_EQ(bar->GetOrigin().x + bar->GetDeadlineOffset(), 60.0);
    EXPECT_EQ(bar->GetDeadlineHandle()->GetOrigin().x, 38.0);
    bar->MoveBy(CZRSize(0.0, 9.0));
    EXPECT_EQ(bar->GetOrigin().y, 15.0);
    EXPECT_EQ(bar->GetDeadlineOffset(), 43.0);
}

// Bars from 10 to 50 (bounds 10, 15, 50, 25); the rectangle handed on for repainting: 5 more
// above and below, 7 more left and right (where a highlighted bar's halo reaches).
struct RepaintCase {
    const char16_t* text;  // measured with 6 per character
    bool deadline;
    double deadline_x;
    double left, right;
};

TEST(TaskBarGeometry, RepaintRectangleReachesTextAndDeadline) {
    const RepaintCase cases[] = {
        {u"", false, 0.0, 3.0, 57.0},
        {u"abc", false, 0.0, 3.0, 57.0 + 23.0 + 6.0},  // text width 3 * 6 + 5, gap 6
        {u"", true, 12.0, 0.0, 57.0},                  // offset 2: 3 further left
        {u"", true, 14.999, 10.0 - 0.001 - 7.0, 57.0},
        {u"", true, 15.0, 3.0, 57.0},                // offset 5: marker at 0, inside
        {u"", true, 50.0, 3.0, 57.0 + 15.0},         // offset 40: 35 + 20 - 40
        {u"abc", true, 50.0, 3.0, 57.0 + 29.0},      // the text reaches further
        {u"abcdef", true, 2.0, -10.0, 57.0 + 47.0},  // left and text together
    };
    for (const RepaintCase& c : cases) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
        k.InBracket([&] {
            bar->SetText(c.text);
            bar->SetDeadline(c.deadline_x, c.deadline);
        });
        hmp::test::CKVRecordingGraphics graphics;
        // The text's width is measured during painting, so the bar has to be drawn once before the
        // rectangle is asked for; an unmeasured text has width 0 and would not widen it by the
        // expected amount.
        bar->Draw(graphics, nullptr);
        CZRRect rect = bar->GetBounds();
        // The rectangle is widened in place, each side by whichever reaches further. With "abcdef"
        // and a deadline at 2, the offset is -8 and the marker starts at -13, so left is 3 - 13 =
        // -10; the text adds 6 * 6 + 5 + 6 = 47 on the right.
        bar->AdjustInvalidRect(rect);
        EXPECT_NEAR(rect.left, c.left, 1e-9) << c.deadline_x;
        EXPECT_EQ(rect.top, 10.0);
        EXPECT_NEAR(rect.right, c.right, 1e-9) << c.deadline_x;
        EXPECT_EQ(rect.bottom, 30.0);
    }
}

// The two handles follow separate rules: the complete handle depends on the kind alone, the
// deadline handle on the deadline flag alone, so a phase or milestone can still show a deadline.
TEST(TaskBarHandles, ShownByKindAndDeadline) {
    struct Case {
        int32_t kind;
        bool deadline;
        bool complete_shown;
    };
    const Case cases[] = {{kTask, false, true},       {kTask, true, true},
                          {kPhase, false, false},     {kPhase, true, false},
                          {kMilestone, false, false}, {kMilestone, true, false}};
    for (const Case& c : cases) {
        BarKernel k;
        CQLDTaskDrawing* bar = k.NewBar(c.kind, 10.0, 50.0, 20.0, 30.0);
        k.InBracket([&] { bar->SetDeadline(40.0, c.deadline); });
        ASSERT_NE(bar->GetCompleteHandle(), nullptr);
        ASSERT_NE(bar->GetDeadlineHandle(), nullptr);
        EXPECT_EQ(bar->GetCompleteHandle()->IsVisible(), c.complete_shown) << c.kind;
        EXPECT_EQ(bar->GetDeadlineHandle()->IsVisible(), c.deadline) << c.kind;
    }
    // A phase turned back into a task shows its complete handle again; hiding the deadline
    // hides its handle.
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kPhase, 10.0, 50.0);
    k.InBracket([&] {
        bar->SetDeadline(40.0, true);
        bar->SetKind(kTask);
        bar->SetDeadline(40.0, false);
    });
    EXPECT_TRUE(bar->GetCompleteHandle()->IsVisible());
    EXPECT_FALSE(bar->GetDeadlineHandle()->IsVisible());
}

TEST(TaskBarHandles, PointerFindsOnlyTheHandlesThatShow) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 30.0);
    // Complete handle from 25 to 35, deadline handle from 55 to 65 (y 15 to 25).
    k.InBracket([&] { bar->SetDeadline(60.0, false); });
    EXPECT_EQ(bar->HitTest(CZRPoint(30.0, 20.0)), bar->GetCompleteHandle());
    // The hidden handle would cover this point, and 60 is past the bar's end at 50, so nothing is
    // hit. On a phase, by contrast, the point at 30 falls through the hidden complete handle to
    // the bar itself.
    EXPECT_EQ(bar->HitTest(CZRPoint(60.0, 20.0)), nullptr);
    k.InBracket([&] { bar->SetDeadline(60.0, true); });
    EXPECT_EQ(bar->HitTest(CZRPoint(60.0, 20.0)), bar->GetDeadlineHandle());
    EXPECT_EQ(bar->GetDeadlineHandle()->GetCursor(), CZRDActiveZone::kCursorHand);
    EXPECT_EQ(bar->GetCompleteHandle()->GetCursor(), CZRDActiveZone::kCursorResizeLeftRight);
    k.InBracket([&] { bar->SetKind(kPhase); });
    EXPECT_EQ(bar->HitTest(CZRPoint(30.0, 20.0)), bar);
}

TEST(TaskBarBadInput, UnknownKindShowsNoTaskHandleEvenWhenOneWasStoredVisible) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 30.0);
    k.InBracket([&] {
        // The kind has to be set first, because setting it updates which handles show. Making the
        // handle visible afterwards gives a state where flag and kind disagree, and both the hit
        // test and the painting must then go by the kind.
        bar->SetKind(7);
        // As a damaged document may have stored it.
        bar->GetCompleteHandle()->SetVisible(true);
    });
    EXPECT_EQ(bar->HitTest(CZRPoint(30.0, 20.0)), bar);
    hmp::test::CKVRecordingGraphics graphics;
    bar->Draw(graphics, nullptr);
    EXPECT_EQ(graphics.Count("FillAndStrokePath"), 0u);
    EXPECT_EQ(graphics.Count("BeginPath"), 0u);
}

TEST(TaskBarBadInput, MissingHandlesAreSkipped) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0, 20.0, 30.0);
    k.InBracket([&] {
        // Once a handle is marked deleted its getter returns null, so every setter and drag method
        // called below has to cope without it.
        bar->GetCompleteHandle()->MarkDeleted();
        bar->GetDeadlineHandle()->MarkDeleted();
    });
    ASSERT_EQ(bar->GetCompleteHandle(), nullptr);
    k.InBracket([&] {
        bar->SetCompleteX(40.0, -1.0);
        bar->SetDeadline(45.0, true);
        bar->SetBarSpan(0.0, 80.0, 20.0);
        bar->CompleteDragged(5.0);
        bar->DeadlineDragged(5.0);
    });
    // The completion lives only in its handle and so reads as 0 without it. The deadline is kept
    // in the bar's record: 45 - 10 = 35. SetBarSpan does not recompute this offset as MoveBy does,
    // and a drag without a handle neither changes it nor posts an event.
    EXPECT_EQ(bar->GetCompleteLength(), 0.0);
    EXPECT_EQ(bar->GetDeadlineOffset(), 35.0);
    EXPECT_TRUE(k.recorder.events.empty());
    hmp::test::CKVRecordingGraphics graphics;
    bar->Draw(graphics, nullptr);
    // The whole bar is the not-completed body.
    EXPECT_EQ(graphics.Count("FillAndStrokePath"), 2u);  // body and deadline marker
}

// --- record, storage, copies and undo ---------------------------------------------------------

CQLDTaskDrawing* OnlyBar(BarKernel& k) {
    for (CZRDDrawing* drawing : k.kernel.GetDrawManager()->GetDrawings()) {
        if (auto* bar = dynamic_cast<CQLDTaskDrawing*>(drawing)) {
            return bar;
        }
    }
    return nullptr;
}

TEST(TaskBarRecord, SerializeRoundTripsEveryFieldExactlyAndLeavesTheTextUnmeasured) {
    BarKernel k;
    // Values such as 10.1 and 0.1 + 0.2 + 10.1 have no exact binary form, so any rounding on the
    // way through storage would show in the equality checks.
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.1, 50.3, 20.7, 0.1 + 0.2 + 10.1);
    k.InBracket([&] {
        bar->SetText(u"Ann, B\u00e9la");
        bar->SetDeadline(10.1 + 0.1 + 0.2, true);
        bar->SetCritical(true);
    });
    hmp::test::CKVRecordingGraphics graphics;
    // Painting measures the text before the save. Only then does the unmeasured state of the
    // loaded bar prove that the measurement is not carried over.
    bar->Draw(graphics, nullptr);
    ASSERT_TRUE(bar->IsTextMeasured());
    const Bytes saved = k.Save();

    BarKernel other;
    ASSERT_TRUE(other.Load(saved));
    CQLDTaskDrawing* loaded = OnlyBar(other);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::u16string(loaded->GetText()), u"Ann, B\u00e9la");
    EXPECT_EQ(loaded->GetKind(), kTask);
    EXPECT_EQ(loaded->GetDeadlineOffset(), bar->GetDeadlineOffset());
    EXPECT_TRUE(loaded->IsDeadlineShown());
    EXPECT_TRUE(loaded->IsCritical());
    EXPECT_EQ(loaded->GetOrigin().x, 10.1);
    EXPECT_EQ(loaded->GetOrigin().y, 20.7 - 5.0);
    EXPECT_EQ(loaded->GetSize().cx, bar->GetSize().cx);
    EXPECT_EQ(loaded->GetCompleteLength(), bar->GetCompleteLength());
    ASSERT_NE(loaded->GetDeadlineHandle(), nullptr);
    EXPECT_TRUE(loaded->GetDeadlineHandle()->IsVisible());
    EXPECT_FALSE(loaded->IsTextMeasured());
    EXPECT_EQ(loaded->GetTextWidth(), 0.0);
    // The loaded bar still has exactly its two handles (none made again by the load).
    EXPECT_EQ(loaded->GetZoneCount(), bar->GetZoneCount());
    // Stored again, the bar's own part (text, kind, deadline, flags; 36 bytes here) is what
    // it read.
    const Bytes mine = hmp::drawing::test::Store(*bar);
    const Bytes theirs = hmp::drawing::test::Store(*loaded);
    // The comparison steps back 36 bytes from the end of each buffer, which is only valid when
    // both are at least that long.
    ASSERT_GE(mine.size(), 36u);
    ASSERT_GE(theirs.size(), 36u);
    EXPECT_EQ(Bytes(theirs.end() - 36, theirs.end()), Bytes(mine.end() - 36, mine.end()));
}

TEST(TaskBarRecord, RecordsCompareTheDeadlineExactly) {
    CQLDTaskDrawingProp a;
    CQLDTaskDrawingProp b;
    // As doubles, 0.1 + 0.2 and 0.3 differ in the last place, so a comparison with a tolerance
    // would wrongly call these records equal.
    a.deadline_offset = 0.1 + 0.2;
    b.deadline_offset = 0.3;
    EXPECT_FALSE(a.IsEqual(b));
    b.CopyFrom(a);
    EXPECT_TRUE(a.IsEqual(b));
    // The unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. Each change is applied to a fresh copy of a, so exactly one field differs at a time.
    for (auto change : {+[](CQLDTaskDrawingProp& p) { p.text = u"x"; },
                        +[](CQLDTaskDrawingProp& p) { p.kind = 1; },
                        +[](CQLDTaskDrawingProp& p) { p.deadline_shown = true; },
                        +[](CQLDTaskDrawingProp& p) { p.critical = true; }}) {
        CQLDTaskDrawingProp c;
        c.CopyFrom(a);
        change(c);
        EXPECT_FALSE(a.IsEqual(c));
    }
}

TEST(TaskBarRecord, DamagedKindSurvivesALoadAndDrawsNoBody) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    // A kind outside the known ones is stored and read back unchanged rather than replaced by a
    // default. The bar then paints no path but can still be hit.
    k.InBracket([&] { bar->SetKind(-3); });
    BarKernel other;
    ASSERT_TRUE(other.Load(k.Save()));
    CQLDTaskDrawing* loaded = OnlyBar(other);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), -3);
    hmp::test::CKVRecordingGraphics graphics;
    loaded->Draw(graphics, nullptr);
    EXPECT_EQ(graphics.Count("BeginPath"), 0u);
    EXPECT_EQ(loaded->HitTest(CZRPoint(10.0, 20.0)), loaded);
}

TEST(TaskBarRecord, TruncatedBarIsAFailedLoadNotACrash) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.InBracket([&] { bar->SetText(u"some text"); });
    const Bytes saved = k.Save();
    // The cuts take off just the last byte, half of the data, and all but the first 20 bytes. Each
    // goes into a fresh kernel, so one failed load cannot influence the next.
    for (size_t cut : {saved.size() - 1, saved.size() / 2, size_t{20}}) {
        BarKernel other;
        EXPECT_FALSE(other.Load(Bytes(saved.begin(), saved.begin() + static_cast<long>(cut))))
            << cut;
    }
}

TEST(TaskBarRecord, CopyFromTakesEverythingButTheCriticalFlag) {
    BarKernel k;
    CQLDTaskDrawing* source = k.NewBar(kMilestone, 30.0, 30.0);
    k.InBracket([&] {
        source->SetText(u"Review");
        source->SetDeadline(40.0, true);
        source->SetCritical(true);
    });
    CQLDTaskDrawing* target = k.NewBar(kTask, 0.0, 100.0, 60.0);
    // The target starts as a wide task in another place, so taking over the kind, the width of 10
    // and the handles' visibility are all real changes. Its critical flag stays false although the
    // source has it set.
    k.InBracket([&] { target->CopyFrom(*source); });
    EXPECT_EQ(std::u16string(target->GetText()), u"Review");
    EXPECT_EQ(target->GetKind(), kMilestone);
    EXPECT_EQ(target->GetDeadlineOffset(), source->GetDeadlineOffset());
    EXPECT_TRUE(target->IsDeadlineShown());
    EXPECT_FALSE(target->IsCritical());
    EXPECT_EQ(target->GetOrigin().x, source->GetOrigin().x);
    EXPECT_EQ(target->GetSize().cx, 10.0);
    ASSERT_NE(target->GetDeadlineHandle(), nullptr);
    EXPECT_TRUE(target->GetDeadlineHandle()->IsVisible());
    EXPECT_FALSE(target->GetCompleteHandle()->IsVisible());

    // A clone is a copy too, with handles of its own.
    CQLDTaskDrawing* clone = nullptr;
    k.InBracket([&] { clone = dynamic_cast<CQLDTaskDrawing*>(source->Clone()); });
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsCritical());
    EXPECT_EQ(std::u16string(clone->GetText()), u"Review");
    // The clone must own its handles; with shared ones, dragging a handle of the copy would also
    // change the original.
    EXPECT_NE(clone->GetDeadlineHandle(), source->GetDeadlineHandle());
}

TEST(TaskBarRecord, ChangesInOneBracketAreOneUndoStep) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    // Drops the steps left from making the bar, so that the count below covers this bracket alone.
    k.Undo().ClearAll();
    k.InBracket([&] {
        bar->SetText(u"Ann");
        bar->SetKind(kPhase);
        bar->SetDeadline(70.0, true);
        bar->SetCritical(true);
    });
    EXPECT_EQ(k.Steps(), 1);
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(std::u16string(bar->GetText()), u"");
    EXPECT_EQ(bar->GetKind(), kTask);
    EXPECT_FALSE(bar->IsDeadlineShown());
    EXPECT_FALSE(bar->IsCritical());
    // The undo must restore the handles along with the record: the phase had hidden the complete
    // handle, and going back to a task shows it again.
    EXPECT_TRUE(bar->GetCompleteHandle()->IsVisible());
    ASSERT_TRUE(k.Undo().Redo());
    EXPECT_EQ(std::u16string(bar->GetText()), u"Ann");
    EXPECT_EQ(bar->GetDeadlineOffset(), 60.0);
    EXPECT_FALSE(bar->GetCompleteHandle()->IsVisible());
    // Setting what is already there is no step; painting is none either.
    k.InBracket([&] {
        bar->SetText(u"Ann");
        bar->SetCritical(true);
    });
    hmp::test::CKVRecordingGraphics graphics;
    bar->Draw(graphics, nullptr);
    EXPECT_EQ(k.Steps(), 1);
}

TEST(TaskBarRecord, ShownStateIsNoUndoStep) {
    BarKernel k;
    CQLDTaskDrawing* bar = k.NewBar(kTask, 10.0, 50.0);
    k.Undo().ClearAll();
    // Called outside any bracket, since this state is not part of what undo records. It still
    // takes the bar out of hit testing, so a hidden bar cannot be clicked.
    bar->SetShown(false);
    EXPECT_FALSE(bar->GetVisibleState());
    EXPECT_EQ(bar->HitTest(CZRPoint(20.0, 20.0)), nullptr);
    bar->SetShown(true);
    EXPECT_TRUE(bar->GetVisibleState());
    EXPECT_EQ(k.Steps(), 0);
}

}  // namespace
}  // namespace hmp::gantt::test
