/*
 * Holds one spreadsheet cell: its value, an optional formula and a private copy of its cell
 * format, and writes them as a binary record. Format setters edit the private copy, which OwnXF
 * creates on first use; fonts and number formats live in workbook tables and are referred to by
 * index. ResolveXF then matches the copy against the shared format table, and Write emits the
 * index it settled on. Formatting therefore has to be finished before ResolveXF, and ResolveXF has
 * to run before Write.
 */
#include <string>

#include "platform/byte_order.h"
#include "reports/output/excel_store_p.h"

namespace {

// Cell texts longer than this are refused by spreadsheet programs.
constexpr size_t kMaxCellText = 32767;

}  // namespace

CZRExcelCell::CZRExcelCell(CZRExcelParent* row, int32_t column, int32_t row_index)
    : CZRExcelParent(row), column_(column), row_(row_index) {}

void CZRExcelCell::SetText(const std::u16string& text) {
    text_ = text;
    // Type 2 is text and 1 a number; the setter called last decides which record is written,
    // unless the cell has a formula.
    type_ = 2;
}

void CZRExcelCell::SetNumber(double value) {
    number_ = value;
    type_ = 1;
}

// Gives the cell its own format on first use, copied from the workbook's default cell format. A
// negative xf_index_ means there is none yet, so setting the index here also makes registration
// happen once. Until ResolveXF runs, the index is a placeholder and does not describe xf_.
CZRExcelXF& CZRExcelCell::OwnXF() {
    if (xf_index_ < 0) {
        CZRExcelStore* workbook = Workbook();
        xf_ = workbook->XFTable()[kDefaultCellXF];
        xf_index_ = kDefaultCellXF;
        workbook->RegisterCell(this);
    }
    return xf_;
}

// Fonts in the table may be shared by several cells, so the change is made on a copy and FindOrAdd
// supplies the index for the result. Editing the entry in place would alter the other cells as
// well.
template <typename Change>
void CZRExcelCell::ChangeFont(Change change) {
    CZRExcelXF& xf = OwnXF();
    CZRExcelFontTable& fonts = Workbook()->Fonts();
    CZRExcelFont font = fonts.Get(xf.font);
    change(font);
    xf.font = fonts.FindOrAdd(font);
    xf.used |= 0x08;
}

// Bits 0 to 3 of `sides` select the sides, and each side's line style takes four bits of
// border_lines. Example: sides 5 with style 1 sets 0x0101, the first and third side. Without
// `keep` the four old styles are cleared first.
void CZRExcelCell::SetBorder(int32_t sides, int32_t style, bool keep) {
    CZRExcelXF& xf = OwnXF();
    if (!keep) {
        xf.border_lines &= ~0xFFFFu;
    }
    const uint32_t line = static_cast<uint32_t>(style) & 0x0F;
    for (int side = 0; side < 4; ++side) {
        if ((sides & (1 << side)) != 0) {
            xf.border_lines |= line << (4 * side);
        }
    }
    xf.border_lines |= 0x20400000;
    xf.border_fill |= 0x2040;
    xf.used |= 0x20;
}

// Alignment values are 3 bits wide; larger ones would spill into the neighbouring fields.
void CZRExcelCell::SetHAlign(int32_t value) {
    CZRExcelXF& xf = OwnXF();
    // Horizontal alignment occupies bits 0 to 2 and vertical alignment bits 4 to 6, so each setter
    // clears its own bits and leaves the other's: value 2 on 0x20 gives 0x22.
    xf.alignment = static_cast<uint8_t>((xf.alignment & ~0x07) | (value & 0x07));
    xf.used |= 0x10;
}

void CZRExcelCell::SetVAlign(int32_t value) {
    CZRExcelXF& xf = OwnXF();
    xf.alignment = static_cast<uint8_t>((xf.alignment & ~0x70) | ((value & 0x07) << 4));
    xf.used |= 0x10;
}

void CZRExcelCell::SetBold(bool bold) {
    ChangeFont([&](CZRExcelFont& f) { f.weight = bold ? 700 : 400; });
}

void CZRExcelCell::SetItalic(bool italic) {
    ChangeFont([&](CZRExcelFont& f) { f.italic = italic; });
}

void CZRExcelCell::SetUnderline(int32_t underline) {
    ChangeFont([&](CZRExcelFont& f) { f.underline = underline; });
}

void CZRExcelCell::SetFontHeight(int32_t points) {
    ChangeFont([&](CZRExcelFont& f) { f.height = points; });
}

void CZRExcelCell::SetEscapement(int32_t escapement) {
    ChangeFont([&](CZRExcelFont& f) { f.escapement = escapement; });
}

void CZRExcelCell::SetFontName(const std::u16string& name) {
    ChangeFont([&](CZRExcelFont& f) { f.name = name; });
}

void CZRExcelCell::SetFontColor(uint8_t red, uint8_t green, uint8_t blue) {
    SetFontColorIndex(Workbook()->ColourIndex(red, green, blue));
}

void CZRExcelCell::SetFontColorIndex(int16_t index) {
    ChangeFont([&](CZRExcelFont& f) {
        f.color_index = index;
        // Index 0x7FFF stands for the automatic colour; the flag is recomputed on each call, so
        // choosing a real colour later clears it.
        f.auto_color = index == 0x7FFF;
    });
}

