#pragma once
// CWZRView: the window bridge, the one place where framework views meet a window. It is a view
// that is its own host: it implements the controller interface against its plane's window,
// turns the window's events into view notifications and broadcasts them to the views attached
// to it (in the order they were attached), paints them double-buffered into an off-screen
// surface that grows and never shrinks, keeps the two scroll bars, offers system colours and
// small glyphs, runs the print protocol for its views and carries drags in both directions.
//
// Scroll rules: a line is 10 pixels, a page is the page size, a position never passes
// maximum - page + 1; a position change is validated by the views (kinds 1 and 2) before it is
// made and announced (kinds 3 and 4). Delegates see positions in scroll-area coordinates.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/view/view.h"
#include "ui/view/view_window.h"

class CWZRViewPlane;
class CWZROLEDropTarget;
class CWZROLEDropSource;
struct CZRPrinterInfo;

// Windows scroll-bar request codes.
enum ZRScrollCode : int32_t {
    kSbLineUp = 0,
    kSbLineDown = 1,
    kSbPageUp = 2,
    kSbPageDown = 3,
    kSbThumbPosition = 4,
    kSbThumbTrack = 5,
    kSbTop = 6,
    kSbBottom = 7,
    kSbEndScroll = 8,
};

// Windows virtual-key codes of the keys the views tell apart.
enum ZRVirtualKey : int32_t {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkF1 = 0x70,
};

class CWZRView : public CZRView, public IZRViewService {
public:
    explicit CWZRView(CWZRViewPlane* plane);
    ~CWZRView() override;

    // Runs once, right after the plane made the bridge.
    virtual void OnViewCreated() {}
    void SetGraphics(IKVGraphics* graphics) { painter_ = graphics; }
    hmp::view::IViewWindow* GetWnd();
    CWZRViewPlane* GetPlane() const { return plane_; }

    // IZRViewController against the window.
    IZRDocument* GetDocument() override;
    IZRView* GetView() override { return this; }
    IZRViewService* GetViewService() override { return this; }
    IKVGraphics* GetGraphics() override { return painter_; }
    bool IsVisible() override;
    void Show(bool show) override;
    void SetFocus() override;
    CZRRect GetClientRect() override;
    void ReservedRect(CZRRect rect) override {}
    CZRRect GetScrollArea() override;
    void SetScrollArea(CZRRect area) override;
    // Stores the wishes; the bars follow at the next size or scroll.
    void SetScrollBars(bool vertical, bool horizontal) override;
    void ScrollTo(double x, double y) override;
    CZRPoint GetScrollOrigin() override;
    bool SetCursorPos(double x, double y) override;
    int32_t GetCursorKind() override { return cursorKind_; }
    void SetCursorKind(int32_t kind) override;
    void InvalidateRect(CZRRect rect) override;
    void InvalidateAll() override;
    void RedrawRect(CZRRect rect) override;
    void UpdateWindow() override;
    bool IsPainting() override { return painter_ != nullptr; }
    // In window coordinates; true when no paint is running.
    bool IsPointInUpdateRegion(CZRPoint point) override;
    bool IsRectInUpdateRegion(CZRRect rect) override;
    void DoDragDrop(const int32_t* formats, int32_t count) override;
    void HideDragImage() override;
    void ShowDragImage() override;

    // IZRViewService.
    COLORREF GetSystemColor(int32_t which) override;
    void DrawSelectionRect(IKVGraphics* graphics, CZRRect rect, const CKVPen* pen,
                           const CKVBrush* brush) override;
    void DrawFocusRect(IKVGraphics* graphics, CZRRect rect) override;
    // Draws the check-box glyph into the given painter, or the current one when null.
    void DrawCheckBox(IKVGraphics* graphics, CZRRect rect, bool on) override;
    void DrawExpandButton(IKVGraphics* graphics, CZRRect rect, bool expanded) override;
    // Normalises the rectangle and draws the raised button-face box.
    void DrawRaisedBox(IKVGraphics* graphics, CZRRect rect, int32_t state) override;

