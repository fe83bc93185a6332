#pragma once
// Number formats of a workbook by format index: the built-in entries and the added ones
// (164 and up).

#include <cstdint>
#include <map>
#include <string>

class CLEStore;

class FormatStringArray {
public:
    FormatStringArray();

    int16_t AddFormat(const std::u16string& text);
    // The text under the index, or empty when there is none.
    std::u16string Get(int16_t index) const;
    size_t Size() const { return formats_.size(); }

    // FORMAT records: the built-in currency formats, then every added format.
    void Write(CLEStore& store) const;

private:
    std::map<int16_t, std::u16string> formats_;
};
