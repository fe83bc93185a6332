#pragma once
// One item of the Format pane's pattern lists, drawn through the painter interface: a label
// "N:" on the left (20 pixels at 96 dots per inch, scaled by the painter's resolution) and a
// sample of the fill pattern in the section's two colours to its right; pattern 0 reads
// "No Fill". A one-pixel frame closes the item: blue when it is the selected item of the open
// list, otherwise the window colour.

#include <cstdint>

#include "framework/services/geometry.h"

class IKVGraphics;

namespace hmp::dialogs {

struct SPatternItem {
    CZRRect rect;             // the whole item
    int32_t pattern = 0;      // fill style 0-42
    uint32_t foreground = 0;  // 0xAABBGGRR
    uint32_t background = 0;  // 0xAABBGGRR
    uint32_t window = 0;      // the frame of an item that is not selected
    bool selectedInList = false;
};

// The label's width at the painter's vertical resolution.
double PatternLabelWidth(int32_t dpiY);
void DrawPatternItem(IKVGraphics& graphics, const SPatternItem& item);

}  // namespace hmp::dialogs
