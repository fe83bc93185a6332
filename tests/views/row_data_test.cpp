/*
 * Checks that the rows behind the task, resource and project sheets follow the model. Tests on the
 * fixture change model objects in a transaction and, once it has ended, look up the rows by object
 * pointer; undo must bring back the same row objects, not equal ones. The section tests save a
 * populated model, or build section bytes by hand, and read them into a kernel, where stored ids
 * are mapped to the objects there. Failed loads are compared by saving again and expecting
 * identical bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/views/row_data_fixture.h"

#include "framework/services/filter_item_t.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace {

// Filter conditions reach a row's values through the filter base, and only rows of the class
// they are bound to answer.
TEST(RowData, FilterItemsReadTheirOwnRowClassOnly) {
    CQPTaskData task_row(nullptr, nullptr);
    CQPResourceData resource_row(nullptr, nullptr);
    CQPProjectData project_row(nullptr, nullptr, nullptr);
    CZRFilterItemIntegerT<CQPTaskData> item(
        [](const CQPTaskData& row) { return row.GetTask() == nullptr ? 7 : 0; });
    EXPECT_EQ(item.GetValue(&task_row), 7);
    // The getter would answer 7 for a row without a task, so 0 means that it was not run at all
    // for a row of another class.
    EXPECT_EQ(item.GetValue(&resource_row), 0);
    EXPECT_EQ(item.GetValue(&project_row), 0);
    EXPECT_EQ(item.GetValue(nullptr), 0);
}

}  // namespace

// --- row data on the real model ----------------------------------------------------------------

namespace {

using row_data_test::Bytes;
using row_data_test::FakeTimeScale;
using row_data_test::RowDataFixture;

// 12 March 2007 as an OLE date.
constexpr double k12March = 39153.0;

class RowDataTest : public ::testing::Test, public RowDataFixture {
protected:
    // Each of the helpers closes its own transaction. The row data can be looked up on return, and
    // the creation forms an undo step separate from what the test does next.
    IQPProject* AddProject() {
        Begin();
        IQPProject* project = Projects()->AddProject();
        End();
        return project;
    }
    IQPTask* AddTask(IQPProject* project) {
        Begin();
        // The index -1 appends, so children made one after another have the indexes 0, 1, 2 and so
        // on.
        IQPTask* task = project->GetRootTask()->AddChildTask(-1);
        End();
        return task;
    }
    // Type 1 is a work resource and type 0 a material one, as the rate test uses them.
    IQPResource* AddResource(int32_t type) {
        Begin();
        IQPResource* resource = Resources()->CreateResource(type, false);
        End();
        return resource;
    }
    // Null when the project has no attributes or when its time scale is not the fake one.
    FakeTimeScale* TimeScaleOf(IQPProject* project) {
        CQPProjectAttrib* attributes = projects->FindProjectAttrib(project);
        return attributes ? dynamic_cast<FakeTimeScale*>(attributes->GetTimeScale()) : nullptr;
    }
};

TEST_F(RowDataTest, EveryNewModelObjectGetsOneRowDataAndDeletionRemovesIt) {
    IQPProject* project = AddProject();
    IQPTask* task = AddTask(project);
    IQPResource* resource = AddResource(1);
    ASSERT_NE(projects->FindProjectData(project), nullptr);
    ASSERT_NE(tasks->FindTaskData(task), nullptr);
    ASSERT_NE(resources->FindResourceData(resource), nullptr);
    EXPECT_EQ(tasks->FindTaskData(task)->GetTask(), task);
    EXPECT_EQ(resources->FindResourceData(resource)->GetResource(), resource);
    EXPECT_EQ(projects->FindProjectData(project)->GetProject(), project);
    ASSERT_NE(TimeScaleOf(project), nullptr);

    // Adding again keeps the row data there is.
    CQPTaskData* row = tasks->FindTaskData(task);
    Begin();
    // The same pointer must still be found afterwards: a second row would leave anyone holding the
    // first with a row the manager no longer knows.
    tasks->AddTaskData(task);
    End();
    EXPECT_EQ(tasks->FindTaskData(task), row);

    Begin();
    project->GetRootTask()->DeleteChildTask(0);
    Resources()->DeleteResource(resource);
    End();
    // From here on the task and resource pointers serve only as lookup keys.
    EXPECT_EQ(tasks->FindTaskData(task), nullptr);
    EXPECT_EQ(resources->FindResourceData(resource), nullptr);
    // Removing what is gone answers false, for tasks as for resources.
    Begin();
    EXPECT_FALSE(tasks->RemoveTaskData(task));
    EXPECT_FALSE(resources->RemoveResourceData(resource));
    EXPECT_FALSE(projects->RemoveProjectData(nullptr));
    End();
}

TEST_F(RowDataTest, ObjectsCreatedAndDeletedInOneTransactionGetNoRowData) {
    IQPProject* kept = AddProject();
    // The project that is kept has a row for itself and one for its root task, so the counts are
    // compared with these readings and not with zero.
    const size_t task_rows = tasks->GetTaskDataCount();
    const size_t project_rows = projects->GetProjectDataCount();
    const int32_t time_scales = FakeTimeScale::live;
    Begin();
    IQPTask* task = kept->GetRootTask()->AddChildTask(-1);
    kept->GetRootTask()->DeleteChildTask(0);
    IQPResource* resource = Resources()->CreateResource(1, false);
    Resources()->DeleteResource(resource);
    IQPProject* project = Projects()->AddProject();
    Projects()->DeleteProject(project);
    End();
    EXPECT_EQ(tasks->FindTaskData(task), nullptr);
    EXPECT_EQ(resources->FindResourceData(resource), nullptr);
    EXPECT_EQ(projects->FindProjectData(project), nullptr);
    EXPECT_EQ(tasks->GetTaskDataCount(), task_rows);
    EXPECT_EQ(resources->GetResourceDataCount(), 0u);
    EXPECT_EQ(projects->GetProjectDataCount(), project_rows);
    // Holds whether no time scale was made for the short-lived project or one was made and
    // destroyed; either way none is left over.
    EXPECT_EQ(FakeTimeScale::live, time_scales);
}

// A deletion counts for its object whatever came between it and the creation in the batch.
TEST_F(RowDataTest, InterleavedCreationsAndDeletionsOfOneBatchEachFindTheirObject) {
    IQPProject* kept = AddProject();
    const size_t task_rows = tasks->GetTaskDataCount();
    Begin();
    IQPTask* root = kept->GetRootTask();
    std::vector<IQPTask*> made;
    for (int32_t i = 0; i < 6; ++i) {
        made.push_back(root->AddChildTask(-1));
    }
    // Delete the second and the fifth, the later first, after all were made.
    root->DeleteChildTask(4);
    // Going from the back keeps the indexes valid. Had the second child gone first, the fifth
    // would have moved from index 4 to index 3.
    root->DeleteChildTask(1);
    IQPProject* gone = Projects()->AddProject();
    IQPProject* stays = Projects()->AddProject();
    Projects()->DeleteProject(gone);
    End();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const bool deleted = i == 1 || i == 4;
        EXPECT_EQ(tasks->FindTaskData(made[i]) == nullptr, deleted);
    }
    // The four tasks left and the root task of the project kept.
    EXPECT_NE(tasks->FindTaskData(stays->GetRootTask()), nullptr);
    // Six made less two deleted leaves four, and the root task of the project that stays makes
    // five. The project deleted in the same batch adds nothing, not even for its root task.
    EXPECT_EQ(tasks->GetTaskDataCount(), task_rows + 5);
    EXPECT_EQ(projects->FindProjectData(gone), nullptr);
    EXPECT_NE(projects->FindProjectData(stays), nullptr);
}

TEST_F(RowDataTest, UndoOfADeletionGivesBackTheSameRowData) {
    IQPProject* project = AddProject();
    IQPTask* task = AddTask(project);
    IQPResource* resource = AddResource(1);
    CQPTaskData* task_row = tasks->FindTaskData(task);
    CQPResourceData* resource_row = resources->FindResourceData(resource);
    CQPProjectData* project_row = projects->FindProjectData(project);
    CQPProjectAttrib* attributes = projects->FindProjectAttrib(project);
    FakeTimeScale* time_scale = TimeScaleOf(project);
    // A fresh fake has tag 7, so finding 42 after the undo shows that the old time scale came back
    // and was not created anew.
    time_scale->SetTag(42);

    Begin();
    project->GetRootTask()->DeleteChildTask(0);
    Resources()->DeleteResource(resource);
    End();
    // A second transaction, so there are two undo steps: the first Undo brings back the project
    // and the second one the task and the resource.
    Begin();
    Projects()->DeleteProject(project);
    End();
    EXPECT_EQ(projects->FindProjectData(project), nullptr);
    // The rows are only marked as deleted. They stay in memory for the undo history, which is why
    // the pointers taken earlier can still be used.
    EXPECT_TRUE(project_row->IsDeleted());
    EXPECT_TRUE(task_row->IsDeleted());

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(projects->FindProjectData(project), project_row);
    EXPECT_EQ(projects->FindProjectAttrib(project), attributes);
    EXPECT_EQ(TimeScaleOf(project), time_scale);
    EXPECT_EQ(time_scale->Tag(), 42);
    EXPECT_FALSE(project_row->IsDeleted());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(tasks->FindTaskData(task), task_row);
    EXPECT_EQ(resources->FindResourceData(resource), resource_row);
    EXPECT_FALSE(task_row->IsDeleted());
    EXPECT_EQ(task_row->GetName(), task->GetName());

    // Redo repeats the step undone last, the deletion of the task and the resource; the project is
    // still there.
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(tasks->FindTaskData(task), nullptr);
    EXPECT_EQ(resources->FindResourceData(resource), nullptr);
}

TEST_F(RowDataTest, MarkingTheResourceManagerDeletedMarksItsRowData) {
    CQPResourceData* a = resources->FindResourceData(AddResource(1));
    CQPResourceData* b = resources->FindResourceData(AddResource(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Begin();
    // Only the manager is marked here. The mark has to spread to its rows, and a single Undo has
    // to take it off all of them.
    resources->MarkDeleted();
    End();
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(a->IsDeleted());
    EXPECT_FALSE(resources->IsDeleted());
}

TEST_F(RowDataTest, TaskAccessorsConvertBetweenTheSheetAndTheModel) {
    IQPProject* project = AddProject();
    Begin();
    // Starts the project a week before the finish set below, so that this finish does not lie
    // before the start.
    project->SetStartDate(k12March - 7);
    End();
    IQPTask* task = AddTask(project);
    CQPTaskData* row = tasks->FindTaskData(task);
    ASSERT_NE(row, nullptr);

    // A finish entered as 12 March 10:00 means the end of that day.
    Begin();
    row->SetFinish(k12March + 10.0 / 24);
    End();
    // Dates count in days, so 1.0 / 86400 is one second: the stored finish is 23:59:59 on 12
    // March, and the 10:00 that was entered is lost.
    EXPECT_NEAR(task->GetFinishDate(), k12March + 1 - 1.0 / 86400, 1e-9);
    // A tolerance of 0 asks for the exact same double, since the row reads the design finish
    // without converting it.
    EXPECT_NEAR(row->GetFinish(), task->GetDesignFinishDate(), 0);

    Begin();
    // The sheet counts percent from 0 to 100 and the model a fraction from 0 to 1, so 50 is stored
    // as 0.5 and 0.25 is shown as 25.
    row->SetCompletePercent(50);
    End();
    EXPECT_DOUBLE_EQ(task->GetComplete(), 0.5);
    Begin();
    task->SetComplete(0.25);
    End();
    EXPECT_DOUBLE_EQ(row->GetCompletePercent(), 25);

    EXPECT_FALSE(row->HasDeadline());
    // A missing deadline is reported as 1e-6 and not as 0. Code that reads this value must compare
    // with that number or ask HasDeadline first.
    EXPECT_EQ(row->GetDeadlineOrNone(), 1e-6);
    Begin();
    task->SetHasDeadline(true);
    task->SetDeadline(k12March + 3);
    End();
    EXPECT_TRUE(row->HasDeadline());
    EXPECT_EQ(row->GetDeadlineOrNone(), k12March + 3);

    Begin();
    row->SetDuration(QPDurationValue{3, 3, nullptr});  // three weeks
    row->SetName(u"Survey");
    row->SetBaseCost(120.5);
    End();
    const QPDurationValue duration = row->GetDuration();
    EXPECT_EQ(duration.unit, 3);
    EXPECT_NEAR(duration.amount, 3, 1e-9);
    // The value passed in had no calendar manager; the getter fills one in for the task.
    EXPECT_NE(duration.calendar_manager, nullptr);
    EXPECT_EQ(task->GetDurationUnit(), 3);
    EXPECT_EQ(task->GetName(), u"Survey");
    EXPECT_EQ(row->GetBaseCost(), 120.5);
    EXPECT_EQ(row->GetCost(), task->GetCost());

    const QPDurationValue none;
    EXPECT_EQ(none.amount, 0);
    EXPECT_EQ(none.unit, 2);
    EXPECT_EQ(none.calendar_manager, nullptr);
}

TEST_F(RowDataTest, ResourceRateKeepsTheUnitOfAMaterialResource) {
    IQPResource* work = AddResource(1);
    IQPResource* material = AddResource(0);
    Begin();
    material->SetRateUnit(2);
    End();
    CQPResourceData* work_row = resources->FindResourceData(work);
    CQPResourceData* material_row = resources->FindResourceData(material);
    Begin();
    work_row->SetRate(QPCostValue{40, 3, true});
    // The unit 4 given here is ignored, because a material resource keeps the unit 2 it was set
    // to; only the amount of 12.5 is taken. The work resource above takes both amount and unit.
    material_row->SetRate(QPCostValue{12.5, 4, true});
    End();
    EXPECT_EQ(work->GetStandardRate(), 40);
    EXPECT_EQ(work->GetRateUnit(), 3);
    EXPECT_EQ(material->GetStandardRate(), 12.5);
    EXPECT_EQ(material->GetRateUnit(), 2);

    const QPCostValue work_rate = work_row->GetRate();
    EXPECT_TRUE(work_rate.per_time);
    EXPECT_EQ(work_rate.rate_unit, 3);
    // Although the rate was set with per_time true, a material rate reads back as not per time:
    // the flag follows the type of the resource.
    EXPECT_FALSE(material_row->GetRate().per_time);

    Begin();
    work_row->SetGroup(u"Crew");
    work_row->SetEmail(u"a@b.c");
    work_row->SetNote(u"night shift");
    End();
    EXPECT_EQ(work_row->GetGroup(), u"Crew");
    EXPECT_EQ(work_row->GetEmail(), u"a@b.c");
    EXPECT_EQ(work_row->GetNote(), u"night shift");
}

TEST_F(RowDataTest, ProjectAccessorsForwardToTheProject) {
    IQPProject* project = AddProject();
    CQPProjectData* row = projects->FindProjectData(project);
    Begin();
    row->SetName(u"Bridge");
    row->SetCompany(u"Halvermoore");
    row->SetAuthor(u"Ada");
    row->SetStartDate(k12March);
    End();
    EXPECT_EQ(project->GetName(), u"Bridge");
    EXPECT_EQ(project->GetCompany(), u"Halvermoore");
    EXPECT_EQ(project->GetAuthor(), u"Ada");
    // Compared with the date the project holds and not with k12March, so the row may not keep a
    // date of its own.
    EXPECT_EQ(row->GetStartDate(), project->GetStartDate());
    EXPECT_EQ(row->GetName(), u"Bridge");
}

// --- the sections ---------------------------------------------------------------------------

// A source with projects, tasks and resources whose ids a fresh kernel does not give again:
// the objects made and deleted first move them.
struct Populated : RowDataFixture {
    Populated() {
        Begin();
        // These two take their ids before the objects that are kept. A kernel that loads the saved
        // file never creates them, so it numbers the kept objects differently.
        IQPProject* gone = Projects()->AddProject();
        gone->GetRootTask()->AddChildTask(-1);
        IQPResource* dropped = Resources()->CreateResource(1, false);
        alpha = Projects()->AddProject();
        alpha->SetName(u"Alpha");
        beta = Projects()->AddProject();
        beta->SetName(u"Beta");
        task = beta->GetRootTask()->AddChildTask(-1);
        task->SetName(u"Dig");
        worker = Resources()->CreateResource(1, false);
        worker->SetName(u"Worker");
        Projects()->DeleteProject(gone);
        Resources()->DeleteResource(dropped);
        End();
        // Done after End, when the project attributes exist. The tags differ from each other and
        // from the default 7, so swapped or unread records can be told apart.
        dynamic_cast<FakeTimeScale*>(projects->FindProjectAttrib(alpha)->GetTimeScale())
            ->SetTag(11);
        dynamic_cast<FakeTimeScale*>(projects->FindProjectAttrib(beta)->GetTimeScale())->SetTag(22);
    }
    IQPProject* alpha = nullptr;
    IQPProject* beta = nullptr;
    IQPTask* task = nullptr;
    IQPResource* worker = nullptr;
};

// Finds an object again in another kernel, where neither its pointer nor its id can be relied on.
// Returns the first match, or null when no object has the name.
template <class I, class M>
I* Named(M* manager, const std::u16string& name) {
    for (auto it = manager->CreateIterator(); !it.IsDone(); it.Next()) {
        if (it.GetCurrent()->GetName() == name) {
            return it.GetCurrent();
        }
    }
    return nullptr;
}

// Copies the bytes because the offset need not be aligned for an int32_t. The caller makes sure
// that four bytes are there.
int32_t IntAt(const Bytes& bytes, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

void AppendInt(Bytes& bytes, int32_t value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The count and value form of insert: 56 bytes, each holding the tag, which is what FakeTimeScale
// stores.
void AppendRecord(Bytes& bytes, uint8_t tag) {
    bytes.insert(bytes.end(), FakeTimeScale::kRecordSize, tag);
}

// One section on its own, written.
Bytes Written(IZRSerializationItem& section) {
    // Without a serialization manager there is no container around the data, so byte 0 is already
    // the start of the section's count.
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    section.Serialize(archive);
    EXPECT_FALSE(archive.IsFailed());
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// One section on its own, read inside an undo group; false when the archive failed or bytes
// were left over.
bool Read(RowDataFixture& fixture, IZRSerializationItem& section, Bytes bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    fixture.undo.BeginGroup();
    section.Serialize(archive);
    // Leftover bytes count as a failure too. They would mean that an entry was read with the wrong
    // length, even if the archive itself reported nothing.
    const bool read = !archive.IsFailed() && archive.GetRemaining() == 0;
    fixture.undo.EndGroup();
    return read;
}

TEST(RowDataSections, ReopenWithRemappedIdsAndSaveTheSameBytes) {
    Populated source;
    const Bytes saved = source.Save();

    RowDataFixture copy;
    ASSERT_TRUE(copy.Load(saved));
    IQPProject* alpha = Named<IQPProject>(copy.Projects(), u"Alpha");
    IQPProject* beta = Named<IQPProject>(copy.Projects(), u"Beta");
    IQPResource* worker = Named<IQPResource>(copy.Resources(), u"Worker");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(worker, nullptr);
    // Makes sure the test is worth something: with equal ids the rows would be found even if the
    // ids were not mapped at all.
    EXPECT_NE(alpha->GetObjectID(), source.alpha->GetObjectID());
    EXPECT_NE(worker->GetObjectID(), source.worker->GetObjectID());

    auto tag = [&](IQPProject* project) {
        return dynamic_cast<FakeTimeScale*>(
                   copy.projects->FindProjectAttrib(project)->GetTimeScale())
            ->Tag();
    };
    // The right tags on the right projects show that the records follow the mapped ids and not
    // just their position.
    EXPECT_EQ(tag(alpha), 11);
    EXPECT_EQ(tag(beta), 22);
    EXPECT_NE(copy.resources->FindResourceData(worker), nullptr);
    EXPECT_EQ(copy.tasks->GetTaskDataCount(), source.tasks->GetTaskDataCount());
    EXPECT_EQ(copy.resources->GetResourceDataCount(), 1u);
    EXPECT_EQ(copy.projects->GetProjectDataCount(), 2u);
    IQPTask* dig = beta->GetRootTask()->GetChildTask(0);
    ASSERT_NE(dig, nullptr);
    ASSERT_NE(copy.tasks->FindTaskData(dig), nullptr);
    EXPECT_EQ(copy.tasks->FindTaskData(dig)->GetName(), u"Dig");

    // The reopened copy lists its own ids, and a copy of it reads to the same bytes again.
    const Bytes resaved = copy.Save();
    // The section is a count of 1 and one id, four bytes each with the low byte first. The cast is
    // enough while the id stays below 256.
    EXPECT_EQ(Written(*copy.resources),
              (Bytes{1, 0, 0, 0, static_cast<uint8_t>(worker->GetObjectID()), 0, 0, 0}));
    RowDataFixture second;
    ASSERT_TRUE(second.Load(resaved));
    // The second copy is compared with the bytes it was loaded from. Those of the source would not
    // do, because the copy has ids of its own.
    EXPECT_EQ(second.Save(), resaved);
    // Saving twice gives the same bytes too.
    EXPECT_EQ(source.Save(), saved);
}

// The sections as written: section 240 lists the task ids in increasing order.
TEST(RowDataSections, EntriesAreWrittenInObjectIdOrder) {
    Populated source;
    const Bytes tasks = Written(*source.tasks);
    const int32_t count = IntAt(tasks, 0);
    ASSERT_EQ(count, static_cast<int32_t>(source.tasks->GetTaskDataCount()));
    ASSERT_GE(count, 2);
    // Four bytes for the count and four for each id, with nothing in between; three tasks would
    // give 16 bytes.
    ASSERT_EQ(tasks.size(), 4u + 4u * count);
    for (int32_t i = 1; i < count; ++i) {
        // The id number i starts at byte 4 * i, so the first round compares bytes 4 and 8. A
        // strict comparison also rules out an id listed twice.
        EXPECT_LT(IntAt(tasks, 4 * i), IntAt(tasks, 4 * (i + 1)));
    }

    const Bytes projects = Written(*source.projects);
    const size_t entry = 4 + FakeTimeScale::kRecordSize;
    // An entry is 4 + 56 = 60 bytes, so the section has 124. The first id is at 4 and its record
    // at 8; the second id is at 64 and its record at 68.
    ASSERT_EQ(projects.size(), 4 + 2 * entry);
    EXPECT_EQ(IntAt(projects, 0), 2);
    EXPECT_EQ(IntAt(projects, 4), source.alpha->GetObjectID());
    EXPECT_EQ(projects[8], 11);
    EXPECT_EQ(IntAt(projects, 4 + entry), source.beta->GetObjectID());
    EXPECT_EQ(projects[8 + entry], 22);

    const Bytes resources = Written(*source.resources);
    EXPECT_EQ(resources,
              (Bytes{1, 0, 0, 0, static_cast<uint8_t>(source.worker->GetObjectID()), 0, 0, 0}));
}

// Ids of objects of another class, or of none, are skipped; the entries after them are read,
// and a project entry that names no project still has its record read.
TEST(RowDataSections, EntriesNamingNoObjectOfTheirClassAreSkipped) {
    Populated source;
    const int32_t task_id = source.task->GetObjectID();
    const int32_t alpha_id = source.alpha->GetObjectID();
    const int32_t worker_id = source.worker->GetObjectID();

    Bytes tasks;
    // The leading 4 is the count. Of the four ids after it only the last names a task; the others
    // name a project, a resource and nothing.
    for (int32_t value : {4, alpha_id, worker_id, 987654, task_id}) {
        AppendInt(tasks, value);
    }
    ASSERT_TRUE(Read(source, *source.tasks, tasks));
    // The source had rows for its root tasks as well. A count of one shows that a read replaces
    // the rows there were and does not add to them.
    EXPECT_EQ(source.tasks->GetTaskDataCount(), 1u);
    EXPECT_NE(source.tasks->FindTaskData(source.task), nullptr);

    Bytes resources;
    // Again the count first. A negative id is skipped like any other that names no resource.
    for (int32_t value : {3, task_id, -1, worker_id}) {
        AppendInt(resources, value);
    }
    ASSERT_TRUE(Read(source, *source.resources, resources));
    EXPECT_EQ(source.resources->GetResourceDataCount(), 1u);
    EXPECT_NE(source.resources->FindResourceData(source.worker), nullptr);

    Bytes projects;
    AppendInt(projects, 4);
    // If the record of this skipped entry were not read, the next id would be taken from the
    // middle of it and alpha would not be found.
    AppendInt(projects, task_id);
    AppendRecord(projects, 5);
    AppendInt(projects, alpha_id);
    AppendRecord(projects, 6);
    // The first entry for a project wins, so tag 6 is kept and the time scale with tag 8 is
    // dropped.
    AppendInt(projects, alpha_id);  // a second entry for one project
    AppendRecord(projects, 8);
    AppendInt(projects, 123456);
    AppendRecord(projects, 7);
    // This reading includes the time scales the source already has. They are replaced by the read
    // but stay alive for undo, so the total grows by one and does not fall.
    const int32_t live_before = FakeTimeScale::live;
    ASSERT_TRUE(Read(source, *source.projects, projects));
    EXPECT_EQ(source.projects->GetProjectDataCount(), 1u);
    ASSERT_NE(source.projects->FindProjectAttrib(source.alpha), nullptr);
    EXPECT_EQ(dynamic_cast<FakeTimeScale*>(
                  source.projects->FindProjectAttrib(source.alpha)->GetTimeScale())
                  ->Tag(),
              6);
    // Only the time scale kept is new; the dropped ones are gone.
    EXPECT_EQ(FakeTimeScale::live, live_before + 1);
}

// A damaged section fails the load and leaves the row data as they were.
TEST(RowDataSections, ADamagedSectionFailsTheLoadAndChangesNothing) {
    Populated source;
    const Bytes saved = source.Save();
    RowDataFixture copy;
    ASSERT_TRUE(copy.Load(saved));
    IQPProject* alpha = Named<IQPProject>(copy.Projects(), u"Alpha");
    // Kept to check identity: after a failed load the lookup must give this very row, not a new
    // one with equal contents.
    CQPProjectData* alpha_row = copy.projects->FindProjectData(alpha);
    const size_t task_rows = copy.tasks->GetTaskDataCount();
    const Bytes before = copy.Save();

    Bytes cut = saved;
    // The projects section ends the file, so 36 of the last 56 record bytes remain and everything
    // before them can be read. The failure comes late, when much has been replaced already.
    cut.resize(cut.size() - 20);  // into the last time-scale record
    Bytes huge;
    // A count of 2147483647 with no entry behind it. It has to fail the archive and must not be
    // used to size anything first.
    AppendInt(huge, 0x7fffffff);
    Bytes negative;
    AppendInt(negative, -2);
    Bytes id_without_record;
    // The id names a real project, so the failure can only come from the missing record.
    AppendInt(id_without_record, 1);
    AppendInt(id_without_record, alpha->GetObjectID());
    Bytes no_count;

    EXPECT_FALSE(copy.Load(cut));
    EXPECT_EQ(copy.projects->FindProjectData(alpha), alpha_row);
    EXPECT_FALSE(alpha_row->IsDeleted());
    EXPECT_EQ(copy.tasks->GetTaskDataCount(), task_rows);
    // Equal bytes mean that the kernel objects and all three row-data sections were rolled back
    // together.
    EXPECT_EQ(copy.Save(), before);

    struct Case {
        const char* what;
        IZRSerializationItem* section;
        Bytes bytes;
    };
    const Case cases[] = {
        {"task count far beyond", copy.tasks.get(), huge},
        {"negative task count", copy.tasks.get(), negative},
        {"no task count", copy.tasks.get(), no_count},
        {"resource count far beyond", copy.resources.get(), huge},
        {"project count far beyond", copy.projects.get(), huge},
        {"a project id without its record", copy.projects.get(), id_without_record},
    };
    for (const Case& c : cases) {
        CZRArch archive(c.bytes.empty() ? nullptr : const_cast<uint8_t*>(c.bytes.data()),
                        c.bytes.size(), true);
        // The sections are called directly here, without Load, so the test has to cancel the group
        // itself to undo what was changed before the failure.
        copy.undo.BeginGroup();
        c.section->Serialize(archive);
        EXPECT_TRUE(archive.IsFailed()) << c.what;
        copy.undo.CancelGroup();
        copy.undo.EndGroup();
        EXPECT_EQ(copy.Save(), before) << c.what;
    }
}

}  // namespace

namespace {

// A file without the row-data sections leaves no row data of the objects it replaced.
TEST(RowDataSections, AFileWithoutTheSectionsLeavesNoStaleRowData) {
    Populated source;
    // Taken out of the source only. The target still has the three sections registered and has to
    // cope with not finding them.
    source.sections.UnregisterItem(source.tasks.get());
    source.sections.UnregisterItem(source.resources.get());
    source.sections.UnregisterItem(source.projects.get());
    const Bytes kernel_only = source.Save();

    Populated target;
    CQPTaskData* old_row = target.tasks->FindTaskData(target.task);
    ASSERT_NE(old_row, nullptr);
    // Missing sections are no error: the load succeeds and the rows are simply left empty.
    ASSERT_TRUE(target.Load(kernel_only));
    EXPECT_TRUE(old_row->IsDeleted());
    EXPECT_EQ(target.tasks->GetTaskDataCount(), 0u);
    EXPECT_EQ(target.resources->GetResourceDataCount(), 0u);
    EXPECT_EQ(target.projects->GetProjectDataCount(), 0u);
    // Saving names no object of the replaced model.
    const Bytes saved = target.Save();
    // The last four bytes of the file are the count of its last section. Zero there means that no
    // entry follows.
    EXPECT_EQ(IntAt(saved, saved.size() - 4), 0);
}

}  // namespace

namespace {

// The in-place editors hold a row through its editor base and reach the row data again.
TEST(RowData, EditorsReachTheRowThroughTheirBase) {
    CQPTaskData task_row(nullptr, nullptr);
    CQPProjectData project_row(nullptr, nullptr, nullptr);
    CQPResourceData resource_row(nullptr, nullptr);
    // The editors see only this base type. Going back to the row type needs a checked cast, which
    // gives the original address for the right class.
    CZRInplaceEditBaseData* held[] = {&task_row, &project_row, &resource_row};
    EXPECT_EQ(dynamic_cast<CQPTaskData*>(held[0]), &task_row);
    EXPECT_EQ(dynamic_cast<CQPProjectData*>(held[1]), &project_row);
    EXPECT_EQ(dynamic_cast<CQPResourceData*>(held[2]), &resource_row);
    // The wrong row class yields null and not a misread object, so an editor can test for its own
    // kind of row.
    EXPECT_EQ(dynamic_cast<CQPTaskData*>(held[2]), nullptr);
}

}  // namespace
