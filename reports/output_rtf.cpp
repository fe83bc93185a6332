/*
 * Turns visits to a report tree into RTF. BeginDocument walks the whole tree ahead of the visits,
 * because the colour table must stand before the text that refers to it by index. Inside a table,
 * BeginRow and BeginCell record column widths and vertical merges while WriteRow gathers the text
 * row by row; EndTable then puts the definitions from CellDefinitions in front of each row and
 * writes the lot. m_position counts the cell slots of a row, including those taken by a cell from
 * above, and must advance alike in all these walks.
 */
#include "reports/output_rtf.h"

#include <algorithm>
#include <locale>

#include "platform/shell.h"
#include "platform/text_conversion.h"
#include "platform/utf.h"
#include "reports/report_store_manager.h"

namespace {

// Grid columns a cell may cover: RTF rows hold at most 63 cells, and a damaged span must not
// make the writer loop for ever.
constexpr int32_t kMaxColumnSpan = 63;

// Width of a grid column nobody gave a width, in twips.
constexpr int64_t kDefaultColumnWidth = 5000;

// A negative span counts as 0 and covers no column.
int32_t ColumnSpan(IQLRTableCell* cell) {
    return std::clamp(cell->GetColSpan(), 0, kMaxColumnSpan);
}

// Gives the number for \fs, which is in half-points: step 2 gives 20, that is 10 points. A step
// other than 0 wins over the heading; with step 0, heading 2 gives 40 and a text without a heading
// 16.
int32_t HalfPoints(int32_t step, int32_t heading) {
    switch (step) {
        case 0:
            break;
        case 1:
            return 16;
        case 2:
            return 20;
        case 3:
            return 24;
        case 4:
            return 28;
        case 5:
            return 32;
        case 6:
            return 40;
        default:
            return 56;
    }
    switch (heading) {
        case 1:
            return 48;
        case 2:
            return 40;
        case 3:
            return 34;
        case 4:
            return 28;
        default:
            return 16;
    }
}

// The width is given in twips, 20 for each unit, so a border of 1 becomes \brdrw20. Colour 1 is
// the black that BeginDocument puts first in the table.
std::string Borders(int32_t borderWidth) {
    const std::string edge =
        "\\brdrs\\brdrw" + std::to_string(int64_t{borderWidth} * 20) + "\\brdrcf1";
    return "\\clbrdrt" + edge + "\\clbrdrl" + edge + "\\clbrdrb" + edge + "\\clbrdrr" + edge;
}

// \clwWidth takes the cell's own width in twips, \cellx the position of its right edge in the row:
// edges 1600 and 4000 give \clwWidth2400\cellx4000.
std::string CellWidth(int64_t left, int64_t right) {
    return "\\clftsWidth3\\clwWidth" + std::to_string(right - left) + "\\cellx" +
           std::to_string(right);
}

}  // namespace

namespace hmp::reports {

std::string EscapeRtf(const std::u16string& text) {
    std::string out;
    bool unicodeGroup = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit > 127) {
            if (!unicodeGroup) {
                out += "{\\uc1";
                unicodeGroup = true;
            }
            // RTF reads the number as a signed 16-bit value.
            const int32_t value = unit >= 0x8000 ? int32_t{unit} - 0x10000 : int32_t{unit};
            out += "\\u" + std::to_string(value) + "z";
            continue;
        }
        if (unicodeGroup) {
            out += "}";
            unicodeGroup = false;
        }
        switch (unit) {
            case u'\\':
                out += "\\\\";
                break;
            case u'{':
                out += "\\{";
                break;
            case u'}':
                out += "\\}";
                break;
            case u'\r':
                // The space ends the control word and is swallowed by the reader; without it a
                // following letter would be read as part of the word.
                out += "\\par ";
                // A "\r\n" pair is one line break, so its second half is skipped.
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                break;
            case u'\n':
                out += "\\par ";
                break;
            case u'\t':
                out += "\\tab ";
                break;
            default:
                out += static_cast<char>(unit);
                break;
        }
    }
    // Text that ends in a unit above 127 still has its group open here.
    if (unicodeGroup)
        out += "}";
    return out;
}

}  // namespace hmp::reports

CQLROutputRTF::~CQLROutputRTF() {
    if (m_file.is_open())
        m_file.close();
}

std::string CQLROutputRTF::FileName() const {
    return hmp::platform::ToUtf8(m_path + u".rtf");
}

