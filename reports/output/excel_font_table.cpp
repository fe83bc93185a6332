/*
 * Keeps the workbook's fonts in a list whose positions serve as font indexes, and writes them as
 * FONT records. Callers trade a font for its index through FindOrAdd and read it back through Get.
 * Nothing is removed or reordered, so an index handed out stays valid until Write.
 */
#include "reports/output/excel_font_table.h"

#include <string>

#include "reports/output/le_store.h"

void CZRExcelFont::Write(CLEStore& store) const {
    const std::u16string_view n = ClampUtf16(name, 255);
    // The fixed fields take 16 bytes and the name two per code unit: "Arial" gives 16 + 10 = 26.
    store.WriteRecordHeader(0x0031, static_cast<uint16_t>(16 + 2 * n.size()));
    // Points are written as twentieths, so 10.0 becomes 200.
    store.WriteWord(static_cast<uint16_t>(height * 20));
    store.WriteWord(static_cast<uint16_t>((italic ? 0x0002 : 0) | (strikeout ? 0x0008 : 0)));
    store.WriteWord(auto_color ? 0x7FFF : static_cast<uint16_t>(color_index));
    store.WriteWord(static_cast<uint16_t>(weight));
    store.WriteWord(static_cast<uint16_t>(escapement));
    store.WriteByte(static_cast<uint8_t>(underline));
    store.WriteByte(0);  // family
    store.WriteByte(1);  // character set
    store.WriteByte(0);
    store.WriteByte(static_cast<uint8_t>(n.size()));
    store.WriteByte(1);  // uncompressed UTF-16
    for (char16_t c : n) {
        store.WriteWord(c);
    }
}

CZRExcelFontTable::CZRExcelFontTable() : fonts_(5) {}

// The reference points into the vector, so a later FindOrAdd that appends can invalidate it.
const CZRExcelFont& CZRExcelFontTable::Get(int16_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) {
        return fonts_[0];
    }
    return fonts_[static_cast<size_t>(index)];
}

int16_t CZRExcelFontTable::FindOrAdd(const CZRExcelFont& font) {
    // The default copies are not searched: a font equal to the default still gets an entry at 5 or
    // later.
    for (size_t i = kFirstAddedIndex; i < fonts_.size(); ++i) {
        if (fonts_[i] == font) {
            return static_cast<int16_t>(i);
        }
    }
    // Font indexes are 16-bit; a table that is full reuses the default font.
    if (fonts_.size() >= 0x7FFF) {
        return 0;
    }
    fonts_.push_back(font);
    return static_cast<int16_t>(fonts_.size() - 1);
}

void CZRExcelFontTable::Write(CLEStore& store) const {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (i != static_cast<size_t>(kSkippedIndex)) {
            fonts_[i].Write(store);
        }
    }
}
