#pragma once
// Cell formats (XF records) and the formatting state each cell keeps until the workbook is
// written, when equal formats are merged into shared XF records.

#include <cstdint>
#include <memory>
#include <vector>

class CLEStore;

struct CZRExcelXF {
    int16_t font = 0;
    int16_t format = 0;
    uint16_t type_parent = 0xFFF5;
    uint8_t alignment = 0x20;
    uint8_t rotation = 0;
    uint8_t indent = 0;
    uint8_t used = 0;
    uint32_t border_lines = 0;
    uint32_t border_fill = 0;
    uint16_t fill_colors = 0x20C0;

    bool operator==(const CZRExcelXF&) const = default;

    // XF record.
    void Write(CLEStore& store) const;
};

inline constexpr int32_t kDefaultCellXF = 15;

// The 21 records every workbook starts with; index 15 is the default cell format.
std::vector<CZRExcelXF> BuiltInXFTable();

class CZRHaveXF {
public:
    int32_t XFIndex() const { return xf_index_; }
    bool HasXF() const { return xf_index_ >= 0; }
    const CZRExcelXF& XF() const { return xf_; }

protected:
    int32_t xf_index_ = -1;
    CZRExcelXF xf_;
};
