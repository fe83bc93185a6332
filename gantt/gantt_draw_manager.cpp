/*
 * Builds the chart drawings and the kernel's node style, and adds a link-drawing gesture and a
 * mouse-free header strip to the general draw manager. The creator map is what lets the state
 * reset obtain the node style by its class. During a link drag the first selected drawing is the
 * source, while the pointer position and the highlighted target are kept here between moves.
 * BeginUserDrag sets these up, each move replaces them, Paint draws the line from them, and the
 * release only posts an event, so making the link is left to whoever receives it.
 */
#include "gantt/gantt_draw_manager.h"

#include <algorithm>
#include <cmath>

#include "drawing/context.h"
#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "drawing/state_manager.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"
#include "framework/kernel/cached_cast.h"
#include "gantt/gantt_link.h"
#include "gantt/nd_item_drawing.h"
#include "gantt/task_drawing.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

// A bar dragged farther than this up or down from its press row draws a link instead.
constexpr double kLinkDragDistance = 10.0;

// Compares class records for equality, so a class with its own record is no task bar here even if
// it derives from one; null is none either.
bool IsTaskBar(const CZRDDrawing* drawing) {
    return drawing && drawing->GetTypeDescriptor() == ZR_CLASS_ID(CQLDTaskDrawing);
}

// Orders the corners, because the pointer may be left of or above the start: (50, 10) and (20, 40)
// give left 20, top 10, right 50, bottom 40.
CZRRect Span(const CZRPoint& a, const CZRPoint& b) {
    return CZRRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The live node style of the kernel, if there is one.
CQLNDStyle* LiveNodeStyle(CZRObjectManagerT<const ClassID*>* objects) {
    if (!objects) {
        return nullptr;
    }
    // Styles no longer alive are passed over, so a deleted one is not handed out again.
    for (const auto& entry : objects->GetObjects()) {
        auto* style = dynamic_cast<CQLNDStyle*>(entry.second);
        if (style && style->IsAlive()) {
            return style;
        }
    }
    return nullptr;
}

// One per kernel: making it again answers the one there is.
CZRObjectT<const ClassID*>* MakeNodeStyle(CZRContextT<const ClassID*>* context) {
    // Since an existing style can come back, a caller must be ready for one that already has a
    // base and values. A null context skips the search.
    if (CQLNDStyle* existing = LiveNodeStyle(context ? context->GetObjectManager() : nullptr)) {
        return existing;
    }
    return hmp::drawing::MakeObject<CQLNDStyle>(context);
}

// One attribute to set, either a colour or a whole number; the flag decides which half is read.
struct NodeValue {
    int32_t id;
    uint8_t red, green, blue;
    // Set for the integer attributes (then the colour is unused).
    bool integer;
    int32_t number;
};

// In the order they are set.
constexpr NodeValue kNodeValues[] = {
    {285, 46, 255, 32, false, 0},   {270, 192, 192, 192, false, 0}, {271, 223, 223, 223, false, 0},
    {272, 223, 223, 223, false, 0}, {273, 239, 239, 239, false, 0}, {274, 239, 239, 239, false, 0},
    {275, 255, 255, 255, false, 0}, {276, 255, 255, 255, false, 0}, {278, 111, 111, 111, false, 0},
    {283, 111, 111, 111, false, 0}, {284, 111, 111, 111, false, 0}, {282, 111, 111, 111, false, 0},
    {279, 0, 0, 0, true, 10},       {280, 0, 0, 0, true, 8},        {281, 0, 0, 0, true, 8},
    {277, 0, 0, 0, true, 1},
};

}  // namespace

const ClassID* CQLNDStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLNDStyle);
}

CQLGanttDrawManager::CQLGanttDrawManager(CZRDContext* context) : CZRDDrawManager(context) {}

CQLGanttDrawManager::~CQLGanttDrawManager() = default;

const ClassID* CQLGanttDrawManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLGanttDrawManager);
}

