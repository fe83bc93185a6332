// The project document: a new document's kernel and undo history, the native file's round trip
// of a populated model, bad files that leave the open document alone, safe saving, and older
// documents.

#include "app/document.h"
#include "views/task_data_manager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "model/scheduling/link_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "platform/utf.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "tests/framework/temp_folder.h"

namespace {

using hmp::test::AppendDouble;
using hmp::test::AppendInt;
using hmp::test::IntAt;
using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::PutInt;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;
using Properties = CZRKernelProperty<ql_ClassID, 2>;

// Descriptions are built as std::string, so names pass through UTF-8 here; two names compare equal
// in a description when their UTF-8 bytes match.
std::string Text(const std::u16string& text) {
    return hmp::platform::ToUtf8(text);
}

// Prints at most nine significant digits: 45001.25 appears in full, while two doubles that differ
// past the ninth digit give the same text. Where exact equality matters, the tests compare saved
// bytes as well.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Runs body inside one kernel transaction of the document.
template <class Body>
void Change(CQPDocument& document, Body body) {
    // An ASSERT inside body returns from the lambda alone, so control comes back here and the
    // transaction is still closed. The test itself also carries on after such a failure, because
    // nothing here passes it further up.
    document.GetKernel()->BeginTransaction();
    body();
    document.GetKernel()->EndTransaction();
}

// The cast gives null when the manager is absent or of another type, and callers use the result
// without a check. The part table therefore names class 2 as a requirement of the properties part.
Properties* PropertiesOf(CQPDocument& document) {
    return dynamic_cast<Properties*>(document.GetObjectManager()->GetManagerByClassID(2));
}

CQPProjectManager* ProjectsOf(CQPDocument& document) {
    return dynamic_cast<CQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

CQPCalendarManagerMS* CalendarsOf(CQPDocument& document) {
    return GetCalendarManagerMS(document.GetObjectManager());
}

// --- The parts of the model, each filled by the test and read back as text -------------------

void FillProperties(CQPDocument& document) {
    // Four values that a new document does not hold by default, two through the calendar manager
    // and two directly. Key 0x114 holds "Resource " in a new document, so "Crew " also proves that
    // a default text is replaced on load.
    Change(document, [&] {
        CalendarsOf(document)->SetHoursPerDay(7);
        CalendarsOf(document)->SetDaysPerMonth(22);
        PropertiesOf(document)->SetDouble(0x116, 45123.5);
        PropertiesOf(document)->SetString(0x114, u"Crew ");
    });
}

// Writes one line per property as id, type number and value, with the id in decimal: key 0x114
// appears as 276. Including the type makes a value that comes back equal but stored as another
// type count as a difference.
std::string DescribeProperties(CQPDocument& document) {
    std::string text;
    for (const auto& [id, value] :
         PropertiesOf(document)->GetCurrentStateAs<CZRKernelPropertyProp>()->properties) {
        text += std::to_string(id) + ":" + std::to_string(value.GetType()) + "=";
        // A string is read as text; every other type goes through GetAsDouble, so a bool or an
        // integer also ends up as a printable number.
        text += value.GetType() == CZRVariant::kString ? Text(value.GetString())
                                                       : Number(value.GetAsDouble());
        text += "\n";
    }
    return text;
}

// Builds two calendars with different shapes. One has a base calendar, a week day with its own
// hours and a day off; the other is given no base here and has a working exception with an
// interval.
void FillCalendars(CQPDocument& document) {
    CQPCalendarManagerMS* calendars = CalendarsOf(document);
    Change(document, [&] {
        IQPCalendarMS* night = calendars->CreateCalendar();
        night->SetName(u"Night shift");
        night->SetBaseCalendar(calendars->GetDefaultCalendar());
        night->SetWeekDayDefault(1, false);
        night->SetWeekDayWorking(1, true);
        // Intervals are added to what the day already holds, so the list is emptied first and the
        // 0.8 to 0.95 entry stands alone.
        night->ClearWeekDayIntervals(1);
        night->AddWeekDayInterval(1, 0.8, 0.95);
        night->SetExceptedDay(45010.0, true);
        night->SetExceptedDayWorking(45010.0, false);
        IQPCalendarMS* site = calendars->CreateCalendar();
        // The accented letter takes two bytes in UTF-8, so this name shows up a loss that plain
        // ASCII names would hide.
        site->SetName(u"Site \u00e9quipe");
        site->SetExceptedDay(45020.0, true);
        site->SetExceptedDayWorking(45020.0, true);
        site->AddExceptedDayInterval(45020.0, 0.25, 0.5);
    });
}

// Walks calendars by index, so their order is part of the comparison too. A base calendar is shown
// by name rather than by pointer, which lets descriptions from two separate documents match.
std::string DescribeCalendars(CQPDocument& document) {
    CQPCalendarManagerMS* calendars = CalendarsOf(document);
    std::string text;
    for (int32_t i = 0; i < calendars->GetCalendarCount(); ++i) {
        CQPCalendarMS* calendar = calendars->GetCalendarAt(i);
        text += Text(calendar->GetName()) + " base ";
        text += calendar->GetBaseCalendar() ? Text(calendar->GetBaseCalendar()->GetName()) : "-";
        text += "\n";
        for (int32_t day = 0; day < 7; ++day) {
            text += " day" + std::to_string(day) + (calendar->IsWeekDayDefault(day) ? " d" : "") +
                    (calendar->IsWeekDayWorking(day) ? " w" : "");
            for (int32_t k = 0; k < calendar->GetWeekDayIntervalCount(day); ++k) {
                const SQPWorkingInterval interval = calendar->GetWeekDayInterval(day, k);
                text += " " + Number(interval.start) + "-" + Number(interval.end);
            }
            text += "\n";
        }
        // The iterator yields dates, and the date itself is the key for the working flag and the
        // intervals. A day off such as 45010 prints without "w" and without any intervals that
        // were never added.
        for (auto it = calendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next()) {
            const double date = it.GetCurrent();
            text += " except " + Number(date) + (calendar->IsExceptedDayWorking(date) ? " w" : "");
            for (int32_t k = 0; k < calendar->GetExceptedDayIntervalCount(date); ++k) {
                const SQPWorkingInterval interval = calendar->GetExceptedDayInterval(date, k);
                text += " " + Number(interval.start) + "-" + Number(interval.end);
            }
            text += "\n";
        }
    }
    return text;
}

// Creates the tasks that the link and resource fills later look up by name: Design, Sketch,
// Review, Build and Frame. Renaming one, or giving two the same name, changes what those fills
// find.
void FillProjects(CQPDocument& document) {
    CQPProjectManager* projects = ProjectsOf(document);
    Change(document, [&] {
        auto* alpha = dynamic_cast<CQPProject*>(projects->AddProject());
        alpha->SetName(u"Alpha");
        alpha->SetAuthor(u"Ada");
        alpha->SetCompany(u"Kestrovane");
        alpha->SetStartDate(45000.0);
        alpha->SetFinishDate(45100.0);
        IQPTask* design = alpha->GetRootTask()->AddChildTask(-1);
        design->SetName(u"Design");
        design->SetStartDate(45001.25);
        IQPTask* sketch = alpha->GetRootTask()->AddChildTask(-1);
        sketch->SetName(u"Sketch");
        // Review is added before Sketch is shifted, so the shift happens in the middle of an
        // existing outline: Sketch becomes a child of Design, and Review stays a sibling of
        // Design.
        IQPTask* review = alpha->GetRootTask()->AddChildTask(-1);
        review->SetName(u"Review");
        sketch->GetTreeItem()->ShiftRight();  // under Design

        auto* beta = dynamic_cast<CQPProject*>(projects->AddProject());
        beta->SetName(u"Beta");
        IQPTask* build = beta->GetRootTask()->AddChildTask(-1);
        build->SetName(u"Build");
        build->AddChildTask(-1)->SetName(u"Frame");
        // Beta shown inside Alpha.
        alpha->GetTreeItem()->InsertProjectItem(2, beta->GetTreeItem());
    });
}

// Prints each project's fields, then its outline items one per line. Indentation comes from the
// level, so an item that returns under the wrong parent changes the text even when its name and
// dates are right.
std::string DescribeProjects(CQPDocument& document) {
    CQPProjectManager* projects = ProjectsOf(document);
    std::string text;
    for (int32_t i = 0; i < projects->GetProjectCount(); ++i) {
        CQPProject* project = projects->GetProjectAt(i);
        text += Text(project->GetName()) + " | " + Text(project->GetAuthor()) + " | " +
                Text(project->GetCompany()) + " | " + Number(project->GetStartDate()) + " - " +
                Number(project->GetFinishDate()) + "\n";
        for (auto it = project->GetOutline()->CreateItemIterator(nullptr, true); !it.IsDone();
             it.Next()) {
            CQPTreeItem* item = it.GetCurrent();
            CQPTask* task = item->GetTaskRef();
            // Two spaces per level plus one: level 0 gives one space, level 2 gives five.
            text += std::string(static_cast<size_t>(item->GetLevel()) * 2 + 1, ' ');
            // An item without a task is printed as "?" and gets no start date, so the description
            // still covers it. The "P" mark and the linked item count make the place where Beta is
            // shown inside Alpha visible.
            text += (task ? Text(task->GetName()) : "?") + "#" +
                    std::to_string(item->GetPosition()) + (item->IsProjectItem() ? " P" : "") +
                    " links " + std::to_string(item->GetLinkedItemCount());
            text += task ? " start " + Number(task->GetStartDate()) : "";
            text += "\n";
        }
    }
    return text;
}

// A linear search that returns the first task with exactly this name, or null when there is none.
// Callers depend on FillProjects having run in the same document.
IQPTask* FindTask(CQPDocument& document, const std::u16string& name) {
    for (auto it = GetTaskManager(document.GetObjectManager())->CreateTaskIterator(false);
         !it.IsDone(); it.Next()) {
        if (it.GetCurrent()->GetName() == name) {
            return it.GetCurrent();
        }
    }
    return nullptr;
}

std::string TaskName(const IQPTask* task) {
    return task ? Text(task->GetName()) : "-";
}

// The links need Design, Sketch and Review, so the projects part must be filled first. The two
// calls pass different numbers, 2, 1.5, 2 and 0, 0.25, 1, so records that were mixed up on load
// would show in the description.
void FillLinks(CQPDocument& document) {
    IQPLinkManager* links = GetLinkManager(document.GetObjectManager());
    Change(document, [&] {
        ASSERT_EQ(links->AddLink(FindTask(document, u"Design"), FindTask(document, u"Review"), 2,
                                 1.5, 2, false),
                  0);
        ASSERT_EQ(links->AddLink(FindTask(document, u"Sketch"), FindTask(document, u"Review"), 0,
                                 0.25, 1, false),
                  0);
    });
}

// Both ends are written as task names, with "-" for a missing one. The text therefore matches
// across documents only if each link was tied back to the right task.
std::string DescribeLinks(CQPDocument& document) {
    std::string text;
    for (auto it = GetLinkManager(document.GetObjectManager())->CreateIterator(); !it.IsDone();
         it.Next()) {
        IQPLink* link = it.GetCurrent();
        text += TaskName(link->GetFromTask()) + " -> " + TaskName(link->GetToTask()) + " type " +
                std::to_string(link->GetType()) + " lag " + Number(link->GetLag()) + " unit " +
                std::to_string(link->GetLagUnit()) + "\n";
    }
    return text;
}

// Needs Design from Alpha and Frame from Beta, so the two assignments reach tasks of different
// projects. As in the links part, a failed ASSERT leaves the lambda and the transaction is still
// ended.
void FillResources(CQPDocument& document) {
    CZRObjectManagerT<ql_ClassID>* objects = document.GetObjectManager();
    IQPResourceManager* resources = GetResourceManager(objects);
    IQPAssignmentManager* assignments = GetAssignmentManager(objects);
    Change(document, [&] {
        IQPResource* ada = resources->CreateResource(1, true);
        ada->SetName(u"Ada");
        ada->SetEmail(u"ada@example.org");
        ada->SetStandardRate(55.5);
        // Every resource of a saved document has a calendar: a load gives one to any that lacks it.
        IQPResource* steel = resources->CreateResource(0, true);
        steel->SetName(u"Steel");
        steel->SetNote(u"per tonne");
        ASSERT_NE(assignments->AddAssignment(ada, FindTask(document, u"Design"), 50.0), nullptr);
        ASSERT_NE(assignments->AddAssignment(steel, FindTask(document, u"Frame"), 3.0), nullptr);
    });
}

// Lists resources first and assignments after them. An assignment names its resource and task, so
// the text checks the references between objects as well as their own values.
std::string DescribeResources(CQPDocument& document) {
    CZRObjectManagerT<ql_ClassID>* objects = document.GetObjectManager();
    std::string text;
    for (auto it = GetResourceManager(objects)->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPResource* resource = it.GetCurrent();
        text += Text(resource->GetName()) + " type " + std::to_string(resource->GetType()) +
                " rate " + Number(resource->GetStandardRate()) + " " + Text(resource->GetEmail()) +
                " " + Text(resource->GetNote()) + " calendar " +
                (resource->GetCalendar() ? Text(resource->GetCalendar()->GetName()) : "-") + "\n";
    }
    for (auto it = GetAssignmentManager(objects)->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPAssignment* assignment = it.GetCurrent();
        text += Text(assignment->GetResource()->GetName()) + " on " +
                TaskName(assignment->GetTask()) + " units " + Number(assignment->GetUnits()) +
                " work " + Number(assignment->GetWork(2)) + "\n";
    }
    return text;
}

// The parts of the model the native file carries, each with a fill and a describe function,
// and the managers it needs. A part whose managers the project kernel does not register yet is
// left out (and named in the round trip's output).
struct ModelPart {
    const char* name;
    // Plain function pointers are enough, since a fill or describe function works solely on the
    // document it is given and keeps no state between calls.
    void (*fill)(CQPDocument&);
    std::string (*describe)(CQPDocument&);
    // All of these must be registered for the part to be used; a single missing manager leaves out
    // the whole part.
    std::vector<ql_ClassID> managers;
};

// The order is a dependency order. Links and resources look up tasks that the projects part
// creates, so moving either above it would make FindTask return null during the fill.
const std::vector<ModelPart> kModelParts = {
    {"kernel properties", &FillProperties, &DescribeProperties, {2}},
    {"calendars", &FillCalendars, &DescribeCalendars, {kQPClassCalendarManagerMS}},
    {"projects, outlines and tasks",
     &FillProjects,
     &DescribeProjects,
     {kQPClassProjectManager, kQPClassTaskManager}},
    {"links", &FillLinks, &DescribeLinks, {kQPClassLinkManager}},
    {"resources and assignments",
     &FillResources,
     &DescribeResources,
     {kQPClassResourceManager, kQPClassAssignmentManager}},
};

// Separates a part that the kernel cannot hold from one that was lost: the first is skipped here,
// the second fails the comparison of descriptions.
bool HasManagers(CQPDocument& document, const ModelPart& part) {
    for (ql_ClassID id : part.managers) {
        if (document.GetObjectManager()->GetManagerByClassID(id) == nullptr) {
            return false;
        }
    }
    return true;
}

// The parts the document's kernel can hold.
std::vector<ModelPart> PartsOf(CQPDocument& document) {
    std::vector<ModelPart> parts;
    for (const ModelPart& part : kModelParts) {
        if (HasManagers(document, part)) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Fills each supported part in table order, then sets an undo limit of 17. A new document has 30,
// so a load that ignored the stored limit would be noticed.
std::unique_ptr<CQPDocument> PopulatedDocument() {
    std::unique_ptr<CQPDocument> document = NewDocument();
    for (const ModelPart& part : PartsOf(*document)) {
        part.fill(*document);
    }
    document->SetUndoLimit(17);
    return document;
}

// Leaves out the undo limit, which the undo and redo test does not compare. DescribeAll adds it
// for tests where the whole document must match.
std::string DescribeModel(CQPDocument& document) {
    std::string text;
    for (const ModelPart& part : PartsOf(document)) {
        text += std::string(part.name) + ":\n" + part.describe(document);
    }
    return text;
}

std::string DescribeAll(CQPDocument& document) {
    return DescribeModel(document) + "undo limit " + std::to_string(document.GetUndoLimit());
}

// The kernel's object list in a document: version 9 holding the old-settings object only.
Bytes VersionNineDocument(uint32_t signature) {
    // Builds the file by hand, since saving produces the current version. The header is three
    // integers: signature, version and section count. Then come section id 30 and its body, which
    // ends with the undo limit.
    Bytes bytes;
    AppendInt(bytes, static_cast<int32_t>(signature));
    AppendInt(bytes, 9);  // container version
    AppendInt(bytes, 1);  // one section
    AppendInt(bytes, 30);
    AppendInt(bytes, 9);   // kernel format version
    AppendInt(bytes, 1);   // one object
    AppendInt(bytes, 22);  // the old-settings object's number in kernels up to version 9
    AppendInt(bytes, 9);
    // The flag and the three doubles are stored in an order that differs from the property keys.
    // The migration test expects the flag in 0x101, 37.5 in 0x103, 21 in 0x104 and 7.5 in 0x102.
    bytes.push_back(1);
    AppendDouble(bytes, 37.5);
    AppendDouble(bytes, 21.0);
    AppendDouble(bytes, 7.5);
    AppendInt(bytes, 12);  // undo limit
    return bytes;
}

}  // namespace

TEST(ProjectDocument, ANewDocumentHasItsKernelUndoLimitAndNothingToUndo) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_NE(document->GetKernel(), nullptr);
    ASSERT_NE(document->GetStateUndoManager(), nullptr);
    EXPECT_EQ(document->GetKernel()->GetUndoOwner(), document->GetStateUndoManager());
    EXPECT_EQ(document->GetUndoLimit(), 30);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->IsModified());
    // Copies made before the first save already carry the document's version.
    EXPECT_EQ(document->GetObjectManager()->GetFormatVersion(), 11);
    CZRSerializationManager* sections = document->GetSerializationManager();
    EXPECT_NE(sections->FindItem(30), nullptr);
    EXPECT_EQ(sections->GetSignature(), 0x52504D48u);
    // This second signature is accepted when reading but is not the one the document writes: a
    // file loaded with it is saved again with 0x52504D48.
    EXPECT_TRUE(sections->IsAcceptedSignature(0x37898563u));
    EXPECT_EQ(sections->GetVersion(), 11);

    // Default names come from the keyed texts.
    Change(*document, [&] { ProjectsOf(*document)->AddProject(); });
    // The project was added without a name, so "Project 1" is the generated default and shows that
    // the texts were in place before the first object was made.
    EXPECT_EQ(ProjectsOf(*document)->GetProjectAt(0)->GetName(), u"Project 1");
    EXPECT_EQ(std::u16string(PropertiesOf(*document)->GetProperty(0x110)->GetString()), u"Task ");
    EXPECT_EQ(std::u16string(PropertiesOf(*document)->GetProperty(0x114)->GetString()),
              u"Resource ");
}

TEST(ProjectDocument, TheWorkspaceCalendarFollowsTheApplicationsWorkingWeek) {
    CQPDefaultCalendar& week = GetApplicationDefaultCalendar();
    // A copy by value, because the calendar is shared by the whole application. Without it the
    // changed week would leak into tests that run later in the same process.
    const CQPDefaultCalendarProp saved = week.GetData();
    week.SetWorkingDay(6, true);
    week.GetData().intervals = {{0.25, 0.5}};
    // The document must be created between the change and the restore. The checks below run after
    // the restore, so they also show that the document took its own copy of the week.
    std::unique_ptr<CQPDocument> document = NewDocument();
    // Restored before the first assertion, since a failing ASSERT would return from the test and
    // leave the shared calendar changed.
    week.GetData() = saved;

    IQPCalendarMS* standard = CalendarsOf(*document)->GetDefaultCalendar();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetName(), u"Workspace Calendar");
    EXPECT_FALSE(standard->IsWeekDayWorking(0));
    EXPECT_TRUE(standard->IsWeekDayWorking(6));
    // The single interval list is applied to all seven days, so day 0 also has the interval ending
    // at 0.5 although it is not a working day.
    for (int32_t day = 0; day < 7; ++day) {
        ASSERT_EQ(standard->GetWeekDayIntervalCount(day), 1) << day;
        EXPECT_DOUBLE_EQ(standard->GetWeekDayInterval(day, 0).end, 0.5);
    }
    EXPECT_FALSE(document->CanUndo());
}

