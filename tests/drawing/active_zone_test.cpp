// Geometry, messages, stored form and listener restoring of active zones.

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/inner_message.h"

namespace hmp::drawing::test {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

// A zone standing in for a drawing of a given class record, to parent zones in tests until
// the drawing classes exist. The object manager owns it.
class DrawingStandIn : public CZRDActiveZone {
public:
    DrawingStandIn(CZRDContext* context, const ClassID* record)
        : CZRDActiveZone(context), record_(record) {}
    // Zone code that asks for the class record takes this for a drawing, while in C++ it remains a
    // CZRDActiveZone with plain zone geometry.
    const ClassID* GetTypeDescriptor() const override { return record_; }

private:
    const ClassID* record_;
};

// A listener outside the kernel that records what it hears.
class RecordingListener : public CZRListener {
public:
    // moves and zones grow together, so the same index describes one message. Both are filled
    // before on_move runs, so a move made from inside on_move finds the outer one already
    // recorded. Other messages are ignored.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        if (auto* moved = dynamic_cast<CZRDInnerMessageAZChangeOrigin*>(message)) {
            moves.push_back(CZRSize(moved->GetDX(), moved->GetDY()));
            zones.push_back(moved->GetZone());
            if (on_move) {
                on_move();
            }
        }
        return false;
    }

    std::vector<CZRSize> moves;
    std::vector<CZRDActiveZone*> zones;
    std::function<void()> on_move;
};

TEST(ActiveZoneReset, GivesTheDefaults) {
    BuiltKernel built;
    built.Context().BeginUpdate();
    auto* zone = dynamic_cast<CZRDActiveZone*>(
        built.kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDActiveZone)));
    built.Context().EndUpdate();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetClassID(), ZR_CLASS_ID(CZRDActiveZone));
    EXPECT_DOUBLE_EQ(zone->GetSize().cx, 2.0);
    EXPECT_DOUBLE_EQ(zone->GetSize().cy, 2.0);
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 0.0);
    EXPECT_DOUBLE_EQ(zone->GetOrigin().y, 0.0);
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 0.0);
    EXPECT_DOUBLE_EQ(zone->GetAngle(), 0.0);
    EXPECT_TRUE(zone->IsVisible());
    EXPECT_EQ(zone->GetCursor(), 1);
    EXPECT_EQ(zone->GetParent(), nullptr);
    EXPECT_EQ(zone->GetParentDrawing(), nullptr);
    EXPECT_FALSE(zone->HasTransientOrigin());
    EXPECT_FALSE(zone->HasTransientSize());
    EXPECT_EQ(zone->IsOn(), 0);
    EXPECT_EQ(zone->GetClickCount(), 0);

    // Reset brings a changed zone back (the absolute origin follows the kept origin).
    built.InBracket([&] {
        zone->SetOrigin(CZRPoint(4.0, 5.0));
        zone->SetSize(CZRSize(9.0, 9.0));
        zone->SetAngle(1.0);
        zone->SetCursor(6);
        zone->Hide();
        zone->Reset();
    });
    EXPECT_DOUBLE_EQ(zone->GetSize().cx, 2.0);
    EXPECT_DOUBLE_EQ(zone->GetAngle(), 0.0);
    EXPECT_EQ(zone->GetCursor(), 1);
    EXPECT_TRUE(zone->IsVisible());
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 4.0);
}

// The zone: absolute origin (10, 10), size (4, 2) unless noted, turned by `angle`.
struct BoundsCase {
    const char* name;
    double w, h, angle;
    // Edges in normal order, left <= right and top <= bottom, whatever the sign of the size: size
    // (-4, -2) at (10, 10) reaches to (6, 8), so the bounds are (6, 8)-(10, 10).
    double left, top, right, bottom;
};

