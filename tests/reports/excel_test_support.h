/*
 * Gives the report tests a round trip through a real file. WriteWorkbook lets a callback fill a
 * new workbook, destroys it so that it is saved, reads the compound file back and splits its
 * workbook stream into BiffRecord entries. Tests then select records by type and read fields by
 * byte offset.
 */
#pragma once
// Writes a workbook to a temporary file and reads its BIFF records back for the tests.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/output/excel_store.h"
#include "tests/support/cfb_reader.h"

namespace hmp::testing {

struct BiffRecord {
    uint16_t type = 0;
    size_t position = 0;  // of the record header in the stream
    std::vector<uint8_t> data;

    // Values are stored low byte first. Offsets are not checked, so the caller must know that the
    // record is long enough.
    uint16_t Word(size_t at) const { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); }
    uint32_t DWord(size_t at) const { return Word(at) | (uint32_t(Word(at + 2)) << 16); }
};

inline std::vector<BiffRecord> ParseRecords(const std::vector<uint8_t>& stream) {
    std::vector<BiffRecord> out;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        BiffRecord r;
        r.type = static_cast<uint16_t>(stream[at] | (stream[at + 1] << 8));
        const size_t length = stream[at + 2] | (stream[at + 3] << 8);
        r.position = at;
        // A record whose stated length runs past the stream ends the parsing, and only the
        // complete ones before it are returned.
        if (at + 4 + length > stream.size())
            break;
        r.data.assign(stream.begin() + at + 4, stream.begin() + at + 4 + length);
        out.push_back(std::move(r));
        at += 4 + length;
    }
    return out;
}

struct WrittenWorkbook {
    CfbFile file;
    std::vector<uint8_t> stream;
    std::vector<BiffRecord> records;

    std::vector<BiffRecord> OfType(uint16_t type) const {
        std::vector<BiffRecord> out;
        for (const auto& r : records) {
            if (r.type == type)
                out.push_back(r);
        }
        return out;
    }
};

inline std::filesystem::path TempWorkbookPath() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter separates calls within
    // one.
    return std::filesystem::temp_directory_path() /
           ("hmp_xls_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".xls");
}

// Fills a workbook through `fill`, destroys it (which writes it) and reads the stream back.
inline WrittenWorkbook WriteWorkbook(const std::function<void(IZRExcelStore&)>& fill) {
    const auto path = TempWorkbookPath();
    {
        // The inner scope matters: the file is complete only after the workbook is destroyed, so
        // reading must come after the closing brace.
        auto workbook = CreateExcelStore(path.u16string());
        if (!workbook)
            return {};
        fill(*workbook);
    }
    WrittenWorkbook out;
    auto parsed = ParseCfb(ReadFileBytes(path.string()));
    // Removed before the parse result is checked, so a file that cannot be parsed is not left
    // behind.
    std::filesystem::remove(path);
    if (!parsed)
        return out;
    out.file = *parsed;
    out.stream = out.file.streams[u"Workbook"];
    out.records = ParseRecords(out.stream);
    return out;
}

}  // namespace hmp::testing