TEST(ProjectDocument, InitialisingAgainStartsAnEmptyDocument) {
    std::unique_ptr<CQPDocument> document = PopulatedDocument();
    // An untouched document gives the expected bytes. They include the undo limit, so the final
    // comparison also proves that the 17 set by the populated document is gone.
    const Bytes empty = SaveBytes(*NewDocument());
    ASSERT_TRUE(document->InitDocument());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(ProjectsOf(*document)->GetProjectCount(), 0);
    EXPECT_EQ(SaveBytes(*document), empty);
}

TEST(ProjectDocument, APopulatedDocumentRoundTripsToTheSameModelAndBytes) {
    std::unique_ptr<CQPDocument> source = PopulatedDocument();
    std::unique_ptr<CQPDocument> empty = NewDocument();
    // A missing manager is reported in the output and does not fail the test; the minimum of four
    // parts below limits how much may be left out.
    for (const ModelPart& part : kModelParts) {
        if (!HasManagers(*source, part)) {
            std::printf("not covered yet, its managers are not registered: %s\n", part.name);
        }
    }
    const std::vector<ModelPart> parts = PartsOf(*source);
    ASSERT_GE(parts.size(), 4u);
    // Guards against an empty success: if a fill had no effect, source and loaded document would
    // agree without anything having been carried by the file.
    for (const ModelPart& part : parts) {
        EXPECT_NE(part.describe(*source), part.describe(*empty)) << part.name << " not filled";
    }
    source->SetModified(true);
    const Bytes saved = SaveBytes(*source);
    EXPECT_FALSE(source->IsModified());
    ASSERT_GE(saved.size(), 20u);
    // Integers are stored low byte first, so signature 0x52504D48 appears as 48 4D 50 52 and
    // version 11 as 0B 00 00 00.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8),
              (Bytes{0x48, 0x4D, 0x50, 0x52, 0x0B, 0x00, 0x00, 0x00}));
    EXPECT_EQ(IntAt(saved, 12), 30);  // the kernel section comes first
    EXPECT_EQ(IntAt(saved, 16), 11);  // in the document's version
    // The kernel section ends with the undo limit; the format section follows.
    const size_t kernelEnd = 16 + hmp::test::SectionBytes(*source->GetKernelSection()).size();
    // The kernel section's body starts at byte 16, after the 12-byte header and the 4-byte section
    // id. Its last integer is the undo limit, and the integer right after it is the next section's
    // id; the extra 4 keeps that read inside the file.
    ASSERT_GE(saved.size(), kernelEnd + 4);
    EXPECT_EQ(IntAt(saved, kernelEnd - 4), 17);
    EXPECT_EQ(IntAt(saved, kernelEnd), 60);

    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    for (const ModelPart& part : parts) {
        EXPECT_EQ(part.describe(*fresh), part.describe(*source)) << part.name;
    }
    EXPECT_EQ(fresh->GetUndoLimit(), 17);
    EXPECT_FALSE(fresh->IsModified());
    // Stricter than the descriptions above: it also catches data they do not print and doubles
    // that differ beyond nine digits.
    EXPECT_EQ(SaveBytes(*fresh), saved);
}

