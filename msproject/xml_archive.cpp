#include "msproject/xml_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/file.h"
#include "msproject/base64.h"
#include "msproject/param_cell.h"
#include "msproject/prop.h"
#include "msproject/tag_table.h"
#include "msproject/xml_parser_interface.h"
#include "platform/text_conversion.h"
#include "platform/utf.h"

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

namespace hmp::msproject {

// One file of the archive, the XML file or the log: a CZRFile with a CZRArch over it for raw
// byte reads and writes. A file being written goes to a temporary file beside its target and
// replaces the target only when it was completed without error.
struct XmlFile {
    std::unique_ptr<CZRFile> file;
    std::unique_ptr<CZRArch> archive;
    std::string name;       // the file the user named
    std::string temporary;  // while writing: the file the bytes go to
    bool failed = false;    // a write failed
    bool written = false;   // some bytes were handed to Write

    ~XmlFile() { Discard(); }

    void Attach(const std::string& path, int32_t flags, bool loading) {
        file = OpenFile(FromUtf8(path).c_str(), flags);
        if (file && file->IsOpen())
            archive = std::make_unique<CZRArch>(file.get(), loading);
        else
            file.reset();
    }

    static std::unique_ptr<XmlFile> OpenRead(const std::string& name) {
        auto result = std::make_unique<XmlFile>();
        result->name = name;
        result->Attach(name, kOpenRead, true);
        return result;
    }

    static std::unique_ptr<XmlFile> OpenWrite(const std::string& name) {
        auto result = std::make_unique<XmlFile>();
        result->name = name;
        std::string pattern = name + ".XXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return result;
        // mkostemp creates the file for the owner only; give it the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        ::close(fd);
        result->temporary = pattern;
        result->Attach(pattern, kCreateWrite, false);
        return result;
    }

    // Creates a new file; never opens one that exists.
    static std::unique_ptr<XmlFile> CreateNew(const std::string& name) {
        auto result = std::make_unique<XmlFile>();
        result->name = name;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return result;
        ::close(fd);
        result->Attach(name, kCreateWrite, false);
        if (!result->IsOpen())
            std::remove(name.c_str());
        return result;
    }

    bool IsOpen() const { return archive != nullptr && archive->IsOpen(); }

    bool Write(const void* data, size_t size) {
        if (!IsOpen() || failed)
            return false;
        written = written || size != 0;
        if (size != 0 && archive->Write(data, size, hmp::persistence::kTypeOneByte) != size)
            failed = true;
        return !failed;
    }

    size_t Read(void* data, size_t size) {
        return IsOpen() ? archive->Read(data, size, hmp::persistence::kTypeOneByte) : 0;
    }

    int64_t Length() {
        if (!IsOpen())
            return 0;
        archive->Flush();
        return archive->GetLength();
    }

    // Writing: flushes to disk, closes and moves the temporary file over the target; false
    // (and the temporary file removed) when anything failed on the way.
    bool Commit() {
        if (!IsOpen())
            return false;
        bool ok = !failed && archive->Flush();
        archive.reset();
        ok = file->Close() && ok;
        file.reset();
        if (!temporary.empty()) {
            ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
            if (!ok)
                std::remove(temporary.c_str());
            temporary.clear();
        }
        return ok;
    }

    // Closes without keeping what a write produced.
    void Discard() {
        archive.reset();
        file.reset();
        if (!temporary.empty()) {
            std::remove(temporary.c_str());
            temporary.clear();
        }
    }

private:
    // Open flags of CZRFile: read (5, "rb"); create for writing (15, "w+b").
    static constexpr int32_t kOpenRead = 5;
    static constexpr int32_t kCreateWrite = 15;
};

// The start of a file and the bytes read beyond it, as the parsers take them. The push parser
// gets the first piece and then whole chunks. The pull parser asks for a few KiB at a time and
// hands the text between two tags over in one call only when it holds all of it up to the next
// '<': each piece it gets ends just after a '<' where the piece holds one, so that text reaches
// the handlers in the same calls as with the push parser.
class FileFeed {
public:
    FileFeed(XmlFile& file, size_t capacity) : m_file(file), m_buffer(capacity) {}

    const char* Data() const { return m_buffer.data() + m_begin; }
    size_t Size() const { return m_end - m_begin; }

    // Reads up to `count` more bytes behind those held; the number read.
    size_t Fill(size_t count) {
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), Data(), Size());
            m_end -= m_begin;
            m_begin = 0;
        }
        count = std::min(count, m_buffer.size() - m_end);
        if (count == 0)
            return 0;
        const size_t read = m_file.Read(m_buffer.data() + m_end, count);
        m_end += read;
        m_atEnd = read == 0;
        return read;
    }

    void Skip(size_t count) { m_begin += std::min(count, Size()); }

    // Moves up to `capacity` of the bytes held to `out`; the number moved.
    size_t Take(char* out, size_t capacity) {
        const size_t count = std::min(capacity, Size());
        if (count > 0)
            std::memcpy(out, Data(), count);
        m_begin += count;
        return count;
    }

    // The pull parser's read callback: the next piece, 0 at the end of the file.
    static int Piece(void* context, char* out, int length) {
        auto& feed = *static_cast<FileFeed*>(context);
        if (length <= 0)
            return 0;
        const auto wanted = static_cast<size_t>(length);
        if (feed.Size() < wanted && !feed.m_atEnd)
            feed.Fill(feed.m_buffer.size());
        size_t count = std::min(wanted, feed.Size());
        // All that is left of the file goes at once.
        if (count > 0 && !(feed.m_atEnd && count == feed.Size())) {
            if (const void* open = memrchr(feed.Data(), '<', count))
                count = static_cast<size_t>(static_cast<const char*>(open) - feed.Data()) + 1;
        }
        return static_cast<int>(feed.Take(out, count));
    }

