/*
 * Draws a dependency link as a line of level and upright segments with an arrow head, and keeps
 * that line in step with the two drawings it joins. Changes of type or end, undo, loading and
 * moves of an end mark the cached route as stale. The route is then worked out at once, at the
 * next read, or when the outermost open batch for the draw manager closes. Route also sets the
 * link's origin and size from its points, so bounds and painting depend on it having run. A link
 * shows only while both ends are shown.
 */
#include "gantt/gantt_link.h"

#include <algorithm>
#include <map>

#include "drawing/context.h"
#include "drawing/draw_manager.h"
#include "drawing/inner_message.h"
#include "drawing/style.h"
#include "framework/persistence/arch.h"
#include "gantt/gantt_draw_manager.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

constexpr int32_t kLineColor = 1;
constexpr int32_t kLineWidth = 3;
constexpr int32_t kLineStyle = 4;
constexpr int32_t kFillFirstColor = 5;
constexpr int32_t kFillSecondColor = 6;
constexpr int32_t kFillPattern = 7;
// Fill patterns from 39 to 42, both included, count as gradients for the arrow head.
constexpr int32_t kFirstGradient = 39;
constexpr int32_t kLastGradient = 42;
constexpr double kRepaintMargin = 5.0;
// Finish-start and start-finish links go straight down when the bars are this far apart.
constexpr double kStraightGap = 20.0;
// Paint's buffer has this size. A route shape with more points needs it raised, or the link is not
// drawn.
constexpr int32_t kMaxRoutePoints = 6;

double Middle(const CZRRect& rect) {
    return rect.top + (rect.bottom - rect.top) * 0.5;
}

// A missing drawing counts as hidden, which is what hides a link with only one end.
bool Shown(const CZRDDrawing* drawing) {
    return drawing && drawing->IsAlive() && drawing->GetVisibleState();
}

// The open route batches by draw manager: their nesting and the links marked in them.
struct RouteBatch {
    // How many batch objects are open for the manager; the links wait until this is back at 0.
    int32_t depth = 0;
    std::vector<CQLDGanttLink*> links;
};

// An entry exists just while a batch is open: the first constructor makes it, the last destructor
// erases it, and DeferRoute takes its presence as the sign to wait.
std::map<const CZRDDrawManager*, RouteBatch>& RouteBatches() {
    static std::map<const CZRDDrawManager*, RouteBatch> batches;
    return batches;
}

}  // namespace

// --- record -----------------------------------------------------------------------------------

bool CQLDGanttLinkProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CQLDGanttLinkProp*>(&other);
    // The type is part of the comparison, so records with equal connector data but different types
    // differ.
    return prop && CZRDConnectorProp::IsEqual(other) && link_type == prop->link_type;
}

void CQLDGanttLinkProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDConnectorProp::CopyFrom(other);
    // A record of another class leaves link_type as it was; the base has already been given its
    // part.
    if (const auto* prop = dynamic_cast<const CQLDGanttLinkProp*>(&other)) {
        link_type = prop->link_type;
    }
}

// --- lifecycle --------------------------------------------------------------------------------

CQLDGanttLink::~CQLDGanttLink() {
    // A batch holds plain pointers, so a link destroyed while marked must take itself out, or the
    // batch would later reach a dead object.
    if (pending_in_ == nullptr) {
        return;
    }
    auto& batches = RouteBatches();
    if (const auto found = batches.find(pending_in_); found != batches.end()) {
        auto& links = found->second.links;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
}

const ClassID* CQLDGanttLink::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLDGanttLink);
}

std::unique_ptr<CZRStateUndoObjectData> CQLDGanttLink::CreateStateData() const {
    return std::make_unique<CQLDGanttLinkProp>();
}

void CQLDGanttLink::Reset() {
    SetTransientOriginFlag(true);
    SetTransientSizeFlag(true);
    SetTransientVisibility(true);
    if (auto* prop = GetCurrentStateAs<CQLDGanttLinkProp>()) {
        prop->link_type = kNone;
    }
    route_.clear();
    route_dirty_ = true;
    CZRDConnector::Reset();
    // Links lie under everything else of the list. A link without a parent is in no list (a
    // new one is added by its maker), so the list is searched only for one with a parent.
    if (CZRDDrawManager* manager = GetParent() ? GetDrawManager() : nullptr;
        manager && manager->IndexOf(this) >= 0) {
        manager->CZRDDrawingStorage::SendToBack(this);
    }
    // With its type and route gone the link stays hidden until SyncShown finds both ends shown.
    SetShown(false);
}

