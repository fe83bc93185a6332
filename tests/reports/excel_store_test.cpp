/*
 * Checks the layout of a written workbook: the global records, then each sheet with its rows,
 * cells, merged ranges and long texts. WriteWorkbook saves and parses a workbook, SheetRecords
 * cuts out one sheet by following its stored position, and OfType and CellsOf pick records or cell
 * positions from that slice. Several tests follow offsets and lengths stored in the file rather
 * than only comparing values, so a record of the wrong size shows up as a broken link. GetCell
 * takes (column, row), but the records and the maps here are keyed by row first.
 */
#include "reports/output/excel_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/reports/excel_test_support.h"

namespace {

using hmp::testing::BiffRecord;
using hmp::testing::WriteWorkbook;
using hmp::testing::WrittenWorkbook;

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kRow = 0x0208,
                   kBlank = 0x0201, kMulBlank = 0x00BE, kNumber = 0x0203, kLabel = 0x0204,
                   kDbCell = 0x00D7, kColInfo = 0x007D, kDimensions = 0x0200, kMergedCells = 0x00E5,
                   kContinue = 0x003C;

std::vector<uint8_t> Bytes(const BiffRecord& r) {
    // Sized once: growing by insert trips a false array-bounds alarm in optimised builds.
    std::vector<uint8_t> out(4 + r.data.size());
    // Puts back the header that ParseRecords strips, type and length with the low byte first, so a
    // test can compare the whole record as it stands in the file.
    out[0] = static_cast<uint8_t>(r.type);
    out[1] = static_cast<uint8_t>(r.type >> 8);
    out[2] = static_cast<uint8_t>(r.data.size());
    out[3] = static_cast<uint8_t>(r.data.size() >> 8);
    std::copy(r.data.begin(), r.data.end(), out.begin() + 4);
    return out;
}

// The records of sheet `index`, from its BOF to its EOF.
std::vector<BiffRecord> SheetRecords(const WrittenWorkbook& w, size_t index) {
    const auto bounds = w.OfType(kBoundSheet);
    std::vector<BiffRecord> out;
    if (index >= bounds.size())
        return out;
    // The slice is found through the position stored in the sheet's own BOUNDSHEET record. If that
    // position does not hit a record start exactly, nothing is collected and the result is empty,
    // as it is for an index past the last sheet.
    const uint32_t bof = bounds[index].DWord(0);
    bool inside = false;
    for (const auto& r : w.records) {
        if (r.position == bof)
            inside = true;
        if (!inside)
            continue;
        out.push_back(r);
        if (r.type == kEof)
            break;
    }
    return out;
}

std::vector<BiffRecord> OfType(const std::vector<BiffRecord>& records, uint16_t type) {
    std::vector<BiffRecord> out;
    for (const auto& r : records) {
        if (r.type == type)
            out.push_back(r);
    }
    return out;
}

// Every (row, column) a cell record of the sheet covers, with its XF.
std::multimap<std::pair<int, int>, int> CellsOf(const std::vector<BiffRecord>& records) {
    // A multimap, so that a position written twice stays visible as two entries; a plain map would
    // hide the duplicate the merge test looks for.
    std::multimap<std::pair<int, int>, int> cells;
    for (const auto& r : records) {
        if (r.type == kBlank || r.type == kNumber || r.type == kLabel || r.type == 0x0006) {
            cells.insert({{r.Word(0), r.Word(2)}, r.Word(4)});
        } else if (r.type == kMulBlank) {
            // The last column is the record's final word, and between it and the first column lies
            // one XF word per column. For columns 1-3 the XFs are at 4, 6 and 8 and the last
            // column at 10, in 12 bytes of data.
            const int first = r.Word(2);
            const int last = r.Word(r.data.size() - 2);
            for (int c = first; c <= last; ++c) {
                cells.insert({{r.Word(0), c}, r.Word(4 + 2 * (c - first))});
            }
        }
    }
    return cells;
}

TEST(ExcelStore, LabelAndNumberRecordsAreByteExact) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        sheet->GetCell(0, 0)->SetText(u"Tasks");
        sheet->GetCell(1, 2)->SetNumber(12.5);
    });
    const auto sheet = SheetRecords(w, 0);
    const auto labels = OfType(sheet, kLabel);
    const auto numbers = OfType(sheet, kNumber);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(numbers.size(), 1u);
    // The data length 0x13 is 19: nine bytes up to the text and five units of two bytes. The
    // number record needs 14, six for the position and XF and eight for the double.
    const std::vector<uint8_t> label = {0x04, 0x02, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x0F, 0x00, 0x05, 0x00, 0x01, 0x54, 0x00, 0x61,
                                        0x00, 0x73, 0x00, 0x6B, 0x00, 0x73, 0x00};
    const std::vector<uint8_t> number = {0x03, 0x02, 0x0E, 0x00, 0x02, 0x00, 0x01, 0x00, 0x0F,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x40};
    EXPECT_EQ(Bytes(labels[0]), label);
    EXPECT_EQ(Bytes(numbers[0]), number);
}

