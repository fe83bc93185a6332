/*
 * Writes a report store through the HTML writer into a temporary folder and compares the resulting
 * bytes. Whole files are held against golden files; the finer points of escaping, style nesting
 * and attributes are held against literal lines of the body. Each test fills the shared m_store
 * first, since the write helper renders whatever the store holds at that moment. The last tests
 * cover a path that cannot be written and a file that does not exist.
 */
#include "reports/output_html.h"

#include <gtest/gtest.h>

#include <string>

#include "report_fixture.h"

namespace {

using hmp::reports::test::Golden;
using hmp::reports::test::ReportTest;

class HtmlOutputTest : public ReportTest {
protected:
    std::string Write() { return WriteWith(m_output, "report", ".html"); }
    // The lines of the body between the opening lines and the closing ones.
    std::string Body() {
        // The closing tag is searched from the end, so the slice runs up to the last one in the
        // file.
        const std::string file = Write();
        const std::string start = "<BODY bgcolor=white>\n";
        const size_t from = file.find(start) + start.size();
        const size_t to = file.rfind("</BODY>\n");
        return file.substr(from, to - from);
    }
    CQLROutputHTML m_output;
};

TEST_F(HtmlOutputTest, TaskTableMatchesGoldenFiles) {
    BuildTaskTable(0);
    EXPECT_EQ(Write(), Golden("tasks.html"));
    // BuildTaskTable appends to the root, so without this the second file would hold both tables.
    m_store.Clear();
    BuildTaskTable(1);
    EXPECT_EQ(Write(), Golden("tasks_border.html"));
}

TEST_F(HtmlOutputTest, EscapedTextMatchesGoldenFile) {
    BuildEscapingTable();
    EXPECT_EQ(Write(), Golden("escaping.html"));
}

TEST_F(HtmlOutputTest, EscapesTextAndTitle) {
    m_store.GetRoot()->SetTitle(u"a<b & c");
    // Each text becomes one tab-indented line. An entity already in the text is escaped again, a
    // CR LF pair gives one break and not two, and empty or blank text becomes a single &nbsp;.
    struct {
        std::u16string text;
        std::string line;
    } cases[] = {
        {u"a<b & c", "\ta&lt;b &amp; c\n"},
        {u"&lt;", "\t&amp;lt;\n"},
        {u"say \"x\" > y", "\tsay &quot;x&quot; &gt; y\n"},
        {u"one\r\ntwo\nthree\rfour", "\tone<br>two<br>three<br>four\n"},
        {u"##SPACE## ##SPACE##item", "\t&nbsp; &nbsp;item\n"},
        {u"   ", "\t&nbsp;\n"},
        {u"", "\t&nbsp;\n"},
        // Accented letter, CJK and a character outside the basic plane, in UTF-8.
        {u"Caf\u00E9 \u4E2D \U0001F600", "\tCaf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        m_store.GetRoot()->AddText(-1)->SetText(c.text);
        expected += c.line;
    }
    const std::string file = Write();
    EXPECT_NE(file.find("<TITLE>a&lt;b &amp; c</TITLE>\n"), std::string::npos);
    EXPECT_EQ(Body(), expected);
}

TEST_F(HtmlOutputTest, TextStylesNestInOrder) {
    IQLRRoot* root = m_store.GetRoot();
    IQLRText* plain = root->AddText(-1);
    plain->SetText(u"plain");
    IQLRText* styled = root->AddText(-1);
    styled->SetText(u"styled");
    styled->SetBold(true);
    styled->SetItalic(true);
    IQLRText* font = root->AddText(-1);
    font->SetText(u"font");
    font->SetFontSize(3);
    // The low byte is red, so 0x0000FF has to come out as #ff0000 with the byte order turned
    // round.
    font->SetColor(0x0000FF);  // red
    IQLRText* sized = root->AddText(-1);
    sized->SetText(u"sized");
    sized->SetFontSize(2);
    // Heading 3 comes out as h2, and the heading tag encloses the font tag.
    sized->SetHeading(3);
    EXPECT_EQ(Body(),
              "\tplain\n"
              "\t<i><strong>styled</strong></i>\n"
              "\t<font size=\"3\" color=#ff0000>font</font>\n"
              "\t<h2><font size=\"2\">sized</font></h2>\n");
}

TEST_F(HtmlOutputTest, CellAndRowAttributes) {
    IQLRTable* table = m_store.GetRoot()->AddTable(-1);
    table->SetCellPadding(2);
    table->SetCellSpacing(3);
    table->SetWidth(640);
    IQLRTableRow* row = table->AddRow(-1);
    row->SetHeight(20);
    IQLRTableCell* percent = row->AddCell(-1);
    percent->SetWidth(30);
    // The percent flag belongs to the concrete cell class and not to the interface, hence the
    // cast. With it the width 30 is written as 30%.
    dynamic_cast<CQLRTableCell*>(percent)->widthInPercent = true;
    percent->SetText(u"p");
    IQLRTableCell* pixels = row->AddCell(-1);
    pixels->SetWidth(120);
    pixels->SetWrap(false);
    pixels->SetBackColor(0xEFEFEF);
    pixels->SetVAlign(0);
    pixels->SetAlign(2);
    pixels->SetColSpan(2);
    pixels->SetText(u"q");
    // A height of 0 leaves the attribute out, and a row without cells still gets its tr pair.
    table->AddRow(-1)->SetHeight(0);
    m_store.GetRoot()->AddText(-1)->SetText(u"after");
    EXPECT_EQ(Body(),
              "\t<table border=\"1\" cellpadding=\"2\" cellspacing=\"3\" width=\"640\">\n"
              "\t\t<tr height=\"20\">\n"
              "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" "
              "width=\"30%\">\n"
              "\t\t\t\tp\n"
              "\t\t\t</td>\n"
              "\t\t\t<td rowspan=\"1\" colspan=\"2\" align=\"center\" valign=\"top\" "
              "width=\"120\" nowrap  bgcolor=#efefef>\n"
              "\t\t\t\tq\n"
              "\t\t\t</td>\n"
              "\t\t</tr>\n"
              "\t\t<tr>\n"
              "\t\t</tr>\n"
              "\t</table><br>\n"
              "\tafter\n");
}

TEST_F(HtmlOutputTest, UnwritableFileWritesNothingAndDoesNotFail) {
    BuildTaskTable(0);
    // The folder missing-folder is never created, so the writer cannot open its file.
    m_output.SetPath(PathWithoutExtension("missing-folder/report"));
    m_store.Write(&m_output);
    EXPECT_FALSE(std::filesystem::exists(FilePath("missing-folder/report.html")));
    // The writer is usable again afterwards.
    EXPECT_EQ(Write(), Golden("tasks.html"));
    // The stored path stays without the extension, even after a successful write.
    EXPECT_EQ(m_output.GetPath(), PathWithoutExtension("report"));
}

TEST_F(HtmlOutputTest, ShowReportsAMissingFile) {
    m_output.SetPath(PathWithoutExtension("never-written"));
    // As with the Windows ShellExecute result, values above 32 mean success and the rest are
    // errors.
    EXPECT_LE(m_output.Show(), 32);
    EXPECT_LE(m_output.Print(), 32);
}

}  // namespace
