// Saving after edits, undo and redo: a new object's committed record is shared with its current
// one until the first write, so every path that writes, undoes or deletes must leave the stored
// document exactly as it was at that step.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_manager.h"
#include "tests/model/resource_managers_setup.h"

namespace {

// Comes to 480, so the durations of 2, 3 and 5 days below are passed as 960, 1440 and 2400.
constexpr double kDay = 8.0 * 60.0;

// A project of two phases of two tasks, a chain of links and one assignment, made in one step
// each as an import would.
struct SavedProject {
    // The four tasks are stored phase by phase and linked 0 to 1, 1 to 2 and 2 to 3. The middle
    // link crosses from the first phase to the second, and it is the one the deletion case
    // removes.
    SavedProject() : kernel(CreateProjectKernel(&undo)) {
        objects = kernel->GetObjectManager();
        root = AddProjectWithResourceManagers(*kernel)->GetTask();
        links = GetLinkManager(objects);
        kernel->BeginTransaction();
        for (int32_t p = 0; p < 2; ++p) {
            auto* phase = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
            for (int32_t t = 0; t < 2; ++t) {
                tasks.push_back(dynamic_cast<CQPTask*>(phase->AddChildTask(-1)));
            }
        }
        for (size_t i = 1; i < tasks.size(); ++i) {
            links->AddLink(tasks[i - 1], tasks[i], 2, 0.0, 2, false);
        }
        worker = GetResourceManagerObject(objects)->CreateResource(kQPResourceWork, true);
        GetAssignmentManagerObject(objects)->AddAssignment(worker, tasks[1], 100.0);
        kernel->EndTransaction();
    }

    // Serializes the whole object manager into memory, the false flag making the archive write.
    // Only the bytes up to Tell() are copied, because the buffer may be larger than what was
    // written.
    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch archive(&file, false);
        objects->Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    template <class Edit>
    void Step(Edit edit) {
        kernel->BeginTransaction();
        edit();
        kernel->EndTransaction();
    }

    // Declared before the kernel, which is given its address: members are built in this order and
    // destroyed in reverse, so the undo manager outlives the kernel.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    CQPTask* root = nullptr;
    IQPLinkManager* links = nullptr;
    IQPResource* worker = nullptr;
    std::vector<CQPTask*> tasks;
};

struct EditCase {
    const char* name;
    std::function<void(SavedProject&)> edit;
};

// Every case must make exactly one undo step and alter the saved bytes, as the test asserts both.
// The link and assignment cases open no transaction here, so those calls have to produce their
// single step themselves.
const EditCase kEdits[] = {
    {"renamed twice in one step",
     [](SavedProject& p) {
         p.Step([&] {
             p.tasks[0]->SetName(u"First");
             p.tasks[0]->SetName(u"Second");
         });
     }},
    {"duration set twice in one step",
     [](SavedProject& p) {
         p.Step([&] {
             p.tasks[1]->SetDuration(3 * kDay, 2);
             p.tasks[1]->SetDuration(5 * kDay, 2);
         });
     }},
    {"a new task", [](SavedProject& p) { p.Step([&] { p.tasks[3]->AddChildTask(-1); }); }},
    {"a new task written after it was made",
     [](SavedProject& p) {
         p.Step([&] {
             auto* task = dynamic_cast<CQPTask*>(p.root->AddChildTask(-1));
             task->SetName(u"Late");
             task->SetDuration(2 * kDay, 2);
         });
     }},
    {"a link deleted", [](SavedProject& p) { p.links->DeleteLink(p.tasks[1], p.tasks[2], 2); }},
    {"an assignment added",
     [](SavedProject& p) {
         GetAssignmentManagerObject(p.objects)->AddAssignment(p.worker, p.tasks[2], 50.0);
     }},
};

class RecordUndoSave : public ::testing::TestWithParam<EditCase> {};

// Compares whole saved documents, so a leftover in any object shows up, not just in the edited
// one.
TEST_P(RecordUndoSave, UndoAndRedoSaveWhatEachStepSaved) {
    SavedProject p;
    const std::vector<uint8_t> before = p.Save();
    const int32_t steps = p.undo.GetUndoCount();

    GetParam().edit(p);
    ASSERT_EQ(p.undo.GetUndoCount(), steps + 1);
    const std::vector<uint8_t> edited = p.Save();
    ASSERT_NE(edited, before);

    // The second round starts from a redone state instead of a freshly edited one, so it also
    // catches a redo that saves correctly but cannot be undone again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(p.undo.Undo());
        EXPECT_EQ(p.Save(), before);
        ASSERT_TRUE(p.undo.Redo());
        EXPECT_EQ(p.Save(), edited);
    }

    // Saving wrote nothing: the next step holds only its own change, and undoing it returns to
    // the edited document.
    p.Step([&] { p.tasks[0]->SetName(u"After"); });
    // The first undo takes back only the rename to "After"; the second takes back the case's edit.
    // Had saving written to a record, that change would have slipped into one of these steps.
    ASSERT_TRUE(p.undo.Undo());
    EXPECT_EQ(p.Save(), edited);
    ASSERT_TRUE(p.undo.Undo());
    EXPECT_EQ(p.Save(), before);
}

// Test names may hold only letters, digits and underscores, so "a new task" becomes "a_new_task".
// The results must stay distinct. The cast is needed because isalnum is undefined for negative
// char values.
INSTANTIATE_TEST_SUITE_P(Edits, RecordUndoSave, ::testing::ValuesIn(kEdits), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

}  // namespace
