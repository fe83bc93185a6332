/*
 * Turns the host window's paint, size, key, mouse and scroll events into notifications that it
 * broadcasts on the stack, then reads the listeners' answers back from the same object. The window
 * is looked up through the plane on each use and may be null. Two scroll records plus the scroll
 * area give the origin that painting translates by, and code that changes a position must also
 * clear originValid_. painter_ and the update region are set only while a paint or print broadcast
 * runs, and drawing listeners depend on them. Drag and printing follow the same pattern: broadcast
 * a question, collect the answer, then hand it to the platform.
 */
#include "ui/view/window_view.h"

#include <algorithm>
#include <cmath>

#include "framework/kernel/application.h"
#include "framework/services/clp_brd_format_manager.h"
#include "framework/services/ole_drag_drop.h"
#include "platform/byte_order.h"
#include "platform/dib.h"
#include "ui/graphics/graphics.h"
#include "ui/view/check_box_strip.h"
#include "ui/view/view_plane.h"

using hmp::view::IViewWindow;
using hmp::view::kHorizontalBar;
using hmp::view::kVerticalBar;
using hmp::view::ScrollBarId;
using hmp::view::ScrollInfo;

namespace {

// Pixels moved by one line step, which is also what one wheel call moves.
constexpr int32_t kLinePixels = 10;

// Set only while DoDragDrop runs a drag. It is global rather than per view, so a view under the
// pointer can hide or show the image of a drag that another view began.
CWZROLEDropSource* g_currentDropSource = nullptr;

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t Trunc(double v) {
    return static_cast<int32_t>(v);
}

ZRIntRect ToIntRect(const CZRRect& r) {
    return {Trunc(r.left), Trunc(r.top), Trunc(r.right), Trunc(r.bottom)};
}

// Packs in COLORREF order with red in the low byte: Rgb(0, 120, 215) gives 0x00D77800.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
           (static_cast<uint32_t>(b) << 16);
}

KV_COLOR Color(uint8_t r, uint8_t g, uint8_t b, int32_t alpha = -1) {
    KV_COLOR c;
    return KV_COLOR::FromRGB(c, Rgb(r, g, b) | 0xFF000000u, alpha);
}

// The largest position a bar may take.
int32_t LastPosition(const ScrollInfo& info) {
    // With maximum 1000 and page 300 this is 701. When the page is larger than the range the
    // result falls below minimum, so callers apply this limit first and minimum last.
    return info.maximum - info.page + 1;
}

// The position a scroll-bar request asks for, and how it was asked (0 direct, 1 line, 2 page).
int32_t StepPosition(const ScrollInfo& info, int32_t code, int32_t thumb, int32_t* step) {
    *step = CZRNotificationScroll::kDirect;
    // The results are raw and may lie outside the range; WindowScrollBar clamps them.
    switch (code) {
        case kSbLineUp:
            *step = CZRNotificationScroll::kLine;
            return info.position - kLinePixels;
        case kSbLineDown:
            *step = CZRNotificationScroll::kLine;
            return info.position + kLinePixels;
        case kSbPageUp:
            *step = CZRNotificationScroll::kPage;
            return info.position - info.page;
        case kSbPageDown:
            *step = CZRNotificationScroll::kPage;
            return info.position + info.page;
        case kSbThumbPosition:
        case kSbThumbTrack:
            return thumb;
        case kSbTop:
            return info.minimum;
        // Lies past the last position whenever the page is larger than one pixel, and the caller's
        // clamp brings it back.
        case kSbBottom:
            return info.maximum;
        // An unknown code asks for the present position, which WindowScrollBar treats as no move.
        default:
            return info.position;
    }
}

