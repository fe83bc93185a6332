/*
 * The tests run the real libxml2 through a table of function pointers and check how that table is
 * loaded, shared and used. A binding is either built directly or taken from a process-wide shared
 * one, which stays available until each acquire has been matched by a release. Parser events
 * travel from libxml2 through the handlers that CSAXInterface installs to its virtual methods,
 * where a recording subclass turns them into text to compare. Because the shared binding and the
 * library name outlive a single test, a test must leave no reference held and must put the name
 * back.
 */
#include "msproject/xml_parser_interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "msproject/sax_interface.h"

namespace {

TEST(XMLParserInterface, BindsTheEntryPointsOnce) {
    CXMLParserInterface binding;
    // Stops the test here when the library is absent, since the pointer checks below could not
    // hold.
    ASSERT_TRUE(binding.IsLoaded()) << "libxml2 must be installed for these tests";
    EXPECT_TRUE(binding.BindEntryPoints());
    EXPECT_TRUE(binding.IsBound());
    EXPECT_NE(binding.xmlCreatePushParserCtxt, nullptr);
    EXPECT_NE(binding.xmlParseChunk, nullptr);
    EXPECT_NE(binding.xmlFreeParserCtxt, nullptr);
    EXPECT_NE(binding.xmlStopParser, nullptr);
    EXPECT_NE(binding.xmlEncodeEntitiesReentrant, nullptr);
    EXPECT_NE(binding.xmlUTF8Strndup, nullptr);
    EXPECT_NE(binding.freeMemory, nullptr);
    // libxml2 has no entry point of this name.
    EXPECT_EQ(binding.xmlEncodeEntitiesReentrantText, nullptr);

    // The second bind must answer false and leave the pointers alone, so a function pointer taken
    // earlier stays usable.
    const auto parse = binding.xmlParseChunk;
    EXPECT_FALSE(binding.BindEntryPoints());
    EXPECT_EQ(binding.xmlParseChunk, parse);
}

TEST(XMLParserInterface, MissingLibraryBindsNothingButSucceeds) {
    CXMLParserInterface binding("libhmp-no-such-xml-library.so");
    EXPECT_FALSE(binding.IsLoaded());
    // True here means that this was the first bind, not that any function was found. Callers must
    // look at IsLoaded or at the pointer itself before calling through it.
    EXPECT_TRUE(binding.BindEntryPoints());
    EXPECT_EQ(binding.xmlMemSetup, nullptr);
    EXPECT_EQ(binding.xmlCreatePushParserCtxt, nullptr);
    EXPECT_EQ(binding.xmlEncodeEntitiesReentrant, nullptr);
}

TEST(XMLParserInterface, SharedBindingLivesWhileUsed) {
    // Holds only if earlier tests in this process released what they acquired.
    ASSERT_EQ(GetParserInterface(), nullptr);
    CXMLParserInterface* first = AcquireParserInterface();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsBound());
    // The second acquire adds a user and returns the same object, so it takes two releases before
    // the getter answers null.
    EXPECT_EQ(AcquireParserInterface(), first);
    ReleaseParserInterface();
    EXPECT_EQ(GetParserInterface(), first);
    ReleaseParserInterface();
    EXPECT_EQ(GetParserInterface(), nullptr);
    // An unbalanced release does nothing.
    ReleaseParserInterface();
    // A later user loads and binds the library again, as often as needed.
    for (int i = 0; i < 3; ++i) {
        CXMLParserInterface* again = AcquireParserInterface();
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->xmlParseChunk, nullptr);
        ReleaseParserInterface();
    }
}

// An idle binding is taken up again only for the library name it was loaded from; a binding in
// use keeps serving its users when the name changes.
TEST(XMLParserInterface, IdleBindingFollowsTheLibraryName) {
    ASSERT_EQ(GetParserInterface(), nullptr);
    struct Step {
        const char* name;
        bool parses;  // the binding has the parser's entry points
    };
    // The order covers every change between neighbours: found to missing, missing to missing,
    // missing to found, and found to found. The repeated missing name shows that a failed load
    // also gives a usable object with null entry points.
    const Step steps[] = {
        {hmp::msproject::kLibXml2Name, true},     {"libhmp-no-such-xml-library.so", false},
        {"libhmp-no-such-xml-library.so", false}, {hmp::msproject::kLibXml2Name, true},
        {hmp::msproject::kLibXml2Name, true},
    };
    for (const Step& step : steps) {
        // Set while nobody holds the binding, so the acquire that follows must take the new name
        // into account.
        hmp::msproject::SetParserLibraryName(step.name);
        CXMLParserInterface* binding = AcquireParserInterface();
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->xmlParseChunk != nullptr, step.parses) << step.name;
        EXPECT_EQ(binding->IsLoaded(), step.parses) << step.name;
        // The other name applies to the next binding only.
        hmp::msproject::SetParserLibraryName(step.parses ? "libhmp-no-such-xml-library.so"
                                                         : hmp::msproject::kLibXml2Name);
        // The name has just changed, yet a user is still active, so this nested acquire must
        // return the same object. Replacing it would pull the function pointers from under the
        // first user.
        EXPECT_EQ(AcquireParserInterface(), binding);
        ReleaseParserInterface();
        EXPECT_EQ(GetParserInterface(), binding);
        ReleaseParserInterface();
        EXPECT_EQ(GetParserInterface(), nullptr);
    }
    // The name is global; the SAX tests below call through the shared binding without checking its
    // pointers and so need the real library.
    hmp::msproject::SetParserLibraryName(hmp::msproject::kLibXml2Name);
}

