/*
 * Builds report trees, exports them with CQLROutputExcel to an .xls file and reads that file back
 * to compare it with what the tree should give. ReadWorkbook parses the compound file and its BIFF
 * records into a ReadBook, whose StyleAt resolves a cell to its font, number format, alignment and
 * lines. The layout cases share one test body and differ in the tree they build and the cells,
 * merged ranges and widths they expect. Other tests cover the font size and number format
 * functions, a workbook that cannot be created, and opening the result on the desktop.
 */
#include "reports/output_excel.h"

#include <gtest/gtest.h>

#include "tests/support/pinned_locale.h"

#include <sys/stat.h>
#include <cstdlib>
#include <optional>
#include <string>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/shell.h"
#include "report_fixture.h"
#include "tests/reports/excel_test_support.h"

namespace {

using hmp::reports::ExcelFontPoints;
using hmp::reports::ExcelNumberFormat;
using hmp::reports::test::ReportTest;
using hmp::testing::BiffRecord;

// A sheet cell as read back: blank, a number or a text.
using Value = std::variant<std::monostate, double, std::u16string>;
using Position = std::pair<int, int>;  // column, row

// Stands for a blank record, which carries a style but no content. A position without a record is
// absent from the cell map, and the tests tell the two apart.
const Value kBlank{};

struct Font {
    int height = 0;  // twentieths of a point
    bool italic = false;
    // An index into the workbook's palette, not an RGB value; 0x7FFF is the automatic colour.
    int colour = 0;
    // 400 is normal and 700 is bold.
    int weight = 0;
};

// One extended format record. A cell names it by index, and it in turn names a font and a number
// format by theirs.
struct XF {
    int font = 0;
    int format = 0;
    int align = 0;
    uint32_t border = 0;
};

// What a reader of the written file sees of the globals and of sheet 0.
struct ReadBook {
    // Stays false when the file cannot be parsed or has no Workbook stream; the other members are
    // then empty.
    bool ok = false;
    std::vector<Font> fonts;  // by font index; index 4 is never used
    std::map<int, std::u16string> formats;
    std::vector<XF> xfs;
    std::vector<std::u16string> sheetNames;
    std::map<Position, Value> cells;
    std::map<Position, int> cellXF;
    std::vector<std::array<int, 4>> merged;  // first column, first row, last column, last row
    std::map<int, int> widths;               // column -> COLINFO width