// The block ends in a two-byte UTF-16 terminator, so a two-letter text takes six bytes.
std::vector<uint8_t> TextBlock(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    hmp::platform::AppendUtf16LittleEndian(bytes, text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The bytes move into a shared constant buffer, so copies of the medium share one block instead of
// duplicating it.
hmp::platform::STGMEDIUM Medium(std::vector<uint8_t> bytes) {
    hmp::platform::STGMEDIUM medium;
    medium.tymed = hmp::platform::TYMED_HGLOBAL;
    medium.hGlobal = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return medium;
}

hmp::platform::FORMATETC Offer(uint32_t format) {
    hmp::platform::FORMATETC f;
    f.cfFormat = format;
    return f;
}

}  // namespace

CWZROLEDropSource* CurrentDropSource() {
    return g_currentDropSource;
}

// The plane is not owned. It has to outlive every call that reaches for the window or the
// document.
CWZRView::CWZRView(CWZRViewPlane* plane) : plane_(plane) {
    SetHost(this);
}

CWZRView::~CWZRView() {
    // Does nothing if DestroyView has already revoked the target, because dropTarget_ is null by
    // then.
    RevokeDropTarget();
}

IViewWindow* CWZRView::GetWnd() {
    return plane_ != nullptr ? plane_->GetWindow() : nullptr;
}

IZRDocument* CWZRView::GetDocument() {
    return plane_ != nullptr ? plane_->GetDocument() : nullptr;
}

bool CWZRView::IsVisible() {
    IViewWindow* w = GetWnd();
    return w != nullptr && w->Exists() && w->IsVisible();
}

void CWZRView::Show(bool show) {
    if (IViewWindow* w = GetWnd()) {
        w->Show(show);
    }
}

void CWZRView::SetFocus() {
    if (IViewWindow* w = GetWnd()) {
        w->SetFocus();
    }
}

CZRRect CWZRView::GetClientRect() {
    IViewWindow* w = GetWnd();
    if (w == nullptr || !w->Exists()) {
        return {};
    }
    return CZRRect(0, 0, w->ClientWidth(), w->ClientHeight());
}

CZRRect CWZRView::GetScrollArea() {
    CZRRect r = area_;
    r.Normalize();
    return r;
}

// Replaces the area that can be scrolled over while keeping the same content under the window
// where the new range allows it. Without an existing window nothing is stored.
void CWZRView::SetScrollArea(CZRRect area) {
    IViewWindow* w = GetWnd();
    if (w == nullptr || !w->Exists()) {
        return;
    }
    area.Normalize();
    // The shift must be taken before area_ is overwritten, since it compares the old edges with
    // the new ones.
    const int32_t dx = Trunc(area.left - area_.left);
    const int32_t dy = Trunc(area.top - area_.top);
    area_ = area;
    const CZRRect client = GetClientRect();

    bool changed = false;
    auto range = [&](ScrollBarId bar, ScrollInfo& info, double extent, double clientExtent,
                     int32_t shift, bool wish) {
        // Compensates for a moved edge so that the origin, position plus edge, stays put. With
        // position 50 and the left edge going from 0 to -20, shift is -20 and wanted is 70; 70 -
        // 20 is still 50.
        const int32_t wanted = info.position - shift;
        info.minimum = 0;
        info.maximum = Trunc(extent);
        info.page = Trunc(clientExtent);
        int32_t position = std::max(wanted, 0);
        if (info.page < info.maximum) {
            position = std::min(position, info.maximum - info.page);
        } else {
            // Everything fits: a position left from a larger area would hide content with no
            // bar to scroll it back.
            position = 0;
        }
        info.position = position;
        // A bar needs both the wish for it and content larger than the page. SetScrollInfo never
        // changes visibility, hence the separate ShowScrollBar call.
        const bool shown = info.page < info.maximum && wish;
        w->ShowScrollBar(bar, shown);
        w->SetScrollInfo(bar, info, shown);
        // A clamp that altered the wanted position means the content moves on screen, so the whole
        // client area has to be painted again.
        changed = changed || position != wanted;
    };
    range(kHorizontalBar, hInfo_, area.right - area.left, client.right - client.left, dx,
          WantsHorizontalScrollBar());
    range(kVerticalBar, vInfo_, area.bottom - area.top, client.bottom - client.top, dy,
          WantsVerticalScrollBar());
    if (changed) {
        InvalidateAll();
    }
    originValid_ = false;
}

// Only records the wishes. The bars themselves follow when SetScrollArea, WindowSize or a ScrollTo
// that moves next reads them.
void CWZRView::SetScrollBars(bool vertical, bool horizontal) {
    StoreScrollBarWishes(vertical, horizontal);
}

// Takes a target in the coordinates of the scroll area, not a bar position. Both axes are settled
// first, so the pixels move once for a diagonal scroll. Unlike WindowScrollBar, it broadcasts only
// the validate notification and no moved one.
void CWZRView::ScrollTo(double x, double y) {
    IViewWindow* w = GetWnd();
    int32_t moved[2] = {0, 0};
    auto axis = [&](ScrollBarId bar, ScrollInfo& info, double target, double edge, bool wish) {
        // Bar positions count from the area's edge: with the left edge at -100, a target of 50 is
        // position 150. Adding the edge again turns it back into 50 for the listeners.
        int32_t p = Trunc(target - edge);
        p = std::max(std::min(p, LastPosition(info)), info.minimum);
        const int32_t proposed = p + Trunc(edge);
        CZRNotificationScroll n(bar == kHorizontalBar ? CZRNotificationScroll::kValidateH
                                                      : CZRNotificationScroll::kValidateV,
                                CZRNotificationScroll::kDirect, proposed);
        BroadcastMessage(&n);
        // Listeners answer through result, so the place reached may differ from the one proposed.
        const int32_t validated = Trunc(n.result);
        const int32_t current = info.position + Trunc(edge);
        if (validated == current) {
            return;
        }
        info.position = validated - Trunc(edge);
        originValid_ = false;
        if (w != nullptr) {
            w->SetScrollInfo(bar, info, wish);
            if (!wish) {
                w->ShowScrollBar(bar, false);
            }
        }
        // Indexed by bar id, which works because the horizontal bar is 0 and the vertical bar is
        // 1.
        moved[bar] = validated - current;
    };
    axis(kHorizontalBar, hInfo_, x, area_.left, WantsHorizontalScrollBar());
    axis(kVerticalBar, vInfo_, y, area_.top, WantsVerticalScrollBar());
    if ((moved[0] != 0 || moved[1] != 0) && w != nullptr) {
        // The content moves against the scroll direction: scrolling 30 further down shifts the
        // pixels by -30.
        w->ScrollPixels(-moved[0], -moved[1]);
    }
}

CZRPoint CWZRView::GetScrollOrigin() {
    // The cache holds the bar positions alone; the area's edges are added on each call. Every
    // change to a position must therefore clear originValid_, or painting would go on using the
    // old origin.
    if (!originValid_) {
        originCache_ = CZRPoint(hInfo_.position, vInfo_.position);
        originValid_ = true;
    }
    return CZRPoint(originCache_.x + area_.left, originCache_.y + area_.top);
}

bool CWZRView::SetCursorPos(double x, double y) {
    IViewWindow* w = GetWnd();
    return w != nullptr && w->Exists() && w->MoveCursorTo(Trunc(x), Trunc(y));
}

void CWZRView::SetCursorKind(int32_t kind) {
    // Skips the window call when the kind has not changed, as happens when the same cursor is
    // asked for on each mouse move.
    if (kind == cursorKind_) {
        return;
    }
    cursorKind_ = kind;
    if (IViewWindow* w = GetWnd()) {
        w->SetCursorShape(kind);
    }
}

void CWZRView::InvalidateRect(CZRRect rect) {
    IViewWindow* w = GetWnd();
    if (w == nullptr || !w->Exists()) {
        return;
    }
    rect.Normalize();
    w->Invalidate(ToIntRect(rect));
}

void CWZRView::InvalidateAll() {
    InvalidateRect(GetClientRect());
}

void CWZRView::RedrawRect(CZRRect rect) {
    IViewWindow* w = GetWnd();
    if (w == nullptr || !w->Exists()) {
        return;
    }
    rect.Normalize();
    if (painter_ != nullptr) {
        // A paint is running and cannot nest: the rectangle is painted next time round.
        w->Invalidate(ToIntRect(rect));
        return;
    }
    w->RedrawNow(ToIntRect(rect));
}

void CWZRView::UpdateWindow() {
    IViewWindow* w = GetWnd();
    // painter_ is set while a paint or a print broadcast is running, and asking for an update then
    // would nest one paint in another.
    if (w != nullptr && w->Exists() && painter_ == nullptr) {
        w->UpdateNow();
    }
}

bool CWZRView::IsPointInUpdateRegion(CZRPoint point) {
    // Outside a paint or a printed page there is no region to test against, so everything counts
    // as needing to be drawn.
    if (!hasUpdateRegion_) {
        return true;
    }
    for (const CZRRect& r : updateRegion_) {
        // Left and top belong to the rectangle, right and bottom do not: in one from 0 to 10, x =
        // 10 is outside.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return true;
        }
    }
    return false;
}

