#pragma once
// The bar of one task in the Gantt chart: a drawing of the chart's drawing kernel that the
// Gantt controller places in chart coordinates and feeds through IQLDTaskDrawing. It paints a
// rounded bar (task), a bracket (phase) or a diamond (milestone), the completed part, the text
// to its right, a deadline marker, the critical outline and the link-drag halo.
//
// The bar owns two drag handles (complete and deadline) beside the kernel's resize handles.
// Placing a handle in code is silent; only a mouse-driven move of a handle reaches the bar as
// an origin-change announcement, and the bar then re-places the handle inside its limits and
// posts event 4096 or 4097 (never from a drag-preview copy, which is a temporary drawing).
//
// Origin, size and the shown state are kept outside undo (the controller places bars from the
// model after every change); text, kind, deadline and critical flag are undone with the
// kernel's update bracket.

#include <cstdint>
#include <memory>
#include <string>

#include "drawing/active_zone.h"
#include "drawing/draw_kernel_event.h"
#include "drawing/drawing.h"
#include "drawing/manager.h"

// The controllers' view of a task bar. All x and y are chart coordinates.
class IQLDTaskDrawing {
public:
    virtual ~IQLDTaskDrawing() = default;
    // Null stores an empty text; the measured width is forgotten.
    virtual void SetText(const char16_t* text) = 0;
    virtual const char16_t* GetText() const = 0;
    // The bar from x to right (at least 3 wide; a milestone is the 10 x 10 square around x),
    // its centre line at centreY.
    virtual void SetBarSpan(double x, double right, double centreY) = 0;
    // 0 task, 1 phase, 2 milestone; only a task shows its resize and complete handles.
    virtual void SetKind(int32_t kind) = 0;
    // The completed part ends at x, clamped to [0, maxLength] (-1: the bar's width).
    virtual void SetCompleteX(double x, double maxLength) = 0;
    virtual void SetDeadline(double x, bool shown) = 0;
    // The deadline's x relative to the bar's origin.
    virtual double GetDeadlineOffset() const = 0;
    // The complete handle's x + 5, within [0, bar width]; 0 without the handle.
    virtual double GetCompleteLength() const = 0;
    virtual void SetCritical(bool critical) = 0;
    // The end of one full update; nothing to do.
    virtual void EndUpdate() = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void SetCentreY(double y) = 0;
};

class CQLDTaskDrawingProp : public CZRDDrawingProp {
public:
    // The deadline offset compares exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::u16string text;
    int32_t kind = 0;
    double deadline_offset = 0.0;
    bool deadline_shown = false;
    bool critical = false;
};

// The two drag handles: plain zones with a class of their own, so the bar tells them apart.
class CQLDTaskCompleteActiveZone : public CZRDActiveZone {
public:
    using CZRDActiveZone::CZRDActiveZone;
    const ClassID* GetTypeDescriptor() const override;
};

class CQLDTaskDeadlineActiveZone : public CZRDActiveZone {
public:
    using CZRDActiveZone::CZRDActiveZone;
    const ClassID* GetTypeDescriptor() const override;
};

// Events of a dragged handle; they carry the bar, which outlives the immediate delivery.
class CQLDDrawKernelEventTaskBase : public CZRDDrawKernelEvent {
public:
    explicit CQLDDrawKernelEventTaskBase(IQLDTaskDrawing* drawing) : drawing_(drawing) {}
    IQLDTaskDrawing* GetTaskDrawing() const { return drawing_; }

private:
    IQLDTaskDrawing* drawing_;
};

// The complete handle was dragged: the bar's complete length is the new completed length.
class CQLDDrawKernelEventTaskCompleteUpdate : public CQLDDrawKernelEventTaskBase {
public:
    static constexpr CZRDDrawKernelEventEnum kId = 0x1000;
    using CQLDDrawKernelEventTaskBase::CQLDDrawKernelEventTaskBase;
    CZRDDrawKernelEventEnum GetEventID() const override { return kId; }
    bool IsKindOf(CZRDDrawKernelEventEnum id) const override { return id == kId; }
};

