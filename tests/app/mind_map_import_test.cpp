// Importing documents of the mind-map product into the workspace. The documents are written by
// our own mind-map kernel into the mind-map container, then read back by the project document.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/document.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "mindmap/mind_map_kernel.h"
#include "model/class_ids.h"
#include "model/outline/project_events.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_interface.h"
#include "model/tasks/task_manager.h"
#include "platform/rich_text.h"
#include "platform/utf.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"

namespace {

using hmp::test::NewDocument;
using hmp::test::PutInt;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kMindMapSignature = 0x4D4D4D48;  // "HMMM"
constexpr double kMonday = 46000.0;                // an OLE date

// A mind-map document built through the model of a mind-map kernel.
class MindMapSource {
public:
    // A transaction is open from here on, so a test may edit the model at any time. Write closes
    // it for the moment of storing and opens the next one.
    MindMapSource() : kernel_(CreateMindMapKernel(&undo_)) { kernel_->BeginTransaction(); }

    CZRObjectManagerT<ql_ClassID>* Objects() { return kernel_->GetObjectManager(); }
    // Goes through the project manager, which also gives the project its root task. Tests hang
    // their tasks under that root.
    IQPProject* AddProject(const std::u16string& name) {
        IQPProject* project = GetProjectManager(Objects())->AddProject();
        project->SetName(name);
        return project;
    }
    // Appends: the index handed over is the current number of children, so tasks lie in the order
    // they were added. Tests that want another order call AddChildTask themselves.
    IQPTask* AddTask(IQPTask* parent, const std::u16string& name) {
        IQPTask* task = parent->AddChildTask(parent->GetChildCount());
        task->SetName(name);
        return task;
    }

    // A listed project without an outline: it reads, but the copy cannot take it.
    void AddProjectWithoutOutline() {
        // Creating the object directly passes by the manager's AddProject, so nothing makes a root
        // task for it. The ASSERT is why this function returns void, and a failure leaves only
        // this function, not the test.
        ASSERT_NE(dynamic_cast<IQPProject*>(Objects()->CreateObject(kQPClassProject)), nullptr);
    }

    // The document: the container header, the document information and the kernel section.
    Bytes Write() {
        // The open transaction is ended before storing, so the section is written from a settled
        // model.
        kernel_->EndTransaction();
        CZRSerializationManager sections;
        sections.SetSignature(kMindMapSignature);
        sections.SetVersion(11);
        CZRDocInfoSerializationItem info;
        CZRSerializationKernelItem<ql_ClassID> objects(kernel_.get());
        // The order of registration is the order in the file. The header test relies on the
        // document information coming first and the kernel section second.
        sections.RegisterItem(&info);
        sections.RegisterItem(&objects);
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch archive(&file, false);
        EXPECT_TRUE(sections.Serialize(archive));
        // Opened again so that the source stays usable after writing; one test goes on to read its
        // projects and calendar from here.
        kernel_->BeginTransaction();
        // The buffer may be larger than what was written, so only the bytes up to the write
        // position are copied. The result no longer depends on the file or on this object.
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }

private:
    // Declared before the kernel, which is given its address: it is constructed first and
    // destroyed last.
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
};

// Where the second section id lies: after the header and the document information.
size_t SecondSectionOffset() {
    CZRDocInfoSerializationItem info;
    // The signature lies at 0, the version at 4 and the first section's id at 12, each of four
    // bytes, so the first section's content starts at 16. The size is measured on an empty item,
    // which fits because Write also stores the document information without filling it in.
    return 16 + hmp::test::SectionBytes(info).size();
}

IQPProjectManager* Projects(CQPDocument& document) {
    return GetProjectManager(document.GetObjectManager());
}

// The pointers belong to the document and come in the manager's order. Take the list anew after an
// import, an undo or a redo, as those change what it should hold.
std::vector<IQPProject*> ProjectList(CQPDocument& document) {
    std::vector<IQPProject*> projects;
    for (auto it = Projects(document)->CreateIterator(); !it.IsDone(); it.Next()) {
        projects.push_back(it.GetCurrent());
    }
    return projects;
}

// Names of the subtree, depth first, with each child's level.
std::vector<std::u16string> Outline(IQPTask* task, int level = 0) {
    // The task passed in is not listed itself, only what lies below it, so a project without tasks
    // gives an empty list.
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < task->GetChildCount(); ++i) {
        IQPTask* child = task->GetChildTask(i);
        // One dash for each level below the first: a child of "Two" named "Two a" is listed as
        // "-Two a", and a child of "Two b" gets two dashes.
        names.push_back(std::u16string(static_cast<size_t>(level), u'-') + child->GetName());
        for (const std::u16string& below : Outline(child, level + 1)) {
            names.push_back(below);
        }
    }
    return names;
}

// A small document: one project with one task.
Bytes SmallDocument() {
    // Kept this small because one test imports every shorter cut of the result, one byte at a
    // time.
    MindMapSource source;
    IQPProject* project = source.AddProject(u"Small");
    source.AddTask(project->GetRootTask(), u"Only");
    return source.Write();
}