void CQLROutputRTF::Open() {
    if (m_file.is_open())
        m_file.close();
    m_file.clear();
    // Numbers in the file never follow the user's locale.
    m_file.imbue(std::locale::classic());
    m_file.open(FileName(), std::ios::out | std::ios::binary | std::ios::trunc);
    m_failed = !m_file.is_open();
    // Opens the group around the whole document; Close writes the matching brace.
    m_file << "{\\rtf1\\ansi\\deff0\n";
}

void CQLROutputRTF::Close() {
    m_file << "}";
    if (m_file.is_open()) {
        m_file.close();
        // A write or the final flush that failed leaves the file incomplete.
        m_failed = m_failed || m_file.fail();
    }
}

// Numbers the colours from 1 in the order they are met, as index 0 belongs to the reader's default
// colour. With black already entered as 1, the next new colour gets 2; a repeated one keeps its
// number, and -1 means no colour.
void CQLROutputRTF::EnterColor(int32_t color) {
    if (color == -1 || m_colors.count(color) != 0)
        return;
    const auto next = static_cast<int32_t>(m_colors.size()) + 1;
    m_colors[color] = next;
}

void CQLROutputRTF::CollectColors(IQLRTable* table) {
    for (int32_t r = 0; r < table->GetRowCount(); ++r) {
        IQLRTableRow* row = table->GetRow(r);
        if (row == nullptr)
            continue;
        for (int32_t c = 0; c < row->GetCellCount(); ++c) {
            if (IQLRTableCell* cell = row->GetCell(c); cell != nullptr)
                EnterColor(cell->GetTextObject()->GetColor());
        }
    }
    // Further texts and tables inside cells get their colours after those of the cell texts,
    // so that no text refers to a colour missing from the table.
    for (int32_t r = 0; r < table->GetRowCount(); ++r) {
        IQLRTableRow* row = table->GetRow(r);
        if (row == nullptr)
            continue;
        for (int32_t c = 0; c < row->GetCellCount(); ++c) {
            IQLRTableCell* cell = row->GetCell(c);
            if (cell == nullptr)
                continue;
            IQLRListObject* list = cell->GetList();
            for (int32_t i = 0; i < list->GetChildCount(); ++i) {
                IQLRObject* child = list->GetChild(i);
                if (auto* text = dynamic_cast<IQLRText*>(child); text != nullptr)
                    EnterColor(text->GetColor());
                else if (auto* inner = dynamic_cast<IQLRTable*>(child); inner != nullptr)
                    CollectColors(inner);
            }
        }
    }
}

void CQLROutputRTF::BeginDocument(IQLRRoot* root) {
    m_file << "{\\fonttbl\n{\\f0\\froman\\fprq2\\fcharset1 Arial;}\n}\n";
    m_colors.clear();
    // Black is entered first whether or not a text uses it, because Borders refers to index 1.
    m_colors[0] = 1;
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        IQLRObject* child = root->GetChild(i);
        if (auto* table = dynamic_cast<IQLRTable*>(child); table != nullptr)
            CollectColors(table);
        else if (auto* text = dynamic_cast<IQLRText*>(child); text != nullptr)
            EnterColor(text->GetColor());
    }
    // The map is sorted by colour value, but the table must be written in index order. The indexes
    // run from 1 to the map's size without gaps, so this fills each slot once.
    std::vector<int32_t> byIndex(m_colors.size());
    for (const auto& [color, index] : m_colors)
        byIndex[static_cast<size_t>(index - 1)] = color;
    // The lone semicolon is entry 0, the default colour, which makes the first listed colour
    // number 1.
    m_file << "{\\colortbl;";
    for (int32_t color : byIndex) {
        const auto value = static_cast<uint32_t>(color);
        m_file << "\\red" << (value & 0xFF) << "\\green" << ((value >> 8) & 0xFF) << "\\blue"
               << ((value >> 16) & 0xFF) << ";";
    }
    m_file << "}\n";
}

// Text is added to the row begun last; before the first BeginRow there is none, and it goes to the
// prefix.
void CQLROutputRTF::WriteRow(const std::string& text) {
    if (m_rows.empty())
        m_tablePrefix += text;
    else
        m_rows.back() += text;
}

