/*
 * Builds pens, either from explicit dash lengths or from a numbered line style. InitLineStyle asks
 * LineStyleDashes for a row of the shared table, which is converted to pixels on first use, and
 * the pen copies that row.
 */
#include "ui/graphics/pen.h"

#include <mutex>

namespace {

// Line styles 2-16 in tenths of a millimetre, scaled in place to pixels on first use.
double g_dashTable[15][hmp::ui::kDashLengthsPerStyle] = {
    {80, 30, 80, 30, 80, 30, 80, 30, 80, 30, 80, 30},
    {40, 30, 10, 30, 40, 30, 10, 30, 40, 30, 10, 30},
    {40, 10, 10, 10, 10, 10, 40, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {40, 10, 40, 10, 10, 10, 40, 10, 40, 10, 10, 10},
    {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
    {5, 20, 5, 20, 5, 20, 5, 20, 5, 20, 5, 20},
    {100, 20, 20, 20, 20, 20, 100, 20, 20, 20, 20, 20},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {30, 20, 30, 20, 30, 20, 30, 20, 30, 20, 30, 20},
    {50, 20, 5, 20, 50, 20, 5, 20, 50, 20, 5, 20},
    {50, 10, 5, 10, 5, 10, 50, 10, 5, 10, 5, 10},
    {100, 10, 100, 10, 100, 10, 100, 10, 100, 10, 100, 10},
    {5, 40, 5, 40, 5, 40, 5, 40, 5, 40, 5, 40},
    {100, 20, 5, 20, 100, 20, 5, 20, 100, 20, 5, 20},
};

// Tenths of a millimetre to pixels at 96 dots per inch.
constexpr double kTenthMmToPixel = 0.3779527559055118;

// The table is scaled in place, so a second pass would shrink it again; call_once prevents that,
// also when several threads ask first at once. A length of 80 becomes about 30.24 pixels.
void ScaleDashTableOnce() {
    static std::once_flag scaled;
    std::call_once(scaled, [] {
        for (auto& row : g_dashTable) {
            for (double& length : row) {
                length *= kTenthMmToPixel;
            }
        }
    });
}

}  // namespace

namespace hmp::ui {

// Style 2 is row 0 and style 16 is row 14. The pointer leads into the shared table, so callers
// must not free it.
const double* LineStyleDashes(int32_t lineStyle) {
    if (lineStyle < 2 || lineStyle >= kLineStyleCount) {
        return nullptr;
    }
    ScaleDashTableOnce();
    return g_dashTable[lineStyle - 2];
}

}  // namespace hmp::ui

CKVPen::CKVPen(const KV_COLOR& color, double width, int32_t kind)
    : kind(kind), width(width), color(color) {}

CKVPen::CKVPen(const double* lengths, int32_t count, const KV_COLOR& color, double width)
    : width(width), color(color) {
    SetDashPattern(lengths, count);
}

// Null lengths or a count of 0 or less leave a custom pen with no dashes. The lengths must not
// point into this pen's own dashes, which are cleared before the copy.
void CKVPen::SetDashPattern(const double* lengths, int32_t count) {
    kind = hmp::ui::kPenCustom;
    dashes.clear();
    if (lengths != nullptr && count > 0) {
        dashes.assign(lengths, lengths + count);
    }
}

// The pen is replaced as a whole, so earlier dashes and the dash offset do not carry over.
CKVPen& CKVPen::InitLineStyle(CKVPen& pen, int32_t lineStyle, const KV_COLOR& color, double width) {
    if (lineStyle <= 0) {
        // The given width is ignored here, because a width of 0 is what makes Draws() false.
        pen = CKVPen(color, 0.0, hmp::ui::kPenSolid);
        return pen;
    }
    const double* dashes = hmp::ui::LineStyleDashes(lineStyle);
    if (dashes == nullptr) {
        pen = CKVPen(color, width, hmp::ui::kPenSolid);
        return pen;
    }
    pen = CKVPen(dashes, hmp::ui::kDashLengthsPerStyle, color, width);
    return pen;
}

std::vector<float> CKVPen::GetDashArray() const {
    return std::vector<float>(dashes.begin(), dashes.end());
}
