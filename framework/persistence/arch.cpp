/*
 * Gives a typed stream with a fixed direction over one file or memory buffer, and layers nested
 * tagged blocks on it. The block layer works through the archive itself, so block headers and
 * ordinary values share one position and one sticky failure flag. While storing, a block gets a
 * provisional header that is rewritten once its end and links are known; while loading, headers
 * are checked before they are entered or followed. Begin and end calls must be paired, and after
 * the last top-level container ends, FlushPendingBlock has to write its final header.
 */
#include "framework/persistence/arch.h"

#include <limits>
#include <new>

#include "framework/persistence/file.h"
#include "framework/persistence/memory_file.h"

using namespace hmp::persistence;

namespace {

// One tag byte plus three int32 fields: 1 + 3 * 4 = 13. A leaf has only its tag and end, 1 + 4 =
// 5. Both must match what WriteHeader writes.
constexpr int32_t kContainerHeaderSize = 13;
constexpr int32_t kLeafHeaderSize = 5;

bool IsContainer(uint8_t tag) {
    return tag < CZRBlockSerializer::kFirstLeafTag;
}

int32_t HeaderSize(uint8_t tag) {
    return IsContainer(tag) ? kContainerHeaderSize : kLeafHeaderSize;
}

// The fixed buffer an archive without data writes into.
constexpr size_t kDefaultMemorySize = 5120;

}  // namespace

CZRBlockSerializer::CZRBlockSerializer(IZRBaseFileStream& stream, bool storing)
    : m_stream(stream), m_storing(storing) {}

void CZRBlockSerializer::WriteHeader(const SZRBlockRecord& record) {
    m_stream << record.tag << record.end;
    if (IsContainer(record.tag)) {
        m_stream << record.firstChild << record.nextSibling;
    }
}

// Returns false without setting the failure flag when no byte is left, so the plain end of a file
// is no error; a truncated or unsound header does set it.
bool CZRBlockSerializer::ReadHeader(SZRBlockRecord& record) {
    const int64_t position = m_stream.Tell();
    const int64_t length = m_stream.GetLength();
    if (position < 0 || position > std::numeric_limits<int32_t>::max() ||
        m_stream.GetRemaining() < 1) {
        return false;
    }
    record = SZRBlockRecord{};
    record.position = static_cast<int32_t>(position);
    m_stream >> record.tag;
    // The tag is already consumed, hence the minus one: a container needs 12 more bytes, a leaf 4.
    if (m_stream.GetRemaining() < HeaderSize(record.tag) - 1) {
        m_stream.SetFailed();
        return false;
    }
    m_stream >> record.end;
    if (IsContainer(record.tag)) {
        m_stream >> record.firstChild >> record.nextSibling;
    }
    // Children lie inside the block and siblings after it, so every link leads forward and a
    // damaged file cannot send a search round in circles.
    const int64_t dataStart = position + HeaderSize(record.tag);
    // For a container at 0 with end 30 in a 50-byte file, the first child may lie at 13 to 29 and
    // the next sibling at 30 to 49. Leaves pass the link tests because the reset record keeps both
    // links at -1.
    const bool sound = !m_stream.IsFailed() && record.end >= dataStart && record.end <= length &&
                       (record.firstChild == -1 ||
                        (record.firstChild >= dataStart && record.firstChild < record.end)) &&
                       (record.nextSibling == -1 ||
                        (record.nextSibling >= record.end && record.nextSibling < length));
    if (!sound) {
        m_stream.SetFailed();
    }
    return sound;
}

bool CZRBlockSerializer::ReadHeaderAt(int32_t position, SZRBlockRecord& record) {
    return m_stream.Seek(position, kSeekBegin) && m_stream.Tell() == position && ReadHeader(record);
}