TEST(ProjectDocument, ALoadIsOneUndoGroupAndAnOpenLeavesNothingToUndo) {
    const Bytes saved = SaveBytes(*PopulatedDocument());
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    const std::string empty = DescribeModel(*fresh);
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    const std::string loaded = DescribeModel(*fresh);
    ASSERT_NE(loaded, empty);
    // LoadBytes keeps the load in the history, unlike OpenDocument below. One undo must empty the
    // history and restore the empty model; a second remaining step would mean the load was split
    // over several groups.
    ASSERT_TRUE(fresh->CanUndo());
    ASSERT_TRUE(fresh->DoUndo());
    EXPECT_FALSE(fresh->CanUndo());
    EXPECT_EQ(DescribeModel(*fresh), empty);
    ASSERT_TRUE(fresh->DoRedo());
    EXPECT_EQ(DescribeModel(*fresh), loaded);

    // Opening a file leaves nothing to undo.
    hmp::test::TempFolder folder;
    hmp::test::WriteAll(folder.Path("plan.hmp"), saved);
    std::unique_ptr<CQPDocument> opened = NewDocument();
    ASSERT_TRUE(opened->OpenDocument(folder.Wide("plan.hmp").c_str(), nullptr));
    EXPECT_EQ(DescribeModel(*opened), loaded);
    EXPECT_FALSE(opened->CanUndo());
    EXPECT_FALSE(opened->CanRedo());
}

