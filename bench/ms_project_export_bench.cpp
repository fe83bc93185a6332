// The MS Project XML export of a generated project of 10,000 tasks, imported once. Writing the
// file should take about as long as reading it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "msproject/ms_project_import.h"
#include "msproject/ms_project_xml_arch.h"
#include "platform/utf.h"
#include "support/ignored_currency.h"
#include "support/ms_project_xml_generator.h"

namespace {

constexpr int32_t kTasks = 10000;

// One object serves both directions: the import takes it through the first base, the export
// through the second, which asks for the position, digits and symbol given here.
class Currency : public IgnoredCurrency, public IQPExportCurrencySettings {
public:
    int32_t GetCurrencyPosition() const override { return 0; }
    int32_t GetCurrencyDigits() const override { return 2; }
    std::u16string GetCurrencySymbol() const override { return u"$"; }
};

void BM_ExportMSProjectXml(benchmark::State& state) {
    // The process ID keeps two runs at the same time from writing to each other's files.
    const std::string base = "/tmp/hmp-export-bench-" + std::to_string(::getpid());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the import opens the file.
    std::ofstream(base + "-in.xml", std::ios::binary) << hmp::bench::MakeMSProjectXml(kTasks);
    // Declared before the kernel that is given its address, so it is destroyed after it.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
    Currency currency;
    if (kernel == nullptr || !ImportMSProjectXml(hmp::platform::FromUtf8(base + "-in.xml").c_str(),
                                                 kernel.get(), &currency)) {
        state.SkipWithError("the generated project did not import");
        return;
    }
    const std::u16string out = hmp::platform::FromUtf8(base + "-out.xml");
    // The environment holds only a pointer to this counter, so it has to outlive every export in
    // the loop.
    int32_t counter = -1;
    SMSProjectExportEnvironment environment;
    environment.nullAssignmentCounter = &counter;
    for (auto _ : state) {
        if (!ExportMSProjectXml(out.c_str(), kernel.get(), nullptr, &currency, 0, nullptr,
                                &environment))
            state.SkipWithError("the export failed");
    }
    // Opened at the end, so tellg() gives the file's size. Each pass writes to the same path, so
    // the size of the last export stands for all of them in the throughput.
    std::ifstream written(base + "-out.xml", std::ios::binary | std::ios::ate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(written.tellg()));
    state.counters["tasks"] = kTasks;
    std::remove((base + "-in.xml").c_str());
    std::remove((base + "-out.xml").c_str());
}
BENCHMARK(BM_ExportMSProjectXml)->Unit(benchmark::kMillisecond);

}  // namespace
