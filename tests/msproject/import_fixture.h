/*
 * Sets each test up with a fresh kernel and a folder of its own under /tmp, which stays the
 * current folder until the fixture is destroyed. A test hands over XML text or a path, and
 * ImportMSProjectXml fills the kernel and reports currency settings to the log. The result is read
 * back through managers fetched anew from the object manager: the last project's tree is flattened
 * into lines, tasks are found by name among those lines, and links are looked up by the tasks
 * found. Some helpers answer a missing manager with null or false, while the link check needs one
 * to be there.
 */
#pragma once
// A project kernel for import tests (every model manager there is), a temporary folder to put
// files in, and small readers of the imported model.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"
#include "msproject/ms_project_import.h"
#include "platform/utf.h"

namespace import_test {

namespace fs = std::filesystem;

// Records what the import does to the currency settings.
class CurrencyLog : public IQPImportCurrencySettings {
public:
    // Begins and ends are counted apart, so a test can see whether each update that was opened was
    // also closed.
    void BeginUpdate() override { ++begins; }
    void EndUpdate() override { ++ends; }
    void SetCurrencyPosition(int32_t value) override { position = value; }
    void SetCurrencyDigits(int32_t value) override { digits = value; }
    void SetCurrencySymbol(std::u16string value) override { symbol = std::move(value); }

    int begins = 0;
    int ends = 0;
    // Starts at -1 so that a setter that was never called differs from one called with 0.
    int32_t position = -1;
    int32_t digits = -1;
    std::u16string symbol;
};

// One imported task as a line of text: indentation by level, then the name.
struct TaskLine {
    int32_t level = 0;
    std::u16string name;
    // Borrowed from the model: usable only while the kernel that owns the task lives.
    IQPTask* task = nullptr;
};

// The kernel of a project document, with every model manager.
struct ProjectKernel {
    ProjectKernel() : kernel(CreateProjectKernel(&undo)) {}
    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }

    // Declared before the kernel, which is given its address: it is built first and destroyed
    // last, so the kernel never outlives it. Keep this order.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
};

class ImportFixture : public ::testing::Test {
protected:
    // Both references are aliases into base, so tests can write kernel and undo directly.
    ImportFixture() : undo(base.undo), kernel(base.kernel) {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/hmp-import-XXXXXX";
        dir = mkdtemp(pattern);
        previous = fs::current_path();
        // A log without a file to name it after lands in the current folder.
        fs::current_path(dir);
    }
    ~ImportFixture() override {
        // The old current folder comes back before the removal, so the process is not left
        // standing in a deleted folder. The error_code overload keeps a failed removal from
        // throwing out of the destructor.
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    IQPProjectManager* Projects() { return GetProjectManager(&Objects()); }
    IQPCalendarManagerMS* Calendars() { return GetCalendarManager(&Objects()); }

    // Binary mode keeps line ends as given. The temporary stream closes at the end of its
    // statement, so the file is complete when the path is returned; an older file of that name is
    // replaced.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool Import(const fs::path& path) {
        return ImportMSProjectXml(hmp::platform::FromUtf8(path.string()).c_str(), kernel.get(),
                                  &currency);
    }
    // Imports the text as plan.xml.
    bool ImportText(const std::string& text) { return Import(Write("plan.xml", text)); }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting lets tests compare against a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that can't be opened reads as an empty string, just like an empty file.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The last project's tasks in outline order.
    IQPProject* LastProject() {
        IQPProjectManager* projects = Projects();
        if (projects == nullptr || projects->GetProjectCount() == 0)
            return nullptr;
        IQPProject* last = nullptr;
        // Runs to the end of the iterator and keeps the latest project seen.
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next())
            last = it.GetCurrent();
        return last;
    }
    // Without a project it takes the last one, and with none at all the result is empty. The root
    // task itself is not among the lines, since Walk adds only children.
    std::vector<TaskLine> Outline(IQPProject* project = nullptr) {
        if (project == nullptr)
            project = LastProject();
        std::vector<TaskLine> lines;
        if (project != nullptr && project->GetRootTask() != nullptr)
            Walk(project->GetRootTask()->GetTreeItem(), lines);
        return lines;
    }
    // Two spaces per level: a task at level 2 gets four before its name. The level must not be
    // negative, as it is cast to an unsigned size.
    static std::string Text(const std::vector<TaskLine>& lines) {
        std::string text;
        for (const TaskLine& line : lines)
            text += std::string(static_cast<size_t>(line.level) * 2, ' ') +
                    hmp::platform::ToUtf8(line.name) + "\n";
        return text;
    }
    // Flattens the outline on every call and returns the first match, so a name used twice finds
    // the upper task; null if there is none.
    IQPTask* FindTask(const std::u16string& name) {
        for (const TaskLine& line : Outline())
            if (line.name == name)
                return line.task;
        return nullptr;
    }

    // The imported links are exactly these finish-to-start ones, named by their tasks.
    void ExpectOnlyFinishToStartLinks(
        std::initializer_list<std::pair<const char16_t*, const char16_t*>> expected) {
        IQPLinkManager* links = GetLinkManager(&Objects());
        int count = 0;
        for (auto it = links->CreateIterator(); !it.IsDone(); it.Next())
            ++count;
        // The equal count together with a hit for each pair rules out extra links, provided the
        // expected pairs differ from one another.
        EXPECT_EQ(count, static_cast<int>(expected.size()));
        for (const auto& [from, to] : expected) {
            EXPECT_NE(links->FindLink(FindTask(from), FindTask(to), kQPLinkFinishToStart), nullptr)
                << hmp::platform::ToUtf8(from) << "->" << hmp::platform::ToUtf8(to);
        }
    }

    // The model parts that other work is still completing: tests of them skip until they are
    // there.
    static bool TaskSettersWork() {
        // Probes in a kernel of its own, so the fixture's document and undo steps stay untouched.
        // The exact comparison works because 1.0 has no rounding error.
        ProjectKernel scratch;
        IQPProject* project = GetProjectManager(&scratch.Objects())->AddProject();
        IQPTask* probe = project->GetRootTask()->AddChildTask(-1);
        probe->SetNote(u"probe");
        probe->SetDuration(1.0, 2);
        return probe->GetNote() == u"probe" && probe->GetDuration() == 1.0;
    }
    bool HasLinks() { return GetLinkManager(&Objects()) != nullptr; }
    bool HasResources() {
        return GetResourceManager(&Objects()) != nullptr &&
               GetAssignmentManager(&Objects()) != nullptr;
    }

    ProjectKernel base;
    CZRStateUndoManager& undo;
    std::unique_ptr<CZRKernel<ql_ClassID>>& kernel;
    CurrencyLog currency;
    fs::path dir;
    fs::path previous;

private:
    // Adds a parent before its children, which gives outline order. A child without a task is
    // skipped together with everything below it.
    static void Walk(IQPTreeItem* item, std::vector<TaskLine>& lines) {
        if (item == nullptr)
            return;
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            IQPTreeItem* child = item->GetChild(i);
            IQPTask* task = child != nullptr ? child->GetObject() : nullptr;
            if (task == nullptr)
                continue;
            lines.push_back({child->GetLevel(), task->GetName(), task});
            Walk(child, lines);
        }
    }
};

// Every model manager the import writes to is there: a missing one fails the test.
#define HMP_REQUIRE(condition, what) ASSERT_TRUE(condition) << what << " is missing"

}  // namespace import_test
