/*
 * Keeps one named file on a buffered C stream, offered as byte blocks, UTF-16 units and lines, and
 * finds the user's documents folder. Public operations take the object's lock and pass the work to
 * private helpers that take none, so helpers can call one another inside one bracket. They share
 * the stream, the direction of the last transfer and a cached length and position, where -1 means
 * unknown. The name and flags outlive the stream, so renaming, deleting and the destructor still
 * work after a close.
 */
#include "framework/persistence/file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "framework/persistence/lock_bracket_p.h"
#include "platform/utf.h"

using namespace hmp::persistence;

namespace hmp::persistence {

// The create flag picks the base letter, and '+' is added when the access that letter lacks is
// also wanted. Writing alone (2) gives "r+", which fails unless the file exists, while "w" empties
// an existing file.
std::string FileModeText(int32_t flags) {
    std::string mode = (flags & kFileCreate) != 0 ? "w" : "r";
    const bool otherAccess =
        (flags & kFileCreate) != 0 ? (flags & kFileRead) != 0 : (flags & kFileWrite) != 0;
    if (otherAccess) {
        mode += '+';
    }
    if ((flags & kFileUntranslated) != 0) {
        mode += 'b';
    }
    return mode;
}

}  // namespace hmp::persistence

CZRFile::CZRFile(const char16_t* name, int32_t flags)
    : m_lock(GetThreadManager() != nullptr ? GetThreadManager()->CreateLock(0) : nullptr) {
    Open(name, flags);
}

// m_name is set by a successful open, so a failed one leaves nothing to remove here. A file closed
// earlier is still removed, because Close keeps the name and flags.
CZRFile::~CZRFile() {
    CloseStream();
    if (m_name && (m_flags & kFileDeleteOnDestroy) != 0) {
        std::remove(hmp::platform::ToUtf8(*m_name).c_str());
    }
}

bool CZRFile::Open(const char16_t* name, int32_t flags) {
    LockBracket bracket(m_lock);
    if (m_stream != nullptr) {
        CloseStream();
    }
    m_name.reset();
    if (name == nullptr) {
        // Nothing is opened without a name; the flags still say the file is a temporary one.
        m_flags = flags | kFileCreate | kFileDeleteOnDestroy;
        return false;
    }
    m_flags = flags;
    const std::string narrow = hmp::platform::ToUtf8(name);
    m_stream = std::fopen(narrow.c_str(), FileModeText(flags).c_str());
    m_last = LastTransfer::None;
    m_length = -1;
    m_position = -1;
    if (m_stream != nullptr) {
        m_name = hmp::platform::FromUtf8(narrow);
    }
    return m_stream != nullptr;
}

bool CZRFile::IsOpen() {
    LockBracket bracket(m_lock);
    return m_stream != nullptr;
}

bool CZRFile::IsEOF() {
    LockBracket bracket(m_lock);
    return m_stream == nullptr || std::feof(m_stream) != 0;
}

// After a write the C buffer is flushed first, as the system's size leaves out buffered bytes: 10
// bytes just written to an empty file could still show as 0. A failure gives 0 and is not cached,
// so the next call asks again.
int64_t CZRFile::GetLength() {
    LockBracket bracket(m_lock);
    if (m_stream == nullptr) {
        return 0;
    }
    if (m_length >= 0) {
        return m_length;
    }
    // Asking the system keeps the read buffer, where seeking to the end and back would drop it.
    if (m_last == LastTransfer::Write && std::fflush(m_stream) != 0) {
        return 0;
    }
    struct stat status {};
    if (::fstat(::fileno(m_stream), &status) != 0) {
        return 0;
    }
    m_length = static_cast<int64_t>(status.st_size);
    return m_length;
}

// Needs an open stream. The seek moves by nothing, so m_position stays valid; after opening or
// seeking, m_last is None and the first transfer needs no seek.
void CZRFile::TurnTo(LastTransfer direction) {
    if (m_last != LastTransfer::None && m_last != direction) {
        std::fseek(m_stream, 0, SEEK_CUR);
    }
    m_last = direction;
}

size_t CZRFile::Read(void* destination, size_t byteCount, int32_t /*typeCode*/) {
    LockBracket bracket(m_lock);
    if (m_stream == nullptr || destination == nullptr || byteCount == 0) {
        return 0;
    }
    TurnTo(LastTransfer::Read);
    const size_t read = std::fread(destination, 1, byteCount, m_stream);
    if (m_position >= 0) {
        m_position += static_cast<int64_t>(read);
    }
    return read;
}

