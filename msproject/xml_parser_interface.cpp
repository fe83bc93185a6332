/*
 * Shares one run-time binding of libxml2 among counted users. AcquireParserInterface creates the
 * binding on demand and counts the user, GetParserInterface hands it out while the count is above
 * zero, and ReleaseParserInterface lowers the count without destroying anything. The binding, its
 * name, the requested name and the count are function-local statics, built on first use. The
 * constructor loads the library, and BindEntryPoints has to follow before the function pointers
 * can be used.
 */
#include "msproject/xml_parser_interface.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string& LibraryName() {
    static std::string name = hmp::msproject::kLibXml2Name;
    return name;
}

std::unique_ptr<CXMLParserInterface>& SharedBinding() {
    static std::unique_ptr<CXMLParserInterface> binding;
    return binding;
}

// The library name the shared binding was loaded from.
std::string& BoundName() {
    static std::string name;
    return name;
}

int& UseCount() {
    static int count = 0;
    return count;
}

// The cast to the member's own function type is unchecked, so the name and the pointer passed in
// must belong together.
template <typename Pointer>
void Bind(const CZRLibraryLoader& loader, Pointer& pointer, const char* name) {
    pointer = reinterpret_cast<Pointer>(loader.GetProc(name));
}

}  // namespace

CXMLParserInterface::CXMLParserInterface(const char* libraryName) {
    Load(libraryName);
}

// m_bound is also true after binding without a library, so the pointer needs its own test. This
// body runs before the base class destructor, while the loader still exists.
CXMLParserInterface::~CXMLParserInterface() {
    if (m_bound && xmlCleanupParser != nullptr)
        xmlCleanupParser();
}

bool CXMLParserInterface::BindEntryPoints() {
    if (m_bound)
        return false;
    Bind(*this, xmlMemSetup, "xmlMemSetup");
    Bind(*this, xmlInitParser, "xmlInitParser");
    Bind(*this, xmlCreatePushParserCtxt, "xmlCreatePushParserCtxt");
    Bind(*this, xmlCreateIOParserCtxt, "xmlCreateIOParserCtxt");
    Bind(*this, xmlParseChunk, "xmlParseChunk");
    Bind(*this, xmlParseDocument, "xmlParseDocument");
    Bind(*this, xmlFreeParserCtxt, "xmlFreeParserCtxt");
    Bind(*this, htmlCreatePushParserCtxt, "htmlCreatePushParserCtxt");
    Bind(*this, htmlParseChunk, "htmlParseChunk");
    Bind(*this, htmlFreeParserCtxt, "htmlFreeParserCtxt");
    Bind(*this, xmlStopParser, "xmlStopParser");
    Bind(*this, xmlCleanupParser, "xmlCleanupParser");
    Bind(*this, xmlEncodeEntitiesReentrant, "xmlEncodeEntitiesReentrant");
    Bind(*this, xmlEncodeEntitiesReentrantText, "xmlEncodeEntitiesReentrantText");
    Bind(*this, xmlEncodeSpecialChars, "xmlEncodeSpecialChars");
    Bind(*this, xmlStrdup, "xmlStrdup");
    Bind(*this, xmlStrndup, "xmlStrndup");
    Bind(*this, xmlStrchr, "xmlStrchr");
    Bind(*this, xmlStrstr, "xmlStrstr");
    Bind(*this, xmlStrcasestr, "xmlStrcasestr");
    Bind(*this, xmlStrcmp, "xmlStrcmp");
    Bind(*this, xmlStrncmp, "xmlStrncmp");
    Bind(*this, xmlStrcasecmp, "xmlStrcasecmp");
    Bind(*this, xmlStrncasecmp, "xmlStrncasecmp");
    Bind(*this, xmlStrlen, "xmlStrlen");
    Bind(*this, xmlStrcat, "xmlStrcat");
    Bind(*this, xmlStrncat, "xmlStrncat");
    Bind(*this, xmlDetectCharEncoding, "xmlDetectCharEncoding");
    Bind(*this, xmlCheckUTF8, "xmlCheckUTF8");
    Bind(*this, xmlUTF8Strlen, "xmlUTF8Strlen");
    Bind(*this, xmlUTF8Strndup, "xmlUTF8Strndup");
    Bind(*this, xmlCtxtUseOptions, "xmlCtxtUseOptions");
    Bind(*this, xmlGetDocEntity, "xmlGetDocEntity");
    Bind(*this, xmlFreeDoc, "xmlFreeDoc");
    m_bound = true;

    // The allocator has to be set before xmlInitParser: a block allocated earlier would come from
    // one allocator and be released by another.
    if (xmlMemSetup != nullptr) {
        xmlMemSetup(std::free, std::malloc, std::realloc, strdup);
        // With the C run time's allocator in place, libxml2's own buffers are freed with free.
        freeMemory = std::free;
    }
    if (xmlInitParser != nullptr)
        xmlInitParser();
    return true;
}

CXMLParserInterface* AcquireParserInterface() {
    // With one user on the old name, a second acquire keeps that binding and raises the count to
    // 2. After two releases the next acquire finds 0 and a differing name, and destroys the old
    // binding before loading the new one.
    auto& binding = SharedBinding();
    // An idle binding of another library name is replaced; one in use stays as it is.
    if (binding && UseCount() == 0 && BoundName() != LibraryName())
        binding.reset();
    ++UseCount();
    if (!binding) {
        BoundName() = LibraryName();
        binding = std::make_unique<CXMLParserInterface>(BoundName().c_str());
        binding->BindEntryPoints();
    }
    return binding.get();
}

void ReleaseParserInterface() {
    int& count = UseCount();
    if (count > 0)
        --count;
}

CXMLParserInterface* GetParserInterface() {
    return UseCount() > 0 ? SharedBinding().get() : nullptr;
}

// Leaves an existing binding untouched until an acquire replaces it. Null becomes an empty string,
// as std::string cannot be assigned from a null pointer.
void hmp::msproject::SetParserLibraryName(const char* name) {
    LibraryName() = name != nullptr ? name : "";
}
