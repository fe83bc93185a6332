/*
 * Reads an MS Project XML file into the model inside one kernel transaction. While the archive
 * parses, the handlers take element texts from cells, create the project, calendars, resources,
 * tasks and assignments, and record each object's id under the file's UID. Elements of the same
 * name share a cell, so handlers clear cells to keep one element's value from reaching another.
 * Links and manual dates wait in lists until Finalize, when the tasks they name exist. Finalize
 * then ends the transaction, which schedules the project.
 */
#include "msproject/ms_project_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/task_interface.h"
#include "model/tasks/task_manager.h"
#include "msproject/ms_project_tags.h"
#include "msproject/param_cell.h"
#include "msproject/prop.h"
#include "msproject/tag_table.h"
#include "msproject/xml_archive.h"
#include "msproject/xml_serializer.h"
#include "platform/text_conversion.h"
#include "platform/utf.h"

namespace hmp::msproject {

// The last six codes are the first six plus 32. OnTaskEnd scales durations in these formats from
// round-the-clock time to working time.
bool IsElapsedDurationFormat(int32_t format) {
    switch (format) {
        case 4:
        case 6:
        case 8:
        case 10:
        case 12:
        case 20:
        case 36:
        case 38:
        case 40:
        case 42:
        case 44:
        case 52:
            return true;
        default:
            return false;
    }
}

// Gives the unit numbers that HoursPerRateUnit also uses: 0 minutes, 1 hours, 2 days, 3 weeks, 4
// months. Elapsed formats are not listed, so they fall to days like format 7 and unknown codes.
int32_t UnitOfDurationFormat(int32_t format) {
    switch (format) {
        case 3:
        case 35:
            return 0;
        case 5:
        case 37:
            return 1;
        case 9:
        case 41:
            return 3;
        case 11:
        case 43:
            return 4;
        default:
            return 2;
    }
}

// Type 1 and unknown numbers both become finish-to-start, the kind a link also gets when the file
// gives no type.
int32_t LinkTypeOfMSProjectType(int32_t type) {
    switch (type) {
        case 0:
            return kQPLinkFinishToFinish;
        case 2:
            return kQPLinkStartToFinish;
        case 3:
            return kQPLinkStartToStart;
        default:
            return kQPLinkFinishToStart;
    }
}

}  // namespace hmp::msproject

using hmp::msproject::IsElapsedDurationFormat;
using hmp::msproject::kMaxExceptionDays;
using hmp::msproject::kMaxModelDays;
using hmp::msproject::LinkTypeOfMSProjectType;
using hmp::msproject::UnitOfDurationFormat;

