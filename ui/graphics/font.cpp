/*
 * Checks font descriptions and converts their sizes to pixels; Create decides whether a font is
 * usable, and GetLogFont relies on that verdict.
 */
#include "ui/graphics/font.h"

#include <cmath>

namespace {

constexpr double kScreenDpi = 96.0;

}  // namespace

// Does not check the created flag, so callers test it themselves. 9 points at 96 dpi give 9 * 96 /
// 72 = 12 pixels.
double CKVFontData::PixelSize(double dpi) const {
    using namespace hmp::ui;
    switch (m_unit) {
        case kUnitPoint:
            return m_size * dpi / 72.0;
        case kUnitInch:
            return m_size * dpi;
        case kUnitDocument:
            return m_size * dpi / 300.0;
        case kUnitMillimeter:
            return m_size * dpi / 25.4;
        default:  // world, display and pixel units
            return m_size;
    }
}

// On failure the record is left untouched.
bool CKVFontData::GetLogFont(KVLogFont& out) const {
    if (!m_created) {
        return false;
    }
    out.height = -static_cast<int32_t>(std::lround(PixelSize(kScreenDpi)));
    // The smallest screen cell (8 pixels, a 6-point font) reads as 11: window-system controls
    // given the record stay legible.
    if (out.height == -8) {
        out.height = -11;
    }
    out.weight = (m_style & hmp::ui::kFontBold) != 0 ? 700 : 400;
    out.italic = (m_style & hmp::ui::kFontItalic) != 0;
    out.underline = (m_style & hmp::ui::kFontUnderline) != 0;
    out.strikeout = (m_style & hmp::ui::kFontStrikeout) != 0;
    out.faceName = m_family;
    return true;
}

bool CKVFont::Create(const std::u16string& family, double size, int32_t style, int32_t unit) {
    m_family = family;
    m_size = size;
    m_style = style;
    m_unit = unit;
    // Infinity passes the first test, so isfinite is needed too. A rejected description is still
    // stored and readable through the getters.
    m_created = size > 0.0 && std::isfinite(size) && unit >= hmp::ui::kUnitWorld &&
                unit <= hmp::ui::kUnitMillimeter && unit != hmp::ui::kUnitDisplay;
    return m_created;
}