bool CWZRView::IsRectInUpdateRegion(CZRRect rect) {
    if (!hasUpdateRegion_) {
        return true;
    }
    rect.Normalize();
    for (const CZRRect& r : updateRegion_) {
        // Rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 give false.
        if (rect.left < r.right && r.left < rect.right && rect.top < r.bottom &&
            r.top < rect.bottom) {
            return true;
        }
    }
    return false;
}

void CWZRView::EnsureOffscreen(int32_t width, int32_t height) {
    // Width and height grow separately: a surface of 800 x 600 asked for 1000 x 400 becomes 1000 x
    // 600.
    if (width <= offscreenWidth_ && height <= offscreenHeight_) {
        return;
    }
    // Grown to cover both the old and the new size, never shrunk.
    offscreenWidth_ = std::max(offscreenWidth_, width);
    offscreenHeight_ = std::max(offscreenHeight_, height);
    if (IViewWindow* w = GetWnd()) {
        w->ResizeOffscreen(offscreenWidth_, offscreenHeight_);
    }
}

// Paints through the off-screen surface. A null region means the whole client area, while a region
// with no usable rectangle paints nothing. The region only answers the update-region queries of
// listeners; the surface is copied back at full client size whatever the region covers.
void CWZRView::WindowPaint(const std::vector<CZRRect>* region) {
    hasUpdateRegion_ = false;
    updateRegion_.clear();
    IViewWindow* w = GetWnd();
    if (w == nullptr || !w->Exists()) {
        return;
    }
    const CZRRect paintRect = GetClientRect();
    if (region != nullptr) {
        for (CZRRect r : *region) {
            r.Normalize();
            // Empty rectangles are dropped here so that the check below can tell whether there is
            // anything to paint.
            if (r.right > r.left && r.bottom > r.top) {
                updateRegion_.push_back(r);
            }
        }
    } else {
        updateRegion_.push_back(paintRect);
    }
    const int32_t width = Trunc(paintRect.right - paintRect.left);
    const int32_t height = Trunc(paintRect.bottom - paintRect.top);
    if (updateRegion_.empty() || width <= 0 || height <= 0) {
        updateRegion_.clear();
        return;
    }
    // Set only once painting is certain, so the early returns above leave the region queries in
    // their answer-yes state.
    hasUpdateRegion_ = true;
    EnsureOffscreen(width, height);
    std::unique_ptr<IKVGraphics> offscreen = w->CreateOffscreenPainter();
    if (offscreen != nullptr) {
        offscreen->SetAntialias(true);
        // The previous painter is kept and put back afterwards, because other methods take a
        // non-null painter_ as the sign of a running paint.
        IKVGraphics* outer = painter_;
        painter_ = offscreen.get();
        painter_->PushTransform();
        const CZRPoint origin = GetScrollOrigin();
        // Lets listeners draw in scroll-area coordinates. With the origin at y = 250, something at
        // y = 300 lands 50 pixels below the top of the window.
        painter_->Translate(-origin.x - paintRect.left, -origin.y - paintRect.top);
        CZRNotificationDraw n(paintRect);
        BroadcastMessage(&n);
        painter_->PopTransform();
        painter_ = outer;
        // The painter is destroyed before presenting, so that it has finished with the surface
        // when the pixels are copied.
        offscreen.reset();
        w->PresentOffscreen(Trunc(paintRect.left), Trunc(paintRect.top), width, height);
    }
    hasUpdateRegion_ = false;
    updateRegion_.clear();
}