// The example project imported from MS Project XML becomes the starting point of the history:
// a redo waiting before it goes, and an edit after it is undone back to exactly what it brought,
// saved bytes included.
TEST(ProjectDocument, AnXmlImportIsTheStartingPointOfTheHistory) {
    const std::filesystem::path example =
        std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";
    std::unique_ptr<CQPDocument> document = NewDocument();
    // The import goes into a document that already has calendars, so the undo further down must
    // return to a state holding both these and the imported data.
    FillCalendars(*document);
    // Adding a project and undoing it leaves a redo waiting. If the import kept it, a later redo
    // would replay a change made against a model that no longer exists.
    document->BeginUndoGroup();
    ProjectsOf(*document)->AddProject()->SetName(u"Undone");
    document->EndUndoGroup();
    ASSERT_TRUE(document->DoUndo());
    ASSERT_TRUE(document->CanRedo());

    // Any result other than kFailed is accepted.
    ASSERT_NE(document->ImportMSProjectXml(example.u16string().c_str()),
              CQPDocument::XmlImport::kFailed);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->CanRedo());
    EXPECT_FALSE(document->IsUndoGroupOpen());
    CQPProject* project = document->GetLastAddedProject();
    ASSERT_NE(project, nullptr);
    // This pointer is used again after the undo and the redo. The edit changes the task's state
    // and leaves the task in the model, so the same object shows the old name and then the new
    // one.
    IQPTask* task = project->GetRootTask()->GetChildTask(0);
    ASSERT_NE(task, nullptr);
    const std::u16string name = task->GetName();
    const std::string imported = DescribeModel(*document);
    const Bytes saved = SaveBytes(*document);

    // The group joins edits to three kinds of object: a task, a calendar and a new project. A
    // single DoUndo must therefore reverse them all.
    document->BeginUndoGroup();
    task->SetName(u"Edited");
    CalendarsOf(*document)->GetDefaultCalendar()->SetExceptedDay(45020.0, true);
    ProjectsOf(*document)->AddProject()->SetName(u"Later");
    document->EndUndoGroup();
    const std::string edited = DescribeModel(*document);
    ASSERT_NE(edited, imported);
    ASSERT_TRUE(document->DoUndo());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(task->GetName(), name);
    EXPECT_EQ(DescribeModel(*document), imported);
    EXPECT_EQ(SaveBytes(*document), saved);
    ASSERT_TRUE(document->DoRedo());
    EXPECT_EQ(task->GetName(), u"Edited");
    EXPECT_EQ(DescribeModel(*document), edited);
}