void CZRExcelCell::SetFillPattern(int32_t pattern) {
    CZRExcelXF& xf = OwnXF();
    // The pattern sits in the top six bits, above the border data kept by the mask: pattern 1
    // becomes 0x04000000.
    xf.border_fill =
        (xf.border_fill & 0x03FFFFFFu) | ((static_cast<uint32_t>(pattern) & 0x3F) << 26);
    xf.used |= 0x40;
}

void CZRExcelCell::SetPatternColor(uint8_t red, uint8_t green, uint8_t blue) {
    SetPatternColorIndex(Workbook()->ColourIndex(red, green, blue));
}

void CZRExcelCell::SetPatternColorIndex(int16_t index) {
    CZRExcelXF& xf = OwnXF();
    xf.fill_colors = static_cast<uint16_t>((xf.fill_colors & ~0x007F) | (index & 0x7F));
    xf.used |= 0x40;
}

void CZRExcelCell::SetPatternBackColor(uint8_t red, uint8_t green, uint8_t blue) {
    SetPatternBackColorIndex(Workbook()->ColourIndex(red, green, blue));
}

void CZRExcelCell::SetPatternBackColorIndex(int16_t index) {
    CZRExcelXF& xf = OwnXF();
    // The two fill colours share one 16-bit field: the pattern colour in bits 0 to 6, the
    // background in bits 7 to 13. Index 10 as background becomes 0x0500.
    xf.fill_colors = static_cast<uint16_t>((xf.fill_colors & ~0x3F80) | ((index & 0x7F) << 7));
    xf.used |= 0x40;
}

void CZRExcelCell::SetFormat(const std::u16string& format) {
    CZRExcelXF& xf = OwnXF();
    xf.format = Workbook()->Formats().AddFormat(format);
    xf.used |= 0x04;
}

std::u16string CZRExcelCell::GetFormat() const {
    // A cell without its own format looks up number format 0.
    const int16_t format = HasXF() ? xf_.format : 0;
    return const_cast<CZRExcelCell*>(this)->Workbook()->Formats().Get(format);
}

bool CZRExcelCell::AddFormulaToken(uint8_t token, std::initializer_list<int32_t> arguments) {
    // The formula object is created with the first token, so cells without formulas do not carry
    // one.
    if (!formula_) {
        formula_ = std::make_unique<CZRHaveFormula>();
        formula_->SetStream(Stream());
    }
    return formula_->AddToken(token, arguments);
}

// Replaces the provisional index by the position of an equal entry in the table, adding one if
// there is none. The table must already hold the default entry, which a cell without its own
// format copies and then finds again.
void CZRExcelCell::ResolveXF(std::vector<CZRExcelXF>& table) {
    if (xf_index_ < 0) {
        xf_ = table[kDefaultCellXF];
    }
    for (size_t i = 0; i < table.size(); ++i) {
        // Equal formats share an entry, which keeps the table small. With 20 entries and no match,
        // the cell's format is appended as index 20.
        if (table[i] == xf_) {
            xf_index_ = static_cast<int32_t>(i);
            return;
        }
    }
    // Excel 97 holds at most 4,000 cell formats; past that a cell keeps the default one.
    if (table.size() >= 4000) {
        xf_index_ = kDefaultCellXF;
        return;
    }
    table.push_back(xf_);
    xf_index_ = static_cast<int32_t>(table.size() - 1);
}

// An unformatted cell that was not resolved still has a negative index, which must not reach the
// file as a large unsigned number.
uint16_t CZRExcelCell::WrittenXF() const {
    return static_cast<uint16_t>(xf_index_ >= 0 ? xf_index_ : kDefaultCellXF);
}

void CZRExcelCell::Write(CLEStore& s) const {
    const uint16_t row = static_cast<uint16_t>(row_);
    const uint16_t column = static_cast<uint16_t>(column_);
    const uint16_t xf = WrittenXF();
    // A formula takes precedence over a stored value; a number set beside it is passed along as
    // its value, and otherwise 0 is.
    if (formula_ && !formula_->Tokens().empty()) {
        formula_->Write(s, row, column, xf, type_ == 1 ? number_ : 0.0);
        return;
    }
    switch (type_) {
        case 1:
            // The length covers three 2-byte words and an 8-byte double: 6 + 8 = 14.
            s.WriteRecordHeader(0x0203, 14);
            s.WriteWord(row);
            s.WriteWord(column);
            s.WriteWord(xf);
            s.WriteDouble(number_);
            break;
        case 2: {
            // The length word below is taken from the clamped text, so it agrees with the
            // characters written and fits in 16 bits.
            const std::u16string_view text = ClampUtf16(text_, kMaxCellText);
            std::string head;
            for (uint16_t word : {row, column, xf, static_cast<uint16_t>(text.size())}) {
                hmp::platform::AppendLittleEndian(head, word);
            }
            head.push_back('\x01');
            s.WriteStringRecord(0x0204, head, text);
            break;
        }
        default:
            // A cell without a value still gets a record of three words, 6 bytes, so that its
            // format is not lost.
            s.WriteRecordHeader(0x0201, 6);
            s.WriteWord(row);
            s.WriteWord(column);
            s.WriteWord(xf);
            break;
    }
}
