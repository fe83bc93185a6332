// The import enters each new task's dates and duration and schedules it once, where the setters
// alone would schedule it at each of them. Both ways must give the same project: the same saved
// bytes, scheduled dates, slacks and critical marks, the same model events delivered when the
// import ends, and one undo step that undoes and redoes to the same bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/kernel_event_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "import_fixture.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/outline/tree_item.h"
#include "model/resources/assignment.h"
#include "model/resources/resource.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/link.h"
#include "model/tasks/task.h"
#include "ms_project_xml_generator.h"

namespace import_test {
namespace {

const fs::path kSamples = fs::path(HMP_SHARED_TESTDATA) / "mspdi";
const fs::path kExamples = fs::path(HMP_TEST_DATA_DIR) / ".." / ".." / "examples" / "data";

template <class Group>
bool ObjectOf(const CZREventT<CZREventEnum>& event, int32_t& id) {
    const auto* grouped = dynamic_cast<const Group*>(&event);
    if (grouped == nullptr)
        return false;
    id = grouped->GetObject() != nullptr ? grouped->GetObject()->GetObjectID() : -1;
    return true;
}

// The id of the object an event is about; -1 for an event about none.
int32_t EventObjectId(const CZREventT<CZREventEnum>& event) {
    int32_t id = -1;
    ObjectOf<CQPEventTask>(event, id) || ObjectOf<CQPEventTreeItem>(event, id) ||
        ObjectOf<CQPEventLink>(event, id) || ObjectOf<CQPEventAssignment>(event, id) ||
        ObjectOf<CQPEventResource>(event, id) || ObjectOf<CQPEventProject>(event, id) ||
        ObjectOf<CQPEventCalendarMS>(event, id);
    return id;
}

using Seen = std::set<std::pair<int32_t, int32_t>>;

// Which events reached a listener of the model, about which objects: what a view refreshes.
class DeliveredEvents : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        seen.emplace(static_cast<int32_t>(event.GetEventID()), EventObjectId(event));
        return 0;
    }
    Seen Take() { return std::exchange(seen, {}); }

    Seen seen;
};

// A scheduled task as the recalculation leaves it, in outline order.
struct Scheduled {
    std::u16string name;
    double start, finish, duration, earlyStart, earlyFinish, lateStart, lateFinish;
    double freeSlack, totalSlack;
    bool critical;
    bool operator==(const Scheduled&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scheduled& s) {
    return out << hmp::platform::ToUtf8(s.name) << " " << s.start << "-" << s.finish << " ("
               << s.duration << ") early " << s.earlyStart << "-" << s.earlyFinish << " late "
               << s.lateStart << "-" << s.lateFinish << " slack " << s.freeSlack << "/"
               << s.totalSlack << (s.critical ? " critical" : "");
}

// One document importing a file, with the task setup deferred or not.
struct Imported {
    explicit Imported(bool deferred) {
        GetTaskManagerObject(&base.Objects())->SetTaskSetupDeferred(deferred);
        base.kernel->GetKernelEventManager()->AddListener(&events);
    }
    ~Imported() { base.kernel->GetKernelEventManager()->RemoveListener(&events); }

    bool Import(const fs::path& path) {
        return ImportMSProjectXml(hmp::platform::FromUtf8(path.string()).c_str(), base.kernel.get(),
                                  &currency);
    }
    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 1 << 16);
        CZRArch archive(&file, false);
        base.Objects().Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    std::vector<Scheduled> Schedule() {
        std::vector<Scheduled> tasks;
        IQPProjectManager* projects = GetProjectManager(&base.Objects());
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next())
            if (IQPTask* root = it.GetCurrent()->GetRootTask())
                Walk(root->GetTreeItem(), tasks);
        return tasks;
    }

    ProjectKernel base;
    DeliveredEvents events;
    CurrencyLog currency;

