/*
 * Calls that change something are stored or counted in public fields, and most questions are
 * answered from public fields that a test sets beforehand. FakeViewPlane owns a FakeViewWindow and
 * hands it to its base class through GetWindow, while FakeViewHost stands apart and plays the
 * controller for a view. Nothing here draws on a screen or clears its own records between calls,
 * apart from lastPaint, so a test that looks at one step should compare counts or clear the lists
 * first.
 */
#pragma once
// Fakes for headless view tests: a window that records what its bridge asks of it and paints
// into recording painters, a plane around it, and a view host with settable answers.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/recording_graphics.h"
#include "ui/view/view_interfaces.h"
#include "ui/view/view_plane.h"
#include "ui/view/view_window.h"

namespace hmp::test {

class FakeViewWindow : public hmp::view::IViewWindow {
public:
    struct Bar {
        hmp::view::ScrollInfo info;
        bool shown = false;
        // Counts SetScrollInfo calls only; ShowScrollBar changes shown and leaves this alone.
        int32_t sets = 0;
    };

    bool exists = true;
    bool visible = true;
    int32_t width = 400;
    int32_t height = 300;
    // Indexed directly by ScrollBarId, so the id's values must be 0 and 1.
    Bar bars[2];
    std::vector<ZRIntRect> invalidated;
    std::vector<std::pair<int32_t, int32_t>> scrolled;  // pixel moves (dx, dy)
    std::vector<ZRIntRect> redrawn;
    int32_t updates = 0;
    int32_t focusCalls = 0;
    int32_t cursorShape = 0;
    int32_t cursorShapeCalls = 0;
    int32_t offscreenWidth = 0;
    int32_t offscreenHeight = 0;
    int32_t offscreenResizes = 0;
    int32_t paintersMade = 0;
    // The calls of the last off-screen painter, kept when the bridge lets it go.
    std::vector<RecordedCall> lastPaint;
    std::vector<ZRIntRect> presented;
    // Indexed directly by SystemColorId without a range check; an id past the fifth entry would
    // read outside the array.
    uint32_t colors[5] = {0xFFFFFF, 0xD77800, 0x000000, 0xFFFFFF, 0xF0F0F0};
    hmp::platform::WindowHandle handle = 0x5150;

    bool Exists() const override { return exists; }
    int32_t ClientWidth() const override { return width; }
    int32_t ClientHeight() const override { return height; }
    bool IsVisible() const override { return visible; }
    // Writes the same field IsVisible reads, so a hidden window also reports itself hidden.
    void Show(bool show) override { visible = show; }
    void SetFocus() override { ++focusCalls; }
    void SetScrollInfo(hmp::view::ScrollBarId bar, const hmp::view::ScrollInfo& info,
                       bool redraw) override;
    void ShowScrollBar(hmp::view::ScrollBarId bar, bool show) override { bars[bar].shown = show; }
    void ScrollPixels(int32_t dx, int32_t dy) override { scrolled.emplace_back(dx, dy); }
    void Invalidate(const ZRIntRect& rect) override { invalidated.push_back(rect); }
    void RedrawNow(const ZRIntRect& rect) override { redrawn.push_back(rect); }
    // Only counts: the rectangles in invalidated stay there after an update.
    void UpdateNow() override { ++updates; }
    void SetCursorShape(int32_t kind) override;
    bool MoveCursorTo(int32_t x, int32_t y) override { return true; }
    uint32_t SystemColor(hmp::view::SystemColorId which) const override { return colors[which]; }
    void ResizeOffscreen(int32_t w, int32_t h) override;
    std::unique_ptr<IKVGraphics> CreateOffscreenPainter() override;
    void PresentOffscreen(int32_t x, int32_t y, int32_t w, int32_t h) override {
        // Stored as edges, not as a size: a call with 10, 20, 100, 50 is kept as 10, 20, 110, 70.
        presented.push_back({x, y, x + w, y + h});
    }
    void SetToolTipText(const std::u16string& text) override {
        toolTip = text;
        ++toolTipSets;
    }
    hmp::platform::WindowHandle Handle() const override { return handle; }

