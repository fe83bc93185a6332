/*
 * ParseCfb turns the bytes of a whole compound file into its directory entries, its FAT and a map
 * from stream name to contents. Each step needs the one before: the header leads to the FAT
 * sectors, the FAT lets chains be followed, one chain gives the directory, and the directory's
 * first entry gives the stream that holds the small streams. ReadFileBytes supplies the input from
 * disk.
 */
#pragma once
// A small reader of compound files for tests: follows the DIFAT, FAT and mini FAT chains the
// writer produced and returns the streams of the root storage, so tests can check the layout
// and the stream bytes independently of the writer's own code.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hmp::testing {

struct CfbEntry {
    std::u16string name;
    uint8_t type = 0;
    uint8_t color = 0;
    // The left, right and child values are indexes into CfbFile::entries; start is a sector
    // number, or a mini sector number for a stream under 4096 bytes.
    uint32_t left = 0, right = 0, child = 0, start = 0;
    uint64_t size = 0;
    std::vector<uint8_t> class_id;
};

struct CfbFile {
    std::vector<CfbEntry> entries;
    std::map<std::u16string, std::vector<uint8_t>> streams;
    std::vector<uint32_t> fat;
    uint32_t difat_sectors = 0;
};

// Little endian, with no bounds check: at + 3 must lie inside b. The top byte is widened before
// the shift, as a byte of 0x80 or more would otherwise reach the sign bit of an int.
inline uint32_t CfbRead32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

inline uint16_t CfbRead16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Parses the file; nullopt when a chain or offset is out of range.
inline std::optional<CfbFile> ParseCfb(const std::vector<uint8_t>& b) {
    static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (b.size() < 512 || std::memcmp(b.data(), kSig, 8) != 0 || b.size() % 512 != 0) {
        return std::nullopt;
    }
    // The header takes the first 512 bytes and is not counted, so a 2048-byte file has 3 sectors
    // and sector 0 starts at byte 512.
    const size_t sectors = b.size() / 512 - 1;
    auto at = [](uint32_t s) { return 512 * (size_t(s) + 1); };
    CfbFile f;
    std::vector<uint32_t> fat_sectors;
    const uint32_t fat_count = CfbRead32(b, 0x2C);
    // The header has room for 109 FAT sector numbers, from 0x4C up to its end; the rest come from
    // the DIFAT sectors.
    for (uint32_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) {
        fat_sectors.push_back(CfbRead32(b, 0x4C + 4 * i));
    }
    uint32_t difat = CfbRead32(b, 0x44);
    f.difat_sectors = CfbRead32(b, 0x48);
    for (uint32_t d = 0; d < f.difat_sectors; ++d) {
        if (difat >= sectors)
            return std::nullopt;
        // A DIFAT sector holds 127 numbers, and its last four bytes, at 508, name the next DIFAT
        // sector.
        for (uint32_t k = 0; k < 127 && fat_sectors.size() < fat_count; ++k) {
            fat_sectors.push_back(CfbRead32(b, at(difat) + 4 * k));
        }
        difat = CfbRead32(b, at(difat) + 508);
    }
    // Order matters: entry n of the joined table belongs to sector n, so sector 130 is entry 2 of
    // the second FAT sector.
    for (uint32_t s : fat_sectors) {
        if (s >= sectors)
            return std::nullopt;
        for (uint32_t k = 0; k < 128; ++k)
            f.fat.push_back(CfbRead32(b, at(s) + 4 * k));
    }
    auto chain = [&](uint32_t first) -> std::optional<std::vector<uint8_t>> {
        std::vector<uint8_t> out;
        size_t guard = 0;
        for (uint32_t s = first; s != 0xFFFFFFFE; s = f.fat[s]) {
            // The guard ends a chain that loops, since no valid chain is longer than the file's
            // sector count.
            if (s >= sectors || s >= f.fat.size() || ++guard > sectors)
                return std::nullopt;
            out.insert(out.end(), b.begin() + at(s), b.begin() + at(s) + 512);
        }
        return out;
    };
    auto dir = chain(CfbRead32(b, 0x30));
    if (!dir)
        return std::nullopt;
    for (size_t off = 0; off + 128 <= dir->size(); off += 128) {
        CfbEntry e;
        const uint16_t name_bytes = CfbRead16(*dir, off + 0x40);
        // The stored length is in bytes and counts the closing null, which is dropped: for "AB" it
        // is 6, and k takes 0 and 2.
        for (size_t k = 0; k + 2 < name_bytes && k < 62; k += 2) {
            e.name.push_back(static_cast<char16_t>(CfbRead16(*dir, off + k)));
        }
        e.type = (*dir)[off + 0x42];
        e.color = (*dir)[off + 0x43];
        e.left = CfbRead32(*dir, off + 0x44);
        e.right = CfbRead32(*dir, off + 0x48);
        e.child = CfbRead32(*dir, off + 0x4C);
        e.class_id.assign(dir->begin() + off + 0x50, dir->begin() + off + 0x60);
        e.start = CfbRead32(*dir, off + 0x74);
        e.size = CfbRead32(*dir, off + 0x78) | (uint64_t(CfbRead32(*dir, off + 0x7C)) << 32);
        f.entries.push_back(e);
    }
    if (f.entries.empty() || f.entries[0].type != 5)
        return std::nullopt;
    std::vector<uint8_t> mini_stream;
    if (f.entries[0].size > 0) {
        auto m = chain(f.entries[0].start);
        if (!m)
            return std::nullopt;
        mini_stream = *m;
    }
    std::vector<uint32_t> mini_fat;
    if (CfbRead32(b, 0x40) > 0) {
        auto mf = chain(CfbRead32(b, 0x3C));
        if (!mf)
            return std::nullopt;
        for (size_t k = 0; k + 4 <= mf->size(); k += 4)
            mini_fat.push_back(CfbRead32(*mf, k));
    }
    for (const CfbEntry& e : f.entries) {
        if (e.type != 2)
            continue;
        std::vector<uint8_t> data;
        // A 5000-byte stream fills 10 sectors, 5120 bytes, and is cut back to 5000. A 100-byte one
        // takes two 64-byte mini sectors and is cut from 128.
        if (e.size >= 4096) {
            auto c = chain(e.start);
            if (!c || c->size() < e.size)
                return std::nullopt;
            data.assign(c->begin(), c->begin() + e.size);
        } else if (e.size > 0) {
            size_t guard = 0;
            for (uint32_t s = e.start; s != 0xFFFFFFFE; s = mini_fat[s]) {
                if (s >= mini_fat.size() || 64 * (size_t(s) + 1) > mini_stream.size() ||
                    ++guard > mini_fat.size()) {
                    return std::nullopt;
                }
                data.insert(data.end(), mini_stream.begin() + 64 * s,
                            mini_stream.begin() + 64 * (s + 1));
            }
            if (data.size() < e.size)
                return std::nullopt;
            data.resize(e.size);
        }
        f.streams[e.name] = data;
    }
    return f;
}

// A file that cannot be opened gives an empty vector, which ParseCfb rejects as too short.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace hmp::testing
