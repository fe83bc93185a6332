#pragma once
// Fonts of a workbook. A font's index is its position in the table; position 4 stands for
// the index BIFF8 readers skip, so it is never written and never handed out.

#include <cstdint>
#include <string>
#include <vector>

class CLEStore;

struct CZRExcelFont {
    int16_t color_index = 0x7FFF;
    std::u16string name = u"Arial";
    double height = 10.0;  // points
    bool italic = false;
    bool auto_color = true;
    int32_t underline = 0;
    int32_t escapement = 0;
    bool strikeout = false;
    int16_t weight = 400;

    bool operator==(const CZRExcelFont&) const = default;

    // FONT record.
    void Write(CLEStore& store) const;
};

class CZRExcelFontTable {
public:
    static constexpr int16_t kSkippedIndex = 4;
    static constexpr int16_t kFirstAddedIndex = 5;

    // Five copies of the default font; the fifth fills the skipped index.
    CZRExcelFontTable();

    const CZRExcelFont& Get(int16_t index) const;
    // The index of an equal font added earlier, else the font's new index (5 for the first).
    int16_t FindOrAdd(const CZRExcelFont& font);
    size_t Size() const { return fonts_.size(); }

    // Every FONT record in index order, leaving out the skipped index.
    void Write(CLEStore& store) const;

private:
    std::vector<CZRExcelFont> fonts_;
};
