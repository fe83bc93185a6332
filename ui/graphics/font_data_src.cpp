/*
 * Builds and caches the fonts of two sets, using size -1 as the mark of a set that must be
 * rebuilt.
 */
#include "ui/graphics/font_data_src.h"

using namespace hmp::ui;

double CZRFontDataSrc::GetSize(bool second) const {
    return m_sets[second ? 1 : 0].size;
}

void CZRFontDataSrc::SetFaceName(const std::u16string& face) {
    if (face == m_faceName) {
        return;
    }
    m_faceName = face;
    m_sets[0].size = -1;
    m_sets[1].size = -1;
}

void CZRFontDataSrc::Build(FontSet& set, int32_t size) {
    // Without the -1 test, a request for size -1 after a face change would return early and keep
    // the old fonts.
    if (set.size != -1 && set.size == size) {
        return;
    }
    set.size = -1;
    for (auto& font : set.fonts) {
        // Drops only this source's reference; copies keep theirs.
        font.reset();
    }
    if (size <= 0) {
        return;
    }
    set.size = size;
    const double points = size;
    // Size 10 gives a 12-point large font.
    set.fonts[kLarge] = std::make_shared<CKVFont>(m_faceName, points * kLargeFactor, 0, kUnitPoint);
    set.fonts[kRegular] = std::make_shared<CKVFont>(m_faceName, points, 0, kUnitPoint);
    set.fonts[kBold] = std::make_shared<CKVFont>(m_faceName, points, kFontBold, kUnitPoint);
    set.fonts[kBoldItalic] =
        std::make_shared<CKVFont>(m_faceName, points, kFontBold | kFontItalic, kUnitPoint);
}

bool CZRFontDataSrc::IsSame(const CZRFontDataSrc& other) const {
    return m_faceName == other.m_faceName && m_sets[0].size == other.m_sets[0].size;
}
