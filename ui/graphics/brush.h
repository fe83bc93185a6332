#pragma once
// CKVBrush: how an area is filled. Kinds: 0 none, 1 solid (colour 1), 2 percent hatch (fore
// colour 1, back colour 2), 3 linear gradient (colour 1 at the start point to colour 2 at the
// end point, repeating beyond), 4 none, 5 an 8x8 pattern of the built-in table (0-bits colour 1,
// 1-bits colour 2). Numbered fill styles 0-42 build these from two colours.

#include <cstdint>

#include "framework/services/geometry.h"
#include "ui/graphics/color.h"

namespace hmp::ui {

constexpr int32_t kBrushNone = 0;
constexpr int32_t kBrushSolid = 1;
constexpr int32_t kBrushHatch = 2;
constexpr int32_t kBrushGradient = 3;
constexpr int32_t kBrushNoneAlt = 4;
constexpr int32_t kBrushPattern = 5;

constexpr int32_t kFillPatternCount = 37;
constexpr int32_t kFirstPatternFillStyle = 2;
constexpr int32_t kFillStyleCount = 43;  // 0-42

// The 8 row bytes of a built-in pattern (0-36), top row first, most significant bit leftmost;
// null outside the table.
const uint8_t* FillPattern(int32_t index);

// The 8 row bytes of a percent hatch (hatch codes 0-5 and 7-11 are 5, 10, 20, 25, 30, 40, 60,
// 70, 75, 80 and 90 percent; any other code 50 percent). Set bits show the fore colour.
const uint8_t* HatchMask(int32_t hatchCode);
// The percentage a hatch code stands for.
int32_t HatchPercent(int32_t hatchCode);

}  // namespace hmp::ui

class CKVBrush {
public:
    // Solid black, colour 2 opaque white.
    CKVBrush();
    CKVBrush(int32_t kind, const KV_COLOR& color1, const KV_COLOR& color2);
    // Colours as 0xAABBGGRR values, each a kind-1 colour.
    CKVBrush(int32_t kind, uint32_t rgb1, uint32_t rgb2);
    // A linear gradient (kind 3).
    CKVBrush(const CZRPoint& start, const CZRPoint& end, const KV_COLOR& color1,
             const KV_COLOR& color2);
    // A pattern (kind 5); the brush points into the table and does not own the pattern.
    CKVBrush(const uint8_t* pattern, const CZRSize& size, const KV_COLOR& color1,
             const KV_COLOR& color2);
    virtual ~CKVBrush() = default;
    CKVBrush(const CKVBrush&) = default;
    CKVBrush& operator=(const CKVBrush&) = default;

    CKVBrush& CopyFrom(const CKVBrush& other);

    // The brush of a numbered fill style; styles 39-42 need the rectangle the gradient spans.
    // Styles outside 0-42 (and 39-42 without a rectangle) give the default solid black.
    static CKVBrush& InitFillStyle(CKVBrush& brush, int32_t fillStyle, const KV_COLOR& color1,
                                   const KV_COLOR& color2, const CZRRect* rect = nullptr);

    // False for the kinds that paint nothing (0, 4 and unknown kinds, or a pattern brush
    // without a pattern).
    bool Paints() const;

    KV_COLOR color1;
    KV_COLOR color2;
    int32_t kind = hmp::ui::kBrushSolid;
    int32_t hatch = 0;
    CZRPoint start;
    CZRPoint end;
    const uint8_t* pattern = nullptr;
    CZRSize patternSize;
};