// Only the page sizes change here; bar positions keep their values. The resize notification goes
// out last, so listeners that recompute the scroll area already find the new pages and a large
// enough surface.
void CWZRView::WindowSize(int32_t width, int32_t height) {
    EnsureOffscreen(width, height);
    IViewWindow* w = GetWnd();
    auto page = [&](ScrollBarId bar, ScrollInfo& info, int32_t extent, bool wish) {
        info.page = extent;
        if (w != nullptr) {
            w->SetScrollInfo(bar, info, wish);
            // A bar disappears once its page covers the whole range, even if it is wished for.
            w->ShowScrollBar(bar, wish && info.page < info.maximum);
        }
    };
    page(kHorizontalBar, hInfo_, width, WantsHorizontalScrollBar());
    page(kVerticalBar, vInfo_, height, WantsVerticalScrollBar());
    originValid_ = false;
    CZRNotificationViewDelegate n(CZRNotificationViewDelegate::kResize, width, height);
    BroadcastMessage(&n);
}

// One key press can send up to three notifications in a fixed order: arrow move, character, key
// down. The left arrow without a character sends a move and a key down; the letter a sends a
// character and a key down.
void CWZRView::WindowKeyDown(int32_t virtualKey, char16_t character, uint32_t flags) {
    int32_t move = -1;
    switch (virtualKey) {
        case kVkLeft:
            move = CZRNotificationKeyMove::kLeft;
            break;
        case kVkRight:
            move = CZRNotificationKeyMove::kRight;
            break;
        case kVkUp:
            move = CZRNotificationKeyMove::kUp;
            break;
        case kVkDown:
            move = CZRNotificationKeyMove::kDown;
            break;
        default:
            break;
    }
    if (move >= 0) {
        CZRNotificationKeyMove n(move, flags);
        BroadcastMessage(&n);
    }
    if (character != 0) {
        CZRNotificationKey n(CZRNotificationKey::kChar, character, flags);
        BroadcastMessage(&n);
    }
    // The code carried is the character when there is one and the virtual key otherwise, so
    // listeners cannot take it for a virtual key in every case. WindowKeyUp follows the same rule,
    // which lets the two be matched.
    CZRNotificationKey n(CZRNotificationKey::kKeyDown,
                         character != 0 ? static_cast<int32_t>(character) : virtualKey, flags);
    BroadcastMessage(&n);
}

void CWZRView::WindowKeyUp(int32_t virtualKey, char16_t character, uint32_t flags) {
    CZRNotificationKey n(CZRNotificationKey::kKeyUp,
                         character != 0 ? static_cast<int32_t>(character) : virtualKey, flags);
    BroadcastMessage(&n);
}

void CWZRView::WindowMouseMove(double x, double y, uint32_t flags) {
    // Enter is derived from the first move after a leave, and listeners receive it before the move
    // that caused it.
    if (!inside_) {
        CZRNotificationMouse enter(CZRNotificationMouse::kEnter, x, y, flags);
        BroadcastMessage(&enter);
        inside_ = true;
    }
    CZRNotificationMouse n(CZRNotificationMouse::kMove, x, y, flags);
    BroadcastMessage(&n);
}

void CWZRView::WindowMouseLeave() {
    // Resetting this makes the next move send an enter again. The leave itself carries zeros for
    // its coordinates, not the pointer's place.
    inside_ = false;
    CZRNotificationMouse n(CZRNotificationMouse::kLeave, 0, 0, 0);
    BroadcastMessage(&n);
}