void CQLDGanttLink::Serialize(CZRArch& archive) {
    // The connector's data comes before the type, both in storing and in loading; the two orders
    // must stay the same.
    CZRDConnector::Serialize(archive);
    if (archive.IsStoring()) {
        archive << GetLinkType();
        return;
    }
    auto* prop = GetCurrentStateAs<CQLDGanttLinkProp>();
    if (!prop) {
        archive.SetFailed();
        return;
    }
    archive >> prop->link_type;
    // The route is not stored, so it is worked out again from the type and the ends when next
    // needed.
    route_.clear();
    route_dirty_ = true;
}

void CQLDGanttLink::RestoreListeners(CZRListener* fallback) {
    CZRDConnector::RestoreListeners(fallback);
    if (IsAlive()) {
        route_dirty_ = true;
        SyncShown();
    }
}

void CQLDGanttLink::OnUndoRedo(int32_t change_code) {
    CZRDConnector::OnUndoRedo(change_code);
    // Undo can bring back another type or end without passing through the setters, so the cached
    // points may no longer fit.
    route_dirty_ = true;
    if (IsAlive()) {
        SyncShown();
    }
}

// --- type and ends ----------------------------------------------------------------------------

int32_t CQLDGanttLink::GetLinkType() const {
    const auto* prop = ReadStateAs<CQLDGanttLinkProp>();
    return prop ? prop->link_type : kNone;
}