// Cutting the file at every length is the slow part: each shard takes every fourth length.
constexpr int kDamageShards = 4;

// The parameter is the shard number, which selects the file lengths to cut at. The cases with
// altered fields run in every shard.
class ProjectDocumentDamage : public ::testing::TestWithParam<int> {};

TEST_P(ProjectDocumentDamage, BadFilesFailAndLeaveTheOpenDocumentAsItWas) {
    // A small document: one project with one task.
    std::unique_ptr<CQPDocument> small = NewDocument();
    Change(*small, [&] {
        ProjectsOf(*small)->AddProject()->GetRootTask()->AddChildTask(-1)->SetName(u"Only");
    });
    const Bytes good = SaveBytes(*small);

    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Shard 1 cuts at 1, 5, 9 and so on, and shard 0 starts with an empty file. Together the
    // shards cover each length from 0 up to one byte short of the whole file.
    for (size_t size = static_cast<size_t>(GetParam()); size < good.size(); size += kDamageShards) {
        cases.push_back({"truncated at " + std::to_string(size),
                         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))});
    }
    // The altered copies below rely on fixed offsets: 0 signature, 4 version, 8 section count, 12
    // first section id, 16 kernel version, 20 object count, 24 the first object's class. A change
    // to the header or the kernel section's start must be carried over here.
    Bytes foreign = good;
    PutInt(foreign, 0, 0x4D4D4D48);  // "HMMM", the mind-map product's documents
    cases.push_back({"foreign signature", foreign});
    Bytes newer = good;
    // One above the current version 11, the nearest version that must be refused.
    PutInt(newer, 4, 12);
    cases.push_back({"version 12", newer});
    Bytes unknown = good;
    PutInt(unknown, 12, 45);
    cases.push_back({"unknown section id", unknown});
    Bytes hugeSections = good;
    // The largest 32-bit signed count, far more than the data can back up. The load must fail in
    // an orderly way when the bytes run out.
    PutInt(hugeSections, 8, 0x7FFFFFFF);
    cases.push_back({"huge section count", hugeSections});
    Bytes hugeObjects = good;
    PutInt(hugeObjects, 20, 0x7FFFFFFF);
    cases.push_back({"huge object count", hugeObjects});
    Bytes negativeObjects = good;
    PutInt(negativeObjects, 20, -3);
    cases.push_back({"negative object count", negativeObjects});
    Bytes unknownClass = good;
    PutInt(unknownClass, 24, 0x1999);
    cases.push_back({"unknown class", unknownClass});
    Bytes twice = good;
    // Doubles the section count and appends everything after the 12-byte header again. The counts
    // and sizes are consistent, so repetition is the one thing wrong, and the kernel section is
    // the first to repeat.
    PutInt(twice, 8, 2 * IntAt(good, 8));
    twice.insert(twice.end(), good.begin() + 12, good.end());
    cases.push_back({"kernel section twice", twice});

    // One open document takes every bad file in turn: damage would add up.
    std::unique_ptr<CQPDocument> open = PopulatedDocument();
    const std::string model = DescribeAll(*open);
    const Bytes before = SaveBytes(*open);
    // Set after SaveBytes, which clears the flag. With the flag up, a failed load that wrongly
    // marks the document as unmodified is caught in the loop.
    open->SetModified(true);
    // Counts the kernel's objects, because one left behind by a failed load might not appear in
    // any description.
    const size_t objects = open->GetObjectManager()->GetObjects().size();
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_FALSE(LoadBytes(*open, bad.bytes));
        EXPECT_EQ(DescribeAll(*open), model);
        EXPECT_EQ(open->GetObjectManager()->GetObjects().size(), objects);
        EXPECT_TRUE(open->IsModified());
        // The next checks look at the state a load passes through. A failure halfway must still
        // close the undo group, leave loading mode and end every transaction, or the next edit
        // would start inside an unfinished one.
        EXPECT_FALSE(open->IsUndoGroupOpen());
        EXPECT_FALSE(open->GetObjectManager()->IsLoading());
        EXPECT_EQ(open->GetKernel()->GetTransactionDepth(), 0);
    }
    EXPECT_EQ(SaveBytes(*open), before);
    // It still loads a good file afterwards.
    ASSERT_TRUE(LoadBytes(*open, good));
}