private:
    XmlFile& m_file;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_atEnd = false;  // the last read found the end of the file
};

}  // namespace hmp::msproject

using hmp::msproject::FileFeed;
using hmp::msproject::XmlFile;

namespace {

const char16_t* const kErrorTexts[] = {
    u"The parser is terminated.",
    u"Can't create object.",
    u"Can't allocate memory block.",
    u"Can't load parser's library.",
    u"Initialization error.",
    u"Can't open file.",
    u"Can't process command.",
    u"Parsing error occures.",
    u"Type mismatch.",
    u"This file contains a duplicate of an element that can exist only once. Halvermoore has "
    u"ignored the duplicate element.",
    u"This file contains an element that exists not on it's place. Halvermoore has ignored the "
    u"missplaced element.",
    u"Required attribute is missing",
    u"An unknown error occures.",
};

constexpr size_t kFirstChunk = 8;
// The parser takes the rest in large pieces. A handler's error stops it at once (see LogError),
// so nothing after the error reaches the handlers, as with the smallest pieces.
constexpr size_t kChunk = 64 * 1024;
constexpr int32_t kMaxIndent = 255;

// Whether a file starting with `head` is UTF-8 with no other encoding declared: the pull parser
// reads it as it is, and every byte '<' in it is that character. Any other file takes the push
// parser.
bool IsPlainUtf8(const char* head, size_t size) {
    std::string_view text(head, size);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // UTF-16 and UCS-4 with or without a byte order mark, and EBCDIC.
    if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") ||
        text.starts_with("\x4C\x6F\xA7\x94") ||
        text.substr(0, 4).find('\0') != std::string_view::npos)
        return false;
    if (!text.starts_with("<?xml"))
        return true;
    const size_t close = text.find("?>");
    if (close == std::string_view::npos)
        return false;
    const std::string_view declaration = text.substr(0, close);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    at = declaration.find_first_of("'\"", at);
    if (at == std::string_view::npos)
        return false;
    const size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string_view name = declaration.substr(at + 1, end - at - 1);
    return name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' &&
           (name[2] | 0x20) == 'f' && name[3] == '-' && name[4] == '8';
}

std::u16string Utf8Name(const char* name) {
    return name != nullptr ? FromUtf8(name) : std::u16string();
}

// vsnprintf into a buffer that grows until the text fits; false when growing fails.
bool FormatGrowing(std::string& out, const char* format, va_list arguments) {
    std::vector<char> buffer(150);
    for (;;) {
        va_list copy;
        va_copy(copy, arguments);
        const int result = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        size_t size = buffer.size();
        if (result < 0)
            size += 100;
        else if (static_cast<size_t>(result) >= buffer.size())
            size += static_cast<size_t>(result) + 1;
        else {
            out.assign(buffer.data(), static_cast<size_t>(result));
            return true;
        }
        if (size > (1u << 24))
            return false;
        buffer.resize(size);
    }
}

// The log name for `base`: its file name's extension replaced by ".xlog". A leading "." of
// the file name is not an extension, and neither is a "." in a folder name.
std::string LogNameFor(const std::string& base) {
    const size_t slash = base.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = base.find_last_of('.');
    std::string stem = base;
    if (dot != std::string::npos && dot > nameStart)
        stem.erase(dot);
    return stem + ".xlog";
}

// The archive's element and text callbacks, as the base class's (an exception is kept for the
// driver, and later events are dropped) but with direct calls. An exception also stops the
// parser where it was thrown.
template <typename Call>
void Deliver(void* context, Call call) {
    auto* archive = static_cast<CNewXmlArch*>(context);
    if (archive == nullptr || archive->HasPendingException())
        return;
    try {
        call(*archive);
    } catch (...) {
        archive->SetPendingException(std::current_exception());
        archive->StopParser();
    }
}

// Out of line, as ArchiveCharacters.
[[gnu::noinline]] void ArchiveStartElement(void* context, const xmlChar* name,
                                           const xmlChar** attributes) {
    Deliver(context, [&](CNewXmlArch& archive) {
        archive.OnStartElement(reinterpret_cast<const char*>(name),
                               reinterpret_cast<const char**>(attributes));
    });
}

[[gnu::noinline]] void ArchiveEndElement(void* context, const xmlChar* name) {
    Deliver(context, [&](CNewXmlArch& archive) {
        archive.OnEndElement(reinterpret_cast<const char*>(name));
    });
}

// Out of line, so that CNewXmlArch::CharactersCallback needs no stack frame of its own.
[[gnu::noinline]] void ArchiveCharacters(void* context, const xmlChar* text, int length) {
    Deliver(context, [&](CNewXmlArch& archive) {
        archive.OnCharacters(reinterpret_cast<const char*>(text), length);
    });
}

// Text for a C locale number; the user's locale must not bring decimal commas into XML.
template <typename T>
std::string FixedSix(T value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

}  // namespace

const char16_t* CNewXmlArch::GetErrorCodeText(int32_t code) {
    if (code < 1 || code > kErrorUnknown)
        return nullptr;
    return kErrorTexts[code - 1];
}

CNewXmlArch::CNewXmlArch() : m_binding(AcquireParserInterface()) {}

CNewXmlArch::~CNewXmlArch() {
    Close();
    CloseLog();
    ReleaseParserInterface();
}

// ---- state ----

