/*
 * Checks how cell formats, colours, number formats and formulas end up in the records of a written
 * workbook. A test fills the workbook in a lambda, WriteWorkbook saves and parses it, and the
 * expectations then run on the parsed records. CellXF leads from a cell to its XF record, whose
 * word at 0 is the font index and whose word at 2 is the number format index. The format table and
 * the formula builder are also exercised directly, without a file. GetCell takes (column, row),
 * while CellXF and the cell records use (row, column).
 */
#include <gtest/gtest.h>

#include "reports/output/format_string_array.h"
#include "reports/output/have_formula.h"
#include "tests/reports/excel_test_support.h"

namespace {

using hmp::testing::BiffRecord;
using hmp::testing::WriteWorkbook;
using hmp::testing::WrittenWorkbook;

constexpr uint16_t kFont = 0x0031, kFormat = 0x041E, kXF = 0x00E0, kStyle = 0x0293,
                   kPalette = 0x0092, kLabel = 0x0204, kNumber = 0x0203, kFormula = 0x0006;

// XF index of the cell record at (row, column).
int CellXF(const WrittenWorkbook& w, int row, int column) {
    // The four accepted types all start with row, column and XF index, one word each, so a single
    // test fits them. A record that covers several columns is not searched. The result for an
    // absent cell is -1, which callers must not use as an index into the XF list, so ask only for
    // cells the test has written.
    for (const auto& r : w.records) {
        if ((r.type == kLabel || r.type == kNumber || r.type == 0x0201 || r.type == kFormula) &&
            r.Word(0) == row && r.Word(2) == column) {
            return r.Word(4);
        }
    }
    return -1;
}

// The word at 2 counts UTF-16 units and the text starts at byte 5, two bytes per unit. The byte
// between them is skipped, so the unit reads start at an odd offset.
std::u16string FormatText(const BiffRecord& r) {
    std::u16string text;
    for (size_t k = 0; k < r.Word(2); ++k)
        text.push_back(r.Word(5 + 2 * k));
    return text;
}

// A new workbook already has 21 XFs (0-20) and plain cells use 15, so the first distinct format
// becomes XF 21. Both bold cells must land there even though they were formatted separately. The
// new font is the fifth record, at position 4 of the list, but its index is 5 because index 4 is
// left out.
TEST(ExcelFormat, EqualFormatsShareOneFontAndOneXF) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        for (int column = 0; column < 2; ++column) {
            sheet->GetCell(column, 0)->SetText(u"bold");
            sheet->GetCell(column, 0)->SetBold(true);
        }
        sheet->GetCell(2, 0)->SetText(u"plain");
    });
    const auto fonts = w.OfType(kFont);
    ASSERT_EQ(fonts.size(), 5u);  // indexes 0-3 and 5
    EXPECT_EQ(fonts[4].Word(6), 700);
    const auto xfs = w.OfType(kXF);
    ASSERT_EQ(xfs.size(), 22u);
    EXPECT_EQ(CellXF(w, 0, 0), 21);
    EXPECT_EQ(CellXF(w, 0, 1), 21);
    EXPECT_EQ(CellXF(w, 0, 2), 15);
    EXPECT_EQ(xfs[21].Word(0), 5);  // never the skipped index 4
    EXPECT_EQ(xfs[21].data[9], 0x08);
}

// Clearing bold does not lead the cell back to font 0. SetBold(true) adds index 5 and
// SetBold(false) adds index 6, whose bytes equal those of font 0, and the cell keeps 6. The list
// position of index 6 is 5, since index 4 has no record.
TEST(ExcelFormat, ClearingBoldAddsAFontEqualToTheDefault) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelCell* cell = wb.GetSheet(0)->GetCell(0, 0);
        cell->SetBold(true);
        cell->SetBold(false);
    });
    const auto fonts = w.OfType(kFont);
    ASSERT_EQ(fonts.size(), 6u);  // indexes 0-3, 5 and 6
    EXPECT_EQ(fonts[5].data, fonts[0].data);
    EXPECT_EQ(w.OfType(kXF)[CellXF(w, 0, 0)].Word(0), 6);
}

