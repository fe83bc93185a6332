#pragma once
// The draw manager of the chart kernels (the Gantt chart and the network diagram): the
// kernel's draw manager plus what the charts need. It creates task bars and links for the
// controllers, registers the creators of the chart drawings and sets up the single
// network-node style (inheriting the chart's default style) whenever its state is reset.
//
// Link drag: a selected task bar dragged more than 10 units up or down from its press row
// stops moving and draws a rubber band from its centre to the pointer instead; the bar under
// the pointer is highlighted, and the release posts one end-of-drag event (id 12) with the
// source bar, the drawing under the release point and that point, from which the Gantt
// controller makes a finish-to-start link. Back within 10 units the bar moves again.
//
// Header strip: presses and releases at window y up to the header height are ignored, moves
// there count as leaving the view; a link drag released there ends as a cancel.

#include <cstdint>

#include "drawing/draw_manager.h"
#include "drawing/style.h"

class CQLDTaskDrawing;
class CQLDGanttLink;
class CQLDNDItemDrawing;
class IQLDNDItemDrawing;
class IQLDTaskDrawing;
class IQLDGanttLink;
class IZRDDrawing;

// The network-node style: a style of its own class, one per kernel. Its attributes 270-285
// are set by the draw manager; the rest it inherits from the kernel's default style.
class CQLNDStyle : public CZRDStyle {
public:
    using CZRDStyle::CZRDStyle;
    const ClassID* GetTypeDescriptor() const override;
    // The draw manager fills the one node style when it is registered; a load replaces those
    // attributes instead of leaving them behind.
    void Serialize(CZRArch& archive) override { SerializeFilledAnew(archive); }
};

class CQLGanttDrawManager : public CZRDDrawManager {
public:
    explicit CQLGanttDrawManager(CZRDContext* context);
    ~CQLGanttDrawManager() override;

    const ClassID* GetTypeDescriptor() const override;
    // The kernel's creators, then the chart drawings', the handles' and the node style's
    // (single-instance).
    void RegisterCreators(CreatorMap& creators) override;
    // The kernel's first layer, then the state reset.
    void OnRegistered() override;
    // The kernel's reset, then the network-node style set up again (its parent and its 16
    // values).
    void ResetState() override;
    // Sets the header height to 0.
    void Reset() override;

    // A new bar in the drawing list; null when none can be made.
    virtual CQLDTaskDrawing* CreateTaskDrawing();
    virtual IQLDTaskDrawing* CreateTaskDrawingInterface();
    // A new link of the type between the two drawings, in the drawing list.
    virtual CQLDGanttLink* CreateLink(int32_t type, CZRDDrawing* from, CZRDDrawing* to);
    // Null, and nothing made, when either end is missing.
    virtual IQLDGanttLink* CreateLinkInterface(int32_t type, IZRDDrawing* from, IZRDDrawing* to);
    // A new network box (both sections open, the node style) in the drawing list.
    virtual CQLDNDItemDrawing* CreateNetworkNode();
    virtual IQLDNDItemDrawing* CreateNetworkNodeInterface();

    // The window strip at the top (down to this y) that the mouse tools ignore.
    double GetHeaderHeight() const { return header_height_; }
    void SetHeaderHeight(double height) { header_height_ = height; }
    CQLNDStyle* GetNodeStyle() const;

    // --- link drag ---------------------------------------------------------------------------
    // With a task bar selected first: while moving, true farther than 10 from the press row;
    // while dragging a link, true nearer than 10.
    bool CanSwitchDragMode(const CZRPoint& point);
    // The rubber band starts at the source's centre; the source shows its halo.
    void BeginUserDrag() override;
    // Halos off, the view repainted.
    void CancelUserDrag();
    // The rubber band follows the point; a task bar under it (other than the source) is the
    // target and shows its halo.
    void UserDragMove(const CZRPoint& point);
    // Posts the end-of-drag event with the drawing under the point, the source and the point.
    void EndUserDrag(const CZRPoint& point);
    const CZRPoint& GetLinkDragPoint() const { return link_drag_point_; }
    CZRDDrawing* GetLinkDragTarget() const;

    // The kernel's paint, then the rubber band of a link drag.
    void Paint(IKVGraphics& graphics, const CZRRect& update) override;
    // Below the header strip: bars and links scrolled under the date band stay hidden by it.
    CZRRect DrawingsClip(const CZRRect& visible) override;

    // Mouse input in view coordinates, through the header-strip filter.
    int32_t OnMouseMove(double x, double y, uint32_t flags) override;
    int32_t OnLButtonDown(double x, double y, uint32_t flags) override;
    int32_t OnLButtonUp(double x, double y, uint32_t flags) override;

    // The kernel's hooks of the mouse-tool states, answered by the link drag.
    bool ShouldStartUserDrag(const CZRPoint& point) override { return CanSwitchDragMode(point); }
    void EndUserDrag() override { CancelUserDrag(); }
    void UserDragMove(uint32_t flags, const CZRPoint& point) override { UserDragMove(point); }
    void UserDragDrop(uint32_t flags, const CZRPoint& point) override { EndUserDrag(point); }

private:
    void SetUpNodeStyle();
    // Whether the view point lies in the header strip of the window.
    bool InHeaderStrip(double x, double y);
    // The first selected drawing, null when nothing is selected.
    CZRDDrawing* FirstSelected() const;
    void SetLinkHighlight(CZRDDrawing* drawing, bool on);

    double header_height_ = 0.0;
    CZRPoint link_drag_point_;
    CZRDDrawingRef link_target_;
    CZRDStyleRef node_style_;
};
