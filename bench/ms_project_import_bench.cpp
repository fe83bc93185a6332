// The MS Project XML import of a generated project of 10,000 tasks against libxml2 parsing the
// same file alone (SAX with empty callbacks). The import should cost no more than a few times the
// bare parse.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "msproject/ms_project_import.h"
#include "msproject/xml_parser_interface.h"
#include "platform/utf.h"
#include "support/ms_project_xml_generator.h"

namespace {

constexpr int32_t kTasks = 10000;

class NoCurrency : public IQPImportCurrencySettings {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t) override {}
    void SetCurrencyDigits(int32_t) override {}
    void SetCurrencySymbol(std::u16string) override {}
};

struct Document {
    Document() : kernel(CreateProjectKernel(&undo)) {}
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
};

// The generated file, written once per run and removed at exit.
struct GeneratedXml {
    GeneratedXml() : path("/tmp/hmp-import-bench-" + std::to_string(::getpid()) + ".xml") {
        std::ofstream(path, std::ios::binary) << hmp::bench::MakeMSProjectXml(kTasks);
    }
    ~GeneratedXml() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& GeneratedFile() {
    static const GeneratedXml file;
    return file.path;
}

std::string FileText() {
    std::ifstream in(GeneratedFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_ImportMSProjectXml(benchmark::State& state) {
    const std::u16string path = hmp::platform::FromUtf8(GeneratedFile());
    NoCurrency currency;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>();
        state.ResumeTiming();
        const bool imported = ImportMSProjectXml(path.c_str(), document->kernel.get(), &currency);
        state.PauseTiming();
        if (!imported)
            state.SkipWithError("the import failed");
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(FileText().size()));
    state.counters["tasks"] = kTasks;
}

void NoStart(void*, const xmlChar*, const xmlChar**) {}
void NoEnd(void*, const xmlChar*) {}
void NoText(void*, const xmlChar*, int) {}

// libxml2 alone: the push parser with callbacks that do nothing, fed in chunks of the given size
// (the import feeds 64 KiB at a time).
void BM_LibXml2Parse(benchmark::State& state) {
    const std::string text = FileText();
    const size_t chunk = static_cast<size_t>(state.range(0));
    CXMLParserInterface* xml = AcquireParserInterface();
    if (xml == nullptr || xml->xmlCreatePushParserCtxt == nullptr) {
        state.SkipWithError("libxml2 is not available");
        return;
    }
    xmlSAXHandler handlers{};
    handlers.startElement = &NoStart;
    handlers.endElement = &NoEnd;
    handlers.characters = &NoText;
    handlers.cdataBlock = &NoText;
    for (auto _ : state) {
        xmlParserCtxtPtr parser =
            xml->xmlCreatePushParserCtxt(&handlers, nullptr, text.data(), 8, nullptr);
        for (size_t at = 8; at < text.size(); at += chunk) {
            const size_t n = std::min(chunk, text.size() - at);
            xml->xmlParseChunk(parser, text.data() + at, static_cast<int>(n), 0);
        }
        xml->xmlParseChunk(parser, nullptr, 0, 1);
        if (parser->myDoc != nullptr)
            xml->xmlFreeDoc(parser->myDoc);
        xml->xmlFreeParserCtxt(parser);
    }
    ReleaseParserInterface();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_ImportMSProjectXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Parse)->Arg(3)->Arg(65536)->Unit(benchmark::kMillisecond);
