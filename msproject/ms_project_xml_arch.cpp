/*
 * Writes one project or all projects of a kernel as an MS Project XML file. Export opens the
 * archive, picks the outline trees and lets WriteProject emit the header, calendars, tasks,
 * resources and assignments in turn. Task UIDs are places in the collected outline, not object
 * ids, so links and assignments find them through a map that the task step fills. The maps and the
 * borrowed pointers in the members belong to a single Export call, while the counter behind extra
 * assignment numbers lives on after it. Amounts and dates pass through the formatting functions at
 * the top, which work in days of 24 hours.
 */
#include "msproject/ms_project_xml_arch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "framework/kernel/kernel_property.h"
#include "framework/services/date_time.h"
#include "framework/services/numeric.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "msproject/null_assignment.h"
#include "msproject/xml_archive.h"
#include "platform/utf.h"

using hmp::platform::FromUtf8;

namespace hmp::msproject {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Whole seconds of an amount of days, rounded; kept where the hours still fit an int.
long long RoundedSeconds(double days) {
    // About 7.7e12 seconds, which a double holds exactly and a long long holds easily. Without the
    // clamp, llround could get a value beyond its result type, for which the result is
    // unspecified.
    constexpr double kLimit = 3600.0 * std::numeric_limits<int32_t>::max();
    const double seconds = days * kSecondsPerDay;
    // Tested before the clamp, because comparisons cannot sort out a value that is not a number.
    if (!std::isfinite(seconds))
        return 0;
    return std::llround(std::clamp(seconds, -kLimit, kLimit));
}

}  // namespace

// A day counts 24 hours here and there is no part for days, so the hours may pass 24: 1.5 days are
// 129600 seconds and give PT36H0M0S. A working day of 8 hours has to come in as a third of a day.
std::string FormatDuration(double days) {
    // Rounded before it is split, so 7 days of 8 hours are 56 hours and not 55:59:59.
    const long long total = RoundedSeconds(days);
    char text[64];
    std::snprintf(text, sizeof text, "PT%lldH%lldM%lldS", total / 3600, total % 3600 / 60,
                  total % 60);
    return text;
}

// Takes the part of a day since midnight: 0.375 is 32400 seconds and gives 09:00:00.
std::string FormatTimeOfDay(double fraction) {
    const long long total = RoundedSeconds(fraction);
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total % 3600 / 60,
                  total % 60);
    return text;
}

// Takes an OLE date, whose whole part counts days from 30 December 1899 and whose fraction is the
// time of day: 2.5 gives 1900-01-01T12:00:00.
std::string FormatDate(double date) {
    CZRDateTime fields;
    fields.FromOleDate(date);
    // A time a fraction of a second before midnight can come back as hour 24. The next whole day
    // is converted anew, so that the ends of months and years carry over correctly, and its time
    // is set to zero.
    if (fields.hour >= 24) {
        // The seconds carried into the next day.
        fields.FromOleDate(std::trunc(date) + 1.0);
        fields.hour = fields.minute = fields.second = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", fields.year, fields.month,
                  fields.day, fields.hour, fields.minute, fields.second);
    return text;
}

}  // namespace hmp::msproject

using hmp::msproject::FormatDate;
using hmp::msproject::FormatDuration;
using hmp::msproject::FormatTimeOfDay;

