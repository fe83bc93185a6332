#include "reports/output_excel.h"

#include <algorithm>
#include <limits>

#include "platform/shell.h"
#include "platform/text_conversion.h"
#include "platform/utf.h"
#include "reports/report_store_manager.h"

namespace {

// What a BIFF8 sheet can address; cells beyond it are not written.
constexpr int32_t kSheetColumns = 256;
constexpr int32_t kSheetRows = 65536;
// Sheet extents are summed from spans and nested tables; they saturate far beyond the sheet.
constexpr int32_t kFar = 1 << 24;

constexpr int32_t kMaxDigits = 61;
constexpr size_t kMaxFormatLength = 255;
constexpr double kMinColumnWidth = 60.0;

int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, kFar));
}

// The formatting a report text asks of its sheet cell.
struct TextStyle {
    std::u16string format;
    int32_t points = 0;
    bool bold = false;
    bool italic = false;
    int32_t color = -1;
};

std::u16string FormatOf(const CQLRValue& value) {
    if (value.GetKind() != CQLRValue::kNumber)
        return {};
    return hmp::reports::ExcelNumberFormat(value.GetDigits(), value.GetSymbol(),
                                           value.GetPosition());
}

// A cell without a text of its own formats as a new, empty text would.
TextStyle StyleOf(IQLRText* text) {
    TextStyle style;
    if (text == nullptr)
        return style;
    style.format = FormatOf(*text->GetValue());
    style.points = hmp::reports::ExcelFontPoints(text->GetFontSize(), text->GetHeading());
    style.bold = text->GetBold();
    style.italic = text->GetItalic();
    style.color = text->GetColor();
    return style;
}

IQLRText* OwnText(IQLRTableCell* cell) {
    if (auto* concrete = dynamic_cast<CQLRTableCell*>(cell); concrete != nullptr)
        return concrete->FindTextObject();
    return cell->GetTextObject();
}

// The order decides which fonts the workbook adds.
void ApplyStyle(IZRExcelCell* cell, const TextStyle& style, int32_t border, int32_t align) {
    if (!style.format.empty())
        cell->SetFormat(style.format);
    if (style.points >= 1)
        cell->SetFontHeight(style.points);
    cell->SetBold(style.bold);
    cell->SetItalic(style.italic);
    if (style.color != -1) {
        const auto color = static_cast<uint32_t>(style.color);
        cell->SetFontColor(static_cast<uint8_t>(color & 0xFF),
                           static_cast<uint8_t>((color >> 8) & 0xFF),
                           static_cast<uint8_t>((color >> 16) & 0xFF));
    }
    cell->SetBorder(15, border, true);
    cell->SetHAlign(align);
}

int32_t BorderStyle(int32_t borderWidth) {
    if (borderWidth <= 0)
        return 0;  // none
    if (borderWidth == 1)
        return 1;  // thin
    if (borderWidth == 2)
        return 2;  // medium
    return 5;      // thick
}

int32_t HorizontalAlignment(int32_t align) {
    switch (align) {
        case 0:
            return 3;  // right
        case 1:
            return 1;  // left
        case 2:
            return 2;  // centre
        default:
            return 0;  // general
    }
}

IZRExcelCell* SheetCell(IZRExcelSheet* sheet, int32_t x, int32_t y) {
    if (x < 0 || x >= kSheetColumns || y < 0 || y >= kSheetRows)
        return nullptr;
    return sheet->GetCell(x, y);
}

// Writes the value into the sheet cell; false when there is nothing to write (an empty value,
// or a position off the sheet).
bool WriteValue(IZRExcelSheet* sheet, const CQLRValue& value, int32_t x, int32_t y) {
    if (value.GetKind() == CQLRValue::kEmpty)
        return false;
    IZRExcelCell* cell = SheetCell(sheet, x, y);
    if (cell == nullptr)
        return false;
    switch (value.GetKind()) {
        case CQLRValue::kText: {
            std::u16string text = value.GetText();
            ReplaceAllSubstrings(text, u"##SPACE## ", u" ");
            ReplaceAllSubstrings(text, u"##SPACE##", u" ");
            cell->SetText(text);
            break;
        }
        case CQLRValue::kNumber:
            cell->SetFormat(FormatOf(value));
            cell->SetNumber(value.GetNumber());
            break;
        default:
            cell->SetText(value.GetText());
            break;
    }
    return true;
}

}  // namespace