void CQLDGanttLink::SetLinkType(int32_t type, bool reroute) {
    // Setting the same type again does nothing, so this call cannot be used to force a new route.
    if (type == GetLinkType() || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    if (auto* prop = GetCurrentStateAs<CQLDGanttLinkProp>()) {
        prop->link_type = type;
    }
    route_dirty_ = true;
    if (reroute) {
        RerouteAndRepaint();
    }
}

void CQLDGanttLink::SetEndAndMark(bool from, CZRDDrawing* drawing, bool reroute) {
    if ((from ? GetFrom() : GetTo()) == drawing || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    if (from) {
        CZRDConnector::SetFrom(drawing);
    } else {
        CZRDConnector::SetTo(drawing);
    }
    route_dirty_ = true;
    // Without reroute neither visibility nor path is brought up to date here, and the caller has
    // to do both, as SetLinkAll does.
    if (reroute) {
        SyncShown();
        RerouteAndRepaint();
    }
}

void CQLDGanttLink::SetFrom(CZRDDrawing* drawing, bool reroute) {
    SetEndAndMark(true, drawing, reroute);
}

void CQLDGanttLink::SetTo(CZRDDrawing* drawing, bool reroute) {
    SetEndAndMark(false, drawing, reroute);
}

void CQLDGanttLink::SetFromDrawing(IZRDDrawing* drawing) {
    SetFrom(dynamic_cast<CZRDDrawing*>(drawing), true);
}

void CQLDGanttLink::SetToDrawing(IZRDDrawing* drawing) {
    SetTo(dynamic_cast<CZRDDrawing*>(drawing), true);
}

void CQLDGanttLink::SetLink(int32_t type, IZRDDrawing* from, IZRDDrawing* to) {
    SetLinkAll(type, dynamic_cast<CZRDDrawing*>(from), dynamic_cast<CZRDDrawing*>(to));
}

void CQLDGanttLink::SetLinkAll(int32_t type, CZRDDrawing* from, CZRDDrawing* to) {
    if (!IsAlive()) {
        return;
    }
    // The three parts are set without rerouting, then visibility and path follow once. Otherwise a
    // path could be worked out for the new type with an old end.
    Bracket bracket(GetContext());
    SetLinkType(type, false);
    SetFrom(from, false);
    SetTo(to, false);
    SyncShown();
    RerouteAndRepaint();
}

void CQLDGanttLink::SyncShown() {
    SetShown(Shown(GetFrom()) && Shown(GetTo()));
}

void CQLDGanttLink::SetShown(bool shown) {
    // Has to come before ShowDrawing, which changes the very state tested here. A link that
    // reappears gets a fresh route, since its ends may have moved meanwhile.
    if (shown && !GetVisibleState()) {
        route_dirty_ = true;
    }
    if (shown) {
        ShowDrawing();
    } else {
        HideDrawing();
    }
}

// --- route ------------------------------------------------------------------------------------

void CQLDGanttLink::RerouteAndRepaint() {
    if (DeferRoute()) {
        return;
    }
    // Route changes the link's origin and size, so the first call repaints the place it leaves and
    // the second the place it takes.
    Invalidate();
    Route();
    Invalidate();
}

bool CQLDGanttLink::DeferRoute() {
    // Set even when the routing is put off, so that a read before the batch closes works out the
    // route instead of giving old points.
    route_dirty_ = true;
    // A link is listed once however often it is marked: if both its ends move in one batch, it is
    // still routed once at the end.
    if (pending_in_ != nullptr) {
        return true;
    }
    const CZRDDrawManager* manager = GetDrawManager();
    auto& batches = RouteBatches();
    const auto found = manager ? batches.find(manager) : batches.end();
    if (found == batches.end()) {
        return false;
    }
    // The old place is repainted now, the new one when the batch routes.
    Invalidate();
    pending_in_ = manager;
    found->second.links.push_back(this);
    return true;
}

CQLDGanttLinkRouteBatch::CQLDGanttLinkRouteBatch(CZRDDrawManager* manager) : manager_(manager) {
    if (manager_ != nullptr) {
        // The entry is made on first use with depth 0, so the outermost batch counts 1 and one
        // nested in it counts 2.
        ++RouteBatches()[manager_].depth;
    }
}

CQLDGanttLinkRouteBatch::~CQLDGanttLinkRouteBatch() {
    if (manager_ == nullptr) {
        return;
    }
    auto& batches = RouteBatches();
    const auto found = batches.find(manager_);
    // An inner batch only counts down; the links are routed when the outermost one closes.
    if (found == batches.end() || --found->second.depth > 0) {
        return;
    }
    // Routing moves only the links themselves, so nothing is marked while the batch drains.
    std::vector<CQLDGanttLink*> links = std::move(found->second.links);
    batches.erase(found);
    // All marks are cleared before the first link is routed, so none of them still waits for a
    // batch that is gone.
    for (CQLDGanttLink* link : links) {
        link->pending_in_ = nullptr;
    }
    for (CQLDGanttLink* link : links) {
        if (link->IsAlive()) {
            link->Route();
            link->Invalidate();
        }
    }
}

void CQLDGanttLink::Route() {
    route_.clear();
    CZRDDrawing* from = GetFrom();
    CZRDDrawing* to = GetTo();
    const int32_t type = GetLinkType();
    // Without a type or two live ends the route is empty yet not stale, so it is not tried again
    // until something marks it.
    if (!from || !to || !from->IsAlive() || !to->IsAlive() || type == kNone) {
        route_dirty_ = false;
        return;
    }
    const CZRRect f = from->GetBounds();
    const CZRRect t = to->GetBounds();
    const double f_mid = Middle(f);
    const double t_mid = Middle(t);
    // The detour of a six-point route goes down towards a lower successor, else up.
    const double detour = f_mid < t_mid ? kLeg : -kLeg;
    switch (type) {
        case kFinishStart: {
            // Leaving a network box, the line turns kLeg before the successor; leaving any other
            // drawing, it turns kLeg after the predecessor's right edge.
            const double leg =
                from->IsKindOf(ZR_CLASS_ID(CQLDNDItemDrawing)) ? t.left - kLeg : f.right + kLeg;
            // With the predecessor ending at 100, a successor starting at 130 leaves a gap of 30
            // and gets four points. One starting at 110 leaves only 10, so the line steps aside by
            // the detour and enters from kLeg left of the successor, with six points.
            if (t.left - f.right >= kStraightGap) {
                route_ = {{f.right, f_mid}, {leg, f_mid}, {leg, t_mid}, {t.left, t_mid}};
            } else {
                const double y = f_mid + detour;
                route_ = {{f.right, f_mid},   {leg, f_mid},           {leg, y},
                          {t.left - kLeg, y}, {t.left - kLeg, t_mid}, {t.left, t_mid}};
            }
            break;
        }
        case kStartFinish: {
            // The mirror image of finish-start: the line leaves the left edge and enters the other
            // drawing's right edge from the right.
            const double leg = f.left - kLeg;
            if (f.left - t.right >= kStraightGap) {
                route_ = {{f.left, f_mid}, {leg, f_mid}, {leg, t_mid}, {t.right, t_mid}};
            } else {
                const double y = f_mid + detour;
                route_ = {{f.left, f_mid},         {leg, f_mid},    {leg, y}, {t.right + kLeg, y},
                          {t.right + kLeg, t_mid}, {t.right, t_mid}};
            }
            break;
        }
        case kFinishFinish: {
            // The turn lies beyond the farther right edge, so the upright part clears both
            // drawings: edges at 100 and 140 turn at 140 + kLeg.
            const double x = std::max(f.right, t.right) + kLeg;
            route_ = {{f.right, f_mid}, {x, f_mid}, {x, t_mid}, {t.right, t_mid}};
            break;
        }
        case kStartStart: {
            // Likewise beyond the farther left edge: 20 and 50 turn at 20 - kLeg.
            const double x = std::min(f.left, t.left) - kLeg;
            route_ = {{f.left, f_mid}, {x, f_mid}, {x, t_mid}, {t.left, t_mid}};
            break;
        }
        default:
            // A type no link has (a damaged document): no points.
            break;
    }
    CZRRect box;
    if (!route_.empty()) {
        // The box starts at the first point, so that the empty rectangle's own corner does not
        // count as part of the route.
        box = CZRRect(route_[0].x, route_[0].y, route_[0].x, route_[0].y);
    }
    for (const CZRPoint& p : route_) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // The points are kept relative to the link's origin. A route over x 100 to 130 and y 10 to 50
    // gets origin (100, 10) and size 30 by 40, and its points run from 0 to 30 and from 0 to 40.
    for (CZRPoint& p : route_) {
        p.x -= box.left;
        p.y -= box.top;
    }
    const double width = box.right - box.left;
    const double height = box.bottom - box.top;
    SetOrigin(CZRPoint(box.left, box.top));
    // A route between drawings at the same height is level and has height 0; it gets 1, so the
    // link's box keeps an area. The points stay as they are.
    SetSize(CZRSize(width == 0.0 ? 1.0 : width, height == 0.0 ? 1.0 : height));
    route_dirty_ = false;
}

int32_t CQLDGanttLink::GetRoutePoints(CZRPoint* buffer, int32_t capacity) {
    if (route_dirty_) {
        Route();
    }
    const auto count = static_cast<int32_t>(route_.size());
    // Copies all points or none, and returns the count in both cases, so a null buffer can be used
    // to ask for the size needed.
    if (buffer && capacity >= count) {
        std::copy(route_.begin(), route_.end(), buffer);
    }
    return count;
}

void CQLDGanttLink::CopyRoute(std::vector<CZRPoint>& points) {
    if (route_dirty_) {
        Route();
    }
    points = route_;
}

// --- notifications ----------------------------------------------------------------------------

bool CQLDGanttLink::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    CZRDDrawing* from = GetFrom();
    CZRDDrawing* to = GetTo();
    // Told apart by class record: every move of either end comes through here.
    const ClassID* kind = message != nullptr ? message->GetTypeDescriptor() : nullptr;
    if (kind != nullptr && (kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeOrigin)) ||
                            kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeSize)))) {
        CZRDActiveZone* zone = static_cast<CZRDInnerMessageAZ*>(message)->GetZone();
        // A moved zone that is not itself an end, such as a part inside one, does not reroute the
        // link.
        if (zone && (zone == from || zone == to)) {
            RerouteAndRepaint();
        }
    } else if (kind != nullptr && kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageChangeVisible))) {
        CZRDActiveZone* drawing =
            static_cast<CZRDInnerMessageChangeVisible*>(message)->GetDrawing();
        if (drawing && (drawing == from || drawing == to)) {
            // Only visibility is settled here; SetShown marks the route as stale if the link
            // reappears.
            SyncShown();
        }
    }
    // The base gets each message, whether or not the link has acted on it.
    return CZRDConnector::OnNotify(broadcaster, message);
}