// A quarter turn takes the offset (4, 0) to (0, 4) and (0, 2) to (-2, 0), so x runs from 10 - 2 to
// 10 and y from 10 to 10 + 4. A half turn negates both offsets, giving 10 - 4 as the left edge and
// 10 - 2 as the top.
const BoundsCase kBoundsCases[] = {
    {"unrotated", 4, 2, 0.0, 10, 10, 14, 12},
    // Within 1e-6 of zero an angle is no rotation at all.
    {"angle 1e-7", 4, 2, 1e-7, 10, 10, 14, 12},
    {"angle -1e-7", 4, 2, -1e-7, 10, 10, 14, 12},
    //   (8,10)+--+(10,10)   the zone turned a quarter about its origin
    //         |  |
    //   (8,14)+--+(10,14)
    {"quarter turn", 4, 2, kHalfPi, 8, 10, 10, 14},
    {"half turn", 4, 2, 2 * kHalfPi, 6, 8, 10, 10},
    {"negative size", -4, -2, 0.0, 6, 8, 10, 10},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// BoundsCase; without it a failing case would be printed as raw bytes.
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoneBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ZoneBounds, HoldTheTurnedRectangle) {
    const BoundsCase& c = GetParam();
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(10, 10, c.w, c.h);
    built.InBracket([&] { zone->SetAngle(c.angle); });
    const CZRRect bounds = zone->GetBounds();
    // Wide enough for rounding in sine and cosine, yet narrow enough to catch a turn that should
    // be ignored: at 1e-7 radians the corner offset (4, 0) would move 4e-7 in y.
    constexpr double kEps = 1e-12;
    EXPECT_NEAR(bounds.left, c.left, kEps);
    EXPECT_NEAR(bounds.top, c.top, kEps);
    EXPECT_NEAR(bounds.right, c.right, kEps);
    EXPECT_NEAR(bounds.bottom, c.bottom, kEps);
}

// googletest wants test names unique and made of letters, digits and underscores, so each other
// character becomes one underscore. Replacing one for one keeps close names apart: "angle 1e-7"
// gives angle_1e_7 and "angle -1e-7" gives angle__1e_7.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const ::testing::TestParamInfo<BoundsCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

enum class Owner { kNone, kPlainZone, kDrawing, kShapeDrawing };

// The zone at (10, 10), size (4, 2), turned by `angle`, owned as `owner` says.
struct HitCase {
    const char* name;
    double angle;
    Owner owner;
    double x, y;
    bool hit;
};