    struct Style {
        Font font;
        std::u16string format;
        int align = 0;
        int lines = 0;  // line styles: left, right, top, bottom nibbles
    };
    // Follows the chain from cell to format record to font and number format. A cell without a
    // record, or with an index past the table, gives a default style with font height 0, so a
    // missing cell shows up as a failed comparison and not as a crash.
    Style StyleAt(int column, int row) const {
        Style style;
        const auto xf = cellXF.find({column, row});
        if (xf == cellXF.end() || xf->second >= static_cast<int>(xfs.size()))
            return style;
        const XF& record = xfs[static_cast<size_t>(xf->second)];
        if (record.font < static_cast<int>(fonts.size()))
            style.font = fonts[static_cast<size_t>(record.font)];
        // A number format that has no record of its own, as with Excel's built-in ones, leaves the
        // text empty. That is why plain cells are compared with an empty format.
        const auto format = formats.find(record.format);
        if (format != formats.end())
            style.format = format->second;
        // The low three bits hold the horizontal alignment: 0 general, 1 left, 2 centred, 3 right.
        // The bits above them serve other settings.
        style.align = record.align & 7;
        // The low 16 bits hold four line styles of four bits each, so 0x1111 is a thin line on all
        // four sides.
        style.lines = static_cast<int>(record.border & 0xFFFF);
        return style;
    }
};

// Reads count UTF-16 units from byte offset at. It takes strings as stored with two bytes per
// character and does not look at the flag byte in front of them.
std::u16string Units(const BiffRecord& r, size_t at, size_t count) {
    std::u16string text;
    for (size_t k = 0; k < count; ++k)
        text.push_back(r.Word(at + 2 * k));
    return text;
}

ReadBook ReadWorkbook(const std::filesystem::path& path) {
    ReadBook book;
    const auto file = hmp::testing::ParseCfb(hmp::testing::ReadFileBytes(path.string()));
    if (!file || file->streams.count(u"Workbook") == 0)
        return book;
    book.ok = true;
    // Records are taken in stream order without noting which sheet they belong to, so the result
    // describes sheet 0 as long as the workbook has a single sheet.
    for (const BiffRecord& r : hmp::testing::ParseRecords(file->streams.at(u"Workbook"))) {
        switch (r.type) {
            case 0x0031:
                // BIFF leaves font index 4 out: the fifth record has index 5. The empty entry
                // keeps the vector position equal to the index that the format records use.
                if (book.fonts.size() == 4)
                    book.fonts.emplace_back();
                // The words are height, flags, colour and weight; bit 1 of the flags means italic.
                book.fonts.push_back({r.Word(0), (r.Word(2) & 2) != 0, r.Word(4), r.Word(6)});
                break;
            case 0x041E:
                // The text starts at byte 5, after the format's number, its length and the flag
                // byte.
                book.formats[r.Word(0)] = Units(r, 5, r.Word(2));
                break;
            case 0x00E0:
                book.xfs.push_back({r.Word(0), r.Word(2), r.data[6], r.DWord(10)});
                break;
            case 0x0085:
                // A sheet name has a one-byte length at 6 and a flag byte at 7, so its text starts
                // at 8.
                book.sheetNames.push_back(Units(r, 8, r.data[6]));
                break;
            case 0x0204:
                // Cell records store the row before the column, while the map's key is column
                // first, so the two words are swapped here and in the cases below.
                book.cells[{r.Word(2), r.Word(0)}] = Units(r, 9, r.Word(6));
                book.cellXF[{r.Word(2), r.Word(0)}] = r.Word(4);
                break;
            case 0x0203: {
                double number = 0;
                // The number lies at byte 6 of the record, which need not be aligned for a double,
                // so it is copied out.
                std::memcpy(&number, r.data.data() + 6, sizeof number);
                book.cells[{r.Word(2), r.Word(0)}] = number;
                book.cellXF[{r.Word(2), r.Word(0)}] = r.Word(4);
                break;
            }
            case 0x0201:
                book.cells[{r.Word(2), r.Word(0)}] = kBlank;
                book.cellXF[{r.Word(2), r.Word(0)}] = r.Word(4);
                break;
            case 0x00BE:
                // One record covers a run of blanks in a row. The first column is at byte 2, the
                // last column in the final two bytes, and one format index per column lies
                // between. For columns 1 to 3 the indexes are at 4, 6 and 8 and the last column at
                // 10.
                for (int c = r.Word(2); c <= r.Word(r.data.size() - 2); ++c) {
                    book.cells[{c, r.Word(0)}] = kBlank;
                    book.cellXF[{c, r.Word(0)}] =
                        r.Word(4 + 2 * static_cast<size_t>(c - r.Word(2)));
                }
                break;
            case 0x00E5:
                for (size_t i = 0; i < r.Word(0); ++i) {
                    const size_t at = 2 + 8 * i;
                    // The file lists a range as first row, last row, first column, last column; it
                    // is reordered to the column-first form used in the expectations.
                    book.merged.push_back(
                        {r.Word(at + 4), r.Word(at), r.Word(at + 6), r.Word(at + 2)});
                }
                break;
            case 0x007D:
                // One record may give its width to a run of columns, so it is spread over them.
                for (int c = r.Word(0); c <= r.Word(2); ++c)
                    book.widths[c] = r.Word(4);
                break;
            default:
                break;
        }
    }
    return book;
}

// Converts a cell width to the unit of the column record, dropping the fraction: 60 gives 32160 /
// 11 = 2923.
int ColInfoWidth(int width) {
    return width * 536 / 11;
}

class ExcelOutputTest : public ReportTest {
protected:
    // The output is given a path without an extension and adds ".xls" itself, so the file is read
    // back under the longer name. The output object is a member, which lets a test call Show,
    // Print or ExportFailed after the export.
    ReadBook Export(const std::string& name = "report") {
        m_output.SetPath(PathWithoutExtension(name));
        m_store.Write(&m_output);
        return ReadWorkbook(FilePath(name + ".xls"));
    }

