#pragma once
// What the drawing kernel tells the application about the user's work with drawings. Events
// are queued objects the draw manager's event manager delivers to registered listeners (the
// chart controllers turn them into model changes); each class answers exactly its own id.
// Notifications are broadcast at once through the draw manager and carry an answer field the
// raiser reads back.
//
// The event manager drops events posted while it delivers, and a flush that starts during
// another does nothing.

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/notification.h"
#include "framework/services/geometry.h"

class IZRDDrawing;

using CZRDDrawKernelEventEnum = int32_t;
using CZRDDrawKernelEvent = CZREventT<CZRDDrawKernelEventEnum>;
using CZRDDrawKernelEventManager = CZREventManagerT<CZRDDrawKernelEventEnum>;
using CZRDDrawKernelEventListener = CZREventListenerT<CZRDDrawKernelEventEnum>;

namespace hmp::drawing {

// The kernel's event ids; the application's start at kFirstApplicationEvent.
enum DrawKernelEventId : CZRDDrawKernelEventEnum {
    kEventResizeDrawing = 0,
    kEventMoveDrawing = 1,
    kEventBeforeEndMoving = 2,
    kEventMovingDrawing = 3,
    kEventClickOnFreeSpace = 4,
    kEventChangeSelection = 11,
    kEventEndUserDrag = 12,
    kEventMouseRightUp = 13,
    kEventAddRelation = 14,
    kEventStartDragNDrop = 16,
    kFirstApplicationEvent = 0x1000,
};

// An event class of one fixed id: it answers that id and its id test holds for it alone.
template <CZRDDrawKernelEventEnum Id>
class DrawKernelEvent : public CZRDDrawKernelEvent {
public:
    static constexpr CZRDDrawKernelEventEnum kId = Id;
    CZRDDrawKernelEventEnum GetEventID() const override { return Id; }
    bool IsKindOf(CZRDDrawKernelEventEnum id) const override { return id == Id; }
};

}  // namespace hmp::drawing

// One moved drawing and its origin.
struct CZRDDrawKernelMoveEntry {
    IZRDDrawing* drawing = nullptr;
    CZRPoint origin;
};
using CZRDDrawKernelMoveList = std::vector<CZRDDrawKernelMoveEntry>;

// A resize handle was released: the drawing and its new size.
class CZRDDrawKernelEventResizeDrawing
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventResizeDrawing> {
public:
    CZRDDrawKernelEventResizeDrawing(IZRDDrawing* drawing, const CZRSize& size)
        : drawing_(drawing), size_(size) {}
    IZRDDrawing* GetDrawing() const { return drawing_; }
    const CZRSize& GetSize() const { return size_; }

private:
    IZRDDrawing* drawing_;
    CZRSize size_;
};

// The selected drawings were moved: each with its new origin.
class CZRDDrawKernelEventMoveDrawing
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventMoveDrawing> {
public:
    explicit CZRDDrawKernelEventMoveDrawing(CZRDDrawKernelMoveList entries)
        : entries_(std::move(entries)) {}
    const CZRDDrawKernelMoveList& GetEntries() const { return entries_; }

private:
    CZRDDrawKernelMoveList entries_;
};

// A move is about to be carried out. A listener that sets the raiser's cancel byte stops it.
class CZRDDrawKernelEventBeforeEndMoving
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventBeforeEndMoving> {
public:
    CZRDDrawKernelEventBeforeEndMoving(CZRDDrawKernelMoveList entries, const CZRSize& delta,
                                       uint32_t modifiers, uint8_t* cancel)
        : entries_(std::move(entries)), delta_(delta), modifiers_(modifiers), cancel_(cancel) {}
    const CZRDDrawKernelMoveList& GetEntries() const { return entries_; }
    const CZRSize& GetDelta() const { return delta_; }
    uint32_t GetModifiers() const { return modifiers_; }
    // Nothing when the raiser gave no byte.
    void Cancel() const {
        if (cancel_) {
            *cancel_ = 1;
        }
    }

private:
    CZRDDrawKernelMoveList entries_;
    CZRSize delta_;
    uint32_t modifiers_;
    uint8_t* cancel_;
};

