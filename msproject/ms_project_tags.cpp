/*
 * Maps the element names of an MS Project XML file to the handlers that run when the reader enters
 * or leaves them. One constant table gives each name its possible parents, its cell kind and its
 * handlers, and BuildTable registers it in two passes. The handlers hold no state: they fetch the
 * serializer, hand it the table's owner archive and do nothing when there is no serializer. Fields
 * of the project header share one numbered call, while calendars, tasks, resources, links and
 * assignments have calls of their own. Elements without handlers are still registered, so that
 * they are known under their parents.
 */
#include "msproject/ms_project_tags.h"

#include <memory>

#include "msproject/xml_archive.h"
#include "msproject/xml_serializer.h"

namespace {

using Handler = void (CMSProjectTags::*)(const char16_t*);

// Cell kinds of the registrations: leaf elements collect text; the text of a container, which
// holds other elements, is never read.
constexpr int32_t kContainer = 0;
constexpr int32_t kLeaf = CNewParamCell::kText;

// One element name with everything BuildTable needs to register it. Places of parents that a row
// leaves out are null, and the first null ends the list; a row that fills all five, as UID does,
// ends at the array's size instead.
struct TagRow {
    const char* tag;
    const char* parents[5];  // registration order; the first fixes the handlers
    int32_t kind;
    Handler start;
    Handler end;
    // False registers the name with no delegate object at all, as the Work row does. A row whose
    // two handlers are null but which keeps the default still gets a delegate, one that holds two
    // null handlers.
    bool delegate = true;
};

using T = CMSProjectTags;

// The order of the rows matters: a row must stand below the row of its first parent, because the
// first pass registers from top to bottom. Further parents may come later in the table, as
// Calendar, Task and Resource do for Name. Project hangs from the literal name "NULL", which is a
// string and not a null pointer.
const TagRow kTags[] = {
    {"Project", {"NULL"}, kContainer, nullptr, nullptr},
    {"Name", {"Project", "Calendar", "Task", "Resource"}, kLeaf, nullptr, nullptr},
    {"Title", {"Project"}, kLeaf, nullptr, &T::ProjectTitleEnd},
    {"Company", {"Project"}, kLeaf, nullptr, &T::ProjectCompanyEnd},
    {"Author", {"Project"}, kLeaf, nullptr, &T::ProjectAuthorEnd},
    {"StartDate", {"Project"}, kLeaf, nullptr, &T::ProjectStartDateEnd},
    {"FinishDate", {"Project"}, kLeaf, nullptr, &T::ProjectFinishDateEnd},
    {"CurrencyDigits", {"Project"}, kLeaf, nullptr, &T::ProjectCurrencyDigitsEnd},
    {"CurrencySymbol", {"Project"}, kLeaf, nullptr, &T::ProjectCurrencySymbolEnd},
    {"CurrencySymbolPosition", {"Project"}, kLeaf, nullptr, &T::ProjectCurrencySymbolPositionEnd},
    {"DaysPerMonth", {"Project"}, kLeaf, nullptr, &T::ProjectDaysPerMonthEnd},
    {"MinutesPerDay", {"Project"}, kLeaf, nullptr, &T::ProjectMinutesPerDayEnd},
    {"MinutesPerWeek", {"Project"}, kLeaf, nullptr, &T::ProjectMinutesPerWeekEnd},
    {"CalendarUID", {"Project", "Task", "Resource"}, kLeaf, nullptr, &T::CalendarUIDEnd},
    {"CurrentDate", {"Project"}, kLeaf, nullptr, nullptr},
    {"Calendars", {"Project"}, kContainer, nullptr, nullptr},
    {"Calendar", {"Calendars"}, kContainer, &T::CalendarStart, &T::CalendarEnd},
    {"UID",
     {"Calendar", "Task", "TimephasedData", "Resource", "Assignment"},
     kLeaf,
     nullptr,
     nullptr},
    {"IsBaseCalendar", {"Calendar"}, kLeaf, nullptr, nullptr},
    {"BaseCalendarUID", {"Calendar"}, kLeaf, nullptr, nullptr},
    {"WeekDays", {"Calendar"}, kContainer, nullptr, nullptr},
    {"WeekDay", {"WeekDays"}, kContainer, &T::WeekDayStart, &T::WeekDayEnd},
    {"DayType", {"WeekDay"}, kLeaf, nullptr, nullptr},
    {"DayWorking", {"WeekDay"}, kLeaf, nullptr, nullptr},
    {"TimePeriod", {"WeekDay"}, kContainer, nullptr, nullptr},
    {"FromDate", {"TimePeriod"}, kLeaf, nullptr, nullptr},
    {"ToDate", {"TimePeriod"}, kLeaf, nullptr, nullptr},
    {"WorkingTimes", {"WeekDay"}, kContainer, nullptr, nullptr},
    {"WorkingTime", {"WorkingTimes"}, kContainer, nullptr, &T::WorkingTimeEnd},
    {"FromTime", {"WorkingTime"}, kLeaf, nullptr, nullptr},
    {"ToTime", {"WorkingTime"}, kLeaf, nullptr, nullptr},
    {"Tasks", {"Project"}, kContainer, nullptr, nullptr},
    {"Task", {"Tasks"}, kContainer, &T::TaskStart, &T::TaskEnd},
    {"ID", {"Task", "Resource"}, kLeaf, nullptr, nullptr},
    {"Notes", {"Task"}, kLeaf, nullptr, nullptr},
    {"IsNull", {"Task", "Resource"}, kLeaf, nullptr, nullptr},
    {"Type",
     {"Task", "TimephasedData", "PredecessorLink", "Resource"},
     kLeaf,
     nullptr,
     &T::TypeEnd},
    {"OutlineNumber", {"Task"}, kLeaf, nullptr, nullptr},
    {"OutlineLevel", {"Task"}, kLeaf, nullptr, nullptr},
    {"Start", {"Task", "TimephasedData"}, kLeaf, nullptr, nullptr},
    {"Finish", {"Task", "TimephasedData"}, kLeaf, nullptr, nullptr},
    {"ConstraintDate", {"Task"}, kLeaf, nullptr, nullptr},
    {"ConstraintType", {"Task"}, kLeaf, nullptr, nullptr},
    {"Duration", {"Task"}, kLeaf, nullptr, nullptr},
    {"DurationFormat", {"Task"}, kLeaf, nullptr, nullptr},
    {"ActualStart", {"Task"}, kLeaf, nullptr, nullptr},
    {"Manual", {"Task"}, kLeaf, nullptr, nullptr},
    {"Milestone", {"Task"}, kLeaf, nullptr, nullptr},
    {"FixedCostAccrual", {"Task"}, kLeaf, nullptr, nullptr},
    {"PercentComplete", {"Task"}, kLeaf, nullptr, nullptr},
    {"Baseline", {"Task"}, kContainer, nullptr, &T::BaselineEnd},
    {"ActualDuration", {"Task"}, kLeaf, nullptr, nullptr},
    {"Deadline", {"Task"}, kLeaf, nullptr, nullptr},
    {"TimephasedData", {"Task"}, kContainer, &T::TimephasedDataStart, nullptr},
    {"Unit", {"TimephasedData"}, kLeaf, nullptr, nullptr},
    {"Value", {"TimephasedData"}, kLeaf, nullptr, nullptr},
    {"Number", {"Baseline"}, kLeaf, nullptr, nullptr},
    {"Cost", {"Baseline"}, kLeaf, nullptr, nullptr},
    {"PredecessorLink", {"Task"}, kContainer, nullptr, &T::PredecessorLinkEnd},
    {"PredecessorUID", {"PredecessorLink"}, kLeaf, nullptr, nullptr},
    {"CrossProject", {"PredecessorLink"}, kLeaf, nullptr, nullptr},
    {"LinkLag", {"PredecessorLink"}, kLeaf, nullptr, nullptr},
    {"LagFormat", {"PredecessorLink"}, kLeaf, nullptr, nullptr},
    {"Resources", {"Project"}, kContainer, nullptr, nullptr},
    {"Resource", {"Resources"}, kContainer, nullptr, &T::ResourceEnd},
    {"EmailAddress", {"Resource"}, kLeaf, nullptr, nullptr},
    {"MaxUnits", {"Resource"}, kLeaf, nullptr, nullptr},
    {"StandardRate", {"Resource"}, kLeaf, nullptr, nullptr},
    {"StandardRateFormat", {"Resource"}, kLeaf, nullptr, nullptr},
    {"Assignments", {"Project"}, kContainer, nullptr, nullptr},
    {"Assignment", {"Assignments"}, kContainer, nullptr, &T::AssignmentEnd},
    {"TaskUID", {"Assignment"}, kLeaf, nullptr, nullptr},
    {"ResourceUID", {"Assignment"}, kLeaf, nullptr, nullptr},
    {"Units", {"Assignment"}, kLeaf, nullptr, nullptr},
    {"Work", {"Assignment"}, kLeaf, nullptr, nullptr, false},
};

}  // namespace