TEST(ExcelFormat, FontRecordsAreByteExact) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelCell* cell = wb.GetSheet(0)->GetCell(0, 0);
        cell->SetFontName(u"Tahoma");
        cell->SetFontHeight(12);
        cell->SetItalic(true);
        cell->SetUnderline(1);
        cell->SetFontColorIndex(2);
    });
    const auto fonts = w.OfType(kFont);
    const std::vector<uint8_t> arial = {0xC8, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x90, 0x01, 0x00,
                                        0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x01, 'A',  0x00,
                                        'r',  0x00, 'i',  0x00, 'a',  0x00, 'l',  0x00};
    EXPECT_EQ(fonts[0].data, arial);
    // The setters show up directly in the bytes: height 12 is stored in twentieths as 240 (0xF0),
    // followed by italic as 0x02 and colour index 2. The name is stored as a unit count, 6, and
    // two bytes per unit. This is the last font record because the cell's final setter produced
    // it; the four before it hold the intermediate states.
    const std::vector<uint8_t> tahoma = {0xF0, 0x00, 0x02, 0x00, 0x02, 0x00, 0x90, 0x01, 0x00, 0x00,
                                         0x01, 0x00, 0x01, 0x00, 0x06, 0x01, 'T',  0x00, 'a',  0x00,
                                         'h',  0x00, 'o',  0x00, 'm',  0x00, 'a',  0x00};
    EXPECT_EQ(fonts.back().data, tahoma);
    // Each step added one font: name, height, italic, underline, colour.
    EXPECT_EQ(fonts.size(), 4u + 5u);
}

TEST(ExcelFormat, BuiltInXFsAndStylesAreByteExact) {
    // An empty fill writes only what the workbook always carries, so this pins the defaults that
    // the other tests count from. An extra built-in XF would shift index 21, the first free one,
    // in those tests. No palette record appears as long as no colour has been added.
    const auto w = WriteWorkbook([](IZRExcelStore&) {});
    const auto xfs = w.OfType(kXF);
    ASSERT_EQ(xfs.size(), 21u);
    const std::vector<uint8_t> xf0 = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0,    0x00,
                                      0, 0, 0, 0, 0,    0,    0,    0, 0xC0, 0x20};
    EXPECT_EQ(xfs[0].data, xf0);
    const std::vector<uint8_t> xf15 = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0,    0x00,
                                       0, 0, 0, 0, 0,    0,    0,    0, 0xC0, 0x20};
    EXPECT_EQ(xfs[15].data, xf15);
    const std::vector<uint8_t> xf16 = {1, 0, 43, 0, 0xF5, 0xFF, 0x20, 0, 0,    0xF8,
                                       0, 0, 0,  0, 0,    0,    0,    0, 0xC0, 0x20};
    EXPECT_EQ(xfs[16].data, xf16);
    EXPECT_EQ(xfs[3].Word(0), 2);
    EXPECT_EQ(xfs[20].Word(2), 9);
    const auto styles = w.OfType(kStyle);
    ASSERT_EQ(styles.size(), 6u);
    const uint8_t expected[6][4] = {{16, 0x80, 3, 0xFF}, {17, 0x80, 6, 0xFF}, {18, 0x80, 4, 0xFF},
                                    {19, 0x80, 7, 0xFF}, {0, 0x80, 0, 0xFF},  {20, 0x80, 5, 0xFF}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(styles[i].data, std::vector<uint8_t>(expected[i], expected[i] + 4)) << i;
    }
    EXPECT_TRUE(w.OfType(kPalette).empty());
}