void CNewXmlArch::FreeParser() {
    if (m_parser != nullptr && m_binding != nullptr) {
        // libxml2 keeps the internal subset's declarations in a document of its own.
        if (m_parser->myDoc != nullptr && m_binding->xmlFreeDoc != nullptr) {
            m_binding->xmlFreeDoc(m_parser->myDoc);
            m_parser->myDoc = nullptr;
        }
        if (m_binding->xmlFreeParserCtxt != nullptr)
            m_binding->xmlFreeParserCtxt(m_parser);
    }
    m_parser = nullptr;
    m_emptyEntities.clear();
    m_parsedNames.clear();
    m_parsedNameMask = 0;
    m_parsedNameCount = 0;
}

xmlEntityPtr CNewXmlArch::OnGetEntity(const char* name) {
    // The parser reads the text of an entity under an element of its own, where it does find
    // blank text before an element ignorable: from the first entity on, that text is dropped
    // again, as the unset ignorable-whitespace callback drops it.
    if (m_parser != nullptr && m_parser->sax != nullptr)
        m_parser->sax->ignorableWhitespace = nullptr;
    if (m_parser == nullptr || m_parser->myDoc == nullptr || m_binding == nullptr ||
        m_binding->xmlGetDocEntity == nullptr || name == nullptr)
        return nullptr;
    xmlEntityPtr declared =
        m_binding->xmlGetDocEntity(m_parser->myDoc, reinterpret_cast<const xmlChar*>(name));
    if (declared == nullptr || declared->etype == XML_INTERNAL_GENERAL_ENTITY)
        return declared;
    for (const auto& empty : m_emptyEntities) {
        if (std::strcmp(reinterpret_cast<const char*>(empty->name), name) == 0)
            return empty.get();
    }
    // An internal entity with no text takes the external one's place.
    static const xmlChar kNoText[] = "";
    auto empty = std::make_unique<xmlEntity>();
    empty->type = XML_ENTITY_DECL;
    empty->name = declared->name;
    empty->content = const_cast<xmlChar*>(kNoText);
    empty->length = 0;
    empty->etype = XML_INTERNAL_GENERAL_ENTITY;
    m_emptyEntities.push_back(std::move(empty));
    return m_emptyEntities.back().get();
}

void CNewXmlArch::Reset() {
    FreeParser();
    m_mode = kNotOpened;
    m_errorCode = kErrorNone;
    m_file.reset();
    m_log.reset();
    m_tagTable = nullptr;
    m_locator = nullptr;
    m_depth = 0;
    m_lineStart = false;
    m_errorText.clear();
    m_secondText.clear();
    m_path.clear();
}

bool CNewXmlArch::Open(const char16_t* path, int32_t mode, bool log) {
    if (IsOpen())
        Close();
    m_path = path != nullptr ? path : u"";
    m_mode = mode;
    m_writeFailed = false;
    const std::string name = ToUtf8(m_path);
    if (mode == kReading)
        m_file = XmlFile::OpenRead(name);
    else if (mode == kWriting)
        m_file = XmlFile::OpenWrite(name);
    else
        m_file.reset();
    if (!IsOpen()) {
        m_file.reset();
        m_errorCode = kErrorOpenFile;
    } else if (mode == kWriting) {
        WriteRaw("<?xml version='1.0' encoding='utf-8'?>\n");
    }
    m_logFlag = log;
    if (log && IsOpen())
        OpenLog(u"");
    return IsOpen();
}

void CNewXmlArch::Close() {
    FreeParser();
    m_locator = nullptr;
    m_tagTable = nullptr;
    if (m_file) {
        if (m_mode == kWriting) {
            // A file with errors is not kept: the target stays as it was.
            if (m_errorCode != kErrorNone)
                m_file->Discard();
            else if (!m_file->Commit())
                WriteFailed();
        }
        m_file.reset();
    }
    m_mode = kNotOpened;
    m_depth = 0;
    m_lineStart = false;
}

void CNewXmlArch::Abort() {
    m_errorCode = kErrorTerminated;
    StopParser();
    LogMessage(GetErrorCodeText(kErrorTerminated));
}

bool CNewXmlArch::IsOpen() const {
    return m_file != nullptr && m_file->IsOpen();
}

std::u16string CNewXmlArch::GetFileName() const {
    if (IsOpen() && !m_file->name.empty())
        return FromUtf8(m_file->name);
    return m_path;
}

// ---- errors and the log ----

bool CNewXmlArch::OpenLog(const char16_t* path) {
    CloseLog();
    std::string name = path != nullptr ? ToUtf8(path) : std::string();
    if (name.empty()) {
        if (IsOpen() && !m_file->name.empty()) {
            name = m_file->name;
        } else {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%2d_%d_%d_h%d_m%d_s%d", local.tm_year % 100,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
            name = stamp;
        }
        name = LogNameFor(name);
    }
    // Never take over a file that exists: a numbered name beside it instead.
    m_log = XmlFile::CreateNew(name);
    const std::string stem =
        name.size() > 5 && name.ends_with(".xlog") ? name.substr(0, name.size() - 5) : name;
    for (int i = 1; !m_log->IsOpen() && errno == EEXIST && i < 100; ++i)
        m_log = XmlFile::CreateNew(stem + "-" + std::to_string(i) + ".xlog");
    if (!m_log->IsOpen()) {
        m_log.reset();
        return false;
    }
    return true;
}

void CNewXmlArch::CloseLog() {
    if (!m_log)
        return;
    const std::string name = m_log->name;
    // The log was created by this run; one without entries leaves no file (and is not synced
    // to disk first).
    int64_t length = 0;
    if (m_log->written) {
        length = m_log->Length();
        m_log->Commit();
    } else {
        m_log->Discard();
    }
    m_log.reset();
    if (length == 0)
        std::remove(name.c_str());
}

