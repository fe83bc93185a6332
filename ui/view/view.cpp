#include "ui/view/view.h"

#include "ui/graphics/graphics.h"

namespace {

// The delegate operations each notification kind reaches. A subclass's override is reached
// through the table like the base operation.
using MouseOp = int32_t (IZRMouseDelegate::*)(double, double, uint32_t);
constexpr MouseOp kMouseTable[] = {
    &IZRMouseDelegate::OnMouseEnter,    &IZRMouseDelegate::OnMouseLeave,
    &IZRMouseDelegate::OnMouseMove,     &IZRMouseDelegate::OnLButtonDblClk,
    &IZRMouseDelegate::OnLButtonDown,   &IZRMouseDelegate::OnMouseOp5,
    &IZRMouseDelegate::OnLButtonUp,     &IZRMouseDelegate::OnRButtonDown,
    &IZRMouseDelegate::OnRButtonDblClk, &IZRMouseDelegate::OnRButtonUp,
    &IZRMouseDelegate::OnMButtonDown,   &IZRMouseDelegate::OnMButtonDblClk,
    &IZRMouseDelegate::OnMButtonUp,
};

using KeyOp = int32_t (IZRKeyboardDelegate::*)(int32_t, uint32_t);
constexpr KeyOp kKeyTable[] = {&IZRKeyboardDelegate::OnKeyDown, &IZRKeyboardDelegate::OnKeyUp,
                               &IZRKeyboardDelegate::OnChar};

using KeyMoveOp = void (IZRKeyboardDelegate::*)(uint32_t);
constexpr KeyMoveOp kKeyMoveTable[] = {
    &IZRKeyboardDelegate::OnMoveLeft, &IZRKeyboardDelegate::OnMoveRight,
    &IZRKeyboardDelegate::OnMoveUp, &IZRKeyboardDelegate::OnMoveDown};

using PrintOp = void (IZRPrintingDelegate::*)();
constexpr PrintOp kPrintTable1[] = {&IZRPrintingDelegate::OnBeginPrinting,
                                    &IZRPrintingDelegate::OnEndPrinting};

using PrintPageOp = void (IZRPrintingDelegate::*)(int32_t, void*);
void PrintPageThunk(IZRPrintingDelegate& d, int32_t argument, void* pointer) {
    d.PrintPage(argument, static_cast<IKVGraphics*>(pointer));
}
void Hook1Thunk(IZRPrintingDelegate& d, int32_t argument, void* pointer) {
    d.OnPrintHook1(argument, pointer);
}
void Hook2Thunk(IZRPrintingDelegate& d, int32_t argument, void* pointer) {
    d.OnPrintHook2(argument, pointer);
}
using PrintOp2 = void (*)(IZRPrintingDelegate&, int32_t, void*);
constexpr PrintOp2 kPrintTable2[] = {&Hook1Thunk, &Hook2Thunk, &PrintPageThunk};

using ViewDelegateOp = void (IZRViewDelegate::*)();
constexpr ViewDelegateOp kViewDelegateTable[] = {
    &IZRViewDelegate::OnViewNotify0, &IZRViewDelegate::OnViewNotify1,
    &IZRViewDelegate::OnViewNotify2, &IZRViewDelegate::OnViewNotify3,
    &IZRViewDelegate::OnViewNotify4, &IZRViewDelegate::OnViewNotify5,
    &IZRViewDelegate::OnAttach,      &IZRViewDelegate::OnDetach,
};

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

CZRView::CZRView(IZRViewController* host)
    : host_(host), printingDelegate_(this), dragDelegate_(this) {}

CZRView::~CZRView() = default;

const ClassID* CZRView::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRView);
}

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

CZRPoint& CZRView::WindowToView(CZRPoint& p) {
    const CZRPoint origin = GetScrollOrigin();
    p.x = (p.x + origin.x) / scale_->x;
    p.y = (p.y + origin.y) / scale_->y;
    return p;
}

CZRPoint& CZRView::ViewToWindow(CZRPoint& p) {
    const CZRPoint origin = GetScrollOrigin();
    p.x = p.x * scale_->x - origin.x;
    p.y = p.y * scale_->y - origin.y;
    return p;
}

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
    CZRRect r = n->updateRect;
    r.Normalize();
    WindowRectToView(r);
    r.Normalize();
    Draw(painter, r);
    painter->PopTransform();
}

void CZRView::DispatchPrint(CZRNotificationPrint* n) {
    if (printingDelegate_ == nullptr) {
        return;
    }
    if (n->kind == CZRNotificationPrint::kPageCount) {
        printingDelegate_->GetPageCount(n->argument);
    } else if (InTable(kPrintTable1, n->kind)) {
        (printingDelegate_->*kPrintTable1[n->kind])();
    } else if (n->kind >= CZRNotificationPrint::kHook1 &&
               n->kind <= CZRNotificationPrint::kPrintPage) {
        kPrintTable2[n->kind - CZRNotificationPrint::kHook1](*printingDelegate_, n->argument,
                                                              n->graphics);
    }
}

void CZRView::DispatchKey(CZRNotificationKey* n) {
    if (InTable(kKeyTable, n->kind)) {
        (static_cast<IZRKeyboardDelegate*>(this)->*kKeyTable[n->kind])(n->key, n->flags);
    }
}

void CZRView::DispatchKeyMove(CZRNotificationKeyMove* n) {
    if (InTable(kKeyMoveTable, n->kind)) {
        (static_cast<IZRKeyboardDelegate*>(this)->*kKeyMoveTable[n->kind])(n->flags);
    }
}

void CZRView::DispatchMouse(CZRNotificationMouse* n) {
    if (!InTable(kMouseTable, n->kind)) {
        return;
    }
    CZRPoint p(n->x, n->y);
    WindowToView(p);
    (static_cast<IZRMouseDelegate*>(this)->*kMouseTable[n->kind])(p.x, p.y, n->flags);
}

void CZRView::DispatchScroll(CZRNotificationScroll* n) {
    switch (n->kind) {
        case CZRNotificationScroll::kQuery:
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

void CZRView::DispatchViewDelegate(CZRNotificationViewDelegate* n) {
    if (InTable(kViewDelegateTable, n->kind)) {
        (static_cast<IZRViewDelegate*>(this)->*kViewDelegateTable[n->kind])();
    } else if (n->kind == CZRNotificationViewDelegate::kQuery) {
        OnViewQuery(n->argument);
    } else if (n->kind == CZRNotificationViewDelegate::kResize) {
        OnResize(n->width, n->height);
    }
}

void CZRView::AddListener(CZRListener* listener) {
    CZRResponder::AddListener(listener);
    if (auto* view = dynamic_cast<CZRView*>(listener)) {
        view->host_ = host_;
        view->OnAttach();
    }
}

void CZRView::RemoveListener(CZRListener* listener) {
    if (auto* view = dynamic_cast<CZRView*>(listener)) {
        view->OnDetach();
        view->host_ = nullptr;
    }
    CZRResponder::RemoveListener(listener);
}

bool CZRView::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (message == nullptr) {
        return false;
    }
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
    BroadcastMessage(message);
    return true;
}