    IQLRTable* Table(int32_t border = 0) {
        IQLRTable* table = m_store.GetRoot()->AddTable(-1);
        table->SetBorder(border);
        return table;
    }
    static IQLRTableCell* Cell(IQLRTableRow* row, const std::u16string& text) {
        IQLRTableCell* cell = row->AddCell(-1);
        cell->SetText(text);
        return cell;
    }

    CQLROutputExcel m_output;
};

// The task table with a border: the sheet the writer's description gives, cell by cell.
TEST_F(ExcelOutputTest, TaskTableBecomesTheDescribedSheet) {
    BuildTaskTable(1);
    const ReadBook book = Export();
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheetNames, std::vector<std::u16string>{u"Sheet 1"});
    const std::map<Position, Value> expected = {
        {{0, 0}, u"Tasks"}, {{0, 1}, u"Task"}, {{1, 1}, u"Cost"}, {{0, 2}, u"Design"},
        {{1, 2}, 12.5},     {{1, 3}, 7.0},     {{0, 3}, kBlank},  // the merged range's other cell
    };
    EXPECT_EQ(book.cells, expected);

    // The title is a text outside the table, so it takes neither the table's border nor its
    // alignment, and it has a size of its own: 20 points, stored as 400 twentieths.
    const auto title = book.StyleAt(0, 0);
    EXPECT_EQ(title.font.height, 20 * 20);
    EXPECT_EQ(title.font.weight, 400);
    EXPECT_EQ(title.font.colour, 0);
    EXPECT_EQ(title.lines, 0);
    EXPECT_EQ(title.align, 0);

    constexpr int kThinAllSides = 0x1111;
    // Position, font weight, horizontal alignment and number format. The header row is bold, and
    // the costs are right-aligned with the currency symbol quoted in the format, which keeps their
    // cells numeric.
    const std::tuple<Position, int, int, std::u16string> cells[] = {
        {{0, 1}, 700, 1, u""},          {{1, 1}, 700, 2, u""},          {{0, 2}, 400, 1, u""},
        {{1, 2}, 400, 3, u"\"$\"0.00"}, {{1, 3}, 400, 3, u"\"$\"0.00"},
    };
    for (const auto& [at, weight, align, format] : cells) {
        const auto style = book.StyleAt(at.first, at.second);
        SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
        EXPECT_EQ(style.font.weight, weight);
        EXPECT_EQ(style.font.height, 10 * 20);
        EXPECT_EQ(style.font.colour, 0x7FFF);
        EXPECT_EQ(style.lines, kThinAllSides);
        EXPECT_EQ(style.align, align);
        EXPECT_EQ(style.format, format);
    }
    // "Design" spans two rows, so column 0 is merged over rows 2 and 3.
    EXPECT_EQ(book.merged, (std::vector<std::array<int, 4>>{{0, 2, 0, 3}}));
    // Both columns have the smallest width, 60, in column record units.
    EXPECT_EQ(book.widths, (std::map<int, int>{{0, 2923}, {1, 2923}}));
}