// The border counts as inside, with a slack somewhere between 1e-9 and 1e-7. The shape margin ends
// at 14 + 8 = 22 on the right and 10 - 8 = 2 on the left. For the turned zone, (9, 13) is the
// offset (-1, 3), which turned back is (3, 1) and lies inside 4 by 2; (13, 11) is the offset (3,
// 1), which turns back to (1, -3) and misses.
const HitCase kHitCases[] = {
    {"inside", 0.0, Owner::kNone, 12, 11, true},
    {"corner", 0.0, Owner::kNone, 10, 10, true},
    {"right border", 0.0, Owner::kNone, 14, 11, true},
    {"1e-9 outside", 0.0, Owner::kNone, 14 + 1e-9, 11, true},
    {"1e-7 outside", 0.0, Owner::kNone, 14 + 1e-7, 11, false},
    {"1e-7 above", 0.0, Owner::kNone, 12, 10 - 1e-7, false},
    // Turned a quarter the zone covers x 8..10, y 10..14.
    {"turned inside", kHalfPi, Owner::kNone, 9, 13, true},
    {"turned, where it lay", kHalfPi, Owner::kNone, 13, 11, false},
    // Only zones of shape drawings get the 8-unit margin.
    {"shape, 8 right", 0.0, Owner::kShapeDrawing, 22, 11, true},
    {"shape, 8 up-left", 0.0, Owner::kShapeDrawing, 2, 2, true},
    {"shape, 8.1 right", 0.0, Owner::kShapeDrawing, 22.1, 11, false},
    {"drawing, 1 right", 0.0, Owner::kDrawing, 15, 11, false},
    {"plain parent, 1 right", 0.0, Owner::kPlainZone, 15, 11, false},
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoneHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(ZoneHitTest, FindsPointsInTheTurnedRectangle) {
    const HitCase& c = GetParam();
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(10, 10, 4, 2);
    built.InBracket([&] {
        CZRDActiveZone* owner = nullptr;
        switch (c.owner) {
            case Owner::kNone:
                break;
            case Owner::kPlainZone:
                owner = built.NewZone();
                break;
            case Owner::kDrawing:
                owner = new DrawingStandIn(&built.Context(), ZR_CLASS_ID(CZRDDrawing));
                break;
            case Owner::kShapeDrawing:
                owner = new DrawingStandIn(&built.Context(), ZR_CLASS_ID(CZRDShapeDrawing));
                break;
        }
        if (owner) {
            owner->Reset();
            zone->SetParent(owner);
            // Set again after the parent, because the absolute origin is worked out when the
            // origin is set: (0, 0) + (10, 10).
            zone->SetOrigin(CZRPoint(10, 10));  // the owner sits at (0, 0)
        }
        zone->SetAngle(c.angle);
    });
    ASSERT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 10.0);
    EXPECT_EQ(zone->HitTest(CZRPoint(c.x, c.y)), c.hit ? zone : nullptr);

    // Hidden or deleted, it is never hit.
    built.InBracket([&] { zone->Hide(); });
    EXPECT_EQ(zone->HitTest(CZRPoint(12, 11)), nullptr);
    built.InBracket([&] {
        // Shown again first, so that the next miss comes from the deletion and not from the
        // hiding.
        zone->Show();
        zone->MarkDeleted();
    });
    EXPECT_EQ(zone->HitTest(CZRPoint(12, 11)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneHitTest, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST(ZoneParentDrawing, IsTheParentOnlyWhenItIsADrawing) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone();
    CZRDActiveZone* plain = built.NewZone();
    CZRDActiveZone* drawing = nullptr;
    built.InBracket([&] {
        // The record is not CZRDDrawing itself, so the check has to accept other kinds of drawing
        // too. Both parents are zones in C++, and what sets them apart is the record they report.
        drawing = new DrawingStandIn(&built.Context(), ZR_CLASS_ID(CZRDConnector));
        zone->SetParent(plain);
    });
    EXPECT_EQ(zone->GetParentDrawing(), nullptr);
    built.InBracket([&] { zone->SetParent(drawing); });
    EXPECT_EQ(zone->GetParentDrawing(), drawing);
}

// The zone (10, 10)-(14, 12) against rectangles near it.
struct RectCase {
    const char* name;
    double angle;
    CZRRect rect;
    bool collected;   // CollectZonesInRect: the unturned rectangle
    bool intersects;  // IntersectsRect: the bounds
};

// Touching means sharing a single edge or point; a gap of 0.001 is enough to miss. In the turned
// cases, the rectangle with x 8..9 meets the bounds x 8..10 but ends before the unturned left edge
// at 10, and the one with x 12..13 lies in the unturned 10..14 but past the right edge of the
// bounds at 10.
const RectCase kRectCases[] = {
    {"inside", 0.0, CZRRect(11, 10.5, 12, 11), true, true},
    {"touching corner", 0.0, CZRRect(14, 12, 20, 20), true, true},
    {"touching edge", 0.0, CZRRect(0, 0, 10, 11), true, true},
    {"a hair away", 0.0, CZRRect(14.001, 0, 20, 20), false, false},
    // Turned a quarter: the bounds are (8, 10)-(10, 14), the search still uses the unturned
    // rectangle.
    {"turned, bounds only", kHalfPi, CZRRect(8, 13, 9, 14), false, true},
    {"turned, unturned only", kHalfPi, CZRRect(12, 11, 13, 12), true, false},
};

TEST(ZoneRectangles, TouchingCountsAsOverlapping) {
    for (const RectCase& c : kRectCases) {
        BuiltKernel built;
        CZRDActiveZone* zone = built.NewZone(10, 10, 4, 2);
        built.InBracket([&] { zone->SetAngle(c.angle); });
        const std::vector<CZRDZoneRef> found = zone->CollectZonesInRect(c.rect);
        ASSERT_EQ(found.size(), c.collected ? 1u : 0u) << c.name;
        if (c.collected) {
            EXPECT_EQ(found[0].Get(), zone) << c.name;
            EXPECT_EQ(found[0].GetObjectID(), zone->GetID()) << c.name;
        }
        EXPECT_EQ(zone->IntersectsRect(c.rect), c.intersects) << c.name;
        // A hidden zone is never collected.
        built.InBracket([&] { zone->Hide(); });
        EXPECT_TRUE(zone->CollectZonesInRect(c.rect).empty()) << c.name;
    }
}

TEST(ZoneDeleted, ReadsAsInvisibleWithEmptyGeometry) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(10, 10, 4, 2);
    ASSERT_TRUE(zone->ContainsPoint(CZRPoint(12, 11)));
    built.InBracket([&] { zone->MarkDeleted(); });
    EXPECT_FALSE(zone->IsVisible());
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 0.0);
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().y, 0.0);
    EXPECT_TRUE(zone->GetBounds().IsEqual(CZRRect(0, 0, 0, 0)));
    EXPECT_FALSE(zone->ContainsPoint(CZRPoint(12, 11)));
    EXPECT_TRUE(zone->CollectZonesInRect(CZRRect(0, 0, 100, 100)).empty());
}

