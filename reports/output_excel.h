#pragma once
// Writes a report document tree into the first sheet of an Excel 97 workbook. The writer does
// not follow the visitor: BeginDocument walks the whole tree itself, lays every table out on a
// grid of sheet cells (spans become merged ranges) and formats each cell; the file is written
// when Close lets the workbook go.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/output.h"
#include "reports/output/excel_store.h"

class IQLRText;

class CQLROutputExcel : public IQLROutput {
public:
    CQLROutputExcel() = default;
    ~CQLROutputExcel() override;

    void Open() override;
    void Close() override;
    void BeginDocument(IQLRRoot* root) override;
    void BeginTable(IQLRTable*) override {}
    void BeginRow(IQLRTableRow*) override {}
    void BeginCell(IQLRTableCell*) override {}
    void BeginText(IQLRText*) override {}
    void EndDocument(IQLRRoot*) override {}
    void EndTable(IQLRTable*) override {}
    void EndRow(IQLRTableRow*) override {}
    void EndCell(IQLRTableCell*) override {}
    void EndText(IQLRText*) override {}
    void SetPath(std::u16string path) override { m_path = std::move(path); }
    std::u16string GetPath() const override { return m_path; }
    // Both open the workbook with the desktop's application; a workbook is never printed.
    int32_t Show() override;
    int32_t Print() override;

    // True when the last Open could not create the workbook: the export wrote nothing, and
    // Show and Print answer that the file is missing rather than open an older one.
    bool ExportFailed() const { return m_failed; }
    bool WriteFailed() const override { return m_failed; }

private:
    // A grid slot: the report cell that starts there (null for an empty slot) and its spans.
    struct Slot {
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        IQLRTableCell* cell = nullptr;
        // Inside a merged area but not its top-left slot.
        bool covered = false;
    };
    // Grid coordinates, first <= last.
    struct Area {
        int32_t firstColumn = 0;
        int32_t firstRow = 0;
        int32_t lastColumn = 0;
        int32_t lastRow = 0;
    };
    struct Layout {
        int32_t sheetColumn = -1;  // top-left corner once written
        int32_t sheetRow = -1;
        std::vector<std::vector<Slot>> grid;
        std::vector<Area> merged;
        // Sheet columns and rows each grid column and row takes (at least 1 once sized).
        std::vector<int32_t> trackWidths;
        std::vector<int32_t> trackHeights;
        // Sheet offset of each grid column and row from the corner; one more entry than
        // tracks, the last being the table's size on the sheet.
        std::vector<int32_t> columnOffsets;
        std::vector<int32_t> rowOffsets;

        int32_t SheetWidth() const { return columnOffsets.empty() ? 0 : columnOffsets.back(); }
        int32_t SheetHeight() const { return rowOffsets.empty() ? 0 : rowOffsets.back(); }
    };

    // The layout of a table of the current export, laid out on first use.
    Layout& LayOut(IQLRTable* table);
    void WriteTable(IQLRTable* table, int32_t x, int32_t y);
    void WriteCell(IQLRTableCell* cell, int32_t x, int32_t y, int32_t borderStyle);
    void RecordWidth(int32_t column, double width);
    std::string FileName() const;

    std::u16string m_path;
    std::unique_ptr<IZRExcelStore> m_workbook;
    IZRExcelSheet* m_sheet = nullptr;
    std::map<IQLRTable*, Layout> m_layouts;
    std::vector<double> m_columnWidths;
    bool m_failed = false;
};

namespace hmp::reports {

// The number format of a number value: "0" and its decimals, with the symbol in double quotes
// before or after it by the position (0 before, 1 before with a blank, 2 after, 3 after with a
// blank). At most 255 characters.
std::u16string ExcelNumberFormat(int32_t digits, const std::u16string& symbol, int32_t position);

// Point size of a report text by its font size step and heading level; 0 for none.
int32_t ExcelFontPoints(int32_t step, int32_t heading);

}  // namespace hmp::reports