private:
    static void Walk(IQPTreeItem* item, std::vector<Scheduled>& tasks) {
        for (int32_t i = 0; item != nullptr && i < item->GetChildCount(); ++i) {
            IQPTreeItem* child = item->GetChild(i);
            IQPTask* t = child != nullptr ? child->GetObject() : nullptr;
            if (t == nullptr)
                continue;
            tasks.push_back({t->GetName(), t->GetDesignStartDate(), t->GetDesignFinishDate(),
                             t->GetDesignDuration(), t->GetDesignEarlyStart(),
                             t->GetDesignEarlyFinish(), t->GetDesignLateStart(),
                             t->GetDesignLateFinish(), t->GetDesignESEFSlack(),
                             t->GetDesignLSLFSlack(), t->IsCriticalPath()});
            Walk(child, tasks);
        }
    }
};

// The events one side saw and the other did not, as "event id/object id".
std::string Missing(const Seen& a, const Seen& b) {
    std::string text;
    for (const auto& [event, object] : a)
        if (b.count({event, object}) == 0)
            text += " " + std::to_string(event) + "/" + std::to_string(object);
    return text.empty() ? " none" : text;
}

::testing::AssertionResult SameEvents(const Seen& once, const Seen& each) {
    if (once == each)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "only scheduling once:" << Missing(once, each)
           << "\nonly scheduling at every setter:" << Missing(each, once);
}

class ImportSetupTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hmp-import-setup-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // The file of the case: a sample by name, or a generated project of "generated:N:SEED".
    fs::path File() {
        const std::string& name = GetParam();
        if (name.rfind("generated:", 0) == 0) {
            const size_t colon = name.find(':', 10);
            const int32_t tasks = std::stoi(name.substr(10, colon - 10));
            const auto seed = static_cast<uint32_t>(std::stoul(name.substr(colon + 1)));
            const fs::path path = dir / "generated.xml";
            std::ofstream(path, std::ios::binary) << hmp::bench::MakeMSProjectXml(tasks, seed);
            return path;
        }
        if (name == "warehouse-fit-out.xml")
            return kExamples / name;
        return kSamples / name;
    }

    fs::path dir;
};

TEST_P(ImportSetupTest, SchedulingOnceGivesTheProjectOfSchedulingAtEverySetter) {
    const fs::path path = File();
    ASSERT_TRUE(fs::exists(path)) << path;
    Imported once(true);
    Imported each(false);
    const std::vector<uint8_t> empty = once.Save();
    ASSERT_EQ(empty, each.Save());

    ASSERT_TRUE(once.Import(path));
    ASSERT_TRUE(each.Import(path));
    // Some samples hold calendars or resources only.
    const std::vector<Scheduled> scheduled = each.Schedule();
    const std::vector<Scheduled> onceScheduled = once.Schedule();
    ASSERT_EQ(onceScheduled.size(), scheduled.size());
    for (size_t i = 0; i < scheduled.size(); ++i)
        EXPECT_EQ(onceScheduled[i], scheduled[i]) << "task " << i;
    const std::vector<uint8_t> imported = each.Save();
    EXPECT_TRUE(once.Save() == imported) << "the saved documents differ";
    EXPECT_TRUE(SameEvents(once.events.Take(), each.events.Take()));

    // One step undoes the whole import and redoes it, the same both ways.
    ASSERT_TRUE(once.base.undo.Undo());
    ASSERT_TRUE(each.base.undo.Undo());
    EXPECT_TRUE(once.Save() == empty) << "the undo left something behind";
    EXPECT_TRUE(each.Save() == empty);
    EXPECT_TRUE(SameEvents(once.events.Take(), each.events.Take()));
    ASSERT_TRUE(once.base.undo.Redo());
    ASSERT_TRUE(each.base.undo.Redo());
    EXPECT_TRUE(once.Save() == imported) << "the redo gives another document";
    EXPECT_TRUE(SameEvents(once.events.Take(), each.events.Take()));
    EXPECT_EQ(once.Schedule(), scheduled);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportSetupTest,
    ::testing::Values("assignment-assignments-project2019-mspdi.xml",
                      "calendar-calendars-project2019-mspdi.xml",
                      "calendar-recurring-exceptions-project2016-mspdi.xml", "legacy-sample.xml",
                      "mspdinulltasks.xml", "mspdirelations.xml",
                      "resource-type-project2016-mspdi.xml", "task-links-project2019-mspdi.xml",
                      "warehouse-fit-out.xml", "generated:300:1", "generated:200:7"),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name;
        for (char c : info.param)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace import_test