TEST(ExcelStore, WorkbookWithoutSheetsIsGlobalsOnly) {
    const auto w = WriteWorkbook([](IZRExcelStore&) {});
    ASSERT_FALSE(w.records.empty());
    const std::vector<uint8_t> clsid = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(w.file.entries[0].class_id, clsid);
    EXPECT_EQ(w.records.front().type, kBof);
    EXPECT_EQ(w.records.front().Word(2), 0x0005);
    EXPECT_EQ(w.records.back().type, kEof);
    EXPECT_EQ(w.OfType(kBof).size(), 1u);
    EXPECT_TRUE(w.OfType(kBoundSheet).empty());
    // Globals in order: BOF, WINDOW1, four FONTs, eight FORMATs, 21 XFs, six STYLEs, EOF.
    std::vector<uint16_t> types;
    // Comparing the complete type list pins the order and the counts together, so a stray or
    // missing global record fails here even if its contents are right.
    for (const auto& r : w.records)
        types.push_back(r.type);
    std::vector<uint16_t> expected = {kBof, 0x003D};
    expected.insert(expected.end(), 4, 0x0031);
    expected.insert(expected.end(), 8, 0x041E);
    expected.insert(expected.end(), 21, 0x00E0);
    expected.insert(expected.end(), 6, 0x0293);
    expected.push_back(kEof);
    EXPECT_EQ(types, expected);
}

TEST(ExcelStore, SheetsAreNamedFoundAndPointedTo) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        // Asking for a sheet by index creates it, with a default name one above its index.
        // AddSheet returns the existing sheet when the name is taken, default names included, so
        // only three sheets reach the file.
        EXPECT_EQ(wb.GetSheet(0)->GetName(), u"Sheet 1");
        EXPECT_EQ(wb.GetSheet(1)->GetName(), u"Sheet 2");
        IZRExcelSheet* named = wb.AddSheet(u"Costs");
        EXPECT_EQ(wb.AddSheet(u"Costs"), named);
        EXPECT_EQ(wb.GetSheet(2), named);
        EXPECT_EQ(wb.AddSheet(u"Sheet 1"), wb.GetSheet(0));
        named->GetCell(0, 0)->SetText(u"x");
    });
    const auto bounds = w.OfType(kBoundSheet);
    ASSERT_EQ(bounds.size(), 3u);
    const char16_t* names[] = {u"Sheet 1", u"Sheet 2", u"Costs"};
    for (size_t i = 0; i < bounds.size(); ++i) {
        const BiffRecord& b = bounds[i];
        std::u16string name;
        // The name length is a single byte at 6 and counts UTF-16 units, which start at byte 8.
        for (size_t k = 0; k < b.data[6]; ++k)
            name.push_back(b.Word(8 + 2 * k));
        EXPECT_EQ(name, names[i]);
        // The patched position is the sheet's BOF record, of worksheet type.
        const auto sheet = SheetRecords(w, i);
        ASSERT_FALSE(sheet.empty());
        EXPECT_EQ(sheet.front().type, kBof);
        EXPECT_EQ(sheet.front().Word(2), 0x0010);
        EXPECT_EQ(sheet.back().type, kEof);
    }
}