// The deadline handle was dragged: the bar's deadline offset is the new deadline position.
class CQLDDrawKernelEventTaskDeadlineUpdate : public CQLDDrawKernelEventTaskBase {
public:
    static constexpr CZRDDrawKernelEventEnum kId = 0x1001;
    using CQLDDrawKernelEventTaskBase::CQLDDrawKernelEventTaskBase;
    CZRDDrawKernelEventEnum GetEventID() const override { return kId; }
    bool IsKindOf(CZRDDrawKernelEventEnum id) const override { return id == kId; }
};

class CQLDTaskDrawing : public CZRDDrawing, public IQLDTaskDrawing {
public:
    static constexpr int32_t kTask = 0;
    static constexpr int32_t kPhase = 1;
    static constexpr int32_t kMilestone = 2;
    static constexpr double kHeight = 10.0;
    static constexpr double kMinWidth = 3.0;
    // Handles are this wide and stand half of it left of what they mark.
    static constexpr double kHandleWidth = 10.0;
    static constexpr double kHandleHalf = 5.0;
    // Handle mask of the kernel's left and right edge handles.
    static constexpr int32_t kLeftRightHandles = 3;
    // Style attributes of the chart's bars.
    static constexpr int32_t kCompletedSecondColor = 256;
    static constexpr int32_t kCompletedFirstColor = 257;
    static constexpr int32_t kCompletedPattern = 258;
    static constexpr int32_t kPhaseSecondColor = 259;
    static constexpr int32_t kPhaseFirstColor = 260;
    static constexpr int32_t kPhasePattern = 261;
    static constexpr int32_t kMilestoneLineColor = 262;
    static constexpr int32_t kMilestoneSecondColor = 263;
    static constexpr int32_t kMilestoneFirstColor = 264;
    static constexpr int32_t kMilestonePattern = 265;
    static constexpr int32_t kDeadlineLineColor = 266;
    static constexpr int32_t kDeadlineSecondColor = 267;
    static constexpr int32_t kDeadlineFirstColor = 268;
    static constexpr int32_t kDeadlinePattern = 269;

    explicit CQLDTaskDrawing(CZRDContext* context);
    // The chart's shapes for the printed legend, in a box 10 high, with the style's colours:
    // a task bar (kTask), a phase (kPhase), a milestone diamond (kMilestone), a deadline marker
    // (kDeadlineSample) and a link arrow (kLinkSample).
    static constexpr int32_t kDeadlineSample = 3;
    static constexpr int32_t kLinkSample = 4;
    static void PaintSample(IKVGraphics& graphics, CZRDStyle* style, int32_t sample,
                            const CZRRect& box);
    ~CQLDTaskDrawing() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The drawing part, then text, kind, deadline offset, deadline shown, critical.
    void Serialize(CZRArch& archive) override;
    // Geometry and visibility outside undo, the record's defaults, then (unless a load is
    // running, which brings the handles back as stored children) the handles.
    void Reset() override;
    // Horizontal only; the deadline keeps its chart x.
    void MoveBy(const CZRSize& delta) override;
    // Drags of the bar's own handles; everything else as any drawing.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    // The drawing's copy, then deadline, text and kind of another bar; never the critical flag.
    void CopyFrom(CZRDDrawing& other) override;
    // Handles that the kind or the deadline hide are not hit, whatever a document stored.
    CZRDActiveZone* HitTest(const CZRPoint& point) override;
    // True while the text still needs measuring.
    bool UpdateBounds(const CZRRect* clip, IKVGraphics* graphics = nullptr) override;
    void Paint(IKVGraphics& graphics) override;
    // Grows by the text and the deadline marker, then by 5 all round.
    void AdjustInvalidRect(CZRRect& rect) override;
    // The kernel's resize handles, then the complete and deadline handles.
    void LayoutResizeHandles() override;
    void LayoutMovedHandles() override;
    // Clears the measured flag, so the next paint measures again.
    virtual void ForgetTextWidth() { text_measured_ = false; }