size_t CZRFile::Write(const void* source, size_t byteCount, int32_t /*typeCode*/) {
    LockBracket bracket(m_lock);
    if (m_stream == nullptr || source == nullptr || byteCount == 0) {
        return 0;
    }
    TurnTo(LastTransfer::Write);
    // Both are dropped before the write, as even a short one may move the position and lengthen
    // the file.
    m_length = -1;
    m_position = -1;
    return std::fwrite(source, 1, byteCount, m_stream);
}

// The caller holds the lock. Bytes come low first, so 41 00 becomes 0x0041. 0xFFFF marks a failed
// or half-read unit but can also be stored data, so ReadLine asks feof instead of testing the
// unit.
char16_t CZRFile::ReadUnit() {
    if (m_stream == nullptr) {
        return 0;
    }
    TurnTo(LastTransfer::Read);
    unsigned char bytes[2];
    const size_t read = std::fread(bytes, 1, 2, m_stream);
    if (m_position >= 0) {
        m_position += static_cast<int64_t>(read);
    }
    if (read != 2) {
        return char16_t{0xFFFF};
    }
    return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads the previous unit again and stays before it if it equals c; otherwise the old position is
// restored. From position 10 it seeks to 8, reads up to 10 and, on a match, seeks to 8 again.
bool CZRFile::StepBack(char16_t c) {
    const int64_t position = TellStream();
    if (position < 2 || !SeekStream(position - 2, kSeekBegin)) {
        return false;
    }
    if (ReadUnit() == c && SeekStream(position - 2, kSeekBegin)) {
        return true;
    }
    SeekStream(position, kSeekBegin);
    return false;
}

bool CZRFile::WriteUnit(char16_t c) {
    if (m_stream == nullptr) {
        return false;
    }
    TurnTo(LastTransfer::Write);
    m_length = -1;
    m_position = -1;
    const unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xFF),
                                    static_cast<unsigned char>(c >> 8)};
    return std::fwrite(bytes, 1, 2, m_stream) == 2;
}

char16_t CZRFile::ReadChar() {
    LockBracket bracket(m_lock);
    return ReadUnit();
}

bool CZRFile::UngetChar(char16_t c) {
    LockBracket bracket(m_lock);
    return m_stream != nullptr && StepBack(c);
}

bool CZRFile::WriteChar(char16_t c) {
    LockBracket bracket(m_lock);
    return WriteUnit(c);
}

// Returns the units stored plus one for the closing zero, so an empty line and the end of the file
// both give 1. The line break is consumed but not stored. With capacity 3, ABCD yields AB and
// returns 3, and the next call starts at C.
int32_t CZRFile::ReadLine(char16_t* buffer, int32_t capacity) {
    LockBracket bracket(m_lock);
    if (m_stream == nullptr) {
        return 0;
    }
    const int64_t start = TellStream();
    char16_t c = ReadUnit();
    bool atEnd = std::feof(m_stream) != 0;
    // Without a usable buffer the line is measured: AB before a break gives 3, the capacity needed
    // to read it. Seeking back to start leaves the position unchanged.
    if (buffer == nullptr || capacity <= 0) {
        int32_t units = 0;
        while (!atEnd && c != u'\n' && c != u'\r') {
            ++units;
            c = ReadUnit();
            atEnd = std::feof(m_stream) != 0;
        }
        SeekStream(start, kSeekBegin);
        return units + 1;
    }
    int32_t stored = 0;
    while (!atEnd && c != u'\n') {
        if (c == u'\r') {
            const char16_t next = ReadUnit();
            if (std::feof(m_stream) == 0 && next != u'\n') {
                StepBack(next);
            }
            break;
        }
        if (stored >= capacity - 1) {
            // The buffer is full: leave the unit for the next read instead of losing it.
            StepBack(c);
            break;
        }
        buffer[stored++] = c;
        c = ReadUnit();
        atEnd = std::feof(m_stream) != 0;
    }
    buffer[stored] = 0;
    return stored + 1;
}

int32_t CZRFile::WriteString(const char16_t* text) {
    LockBracket bracket(m_lock);
    int32_t written = 0;
    if (text == nullptr) {
        return 0;
    }
    while (text[written] != 0 && WriteUnit(text[written])) {
        ++written;
    }
    return written;
}

bool CZRFile::Flush() {
    LockBracket bracket(m_lock);
    if (m_stream == nullptr) {
        return false;
    }
    // This has to come before fsync, which does not see bytes still held in the C buffer.
    if (std::fflush(m_stream) != 0) {
        return false;
    }
    return ::fsync(::fileno(m_stream)) == 0;
}