bool CNewXmlArch::IsLogOpen() const {
    return m_log != nullptr && m_log->IsOpen();
}

std::u16string CNewXmlArch::GetLogFileName() const {
    return IsLogOpen() ? FromUtf8(m_log->name) : std::u16string();
}

void CNewXmlArch::WriteLogEntry(const std::string& entry) {
    if (IsLogOpen())
        m_log->Write(entry.data(), entry.size());
}

int32_t CNewXmlArch::LogError(const char16_t* text) {
    if (text == nullptr)
        return kErrorUnknown;
    const std::string utf8 = ToUtf8(text);
    const int32_t line = GetLineNumber();
    char entry[1024];
    auto format = [&](const char* end) {
        if (line >= 1)
            std::snprintf(entry, sizeof entry, "Error [Line %d]: %s%s", line, utf8.c_str(), end);
        else
            std::snprintf(entry, sizeof entry, "Error: %s%s", utf8.c_str(), end);
        return std::string(entry);
    };
    m_errorText += FromUtf8(format("\r\n"));
    WriteLogEntry(format("\n"));
    m_errorCode = kErrorUnknown;
    // Nothing after an error reaches the handlers.
    StopParser();
    return kErrorUnknown;
}

void CNewXmlArch::LogWarning(const char16_t* text) {
    if (text == nullptr)
        return;
    const std::string utf8 = ToUtf8(text);
    const int32_t line = GetLineNumber();
    char entry[1024];
    auto format = [&](const char* end) {
        if (line >= 1)
            std::snprintf(entry, sizeof entry, "Warning [Line %d]: %s%s", line, utf8.c_str(), end);
        else
            std::snprintf(entry, sizeof entry, "Warning: %s%s", utf8.c_str(), end);
        return std::string(entry);
    };
    m_errorText += FromUtf8(format("\r\n"));
    WriteLogEntry(format("\n"));
}

int32_t CNewXmlArch::SetError(int32_t code) {
    if (code < 0 || code > kErrorUnknown)
        code = kErrorUnknown;
    if (code == kErrorNone) {
        m_errorCode = kErrorNone;
        return code;
    }
    LogError(GetErrorCodeText(code));
    m_errorCode = code;
    return code;
}

void CNewXmlArch::LogMessageByCode(int32_t code) {
    if (const char16_t* text = GetErrorCodeText(code))
        LogMessage(text);
}

