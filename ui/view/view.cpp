/*
 * Connects a view to its host in both directions. Inbound, OnNotify picks a dispatcher by the
 * message's class; the dispatcher converts coordinates where needed, calls the virtual operation
 * for the message's kind, and OnNotify then passes the same message on to the view's own
 * listeners. Outbound, requests such as scrolling, invalidating and cursor changes go to host_.
 * Views can be chained: AddListener hands this view's host to the added view and attaches it, and
 * RemoveListener undoes that. Window coordinates become view coordinates by adding the scroll
 * origin and dividing by the scale.
 */
#include "ui/view/view.h"

#include "ui/graphics/graphics.h"

namespace {

// The delegate operations each notification kind reaches, one entry per kind. Entries call the
// operation virtually, so a subclass's override is reached through the table like the base.
using MouseFn = int32_t (*)(IZRMouseDelegate&, double, double, uint32_t);
// The lambda captures nothing, so it converts to the plain function pointer the table stores; the
// target object comes in as an argument.
#define HMP_MOUSE(op) \
    [](IZRMouseDelegate& d, double x, double y, uint32_t f) { return d.op(x, y, f); }
// The position in the table is the notification kind, 0 for OnMouseEnter up to 12 for OnMButtonUp.
// Inserting or moving an entry shifts the meaning of the kinds after it, so the order has to
// follow the kind values of the mouse notification.
const MouseFn kMouseTable[] = {
    HMP_MOUSE(OnMouseEnter),    HMP_MOUSE(OnMouseLeave),  HMP_MOUSE(OnMouseMove),
    HMP_MOUSE(OnLButtonDblClk), HMP_MOUSE(OnLButtonDown), HMP_MOUSE(OnMouseOp5),
    HMP_MOUSE(OnLButtonUp),     HMP_MOUSE(OnRButtonDown), HMP_MOUSE(OnRButtonDblClk),
    HMP_MOUSE(OnRButtonUp),     HMP_MOUSE(OnMButtonDown), HMP_MOUSE(OnMButtonDblClk),
    HMP_MOUSE(OnMButtonUp),
};
#undef HMP_MOUSE

using KeyFn = int32_t (*)(IZRKeyboardDelegate&, int32_t, uint32_t);
// Kinds 0, 1 and 2: key down, key up, character.
const KeyFn kKeyTable[] = {
    [](IZRKeyboardDelegate& d, int32_t k, uint32_t f) { return d.OnKeyDown(k, f); },
    [](IZRKeyboardDelegate& d, int32_t k, uint32_t f) { return d.OnKeyUp(k, f); },
    [](IZRKeyboardDelegate& d, int32_t k, uint32_t f) { return d.OnChar(k, f); },
};

using KeyMoveFn = void (*)(IZRKeyboardDelegate&, uint32_t);
const KeyMoveFn kKeyMoveTable[] = {
    [](IZRKeyboardDelegate& d, uint32_t f) { d.OnMoveLeft(f); },
    [](IZRKeyboardDelegate& d, uint32_t f) { d.OnMoveRight(f); },
    [](IZRKeyboardDelegate& d, uint32_t f) { d.OnMoveUp(f); },
    [](IZRKeyboardDelegate& d, uint32_t f) { d.OnMoveDown(f); },
};

using PrintFn = void (*)(IZRPrintingDelegate&);
const PrintFn kPrintTable1[] = {
    [](IZRPrintingDelegate& d) { d.OnBeginPrinting(); },
    [](IZRPrintingDelegate& d) { d.OnEndPrinting(); },
};

using PrintFn2 = void (*)(IZRPrintingDelegate&, int32_t, void*);
// This table is indexed by the distance from kHook1, not by the kind itself. DispatchPrint admits
// kinds up to kPrintPage, so the entries must cover that range without a gap, with PrintPage last.
const PrintFn2 kPrintTable2[] = {
    [](IZRPrintingDelegate& d, int32_t a, void* p) { d.OnPrintHook1(a, p); },
    [](IZRPrintingDelegate& d, int32_t a, void* p) { d.OnPrintHook2(a, p); },
    [](IZRPrintingDelegate& d, int32_t a, void* p) {
        // All three entries share one signature, so the graphics object travels as void* and gets
        // its type back here.
        d.PrintPage(a, static_cast<IKVGraphics*>(p));
    },
};

using ViewDelegateFn = void (*)(IZRViewDelegate&);
// Kinds 0 to 5 are plain notices, 6 attaches and 7 detaches. Operations that need arguments do not
// fit this signature and are handled apart in DispatchViewDelegate.
const ViewDelegateFn kViewDelegateTable[] = {
    [](IZRViewDelegate& d) { d.OnViewNotify0(); }, [](IZRViewDelegate& d) { d.OnViewNotify1(); },
    [](IZRViewDelegate& d) { d.OnViewNotify2(); }, [](IZRViewDelegate& d) { d.OnViewNotify3(); },
    [](IZRViewDelegate& d) { d.OnViewNotify4(); }, [](IZRViewDelegate& d) { d.OnViewNotify5(); },
    [](IZRViewDelegate& d) { d.OnAttach(); },      [](IZRViewDelegate& d) { d.OnDetach(); },
};

// N is deduced from the table itself, so the accepted range grows with the table. For the
// three-entry key table, kinds 0 to 2 pass, while -1 and 3 are refused.
template <class T, size_t N>
bool InTable(const T (&)[N], int32_t kind) {
    return kind >= 0 && static_cast<size_t>(kind) < N;
}

}  // namespace