TEST(ExcelFormat, CellFormatOperationsSetTheirFields) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        IZRExcelCell* a = sheet->GetCell(0, 0);
        // The side mask is 1 left, 2 right, 4 top, 8 bottom, and the line styles fill the low four
        // nibbles of the double word at 10 in that order. Here left and bottom get 2, and the
        // second call gives right 1 without clearing them: nibbles 2, 1, 0, 2 read as 0x2012.
        // Alignment 3 and 1 pack into byte 6 as 3 | (1 << 4) = 0x13.
        a->SetBorder(1 | 8, 2, true);  // left and bottom, medium
        a->SetBorder(2, 1, true);      // right added
        a->SetHAlign(3);
        a->SetVAlign(1);
        IZRExcelCell* b = sheet->GetCell(1, 0);
        b->SetBorder(15, 1, true);
        // With false as the last argument the call replaces all four sides instead of adding to
        // them, so the 1s set just before vanish and only the top nibble is left, as 0x0500.
        b->SetBorder(4, 5, false);  // only top remains
        b->SetHAlign(9);            // wider than the field: only its three bits count
        b->SetFillPattern(1);
        b->SetPatternColorIndex(10);
        b->SetPatternBackColorIndex(64);
    });
    const auto xfs = w.OfType(kXF);
    const BiffRecord& a = xfs[CellXF(w, 0, 0)];
    EXPECT_EQ(a.data[6], 0x13);
    EXPECT_EQ(a.data[9], 0x30);
    EXPECT_EQ(a.DWord(10), 0x20402012u);
    EXPECT_EQ(a.DWord(14), 0x2040u);
    const BiffRecord& b = xfs[CellXF(w, 0, 1)];
    // Alignment 9 is masked to 9 & 7 = 1, and the untouched vertical value 2 supplies the upper
    // nibble: 1 | (2 << 4) = 0x21. Without the mask, the extra bit would spill into the
    // neighbouring bits of the byte.
    EXPECT_EQ(b.data[6], 0x21);
    EXPECT_EQ(b.data[9], 0x70);  // border, alignment and area
    EXPECT_EQ(b.DWord(10), 0x20400500u);
    // Fill pattern 1 sits from bit 26 up, giving 0x04000000 on top of the 0x2040 that cell a has
    // as well. The two pattern colours share the word at 18, seven bits each.
    EXPECT_EQ(b.DWord(14), 0x04002040u);
    EXPECT_EQ(b.Word(18), 10 | (64 << 7));
    EXPECT_EQ(a.Word(0), 0);  // no font change keeps font 0
}

TEST(ExcelFormat, NumberFormatsAreAddedOnceFrom164) {
    // This table stands apart from the workbook below. A built-in string returns its fixed index,
    // a new one the next number from 164, and a repeated one the number it got first. An index
    // without a string gives empty text.
    FormatStringArray formats;
    EXPECT_EQ(formats.AddFormat(u"0.00"), 2);
    EXPECT_EQ(formats.AddFormat(u"\"$\"0.00"), 164);
    EXPECT_EQ(formats.AddFormat(u"0.000"), 165);
    EXPECT_EQ(formats.AddFormat(u"\"$\"0.00"), 164);
    EXPECT_EQ(formats.Get(49), u"@");
    EXPECT_EQ(formats.Get(50), u"");

    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        IZRExcelCell* cell = sheet->GetCell(0, 0);
        EXPECT_EQ(cell->GetFormat(), u"General");
        cell->SetNumber(12.5);
        cell->SetFormat(u"0.00");
        EXPECT_EQ(cell->GetFormat(), u"0.00");
        sheet->GetCell(1, 0)->SetFormat(u"0.0%");
        sheet->GetCell(2, 0)->SetFormat(u"0 \"days\"");
        sheet->GetCell(3, 0)->SetFormat(std::u16string(300, u'0'));
    });
    const auto records = w.OfType(kFormat);
    std::vector<int> indexes;
    for (const auto& r : records)
        indexes.push_back(r.Word(0));
    // Eight built-in formats are written in any case, and the three added ones follow. Built-in
    // format 2 is used by a cell, yet it gets no record: the XF refers to it by number alone.
    EXPECT_EQ(indexes, (std::vector<int>{5, 6, 7, 8, 41, 42, 43, 44, 164, 165, 166}));
    EXPECT_EQ(FormatText(records[0]), u"\"$\"#,##0_);(\"$\"#,##0)");
    EXPECT_EQ(FormatText(records[7]), u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)");
    EXPECT_EQ(FormatText(records[8]), u"0.0%");
    // A format of 300 units is cut to 255 rather than rejected.
    EXPECT_EQ(FormatText(records[10]), std::u16string(255, u'0'));
    EXPECT_EQ(w.OfType(kXF)[CellXF(w, 0, 0)].Word(2), 2);
    EXPECT_EQ(w.OfType(kXF)[CellXF(w, 0, 0)].data[9], 0x04);
}

