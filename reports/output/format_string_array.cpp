/*
 * Maps number format indexes to their texts and writes the FORMAT records of a workbook. The
 * constructor loads the built-in formats, AddFormat finds a text or gives it an index from 164 up,
 * and Write emits the added formats after a fixed group of built-in ones.
 */
#include "reports/output/format_string_array.h"

#include <string>

#include "platform/byte_order.h"
#include "reports/output/le_store.h"

namespace {

constexpr int16_t kFirstAddedFormat = 164;
// Number format texts longer than this are refused by spreadsheet programs.
constexpr size_t kMaxFormatLength = 255;

}  // namespace

FormatStringArray::FormatStringArray() {
    formats_ = {
        {0, u"General"},
        {1, u"0"},
        {2, u"0.00"},
        {3, u"#,##0"},
        {4, u"#,##0.00"},
        {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
        {6, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
        {7, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
        {8, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
        {9, u"0%"},
        {10, u"0.00%"},
        {11, u"0.00E+00"},
        {12, u"# ?/?"},
        {13, u"# ??"},
        {14, u"M/D/YY"},
        {15, u"D-MMM-YY"},
        {16, u"D-MMM"},
        {17, u"MMM-YY"},
        {18, u"h:mm AM/PM"},
        {19, u"h:mm:ss AM/PM"},
        {20, u"h:mm"},
        {21, u"h:mm:ss"},
        {22, u"M/D/YY h:mm"},
        {37, u"_(#,##0_);(#,##0)"},
        {38, u"_(#,##0_);[Red](#,##0)"},
        {39, u"_(#,##0.00_);(#,##0.00)"},
        {40, u"_(#,##0.00_);[Red](#,##0.00)"},
        {41, u"\"$\"#,##0_);(\"$\"#,##0)"},
        {42, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
        {43, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
        {44, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
        {45, u"mm:ss"},
        {46, u"[h]:mm:ss"},
        {47, u"mm:ss.0"},
        {48, u"##0.0E+0"},
        {49, u"@"},
    };
}

// The search runs in index order, so a text held twice returns its lower index: the one shared by
// 5 and 41 gives 5.
int16_t FormatStringArray::AddFormat(const std::u16string& text) {
    for (const auto& [index, existing] : formats_) {
        if (existing == text) {
            return index;
        }
    }
    const int16_t largest = formats_.rbegin()->first;
    int16_t index =
        (largest >= kFirstAddedFormat - 1 && largest < 32767) ? largest + 1 : kFirstAddedFormat;
    // Past the last index the first free one is taken, never one that holds a format.
    while (formats_.count(index) != 0) {
        // With no index left the cell falls back to 0, the General format.
        if (index == 32767) {
            return 0;
        }
        ++index;
    }
    formats_[index] = text;
    return index;
}

std::u16string FormatStringArray::Get(int16_t index) const {
    const auto it = formats_.find(index);
    return it == formats_.end() ? std::u16string() : it->second;
}

void FormatStringArray::Write(CLEStore& store) const {
    auto write = [&](int16_t index, std::u16string_view text) {
        // Clamped before the head is built, so the stored length matches the text that follows.
        text = ClampUtf16(text, kMaxFormatLength);
        std::string head;
        // The head is index, length and a flag for 16-bit characters: index 164 with "0.000" gives
        // the bytes A4 00 05 00 01.
        hmp::platform::AppendLittleEndian(head, index);
        hmp::platform::AppendLittleEndian(head, static_cast<uint16_t>(text.size()));
        head.push_back('\x01');
        store.WriteStringRecord(0x041E, head, text);
    };
    // Of the built-in formats only these currency ones are written out; the rest are known to
    // readers by index alone.
    for (int16_t index : {5, 6, 7, 8, 41, 42, 43, 44}) {
        write(index, formats_.at(index));
    }
    for (auto it = formats_.lower_bound(kFirstAddedFormat); it != formats_.end(); ++it) {
        write(it->first, it->second);
    }
}
