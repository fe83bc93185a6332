// A task made with its entered values in one step must come out as one made by AddChildTask
// and then given its date, duration and name by the setters, in a setup or with every setter
// recalculating: the same saved bytes (the name counter included), the same model events and
// the same undo and redo.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/kernel/kernel_property.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"
#include "tests/model/task_entry_fixture.h"

namespace {

using task_entry_test::kDay;
using task_entry_test::Project;

constexpr int32_t kNameProperty = 0x110;
constexpr int32_t kCounterProperty = 0x111;

// The name the next task made would be numbered with.
std::u16string NextNumberedName(Project& p) {
    auto* properties = hmp::framework::CachedCast<CZRKernelProperty<ql_ClassID, 2>>(
        p.objects->GetManagerByClassID(2));
    CZRVariant* prefix = properties->GetProperty(kNameProperty);
    CZRVariant* counter = properties->GetProperty(kCounterProperty);
    std::u16string name = prefix->GetString();
    for (char c : std::to_string(counter != nullptr ? counter->GetAsInt64() : 1))
        name.push_back(static_cast<char16_t>(c));
    return name;
}

struct EntryCase {
    const char* name;
    // The parent and the entry, worked out in the project before the task is made.
    std::function<CQPTask*(Project&)> parent;
    std::function<CQPTaskEntry(Project&, CQPTask* parent)> entry;
    std::u16string text = u"Entered";  // the entry's name; empty for none
};

const EntryCase kCases[] = {
    {"a_start_after_the_parents", [](Project& p) { return p.phase; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.second->GetDesignFinishDate() + 0.4, false, 3 * kDay, 2};
     }},
    {"a_start_within_the_tolerance_of_the_parents_keeps_the_parents",
     [](Project& p) { return p.phase; },
     [](Project&, CQPTask* parent) {
         return CQPTaskEntry{parent->GetDesignStartDate() + 1e-12, false, 2 * kDay, 2};
     }},
    {"the_parents_start", [](Project& p) { return p.phase; },
     [](Project&, CQPTask* parent) {
         return CQPTaskEntry{parent->GetDesignStartDate(), false, kDay, 3};
     }},
    {"a_finish", [](Project& p) { return p.phase; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.first->GetDesignFinishDate() + 5 * kDay, true, 2 * kDay, 2};
     }},
    {"a_negative_duration", [](Project& p) { return p.phase; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.first->GetDesignStartDate() + 1.0, false, -kDay, 2};
     }},
    {"under_the_root_from_the_projects_start", [](Project& p) { return p.root; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.second->GetDesignFinishDate(), false, 4 * kDay, 2};
     }},
    {"under_a_milestone_that_becomes_a_phase",
     [](Project& p) {
         p.second->SetMilestone(true);
         return p.second;
     },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.second->GetDesignStartDate() + 2.0, false, kDay, 2};
     }},
    {"named_as_it_would_be_numbered", [](Project& p) { return p.phase; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.first->GetDesignStartDate() + 1.0, false, kDay, 2};
     },
     u"*"},
    {"without_a_name", [](Project& p) { return p.phase; },
     [](Project& p, CQPTask*) {
         return CQPTaskEntry{p.first->GetDesignStartDate() + 1.0, true, kDay, 2};
     },
     u""},
};

// Makes the case's task in an open transaction, in one step or through the setters.
CQPTask* Make(Project& p, const EntryCase& c, bool oneStep) {
    p.kernel->BeginTransaction();
    CQPTask* parent = c.parent(p);
    CQPTaskEntry entry = c.entry(p, parent);
    std::u16string name = c.text == u"*" ? NextNumberedName(p) : c.text;
    entry.name = name.empty() ? nullptr : &name;
    CQPTask* task = nullptr;
    if (oneStep) {
        task = p.tasks->AddChildTask(parent, 1, entry);
    } else {
        p.tasks->BeginTaskSetup();
        task = dynamic_cast<CQPTask*>(parent->AddChildTask(1));
        if (entry.finishDriven)
            task->SetFinishDate(entry.date);
        else
            task->SetStartDate(entry.date);
        task->SetDuration(entry.days, entry.unit);
        p.tasks->EndTaskSetup();
        if (entry.name != nullptr)
            task->SetName(*entry.name);
    }
    p.kernel->EndTransaction();
    return task;
}

class TaskEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(TaskEntry, GivesTheTaskOfTheSettersOneByOne) {
    // Made in one step, by the setters in a setup, by the setters each recalculating.
    Project once(true);
    Project setters(true);
    Project each(false);
    const std::vector<uint8_t> before = setters.Save();
    ASSERT_EQ(once.Save(), before);
    ASSERT_EQ(each.Save(), before);

    CQPTask* made = Make(once, GetParam(), true);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(Make(setters, GetParam(), false), nullptr);
    ASSERT_NE(Make(each, GetParam(), true), nullptr);
    const std::vector<uint8_t> edited = setters.Save();
    ASSERT_NE(edited, before);
    EXPECT_EQ(once.Save(), edited);
    EXPECT_EQ(each.Save(), edited);
    const auto seen = setters.events.Take();
    EXPECT_EQ(once.events.Take(), seen);
    EXPECT_EQ(each.events.Take(), seen);

    for (Project* p : {&once, &setters, &each}) {
        ASSERT_TRUE(p->undo.Undo());
        EXPECT_EQ(p->Save(), before);
    }
    EXPECT_EQ(once.events.Take(), setters.events.Take());
    for (Project* p : {&once, &setters, &each}) {
        ASSERT_TRUE(p->undo.Redo());
        EXPECT_EQ(p->Save(), edited);
    }
    EXPECT_EQ(once.events.Take(), setters.events.Take());
}

INSTANTIATE_TEST_SUITE_P(Entries, TaskEntry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskEntryAlone, MakesNothingUnderADeletedParentAndNumbersNothing) {
    Project p(true);
    p.kernel->BeginTransaction();
    CQPTask* gone = p.Add(p.phase);
    p.phase->DeleteChildTask(2);
    const std::u16string next = NextNumberedName(p);
    std::u16string name = u"Orphan";
    const CQPTaskEntry entry{p.first->GetDesignStartDate(), false, kDay, 2, &name};
    EXPECT_EQ(p.tasks->AddChildTask(gone, -1, entry), nullptr);
    p.kernel->EndTransaction();
    EXPECT_EQ(NextNumberedName(p), next);
    EXPECT_EQ(p.tasks->GetTaskCount(), 4);
}

}  // namespace