const ClassID* IZRViewDelegate::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRViewDelegate);
}
const ClassID* IZRViewController::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRViewController);
}
const ClassID* IZRView::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRView);
}

CZRView::CZRView() : CZRView(nullptr) {}

// A view starts as its own printing and drag delegate, so print and drag messages reach its own
// overrides. The host may be null; AddListener can supply one later.
CZRView::CZRView(IZRViewController* host)
    : host_(host), printingDelegate_(this), dragDelegate_(this) {}

CZRView::~CZRView() = default;

const ClassID* CZRView::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRView);
}

// Scroll-bar wishes recorded while there was no host are delivered here. The hook runs first, so
// wishes it sets are the ones sent. An override that does not call this version leaves the stored
// wishes undelivered.
void CZRView::OnAttach() {
    OnAttachedHook();
    if (host_ != nullptr) {
        host_->SetScrollBars(wantVertical_, wantHorizontal_);
    }
}

void CZRView::OnDetach() {
    OnDetachedHook();
}

void CZRView::ShowView() {
    Show(true);
}

void CZRView::HideView() {
    Show(false);
}

// Without a host, the methods that ask it something return a neutral value (null, false, a default
// rectangle or point, the arrow cursor) and those that tell it something do nothing. The two
// update-region tests differ: they answer true.
IZRDocument* CZRView::GetDocument() {
    return host_ != nullptr ? host_->GetDocument() : nullptr;
}

IZRViewService* CZRView::GetViewService() {
    return host_ != nullptr ? host_->GetViewService() : nullptr;
}

IKVGraphics* CZRView::GetGraphics() {
    return host_ != nullptr ? host_->GetGraphics() : nullptr;
}

bool CZRView::IsVisible() {
    return host_ != nullptr && host_->IsVisible();
}

void CZRView::Show(bool show) {
    if (host_ != nullptr) {
        host_->Show(show);
    }
}

void CZRView::SetFocus() {
    if (host_ != nullptr) {
        host_->SetFocus();
    }
}

CZRRect CZRView::GetClientRect() {
    if (host_ == nullptr) {
        return {};
    }
    CZRRect r = host_->GetClientRect();
    // Normalized here so that callers can rely on ordered edges whatever the host returns.
    r.Normalize();
    return r;
}

void CZRView::ReservedRect(CZRRect rect) {
    if (host_ != nullptr) {
        host_->ReservedRect(rect);
    }
}

CZRRect CZRView::GetScrollArea() {
    if (host_ == nullptr) {
        return {};
    }
    CZRRect r = host_->GetScrollArea();
    r.Normalize();
    return r;
}

void CZRView::SetScrollArea(CZRRect area) {
    if (host_ != nullptr) {
        host_->SetScrollArea(area);
    }
}

void CZRView::SetScrollBars(bool vertical, bool horizontal) {
    // Stored before the host is checked, so a call made on an unattached view is not lost:
    // OnAttach sends the values later.
    wantVertical_ = vertical;
    wantHorizontal_ = horizontal;
    if (host_ != nullptr) {
        host_->SetScrollBars(vertical, horizontal);
    }
}

void CZRView::ScrollTo(double x, double y) {
    if (host_ != nullptr) {
        host_->ScrollTo(x, y);
    }
}

CZRPoint CZRView::GetScrollOrigin() {
    return host_ != nullptr ? host_->GetScrollOrigin() : CZRPoint();
}

