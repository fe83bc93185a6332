/*
 * Collects sheets, rows and cells in memory and turns them into one BIFF8 stream when the workbook
 * closes. The store opens the compound file up front; the getters create the sheet, row or cell
 * asked for and pass the stream down to it. Close fixes the order: cell formats are resolved, the
 * globals go out with placeholder sheet offsets, the sheets write their substreams, and only then
 * are the real offsets patched in. A sheet first combines client cells and merged ranges into a
 * layout sorted by row and column, and writes its row and cell records from that.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/utf.h"
#include "reports/output/excel_store_p.h"

namespace {

using hmp::platform::CompoundFile;
using hmp::platform::CompoundStream;
using hmp::platform::StorageClassId;

constexpr uint32_t kStorageMode = hmp::platform::kStorageCreate |
                                  hmp::platform::kStorageShareExclusive |
                                  hmp::platform::kStorageReadWrite;

// The largest row and column a BIFF8 sheet can address.
constexpr int32_t kMaxRow = 65535;
constexpr int32_t kMaxColumn = 255;
constexpr int32_t kRowsPerBlock = 32;
// Full size of a ROW record, 4 header bytes plus 16 of data; the first DBCELL cell offset is
// counted from its end.
constexpr uint16_t kRowRecordSize = 20;

// Opens a substream: 0x0600 marks BIFF8, and type tells the globals (0x0005) from a worksheet
// (0x0010).
void WriteBof(CLEStore& s, uint16_t type) {
    s.WriteRecordHeader(0x0809, 16);
    s.WriteWord(0x0600);
    s.WriteWord(type);
    s.WriteWord(10101);
    s.WriteWord(1997);
    s.WriteDWord(0x000080C9);
    s.WriteDWord(0x00000206);
}

void WriteEof(CLEStore& s) {
    s.WriteRecordHeader(0x000A, 0);
}

// What one sheet row writes: its row object (null for a row that only holds the blanks of a
// merged range) and, by column, the cell or the XF of a merged-range blank.
struct RowLayout {
    const CZRExcelRow* row = nullptr;
    // The cell stays owned by its row. Its XF is kept beside it so that a merged range can copy
    // the XF of its top-left cell.
    struct Entry {
        const CZRExcelCell* cell = nullptr;
        uint16_t xf = kDefaultCellXF;
    };
    std::map<int32_t, Entry> entries;

    int32_t FirstColumn() const { return entries.empty() ? 0 : entries.begin()->first; }
    int32_t LastColumn() const { return entries.empty() ? 0 : entries.rbegin()->first; }
};

// Expects at least one XF. A single blank becomes a BLANK record, several become one MULBLANK that
// ends with its last column: three blanks from column 2 take 6 + 2 * 3 = 12 bytes and close with
// 4.
void WriteBlanks(CLEStore& s, uint16_t row, int32_t first, const std::vector<uint16_t>& xfs) {
    if (xfs.size() == 1) {
        s.WriteRecordHeader(0x0201, 6);
        s.WriteWord(row);
        s.WriteWord(static_cast<uint16_t>(first));
        s.WriteWord(xfs[0]);
        return;
    }
    s.WriteRecordHeader(0x00BE, static_cast<uint16_t>(6 + 2 * xfs.size()));
    s.WriteWord(row);
    s.WriteWord(static_cast<uint16_t>(first));
    for (uint16_t xf : xfs) {
        s.WriteWord(xf);
    }
    s.WriteWord(static_cast<uint16_t>(first + xfs.size() - 1));
}

// A row's cell records in column order; neighbouring merged-range blanks form one run.
void WriteRowCells(CLEStore& s, int32_t row_index, const RowLayout& layout) {
    const uint16_t row = static_cast<uint16_t>(row_index);
    std::vector<uint16_t> run;
    int32_t run_first = 0;
    auto flush = [&] {
        if (!run.empty()) {
            WriteBlanks(s, row, run_first, run);
            run.clear();
        }
    };
    for (const auto& [column, entry] : layout.entries) {
        if (entry.cell != nullptr) {
            flush();
            entry.cell->Write(s);
            continue;
        }
        // A gap ends the run too, because MULBLANK names just its first and last column: blanks at
        // 1, 2 and 4 give a run of two and a run of one.
        if (!run.empty() && column != run_first + static_cast<int32_t>(run.size())) {
            flush();
        }
        if (run.empty()) {
            run_first = column;
        }
        run.push_back(entry.xf);
    }
    // A run that reaches the end of the row has no later entry to flush it.
    flush();
}

}  // namespace

// ---- Row ----

IZRExcelCell* CZRExcelRow::GetCell(int32_t column) {
    // For a new column the lookup inserts a null entry, which is filled at once. Even a caller
    // that only wants to read therefore creates the cell, and it joins the sheet's layout if its
    // column fits.
    auto& cell = cells_[column];
    if (!cell) {
        cell = std::make_unique<CZRExcelCell>(this, column, index_);
        cell->SetStream(Stream());
    }
    return cell.get();
}

int32_t CZRExcelRow::GetLastColumn() const {
    return cells_.empty() ? 0 : cells_.rbegin()->first;
}

int32_t CZRExcelRow::GetFirstColumn() const {
    return cells_.empty() ? 0 : cells_.begin()->first;
}

// ---- Sheet ----

IZRExcelRow* CZRExcelSheet::GetRow(int32_t row) {
    // Works like the cell lookup: asking for a row creates it, and a row within the sheet limits
    // then gets a ROW record even if it stays empty.
    auto& entry = rows_[row];
    if (!entry) {
        entry = std::make_unique<CZRExcelRow>(this, row);
        entry->SetStream(Stream());
    }
    return entry.get();
}

IZRExcelCell* CZRExcelSheet::GetCell(int32_t column, int32_t row) {
    return GetRow(row)->GetCell(column);
}

void CZRExcelSheet::AddMergedRange(int32_t first_column, int32_t first_row, int32_t last_column,
                                   int32_t last_row) {
    // The corners may come in any order; they are stored low to high, which the clipping and loops
    // in Write depend on. Clipping to the sheet happens there, not here.
    merged_.push_back({std::min(first_column, last_column), std::min(first_row, last_row),
                       std::max(first_column, last_column), std::max(first_row, last_row)});
}

void CZRExcelSheet::Write(CLEStore& s) {
    // Taken before BOF is written, since the globals must point at the BOF record itself. Close
    // reads it after the sheets are written.
    bof_position_ = s.Tell();
    WriteBof(s, 0x0010);

    // Column widths, one COLINFO per run of neighbouring columns of equal width.
    for (auto it = widths_.begin(); it != widths_.end();) {
        // The run covers it to last, and next is the first entry outside it. Widths 8, 8, 9 on
        // columns 0, 1, 2 give one record for 0 to 1 and another for 2.
        auto last = it;
        auto next = std::next(it);
        while (next != widths_.end() && next->first == last->first + 1 &&
               next->second == it->second) {
            last = next++;
        }
        if (it->first >= 0 && it->first <= kMaxColumn) {
            s.WriteRecordHeader(0x007D, 12);
            s.WriteWord(static_cast<uint16_t>(it->first));
            s.WriteWord(static_cast<uint16_t>(std::min<int32_t>(last->first, kMaxColumn)));
            // Integer arithmetic scales the width: 10 gives 5360 / 11 = 487. The clamp keeps
            // negative or very large widths inside the 16-bit field.
            s.WriteWord(
                static_cast<uint16_t>(std::clamp(int32_t(it->second) * 536 / 11, 0, 0xFFFF)));
            s.WriteWord(0);
            s.WriteWord(0);
            s.WriteWord(0);
        }
        it = next;
    }

    // Lay the rows out: the cells that fit a sheet, then the blanks that fill merged ranges
    // where no cell of the client stands, each written once in its own row.
    std::map<int32_t, RowLayout> layout;
    for (const auto& [index, row] : rows_) {
        if (index < 0 || index > kMaxRow) {
            continue;
        }
        // Creating the entry before looking at the cells keeps rows that have a height but no
        // cells.
        RowLayout& r = layout[index];
        r.row = row.get();
        for (const auto& [column, cell] : row->Cells()) {
            if (column >= 0 && column <= kMaxColumn) {
                r.entries[column] = {cell.get(), cell->WrittenXF()};
            }
        }
    }
    for (const auto& range : merged_) {
        const int32_t first_column = std::max(range[0], 0);
        const int32_t first_row = std::max(range[1], 0);
        const int32_t last_column = std::min(range[2], kMaxColumn);
        const int32_t last_row = std::min(range[3], kMaxRow);
        uint16_t xf = kDefaultCellXF;
        // The blanks take the XF of the range's top-left cell. The lookup uses the unclipped
        // corner, so a range starting outside the sheet finds nothing and keeps the default XF.
        if (const auto r = layout.find(range[1]); r != layout.end()) {
            if (const auto e = r->second.entries.find(range[0]); e != r->second.entries.end()) {
                xf = e->second.xf;
            }
        }
        for (int32_t row = first_row; row <= last_row; ++row) {
            for (int32_t column = first_column; column <= last_column; ++column) {
                if (row == range[1] && column == range[0]) {
                    continue;
                }
                // try_emplace leaves an existing entry alone, so client cells and the blanks of an
                // earlier range win. A row that exists only through the range is created here,
                // with a null row object.
                layout[row].entries.try_emplace(column, RowLayout::Entry{nullptr, xf});
            }
        }
    }

    // DIMENSIONS.
    int32_t first_column = 0;
    int32_t last_column = 0;
    first_row_ = layout.empty() ? 0 : layout.begin()->first;
    // With -1 for an empty sheet, the row bound written below becomes 0 and the block loop does
    // not run.
    last_row_ = layout.empty() ? -1 : layout.rbegin()->first;
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        // The first row sets the minimum outright; taking the minimum with the initial 0 would
        // always give 0.
        first_column = it == layout.begin() ? it->second.FirstColumn()
                                            : std::min(first_column, it->second.FirstColumn());
        last_column = std::max(last_column, it->second.LastColumn());
    }
    s.WriteRecordHeader(0x0200, 14);
    s.WriteDWord(static_cast<uint32_t>(first_row_));
    // The upper bounds are exclusive: rows 3 to 9 are written as 3 and 10.
    s.WriteDWord(static_cast<uint32_t>(last_row_ + 1));
    s.WriteWord(static_cast<uint16_t>(first_column));
    s.WriteWord(static_cast<uint16_t>(layout.empty() ? 0 : last_column + 1));
    s.WriteWord(0);

    // Row blocks of 32 row indexes from the first row.
    for (int32_t block = first_row_; block <= last_row_; block += kRowsPerBlock) {
        const auto begin = layout.lower_bound(block);
        const auto end = layout.lower_bound(block + kRowsPerBlock);
        if (begin == end) {
            continue;
        }
        const uint64_t block_start = s.Tell();
        // The ROW records of the block stand together ahead of its cell records; the DBCELL
        // offsets below assume this order.
        for (auto it = begin; it != end; ++it) {
            const RowLayout& r = it->second;
            const int32_t height = r.row != nullptr ? r.row->Height() : -1;
            s.WriteRecordHeader(0x0208, 16);
            s.WriteWord(static_cast<uint16_t>(it->first));
            s.WriteWord(static_cast<uint16_t>(r.FirstColumn()));
            s.WriteWord(static_cast<uint16_t>(r.LastColumn() + 1));
            // A height of 15 points is written as 300. Without a set height the top bit marks the
            // default, and the option bits below lack 0x40, the mark of an explicit height.
            s.WriteWord(height == -1 ? 0x8000 : static_cast<uint16_t>((height * 20) & 0x7FFF));
            s.WriteWord(0);
            s.WriteWord(0);
            s.WriteDWord(height == -1 ? 0x00000100 : 0x00000140);
        }
        std::vector<uint64_t> positions;
        for (auto it = begin; it != end; ++it) {
            positions.push_back(s.Tell());
            WriteRowCells(s, it->first, it->second);
        }
        // DBCELL: back to the first ROW record, then to each row's first cell record (the
        // first one counted from the end of the first ROW record).
        const uint64_t dbcell = s.Tell();
        s.WriteRecordHeader(0x00D7, static_cast<uint16_t>(4 + 2 * positions.size()));
        s.WriteDWord(static_cast<uint32_t>(dbcell - block_start));
        for (size_t i = 0; i < positions.size(); ++i) {
            // Example: ROW records at 1000 and 1020, cells at 1040 and 1050, DBCELL at 1060. The
            // distance back is 60, the first offset 1040 - 1020 = 20, and the second 1050 - 1040 =
            // 10.
            const uint64_t from = i == 0 ? block_start + kRowRecordSize : positions[i - 1];
            s.WriteWord(static_cast<uint16_t>(positions[i] - from));
        }
    }

    // WINDOW2.
    s.WriteRecordHeader(0x023E, 18);
    s.WriteWord(0x06B6);
    for (int i = 0; i < 6; ++i) {
        s.WriteWord(0);
    }
    s.WriteDWord(0);

    // MERGEDCELLS, split into records of at most 1,027 ranges as readers expect.
    std::vector<std::array<int32_t, 4>> ranges;
    for (const auto& range : merged_) {
        // Since the corners are ordered, testing the low ends against the upper limits and the
        // high ends against 0 drops exactly the ranges that lie wholly off the sheet.
        if (range[0] <= kMaxColumn && range[1] <= kMaxRow && range[2] >= 0 && range[3] >= 0) {
            ranges.push_back({std::max(range[0], 0), std::max(range[1], 0),
                              std::min(range[2], kMaxColumn), std::min(range[3], kMaxRow)});
        }
    }
    for (size_t start = 0; start < ranges.size(); start += 1027) {
        const size_t count = std::min<size_t>(1027, ranges.size() - start);
        // A full record holds 2 + 8 * 1027 = 8,218 bytes, within the BIFF8 limit of 8,224; one
        // more range would need 8,226.
        s.WriteRecordHeader(0x00E5, static_cast<uint16_t>(2 + 8 * count));
        s.WriteWord(static_cast<uint16_t>(count));
        for (size_t i = start; i < start + count; ++i) {
            // The record wants both rows before both columns, unlike the column-first order in
            // which ranges are stored.
            s.WriteWord(static_cast<uint16_t>(ranges[i][1]));
            s.WriteWord(static_cast<uint16_t>(ranges[i][3]));
            s.WriteWord(static_cast<uint16_t>(ranges[i][0]));
            s.WriteWord(static_cast<uint16_t>(ranges[i][2]));
        }
    }
    WriteEof(s);
}

// ---- Workbook ----

std::unique_ptr<IZRExcelStore> CreateExcelStore(const std::u16string& file_name) {
    auto store = std::make_unique<CZRExcelStore>(file_name);
    if (!store->IsOpen()) {
        return nullptr;
    }
    return store;
}

CZRExcelStore::CZRExcelStore(const std::u16string& file_name) : CZRExcelParent(nullptr) {
    // These take indexes 0 to 7. The PALETTE record leaves them out, so their number must match
    // kBuiltInColours.
    colours_ = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                {0, 0, 255}, {255, 255, 0},   {255, 0, 255}, {0, 255, 255}};
    const hmp::platform::StorageResult opened =
        CompoundFile::Create(file_name, kStorageMode, storage_);
    // After a failure here or at the stream below, open_ stays false; CreateExcelStore then
    // returns null and Close does nothing.
    if (opened != hmp::platform::kStorageOk) {
        std::fprintf(stderr, "Error (%d) opening doc file: %s\n", opened,
                     hmp::platform::ToUtf8(file_name).c_str());
        return;
    }
    storage_->SetClass(StorageClassId::FromFields(
        0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}));
    CompoundStream* stream = nullptr;
    const hmp::platform::StorageResult created =
        storage_->CreateStream(u"Workbook", kStorageMode, stream);
    if (created != hmp::platform::kStorageOk) {
        std::fprintf(stderr, "Error (%d) opening Excel Document Stream.\n", created);
        return;
    }
    SetStream(stream);
    xf_table_ = BuiltInXFTable();
    open_ = true;
}

CZRExcelStore::~CZRExcelStore() {
    // Runs in the destructor body, while the sheets and tables that Close writes still exist.
    // After an explicit Close it returns at once.
    Close();
    hmp::reports::ReleaseBlocks(blocks_);
}

bool CZRExcelStore::Close() {
    if (!open_) {
        return false;
    }
    // Cleared first, so that a second call, including the one from the destructor, cannot write
    // the workbook again.
    open_ = false;
    // Must come before the globals, which write the XF table, and before the sheets, whose layout
    // reads the cells' XF indexes.
    for (CZRExcelCell* cell : cells_to_resolve_) {
        cell->ResolveXF(xf_table_);
    }
    WriteGlobals();
    for (auto& [index, sheet] : sheets_) {
        sheet->Write(*this);
    }
    // A sheet's offset is known only once everything before it is written, so the placeholders in
    // the globals are filled in afterwards.
    for (auto& [index, sheet] : sheets_) {
        Seek(static_cast<int64_t>(sheet->BoundSheetPosition()));
        WriteDWord(static_cast<uint32_t>(sheet->BofPosition()));
    }
    Seek(-1);
    // The store lets go of the stream before the storage it came from is closed and destroyed.
    SetStream(nullptr);
    const hmp::platform::StorageResult committed = storage_->Close();
    storage_.reset();
    if (committed != hmp::platform::kStorageOk) {
        std::fprintf(stderr, "Error (%d) writing the workbook file.\n", committed);
        return false;
    }
    return true;
}

void CZRExcelStore::WriteGlobals() {
    WriteBof(*this, 0x0005);

    WriteRecordHeader(0x003D, 18);
    for (uint16_t value : {0, 0, 12000, 9000, 0x0038, 0, 0, 1, 600}) {
        WriteWord(value);
    }

    fonts_.Write(*this);
    formats_.Write(*this);
    for (const CZRExcelXF& xf : xf_table_) {
        xf.Write(*this);
    }

    static constexpr uint8_t kStyles[6][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    for (const auto& style : kStyles) {
        WriteRecordHeader(0x0293, 4);
        // The top bit marks a built-in style, the rest is the XF index: 16 is written as 0x8010.
        WriteWord(static_cast<uint16_t>(style[0] | 0x8000));
        WriteByte(style[1]);
        WriteByte(0xFF);
    }
    // Written only once a colour beyond the built-in ones was added. The size is fixed at 2 + 4 *
    // 56 = 226 bytes, so unused slots are filled with black.
    if (colours_.size() > kBuiltInColours) {
        WriteRecordHeader(0x0092, 226);
        WriteWord(56);
        for (size_t i = kBuiltInColours; i < kMaxColours; ++i) {
            const Colour c = i < colours_.size() ? colours_[i] : Colour{0, 0, 0};
            WriteByte(c[0]);
            WriteByte(c[1]);
            WriteByte(c[2]);
            WriteByte(0);
        }
    }

    for (auto& [index, sheet] : sheets_) {
        const std::u16string name(ClampUtf16(sheet->GetName(), 255));
        WriteRecordHeader(0x0085, static_cast<uint16_t>(8 + 2 * name.size()));
        // Taken after the record header, so it addresses the four offset bytes that Close
        // overwrites.
        sheet->SetBoundSheetPosition(Tell());
        WriteDWord(0x0000FFFF);
        WriteByte(0);
        WriteByte(0);
        WriteByte(static_cast<uint8_t>(name.size()));
        WriteByte(1);
        for (char16_t c : name) {
            WriteWord(c);
        }
    }
    WriteEof(*this);
}

IZRExcelSheet* CZRExcelStore::AddSheet(const char16_t* name) {
    return AddSheet(std::u16string(name != nullptr ? name : u""));
}

IZRExcelSheet* CZRExcelStore::AddSheet(const std::u16string& name) {
    // Names are compared exactly, and a name already present returns its sheet instead of adding a
    // second one.
    for (auto& [index, sheet] : sheets_) {
        if (sheet->GetName() == name) {
            return sheet.get();
        }
    }
    const int32_t index = static_cast<int32_t>(sheets_.size());
    auto& sheet = sheets_[index];
    sheet = std::make_unique<CZRExcelSheet>(this, name);
    sheet->SetStream(Stream());
    // The entry was just inserted, so GetSheet finds it and does not call back into AddSheet.
    return GetSheet(index);
}

IZRExcelSheet* CZRExcelStore::GetSheet(int32_t index) {
    const auto it = sheets_.find(index);
    if (it != sheets_.end()) {
        return it->second.get();
    }
    // The missing index only supplies the name; the sheet goes to the next free position. In an
    // empty workbook GetSheet(5) creates "Sheet 6" at index 0, and asking again finds it by name.
    return AddSheet(u"Sheet " + hmp::platform::FromUtf8(std::to_string(index + 1)));
}

int16_t CZRExcelStore::ColourIndex(uint8_t red, uint8_t green, uint8_t blue) {
    const Colour wanted{red, green, blue};
    for (size_t i = 0; i < colours_.size(); ++i) {
        if (colours_[i] == wanted) {
            return static_cast<int16_t>(i);
        }
    }
    if (colours_.size() < kMaxColours) {
        colours_.push_back(wanted);
        return static_cast<int16_t>(colours_.size() - 1);
    }
    // The palette is full: indexes past it name system colours, so the nearest colour of the
    // list stands in.
    size_t best = 0;
    int32_t best_distance = INT32_MAX;
    for (size_t i = 0; i < colours_.size(); ++i) {
        int32_t distance = 0;
        for (int k = 0; k < 3; ++k) {
            const int32_t d = int32_t(colours_[i][k]) - int32_t(wanted[k]);
            distance += d * d;
        }
        // Distance is the sum of squared channel differences, at most 3 * 255 * 255 = 195,075:
        // (250, 0, 0) is 25 away from pure red. The strict comparison gives ties to the lowest
        // index.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return static_cast<int16_t>(best);
}

void CZRExcelStore::RegisterCell(CZRExcelCell* cell) {
    cells_to_resolve_.push_back(cell);
}

namespace hmp::reports {

void ReleaseBlocks(BlockList& list) {
    // A count of 0 or less on entry skips the loop and leaves the owner as it is.
    while (list.use_count > 0) {
        if (--list.use_count == 0) {
            list.owner = 0;
        }
    }
    // Resetting one by one fixes the order of release, which clear alone would not promise.
    // Counting from size and using i - 1 keeps the unsigned index from wrapping.
    for (size_t i = list.blocks.size(); i > 0; --i) {
        list.blocks[i - 1].reset();
    }
    list.blocks.clear();
    list.count = 0;
}

}  // namespace hmp::reports
