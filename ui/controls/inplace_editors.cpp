/*
 * Prepares list texts for the editors: upper-case initials to match typed characters against, and
 * currency-per-unit items for cost lists.
 */
#include "ui/controls/inplace_editors.h"

#include <cwctype>

namespace hmp::ui {

char16_t UpperCase(uint32_t character) {
    // Such a character does not fit one char16_t; callers take 0 as no match.
    if (character > 0xFFFF) {
        return 0;
    }
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(character)));
}

char16_t UpperInitial(const std::u16string& text) {
    return text.empty() ? char16_t{0} : UpperCase(text.front());
}

CostUnitItems MakeCostUnitItems(const IQLFormatManager& formats) {
    const std::u16string symbol = formats.GetCurrencySymbol();
    const int32_t position = formats.GetCurrencyPosition();
    // Positions: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    std::u16string lead = symbol;
    CostUnitItems items;
    if (position == 0) {
        items.prefixLength = static_cast<int32_t>(symbol.size());
    } else if (position == 2) {
        lead = symbol + u" ";
        items.prefixLength = static_cast<int32_t>(lead.size());
    } else if (position == 3) {
        lead = u" " + symbol;
    }
    for (int32_t unit = 0; unit < CQLFormatManager::kUnitCount; ++unit) {
        // With symbol "$" and unit text "h", position 2 gives "$ /h" and prefix length 2; position
        // 3 gives " $/h" and 0.
        items.texts[unit] = lead + u"/" + formats.GetUnitSymbol(unit, false);
    }
    return items;
}

}  // namespace hmp::ui