bool CZRView::SetCursorPos(double x, double y) {
    return host_ != nullptr && host_->SetCursorPos(x, y);
}

int32_t CZRView::GetCursorKind() {
    return host_ != nullptr ? host_->GetCursorKind() : kZRCursorArrow;
}

void CZRView::SetCursorKind(int32_t kind) {
    if (host_ != nullptr) {
        host_->SetCursorKind(kind);
    }
}

void CZRView::InvalidateRect(CZRRect rect) {
    if (host_ != nullptr) {
        host_->InvalidateRect(rect);
    }
}

void CZRView::InvalidateAll() {
    if (host_ != nullptr) {
        host_->InvalidateAll();
    }
}

void CZRView::RedrawRect(CZRRect rect) {
    if (host_ != nullptr) {
        host_->RedrawRect(rect);
    }
}

void CZRView::UpdateWindow() {
    if (host_ != nullptr) {
        host_->UpdateWindow();
    }
}

bool CZRView::IsPainting() {
    return host_ != nullptr && host_->IsPainting();
}

// Without a host the answer is true, so code that skips painting outside the region paints
// everything rather than nothing. The host compares in window coordinates, hence the conversion,
// which changes only this method's own copy of the point.
bool CZRView::IsPointInUpdateRegion(CZRPoint point) {
    if (host_ == nullptr) {
        return true;
    }
    return host_->IsPointInUpdateRegion(ViewToWindow(point));
}

bool CZRView::IsRectInUpdateRegion(CZRRect rect) {
    if (host_ == nullptr) {
        return true;
    }
    return host_->IsRectInUpdateRegion(ViewRectToWindow(rect));
}

void CZRView::DoDragDrop(const int32_t* formats, int32_t count) {
    if (host_ != nullptr) {
        host_->DoDragDrop(formats, count);
    }
}

void CZRView::HideDragImage() {
    if (host_ != nullptr) {
        host_->HideDragImage();
    }
}

void CZRView::ShowDragImage() {
    if (host_ != nullptr) {
        host_->ShowDragImage();
    }
}

// Converts in place and returns the same object. The scroll origin is in scaled window units, so
// it is added before the division: with origin 100 and scale 2, window x 50 becomes (50 + 100) / 2
// = 75. Both scale factors must be nonzero.
CZRPoint& CZRView::WindowToView(CZRPoint& p) {
    const CZRPoint origin = GetScrollOrigin();
    p.x = (p.x + origin.x) / scale_->x;
    p.y = (p.y + origin.y) / scale_->y;
    return p;
}

// The exact inverse of WindowToView: with origin 100 and scale 2, view x 75 becomes 75 * 2 - 100 =
// 50. Changing the order of steps in one of the two requires the same change in the other.
CZRPoint& CZRView::ViewToWindow(CZRPoint& p) {
    const CZRPoint origin = GetScrollOrigin();
    p.x = p.x * scale_->x - origin.x;
    p.y = p.y * scale_->y - origin.y;
    return p;
}

// The two corners are converted independently and the edges are not reordered, so a caller that
// needs ordered edges normalizes the result.
CZRRect& CZRView::WindowRectToView(CZRRect& r) {
    CZRPoint a(r.left, r.top);
    CZRPoint b(r.right, r.bottom);
    WindowToView(a);
    WindowToView(b);
    r.left = a.x;
    r.top = a.y;
    r.right = b.x;
    r.bottom = b.y;
    return r;
}

CZRRect& CZRView::ViewRectToWindow(CZRRect& r) {
    CZRPoint a(r.left, r.top);
    CZRPoint b(r.right, r.bottom);
    ViewToWindow(a);
    ViewToWindow(b);
    r.left = a.x;
    r.top = a.y;
    r.right = b.x;
    r.bottom = b.y;
    return r;
}

// Leaves the scroll origin out, which suits sizes and distances rather than positions. At scale 2
// a length of 10 becomes 20, or 5 with inverse.
CZRPoint& CZRView::ApplyScale(CZRPoint& p, bool inverse) {
    if (inverse) {
        p.x /= scale_->x;
        p.y /= scale_->y;
    } else {
        p.x *= scale_->x;
        p.y *= scale_->y;
    }
    return p;
}

CZRRect& CZRView::ApplyScaleToRect(CZRRect& r, bool inverse) {
    CZRPoint a(r.left, r.top);
    CZRPoint b(r.right, r.bottom);
    ApplyScale(a, inverse);
    ApplyScale(b, inverse);
    r.left = a.x;
    r.top = a.y;
    r.right = b.x;
    r.bottom = b.y;
    return r;
}