bool CWZRView::WindowMouseButton(int32_t kind, double x, double y, uint32_t flags) {
    CZRNotificationMouse n(kind, x, y, flags);
    BroadcastMessage(&n);
    // Only this kind goes on to the plane. The others end with the broadcast and return false.
    if (kind == CZRNotificationMouse::kMButtonDown) {
        if (plane_ != nullptr) {
            plane_->OnMButtonDown(x, y, flags);
        }
        return true;
    }
    return false;
}

// Handles one bar request: pick a position, clamp it, let listeners validate it, store it,
// announce the move, then shift the pixels and invalidate the uncovered strip. Listeners get
// scroll-area coordinates while the bar gets positions counted from the edge.
void CWZRView::WindowScrollBar(ScrollBarId bar, int32_t code, int32_t thumb) {
    IViewWindow* w = GetWnd();
    ScrollInfo& info = bar == kHorizontalBar ? hInfo_ : vInfo_;
    const bool horizontal = bar == kHorizontalBar;
    const double edge = horizontal ? area_.left : area_.top;
    if (code == kSbEndScroll) {
        const int32_t extent =
            Trunc(horizontal ? area_.right - area_.left : area_.bottom - area_.top);
        // Trims a range wider than the area once scrolling ends, but never below page + position,
        // so the view does not jump. With page 300, position 500 and extent 600, a maximum of 1000
        // becomes 800.
        if (extent < info.maximum) {
            info.minimum = 0;
            info.maximum = std::max(info.page + info.position, extent);
            if (w != nullptr) {
                w->SetScrollInfo(bar, info, true);
            }
        }
        return;
    }
    int32_t step = 0;
    int32_t position = StepPosition(info, code, thumb, &step);
    position = std::max(std::min(position, LastPosition(info)), info.minimum);
    // At either end of the range a further step changes nothing, so listeners are not asked.
    if (position == info.position) {
        return;
    }
    // A line down from position 40 with the top edge at -100 gives oldPos -60 and newPos -50. If
    // that is accepted, the stored position is -50 + 100 = 50.
    const int32_t oldPos = Trunc(info.position + edge);
    const int32_t newPos = Trunc(position + edge);
    CZRNotificationScroll validate(
        horizontal ? CZRNotificationScroll::kValidateH : CZRNotificationScroll::kValidateV, step,
        newPos);
    BroadcastMessage(&validate);
    const int32_t validated = Trunc(validate.result);
    // A listener can refuse the move by answering with the old place.
    if (validated == oldPos) {
        return;
    }
    info.position = validated - Trunc(edge);
    originValid_ = false;
    if (w != nullptr) {
        w->SetScrollInfo(bar, info, true);
    }
    // Sent after the position is stored and the cached origin dropped, so a listener asking for
    // the scroll origin gets the new one.
    CZRNotificationScroll moved(
        horizontal ? CZRNotificationScroll::kMovedH : CZRNotificationScroll::kMovedV, step,
        validated);
    BroadcastMessage(&moved);
    if (w == nullptr) {
        return;
    }
    // Negative when scrolling down or right, as the content then moves up or left; moving from -60
    // to -50 gives -10.
    const int32_t delta = oldPos - validated;
    w->ScrollPixels(horizontal ? delta : 0, horizontal ? 0 : delta);
    // The strip the move uncovered, with one pixel to spare for anti-aliased edges.
    const CZRRect client = GetClientRect();
    // For a delta of -10 in a client 400 high, the strip runs from 389 to 400, which is the ten
    // uncovered rows plus the spare one.
    CZRRect strip = client;
    if (horizontal) {
        if (validated < oldPos) {
            strip.right = client.left + delta + 1;
        } else {
            strip.left = client.right + delta - 1;
        }
    } else {
        if (validated < oldPos) {
            strip.bottom = client.top + delta + 1;
        } else {
            strip.top = client.bottom + delta - 1;
        }
    }
    InvalidateRect(strip);
}

void CWZRView::WindowMouseWheel(int32_t delta, bool horizontal) {
    // Each call is one line step whatever the size of delta; only its sign counts, and zero goes
    // up.
    WindowScrollBar(horizontal ? kHorizontalBar : kVerticalBar, delta < 0 ? kSbLineDown : kSbLineUp,
                    0);
}

// ---- system colours and glyphs ----

COLORREF CWZRView::GetSystemColor(int32_t which) {
    // Only ids 0 to 3 are looked up. Any other value is taken as a colour already and returned
    // unchanged, which is why DrawRaisedBoxAt asks the window directly for the button face.
    if (which < 0 || which > hmp::view::kColorHighlightText) {
        return static_cast<COLORREF>(which);
    }
    IViewWindow* w = GetWnd();
    if (w == nullptr) {
        // Used when there is no window. The entries follow the order of SystemColorId, and the
        // range check above must stay in step with their number.
        static const COLORREF kDefaults[] = {Rgb(255, 255, 255), Rgb(0, 120, 215), Rgb(0, 0, 0),
                                             Rgb(255, 255, 255)};
        return kDefaults[which];
    }
    return w->SystemColor(static_cast<hmp::view::SystemColorId>(which));
}