    // While one lives, a bar made leaves its resize handles as they are made instead of laying
    // them out at size 0: its maker places it at once, and that lays them out with the bar's
    // geometry. PlaceHandlesLeftUnplaced lays out those of a bar that was not placed after
    // all, as its making would have.
    class HandlesPlacedLater {
    public:
        HandlesPlacedLater() { ++depth_; }
        ~HandlesPlacedLater() { --depth_; }
        HandlesPlacedLater(const HandlesPlacedLater&) = delete;
        HandlesPlacedLater& operator=(const HandlesPlacedLater&) = delete;
        static bool IsOn() { return depth_ > 0; }

    private:
        static inline int32_t depth_ = 0;
    };
    void PlaceHandlesLeftUnplaced();
    bool AreHandlesUnplaced() const { return handles_unplaced_; }

    // The bar's reactions to a mouse-driven move of its handles.
    void CompleteDragged(double dx);
    void DeadlineDragged(double dx);

    // IQLDTaskDrawing (and the drawing's own text operations)
    void SetText(const char16_t* text) override;
    const char16_t* GetText() const override;
    int32_t GetTextLength() const override;
    void SetBarSpan(double x, double right, double centreY) override;
    void SetKind(int32_t kind) override;
    void SetCompleteX(double x, double maxLength) override;
    void SetDeadline(double x, bool shown) override;
    double GetDeadlineOffset() const override;
    double GetCompleteLength() const override;
    void SetCritical(bool critical) override;
    void EndUpdate() override {}
    void SetShown(bool shown) override;
    void SetCentreY(double y) override;

    int32_t GetKind() const;
    bool IsDeadlineShown() const;
    bool IsCritical() const;
    bool IsTextMeasured() const { return text_measured_; }
    double GetTextWidth() const { return text_width_; }
    CZRDActiveZone* GetCompleteHandle() const;
    CZRDActiveZone* GetDeadlineHandle() const;

private:
    // One bracket: repaint, change the record, repaint; nothing when `same` holds.
    template <class Same, class Change>
    void ChangeRecord(Same same, Change change);
    const CQLDTaskDrawingProp* Record() const;
    // The complete handle's length within a bar of the width.
    static double CompleteLengthOf(const CZRDActiveZone& handle, double width);
    // Both handles in one walk of the zones; null for one missing.
    void FindBarHandles(CZRDActiveZone*& complete, CZRDActiveZone*& deadline) const;
    // Whether the zone may be hit and should show under the current kind and deadline.
    bool ZoneAllowed(const CZRDActiveZone* zone) const;
    void ShowTaskHandles(bool shown);
    // The path of a rounded bar over the rectangle.
    static void AddBarShape(IKVGraphics& graphics, double left, double top, double right,
                            double bottom);
    void PaintTaskBody(IKVGraphics& graphics, CZRDStyle* style, bool translucent);
    void PaintPhase(IKVGraphics& graphics, CZRDStyle* style, bool translucent);
    void PaintMilestone(IKVGraphics& graphics, CZRDStyle* style, bool translucent);
    void PaintText(IKVGraphics& graphics, CZRDStyle* style, bool translucent);
    void PaintDeadline(IKVGraphics& graphics, CZRDStyle* style, bool translucent);
    void PaintCritical(IKVGraphics& graphics, bool translucent);
    void PaintHalo(IKVGraphics& graphics);
    void PostTaskEvent(std::unique_ptr<CQLDDrawKernelEventTaskBase> event);

    bool text_measured_ = false;
    double text_width_ = 0.0;
    // Made under HandlesPlacedLater and not laid out since.
    bool handles_unplaced_ = false;
    // Made under HandlesPlacedLater, with the task's handles shown, and given no kind since: a
    // first kind for a task finds them as it wants them, without a walk over the handles.
    bool task_handles_as_made_ = false;
};

namespace hmp::gantt {

// The creators of the bar and its two handle classes, for the chart's draw manager.
void RegisterTaskDrawingCreators(CZRDManager::CreatorMap& creators);

}  // namespace hmp::gantt