TEST(ZoneAngles, NormalizeByWholeTurnsOfTheStoredConstants) {
    // NormalizeAngle turns by this shortened value. With full pi a whole turn would differ by
    // about 1.8e-10, far more than EXPECT_DOUBLE_EQ lets pass. One full turn, 6.283185307, stays
    // as it is instead of becoming 0. Of the others, 20 loses three turns and gives about 1.1504,
    // and -7 gains two and gives about 5.5664.
    constexpr double kPi = 3.1415926535;
    const struct {
        double in, out;
    } cases[] = {
        {7.0, 7.0 - 2 * kPi}, {-1.0, -1.0 + 2 * kPi},     {6.283185307, 6.283185307}, {1.0, 1.0},
        {0.0, 0.0},           {20.0, 20.0 - 2 * 3 * kPi}, {-7.0, -7.0 + 2 * 2 * kPi},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CZRDActiveZone::NormalizeAngle(c.in), c.out) << c.in;
    }

    const struct {
        double x, y, angle, out_x, out_y;
    } turns[] = {
        {1, 0, kHalfPi, 0, 1},
        {0, 1, kHalfPi, -1, 0},
        {2, 3, 0.0, 2, 3},
        {1, 1, -kHalfPi, 1, -1},
    };
    for (const auto& t : turns) {
        CZRPoint p(t.x, t.y);
        // Turns the point in place about (0, 0): the new x is x cos - y sin, the new y is x sin +
        // y cos. For (1, 1) by minus a quarter, that is 0 + 1 = 1 and -1 + 0 = -1.
        CZRDActiveZone::RotatePoint(p, t.angle);
        EXPECT_NEAR(p.x, t.out_x, 1e-15) << t.x << "," << t.y << " by " << t.angle;
        EXPECT_NEAR(p.y, t.out_y, 1e-15) << t.x << "," << t.y << " by " << t.angle;
    }
}

TEST(ZoneOrigin, AbsoluteOriginAddsTheChainAtTheTimeOfSetting) {
    BuiltKernel built;
    CZRDActiveZone* top = built.NewZone(100, 200);
    CZRDActiveZone* middle = built.NewZone(10, 20);
    CZRDActiveZone* zone = built.NewZone();
    built.InBracket([&] {
        middle->SetParent(top);
        zone->SetParent(middle);
        // Sums the own origins up the chain: 1 + 10 + 100 = 111 and 2 + 20 + 200 = 222. The
        // parents have to be joined before this call, as joining alone does not bring the absolute
        // origin up to date.
        zone->SetOrigin(CZRPoint(1, 2));
    });
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 111.0);
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().y, 222.0);
    EXPECT_DOUBLE_EQ(zone->GetBounds().left, 111.0);

    // Moving an ancestor does not move the zone until its own origin is set again.
    built.InBracket([&] { middle->MoveBy(CZRSize(5, 0)); });
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 111.0);
    // Setting the unchanged origin is enough to walk the chain again: 1 + 15 + 100 = 116.
    built.InBracket([&] { zone->SetOrigin(zone->GetOrigin()); });
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 116.0);

    // An ancestor's transient origin is the one that counts.
    built.InBracket([&] {
        // The flag goes first, so (0, 0) is written as the transient origin and the kept (100,
        // 200) is not touched. The sums become 1 + 15 + 0 = 16 and 2 + 20 + 0 = 22.
        top->SetTransientOriginFlag(true);
        top->SetOrigin(CZRPoint(0, 0));
        zone->SetOrigin(zone->GetOrigin());
    });
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 16.0);
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().y, 22.0);
}

// Zone classes of their own, so a chain holds more classes than a cast cache keeps.
template <int N>
class ChainZone : public CZRDActiveZone {
public:
    using CZRDActiveZone::CZRDActiveZone;
};