// Changes a single header value at a time in a good document. Versions from 0 to 11 are read and
// 12 is refused; a foreign signature or an unexpected section id is refused as well.
TEST(MindMapImport, TheHeaderDecidesWhetherTheDocumentIsRead) {
    const Bytes good = SmallDocument();
    const size_t second = SecondSectionOffset();
    // Makes sure that the computed offset really points at the id of the kernel section. If the
    // layout of the header changed, the test would stop here instead of patching some other byte
    // and passing for the wrong reason.
    ASSERT_EQ(hmp::test::IntAt(good, second), 30);
    // `offset` is the place in the file where the 32-bit `value` replaces what was written.
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
        bool imported;
    };
    const Case cases[] = {
        {"version 11", 4, 11, true},
        {"version 1", 4, 1, true},
        {"version 0", 4, 0, true},
        {"version 12", 4, 12, false},
        {"native signature", 0, 0x52504D48, false},
        {"first section 2", 12, 2, false},
        {"second section 31", second, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        PutInt(bytes, c.offset, c.value);
        // Each case gets a fresh document, so a project count of 1 can only come from this import.
        auto document = NewDocument();
        EXPECT_EQ(document->ImportMindMapBytes(bytes), c.imported);
        EXPECT_EQ(Projects(*document)->GetProjectCount(), c.imported ? 1 : 0);
        // Holds for both outcomes: a refused import leaves nothing to undo, and a successful one
        // is not an undo step either.
        EXPECT_FALSE(document->CanUndo());
        EXPECT_FALSE(document->IsUndoGroupOpen());
    }
}

TEST(MindMapImport, ACutDocumentFailsAtEveryLengthAndLeavesTheWorkspaceAsItWas) {
    const Bytes good = SmallDocument();
    auto document = NewDocument();
    Projects(*document)->AddProject()->SetName(u"Mine");
    // Adding the project left something to undo. Without clearing it, the checks in the loop could
    // not tell that from a step left by the import.
    document->ClearUndo();
    // An import writes into the default calendar, so its name is kept to show that no failed
    // attempt got that far and stayed.
    const std::u16string calendar =
        GetCalendarManager(document->GetObjectManager())->GetDefaultCalendar()->GetName();
    // Runs from the empty file up to one byte short of the whole. The same document takes all the
    // attempts, so a trace left by one of them would show in the next.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ASSERT_FALSE(document->ImportMindMapBytes(Bytes(good.begin(), good.begin() + size)));
        ASSERT_EQ(Projects(*document)->GetProjectCount(), 1);
        ASSERT_FALSE(document->CanUndo());
        ASSERT_FALSE(document->IsUndoGroupOpen());
    }
    EXPECT_EQ(ProjectList(*document)[0]->GetName(), u"Mine");
    EXPECT_EQ(GetCalendarManager(document->GetObjectManager())->GetDefaultCalendar()->GetName(),
              calendar);
    // After all the failures the document must still accept the whole file: "Mine" and "Small"
    // make two projects.
    EXPECT_TRUE(document->ImportMindMapBytes(good));
    EXPECT_EQ(Projects(*document)->GetProjectCount(), 2);
}

TEST(MindMapImport, AFailureInTheMiddleOfTheCopyLeavesTheWorkspaceAsItWas) {
    MindMapSource source;
    IQPProject* first = source.AddProject(u"First");
    IQPTask* group = source.AddTask(first->GetRootTask(), u"Group");
    source.AddTask(group, u"Topic");
    // Added last, so that the import has a complete project behind it when it reaches the one it
    // cannot copy.
    source.AddProjectWithoutOutline();
    const Bytes bytes = source.Write();

    auto document = NewDocument();
    IQPProject* mine = Projects(*document)->AddProject();
    mine->SetName(u"Mine");
    mine->GetRootTask()->AddChildTask(0)->SetName(u"Kept");
    document->ClearUndo();
    // The saved bytes stand for the whole state, including what the checks by name below do not
    // look at.
    const Bytes before = hmp::test::SaveBytes(*document);

    // The first project is copied whole before the second fails.
    EXPECT_FALSE(document->ImportMindMapBytes(bytes));
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->CanRedo());
    EXPECT_FALSE(document->IsUndoGroupOpen());
    ASSERT_EQ(ProjectList(*document).size(), 1u);
    // The same pointer, not merely the same name: the user's project was never removed and made
    // again.
    EXPECT_EQ(ProjectList(*document)[0], mine);
    EXPECT_EQ(Outline(mine->GetRootTask()), std::vector<std::u16string>{u"Kept"});
    // Equal bytes show that taking the copied part back left nothing behind in anything the
    // document stores.
    EXPECT_EQ(hmp::test::SaveBytes(*document), before);

    // A failed import must not block the next one.
    EXPECT_TRUE(document->ImportMindMapBytes(SmallDocument()));
    EXPECT_EQ(ProjectList(*document).size(), 2u);
}