TEST_F(ExcelOutputTest, BorderlessTableHasNoLines) {
    BuildTaskTable(0);
    const ReadBook book = Export();
    for (const Position& at : {Position{0, 1}, Position{1, 1}, Position{1, 2}})
        EXPECT_EQ(book.StyleAt(at.first, at.second).lines, 0);
    // The number format does not depend on the border.
    EXPECT_EQ(book.StyleAt(1, 2).format, u"\"$\"0.00");
}

struct LayoutCase {
    const char* name;
    std::function<void(IQLRRoot*)> build;
    // Compared as a whole map, so a record too many fails the test just as a missing one does.
    std::map<Position, Value> cells;  // every cell record of the sheet
    std::vector<std::array<int, 4>> merged;
    std::map<int, int> widths;  // sheet column -> width given to the cell (before COLINFO units)
};

// Googletest finds this function by argument lookup and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

IQLRTableRow* Row(IQLRTable* table) {
    return table->AddRow(-1);
}

// Adds a cell at the end of the row with its text and spans. It returns the cell so that a case
// can go on to set a width or add children.
IQLRTableCell* Put(IQLRTableRow* row, const std::u16string& text, int32_t colSpan = 1,
                   int32_t rowSpan = 1) {
    IQLRTableCell* cell = row->AddCell(-1);
    cell->SetText(text);
    cell->SetColSpan(colSpan);
    cell->SetRowSpan(rowSpan);
    return cell;
}

IQLRTable* NewTable(IQLRRoot* root) {
    IQLRTable* table = root->AddTable(-1);
    table->SetBorder(0);
    return table;
}

