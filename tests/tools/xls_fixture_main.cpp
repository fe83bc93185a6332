// Writes the workbooks that tests/reports/check_xls.py reads with outside tools.
// Usage: xls_fixture <output folder>

#include <cstdio>
#include <string>

#include "platform/utf.h"
#include "reports/output/excel_store.h"

namespace {

std::u16string Path(const std::string& folder, const char* name) {
    return hmp::platform::FromUtf8(folder + "/" + name);
}

std::u16string Number(int value) {
    return hmp::platform::FromUtf8(std::to_string(value));
}

// One small report table: a title, a bold heading row with borders, numbers in "0.00",
// a merged range, column widths and one colour that is not built in.
bool WriteSmall(const std::string& folder) {
    auto workbook = CreateExcelStore(Path(folder, "small.xls"));
    if (!workbook)
        return false;
    IZRExcelSheet* sheet = workbook->AddSheet(u"Report");
    IZRExcelCell* title = sheet->GetCell(0, 0);
    title->SetText(u"Tasks");
    title->SetFontHeight(20);
    const char16_t* headings[] = {u"Task", u"Cost"};
    for (int column = 0; column < 2; ++column) {
        IZRExcelCell* cell = sheet->GetCell(column, 1);
        cell->SetText(headings[column]);
        cell->SetBold(true);
        cell->SetBorder(15, 1, true);
        cell->SetHAlign(column == 0 ? 1 : 2);
    }
    sheet->GetCell(0, 2)->SetText(u"Design");
    const double costs[] = {12.5, 7};
    for (int row = 0; row < 2; ++row) {
        IZRExcelCell* cell = sheet->GetCell(1, 2 + row);
        cell->SetNumber(costs[row]);
        cell->SetFormat(u"0.00");
        cell->SetHAlign(3);
    }
    sheet->AddMergedRange(0, 2, 0, 3);
    sheet->SetColumnWidth(0, 60);
    sheet->SetColumnWidth(1, 60);
    IZRExcelCell* teal = sheet->GetCell(2, 0);
    teal->SetText(u"Teal");
    teal->SetFontColor(0, 128, 128);
    return true;
}

// Two sheets, 100 rows in four row blocks, a merged range across a block boundary and one
// over cells that already hold values.
bool WriteLarge(const std::string& folder) {
    auto workbook = CreateExcelStore(Path(folder, "large.xls"));
    if (!workbook)
        return false;
    IZRExcelSheet* sheet = workbook->AddSheet(u"Data");
    const char16_t* headings[] = {u"Name", u"Half", u"Value"};
    for (int column = 0; column < 3; ++column) {
        sheet->GetCell(column, 0)->SetText(headings[column]);
        sheet->GetCell(column, 0)->SetBold(true);
    }
    for (int row = 1; row < 100; ++row) {
        sheet->GetCell(0, row)->SetText(u"Row " + Number(row));
        sheet->GetCell(1, row)->SetNumber(row * 0.5);
        IZRExcelCell* value = sheet->GetCell(2, row);
        value->SetNumber(row * 3);
        value->SetFormat(u"0.00");
    }
    sheet->GetCell(3, 30)->SetText(u"Merged");
    sheet->GetCell(3, 30)->SetPatternColor(200, 220, 240);
    sheet->GetCell(3, 30)->SetFillPattern(1);
    sheet->AddMergedRange(3, 30, 4, 35);
    sheet->AddMergedRange(0, 50, 1, 51);
    sheet->SetColumnWidth(0, 30);
    workbook->AddSheet(u"Second")->GetCell(1, 1)->SetText(u"second sheet");
    return true;
}

bool WriteLongText(const std::string& folder) {
    auto workbook = CreateExcelStore(Path(folder, "longtext.xls"));
    if (!workbook)
        return false;
    IZRExcelSheet* sheet = workbook->GetSheet(0);
    std::u16string text;
    for (int i = 0; i < 10000; ++i)
        text.push_back(static_cast<char16_t>(u'A' + i % 26));
    sheet->GetCell(0, 0)->SetText(text);
    sheet->GetCell(1, 0)->SetText(u"after");
    sheet->GetCell(0, 1)->SetText(std::u16string(40000, u'x'));
    sheet->GetCell(1, 1)->SetNumber(42);
    return true;
}

// 60 colours that are not built in: 56 fill the palette, the last four take the nearest.
bool WriteColours(const std::string& folder) {
    auto workbook = CreateExcelStore(Path(folder, "colours.xls"));
    if (!workbook)
        return false;
    IZRExcelSheet* sheet = workbook->AddSheet(u"Colours");
    for (int i = 0; i < 60; ++i) {
        IZRExcelCell* cell = sheet->GetCell(0, i);
        cell->SetText(u"Colour " + Number(i));
        cell->SetFontColor(static_cast<uint8_t>(i * 4), static_cast<uint8_t>(255 - i * 4), 128);
    }
    return true;
}

// Every row a sheet can address, enough records for a stream past 7 MB, whose compound file
// needs more FAT sectors than its header can list.
bool WriteHuge(const std::string& folder) {
    auto workbook = CreateExcelStore(Path(folder, "huge.xls"));
    if (!workbook)
        return false;
    IZRExcelSheet* sheet = workbook->AddSheet(u"Huge");
    for (int row = 0; row < 65536; ++row) {
        for (int column = 0; column < 7; ++column) {
            sheet->GetCell(column, row)->SetNumber(row * 10 + column);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = WriteSmall(folder) && WriteLarge(folder) && WriteLongText(folder) &&
                    WriteColours(folder) && WriteHuge(folder);
    return ok ? 0 : 1;
}