// The rectangle is taken by value, so neither the normalizing nor the conversion reaches the
// caller's copy.
void CZRView::InvalidateViewRect(CZRRect r) {
    r.Normalize();
    InvalidateRect(ViewRectToWindow(r));
}

void CZRView::DispatchDraw(CZRNotificationDraw* n) {
    IKVGraphics* painter = GetGraphics();
    if (painter == nullptr) {
        return;  // outside a paint: nothing to draw into
    }
    // Each view starts from the transform the window handed over, so views chained behind one
    // window draw at their own scale rather than the product of all scales before them.
    painter->PushTransform();
    painter->Scale(scale_->x, scale_->y);
    // Works on a copy: the message goes on to further listeners, and each must find the update
    // rectangle still in window coordinates to convert it with its own scale.
    CZRRect r = n->updateRect;
    r.Normalize();
    WindowRectToView(r);
    r.Normalize();
    Draw(painter, r);
    // Balances the push above, so the scale does not leak into whatever is drawn next.
    painter->PopTransform();
}

void CZRView::DispatchPrint(CZRNotificationPrint* n) {
    if (printingDelegate_ == nullptr) {
        return;
    }
    if (n->kind == CZRNotificationPrint::kPageCount) {
        printingDelegate_->GetPageCount(n->argument);
    } else if (InTable(kPrintTable1, n->kind)) {
        kPrintTable1[n->kind](*printingDelegate_);
    } else if (n->kind >= CZRNotificationPrint::kHook1 &&
               n->kind <= CZRNotificationPrint::kPrintPage) {
        // Subtracting kHook1 turns the kind into a table index: kHook1 itself gives entry 0.
        kPrintTable2[n->kind - CZRNotificationPrint::kHook1](*printingDelegate_, n->argument,
                                                             n->graphics);
    }
}

// The handler's return value is dropped, so a view cannot stop a key from reaching its listeners
// by what it returns. Kinds outside the table are ignored.
void CZRView::DispatchKey(CZRNotificationKey* n) {
    if (InTable(kKeyTable, n->kind)) {
        kKeyTable[n->kind](*this, n->key, n->flags);
    }
}

void CZRView::DispatchKeyMove(CZRNotificationKeyMove* n) {
    if (InTable(kKeyMoveTable, n->kind)) {
        kKeyMoveTable[n->kind](*this, n->flags);
    }
}

void CZRView::DispatchMouse(CZRNotificationMouse* n) {
    if (!InTable(kMouseTable, n->kind)) {
        return;
    }
    // The converted point is local; the message keeps window coordinates for the listeners that
    // receive it next.
    CZRPoint p(n->x, n->y);
    WindowToView(p);
    kMouseTable[n->kind](*this, p.x, p.y, n->flags);
}

void CZRView::DispatchScroll(CZRNotificationScroll* n) {
    switch (n->kind) {
        case CZRNotificationScroll::kQuery:
            // The bit is added, never cleared, so a yes given earlier in the chain survives a view
            // that cannot scroll.
            n->options |= CanScroll() ? 1u : 0u;
            break;
        case CZRNotificationScroll::kValidateH:
            n->result = ValidateHScroll(n->step, n->position);
            break;
        case CZRNotificationScroll::kValidateV:
            n->result = ValidateVScroll(n->step, n->position);
            break;
        case CZRNotificationScroll::kMovedH:
            OnHScroll(n->step, n->position);
            break;
        case CZRNotificationScroll::kMovedV:
            OnVScroll(n->step, n->position);
            break;
        default:
            break;
    }
}