// Range excludes its end, so the shards are 0 to 3. Taking the same constant as the loop's step
// keeps every length covered if the number of shards changes.
INSTANTIATE_TEST_SUITE_P(Shards, ProjectDocumentDamage, ::testing::Range(0, kDamageShards));

TEST(ProjectDocument, TheOlderSignatureAndOlderVersionsAreRead) {
    std::unique_ptr<CQPDocument> source = PopulatedDocument();
    // Version 10 with every section of the document; its section 120 holds no fonts: the week
    // start, then the calendar.
    std::vector<std::pair<int32_t, Bytes>> sections;
    // The order of this list matters: the section altered below is picked by index 3, which is id
    // 120.
    for (int32_t id : {30, 60, 90, 120, 180, 210}) {
        IZRSerializationItem* section = source->GetSerializationManager()->FindItem(id);
        ASSERT_NE(section, nullptr) << id;
        sections.emplace_back(id, hmp::test::SectionBytes(*section));
    }
    Bytes& week = sections[3].second;
    CZRMemoryFile calendar(size_t{0}, 256);
    CZRArch calendarArchive(&calendar, false);
    GetApplicationDefaultCalendar().Serialize(calendarArchive);
    // Keeps the first four bytes, the week start, and drops the rest of the section as now
    // written. The calendar is then appended directly, with Tell giving the number of bytes
    // actually written to the memory file.
    week.resize(4);
    week.insert(week.end(), calendar.GetBuffer(), calendar.GetBuffer() + calendar.Tell());
    const Bytes older = hmp::test::ComposeFile(0x37898563, 10, sections);
    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, older));
    // GetFileVersion reports the version of the file that was read, whereas saving still writes
    // the current version, as the last checks show.
    EXPECT_EQ(fresh->GetSerializationManager()->GetFileVersion(), 10);
    EXPECT_EQ(DescribeAll(*fresh), DescribeAll(*source));
    // Saved again, it is a current document.
    const Bytes current = SaveBytes(*fresh);
    EXPECT_EQ(IntAt(current, 0), 0x52504D48);
    EXPECT_EQ(IntAt(current, 4), 11);
}

