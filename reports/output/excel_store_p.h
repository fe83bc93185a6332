/*
 * Declares the tree a workbook is built in: the store owns sheets, sheets own rows and rows own
 * cells, through unique_ptr values in ordered maps. The maps give the writing order and keep
 * objects at fixed addresses, so interface pointers handed to clients and the raw cell pointers
 * kept for resolving last as long as the store. Parent links lead from a cell back up to the
 * workbook, which holds the shared fonts, formats, XF table and colours.
 */
#pragma once
// The workbook objects behind the IZRExcel interfaces.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/compound_file.h"
#include "reports/output/excel_font_table.h"
#include "reports/output/excel_store.h"
#include "reports/output/format_string_array.h"
#include "reports/output/have_formula.h"
#include "reports/output/have_xf.h"
#include "reports/output/le_store.h"

class CZRExcelStore;

// Link from an object to its parent; the workbook answers for itself.
class CZRExcelParent {
public:
    explicit CZRExcelParent(CZRExcelParent* parent) : parent_(parent) {}
    virtual ~CZRExcelParent() = default;

    CZRExcelParent* Parent() const { return parent_; }
    // Climbs the parent links until the store's override answers; a chain that ends without a
    // store gives null.
    virtual CZRExcelStore* Workbook() { return parent_ != nullptr ? parent_->Workbook() : nullptr; }

private:
    // Not owned. It is null for the workbook; elsewhere the parent owns this object and so
    // outlives it.
    CZRExcelParent* parent_;
};

class CZRExcelCell : public CLEStore, public IZRExcelCell, public CZRExcelParent, public CZRHaveXF {
public:
    CZRExcelCell(CZRExcelParent* row, int32_t column, int32_t row_index);

    void SetText(const std::u16string& text) override;
    void SetNumber(double value) override;
    std::u16string GetText() const override { return text_; }
    double GetNumber() const override { return number_; }
    bool IsText() const override { return type_ == 2; }
    bool IsNumber() const override { return type_ == 1; }
    void SetBorder(int32_t sides, int32_t style, bool keep) override;
    void SetHAlign(int32_t value) override;
    void SetVAlign(int32_t value) override;
    void SetBold(bool bold) override;
    void SetItalic(bool italic) override;
    void SetUnderline(int32_t underline) override;
    void SetFontHeight(int32_t points) override;
    void SetEscapement(int32_t escapement) override;
    void SetFontName(const std::u16string& name) override;
    void SetFontColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetFontColorIndex(int16_t index) override;
    void SetFillPattern(int32_t pattern) override;
    void SetPatternColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetPatternColorIndex(int16_t index) override;
    void SetPatternBackColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetPatternBackColorIndex(int16_t index) override;
    void SetFormat(const std::u16string& format) override;
    std::u16string GetFormat() const override;
    bool AddFormulaToken(uint8_t token, std::initializer_list<int32_t> arguments) override;

    int32_t Column() const { return column_; }
    // Resolves the cell's format against the workbook's XF table.
    void ResolveXF(std::vector<CZRExcelXF>& table);
    // The XF index the cell's records carry.
    uint16_t WrittenXF() const;
    void Write(CLEStore& store) const;

private:
    // Gives the cell its own format and registers it for resolving.
    CZRExcelXF& OwnXF();
    template <typename Change>
    void ChangeFont(Change change);

    // IsText and IsNumber look only at this value, so a new cell is neither, although GetNumber
    // already returns 0.
    int32_t type_ = 0;  // 0 blank, 1 number, 2 text
    std::u16string text_;
    double number_ = 0.0;
    int32_t column_;
    int32_t row_;
    std::unique_ptr<CZRHaveFormula> formula_;
};

class CZRExcelRow : public CLEStore, public IZRExcelRow, public CZRExcelParent {
public:
    CZRExcelRow(CZRExcelParent* sheet, int32_t index) : CZRExcelParent(sheet), index_(index) {}

    IZRExcelCell* GetCell(int32_t column) override;
    int32_t GetLastColumn() const override;
    int32_t GetFirstColumn() const override;
    void SetHeight(int32_t points) override { height_ = points; }