// Returns an empty list unless there is exactly one palette record, so callers assert the size
// before indexing. The record is a count word and 56 entries of four bytes, 2 + 56 * 4 = 226. The
// checks inside are EXPECTs because gtest allows ASSERT only in functions returning void.
std::vector<std::array<uint8_t, 3>> PaletteOf(const WrittenWorkbook& w) {
    std::vector<std::array<uint8_t, 3>> out;
    const auto palettes = w.OfType(kPalette);
    if (palettes.size() != 1)
        return out;
    const BiffRecord& p = palettes[0];
    EXPECT_EQ(p.data.size(), 226u);
    EXPECT_EQ(p.Word(0), 56);
    for (size_t i = 0; i < 56; ++i) {
        out.push_back({p.data[2 + 4 * i], p.data[3 + 4 * i], p.data[4 + 4 * i]});
        EXPECT_EQ(p.data[5 + 4 * i], 0);
    }
    return out;
}

TEST(ExcelFormat, ColoursUseBuiltInsOrThePalette) {
    // Pure red and pure blue match built-in colours 2 and 4, so no palette is needed. In the word
    // at 18 the pattern colour takes the low seven bits and the back colour the next seven, hence
    // the mask here and the shift below.
    const auto builtin = WriteWorkbook([](IZRExcelStore& wb) {
        wb.GetSheet(0)->GetCell(0, 0)->SetFontColor(255, 0, 0);
        wb.GetSheet(0)->GetCell(1, 0)->SetPatternColor(0, 0, 255);
    });
    EXPECT_TRUE(builtin.OfType(kPalette).empty());
    EXPECT_EQ(builtin.OfType(kFont).back().Word(4), 2);
    EXPECT_EQ(builtin.OfType(kXF)[CellXF(builtin, 0, 1)].Word(18) & 0x7F, 4);

    const auto added = WriteWorkbook([](IZRExcelStore& wb) {
        wb.GetSheet(0)->GetCell(0, 0)->SetFontColor(0, 128, 128);
        wb.GetSheet(0)->GetCell(1, 0)->SetPatternBackColor(0, 128, 128);
    });
    // The font and the fill ask for the same new colour and share index 8, which is palette entry
    // 0. Entries that were not assigned are written as black.
    EXPECT_EQ(added.OfType(kFont).back().Word(4), 8);
    EXPECT_EQ((added.OfType(kXF)[CellXF(added, 0, 1)].Word(18) >> 7) & 0x7F, 8);
    const auto palette = PaletteOf(added);
    ASSERT_EQ(palette.size(), 56u);
    EXPECT_EQ(palette[0], (std::array<uint8_t, 3>{0, 128, 128}));
    EXPECT_EQ(palette[1], (std::array<uint8_t, 3>{0, 0, 0}));
}

// 60 new colours: 56 fill the palette (indexes 8-63), the other four take the nearest colour
// and never an index past the palette, where the system colours are.
TEST(ExcelFormat, FullPaletteMapsToTheNearestColour) {
    // Neighbouring colours differ by 4 in red and in green, so the nearest match is unambiguous:
    // colour 56 is (224, 31, 128) and colour 55 is (220, 35, 128), while lower entries lie further
    // away.
    auto colour = [](int i) {
        return std::array<uint8_t, 3>{static_cast<uint8_t>(i * 4),
                                      static_cast<uint8_t>(255 - i * 4), 128};
    };
    const auto w = WriteWorkbook([&](IZRExcelStore& wb) {
        for (int i = 0; i < 60; ++i) {
            const auto c = colour(i);
            wb.GetSheet(0)->GetCell(0, i)->SetFontColor(c[0], c[1], c[2]);
        }
        wb.GetSheet(0)->GetCell(1, 0)->SetFontColor(250, 250, 250);  // nearest is white
    });
    const auto palette = PaletteOf(w);
    ASSERT_EQ(palette.size(), 56u);
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(palette[i], colour(i)) << i;
    const auto fonts = w.OfType(kFont);
    const auto xfs = w.OfType(kXF);
    auto colour_index_of = [&](int row, int column) {
        const int font = xfs[CellXF(w, row, column)].Word(0);
        // Turns a font index into a position in the record list. Index 4 has no record, so index 5
        // is found at position 4, while 0-3 stay as they are.
        return fonts[font > 4 ? font - 1 : font].Word(4);
    };
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(colour_index_of(i, 0), 8 + i) << i;
    // Colours 56-59 are each closest to colour 55, the last one in the palette.
    for (int i = 56; i < 60; ++i)
        EXPECT_EQ(colour_index_of(i, 0), 63) << i;
    EXPECT_EQ(colour_index_of(0, 1), 1);
}