void CWZRView::DrawSelectionRect(IKVGraphics* graphics, CZRRect rect, const CKVPen* pen,
                                 const CKVBrush* brush) {
    if (graphics == nullptr) {
        return;
    }
    const CKVPen defaultPen(Color(0, 0, 50, 70), 1.0, hmp::ui::kPenSolid);
    const CKVBrush defaultBrush(hmp::ui::kBrushSolid, Color(0, 0, 150, 70), Color(0, 0, 150, 70));
    graphics->BeginPath();
    graphics->AddRect(rect);
    graphics->FillAndStrokePath(pen != nullptr ? *pen : defaultPen,
                                brush != nullptr ? *brush : defaultBrush);
}

void CWZRView::DrawFocusRect(IKVGraphics* graphics, CZRRect rect) {
    if (graphics == nullptr) {
        return;
    }
    const CKVPen pen(Color(200, 200, 200), 1.0, hmp::ui::kPenDot);
    graphics->BeginPath();
    graphics->AddRect(rect);
    graphics->StrokePath(pen);
}

void CWZRView::DrawCheckBox(IKVGraphics* graphics, CZRRect rect, bool on) {
    // Falls back to the view's current painter, unlike the neighbouring draw methods, which give
    // up on a null graphics.
    IKVGraphics* target = graphics != nullptr ? graphics : GetGraphics();
    if (target == nullptr) {
        return;
    }
    const KVBMContext& frame = hmp::view::CheckBoxFrame(on);
    rect.Normalize();
    // Centres the frame. A rectangle 20 wide and a frame 13 wide give an offset of 3.5; a frame
    // wider than the rectangle starts at its left edge instead of spilling out on both sides.
    const double x = rect.left + std::max(0.0, rect.right - rect.left - frame.GetWidth()) / 2.0;
    const double y = rect.top + std::max(0.0, rect.bottom - rect.top - frame.GetHeight()) / 2.0;
    target->DrawBitmapContext(x, y, &frame, nullptr);
}

void CWZRView::DrawExpandButton(IKVGraphics* graphics, CZRRect rect, bool expanded) {
    if (graphics == nullptr) {
        return;
    }
    rect.Normalize();
    // A whole-pixel centre keeps the box and both strokes of the sign aligned with each other.
    const double cx = std::trunc((rect.left + rect.right) / 2.0);
    const double cy = std::trunc((rect.top + rect.bottom) / 2.0);
    // The box is at most 8 on a side and shrinks with a smaller rectangle. The sign reaches a
    // quarter of that size from the centre, so 2 pixels each way in a full-size box.
    const double w = std::min(rect.right - rect.left, 8.0);
    const double h = std::min(rect.bottom - rect.top, 8.0);
    const CKVPen pen(Color(0, 0, 0), 1.0, hmp::ui::kPenSolid);
    graphics->BeginPath();
    graphics->AddRectangle(cx - w / 2.0, cy - h / 2.0, w, h);
    graphics->StrokePath(pen);
    graphics->BeginPath();
    graphics->AddLine(cx - w / 4.0, cy, cx + w / 4.0, cy);
    graphics->StrokePath(pen);
    // The upright stroke turns the minus into a plus, the sign for a collapsed item.
    if (!expanded) {
        graphics->BeginPath();
        graphics->AddLine(cx, cy - h / 4.0, cx, cy + h / 4.0);
        graphics->StrokePath(pen);
    }
}

void CWZRView::DrawRaisedBox(IKVGraphics* graphics, CZRRect rect, int32_t state) {
    rect.Normalize();
    DrawRaisedBoxAt(graphics, rect);
}

// Expects a normalized rectangle, as DrawRaisedBox passes it. With swapped edges the light and
// dark sides would change places and the box would look sunken.
void CWZRView::DrawRaisedBoxAt(IKVGraphics* graphics, CZRRect r) {
    if (graphics == nullptr) {
        return;
    }
    IViewWindow* w = GetWnd();
    const uint32_t face =
        w != nullptr ? w->SystemColor(hmp::view::kColorButtonFace) : Rgb(240, 240, 240);
    static const CKVPen light(Color(250, 250, 250), 1.0, hmp::ui::kPenSolid);
    static const CKVPen dark(Color(100, 100, 100), 1.0, hmp::ui::kPenSolid);
    graphics->BeginPath();
    graphics->AddRect(r);
    graphics->FillPath(CKVBrush(hmp::ui::kBrushSolid, face, face));
    graphics->BeginPath();
    graphics->AddLine(r.left, r.bottom, r.left, r.top);
    graphics->AddLine(r.left, r.top, r.right, r.top);
    graphics->StrokePath(light);
    graphics->BeginPath();
    graphics->AddLine(r.left, r.bottom, r.right, r.bottom);
    graphics->AddLine(r.right, r.bottom, r.right, r.top);
    graphics->StrokePath(dark);
}

// ---- drop side ----