bool CZRFile::SeekStream(int64_t offset, int32_t origin) {
    int whence = 0;
    switch (origin) {
        case kSeekBegin:
            whence = SEEK_SET;
            break;
        case kSeekCurrent:
            whence = SEEK_CUR;
            break;
        case kSeekEnd:
            whence = SEEK_END;
            break;
        default:
            return false;
    }
    if (m_stream == nullptr) {
        return false;
    }
    // A seek already allows the next transfer to go either way, so TurnTo has nothing to add. It
    // also writes out buffered data, so GetLength needs no flush after it.
    m_last = LastTransfer::None;
    m_position = -1;
    return ::fseeko(m_stream, static_cast<off_t>(offset), whence) == 0;
}

bool CZRFile::Seek(int64_t offset, int32_t origin) {
    LockBracket bracket(m_lock);
    return SeekStream(offset, origin);
}

int64_t CZRFile::TellStream() {
    if (m_stream == nullptr) {
        return -1;
    }
    if (m_position < 0) {
        m_position = static_cast<int64_t>(::ftello(m_stream));
    }
    return m_position;
}

int64_t CZRFile::Tell() {
    LockBracket bracket(m_lock);
    return TellStream();
}

bool CZRFile::CloseStream() {
    if (m_stream == nullptr) {
        return true;
    }
    // fclose writes out what is still buffered, so false can mean that data was lost. The stream
    // is gone either way, hence the reset without a test.
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    m_last = LastTransfer::None;
    m_length = -1;
    m_position = -1;
    return closed;
}

bool CZRFile::Close() {
    LockBracket bracket(m_lock);
    return CloseStream();
}

int32_t CZRFile::GetFlags() {
    LockBracket bracket(m_lock);
    return m_flags;
}

const char16_t* CZRFile::GetName() {
    LockBracket bracket(m_lock);
    return m_name ? m_name->c_str() : nullptr;
}

bool CZRFile::Rename(const char16_t* newName) {
    LockBracket bracket(m_lock);
    if (!m_name || newName == nullptr) {
        return false;
    }
    CloseStream();
    // rename() replaces an existing target in one step, so the target is never missing.
    const std::string target = hmp::platform::ToUtf8(newName);
    if (std::rename(hmp::platform::ToUtf8(*m_name).c_str(), target.c_str()) != 0) {
        return false;
    }
    // Without the create flag, reopening with these flags does not empty the renamed file; without
    // the delete flag, the destructor leaves it in place. A failed rename returns earlier and
    // keeps both, so a temporary file is still removed.
    m_flags &= ~(kFileCreate | kFileDeleteOnDestroy);
    m_name = hmp::platform::FromUtf8(target);
    return true;
}

bool CZRFile::Delete() {
    LockBracket bracket(m_lock);
    if (!m_name) {
        return false;
    }
    CloseStream();
    return std::remove(hmp::platform::ToUtf8(*m_name).c_str()) == 0;
}

std::unique_ptr<CZRFile> OpenFile(const char16_t* name, int32_t flags) {
    return std::unique_ptr<CZRFile>(new (std::nothrow) CZRFile(name, flags));
}

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// XDG_DOCUMENTS_DIR from the environment or from the user-dirs file; empty when not set.
std::string XdgDocumentsFolder(const std::string& home) {
    if (const char* direct = std::getenv("XDG_DOCUMENTS_DIR");
        direct != nullptr && direct[0] == '/') {
        return direct;
    }
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = (configHome != nullptr && configHome[0] == '/')
                                   ? std::string(configHome)
                                   : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(dirs, line)) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // With home /home/u, a value of $HOME/Docs becomes /home/u/Docs, while $HOME/ becomes
        // /home/u/ and yields no folder below.
        if (value.compare(0, 5, "$HOME") == 0) {
            value = home + value.substr(5);
        }
        // A folder equal to the home folder means the entry is switched off.
        if (value.empty() || value[0] != '/' || value == home || value == home + "/") {
            return {};
        }
        return value;
    }
    return {};
}

}  // namespace

std::u16string GetMyDocumentsFolder() {
    const std::string home = HomeFolder();
    const std::string documents = XdgDocumentsFolder(home);
    if (!documents.empty()) {
        std::error_code error;
        std::filesystem::create_directories(documents, error);
        // The folder's presence decides, not the error from creating it; a folder that cannot be
        // made falls back to the home folder.
        if (std::filesystem::is_directory(documents, error)) {
            return hmp::platform::FromUtf8(documents);
        }
    }
    return hmp::platform::FromUtf8(home);
}