TEST(MindMapImport, TheImportIsTheStartingPointOfTheHistory) {
    const Bytes bytes = SmallDocument();
    auto document = NewDocument();
    // An undone project waits for its redo when the import comes.
    document->BeginUndoGroup();
    Projects(*document)->AddProject()->SetName(u"Undone");
    document->EndUndoGroup();
    // Leaves the document with a step that can be redone. If it survived the import, redoing it
    // would act on a model it was not recorded for.
    ASSERT_TRUE(document->Undo());
    ASSERT_TRUE(document->CanRedo());

    ASSERT_TRUE(document->ImportMindMapBytes(bytes));
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->CanRedo());
    EXPECT_FALSE(document->IsUndoGroupOpen());
    // Only the imported project is there: the undone one did not come back.
    ASSERT_EQ(ProjectList(*document).size(), 1u);
    IQPProject* project = ProjectList(*document)[0];
    EXPECT_EQ(project->GetName(), u"Small");

    // An edit after the import is undone back to what the import brought, and no further.
    IQPTask* task = project->GetRootTask()->GetChildTask(0);
    ASSERT_NE(task, nullptr);
    // Kept so that the undo below is checked on a scheduled value too, not just on the name.
    const double start = task->GetStartDate();
    // Both edits go into one group, so a single Undo takes back the rename and the new project
    // together.
    document->BeginUndoGroup();
    task->SetName(u"Edited");
    Projects(*document)->AddProject()->SetName(u"Later");
    document->EndUndoGroup();
    ASSERT_TRUE(document->Undo());
    // The import itself is not on the stack. With the group undone there is nothing left, and the
    // user cannot undo past the imported state.
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(task->GetName(), u"Only");
    EXPECT_EQ(task->GetStartDate(), start);
    ASSERT_EQ(ProjectList(*document).size(), 1u);
    // The object is still the one fetched before the edit, so pointers to what the import brought
    // survive the undo.
    EXPECT_EQ(ProjectList(*document)[0], project);
    EXPECT_EQ(Outline(project->GetRootTask()), std::vector<std::u16string>{u"Only"});
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(task->GetName(), u"Edited");
    EXPECT_EQ(ProjectList(*document).size(), 2u);
}

// Start, finish and duration of every task of the subtree, depth first.
std::vector<std::array<double, 3>> Schedule(IQPTask* task) {
    // Lists the same tasks in the same order as Outline: the passed task is left out, and each
    // child comes before its own children. Reads the design values, not the plain start and
    // finish.
    std::vector<std::array<double, 3>> dates;
    for (int32_t i = 0; i < task->GetChildCount(); ++i) {
        IQPTask* child = task->GetChildTask(i);
        dates.push_back({child->GetDesignStartDate(), child->GetDesignFinishDate(),
                         child->GetDesignDuration()});
        for (const std::array<double, 3>& below : Schedule(child)) {
            dates.push_back(below);
        }
    }
    return dates;
}

// The document's working week arrives inside the import, after the tasks were copied under the
// workspace's week: the tasks end up scheduled under the arrived week, as they are in a workspace
// that had that week before the import.
TEST(MindMapImport, TheTasksAreScheduledUnderTheWorkingWeekThatArrives) {
    // Three hours a day from Monday to Thursday, Friday off, Saturday morning.
    const auto short_week = [](IQPCalendarMS* week) {
        // Interval ends are fractions of a day, so 0.375 to 0.5 is 9:00 to 12:00. The old
        // intervals are cleared first, because adding one would leave the earlier ones in force.
        for (int32_t day = 1; day <= 4; ++day) {
            week->ClearWeekDayIntervals(day);
            week->AddWeekDayInterval(day, 0.375, 0.5);
        }
        week->ClearWeekDayIntervals(5);
        week->SetWeekDayWorking(5, false);
        week->SetWeekDayWorking(6, true);
        week->ClearWeekDayIntervals(6);
        week->AddWeekDayInterval(6, 0.375, 0.5);
    };
    MindMapSource source;
    short_week(GetCalendarManager(source.Objects())->GetDefaultCalendar());
    // Two projects with different start dates, each with three groups of four topics.
    for (int32_t p = 0; p < 2; ++p) {
        IQPProject* project = source.AddProject(u"Plan");
        project->SetStartDate(kMonday + 2 * p);
        for (int32_t g = 0; g < 3; ++g) {
            IQPTask* group = source.AddTask(project->GetRootTask(), u"Group");
            for (int32_t t = 0; t < 4; ++t) {
                IQPTask* topic = source.AddTask(group, u"Topic");
                // The odd topics get dates of their own, while the even ones keep what a new task
                // is given. For g = 0, topic 1 runs from day 1 to day 2.5 and topic 3 from day 3
                // to day 7.5, counted from the base date.
                if (t % 2 == 1) {
                    topic->SetStartAndFinish(kMonday + g + t, kMonday + g + 2.5 * t);
                }
            }
        }
    }
    const Bytes bytes = source.Write();

    // The same file goes into two documents. One starts with its own week and receives the short
    // week during the import; the other has the short week beforehand. The second supplies the
    // expected dates, so none have to be worked out by hand.
    auto standard = NewDocument();
    ASSERT_TRUE(standard->ImportMindMapBytes(bytes));
    auto prepared = NewDocument();
    short_week(GetCalendarManager(prepared->GetObjectManager())->GetDefaultCalendar());
    prepared->ClearUndo();
    ASSERT_TRUE(prepared->ImportMindMapBytes(bytes));

    const std::vector<IQPProject*> got = ProjectList(*standard);
    const std::vector<IQPProject*> expected = ProjectList(*prepared);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(expected.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto dates = Schedule(got[p]->GetRootTask());
        const auto wanted = Schedule(expected[p]->GetRootTask());
        // Three groups and twelve topics. The root is not counted.
        ASSERT_EQ(dates.size(), 15u);
        ASSERT_EQ(wanted.size(), 15u);
        for (size_t i = 0; i < dates.size(); ++i) {
            for (size_t k = 0; k < 3; ++k) {
                // The dates come from calculations that may take different paths in the two
                // documents, so a tiny rounding difference is allowed.
                EXPECT_NEAR(dates[i][k], wanted[i][k], 1e-9) << "task " << i << ", value " << k;
            }
        }
        // The short days stretch a one-day topic over several calendar days.
        EXPECT_GT(dates[1][1] - dates[1][0], 2.0);
    }
}