void CQLGanttDrawManager::RegisterCreators(CreatorMap& creators) {
    // The base fills the map first, so an entry below replaces one it made for the same class.
    CZRDDrawManager::RegisterCreators(creators);
    hmp::gantt::RegisterTaskDrawingCreators(creators);
    creators[ZR_CLASS_ID(CQLDGanttLink)] = &hmp::drawing::MakeObject<CQLDGanttLink>;
    creators[ZR_CLASS_ID(CQLDNDItemDrawing)] = &hmp::drawing::MakeObject<CQLDNDItemDrawing>;
    // This creator may answer the style already there, which lets SetUpNodeStyle run at each reset
    // without piling up styles.
    creators[ZR_CLASS_ID(CQLNDStyle)] = &MakeNodeStyle;
}

void CQLGanttDrawManager::OnRegistered() {
    CZRDDrawManager::OnRegistered();
    ResetState();
}

void CQLGanttDrawManager::ResetState() {
    CZRDDrawManager::ResetState();
    // Runs after the base reset, so the default style taken as parent is the one that reset left
    // in place.
    SetUpNodeStyle();
}

void CQLGanttDrawManager::Reset() {
    header_height_ = 0.0;
}

CQLNDStyle* CQLGanttDrawManager::GetNodeStyle() const {
    // The held reference is tried first. If it is empty, of another class or no longer alive, the
    // object table is searched, and the result may still be null.
    auto* style = dynamic_cast<CQLNDStyle*>(node_style_.Get());
    return style && style->IsAlive() ? style : LiveNodeStyle(GetObjectManager());
}

void CQLGanttDrawManager::SetUpNodeStyle() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Open until the method ends, so the creation, the new parent and the attributes fall into one
    // update.
    Bracket bracket(GetContext());
    auto* style = objects
                      ? dynamic_cast<CQLNDStyle*>(objects->CreateObject(ZR_CLASS_ID(CQLNDStyle)))
                      : nullptr;
    if (!style) {
        node_style_.Reset();
        return;
    }
    node_style_.Assign(style);
    if (CZRDStyleManager* styles = GetStyleManager()) {
        // The node style must not become its own parent, which would close the chain of
        // inheritance into a loop.
        if (CZRDStyle* base = styles->GetDefaultStyle(); base && base != style) {
            style->SetBaseStyle(base);
        }
    }
    for (const NodeValue& value : kNodeValues) {
        if (value.integer) {
            // The cast checks what came back for the id: an attribute of another kind is left
            // alone and the loop goes on with the next row.
            if (auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(
                    style->GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribVariant)))) {
                attrib->SetLong(value.number);
            }
        } else if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
                       style->GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribColor)))) {
            // Red goes into the low byte, then green, then blue: 46, 255, 32 from the first row
            // give 0x20FF2E.
            attrib->SetColor(KV_COLOR(static_cast<uint32_t>(value.red) |
                                      (static_cast<uint32_t>(value.green) << 8) |
                                      (static_cast<uint32_t>(value.blue) << 16)));
        }
    }
}

// --- creation ---------------------------------------------------------------------------------

CQLDTaskDrawing* CQLGanttDrawManager::CreateTaskDrawing() {
    auto* bar =
        hmp::framework::CachedCast<CQLDTaskDrawing>(CreateDrawing(ZR_CLASS_ID(CQLDTaskDrawing)));
    if (bar) {
        Bracket bracket(GetContext());
        bar->Invalidate();
    }
    return bar;
}

IQLDTaskDrawing* CQLGanttDrawManager::CreateTaskDrawingInterface() {
    return CreateTaskDrawing();
}

CQLDGanttLink* CQLGanttDrawManager::CreateLink(int32_t type, CZRDDrawing* from, CZRDDrawing* to) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    auto* link = hmp::framework::CachedCast<CQLDGanttLink>(
        objects->CreateObject(ZR_CLASS_ID(CQLDGanttLink)));
    if (!link) {
        return nullptr;
    }
    // Type and both ends go in with one call, so the link works out its path once instead of after
    // each part.
    link->SetLinkAll(type, from, to);
    // Links lie under the bars they join, for painting and for the pointer: at the back of
    // the drawing list and of their layer.
    AddAtBack(link);
    // A link with an end missing has no route and stays hidden, so there is nothing to repaint.
    if (from && to) {
        link->Invalidate();
    }
    return link;
}

