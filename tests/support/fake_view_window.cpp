/*
 * Keeps what the code under test asked for, so that a test can read it from the fakes afterwards.
 * An off-screen painter collects calls on its own and copies them to the window's lastPaint in its
 * destructor, so the window must outlive its painters.
 */
#include "tests/support/fake_view_window.h"

namespace hmp::test {
namespace {

// A recording painter that hands its calls to the window when the bridge lets it go.
class OffscreenRecorder : public CKVRecordingGraphics {
public:
    explicit OffscreenRecorder(FakeViewWindow* window) : window_(window) {}
    ~OffscreenRecorder() override { window_->lastPaint = calls; }

private:
    FakeViewWindow* window_;
};

}  // namespace

void FakeViewWindow::SetScrollInfo(hmp::view::ScrollBarId bar, const hmp::view::ScrollInfo& info,
                                   bool redraw) {
    bars[bar].info = info;
    ++bars[bar].sets;
}

void FakeViewWindow::SetCursorShape(int32_t kind) {
    cursorShape = kind;
    ++cursorShapeCalls;
}

void FakeViewWindow::ResizeOffscreen(int32_t w, int32_t h) {
    offscreenWidth = w;
    offscreenHeight = h;
    ++offscreenResizes;
}

std::unique_ptr<IKVGraphics> FakeViewWindow::CreateOffscreenPainter() {
    ++paintersMade;
    // Until the new painter is destroyed, lastPaint stays empty instead of showing the previous
    // painter's calls.
    lastPaint.clear();
    return std::make_unique<OffscreenRecorder>(this);
}

void FakeViewHost::SetScrollBars(bool vertical, bool horizontal) {
    scrollBarsVertical = vertical;
    scrollBarsHorizontal = horizontal;
    log.push_back("SetScrollBars");
}

bool FakeViewHost::IsPointInUpdateRegion(CZRPoint point) {
    pointsAsked.push_back(point);
    // The answer is false for every point; a test checks pointsAsked to see which were asked
    // about.
    return false;
}

bool FakeViewHost::IsRectInUpdateRegion(CZRRect rect) {
    rectsAsked.push_back(rect);
    return false;
}

}  // namespace hmp::test
