#pragma once
// CKVPen: how a line is drawn. Kinds: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 custom dashes (lengths in multiples of the width); others draw solid. A width of exactly 0
// draws nothing. Numbered line styles 0-16 build pens from the dash table, whose lengths (tenths
// of a millimetre) are scaled once to pixels at 96 dots per inch.

#include <cstdint>
#include <vector>

#include "ui/graphics/color.h"

namespace hmp::ui {

constexpr int32_t kPenSolid = 0;
constexpr int32_t kPenDash = 1;
constexpr int32_t kPenDot = 2;
constexpr int32_t kPenDashDot = 3;
constexpr int32_t kPenDashDotDot = 4;
constexpr int32_t kPenCustom = 5;

constexpr int32_t kLineStyleCount = 17;  // 0-16
constexpr int32_t kDashLengthsPerStyle = 12;

// The 12 scaled dash lengths of line style 2-16 (scaling the table first if needed); null
// outside that range.
const double* LineStyleDashes(int32_t lineStyle);

}  // namespace hmp::ui

class CKVPen {
public:
    CKVPen() = default;
    CKVPen(const KV_COLOR& color, double width, int32_t kind);
    CKVPen(const double* lengths, int32_t count, const KV_COLOR& color, double width);

    // Kind 5 with a copy of the lengths.
    void SetDashPattern(const double* lengths, int32_t count);

    // Style 0 or less: a pen that draws nothing; 1 solid; 2-16 dashed from the table; above 16
    // solid.
    static CKVPen& InitLineStyle(CKVPen& pen, int32_t lineStyle, const KV_COLOR& color,
                                 double width);

    // The dash lengths as floats.
    std::vector<float> GetDashArray() const;

    bool Draws() const { return width != 0.0; }

    int32_t kind = hmp::ui::kPenSolid;
    double width = 1.0;
    KV_COLOR color;
    std::vector<double> dashes;
    // How far into its dash pattern a dashed line starts, in pixels: lines begun at different
    // places of one picture keep their dashes in step when each is offset by its distance from
    // a common anchor.
    double dashOffset = 0.0;
};