void CNewXmlArch::FormatMessage(const char* format, ...) {
    if (IsSkipping() || format == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    const bool ok = FormatGrowing(text, format, arguments);
    va_end(arguments);
    if (ok)
        LogMessage(FromUtf8(text).c_str());
}

void CNewXmlArch::FormatError(const char* format, ...) {
    if (IsSkipping() || format == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    const bool ok = FormatGrowing(text, format, arguments);
    va_end(arguments);
    if (ok)
        LogError(FromUtf8(text).c_str());
}

// ---- reading ----

void CNewXmlArch::InstallHandlers() {
    CSAXInterface::InstallHandlers();
    // The parser's user data is this archive (see Parse).
    xmlSAXHandler* handlers = GetHandlers();
    handlers->startElement = StartElementCallback;
    handlers->endElement = EndElementCallback;
    handlers->characters = CharactersCallback;
    // Without a document tree the parser never finds blank text of the document ignorable, but
    // it asks for each run of it unless both callbacks are the same (see OnGetEntity).
    handlers->ignorableWhitespace = CharactersCallback;
}

void CNewXmlArch::SetTagTable(CTagTable* table) {
    if (!IsReading())
        return;
    m_tagTable = table;
    if (table != nullptr)
        table->SetOwner(this);
}

bool CNewXmlArch::QueryTagTable() const {
    return m_tagTable != nullptr && m_tagTable->Query();
}

std::u16string CNewXmlArch::GetPublicId() const {
    if (m_locator == nullptr || m_parser == nullptr || m_locator->getPublicId == nullptr)
        return {};
    return Utf8Name(reinterpret_cast<const char*>(m_locator->getPublicId(m_parser)));
}

std::u16string CNewXmlArch::GetSystemId() const {
    if (m_locator == nullptr || m_parser == nullptr || m_locator->getSystemId == nullptr)
        return {};
    return Utf8Name(reinterpret_cast<const char*>(m_locator->getSystemId(m_parser)));
}

int32_t CNewXmlArch::GetLineNumber() const {
    if (m_locator == nullptr || m_parser == nullptr || m_locator->getLineNumber == nullptr)
        return -1;
    return m_locator->getLineNumber(m_parser);
}

int32_t CNewXmlArch::GetColumnNumber() const {
    if (m_locator == nullptr || m_parser == nullptr || m_locator->getColumnNumber == nullptr)
        return -1;
    return m_locator->getColumnNumber(m_parser);
}

void CNewXmlArch::StopParser() {
    if (m_parser != nullptr && m_binding != nullptr && m_binding->xmlStopParser != nullptr)
        m_binding->xmlStopParser(m_parser);
}

void CNewXmlArch::RethrowPending() {
    if (std::exception_ptr pending = TakePendingException()) {
        StopParser();
        std::rethrow_exception(pending);
    }
}

void CNewXmlArch::PushParse(FileFeed& feed) {
    std::vector<char> chunk(kChunk);
    char* buffer = chunk.data();
    for (;;) {
        // What the feed holds first, then the file's next chunks.
        size_t count = feed.Take(buffer, kChunk);
        if (count == 0)
            count = m_file->Read(buffer, kChunk);
        if (count == 0)
            break;
        // A parser stopped by a handler's error reports that stop: the error stands.
        if (m_binding->xmlParseChunk(m_parser, buffer, static_cast<int>(count), 0) != 0 &&
            m_errorCode == kErrorNone)
            SetError(kErrorParsing);
        RethrowPending();
        if (m_errorCode != kErrorNone) {
            StopParser();
            return;
        }
    }
    if (m_errorCode == kErrorNone) {
        if (m_binding->xmlParseChunk(m_parser, nullptr, 0, 1) != 0)
            SetError(kErrorParsing);
        RethrowPending();
    }
}

void CNewXmlArch::PullParse() {
    const int result = m_binding->xmlParseDocument(m_parser);
    // A handler's exception stopped the parser where it was thrown.
    RethrowPending();
    // A parser stopped by a handler's error reports that stop: the error stands.
    if (result != 0 && m_errorCode == kErrorNone)
        SetError(kErrorParsing);
}

int32_t CNewXmlArch::Parse() {
    m_errorCode = kErrorNone;
    m_unknownDepth = 0;
    for (SOpenElement& open : m_elementStack)
        open.name = nullptr;
    if (!IsReading() || IsParsing())
        return SetError(kErrorCommand);
    if (!IsOpen() && !Open(m_path.c_str(), m_mode, m_logFlag))
        return SetError(kErrorOpenFile);
    if (m_tagTable == nullptr || m_tagTable->GetSerializer() == nullptr ||
        m_tagTable->GetOwner() == nullptr)
        return SetError(kErrorInitialization);
    // Without the parser library the file cannot be read: say so rather than import nothing.
    if (m_binding == nullptr || m_binding->xmlCreatePushParserCtxt == nullptr ||
        m_binding->xmlParseChunk == nullptr || m_binding->xmlFreeParserCtxt == nullptr) {
        SetError(kErrorLoadLibrary);
        Close();
        return m_errorCode;
    }

    try {
        InstallHandlers();
        // The file's first piece, then up to one more chunk.
        FileFeed feed(*m_file, kFirstChunk + kChunk);
        const size_t count = feed.Fill(kFirstChunk);
        if (count > 0) {
            feed.Fill(kChunk);
            const bool pull = m_binding->xmlCreateIOParserCtxt != nullptr &&
                              m_binding->xmlParseDocument != nullptr &&
                              IsPlainUtf8(feed.Data(), feed.Size());
            if (pull)
                m_parser = m_binding->xmlCreateIOParserCtxt(GetHandlers(), this, &FileFeed::Piece,
                                                            nullptr, &feed, XML_CHAR_ENCODING_NONE);
            else
                m_parser = m_binding->xmlCreatePushParserCtxt(GetHandlers(), this, feed.Data(),
                                                              static_cast<int>(count), nullptr);
            if (m_parser != nullptr) {
                if (pull) {
                    // The parser copies only the first part of a version-1 table: the rest stays
                    // empty, as with the push parser.
                    *m_parser->sax = *GetHandlers();
                } else {
                    feed.Skip(count);
                }
                m_parsedNames.assign(64, SParsedName{});
                m_parsedNameMask = m_parsedNames.size() - 1;
                m_parsedNameCount = 0;
                // No network, no external DTD; entity references become their text, where
                // OnGetEntity gives external entities none. libxml2's limits on entity
                // expansion stay in force (no XML_PARSE_HUGE).
                if (m_binding->xmlCtxtUseOptions != nullptr)
                    m_binding->xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_NOENT);
                m_parser->replaceEntities = 1;
                m_parser->loadsubset = 0;
                m_parser->validate = 0;
                if (pull)
                    PullParse();
                else
                    PushParse(feed);
            } else {
                SetError(kErrorCreateObject);
            }
        }
    } catch (int code) {
        // A thrown 0 would read as success after a parse that stopped half-way.
        SetError(code == kErrorNone ? kErrorUnknown : code);
    } catch (...) {
        SetError(kErrorUnknown);
    }
    Close();
    return m_errorCode;
}

int32_t CNewXmlArch::PositionOf(const CTagItem* item) const {
    if (item == nullptr)
        return -1;
    for (size_t i = m_elementStack.size(); i-- > 0;) {
        if (m_elementStack[i].item == item)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CTagItem* CNewXmlArch::FindTag(const char16_t* name) const {
    return m_tagTable != nullptr && name != nullptr ? m_tagTable->FindWide(name) : nullptr;
}

int32_t CNewXmlArch::PositionOf(const char16_t* tag) const {
    return PositionOf(FindTag(tag));
}

bool CNewXmlArch::IsSkipping(const char16_t* tag) const {
    if (tag == nullptr)
        return IsSkipping();
    if (!IsSkipping())
        return false;
    const int32_t position = PositionOf(tag);
    return position >= 0 && m_skipTag == tag && m_skipPosition == position;
}

bool CNewXmlArch::BeginSkip(const char16_t* tag) {
    if (tag == nullptr)
        return false;
    const int32_t position = PositionOf(tag);
    if (position < 0)
        return false;
    if (IsSkipping() && position >= m_skipPosition)
        return false;
    m_skipTag = tag;
    m_skipPosition = position;
    return true;
}

void CNewXmlArch::EndSkip() {
    m_skipTag.clear();
    m_skipPosition = -1;
}

CNewParamCell* CNewXmlArch::GetParamCell(const char16_t* tag) {
    if (!IsReading() || !IsParsing() || m_tagTable == nullptr)
        return nullptr;
    return m_tagTable->GetParamCellWide(tag);
}

void CNewXmlArch::SkipElement(const char16_t* tag) {
    if (!IsReading() || !IsParsing() || m_tagTable == nullptr)
        return;
    if (CTagItem* item = FindTag(tag))
        item->ClearCurrentCell();
    BeginSkip(tag);
}

CNewParamCell* CNewXmlArch::TopCell() const {
    if (m_elementStack.empty())
        return nullptr;
    return m_elementStack.back().item->GetCurrentCell();
}

CTagItem* CNewXmlArch::FindElementTag(const char* name, bool& longName) const {
    longName = false;
    if (m_tagTable == nullptr || name == nullptr)
        return nullptr;
    // The parser delivers names as UTF-8, as the table holds them; a name beyond the compared
    // length is handed on as delivered.
    CTagItem* item = m_tagTable->FindNarrow(name);
    longName =
        item != nullptr && strnlen(name, CHashItem::kMaxNameLength + 1) > CHashItem::kMaxNameLength;
    return item;
}

namespace {

size_t ParsedNameSlot(const char* name, size_t mask) {
    const uint64_t mixed = reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & mask;
}

}  // namespace

inline const CNewXmlArch::SParsedName* CNewXmlArch::FindParsedName(const char* name) const {
    const size_t mask = m_parsedNameMask;
    if (mask == 0)
        return nullptr;
    for (size_t slot = ParsedNameSlot(name, mask);; slot = (slot + 1) & mask) {
        const SParsedName& entry = m_parsedNames[slot];
        if (entry.name == name)
            return &entry;
        if (entry.name == nullptr)
            return nullptr;
    }
}

inline CTagItem* CNewXmlArch::ElementTag(const char* name, bool& longName) {
    // Only names the parser handed over are interned; any other caller is looked up.
    if (m_parser == nullptr || name == nullptr || m_parsedNameMask == 0)
        return FindElementTag(name, longName);
    const SParsedName* entry = FindParsedName(name);
    if (entry == nullptr)
        return NewElementTag(name, longName);
    longName = entry->longName;
    return entry->item;
}

CTagItem* CNewXmlArch::NewElementTag(const char* name, bool& longName) {
    CTagItem* item = FindElementTag(name, longName);
    if (4 * (m_parsedNameCount + 1) > m_parsedNames.size()) {
        std::vector<SParsedName> old(2 * m_parsedNames.size());
        old.swap(m_parsedNames);
        m_parsedNameMask = m_parsedNames.size() - 1;
        const size_t mask = m_parsedNameMask;
        for (const SParsedName& kept : old) {
            if (kept.name == nullptr)
                continue;
            size_t to = ParsedNameSlot(kept.name, mask);
            while (m_parsedNames[to].name != nullptr)
                to = (to + 1) & mask;
            m_parsedNames[to] = kept;
        }
    }
    const size_t mask = m_parsedNames.size() - 1;
    size_t slot = ParsedNameSlot(name, mask);
    while (m_parsedNames[slot].name != nullptr)
        slot = (slot + 1) & mask;
    m_parsedNames[slot] = {name, item, longName};
    ++m_parsedNameCount;
    return item;
}

void CNewXmlArch::AddAttributes(CNewParamCell& cell, const char** attributes) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (a[1] == nullptr)
            break;
        cell.AddAttribute(Utf8Name(a[0]).c_str(), Utf8Name(a[1]).c_str());
    }
}

inline bool CNewXmlArch::TryStartElement(const char* name, const char** attributes) {
    if (HasPendingException() || m_tagTable == nullptr || m_parser == nullptr || name == nullptr ||
        IsSkipping() || m_unknownDepth > 0 || m_elementStack.empty() ||
        m_elementStack.size() == m_elementStack.capacity() ||
        (attributes != nullptr && attributes[0] != nullptr))
        return false;
    const SParsedName* entry = FindParsedName(name);
    if (entry == nullptr || entry->item == nullptr || entry->longName)
        return false;
    CTagItem* item = entry->item;
    if (item->GetStartDelegate() != nullptr || !item->AcceptsParent(m_elementStack.back().item) ||
        !item->TryStartCurrentCell())
        return false;
    if (m_elementStack.size() == m_elementStack.capacity())
        __builtin_unreachable();  // tested above: the push never grows the stack
    m_elementStack.push_back({item, name});
    return true;
}

void CNewXmlArch::StartElementCallback(void* context, const xmlChar* name,
                                       const xmlChar** attributes) {
    auto* archive = static_cast<CNewXmlArch*>(context);
    if (archive != nullptr && archive->TryStartElement(reinterpret_cast<const char*>(name),
                                                       reinterpret_cast<const char**>(attributes)))
        return;
    ArchiveStartElement(context, name, attributes);
}

inline bool CNewXmlArch::TryEndElement(const char* name) {
    if (HasPendingException() || m_tagTable == nullptr || name == nullptr ||
        m_elementStack.empty() || m_elementStack.back().name != name || IsSkipping() ||
        m_unknownDepth > 0 || m_elementStack.back().item->GetEndDelegate() != nullptr)
        return false;
    m_elementStack.pop_back();
    return true;
}

void CNewXmlArch::EndElementCallback(void* context, const xmlChar* name) {
    auto* archive = static_cast<CNewXmlArch*>(context);
    if (archive != nullptr && archive->TryEndElement(reinterpret_cast<const char*>(name)))
        return;
    ArchiveEndElement(context, name);
}

void CNewXmlArch::OnStartElement(const char* name, const char** attributes) {
    if (m_tagTable == nullptr)
        return;
    bool longName = false;
    CTagItem* item = ElementTag(name, longName);
    if (item == nullptr) {
        // A wrapper around the outermost element is transparent; an unknown element inside a
        // known one keeps its content to itself.
        if (m_unknownDepth > 0 || !m_elementStack.empty())
            ++m_unknownDepth;
        return;
    }
    CTagItem* parent = m_elementStack.empty() ? nullptr : m_elementStack.back().item;
    // A name beyond the compared length is looked up again at the end, which hands it on whole.
    m_elementStack.push_back({item, longName ? nullptr : name});
    if (IsSkipping() || m_unknownDepth > 0)
        return;
    if (longName)
        OpenElement(item, parent, name, FromUtf8(name).c_str(), attributes);
    else
        OpenElement(item, parent, name, item->GetWideName().c_str(), attributes);
}

inline void CNewXmlArch::OpenElement(CTagItem* item, const CTagItem* parent, const char* name,
                                     const char16_t* wideName, const char** attributes) {
    if (!item->AcceptsParent(parent)) {
        RejectElement(name, wideName);
        return;
    }
    CNewParamCell& cell = item->StartCurrentCell();
    if (attributes != nullptr)
        AddAttributes(cell, attributes);
    if (CTagDelegateVoid* delegate = item->GetStartDelegate())
        delegate->Start(wideName);
}

void CNewXmlArch::RejectElement(const char* name, const char16_t* wideName) {
    char message[256];
    std::snprintf(message, sizeof message, "Misplaced tag %s is ignored.", name);
    LogMessage(FromUtf8(message).c_str());
    BeginSkip(wideName);
}

void CNewXmlArch::OnEndElement(const char* name) {
    if (m_tagTable == nullptr)
        return;
    bool longName = false;
    CTagItem* item = nullptr;
    if (name != nullptr && !m_elementStack.empty() && m_elementStack.back().name == name) {
        // The name the innermost known element started with: its own item.
        item = m_elementStack.back().item;
        assert(item == FindElementTag(name, longName) && !longName);
    } else {
        item = ElementTag(name, longName);
        if (item == nullptr) {
            if (m_unknownDepth > 0)
                --m_unknownDepth;
            return;
        }
        if (m_elementStack.empty() || item != m_elementStack.back().item)
            return;
    }
    if (longName)
        CloseElement(item, FromUtf8(name).c_str());
    else
        CloseElement(item, item->GetWideName().c_str());
}

inline void CNewXmlArch::CloseElement(const CTagItem* item, const char16_t* wideName) {
    if (IsSkipping() || m_unknownDepth > 0) {
        if (IsSkipping(wideName))
            EndSkip();
        m_elementStack.pop_back();
        return;
    }
    m_elementStack.pop_back();
    if (CTagDelegateVoid* delegate = item->GetEndDelegate())
        delegate->End(wideName);
}

namespace {

// The bytes IsBlank accepts, by value.
constexpr std::array<bool, 256> kBlankBytes = [] {
    std::array<bool, 256> blank{};
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        blank[c] = true;
    return blank;
}();

// Only spaces, tabs, line feeds and carriage returns: the text between elements.
bool IsBlank(const char* text, size_t length) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    for (const unsigned char* end = at + length; at != end; ++at) {
        if (!kBlankBytes[*at])
            return false;
    }
    return true;
}

}  // namespace

