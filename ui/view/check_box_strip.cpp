/*
 * Builds the check-box picture in memory, pixel by pixel. Frame paints one state into a pixel
 * array, with OnTick deciding which pixels belong to the tick; MakeStrip and MakeFrame copy such
 * arrays into bitmap contexts. The two public functions build their pictures on first use and
 * afterwards hand out references to the same objects.
 */
#include "ui/view/check_box_strip.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bm_context.h"

namespace hmp::view {
namespace {

constexpr uint32_t kFrame = 0xFF7A7A7A;
constexpr uint32_t kFace = 0xFFFFFFFF;
constexpr uint32_t kTick = 0xFF202020;

// Is (x, y) on the tick: a short stroke down-right from (3, 6) to (5, 8), then up-right to (9, 4),
// two pixels thick.
bool OnTick(int x, int y) {
    if (x >= 3 && x <= 5) {
        const int yy = x + 3;
        return y == yy || y == yy + 1;
    }
    // The rising half mirrors the falling one around x = 5: x = 6 gives rows 7 and 8, x = 9 gives
    // rows 4 and 5.
    if (x > 5 && x <= 9) {
        const int yy = 8 - (x - 5);
        return y == yy || y == yy + 1;
    }
    return false;
}

std::vector<uint32_t> Frame(bool on) {
    const int n = kCheckBoxFrameSize;
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n, kFace);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y) * n + x];
            // The border is tested first, so the tick can never paint over it.
            if (x == 0 || y == 0 || x == n - 1 || y == n - 1) {
                p = kFrame;
            } else if (on && OnTick(x, y)) {
                p = kTick;
            }
        }
    }
    return pixels;
}

KVBMContext MakeStrip() {
    const int n = kCheckBoxFrameSize;
    std::vector<uint32_t> strip(static_cast<size_t>(2 * n) * n);
    for (int f = 0; f < 2; ++f) {
        const std::vector<uint32_t> frame = Frame(f == 1);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // A strip row is 26 pixels wide: the first pixel of row 1 in the "on" frame lands
                // at 26 + 13 = 39.
                strip[static_cast<size_t>(y) * 2 * n + f * n + x] =
                    frame[static_cast<size_t>(y) * n + x];
            }
        }
    }
    KVBMContext context;
    context.CreateFromPixels(2 * n, n, strip.data());
    return context;
}

KVBMContext MakeFrame(bool on) {
    const std::vector<uint32_t> frame = Frame(on);
    KVBMContext context;
    context.CreateFromPixels(kCheckBoxFrameSize, kCheckBoxFrameSize, frame.data());
    return context;
}

}  // namespace

const KVBMContext& CheckBoxStrip() {
    static const KVBMContext strip = MakeStrip();
    return strip;
}

const KVBMContext& CheckBoxFrame(bool on) {
    // Both pictures are made on the first call, whichever is asked for.
    static const KVBMContext off = MakeFrame(false);
    static const KVBMContext onFrame = MakeFrame(true);
    return on ? onFrame : off;
}

}  // namespace hmp::view