namespace hmp::reports {

std::u16string ExcelNumberFormat(int32_t digits, const std::u16string& symbol, int32_t position) {
    std::u16string number = u"0";
    if (digits >= 1) {
        number += u'.';
        number.append(static_cast<size_t>(std::min(digits, kMaxDigits)), u'0');
    }
    if (symbol.empty() || position < 0 || position > 3)
        return number;
    // A double quote cannot stand inside a quoted run: it closes the run, is written escaped
    // and the run opens again.
    auto quoted = [](const std::u16string& text) {
        std::u16string out = u"\"";
        for (char16_t c : text)
            out += c == u'"' ? std::u16string(u"\"\\\"\"") : std::u16string(1, c);
        return out + u"\"";
    };
    std::u16string s = symbol;
    for (;;) {
        std::u16string format;
        switch (position) {
            case 0:
                format = quoted(s) + number;
                break;
            case 1:
                format = quoted(s + u" ") + number;
                break;
            case 2:
                format = number + quoted(s);
                break;
            default:
                format = number + quoted(u" " + s);
                break;
        }
        if (format.size() <= kMaxFormatLength)
            return format;
        // Too long: the symbol gives way, never the closing quote. A surrogate pair goes whole.
        s.pop_back();
        if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF)
            s.pop_back();
    }
}

int32_t ExcelFontPoints(int32_t step, int32_t heading) {
    static constexpr int32_t kSteps[] = {8, 10, 12, 14, 16, 20};
    if (step >= 1 && step <= 6)
        return kSteps[step - 1];
    if (step != 0)
        return 28;
    switch (heading) {
        case 1:
            return 24;
        case 2:
            return 20;
        case 3:
            return 17;
        case 4:
            return 14;
        default:
            return 0;
    }
}

}  // namespace hmp::reports

CQLROutputExcel::~CQLROutputExcel() = default;

std::string CQLROutputExcel::FileName() const {
    return hmp::platform::ToUtf8(m_path + u".xls");
}

void CQLROutputExcel::Open() {
    // A workbook left open by an earlier export is written before the next one starts.
    m_workbook.reset();
    m_sheet = nullptr;
    m_layouts.clear();
    m_columnWidths.clear();
    m_workbook = CreateExcelStore(m_path + u".xls");
    m_failed = m_workbook == nullptr;
}

void CQLROutputExcel::Close() {
    m_sheet = nullptr;
    m_layouts.clear();
    // A final write cut short leaves an incomplete workbook.
    if (m_workbook && !m_workbook->Close())
        m_failed = true;
    m_workbook.reset();
}

void CQLROutputExcel::BeginDocument(IQLRRoot* root) {
    if (!m_workbook) {
        // Nothing to write to: the export stops here.
        m_failed = true;
        return;
    }
    m_sheet = m_workbook->GetSheet(0);
    int32_t row = 0;
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        IQLRObject* child = root->GetChild(i);
        if (auto* table = dynamic_cast<IQLRTable*>(child); table != nullptr) {
            const int32_t height = LayOut(table).SheetHeight();
            WriteTable(table, 0, row);
            row = Add(row, height);
        } else if (auto* text = dynamic_cast<IQLRText*>(child); text != nullptr) {
            if (WriteValue(m_sheet, *text->GetValue(), 0, row))
                ApplyStyle(m_sheet->GetCell(0, row), StyleOf(text), 0, 0);
            row = Add(row, 1);
        }
    }
    for (size_t column = 0; column < m_columnWidths.size(); ++column) {
        const double width = m_columnWidths[column];
        if (width > 0)
            m_sheet->SetColumnWidth(
                static_cast<int16_t>(column),
                static_cast<int16_t>(std::min<double>(width, std::numeric_limits<int16_t>::max())));
    }
}