TEST(ZoneOrigin, AChainOfZonesOfManyClassesAddsEveryOriginEachTime) {
    BuiltKernel built;
    std::vector<CZRDActiveZone*> chain;
    built.InBracket([&] {
        CZRDContext* context = &built.Context();
        // Eight zones of seven classes; ChainZone<0> appears at index 1 and again at index 4, so a
        // class already met comes back after others in the same walk.
        chain = {new DrawingStandIn(context, ZR_CLASS_ID(CZRDDrawing)),
                 new ChainZone<0>(context),
                 new ChainZone<1>(context),
                 new ChainZone<2>(context),
                 new ChainZone<0>(context),
                 new ChainZone<3>(context),
                 new ChainZone<4>(context),
                 new ChainZone<5>(context)};
        for (size_t i = 0; i < chain.size(); ++i) {
            chain[i]->Reset();
            if (i > 0) {
                chain[i]->SetParent(chain[i - 1]);
            }
            // Goes from the top down, parent before origin, so each zone finds the origins above
            // it already in place.
            chain[i]->SetOrigin(CZRPoint(static_cast<double>(i + 1), 10.0 * (i + 1)));
        }
    });
    // Each zone's absolute origin is its own origin plus every one above it: 1 + 2 + ... + n.
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto n = static_cast<double>(i + 1);
        // For i = 3, n = 4: x is 1 + 2 + 3 + 4 = 4 * 5 / 2 = 10 and y is ten times that, 100.
        EXPECT_DOUBLE_EQ(chain[i]->GetAbsoluteOrigin().x, n * (n + 1) / 2) << i;
        EXPECT_DOUBLE_EQ(chain[i]->GetAbsoluteOrigin().y, 10 * n * (n + 1) / 2) << i;
    }
    // Again after a change high up the chain, walked from the bottom first.
    built.InBracket([&] {
        chain[2]->SetOrigin(CZRPoint(103, 30));
        // From the bottom up, each zone is refreshed before its parent is. The sums still come out
        // right because they use the parents' own origins and not their stored absolute ones. The
        // condition compares before counting down, so index 0 is visited and the loop ends there.
        for (size_t i = chain.size(); i-- > 0;) {
            chain[i]->SetOrigin(chain[i]->GetOrigin());
        }
    });
    // 1 + 2 + ... + 8 = 36, plus the 100 added at index 2. chain[1] lies above the change and
    // keeps 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(chain.back()->GetAbsoluteOrigin().x, 36.0 + 100.0);
    EXPECT_DOUBLE_EQ(chain[1]->GetAbsoluteOrigin().x, 3.0);
    // A zone hung below the chain later adds the whole chain.
    CZRDActiveZone* leaf = built.NewZone();
    built.InBracket([&] {
        leaf->SetParent(chain.back());
        leaf->SetOrigin(CZRPoint(1000, 0));
    });
    EXPECT_DOUBLE_EQ(leaf->GetAbsoluteOrigin().x, 1136.0);
}

// The chain ends at the first parent that is not a zone (as the draw manager above every top
// drawing), whatever is above that: a layer, a style or a shape named as a zone's parent.
TEST(ZoneOrigin, TheChainEndsAtTheFirstParentThatIsNoZone) {
    BuiltKernel built;
    CZRDActiveZone* top = built.NewZone(1000, 2000);
    CZRDActiveZone* middle = built.NewZone(100, 200);
    CZRDActiveZone* leaf = built.NewZone(1, 2);
    CZRObjectManagerT<const ClassID*>* objects = built.kernel.GetObjectManager();
    std::vector<CZRDObject*> not_zones;
    built.InBracket([&] {
        for (const ClassID* record :
             {ZR_CLASS_ID(CZRDLayer), ZR_CLASS_ID(CZRDStyle), ZR_CLASS_ID(CZRDShapeLine)}) {
            not_zones.push_back(dynamic_cast<CZRDObject*>(objects->CreateObject(record)));
        }
    });
    for (CZRDObject* not_zone : not_zones) {
        ASSERT_NE(not_zone, nullptr);
        SCOPED_TRACE(not_zone->GetClassID()->name);
        built.InBracket([&] {
            not_zone->SetParent(top);
            middle->SetParent(not_zone);
            leaf->SetParent(middle);
            // Both origins are set anew after the joining. middle gets 100, not 1100, since the
            // walk stops at not_zone and does not reach top; leaf gets 1 + 100 = 101 and 2 + 200 =
            // 202.
            middle->SetOrigin(middle->GetOrigin());
            leaf->SetOrigin(leaf->GetOrigin());
        });
        EXPECT_DOUBLE_EQ(middle->GetAbsoluteOrigin().x, 100.0);
        EXPECT_DOUBLE_EQ(leaf->GetAbsoluteOrigin().x, 101.0);
        EXPECT_DOUBLE_EQ(leaf->GetAbsoluteOrigin().y, 202.0);
        EXPECT_TRUE(leaf->IsAbsoluteOriginCurrent());
        // With the zone above joined directly, its origin counts.
        built.InBracket([&] {
            middle->SetParent(top);
            // Only leaf is refreshed: 1 + 100 + 1000 = 1101. middle keeps the 100 worked out under
            // its former parent while its chain now adds up to 1100, so it reports its absolute
            // origin as out of date.
            leaf->SetOrigin(leaf->GetOrigin());
        });
        EXPECT_DOUBLE_EQ(leaf->GetAbsoluteOrigin().x, 1101.0);
        EXPECT_FALSE(middle->IsAbsoluteOriginCurrent());
        built.InBracket([&] { not_zone->SetParent(nullptr); });
    }
}