// Rewrites the header in place and returns to the old position, so that storing goes on where it
// was. The tag must not have changed, since it decides the header's length.
void CZRBlockSerializer::PatchHeader(const SZRBlockRecord& record) {
    const int64_t position = m_stream.Tell();
    m_stream.Seek(record.position, kSeekBegin);
    WriteHeader(record);
    m_stream.Seek(position, kSeekBegin);
}

// Leaves are passed over, so a container begun inside a leaf is linked to the container around
// that leaf. A closed container still counts while it waits for its sibling link.
int32_t CZRBlockSerializer::InnermostContainer() const {
    for (size_t i = m_records.size(); i > 0; --i) {
        if (IsContainer(m_records[i - 1].tag)) {
            return static_cast<int32_t>(i - 1);
        }
    }
    return -1;
}

// Suppose A at 0 is open and B begins at 13: B becomes A's first child. B closes at 30 and C
// begins there: B is found closed, gets next sibling 30, is rewritten and dropped, while A keeps
// first child 13. Leaves are recorded but not linked.
void CZRBlockSerializer::LinkBlock(SZRBlockRecord record) {
    if (IsContainer(record.tag)) {
        const int32_t index = InnermostContainer();
        if (index >= 0) {
            SZRBlockRecord& container = m_records[static_cast<size_t>(index)];
            if (container.closed != 0) {
                container.nextSibling = record.position;
                PatchHeader(container);
                m_records.erase(m_records.begin() + index);
            } else if (container.firstChild == -1) {
                container.firstChild = record.position;
            }
        }
    }
    m_records.push_back(record);
}

bool CZRBlockSerializer::BeginBlock(uint8_t tag) {
    if (m_storing) {
        const int64_t position = m_stream.Tell();
        if (m_stream.IsFailed() || position < 0 ||
            position > std::numeric_limits<int32_t>::max() - kContainerHeaderSize) {
            m_stream.SetFailed();
            return false;
        }
        SZRBlockRecord record;
        // The provisional end is the header's own position, which ReadHeader rejects, so a block
        // that was never closed cannot be entered on loading.
        record.position = record.end = static_cast<int32_t>(position);
        record.tag = tag;
        WriteHeader(record);
        LinkBlock(record);
        return !m_stream.IsFailed();
    }
    const int64_t position = m_stream.Tell();
    if (m_stream.IsFailed() || position < 0 || m_stream.GetRemaining() < 1) {
        return false;
    }
    uint8_t found = 0;
    // Peeks at the tag and steps back, so a caller can try one tag after another for optional
    // blocks without losing its place.
    m_stream >> found;
    m_stream.Seek(position, kSeekBegin);
    if (found != tag) {
        return false;
    }
    SZRBlockRecord record;
    if (!ReadHeader(record)) {
        m_stream.Seek(position, kSeekBegin);
        return false;
    }
    m_records.push_back(record);
    return true;
}

// Closes the last record that is still open; closed ones after it are containers waiting for a
// sibling link. Without an open block it returns false and leaves the failure flag alone.
bool CZRBlockSerializer::EndBlockWrite() {
    size_t index = m_records.size();
    while (index > 0 && m_records[index - 1].closed != 0) {
        --index;
    }
    if (index == 0) {
        return false;
    }
    SZRBlockRecord& block = m_records[index - 1];
    const int64_t end = m_stream.Tell();
    if (end < 0 || end > std::numeric_limits<int32_t>::max()) {
        m_stream.SetFailed();
        return false;
    }
    block.closed = 1;
    block.end = static_cast<int32_t>(end);
    if (IsContainer(block.tag)) {
        // Once the parent ends, a waiting child can get no further sibling, so its header is
        // final. The parent itself stays recorded until a sibling begins, its own parent ends or
        // it is flushed.
        for (size_t i = index; i < m_records.size(); ++i) {
            PatchHeader(m_records[i]);
        }
        m_records.resize(index);
    } else {
        PatchHeader(block);
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index - 1));
    }
    return !m_stream.IsFailed();
}