bool CQLDGanttLink::CanHearQuietly(const CZRDDrawing& changed, CZRNotification& message) const {
    // Only a link waiting in a batch can do with the short path of HearQuietly, because its route
    // will be worked out when the batch closes. In all other cases OnNotify has to route and
    // repaint.
    if (pending_in_ == nullptr) {
        return false;
    }
    const ClassID* kind = message.GetTypeDescriptor();
    if (kind == nullptr) {
        return false;
    }
    const bool moved = kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeOrigin));
    if (!moved && !kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeSize))) {
        return false;
    }
    // The drawing's own handling moves a link with the parent it follows; a drawing is never
    // one of its zones.
    return !(moved && &changed == GetParent() && GetFollowsParent() != 0);
}

void CQLDGanttLink::HearQuietly(CZRDDrawing& changed) {
    // What RerouteAndRepaint does while the link is marked in an open batch.
    if (&changed == GetFrom() || &changed == GetTo()) {
        route_dirty_ = true;
    }
}

// --- copies -----------------------------------------------------------------------------------

void CQLDGanttLink::CopyFrom(CZRDDrawing& other) {
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    CZRDConnector::CopyFrom(other);
    // A source that is no link gives only what the base copies; type and route are then left
    // alone.
    if (const auto* link = dynamic_cast<const CQLDGanttLink*>(&other)) {
        if (auto* prop = GetCurrentStateAs<CQLDGanttLinkProp>()) {
            prop->link_type = link->GetLinkType();
        }
        route_dirty_ = true;
    }
    Invalidate();
}

