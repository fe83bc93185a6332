#pragma once
// CZRView: the platform-neutral base of every framework view. It keeps the view's host
// controller, zoom and scroll-bar wishes, hears notifications as a listener, routes each to one
// delegate operation through fixed tables and then passes the notification on to its own
// listeners, so views can be chained behind one window: window -> A -> B reaches A's delegates
// first, then B's, and what A wrote into the notification is visible to B.
//
// Controller calls are forwarded to the host; without a host they answer the quiet defaults
// (null, false, empty rectangles, origin (0, 0), arrow cursor, "in the update region").

#include <memory>

#include "framework/kernel/responder.h"
#include "ui/view/view_interfaces.h"
#include "ui/view/view_notifications.h"

class CZRView : public IZRView, public CZRResponder, public IZRViewTool {
public:
    CZRView();
    explicit CZRView(IZRViewController* host);
    ~CZRView() override;
    CZRView(const CZRView&) = delete;
    CZRView& operator=(const CZRView&) = delete;

    const ClassID* GetTypeDescriptor() const override;

    // IZRViewDelegate and IZRView.
    void Draw(IKVGraphics* graphics, CZRRect updateRect) override {}
    IZRView* AsView() override { return this; }
    // Runs OnAttachedHook, then re-sends the scroll-bar wishes to the host.
    void OnAttach() override;
    void OnDetach() override;
    void OnAttachedHook() override {}
    void OnDetachedHook() override {}
    void ShowView() override;
    void HideView() override;

    // IZRViewController, forwarded to the host.
    IZRDocument* GetDocument() override;
    IZRView* GetView() override { return this; }
    IZRViewService* GetViewService() override;
    IKVGraphics* GetGraphics() override;
    bool IsVisible() override;
    void Show(bool show) override;
    void SetFocus() override;
    CZRRect GetClientRect() override;
    void ReservedRect(CZRRect rect) override;
    CZRRect GetScrollArea() override;
    void SetScrollArea(CZRRect area) override;
    // Stores the wishes, then forwards them.
    void SetScrollBars(bool vertical, bool horizontal) override;
    void ScrollTo(double x, double y) override;
    CZRPoint GetScrollOrigin() override;
    bool SetCursorPos(double x, double y) override;
    int32_t GetCursorKind() override;
    void SetCursorKind(int32_t kind) override;
    void InvalidateRect(CZRRect rect) override;
    void InvalidateAll() override;
    void RedrawRect(CZRRect rect) override;
    void UpdateWindow() override;
    bool IsPainting() override;
    // The point or rectangle is in view coordinates; it is converted before it is forwarded.
    bool IsPointInUpdateRegion(CZRPoint point) override;
    bool IsRectInUpdateRegion(CZRRect rect) override;
    void DoDragDrop(const int32_t* formats, int32_t count) override;
    void HideDragImage() override;
    void ShowDragImage() override;

    // IZRViewTool.
    ZRViewScale* GetScale() override { return scale_.get(); }

    // View = (window + scroll origin) / scale, per axis; the reverse for ViewToWindow.
    CZRPoint& WindowToView(CZRPoint& p);
    CZRPoint& ViewToWindow(CZRPoint& p);
    CZRRect& WindowRectToView(CZRRect& r);
    CZRRect& ViewRectToWindow(CZRRect& r);
    CZRPoint& ApplyScale(CZRPoint& p, bool inverse);
    CZRRect& ApplyScaleToRect(CZRRect& r, bool inverse);
    // Invalidates a rectangle given in view coordinates.
    void InvalidateViewRect(CZRRect r);

    void SetPrintingDelegate(IZRPrintingDelegate* delegate) { printingDelegate_ = delegate; }
    void SetDragNDropDelegate(IZRDragNDropDelegate* delegate) { dragDelegate_ = delegate; }
    IZRPrintingDelegate* GetPrintingDelegate() const { return printingDelegate_; }
    IZRDragNDropDelegate* GetDragNDropDelegate() const { return dragDelegate_; }

    virtual void DispatchDraw(CZRNotificationDraw* n);
    virtual void DispatchPrint(CZRNotificationPrint* n);
    virtual void DispatchKey(CZRNotificationKey* n);
    virtual void DispatchKeyMove(CZRNotificationKeyMove* n);
    virtual void DispatchMouse(CZRNotificationMouse* n);
    virtual void DispatchScroll(CZRNotificationScroll* n);
    virtual void DispatchDragNDrop(CZRNotificationDragNDrop* n);
    virtual void DispatchViewDelegate(CZRNotificationViewDelegate* n);

    // A listener that is a view shares this view's host and is told it is attached (also when
    // it was already listening); removing a view detaches it first.
    void AddListener(CZRListener* listener) override;
    void RemoveListener(CZRListener* listener) override;
    // Routes one of the eight view notifications and passes it on; false, passing nothing on,
    // for any other notification.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    IZRViewController* GetHost() const { return host_; }
    bool WantsVerticalScrollBar() const { return wantVertical_; }
    bool WantsHorizontalScrollBar() const { return wantHorizontal_; }

protected:
    // The window bridge is its own host.
    void SetHost(IZRViewController* host) { host_ = host; }
    void StoreScrollBarWishes(bool vertical, bool horizontal) {
        wantVertical_ = vertical;
        wantHorizontal_ = horizontal;
    }

private:
    IZRViewController* host_ = nullptr;  // not owned
    std::unique_ptr<ZRViewScale> scale_ = std::make_unique<ZRViewScale>();
    bool wantVertical_ = true;
    bool wantHorizontal_ = true;
    IZRPrintingDelegate* printingDelegate_;  // not owned; initially this view's part
    IZRDragNDropDelegate* dragDelegate_;     // not owned; initially this view's part
    bool addingListener_ = false;
};
