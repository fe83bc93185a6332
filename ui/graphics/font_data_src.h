#pragma once
// Font sources: one face name and a point size make the four fonts a grid paints its text
// with (large for headings, regular, bold, bold italic). A source keeps two such sets, each
// built for its own size, and rebuilds a set only when its size or the face changed.
//
// Undo records copy sources member-wise, so the fonts are shared: every copy holds its own
// reference and a font lives until the last source that uses it lets go of it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/graphics/font.h"

class IZRFontDataSrc {
public:
    // The size the set was built for, -1 when it is not built.
    virtual double GetSize(bool second) const = 0;
    virtual double GetSizeSelected() const = 0;
    // The fonts of a set; null when it is not built.
    virtual CKVFont* GetLargeFont(bool second) const = 0;
    virtual CKVFont* GetLargeFontSelected() const = 0;
    virtual CKVFont* GetRegularFont(bool second) const = 0;
    virtual CKVFont* GetRegularFontSelected() const = 0;
    virtual CKVFont* GetBoldFont(bool second) const = 0;
    virtual CKVFont* GetBoldFontSelected() const = 0;
    virtual CKVFont* GetBoldItalicFont(bool second) const = 0;
    virtual CKVFont* GetBoldItalicFontSelected() const = 0;
    virtual ~IZRFontDataSrc() = default;
};

class CZRFontDataSrc : public IZRFontDataSrc {
public:
    // The large font is this many times the set's size.
    static constexpr double kLargeFactor = 1.2;

    CZRFontDataSrc() = default;
    CZRFontDataSrc(const CZRFontDataSrc&) = default;
    CZRFontDataSrc& operator=(const CZRFontDataSrc&) = default;
    ~CZRFontDataSrc() override = default;

    double GetSize(bool second) const override;
    double GetSizeSelected() const override { return GetSize(m_selector); }
    CKVFont* GetLargeFont(bool second) const override { return Font(second, kLarge); }
    CKVFont* GetLargeFontSelected() const override { return GetLargeFont(m_selector); }
    CKVFont* GetRegularFont(bool second) const override { return Font(second, kRegular); }
    CKVFont* GetRegularFontSelected() const override { return GetRegularFont(m_selector); }
    CKVFont* GetBoldFont(bool second) const override { return Font(second, kBold); }
    CKVFont* GetBoldFontSelected() const override { return GetBoldFont(m_selector); }
    CKVFont* GetBoldItalicFont(bool second) const override { return Font(second, kBoldItalic); }
    CKVFont* GetBoldItalicFontSelected() const override { return GetBoldItalicFont(m_selector); }

    // Which set the ...Selected getters answer with (false: the first).
    bool GetSelector() const { return m_selector; }
    void SetSelector(bool second) { m_selector = second; }

    const std::u16string& GetFaceName() const { return m_faceName; }
    // A different face (compared exactly) makes both sets stale: the next build of each
    // remakes its fonts even for the same size. The old fonts stay until then.
    void SetFaceName(const std::u16string& face);

    // Builds the first or second set for a point size, unless it is built for that size
    // already. A size that is not positive leaves the set not built.
    void BuildFontsForSize(int32_t size) { Build(m_sets[0], size); }
    void BuildSecondFontsForSize(int32_t size) { Build(m_sets[1], size); }

    // Same face and same first size (the second sets are not compared).
    bool IsSame(const CZRFontDataSrc& other) const;

private:
    enum Slot { kLarge, kRegular, kBold, kBoldItalic, kSlotCount };
    struct FontSet {
        int32_t size = -1;
        std::array<std::shared_ptr<CKVFont>, kSlotCount> fonts;
    };

    CKVFont* Font(bool second, Slot slot) const { return m_sets[second ? 1 : 0].fonts[slot].get(); }
    void Build(FontSet& set, int32_t size);

    bool m_selector = false;
    std::u16string m_faceName;
    std::array<FontSet, 2> m_sets;
};