TEST(ProjectDocument, AVersionNineDocumentMigratesItsKernelSettings) {
    for (uint32_t signature : {0x52504D48u, 0x37898563u}) {
        SCOPED_TRACE(signature);
        std::unique_ptr<CQPDocument> document = NewDocument();
        ASSERT_TRUE(LoadBytes(*document, VersionNineDocument(signature)));
        Properties* properties = PropertiesOf(*document);
        // The type is checked apart from the value, because GetAsBool and GetAsDouble could hide a
        // property stored as another type.
        EXPECT_EQ(properties->GetProperty(0x101)->GetType(), CZRVariant::kBool);
        EXPECT_TRUE(properties->GetProperty(0x101)->GetAsBool());
        EXPECT_EQ(properties->GetProperty(0x103)->GetType(), CZRVariant::kDouble);
        EXPECT_DOUBLE_EQ(properties->GetProperty(0x103)->GetAsDouble(), 37.5);
        EXPECT_DOUBLE_EQ(properties->GetProperty(0x104)->GetAsDouble(), 21.0);
        EXPECT_DOUBLE_EQ(properties->GetProperty(0x102)->GetAsDouble(), 7.5);
        EXPECT_EQ(document->GetUndoLimit(), 12);
        // Saved again, the object carries no data and the file is a current one.
        const Bytes saved = SaveBytes(*document);
        std::unique_ptr<CQPDocument> again = NewDocument();
        ASSERT_TRUE(LoadBytes(*again, saved));
        EXPECT_EQ(DescribeAll(*again), DescribeAll(*document));
    }
}