void CZRView::DispatchDragNDrop(CZRNotificationDragNDrop* n) {
    IZRDragNDropDelegate* d = dragDelegate_;
    if (d == nullptr) {
        return;
    }
    using K = CZRNotificationDragNDrop;
    // Only the kinds whose delegate calls take a point have it converted. The rest, such as
    // leaving or fetching drag data, do not use it.
    switch (n->kind) {
        case K::kCanAccept:
        case K::kCanDropAt:
        case K::kCanDropFormats:
        case K::kDropText:
        case K::kDropImage:
        case K::kDropBlock:
            WindowToView(n->point);
            break;
        default:
            break;
    }
    switch (n->kind) {
        case K::kChooseFormat:
            n->format = d->ChooseDropFormat(n->formats, n->count, this);
            break;
        case K::kCanAccept:
            n->result = d->CanAcceptDrag(n->formats, n->count, &n->point, this);
            break;
        case K::kCanDropAt:
            n->result = d->CanDropAt(&n->point, this);
            break;
        case K::kLeave:
            d->OnDragLeave();
            break;
        case K::kCanDropFormats:
            n->result = d->CanDropFormats(n->formats, n->count, &n->point, this);
            break;
        case K::kDropText:
            d->OnDropText(n->text, &n->point, this);
            break;
        case K::kDropImage:
            d->OnDropImage(n->image, &n->point, this);
            break;
        case K::kDropBlock:
            d->OnDropBlock(n->data, n->size, n->format, &n->point, this);
            break;
        case K::kDragText:
            n->result = d->GetDragText(n->text);
            break;
        case K::kDragImage:
            // The message receives the delegate's pointer, not a copy, so the picture must outlive
            // the message's use of it. On null, result alone is written and dragImage keeps its
            // former value.
            if (KVBMContext* image = d->GetDragImage()) {
                n->result = true;
                n->dragImage = image;
            } else {
                n->result = false;
            }
            break;
        case K::kDragBlock:
            if (const void* data = d->GetDragBlock(n->size)) {
                n->result = true;
                n->dragData = data;
            } else {
                n->result = false;
            }
            break;
        default:
            break;
    }
}

// The table is tried first, so kQuery and kResize must have values outside 0 to 7 or they would
// never reach their own branches.
void CZRView::DispatchViewDelegate(CZRNotificationViewDelegate* n) {
    if (InTable(kViewDelegateTable, n->kind)) {
        kViewDelegateTable[n->kind](*this);
    } else if (n->kind == CZRNotificationViewDelegate::kQuery) {
        OnViewQuery(n->argument);
    } else if (n->kind == CZRNotificationViewDelegate::kResize) {
        OnResize(n->width, n->height);
    }
}

void CZRView::AddListener(CZRListener* listener) {
    if (addingListener_) {
        // The listener registering back with this broadcaster: already recorded.
        CZRResponder::AddListener(listener);
        return;
    }
    // The flag is up only during the base call. If that call leads back into this method, the
    // inner call just records the listener, and the host handover and OnAttach below run once,
    // from the outer call.
    addingListener_ = true;
    CZRResponder::AddListener(listener);
    addingListener_ = false;
    if (auto* view = dynamic_cast<CZRView*>(listener)) {
        // The host is set before OnAttach, because attaching may already query it, for instance to
        // compute a layout from the client rectangle. Listeners that are not views are only
        // registered.
        view->host_ = host_;
        view->OnAttach();
    }
}

void CZRView::RemoveListener(CZRListener* listener) {
    if (auto* view = dynamic_cast<CZRView*>(listener)) {
        // Mirrors AddListener in reverse: OnDetach runs while the host is still reachable, and
        // only then is the pointer cleared and the listener unregistered.
        view->OnDetach();
        view->host_ = nullptr;
    }
    CZRResponder::RemoveListener(listener);
}

bool CZRView::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (message == nullptr) {
        return false;
    }
    // Descriptors are compared for identity, so a message class with its own descriptor matches no
    // branch even if it derives from one of these. Such a message returns false and is not passed
    // on.
    const ClassID* cls = message->GetTypeDescriptor();
    if (cls == ZR_CLASS_ID(CZRNotificationDraw)) {
        DispatchDraw(static_cast<CZRNotificationDraw*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationMouse)) {
        DispatchMouse(static_cast<CZRNotificationMouse*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationKey)) {
        DispatchKey(static_cast<CZRNotificationKey*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationKeyMove)) {
        DispatchKeyMove(static_cast<CZRNotificationKeyMove*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationScroll)) {
        DispatchScroll(static_cast<CZRNotificationScroll*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationPrint)) {
        DispatchPrint(static_cast<CZRNotificationPrint*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationDragNDrop)) {
        DispatchDragNDrop(static_cast<CZRNotificationDragNDrop*>(message));
    } else if (cls == ZR_CLASS_ID(CZRNotificationViewDelegate)) {
        DispatchViewDelegate(static_cast<CZRNotificationViewDelegate*>(message));
    } else {
        return false;
    }
    // This view has already handled the message, so listeners see any results it wrote. True means
    // the message class was recognised, even if its kind matched no operation.
    BroadcastMessage(message);
    return true;
}
