// Draw-kernel events and notifications: each event class answers its own id only, the draw
// manager delivers at once and drops what a listener posts during delivery, a listener's
// veto reaches the raiser, and notifications carry the views' answer back.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/draw_kernel_event.h"

namespace hmp::drawing::test {
namespace {

// Exercises the two channels by which the draw manager reaches outside code. Events are handed
// over as unique_ptr and reach event listeners as const references, so a listener can reply only
// through something the event points to, such as the raiser's cancel byte. Notifications reach
// broadcaster listeners as mutable messages, and the reply comes back as the return value of
// Notify. The first test builds events directly and needs no kernel; the other two build one and
// attach a small listener that stays registered for the rest of the test.
TEST(DrawKernelEvents, EachClassAnswersItsOwnIdOnly) {
    uint8_t cancel = 0;
    struct Case {
        std::shared_ptr<CZRDDrawKernelEvent> event;
        CZRDDrawKernelEventEnum id;
    };
    const Case cases[] = {
        {std::make_shared<CZRDDrawKernelEventResizeDrawing>(nullptr, CZRSize(1, 2)), 0},
        {std::make_shared<CZRDDrawKernelEventMoveDrawing>(CZRDDrawKernelMoveList{}), 1},
        {std::make_shared<CZRDDrawKernelEventBeforeEndMoving>(CZRDDrawKernelMoveList{},
                                                              CZRSize(1, 1), 0u, &cancel),
         2},
        {std::make_shared<CZRDDrawKernelEventMovingDrawing>(CZRDDrawKernelMoveList{}), 3},
        {std::make_shared<CZRDDrawKernelEventClickOnFreeSpace>(CZRPoint(1, 1)), 4},
        {std::make_shared<CZRDDrawKernelEventChangeSelection>(), 11},
        {std::make_shared<CZRDDrawKernelEventEndUserDrag>(nullptr, nullptr), 12},
        {std::make_shared<CZRDDrawKernelEventMouseRightUp>(CZRPoint(1, 1), nullptr), 13},
        {std::make_shared<CZRDDrawKernelEventAddRelation>(nullptr, nullptr, 1, 0), 14},
        {std::make_shared<CZRDDrawKernelEventStartDragNDrop>(), 16},
    };
    // 5, 15, 0x1000 and -1 belong to no case above, so an IsKindOf that accepts unknown ids fails
    // too. For the event with id 4, one of these 14 values must give true and 13 false.
    const CZRDDrawKernelEventEnum ids[] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 0x1000, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.event->GetEventID(), c.id);
        for (CZRDDrawKernelEventEnum id : ids) {
            EXPECT_EQ(c.event->IsKindOf(id), id == c.id) << id;
        }
    }
}

// Records what it is handed; can post during delivery and veto moves.
class Recorder : public CZRDDrawKernelEventListener {
public:
    explicit Recorder(CZRDDrawManager& manager) : manager_(manager) {}
    int32_t OnEvent(const CZRDDrawKernelEvent& event) override {
        ids.push_back(event.GetEventID());
        if (post_during_delivery) {
            // With the flag set, every delivery posts again, so this ends only because the manager
            // drops the post. Delivering it at once would re-enter OnEvent without end.
            manager_.PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
        }
        // The cast gives null for other event classes, so a veto touches only the
        // before-end-moving event.
        if (const auto* before = dynamic_cast<const CZRDDrawKernelEventBeforeEndMoving*>(&event);
            before && veto) {
            before->Cancel();
        }
        return 0;
    }
    std::vector<CZRDDrawKernelEventEnum> ids;
    bool post_during_delivery = false;
    bool veto = false;

private:
    CZRDDrawManager& manager_;
};

TEST(DrawKernelEvents, DeliveredAtOnceAndDroppedWhenPostedDuringDelivery) {
    BuiltKernel k;
    CZRDDrawManager& manager = *k.kernel.GetDrawManager();
    Recorder recorder(manager);
    // Events go through the event manager's own listener list; the notification test registers on
    // the draw manager itself.
    manager.GetEventManager().AddListener(&recorder);

    recorder.post_during_delivery = true;
    manager.PostEvent(std::make_unique<CZRDDrawKernelEventClickOnFreeSpace>(CZRPoint(3, 4)));
    // The listener logs 4, then posts a selection change (id 11). Had that been delivered, 11
    // would follow the 4.
    EXPECT_EQ(recorder.ids, std::vector<CZRDDrawKernelEventEnum>{4});
    // Nothing was left queued by the listener's post.
    manager.GetEventManager().Flush();
    EXPECT_EQ(recorder.ids, std::vector<CZRDDrawKernelEventEnum>{4});
    EXPECT_TRUE(manager.GetEventManager().GetFirstBatch().empty());

    // The raiser reads the cancel byte a listener set.
    recorder.post_during_delivery = false;
    for (const bool veto : {false, true}) {
        recorder.veto = veto;
        // A fresh byte each round keeps one veto from leaking into the next. Delivery happens
        // inside PostEvent, so the byte can be read right after it.
        uint8_t cancel = 0;
        manager.PostEvent(std::make_unique<CZRDDrawKernelEventBeforeEndMoving>(
            CZRDDrawKernelMoveList{}, CZRSize(5, 0), 0u, &cancel));
        EXPECT_EQ(cancel, veto ? 1 : 0);
    }
}

// Answers the relation query for one subject.
class Answerer : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* note = dynamic_cast<CZRDrawKernelNotificationMessage*>(message);
        if (note && note->GetCode() == CZRDrawKernelNotificationMessage::kRelationQuery &&
            note->GetSubject() == yes) {
            note->SetAnswer(1);
        }
        // The answer travels in the message, so the return value stays false even when one was
        // set.
        return false;
    }
    void* yes = nullptr;
};

TEST(DrawKernelEvents, NotificationsCarryTheViewsAnswerBack) {
    BuiltKernel k;
    CZRDDrawManager& manager = *k.kernel.GetDrawManager();
    int subject = 0;
    int other = 0;
    EXPECT_EQ(manager.Notify(CZRDrawKernelNotificationMessage::kRelationQuery, &subject), 0);
    Answerer answerer;
    answerer.yes = &subject;
    manager.AddListener(&answerer);
    EXPECT_NE(manager.Notify(CZRDrawKernelNotificationMessage::kRelationQuery, &subject), 0);
    // Subjects are compared by address: both ints hold 0, yet this one gets no answer.
    EXPECT_EQ(manager.Notify(CZRDrawKernelNotificationMessage::kRelationQuery, &other), 0);
    // Right subject but another code, so the answer stays 0.
    EXPECT_EQ(manager.Notify(CZRDrawKernelNotificationMessage::kPointerEntered, &subject), 0);
}

}  // namespace
}  // namespace hmp::drawing::test
