#pragma once
// The XML file object: reads a file through the libxml2 push parser, checking each element
// against a tag table and collecting its text, attributes and CDATA for the tag's handlers;
// writes XML with typed values, entity escaping and tab indentation. Both directions keep an
// error code, an accumulated error text and an optional error log (".xlog").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msproject/sax_interface.h"
#include "msproject/tag_table.h"

class CNewParamCell;
class CXMLParserInterface;

namespace hmp::msproject {
struct XmlFile;
class FileFeed;
}  // namespace hmp::msproject

// A colour written as "RGB(r,g,b)".
struct SXmlColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class CNewXmlArch : public CSAXInterface {
public:
    enum EMode : int32_t { kNotOpened = -1, kWriting = 0, kReading = 1 };

    // Error codes; 0 is no error.
    enum EError : int32_t {
        kErrorNone = 0,
        kErrorTerminated = 1,
        kErrorCreateObject = 2,
        kErrorAllocate = 3,
        kErrorLoadLibrary = 4,
        kErrorInitialization = 5,
        kErrorOpenFile = 6,
        kErrorCommand = 7,
        kErrorParsing = 8,
        kErrorTypeMismatch = 9,
        kErrorDuplicate = 10,
        kErrorMisplaced = 11,
        kErrorAttributeMissing = 12,
        kErrorUnknown = 13,
    };
    // The text of a code 1-13, else null.
    static const char16_t* GetErrorCodeText(int32_t code);

    CNewXmlArch();
    ~CNewXmlArch() override;

    // Parser callbacks. The element and text callbacks reach the archive directly (see
    // InstallHandlers): they are called once or twice for every element of a file.
    void InstallHandlers() override;
    void OnSetDocumentLocator(xmlSAXLocatorPtr locator) override { SetLocator(locator); }
    void OnEndDocument() override { EndSkip(); }
    void OnStartElement(const char* name, const char** attributes) final;
    void OnEndElement(const char* name) final;
    void OnCharacters(const char* text, int length) final;
    void OnCDataBlock(const char* text, int length) override;
    // Internal entities expand to their text; an external entity expands to nothing, so no
    // file or network address named in a document is ever read.
    xmlEntityPtr OnGetEntity(const char* name) override;

    // Opens `path` for reading (mode 1) or writing (mode 0); with `log` also the error log
    // beside it. A written file replaces `path` only when Close finds no error, so a failed
    // export leaves no partial file and keeps what was there.
    bool Open(const char16_t* path, int32_t mode, bool log);
    void Close();
    void Reset();
    void Abort();
    bool IsOpen() const;
    bool IsReading() const { return m_mode == kReading; }
    bool IsWriting() const { return m_mode == kWriting; }
    bool IsParsing() const { return m_parser != nullptr; }
    std::u16string GetFileName() const;

    // Error log. An empty path names the log after the open file (its extension replaced by
    // ".xlog"), or after the local time. The log never replaces a file it did not create,
    // and a log that stayed empty is deleted again.
    bool OpenLog(const char16_t* path);
    void CloseLog();
    bool IsLogOpen() const;
    // The name of the open log, empty when none.
    std::u16string GetLogFileName() const;

    int32_t GetErrorCode() const { return m_errorCode; }
    const std::u16string& GetErrorText() const { return m_errorText; }
    const std::u16string& GetSecondText() const { return m_secondText; }
    // Appends an entry (with the parser's line when known) to the error text and the log;
    // the error code becomes 13, which is returned.
    int32_t LogError(const char16_t* text);
    // Appends a "Warning" entry the same way, leaving the error code as it is: the input was
    // read, but a value in it was skipped.
    void LogWarning(const char16_t* text);
    // Records a code (out-of-range codes become 13) with its text; 0 clears the code.
    int32_t SetError(int32_t code);
    void LogMessage(const char16_t* text) {}
    void LogMessageByCode(int32_t code);
    // printf-style; nothing while skipping.
    void FormatMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reading.
    void SetTagTable(CTagTable* table);
    bool QueryTagTable() const;
    int32_t Parse();
    void StopParser();
    void SetLocator(xmlSAXLocatorPtr locator) { m_locator = locator; }
    std::u16string GetPublicId() const;
    std::u16string GetSystemId() const;
    int32_t GetLineNumber() const;
    int32_t GetColumnNumber() const;
    int32_t GetDepth() const { return static_cast<int32_t>(m_elementStack.size()); }
    bool IsSkipping() const { return m_skipPosition >= 0; }
    bool IsSkipping(const char16_t* tag) const;
    bool BeginSkip(const char16_t* tag);
    void EndSkip();
    // While parsing: the tag's current parameter cell, else null.
    CNewParamCell* GetParamCell(const char16_t* tag);
    // The same for a tag item of the table, found once by its name.
    CNewParamCell* GetParamCell(const CTagItem* item) const {
        if (!HasParamCells() || item == nullptr)
            return nullptr;
        return item->GetCurrentCell();
    }
    // Whether tags have cells now: GetParamCell of an item is then its current cell.
    bool HasParamCells() const { return IsReading() && IsParsing() && m_tagTable != nullptr; }
    // Drops the tag's cell and skips the element with everything inside it.
    void SkipElement(const char16_t* tag);

    // Writing.
    std::string GetIndent(int32_t depth);
    std::string GetCurrentIndent() { return GetIndent(m_depth); }
    bool WriteRaw(const char* utf8);
    void NewLine();
    void WriteStartTag(const char16_t* name);
    void CloseStartTag();
    void CloseStartTagCData();
    void WriteEmptyEnd();
    void WriteEndTag(const char16_t* name);
    void WriteCDataEnd(const char16_t* name);
    // One level up, then the indented closing text, the name and ">".
    void WriteClosing(const char* opening, const char16_t* name);
    // Carriage returns dropped; "]]>" inside the text is split over two sections.
    void WriteCDataText(const char16_t* text);
    void WriteCDataElement(const char16_t* name, const char16_t* text);