int32_t CWZRView::ChooseDropFormat(const int32_t* formats, int32_t count, IZRView* view) {
    // The choice comes back in the notification's format field. As in the other drop queries
    // below, the format list is lent by the caller for the length of the broadcast.
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kChooseFormat);
    n.formats = formats;
    n.count = count;
    n.sourceView = view;
    BroadcastMessage(&n);
    return n.format;
}

bool CWZRView::CanAcceptDrag(const int32_t* formats, int32_t count, CZRPoint* point,
                             IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kCanAccept);
    n.formats = formats;
    n.count = count;
    // A null point leaves the notification's own initial point in place.
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
    return n.result;
}

bool CWZRView::CanDropAt(CZRPoint* point, IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kCanDropAt);
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
    return n.result;
}

void CWZRView::OnDragLeave() {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kLeave);
    BroadcastMessage(&n);
}

bool CWZRView::CanDropFormats(const int32_t* formats, int32_t count, CZRPoint* point,
                              IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kCanDropFormats);
    n.formats = formats;
    n.count = count;
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
    return n.result;
}

void CWZRView::OnDropText(const std::u16string& text, CZRPoint* point, IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDropText);
    n.text = text;
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
}

void CWZRView::OnDropImage(KVBMContext* image, CZRPoint* point, IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDropImage);
    // The notification carries the caller's pointer and itself ends with this call, so a listener
    // must not hold on to the notification.
    n.image = image;
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
}

void CWZRView::OnDropBlock(const void* data, int32_t size, int32_t format, CZRPoint* point,
                           IZRView* view) {
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDropBlock);
    n.data = data;
    n.size = size;
    n.format = format;
    if (point != nullptr) {
        n.point = *point;
    }
    n.sourceView = view;
    BroadcastMessage(&n);
}

void CWZRView::RegisterDropTarget() {
    IViewWindow* w = GetWnd();
    // An existing registration is kept, so calling this again before RevokeDropTarget has no
    // effect.
    if (w == nullptr || !w->Exists() || dropTarget_ != nullptr) {
        return;
    }
    dropWindow_ = w->Handle();
    RegisterOleDropTarget(dropWindow_, &dropTarget_, GetDragNDropDelegate());
}

void CWZRView::RevokeDropTarget() {
    if (dropTarget_ == nullptr) {
        return;
    }
    // The handle kept from the registration: the plane may be going away already.
    RevokeOleDropTarget(dropWindow_, &dropTarget_);
    dropTarget_ = nullptr;
}

// ---- drag start ----

bool CWZRView::OfferDrag(int32_t format, std::vector<hmp::platform::FORMATETC>& formats,
                         std::vector<hmp::platform::STGMEDIUM>& media,
                         const KVBMContext** dragImage) {
    // Returns true when the drag may go on, even if this format added nothing, and false when the
    // whole drag must stop. Each offer appends to both lists together, so the entries at one index
    // always belong to each other.
    const CZRClpBrdFormatManager& manager = GetClpBrdFormatManager();
    if (format == manager.UnicodeStringId()) {
        CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDragText);
        BroadcastMessage(&n);
        if (n.result) {
            formats.push_back(Offer(hmp::platform::kCfUnicodeText));
            media.push_back(Medium(TextBlock(n.text)));
        }
        return true;
    }
    if (format == manager.ImageId()) {
        CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDragImage);
        BroadcastMessage(&n);
        const KVBMContext* image = n.dragImage;
        // The image must have pixels and also encode successfully before it is offered; only then
        // does it become the drag picture. With several image entries the last one offered wins.
        if (n.result && image != nullptr && image->GetPixels() != nullptr) {
            std::vector<uint8_t> dib = hmp::platform::EncodeDib32(
                image->GetWidth(), image->GetHeight(), image->GetPixels());
            if (!dib.empty()) {
                formats.push_back(Offer(hmp::platform::kCfDib));
                media.push_back(Medium(std::move(dib)));
                *dragImage = image;
            }
        }
        return true;
    }
    if (format == manager.RtfTextId()) {
        return true;  // rich text is not offered to other programs by a drag
    }
    const std::vector<uint32_t> system = manager.GetSystemFormats(format);
    if (system.empty()) {
        return false;  // a format nobody registered: the whole drag is abandoned
    }
    CZRNotificationDragNDrop n(CZRNotificationDragNDrop::kDragBlock);
    BroadcastMessage(&n);
    if (n.result && n.dragData != nullptr && n.size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(n.dragData);
        // Only the first system format registered for this id is offered, even when there are
        // more.
        formats.push_back(Offer(system.front()));
        // Copies the listener's bytes, so its buffer is not needed once the offer is made.
        media.push_back(Medium(std::vector<uint8_t>(bytes, bytes + n.size)));
    }
    return true;
}

