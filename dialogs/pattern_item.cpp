/*
 * Paints one list item in layers: the pattern sample inside a clip, then the "N:" label, then the
 * frame around the whole rectangle. Label and sample share one boundary, labelRight, so a wider
 * label takes its room from the sample.
 */
#include "dialogs/pattern_item.h"

#include <algorithm>
#include <string>

#include "ui/graphics/brush.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"

namespace hmp::dialogs {

namespace {
constexpr double kLabelWidthAt96 = 20.0;
constexpr double kInset = 2.0;
constexpr double kFontPoints = 7.0;
constexpr uint32_t kSelectedFrame = 0xFFFF0000u;  // blue as 0xAABBGGRR

// The text is plain ASCII, so widening each char is enough; pattern 7 gives "7:".
std::u16string LabelOf(int32_t pattern) {
    const std::string digits = std::to_string(pattern) + ":";
    return std::u16string(digits.begin(), digits.end());
}
}  // namespace

// A resolution of 0 or less counts as 96, so the width stays positive; at 144 it is 20 * 144 / 96
// = 30.
double PatternLabelWidth(int32_t dpiY) {
    return kLabelWidthAt96 * (dpiY > 0 ? dpiY : 96) / 96.0;
}

void DrawPatternItem(IKVGraphics& graphics, const SPatternItem& item) {
    const CZRRect& whole = item.rect;
    const double left = whole.left + kInset;
    const double top = whole.top + kInset;
    const double right = whole.right - kInset;
    const double bottom = whole.bottom - kInset;
    // With 2 pixels off each side, an item 4 pixels wide or high has no room left and gets no
    // frame either.
    if (right <= left || bottom <= top) {
        return;
    }
    // In a narrow item the label takes all the width; the sample is then empty and its block is
    // skipped.
    const double labelRight = std::min(right, left + PatternLabelWidth(graphics.GetDpiY()));
    const CZRRect sample(labelRight, top, right, bottom);
    const CKVFont font(u"MS Shell Dlg", kFontPoints);
    const CKVBrush text(hmp::ui::kBrushSolid, KV_COLOR(0xFF000000u), KV_COLOR(0xFF000000u));
    const uint32_t centred = hmp::ui::TextAlignFlags(0, 1) | hmp::ui::kTextNoWrap;

    if (sample.right > sample.left) {
        CKVBrush fill;
        CKVBrush::InitFillStyle(fill, item.pattern, KV_COLOR(item.foreground),
                                KV_COLOR(item.background), &sample);
        graphics.PushClipRect(sample.left, sample.top, sample.right - sample.left,
                              sample.bottom - sample.top);
        if (fill.Paints()) {
            graphics.BeginPath();
            graphics.AddRectangle(sample.left, sample.top, sample.right - sample.left,
                                  sample.bottom - sample.top);
            graphics.EndFigure(true);
            graphics.FillPath(fill);
        }
        // Drawn within the clip, so text wider than the sample is cut at its edges.
        if (item.pattern == 0) {
            graphics.DrawTextBox(sample.left, sample.top, sample.right - sample.left,
                                 sample.bottom - sample.top, u"No Fill", -1, font, text, centred);
        }
        // The label lies outside the sample, so the clip has to go before it is drawn.
        graphics.PopClip();
    }
    const std::u16string label = LabelOf(item.pattern);
    graphics.DrawTextBox(left, top, labelRight - left, bottom - top, label.c_str(), -1, font, text,
                         centred);

    const CKVPen frame(KV_COLOR(item.selectedInList ? kSelectedFrame : item.window), 1.0,
                       hmp::ui::kPenSolid);
    // The half-pixel offset centres the one-pixel pen on whole pixels: an item from 0 to 100 gets
    // a path from 0.5 to 99.5, which covers columns 0 and 99.
    graphics.BeginPath();
    graphics.AddRectangle(whole.left + 0.5, whole.top + 0.5, whole.right - whole.left - 1.0,
                          whole.bottom - whole.top - 1.0);
    graphics.EndFigure(true);
    graphics.StrokePath(frame);
}

}  // namespace hmp::dialogs