// Returns false when one or more registrations failed, but goes through the whole table in either
// case. AddTag stands on the left of && for that reason: with ok first, one failure would skip the
// calls after it.
bool CMSProjectTags::BuildTable() {
    bool ok = true;
    // First every tag under its first parent (which is registered before it), then the
    // further parents, when every tag exists.
    for (const TagRow& row : kTags) {
        // Declared inside the loop so that each row starts with an empty pointer; ownership moves
        // into AddTag.
        std::unique_ptr<CTagDelegateVoid> delegate;
        if (row.delegate)
            delegate = std::make_unique<CTagDelegate<CMSProjectTags>>(this, row.start, row.end);
        ok = AddTag(row.tag, row.parents[0], std::move(delegate), row.kind, nullptr, nullptr, 0) &&
             ok;
        // The item is looked up again by its name and may be missing when AddTag failed. The mark
        // belongs to the item, so one call in this pass is enough for all parents of a container.
        if (CTagItem* item = FindNarrow(row.tag); item != nullptr && row.kind == kContainer)
            item->SetTextUnread(true);
    }
    for (const TagRow& row : kTags) {
        // Starts at 1 because the first parent is done. For UID the index runs from 1 to 4 and the
        // size test stops it before a sixth place is read. No delegate is passed here; the
        // handlers given with the first parent serve the others too.
        for (size_t i = 1; i < std::size(row.parents) && row.parents[i] != nullptr; ++i)
            ok = AddTag(row.tag, row.parents[i], nullptr, row.kind, nullptr, nullptr, 0) && ok;
    }
    return ok;
}

