// Dragging a bar's complete and deadline handles: the handle moves as the kernel's mouse states
// move a zone (MoveBy, which announces the move to the bar), the bar keeps it within its limits
// and posts events 4096 / 4097, delivered at once.
#include <gtest/gtest.h>

#include "task_bar_fixture.h"

namespace hmp::gantt::test {
namespace {

constexpr int32_t kComplete = 0x1000;
constexpr int32_t kDeadline = 0x1001;

// A task bar from 10 to 50 (40 wide) with 20 completed, its deadline at 60.
struct DragFixture {
    DragFixture() {
        bar = k.NewBar(CQLDTaskDrawing::kTask, 10.0, 50.0, 20.0, 30.0);
        k.InBracket([&] { bar->SetDeadline(60.0, true); });
        k.recorder.events.clear();
    }
    // One pointer move of a handle, inside the bracket the mouse states hold.
    void Drag(CZRDActiveZone* handle, double dx, double dy) {
        k.InBracket([&] { handle->MoveBy(CZRSize(dx, dy)); });
    }
    BarKernel k;
    CQLDTaskDrawing* bar = nullptr;
};

TEST(TaskBarCompleteDrag, EveryHorizontalMovePostsTheClampedLength) {
    struct Case {
        double dx;
        double length;  // after the drag, and in every event
        size_t events;
    };
    const Case cases[] = {
        {5.0, 25.0, 1},  {-7.5, 12.5, 1}, {20.0, 40.0, 1},  // exactly to the end
        {35.0, 40.0, 2},  // past the end: the clamp's move posts too
        {-20.0, 0.0, 1},  // exactly to the start
        {-60.0, 0.0, 2},  // left of the bar
    };
    for (const Case& c : cases) {
        DragFixture f;
        f.Drag(f.bar->GetCompleteHandle(), c.dx, 0.0);
        EXPECT_EQ(f.bar->GetCompleteLength(), c.length) << c.dx;
        EXPECT_EQ(f.bar->GetCompleteHandle()->GetOrigin().x, c.length - 5.0) << c.dx;
        ASSERT_EQ(f.k.recorder.events.size(), c.events) << c.dx;
        for (const SeenEvent& seen : f.k.recorder.events) {
            EXPECT_EQ(seen.id, kComplete);
            EXPECT_EQ(seen.bar, static_cast<IQLDTaskDrawing*>(f.bar));
            EXPECT_EQ(seen.complete_length, c.length) << c.dx;
        }
    }
}

TEST(TaskBarCompleteDrag, HandleAtTheEndDraggedRightPostsTwiceWithTheFullWidth) {
    DragFixture f;
    f.k.InBracket([&] { f.bar->SetCompleteX(50.0, -1.0); });
    ASSERT_TRUE(f.k.recorder.events.empty());
    f.Drag(f.bar->GetCompleteHandle(), 10.0, 0.0);
    ASSERT_EQ(f.k.recorder.events.size(), 2u);
    EXPECT_EQ(f.k.recorder.events[0].complete_length, 40.0);
    EXPECT_EQ(f.k.recorder.events[1].complete_length, 40.0);
    EXPECT_EQ(f.bar->GetCompleteHandle()->GetOrigin().x, 35.0);
}

TEST(TaskBarCompleteDrag, SeveralMovesPostOneEventEach) {
    DragFixture f;
    CZRDActiveZone* handle = f.bar->GetCompleteHandle();
    for (double dx : {3.0, 3.0, -1.0}) {
        f.Drag(handle, dx, 2.0);
    }
    ASSERT_EQ(f.k.recorder.events.size(), 3u);
    EXPECT_EQ(f.k.recorder.events[2].complete_length, 25.0);
    // The vertical parts were undone each time.
    EXPECT_EQ(handle->GetOrigin().y, 0.0);
    EXPECT_EQ(handle->GetAbsoluteOrigin().y, 15.0);
}

TEST(TaskBarDrags, VerticalMovesPostAndChangeNothing) {
    DragFixture f;
    const double length = f.bar->GetCompleteLength();
    const double offset = f.bar->GetDeadlineOffset();
    f.k.Undo().ClearAll();
    f.Drag(f.bar->GetCompleteHandle(), 0.0, 12.0);
    f.Drag(f.bar->GetDeadlineHandle(), 0.0, -4.0);
    EXPECT_TRUE(f.k.recorder.events.empty());
    EXPECT_EQ(f.bar->GetCompleteLength(), length);
    EXPECT_EQ(f.bar->GetDeadlineOffset(), offset);
    EXPECT_EQ(f.bar->GetCompleteHandle()->GetOrigin().y, 0.0);
    EXPECT_EQ(f.bar->GetDeadlineHandle()->GetOrigin().y, 0.0);
    EXPECT_EQ(f.k.Steps(), 0);
}

TEST(TaskBarDeadlineDrag, MovesTheMarkerByDxOnEitherSideOfTheBar) {
    struct Case {
        double dx, dy;
        double offset;
    };
    const Case cases[] = {
        {4.0, 0.0, 54.0},
        {-30.0, 3.0, 20.0},   // onto the bar, the vertical part dropped
        {-75.0, 0.0, -25.0},  // left of the bar: no clamp
        {100.0, -2.0, 150.0},
    };
    for (const Case& c : cases) {
        DragFixture f;
        f.Drag(f.bar->GetDeadlineHandle(), c.dx, c.dy);
        EXPECT_EQ(f.bar->GetDeadlineOffset(), c.offset) << c.dx;
        EXPECT_EQ(f.bar->GetDeadlineHandle()->GetOrigin().x, c.offset - 5.0);
        EXPECT_EQ(f.bar->GetDeadlineHandle()->GetOrigin().y, 0.0);
        ASSERT_EQ(f.k.recorder.events.size(), 1u) << c.dx;
        EXPECT_EQ(f.k.recorder.events[0].id, kDeadline);
        EXPECT_EQ(f.k.recorder.events[0].deadline_offset, c.offset);
        // The completion did not move.
        EXPECT_EQ(f.bar->GetCompleteLength(), 20.0);
    }
}

TEST(TaskBarDeadlineDrag, IsOneUndoStep) {
    DragFixture f;
    f.k.Undo().ClearAll();
    f.Drag(f.bar->GetDeadlineHandle(), 8.0, 0.0);
    EXPECT_EQ(f.k.Steps(), 1);
    ASSERT_TRUE(f.k.Undo().Undo());
    EXPECT_EQ(f.bar->GetDeadlineOffset(), 50.0);
}

TEST(TaskBarDrags, APreviewCopyChangesButNeverPosts) {
    DragFixture f;
    CQLDTaskDrawing* copy = nullptr;
    f.k.InBracket([&] { copy = dynamic_cast<CQLDTaskDrawing*>(f.bar->Clone()); });
    ASSERT_NE(copy, nullptr);
    copy->SetTemporary(true);
    f.Drag(copy->GetCompleteHandle(), 5.0, 0.0);
    f.Drag(copy->GetCompleteHandle(), 50.0, 0.0);
    f.Drag(copy->GetDeadlineHandle(), -12.0, 0.0);
    EXPECT_EQ(copy->GetCompleteLength(), 40.0);
    EXPECT_EQ(copy->GetDeadlineOffset(), 38.0);
    EXPECT_TRUE(f.k.recorder.events.empty());
    // The bar it was copied from is untouched.
    EXPECT_EQ(f.bar->GetCompleteLength(), 20.0);
    EXPECT_EQ(f.bar->GetDeadlineOffset(), 50.0);
}

TEST(TaskBarDrags, PlacingHandlesInCodePostsNothing) {
    DragFixture f;
    f.k.InBracket([&] {
        f.bar->SetCompleteX(45.0, -1.0);
        f.bar->SetCompleteX(90.0, -1.0);
        f.bar->SetDeadline(20.0, true);
        f.bar->SetDeadline(80.0, false);
        f.bar->SetBarSpan(0.0, 30.0, 40.0);
        f.bar->MoveBy(CZRSize(4.0, 0.0));
    });
    EXPECT_TRUE(f.k.recorder.events.empty());
    // And the completion typed elsewhere stays as placed, not re-snapped.
    EXPECT_EQ(f.bar->GetCompleteLength(), 30.0);
}

TEST(TaskBarDrags, EventClassesAnswerOnlyTheirOwnIds) {
    DragFixture f;
    const CQLDDrawKernelEventTaskCompleteUpdate complete(f.bar);
    const CQLDDrawKernelEventTaskDeadlineUpdate deadline(f.bar);
    EXPECT_EQ(complete.GetEventID(), 4096);
    EXPECT_EQ(deadline.GetEventID(), 4097);
    EXPECT_TRUE(complete.IsKindOf(4096));
    EXPECT_FALSE(complete.IsKindOf(4097));
    EXPECT_TRUE(deadline.IsKindOf(4097));
    EXPECT_FALSE(deadline.IsKindOf(4096));
    EXPECT_EQ(deadline.GetTaskDrawing(), static_cast<IQLDTaskDrawing*>(f.bar));
}

}  // namespace
}  // namespace hmp::gantt::test