TEST(ZoneOrigin, ChangesAreUndoneExactly) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(10, 10);
    const int32_t steps = built.Undo().GetUndoCount();
    // The drawing kernel's records compare exactly: a move far below the model's 1e-6 band is
    // still a change and an undo step.
    built.InBracket([&] { zone->MoveBy(CZRSize(1e-9, 0)); });
    EXPECT_EQ(built.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(zone->GetOrigin().x, 10 + 1e-9);
    ASSERT_TRUE(built.Undo().Undo());
    EXPECT_EQ(zone->GetOrigin().x, 10.0);
    EXPECT_EQ(zone->GetAbsoluteOrigin().x, 10.0);

    // A zero move writes nothing: no step.
    built.InBracket([&] {
        zone->MoveBy(CZRSize(0, 0));
        zone->OffsetSize(CZRSize(0, 0));
    });
    // Back at the count from before the move: undo took its step off, and the bracket with the
    // zero changes added none.
    EXPECT_EQ(built.Undo().GetUndoCount(), steps);
}

TEST(ZoneParent, AlwaysHearsTheZone) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone();
    CZRDActiveZone* first = built.NewZone();
    CZRDActiveZone* second = built.NewZone();
    using Listeners = std::vector<CZRListener*>;
    built.InBracket([&] { zone->SetParent(first); });
    // SetParent keeps the listener list in step: the new parent is added and the former one
    // removed, so the list holds one entry, or none without a parent.
    EXPECT_EQ(zone->GetListeners(), Listeners{first});
    built.InBracket([&] { zone->SetParent(second); });
    EXPECT_EQ(zone->GetListeners(), Listeners{second});
    built.InBracket([&] { zone->SetParent(nullptr); });
    EXPECT_TRUE(zone->GetListeners().empty());
}

TEST(ZoneMoveBy, TellsTheListenersOnceEvenWhenOneMovesTheZoneAgain) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(10, 10);
    RecordingListener first;
    RecordingListener second;
    zone->AddListener(&first);
    zone->AddListener(&second);
    int nested = 0;
    // The counter lets one nested move through; were messages sent for nested moves as well,
    // moving each time would never end.
    first.on_move = [&] {
        if (nested++ == 0) {
            zone->MoveBy(CZRSize(0, 5));
        }
    };
    built.InBracket([&] { zone->MoveBy(CZRSize(2, 3)); });

    ASSERT_EQ(first.moves.size(), 1u);
    ASSERT_EQ(second.moves.size(), 1u);
    EXPECT_EQ(first.zones[0], zone);
    // The message carries the outer offset (2, 3) alone, not the total. The zone itself ends at
    // (10, 10) + (2, 3) + (0, 5) = (12, 18).
    EXPECT_EQ(second.moves[0].cx, 2.0);
    EXPECT_EQ(second.moves[0].cy, 3.0);
    // The nested move still moved the zone.
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 12.0);
    EXPECT_DOUBLE_EQ(zone->GetOrigin().y, 18.0);

    // A zero move sends nothing; the next real one is heard again.
    built.InBracket([&] { zone->MoveBy(CZRSize(0, 0)); });
    EXPECT_EQ(second.moves.size(), 1u);
    built.InBracket([&] { zone->MoveBy(CZRSize(1, 0)); });
    EXPECT_EQ(second.moves.size(), 2u);
}