// The serializer receives the archive and a code, not the text of the element. The codes used
// below must therefore agree with what OnProjectField expects; a code changed here alone would
// send a value to another field.
void CMSProjectTags::ProjectField(int32_t fieldCode) {
    if (CXmlSerializer* serializer = GetSerializer())
        serializer->OnProjectField(GetOwner(), fieldCode);
}

void CMSProjectTags::ProjectTitleEnd(const char16_t*) {
    ProjectField(60);
}
void CMSProjectTags::ProjectCompanyEnd(const char16_t*) {
    ProjectField(11);
}
void CMSProjectTags::ProjectAuthorEnd(const char16_t*) {
    ProjectField(5);
}
void CMSProjectTags::ProjectStartDateEnd(const char16_t*) {
    ProjectField(55);
}
void CMSProjectTags::ProjectFinishDateEnd(const char16_t*) {
    ProjectField(28);
}
void CMSProjectTags::ProjectCurrencyDigitsEnd(const char16_t*) {
    ProjectField(16);
}
void CMSProjectTags::ProjectCurrencySymbolEnd(const char16_t*) {
    ProjectField(17);
}
void CMSProjectTags::ProjectCurrencySymbolPositionEnd(const char16_t*) {
    ProjectField(18);
}
void CMSProjectTags::ProjectDaysPerMonthEnd(const char16_t*) {
    ProjectField(20);
}
void CMSProjectTags::ProjectMinutesPerDayEnd(const char16_t*) {
    ProjectField(38);
}
void CMSProjectTags::ProjectMinutesPerWeekEnd(const char16_t*) {
    ProjectField(39);
}

// Tasks and resources have a CalendarUID too and end up in this same handler. For a task the open
// elements are then Project, Tasks and Task, a depth of 3, so its calendar is not taken for the
// project's.
void CMSProjectTags::CalendarUIDEnd(const char16_t*) {
    // The end handler runs after the element left the stack: depth 1 means it stood directly
    // in the outermost element.
    if (GetOwner() != nullptr && GetOwner()->GetDepth() == 1)
        ProjectField(10);
}

// Defines one handler that forwards to a serializer method. Call is pasted in after the null test,
// so its arguments are evaluated only when a serializer exists. It may name the parameter tag, as
// TimephasedDataStart does; the cast to void keeps the other handlers free of unused parameter
// warnings.
#define HMP_SERIALIZER_CALL(Member, Call)                 \
    void CMSProjectTags::Member(const char16_t* tag) {    \
        (void)tag;                                        \
        if (CXmlSerializer* serializer = GetSerializer()) \
            serializer->Call;                             \
    }

// OnTypeEnd is reached for the Type of a task, a timephased data element, a link and a resource
// alike, since a name has one pair of handlers whatever its parent. The archive passed along is
// all that can tell these cases apart.
HMP_SERIALIZER_CALL(CalendarStart, OnCalendarStart(GetOwner()))
HMP_SERIALIZER_CALL(CalendarEnd, OnCalendarEnd(GetOwner()))
HMP_SERIALIZER_CALL(WeekDayStart, OnWeekDayStart(GetOwner()))
HMP_SERIALIZER_CALL(WeekDayEnd, OnWeekDayEnd(GetOwner()))
HMP_SERIALIZER_CALL(WorkingTimeEnd, OnWorkingTimeEnd(GetOwner()))
HMP_SERIALIZER_CALL(TaskStart, OnTaskStart(GetOwner()))
HMP_SERIALIZER_CALL(TaskEnd, OnTaskEnd(GetOwner()))
HMP_SERIALIZER_CALL(TypeEnd, OnTypeEnd(GetOwner()))
HMP_SERIALIZER_CALL(BaselineEnd, OnBaselineEnd(GetOwner()))
HMP_SERIALIZER_CALL(TimephasedDataStart, OnTimephasedDataStart(GetOwner(), tag))
HMP_SERIALIZER_CALL(PredecessorLinkEnd, OnPredecessorLinkEnd(GetOwner()))
HMP_SERIALIZER_CALL(ResourceEnd, OnResourceEnd(GetOwner()))
HMP_SERIALIZER_CALL(AssignmentEnd, OnAssignmentEnd(GetOwner()))