TEST(ExcelFormat, FormulaTokensAndRecord) {
    CZRHaveFormula formula;
    // Arguments come as column, row, then the two relative flags, but the bytes hold the row
    // first. The flags go into the top bits of the column word: 2 | 0x4000 | 0x8000 = 0xC002,
    // stored as 02 C0.
    EXPECT_TRUE(formula.AddToken(0x44, {2, 0, 1, 1}));  // C1, both relative
    EXPECT_TRUE(formula.AddToken(0x1E, {3}));
    EXPECT_TRUE(formula.AddToken(0x03, {}));
    // The two corners come first, then a column and a row flag for each. The first corner has only
    // its row relative, giving 0x8000, and the second only its column, giving 0x4003.
    EXPECT_TRUE(formula.AddToken(0x25, {0, 1, 3, 9, 0, 1, 1, 0}));
    EXPECT_TRUE(formula.AddToken(0x22, {4, 2}));  // SUM over two arguments
    EXPECT_TRUE(formula.AddToken(0x41, {15}));
    EXPECT_TRUE(formula.AddToken(0x1D, {1}));
    // A refused token must leave the expression untouched: the expected bytes below end with the
    // boolean.
    EXPECT_FALSE(formula.AddToken(0x17, {}));                           // unknown token
    EXPECT_FALSE(formula.AddToken(0x24, {1, 2}));                       // missing arguments
    const std::vector<uint8_t> tokens = {0x44, 0x00, 0x00, 0x02, 0xC0,  // ref
                                         0x1E, 0x03, 0x00,              // int
                                         0x03,                          // add
                                         0x25, 0x01, 0x00, 0x09, 0x00,  // area rows
                                         0x00, 0x80, 0x03, 0x40,        // area columns
                                         0x22, 0x02, 0x04, 0x00,        // function, count
                                         0x41, 0x0F, 0x00,              // function
                                         0x1D, 0x01};                   // boolean
    EXPECT_EQ(formula.Tokens(), tokens);

    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelCell* cell = wb.GetSheet(0)->GetCell(1, 2);
        cell->SetNumber(12.5);
        // Tokens turn the numeric cell into a formula record that keeps 12.5 as its stored result,
        // so no number record is written for it. The length word 9 is 5 bytes of reference, 3 of
        // integer and 1 of addition; the refused 0x99 adds nothing.
        EXPECT_TRUE(cell->AddFormulaToken(0x44, {0, 0, 1, 1}));
        EXPECT_TRUE(cell->AddFormulaToken(0x1E, {2}));
        EXPECT_TRUE(cell->AddFormulaToken(0x03));
        EXPECT_FALSE(cell->AddFormulaToken(0x99));
        wb.GetSheet(0)->GetCell(2, 2)->SetNumber(1);
    });
    const auto records = w.OfType(kFormula);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<uint8_t> expected = {
        0x02, 0x00, 0x01, 0x00, 0x0F, 0x00,              // row, column, XF
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x40,  // result 12.5
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // flags, reserved
        0x09, 0x00,                                      // expression length
        0x44, 0x00, 0x00, 0x00, 0xC0, 0x1E, 0x02, 0x00, 0x03};
    EXPECT_EQ(records[0].data, expected);
    EXPECT_EQ(w.OfType(kNumber).size(), 1u);  // the record after it still parses
}

TEST(ExcelFormat, FormulaExpressionStaysWithinOneRecord) {
    CZRHaveFormula formula;
    size_t added = 0;
    // An integer token takes three bytes, its code and a two-byte value. The loop ends only
    // because AddToken refuses a token that would not fit completely.
    while (formula.AddToken(0x1E, {1}))
        ++added;
    EXPECT_EQ(added, CZRHaveFormula::kMaxExpressionLength / 3);
    EXPECT_LE(formula.Tokens().size(), CZRHaveFormula::kMaxExpressionLength);
    // Whatever is left is under three bytes. A one-byte token must still fit there, unless the
    // expression is exactly full.
    EXPECT_TRUE(formula.AddToken(0x03, {}) ||
                formula.Tokens().size() == CZRHaveFormula::kMaxExpressionLength);
}

}  // namespace