CQLROutputExcel::Layout& CQLROutputExcel::LayOut(IQLRTable* table) {
    if (auto found = m_layouts.find(table); found != m_layouts.end())
        return found->second;
    // Entered before anything below is laid out, so a table found inside itself ends the walk.
    Layout& layout = m_layouts[table];
    auto& grid = layout.grid;
    grid.resize(static_cast<size_t>(std::max(table->GetRowCount(), 0)));
    auto slot = [&grid](int32_t g, int32_t r) -> Slot& {
        if (static_cast<size_t>(r) >= grid.size())
            grid.resize(static_cast<size_t>(r) + 1);
        auto& row = grid[static_cast<size_t>(r)];
        if (static_cast<size_t>(g) >= row.size())
            row.resize(static_cast<size_t>(g) + 1);
        return row[static_cast<size_t>(g)];
    };
    auto covered = [&grid](int32_t g, int32_t r) {
        return static_cast<size_t>(r) < grid.size() &&
               static_cast<size_t>(g) < grid[static_cast<size_t>(r)].size() &&
               grid[static_cast<size_t>(r)][static_cast<size_t>(g)].covered;
    };

    // Place the cells: each row's cells go left to right into the grid columns that cells of
    // earlier rows do not cover.
    for (int32_t r = 0; r < table->GetRowCount(); ++r) {
        IQLRTableRow* row = table->GetRow(r);
        if (row == nullptr)
            continue;
        int32_t g = 0;
        while (covered(g, r))
            ++g;
        for (int32_t c = 0; c < row->GetCellCount() && g < kSheetColumns; ++c) {
            IQLRTableCell* cell = row->GetCell(c);
            if (cell == nullptr)
                continue;
            int32_t columnSpan = std::clamp(cell->GetColSpan(), 1, kSheetColumns);
            const int32_t rowSpan = std::clamp(cell->GetRowSpan(), 1, kSheetRows);
            // A span stops where a cell of an earlier row reaches down into this row, so that
            // merged ranges never overlap.
            for (int32_t k = 1; k < columnSpan; ++k) {
                if (covered(g + k, r)) {
                    columnSpan = k;
                    break;
                }
            }
            if (columnSpan > 1 || rowSpan > 1)
                layout.merged.push_back({g, r, g + columnSpan - 1, r + rowSpan - 1});
            for (int32_t rr = r; rr < r + rowSpan; ++rr) {
                for (int32_t gg = g; gg < g + columnSpan; ++gg) {
                    if (rr != r || gg != g)
                        slot(gg, rr) = Slot{0, 0, nullptr, true};
                }
            }
            slot(g, r) = Slot{columnSpan, rowSpan, cell, false};
            IQLRListObject* list = cell->GetList();
            for (int32_t i = 0; i < list->GetChildCount(); ++i) {
                if (auto* inner = dynamic_cast<IQLRTable*>(list->GetChild(i)); inner != nullptr)
                    LayOut(inner);
            }
            do {
                ++g;
            } while (covered(g, r));
        }
    }

    // Sizing: a grid column and a grid row take at least one sheet column and row, more where
    // a cell holds further texts or tables.
    size_t columns = 0;
    for (const auto& row : grid)
        columns = std::max(columns, row.size());
    layout.trackWidths.assign(columns, 0);
    layout.trackHeights.assign(grid.size(), 0);
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t g = 0; g < grid[r].size(); ++g) {
            const Slot& s = grid[r][g];
            if (s.cell == nullptr)
                continue;
            int32_t width = 1;
            int32_t height = 0;
            IQLRListObject* list = s.cell->GetList();
            for (int32_t i = 0; i < list->GetChildCount(); ++i) {
                IQLRObject* child = list->GetChild(i);
                if (dynamic_cast<IQLRText*>(child) != nullptr) {
                    height = Add(height, 1);
                } else if (auto* inner = dynamic_cast<IQLRTable*>(child); inner != nullptr) {
                    const Layout& nested = LayOut(inner);
                    width = std::max(width, nested.SheetWidth());
                    height = Add(height, nested.SheetHeight());
                }
            }
            height = std::max(height, 1);
            int32_t& trackWidth = layout.trackWidths[g];
            int32_t& trackHeight = layout.trackHeights[r];
            trackWidth = std::max(trackWidth, 1);
            trackHeight = std::max(trackHeight, 1);
            int32_t spanned = 0;
            for (size_t k = g; k < g + static_cast<size_t>(s.columnSpan) && k < columns; ++k)
                spanned = Add(spanned, std::max(layout.trackWidths[k], 1));
            if (width > spanned)
                trackWidth = Add(trackWidth, width - spanned);
            spanned = 0;
            for (size_t k = r; k < r + static_cast<size_t>(s.rowSpan) && k < grid.size(); ++k)
                spanned = Add(spanned, std::max(layout.trackHeights[k], 1));
            if (height > spanned)
                trackHeight = Add(trackHeight, height - spanned);
        }
    }
    layout.columnOffsets.assign(1, 0);
    for (int32_t width : layout.trackWidths)
        layout.columnOffsets.push_back(Add(layout.columnOffsets.back(), std::max(width, 1)));
    layout.rowOffsets.assign(1, 0);
    for (int32_t height : layout.trackHeights)
        layout.rowOffsets.push_back(Add(layout.rowOffsets.back(), std::max(height, 1)));
    return layout;
}