TEST(ExcelStore, CreationFailureIsReportedAndNothingIsWritten) {
    ::testing::internal::CaptureStderr();
    // The capture has to start before the call, since the message is printed while creation fails.
    // The caller gets a null pointer, which is what WriteWorkbook tests for.
    auto workbook = CreateExcelStore(u"/nonexistent-folder/report.xls");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(workbook, nullptr);
    EXPECT_EQ(err, "Error (-2147287037) opening doc file: /nonexistent-folder/report.xls\n");
}

TEST(ExcelStore, RowsColumnsAndDimensions) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        sheet->GetCell(3, 1)->SetText(u"a");
        sheet->GetCell(5, 1)->SetNumber(1);
        sheet->GetCell(2, 4);  // asked for, never set
        sheet->SetRowHeight(4, 15);
        for (int16_t column : {2, 3, 4})
            sheet->SetColumnWidth(column, 30);
        sheet->SetColumnWidth(6, 60);
        // Setting the same width again must not split the run: columns 2-4 come out as one record
        // with first and last column. The width is scaled with integer division, 30 * 536 / 11 =
        // 1461, and 60 gives 2923.
        sheet->SetColumnWidth(3, 30);  // same width again
        IZRExcelRow* row = sheet->GetRow(1);
        EXPECT_EQ(row->GetFirstColumn(), 3);
        EXPECT_EQ(row->GetLastColumn(), 5);
        // Merely asking for row 9 creates it. It has no cells, but it still gets a ROW record and
        // stretches the sheet's dimensions.
        EXPECT_EQ(sheet->GetRow(9)->GetFirstColumn(), 0);
    });
    const auto sheet = SheetRecords(w, 0);
    const auto cols = OfType(sheet, kColInfo);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].Word(0), 2);
    EXPECT_EQ(cols[0].Word(2), 4);
    EXPECT_EQ(cols[0].Word(4), 30 * 536 / 11);
    EXPECT_EQ(cols[1].Word(0), 6);
    EXPECT_EQ(cols[1].Word(2), 6);
    EXPECT_EQ(cols[1].Word(4), 2923);

    const auto dims = OfType(sheet, kDimensions);
    ASSERT_EQ(dims.size(), 1u);
    // First row and column are inclusive, last ones are stored plus one: rows 1-9 give 1 and 10,
    // and the highest column, 5, gives 6. The ROW records do the same with their columns.
    EXPECT_EQ(dims[0].DWord(0), 1u);
    EXPECT_EQ(dims[0].DWord(4), 10u);
    EXPECT_EQ(dims[0].Word(8), 0);  // the empty row 9 counts as column 0
    EXPECT_EQ(dims[0].Word(10), 6);

    const auto rows = OfType(sheet, kRow);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Word(0), 1);
    EXPECT_EQ(rows[0].Word(2), 3);
    EXPECT_EQ(rows[0].Word(4), 6);
    EXPECT_EQ(rows[0].Word(6), 0x8000);
    EXPECT_EQ(rows[0].DWord(12), 0x100u);
    // A set height is stored in twentieths, 15 * 20 = 300, and adds 0x40 to the options. A row
    // without one carries 0x8000 instead.
    EXPECT_EQ(rows[1].Word(6), 300);
    EXPECT_EQ(rows[1].DWord(12), 0x140u);

    const auto blanks = OfType(sheet, kBlank);
    // The cell that was only asked for is still written, as a blank with the default XF 15.
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0].Word(0), 4);
    EXPECT_EQ(blanks[0].Word(2), 2);
    EXPECT_EQ(blanks[0].Word(4), 15);
}