inline bool CNewXmlArch::TryAppendCharacters(const char* text, int length) {
    if (HasPendingException() || IsSkipping() || m_unknownDepth > 0 || text == nullptr ||
        length <= 0 || m_elementStack.empty())
        return false;
    const CTagItem* item = m_elementStack.back().item;
    const auto size = static_cast<size_t>(length);
    if (item->IsTextUnread() && IsBlank(text, size))
        return true;
    CNewParamCell* cell = item->GetCurrentCell();
    return cell != nullptr && cell->TryAppendPlain(std::string_view(text, size));
}

void CNewXmlArch::CharactersCallback(void* context, const xmlChar* text, int length) {
    auto* archive = static_cast<CNewXmlArch*>(context);
    if (archive != nullptr &&
        archive->TryAppendCharacters(reinterpret_cast<const char*>(text), length))
        return;
    ArchiveCharacters(context, text, length);
}

void CNewXmlArch::OnCharacters(const char* text, int length) {
    if (IsSkipping() || m_unknownDepth > 0 || text == nullptr || length <= 0)
        return;
    CNewParamCell* cell = TopCell();
    if (cell == nullptr)
        return;
    const auto size = static_cast<size_t>(length);
    if (m_elementStack.back().item->IsTextUnread() && IsBlank(text, size))
        return;
    cell->AppendText(std::string_view(text, size));
}

