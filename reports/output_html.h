#pragma once
// Writes a report document tree as one HTML file in UTF-8. Every element is written when it is
// visited; its closing tag waits on a stack with the element's depth until the next element of
// the same or a smaller depth begins, or the file is closed.

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "reports/output.h"

class CQLROutputHTML : public IQLROutput {
public:
    CQLROutputHTML();

    void Open() override;
    void Close() override;
    void BeginDocument(IQLRRoot* root) override;
    void BeginTable(IQLRTable* table) override;
    void BeginRow(IQLRTableRow* row) override;
    void BeginCell(IQLRTableCell* cell) override;
    void BeginText(IQLRText* text) override;
    void EndDocument(IQLRRoot*) override {}
    void EndTable(IQLRTable*) override {}
    void EndRow(IQLRTableRow*) override {}
    void EndCell(IQLRTableCell*) override {}
    void EndText(IQLRText*) override {}
    void SetPath(std::u16string path) override { m_path = std::move(path); }
    std::u16string GetPath() const override { return m_path; }
    // Both open the file with the desktop's application; there is no portable print verb.
    int32_t Show() override;
    int32_t Print() override;
    bool WriteFailed() const override { return m_failed; }

private:
    void FlushTo(int32_t depth);
    void WritePiece();
    std::string FileName() const;

    std::vector<std::pair<int32_t, std::u16string>> m_closingTags;
    std::u16string m_path;
    bool m_failed = false;
    std::u16string m_buffer;
    std::ofstream m_file;
    std::u16string m_alignNames[3];
    std::u16string m_vAlignNames[3];
};

namespace hmp::reports {

// Body-text escaping of the HTML writer: markup characters, line breaks and the indenting
// marker become entities and tags.
std::u16string EscapeHtml(std::u16string text);

}  // namespace hmp::reports