// One full document with a bit of everything. It also holds things that must not arrive: an
// assignment without a place in any outline, and the excepted days of the source and of the
// target.
TEST(MindMapImport, ProjectsTasksCalendarsResourcesAndAssignmentsArrive) {
    MindMapSource source;
    CZRObjectManagerT<ql_ClassID>* objects = source.Objects();
    IQPProject* alpha = source.AddProject(u"Alpha");
    alpha->SetAuthor(u"Ann");
    alpha->SetCompany(u"Acme");
    alpha->SetStartDate(kMonday);
    alpha->SetFinishDate(kMonday + 30);
    IQPTask* root = alpha->GetRootTask();
    IQPTask* one = source.AddTask(root, u"One");
    IQPTask* two = source.AddTask(root, u"Two");
    // Rich text in a name. The import keeps only its text, "Three", without the formatting.
    source.AddTask(root, u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Three}}");
    // Made after "Three" but placed under "Two". The expected list thus follows the outline and
    // not the order in which tasks were made.
    source.AddTask(two, u"Two a");
    IQPTask* two_b = source.AddTask(two, u"Two b");
    source.AddTask(two_b, u"Two b i");
    one->SetNote(u"{\\rtf1\\ansi A {\\i note}}");
    one->SetBaseCost(120.0);
    one->SetHyperlink(u"https://example.org/one", 0);
    // Has no tasks, so that a project with an empty outline is imported as well.
    IQPProject* beta = source.AddProject(u"Beta");
    beta->SetAuthor(u"Bo");
    beta->SetCompany(u"Bright");
    beta->SetStartDate(kMonday + 7);
    beta->SetFinishDate(kMonday + 14);

    IQPCalendarMS* week = GetCalendarManager(objects)->GetDefaultCalendar();
    week->SetName(u"Mind Week");
    // Day 6 becomes a working day and day 1, further down, a free one, so the arriving week is
    // told apart from a default week by both changes.
    week->SetWeekDayWorking(6, true);
    week->ClearWeekDayIntervals(6);
    week->AddWeekDayInterval(6, 0.375, 0.5);
    week->ClearWeekDayIntervals(1);
    week->SetWeekDayWorking(1, false);

    IQPResource* rita = GetResourceManager(objects)->CreateResource(1, true);
    rita->SetName(u"Rita");
    rita->SetNote(u"Lead");
    rita->SetEmail(u"rita@example.org");
    rita->SetCostAccrual(2);
    rita->SetStandardRate(55.5);
    rita->SetRateUnit(3);
    // This resource has a calendar of its own, which must arrive as a separate one and not be
    // merged into the default week.
    IQPCalendarMS* night = rita->GetCalendar();
    ASSERT_NE(night, nullptr);
    night->SetName(u"Night");
    night->ClearWeekDayIntervals(2);
    // A late shift, from 18:00 to 21:36.
    night->AddWeekDayInterval(2, 0.75, 0.9);
    // An excepted day on the source side. It is not carried over; the copy is checked for its
    // absence.
    night->SetExceptedDay(kMonday + 1, true);
    IQPResource* sand = GetResourceManager(objects)->CreateResource(0, true);
    sand->SetName(u"Sand");
    GetAssignmentManager(objects)->AddAssignment(rita, one, 0.5);
    // A task under no project's root: its assignment has nothing to attach to.
    auto* tasks = dynamic_cast<CQPTaskManager*>(objects->GetManagerByClassID(kQPClassTaskManager));
    ASSERT_NE(tasks, nullptr);
    // A null parent leaves the task outside every project's outline.
    CQPTask* loose = tasks->CreateTask(nullptr);
    ASSERT_NE(loose, nullptr);
    loose->SetName(u"Loose");
    // Checked so that the source really holds this second assignment. Otherwise the single one
    // found after the import would prove nothing.
    ASSERT_NE(GetAssignmentManager(objects)->AddAssignment(sand, loose, 1.0), nullptr);
    const Bytes bytes = source.Write();

    auto document = NewDocument();
    IQPCalendarMS* target_week =
        GetCalendarManager(document->GetObjectManager())->GetDefaultCalendar();
    // An exception that the target already has. The import replaces the default calendar's
    // content, and this day must be gone afterwards.
    target_week->SetExceptedDay(kMonday + 2, true);
    document->ClearUndo();
    ASSERT_TRUE(document->ImportMindMapBytes(bytes));
    EXPECT_FALSE(document->CanUndo());

    const std::vector<IQPProject*> projects = ProjectList(*document);
    ASSERT_EQ(projects.size(), 2u);
    struct Expected {
        const char16_t* name;
        const char16_t* author;
        const char16_t* company;
        double start;
        double finish;
    };
    const Expected expected[] = {{u"Alpha", u"Ann", u"Acme", kMonday, kMonday + 30},
                                 {u"Beta", u"Bo", u"Bright", kMonday + 7, kMonday + 14}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The values are copied, not calculated, so the dates are compared exactly.
        EXPECT_EQ(projects[i]->GetName(), expected[i].name);
        EXPECT_EQ(projects[i]->GetAuthor(), expected[i].author);
        EXPECT_EQ(projects[i]->GetCompany(), expected[i].company);
        EXPECT_EQ(projects[i]->GetStartDate(), expected[i].start);
        EXPECT_EQ(projects[i]->GetFinishDate(), expected[i].finish);
    }
    // The source's order: the rich-text name arrives as its text, third at the top level.
    const std::vector<std::u16string> got = Outline(projects[0]->GetRootTask());
    const std::vector<std::u16string> in_order = {u"One",    u"Two",       u"-Two a",
                                                  u"-Two b", u"--Two b i", u"Three"};
    EXPECT_EQ(got, in_order);
    IQPTask* copied_one = projects[0]->GetRootTask()->GetChildTask(0);
    EXPECT_EQ(copied_one->GetNote(), u"A note");
    EXPECT_EQ(copied_one->GetBaseCost(), 120.0);
    EXPECT_EQ(copied_one->GetHyperlink(), u"https://example.org/one");
    EXPECT_TRUE(Outline(projects[1]->GetRootTask()).empty());

    // The pointer was fetched before the import: the default calendar is rewritten in place, and
    // whoever holds it sees the new week.
    EXPECT_EQ(target_week->GetName(), u"Mind Week");
    EXPECT_TRUE(target_week->IsWeekDayWorking(6));
    ASSERT_EQ(target_week->GetWeekDayIntervalCount(6), 1);
    EXPECT_EQ(target_week->GetWeekDayInterval(6, 0).start, 0.375);
    EXPECT_FALSE(target_week->IsWeekDayWorking(1));
    EXPECT_EQ(target_week->GetWeekDayIntervalCount(1), 0);
    EXPECT_FALSE(target_week->IsExceptedDay(kMonday + 2));

    std::vector<IQPResource*> resources;
    for (auto it = GetResourceManager(document->GetObjectManager())->CreateIterator(); !it.IsDone();
         it.Next()) {
        resources.push_back(it.GetCurrent());
    }
    // Both resources arrive, even "Sand", whose only assignment is dropped.
    ASSERT_EQ(resources.size(), 2u);
    IQPResource* copy = resources[0];
    EXPECT_EQ(copy->GetType(), 1);
    EXPECT_EQ(copy->GetName(), u"Rita");
    EXPECT_EQ(copy->GetNote(), u"Lead");
    EXPECT_EQ(copy->GetEmail(), u"rita@example.org");
    EXPECT_EQ(copy->GetCostAccrual(), 2);
    EXPECT_EQ(copy->GetStandardRate(), 55.5);
    EXPECT_EQ(copy->GetRateUnit(), 3);
    ASSERT_NE(copy->GetCalendar(), nullptr);
    // A resource with its own calendar must not end up sharing the default one, or a change to the
    // week would change the resource as well.
    EXPECT_NE(copy->GetCalendar(), target_week);
    EXPECT_EQ(copy->GetCalendar()->GetName(), u"Night");
    ASSERT_EQ(copy->GetCalendar()->GetWeekDayIntervalCount(2), 1);
    EXPECT_EQ(copy->GetCalendar()->GetWeekDayInterval(2, 0).start, 0.75);
    EXPECT_FALSE(copy->GetCalendar()->IsExceptedDay(kMonday + 1));
    EXPECT_EQ(resources[1]->GetType(), 0);
    EXPECT_EQ(resources[1]->GetName(), u"Sand");

    std::vector<IQPAssignment*> assignments;
    for (auto it = GetAssignmentManager(document->GetObjectManager())->CreateIterator();
         !it.IsDone(); it.Next()) {
        assignments.push_back(it.GetCurrent());
    }
    // Only Rita's assignment is left. The one on the loose task is skipped, and that does not make
    // the import fail.
    ASSERT_EQ(assignments.size(), 1u);
    // Compared by pointer: the assignment must refer to the copies in this document, not to
    // objects of the source or to others of the same name.
    EXPECT_EQ(assignments[0]->GetResource(), copy);
    EXPECT_EQ(assignments[0]->GetTask(), copied_one);
    EXPECT_EQ(assignments[0]->GetUnits(), 0.5);
}

