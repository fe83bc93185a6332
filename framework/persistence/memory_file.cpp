/*
 * Serves the stream operations from a byte buffer that is either owned, and then fixed or
 * growable, or a view of the caller's bytes. Writers first ask Grow for room and then store what
 * fits, so a refused growth shows as a short count or false. The position never exceeds the size,
 * which keeps the many unsigned subtractions m_size - m_position from wrapping. Resize, Grow and
 * CloseBuffer take no lock: callers hold it, or are constructors.
 */
#include "framework/persistence/memory_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/persistence/lock_bracket_p.h"
#include "platform/byte_order.h"

using namespace hmp::persistence;
using hmp::platform::LoadUtf16Unit;
using hmp::platform::StoreLittleEndian;

namespace {

// Buffers stay addressable by the int32 offsets of the stored formats.
constexpr size_t kMaxMemoryFileSize = 0x7FFFFFFF;

IZRSyncObject* FileLock() {
    IZRThreadManager* manager = GetThreadManager();
    return manager != nullptr ? manager->CreateLock(0) : nullptr;
}

}  // namespace

CZRMemoryFile::CZRMemoryFile(size_t size) : m_lock(FileLock()) {
    Resize(size);
}

CZRMemoryFile::CZRMemoryFile(void* data, size_t size) : m_lock(FileLock()) {
    Attach(data, size);
}

CZRMemoryFile::CZRMemoryFile(size_t size, size_t growthStep)
    : m_growable(true), m_growthStep(growthStep), m_lock(FileLock()) {
    Resize(size);
}

bool CZRMemoryFile::Resize(size_t size, bool amortized) {
    if (size > kMaxMemoryFileSize) {
        return false;
    }
    if (m_owned && size <= m_capacity) {
        if (size > m_size) {
            // Bytes past the old length may remain from before a shrink, so they are cleared to
            // read as zero, like a new buffer.
            std::memset(m_buffer + m_size, 0, size - m_size);
        }
        m_size = size;
        m_position = std::min(m_position, m_size);
        return true;
    }
    // Growth while writing doubles the allocation, so a file written in small pieces is not
    // copied once per write; the length stays the requested size.
    size_t capacity = size == 0 ? 1 : size;
    // With capacity 100 and a request for 120, 200 bytes are allocated. m_capacity stays within
    // the limit, so doubling it cannot overflow.
    if (amortized && m_owned) {
        capacity = std::max(capacity, std::min(m_capacity * 2, kMaxMemoryFileSize));
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity]());
    if (!buffer) {
        return false;
    }
    // The copy must precede the move into m_owned, which frees the old buffer m_buffer may point
    // into. A view has no owned buffer, so it arrives here and becomes an owned copy.
    if (m_buffer != nullptr) {
        std::memcpy(buffer.get(), m_buffer, std::min(m_size, size));
    }
    m_owned = std::move(buffer);
    m_buffer = m_owned.get();
    m_capacity = capacity;
    m_size = size;
    m_position = std::min(m_position, m_size);
    return true;
}

// Adds byteCount plus as many whole steps as fit in it. At size and position 100 with step 64, a
// write of 150 asks for 100 + 150 + 128 = 378. The room counts as length, so GetLength can exceed
// what was written, while Tell gives the end of the last write.
void CZRMemoryFile::Grow(size_t byteCount) {
    if (!m_growable || !m_owned || m_buffer == nullptr) {
        return;
    }
    if (m_size - m_position > byteCount) {
        return;
    }
    const size_t steps = m_growthStep == 0 ? 0 : byteCount / m_growthStep;
    if (byteCount > kMaxMemoryFileSize) {
        return;
    }
    Resize(m_size + byteCount + m_growthStep * steps, true);
}

void CZRMemoryFile::EnsureRoom(size_t byteCount) {
    LockBracket bracket(m_lock);
    Grow(byteCount);
}

bool CZRMemoryFile::IsOpen() {
    LockBracket bracket(m_lock);
    return m_buffer != nullptr;
}

bool CZRMemoryFile::IsEOF() {
    LockBracket bracket(m_lock);
    return m_position >= m_size;
}

int64_t CZRMemoryFile::GetLength() {
    LockBracket bracket(m_lock);
    return static_cast<int64_t>(m_size);
}

size_t CZRMemoryFile::Read(void* destination, size_t byteCount, int32_t /*typeCode*/) {
    LockBracket bracket(m_lock);
    if (m_buffer == nullptr || m_position >= m_size || destination == nullptr) {
        return 0;
    }
    const size_t count = std::min(byteCount, m_size - m_position);
    std::memcpy(destination, m_buffer + m_position, count);
    m_position += count;
    return count;
}

size_t CZRMemoryFile::Write(const void* source, size_t byteCount, int32_t /*typeCode*/) {
    LockBracket bracket(m_lock);
    Grow(byteCount);
    if (m_buffer == nullptr || m_position >= m_size || source == nullptr) {
        return 0;
    }
    // A buffer that cannot grow takes what fits: at position 8 of 10, a write of 5 bytes stores 2
    // and returns 2.
    const size_t count = std::min(byteCount, m_size - m_position);
    std::memcpy(m_buffer + m_position, source, count);
    m_position += count;
    return count;
}

char16_t CZRMemoryFile::ReadChar() {
    LockBracket bracket(m_lock);
    Grow(2);
    if (m_buffer == nullptr || m_size - m_position < 2) {
        return 0;
    }
    const char16_t c = LoadUtf16Unit(m_buffer + m_position);
    m_position += 2;
    return c;
}

