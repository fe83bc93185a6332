// Importing a generated mind-map document of 10,000 topics into a project document against
// reading the same bytes into a mind-map kernel alone. Beyond the read, the import copies every
// task once more into the workspace and builds each project's Gantt rows and bars.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/document.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "mindmap/mind_map_kernel.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/tasks/task_interface.h"

namespace {

constexpr int32_t kTasks = 10000;
constexpr int32_t kMindMapSignature = 0x4D4D4D48;  // "HMMM"

// Ten pages of a thousand topics: groups of ten under each page's root.
std::vector<uint8_t> MakeMindMapDocument() {
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateMindMapKernel(&undo);
    kernel->BeginTransaction();
    IQPProjectManager* projects = GetProjectManager(kernel->GetObjectManager());
    for (int32_t page = 0; page < 10; ++page) {
        IQPTask* root = projects->AddProject()->GetRootTask();
        for (int32_t group = 0; group < 100; ++group) {
            IQPTask* parent = root->AddChildTask(group);
            parent->SetName(u"Group");
            for (int32_t i = 0; i < 9; ++i) {
                parent->AddChildTask(i)->SetName(u"Topic");
            }
        }
    }
    kernel->EndTransaction();
    CZRSerializationManager sections;
    sections.SetSignature(kMindMapSignature);
    sections.SetVersion(11);
    CZRDocInfoSerializationItem info;
    CZRSerializationKernelItem<ql_ClassID> objects(kernel.get());
    sections.RegisterItem(&info);
    sections.RegisterItem(&objects);
    // Room for the whole document up front.
    CZRMemoryFile file(size_t{64} << 20, size_t{1} << 20);
    CZRArch archive(&file, false);
    sections.Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

const std::vector<uint8_t>& Document() {
    static const std::vector<uint8_t> bytes = MakeMindMapDocument();
    return bytes;
}

void BM_ImportMindMapDocument(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CQPDocument>();
        document->InitDocument();
        std::vector<uint8_t> bytes = Document();
        state.ResumeTiming();
        if (!document->ImportMindMapBytes(std::move(bytes))) {
            state.SkipWithError("the import failed");
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = kTasks;
}
BENCHMARK(BM_ImportMindMapDocument)->Unit(benchmark::kMillisecond);

// The kernel objects alone, read into a mind-map kernel as the import's first step does.
void BM_ReadMindMapKernel(benchmark::State& state) {
    CZRDocInfoSerializationItem info;
    for (auto _ : state) {
        state.PauseTiming();
        CZRStateUndoManager undo;
        auto kernel = CreateMindMapKernel(&undo);
        std::vector<uint8_t> bytes = Document();
        state.ResumeTiming();
        CZRArch archive(bytes.data(), bytes.size(), true);
        int32_t header[4];
        for (int32_t& value : header) {
            archive >> value;
        }
        info.BeforeSerialize(archive);
        info.Serialize(archive);
        int32_t section = 0;
        archive >> section;
        if (!kernel->GetObjectManager()->Serialize(archive)) {
            state.SkipWithError("the read failed");
        }
        state.PauseTiming();
        kernel.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(Document().size());
}
BENCHMARK(BM_ReadMindMapKernel)->Unit(benchmark::kMillisecond);

}  // namespace