namespace {

const char16_t* const kNamespace = u"http://schemas.microsoft.com/project";
// LinkLag counts tenths of a minute: 14400 of them in a day of 24 hours.
constexpr double kLagTenthsPerDay = 14400.0;
// Written as ResourceUID where an assignment has no resource.
constexpr int32_t kNoResourceUID = -65535;

// Assignments without a resource are numbered on from one export to the next.
int32_t g_nullAssignmentCounter = -1;

// Fixed texts (dates, durations) go out as they are.
void WriteText(CNewXmlArch& archive, const char16_t* name, const std::string& ascii) {
    archive.WriteElement(name, FromUtf8(ascii));
}

// Leaves the element open: the caller writes its children and then the end tag of the same name.
void OpenContainer(CNewXmlArch& archive, const char16_t* name) {
    archive.WriteStartTag(name);
    archive.CloseStartTag();
    archive.NewLine();
}

// The half is added before the cast cuts off the decimals, so 0.996 becomes 100.1 and then 100.
// The clamp comes first because casting a double that does not fit an int is undefined.
int32_t RoundPercent(double fraction) {
    const double percent = fraction * 100.0 + 0.5;
    if (!std::isfinite(percent))
        return 0;
    return static_cast<int32_t>(std::clamp(percent, -1e9, 1e9));
}

// The file name of a path, without its folders.
std::u16string BaseName(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Both tables go from the model's value to the file's. The link types run in opposite directions,
// model type 0 being 3 in the file and 3 being 0, so the file's value is 3 minus the model's. The
// two resource types keep their numbers.
CMSProjectXmlArch::CMSProjectXmlArch()
    : m_linkTypes{{3, 0}, {2, 1}, {1, 2}, {0, 3}}, m_resourceTypes{{0, 0}, {1, 1}} {}

CMSProjectXmlArch::~CMSProjectXmlArch() = default;

// A type that is not in the table is written as 0, the same value as model type 3.
int32_t CMSProjectXmlArch::GetMSProjectLinkType(int32_t type) const {
    const auto found = m_linkTypes.find(type);
    return found != m_linkTypes.end() ? found->second : 0;
}

int32_t CMSProjectXmlArch::GetMSProjectResourceType(int32_t type) const {
    const auto found = m_resourceTypes.find(type);
    return found != m_resourceTypes.end() ? found->second : 0;
}

// Takes the model's unit, from 0 for minutes to 4 for months, and serves task durations as well as
// link lags. Days, unit 2, have no case of their own: they share the default with unknown units
// and give 7.
int32_t CMSProjectXmlArch::GetDurationFormat(int32_t unit) {
    switch (unit) {
        case 0:
            return 3;
        case 1:
            return 5;
        case 3:
            return 9;
        case 4:
            return 11;
        default:
            return 7;
    }
}

// The fallback is returned when there is no object manager, when no manager of the expected type
// is registered under the class id (the cast then gives null), or when the property is not set.
// Callers can thus calculate with the result without testing it.
double CMSProjectXmlArch::GetKernelProperty(int32_t id, double fallback) const {
    CZRObjectManagerT<ql_ClassID>* objects = m_kernel->GetObjectManager();
    auto* properties = objects != nullptr
                           ? dynamic_cast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>*>(
                                 objects->GetManagerByClassID(kZRClassKernelProperty))
                           : nullptr;
    CZRVariant* value = properties != nullptr ? properties->GetProperty(id) : nullptr;
    return value != nullptr ? value->GetAsDouble() : fallback;
}

IQPCalendarMS* CMSProjectXmlArch::DefaultCalendar() const {
    IQPCalendarManagerMS* calendars = GetCalendarManager(m_kernel->GetObjectManager());
    return calendars != nullptr ? calendars->GetDefaultCalendar() : nullptr;
}

// Works on a reference, so the counter of the environment, or else the one shared by the whole
// process, keeps its new value after the export. It counts before it returns: from -1 the first
// number is 0. At the largest int it stands still, because going on would overflow.
int32_t CMSProjectXmlArch::NextNullAssignmentId() {
    int32_t& counter = m_environment != nullptr && m_environment->nullAssignmentCounter != nullptr
                           ? *m_environment->nullAssignmentCounter
                           : g_nullAssignmentCounter;
    if (counter < std::numeric_limits<int32_t>::max())
        ++counter;
    return counter;
}

// A phase is not asked for a duration of its own: it gets the working time of the default calendar
// between its design dates, or zero when there is no default calendar or the calendar reports
// failure. Milestones are tested first and count as zero even if they are phases too.
double CMSProjectXmlArch::ExportDuration(IQPTask* task) const {
    if (task->IsMilestone())
        return 0.0;
    if (task->IsPhase()) {
        double work = 0.0;
        IQPCalendarMS* calendar = DefaultCalendar();
        if (calendar != nullptr &&
            calendar->GetWorkingTimeBetween(task->GetDesignStartDate(), task->GetDesignFinishDate(),
                                            work, nullptr))
            return work;
        return 0.0;
    }
    return task->GetDesignDuration();
}

// ---- driver ----

bool CMSProjectXmlArch::Export(const char16_t* path, IZRKernel<ql_ClassID>* kernel,
                               IQPProject* project, IQPExportCurrencySettings* formatManager,
                               int32_t outlineOption,
                               const SMSProjectExportEnvironment& environment) {
    // Checked before the archive is opened, so a call that cannot succeed does not touch the path.
    // The code further down uses the object manager on the strength of this test.
    if (kernel == nullptr || path == nullptr || kernel->GetObjectManager() == nullptr)
        return false;
    CNewXmlArch archive;
    if (!archive.Open(path, CNewXmlArch::kWriting, m_logFlag)) {
        archive.CloseLog();
        return false;
    }
    // Borrowed for this call and set back to null after writing. The environment in particular may
    // be a local variable of the caller.
    m_kernel = kernel;
    m_formatManager = formatManager;
    m_outlineOption = outlineOption;
    m_environment = &environment;
    // Left from an earlier call on the same exporter, these would give tasks UIDs of the old file
    // and let assignments through whose tasks were not written this time.
    m_taskUids.clear();
    m_writtenTasks.clear();
    m_written.clear();
    m_trees.clear();

    // One project alone is written without its root task; several are written one after the
    // other, each with its root task, and the header tells of the first.
    m_project = project;
    m_allProjects = false;
    // A null project asks for all projects the manager lists. If that is just one, m_allProjects
    // stays false and the file looks as if the project had been passed by the caller.
    if (IQPProjectManager* projects = GetProjectManager(kernel->GetObjectManager());
        project == nullptr && projects != nullptr) {
        std::vector<IQPProject*> listed;
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            if (IQPProject* listedProject = it.GetCurrent())
                listed.push_back(listedProject);
        }
        if (!listed.empty())
            m_project = listed.front();
        m_allProjects = listed.size() > 1;
        if (m_allProjects) {
            for (IQPProject* listedProject : listed) {
                if (IQPTreeItemManager* tree = listedProject->GetTreeItemManager())
                    m_trees.push_back(tree);
            }
        }
    }
    // With no project at all m_trees stays empty; the file is still written, with an empty Tasks
    // element.
    if (!m_allProjects && m_project != nullptr) {
        if (IQPTreeItemManager* tree = m_project->GetTreeItemManager())
            m_trees.push_back(tree);
    }

    WriteProject(archive);
    m_kernel = nullptr;
    m_project = nullptr;
    m_formatManager = nullptr;
    m_environment = nullptr;
    m_trees.clear();
    m_linksBySuccessor.clear();

    // Closing commits the file; a write that failed on the way, or at the end, keeps the old one
    // and is entered in the log before the log is closed.
    archive.Close();
    const bool written = archive.GetErrorCode() == CNewXmlArch::kErrorNone;
    archive.CloseLog();
    return written;
}

// ---- Project ----

void CMSProjectXmlArch::WriteProject(CNewXmlArch& archive) {
    archive.WriteStartTag(u"Project");
    archive.WriteAttribute(u"xmlns", kNamespace);
    archive.CloseStartTag();
    // The file's own name: the folders it sits in are the user's business.
    archive.WriteElement(u"Name", BaseName(archive.GetFileName()));
    if (m_project != nullptr) {
        archive.WriteElement(u"Title", m_project->GetName());
        archive.WriteElement(u"Company", m_project->GetCompany());
        archive.WriteElement(u"Author", m_project->GetAuthor());
        if (IQPTask* root = m_project->GetRootTask()) {
            WriteText(archive, u"StartDate", FormatDate(root->GetDesignStartDate() - 1.0));
            WriteText(archive, u"FinishDate", FormatDate(root->GetDesignFinishDate()));
        }
    }
    if (m_formatManager != nullptr) {
        archive.WriteElement(u"CurrencyDigits", m_formatManager->GetCurrencyDigits());
        archive.WriteElement(u"CurrencySymbol", m_formatManager->GetCurrencySymbol());
        const int32_t position = m_formatManager->GetCurrencyPosition();
        // Positions outside 0 to 3 are written as 0.
        archive.WriteElement(u"CurrencySymbolPosition",
                             position >= 0 && position <= 3 ? position : 0);
    }
    // The defaults stand in for properties that are not set. The file wants minutes where the
    // model has hours: 8 hours a day become 480 and 40 hours a week 2400.
    const double hoursPerDay = GetKernelProperty(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
    const double hoursPerWeek = GetKernelProperty(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
    const double daysPerMonth = GetKernelProperty(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
    archive.WriteElement(u"MinutesPerDay", hoursPerDay * 60.0);
    archive.WriteElement(u"MinutesPerWeek", hoursPerWeek * 60.0);
    archive.WriteElement(u"DaysPerMonth", static_cast<int32_t>(daysPerMonth));
    IQPCalendarMS* calendar = DefaultCalendar();
    // -1 stands for no calendar here, as it does for tasks, resources and base calendars below.
    archive.WriteElement(u"CalendarUID", calendar != nullptr ? calendar->GetObjectID() : -1);
    double today = 0.0;
    // A clock given by the environment takes the place of the system date. Its time of day is cut
    // off, so 45000.75 is written as midnight of day 45000.
    if (m_environment != nullptr && m_environment->today) {
        today = std::trunc(m_environment->today());
    } else {
        CZRDateTime now;
        now.SetToToday();
        today = now.ToOleDate();
    }
    WriteText(archive, u"CurrentDate", FormatDate(today));
    WriteCalendars(archive);
    // Has to come before WriteAssignments, which takes only tasks entered in m_written. In the
    // other order no assignment would pass that test and the Assignments element would stay empty.
    WriteTasks(archive);
    WriteResources(archive);
    WriteAssignments(archive);
    archive.WriteEndTag(u"Project");
}

// ---- Calendars ----

void CMSProjectXmlArch::WriteCalendars(CNewXmlArch& archive) {
    OpenContainer(archive, u"Calendars");
    if (IQPCalendarManagerMS* calendars = GetCalendarManager(m_kernel->GetObjectManager())) {
        // The first calendar in the manager's order becomes the base calendar of the file and the
        // rest do not. Null entries are passed over without using up the flag.
        bool first = true;
        for (auto it = calendars->CreateCalendarIterator(); !it.IsDone(); it.Next()) {
            if (IQPCalendarMS* calendar = it.GetCurrent()) {
                WriteCalendar(archive, calendar, first);
                first = false;
            }
        }
    }
    archive.WriteEndTag(u"Calendars");
}

// Serves weekdays and excepted days. The flag decides which key counts, day for a weekday or date
// for an excepted day; the other one is ignored, and callers pass 0 for it. Without intervals
// nothing is written, not even an empty container.
void CMSProjectXmlArch::WriteWorkingTimes(CNewXmlArch& archive, IQPCalendarMS* calendar,
                                          bool exceptedDay, int32_t day, double date) {
    const int32_t count = exceptedDay ? calendar->GetExceptedDayIntervalCount(date)
                                      : calendar->GetWeekDayIntervalCount(day);
    if (count <= 0)
        return;
    OpenContainer(archive, u"WorkingTimes");
    for (int32_t i = 0; i < count; ++i) {
        const SQPWorkingInterval interval = exceptedDay ? calendar->GetExceptedDayInterval(date, i)
                                                        : calendar->GetWeekDayInterval(day, i);
        OpenContainer(archive, u"WorkingTime");
        WriteText(archive, u"FromTime", FormatTimeOfDay(interval.start));
        WriteText(archive, u"ToTime", FormatTimeOfDay(interval.end));
        archive.WriteEndTag(u"WorkingTime");
    }
    archive.WriteEndTag(u"WorkingTimes");
}

void CMSProjectXmlArch::WriteCalendar(CNewXmlArch& archive, IQPCalendarMS* calendar, bool isBase) {
    OpenContainer(archive, u"Calendar");
    archive.WriteElement(u"UID", calendar->GetObjectID());
    archive.WriteElement(u"Name", calendar->GetName());
    archive.WriteElement(u"IsBaseCalendar", isBase ? 1 : 0);
    IQPCalendarMS* base = calendar->GetBaseCalendar();
    archive.WriteElement(u"BaseCalendarUID", base != nullptr ? base->GetObjectID() : -1);

    // Gathered before anything is written, because the WeekDays element appears only if there is
    // an excepted day or a weekday that differs from the default.
    std::vector<double> exceptedDays;
    for (auto it = calendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next())
        exceptedDays.push_back(it.GetCurrent());
    bool allDefault = true;
    for (int32_t day = 0; day < 7; ++day)
        allDefault = allDefault && calendar->IsWeekDayDefault(day);
    if (!allDefault || !exceptedDays.empty()) {
        OpenContainer(archive, u"WeekDays");
        for (int32_t day = 0; day < 7; ++day) {
            if (calendar->IsWeekDayDefault(day))
                continue;
            const bool working = calendar->IsWeekDayWorking(day);
            OpenContainer(archive, u"WeekDay");
            // The model counts weekdays from 0 and the file from 1, so the values run from 1 to 7.
            // That leaves 0 free to mark the excepted days below.
            archive.WriteElement(u"DayType", day + 1);
            archive.WriteElement(u"DayWorking", working ? 1 : 0);
            if (working)
                WriteWorkingTimes(archive, calendar, false, day, 0.0);
            archive.WriteEndTag(u"WeekDay");
        }
        for (double date : exceptedDays) {
            const bool working = calendar->IsExceptedDayWorking(date);
            OpenContainer(archive, u"WeekDay");
            archive.WriteElement(u"DayType", 0);
            archive.WriteElement(u"DayWorking", working ? 1 : 0);
            OpenContainer(archive, u"TimePeriod");
            WriteText(archive, u"FromDate", FormatDate(std::trunc(date)));
            // One minute, 1/1440 of a day, is taken off the next midnight, so the period ends at
            // 23:59:00 of the same day. Ending at midnight itself would touch the following day.
            WriteText(archive, u"ToDate", FormatDate(std::trunc(date) + 1.0 - 1.0 / 1440.0));
            archive.WriteEndTag(u"TimePeriod");
            if (working)
                WriteWorkingTimes(archive, calendar, true, 0, date);
            archive.WriteEndTag(u"WeekDay");
        }
        archive.WriteEndTag(u"WeekDays");
    }
    archive.WriteEndTag(u"Calendar");
}

// ---- Tasks ----

std::vector<CMSProjectXmlArch::SOutlineEntry> CMSProjectXmlArch::CollectOutline() {
    // The order of the entries fixes the UIDs, since WriteTasks numbers them by their index.
    std::vector<SOutlineEntry> entries;
    for (size_t k = 0; k < m_trees.size(); ++k) {
        IQPTreeItemManager* tree = m_trees[k];
        auto add = [&](IQPTreeItem* item) {
            // Items without a task are left out here and so take up no UID.
            IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
            if (task == nullptr)
                return;
            // Positions of the item and its ancestors below the root, outermost first.
            std::vector<int32_t> positions;
            // Climbs from the item to the root and stops there, since the root has no parent. The
            // third child of the root's second child collects 3 and then 2, which is read
            // backwards into "2.3".
            for (IQPTreeItem* at = item; at != nullptr && at->GetParent() != nullptr;
                 at = at->GetParent())
                positions.push_back(at->GetIndexInParent() + 1);
            // With several projects the place of the tree comes in front: the same item in the
            // second tree becomes "2.2.3", and the root of that tree is "2".
            if (m_allProjects)
                positions.push_back(static_cast<int32_t>(k) + 1);
            // An item without parent and without outline position is "0".
            if (positions.empty())
                positions.push_back(0);
            std::string number;
            for (auto position = positions.rbegin(); position != positions.rend(); ++position)
                number += (number.empty() ? "" : ".") + std::to_string(*position);
            entries.push_back({item, task, FromUtf8(number), item->GetLevel() + 1});
        };
        if (m_allProjects)
            add(tree->GetRootItem());
        for (auto it = tree->CreateIterator(nullptr, m_outlineOption != 0); !it.IsDone(); it.Next())
            add(it.GetCurrent());
    }
    return entries;
}

void CMSProjectXmlArch::WriteTasks(CNewXmlArch& archive) {
    OpenContainer(archive, u"Tasks");
    const std::vector<SOutlineEntry> entries = CollectOutline();
    // Groups the links by the id of their successor, so that each task finds its own without a
    // search through all links. Links without a successor are dropped.
    m_linksBySuccessor.clear();
    if (IQPLinkManager* links = GetLinkManager(m_kernel->GetObjectManager())) {
        for (auto it = links->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPLink* link = it.GetCurrent();
            if (link != nullptr && link->GetToTask() != nullptr)
                m_linksBySuccessor[link->GetToTask()->GetObjectID()].push_back(link);
        }
    }
    // First every task's UIDs, so links can name predecessors written later.
    for (size_t i = 0; i < entries.size(); ++i)
        m_taskUids[entries[i].task->GetObjectID()].push_back(static_cast<int32_t>(i) + 1);
    // Must number exactly as the loop above, from 1 in outline order. A task that stands in
    // several places is written once for each, every time with another UID.
    for (size_t i = 0; i < entries.size(); ++i)
        WriteTask(archive, entries[i], static_cast<int32_t>(i) + 1);
    archive.WriteEndTag(u"Tasks");
}

void CMSProjectXmlArch::WriteTask(CNewXmlArch& archive, const SOutlineEntry& entry, int32_t uid) {
    IQPTask* task = entry.task;
    OpenContainer(archive, u"Task");
    // The insertion succeeds the first time only, so a task with several places enters
    // m_writtenTasks once. WriteAssignments would otherwise go through its places repeatedly.
    if (m_written.insert(task->GetObjectID()).second)
        m_writtenTasks.push_back(task);
    archive.WriteElement(u"UID", uid);
    archive.WriteElement(u"ID", uid);
    archive.WriteElement(u"Name", task->GetName());
    const std::u16string note = task->GetNote();
    if (!note.empty())
        archive.WriteCDataElement(u"Notes", note.c_str());
    const bool phase = task->IsPhase();
    const bool milestone = task->IsMilestone();
    archive.WriteElement(u"Type", phase ? 1 : 0);
    archive.WriteElement(u"OutlineNumber", entry.outlineNumber);
    archive.WriteElement(u"OutlineLevel", entry.outlineLevel);
    const double start = task->GetDesignStartDate();
    // A milestone finishes when it starts, which agrees with the zero duration from
    // ExportDuration.
    const double finish = milestone ? start : task->GetDesignFinishDate();
    WriteText(archive, u"Start", FormatDate(start));
    WriteText(archive, u"Finish", FormatDate(finish));
    // The same text serves as Duration and as Work, so a task's work in the file is its length and
    // not the sum of its assignments.
    const std::string duration = FormatDuration(ExportDuration(task));
    WriteText(archive, u"Duration", duration);
    archive.WriteElement(u"DurationFormat", GetDurationFormat(task->GetDurationUnit()));
    WriteText(archive, u"Work", duration);
    WriteText(archive, u"EarlyStart", FormatDate(start));
    WriteText(archive, u"EarlyFinish", FormatDate(finish));
    WriteText(archive, u"LateStart", FormatDate(start));
    WriteText(archive, u"LateFinish", FormatDate(finish));
    archive.WriteElement(u"Milestone", milestone ? 1 : 0);
    archive.WriteElement(u"FixedCostAccrual", 3);
    archive.WriteElement(u"PercentComplete", RoundPercent(task->GetComplete()));
    archive.WriteElement(u"CalendarUID", -1);
    if (task->HasDeadline())
        WriteText(archive, u"Deadline", FormatDate(task->GetDeadline()));
    // Phases go out with type 0 and no date. Other tasks get type 4 together with a date, and that
    // date is the task's GetStartDate, not the design start used for Start above.
    archive.WriteElement(u"ConstraintType", phase ? 0 : 4);
    if (!phase)
        WriteText(archive, u"ConstraintDate", FormatDate(task->GetStartDate()));
    if (task->GetBaseCost() > 0.0) {
        OpenContainer(archive, u"Baseline");
        archive.WriteElement(u"Number", 0);
        archive.WriteElement(u"Cost", task->GetBaseCost());
        archive.WriteEndTag(u"Baseline");
    }
    if (const auto found = m_linksBySuccessor.find(task->GetObjectID());
        found != m_linksBySuccessor.end()) {
        for (IQPLink* link : found->second) {
            IQPTask* from = link != nullptr ? link->GetFromTask() : nullptr;
            // Holds the UIDs of all places of the predecessor. A link is skipped when its
            // predecessor is missing or was not written, for it would name a UID that is not in
            // the file.
            const auto uids =
                from != nullptr ? m_taskUids.find(from->GetObjectID()) : m_taskUids.end();
            if (uids == m_taskUids.end())
                continue;
            // Rounded, so a third of a day is 4800 tenths of a minute and not 4799.
            const double tenths = std::round(link->GetLag() * kLagTenthsPerDay);
            // Half a day of lag gives 7200. Larger amounts are held within the int range before
            // the cast, and a lag that is not finite counts as 0.
            const int32_t lag = std::isfinite(tenths)
                                    ? static_cast<int32_t>(std::clamp<double>(
                                          tenths, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()))
                                    : 0;
            // One link element goes out for each place of the predecessor. As WriteTask also runs
            // once for each place of the successor, two tasks with two places each end up with
            // four elements for a single link.
            for (int32_t predecessor : uids->second) {
                OpenContainer(archive, u"PredecessorLink");
                archive.WriteElement(u"PredecessorUID", predecessor);
                archive.WriteElement(u"Type", GetMSProjectLinkType(link->GetType()));
                archive.WriteElement(u"CrossProject", 0);
                archive.WriteElement(u"LinkLag", lag);
                archive.WriteElement(u"LagFormat", GetDurationFormat(link->GetLagUnit()));
                archive.WriteEndTag(u"PredecessorLink");
            }
        }
    }
    archive.WriteEndTag(u"Task");
}

// ---- Resources ----

void CMSProjectXmlArch::WriteResources(CNewXmlArch& archive) {
    OpenContainer(archive, u"Resources");
    const double hoursPerDay = GetKernelProperty(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
    const double hoursPerWeek = GetKernelProperty(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
    const double daysPerMonth = GetKernelProperty(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
    if (IQPResourceManager* resources = GetResourceManager(m_kernel->GetObjectManager())) {
        // Counts the resources actually written, from 1 and without gaps, while UID keeps the
        // object id that assignments refer to.
        int32_t id = 0;
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* resource = it.GetCurrent();
            if (resource == nullptr)
                continue;
            OpenContainer(archive, u"Resource");
            archive.WriteElement(u"UID", resource->GetObjectID());
            archive.WriteElement(u"ID", ++id);
            archive.WriteElement(u"Name", resource->GetName());
            archive.WriteElement(u"Type", GetMSProjectResourceType(resource->GetType()));
            archive.WriteElement(u"EmailAddress", resource->GetEmail());
            archive.WriteElement(u"MaxUnits", 1);
            // The file's rate is per hour; the model's per rate unit.
            double rate = resource->GetStandardRate();
            int32_t format = 2;
            // With 8 hours a day and 20 days a month, a rate of 80 a day becomes 10 an hour, and
            // 1600 a month is divided by 160 and also becomes 10. A rate of 0.5 a minute becomes
            // 30. Hours, unit 1, and unknown units keep the rate and format 2.
            switch (resource->GetRateUnit()) {
                case 0:
                    rate *= 60.0;
                    format = 1;
                    break;
                case 2:
                    rate /= hoursPerDay;
                    format = 3;
                    break;
                case 3:
                    rate /= hoursPerWeek;
                    format = 4;
                    break;
                case 4:
                    rate /= daysPerMonth * hoursPerDay;
                    format = 5;
                    break;
                default:
                    break;
            }
            // A zero in the hours or days settings makes the division above infinite or undefined;
            // such a rate is written as 0.
            archive.WriteElement(u"StandardRate", std::isfinite(rate) ? rate : 0.0);
            archive.WriteElement(u"StandardRateFormat", format);
            IQPCalendarMS* calendar = resource->GetCalendar();
            archive.WriteElement(u"CalendarUID",
                                 calendar != nullptr ? calendar->GetObjectID() : -1);
            archive.WriteEndTag(u"Resource");
        }
    }
    archive.WriteEndTag(u"Resources");
}

// ---- Assignments ----

void CMSProjectXmlArch::WriteAssignments(CNewXmlArch& archive) {
    OpenContainer(archive, u"Assignments");
    // Collected first because the list is gone through twice: the highest id must be known before
    // the first extra number is given out. Assignments of tasks that are not in the file are left
    // out.
    std::vector<IQPAssignment*> assignments;
    if (IQPAssignmentManager* manager = GetAssignmentManager(m_kernel->GetObjectManager())) {
        for (auto it = manager->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPAssignment* assignment = it.GetCurrent();
            IQPTask* task = assignment != nullptr ? assignment->GetTask() : nullptr;
            if (task != nullptr && m_written.count(task->GetObjectID()) != 0)
                assignments.push_back(assignment);
        }
    }
    // An assignment keeps its own id as UID; a second place of its task and the tasks without
    // any get numbers beyond every id written, so no two Assignment elements share a UID.
    int32_t& counter = m_environment != nullptr && m_environment->nullAssignmentCounter != nullptr
                           ? *m_environment->nullAssignmentCounter
                           : g_nullAssignmentCounter;
    // With ids 5 and 9 and a counter at -1 the counter rises to 9 and the first extra number is
    // 10. A counter that is already higher stays as it is. Milestones do not count, since their
    // assignments are not written.
    for (IQPAssignment* assignment : assignments) {
        if (!assignment->GetTask()->IsMilestone())
            counter = std::max(counter, assignment->GetObjectID());
    }
    std::set<int32_t> assigned;
    for (IQPAssignment* assignment : assignments) {
        IQPTask* task = assignment->GetTask();
        assigned.insert(task->GetObjectID());
        if (task->IsMilestone())
            continue;
        bool first = true;
        // The first place of the task keeps the id of the assignment and each further place takes
        // a new number, so an assignment with id 5 on a task with UIDs 3 and 8 gives one element
        // with UID 5 and one with a number from the counter.
        for (int32_t taskUid : m_taskUids[task->GetObjectID()]) {
            WriteAssignment(archive, assignment,
                            first ? assignment->GetObjectID() : NextNullAssignmentId(), taskUid);
            first = false;
        }
    }
    for (IQPTask* task : m_writtenTasks) {
        if (assigned.count(task->GetObjectID()) != 0 || task->IsMilestone())
            continue;
        for (int32_t taskUid : m_taskUids[task->GetObjectID()]) {
            CQLNullAssignment nullAssignment(task, NextNullAssignmentId());
            WriteAssignment(archive, &nullAssignment, nullAssignment.GetObjectID(), taskUid);
        }
    }
    archive.WriteEndTag(u"Assignments");
}

// Writes one assignment for one place of its task. The UIDs come from the caller because neither
// follows from the assignment alone when the task stands in several places.
void CMSProjectXmlArch::WriteAssignment(CNewXmlArch& archive, IQPAssignment* assignment,
                                        int32_t uid, int32_t taskUid) {
    IQPTask* task = assignment->GetTask();
    if (task == nullptr || task->IsMilestone())
        return;
    IQPResource* resource = assignment->GetResource();
    // Both flags are false when there is no resource; the amounts then come from the task itself.
    const bool material = resource != nullptr && resource->GetType() == kQPResourceMaterial;
    const bool work = resource != nullptr && resource->GetType() == kQPResourceWork;
    OpenContainer(archive, u"Assignment");
    archive.WriteElement(u"UID", uid);
    archive.WriteElement(u"TaskUID", taskUid);
    archive.WriteElement(u"ResourceUID",
                         resource != nullptr ? resource->GetObjectID() : kNoResourceUID);
    // Units of a material are a quantity and go out unchanged. Otherwise the model holds a
    // percentage and the file a fraction, so 50 becomes 0.5.
    archive.WriteElement(u"Units",
                         material ? assignment->GetUnits() : assignment->GetUnits() * 0.01);

    // The task's dates are the starting values; the two calls below take them by reference and can
    // put the assignment's own dates in their place.
    double start = task->GetDesignStartDate();
    double finish = task->GetDesignFinishDate();
    assignment->GetStart(start);
    assignment->GetFinish(finish);
    WriteText(archive, u"ActualStart", FormatDate(start));
    WriteText(archive, u"Start", FormatDate(start));
    WriteText(archive, u"Finish", FormatDate(finish));
    const double complete = task->GetCompleteDate();
    // True when the completion date lies strictly inside the assignment. Work that has not begun
    // or is already finished gets no Stop and Resume.
    const bool stopped = start < complete && complete < finish;
    if (stopped) {
        WriteText(archive, u"Stop", FormatDate(complete));
        WriteText(archive, u"Resume", FormatDate(complete));
    }

    // Without a resource the design duration of the task takes the place of the work. Either
    // amount is formatted as days.
    const double amount = resource != nullptr ? assignment->GetWork(2) : task->GetDesignDuration();
    // The completion of the task is the starting value and stays in force when there is no work
    // resource with a calendar, when nothing was completed after the start, or when the calendar
    // cannot measure the time.
    double done = task->GetComplete();
    IQPCalendarMS* calendar = work ? resource->GetCalendar() : nullptr;
    if (calendar != nullptr && complete > start) {
        if (complete < finish) {
            double whole = 0.0;
            double part = 0.0;
            // Progress is the share of working time that has passed: 4 of 10 working days give
            // 0.4, and an amount of 5 days is then split into 2 days done and 3 remaining. The
            // test for more than zero guards the division.
            if (calendar->GetWorkingTimeBetween(start, finish, whole, nullptr) && whole > 0.0 &&
                calendar->GetWorkingTimeBetween(start, complete, part, nullptr))
                done = part / whole;
        } else {
            done = 1.0;
        }
    }
    WriteText(archive, u"Work", FormatDuration(amount));
    WriteText(archive, u"ActualWork", FormatDuration(done * amount));
    WriteText(archive, u"RemainingWork", FormatDuration(amount - done * amount));
    archive.WriteElement(u"PercentWorkComplete", RoundPercent(done));

    // The man-hour periods, split at the completion date into done (2) and remaining (1) work.
    int32_t kind = stopped ? 2 : 1;
    auto writePeriod = [&](int32_t type, double from, double to, double value) {
        OpenContainer(archive, u"TimephasedData");
        archive.WriteElement(u"Type", type);
        archive.WriteElement(u"UID", uid);
        WriteText(archive, u"Start", FormatDate(from));
        WriteText(archive, u"Finish", FormatDate(to));
        archive.WriteElement(u"Unit", 2);
        // A material quantity reads as hours.
        WriteText(archive, u"Value", FormatDuration(material ? value / 24.0 : value));
        archive.WriteEndTag(u"TimephasedData");
    };
    // The kind goes from 2 to 1 once and never back, so this relies on the periods coming in order
    // of time. Periods that end by the completion date go out whole as done work.
    for (auto it = assignment->CreatePeriodIterator(); !it.IsDone(); it.Next()) {
        IQPAssignment::SQPManHourPeriod period = it.GetCurrent();
        // Needed when the completion date falls into a gap between two periods, where no period
        // gets split.
        if (complete < period.start)
            kind = 1;
        if (kind == 2) {
            // When the date meets the start of the period, give or take rounding, the whole period
            // remains. Splitting it would leave a piece of almost no length.
            if (hmp::framework::NearlyEqual(complete, period.start)) {
                kind = 1;
            } else if (period.start < complete && complete < period.finish) {
                // The work is spread evenly over the period: with 8 units from day 10 to day 14
                // and completion at day 11, 2 units are done. The condition above puts the finish
                // after the start, so the divisor is not zero.
                const double share =
                    period.work * (complete - period.start) / (period.finish - period.start);
                writePeriod(2, period.start, complete, share);
                // Shortens the local copy to the part still open, 6 units from day 11 to day 14 in
                // that example, which the call after the split writes as remaining work.
                period.start = complete;
                period.work -= share;
                kind = 1;
            }
        }
        writePeriod(kind, period.start, period.finish, period.work);
    }
    archive.WriteEndTag(u"Assignment");
}

// ---- entry point ----

bool ExportMSProjectXml(const char16_t* path, IZRKernel<ql_ClassID>* kernel, IQPProject* project,
                        IQPExportCurrencySettings* formatManager, int32_t outlineOption,
                        const char16_t*, const SMSProjectExportEnvironment* environment) {
    // Must outlive the call below, because the exporter keeps a pointer to the environment while
    // it writes.
    const SMSProjectExportEnvironment defaults;
    CMSProjectXmlArch exporter;
    return exporter.Export(path, kernel, project, formatManager, outlineOption,
                           environment != nullptr ? *environment : defaults);
}