// Records every callback as a line of text.
class Recorder : public CSAXInterface {
public:
    void OnStartDocument() override { events.push_back("start-document"); }
    void OnEndDocument() override { events.push_back("end-document"); }
    // The attributes come as name and value pointers in turn, ended by a null name, and the array
    // itself may be null. The event has no closing bracket: x='1' on element a is recorded as "<a
    // x=1".
    void OnStartElement(const char* name, const char** attributes) override {
        std::string event = std::string("<") + name;
        for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
            event += std::string(" ") + a[0] + "=" + (a[1] ? a[1] : "(null)");
        events.push_back(event);
    }
    void OnEndElement(const char* name) override { events.push_back(std::string("</") + name); }
    // The text is a slice of the parser's buffer with no terminating zero, so the length must be
    // used to copy it.
    void OnCharacters(const char* text, int length) override {
        events.push_back("text:" + std::string(text, static_cast<size_t>(length)));
    }
    void OnCDataBlock(const char* text, int length) override {
        events.push_back("cdata:" + std::string(text, static_cast<size_t>(length)));
    }
    void OnParserError(const char* message) override { errors.push_back(message); }
    void OnParserFatalError(const char* message) override { fatal.push_back(message); }

    // Errors and fatal errors are kept apart so that a test can tell which callback libxml2 used.
    std::vector<std::string> events, errors, fatal;
};

// Parses a whole document and returns libxml2's error code, 0 for well-formed input. The handlers
// must be installed before their table is handed over, and the sax object goes along as user data
// so that the callbacks can find it.
int ParseWith(CXMLParserInterface& binding, CSAXInterface& sax, const std::string& xml) {
    sax.InstallHandlers();
    xmlParserCtxtPtr context =
        binding.xmlCreatePushParserCtxt(sax.GetHandlers(), &sax, nullptr, 0, nullptr);
    EXPECT_NE(context, nullptr);
    // The last argument 0 says that more input may follow. Only the empty chunk with 1 ends the
    // document, and it is sent only if the first one succeeded.
    int result = binding.xmlParseChunk(context, xml.data(), static_cast<int>(xml.size()), 0);
    if (result == 0)
        result = binding.xmlParseChunk(context, nullptr, 0, 1);
    binding.xmlFreeParserCtxt(context);
    return result;
}

TEST(SAXInterface, CallbacksReachTheVirtualOperations) {
    CXMLParserInterface* binding = AcquireParserInterface();
    Recorder sax;
    EXPECT_FALSE(sax.AreHandlersInstalled());
    EXPECT_EQ(ParseWith(*binding, sax,
                        "<?xml version='1.0'?><a x='1' y='&lt;'>t&amp;<b/><![CDATA[c<]]></a>"),
              0);
    EXPECT_TRUE(sax.AreHandlersInstalled());
    // Entities are already decoded, and the one in the text splits it into two events, "t" and
    // "&". The empty element b gives both a start and an end, and the CDATA section arrives
    // through its own callback.
    const std::vector<std::string> expected = {"start-document", "<a x=1 y=<", "text:t",
                                               "text:&",         "<b",         "</b",
                                               "cdata:c<",       "</a",        "end-document"};
    EXPECT_EQ(sax.events, expected);
    EXPECT_TRUE(sax.fatal.empty());

    Recorder broken;
    // The end tag of a meets the open b, so the result is nonzero.
    EXPECT_NE(ParseWith(*binding, broken, "<a><b></a>"), 0);
    // libxml2 reports even fatal errors through its error callback.
    ASSERT_FALSE(broken.errors.empty());
    EXPECT_NE(broken.errors[0].find("mismatch"), std::string::npos) << broken.errors[0];
    ReleaseParserInterface();
}

// An exception must not unwind through the C frames of libxml2. It is therefore held in the sax
// object until the parser has returned, and the driver rethrows it from there.
TEST(SAXInterface, HandlerExceptionsAreKeptForTheDriver) {
    struct Thrower : Recorder {
        void OnStartElement(const char* name, const char**) override {
            if (std::strcmp(name, "bad") == 0)
                throw 7;
            events.push_back(name);
        }
    };
    CXMLParserInterface* binding = AcquireParserInterface();
    Thrower sax;
    ParseWith(*binding, sax, "<a><bad/><c/></a>");
    ASSERT_TRUE(sax.HasPendingException());
    // Nothing after the throw is recorded, neither the element c nor any end event, so no handler
    // runs on a half-processed document.
    EXPECT_EQ(sax.events, (std::vector<std::string>{"start-document", "a"}));
    try {
        // Taking the exception also clears it, which the check after the catch confirms.
        std::rethrow_exception(sax.TakePendingException());
    } catch (int code) {
        EXPECT_EQ(code, 7);
    }
    EXPECT_FALSE(sax.HasPendingException());
    ReleaseParserInterface();
}

}  // namespace
