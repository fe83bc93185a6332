/*
 * Checks the RTF writer byte by byte, and its text escaping on its own. The store is filled,
 * written to a temporary file and read back, then compared with golden files or with the literal
 * control words that follow the colour table. The literal tests pin down the colour numbering,
 * font sizes, table grid and merged cells. Expected widths are in twips and font sizes in half
 * points, the units RTF uses.
 */
#include "reports/output_rtf.h"

#include <gtest/gtest.h>

#include <string>

#include "report_fixture.h"

namespace {

using hmp::reports::EscapeRtf;
using hmp::reports::test::Golden;
using hmp::reports::test::ReportTest;

// The borders of one cell: top, left, bottom and right, each a single line in colour 1, the black
// entry that opens the colour table.
const std::string kBorders =
    "\\clbrdrt\\brdrs\\brdrw20\\brdrcf1\\clbrdrl\\brdrs\\brdrw20\\brdrcf1"
    "\\clbrdrb\\brdrs\\brdrw20\\brdrcf1\\clbrdrr\\brdrs\\brdrw20\\brdrcf1";

class RtfOutputTest : public ReportTest {
protected:
    std::string Write() { return WriteWith(m_output, "report", ".rtf"); }
    // What follows the colour table, without the final brace.
    std::string Body() {
        const std::string file = Write();
        // The search starts at the colour table because earlier groups also end in a brace. The 2
        // skips the closing brace and its line break.
        const size_t from = file.find("}\n", file.find("{\\colortbl;")) + 2;
        return file.substr(from, file.size() - 1 - from);
    }
    CQLROutputRTF m_output;
};

TEST_F(RtfOutputTest, TaskTableMatchesGoldenFiles) {
    BuildTaskTable(0);
    EXPECT_EQ(Write(), Golden("tasks.rtf"));
    m_store.Clear();
    BuildTaskTable(1);
    EXPECT_EQ(Write(), Golden("tasks_border.rtf"));
}

TEST_F(RtfOutputTest, EscapedTextMatchesGoldenFile) {
    BuildEscapingTable();
    EXPECT_EQ(Write(), Golden("escaping.rtf"));
}

TEST(RtfEscapeTest, Table) {
    struct {
        std::u16string text;
        std::string escaped;
    } cases[] = {
        {u"a<b & c", "a<b & c"},
        {u"\\{x}", "\\\\\\{x\\}"},
        {u"one\r\ntwo\nthree\rfour\tfive", "one\\par two\\par three\\par four\\tab five"},
        {u"Caf\u00E9\u4E2D", "Caf{\\uc1\\u233z\\u20013z}"},
        // Units of 32768 and above are negative, as RTF reads them: U+FF01, and U+1F600 as a
        // surrogate pair.
        {u"\uFF01", "{\\uc1\\u-255z}"},
        {u"x\U0001F600y", "x{\\uc1\\u-10179z\\u-8704z}y"},
        {u"\u00E9 \u00E9", "{\\uc1\\u233z} {\\uc1\\u233z}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeRtf(c.text), c.escaped);
}

// Colours are numbered in the order the texts use them, after black as number 1: red is 2, blue 3
// and green 4. The body must refer to those same numbers through \cf.
TEST_F(RtfOutputTest, ColourTableAndTopLevelTexts) {
    IQLRRoot* root = m_store.GetRoot();
    root->AddText(-1)->SetText(u"plain");
    IQLRText* red = root->AddText(-1);
    red->SetText(u"red");
    red->SetColor(0x0000FF);
    red->SetFontSize(7);
    red->SetItalic(true);
    IQLRTableCell* cell = root->AddTable(-1)->AddRow(-1)->AddCell(-1);
    cell->SetText(u"blue");
    cell->GetTextObject()->SetColor(0xFF0000);
    cell->SetAlign(2);
    // A second text of the cell has a colour of its own; it still gets a table entry.
    IQLRText* extra = cell->GetList()->AddText(-1);
    extra->SetText(u"green");
    extra->SetColor(0x00FF00);
    const std::string file = Write();
    EXPECT_NE(file.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
                        "\\red0\\green0\\blue255;\\red0\\green255\\blue0;}\n"),
              std::string::npos);
    // The cell has no width of its own and so gets 5000 twips. Both of its texts become centred
    // paragraphs ahead of the single \cell that ends it.
    EXPECT_EQ(Body(),
              "\\pard\\plain\n{\\f0\\fs16 plain}\n\\par\n"
              "\\pard\\plain\n{\\f0\\fs56\\i\\cf2 red}\n\\par\n"
              "\\trowd" +
                  kBorders +
                  "\\clftsWidth3\\clwWidth5000\\cellx5000\n"
                  "\\tsvertalc\n"
                  "\\pard\\plain\\intbl\\qc\n{\\f0\\fs16\\cf3 blue}\n"
                  "\\pard\\plain\\intbl\\qc\n{\\f0\\fs16\\cf4 green}\n"
                  "\\cell\n\\row\n");
}

TEST_F(RtfOutputTest, FontSizesByStepAndHeading) {
    // A step other than 0 wins over the heading, so {9, 1} gives 56 although heading 1 alone gives
    // 48. Steps outside 1 to 6 give 56 as well. With step 0 the heading decides, and with neither
    // the size is 16 half points, which is 8 points.
    struct {
        int32_t step;
        int32_t heading;
        int32_t halfPoints;
    } cases[] = {{1, 0, 16}, {2, 0, 20},  {3, 0, 24}, {4, 0, 28}, {5, 0, 32},
                 {6, 0, 40}, {-1, 0, 56}, {9, 1, 56}, {0, 1, 48}, {0, 2, 40},
                 {0, 3, 34}, {0, 4, 28},  {0, 5, 16}, {0, 0, 16}};
    std::string expected;
    for (const auto& c : cases) {
        IQLRText* text = m_store.GetRoot()->AddText(-1);
        text->SetText(u"x");
        text->SetFontSize(c.step);
        text->SetHeading(c.heading);
        expected += "\\pard\\plain\n{\\f0\\fs" + std::to_string(c.halfPoints) + " x}\n\\par\n";
    }
    EXPECT_EQ(Body(), expected);
}

TEST_F(RtfOutputTest, RowMarkersInUserTextStayText) {
    IQLRTableRow* row = m_store.GetRoot()->AddTable(-1)->AddRow(-1);
    // The text has to reach the cell unchanged and must not disturb the row definition written
    // before it.
    row->AddCell(-1)->SetText(u"*INSERT_ROW_0*");
    row->GetCell(0)->SetAlign(0);
    EXPECT_EQ(Body(), "\\trowd" + kBorders +
                          "\\clftsWidth3\\clwWidth5000\\cellx5000\n"
                          "\\tsvertalc\n"
                          "\\pard\\plain\\intbl\\qr\n{\\f0\\fs16 *INSERT_ROW_0*}\n"
                          "\\cell\n\\row\n");
}

TEST_F(RtfOutputTest, GridColumnWidthsAndSpans) {
    IQLRTable* table = m_store.GetRoot()->AddTable(-1);
    // Without a border the border control words drop out, which leaves just the widths in the row
    // definition.
    table->SetBorder(0);
    IQLRTableRow* first = table->AddRow(-1);
    first->AddCell(-1)->SetWidth(100);  // 1600 twips
    IQLRTableCell* percent = first->AddCell(-1);
    percent->SetWidth(10);  // 960 twips
    dynamic_cast<CQLRTableCell*>(percent)->widthInPercent = true;
    // This cell covers grid columns three and four, whose widths come from the second row: 800 +
    // 5000 = 5800. Its right edge is then 1600 + 960 + 5800 = 8360.
    first->AddCell(-1)->SetColSpan(2);  // a width of its own would not count
    IQLRTableRow* second = table->AddRow(-1);
    // Spans the first two grid columns, so its width is 1600 + 960 = 2560 and the next cell ends
    // at 2560 + 800 = 3360. Both rows must end at the same edge, 8360.
    second->AddCell(-1)->SetColSpan(2);
    second->AddCell(-1)->SetWidth(50);  // 800 twips for the third grid column
    second->AddCell(-1);                // the fourth has no width: 5000
    for (IQLRTableRow* row : {first, second}) {
        // Left-aligned cells get an extra space before their text. Right alignment avoids it and
        // keeps the expected cell string plain.
        for (int32_t i = 0; i < row->GetCellCount(); ++i)
            row->GetCell(i)->SetAlign(0);
    }
    const std::string cell = "\\tsvertalc\n\\pard\\plain\\intbl\\qr\n{\\f0\\fs16 }\n\\cell\n";
    EXPECT_EQ(Body(),
              "\\trowd\\clftsWidth3\\clwWidth1600\\cellx1600\\clftsWidth3\\clwWidth960\\cellx2560"
              "\\clftsWidth3\\clwWidth5800\\cellx8360\n" +
                  cell + cell + cell +
                  "\\row\n"
                  "\\trowd\\clftsWidth3\\clwWidth2560\\cellx2560\\clftsWidth3\\clwWidth800"
                  "\\cellx3360\\clftsWidth3\\clwWidth5000\\cellx8360\n" +
                  cell + cell + cell + "\\row\n");
}

TEST_F(RtfOutputTest, EmptyCellsHaveNoBordersAndTrailingContinuationsNoCell) {
    IQLRTable* table = m_store.GetRoot()->AddTable(-1);
    IQLRTableRow* first = table->AddRow(-1);
    first->AddCell(-1)->SetText(u"x");
    IQLRTableCell* tall = first->AddCell(-1);
    tall->SetText(u"y");
    // The cell that starts a vertical merge is marked with \clvmgf. The continuation below it
    // would be the last cell of the second row, so it is dropped and that row ends at 5000 and not
    // at 10000.
    tall->SetRowSpan(2);
    // An empty cell: its definition carries no borders, though the table has them, but it still
    // gets a paragraph and a \cell.
    table->AddRow(-1)->AddCell(-1);
    EXPECT_EQ(Body(), "\\trowd" + kBorders + "\\clftsWidth3\\clwWidth5000\\cellx5000\\clvmgf" +
                          kBorders +
                          "\\clftsWidth3\\clwWidth5000\\cellx10000\n"
                          "\\tsvertalc\n\\pard\\plain\\intbl\\ql\n{\\f0\\fs16  x}\n\\cell\n"
                          "\\tsvertalc\n\\pard\\plain\\intbl\\ql\n{\\f0\\fs16  y}\n\\cell\n\\row\n"
                          "\\trowd\\clftsWidth3\\clwWidth5000\\cellx5000\n"
                          "\\tsvertalc\n\\pard\\plain\\intbl\\ql\n{\\f0\\fs16  }\n\\cell\n\\row\n");
}

TEST_F(RtfOutputTest, DamagedSpansStayBounded) {
    IQLRTable* table = m_store.GetRoot()->AddTable(-1);
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* wide = row->AddCell(-1);
    // This is the largest 32-bit signed value, so adding anything to it in that type would
    // overflow. The test asks for a complete file that still contains the later row, not for
    // particular widths.
    wide->SetColSpan(2147483647);
    wide->SetRowSpan(2147483647);
    wide->SetWidth(2147483647);
    row->AddCell(-1)->SetColSpan(-5);
    table->AddRow(-1)->AddCell(-1)->SetText(u"below");
    const std::string file = Write();
    // An assertion and not an expectation, because back() on an empty string is undefined.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '}');
    EXPECT_NE(file.find("below"), std::string::npos);
}

TEST_F(RtfOutputTest, UnwritableFileWritesNothing) {
    BuildTaskTable(0);
    m_output.SetPath(PathWithoutExtension("missing-folder/report"));
    m_store.Write(&m_output);
    EXPECT_FALSE(std::filesystem::exists(FilePath("missing-folder/report.rtf")));
    // The same writer object must produce a correct file after the failed attempt.
    EXPECT_EQ(Write(), Golden("tasks.rtf"));
}

}  // namespace