// Checks each row block: ROW records first, then the cells, then a DBCELL whose offsets
// lead back to the first ROW record and to the first cell record of every row.
TEST(ExcelStore, RowBlocksHaveConsistentDbCells) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        for (int row = 2; row < 75; ++row) {
            if (row == 40)
                continue;  // a gap inside a block
            // Rows get one to three cells in turn, so the distance between the first cells of
            // neighbouring rows varies and a constant offset could not pass.
            for (int column = 0; column < 1 + row % 3; ++column) {
                sheet->GetCell(column, row)->SetNumber(row * 10 + column);
            }
        }
    });
    const auto sheet = SheetRecords(w, 0);
    const auto dbcells = OfType(sheet, kDbCell);
    ASSERT_EQ(dbcells.size(), 3u);  // rows 2-33, 34-65, 66-74
    size_t rows_seen = 0;
    for (const auto& db : dbcells) {
        // The first double word is the distance back from the DBCELL record to the block's first
        // ROW record.
        const size_t first_row_record = db.position - db.DWord(0);
        size_t i = 0;
        while (i < sheet.size() && sheet[i].position != first_row_record)
            ++i;
        ASSERT_LT(i, sheet.size());
        std::vector<int> block_rows;
        // Needs no bounds check, because the slice ends with an EOF record, which stops the run of
        // ROW records.
        for (; sheet[i].type == kRow; ++i)
            block_rows.push_back(sheet[i].Word(0));
        const size_t rows = (db.data.size() - 4) / 2;
        ASSERT_EQ(rows, block_rows.size());
        rows_seen += rows;
        // The first offset counts from the end of the first ROW record, which takes 20 bytes with
        // its header; each later one counts from the previous row's first cell. In the first
        // block, 32 rows give 31 * 20 = 620. Row 2 has three number records of 18 bytes, so the
        // next offset is 54.
        size_t cell = first_row_record + 20;
        for (size_t k = 0; k < rows; ++k) {
            cell += db.Word(4 + 2 * k);
            size_t j = 0;
            while (j < sheet.size() && sheet[j].position != cell)
                ++j;
            ASSERT_LT(j, sheet.size()) << k;
            EXPECT_EQ(sheet[j].type, kNumber);
            EXPECT_EQ(sheet[j].Word(0), block_rows[k]);
            EXPECT_EQ(sheet[j].Word(2), 0);
        }
    }
    // The blocks hold 32, 31 and 9 rows; the second is one short because row 40 does not exist.
    EXPECT_EQ(rows_seen, 72u);
}

// Blanks that fill merged ranges: once per covered position, never where a cell stands,
// in their own rows (across row blocks), with the XF of the range's top-left cell.
TEST(ExcelStore, MergedRangesAreFilledOnceInTheirOwnRows) {
    const auto w = WriteWorkbook([](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        IZRExcelCell* top = sheet->GetCell(1, 30);
        top->SetText(u"merged");
        top->SetBold(true);
        sheet->GetCell(2, 31)->SetNumber(5);  // a value inside the range
        // Arguments are first column, first row, last column, last row. Blocks span 32 rows
        // counted from row 0, so rows 30-34 straddle the border at 32 and the blanks must be split
        // between two blocks.
        sheet->AddMergedRange(1, 30, 3, 34);
        sheet->GetCell(0, 0)->SetText(u"top");
        sheet->AddMergedRange(0, 0, 0, 1);
    });
    const auto sheet = SheetRecords(w, 0);
    const auto cells = CellsOf(sheet);
    std::set<std::pair<int, int>> seen;
    for (const auto& [pos, xf] : cells) {
        EXPECT_TRUE(seen.insert(pos).second) << pos.first << "," << pos.second;
    }
    uint16_t top_xf = 0;
    for (const auto& r : OfType(sheet, kLabel)) {
        if (r.Word(0) == 30)
            top_xf = r.Word(4);
    }
    // Makes sure bold really gave the corner its own XF. If it were still 15, the comparisons
    // below could not tell inherited formatting from the default.
    EXPECT_NE(top_xf, 15);
    for (int row = 30; row <= 34; ++row) {
        for (int column = 1; column <= 3; ++column) {
            const auto it = cells.find({row, column});
            ASSERT_NE(it, cells.end()) << row << "," << column;
            // The number at row 31, column 2 keeps its own format, since a cell that already
            // exists is not overwritten by the filling.
            if (!(row == 31 && column == 2)) {
                EXPECT_EQ(it->second, top_xf);
            }
        }
    }
    EXPECT_EQ(cells.count({1, 0}), 1u);
    // Every cell record sits between its own row's neighbours: rows ascend through a block.
    int last_row = -1;
    for (const auto& r : sheet) {
        // A DBCELL closes the block, so the order check starts afresh; within a block a row number
        // must not go down.
        if (r.type == kDbCell)
            last_row = -1;
        if (r.type == kBlank || r.type == kMulBlank || r.type == kNumber || r.type == kLabel) {
            EXPECT_GE(r.Word(0), last_row);
            last_row = r.Word(0);
        }
    }
    const auto rows = OfType(sheet, kRow);
    // Rows 32-34 contain nothing but filling blanks, yet they need ROW records too.
    EXPECT_EQ(rows.size(), 7u);  // 0, 1, 30-34
    const auto merged = OfType(sheet, kMergedCells);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].Word(0), 2);
    // After the count, a range is stored as first row, last row, first column, last column, unlike
    // the argument order of AddMergedRange.
    EXPECT_EQ(std::vector<uint16_t>(
                  {merged[0].Word(2), merged[0].Word(4), merged[0].Word(6), merged[0].Word(8)}),
              std::vector<uint16_t>({30, 34, 1, 3}));
    EXPECT_FALSE(OfType(sheet, kMulBlank).empty());
}

