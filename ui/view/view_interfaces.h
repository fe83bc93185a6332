#pragma once
// The interfaces of framework views. A window turns what happens to it into notifications and
// broadcasts them; a view routes each to one operation of one of its delegate interfaces and
// talks back to its window through the controller interface. Controller coordinates are window
// client pixels; delegate coordinates are the view's own (see CZRView::WindowToView).

#include <cstdint>
#include <string>

#include "framework/services/class_id.h"
#include "framework/services/drag_n_drop_delegate.h"
#include "framework/services/geometry.h"

class IKVGraphics;
class CKVPen;
class CKVBrush;
class IZRDocument;
class IZRView;
class IZRViewService;

using COLORREF = uint32_t;

class IZRDrawingDelegate {
public:
    virtual ~IZRDrawingDelegate() = default;
    // The rectangle is in view coordinates and normalised.
    virtual void Draw(IKVGraphics* graphics, CZRRect updateRect) = 0;
};

class IZRPrintingDelegate {
public:
    virtual ~IZRPrintingDelegate() = default;
    virtual void GetPageCount(int32_t& pages) { pages = 1; }
    virtual void OnBeginPrinting() {}
    virtual void OnEndPrinting() {}
    virtual void OnPrintHook1(int32_t argument, void* pointer) {}
    virtual void OnPrintHook2(int32_t argument, void* pointer) {}
    // Pages count from 1.
    virtual void PrintPage(int32_t page, IKVGraphics* graphics) {}
};

class IZRScrollDelegate {
public:
    virtual ~IZRScrollDelegate() = default;
    virtual bool CanScroll() { return true; }
    // Positions are in scroll-area coordinates; step 0 direct, 1 line, 2 page.
    virtual double ValidateHScroll(int32_t step, double position) { return position; }
    virtual double ValidateVScroll(int32_t step, double position) { return position; }
    virtual void OnHScroll(int32_t step, double position) {}
    virtual void OnVScroll(int32_t step, double position) {}
};