// --- Files ------------------------------------------------------------------------------------

class ProjectDocumentFile : public ::testing::Test {
protected:
    // Must be declared before target: members are initialised in declaration order, and target's
    // initialiser calls folder. Each test gets a new fixture and so its own folder.
    hmp::test::TempFolder folder;
    std::u16string target = folder.Wide("plan.hmp");
};

TEST_F(ProjectDocumentFile, SavesAndOpensThroughTheFile) {
    std::unique_ptr<CQPDocument> source = PopulatedDocument();
    source->SetModified(true);
    ASSERT_TRUE(source->SaveToFile(target.c_str()));
    EXPECT_FALSE(source->IsModified());
    EXPECT_EQ(std::u16string(source->GetPathName()), target);
    const Bytes written = hmp::test::ReadAll(folder.Path("plan.hmp"));
    // The file on disk holds the same bytes as an in-memory save, so the byte-level tests above
    // also speak for real files.
    EXPECT_EQ(written, SaveBytes(*source));

    std::unique_ptr<CQPDocument> opened = NewDocument();
    ASSERT_TRUE(opened->OpenDocument(target.c_str(), nullptr));
    EXPECT_EQ(DescribeAll(*opened), DescribeAll(*source));
    EXPECT_FALSE(opened->CanUndo());
    EXPECT_EQ(std::u16string(opened->GetPathName()), target);
    // Saving to its own path again gives the same file.
    ASSERT_TRUE(opened->DoSave());
    // DoSave takes no path, so it depends on the one remembered by OpenDocument. Equal bytes show
    // that opening and saving loses nothing.
    EXPECT_EQ(hmp::test::ReadAll(folder.Path("plan.hmp")), written);

    const std::u16string missing = folder.Wide("missing.hmp");
    // A failed open must not replace the remembered path, or the next DoSave would write the
    // document under the wrong name.
    EXPECT_FALSE(opened->OpenDocument(missing.c_str(), nullptr));
    EXPECT_EQ(std::u16string(opened->GetPathName()), target);
}

TEST_F(ProjectDocumentFile, AFailedSaveLeavesTheOldFileAndTheModifiedFlag) {
    std::unique_ptr<CQPDocument> document = PopulatedDocument();
    ASSERT_TRUE(document->SaveToFile(target.c_str()));
    const Bytes old = hmp::test::ReadAll(folder.Path("plan.hmp"));
    // Makes the document in memory differ from the file: three projects against the two already
    // saved. Without this, a save that wrongly succeeded would leave the same bytes.
    Change(*document, [&] { ProjectsOf(*document)->AddProject(); });
    document->SetModified(true);

    {
        SCOPED_TRACE("read-only folder");
        // Without write permission on the folder, no file can be created or renamed in it. An
        // existing file may still be writable, which is why its bytes are compared as well.
        std::filesystem::permissions(folder.Root(), std::filesystem::perms(0555));
        // Root writes anywhere; act as an ordinary user for the save.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            // Changes the effective user alone, so the process can become root again afterwards.
            // The permission changes stay outside this span, because the other user does not own
            // the folder.
            ASSERT_EQ(::seteuid(65534), 0);
        }
        // The result is kept and checked after the user and the permissions are restored, so the
        // checks and the folder's removal run with normal access.
        const bool saved = document->SaveToFile(target.c_str());
        if (asRoot) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        std::filesystem::permissions(folder.Root(), std::filesystem::perms(0700));
        EXPECT_FALSE(saved);
        EXPECT_EQ(hmp::test::ReadAll(folder.Path("plan.hmp")), old);
        EXPECT_TRUE(document->IsModified());
    }
    {
        SCOPED_TRACE("full disk");
        // The file-size limit makes writes past 64 bytes fail the way a full disk does.
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error that the save can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Lowers the soft limit and keeps the hard one, so the old value can be put back without
        // special rights.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = document->SaveToFile(target.c_str());
        ::setrlimit(RLIMIT_FSIZE, &previous);
        // Restored after the limit is raised again; the other way round, a write in between could
        // still end the test process.
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(hmp::test::ReadAll(folder.Path("plan.hmp")), old);
        EXPECT_TRUE(document->IsModified());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
        names.push_back(entry.path().filename().string());
    }
    // Exactly one name means that neither failed save left a partial or temporary file beside the
    // document.
    EXPECT_EQ(names, std::vector<std::string>{"plan.hmp"});

    std::unique_ptr<CQPDocument> reopened = NewDocument();
    ASSERT_TRUE(reopened->OpenDocument(target.c_str(), nullptr));
    // Alpha and Beta, from the one successful save. The third project was added later and never
    // reached the disk.
    EXPECT_EQ(ProjectsOf(*reopened)->GetProjectCount(), 2);
}