void CNewXmlArch::OnCDataBlock(const char* text, int length) {
    if (IsSkipping() || m_unknownDepth > 0 || text == nullptr || length <= 0)
        return;
    CNewParamCell* cell = TopCell();
    if (cell == nullptr)
        return;
    const std::u16string wide = FromUtf8(std::string_view(text, static_cast<size_t>(length)));
    cell->CData().Set(wide.c_str(), static_cast<int32_t>((wide.size() + 1) * sizeof(char16_t)));
}

template <typename T>
void ReadElement(CNewXmlArch& archive, const char16_t* name, CPropT<T>& holder, bool clear) {
    ReadCell(archive.GetParamCell(name), holder, clear);
}

template void ReadElement<int>(CNewXmlArch&, const char16_t*, CPropT<int>&, bool);
template void ReadElement<double>(CNewXmlArch&, const char16_t*, CPropT<double>&, bool);
template void ReadElement<std::u16string>(CNewXmlArch&, const char16_t*, CPropT<std::u16string>&,
                                          bool);

// ---- writing ----

void CNewXmlArch::WriteFailed() {
    if (m_errorCode == kErrorNone ||
        m_errorText.find(u"Can't write the file.") == std::u16string::npos)
        LogError(u"Can't write the file.");
}

bool CNewXmlArch::WriteRaw(const char* utf8) {
    if (utf8 == nullptr || !IsWriting() || !IsOpen())
        return false;
    if (m_file->Write(utf8, std::strlen(utf8)))
        return true;
    WriteFailed();
    return false;
}