// Stores c over the unit before the position instead of comparing it as CZRFile does, so in a view
// the caller's bytes change.
bool CZRMemoryFile::UngetChar(char16_t c) {
    LockBracket bracket(m_lock);
    if (m_buffer == nullptr || m_position < 2) {
        return false;
    }
    m_position -= 2;
    StoreLittleEndian(c, m_buffer + m_position);
    return true;
}

bool CZRMemoryFile::WriteChar(char16_t c) {
    LockBracket bracket(m_lock);
    Grow(2);
    if (m_buffer == nullptr || m_size - m_position < 2) {
        return false;
    }
    StoreLittleEndian(c, m_buffer + m_position);
    m_position += 2;
    return true;
}

// The result is in bytes, unlike CZRFile's count of units: AB gives 6. Measuring leaves the
// position alone; reading moves it past the text and one line break. If the buffer fills first,
// the rest of the line stays for the next call.
int32_t CZRMemoryFile::ReadLine(char16_t* buffer, int32_t capacity) {
    LockBracket bracket(m_lock);
    if (m_buffer == nullptr) {
        return 0;
    }
    const bool measuring = buffer == nullptr || capacity <= 0;
    const size_t limit = measuring ? SIZE_MAX : static_cast<size_t>(capacity - 1);
    auto unitAt = [this](size_t offset) -> char16_t { return LoadUtf16Unit(m_buffer + offset); };
    size_t offset = m_position;
    size_t units = 0;
    while (units < limit && m_size >= 2 && offset <= m_size - 2) {
        const char16_t c = unitAt(offset);
        if (c == u'\n' || c == u'\r') {
            break;
        }
        if (!measuring) {
            buffer[units] = c;
        }
        ++units;
        offset += 2;
    }
    if (!measuring) {
        buffer[units] = 0;
        size_t next = offset;
        if (m_size >= 2 && next <= m_size - 2) {
            const char16_t c = unitAt(next);
            if (c == u'\r') {
                next += 2;
                if (next <= m_size - 2 && unitAt(next) == u'\n') {
                    next += 2;
                }
            } else if (c == u'\n') {
                next += 2;
            }
        }
        m_position = next;
    }
    return static_cast<int32_t>(units * 2 + 2);
}

int32_t CZRMemoryFile::WriteString(const char16_t* text) {
    LockBracket bracket(m_lock);
    if (text == nullptr) {
        return 0;
    }
    const size_t length = std::char_traits<char16_t>::length(text);
    // Room for the whole text is asked for at once; the closing zero is not stored.
    Grow(length * 2);
    int32_t written = 0;
    while (text[written] != 0 && m_buffer != nullptr && m_size - m_position >= 2) {
        StoreLittleEndian(text[written], m_buffer + m_position);
        m_position += 2;
        ++written;
    }
    return written;
}

bool CZRMemoryFile::Flush() {
    return true;
}

bool CZRMemoryFile::Seek(int64_t offset, int32_t origin) {
    LockBracket bracket(m_lock);
    int64_t target = 0;
    switch (origin) {
        case kSeekBegin:
            target = offset;
            break;
        case kSeekCurrent:
            target = static_cast<int64_t>(m_position) + offset;
            break;
        case kSeekEnd:
            target = static_cast<int64_t>(m_size) + offset;
            break;
        default:
            target = static_cast<int64_t>(m_position);
            break;
    }
    // Too far back also lands at the end, not the start: with size 10, -11 from the end gives -1
    // and so 10.
    m_position = (target < 0 || target > static_cast<int64_t>(m_size))
                     ? m_size
                     : static_cast<size_t>(target);
    return m_buffer != nullptr;
}

int64_t CZRMemoryFile::Tell() {
    LockBracket bracket(m_lock);
    return static_cast<int64_t>(m_position);
}

// Viewed bytes are merely forgotten, as the caller owns them. m_growable stays, but Grow needs an
// owned buffer, so a closed file stays closed until SetCapacity or Attach.
void CZRMemoryFile::CloseBuffer() {
    m_owned.reset();
    m_buffer = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_position = 0;
}

bool CZRMemoryFile::Close() {
    LockBracket bracket(m_lock);
    CloseBuffer();
    return true;
}

void CZRMemoryFile::Attach(void* data, size_t size) {
    LockBracket bracket(m_lock);
    CloseBuffer();
    m_buffer = static_cast<uint8_t*>(data);
    m_size = data != nullptr ? size : 0;
    // Nothing sets this again, so the file stays fixed even if SetCapacity later gives it an owned
    // buffer.
    m_growable = false;
}

uint8_t* CZRMemoryFile::Detach() {
    LockBracket bracket(m_lock);
    uint8_t* viewed = m_owned ? nullptr : m_buffer;
    CloseBuffer();
    return viewed;
}

bool CZRMemoryFile::SetCapacity(size_t size) {
    LockBracket bracket(m_lock);
    return Resize(size) && m_buffer != nullptr;
}

// The pointer goes stale once the buffer is reallocated or closed, so fetch it again after a write
// that may grow the file.
uint8_t* CZRMemoryFile::GetBuffer() {
    LockBracket bracket(m_lock);
    return m_buffer;
}

std::unique_ptr<CZRMemoryFile> CreateMemoryFile(size_t size, size_t growthStep) {
    return std::unique_ptr<CZRMemoryFile>(new (std::nothrow) CZRMemoryFile(size, growthStep));
}
