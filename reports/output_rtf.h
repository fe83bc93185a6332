#pragma once
// Writes a report document tree as an RTF file. Text outside tables goes to the file as it is
// visited; a table's rows are collected first, because the widths of its grid columns and its
// vertical merges are only known once the whole table has been seen.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reports/output.h"

class CQLROutputRTF : public IQLROutput {
public:
    CQLROutputRTF() = default;
    ~CQLROutputRTF() override;

    void Open() override;
    void Close() override;
    void BeginDocument(IQLRRoot* root) override;
    void BeginTable(IQLRTable* table) override;
    void BeginRow(IQLRTableRow* row) override;
    void BeginCell(IQLRTableCell* cell) override;
    void BeginText(IQLRText* text) override;
    void EndDocument(IQLRRoot*) override {}
    void EndTable(IQLRTable* table) override;
    void EndRow(IQLRTableRow* row) override;
    void EndCell(IQLRTableCell* cell) override;
    void EndText(IQLRText*) override {}
    void SetPath(std::u16string path) override { m_path = std::move(path); }
    std::u16string GetPath() const override { return m_path; }
    // Both open the file with the desktop's application; there is no portable print verb.
    int32_t Show() override;
    int32_t Print() override;
    bool WriteFailed() const override { return m_failed; }

private:
    void WriteRow(const std::string& text);
    void EnterColor(int32_t color);
    void CollectColors(IQLRTable* table);
    std::string CellDefinitions(IQLRTableRow* row, int32_t rowIndex);
    std::string FileName() const;

    std::u16string m_path;
    bool m_failed = false;
    std::ofstream m_file;
    int32_t m_rowIndex = 0;
    int32_t m_position = 0;
    // (position, row index) -> the cell of an earlier row that reaches into that slot.
    std::map<std::pair<int32_t, int32_t>, IQLRTableCell*> m_continuations;
    // The current table's rows, each after its "\trowd"; the cell definitions go in front of
    // each when the table ends. Anything written before the first row is kept apart.
    std::string m_tablePrefix;
    std::vector<std::string> m_rows;
    std::map<int32_t, int64_t> m_columnWidths;
    std::map<int32_t, int32_t> m_colors;
    IQLRTableCell* m_currentCell = nullptr;
    int32_t m_borderWidth = 0;
    int32_t m_tableRowCount = 0;
};

namespace hmp::reports {

// RTF text escaping: control characters of RTF, line breaks and tabs, and every unit above 127
// as a \u escape with a one-character fallback.
std::string EscapeRtf(const std::u16string& text);

}  // namespace hmp::reports