TEST(ZoneCopy, TakesGeometryAndTransientsButNotCursorOrParent) {
    BuiltKernel built;
    CZRDActiveZone* source = built.NewZone(3, 4, 5, 6);
    CZRDActiveZone* parent = built.NewZone(100, 100);
    CZRDActiveZone* target = built.NewZone();
    built.InBracket([&] {
        source->SetAngle(0.5);
        source->SetCursor(4);
        source->Hide();
        // From here SetSize writes the transient size, so the source carries two sizes and the
        // copy has to take both along with the flag.
        source->SetTransientSizeFlag(true);
        source->SetSize(CZRSize(7, 8));  // transient; the snapshot keeps (5, 6)
        // Joined before the copy, so the copied origin is added to the parent's: 3 + 100 = 103.
        target->SetParent(parent);
        target->CopyZoneFrom(*source);
    });
    EXPECT_DOUBLE_EQ(target->GetOrigin().x, 3.0);
    EXPECT_DOUBLE_EQ(target->GetAbsoluteOrigin().x, 103.0);
    EXPECT_TRUE(target->HasTransientSize());
    EXPECT_DOUBLE_EQ(target->GetSize().cx, 7.0);
    EXPECT_DOUBLE_EQ(target->GetAngle(), 0.5);
    EXPECT_FALSE(target->IsVisible());
    EXPECT_EQ(target->GetCursor(), 1);
    EXPECT_EQ(target->GetParent(), parent);
    built.InBracket([&] { target->SetTransientSizeFlag(false); });
    // With the flag off the kept size shows, which proves that the snapshot was copied and not
    // only the transient 7.
    EXPECT_DOUBLE_EQ(target->GetSize().cx, 5.0);
}

// --- stored form ------------------------------------------------------------------------------

TEST(ZoneArchive, WritesTheFieldsAndTheListenersInOrder) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(1.5, 2.5, 3, 4);
    CZRDActiveZone* heard_by = built.NewZone();
    CZRDActiveZone* deleted = built.NewZone();
    RecordingListener outside;
    built.InBracket([&] {
        zone->SetCursor(4);
        zone->Hide();
        zone->SetAngle(0.25);
        zone->AddListener(heard_by);
        zone->AddListener(deleted);
        zone->AddListener(&outside);
        deleted->MarkDeleted();
    });
    ByteWriter expected;
    // After the first number come the cursor, the visible flag, origin, size, angle, absolute
    // origin, and then the count of listeners with their ids. The whole byte string is compared,
    // so a change of order or width shows.
    expected.I32(-1).I32(4).Bool(false).F64(1.5).F64(2.5).F64(3).F64(4).F64(0.25);
    expected.F64(1.5).F64(2.5);
    // The deleted listener is left out; the one outside the kernel is a placeholder.
    expected.I32(2).I32(heard_by->GetID()).I32(-1);
    EXPECT_EQ(Store(*zone), expected.bytes);
}

TEST(ZoneArchive, WritesTheTransientOriginAndKeepsTheSnapshot) {
    BuiltKernel built;
    CZRDActiveZone* zone = built.NewZone(1, 2, 3, 4);
    built.InBracket([&] {
        zone->SetTransientOriginFlag(true);
        zone->SetOrigin(CZRPoint(5, 6));
    });
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 5.0);
    EXPECT_DOUBLE_EQ(zone->GetAbsoluteOrigin().x, 5.0);
    ByteWriter expected;
    // (5, 6) stands twice, as origin and as absolute origin; the kept (1, 2) is not in the stored
    // bytes.
    expected.I32(-1).I32(1).Bool(true).F64(5).F64(6).F64(3).F64(4).F64(0).F64(5).F64(6).I32(0);
    EXPECT_EQ(Store(*zone), expected.bytes);

    zone->SetTransientOriginFlag(false);
    EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 1.0);
    EXPECT_DOUBLE_EQ(zone->GetOrigin().y, 2.0);
}