// The names become test names, so they must be unique and made of letters, digits or underscores.
// The table has to stand above the instantiation that reads it.
const LayoutCase kLayoutCases[] = {
    {"TextTableOfThreeRowsText",
     [](IQLRRoot* root) {
         // A text directly under the root takes one sheet row, as does each plain table row:
         // "before" is in row 0, the table in rows 1 to 3 and "after" in row 4.
         root->AddText(-1)->SetText(u"before");
         IQLRTable* t = NewTable(root);
         for (const char16_t* text : {u"r0", u"r1", u"r2"})
             Put(Row(t), text);
         root->AddText(-1)->SetText(u"after");
     },
     {{{0, 0}, u"before"}, {{0, 1}, u"r0"}, {{0, 2}, u"r1"}, {{0, 3}, u"r2"}, {{0, 4}, u"after"}},
     {},
     {{0, 60}}},
    {"TwoColumnSpanRecordsNoWidth",
     [](IQLRRoot* root) { Put(Row(NewTable(root)), u"wide", 2)->SetWidth(200); },
     {{{0, 0}, u"wide"}, {{1, 0}, kBlank}},
     {{0, 0, 1, 0}},
     {}},
    {"WidthsBelowSixtyBecomeSixtyPercentTimesSix",
     [](IQLRRoot* root) {
         // A width of 30 is raised to 60 and 90 is kept. The 50 marked as a percentage becomes 50
         // * 6 = 300.
         IQLRTableRow* row = Row(NewTable(root));
         Put(row, u"narrow")->SetWidth(30);
         IQLRTableCell* percent = Put(row, u"half");
         percent->SetWidth(50);
         // The percentage flag is a field of the concrete cell class, hence the cast from the
         // interface.
         dynamic_cast<CQLRTableCell*>(percent)->widthInPercent = true;
         Put(row, u"wide")->SetWidth(90);
     },
     {{{0, 0}, u"narrow"}, {{1, 0}, u"half"}, {{2, 0}, u"wide"}},
     {},
     {{0, 60}, {1, 300}, {2, 90}}},
    {"CellAfterTwoColumnSpanIsTwoColumnsRight",
     [](IQLRRoot* root) {
         IQLRTableRow* row = Row(NewTable(root));
         // The spanned cell covers columns 0 and 1, so the next one lands in column 2. A cell over
         // several columns records no width, which leaves column 2 as the sole entry.
         Put(row, u"a", 2);
         Put(row, u"b");
     },
     {{{0, 0}, u"a"}, {{1, 0}, kBlank}, {{2, 0}, u"b"}},
     {{0, 0, 1, 0}},
     {{2, 60}}},
    {"SpaceMarkersBecomeBlanks",
     [](IQLRRoot* root) {
         root->AddText(-1)->SetText(u"##SPACE##top");
         // Two markers with a plain blank between them come out as two blanks, not three.
         Put(Row(NewTable(root)), u"##SPACE## ##SPACE##Name");
     },
     {{{0, 0}, u" top"}, {{0, 1}, u"  Name"}},
     {},
     {{0, 60}}},
    {"RowWithoutCellsBetweenRows",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         Put(Row(t), u"a");
         // A row without cells still uses up sheet row 1, so "b" goes to row 2.
         Row(t);
         Put(Row(t), u"b");
         root->AddText(-1)->SetText(u"after");
     },
     {{{0, 0}, u"a"}, {{0, 2}, u"b"}, {{0, 3}, u"after"}},
     {},
     {{0, 60}}},
    {"RowCoveredFromAboveAtTheEnd",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         IQLRTableRow* top = Row(t);
         Put(top, u"A", 1, 2);
         Put(top, u"B", 1, 2);
         // This row has no cells because both columns are covered from above. It still counts,
         // which puts the following text in row 2 and not inside the merged ranges.
         Row(t);
         root->AddText(-1)->SetText(u"after");
     },
     {{{0, 0}, u"A"}, {{1, 0}, u"B"}, {{0, 1}, kBlank}, {{1, 1}, kBlank}, {{0, 2}, u"after"}},
     {{0, 0, 0, 1}, {1, 0, 1, 1}},
     {{0, 60}, {1, 60}}},
    {"CellAfterCoveredSlotKeepsItsColumn",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         IQLRTableRow* top = Row(t);
         Put(top, u"a");
         // Covers column 1 in the next row too, so that row's second cell moves on to column 2 and
         // stays under "c".
         Put(top, u"b", 1, 2);
         Put(top, u"c");
         IQLRTableRow* next = Row(t);
         Put(next, u"d");
         Put(next, u"e");
     },
     {{{0, 0}, u"a"},
      {{1, 0}, u"b"},
      {{2, 0}, u"c"},
      {{0, 1}, u"d"},
      {{1, 1}, kBlank},
      {{2, 1}, u"e"}},
     {{1, 0, 1, 1}},
     {{0, 60}, {1, 60}, {2, 60}}},
    {"RowSpanPastTheLastRowTakesItsRows",
     [](IQLRRoot* root) {
         // The table has one row but the cell asks for three. The sheet rows 0 to 2 are taken
         // anyway, and the text after the table starts at row 3.
         Put(Row(NewTable(root)), u"tall", 1, 3);
         root->AddText(-1)->SetText(u"after");
     },
     {{{0, 0}, u"tall"}, {{0, 1}, kBlank}, {{0, 2}, kBlank}, {{0, 3}, u"after"}},
     {{0, 0, 0, 2}},
     {{0, 60}}},
    {"CellWithoutChildrenStaysUntouched",
     [](IQLRRoot* root) {
         IQLRTableRow* row = Row(NewTable(root));
         // A cell without children writes no record, but it keeps its column and its width: "x"
         // goes to column 1 and column 0 is 100 wide.
         row->AddCell(-1)->SetWidth(100);
         Put(row, u"x");
     },
     {{{1, 0}, u"x"}},
     {},
     {{0, 100}, {1, 60}}},
    {"SpanStopsAtACoveredColumn",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         IQLRTableRow* top = Row(t);
         Put(top, u"a");
         Put(top, u"b", 1, 2);
         // The cell asks for three columns, but column 1 is covered by "b", so it ends after
         // column 0. It is then neither merged nor does it add columns to the sheet.
         Put(Row(t), u"c", 3);
     },
     {{{0, 0}, u"a"}, {{1, 0}, u"b"}, {{0, 1}, u"c"}, {{1, 1}, kBlank}},
     {{1, 0, 1, 1}},
     {{0, 60}, {1, 60}}},
    {"SecondTextOfACellTakesARowOfItsOwn",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         IQLRTableRow* top = Row(t);
         IQLRTableCell* two = Put(top, u"one");
         // The second text goes to a sheet row below the first, so this table row is two sheet
         // rows high. Its neighbour "x" stays in row 0, and the next table row starts at row 2.
         two->GetList()->AddText(-1)->SetText(u"two");
         Put(top, u"x");
         IQLRTableRow* next = Row(t);
         Put(next, u"below");
         Put(next, u"y");
         root->AddText(-1)->SetText(u"after");
     },
     {{{0, 0}, u"one"},
      {{0, 1}, u"two"},
      {{1, 0}, u"x"},
      {{0, 2}, u"below"},
      {{1, 2}, u"y"},
      {{0, 3}, u"after"}},
     {},
     {{0, 60}, {1, 60}}},
    {"NestedTableWidensItsColumn",
     [](IQLRRoot* root) {
         IQLRTable* t = NewTable(root);
         IQLRTableRow* top = Row(t);
         IQLRTableCell* outer = Put(top, u"outer");
         // The inner table starts below the outer cell's own text, in row 1, and its two cells
         // need columns 0 and 1. The outer column therefore counts as two, which moves "z" to
         // column 2.
         IQLRTableRow* inner = outer->GetList()->AddTable(-1)->AddRow(-1);
         Put(inner, u"p");
         Put(inner, u"q");
         Put(top, u"z");
         Put(Row(t), u"under");
     },
     {{{0, 0}, u"outer"}, {{0, 1}, u"p"}, {{1, 1}, u"q"}, {{2, 0}, u"z"}, {{0, 2}, u"under"}},
     {},
     {{0, 60}, {1, 60}, {2, 60}}},
    {"NumbersAndDates",
     [](IQLRRoot* root) {
         IQLRTableRow* row = Row(NewTable(root));
         // A number and a percentage stay numeric cells, the latter with 12.5 as given and not
         // divided by 100. The date is written as text.
         row->AddCell(-1)->GetTextObject()->GetValue()->SetNumber(2.5, 1, u"", 0);
         row->AddCell(-1)->GetTextObject()->GetValue()->SetFormatted(45000.0);
         root->AddText(-1)->GetValue()->SetPercent(12.5, 1);
     },
     {{{0, 0}, 2.5}, {{1, 0}, u"3/15/23"}, {{0, 1}, 12.5}},
     {},
     {{0, 60}, {1, 60}}},
};

