#pragma once
// The drawing of one link between two tasks: an orthogonal polyline from its from drawing to
// its to drawing with an arrow head at the end. It is a connector: it hears both ends, routes
// again whenever either moves or resizes, and shows only while both ends show.
//
// The route is computed lazily from the ends' bounds and the link type (1 finish-start,
// 2 finish-finish, 3 start-start, 4 start-finish; 0 none) and never stored; the link's origin
// and size are the route's bounding box. Geometry and the shown state are kept outside undo.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/connector.h"

class CZRDDrawManager;

// The controllers' view of a link. Drawings go in and out as IZRDDrawing; null is none.
class IQLDGanttLink {
public:
    virtual ~IQLDGanttLink() = default;
    virtual int32_t GetLinkType() const = 0;
    virtual void SetLinkType(int32_t type) = 0;
    virtual IZRDDrawing* GetFromDrawing() const = 0;
    virtual void SetFromDrawing(IZRDDrawing* drawing) = 0;
    virtual IZRDDrawing* GetToDrawing() const = 0;
    virtual void SetToDrawing(IZRDDrawing* drawing) = 0;
    // Type and both ends in one undo step, one reroute and one repaint.
    virtual void SetLink(int32_t type, IZRDDrawing* from, IZRDDrawing* to) = 0;
};

class CQLDGanttLinkProp : public CZRDConnectorProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    int32_t link_type = 0;
};

class CQLDGanttLink : public CZRDConnector, public IQLDGanttLink {
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kFinishStart = 1;
    static constexpr int32_t kFinishFinish = 2;
    static constexpr int32_t kStartStart = 3;
    static constexpr int32_t kStartFinish = 4;
    // Legs stand this far from the bars; finish-start needs twice that between them to go
    // straight down.
    static constexpr double kLeg = 10.0;
    static constexpr double kArrow = 5.0;

    using CZRDConnector::CZRDConnector;
    ~CQLDGanttLink() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The connector part, then the link type. The route is made again from the ends.
    void Serialize(CZRArch& archive) override;
    // Geometry and visibility outside undo, type 0, first in the draw manager's list, hidden.
    void Reset() override;
    // A link moves only with its ends.
    void MoveBy(const CZRSize& delta) override {}
    // The drawing's copy and the other link's type, in one bracket.
    void CopyFrom(CZRDDrawing& other) override;
    // A new link of the same type between the same drawings, from the draw manager.
    CZRDDrawing* Clone() override;
    // Routes first when the route is out of date.
    bool UpdateBounds(const CZRRect* clip, IKVGraphics* graphics = nullptr) override;
    void Paint(IKVGraphics& graphics) override;
    // The bounds grown by 5.
    void AdjustInvalidRect(CZRRect& rect) override;
    // Moves, resizes and visibility of the ends.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) final;
    // Undo, redo and loads may change the ends: the route is made again and the link shows
    // exactly when both ends show.
    void OnUndoRedo(int32_t change_code) override;
    void RestoreListeners(CZRListener* fallback) override;

    // The connector's end setters attach and reroute.
    void SetFrom(CZRDDrawing* drawing) override { SetFrom(drawing, true); }
    void SetTo(CZRDDrawing* drawing) override { SetTo(drawing, true); }

    virtual void SetShown(bool shown);
    virtual void SetLinkAll(int32_t type, CZRDDrawing* from, CZRDDrawing* to);
    // The number of route points; copied only when the buffer holds them all.
    virtual int32_t GetRoutePoints(CZRPoint* buffer, int32_t capacity);
    virtual void CopyRoute(std::vector<CZRPoint>& points);
    virtual void SetLinkType(int32_t type, bool reroute);
    virtual void SetFrom(CZRDDrawing* drawing, bool reroute);
    virtual void SetTo(CZRDDrawing* drawing, bool reroute);
    virtual void Route();
    virtual void DrawArrowHead(IKVGraphics& graphics, const CZRPoint& previous,
                               const CZRPoint& end);
    bool IsRouteDirty() const { return route_dirty_; }

    // IQLDGanttLink
    int32_t GetLinkType() const override;
    void SetLinkType(int32_t type) override { SetLinkType(type, true); }
    IZRDDrawing* GetFromDrawing() const override { return GetFrom(); }
    void SetFromDrawing(IZRDDrawing* drawing) override;
    IZRDDrawing* GetToDrawing() const override { return GetTo(); }
    void SetToDrawing(IZRDDrawing* drawing) override;
    void SetLink(int32_t type, IZRDDrawing* from, IZRDDrawing* to) override;

protected:
    // While the route waits for a batch, a move or resize of an end only marks it.
    bool CanHearQuietly(const CZRDDrawing& changed, CZRNotification& message) const final;
    void HearQuietly(CZRDDrawing& changed) final;

private:
    // Shown when both ends exist and show, hidden otherwise.
    void SyncShown();
    void SetEndAndMark(bool from, CZRDDrawing* drawing, bool reroute);
    // Routes and repaints (the old and the new place), or only marks the link while a route
    // batch is open for its draw manager.
    void RerouteAndRepaint();
    // Marks the link for its manager's open batch; false when none is open.
    bool DeferRoute();

    friend class CQLDGanttLinkRouteBatch;

    std::vector<CZRPoint> route_;
    bool route_dirty_ = true;
    // The draw manager whose open batch holds the link, null when none does.
    const CZRDDrawManager* pending_in_ = nullptr;
};

// While one lives for a draw manager, its links are marked instead of routed whenever their
// type, ends or ends' places change; when the outermost one for that manager ends, each marked
// link that is alive is routed and repainted once. The routes come out as routing on every
// change would make them.
class CQLDGanttLinkRouteBatch {
public:
    explicit CQLDGanttLinkRouteBatch(CZRDDrawManager* manager);
    ~CQLDGanttLinkRouteBatch();
    CQLDGanttLinkRouteBatch(const CQLDGanttLinkRouteBatch&) = delete;
    CQLDGanttLinkRouteBatch& operator=(const CQLDGanttLinkRouteBatch&) = delete;

private:
    CZRDDrawManager* manager_;
};