// Each plain value of a task arrives, alone or with others, whether or not it differs from
// what a new task holds.
TEST(MindMapImport, EveryTaskValueArrives) {
    // The settings given to one source task; the same row is then what its copy has to show.
    struct Values {
        const char16_t* name;
        double base_cost;
        double complete;
        double deadline;
        const char16_t* hyperlink;
        int32_t hyperlink_value;
    };
    // A hyperlink value of -1 with an empty text is the unset state. Text and value are also
    // varied separately, since an import that looked at only one of them would lose the other.
    const Values cases[] = {
        {u"Defaults", 0.0, 0.0, 0.0, u"", -1},
        {u"Cost", 55.0, 0.0, 0.0, u"", -1},
        {u"Half done", 0.0, 0.5, 0.0, u"", -1},
        {u"Deadline", 0.0, 0.0, kMonday + 3, u"", -1},
        {u"Link value only", 0.0, 0.0, 0.0, u"", 2},
        {u"Link text only", 0.0, 0.0, 0.0, u"https://example.org/a", -1},
        {u"Everything", 12.5, 0.25, kMonday + 9, u"https://example.org/b", 1},
    };
    MindMapSource source;
    IQPProject* project = source.AddProject(u"Values");
    project->SetStartDate(kMonday);
    for (const Values& c : cases) {
        IQPTask* task = source.AddTask(project->GetRootTask(), c.name);
        // All tasks get the same dates, so the rows differ only in the values under test.
        task->SetStartAndFinish(kMonday, kMonday + 4);
        task->SetBaseCost(c.base_cost);
        task->SetComplete(c.complete);
        task->SetDeadline(c.deadline);
        task->SetHyperlink(c.hyperlink, c.hyperlink_value);
    }
    const Bytes bytes = source.Write();

    auto document = NewDocument();
    ASSERT_TRUE(document->ImportMindMapBytes(bytes));
    ASSERT_EQ(ProjectList(*document).size(), 1u);
    IQPTask* root = ProjectList(*document)[0]->GetRootTask();
    ASSERT_EQ(root->GetChildCount(), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        // The tasks were appended in the order of the table, so child `i` belongs to row `i`. The
        // count checked above keeps the index in range.
        const Values& c = cases[static_cast<size_t>(i)];
        SCOPED_TRACE(hmp::platform::ToUtf8(c.name));
        IQPTask* copy = root->GetChildTask(i);
        EXPECT_EQ(copy->GetName(), c.name);
        EXPECT_EQ(copy->GetBaseCost(), c.base_cost);
        // The only value here compared with a tolerance; the others must match to the last bit.
        EXPECT_NEAR(copy->GetComplete(), c.complete, 1e-9);
        EXPECT_EQ(copy->GetDeadline(), c.deadline);
        EXPECT_EQ(copy->GetHyperlink(), c.hyperlink);
        EXPECT_EQ(copy->GetHyperlinkValue(), c.hyperlink_value);
    }
}