// Dates come out in the user's short date format: pin the locale.
class ExcelLayoutTest : public ExcelOutputTest, public testing::WithParamInterface<LayoutCase> {
protected:
    hmp::test::PinnedLocale m_locale{"en_US.UTF-8"};
};

TEST_P(ExcelLayoutTest, SheetCells) {
    const LayoutCase& c = GetParam();
    c.build(m_store.GetRoot());
    const ReadBook book = Export();
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.cells, c.cells);
    EXPECT_EQ(book.merged, c.merged);
    // The cases state widths as given to the cells; they are converted here, so 90 is compared as
    // 4385.
    std::map<int, int> widths;
    for (const auto& [column, width] : c.widths)
        widths[column] = ColInfoWidth(width);
    EXPECT_EQ(book.widths, widths);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExcelLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelOutputTest, TextFontsColoursAndBorderStyles) {
    IQLRRoot* root = m_store.GetRoot();
    // The first four fields are the input, the last two the expected height in points and palette
    // index. A colour of -1 means none and gives the automatic 0x7FFF; 0x0000FF finds the fixed
    // entry 2, while 0x808000 gets index 8, the first one past the eight fixed entries. Heading 5
    // has no size of its own and falls back to 10 points.
    struct {
        int32_t step, heading, color;
        bool italic;
        int height, colour;
    } texts[] = {
        {7, 0, -1, false, 28, 0x7FFF},  {1, 0, -1, true, 8, 0x7FFF},
        {0, 1, 0x0000FF, false, 24, 2}, {0, 3, 0x808000, false, 17, 8},
        {0, 5, -1, false, 10, 0x7FFF},
    };
    for (const auto& t : texts) {
        IQLRText* text = root->AddText(-1);
        text->SetText(u"t");
        text->SetFontSize(t.step);
        text->SetHeading(t.heading);
        text->SetColor(t.color);
        text->SetItalic(t.italic);
    }
    // Border width against BIFF line style: 1 is thin, 2 medium, and from 3 on the thick style 5
    // is used.
    const std::pair<int32_t, int> borders[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {9, 5}};
    for (const auto& [width, style] : borders)
        Put(Row(Table(width)), u"b");
    const ReadBook book = Export();
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto style = book.StyleAt(0, static_cast<int>(i));
        EXPECT_EQ(style.font.height, texts[i].height * 20) << i;
        EXPECT_EQ(style.font.italic, texts[i].italic) << i;
        EXPECT_EQ(style.font.colour, texts[i].colour) << i;
        EXPECT_EQ(style.lines, 0) << i;
    }
    for (size_t i = 0; i < std::size(borders); ++i) {
        // The tables follow the texts and have one row each, so the first table is in row 5.
        const int row = static_cast<int>(std::size(texts) + i);
        const int s = borders[i].second;
        // The same style is expected on the four sides, one per nibble: 5 gives 0x5555.
        EXPECT_EQ(book.StyleAt(0, row).lines, s | s << 4 | s << 8 | s << 12) << borders[i].first;
    }
}

