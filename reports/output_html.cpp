/*
 * Turns visits to a report tree into HTML, one piece at a time. For a table, row, cell or text,
 * FlushTo first ends the elements that are finished; then the new markup is built in m_buffer and
 * WritePiece sends it out as UTF-8. FlushTo uses the same buffer, so it has to run before the new
 * markup is assembled. SetPath comes before Open, and Close must follow the last visit, because it
 * writes the tags still waiting and settles the result that Show goes by.
 */
#include "reports/output_html.h"

#include <memory>

#include "platform/shell.h"
#include "platform/text_conversion.h"
#include "platform/utf.h"
#include "reports/report_store_manager.h"

namespace {

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16.
std::u16string Number(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A negative depth counts as zero; cast to size_t unchecked, it would ask for a huge string.
std::u16string Indent(int32_t depth) {
    return std::u16string(static_cast<size_t>(depth > 0 ? depth : 0), u'\t');
}

// "#rrggbb" from a COLORREF (red in the low byte).
std::u16string Color(int32_t color) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string text = u"#";
    // Shifts of 0, 8 and 16 pick red, green and blue in turn, so 0x0000FF becomes "#ff0000"; bits
    // above 23 are ignored.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int byte = (static_cast<uint32_t>(color) >> shift) & 0xFF;
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

// The value goes in unescaped, so it must hold no quotes or markup; callers here pass numbers,
// percentages and fixed names.
std::u16string Attribute(const char16_t* name, const std::u16string& value) {
    return std::u16string(u" ") + name + u"=\"" + value + u"\"";
}

// Also true for empty text; tabs and line breaks count as content.
bool IsBlank(const std::u16string& text) {
    return text.find_first_not_of(u' ') == std::u16string::npos;
}

}  // namespace

namespace hmp::reports {

std::u16string EscapeHtml(std::u16string text) {
    // The ampersand goes first so that the entities made below are left alone.
    ReplaceAllSubstrings(text, u"&", u"&amp;");
    ReplaceAllSubstrings(text, u">", u"&gt;");
    ReplaceAllSubstrings(text, u"<", u"&lt;");
    // The pair goes before the single characters, or one "\r\n" would give two breaks.
    ReplaceAllSubstrings(text, u"\r\n", u"<br>");
    ReplaceAllSubstrings(text, u"\n", u"<br>");
    ReplaceAllSubstrings(text, u"\r", u"<br>");
    ReplaceAllSubstrings(text, u"##SPACE##", u"&nbsp;");
    ReplaceAllSubstrings(text, u"\"", u"&quot;");
    return text;
}

}  // namespace hmp::reports

// The order is the meaning of the cells' alignment numbers, which BeginCell uses as indexes: 0 is
// right or top, 1 left or middle, 2 center or bottom.
CQLROutputHTML::CQLROutputHTML()
    : m_alignNames{u"right", u"left", u"center"}, m_vAlignNames{u"top", u"middle", u"bottom"} {}

std::string CQLROutputHTML::FileName() const {
    return hmp::platform::ToUtf8(m_path + u".html");
}

void CQLROutputHTML::WritePiece() {
    if (m_file.is_open() && !m_buffer.empty()) {
        const auto length = static_cast<int32_t>(m_buffer.size());
        // One UTF-16 unit needs at most three bytes in UTF-8, so four per unit plus four leaves
        // room for the terminator.
        const size_t size = 4 * m_buffer.size() + 4;
        auto utf8 = std::make_unique<char[]>(size);
        if (Utf16ToUtf8(utf8.get(), m_buffer.data(), length, static_cast<int32_t>(size)) != nullptr)
            m_file << utf8.get();
    }
    m_buffer.clear();
}

void CQLROutputHTML::FlushTo(int32_t depth) {
    // Innermost tags come off first. With depths 0, 1, 2 and 3 waiting, a new element of depth 2
    // ends those of 3 and 2, while 1 and 0 stay open around it.
    while (!m_closingTags.empty() && m_closingTags.back().first >= depth) {
        m_buffer = std::move(m_closingTags.back().second);
        m_closingTags.pop_back();
        WritePiece();
    }
}

void CQLROutputHTML::Open() {
    // Tags left by a report that was not closed must not end up in the new file.
    m_closingTags.clear();
    if (m_file.is_open())
        m_file.close();
    m_file.clear();
    m_file.open(FileName(), std::ios::out | std::ios::binary | std::ios::trunc);
    m_failed = !m_file.is_open();
}

void CQLROutputHTML::Close() {
    // Depth 0 takes in the document's own end tags. This must come before the file is closed,
    // since WritePiece drops its text when no file is open.
    FlushTo(0);
    m_closingTags.clear();
    if (m_file.is_open()) {
        m_file.close();
        // A write or the final flush that failed leaves the file incomplete.
        m_failed = m_failed || m_file.fail();
    }
}

void CQLROutputHTML::BeginDocument(IQLRRoot* root) {
    m_buffer = u"<HTML>\n<HEAD>\n";
    m_buffer += u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    m_buffer += u"<TITLE>" + hmp::reports::EscapeHtml(root->GetTitle()) + u"</TITLE>\n";
    m_buffer += u"</HEAD>\n<BODY bgcolor=white>\n";
    WritePiece();
    m_closingTags.emplace_back(0, u"</BODY>\n</HTML>\n");
}

void CQLROutputHTML::BeginTable(IQLRTable* table) {
    const int32_t depth = table->GetDepth();
    FlushTo(depth);
    // The percent flag is read from the concrete class; any other implementation gets a plain
    // number. A width of 95 with the flag set is written as "95%".
    auto* object = dynamic_cast<CQLRTable*>(table);
    std::u16string width = Number(table->GetWidth());
    if (object != nullptr && object->widthInPercent)
        width += u"%";
    m_buffer = Indent(depth) + u"<table" + Attribute(u"border", Number(table->GetBorder())) +
               Attribute(u"cellpadding", Number(table->GetCellPadding())) +
               Attribute(u"cellspacing", Number(table->GetCellSpacing())) +
               Attribute(u"width", width) + u">\n";
    WritePiece();
    m_closingTags.emplace_back(depth, Indent(depth) + u"</table><br>\n");
}

void CQLROutputHTML::BeginRow(IQLRTableRow* row) {
    const int32_t depth = row->GetDepth();
    FlushTo(depth);
    m_buffer = Indent(depth) + u"<tr";
    if (row->GetHeight() > 0)
        m_buffer += Attribute(u"height", Number(row->GetHeight()));
    m_buffer += u">\n";
    WritePiece();
    m_closingTags.emplace_back(depth, Indent(depth) + u"</tr>\n");
}

void CQLROutputHTML::BeginCell(IQLRTableCell* cell) {
    const int32_t depth = cell->GetDepth();
    FlushTo(depth);
    m_buffer = Indent(depth) + u"<td" + Attribute(u"rowspan", Number(cell->GetRowSpan())) +
               Attribute(u"colspan", Number(cell->GetColSpan()));
    // Alignments without a name leave the attribute out.
    const int32_t align = cell->GetAlign();
    if (align >= 0 && align <= 2)
        m_buffer += Attribute(u"align", m_alignNames[align]);
    const int32_t vAlign = cell->GetVAlign();
    if (vAlign >= 0 && vAlign <= 2)
        m_buffer += Attribute(u"valign", m_vAlignNames[vAlign]);
    // -1 stands for "no width set", as it does for the colours below.
    if (cell->GetWidth() != -1) {
        auto* object = dynamic_cast<CQLRTableCell*>(cell);
        std::u16string width = Number(cell->GetWidth());
        if (object != nullptr && object->widthInPercent)
            width += u"%";
        m_buffer += Attribute(u"width", width);
    }
    if (!cell->GetWrap())
        m_buffer += u" nowrap ";
    if (cell->GetBackColor() != -1)
        m_buffer += u" bgcolor=" + Color(cell->GetBackColor());
    m_buffer += u">\n";
    WritePiece();
    m_closingTags.emplace_back(depth, Indent(depth) + u"</td>\n");
}

void CQLROutputHTML::BeginText(IQLRText* text) {
    const int32_t depth = text->GetDepth();
    FlushTo(depth);
    std::u16string body = text->GetText();
    // The entity for blank text bypasses EscapeHtml, which would turn its ampersand into "&amp;".
    body = IsBlank(body) ? u"&nbsp;" : hmp::reports::EscapeHtml(std::move(body));
    // Each step wraps the result of the one before, so the heading ends up outermost and bold
    // innermost. The text closes its own tags at once and therefore puts nothing on the stack.
    if (text->GetBold())
        body = u"<strong>" + body + u"</strong>";
    if (text->GetItalic())
        body = u"<i>" + body + u"</i>";
    // Size 0 and colour -1 mean "not set"; colour 0 is a real black and is written.
    if (text->GetFontSize() != 0 || text->GetColor() != -1) {
        std::u16string open = u"<font";
        if (text->GetFontSize() != 0)
            open += Attribute(u"size", Number(text->GetFontSize()));
        if (text->GetColor() != -1)
            open += u" color=" + Color(text->GetColor());
        body = open + u">" + body + u"</font>";
    }
    if (const int32_t heading = text->GetHeading(); heading != 0) {
        const std::u16string level = Number(heading - 1);
        body = u"<h" + level + u">" + body + u"</h" + level + u">";
    }
    m_buffer = Indent(depth) + body + u"\n";
    WritePiece();
}

int32_t CQLROutputHTML::Show() {
    // Never hand over an older report of the same name.
    if (m_failed)
        return hmp::platform::kShellFileNotFound;
    return hmp::platform::ShellExecuteFile(FileName(), hmp::platform::ShellVerb::kOpen);
}

int32_t CQLROutputHTML::Print() {
    // No portable print verb: the file opens in the desktop's application, which prints it.
    return Show();
}