namespace {

// Holds the task manager's recalculation memo and the assignment manager's shared placement
// open while it lives.
class RecalcMemo {
public:
    RecalcMemo(CQPTaskManager* tasks, CQPAssignmentManager* assignments)
        : tasks_(tasks), assignments_(assignments) {
        if (tasks_ != nullptr)
            tasks_->BeginRecalcMemo();
        if (assignments_ != nullptr)
            assignments_->BeginSharedPlacement();
    }
    // Closes in the reverse order of opening, so the shared placement ends while the recalculation
    // memo is still open.
    ~RecalcMemo() {
        if (assignments_ != nullptr)
            assignments_->EndSharedPlacement();
        if (tasks_ != nullptr)
            tasks_->EndRecalcMemo();
    }
    // A copy would end both scopes a second time.
    RecalcMemo(const RecalcMemo&) = delete;
    RecalcMemo& operator=(const RecalcMemo&) = delete;

private:
    CQPTaskManager* tasks_;
    CQPAssignmentManager* assignments_;
};

// With this lag format LinkLag is a percentage of the predecessor's duration instead of an amount
// of time.
constexpr int32_t kLagFormatPercent = 19;
// A pin is found by a walk over the pins: the standard calendar and the first few others.
constexpr size_t kPinnedCalendars = 16;
// LinkLag counts tenths of a minute: 14400 of them in a day of 24 hours.
constexpr double kLagTenthsPerDay = 14400.0;

// A C wcstol of the text in base 10, kept within int.
int32_t TextToInt(const std::u16string& text) {
    // strtoll stops at the first character that is no digit and gives 0 when there is no number.
    // It saturates at its own range and the checks below narrow that to int: "3000000000" becomes
    // 2147483647.
    const std::string narrow = hmp::platform::ToUtf8(text);
    const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The elements the handlers read, each found in the table once per import; a handler reads a
// field's cell through its item rather than by its name.
enum class Field : uint8_t {
    // One cell serves the UID of tasks, resources and calendars alike. The handlers empty it
    // between them, except where a link needs its enclosing task's UID.
    UID,
    IsNull,
    Name,
    Notes,
    Start,
    ActualStart,
    ConstraintDate,
    ConstraintType,
    Duration,
    DurationFormat,
    OutlineNumber,
    OutlineLevel,
    Milestone,
    PercentComplete,
    Deadline,
    Type,
    Finish,
    Manual,
    IsBaseCalendar,
    BaseCalendarUID,
    DayType,
    DayWorking,
    FromDate,
    ToDate,
    FromTime,
    ToTime,
    Number,
    Cost,
    PredecessorUID,
    LinkLag,
    LagFormat,
    EmailAddress,
    StandardRate,
    StandardRateFormat,
    CalendarUID,
    TaskUID,
    ResourceUID,
    Units,
    Work,
    Author,
    Company,
    CurrencyDigits,
    CurrencySymbol,
    CurrencySymbolPosition,
    FinishDate,
    StartDate,
    Title,
    DaysPerMonth,
    MinutesPerDay,
    MinutesPerWeek,
    // No element: the number of fields, which the compile-time check compares with the size of the
    // name list.
    Count,
};
struct FieldName {
    Field field;
    const char16_t* name;
};
// Import looks these names up and stores each item at the row's index, and Item() reads it back by
// enum value. A new field therefore needs an enum entry and a row at the same place.
constexpr FieldName kFieldNames[] = {
    {Field::UID, u"UID"},
    {Field::IsNull, u"IsNull"},
    {Field::Name, u"Name"},
    {Field::Notes, u"Notes"},
    {Field::Start, u"Start"},
    {Field::ActualStart, u"ActualStart"},
    {Field::ConstraintDate, u"ConstraintDate"},
    {Field::ConstraintType, u"ConstraintType"},
    {Field::Duration, u"Duration"},
    {Field::DurationFormat, u"DurationFormat"},
    {Field::OutlineNumber, u"OutlineNumber"},
    {Field::OutlineLevel, u"OutlineLevel"},
    {Field::Milestone, u"Milestone"},
    {Field::PercentComplete, u"PercentComplete"},
    {Field::Deadline, u"Deadline"},
    {Field::Type, u"Type"},
    {Field::Finish, u"Finish"},
    {Field::Manual, u"Manual"},
    {Field::IsBaseCalendar, u"IsBaseCalendar"},
    {Field::BaseCalendarUID, u"BaseCalendarUID"},
    {Field::DayType, u"DayType"},
    {Field::DayWorking, u"DayWorking"},
    {Field::FromDate, u"FromDate"},
    {Field::ToDate, u"ToDate"},
    {Field::FromTime, u"FromTime"},
    {Field::ToTime, u"ToTime"},
    {Field::Number, u"Number"},
    {Field::Cost, u"Cost"},
    {Field::PredecessorUID, u"PredecessorUID"},
    {Field::LinkLag, u"LinkLag"},
    {Field::LagFormat, u"LagFormat"},
    {Field::EmailAddress, u"EmailAddress"},
    {Field::StandardRate, u"StandardRate"},
    {Field::StandardRateFormat, u"StandardRateFormat"},
    {Field::CalendarUID, u"CalendarUID"},
    {Field::TaskUID, u"TaskUID"},
    {Field::ResourceUID, u"ResourceUID"},
    {Field::Units, u"Units"},
    {Field::Work, u"Work"},
    {Field::Author, u"Author"},
    {Field::Company, u"Company"},
    {Field::CurrencyDigits, u"CurrencyDigits"},
    {Field::CurrencySymbol, u"CurrencySymbol"},
    {Field::CurrencySymbolPosition, u"CurrencySymbolPosition"},
    {Field::FinishDate, u"FinishDate"},
    {Field::StartDate, u"StartDate"},
    {Field::Title, u"Title"},
    {Field::DaysPerMonth, u"DaysPerMonth"},
    {Field::MinutesPerDay, u"MinutesPerDay"},
    {Field::MinutesPerWeek, u"MinutesPerWeek"},
};
// Without this check two swapped rows would still compile, and handlers would silently read each
// other's elements.
constexpr bool FieldNamesInEnumOrder() {
    for (size_t i = 0; i < std::size(kFieldNames); ++i) {
        if (static_cast<size_t>(kFieldNames[i].field) != i) {
            return false;
        }
    }
    // Catches an enum entry at the end that has no row, which the loop cannot see.
    return std::size(kFieldNames) == static_cast<size_t>(Field::Count);
}
static_assert(FieldNamesInEnumOrder(), "kFieldNames must list every Field in enum order");
constexpr size_t kFieldCount = std::size(kFieldNames);

// The object ids of a file's UIDs. The UIDs of a file mostly count up from 0 or 1: those sit in
// an array by UID, kept at least half full; others in a hash map. A UID given again takes the
// later id.
class UidTable {
public:
    void Set(int32_t uid, int32_t id) {
        // A UID inside the array is written straight to its slot, even when an earlier one sits in
        // the map: Find asks the array first, so the later id wins.
        if (uid >= 0 && static_cast<size_t>(uid) < dense_.size()) {
            dense_[static_cast<size_t>(uid)] = id;
            return;
        }
        // The array may grow to twice the number of UIDs set plus some room. With nothing set the
        // room is 2 * 1 + 1024 = 1026, so UID 1025 goes to the array and UID 5000 to the map.
        const size_t room = 2 * (count_ + 1) + kMinRoom;
        if (uid >= 0 && static_cast<size_t>(uid) < room && sparse_.count(uid) == 0) {
            // Doubles the array to keep repeated growth cheap, but not past the room, and always
            // far enough for this UID: UIDs 1, 2 and 4 take it from 0 to 2, 4 and 8 slots.
            dense_.resize(
                std::max(static_cast<size_t>(uid) + 1, std::min(room, 2 * dense_.size())));
            dense_[static_cast<size_t>(uid)] = id;
        } else {
            sparse_[uid] = id;
        }
        ++count_;
    }
    // Null when the UID was never given.
    const int32_t* Find(int32_t uid) const {
        // An unset slot falls through to the map, because the array can grow past a UID that was
        // put in the map earlier.
        if (uid >= 0 && static_cast<size_t>(uid) < dense_.size() &&
            dense_[static_cast<size_t>(uid)].has_value())
            return &*dense_[static_cast<size_t>(uid)];
        if (sparse_.empty())
            return nullptr;
        const auto found = sparse_.find(uid);
        return found != sparse_.end() ? &found->second : nullptr;
    }
    // Empty, with the memory given back.
    void Release() {
        // Swapping with a temporary frees the storage; clear() would keep the vector's capacity.
        std::vector<std::optional<int32_t>>().swap(dense_);
        std::unordered_map<int32_t, int32_t>().swap(sparse_);
        count_ = 0;
    }

private:
    static constexpr size_t kMinRoom = 1024;

    // An empty optional marks a UID not set here, so no id value has to be reserved for that.
    std::vector<std::optional<int32_t>> dense_;
    std::unordered_map<int32_t, int32_t> sparse_;
    size_t count_ = 0;  // UIDs set, an upper bound when some were given twice
};

// One PredecessorLink as the file gives it. It holds UIDs, not tasks, since the predecessor may
// come later in the file than the link.
struct LinkRecord {
    int32_t predecessor = 0;
    int32_t successor = 0;
    // As written in the file: tenths of a minute, or a percentage when lagFormat says so.
    // CreateLinks converts it.
    double lag = 0.0;
    int32_t lagFormat = 7;
    int32_t type = kQPLinkFinishToStart;
};

struct WorkingTime {
    double from = 0.0;
    double to = 0.0;
};

// One WeekDay element, kept until its calendar's end, where the calendar object is first chosen or
// created.
struct WeekDayRecord {
    // 1 to 7 name a week day; 0 marks an exception period, the only case in which fromDate and
    // toDate are filled.
    int32_t dayType = 0;
    double fromDate = 0.0;
    double toDate = 0.0;
    bool working = false;
    std::vector<WorkingTime> times;
};

}  // namespace

// Reads the elements of an MS Project XML file into the model as the tag table hands them over.
class CMSProjectXmlSerializer : public CXmlSerializer {
public:
    bool Import(CNewXmlArch* archive, IZRKernel<ql_ClassID>* kernel,
                IQPImportCurrencySettings* formatManager, CTagTable* table, int32_t option);

    void OnTaskStart(CNewXmlArch* archive) override;
    void OnTaskEnd(CNewXmlArch* archive) override;
    void OnTimephasedDataStart(CNewXmlArch* archive, const char16_t* tagName) override;
    void OnPredecessorLinkEnd(CNewXmlArch* archive) override;
    void OnResourceEnd(CNewXmlArch* archive) override;
    void OnAssignmentEnd(CNewXmlArch* archive) override;
    void OnBaselineEnd(CNewXmlArch* archive) override;
    void OnProjectField(CNewXmlArch* archive, int32_t fieldCode) override;
    void OnCalendarStart(CNewXmlArch* archive) override;
    void OnCalendarEnd(CNewXmlArch* archive) override;
    void OnWeekDayStart(CNewXmlArch* archive) override;
    void OnWeekDayEnd(CNewXmlArch* archive) override;
    void OnWorkingTimeEnd(CNewXmlArch* archive) override;
    void OnTypeEnd(CNewXmlArch* archive) override;

private:
    void BeginImport(int32_t option);
    void Finalize(int32_t option);
    void CreateLinks();
    // Gives back the memory of the lookups and records the file's elements filled.
    void ReleaseImportTables();

    // Null until Import has set the kernel; the users of the result check for it.
    CZRObjectManagerT<ql_ClassID>* Objects() const {
        return m_kernel != nullptr ? m_kernel->GetObjectManager() : nullptr;
    }
    IQPProject* EnsureProject();
    IQPTreeItem* RootItem();
    template <class I>
    I* Lookup(const UidTable& table, int32_t uid) const;
    IQPTask* TaskOf(int32_t uid) const { return Lookup<IQPTask>(m_tasks, uid); }
    // The parent and position an outline number names; `number` is its UTF-8 text, `parent` the
    // root item on entry.
    bool ParseOutlineNumber(const std::string& number, IQPTreeItem*& parent, int32_t& position);
    // The hours in one rate unit, from the kernel's working-time figures.
    double HoursPerRateUnit(int32_t unit);
    // A duration, work or lag within the import's limits; otherwise logged, and false.
    bool WithinLimit(double days, const char16_t* what);
    // Pins the calendar's week for the rest of the import: the many task and assignment
    // recalculations read it once, and again only after a change of a calendar.
    void PinWeek(IQPCalendarMS* calendar);
    // Null when the tag table has no item of that name.
    CTagItem* Item(Field field) const { return m_fields[static_cast<size_t>(field)]; }
    template <size_t N>
    void ClearCells(CNewXmlArch* archive, const Field (&fields)[N]) const;

