/*
 * Gives row-data tests a working model with save, load and undo. Edits made between Begin and End
 * go through the kernel to the undo manager, and the row-data managers then hold rows for the
 * resulting objects. Save and Load pass the kernel section and the row-data sections through one
 * serialization manager; the kernel section is registered first because the entries of the others
 * name its objects by id. The time-scale factory gives projects a record that tests can recognise
 * by its tag.
 */
#pragma once
// A project kernel on its own undo manager with the three row-data managers, the way the
// document builds them, and a fake time scale whose stored form is a 56-byte record.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/task_data_manager.h"
#include "views/time_scale_factory.h"

namespace row_data_test {

using Bytes = std::vector<uint8_t>;

// 56 bytes: the tag repeated; a load reads them all back.
class FakeTimeScale : public IQPProjectTimeScale {
public:
    static constexpr int32_t kRecordSize = 56;
    // Shared by every fixture alive in the process, so tests compare it with an earlier reading
    // and not with a fixed number.
    static inline int32_t live = 0;

    explicit FakeTimeScale(uint8_t tag = 7) { record_.assign(kRecordSize, tag); }
    ~FakeTimeScale() override { --live; }
    FakeTimeScale(const FakeTimeScale&) = delete;
    FakeTimeScale& operator=(const FakeTimeScale&) = delete;

    void Serialize(CZRArch& archive) override {
        // The length is fixed at construction, so a load consumes exactly 56 bytes or fails the
        // archive; it never adapts to the data.
        for (uint8_t& byte : record_) {
            if (archive.IsStoring()) {
                archive << byte;
            } else {
                archive >> byte;
            }
        }
    }
    uint8_t Tag() const { return record_.front(); }
    void SetTag(uint8_t tag) { record_.assign(kRecordSize, tag); }

private:
    std::vector<uint8_t> record_;
    // The initializer runs for each object constructed and adds one to the count; the comma then
    // yields true. With copying deleted, the destructor takes off exactly what was added here.
    bool counted_ = (++live, true);
};

class FakeTimeScaleFactory : public IQPTimeScaleFactory {
public:
    std::unique_ptr<IQPProjectTimeScale> CreateTimeScale() override {
        return std::make_unique<FakeTimeScale>();
    }
};

class RowDataFixture {
public:
    // Taking the address of undo is valid here because it is declared, and so constructed, before
    // kernel.
    RowDataFixture() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        tasks = std::make_unique<CQPTaskDataManager>(kernel.get());
        resources = std::make_unique<CQPResourceDataManager>(kernel.get());
        projects = std::make_unique<CQPProjectDataManager>(kernel.get(), &factory);
        kernel->EndTransaction();
        kernel_section = std::make_unique<CZRSerializationKernelItem<ql_ClassID>>(kernel.get(), 11);
        sections.SetVersion(11);
        sections.RegisterItem(kernel_section.get());
        sections.RegisterItem(tasks.get());
        sections.RegisterItem(resources.get());
        sections.RegisterItem(projects.get());
        // Creating the managers may leave steps behind; tests count and undo from an empty
        // history.
        undo.ClearAll();
    }
    ~RowDataFixture() {
        // The sections and managers go before the kernel and the undo manager.
        kernel_section.reset();
        tasks.reset();
        resources.reset();
        projects.reset();
        kernel.reset();
    }

    IQPProjectManager* Projects() {
        return dynamic_cast<IQPProjectManager*>(
            kernel->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    }
    IQPResourceManager* Resources() {
        return dynamic_cast<IQPResourceManager*>(
            kernel->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
    }
    void Begin() { kernel->BeginTransaction(); }
    void End() { kernel->EndTransaction(); }

    Bytes Save() {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch archive(&file, false);
        EXPECT_TRUE(sections.Serialize(archive));
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    // One undo group, rolled back when the load fails, as the document loads.
    bool Load(Bytes bytes) {
        // An empty vector may return any pointer from data(), so null is passed for it explicitly.
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        undo.BeginGroup();
        const bool loaded = sections.Serialize(archive);
        if (!loaded) {
            // The cancel has to come while the group is open. EndGroup then follows on both paths,
            // so the group is closed after a failure as well.
            undo.CancelGroup();
        }
        undo.EndGroup();
        return loaded;
    }

    // Declared ahead of projects, which is given its address, just as undo precedes the kernel:
    // members are destroyed in reverse order, so the users go first.
    FakeTimeScaleFactory factory;
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::unique_ptr<CQPTaskDataManager> tasks;
    std::unique_ptr<CQPResourceDataManager> resources;
    std::unique_ptr<CQPProjectDataManager> projects;
    std::unique_ptr<CZRSerializationKernelItem<ql_ClassID>> kernel_section;
    CZRSerializationManager sections;
};

}  // namespace row_data_test