// Each assignment finds the copy of its own task among many, though the outline that the copy
// follows runs against the order the tasks were made (and read) in.
TEST(MindMapImport, EveryAssignmentLandsOnTheCopyOfItsTask) {
    MindMapSource source;
    CZRObjectManagerT<ql_ClassID>* objects = source.Objects();
    // Filled in the order of making, so topic `t` of group `g` in project `p` has the index 12p +
    // 4g + t.
    std::vector<IQPTask*> topics;
    for (int32_t p = 0; p < 2; ++p) {
        IQPTask* root = source.AddProject(u"Plan")->GetRootTask();
        for (int32_t g = 0; g < 3; ++g) {
            // Each new group and topic goes first.
            IQPTask* group = root->AddChildTask(0);
            group->SetName(u"G" + std::u16string(1, u'a' + g));
            for (int32_t t = 0; t < 4; ++t) {
                IQPTask* topic = group->AddChildTask(0);
                // Every topic gets a name of its own, such as "T1c3" for project 1, group c, topic
                // 3. This lets the result be checked by name although the project names are the
                // same.
                topic->SetName(u"T" + std::u16string(1, u'0' + p) + std::u16string(1, u'a' + g) +
                               std::u16string(1, u'0' + t));
                topics.push_back(topic);
            }
        }
    }
    IQPResource* rita = GetResourceManager(objects)->CreateResource(1, true);
    rita->SetName(u"Rita");
    IQPResource* sand = GetResourceManager(objects)->CreateResource(0, true);
    sand->SetName(u"Sand");
    // Topic index, resource (0 Rita, 1 Sand) and units; made from the back, so the source's
    // list of assignments does not follow the outline.
    struct Made {
        size_t topic;
        int resource;
        double units;
    };
    // Index 23 is 12 + 8 + 3, the last topic made: "T1c3". Topic 11, "T0c3", appears twice, with
    // both resources, so a task with more than one assignment is covered too.
    const Made made[] = {{23, 0, 0.25}, {17, 1, 2.0}, {0, 0, 1.0},
                         {11, 0, 0.75}, {11, 1, 3.0}, {5, 1, 4.0}};
    for (const Made& m : made) {
        ASSERT_NE(GetAssignmentManager(objects)->AddAssignment(m.resource == 0 ? rita : sand,
                                                               topics[m.topic], m.units),
                  nullptr);
    }
    const Bytes bytes = source.Write();

    auto document = NewDocument();
    ASSERT_TRUE(document->ImportMindMapBytes(bytes));
    std::vector<std::tuple<std::u16string, std::u16string, double>> got;
    for (auto it = GetAssignmentManager(document->GetObjectManager())->CreateIterator();
         !it.IsDone(); it.Next()) {
        IQPAssignment* assignment = it.GetCurrent();
        got.emplace_back(assignment->GetTask()->GetName(), assignment->GetResource()->GetName(),
                         assignment->GetUnits());
    }
    std::vector<std::tuple<std::u16string, std::u16string, double>> expected;
    for (const Made& m : made) {
        // Reads the names from the source, which is still alive here.
        expected.emplace_back(topics[m.topic]->GetName(), m.resource == 0 ? u"Rita" : u"Sand",
                              m.units);
    }
    // The import does not have to keep the order of the assignments, so both lists are sorted and
    // compared as sets of rows that may repeat.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

// Every stored value of a task, edit marks and duration unit included, compared exactly.
using TaskRecord =
    std::tuple<std::u16string, std::u16string, std::u16string, int32_t, double, double, double,
               double, double, double, double, double, double, double, double, double, double,
               double, double, double, bool, bool, bool, int32_t, int32_t, int32_t>;

// Reads the stored state directly instead of through the getters, which is how the edit marks come
// into the comparison. The fields must stay in the order of TaskRecord: sixteen doubles follow one
// another, and the compiler would not notice two of them swapped. A new stored value has to be
// added in both places.
TaskRecord RecordOf(IQPTask* task) {
    const CQPTaskProp* p = dynamic_cast<CQPTask*>(task)->State();
    return {p->name,
            std::u16string(p->note.View()),
            std::u16string(p->hyperlink.View()),
            p->hyperlinkValue,
            p->start,
            p->finish,
            p->duration,
            p->designStart,
            p->designFinish,
            p->designDuration,
            p->complete,
            p->baseCost,
            p->cost,
            p->deadline,
            p->earlyStart,
            p->earlyFinish,
            p->lateStart,
            p->lateFinish,
            p->esefSlack,
            p->lslfSlack,
            p->criticalPath,
            p->milestone,
            p->hasDeadline,
            p->durationUnit,
            p->lastEditedItem,
            p->previouslyEditedItem};
}

// Unlike Outline and Schedule, this starts with the task passed in, so the root's own values are
// compared as well.
void Records(IQPTask* task, std::vector<TaskRecord>& records) {
    records.push_back(RecordOf(task));
    for (int32_t i = 0; i < task->GetChildCount(); ++i) {
        Records(task->GetChildTask(i), records);
    }
}

// The task events a kernel delivers, by event and task.
class TaskEvents : public CZREventListenerT<CZREventEnum> {
public:
    // Keeps only events about tasks, as pairs of event id and object id, with -1 where the event
    // carries no object. Being a set, it forgets order and repeats: two runs are equal if they
    // told of the same changes to the same tasks.
    int32_t OnEvent(const Event& event) override {
        if (const auto* task = dynamic_cast<const CQPEventTask*>(&event)) {
            seen.insert(std::pair<int32_t, int32_t>{
                static_cast<int32_t>(event.GetEventID()),
                task->GetObject() != nullptr ? task->GetObject()->GetObjectID() : -1});
        }
        return 0;
    }
    std::set<std::pair<int32_t, int32_t>> seen;
};

// A task copied the way a user would enter it: made by AddChildTask, then given each value by
// its setter, the children after.
void CopyBySetters(IQPTask* source, IQPTask* target) {
    // Cost, completion, deadline and hyperlink are set only where they differ from what the new
    // task holds; dates, milestone, name and note are set in every case. Edit marks and events are
    // compared later, so the choice and order of these calls are part of the expected result.
    if (source->GetBaseCost() != target->GetBaseCost()) {
        target->SetBaseCost(source->GetBaseCost());
    }
    target->SetStartAndFinish(source->GetDesignStartDate(), source->GetDesignFinishDate());
    if (source->GetComplete() != target->GetComplete()) {
        target->SetComplete(source->GetComplete());
    }
    target->SetCompleteByDate(source->GetCompleteDate());
    if (source->GetDeadline() != target->GetDeadline()) {
        target->SetDeadline(source->GetDeadline());
    }
    if (source->GetHyperlink() != target->GetHyperlink() ||
        source->GetHyperlinkValue() != target->GetHyperlinkValue()) {
        target->SetHyperlink(source->GetHyperlink(), source->GetHyperlinkValue());
    }
    target->SetMilestone(source->IsMilestone());
    // Names and notes may be stored as rich text, and the import brings only their plain text, so
    // the reference does the same.
    target->SetName(hmp::platform::PlainTextOfStored(source->GetName()));
    target->SetNote(hmp::platform::PlainTextOfStored(source->GetNote()));
    for (int32_t i = 0; i < source->GetChildCount(); ++i) {
        // The child is made at the same index as in the source, then filled by the recursive call
        // before its next sibling is made.
        CopyBySetters(source->GetChildTask(i), target->AddChildTask(i));
    }
}

double NameCounter(CQPDocument& document) {
    // A result of -1.0 means that the document has no such property object.
    auto* properties = dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(
        document.GetObjectManager()->GetManagerByClassID(2));
    return properties != nullptr ? properties->GetProperty(0x111)->GetAsDouble() : -1.0;
}

// The import makes its tasks in fewer steps than the setters take: what comes out (values, edit
// marks, the name counter, the task events) is what the setters leave.
TEST(MindMapImport, TheTasksArriveAsTheSettersWouldLeaveThem) {
    MindMapSource source;
    GetCalendarManager(source.Objects())->GetDefaultCalendar()->SetWeekDayWorking(6, true);
    for (int32_t p = 0; p < 2; ++p) {
        IQPProject* project = source.AddProject(u"Plan");
        project->SetStartDate(kMonday + 3 * p);
        IQPTask* root = project->GetRootTask();
        // One root with a name and one without, since the records include the roots.
        root->SetName(p == 0 ? u"Root" : u"");
        for (int32_t g = 0; g < 3; ++g) {
            // Names as the workspace would number them, empty and rich-text ones among them.
            const std::u16string names[] = {u"Task 2", u"", u"{\\rtf1\\ansi {\\b Bold}}", u"Plain"};
            IQPTask* group = source.AddTask(root, names[g]);
            for (int32_t t = 0; t < 4; ++t) {
                // Each topic goes to the front, so the outline runs against the order in which the
                // tasks were made.
                IQPTask* topic = group->AddChildTask(0);
                // Shifts the names from group to group, so that each kind of name meets different
                // settings. With g = 2 and t = 3 the index is 5 % 4 = 1, the empty name.
                topic->SetName(names[(g + t) % 4]);
                if (t == 1) {
                    // In some groups the start lies before the project's own start date: with g =
                    // 0 it is two days before the base date, which is where the first project
                    // begins.
                    topic->SetStartAndFinish(kMonday - 2 + g, kMonday + g + 4.5);
                } else if (t == 2) {
                    topic->SetMilestone(true);
                    topic->SetComplete(0.5);
                } else if (t == 3 && g == 1) {
                    // Two further levels below one topic, so that the copy is also checked deeper
                    // than groups and topics.
                    IQPTask* deep = source.AddTask(topic, u"Deep");
                    deep->SetStartAndFinish(kMonday + 10, kMonday + 12);
                    source.AddTask(deep, u"Deeper");
                }
            }
        }
    }
    const Bytes bytes = source.Write();

    auto imported = NewDocument();
    TaskEvents imported_events;
    // Listens during the import only, so that the events of setting up the document are not
    // counted.
    imported->GetKernel()->GetKernelEventManager()->AddListener(&imported_events);
    ASSERT_TRUE(imported->ImportMindMapBytes(bytes));
    imported->GetKernel()->GetKernelEventManager()->RemoveListener(&imported_events);

    auto entered = NewDocument();
    TaskEvents entered_events;
    entered->GetKernel()->GetKernelEventManager()->AddListener(&entered_events);
    // The whole entry runs in one transaction. It ends before the listener is removed, so events
    // delivered at its end are still caught.
    entered->GetKernel()->BeginTransaction();
    // Reads from the source model itself, not from the written bytes, so the reference owes
    // nothing to the import's reading code.
    for (auto it = GetProjectManager(source.Objects())->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPProject* from = it.GetCurrent();
        IQPProject* to = Projects(*entered)->AddProject();
        to->SetName(from->GetName());
        to->SetStartDate(from->GetStartDate());
        to->SetFinishDate(from->GetFinishDate());
        CopyBySetters(from->GetRootTask(), to->GetRootTask());
    }
    // Comes after the tasks, as in the import, where the week also arrives once they are copied.
    // Copying it first would have the setters work under another calendar.
    entered->CopyMindMapCalendar(
        GetCalendarManager(source.Objects())->GetDefaultCalendar(),
        GetCalendarManager(entered->GetObjectManager())->GetDefaultCalendar());
    entered->GetKernel()->EndTransaction();
    entered->GetKernel()->GetKernelEventManager()->RemoveListener(&entered_events);

    const std::vector<IQPProject*> got = ProjectList(*imported);
    const std::vector<IQPProject*> expected = ProjectList(*entered);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(expected.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        std::vector<TaskRecord> records;
        std::vector<TaskRecord> wanted;
        Records(got[p]->GetRootTask(), records);
        Records(expected[p]->GetRootTask(), wanted);
        // For each project: the root, three groups, twelve topics and the two deep tasks, 1 + 3 +
        // 12 + 2 = 18.
        ASSERT_EQ(records.size(), 18u);
        ASSERT_EQ(wanted.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i], wanted[i]) << "task " << i;
        }
    }
    EXPECT_EQ(NameCounter(*imported), NameCounter(*entered));
    // Without this, two listeners that heard nothing would count as equal.
    EXPECT_FALSE(entered_events.seen.empty());
    // The pairs hold object ids, so the two documents agree only if their tasks also received the
    // same ids.
    EXPECT_EQ(imported_events.seen, entered_events.seen);
}

}  // namespace