// Non-zero results mean handled.
class IZRMouseDelegate {
public:
    virtual ~IZRMouseDelegate() = default;
    virtual int32_t OnMouseEnter(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMouseLeave(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMouseMove(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnLButtonDblClk(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnLButtonDown(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMouseOp5(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnLButtonUp(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnRButtonDown(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnRButtonDblClk(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnRButtonUp(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMButtonDown(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMButtonDblClk(double x, double y, uint32_t flags) { return 0; }
    virtual int32_t OnMButtonUp(double x, double y, uint32_t flags) { return 0; }
};

class IZRKeyboardDelegate {
public:
    virtual ~IZRKeyboardDelegate() = default;
    // The key is the character the key produces, else its Windows virtual-key code.
    virtual int32_t OnKeyDown(int32_t key, uint32_t flags) { return 0; }
    virtual int32_t OnKeyUp(int32_t key, uint32_t flags) { return 0; }
    virtual int32_t OnChar(int32_t character, uint32_t flags) { return 0; }
    virtual void OnMoveLeft(uint32_t flags) {}
    virtual void OnMoveRight(uint32_t flags) {}
    virtual void OnMoveUp(uint32_t flags) {}
    virtual void OnMoveDown(uint32_t flags) {}
};

class IZRViewDelegate : public IZRDrawingDelegate,
                        public IZRPrintingDelegate,
                        public IZRScrollDelegate,
                        public IZRMouseDelegate,
                        public IZRKeyboardDelegate,
                        public IZRDragNDropDelegate,
                        public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;

    virtual IZRView* AsView() { return nullptr; }
    // The view has just been given a host controller, or is about to lose it.
    virtual void OnAttach() = 0;
    virtual void OnDetach() = 0;
    virtual bool OnViewQuery(int32_t argument) { return true; }
    // The window's new client size in pixels.
    virtual void OnResize(double width, double height) {}
    virtual void OnViewNotify0() {}
    virtual void OnViewNotify1() {}
    virtual void OnViewNotify2() {}
    virtual void OnViewNotify3() {}
    virtual void OnViewNotify4() {}
    virtual void OnViewNotify5() {}
};

// Cursor kinds of SetCursorKind.
enum ZRCursorKind : int32_t {
    kZRCursorArrow = 1,
    kZRCursorProgram1 = 2,
    kZRCursorProgram2 = 3,
    kZRCursorSizeAll = 4,
    kZRCursorHand = 5,
    kZRCursorIBeam = 6,
};

class IZRViewController : public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;

    virtual IZRDocument* GetDocument() = 0;
    virtual IZRView* GetView() = 0;
    virtual IZRViewService* GetViewService() = 0;
    // The painter of the paint or print in progress, null otherwise.
    virtual IKVGraphics* GetGraphics() = 0;
    virtual bool IsVisible() = 0;
    virtual void Show(bool show) = 0;
    virtual void SetFocus() = 0;
    virtual CZRRect GetClientRect() = 0;
    virtual void ReservedRect(CZRRect rect) = 0;
    virtual CZRRect GetScrollArea() = 0;
    virtual void SetScrollArea(CZRRect area) = 0;
    virtual void SetScrollBars(bool vertical, bool horizontal) = 0;
    // Scrolls so that the area point (x, y) is at the top-left corner, after validation.
    virtual void ScrollTo(double x, double y) = 0;
    // The scroll position plus the scroll area's left-top corner.
    virtual CZRPoint GetScrollOrigin() = 0;
    virtual bool SetCursorPos(double x, double y) = 0;
    virtual int32_t GetCursorKind() = 0;
    virtual void SetCursorKind(int32_t kind) = 0;
    virtual void InvalidateRect(CZRRect rect) = 0;
    virtual void InvalidateAll() = 0;
    virtual void RedrawRect(CZRRect rect) = 0;
    virtual void UpdateWindow() = 0;
    virtual bool IsPainting() = 0;
    virtual bool IsPointInUpdateRegion(CZRPoint point) = 0;
    virtual bool IsRectInUpdateRegion(CZRRect rect) = 0;
    // Starts a drag offering the given logical clipboard formats.
    virtual void DoDragDrop(const int32_t* formats, int32_t count) = 0;
    virtual void HideDragImage() = 0;
    virtual void ShowDragImage() = 0;
};

class IZRView : public IZRViewDelegate, public IZRViewController {
public:
    const ClassID* GetTypeDescriptor() const override;

    virtual void OnAttachedHook() = 0;
    virtual void OnDetachedHook() = 0;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
};

// The view's zoom: two factors, horizontal and vertical.
struct ZRViewScale {
    double x = 1.0;
    double y = 1.0;
};

class IZRViewTool {
public:
    virtual ~IZRViewTool() = default;
    // Callers read and change the zoom through the record.
    virtual ZRViewScale* GetScale() = 0;
};

// System colours and small glyphs of the window a view lives in.
class IZRViewService {
public:
    virtual ~IZRViewService() = default;
    // 0 window background, 1 selection background, 2 window text, 3 selection text; any other
    // value comes back unchanged.
    virtual COLORREF GetSystemColor(int32_t which) = 0;
    // Null pen or brush take the defaults.
    virtual void DrawSelectionRect(IKVGraphics* graphics, CZRRect rect, const CKVPen* pen,
                                   const CKVBrush* brush) = 0;
    virtual void DrawFocusRect(IKVGraphics* graphics, CZRRect rect) = 0;
    virtual void DrawCheckBox(IKVGraphics* graphics, CZRRect rect, bool on) = 0;
    virtual void DrawExpandButton(IKVGraphics* graphics, CZRRect rect, bool expanded) = 0;
    virtual void DrawRaisedBox(IKVGraphics* graphics, CZRRect rect, int32_t state) = 0;
};

class IZRToolTipController {
public:
    virtual ~IZRToolTipController() = default;
    // Sets or replaces the tip of the view's window; nothing for a null view.
    virtual void SetToolTip(const std::u16string& text, IZRViewController* view) = 0;
    virtual void RemoveToolTip(IZRViewController* view) = 0;
};