TEST(ZoneArchive, RoundTripsAndRestoresListenersWithAFallback) {
    BuiltKernel source;
    CZRDActiveZone* zone = source.NewZone(1.5, 2.5, 3, 4);
    CZRDActiveZone* heard_by = source.NewZone(7, 7);
    RecordingListener outside;
    source.InBracket([&] {
        zone->SetParent(heard_by);
        zone->SetOrigin(zone->GetOrigin());  // takes in the parent's origin
        zone->SetAngle(0.25);
        zone->AddListener(&outside);
    });
    const Bytes saved = source.Save();

    BuiltKernel target;
    CZRDActiveZone* existing = target.NewZone(9, 9);
    ASSERT_TRUE(target.Load(saved));
    CZRObjectManager_RTTIObject& objects = *target.kernel.GetObjectManager();
    auto* loaded = dynamic_cast<CZRDActiveZone*>(objects.FindObjectById(zone->GetID(), true));
    auto* loaded_listener =
        dynamic_cast<CZRDActiveZone*>(objects.FindObjectById(heard_by->GetID(), true));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded_listener, nullptr);
    EXPECT_NE(loaded, existing);
    EXPECT_EQ(loaded->GetParent(), loaded_listener);
    EXPECT_DOUBLE_EQ(loaded->GetOrigin().x, 1.5);
    EXPECT_DOUBLE_EQ(loaded->GetSize().cy, 4.0);
    EXPECT_DOUBLE_EQ(loaded->GetAngle(), 0.25);
    // Own 1.5 plus the parent's 7.
    EXPECT_DOUBLE_EQ(loaded->GetAbsoluteOrigin().x, 8.5);
    // The stored origin is also the transient one.
    loaded->SetTransientOriginFlag(true);
    EXPECT_DOUBLE_EQ(loaded->GetOrigin().y, 2.5);
    loaded->SetTransientOriginFlag(false);

    // The loaded list is held as references first: the parent by id and the outside listener as
    // -1. No one hears the zone until RestoreListeners resolves them, giving the fallback the
    // place of the placeholder.
    ASSERT_EQ(loaded->GetListenerRefs().size(), 2u);
    EXPECT_EQ(loaded->GetListenerRefs()[0].Get(), loaded_listener);
    EXPECT_EQ(loaded->GetListenerRefs()[1].GetObjectID(), -1);
    EXPECT_TRUE(loaded->GetListeners().empty());

    RecordingListener fallback;
    loaded->RestoreListeners(&fallback);
    EXPECT_EQ(loaded->GetListeners(), (std::vector<CZRListener*>{loaded_listener, &fallback}));
    // Without a fallback the placeholder adds nothing.
    loaded->RemoveListener(loaded_listener);
    loaded->RemoveListener(&fallback);
    loaded->RestoreListeners(nullptr);
    EXPECT_EQ(loaded->GetListeners(), (std::vector<CZRListener*>{loaded_listener}));

    // Loading is one undo step that undo takes back.
    EXPECT_EQ(target.Undo().GetUndoCount(), 2);
    ASSERT_TRUE(target.Undo().Undo());
    EXPECT_FALSE(loaded->IsAlive());
    EXPECT_TRUE(existing->IsAlive());
}

TEST(ZoneArchive, ALoopingParentChainIsRefusedAndTheKernelStaysAsItWas) {
    BuiltKernel source;
    CZRDActiveZone* a = source.NewZone(1, 0);
    CZRDActiveZone* b = source.NewZone(2, 0);
    CZRDActiveZone* c = source.NewZone(4, 0);
    source.InBracket([&] {
        a->SetParent(b);
        b->SetParent(c);
        // Closes the loop b -> c -> b, with a hanging below it. SetParent accepts it here, and the
        // refusal comes on load.
        c->SetParent(b);
        // Walking up the loop ends.
        a->SetOrigin(CZRPoint(1, 0));
    });
    const Bytes saved = source.Save();

    BuiltKernel target;
    CZRDActiveZone* existing = target.NewZone(9, 9);
    const size_t objects_before = target.kernel.GetObjectManager()->GetObjects().size();
    const int32_t steps_before = target.Undo().GetUndoCount();
    EXPECT_FALSE(target.Load(saved));
    EXPECT_EQ(target.kernel.GetObjectManager()->GetLoadError(),
              hmp::kernel::LoadError::kDamagedData);
    EXPECT_EQ(target.kernel.GetObjectManager()->GetObjects().size(), objects_before);
    EXPECT_EQ(target.Undo().GetUndoCount(), steps_before);
    // A refused load has to close what it opened; otherwise the undo group or the update nesting
    // would still be open at the next change.
    EXPECT_FALSE(target.Undo().IsGroupOpen());
    EXPECT_EQ(target.Updater().GetNesting(), 0);
    EXPECT_TRUE(existing->IsAlive());
    EXPECT_DOUBLE_EQ(existing->GetOrigin().x, 9.0);

    // The same kernel loads a sound document afterwards.
    source.InBracket([&] { c->SetParent(nullptr); });
    // Cutting c loose leaves the plain chain a, b, c. That the same target takes it shows that the
    // refusal left nothing behind that blocks a load.
    EXPECT_TRUE(target.Load(source.Save()));
}

}  // namespace
}  // namespace hmp::drawing::test