IQLDGanttLink* CQLGanttDrawManager::CreateLinkInterface(int32_t type, IZRDDrawing* from,
                                                        IZRDDrawing* to) {
    // Both casts are checked before anything is made. CreateLink itself accepts a missing end, so
    // this test is what keeps half-joined links from callers of the interface.
    auto* from_drawing = dynamic_cast<CZRDDrawing*>(from);
    auto* to_drawing = dynamic_cast<CZRDDrawing*>(to);
    if (!from_drawing || !to_drawing) {
        return nullptr;
    }
    return CreateLink(type, from_drawing, to_drawing);
}

CQLDNDItemDrawing* CQLGanttDrawManager::CreateNetworkNode() {
    auto* box = dynamic_cast<CQLDNDItemDrawing*>(CreateDrawing(ZR_CLASS_ID(CQLDNDItemDrawing)));
    if (box) {
        Bracket bracket(GetContext());
        box->Invalidate();
    }
    return box;
}

IQLDNDItemDrawing* CQLGanttDrawManager::CreateNetworkNodeInterface() {
    return CreateNetworkNode();
}

// --- link drag --------------------------------------------------------------------------------

CZRDDrawing* CQLGanttDrawManager::FirstSelected() const {
    CZRDSelectionManager* selection = GetSelectionManager();
    // With several drawings selected, the one at index 0 alone is the source of a link drag.
    return selection && !selection->IsEmpty() ? selection->GetAt(0) : nullptr;
}

CZRDDrawing* CQLGanttDrawManager::GetLinkDragTarget() const {
    CZRDDrawing* target = link_target_.Get();
    // The target can be deleted while the drag goes on; it is then answered as null.
    return target && !target->IsDeleted() ? target : nullptr;
}

void CQLGanttDrawManager::SetLinkHighlight(CZRDDrawing* drawing, bool on) {
    // Takes null, so callers can pass GetLinkDragTarget unchecked, and repaints only when the halo
    // really changes.
    if (drawing && drawing->IsHighlighted() != on) {
        drawing->SetHighlighted(on);
        drawing->Invalidate();
    }
}

bool CQLGanttDrawManager::CanSwitchDragMode(const CZRPoint& point) {
    if (!IsTaskBar(FirstSelected())) {
        return false;
    }
    // Only the vertical distance counts, so a bar can be moved sideways without starting a link.
    // With the press at y 100, moving gives way to linking at y 111, and linking to moving at y
    // 109. At exactly 110 neither test holds, so the mode stays as it is and does not flicker.
    const double distance = std::fabs(point.y - CZRDStateManager::PressPoint().y);
    if (GetCurrentStateId() == CZRDStateManager::kWYSIWYG) {
        return distance > kLinkDragDistance;
    }
    return distance < kLinkDragDistance;
}

void CQLGanttDrawManager::BeginUserDrag() {
    CZRDDrawing* source = FirstSelected();
    if (!source) {
        return;
    }
    // Both ends of the band start at the source's centre, so it has no length until the first
    // move.
    link_drag_point_ = source->GetBounds().GetCenter();
    link_target_.Reset();
    SetLinkHighlight(source, true);
    InvalidateRect(nullptr, false);
}

void CQLGanttDrawManager::CancelUserDrag() {
    CZRDDrawing* source = FirstSelected();
    if (!source) {
        return;
    }
    SetLinkHighlight(source, false);
    // The target's halo goes off before the reference is cleared, since GetLinkDragTarget reads
    // that reference.
    SetLinkHighlight(GetLinkDragTarget(), false);
    link_target_.Reset();
    InvalidateRect(nullptr, false);
}

