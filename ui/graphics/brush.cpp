/*
 * Turns numbered fill styles and hatch codes into brush descriptions and 8x8 bit masks.
 * InitFillStyle picks a brush kind from the style number and, for patterns, stores a pointer
 * obtained from FillPattern; Paints later tells whether a finished brush has anything to draw.
 * Hatch codes take a separate path: HatchIndex maps a code to a table slot, and HatchMask and
 * HatchPercent both read that slot, so mask and percentage agree. The tables are static, so
 * pointers into them stay valid while brushes are copied around.
 */
#include "ui/graphics/brush.h"

#include <array>
#include <cstddef>

namespace {

// Fill styles 2-38, one byte per row, top row first.
constexpr uint8_t kPatterns[hmp::ui::kFillPatternCount][8] = {
    {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},  // 2
    {0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF},  // 3
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},  // 4
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},  // 5
    {0xEF, 0xEF, 0xEF, 0x00, 0xEF, 0xEF, 0xEF, 0xEF},  // 6
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},  // 7
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 8
    {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},  // 9
    {0xEF, 0xFE, 0xEF, 0xFE, 0xEF, 0xFE, 0xEF, 0xFE},  // 10
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // 11
    {0xFF, 0xFF, 0xFF, 0xE7, 0xE7, 0xFF, 0xFF, 0xFF},  // 12
    {0x00, 0xFE, 0xFE, 0xFE, 0x00, 0xEF, 0xEF, 0xEF},  // 13
    {0x72, 0xF3, 0x3F, 0x27, 0xE4, 0xFC, 0xCF, 0x4E},  // 14
    {0xFE, 0xFD, 0xFB, 0xF7, 0x7F, 0xBF, 0xDF, 0xEF},  // 15
    {0xDF, 0xDF, 0xEC, 0xFB, 0xDF, 0x37, 0xFB, 0xFB},  // 16
    {0xEB, 0xF7, 0xFF, 0x7E, 0xBD, 0x7E, 0xF7, 0xEB},  // 17
    {0x7F, 0x7F, 0xBE, 0xC3, 0xF7, 0xF7, 0xEB, 0x3C},  // 18
    {0xE6, 0xE0, 0xE0, 0x11, 0x66, 0x0E, 0x0E, 0x11},  // 19
    {0x7E, 0xBD, 0xC3, 0xDB, 0xDB, 0xC3, 0xBD, 0x7E},  // 20
    {0xF0, 0xEC, 0xE6, 0xF1, 0x8F, 0x37, 0x67, 0x8F},  // 21
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 22
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},  // 23
    {0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66},  // 24
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66},  // 25
    {0xFF, 0xFF, 0xC3, 0xC3, 0xC3, 0xC3, 0xFF, 0xFF},  // 26
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},  // 27
    {0xE7, 0xE7, 0xE7, 0x00, 0x00, 0xE7, 0xE7, 0xE7},  // 28
    {0x22, 0x55, 0x88, 0x55, 0x22, 0x55, 0x88, 0x55},  // 29
    {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},  // 30
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77},  // 31
    {0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB},  // 32
    {0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD},  // 33
    {0xDD, 0xEE, 0x77, 0xEE, 0xDD, 0xEE, 0x77, 0xEE},  // 34
    {0xDD, 0xAA, 0x77, 0xFF, 0xDD, 0xAA, 0x77, 0xFF},  // 35
    {0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71},  // 36
    {0xFE, 0x02, 0xFA, 0x8A, 0xBA, 0xA2, 0xBE, 0x80},  // 37
    {0xDF, 0xFF, 0xFD, 0xFF, 0xDF, 0xFF, 0xFD, 0xFF},  // 38
};

// Percent hatches: an 8x8 ordered dither, so each mask sets round(64 * percent / 100) pixels
// spread evenly over the cell.
constexpr int32_t kHatchPercents[13] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 50};

// Holds each value 0-63 exactly once, so testing for "less than n" sets exactly n pixels. A
// duplicated or missing value would make the percentages wrong.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

struct HatchMasks {
    std::array<std::array<uint8_t, 8>, 13> masks{};
    HatchMasks() {
        for (size_t i = 0; i < masks.size(); ++i) {
            // Adding 50 before the integer division rounds to nearest: 5 percent gives 370 / 100 =
            // 3 pixels, 90 percent gives 5810 / 100 = 58.
            const int32_t setPixels = (64 * kHatchPercents[i] + 50) / 100;
            for (int row = 0; row < 8; ++row) {
                uint8_t bits = 0;
                for (int col = 0; col < 8; ++col) {
                    // With 3 pixels to set, row 0 passes at columns 0 and 4 (values 0 and 2),
                    // giving 0x88, and row 4 passes at column 4 (value 1), giving 0x08. A denser
                    // hatch keeps every pixel of a sparser one.
                    if (kBayer[row][col] < setPixels) {
                        bits |= static_cast<uint8_t>(0x80 >> col);
                    }
                }
                masks[i][static_cast<size_t>(row)] = bits;
            }
        }
    }
};

