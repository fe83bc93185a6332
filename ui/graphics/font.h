#pragma once
// CKVFont: a font description (family, em size, style bits, unit). The painter makes the real
// font from it at paint time, for the device it draws on.

#include <cstdint>
#include <string>

namespace hmp::ui {

// Style bits.
constexpr int32_t kFontBold = 1;
constexpr int32_t kFontItalic = 2;
constexpr int32_t kFontUnderline = 4;
constexpr int32_t kFontStrikeout = 8;

// Units of a font size.
constexpr int32_t kUnitWorld = 0;
constexpr int32_t kUnitDisplay = 1;
constexpr int32_t kUnitPixel = 2;
constexpr int32_t kUnitPoint = 3;
constexpr int32_t kUnitInch = 4;
constexpr int32_t kUnitDocument = 5;  // 1/300 inch
constexpr int32_t kUnitMillimeter = 6;

}  // namespace hmp::ui

// What a window-system font record needs of a font: the cell height as a negative pixel
// count at 96 dots per inch, the weight and the style flags.
struct KVLogFont {
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    std::u16string faceName;
};

class CKVFontData {
public:
    virtual ~CKVFontData() = default;

    // The record for the screen (96 dots per inch); false when the font was never created or
    // its size is not positive.
    bool GetLogFont(KVLogFont& out) const;

    // The em size in pixels on a device of the given vertical resolution.
    double PixelSize(double dpi) const;

    bool IsCreated() const { return m_created; }
    const std::u16string& Family() const { return m_family; }
    double Size() const { return m_size; }
    int32_t Style() const { return m_style; }
    int32_t Unit() const { return m_unit; }

protected:
    bool m_created = false;
    std::u16string m_family;
    double m_size = 0.0;
    int32_t m_style = 0;
    int32_t m_unit = hmp::ui::kUnitPoint;
};

class CKVFont : public CKVFontData {
public:
    CKVFont() = default;
    CKVFont(const std::u16string& family, double size, int32_t style = 0,
            int32_t unit = hmp::ui::kUnitPoint) {
        Create(family, size, style, unit);
    }

    // Replaces the description. A size that is not positive or an unknown unit leaves the font
    // not created: text in it neither draws nor measures.
    bool Create(const std::u16string& family, double size, int32_t style,
                int32_t unit = hmp::ui::kUnitPoint);
};