void CQLGanttDrawManager::UserDragMove(const CZRPoint& point) {
    CZRDDrawing* source = FirstSelected();
    if (!source) {
        return;
    }
    // Worked out before link_drag_point_ takes the new point, or the line painted last would stay
    // on the screen. The extra unit on each side makes room for the pen and gives a level or
    // upright line an area to repaint.
    CZRRect old_band = Span(source->GetBounds().GetCenter(), link_drag_point_);
    old_band.InflateBy(1.0, 1.0, 1.0, 1.0);
    InvalidateRect(&old_band, false);
    link_drag_point_ = point;
    // The old halo goes off at each move, so a pointer that has left a bar leaves none behind;
    // over the same bar it comes straight back on.
    SetLinkHighlight(GetLinkDragTarget(), false);
    link_target_.Reset();
    CZRDActiveZone* hit = HitTest(point);
    CZRDDrawing* under = hit ? dynamic_cast<CZRDDrawing*>(hit->GetParentDrawing()) : nullptr;
    // The source is no target of its own link; its halo stays.
    if (IsTaskBar(under) && under != source) {
        link_target_.Assign(under);
        SetLinkHighlight(under, true);
    }
    CZRRect new_band = Span(CZRDStateManager::PressPoint(), point);
    InvalidateRect(&new_band, false);
}

void CQLGanttDrawManager::EndUserDrag(const CZRPoint& point) {
    // Tested afresh at the release point and without the task-bar check of the moves, so the event
    // may carry null, another kind of drawing or the source itself as target. Its receiver has to
    // sort these out.
    CZRDActiveZone* hit = HitTest(point);
    CZRDDrawing* target = hit ? dynamic_cast<CZRDDrawing*>(hit->GetParentDrawing()) : nullptr;
    PostEvent(std::make_unique<CZRDDrawKernelEventEndUserDrag>(target, FirstSelected(), point));
}

void CQLGanttDrawManager::Paint(IKVGraphics& graphics, const CZRRect& update) {
    CZRDDrawManager::Paint(graphics, update);
    CZRDDrawing* source = FirstSelected();
    // Outside the drag state link_drag_point_ may still hold the point of an earlier drag, so the
    // state is checked as well as the source. The band comes after the base paint and so lies over
    // the drawings.
    if (!source || GetCurrentStateId() != CZRDStateManager::kUserDrag) {
        return;
    }
    const CZRPoint centre = source->GetBounds().GetCenter();
    graphics.BeginPath();
    graphics.AddLine(centre.x, centre.y, link_drag_point_.x, link_drag_point_.y);
    graphics.StrokePath(CKVPen(KV_COLOR(0xFF000000u), 1.0, hmp::ui::kPenSolid));
}

// --- the header strip -------------------------------------------------------------------------

CZRRect CQLGanttDrawManager::DrawingsClip(const CZRRect& visible) {
    CZRRect below = visible;
    // The top is held at the bottom edge, so a header taller than the visible part gives an empty
    // rectangle and not an inverted one: top 0, bottom 30 and header 50 give top 30.
    below.top = std::min(below.bottom, below.top + header_height_);
    return below;
}

bool CQLGanttDrawManager::InHeaderStrip(double x, double y) {
    CZRPoint window(x, y);
    // The strip is fixed to the window while the incoming point is in view coordinates, so the
    // point is converted before it is compared.
    GetView().ViewToWindow(window);
    return window.y <= header_height_;
}

int32_t CQLGanttDrawManager::OnMouseMove(double x, double y, uint32_t flags) {
    if (InHeaderStrip(x, y)) {
        return OnMouseLeave(x, y, flags);
    }
    return CZRDDrawManager::OnMouseMove(x, y, flags);
}

int32_t CQLGanttDrawManager::OnLButtonDown(double x, double y, uint32_t flags) {
    if (InHeaderStrip(x, y)) {
        return 0;
    }
    return CZRDDrawManager::OnLButtonDown(x, y, flags);
}

int32_t CQLGanttDrawManager::OnLButtonUp(double x, double y, uint32_t flags) {
    if (InHeaderStrip(x, y)) {
        // The release is ignored; a link drag must not stay open without its button.
        if (GetCurrentStateId() == CZRDStateManager::kUserDrag) {
            OnMouseLeave(x, y, flags);
        }
        return 0;
    }
    return CZRDDrawManager::OnLButtonUp(x, y, flags);
}
