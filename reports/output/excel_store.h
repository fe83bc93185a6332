#pragma once
// Excel 97 workbooks: a write-only store of sheets, rows and cells that produces BIFF8
// records in the stream "Workbook" of a compound file when the workbook is destroyed.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class IZRExcelCell {
public:
    virtual ~IZRExcelCell() = default;
    virtual void SetText(const std::u16string& text) = 0;
    virtual void SetNumber(double value) = 0;
    virtual std::u16string GetText() const = 0;
    virtual double GetNumber() const = 0;
    virtual bool IsText() const = 0;
    virtual bool IsNumber() const = 0;
    // Formatting; each gives the cell a format of its own (a copy of the default first).
    virtual void SetBorder(int32_t sides, int32_t style, bool keep) = 0;
    virtual void SetHAlign(int32_t value) = 0;
    virtual void SetVAlign(int32_t value) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual void SetUnderline(int32_t underline) = 0;
    virtual void SetFontHeight(int32_t points) = 0;
    virtual void SetEscapement(int32_t escapement) = 0;
    virtual void SetFontName(const std::u16string& name) = 0;
    virtual void SetFontColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetFontColorIndex(int16_t index) = 0;
    virtual void SetFillPattern(int32_t pattern) = 0;
    virtual void SetPatternColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetPatternColorIndex(int16_t index) = 0;
    virtual void SetPatternBackColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetPatternBackColorIndex(int16_t index) = 0;
    virtual void SetFormat(const std::u16string& format) = 0;
    virtual std::u16string GetFormat() const = 0;
    // False for an unknown token (or arguments that do not match it).
    virtual bool AddFormulaToken(uint8_t token, std::initializer_list<int32_t> arguments = {}) = 0;
};

class IZRExcelRow {
public:
    virtual ~IZRExcelRow() = default;
    virtual IZRExcelCell* GetCell(int32_t column) = 0;
    virtual int32_t GetLastColumn() const = 0;
    virtual int32_t GetFirstColumn() const = 0;
    virtual void SetHeight(int32_t points) = 0;
};

class IZRExcelSheet {
public:
    virtual ~IZRExcelSheet() = default;
    virtual IZRExcelRow* GetRow(int32_t row) = 0;
    virtual IZRExcelCell* GetCell(int32_t column, int32_t row) = 0;
    virtual std::u16string GetName() const = 0;
    virtual void AddMergedRange(int32_t first_column, int32_t first_row, int32_t last_column,
                                int32_t last_row) = 0;
    virtual void SetColumnWidth(int16_t column, int16_t width) = 0;
    virtual void SetRowHeight(int32_t row, int32_t height) = 0;
};

// Close writes the file; destroying a workbook that is still open writes it too.
class IZRExcelStore {
public:
    virtual ~IZRExcelStore() = default;
    // Writes the workbook and closes it. False when it was not open or the file could not be
    // written completely.
    virtual bool Close() = 0;
    virtual IZRExcelSheet* AddSheet(const char16_t* name) = 0;
    virtual IZRExcelSheet* AddSheet(const std::u16string& name) = 0;
    virtual IZRExcelSheet* GetSheet(int32_t index) = 0;
    virtual bool IsOpen() const = 0;
};

// The workbook for the file, or null when the file or its stream cannot be created (the
// reason goes to the standard error stream).
std::unique_ptr<IZRExcelStore> CreateExcelStore(const std::u16string& file_name);

namespace hmp::reports {

// A list of owned memory blocks with an owner value and a use count.
struct BlockList {
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    uint32_t count = 0;
    intptr_t owner = 0;
    int32_t use_count = 0;
};

// Counts the use count down to 0 (clearing the owner at 0), then frees the blocks from the
// last to the first and empties the list.
void ReleaseBlocks(BlockList& list);

}  // namespace hmp::reports