// Codes 0-5 and 7-11 name their own percentage; the rest mean 50 percent (index 6).
size_t HatchIndex(int32_t hatchCode) {
    // Code 6 passes through as well and lands on the 50 percent entry, the same one used for
    // negative codes and codes above 11. The result therefore stays inside both 13-entry tables.
    if (hatchCode >= 0 && hatchCode <= 11) {
        return static_cast<size_t>(hatchCode);
    }
    return 6;
}

}  // namespace

namespace hmp::ui {

// The index counts from 0, so it is the fill style minus 2. A null result handed to a pattern
// brush makes Paints return false.
const uint8_t* FillPattern(int32_t index) {
    if (index < 0 || index >= kFillPatternCount) {
        return nullptr;
    }
    return kPatterns[index];
}

const uint8_t* HatchMask(int32_t hatchCode) {
    // Built on the first call and kept from then on, so the returned row pointer can be held
    // without copying the bytes.
    static const HatchMasks table;
    return table.masks[HatchIndex(hatchCode)].data();
}

int32_t HatchPercent(int32_t hatchCode) {
    return kHatchPercents[HatchIndex(hatchCode)];
}

}  // namespace hmp::ui

// Only colour 2 needs a value here, as the member defaults already give solid kind and black.
CKVBrush::CKVBrush() : color2(0xFFFFFFFFu) {}

// Leaves hatch at 0, which HatchMask maps to 5 percent; another density has to be set in the field
// afterwards.
CKVBrush::CKVBrush(int32_t kind, const KV_COLOR& color1, const KV_COLOR& color2)
    : color1(color1), color2(color2), kind(kind) {}

CKVBrush::CKVBrush(int32_t kind, uint32_t rgb1, uint32_t rgb2)
    : color1(rgb1), color2(rgb2), kind(kind) {}

CKVBrush::CKVBrush(const CZRPoint& start, const CZRPoint& end, const KV_COLOR& color1,
                   const KV_COLOR& color2)
    : color1(color1), color2(color2), kind(hmp::ui::kBrushGradient), start(start), end(end) {}

// Keeps the pointer, not the bytes, so the pattern must outlive this brush and its copies.
CKVBrush::CKVBrush(const uint8_t* pattern, const CZRSize& size, const KV_COLOR& color1,
                   const KV_COLOR& color2)
    : color1(color1),
      color2(color2),
      kind(hmp::ui::kBrushPattern),
      pattern(pattern),
      patternSize(size) {}

CKVBrush& CKVBrush::CopyFrom(const CKVBrush& other) {
    *this = other;
    return *this;
}

// Every branch assigns a complete new brush, so no hatch code, gradient point or pattern of the
// old one survives. The new brush is finished before the assignment, so color1 and color2 may
// refer to the colours of the brush being replaced.
CKVBrush& CKVBrush::InitFillStyle(CKVBrush& brush, int32_t fillStyle, const KV_COLOR& color1,
                                  const KV_COLOR& color2, const CZRRect* rect) {
    using namespace hmp::ui;
    if (fillStyle == 0) {
        brush = CKVBrush(kBrushNone, KV_COLOR(), KV_COLOR());
        return brush;
    }
    if (fillStyle == 1) {
        brush = CKVBrush(kBrushSolid, color1, color2);
        return brush;
    }
    // Covers styles 2 to 38: style 2 takes table row 0 and style 38 takes row 36, the last one.
    if (fillStyle >= kFirstPatternFillStyle &&
        fillStyle < kFirstPatternFillStyle + kFillPatternCount) {
        brush = CKVBrush(FillPattern(fillStyle - kFirstPatternFillStyle), CZRSize(8.0, 8.0), color1,
                         color2);
        return brush;
    }
    // Without a rectangle there is no span for the gradient, so these styles drop through to the
    // default brush at the end.
    if (fillStyle >= 39 && fillStyle <= 42 && rect != nullptr) {
        // The gradient line runs through the middle of the rectangle: left 10 and right 110 give
        // midX 60.
        const double midX = rect->left + (rect->right - rect->left) * 0.5;
        const double midY = rect->top + (rect->bottom - rect->top) * 0.5;
        const CZRPoint left(rect->left, midY);
        const CZRPoint right(rect->right, midY);
        const CZRPoint top(midX, rect->top);
        const CZRPoint bottom(midX, rect->bottom);
        // Only the order of the end points separates the styles, since colour 1 sits at the start:
        // 39 runs left to right, 40 right to left, 41 downward and 42 upward.
        switch (fillStyle) {
            case 39:
                brush = CKVBrush(left, right, color1, color2);
                break;
            case 40:
                brush = CKVBrush(right, left, color1, color2);
                break;
            case 41:
                brush = CKVBrush(top, bottom, color1, color2);
                break;
            default:
                brush = CKVBrush(bottom, top, color1, color2);
                break;
        }
        return brush;
    }
    // The colours passed in are ignored here; the result is black whatever the caller asked for.
    brush = CKVBrush();
    return brush;
}

bool CKVBrush::Paints() const {
    switch (kind) {
        case hmp::ui::kBrushSolid:
        case hmp::ui::kBrushHatch:
        case hmp::ui::kBrushGradient:
            return true;
        case hmp::ui::kBrushPattern:
            return pattern != nullptr;
        default:
            return false;
    }
}