bool CZRBlockSerializer::EndBlock() {
    if (m_storing) {
        return EndBlockWrite();
    }
    if (m_records.empty()) {
        return false;
    }
    const SZRBlockRecord record = m_records.back();
    m_records.pop_back();
    if (m_stream.Tell() < record.end) {
        return m_stream.Seek(record.end, kSeekBegin);
    }
    return true;
}

bool CZRBlockSerializer::SkipToBlockEnd() {
    if (m_storing || m_records.empty()) {
        return false;
    }
    if (m_stream.Tell() < m_records.back().end) {
        return m_stream.Seek(m_records.back().end, kSeekBegin);
    }
    return true;
}

// The search does not enter the found block: to read it, a caller seeks to the returned position
// and calls BeginBlock. As LinkBlock links containers only, a leaf tag in an archive stored that
// way matches just a header at the starting position.
int32_t CZRBlockSerializer::FindBlock(SZRBlockSearch& search) {
    search.records.clear();
    if (m_storing) {
        return -1;
    }
    SZRBlockRecord record;
    if (!ReadHeader(record)) {
        return -1;
    }
    search.records.push_back(record);
    if (record.tag == search.tag) {
        return record.position;
    }
    return SeekNextBlock(search);
}

// Goes on from the path kept in the search, so calling it again after a match gives the next one.
// Each link is cleared as it is taken: with A holding B, and C following B, the first pass takes
// A's child link to B and the second B's sibling link to C. A record with no links left is popped.
int32_t CZRBlockSerializer::SeekNextBlock(SZRBlockSearch& search) {
    while (!search.records.empty()) {
        SZRBlockRecord& last = search.records.back();
        if (last.firstChild == -1 && last.nextSibling == -1) {
            search.records.pop_back();
            continue;
        }
        int32_t next = 0;
        if (last.firstChild != -1) {
            next = last.firstChild;
            last.firstChild = -1;
        } else {
            next = last.nextSibling;
            last.nextSibling = -1;
        }
        SZRBlockRecord record;
        if (!ReadHeaderAt(next, record)) {
            search.records.clear();
            return -1;
        }
        search.records.push_back(record);
        if (record.tag == search.tag) {
            return record.position;
        }
    }
    return -1;
}

bool CZRBlockSerializer::CheckReadLimit(int64_t byteCount) {
    if (m_storing || m_records.empty()) {
        return true;
    }
    if (m_records.back().end < m_stream.Tell() + byteCount) {
        m_overrun = true;
        m_stream.SetFailed();
        return false;
    }
    return true;
}

void CZRBlockSerializer::FlushPendingBlock() {
    if (m_storing && !m_records.empty() && IsContainer(m_records.back().tag) &&
        m_records.back().closed != 0) {
        PatchHeader(m_records.back());
        m_records.pop_back();
    }
}

CZRArch::CZRArch(IZRBaseFileStream* file, bool loading)
    : CZRBlockSerializer(*this, !loading), m_file(file), m_storing(!loading) {}

CZRArch::CZRArch(const char16_t* path, bool loading)
    : CZRBlockSerializer(*this, !loading), m_storing(!loading) {
    std::unique_ptr<CZRFile> file = OpenFile(path, loading ? 5 : 14);
    if (loading && file != nullptr && file->IsOpen()) {
        // One read of the whole file instead of a file call per value. An empty file, or one
        // that cannot be read whole, is read from the disk as before.
        const int64_t length = file->GetLength();
        if (length > 0 && length <= std::numeric_limits<int32_t>::max()) {
            const auto size = static_cast<size_t>(length);
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
            if (bytes != nullptr && file->Read(bytes.get(), size, kTypeOneByte) == size) {
                // Moving the pointer does not move the bytes, so the address given to the memory
                // file stays valid. m_loadedBytes is declared before m_ownedFile and is therefore
                // destroyed after it.
                auto memory = std::make_unique<CZRMemoryFile>(bytes.get(), size);
                m_loadedBytes = std::move(bytes);
                m_memory = memory.get();
                m_ownedFile = std::move(memory);
                m_file = m_ownedFile.get();
                return;
            }
            file->Seek(0, kSeekBegin);
        }
    }
    // A file that did not open is kept too. If m_file is null here, the methods below give their
    // no-file answers, and IsOpen returns false.
    m_ownedFile = std::move(file);
    m_file = m_ownedFile.get();
}