    std::u16string toolTip;
    int32_t toolTipSets = 0;
};

// A host plane over a fake window; counts middle presses handed to it.
class FakeViewPlane : public CWZRViewPlane {
public:
    FakeViewWindow window;
    int32_t middlePresses = 0;

    // The view has to go here, while the window member and the GetWindow override still exist. By
    // the time the base destructor runs, both are gone.
    ~FakeViewPlane() override { DestroyView(); }
    hmp::view::IViewWindow* GetWindow() override { return &window; }
    int32_t OnMButtonDown(double, double, uint32_t) override {
        ++middlePresses;
        return 1;
    }
};

// A view host with settable answers that logs the calls it gets.
class FakeViewHost : public IZRViewController {
public:
    CZRPoint origin;
    CZRRect client{0, 0, 400, 300};
    // Also decides IsPainting: set it to a painter to act as if inside a paint, and back to null
    // to end that.
    IKVGraphics* graphics = nullptr;
    int32_t cursorKind = 1;
    // Holds the names of Show, SetFocus, SetScrollBars and ScrollTo calls in order; other calls
    // leave their trace in the fields below or none at all.
    std::vector<std::string> log;
    std::vector<CZRRect> invalidated;
    std::vector<CZRPoint> pointsAsked;
    std::vector<CZRRect> rectsAsked;
    bool scrollBarsVertical = false;
    bool scrollBarsHorizontal = false;
    IZRViewService* service = nullptr;
    CZRRect scrollArea;
    int32_t scrollAreaSets = 0;
    std::vector<CZRPoint> scrolledTo;
    std::vector<CZRRect> redrawn;

    IZRDocument* GetDocument() override { return nullptr; }
    IZRView* GetView() override { return nullptr; }
    IZRViewService* GetViewService() override { return service; }
    IKVGraphics* GetGraphics() override { return graphics; }
    // Stays true even after Show(false), which is only logged.
    bool IsVisible() override { return true; }
    void Show(bool show) override { log.push_back(show ? "Show(1)" : "Show(0)"); }
    void SetFocus() override { log.push_back("SetFocus"); }
    CZRRect GetClientRect() override { return client; }
    void ReservedRect(CZRRect) override {}
    CZRRect GetScrollArea() override { return scrollArea; }
    void SetScrollArea(CZRRect area) override {
        scrollArea = area;
        ++scrollAreaSets;
    }
    void SetScrollBars(bool vertical, bool horizontal) override;
    // The target is recorded but origin does not move, so GetScrollOrigin keeps its old answer
    // until the test sets origin itself.
    void ScrollTo(double x, double y) override {
        log.push_back("ScrollTo");
        scrolledTo.emplace_back(x, y);
    }
    CZRPoint GetScrollOrigin() override { return origin; }
    bool SetCursorPos(double, double) override { return true; }
    int32_t GetCursorKind() override { return cursorKind; }
    // Overwrites the settable answer, so GetCursorKind afterwards returns the kind set last.
    void SetCursorKind(int32_t kind) override { cursorKind = kind; }
    void InvalidateRect(CZRRect rect) override { invalidated.push_back(rect); }
    void InvalidateAll() override {}
    void RedrawRect(CZRRect rect) override { redrawn.push_back(rect); }
    void UpdateWindow() override {}
    bool IsPainting() override { return graphics != nullptr; }
    bool IsPointInUpdateRegion(CZRPoint point) override;
    bool IsRectInUpdateRegion(CZRRect rect) override;
    void DoDragDrop(const int32_t*, int32_t) override {}
    void HideDragImage() override {}
    void ShowDragImage() override {}
};

}  // namespace hmp::test