// Drawings are being moved (on every pointer move).
class CZRDDrawKernelEventMovingDrawing
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventMovingDrawing> {
public:
    explicit CZRDDrawKernelEventMovingDrawing(CZRDDrawKernelMoveList entries)
        : entries_(std::move(entries)) {}
    const CZRDDrawKernelMoveList& GetEntries() const { return entries_; }

private:
    CZRDDrawKernelMoveList entries_;
};

// A point event: a double click on empty space.
class CZRDDrawKernelEventClickOnFreeSpace
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventClickOnFreeSpace> {
public:
    explicit CZRDDrawKernelEventClickOnFreeSpace(const CZRPoint& point) : point_(point) {}
    const CZRPoint& GetPoint() const { return point_; }

private:
    CZRPoint point_;
};

class CZRDDrawKernelEventChangeSelection
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventChangeSelection> {};

// An application drag ended over the first selected drawing; the drop data are the raiser's.
// A drag from one drawing onto another (the chart's link drag) also names the drawing under
// the release point (null over free space) and that point; its source is the first selected
// drawing.
class CZRDDrawKernelEventEndUserDrag
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventEndUserDrag> {
public:
    CZRDDrawKernelEventEndUserDrag(IZRDDrawing* drawing, const void* data)
        : drawing_(drawing), data_(data) {}
    CZRDDrawKernelEventEndUserDrag(IZRDDrawing* target, IZRDDrawing* source, const CZRPoint& point)
        : drawing_(source), target_(target), point_(point) {}
    IZRDDrawing* GetDrawing() const { return drawing_; }
    const void* GetData() const { return data_; }
    IZRDDrawing* GetSource() const { return drawing_; }
    IZRDDrawing* GetTarget() const { return target_; }
    const CZRPoint& GetPoint() const { return point_; }

private:
    IZRDDrawing* drawing_;
    const void* data_ = nullptr;
    IZRDDrawing* target_ = nullptr;
    CZRPoint point_;
};

// The right button was released at the point, over the drawing (null over empty space).
class CZRDDrawKernelEventMouseRightUp
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventMouseRightUp> {
public:
    CZRDDrawKernelEventMouseRightUp(const CZRPoint& point, IZRDDrawing* drawing)
        : point_(point), drawing_(drawing) {}
    const CZRPoint& GetPoint() const { return point_; }
    IZRDDrawing* GetDrawing() const { return drawing_; }

private:
    CZRPoint point_;
    IZRDDrawing* drawing_;
};

// The relation tool was released over a drawing other than its source.
class CZRDDrawKernelEventAddRelation
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventAddRelation> {
public:
    CZRDDrawKernelEventAddRelation(IZRDDrawing* source, IZRDDrawing* target, int32_t kind,
                                   int32_t value)
        : source_(source), target_(target), kind_(kind), value_(value) {}
    IZRDDrawing* GetSource() const { return source_; }
    IZRDDrawing* GetTarget() const { return target_; }
    int32_t GetKind() const { return kind_; }
    int32_t GetValue() const { return value_; }

private:
    IZRDDrawing* source_;
    IZRDDrawing* target_;
    int32_t kind_;
    int32_t value_;
};

class CZRDDrawKernelEventStartDragNDrop
    : public hmp::drawing::DrawKernelEvent<hmp::drawing::kEventStartDragNDrop> {};

// A question or an announcement broadcast through the draw manager; a listener answers by
// setting the answer non-zero.
class CZRDrawKernelNotificationMessage : public CZRNotificationMessage {
public:
    // The content rectangle (a CZRRect) was computed; listeners may enlarge it.
    static constexpr int32_t kContentRect = 0;
    // May a relation start or end at the drawing.
    static constexpr int32_t kRelationQuery = 1;
    // Should a drag paint its outline over the drawing.
    static constexpr int32_t kDragFeedbackQuery = 2;
    // The pointer entered the drawing.
    static constexpr int32_t kPointerEntered = 3;

    CZRDrawKernelNotificationMessage(int32_t code, void* subject)
        : CZRNotificationMessage(code), subject_(subject) {}
    const ClassID* GetTypeDescriptor() const override;

    void* GetSubject() const { return subject_; }
    int32_t GetAnswer() const { return answer_; }
    void SetAnswer(int32_t answer) { answer_ = answer; }

private:
    void* subject_;
    int32_t answer_ = 0;
};