void CQLROutputExcel::WriteTable(IQLRTable* table, int32_t x, int32_t y) {
    Layout& layout = LayOut(table);
    if (layout.sheetColumn != -1)
        return;  // already written: a table found inside itself
    layout.sheetColumn = x;
    layout.sheetRow = y;
    const int32_t border = BorderStyle(table->GetBorder());
    // Every cell goes to the sheet position of its grid column and row; grid rows that hold no
    // cell (all covered from above, or a table row without cells) write nothing.
    for (size_t r = 0; r < layout.grid.size(); ++r) {
        const auto& row = layout.grid[r];
        for (size_t g = 0; g < row.size(); ++g) {
            if (row[g].cell != nullptr)
                WriteCell(row[g].cell, Add(x, layout.columnOffsets[g]),
                          Add(y, layout.rowOffsets[r]), border);
        }
    }
    for (const Area& area : layout.merged) {
        const auto lastColumn = static_cast<size_t>(area.lastColumn) + 1;
        const auto lastRow = static_cast<size_t>(area.lastRow) + 1;
        m_sheet->AddMergedRange(Add(x, layout.columnOffsets[static_cast<size_t>(area.firstColumn)]),
                                Add(y, layout.rowOffsets[static_cast<size_t>(area.firstRow)]),
                                Add(x, layout.columnOffsets[lastColumn]) - 1,
                                Add(y, layout.rowOffsets[lastRow]) - 1);
    }
}

void CQLROutputExcel::RecordWidth(int32_t column, double width) {
    if (column < 0 || column >= kSheetColumns)
        return;
    if (static_cast<size_t>(column) >= m_columnWidths.size())
        m_columnWidths.resize(static_cast<size_t>(column) + 1, 0.0);
    double& entry = m_columnWidths[static_cast<size_t>(column)];
    entry = std::max(entry, width);
}

void CQLROutputExcel::WriteCell(IQLRTableCell* cell, int32_t x, int32_t y, int32_t borderStyle) {
    auto* concrete = dynamic_cast<CQLRTableCell*>(cell);
    double width = cell->GetWidth();
    if (concrete != nullptr && concrete->widthInPercent)
        width *= 6;
    width = std::max(width, kMinColumnWidth);
    if (cell->GetColSpan() == 1)
        RecordWidth(x, width);

    IQLRListObject* list = cell->GetList();
    const TextStyle style = StyleOf(OwnText(cell));
    const int32_t align = HorizontalAlignment(cell->GetAlign());
    for (int32_t i = 0; i < list->GetChildCount(); ++i) {
        IQLRObject* child = list->GetChild(i);
        if (auto* text = dynamic_cast<IQLRText*>(child); text != nullptr) {
            WriteValue(m_sheet, *text->GetValue(), x, y);
            if (IZRExcelCell* target = SheetCell(m_sheet, x, y); target != nullptr)
                ApplyStyle(target, style, borderStyle, align);
            y = Add(y, 1);
        } else if (auto* inner = dynamic_cast<IQLRTable*>(child); inner != nullptr) {
            const int32_t height = LayOut(inner).SheetHeight();
            WriteTable(inner, x, y);
            y = Add(y, height);
        }
    }
}

int32_t CQLROutputExcel::Show() {
    if (m_failed)
        return hmp::platform::kShellFileNotFound;
    return hmp::platform::ShellExecuteFile(FileName(), hmp::platform::ShellVerb::kOpen);
}

int32_t CQLROutputExcel::Print() {
    // The workbook is opened, not printed: the user prints it from the spreadsheet.
    return Show();
}