void CQLROutputRTF::BeginTable(IQLRTable* table) {
    // Everything kept per table starts afresh here, including the cell pointers in
    // m_continuations, which belong to the report tree and not to the writer.
    m_rowIndex = 0;
    m_position = 0;
    m_borderWidth = table->GetBorder();
    m_tableRowCount = table->GetRowCount();
    m_continuations.clear();
    m_columnWidths.clear();
    m_tablePrefix.clear();
    m_rows.clear();
}

void CQLROutputRTF::BeginRow(IQLRTableRow* row) {
    m_rows.emplace_back();
    // Widths of the grid columns this row's single-column cells ask for.
    int32_t column = 0;
    m_position = 0;
    int32_t index = 0;
    // Slots taken by a cell from above use up grid columns but no cell of this row, so only
    // position and column move on. A slot counts once however many columns it covers: past a
    // merged cell of span 2, position rises by 1 and column by 2.
    while (index < row->GetCellCount()) {
        auto continuation = m_continuations.find({m_position, m_rowIndex});
        if (continuation != m_continuations.end()) {
            ++m_position;
            column += ColumnSpan(continuation->second);
            continue;
        }
        IQLRTableCell* cell = row->GetCell(index);
        if (cell == nullptr) {
            ++index;
            continue;
        }
        auto* object = dynamic_cast<CQLRTableCell*>(cell);
        // Widths become twips here: one percent is 96, so 100 percent is 9600, and any other unit
        // is 16. A width of -1 gives -16, which loses against the 0 of a new entry and leaves the
        // column without a width.
        const int64_t width =
            int64_t{cell->GetWidth()} * (object != nullptr && object->widthInPercent ? 96 : 16);
        // A wider cell says nothing about how its width is shared among its columns, so it is left
        // out. Among single-column cells the widest one decides.
        if (cell->GetColSpan() == 1) {
            int64_t& entry = m_columnWidths[column];
            entry = std::max(entry, width);
        }
        ++m_position;
        column += ColumnSpan(cell);
        ++index;
    }
    // BeginCell counts the same slots again from the start of the row.
    m_position = 0;
}

void CQLROutputRTF::BeginCell(IQLRTableCell* cell) {
    m_currentCell = cell;
    bool skipped = false;
    // RTF needs a cell mark for each slot merged from above, so empty ones are written until a
    // free slot for this cell is reached.
    while (m_continuations.count({m_position, m_rowIndex}) != 0) {
        WriteRow("\\cell");
        ++m_position;
        skipped = true;
    }
    if (skipped)
        WriteRow("\n");
    // Rows past the end of the table never look for continuations.
    const int64_t lastRow =
        std::min<int64_t>(int64_t{m_rowIndex} + cell->GetRowSpan() - 1, m_tableRowCount - 1);
    // Reserves the same slot in the rows below. In a table of 4 rows, a cell in row 1 with a row
    // span of 3 marks rows 2 and 3; a larger span still stops at row 3.
    for (int64_t r = m_rowIndex + 1; r <= lastRow; ++r)
        m_continuations[{m_position, static_cast<int32_t>(r)}] = cell;
    switch (cell->GetVAlign()) {
        case 0:
            WriteRow("\\tsvertalt");
            break;
        case 1:
            WriteRow("\\tsvertalc");
            break;
        case 2:
            WriteRow("\\tsvertalb");
            break;
        default:
            break;
    }
    WriteRow("\n");
}

void CQLROutputRTF::BeginText(IQLRText* text) {
    const int32_t depth = text->GetDepth();
    std::string out = "\\pard\\plain";
    // Depth 2 and more lies inside a table. Such a paragraph needs \intbl and is ended by the
    // \cell mark from EndCell, so it gets no \par of its own.
    if (depth > 1)
        out += "\\intbl";
    if (m_currentCell != nullptr) {
        switch (m_currentCell->GetAlign()) {
            case 0:
                out += "\\qr";
                break;
            case 1:
                out += "\\ql";
                break;
            case 2:
                out += "\\qc";
                break;
            default:
                break;
        }
    }
    out += "\n{\\f0\\fs" + std::to_string(HalfPoints(text->GetFontSize(), text->GetHeading()));
    if (text->GetBold())
        out += "\\b";
    if (text->GetItalic())
        out += "\\i";
    if (text->GetColor() != -1) {
        // The colour is looked up, not added, as the table is already in the file; a colour not
        // found there is left out.
        auto color = m_colors.find(text->GetColor());
        if (color != m_colors.end())
            out += "\\cf" + std::to_string(color->second);
    }
    std::u16string body = text->GetText();
    // Left-aligned cell text gets a leading space. The first replacement takes in a blank that
    // follows the marker, so "Task" and " Task" both come out as " Task".
    if (m_currentCell != nullptr && m_currentCell->GetAlign() == 1)
        body = u"##SPACE##" + body;
    ReplaceAllSubstrings(body, u"##SPACE## ", u" ");
    ReplaceAllSubstrings(body, u"##SPACE##", u" ");
    // This space only ends the control words; a blank at the start of the text is kept in addition
    // to it.
    out += ' ';
    out += hmp::reports::EscapeRtf(body);
    out += "}\n";
    if (depth <= 1)
        out += "\\par\n";
    if (depth < 2)
        m_file << out;
    else
        WriteRow(out);
}

