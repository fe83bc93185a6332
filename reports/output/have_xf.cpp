/*
 * Serialises cell formats as fixed-size XF records and supplies the table a workbook starts with.
 * Fields go to the store in the order the struct declares them. A format's position in the table
 * is its index, so entries must keep their order.
 */
#include "reports/output/have_xf.h"

#include "reports/output/le_store.h"

void CZRExcelXF::Write(CLEStore& store) const {
    // The fields below must add up to these 20 bytes.
    store.WriteRecordHeader(0x00E0, 20);
    store.WriteWord(static_cast<uint16_t>(font));
    store.WriteWord(static_cast<uint16_t>(format));
    store.WriteWord(type_parent);
    store.WriteByte(alignment);
    store.WriteByte(rotation);
    store.WriteByte(indent);
    store.WriteByte(used);
    store.WriteDWord(border_lines);
    store.WriteDWord(border_fill);
    store.WriteWord(fill_colors);
}

std::vector<CZRExcelXF> BuiltInXFTable() {
    auto style = [](int16_t font, int16_t format, uint8_t used) {
        CZRExcelXF xf;
        xf.font = font;
        xf.format = format;
        xf.used = used;
        return xf;
    };
    std::vector<CZRExcelXF> table;
    table.push_back(style(0, 0, 0x00));
    table.push_back(style(1, 0, 0xF4));
    table.push_back(style(1, 0, 0xF4));
    table.push_back(style(2, 0, 0xF4));
    table.push_back(style(2, 0, 0xF4));
    for (int i = 5; i <= 14; ++i) {
        table.push_back(style(0, 0, 0xF4));
    }
    CZRExcelXF cell = style(0, 0, 0x00);
    // Replaces the default 0xFFF5, whose style bit is set, so this entry is a cell format; 15
    // entries precede it, which puts it at kDefaultCellXF.
    cell.type_parent = 0x0001;
    table.push_back(cell);
    table.push_back(style(1, 43, 0xF8));
    table.push_back(style(1, 41, 0xF8));
    table.push_back(style(1, 44, 0xF8));
    table.push_back(style(1, 42, 0xF8));
    table.push_back(style(1, 9, 0xF8));
    return table;
}
