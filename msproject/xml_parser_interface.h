#pragma once
// libxml2 bound at run time: the library is loaded by its shared-library name and its entry
// points are looked up by name, so the program neither links it nor fails without it.

#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlstring.h>

#include "framework/services/library_loader.h"

namespace hmp::msproject {
// Debian's name of the libxml2 shared library.
inline constexpr const char* kLibXml2Name = "libxml2.so.2";
}  // namespace hmp::msproject

class CXMLParserInterface : public CZRLibraryLoader {
public:
    // Loads the library; a missing library leaves every entry point null.
    explicit CXMLParserInterface(const char* libraryName = hmp::msproject::kLibXml2Name);
    CXMLParserInterface(const CXMLParserInterface&) = delete;
    CXMLParserInterface& operator=(const CXMLParserInterface&) = delete;
    ~CXMLParserInterface() override;

    // Looks every entry point up, sets the library's allocator to the C run time's and
    // initialises the parser. False when already bound; true otherwise, also without library.
    virtual bool BindEntryPoints();

    bool IsBound() const { return m_bound; }

    // Entry points, null when the library or the name is missing. Callers test before calling.
    decltype(&::xmlMemSetup) xmlMemSetup = nullptr;
    decltype(&::xmlInitParser) xmlInitParser = nullptr;
    decltype(&::xmlCreatePushParserCtxt) xmlCreatePushParserCtxt = nullptr;
    decltype(&::xmlCreateIOParserCtxt) xmlCreateIOParserCtxt = nullptr;
    decltype(&::xmlParseChunk) xmlParseChunk = nullptr;
    decltype(&::xmlParseDocument) xmlParseDocument = nullptr;
    decltype(&::xmlFreeParserCtxt) xmlFreeParserCtxt = nullptr;
    decltype(&::htmlCreatePushParserCtxt) htmlCreatePushParserCtxt = nullptr;
    decltype(&::htmlParseChunk) htmlParseChunk = nullptr;
    decltype(&::htmlFreeParserCtxt) htmlFreeParserCtxt = nullptr;
    decltype(&::xmlStopParser) xmlStopParser = nullptr;
    decltype(&::xmlCleanupParser) xmlCleanupParser = nullptr;
    decltype(&::xmlEncodeEntitiesReentrant) xmlEncodeEntitiesReentrant = nullptr;
    // Bound under the name "xmlEncodeEntitiesReentrantText", which libxml2 does not export.
    decltype(&::xmlEncodeEntitiesReentrant) xmlEncodeEntitiesReentrantText = nullptr;
    decltype(&::xmlEncodeSpecialChars) xmlEncodeSpecialChars = nullptr;
    decltype(&::xmlStrdup) xmlStrdup = nullptr;
    decltype(&::xmlStrndup) xmlStrndup = nullptr;
    decltype(&::xmlStrchr) xmlStrchr = nullptr;
    decltype(&::xmlStrstr) xmlStrstr = nullptr;
    decltype(&::xmlStrcasestr) xmlStrcasestr = nullptr;
    decltype(&::xmlStrcmp) xmlStrcmp = nullptr;
    decltype(&::xmlStrncmp) xmlStrncmp = nullptr;
    decltype(&::xmlStrcasecmp) xmlStrcasecmp = nullptr;
    decltype(&::xmlStrncasecmp) xmlStrncasecmp = nullptr;
    decltype(&::xmlStrlen) xmlStrlen = nullptr;
    decltype(&::xmlStrcat) xmlStrcat = nullptr;
    decltype(&::xmlStrncat) xmlStrncat = nullptr;
    decltype(&::xmlDetectCharEncoding) xmlDetectCharEncoding = nullptr;
    decltype(&::xmlCheckUTF8) xmlCheckUTF8 = nullptr;
    decltype(&::xmlUTF8Strlen) xmlUTF8Strlen = nullptr;
    decltype(&::xmlUTF8Strndup) xmlUTF8Strndup = nullptr;
    // Used to forbid network access and to keep the parser's default limits on a new parse.
    decltype(&::xmlCtxtUseOptions) xmlCtxtUseOptions = nullptr;
    // Entity declarations of a document's internal subset, which libxml2 keeps in a document
    // of its own beside the parser; freed when the parse ends.
    decltype(&::xmlGetDocEntity) xmlGetDocEntity = nullptr;
    decltype(&::xmlFreeDoc) xmlFreeDoc = nullptr;
    // Frees what xmlEncodeEntitiesReentrant returns (the library's own free function).
    xmlFreeFunc freeMemory = nullptr;

private:
    bool m_bound = false;
};

// The one binding of the process, shared by every XML archive with a use count: the first
// acquire creates and binds it. It stays loaded while idle, as loading and initialising the
// library costs about as much as reading a small file; the next acquire takes it up again unless
// the library name has changed meanwhile. The library is cleaned up when the process ends.
CXMLParserInterface* AcquireParserInterface();
void ReleaseParserInterface();
// The current binding, or null when no archive holds one.
CXMLParserInterface* GetParserInterface();

namespace hmp::msproject {
// The library name the next binding loads; tests point it at a missing library.
void SetParserLibraryName(const char* name);
}  // namespace hmp::msproject
