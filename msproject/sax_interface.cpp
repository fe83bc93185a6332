/*
 * Bridges libxml2's C callbacks to the virtual methods of a CSAXInterface. InstallHandlers has to
 * run before the table goes to the parser; the callbacks then get the object back as their context
 * and pass through Dispatch, which runs the matching virtual method. Once a method throws, the
 * exception is kept in the object and later callbacks do nothing until TakePendingException clears
 * it. Parser messages take one step more: they are formatted into a temporary string before they
 * are dispatched.
 */
#include "msproject/sax_interface.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs one virtual call, keeping any exception for the driver.
template <typename Call>
void Dispatch(void* context, Call call) {
    // The context must have been made from a CSAXInterface pointer: a cast back from void* applies
    // no offset, so the address of a derived object with several bases could point at the wrong
    // part.
    auto* sax = static_cast<CSAXInterface*>(context);
    if (sax == nullptr || sax->HasPendingException())
        return;
    try {
        call(*sax);
    } catch (...) {
        sax->SetPendingException(std::current_exception());
    }
}

void SetDocumentLocator(void* context, xmlSAXLocatorPtr locator) {
    Dispatch(context, [&](CSAXInterface& sax) { sax.OnSetDocumentLocator(locator); });
}

void StartDocument(void* context) {
    Dispatch(context, [&](CSAXInterface& sax) { sax.OnStartDocument(); });
}

void EndDocument(void* context) {
    Dispatch(context, [&](CSAXInterface& sax) { sax.OnEndDocument(); });
}

void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    Dispatch(context, [&](CSAXInterface& sax) {
        sax.OnStartElement(reinterpret_cast<const char*>(name),
                           reinterpret_cast<const char**>(attributes));
    });
}

void EndElement(void* context, const xmlChar* name) {
    Dispatch(context,
             [&](CSAXInterface& sax) { sax.OnEndElement(reinterpret_cast<const char*>(name)); });
}

// libxml2 may split one run of text over several calls, so an override has to append the pieces
// and not replace what it has.
void Characters(void* context, const xmlChar* text, int length) {
    Dispatch(context, [&](CSAXInterface& sax) {
        sax.OnCharacters(reinterpret_cast<const char*>(text), length);
    });
}

void CDataBlock(void* context, const xmlChar* text, int length) {
    Dispatch(context, [&](CSAXInterface& sax) {
        sax.OnCDataBlock(reinterpret_cast<const char*>(text), length);
    });
}

xmlEntityPtr GetEntity(void* context, const xmlChar* name) {
    // Stays null, which reads as an unknown entity, when the call is dropped or the method throws.
    xmlEntityPtr entity = nullptr;
    Dispatch(context, [&](CSAXInterface& sax) {
        entity = sax.OnGetEntity(reinterpret_cast<const char*>(name));
    });
    return entity;
}

// Formats a printf-style parser message and hands it on; an empty message or a failed
// allocation drops it.
template <typename Forward>
void FormatAndForward(void* context, const char* format, va_list arguments, Forward forward) {
    if (format == nullptr)
        return;
    va_list measure;
    // The measuring pass uses up the list it is given, so it works on a copy and leaves the
    // original for the second pass.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;
    // One byte more than the measured length, for the terminator: a message of 3 characters takes
    // 4 bytes.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr)
        return;
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, arguments);
    // Dispatch lets no exception out, so the free below is reached. The text lives only during
    // this call; a method that needs it later must copy it.
    Dispatch(context, [&](CSAXInterface& sax) { forward(sax, text); });
    std::free(text);
}

// Warnings arrive at the same method as errors, so an override of OnParserError cannot tell the
// two apart.
void Warning(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatAndForward(context, format, arguments,
                     [](CSAXInterface& sax, const char* text) { sax.ForwardParserError(text); });
    va_end(arguments);
}

void Error(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatAndForward(context, format, arguments,
                     [](CSAXInterface& sax, const char* text) { sax.ForwardParserError(text); });
    va_end(arguments);
}

void FatalError(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatAndForward(context, format, arguments, [](CSAXInterface& sax, const char* text) {
        sax.ForwardParserFatalError(text);
    });
    va_end(arguments);
}

}  // namespace

CSAXInterface::CSAXInterface() = default;

void CSAXInterface::InstallHandlers() {
    // Starts from an empty table, so a repeated call leaves no earlier callback behind.
    m_handlers = xmlSAXHandler{};
    m_handlers.setDocumentLocator = SetDocumentLocator;
    m_handlers.startDocument = StartDocument;
    m_handlers.endDocument = EndDocument;
    m_handlers.startElement = StartElement;
    m_handlers.endElement = EndElement;
    m_handlers.characters = Characters;
    m_handlers.cdataBlock = CDataBlock;
    m_handlers.getEntity = GetEntity;
    m_handlers.warning = Warning;
    m_handlers.error = Error;
    m_handlers.fatalError = FatalError;
    // A version-1 table: the parser reports elements through startElement/endElement.
    m_handlers.initialized = 1;
    m_installed = true;
}

std::exception_ptr CSAXInterface::TakePendingException() {
    // Emptying the member also ends the dropping of events, since Dispatch tests it before each
    // call.
    std::exception_ptr pending = std::move(m_pending);
    m_pending = nullptr;
    return pending;
}
