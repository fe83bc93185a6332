// The MS Project XML import of a generated project of 10,000 tasks against libxml2 parsing the
// same file alone (SAX with empty callbacks). The import should cost no more than a few times the
// bare parse, and grow no faster than the project. Opening the same project saved as a native
// document should cost a fraction of the import.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "msproject/ms_project_import.h"
#include "msproject/xml_parser_interface.h"
#include "platform/utf.h"
#include "support/ignored_currency.h"
#include "support/ms_project_xml_generator.h"

namespace {

constexpr int32_t kTasks = 10000;

struct Document {
    Document() : kernel(CreateProjectKernel(&undo)) {}
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
};

// A generated file, written once per run and removed at exit.
struct GeneratedXml {
    explicit GeneratedXml(int32_t tasks)
        : path("/tmp/hmp-import-bench-" + std::to_string(::getpid()) + "-" + std::to_string(tasks) +
               ".xml") {
        std::ofstream(path, std::ios::binary) << hmp::bench::MakeMSProjectXml(tasks);
    }
    ~GeneratedXml() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& GeneratedFile(int32_t tasks = kTasks) {
    static GeneratedXml small(kTasks);
    if (tasks == kTasks) {
        return small.path;
    }
    static GeneratedXml large(tasks);
    return large.path;
}

std::string FileText() {
    std::ifstream in(GeneratedFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The generated project imported and saved as a native document, once per run.
struct GeneratedHmp {
    GeneratedHmp() : path("/tmp/hmp-import-bench-" + std::to_string(::getpid()) + ".hmp") {
        CQPDocument document;
        IgnoredCurrency currency;
        ok = document.InitDocument() &&
             ImportMSProjectXml(hmp::platform::FromUtf8(GeneratedFile()).c_str(),
                                document.GetKernel(), &currency) &&
             document.SaveToFile(hmp::platform::FromUtf8(path).c_str());
    }
    ~GeneratedHmp() { std::remove(path.c_str()); }
    std::string path;
    bool ok = false;
};

// The import at the given size (10,000 tasks, and 100,000 to see how it grows).
void BM_ImportMSProjectXml(benchmark::State& state) {
    const auto tasks = static_cast<int32_t>(state.range(0));
    const std::u16string path = hmp::platform::FromUtf8(GeneratedFile(tasks));
    IgnoredCurrency currency;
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
    state.counters["tasks"] = tasks;
}

// Notes the size of each batch the user-interface side delivers, reading nothing else.
class ViewBatchSizes : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnBatchBegin(const Batch& batch) override {
        largest = std::max(largest, batch.size());
        return 0;
    }
    bool TakesEvent(CZREventEnum) const override { return false; }
    bool ReadsWholeBatch() const override { return false; }

    size_t largest = 0;
};

// The import into a document, as the schedule example runs it: the document's own listeners on
// the user-interface side are given copies of the events they take. view_copies is the largest
// batch of copies the user-interface side held.
void BM_ImportMSProjectXmlIntoDocument(benchmark::State& state) {
    const auto tasks = static_cast<int32_t>(state.range(0));
    const std::u16string path = hmp::platform::FromUtf8(GeneratedFile(tasks));
    IgnoredCurrency currency;
    ViewBatchSizes sizes;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CQPDocument>();
        if (!document->InitDocument())
            state.SkipWithError("the document could not be made");
        document->GetKernel()->GetChainedEventManager()->AddListener(&sizes);
        state.ResumeTiming();
        const bool imported = ImportMSProjectXml(path.c_str(), document->GetKernel(), &currency);
        state.PauseTiming();
        if (!imported)
            state.SkipWithError("the import failed");
        document->GetKernel()->GetChainedEventManager()->RemoveListener(&sizes);
        document.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = tasks;
    state.counters["view_copies"] = static_cast<double>(sizes.largest);
}

// The same project opened from the native file into a new document (made outside the timing).
void BM_LoadHmpDocument(benchmark::State& state) {
    static const GeneratedHmp file;
    if (!file.ok) {
        state.SkipWithError("the native file could not be written");
        return;
    }
    const std::u16string path = hmp::platform::FromUtf8(file.path);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CQPDocument>();
        if (!document->InitDocument())
            state.SkipWithError("the document could not be made");
        state.ResumeTiming();
        const bool loaded = document->LoadDocument(path.c_str(), nullptr);
        state.PauseTiming();
        if (!loaded)
            state.SkipWithError("the load failed");
        document.reset();
        state.ResumeTiming();
    }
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

BENCHMARK(BM_ImportMSProjectXml)->Arg(kTasks)->Arg(10 * kTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMSProjectXmlIntoDocument)->Arg(kTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHmpDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Parse)->Arg(3)->Arg(65536)->Unit(benchmark::kMillisecond);