CZRDDrawing* CQLDGanttLink::Clone() {
    auto* manager = dynamic_cast<CQLGanttDrawManager*>(GetDrawManager());
    if (!manager || !IsAlive()) {
        return nullptr;
    }
    // The copy joins the same two drawings as the original. Going through CreateLink puts it at
    // the back of the list with its route set up, so only the cursor is left to carry over.
    CQLDGanttLink* copy = manager->CreateLink(GetLinkType(), GetFrom(), GetTo());
    if (copy) {
        copy->SetCursor(GetCursor());
    }
    return copy;
}

// --- painting ---------------------------------------------------------------------------------

bool CQLDGanttLink::UpdateBounds(const CZRRect* clip, IKVGraphics* graphics) {
    // Route sets the origin and size, so it has to run before the base works with the bounds.
    if (route_dirty_) {
        Route();
    }
    return CZRDConnector::UpdateBounds(clip, graphics);
}

void CQLDGanttLink::AdjustInvalidRect(CZRRect& rect) {
    // The route's box covers only its points. The pen's width and the arrow head's wings reach
    // outside it and would leave traces behind without this margin.
    rect.left -= kRepaintMargin;
    rect.top -= kRepaintMargin;
    rect.right += kRepaintMargin;
    rect.bottom += kRepaintMargin;
}

void CQLDGanttLink::Paint(IKVGraphics& graphics) {
    CZRPoint points[kMaxRoutePoints];
    const int32_t count = GetRoutePoints(points, kMaxRoutePoints);
    // Below two points there is no line to draw, and above the buffer's size GetRoutePoints has
    // copied nothing.
    if (count < 2 || count > kMaxRoutePoints) {
        return;
    }
    CKVPen pen;
    if (CZRDStyle* style = GetStyle(false)) {
        style->MakePen(pen, kLineColor, kLineStyle, kLineWidth, false);
    }
    graphics.BeginPath();
    graphics.AddPolyline(points, count);
    graphics.StrokePath(pen);
    DrawArrowHead(graphics, points[count - 2], points[count - 1]);
}

void CQLDGanttLink::DrawArrowHead(IKVGraphics& graphics, const CZRPoint& previous,
                                  const CZRPoint& end) {
    CZRDStyle* style = GetStyle(false);
    CKVPen pen;
    // Remains an empty brush when there is no style or the pattern is a gradient, so the head is
    // then only outlined.
    CKVBrush brush(hmp::ui::kBrushNone, KV_COLOR(), KV_COLOR());
    if (style) {
        style->MakePen(pen, kLineColor, kLineStyle, kLineWidth, false);
        const auto* pattern =
            dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(kFillPattern, false, false));
        const int64_t fill = pattern ? pattern->GetValue().GetAsInt64() : 0;
        // A gradient needs a rectangle to run over; the head has none, so it is not filled.
        if (fill < kFirstGradient || fill > kLastGradient) {
            style->MakeBrush(brush, kFillFirstColor, kFillSecondColor, kFillPattern, false,
                             nullptr);
        }
    }
    // Routes end in a level segment, so x alone gives the direction. Coming from 90 to an end at
    // 100, the wings stand at 100 - kArrow and the head points right; coming from 110 they stand
    // at 100 + kArrow and it points left.
    const double back = end.x > previous.x ? end.x - kArrow : end.x + kArrow;
    const CZRPoint head[] = {end, {back, end.y - kArrow}, {back, end.y + kArrow}, end};
    graphics.BeginPath();
    graphics.AddPolyline(head, 4);
    graphics.EndFigure(true);
    graphics.FillAndStrokePath(pen, brush);
}