std::string CNewXmlArch::GetIndent(int32_t depth) {
    if (!m_lineStart)
        return {};
    m_lineStart = false;
    return std::string(static_cast<size_t>(std::clamp(depth, 0, kMaxIndent)), '\t');
}

void CNewXmlArch::NewLine() {
    WriteRaw("\n");
    m_lineStart = true;
}

void CNewXmlArch::WriteName(const char16_t* name) {
    if (name != nullptr)
        WriteRaw(ToUtf8(name).c_str());
}

void CNewXmlArch::WriteStartTag(const char16_t* name) {
    WriteRaw(GetCurrentIndent().c_str());
    WriteRaw("<");
    WriteName(name);
    ++m_depth;
}

void CNewXmlArch::CloseStartTag() {
    WriteRaw(">");
}

void CNewXmlArch::CloseStartTagCData() {
    WriteRaw("><![CDATA[");
}

void CNewXmlArch::WriteEmptyEnd() {
    m_depth = std::max(0, m_depth - 1);
    WriteRaw("/>");
    NewLine();
}

void CNewXmlArch::WriteClosing(const char* opening, const char16_t* name) {
    m_depth = std::max(0, m_depth - 1);
    WriteRaw(GetCurrentIndent().c_str());
    WriteRaw(opening);
    WriteName(name);
    WriteRaw(">");
    NewLine();
}

void CNewXmlArch::WriteEndTag(const char16_t* name) {
    WriteClosing("</", name);
}

void CNewXmlArch::WriteCDataEnd(const char16_t* name) {
    WriteClosing("]]></", name);
}

void CNewXmlArch::WriteCDataText(const char16_t* text) {
    if (text == nullptr)
        return;
    std::u16string copy = text;
    ReplaceAllSubstrings(copy, u"\r", u"");
    // "]]>" would end the section early: close it after "]]" and open a new one for ">".
    ReplaceAllSubstrings(copy, u"]]>", u"]]]]><![CDATA[>");
    WriteRaw(ToUtf8(copy).c_str());
}

void CNewXmlArch::WriteCDataElement(const char16_t* name, const char16_t* text) {
    if (name == nullptr)
        return;
    WriteStartTag(name);
    CloseStartTagCData();
    WriteCDataText(text);
    WriteCDataEnd(name);
}

void CNewXmlArch::WriteEscaped(const std::string& utf8) {
    if (m_binding == nullptr || m_binding->xmlEncodeEntitiesReentrant == nullptr ||
        m_binding->freeMemory == nullptr)
        return;
    xmlChar* escaped = m_binding->xmlEncodeEntitiesReentrant(
        nullptr, reinterpret_cast<const xmlChar*>(utf8.c_str()));
    if (escaped == nullptr)
        return;
    // libxml2 leaves quotes alone; attribute values are written between apostrophes.
    std::string text = reinterpret_cast<const char*>(escaped);
    m_binding->freeMemory(escaped);
    size_t pos = 0;
    while ((pos = text.find('\'', pos)) != std::string::npos) {
        text.replace(pos, 1, "&apos;");
        pos += 6;
    }
    WriteRaw(text.c_str());
}

void CNewXmlArch::WriteValue(const std::u16string& value) {
    WriteEscaped(ToUtf8(value));
}

void CNewXmlArch::WriteValue(const char16_t* value) {
    if (value != nullptr)
        WriteEscaped(ToUtf8(value));
}

void CNewXmlArch::WriteValue(const char* value) {
    if (value == nullptr)
        return;
    const size_t length = std::strlen(value);
    std::vector<char> utf8(4 * (length + 1));
    if (AnsiToUtf8(utf8.data(), value, static_cast<int32_t>(length),
                   static_cast<int32_t>(utf8.size())) != nullptr)
        WriteEscaped(utf8.data());
}

void CNewXmlArch::WriteValue(SXmlColor value) {
    const std::string text = "RGB(" + std::to_string(value.red) + "," +
                             std::to_string(value.green) + "," + std::to_string(value.blue) + ")";
    WriteRaw(text.c_str());
}

void CNewXmlArch::WriteValue(double value) {
    WriteRaw(FixedSix(value).c_str());
}

void CNewXmlArch::WriteValue(float value) {
    WriteRaw(FixedSix(value).c_str());
}

void CNewXmlArch::WriteValue(int32_t value) {
    WriteRaw(std::to_string(value).c_str());
}

void CNewXmlArch::WriteValue(int16_t value) {
    WriteRaw(std::to_string(value).c_str());
}

void CNewXmlArch::WriteValue(char value) {
    const char text[2] = {value, '\0'};
    WriteValue(static_cast<const char*>(text));
}

void CNewXmlArch::WriteValue(bool value) {
    WriteRaw(value ? "TRUE" : "FALSE");
}

void CNewXmlArch::WriteValue(const void* data, int32_t length) {
    if (data == nullptr || length < 1)
        return;
    std::vector<char> text(4 * (static_cast<size_t>(length) / 3 + 1) + 1, '\0');
    CBase64 codec;
    const int32_t written = codec.Encode(static_cast<const uint8_t*>(data), text.data(), length);
    text[static_cast<size_t>(written)] = '\0';
    WriteRaw(text.data());
}