    int32_t Height() const { return height_; }
    // In ascending column order. The row keeps ownership; the sheet's layout borrows the pointers
    // while it writes.
    const std::map<int32_t, std::unique_ptr<CZRExcelCell>>& Cells() const { return cells_; }

private:
    std::map<int32_t, std::unique_ptr<CZRExcelCell>> cells_;
    int32_t index_;
    // In points; -1 means not set and makes the sheet write the default-height mark instead of a
    // size.
    int32_t height_ = -1;
};

class CZRExcelSheet : public CLEStore, public IZRExcelSheet, public CZRExcelParent {
public:
    CZRExcelSheet(CZRExcelParent* workbook, std::u16string name)
        : CZRExcelParent(workbook), name_(std::move(name)) {}

    IZRExcelRow* GetRow(int32_t row) override;
    IZRExcelCell* GetCell(int32_t column, int32_t row) override;
    std::u16string GetName() const override { return name_; }
    void AddMergedRange(int32_t first_column, int32_t first_row, int32_t last_column,
                        int32_t last_row) override;
    void SetColumnWidth(int16_t column, int16_t width) override { widths_[column] = width; }
    // Creates the row if needed, so a height alone is enough for a row within the sheet limits to
    // be written.
    void SetRowHeight(int32_t row, int32_t height) override { GetRow(row)->SetHeight(height); }

    // Writes the sheet's substream from BOF to EOF.
    void Write(CLEStore& store);
    uint64_t BofPosition() const { return bof_position_; }
    uint64_t BoundSheetPosition() const { return boundsheet_position_; }
    void SetBoundSheetPosition(uint64_t position) { boundsheet_position_ = position; }

private:
    std::u16string name_;
    std::map<int32_t, std::unique_ptr<CZRExcelRow>> rows_;
    std::vector<std::array<int32_t, 4>> merged_;  // first column, first row, last column, last row
    // Sorted by column, so Write can join equal neighbours by looking only at the next entry.
    std::map<int16_t, int16_t> widths_;
    // Set by Write from the rows it laid out; an empty sheet ends with 0 and -1.
    int32_t first_row_ = 0;
    int32_t last_row_ = 0;
    uint64_t bof_position_ = 0;
    // Stream offset of the placeholder in the globals: WriteGlobals stores it and Close seeks to
    // it to write bof_position_.
    uint64_t boundsheet_position_ = 0;
};

class CZRExcelStore : public CLEStore, public IZRExcelStore, public CZRExcelParent {
public:
    using Colour = std::array<uint8_t, 3>;
    // Colours at the head of the list that are never written; the other 64 - 8 = 56 positions
    // belong to the PALETTE record.
    static constexpr size_t kBuiltInColours = 8;
    static constexpr size_t kMaxColours = 64;

    explicit CZRExcelStore(const std::u16string& file_name);
    ~CZRExcelStore() override;

    IZRExcelSheet* AddSheet(const char16_t* name) override;
    IZRExcelSheet* AddSheet(const std::u16string& name) override;
    IZRExcelSheet* GetSheet(int32_t index) override;
    bool IsOpen() const override { return open_; }
    bool Close() override;
    CZRExcelStore* Workbook() override { return this; }

    CZRExcelFontTable& Fonts() { return fonts_; }
    FormatStringArray& Formats() { return formats_; }
    const std::vector<CZRExcelXF>& XFTable() const { return xf_table_; }
    const std::vector<Colour>& Colours() const { return colours_; }
    // The index of the colour; a new colour is added while the palette has room, after that
    // the nearest colour of the list stands in.
    int16_t ColourIndex(uint8_t red, uint8_t green, uint8_t blue);
    // Keeps the raw pointer until Close, so the cell must live that long; cells owned by this
    // store's rows do.
    void RegisterCell(CZRExcelCell* cell);

private:
    void WriteGlobals();

    std::unique_ptr<hmp::platform::CompoundFile> storage_;
    // True from a successful constructor until Close begins, which limits the workbook to being
    // written once.
    bool open_ = false;
    CZRExcelFontTable fonts_;
    std::vector<CZRExcelXF> xf_table_;
    // Keys run from 0 without gaps: AddSheet takes the current size as the next key, and no sheet
    // is removed.
    std::map<int32_t, std::unique_ptr<CZRExcelSheet>> sheets_;
    // A colour's position is the index ColourIndex returns, so entries may be appended but not
    // moved.
    std::vector<Colour> colours_;
    std::vector<CZRExcelCell*> cells_to_resolve_;  // in the order they were first formatted
    FormatStringArray formats_;
    hmp::reports::BlockList blocks_;
};