    // The kernel, currency settings and archive belong to the caller of Import and must outlive
    // the parse and Finalize.
    IZRKernel<ql_ClassID>* m_kernel = nullptr;
    IQPImportCurrencySettings* m_currency = nullptr;
    CNewXmlArch* m_archive = nullptr;
    // Made by the first handler that needs it, through EnsureProject.
    IQPProject* m_project = nullptr;
    UidTable m_tasks;
    UidTable m_resources;
    UidTable m_calendars;
    std::unordered_set<int32_t> m_resourceCalendars;  // object ids of calendars resources hold
    struct ManualTask {
        // An object id, not a pointer: Finalize looks the task up again and skips it when it is
        // gone.
        int32_t id;
        double start;
        double finish;
    };
    std::vector<ManualTask> m_manualTasks;
    // The latest task made at each tree level, indexed by level. It gives the parent of a task
    // that has an OutlineLevel but no OutlineNumber.
    std::vector<IQPTask*> m_outlineLevels;
    std::vector<LinkRecord> m_links;
    // The archive depth of the open Task element, -1 outside of one.
    int32_t m_taskDepth = -1;
    // Whether the open task held a TimephasedData element; its constraint is then left out of
    // account.
    bool m_timephasedSeen = false;
    // The cost of the open task's baseline number 0, unset when the file gives none.
    CPropDouble m_baselineCost;
    CPropInt m_taskType;
    std::vector<WeekDayRecord> m_weekDays;
    // The intervals of the open WeekDay, copied into its record at its end.
    std::vector<WorkingTime> m_workingTimes;
    // The UID of the calendar that maps onto the model's default one: from the project's own field
    // or, failing that, the first base calendar. Below 1 it is not known yet.
    int32_t m_projectCalendarUID = -1;
    // Lives from BeginImport until the transaction has ended, so the final scheduling still uses
    // the pinned weeks.
    std::unique_ptr<hmp::model::WeekPins> m_weeks;
    std::array<CTagItem*, kFieldCount> m_fields{};
};

namespace {

// The fields a Task, Calendar or WeekDay reads from its own children: they start empty with
// each element, so a field the file leaves out never comes from the element before.
constexpr Field kTaskFields[] = {
    Field::UID,       Field::IsNull,          Field::Name,           Field::Notes,
    Field::Start,     Field::ActualStart,     Field::ConstraintDate, Field::ConstraintType,
    Field::Duration,  Field::DurationFormat,  Field::OutlineNumber,  Field::OutlineLevel,
    Field::Milestone, Field::PercentComplete, Field::Deadline,       Field::Type,
    Field::Finish,    Field::Manual};
constexpr Field kCalendarFields[] = {Field::UID, Field::Name, Field::IsBaseCalendar,
                                     Field::BaseCalendarUID};
constexpr Field kWeekDayFields[] = {Field::DayType, Field::DayWorking, Field::FromDate,
                                    Field::ToDate};

// Reads a cell into a holder that arrives with its default, and keeps that default when the cell
// has no content. With clear false the text stays for a later reader.
template <class Holder>
Holder Read(CNewXmlArch* archive, const CTagItem* item, Holder holder, bool clear = true) {
    ReadCell(archive->GetParamCell(item), holder, clear);
    return holder;
}

// The cells of the fields an element's end reads one after another: whether the archive has
// cells is asked once.
class FieldCells {
public:
    // Keeps a reference to the serializer's item array, so an instance is meant to last for one
    // handler call only.
    FieldCells(const CNewXmlArch* archive, const std::array<CTagItem*, kFieldCount>& items)
        : m_items(items), m_ready(archive->HasParamCells()) {}