// Collects the data for every format up front, then runs the drag. The media are released here on
// each path after collecting, and both COM-style objects are released whether or not the drag took
// place.
void CWZRView::DoDragDrop(const int32_t* formats, int32_t count) {
    if (formats == nullptr || count <= 0) {
        return;
    }
    std::vector<hmp::platform::FORMATETC> offered;
    std::vector<hmp::platform::STGMEDIUM> media;
    const KVBMContext* dragImage = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (!OfferDrag(formats[i], offered, media, &dragImage)) {
            for (auto& m : media) {
                hmp::platform::ReleaseStgMedium(&m);
            }
            return;
        }
    }
    CWZROLEDropSource* source = nullptr;
    hmp::platform::IDataObject* data = nullptr;
    // The data object is only created if the source was, so either pointer may still be null at
    // the release code below.
    if (CreateOleDropSource(&source) == hmp::platform::S_OK &&
        CreateOleDataObject(offered.data(), media.data(), static_cast<int32_t>(offered.size()),
                            &data) == hmp::platform::S_OK) {
        // Published before the drag starts so that HideDragImage and ShowDragImage work while it
        // runs, and cleared before the source is released so that no stale pointer remains.
        g_currentDropSource = source;
        if (dragImage != nullptr) {
            hmp::platform::ArgbImage picture;
            picture.width = dragImage->GetWidth();
            picture.height = dragImage->GetHeight();
            // Widening to size_t before multiplying keeps a large picture's pixel count from
            // overflowing 32 bits.
            picture.pixels.assign(
                dragImage->GetPixels(),
                dragImage->GetPixels() + static_cast<size_t>(picture.width) * picture.height);
            source->BeginDragImage(picture);
        }
        uint32_t effect = hmp::platform::DROPEFFECT_NONE;
        // Copy is the only effect offered, so the resulting effect needs no follow-up such as
        // deleting the dragged content.
        hmp::platform::DragDropSystem().DoDragDrop(data, source, hmp::platform::DROPEFFECT_COPY,
                                                   &effect);
        g_currentDropSource = nullptr;
    }
    if (data != nullptr) {
        data->Release();
    }
    if (source != nullptr) {
        source->Release();
    }
    for (auto& m : media) {
        hmp::platform::ReleaseStgMedium(&m);
    }
}

void CWZRView::HideDragImage() {
    IViewWindow* w = GetWnd();
    // Does nothing when no drag begun by DoDragDrop is running.
    if (g_currentDropSource != nullptr && w != nullptr) {
        g_currentDropSource->HideDragImage(w->Handle());
    }
}

void CWZRView::ShowDragImage() {
    IViewWindow* w = GetWnd();
    if (g_currentDropSource != nullptr && w != nullptr) {
        g_currentDropSource->ShowDragImage(w->Handle());
    }
}

// ---- printing ----

int32_t CWZRView::PreparePrinting(const CZRPrinterInfo& info) {
    *GetZRApplication()->GetPrinterInfo() = info;
    // Sent after the printer details are stored, so listeners can use them while counting pages.
    CZRNotificationPrint n(CZRNotificationPrint::kPageCount, 1);
    BroadcastMessage(&n);
    // Keeps the count within 0 to 65535: an answer of 70000 becomes 65535 and -1 becomes 0.
    return std::clamp(n.argument, 0, 0xFFFF);
}

void CWZRView::BeginPrinting(IKVGraphics* graphics) {
    IKVGraphics* remembered = painter_;
    if (graphics != nullptr) {
        // Output is switched off for the begin broadcast; PrintOnePage sets the flag again for
        // each page.
        graphics->SetOutputFlag(false);
        painter_ = graphics;
    }
    CZRNotificationPrint n(CZRNotificationPrint::kBegin, 0);
    BroadcastMessage(&n);
    // The printer's graphics serves as painter only during the broadcast, so later screen drawing
    // does not go to it.
    painter_ = remembered;
}

void CWZRView::EndPrinting() {
    CZRNotificationPrint n(CZRNotificationPrint::kEnd, 0);
    BroadcastMessage(&n);
}

void CWZRView::PrintOnePage(IKVGraphics* graphics, int32_t page, bool preview, bool printing) {
    if (graphics == nullptr) {
        return;
    }
    IKVGraphics* remembered = painter_;
    if (preview) {
        const CZRPrinterInfo& info = *GetZRApplication()->GetPrinterInfo();
        // Guards the division below. A 600 dpi printer previewed on a 100 dpi screen is scaled by
        // 6.
        if (info.screen_dpi_x > 0 && info.screen_dpi_y > 0) {
            graphics->Scale(info.printer_dpi_x / info.screen_dpi_x,
                            info.printer_dpi_y / info.screen_dpi_y);
        }
    }
    graphics->SetOutputFlag(printing);
    // Listeners use the same region queries for a page as for a paint, so they are given the full
    // client rectangle to test against.
    hasUpdateRegion_ = true;
    updateRegion_.assign(1, GetClientRect());
    painter_ = graphics;
    CZRNotificationPrint n(CZRNotificationPrint::kPrintPage, page, graphics);
    BroadcastMessage(&n);
    // Put back so that RedrawRect and UpdateWindow do not go on treating a paint as running.
    painter_ = remembered;
    hasUpdateRegion_ = false;
    updateRegion_.clear();
}