CZRArch::CZRArch(void* data, size_t size, bool loading)
    : CZRBlockSerializer(*this, !loading), m_storing(!loading) {
    // Loading without data reads nothing, rather than 5120 zero bytes that look like values.
    std::unique_ptr<CZRMemoryFile> memory;
    if (data != nullptr || loading) {
        memory = std::make_unique<CZRMemoryFile>(data, data != nullptr ? size : 0);
    } else {
        memory = std::make_unique<CZRMemoryFile>(kDefaultMemorySize);
    }
    m_memory = memory.get();
    m_ownedFile = std::move(memory);
    m_file = m_ownedFile.get();
}

CZRArch::~CZRArch() = default;

bool CZRArch::Lock(int32_t timeout) {
    return m_file != nullptr && m_file->Lock(timeout);
}

// With no file there is nothing to release, so this succeeds and previousCount is left unwritten.
bool CZRArch::Unlock(int32_t count, int32_t* previousCount) {
    return m_file == nullptr || m_file->Unlock(count, previousCount);
}

bool CZRArch::IsLocked() const {
    return m_file != nullptr && m_file->IsLocked();
}

bool CZRArch::IsOpen() {
    return m_file != nullptr && m_file->IsOpen();
}

bool CZRArch::IsEOF() {
    return m_file == nullptr || m_file->IsEOF();
}

int64_t CZRArch::GetLength() {
    if (m_memory != nullptr) {
        return m_memory->LengthUnlocked();
    }
    return m_file != nullptr ? m_file->GetLength() : 0;
}

size_t CZRArch::Read(void* destination, size_t byteCount, int32_t typeCode) {
    if (m_file == nullptr || IsFailed()) {
        return 0;
    }
    if (m_memory != nullptr) {
        return m_memory->ReadUnlocked(destination, byteCount);
    }
    return m_file->Read(destination, byteCount, typeCode);
}

size_t CZRArch::Write(const void* source, size_t byteCount, int32_t typeCode) {
    if (m_file == nullptr || IsFailed()) {
        return 0;
    }
    return m_file->Write(source, byteCount, typeCode);
}

char16_t CZRArch::ReadChar() {
    return m_file != nullptr ? m_file->ReadChar() : 0;
}

bool CZRArch::UngetChar(char16_t c) {
    return m_file != nullptr && m_file->UngetChar(c);
}

bool CZRArch::WriteChar(char16_t c) {
    return m_file != nullptr && m_file->WriteChar(c);
}

int32_t CZRArch::ReadLine(char16_t* buffer, int32_t capacity) {
    return m_file != nullptr ? m_file->ReadLine(buffer, capacity) : 0;
}

int32_t CZRArch::WriteString(const char16_t* text) {
    return m_file != nullptr ? m_file->WriteString(text) : 0;
}

bool CZRArch::Flush() {
    return m_file != nullptr && m_file->Flush();
}

// Not blocked by the failure flag, which BeginBlock relies on to put the position back after a bad
// header.
bool CZRArch::Seek(int64_t offset, int32_t origin) {
    return m_file != nullptr && m_file->Seek(offset, origin);
}

int64_t CZRArch::Tell() {
    if (m_memory != nullptr) {
        return m_memory->TellUnlocked();
    }
    return m_file != nullptr ? m_file->Tell() : -1;
}

bool CZRArch::Close() {
    return m_file == nullptr || m_file->Close();
}