    // GetParamCell of the field's item.
    CNewParamCell* Cell(Field field) const {
        // Null before the archive has cells, and for a name the table lacks; readers must expect
        // both.
        const CTagItem* item = m_items[static_cast<size_t>(field)];
        return m_ready && item != nullptr ? item->GetCurrentCell() : nullptr;
    }
    template <class Holder>
    Holder Read(Field field, Holder holder, bool clear = true) const {
        ReadCell(Cell(field), holder, clear);
        return holder;
    }

private:
    const std::array<CTagItem*, kFieldCount>& m_items;
    bool m_ready;
};

}  // namespace

bool CMSProjectXmlSerializer::Import(CNewXmlArch* archive, IZRKernel<ql_ClassID>* kernel,
                                     IQPImportCurrencySettings* formatManager, CTagTable* table,
                                     int32_t option) {
    // A file that did not open for reading, or a table that was never built, ends here before
    // anything in the model is touched.
    if (archive == nullptr || !archive->IsReading() || kernel == nullptr ||
        formatManager == nullptr || table == nullptr || table->GetBucketCount() == 0)
        return false;
    // A call made while the archive is already parsing leaves the running import as it is.
    if (archive->IsParsing())
        return true;
    // Has to come before the parse: the table calls the handlers on the serializer set here.
    table->SetSerializer(this);
    for (size_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = table->FindWide(kFieldNames[i].name);
    m_currency = formatManager;
    m_kernel = kernel;
    m_archive = archive;
    // Uses the currency settings and the kernel, so it must follow the assignments above.
    BeginImport(option);
    archive->SetTagTable(table);
    {
        // The file's many alike tasks and assignments share their scheduling while they are
        // read.
        const RecalcMemo memo(GetTaskManagerObject(Objects()),
                              GetAssignmentManagerObject(Objects()));
        // The handlers run inside this call. The block ends right after it, so links and manual
        // dates are set with the memo already closed.
        archive->Parse();
    }
    archive->LogMessage(u"BEFORE FINILIZE");
    // Runs after a failed parse as well, because it closes the transaction and the currency update
    // that BeginImport opened.
    Finalize(option);
    archive->LogMessage(u"AFTER FINILIZE");
    return archive->GetErrorCode() == CNewXmlArch::kErrorNone;
}

void CMSProjectXmlSerializer::ReleaseImportTables() {
    std::vector<LinkRecord>().swap(m_links);
    std::vector<IQPTask*>().swap(m_outlineLevels);
    std::vector<ManualTask>().swap(m_manualTasks);
    m_tasks.Release();
    m_resources.Release();
    m_calendars.Release();
    std::unordered_set<int32_t>().swap(m_resourceCalendars);
}

void CMSProjectXmlSerializer::BeginImport(int32_t) {
    m_projectCalendarUID = -1;
    m_links.clear();
    m_outlineLevels.clear();
    m_tasks.Release();
    m_resources.Release();
    m_calendars.Release();
    m_resourceCalendars.clear();
    m_manualTasks.clear();
    m_baselineCost = CPropDouble();
    // Finalize closes these two in reverse order: the transaction first, then the currency update.
    m_currency->BeginUpdate();
    m_kernel->BeginTransaction();
    m_weeks = std::make_unique<hmp::model::WeekPins>();
    // The default calendar is pinned first, before calendars of resources can use up the limited
    // places.
    if (IQPCalendarManagerMS* calendars = GetCalendarManager(Objects()))
        PinWeek(calendars->GetDefaultCalendar());
}

void CMSProjectXmlSerializer::PinWeek(IQPCalendarMS* calendar) {
    const CQPCalendarManagerMS* calendars = GetCalendarManagerMS(Objects());
    // Once the places are taken, further calendars are simply not pinned. The change counter goes
    // along so that a pinned week can be told from a calendar changed since.
    if (m_weeks != nullptr && calendars != nullptr && m_weeks->Size() < kPinnedCalendars)
        m_weeks->Add(hmp::framework::CachedCast<CQPCalendarMS>(calendar),
                     calendars->GetChangeCounter());
}

void CMSProjectXmlSerializer::Finalize(int32_t) {
    // Links come before the manual dates, so that linking can no longer move a task whose dates
    // are set below.
    CreateLinks();
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    for (const ManualTask& manual : m_manualTasks) {
        auto* task = objects != nullptr
                         ? dynamic_cast<IQPTask*>(objects->FindObjectById(manual.id, false))
                         : nullptr;
        if (task != nullptr)
            task->SetStartAndFinish(manual.start, manual.finish);
    }
    // The end of the transaction schedules the whole project, the largest moment of the import:
    // the file's lookups and pending records are no longer needed by then.
    ReleaseImportTables();
    m_kernel->EndTransaction();
    // Only now, as the scheduling at the end of the transaction reads the pinned weeks.
    m_weeks.reset();
    m_currency->EndUpdate();
}

IQPProject* CMSProjectXmlSerializer::EnsureProject() {
    // Handlers come in the order of the file, so whichever needs the project first adds it and the
    // others share it. The result is null when there is no project manager.
    if (m_project == nullptr) {
        if (IQPProjectManager* projects = GetProjectManager(Objects()))
            m_project = projects->AddProject();
    }
    return m_project;
}

IQPTreeItem* CMSProjectXmlSerializer::RootItem() {
    // The item that stands above the top tasks, where outline numbers start. Asking for it creates
    // the project if need be.
    IQPProject* project = EnsureProject();
    IQPTask* root = project != nullptr ? project->GetRootTask() : nullptr;
    return root != nullptr ? root->GetTreeItem() : nullptr;
}

template <size_t N>
void CMSProjectXmlSerializer::ClearCells(CNewXmlArch* archive, const Field (&fields)[N]) const {
    // Without cells there are no old values to remove.
    if (!archive->HasParamCells())
        return;
    for (const Field field : fields) {
        const CTagItem* item = Item(field);
        if (CNewParamCell* cell = item != nullptr ? item->GetCurrentCell() : nullptr)
            cell->Clear();
    }
}

template <class I>
I* CMSProjectXmlSerializer::Lookup(const UidTable& table, int32_t uid) const {
    // Goes from UID to object id to object. An unknown UID, a missing object or one of another
    // type all give null, so a bad reference in the file is dropped by the handler.
    const int32_t* found = table.Find(uid);
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    if (found == nullptr || objects == nullptr)
        return nullptr;
    return hmp::framework::CachedCast<I>(objects->FindObjectById(*found, true));
}

bool CMSProjectXmlSerializer::WithinLimit(double days, const char16_t* what) {
    // Written so that NaN fails too: a comparison with NaN is false, and the value is logged and
    // refused.
    if (std::fabs(days) <= kMaxModelDays)
        return true;
    const std::u16string text = std::u16string(what) + u" beyond the limit is ignored.";
    m_archive->LogWarning(text.c_str());
    return false;
}

// ---- tasks ----

void CMSProjectXmlSerializer::OnTaskStart(CNewXmlArch* archive) {
    // What nested elements collect for a task is reset here, so a task without a baseline does not
    // inherit the cost of the one before.
    m_baselineCost = CPropDouble();
    m_taskType = CPropInt();
    // Read by OnTypeEnd to tell the task's own Type from one nested deeper.
    m_taskDepth = archive->GetDepth();
    m_timephasedSeen = false;
    ClearCells(archive, kTaskFields);
}

void CMSProjectXmlSerializer::OnTypeEnd(CNewXmlArch* archive) {
    // Only a Type directly inside the open Task (its end runs with the Task on top).
    if (m_taskDepth >= 0 && archive->GetDepth() == m_taskDepth)
        ReadCell(archive->GetParamCell(Item(Field::Type)), m_taskType, true);
}

void CMSProjectXmlSerializer::OnTimephasedDataStart(CNewXmlArch* archive, const char16_t* tagName) {
    // Nothing of a TimephasedData element is used; read, its Start, Finish and UID would take
    // the place of the task's own.
    archive->SkipElement(tagName);
    // Tells OnTaskEnd to schedule from Start and leave the constraint alone.
    m_timephasedSeen = true;
}

void CMSProjectXmlSerializer::OnBaselineEnd(CNewXmlArch* archive) {
    const CPropInt number = Read(archive, Item(Field::Number), CPropInt());
    // Cost is read twice: first with the cell left as it is, to see whether it holds a number,
    // then as the value. The order matters because the second read empties the cell.
    const CPropInt costGiven = Read(archive, Item(Field::Cost), CPropInt(), false);
    const CPropDouble cost = Read(archive, Item(Field::Cost), CPropDouble());
    // Baselines with other numbers are read only to empty their cells.
    if (number.IsSet() && number.GetValue() == 0 && costGiven.IsSet())
        m_baselineCost = cost;
}

namespace {

// strtoll in base 10 of the text at `cursor`, with `end` after what it read; a plain run of
// digits, as outline numbers have, is read here.
long long ReadDecimal(const char* cursor, const char*& end) {
    long long value = 0;
    const char* at = cursor;
    // Stops after 18 digits, which fit a long long; a nineteenth might not.
    for (; *at >= '0' && *at <= '9' && at - cursor < 18; ++at)
        value = value * 10 + (*at - '0');
    // Taken only when the digits ended by themselves. A longer run, a sign or leading blanks start
    // over with strtoll, which also saturates; when nothing is read, `end` equals `cursor`.
    if (at != cursor && !(*at >= '0' && *at <= '9')) {
        end = at;
        return value;
    }
    char* stop = nullptr;
    value = std::strtoll(cursor, &stop, 10);
    end = stop;
    return value;
}

// The cell's text as UTF-8, the cell emptied; false, with the text empty, when the cell holds
// nothing (ReadCell leaves a holder unset then).
bool ReadUtf8Text(CNewParamCell* cell, std::string& text) {
    text.clear();
    if (cell == nullptr || !cell->HasContent())
        return false;
    // Plain ASCII is already valid UTF-8 and needs no conversion; other text goes through the
    // converter.
    if (const char* ascii = cell->AsciiText())
        text.assign(ascii);
    else
        text = hmp::platform::ToUtf8(std::u16string_view(cell->Text().c_str()));  // up to a NUL
    cell->Clear();
    return true;
}

}  // namespace

bool CMSProjectXmlSerializer::ParseOutlineNumber(const std::string& number, IQPTreeItem*& parent,
                                                 int32_t& position) {
    // Walks down from `parent`, one level for each number but the last, which gives the position.
    // For "2.3" the 2 leads to the root's second child and the 3 gives position 2 below it; for
    // "2" the parent stays the root and the position is 1.
    const char* text = number.c_str();
    const size_t length = number.size();
    const size_t dots = static_cast<size_t>(std::count(text, text + length, '.'));
    IQPTreeItem* item = parent;
    if (item == nullptr)
        return false;
    const char* cursor = text;
    long long last = 0;
    for (size_t i = 0; i <= dots; ++i) {
        const char* end = nullptr;
        const long long k = ReadDecimal(cursor, end);
        // No number where one is due: the text is refused with `parent` and `position` untouched,
        // and the task is not created.
        if (end == cursor)
            return false;
        // Remembered before the walk can stop, as the number at which it stops gives the position.
        last = k;
        cursor = end;
        while (*cursor == '.')
            ++cursor;
        if (i == dots)
            break;
        // An ancestor that does not exist ends the walk early. With two top tasks, "5.1" stops at
        // the 5 and gives the root as parent and position 4.
        if (k < 1 || item->GetChildCount() < k)
            break;
        item = item->GetChild(static_cast<int32_t>(k - 1));
        if (item == nullptr)
            return false;
    }
    parent = item;
    // Positions count from 0 and outline numbers from 1. A last number of 0 gives -1, the value
    // OnTaskEnd also passes when there is no outline number.
    if (last < 0)
        position = 0;
    else
        position = last - 1 > std::numeric_limits<int32_t>::max()
                       ? std::numeric_limits<int32_t>::max()
                       : static_cast<int32_t>(last - 1);
    return true;
}

void CMSProjectXmlSerializer::OnTaskEnd(CNewXmlArch* archive) {
    const FieldCells cells(archive, m_fields);
    // The element is closed: a Type that ends later belongs to something else.
    m_taskDepth = -1;
    IQPProject* project = EnsureProject();
    // All cells are read before the first return, so a task that is skipped leaves none of its
    // texts behind for the next element.
    const CPropInt uid = cells.Read(Field::UID, CPropInt());
    const CPropInt isNull = cells.Read(Field::IsNull, CPropInt());
    std::u16string name = u"Task";
    hmp::msproject::ReadText(cells.Cell(Field::Name), name);
    // Notes: a CDATA block, else the plain text the schema describes.
    std::u16string notes;
    bool hasNotes = false;
    if (CNewParamCell* cell = cells.Cell(Field::Notes)) {
        // The CDATA block wins when a cell holds both forms.
        if (const char16_t* cdata = cell->CData().GetData()) {
            notes = cdata;
            hasNotes = true;
        } else if (!cell->Text().empty()) {
            notes = cell->Text();
            hasNotes = true;
        }
        cell->Clear();
    }
    const CPropDate start = cells.Read(Field::Start, CPropDate());
    const CPropDate finish = cells.Read(Field::Finish, CPropDate());
    const CPropInt manual = cells.Read(Field::Manual, CPropInt());
    const CPropDate actualStart = cells.Read(Field::ActualStart, CPropDate());
    // Stands in for a constraint date the file leaves out, so a dated constraint then falls on the
    // project's start.
    const double projectStart = project != nullptr ? project->GetStartDate() : 0.0;
    const CPropDate constraintDate = cells.Read(Field::ConstraintDate, CPropDate(projectStart));
    const CPropInt constraintType = cells.Read(Field::ConstraintType, CPropInt());
    const CPropDuration duration = cells.Read(Field::Duration, CPropDuration());
    // Format 7, days, when the file names none.
    const CPropInt durationFormat = cells.Read(Field::DurationFormat, CPropInt(7));
    // The outline number as UTF-8, as it is parsed: plain ASCII text is taken as it stands.
    std::string outlineNumber;
    const bool hasOutlineNumber = ReadUtf8Text(cells.Cell(Field::OutlineNumber), outlineNumber);
    const CPropInt outlineLevel = cells.Read(Field::OutlineLevel, CPropInt());
    const CPropInt milestone = cells.Read(Field::Milestone, CPropInt());
    const CPropDouble percentComplete = cells.Read(Field::PercentComplete, CPropDouble());
    const CPropDate deadline = cells.Read(Field::Deadline, CPropDate());
    // Each field of kTaskFields above left its cell empty; the Type, read at its own end, is
    // emptied here.
    if (CNewParamCell* cell = cells.Cell(Field::Type))
        cell->Clear();

    // Blank rows carry IsNull and make no task.
    if (isNull.GetValue() != 0 || project == nullptr)
        return;
    IQPTreeItem* parent = RootItem();
    // Kept when the file gives no outline number, the task's place then following from its level
    // alone.
    int32_t position = -1;
    if (hasOutlineNumber) {
        if (!ParseOutlineNumber(outlineNumber, parent, position))
            return;
    } else if (outlineLevel.IsSet() && outlineLevel.GetValue() >= 1) {
        // Level 1 is a top task and keeps the root as parent. Level 3 gives index 2 and takes the
        // latest task at tree level 1; when the file skips levels, the deepest entry known serves
        // instead.
        const size_t index = static_cast<size_t>(outlineLevel.GetValue()) - 1;
        if (index >= 1 && !m_outlineLevels.empty()) {
            IQPTask* above = index - 1 < m_outlineLevels.size() ? m_outlineLevels[index - 1]
                                                                : m_outlineLevels.back();
            if (above != nullptr && above->GetTreeItem() != nullptr)
                parent = above->GetTreeItem();
        }
    }
    // UID 0 is the project summary task, whose place the root task already takes.
    if (uid.IsSet() && uid.GetValue() == 0)
        return;
    IQPTask* parentTask = parent != nullptr ? parent->GetObject() : nullptr;
    if (parentTask == nullptr)
        return;
    // The new task is made with its dates, duration and name in one step and scheduled once.
    CQPTaskEntry entry;
    // The file's Start is the date to begin with; a constraint below may replace it.
    entry.date = start.GetValue();
    if (!m_timephasedSeen && constraintType.IsSet()) {
        const double constraint = constraintDate.GetValue();
        switch (constraintType.GetValue()) {
            case 3:
            case 6:
            case 7:
                // In these three cases the constraint date is a finish, so finishDriven makes the
                // task be placed by its end.
                entry.date = constraint;
                entry.finishDriven = true;
                break;
            case 4:
                // The later of the two dates counts, so work that really began after the
                // constraint keeps its actual start.
                entry.date =
                    actualStart.GetValue() > constraint ? actualStart.GetValue() : constraint;
                break;
            case 0:
            case 1:
                // As soon or as late as possible: the constraint date means nothing (other
                // planners write 1970-01-01 there).
                break;
            default:
                // Other types, 2 and 5 among them, take the constraint date as the start.
                entry.date = constraint;
                break;
        }
    }
    // With a working week of 40 hours, 168 elapsed hours become 168 * 40 / 168 = 40 working hours.
    double days = duration.GetValue();
    // An elapsed duration runs round the clock: one elapsed week is one working week.
    if (IsElapsedDurationFormat(durationFormat.GetValue()))
        days *= HoursPerRateUnit(3) / (7.0 * 24.0);
    // False for NaN as well. Such a task is still created, with duration 0, so that links,
    // assignments and children find it.
    const bool durationWithin = std::fabs(days) <= kMaxModelDays;
    entry.days = durationWithin ? days : 0.0;
    entry.unit = UnitOfDurationFormat(durationFormat.GetValue());
    // Points at the local string, which lives until the handler returns and so through the call
    // below.
    entry.name = &name;
    CQPTaskManager* tasks = GetTaskManagerObject(Objects());
    auto* parentModel = hmp::framework::CachedCast<CQPTask>(parentTask);
    IQPTask* task = tasks != nullptr && parentModel != nullptr
                        ? tasks->AddChildTask(parentModel, position, entry)
                        : nullptr;
    if (task == nullptr)
        return;
    // Logs the warning only now, when there is a task whose duration was dropped.
    if (!durationWithin)
        WithinLimit(days, u"A task duration");
    if (IQPTreeItem* item = task->GetTreeItem()) {
        // A level equal to the size adds an entry, a lower one replaces the task there, and one
        // further down is passed over, so the list has no gaps.
        const int32_t level = item->GetLevel();
        if (level >= 0 && static_cast<size_t>(level) == m_outlineLevels.size())
            m_outlineLevels.push_back(task);
        else if (level >= 0 && static_cast<size_t>(level) < m_outlineLevels.size())
            m_outlineLevels[static_cast<size_t>(level)] = task;
    }
    // A manually scheduled task keeps the dates the file saved; they are set once its
    // assignments and links are there.
    if (manual.GetValue() == 1 && start.IsSet() && finish.IsSet() &&
        finish.GetValue() >= start.GetValue())
        m_manualTasks.push_back({task->GetObjectID(), start.GetValue(), finish.GetValue()});
    // Links and assignments find the task by this entry; a task without a UID cannot be named by
    // them.
    if (uid.IsSet())
        m_tasks.Set(uid.GetValue(), task->GetObjectID());
    if (hasNotes) {
        // Two steps bring all line ends to CR LF. Replacing each LF directly would turn an
        // existing CR LF into CR CR LF.
        ReplaceAllSubstrings(notes, u"\r\n", u"\n");
        ReplaceAllSubstrings(notes, u"\n", u"\r\n");
        task->SetNote(notes);
    }
    // The new task has nothing done and is no milestone: only other values change it.
    if (const double complete = percentComplete.GetValue() * 0.01; complete != 0.0)
        task->SetComplete(complete);
    if (milestone.GetValue() != 0)
        task->SetMilestone(true);
    if (m_baselineCost.IsSet())
        task->SetBaseCost(m_baselineCost.GetValue());
    // A task without a Deadline element keeps its flag unset; both setters are needed for one that
    // has it.
    if (deadline.IsSet()) {
        task->SetHasDeadline(true);
        task->SetDeadline(deadline.GetValue());
    }
}

// ---- links ----

void CMSProjectXmlSerializer::OnPredecessorLinkEnd(CNewXmlArch* archive) {
    const FieldCells cells(archive, m_fields);
    LinkRecord link;
    // Stored without a check, as the task may not have been read yet; CreateLinks drops links
    // whose ends stay unknown.
    link.predecessor = cells.Read(Field::PredecessorUID, CPropInt()).GetValue();
    // The enclosing task's UID: its cell still holds it.
    link.successor = cells.Read(Field::UID, CPropInt(), false).GetValue();
    // Reading empties the cell as well, so the next link of the same task starts from the default
    // 1, finish-to-start.
    link.type = LinkTypeOfMSProjectType(cells.Read(Field::Type, CPropInt(1)).GetValue());
    link.lag = cells.Read(Field::LinkLag, CPropDouble(0.0)).GetValue();
    link.lagFormat = cells.Read(Field::LagFormat, CPropInt(7)).GetValue();
    m_links.push_back(link);
}

void CMSProjectXmlSerializer::CreateLinks() {
    IQPLinkManager* links = GetLinkManager(Objects());
    if (links == nullptr)
        return;
    for (const LinkRecord& record : m_links) {
        IQPTask* from = TaskOf(record.predecessor);
        IQPTask* to = TaskOf(record.successor);
        // A link to a blank row, to the summary task or to a UID the file never defines is passed
        // over.
        if (from == nullptr || to == nullptr)
            continue;
        double lag = 0.0;
        if (record.lagFormat == kLagFormatPercent) {
            // The predecessor's scheduled duration in model days; for a phase the working time
            // between its scheduled start and finish.
            double days = from->GetDesignDuration();
            // When the calendar cannot give the working time, the design duration read above stays
            // in use.
            if (from->IsPhase()) {
                IQPCalendarManagerMS* calendars = GetCalendarManager(Objects());
                IQPCalendarMS* calendar =
                    calendars != nullptr ? calendars->GetDefaultCalendar() : nullptr;
                double work = 0.0;
                if (calendar != nullptr &&
                    calendar->GetWorkingTimeBetween(from->GetDesignStartDate(),
                                                    from->GetDesignFinishDate(), work, nullptr))
                    days = work;
            }
            // 50 percent after a predecessor of 3 days gives 50 * 0.01 * 3 = 1.5 days.
            lag = record.lag * 0.01 * days;
        } else {
            // A LinkLag of 4800 is 480 minutes: 4800 / 14400 gives a third of a 24-hour day, that
            // is 8 hours.
            lag = record.lag / kLagTenthsPerDay;
        }
        // isfinite also catches NaN, which no comparison with the limit would. The link is still
        // made, only without a lag.
        if (!std::isfinite(lag) || std::fabs(lag) > kMaxModelDays) {
            m_archive->LogWarning(u"A link lag beyond the limit is ignored.");
            lag = 0.0;
        }
        links->AddLink(from, to, record.type, lag, UnitOfDurationFormat(record.lagFormat), false);
    }
}

// ---- resources and assignments ----

double CMSProjectXmlSerializer::HoursPerRateUnit(int32_t unit) {
    // Reads one working-time figure from the kernel's properties, or takes the default when the
    // manager or the value is missing.
    auto property = [&](int32_t id, double fallback) {
        CZRObjectManagerT<ql_ClassID>* objects = Objects();
        auto* properties =
            objects != nullptr
                ? dynamic_cast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>*>(
                      objects->GetManagerByClassID(kZRClassKernelProperty))
                : nullptr;
        CZRVariant* value = properties != nullptr ? properties->GetProperty(id) : nullptr;
        return value != nullptr ? value->GetAsDouble() : fallback;
    };
    // Unit 1 and unknown units count as one hour. A month is days times hours: 20 days of 8 hours
    // give 160.
    switch (unit) {
        case 0:
            return 1.0 / 60.0;
        case 2:
            return property(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        case 3:
            return property(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        case 4:
            return property(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth) *
                   property(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        default:
            return 1.0;
    }
}

void CMSProjectXmlSerializer::OnResourceEnd(CNewXmlArch* archive) {
    // As with tasks, everything is read and emptied before a resource can be skipped, because UID,
    // Name and Type are shared with other elements.
    const CPropInt uid = Read(archive, Item(Field::UID), CPropInt());
    const CPropInt isNull = Read(archive, Item(Field::IsNull), CPropInt());
    const CPropString name = Read(archive, Item(Field::Name), CPropString(u"Resource"));
    // 0 makes a material resource and other numbers a work resource, which is also the default.
    const CPropInt type = Read(archive, Item(Field::Type), CPropInt(1));
    const CPropString email = Read(archive, Item(Field::EmailAddress), CPropString());
    const CPropDouble rate = Read(archive, Item(Field::StandardRate), CPropDouble());
    const CPropInt rateFormat = Read(archive, Item(Field::StandardRateFormat), CPropInt(2));
    const CPropInt calendarUID = Read(archive, Item(Field::CalendarUID), CPropInt(-1));
    // UID 0 names no real resource; OnAssignmentEnd passes over assignments to it in the same way.
    if (!uid.IsSet() || uid.GetValue() == 0 || isNull.GetValue() != 0)
        return;
    IQPResourceManager* resources = GetResourceManager(Objects());
    IQPResource* resource =
        resources != nullptr
            ? resources->CreateResource(
                  type.GetValue() != 0 ? kQPResourceWork : kQPResourceMaterial, false)
            : nullptr;
    if (resource == nullptr)
        return;
    resource->SetName(name.GetValue());
    if (email.IsSet())
        resource->SetEmail(email.GetValue());
    // Formats 1 to 5 become units 0 to 4, one less each; hours cover format 2 and unknown ones.
    int32_t unit = 1;
    switch (rateFormat.GetValue()) {
        case 1:
            unit = 0;
            break;
        case 3:
            unit = 2;
            break;
        case 4:
            unit = 3;
            break;
        case 5:
            unit = 4;
            break;
        default:
            unit = 1;
            break;
    }
    // The rate read is taken per hour and stored per unit: 25 an hour with format 3 and an 8-hour
    // day becomes 200 a day.
    resource->SetStandardRate(rate.GetValue() * HoursPerRateUnit(unit));
    resource->SetRateUnit(unit);
    // Recorded before the calendar is dealt with, so the returns below still leave the resource
    // open to assignments.
    m_resources.Set(uid.GetValue(), resource->GetObjectID());
    // Finds only calendars already read; with no match the resource keeps the calendar it was
    // created with.
    IQPCalendarMS* calendar = calendarUID.GetValue() >= 1
                                  ? Lookup<IQPCalendarMS>(m_calendars, calendarUID.GetValue())
                                  : nullptr;
    IQPCalendarManagerMS* calendars = GetCalendarManager(Objects());
    if (calendar == nullptr || calendars == nullptr)
        return;
    // A resource's calendar carries the resource's name: the standard calendar, or one another
    // resource already has, is never taken over; the resource gets its own, based on it.
    if (calendar == calendars->GetDefaultCalendar() ||
        !m_resourceCalendars.insert(calendar->GetObjectID()).second) {
        // Reached for the default calendar or when the insert above found the calendar already
        // held. A successful insert marks it as taken by this resource.
        IQPCalendarMS* own = calendars->CreateCalendar();
        if (own == nullptr)
            return;
        own->SetBaseCalendar(calendar);
        m_resourceCalendars.insert(own->GetObjectID());
        calendar = own;
    }
    resource->SetCalendar(calendar);
}

void CMSProjectXmlSerializer::OnAssignmentEnd(CNewXmlArch* archive) {
    const FieldCells cells(archive, m_fields);
    const CPropInt taskUID = cells.Read(Field::TaskUID, CPropInt(0));
    const CPropInt resourceUID = cells.Read(Field::ResourceUID, CPropInt(0));
    // Units default to 1.0, one full-time resource.
    const CPropDouble units = cells.Read(Field::Units, CPropDouble(1.0));
    const CPropDuration work = cells.Read(Field::Work, CPropDuration());
    // Drops work that is not assigned to a resource, and assignments on the summary task.
    if (taskUID.GetValue() <= 0 || resourceUID.GetValue() <= 0)
        return;
    IQPResource* resource = Lookup<IQPResource>(m_resources, resourceUID.GetValue());
    IQPTask* task = TaskOf(taskUID.GetValue());
    IQPAssignmentManager* assignments = GetAssignmentManager(Objects());
    if (resource == nullptr || task == nullptr || assignments == nullptr)
        return;
    const bool workResource = resource->GetType() == kQPResourceWork;
    // A work resource is given in percent, so 0.5 units become 50; for a material the number is a
    // quantity and stays as it is.
    const double value = workResource ? units.GetValue() * 100.0 : units.GetValue();
    IQPAssignment* assignment = assignments->AddAssignment(resource, task, value);
    // The first assignment of a work resource gives it its calendar.
    PinWeek(resource->GetCalendar());
    // The limit is tested last, so its warning appears only for work that would otherwise have
    // been set.
    if (assignment == nullptr || !workResource || !work.IsSet() ||
        !WithinLimit(work.GetValue(), u"An assignment's work"))
        return;
    IQPCalendarManagerMS* calendars = GetCalendarManager(Objects());
    // Both calls must name the same unit, here 2 for days.
    if (calendars != nullptr)
        assignment->SetWork(calendars->ConvertFromDays(work.GetValue(), 2), 2);
}

// ---- project fields ----

void CMSProjectXmlSerializer::OnProjectField(CNewXmlArch* archive, int32_t fieldCode) {
    IQPProject* project = EnsureProject();
    Field field = Field::Author;
    // Turns the code from the tag table into the field whose cell to read; codes not listed end
    // the handler.
    switch (fieldCode) {
        case 5:
            field = Field::Author;
            break;
        case 10:
            field = Field::CalendarUID;
            break;
        case 11:
            field = Field::Company;
            break;
        case 16:
            field = Field::CurrencyDigits;
            break;
        case 17:
            field = Field::CurrencySymbol;
            break;
        case 18:
            field = Field::CurrencySymbolPosition;
            break;
        case 28:
            field = Field::FinishDate;
            break;
        case 55:
            field = Field::StartDate;
            break;
        case 60:
            field = Field::Title;
            break;
        case 20:
            field = Field::DaysPerMonth;
            break;
        case 38:
            field = Field::MinutesPerDay;
            break;
        case 39:
            field = Field::MinutesPerWeek;
            break;
        default:
            return;
    }
    CNewParamCell* cell = archive->GetParamCell(Item(field));
    // An empty element leaves the model's own value in place.
    if (cell == nullptr || !cell->HasContent())
        return;
    const std::u16string text = cell->Text();
    IQPProjectManager* projects = GetProjectManager(Objects());
    // Currency and working-time settings belong to the whole document, so a file may change them
    // only when its project is the only one. EnsureProject above has already added that project,
    // hence the 1.
    const bool onlyProject = projects != nullptr && projects->GetProjectCount() <= 1;
    switch (fieldCode) {
        case 5:
            if (project != nullptr)
                project->SetAuthor(text);
            break;
        case 10:
            // OnCalendarEnd compares calendars with this UID, so it takes effect for those that
            // end after this field.
            m_projectCalendarUID = TextToInt(text);
            // The project's own CalendarUID; a resource's must not see it.
            cell->Clear();
            break;
        case 11:
            if (project != nullptr)
                project->SetCompany(text);
            break;
        case 16:
            if (onlyProject) {
                const int32_t digits = TextToInt(text);
                // A currency shows at most a few decimals; more would only blow up every cost
                // text of the document.
                if (digits >= 0 && digits <= 9)
                    m_currency->SetCurrencyDigits(digits);
                else
                    archive->LogWarning(u"Currency digits out of range are ignored.");
            }
            break;
        case 17:
            if (onlyProject)
                m_currency->SetCurrencySymbol(text);
            break;
        case 18:
            if (onlyProject) {
                const int32_t position = TextToInt(text);
                // Four positions exist, 0 to 3; other numbers fall back to 0.
                m_currency->SetCurrencyPosition(position >= 0 && position <= 3 ? position : 0);
            }
            break;
        case 28:
        case 55: {
            CPropDate date;
            date.SetFromText(text.c_str());
            // A date that cannot be read leaves the project's date as it is. The start date set
            // here also serves tasks as the fallback constraint date.
            if (date.IsSet() && project != nullptr) {
                if (fieldCode == 28)
                    project->SetFinishDate(date.GetValue());
                else
                    project->SetStartDate(date.GetValue());
            }
            break;
        }
        case 60:
            if (project != nullptr)
                project->SetName(text);
            break;
        case 20:
        case 38:
        case 39:
            // The document's unit conversions follow the file that made its only project.
            if (onlyProject) {
                CQPCalendarManagerMS* calendars = GetCalendarManagerMS(Objects());
                CPropDouble parsed;
                parsed.SetFromText(text.c_str());
                const double value = parsed.IsSet() ? parsed.GetValue() : 0.0;
                // The range is tested before the setter runs, so a refused figure changes nothing.
                // Minutes become hours: 480 a day gives 8 and 2400 a week gives 40; the limits are
                // 31 days, 24 hours and 168 hours.
                const bool ok =
                    calendars != nullptr &&
                    (fieldCode == 20 ? value <= 31 && calendars->SetDaysPerMonth(value)
                     : fieldCode == 38
                         ? value <= 24 * 60 && calendars->SetHoursPerDay(value / 60.0)
                         : value <= 168 * 60 && calendars->SetHoursPerWeek(value / 60.0));
                if (!ok)
                    archive->LogWarning(u"A working-time figure out of range is ignored.");
            }
            break;
        default:
            break;
    }
}

// ---- calendars ----

void CMSProjectXmlSerializer::OnCalendarStart(CNewXmlArch* archive) {
    // The lists belong to one calendar at a time and start empty, so days of the calendar before
    // cannot slip into this one.
    m_weekDays.clear();
    m_workingTimes.clear();
    ClearCells(archive, kCalendarFields);
}

void CMSProjectXmlSerializer::OnWeekDayStart(CNewXmlArch* archive) {
    // Intervals gather per week day, so a day without any ends up with an empty list.
    m_workingTimes.clear();
    ClearCells(archive, kWeekDayFields);
}

void CMSProjectXmlSerializer::OnWorkingTimeEnd(CNewXmlArch* archive) {
    const CPropTime from = Read(archive, Item(Field::FromTime), CPropTime());
    const CPropTime to = Read(archive, Item(Field::ToTime), CPropTime());
    // An interval needs both ends; half of one is dropped.
    if (from.IsSet() && to.IsSet())
        m_workingTimes.push_back({from.GetValue(), to.GetValue()});
}

void CMSProjectXmlSerializer::OnWeekDayEnd(CNewXmlArch* archive) {
    const CPropInt dayType = Read(archive, Item(Field::DayType), CPropInt());
    const CPropInt dayWorking = Read(archive, Item(Field::DayWorking), CPropInt());
    const CPropDate fromDate = Read(archive, Item(Field::FromDate), CPropDate());
    const CPropDate toDate = Read(archive, Item(Field::ToDate), CPropDate());
    // Without a day type or a working flag the element says nothing usable, and the day stays at
    // its default.
    if (!dayType.IsSet() || !dayWorking.IsSet())
        return;
    WeekDayRecord record;
    record.dayType = dayType.GetValue();
    record.working = dayWorking.GetValue() != 0;
    // A copy, as the list is emptied when the next week day starts.
    record.times = m_workingTimes;
    if (record.dayType == 0) {
        // An exception without both dates has no period to apply to.
        if (!fromDate.IsSet() || !toDate.IsSet())
            return;
        record.fromDate = fromDate.GetValue();
        record.toDate = toDate.GetValue();
    }
    m_weekDays.push_back(std::move(record));
}

void CMSProjectXmlSerializer::OnCalendarEnd(CNewXmlArch* archive) {
    const CPropInt uid = Read(archive, Item(Field::UID), CPropInt());
    const CPropString name = Read(archive, Item(Field::Name), CPropString());
    const CPropInt isBase = Read(archive, Item(Field::IsBaseCalendar), CPropInt());
    const CPropInt baseUID = Read(archive, Item(Field::BaseCalendarUID), CPropInt());
    IQPCalendarManagerMS* calendars = GetCalendarManager(Objects());
    if (calendars == nullptr)
        return;
    IQPCalendarMS* calendar = nullptr;
    if (m_projectCalendarUID >= 1) {
        // Once the project's calendar is known, that one fills the model's default calendar and
        // the others get objects of their own.
        calendar = uid.GetValue() == m_projectCalendarUID ? calendars->GetDefaultCalendar()
                                                          : calendars->CreateCalendar();
    } else if (isBase.GetValue() != 0) {
        // No project calendar was named, so the first base calendar takes that part. Keeping its
        // UID sends later base calendars to the branch above.
        m_projectCalendarUID = uid.GetValue();
        calendar = calendars->GetDefaultCalendar();
    } else {
        calendar = calendars->CreateCalendar();
    }
    if (calendar == nullptr)
        return;
    // Recorded early so that resources, and calendars based on this one, can find it by its UID.
    if (uid.IsSet())
        m_calendars.Set(uid.GetValue(), calendar->GetObjectID());
    calendar->SetName(name.GetValue());
    if (baseUID.GetValue() >= 1) {
        // Only a calendar that came earlier in the file is found. One that names itself as its
        // base is refused, since it would refer to itself.
        IQPCalendarMS* base = Lookup<IQPCalendarMS>(m_calendars, baseUID.GetValue());
        if (base != nullptr && base != calendar)
            calendar->SetBaseCalendar(base);
    }
    calendar->ClearExceptedDays();
    // All seven days go back to default first, because the default calendar may carry settings of
    // its own. Only days the file lists are changed below.
    for (int32_t day = 0; day < 7; ++day) {
        calendar->SetWeekDayDefault(day, true);
        calendar->SetWeekDayWorking(day, false);
        calendar->ClearWeekDayIntervals(day);
    }
    for (const WeekDayRecord& record : m_weekDays) {
        if (record.dayType >= 1 && record.dayType <= 7) {
            // Day types count from 1 and the model's days from 0: type 2 is day 1.
            const int32_t day = record.dayType - 1;
            calendar->SetWeekDayDefault(day, false);
            calendar->SetWeekDayWorking(day, record.working);
            if (record.times.empty() || !record.working)
                calendar->ClearWeekDayIntervals(day);
            for (const WorkingTime& time : record.times)
                calendar->AddWeekDayInterval(day, time.from, time.to);
        } else if (record.dayType <= 0) {
            // An exception period is walked day by day: only a bounded one.
            if (!(record.toDate - record.fromDate <= kMaxExceptionDays)) {
                // The test above is negated so that a NaN difference ends up here too and never
                // starts the loop.
                archive->LogWarning(u"A calendar exception period beyond the limit is ignored.");
                continue;
            }
            // The time of day is cut from the start only: a period from 100.33 to 102.7 covers
            // days 100, 101 and 102. A period that ends before it starts covers none.
            for (double d = std::trunc(record.fromDate); d <= record.toDate; d += 1.0) {
                calendar->SetExceptedDay(d, true);
                calendar->SetExceptedDayWorking(d, record.working);
                for (const WorkingTime& time : record.times)
                    calendar->AddExceptedDayInterval(d, time.from, time.to);
            }
        }
        // A day type above 7 names no week day: nothing.
    }
}

// ---- driver ----

bool ImportMSProjectXml(const char16_t* path, IZRKernel<ql_ClassID>* kernel,
                        IQPImportCurrencySettings* formatManager, const char16_t*, int32_t option) {
    if (kernel == nullptr || path == nullptr)
        return false;
    CNewXmlArch archive;
    archive.OpenLog(u"");
    // Whether the file opened is not asked here: Import checks that the archive is reading and
    // answers false otherwise.
    archive.Open(path, CNewXmlArch::kReading, true);
    bool imported = false;
    {
        auto serializer = std::make_unique<CMSProjectXmlSerializer>();
        CMSProjectTags table;
        // Import runs only with a complete table; if building fails the result stays false and the
        // model is untouched.
        if (table.BuildTable())
            imported = serializer->Import(&archive, kernel, formatManager, &table, option);
        serializer.reset();
        // Taken before the log and the file are closed, so the result speaks of the import itself.
        const int32_t code = archive.GetErrorCode();
        archive.CloseLog();
        archive.Close();
        imported = imported && code == CNewXmlArch::kErrorNone;
    }
    return imported;
}