TEST(ExcelNumberFormatTest, Table) {
    const std::u16string sixtyOne(61, u'0');
    // The positions here are not numbered as in FormatCost: 1 is before the number with a blank
    // and 2 is after it without one. 4 leaves the symbol out. Negative digits count as none, where
    // FormatCost gives six decimals, and 80 digits are cut to 61.
    struct {
        int32_t digits;
        std::u16string symbol;
        int32_t position;
        std::u16string format;
    } cases[] = {
        {2, u"$", 0, u"\"$\"0.00"},
        {2, u"$", 1, u"\"$ \"0.00"},
        {0, u"$", 2, u"0\"$\""},
        {2, u"EUR", 3, u"0.00\" EUR\""},
        {1, u"h", 4, u"0.0"},
        {3, u"", 0, u"0.000"},
        {-1, u"%", 3, u"0\" %\""},
        {80, u"", 3, u"0." + sixtyOne},
        // A double quote in the symbol leaves the quoted run and is escaped.
        {0, u"a\"b", 2, u"0\"a\"\\\"\"b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcelNumberFormat(c.digits, c.symbol, c.position), c.format);
    // A symbol too long for a format gives way; the format stays whole and quoted.
    const std::u16string longFormat = ExcelNumberFormat(2, std::u16string(300, u'x'), 3);
    // The format is kept to 255 units by shortening the symbol: 6 units in front, 248 of the 300
    // letters and the closing quote.
    EXPECT_EQ(longFormat.size(), 255u);
    EXPECT_EQ(longFormat.substr(0, 6), u"0.00\" ");
    EXPECT_EQ(longFormat.back(), u'"');
}

TEST(ExcelFontPointsTest, Table) {
    // Font step, heading level and expected points. A step other than 0 wins over the heading, so
    // step 7 with heading 1 gives 28 and not 24. The result 0 means that neither gives a size.
    const std::array<int32_t, 3> cases[] = {
        {1, 0, 8},   {2, 0, 10}, {3, 0, 12}, {4, 0, 14}, {5, 0, 16}, {6, 0, 20}, {7, 1, 28},
        {-1, 0, 28}, {0, 1, 24}, {0, 2, 20}, {0, 3, 17}, {0, 4, 14}, {0, 5, 0},  {0, 0, 0},
    };
    for (const auto& [step, heading, points] : cases)
        EXPECT_EQ(ExcelFontPoints(step, heading), points) << step << " " << heading;
}

TEST_F(ExcelOutputTest, WorkbookThatCannotBeCreatedStopsTheExport) {
    BuildTaskTable(1);
    // The folder does not exist and the export does not create it, so opening the workbook fails.
    m_output.SetPath(PathWithoutExtension("missing-folder/report"));
    m_store.Write(&m_output);
    EXPECT_TRUE(m_output.ExportFailed());
    EXPECT_FALSE(std::filesystem::exists(FilePath("missing-folder/report.xls")));
    // After a failed export there is no file to hand over, and both calls report that instead of
    // starting a program.
    EXPECT_EQ(m_output.Show(), hmp::platform::kShellFileNotFound);
    EXPECT_EQ(m_output.Print(), hmp::platform::kShellFileNotFound);
    // An export without Open has no workbook either.
    CQLROutputExcel fresh;
    // Calls the document step directly, without the path and the opening that go before it in a
    // normal export.
    fresh.BeginDocument(m_store.GetRoot());
    EXPECT_TRUE(fresh.ExportFailed());
    // The next export to a good path succeeds.
    const ReadBook book = Export();
    // The same output object is used again, so the failure must be cleared by the new export and
    // not stick to the object.
    EXPECT_FALSE(m_output.ExportFailed());
    EXPECT_TRUE(book.ok);
    EXPECT_EQ(book.cells.at({0, 0}), Value(u"Tasks"));
}

// Show and Print both hand the workbook to the desktop's "open"; nothing goes to a printer.
TEST_F(ExcelOutputTest, ShowAndPrintBothOpenTheWorkbook) {
    const std::filesystem::path bin = m_dir / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path log = m_dir / "launched.log";
    // Puts two small scripts in place of the desktop opener and the print command. Each logs its
    // own name and first argument, so a call to the printer would show up in the log as well.
    for (const char* program : {"xdg-open", "lp"}) {
        const auto script = bin / program;
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before it is made executable.
        std::ofstream(script) << "#!/bin/sh\necho \"" << program << " $1\" >> '" << log.string()
                              << "'\n";
        ::chmod(script.c_str(), 0755);
    }
    BuildTaskTable(0);
    Export();
    const char* oldPath = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldPath != nullptr ? oldPath : "";
    ::setenv("PATH", bin.c_str(), 1);
    // The search path now holds just the script folder, so no real program can be started. The
    // scripts themselves still run, as they name their shell by its full path and echo is built
    // into it.
    const int32_t shown = m_output.Show();
    const int32_t printed = m_output.Print();
    ::setenv("PATH", saved.c_str(), 1);
    // As with ShellExecute on Windows, a result above 32 means that the launch succeeded.
    EXPECT_GT(shown, 32);
    EXPECT_GT(printed, 32);
    const std::string file = FilePath("report.xls").string();
    EXPECT_EQ(hmp::reports::test::ReadBytes(log), "xdg-open " + file + "\nxdg-open " + file + "\n");
}

TEST_F(ExcelOutputTest, ExportLeavesTheTreeAsItWas) {
    IQLRTableCell* cell = Table()->AddRow(-1)->AddCell(-1);
    // The text is added through the child list, so the cell has this one child and was not given a
    // text with SetText.
    cell->GetList()->AddText(-1)->SetText(u"only");
    const ReadBook book = Export();
    EXPECT_EQ(book.cells.at({0, 0}), Value(u"only"));
    // The cell had no text of its own and still has none.
    EXPECT_EQ(cell->GetList()->GetChildCount(), 1);
}

}  // namespace