    // The window's own drop side: each operation becomes a broadcast to the attached views.
    int32_t ChooseDropFormat(const int32_t* formats, int32_t count, IZRView* view) override;
    bool CanAcceptDrag(const int32_t* formats, int32_t count, CZRPoint* point,
                       IZRView* view) override;
    bool CanDropAt(CZRPoint* point, IZRView* view) override;
    void OnDragLeave() override;
    bool CanDropFormats(const int32_t* formats, int32_t count, CZRPoint* point,
                        IZRView* view) override;
    void OnDropText(const std::u16string& text, CZRPoint* point, IZRView* view) override;
    void OnDropImage(KVBMContext* image, CZRPoint* point, IZRView* view) override;
    void OnDropBlock(const void* data, int32_t size, int32_t format, CZRPoint* point,
                     IZRView* view) override;

    // Window events, forwarded by the host. Points are client pixels, signed.
    // Paints the update region (null: the whole client area); an empty region paints nothing.
    void WindowPaint(const std::vector<CZRRect>* region);
    void WindowSize(int32_t width, int32_t height);
    // `character` is what the key produces, 0 when nothing.
    void WindowKeyDown(int32_t virtualKey, char16_t character, uint32_t flags);
    void WindowKeyUp(int32_t virtualKey, char16_t character, uint32_t flags);
    void WindowMouseMove(double x, double y, uint32_t flags);
    void WindowMouseLeave();
    // Mouse kinds 3, 4, 6, 7, 9, 10, 12; true when the bridge handled the event itself (the
    // middle press, which also goes to the plane), so the host does nothing more.
    bool WindowMouseButton(int32_t kind, double x, double y, uint32_t flags);
    void WindowScrollBar(hmp::view::ScrollBarId bar, int32_t code, int32_t thumb);
    // One line per event whatever the delta; Shift or a horizontal wheel turns the horizontal
    // axis.
    void WindowMouseWheel(int32_t delta, bool horizontal);
    // Registers the window's drop target with the drag-and-drop delegate pointer; the host
    // calls it once its window exists, and RevokeDropTarget before the window goes.
    void RegisterDropTarget();
    void RevokeDropTarget();

    // Printing, driven by the host. Fills the printer information, asks the views for the page
    // count (1 unless a view answers; 0 when a view refused its layout) and answers it.
    int32_t PreparePrinting(const CZRPrinterInfo& info);
    // The views lay their pages out; the printer's painter, when given, is their graphics
    // meanwhile (to measure text with), not yet printing.
    void BeginPrinting(IKVGraphics* graphics = nullptr);
    // One page through the given painter; in a preview the painter is scaled by printer over
    // screen resolution first.
    void PrintOnePage(IKVGraphics* graphics, int32_t page, bool preview, bool printing);
    void EndPrinting();

    const hmp::view::ScrollInfo& GetScrollInfo(hmp::view::ScrollBarId bar) const {
        return bar == hmp::view::kHorizontalBar ? hInfo_ : vInfo_;
    }
    int32_t OffscreenWidth() const { return offscreenWidth_; }
    int32_t OffscreenHeight() const { return offscreenHeight_; }

private:
    void EnsureOffscreen(int32_t width, int32_t height);
    void DrawRaisedBoxAt(IKVGraphics* graphics, CZRRect r);
    bool OfferDrag(int32_t format, std::vector<hmp::platform::FORMATETC>& formats,
                   std::vector<hmp::platform::STGMEDIUM>& media, const KVBMContext** dragImage);

    CWZRViewPlane* plane_;  // not owned
    int32_t cursorKind_ = kZRCursorArrow;
    bool inside_ = false;
    IKVGraphics* painter_ = nullptr;  // not owned
    int32_t offscreenWidth_ = 0;
    int32_t offscreenHeight_ = 0;
    bool hasUpdateRegion_ = false;
    std::vector<CZRRect> updateRegion_;
    bool originValid_ = false;
    CZRPoint originCache_;
    CWZROLEDropTarget* dropTarget_ = nullptr;  // one reference while registered
    hmp::platform::WindowHandle dropWindow_ = 0;
    CZRRect area_;
    hmp::view::ScrollInfo hInfo_;
    hmp::view::ScrollInfo vInfo_;
};

// The drop source of the drag in progress, null outside a drag.
CWZROLEDropSource* CurrentDropSource();