void CQLROutputRTF::EndCell(IQLRTableCell* /*cell*/) {
    // Text that follows outside a cell must not take over this cell's alignment.
    m_currentCell = nullptr;
    WriteRow("\\cell\n");
    ++m_position;
}

void CQLROutputRTF::EndRow(IQLRTableRow* /*row*/) {
    WriteRow("\\row\n");
    ++m_rowIndex;
}

// Repeats the walk of BeginRow, now that the widths of the whole table are known. Each cell starts
// at the right edge of the one before: columns of 1600 and 3200 twips give edges at 1600 and 4800.
// Default widths are stored as they are handed out, so later rows find the same value.
std::string CQLROutputRTF::CellDefinitions(IQLRTableRow* row, int32_t rowIndex) {
    std::string out;
    int64_t left = 0;
    int64_t right = 0;
    int32_t column = 0;
    int32_t position = 0;
    int32_t index = 0;
    while (index < row->GetCellCount()) {
        auto continuation = m_continuations.find({position, rowIndex});
        if (continuation != m_continuations.end()) {
            // Nothing is stored for a merged slot. The rows are defined from top to bottom, so
            // widths given out for the row that owns the cell are already in the map; a column not
            // found adds nothing.
            for (int32_t i = 0; i < ColumnSpan(continuation->second); ++i) {
                auto width = m_columnWidths.find(column);
                if (width != m_columnWidths.end())
                    right += width->second;
                ++column;
            }
            out += "\\clvmrg";
            if (m_borderWidth != 0)
                out += Borders(m_borderWidth);
            out += CellWidth(left, right);
            left = right;
            ++position;
            continue;
        }
        IQLRTableCell* cell = row->GetCell(index);
        if (cell == nullptr) {
            ++index;
            continue;
        }
        for (int32_t i = 0; i < ColumnSpan(cell); ++i) {
            int64_t& width = m_columnWidths[column];
            if (width == 0)
                width = kDefaultColumnWidth;
            right += width;
            ++column;
        }
        // Marks the top cell of a vertical merge; the slots below it carry \clvmrg.
        if (cell->GetRowSpan() > 1)
            out += "\\clvmgf";
        // A cell with empty text gets no border; a single space is enough to have one drawn.
        if (m_borderWidth != 0 && !cell->GetText().empty())
            out += Borders(m_borderWidth);
        out += CellWidth(left, right);
        left = right;
        ++position;
        ++index;
    }
    return out + "\n";
}

void CQLROutputRTF::EndTable(IQLRTable* table) {
    // Each row's definitions are joined in front of its collected text; the text itself is
    // never searched, so whatever a report says comes out unchanged.
    std::string out = std::move(m_tablePrefix);
    // Collected rows and table rows are matched by index, the same index that m_rowIndex gave the
    // merges.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        IQLRTableRow* row = table->GetRow(static_cast<int32_t>(i));
        out += "\\trowd";
        if (row != nullptr)
            out += CellDefinitions(row, static_cast<int32_t>(i));
        out += m_rows[i];
    }
    m_rows.clear();
    m_tablePrefix.clear();
    m_borderWidth = 0;
    m_file << out;
}

int32_t CQLROutputRTF::Show() {
    // Never hand over an older report of the same name.
    if (m_failed)
        return hmp::platform::kShellFileNotFound;
    return hmp::platform::ShellExecuteFile(FileName(), hmp::platform::ShellVerb::kOpen);
}

int32_t CQLROutputRTF::Print() {
    // No portable print verb: the file opens in the desktop's application, which prints it.
    return Show();
}
