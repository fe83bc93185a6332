#pragma once
// Turns libxml2's SAX callbacks into virtual calls on an object.

#include <libxml/parser.h>

#include <exception>

class CSAXInterface {
public:
    CSAXInterface();
    CSAXInterface(const CSAXInterface&) = delete;
    CSAXInterface& operator=(const CSAXInterface&) = delete;
    virtual ~CSAXInterface() = default;

    // Fills the handler table with the callbacks below (every other one stays null: no
    // external subset, no parameter entities, no entity resolver) and marks it installed.
    virtual void InstallHandlers();
    void ForwardParserError(const char* message) { OnParserError(message); }
    void ForwardParserFatalError(const char* message) { OnParserFatalError(message); }

    virtual void OnSetDocumentLocator(xmlSAXLocatorPtr locator) {}
    virtual void OnStartDocument() {}
    virtual void OnEndDocument() {}
    // `name` is UTF-8; `attributes` a null-terminated array of name/value pairs, or null.
    virtual void OnStartElement(const char* name, const char** attributes) {}
    virtual void OnEndElement(const char* name) {}
    // UTF-8 bytes, not terminated.
    virtual void OnCharacters(const char* text, int length) {}
    virtual void OnCDataBlock(const char* text, int length) {}
    virtual void OnParserError(const char* message) {}
    // The declaration of a general entity that the text refers to, or null when it has none
    // (the reference is then an error). The default knows no entities.
    virtual xmlEntityPtr OnGetEntity(const char* name) { return nullptr; }
    virtual void OnParserFatalError(const char* message) {}

    bool AreHandlersInstalled() const { return m_installed; }
    // The table handed to the parser, with this object as its user data.
    xmlSAXHandler* GetHandlers() { return &m_handlers; }

    // An exception that a handler threw inside a callback. It cannot travel through the C
    // parser, so it is kept here (and later events are dropped) until the driver takes it.
    std::exception_ptr TakePendingException();
    bool HasPendingException() const { return static_cast<bool>(m_pending); }
    void SetPendingException(std::exception_ptr exception) { m_pending = std::move(exception); }

private:
    bool m_installed = false;
    xmlSAXHandler m_handlers{};
    std::exception_ptr m_pending;
};
