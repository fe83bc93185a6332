/*
 * Replays stored path elements through DrawPathObject on a graphics that records calls, then
 * checks which calls came out, in what order and with which coordinates; no pixels are involved.
 * Whether the path was closed, whether something was drawn and which of pen and brush were given
 * decide the finishing call. Later tests cover how a point is placed in the box and how incomplete
 * or unknown elements are passed over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_graphics.h"

namespace {

using namespace hmp::ui;
using hmp::test::CKVRecordingGraphics;

const CKVPen kPen(KV_COLOR(), 1.0, kPenSolid);
const CKVBrush kBrush(kBrushSolid, KV_COLOR(0xFF0000FFu), KV_COLOR());

// Names of the calls the replay made (the DrawPathObject entry itself left out).
std::vector<std::string> Replay(KVPathElementList list, const CKVPen* pen, const CKVBrush* brush) {
    // The list is taken by value because a replay moves its cursor; the caller's copy stays as it
    // was.
    CKVRecordingGraphics g;
    g.DrawPathObject(list, 0, 0, 10, 10, pen, brush);
    std::vector<std::string> names = g.Names();
    names.erase(names.begin());
    return names;
}

KVPathElementList Triangle(bool closed) {
    KVPathElementList list;
    list.Add(kPathBegin);
    // A move just sets the current point. AddLine receives both ends, so the expected names hold
    // no entry for the move.
    list.Add(kPathMove, 0, 0);
    list.Add(kPathLine, 1, 0);
    list.Add(kPathLine, 1, 1);
    if (closed) {
        list.Add(kPathCloseFigure);
    }
    return list;
}

using Names = std::vector<std::string>;

TEST(PathObject, StrokesWhatWasDrawnAndFillsOnlyAClosedPath) {
    const Names open = {"BeginPath", "AddLine", "AddLine"};
    const Names closed = {"BeginPath", "AddLine", "AddLine", "EndFigure"};
    struct Case {
        bool closed;
        const CKVPen* pen;
        const CKVBrush* brush;
        std::string finish;  // empty: nothing drawn
    } cases[] = {
        {false, &kPen, nullptr, "StrokePath"},
        {false, &kPen, &kBrush, "StrokePath"},
        {true, &kPen, &kBrush, "FillAndStrokePath"},
        {true, &kPen, nullptr, "StrokePath"},
        {true, nullptr, &kBrush, "FillPath"},
        {false, nullptr, &kBrush, ""},
        {true, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Names expected = c.closed ? closed : open;
        if (!c.finish.empty()) {
            expected.push_back(c.finish);
        }
        EXPECT_EQ(Replay(Triangle(c.closed), c.pen, c.brush), expected)
            << c.closed << (c.pen ? " pen" : "") << (c.brush ? " brush" : "");
    }
}

TEST(PathObject, NothingDrawnMeansNothingStroked) {
    KVPathElementList list;
    list.Add(kPathBegin);
    list.Add(kPathMove, 0, 0);
    list.Add(kPathCloseFigure);
    // The closing element is still passed on as EndFigure, but without a segment there is neither
    // a stroke nor a fill, though both pen and brush are given.
    EXPECT_EQ(Replay(list, &kPen, &kBrush), (Names{"BeginPath", "EndFigure"}));
}

TEST(PathObject, AnInvisiblePenStillLetsAClosedShapeFill) {
    CKVPen none;
    CKVPen::InitLineStyle(none, 0, KV_COLOR(), 1.0);
    CKVRecordingGraphics g;
    KVPathElementList list = Triangle(true);
    g.DrawPathObject(list, 0, 0, 10, 10, &none, &kBrush);
    // The pen pointer is not null, so the combined call is chosen. The invisible pen shows up as
    // an empty optional in the record, while the brush is kept.
    const auto* finish = g.Last("FillAndStrokePath");
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->brush.has_value());
    EXPECT_FALSE(finish->pen.has_value());
}

TEST(PathObject, EachCoordinateModePlacesThePointInTheBox) {
    // Box at (10, 20), 100 x 50; the stored point is (3, 2).
    //
    //   x: fraction 0, 2, 4 -> 10 + 300      y: fraction 0, 1, 3 -> 20 + 100
    //      left     1, 5, 6 -> 10 + 3           top      2, 5, 7 -> 20 + 2
    //      right    3, 7, 8 -> 110 + 3          bottom   4, 6, 8 -> 70 + 2
    struct Case {
        uint32_t mode;
        double x, y;
    } cases[] = {
        {0, 310, 120}, {1, 13, 120}, {2, 310, 22}, {3, 113, 120}, {4, 310, 72},
        {5, 13, 22},   {6, 13, 72},  {7, 113, 22}, {8, 113, 72},
    };
    for (const Case& c : cases) {
        KVPathElementList list;
        list.Add(kPathBegin);
        // Mode 5 is an offset from the top left corner, so the line starts at (10, 20) in all nine
        // cases and just its end depends on the mode.
        list.Add(kPathMove, 0, 0, 5);
        // Mode 0 takes 3 and 2 as fractions of the box: x = 10 + 3 * 100 = 310 and y = 20 + 2 * 50
        // = 120. Fractions above 1 are not clamped and land outside the box.
        list.Add(kPathLine, 3, 2, c.mode);
        CKVRecordingGraphics g;
        g.DrawPathObject(list, 10, 20, 100, 50, &kPen, nullptr);
        const auto* line = g.Last("AddLine");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->args, (std::vector<double>{10, 20, c.x, c.y})) << "mode " << c.mode;
    }
}

TEST(PathObject, CurvesNeedTheirThreePointsAndEllipsesTakeTheirSizeFromThePoint) {
    KVPathElementList list;
    list.Add(kPathBegin);
    list.Add(kPathMove, 1, 1, 5);
    list.Add(kPathBezier1, 2, 2, 5);
    list.Add(kPathBezier2, 3, 3, 5);
    list.Add(kPathBezier3, 4, 4, 5);
    list.Add(kPathBezier1, 9, 9, 5);  // no tail: skipped
    list.Add(kPathLine, 5, 5, 5);
    list.Add(kPathBezier3, 8, 8, 5);  // a stray tail: passed over
    list.Add(42, 7, 7, 5);            // unknown kind: skipped
    list.Add(kPathEllipse, 6, 4, 5);
    CKVRecordingGraphics g;
    // With the box at the origin and mode 5 throughout, stored coordinates come out unchanged.
    g.DrawPathObject(list, 0, 0, 1, 1, &kPen, nullptr);
    EXPECT_EQ(g.Names(), (Names{"DrawPathObject", "BeginPath", "AddBezier", "AddLine", "AddEllipse",
                                "StrokePath"}));
    EXPECT_EQ(g.Last("AddBezier")->args, (std::vector<double>{1, 1, 2, 2, 3, 3, 4, 4}));
    // Starts at (4, 4), the end of the complete curve, so the skipped (9, 9) did not move the
    // current point.
    EXPECT_EQ(g.Last("AddLine")->args, (std::vector<double>{4, 4, 5, 5}));
    // The corner is the current point (5, 5), untouched by the stray tail and the unknown kind;
    // the element's own point (6, 4) is the size.
    EXPECT_EQ(g.Last("AddEllipse")->args, (std::vector<double>{5, 5, 6, 4}));
    // Skipped elements are consumed too, so the cursor ends behind the last one.
    EXPECT_EQ(list.cursor, list.elements.size());
}

}  // namespace
