#include "gantt/chart_styles.h"

#include <cstdint>

#include "drawing/style.h"
#include "drawing/style_attrib.h"

namespace hmp::gantt {

namespace {

struct StyleValue {
    int32_t id;
    // A colour (red, green, blue) or, when `pattern` is not 0, a fill pattern.
    uint8_t red, green, blue;
    int32_t pattern;
};

// Pattern 41: first colour at the top; 42: first colour at the bottom.
constexpr StyleValue kValues[] = {
    {2, 0, 200, 0, 0},       {6, 100, 120, 255, 0}, {5, 0, 20, 100, 0},   {7, 0, 0, 0, 42},
    {256, 100, 255, 120, 0}, {257, 0, 100, 20, 0},  {258, 0, 0, 0, 42},   {259, 120, 120, 120, 0},
    {260, 20, 20, 20, 0},    {261, 0, 0, 0, 42},    {262, 44, 44, 44, 0}, {263, 230, 100, 40, 0},
    {264, 255, 255, 178, 0}, {265, 0, 0, 0, 41},    {266, 0, 0, 0, 0},    {267, 230, 100, 40, 0},
    {268, 255, 255, 178, 0}, {269, 0, 0, 0, 41},
};

}  // namespace

void ApplyChartStyleValues(CZRDStyle& style) {
    for (const StyleValue& value : kValues) {
        if (value.pattern != 0) {
            if (auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(
                    style.GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribVariant)))) {
                attrib->SetLong(value.pattern);
            }
            continue;
        }
        if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
                style.GetOrCreateAttrib(value.id, ZR_CLASS_ID(CZRDStyleAttribColor)))) {
            // Kind 1, laid out as 0x00BBGGRR.
            attrib->SetColor(KV_COLOR(static_cast<uint32_t>(value.red) |
                                      (static_cast<uint32_t>(value.green) << 8) |
                                      (static_cast<uint32_t>(value.blue) << 16)));
        }
    }
}

}  // namespace hmp::gantt
