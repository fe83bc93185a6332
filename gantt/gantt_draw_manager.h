#pragma once
// The draw manager of the chart kernels (the Gantt chart and the network diagram): the
// kernel's draw manager plus what the charts need. It creates task bars and links for the
// controllers, registers the creators of the chart drawings and sets up the single
// network-node style (inheriting the chart's default style) whenever its state is reset.

#include <cstdint>

#include "drawing/draw_manager.h"
#include "drawing/style.h"

class CQLDTaskDrawing;
class CQLDGanttLink;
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
    // Sets the network-node style up again (its parent and its 16 values).
    void ResetState();

    // A new bar in the drawing list; null when none can be made.
    virtual CQLDTaskDrawing* CreateTaskDrawing();
    virtual IQLDTaskDrawing* CreateTaskDrawingInterface();
    // A new link of the type between the two drawings, in the drawing list.
    virtual CQLDGanttLink* CreateLink(int32_t type, CZRDDrawing* from, CZRDDrawing* to);
    // Null, and nothing made, when either end is missing.
    virtual IQLDGanttLink* CreateLinkInterface(int32_t type, IZRDDrawing* from, IZRDDrawing* to);

    // The window strip at the top (down to this y) that the mouse tools ignore.
    double GetHeaderHeight() const { return header_height_; }
    void SetHeaderHeight(double height) { header_height_ = height; }
    CQLNDStyle* GetNodeStyle() const;

private:
    void SetUpNodeStyle();

    double header_height_ = 0.0;
    CZRDStyleRef node_style_;
};