    void WriteValue(const std::u16string& value);
    void WriteValue(const char16_t* value);
    // 8-bit text in the current C locale's encoding.
    void WriteValue(const char* value);
    void WriteValue(SXmlColor value);
    void WriteValue(double value);
    void WriteValue(float value);
    void WriteValue(int32_t value);
    void WriteValue(int16_t value);
    void WriteValue(char value);
    void WriteValue(bool value);
    // Base64 of the bytes; nothing for null or a length below 1.
    void WriteValue(const void* data, int32_t length);

    template <typename... Value>
    void WriteAttribute(const char16_t* name, const Value&... value) {
        WriteRaw(" ");
        WriteName(name);
        WriteRaw("='");
        WriteValue(value...);
        WriteRaw("'");
    }
    template <typename... Value>
    void WriteElement(const char16_t* name, const Value&... value) {
        if (name == nullptr)
            return;
        WriteStartTag(name);
        CloseStartTag();
        WriteValue(value...);
        WriteEndTag(name);
    }

private:
    void WriteName(const char16_t* name);
    void WriteEscaped(const std::string& utf8);
    void WriteFailed();
    int32_t PositionOf(const CTagItem* item) const;
    int32_t PositionOf(const char16_t* tag) const;
    CTagItem* FindTag(const char16_t* name) const;
    // The tag of an element name as the parser delivers it; `longName` tells a found name that is
    // longer than the table compares, which the handlers then get whole.
    CTagItem* FindElementTag(const char* name, bool& longName) const;
    // The same, remembered by the name's address while a parse runs.
    CTagItem* ElementTag(const char* name, bool& longName);
    CTagItem* NewElementTag(const char* name, bool& longName);
    void AddAttributes(CNewParamCell& cell, const char** attributes);
    // The start of a known element inside `parent`, and the end of the innermost one; the
    // handlers get the element's name as `wideName`.
    void OpenElement(CTagItem* item, const CTagItem* parent, const char* name,
                     const char16_t* wideName, const char** attributes);
    void CloseElement(const CTagItem* item, const char16_t* wideName);
    // Logs a misplaced element and skips it with everything inside it.
    void RejectElement(const char* name, const char16_t* wideName);
    CNewParamCell* TopCell() const;
    // The parser's text callback: the common case, plain text for the innermost element, is
    // appended here without a stack frame; any other text takes OnCharacters.
    static void CharactersCallback(void* context, const xmlChar* text, int length);
    bool TryAppendCharacters(const char* text, int length);
    // The same for the elements: the common start, a known leaf or container of a name met
    // before, placed where its tag allows, without attributes and without a start handler, and
    // the end of such an element without an end handler, are taken here; any other element goes
    // through OnStartElement and OnEndElement.
    static void StartElementCallback(void* context, const xmlChar* name,
                                     const xmlChar** attributes);
    static void EndElementCallback(void* context, const xmlChar* name);
    bool TryStartElement(const char* name, const char** attributes);
    bool TryEndElement(const char* name);
    // The parse of a file that starts in `feed`: the pull parser reading it piece by piece, or
    // the push parser fed chunk by chunk.
    void PullParse();
    void PushParse(hmp::msproject::FileFeed& feed);
    void WriteLogEntry(const std::string& entry);
    void RethrowPending();
    void FreeParser();

    CXMLParserInterface* m_binding = nullptr;
    int32_t m_mode = kNotOpened;
    std::u16string m_path;
    std::unique_ptr<hmp::msproject::XmlFile> m_file;
    std::unique_ptr<hmp::msproject::XmlFile> m_log;
    bool m_logFlag = false;
    int32_t m_errorCode = kErrorNone;
    std::u16string m_errorText;
    std::u16string m_secondText;
    CTagTable* m_tagTable = nullptr;
    xmlParserCtxtPtr m_parser = nullptr;
    xmlSAXLocatorPtr m_locator = nullptr;
    struct SOpenElement {
        CTagItem* item = nullptr;
        // The name the parser handed over at its start: libxml2 hands the same interned name back
        // at its end, which then needs no lookup. Null for elements opened by an earlier parser
        // and for names beyond the compared length.
        const char* name = nullptr;
    };
    std::vector<SOpenElement> m_elementStack;
    // The tags of the element names the running parser handed over, by address: libxml2 interns
    // every name for the life of its parser, so an address met again is the same name. An
    // open-addressed table, at most a quarter full, emptied when a parse starts.
    struct SParsedName {
        const char* name = nullptr;
        CTagItem* item = nullptr;
        bool longName = false;  // beyond the compared length
    };
    // The entry of a name the running parser handed over before, else null.
    const SParsedName* FindParsedName(const char* name) const;
    std::vector<SParsedName> m_parsedNames;
    size_t m_parsedNameMask = 0;  // its size less one; 0 while it is empty
    size_t m_parsedNameCount = 0;
    std::u16string m_skipTag;
    int32_t m_skipPosition = -1;
    // Open unknown elements inside a known one: what they hold belongs to them, so known
    // names inside them are not collected.
    int32_t m_unknownDepth = 0;
    int32_t m_depth = 0;
    bool m_lineStart = false;
    bool m_writeFailed = false;
    // Empty stand-ins for the external entities of the running parse.
    std::vector<std::unique_ptr<xmlEntity>> m_emptyEntities;
};

// Reads the named element's cell into a holder (see ReadCell).
template <typename T>
class CPropT;
template <typename T>
void ReadElement(CNewXmlArch& archive, const char16_t* name, CPropT<T>& holder, bool clear);
