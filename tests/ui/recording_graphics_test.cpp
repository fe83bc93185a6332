/*
 * Checks how CKVRecordingGraphics turns drawing calls into device coordinates. A typical test sets
 * transforms or clips, issues a drawing call, reads its record back with Last and compares the
 * device points or clip with hand-worked numbers. A transform added later acts on the coordinates
 * first. Clips are held in device space on a stack of their own, so transform and clip pushes need
 * not nest.
 */
#include "tests/support/recording_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/debug_assert.h"

namespace {

using hmp::test::CKVRecordingGraphics;

// The tolerance absorbs the rounding of a rotation: the cosine of 90 degrees comes out in doubles
// as about 6e-17, not zero.
void ExpectPoint(const CZRPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(RecordingGraphics, TranslateThenRotateTurnsAboutTheTranslatedOrigin) {
    CKVRecordingGraphics g;
    g.Translate(10, 0);
    g.Rotate(90);
    g.AddLine(0, 0, 5, 0);
    const auto* line = g.Last("AddLine");
    ASSERT_NE(line, nullptr);
    // The origin stays at (10, 0); the x axis now points down the screen.
    ExpectPoint(line->device[0], 10, 0);
    ExpectPoint(line->device[1], 10, 5);
}

TEST(RecordingGraphics, RotateAtKeepsItsPoint) {
    CKVRecordingGraphics g;
    g.Translate(3, 4);
    g.RotateAt(90, 20, 10);
    g.AddLine(20, 10, 30, 10);
    const auto* line = g.Last("AddLine");
    ASSERT_NE(line, nullptr);
    // The pivot (20, 10) only takes the translation. The other end lies 10 to its right, turns to
    // 10 below it, (20, 20), and lands at (23, 24).
    ExpectPoint(line->device[0], 23, 14);
    ExpectPoint(line->device[1], 23, 24);
}

TEST(RecordingGraphics, ScaleActsBeforeTheTransformInPlace) {
    CKVRecordingGraphics g;
    g.Translate(100, 50);
    g.Scale(2, 3);
    g.AddRectangle(1, 1, 10, 10);
    const auto* rect = g.Last("AddRectangle");
    ASSERT_NE(rect, nullptr);
    // The near corner is 1*2+100 and 1*3+50. The opposite corner (11, 11) gives 22+100 and 33+50.
    ExpectPoint(rect->device[0], 102, 53);
    ExpectPoint(rect->device[2], 122, 83);
}

TEST(RecordingGraphics, QuarterArcRunsClockwiseFromTheXAxis) {
    CKVRecordingGraphics g;
    g.AddArc(0, 0, 100, 50, 0, std::numbers::pi / 2);
    const auto* arc = g.Last("AddArc");
    ASSERT_NE(arc, nullptr);
    // From the right end of the ellipse down to its bottom (clockwise on a y-down screen).
    ExpectPoint(arc->device[2], 100, 25);
    // The box has its centre at (50, 25) and radii 50 and 25, so a quarter turn ends straight
    // below the centre.
    ExpectPoint(arc->device[3], 50, 50);
}

TEST(RecordingGraphics, PopTransformRestoresWhatWasPushed) {
    CKVRecordingGraphics g;
    g.Translate(5, 5);
    g.PushTransform();
    g.Rotate(45);
    g.Scale(3, 3);
    g.PopTransform();
    g.AddLine(0, 0, 1, 0);
    ExpectPoint(g.Last("AddLine")->device[1], 6, 5);
    EXPECT_EQ(g.TransformDepth(), 0u);
}

TEST(RecordingGraphics, AClipPushedUnderATransformSurvivesPopTransform) {
    CKVRecordingGraphics g;
    g.PushTransform();
    g.Translate(100, 0);
    g.PushClipRect(0, 0, 50, 20);
    g.PopTransform();
    // The clip was saved in device coordinates: still (100, 0)-(150, 20).
    ASSERT_TRUE(g.DeviceClip().has_value());
    EXPECT_DOUBLE_EQ(g.DeviceClip()->left, 100);
    EXPECT_DOUBLE_EQ(g.DeviceClip()->right, 150);
    g.AddLine(0, 0, 1, 1);
    ASSERT_TRUE(g.Last("AddLine")->clip.has_value());
    EXPECT_DOUBLE_EQ(g.Last("AddLine")->clip->left, 100);
    g.PopClip();
    EXPECT_FALSE(g.DeviceClip().has_value());
}

TEST(RecordingGraphics, NestedClipsIntersect) {
    CKVRecordingGraphics g;
    g.PushClipRect(0, 0, 100, 100);
    g.PushClipRect(50, -10, 100, 30);
    ASSERT_TRUE(g.DeviceClip().has_value());
    // The arguments are x, y, width and height: the second clip spans 50 to 150 across and -10 to
    // 20 down, and the first cuts it to 50-100 by 0-20.
    EXPECT_DOUBLE_EQ(g.DeviceClip()->left, 50);
    EXPECT_DOUBLE_EQ(g.DeviceClip()->top, 0);
    EXPECT_DOUBLE_EQ(g.DeviceClip()->right, 100);
    EXPECT_DOUBLE_EQ(g.DeviceClip()->bottom, 20);
    g.PopClip();
    EXPECT_DOUBLE_EQ(g.DeviceClip()->left, 0);
}

int g_asserts = 0;
void CountAssert(const char*, const char*, const char*, int) {
    ++g_asserts;
}

TEST(RecordingGraphics, PopsOnEmptyStacksAreIgnoredAndAssert) {
    auto previous = hmp::platform::SetDebugAssertHandler(&CountAssert);
    g_asserts = 0;
    CKVRecordingGraphics g;
    g.Translate(7, 0);
    g.PopTransform();
    g.PopClip();
    // Put back before the checks, so that later tests do not count their asserts here.
    hmp::platform::SetDebugAssertHandler(previous);
#ifndef NDEBUG
    EXPECT_EQ(g_asserts, 2);
#endif
    g.AddLine(0, 0, 0, 0);
    ExpectPoint(g.Last("AddLine")->device[0], 7, 0);
}

TEST(RecordingGraphics, TextMeasuresWithTheFixedAdvance) {
    CKVRecordingGraphics g;
    CKVFont font(u"Arial", 10);
    double width = -1;
    // Without a brush it only measures.
    EXPECT_EQ(g.DrawTextAt(0, 0, u"abc  ", -1, font, nullptr, &width), 0);
    EXPECT_DOUBLE_EQ(width, 18.0);
    EXPECT_EQ(g.Count("DrawTextAt"), 0u);
    double widths[4] = {};
    // The array's four entries stop the first call, though the text has nine characters. The given
    // length of two stops the second.
    EXPECT_EQ(g.MeasureCharWidths(u"a b c d e", -1, font, widths, 4), 4);
    EXPECT_EQ(g.MeasureCharWidths(u"a b", 2, font, widths, 4), 2);
}

}  // namespace
