#pragma once
// The window a window bridge lives in, as the bridge needs it: client size, scroll bars, pixel
// scrolling, invalidation, cursor, focus, system colours and an off-screen surface to paint
// into. The Qt host implements it over a widget; tests use a fake that records every call.
// Coordinates are client pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/services/geometry.h"
#include "platform/drag_drop.h"

class IKVGraphics;

namespace hmp::view {

enum ScrollBarId : int32_t { kHorizontalBar = 0, kVerticalBar = 1 };

// One scroll bar's range, page and position, as the bridge keeps it. Positions run from
// minimum to maximum - page + 1.
struct ScrollInfo {
    int32_t minimum = 0;
    int32_t maximum = 1;
    int32_t page = 1;
    int32_t position = 0;
    int32_t trackPosition = 0;
};

// System colours the window answers (COLORREF 0x00BBGGRR).
enum SystemColorId : int32_t {
    kColorWindow = 0,
    kColorHighlight = 1,
    kColorWindowText = 2,
    kColorHighlightText = 3,
    kColorButtonFace = 4,
};

class IViewWindow {
public:
    virtual ~IViewWindow() = default;

    virtual bool Exists() const = 0;
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show(bool show) = 0;
    virtual void SetFocus() = 0;

    // Sets a bar's range, page and position; never changes whether the bar is shown.
    virtual void SetScrollInfo(ScrollBarId bar, const ScrollInfo& info, bool redraw) = 0;
    virtual void ShowScrollBar(ScrollBarId bar, bool show) = 0;
    // Moves the client pixels by (dx, dy) and invalidates what is uncovered.
    virtual void ScrollPixels(int32_t dx, int32_t dy) = 0;
    virtual void Invalidate(const ZRIntRect& rect) = 0;
    // Paints the rectangle at once.
    virtual void RedrawNow(const ZRIntRect& rect) = 0;
    // Paints pending updates at once.
    virtual void UpdateNow() = 0;

    // 1 arrow, 2 and 3 the program's two cursors, 4 four-way size, 5 hand, 6 text beam; any
    // other kind leaves the window's default cursor.
    virtual void SetCursorShape(int32_t kind) = 0;
    virtual bool MoveCursorTo(int32_t x, int32_t y) = 0;
    virtual uint32_t SystemColor(SystemColorId which) const = 0;

    // The off-screen surface the bridge paints into: ResizeOffscreen makes it width x height
    // (the bridge only ever asks for a larger one); painters draw on it until Present copies
    // its (0, 0, width, height) part onto the window at (x, y).
    virtual void ResizeOffscreen(int32_t width, int32_t height) = 0;
    virtual std::unique_ptr<IKVGraphics> CreateOffscreenPainter() = 0;
    virtual void PresentOffscreen(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    // The window's tool tip; an empty text removes it.
    virtual void SetToolTipText(const std::u16string& text) = 0;

    // The handle drop targets are registered for.
    virtual hmp::platform::WindowHandle Handle() const = 0;
};

}  // namespace hmp::view