// Joins a label with the CONTINUE records right behind it and stops at the first other record. The
// label's text starts at byte 9; a CONTINUE begins with a flag byte, which must be 1, and its
// units follow from byte 1.
std::u16string LabelText(const std::vector<BiffRecord>& records, size_t label_index) {
    std::u16string text;
    for (size_t i = label_index; i < records.size(); ++i) {
        const BiffRecord& r = records[i];
        if (i == label_index) {
            for (size_t k = 9; k + 1 < r.data.size(); k += 2)
                text.push_back(r.Word(k));
        } else if (r.type == kContinue) {
            EXPECT_EQ(r.data[0], 1);
            for (size_t k = 1; k + 1 < r.data.size(); k += 2)
                text.push_back(r.Word(k));
        } else {
            break;
        }
    }
    return text;
}

TEST(ExcelStore, LongTextsContinueAndAreClampedToTheCellLimit) {
    std::u16string long_text;
    // The repeating alphabet makes a unit lost or doubled at a record border visible, which a
    // single repeated letter would reveal only through the length.
    for (int i = 0; i < 10000; ++i)
        long_text.push_back(static_cast<char16_t>(u'a' + i % 26));
    // A surrogate pair right where the first record is full.
    std::u16string pair_text(4106, u'p');
    pair_text += u"\U0001F600tail";
    const auto w = WriteWorkbook([&](IZRExcelStore& wb) {
        IZRExcelSheet* sheet = wb.GetSheet(0);
        sheet->GetCell(0, 0)->SetText(long_text);
        sheet->GetCell(0, 1)->SetText(std::u16string(40000, u'x'));
        sheet->GetCell(0, 2)->SetText(pair_text);
        sheet->GetCell(1, 2)->SetNumber(1);
    });
    const auto sheet = SheetRecords(w, 0);
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < sheet.size(); ++i) {
        EXPECT_LE(sheet[i].data.size(), 8224u);
        if (sheet[i].type == kLabel) {
            texts.push_back(LabelText(sheet, i));
            // The length word in the label counts the whole text, including what the CONTINUE
            // records hold, and after clamping it is 32767.
            EXPECT_EQ(sheet[i].Word(6), texts.back().size());
        }
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], long_text);
    EXPECT_EQ(texts[1], std::u16string(32767, u'x'));
    EXPECT_EQ(texts[2], pair_text);
    EXPECT_EQ(OfType(sheet, kNumber).size(), 1u);
}

TEST(ExcelStore, ReleaseBlocksCountsDownAndFreesEveryBlock) {
    hmp::reports::BlockList list;
    list.blocks.push_back(std::make_unique<uint8_t[]>(8));
    list.blocks.push_back(nullptr);
    list.blocks.push_back(std::make_unique<uint8_t[]>(4));
    list.count = 3;
    list.owner = 77;
    // One call takes the count from 2 to 0 rather than lowering it by one, and the null entry
    // among the blocks must not disturb the release.
    list.use_count = 2;
    hmp::reports::ReleaseBlocks(list);
    EXPECT_EQ(list.use_count, 0);
    EXPECT_EQ(list.owner, 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_TRUE(list.blocks.empty());
}

}  // namespace
