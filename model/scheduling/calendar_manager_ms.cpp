/*
 * Owns the document's list of calendars and is the place where they are created, deleted and
 * edited. The calendar setters pass a small change function to Modify, which checks it, opens a
 * transaction, applies it to the record and announces it through PostUpdate. Changes also move the
 * changes_ count. As a listener, the manager marks the calendars updated or deleted during an
 * event batch and, at its end, carries that over to the calendars based on them. It also converts
 * durations between days and other units with the document's working-time properties.
 */
#include "model/scheduling/calendar_manager_ms.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/persistence/arch.h"
#include "model/manager_list.h"
#include "model/outline/event_manager.h"
#include "model/scheduling/calendar_alg_full.h"

namespace {

using KernelProperties = IZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;
using CalendarRef = CZRObjectPtrT<CQPCalendarMS, ql_ClassID>;

// The flags are bits because one calendar can be both updated and deleted within a batch.
constexpr int32_t kFlagDeleted = 1;
constexpr int32_t kFlagUpdated = 2;

// Fractions of the day of the standard calendar's working hours.
constexpr double kMorningStart = 0.3333333333333333;
// Times 24, the four fractions are 8, 12, 13 and 17 o'clock, so a standard day has 4 + 4 = 8
// working hours.
constexpr double kMorningEnd = 0.5;
constexpr double kAfternoonStart = 0.5416666666666666;
constexpr double kAfternoonEnd = 0.7083333333333333;

}  // namespace

CQPCalendarManagerMS::CQPCalendarManagerMS(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPCalendarManagerMS::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPCalendarManagerMS(context);
}

CQPCalendarManagerMS* GetCalendarManagerMS(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<CQPCalendarManagerMS>(
                                object_manager->GetManagerByClassID(kQPClassCalendarManagerMS))
                          : nullptr;
}

CQPCalendarManagerMSProp* CQPCalendarManagerMS::Record() {
    return GetCurrentStateAs<CQPCalendarManagerMSProp>();
}

// Borrows the non-const lookup and hands the record back as const, so const methods can read it
// but not write it.
const CQPCalendarManagerMSProp* CQPCalendarManagerMS::Record() const {
    return const_cast<CQPCalendarManagerMS*>(this)->Record();
}

void CQPCalendarManagerMS::Serialize(CZRArch& archive) {
    SerializeManagerRecord(archive, GetObjectManager(), Record());
}

// Both class ids that this manager passes to CreateObject need their creator here.
void CQPCalendarManagerMS::GetClassCreators(CreatorMap& creators) {
    creators[kQPClassCalendarMS] = &CQPCalendarMS::Create;
    creators[kQPClassWPCalendarMS] = &CQPWPCalendarMS::Create;
}

// Creates the standard calendar first and marks its class as single-instance afterwards, so the
// one made here is the instance that a later load fills.
void CQPCalendarManagerMS::OnRegistered() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    auto* standard = dynamic_cast<CQPCalendarMS*>(objects->CreateObject(kQPClassWPCalendarMS));
    // From here on a load of the standard calendar reads into this one.
    objects->AddSingleInstanceClass(kQPClassWPCalendarMS);
    if (standard == nullptr) {
        return;
    }
    // The fresh calendar's first record: nothing to announce or undo yet.
    if (CQPCalendarMSProp* record = standard->GetCurrentState()) {
        // Index 0 is Sunday, so 1 to 5 are Monday to Friday. Saturday and Sunday get the same
        // hours but are not working: their dates count 0 intervals until SetWeekDayWorking turns
        // them on, and then the eight hours are already there.
        for (int day = 0; day < 7; ++day) {
            SQPCalendarDay& own = record->data.weekDays[static_cast<size_t>(day)];
            own.isDefault = false;
            own.isWorking = day >= 1 && day <= 5;
            own.intervals = {{kMorningStart, kMorningEnd}, {kAfternoonStart, kAfternoonEnd}};
        }
    }
}

// Without this registration the batch methods below would not be called, and derived calendars
// would not follow their base.
void CQPCalendarManagerMS::OnCreated() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        if (CZRKernelEventManager* events = kernel->GetKernelEventManager()) {
            events->AddListener(this);
        }
    }
}

// The order matters. The base ids are refreshed first, because CQPCalendarMSData::IsEqual compares
// bases by id alone. Loops are cut next, because SetBaseCalendar refuses a base whose own chain
// loops, which could block the assignment to the standard calendar that follows.
void CQPCalendarManagerMS::OnEndLoad() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // The loaded references now carry the calendars' new ids.
    for (int32_t i = 0; i < GetCalendarCount(); ++i) {
        if (CQPCalendarMS* calendar = GetCalendarAt(i)) {
            if (CQPCalendarMSProp* record = calendar->GetCurrentState()) {
                record->data.baseCalendarId = record->baseCalendar.GetObjectID();
            }
        }
    }
    CutBaseLoops();
    // For formats below 5 the calendars from index 1 on are based on the standard one, whatever
    // base they were loaded with; index 0 is the standard calendar itself.
    if (objects != nullptr && objects->GetLoadedFormatVersion() < 5) {
        auto* standard = dynamic_cast<CQPCalendarMS*>(GetDefaultCalendar());
        for (int32_t i = 1; i < GetCalendarCount(); ++i) {
            SetBaseCalendar(GetCalendarAt(i), standard);
        }
    }
}

// If A and B are each other's base and C has base A, the walk from A goes to B and back to A, so A
// loses its base. B then ends at A, and C keeps its base.
void CQPCalendarManagerMS::CutBaseLoops() {
    const int32_t count = GetCalendarCount();
    for (int32_t i = 0; i < count; ++i) {
        CQPCalendarMS* calendar = GetCalendarAt(i);
        if (calendar == nullptr) {
            continue;
        }
        // Only a calendar on the loop itself comes back to itself; cutting its base opens the
        // loop for the others, and a calendar that merely leads into the loop keeps its base.
        const CQPCalendarResolver* step = calendar->GetBaseResolver();
        // The step limit ends a walk that has entered a loop its starting calendar is not part of;
        // such a walk would otherwise circle without meeting the start.
        for (int32_t steps = 0; step != nullptr && steps <= count; ++steps) {
            if (step == calendar) {
                SetBaseCalendar(calendar, nullptr);
                break;
            }
            step = step->GetBaseResolver();
        }
    }
}

// Announces calendars that were loaded into the document and bases them on the standard calendar.
void CQPCalendarManagerMS::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                           std::map<int32_t, int32_t> /*parameters*/) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    auto* standard = dynamic_cast<CQPCalendarMS*>(GetDefaultCalendar());
    CQPEventManager* events = GetEventManager(objects);
    const auto& translation = objects->GetIDTranslation();
    for (int32_t id : object_ids) {
        // The ids come from the loaded data, and an object may have received a new one: with 7
        // translated to 12, object 12 is looked up. An id without a translation is used as it is.
        if (const auto found = translation.find(id); found != translation.end()) {
            id = found->second;
        }
        CZRObjectT<ql_ClassID>* object = objects->FindObjectById(id, false);
        if (object == nullptr || !object->IsKindOfClass(kQPClassCalendarMS)) {
            continue;
        }
        auto* calendar = dynamic_cast<CQPCalendarMS*>(object);
        // The standard calendar is passed over so that it is not announced as an added one.
        if (calendar == nullptr || calendar == standard) {
            continue;
        }
        if (events != nullptr) {
            events->PostEventCalendarMSAdd(calendar);
        }
        SetBaseCalendar(calendar, standard);
    }
}

// The iterator keeps a raw pointer to this manager and a list index. The manager must outlive it,
// and deleting a calendar during the walk moves the later ones down by one index.
IteratorT<IQPCalendarMS*> CQPCalendarManagerMS::CreateCalendarIterator() {
    return IteratorT<IQPCalendarMS*>(std::make_unique<CCalendarAlgFull>(this, 1));
}

IteratorT<IQPCalendarMS*> CQPCalendarManagerMS::CreateReverseCalendarIterator() {
    return IteratorT<IQPCalendarMS*>(std::make_unique<CCalendarAlgFull>(this, -1));
}

int32_t CQPCalendarManagerMS::GetCalendarCount() const {
    const CQPCalendarManagerMSProp* record = Record();
    return record ? static_cast<int32_t>(record->calendars.size()) : 0;
}

// Null comes back for an index out of range and also where the listed reference yields no object,
// so loops up to GetCalendarCount still have to test each result.
CQPCalendarMS* CQPCalendarManagerMS::GetCalendarAt(int32_t index) const {
    const CQPCalendarManagerMSProp* record = Record();
    if (record == nullptr || index < 0 || static_cast<size_t>(index) >= record->calendars.size()) {
        return nullptr;
    }
    return record->calendars[static_cast<size_t>(index)].Get();
}

// The standard calendar is known only by its place at the head of the list, so nothing may be
// inserted before it.
IQPCalendarMS* CQPCalendarManagerMS::GetDefaultCalendar() const {
    return GetCalendarAt(0);
}

// Creation, base and event share one transaction. The base is written straight into the record
// instead of through SetBaseCalendar, which would add an update event to the add event.
IQPCalendarMS* CQPCalendarManagerMS::CreateCalendar() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CZRContextT<ql_ClassID>* context = GetContext();
    if (objects == nullptr || context == nullptr) {
        return nullptr;
    }
    context->BeginTransaction();
    ++changes_;
    auto* calendar = dynamic_cast<CQPCalendarMS*>(objects->CreateObject(kQPClassCalendarMS));
    if (calendar != nullptr) {
        // The new calendar is announced by its creation, not as a change.
        if (CQPCalendarMSProp* record = calendar->GetCurrentState()) {
            record->SetBaseCalendar(
                CalendarRef(dynamic_cast<CQPCalendarMS*>(GetDefaultCalendar())));
        }
        if (CQPEventManager* events = GetEventManager(objects)) {
            events->PostEventCalendarMSAdd(calendar);
        }
    }
    // Reached also when the object could not be created, so that the transaction opened above is
    // closed in either case; the result is then null.
    context->EndTransaction();
    return calendar;
}

// Appends the calendar unless its id is already listed, so a repeated call does no harm. No
// transaction is opened and no event posted here; that is left to the caller.
void CQPCalendarManagerMS::AddCalendar(CQPCalendarMS* calendar) {
    CQPCalendarManagerMSProp* record = Record();
    if (calendar == nullptr || record == nullptr) {
        return;
    }
    const int32_t id = calendar->GetObjectID();
    const bool listed =
        std::any_of(record->calendars.begin(), record->calendars.end(),
                    [id](const CalendarRef& ref) { return ref.GetObjectID() == id; });
    if (!listed) {
        ++changes_;
        record->calendars.emplace_back(calendar);
    }
}

// Takes the calendar off the list, marks it deleted and announces it, in one transaction. A
// calendar that is not listed is ignored.
void CQPCalendarManagerMS::DeleteCalendar(CQPCalendarMS* calendar) {
    CZRContextT<ql_ClassID>* context = GetContext();
    CQPCalendarManagerMSProp* record = Record();
    if (calendar == nullptr || context == nullptr || record == nullptr) {
        return;
    }
    const auto found =
        std::find_if(record->calendars.begin(), record->calendars.end(),
                     [calendar](const CalendarRef& ref) { return ref.Get() == calendar; });
    // The standard calendar stays.
    if (found == record->calendars.end() || found == record->calendars.begin()) {
        return;
    }
    context->BeginTransaction();
    ++changes_;
    // Record and position are looked up again now that the transaction is open, so the erase acts
    // on the record current at this point and not on what was found before.
    record = Record();
    record->calendars.erase(
        std::find_if(record->calendars.begin(), record->calendars.end(),
                     [calendar](const CalendarRef& ref) { return ref.Get() == calendar; }));
    calendar->MarkDeleted();
    // This event is what later makes OnBatchEnd remove the deleted calendar as the base of others.
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventCalendarMSDel(calendar);
    }
    context->EndTransaction();
}

// The count moves even when there is no event manager to tell.
void CQPCalendarManagerMS::PostUpdate(CQPCalendarMS* calendar) {
    ++changes_;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventCalendarMSUpdate(calendar);
    }
}

// The change function runs twice: with null to ask whether anything would change, then with the
// record to do it. True is returned only when the second call changed the record. Setting a name
// to its present value, for instance, ends at the first call, with no transaction, event or count.
template <class Change>
bool CQPCalendarManagerMS::Modify(CQPCalendarMS* calendar, Change change) {
    CZRContextT<ql_ClassID>* context = GetContext();
    if (calendar == nullptr || calendar->IsDeleted() || context == nullptr) {
        return false;
    }
    // The change is tried on nothing but its check first: an unchanged value opens nothing.
    if (!change(static_cast<CQPCalendarMSProp*>(nullptr))) {
        return false;
    }
    context->BeginTransaction();
    // The record is fetched only after the transaction has begun, so the change goes into the
    // state current inside it.
    CQPCalendarMSProp* record = calendar->GetCurrentState();
    const bool changed = record != nullptr && change(record);
    if (changed) {
        PostUpdate(calendar);
    }
    context->EndTransaction();
    return changed;
}

namespace {

// The setters check this first because they use the day as an array index without a further test.
bool ValidDay(int32_t day) {
    return day >= 0 && day <= 6;
}

}  // namespace

// Each change lambda takes null to only tell whether it would change anything, or the record to
// change it.

void CQPCalendarManagerMS::SetName(CQPCalendarMS* calendar, const std::u16string& name) {
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return calendar->GetCalendarData().name != name;
        }
        record->data.name = name;
        return true;
    });
}

// A null base removes the present one and cannot be refused as a loop. Ignored are the calendar
// itself, a deleted base and one that leads back: if A has base B, making A the base of B does
// nothing.
void CQPCalendarManagerMS::SetBaseCalendar(CQPCalendarMS* calendar, CQPCalendarMS* base) {
    if (calendar == nullptr || base == calendar || (base != nullptr && base->IsDeleted())) {
        return;
    }
    // A base that leads back here would make every day lookup go round for ever.
    if (calendar->WouldLoopWithBase(base)) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return calendar->GetBaseResolver() != base;
        }
        record->SetBaseCalendar(CalendarRef(base));
        return true;
    });
}

// Only the mark changes. The day's own working state and intervals stay stored, so setting default
// and later clearing it brings the old own hours back.
void CQPCalendarManagerMS::SetWeekDayDefault(CQPCalendarMS* calendar, int32_t day, bool isDefault) {
    if (!ValidDay(day)) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            // The comparison uses the calendar's own record, not the day resolved through its
            // bases, because the own record is what gets written.
            return calendar->GetWeekDay(day, true).isDefault != isDefault;
        }
        record->data.weekDays[static_cast<size_t>(day)].isDefault = isDefault;
        return true;
    });
}

void CQPCalendarManagerMS::SetWeekDayWorking(CQPCalendarMS* calendar, int32_t day, bool working) {
    if (!ValidDay(day)) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return calendar->GetWeekDay(day, true).isWorking != working;
        }
        SQPCalendarDay& own = record->data.weekDays[static_cast<size_t>(day)];
        // GetWeekDay passes over an own day marked as default, so the new state would not show if
        // the mark stayed. The intervals are left alone.
        own.isDefault = false;
        own.isWorking = working;
        return true;
    });
}

// The day keeps its working state, so it can end up working with no intervals; HasWorkingTime does
// not count such a day.
void CQPCalendarManagerMS::ClearWeekDayIntervals(CQPCalendarMS* calendar, int32_t day) {
    if (!ValidDay(day)) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return !calendar->GetWeekDay(day, true).intervals.empty();
        }
        SQPCalendarDay& own = record->data.weekDays[static_cast<size_t>(day)];
        own.isDefault = false;
        own.intervals.clear();
        return true;
    });
}

bool CQPCalendarManagerMS::AddWeekDayInterval(CQPCalendarMS* calendar, int32_t day, double start,
                                              double end) {
    if (!ValidDay(day)) {
        return false;
    }
    // An evening shift from 0.75 to 0 thus becomes 0.75 to 1.0. This must come before the validity
    // check, which would refuse an end below the start.
    if (end == 0.0) {
        end = 1.0;  // midnight at the end of the day
    }
    if (!hmp::model::IsValidWorkingInterval(start, end)) {
        return false;
    }
    return Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            // The trial is a copy, so asking leaves the record untouched. It holds the own
            // intervals, even for a day marked default: the new interval is checked against these
            // and not against inherited hours.
            SQPCalendarDay trial = calendar->GetWeekDay(day, true);
            return hmp::model::InsertWorkingInterval(trial, start, end);
        }
        SQPCalendarDay& own = record->data.weekDays[static_cast<size_t>(day)];
        if (!hmp::model::InsertWorkingInterval(own, start, end)) {
            return false;
        }
        // The mark is cleared only once the interval is in, so a refused interval leaves the day
        // inheriting as before.
        own.isDefault = false;
        return true;
    });
}

// Works on the calendar's own excepted days. One inherited from a base does not stop an own one
// from being added, and removing the own one lets the base's show again.
void CQPCalendarManagerMS::SetExceptedDay(CQPCalendarMS* calendar, double date, bool excepted) {
    const auto number = hmp::model::WholeDayNumber(date);
    if (!number) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return (calendar->FindExceptedDayNumber(*number, true) != nullptr) != excepted;
        }
        if (excepted) {
            // A new excepted day starts as non-working and without intervals. An existing one is
            // not reset by a second call, because the check above then reports no change.
            record->data.exceptedDays[*number] = SQPCalendarDay{true, false, {}};
        } else {
            record->data.exceptedDays.erase(*number);
        }
        return true;
    });
}

void CQPCalendarManagerMS::ClearExceptedDays(CQPCalendarMS* calendar) {
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            return !calendar->GetCalendarData().exceptedDays.empty();
        }
        // Only own excepted days go; those of the bases still apply.
        record->ClearExceptedDays();
        return true;
    });
}

// Changes a day that is already excepted in this calendar and ignores others; SetExceptedDay has
// to come first.
void CQPCalendarManagerMS::SetExceptedDayWorking(CQPCalendarMS* calendar, double date,
                                                 bool working) {
    const auto number = hmp::model::WholeDayNumber(date);
    if (!number) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            const SQPCalendarDay* own = calendar->FindExceptedDayNumber(*number, true);
            return own != nullptr && own->isWorking != working;
        }
        // The check has found the day in the own map, so the index operator meets an existing
        // entry and adds none.
        record->data.exceptedDays[*number].isWorking = working;
        return true;
    });
}

void CQPCalendarManagerMS::ClearExceptedDayIntervals(CQPCalendarMS* calendar, double date) {
    const auto number = hmp::model::WholeDayNumber(date);
    if (!number) {
        return;
    }
    Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            const SQPCalendarDay* own = calendar->FindExceptedDayNumber(*number, true);
            return own != nullptr && !own->intervals.empty();
        }
        record->data.exceptedDays[*number].intervals.clear();
        return true;
    });
}

// The date must already be an own excepted day. Its working state is not touched: intervals added
// to a non-working day are stored, but GetExceptedDayIntervalCount answers 0 until
// SetExceptedDayWorking turns the day on.
bool CQPCalendarManagerMS::AddExceptedDayInterval(CQPCalendarMS* calendar, double date,
                                                  double start, double end) {
    const auto number = hmp::model::WholeDayNumber(date);
    if (!number || !hmp::model::IsValidWorkingInterval(start, end)) {
        return false;
    }
    return Modify(calendar, [&](CQPCalendarMSProp* record) {
        if (record == nullptr) {
            const SQPCalendarDay* own = calendar->FindExceptedDayNumber(*number, true);
            if (own == nullptr) {
                return false;
            }
            SQPCalendarDay trial = *own;
            return hmp::model::InsertWorkingInterval(trial, start, end);
        }
        // Uses find instead of the index operator, which would create an excepted day that was not
        // asked for.
        const auto found = record->data.exceptedDays.find(*number);
        return found != record->data.exceptedDays.end() &&
               hmp::model::InsertWorkingInterval(found->second, start, end);
    });
}

// Conversions.

double CQPCalendarManagerMS::ReadPositiveProperty(int32_t id, double fallback) const {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* properties = objects ? hmp::framework::CachedCast<KernelProperties>(
                                     objects->GetManagerByClassID(kZRClassKernelProperty))
                               : nullptr;
    const CZRVariant* value = properties ? properties->GetProperty(id) : nullptr;
    // A missing property manager or property becomes 0 and so takes the same way to the fallback
    // as a bad value.
    const double number = value ? value->GetAsDouble() : 0.0;
    // A value of 0 or less (a damaged file) would divide by zero or flip signs.
    return number > 0.0 && std::isfinite(number) ? number : fallback;
}

bool CQPCalendarManagerMS::SetPositiveProperty(int32_t id, double value) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* properties = objects ? hmp::framework::CachedCast<KernelProperties>(
                                     objects->GetManagerByClassID(kZRClassKernelProperty))
                               : nullptr;
    // Written as negated comparisons so that NaN, for which each comparison is false, is refused
    // too. The upper bound keeps the cast to int32_t below within range.
    if (!(value > 0.0) || !(value <= INT32_MAX) || properties == nullptr) {
        return false;
    }
    // Whole numbers are stored as integers and others as doubles: 8.0 becomes the integer 8, while
    // 7.5 stays as it is.
    if (value == std::trunc(value)) {
        properties->SetInt(id, static_cast<int32_t>(value));
    } else {
        properties->SetDouble(id, value);
    }
    return true;
}

double CQPCalendarManagerMS::GetHoursPerDay() const {
    return ReadPositiveProperty(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
}
double CQPCalendarManagerMS::GetHoursPerWeek() const {
    return ReadPositiveProperty(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
}
double CQPCalendarManagerMS::GetDaysPerMonth() const {
    return ReadPositiveProperty(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
}
bool CQPCalendarManagerMS::SetHoursPerDay(double hours) {
    return SetPositiveProperty(kQPPropHoursPerDay, hours);
}
bool CQPCalendarManagerMS::SetHoursPerWeek(double hours) {
    return SetPositiveProperty(kQPPropHoursPerWeek, hours);
}
bool CQPCalendarManagerMS::SetDaysPerMonth(double days) {
    return SetPositiveProperty(kQPPropDaysPerMonth, days);
}

// The value is in days of 24 hours; units 0 to 4 are minutes, hours, working days, working weeks
// and working months. With 8 hours a day, 40 a week and 20 days a month, one day gives 1440, 24,
// 3, 0.6 and 0.15. The divisors are above 0 because ReadPositiveProperty sees to it. Other units
// return the value unchanged.
double CQPCalendarManagerMS::ConvertFromDays(double value, int32_t unit) const {
    switch (unit) {
        case 0:
            return value * 1440;
        case 1:
            return value * 24;
        case 2:
            return (value * 24) / GetHoursPerDay();
        case 3:
            return (value * 24) / GetHoursPerWeek();
        case 4:
            return ((value * 24) / GetDaysPerMonth()) / GetHoursPerDay();
        default:
            return value;
    }
}

// The reverse of ConvertFromDays: with 8 hours a day, 3 working days are 24 hours and so 1 day;
// with 20 such days a month, one month is 160 hours, about 6.67 days.
double CQPCalendarManagerMS::ConvertToDays(double value, int32_t unit) const {
    switch (unit) {
        case 0:
            return value * (1.0 / 1440);
        case 1:
            return value * (1.0 / 24);
        case 2:
            return value * GetHoursPerDay() * (1.0 / 24);
        case 3:
            return value * GetHoursPerWeek() * (1.0 / 24);
        case 4:
            return value * (GetHoursPerDay() * GetDaysPerMonth()) * (1.0 / 24);
        default:
            return value;
    }
}

// Derived calendars follow their base.

int32_t CQPCalendarManagerMS::OnBatchBegin(const Batch& /*batch*/) {
    // Marks hold for one batch only; left over, they would make OnBatchEnd act on old changes
    // again.
    batch_.clear();
    return 0;
}

// Has to name the same events as OnEvent handles.
bool CQPCalendarManagerMS::TakesEvent(CZREventEnum id) const {
    return id == CQPEventCalendarMSDel::kId || id == CQPEventCalendarMSUpdate::kId;
}

// Only notes what happened and changes no calendar; the work waits for OnBatchEnd, when the marks
// of the whole batch are known.
int32_t CQPCalendarManagerMS::OnEvent(const Event& event) {
    const CZREventEnum id = event.GetEventID();
    int32_t flag = 0;
    if (id == CQPEventCalendarMSDel::kId) {
        flag = kFlagDeleted;
    } else if (id == CQPEventCalendarMSUpdate::kId) {
        flag = kFlagUpdated;
    } else {
        return 0;
    }
    const auto* calendar_event = dynamic_cast<const CQPEventCalendarMS*>(&event);
    CQPCalendarMS* calendar = calendar_event ? calendar_event->GetObject() : nullptr;
    if (calendar == nullptr) {
        return 0;
    }
    // An update event may concern a calendar that has been deleted since; it then carries both
    // flags, 2 | 1 = 3.
    if (calendar->IsDeleted()) {
        flag |= kFlagDeleted;
    }
    batch_[calendar] |= flag;
    return 0;
}

// Looks up the direct base of each listed calendar among the marks. A calendar two levels below a
// changed one is therefore touched only if the one between them is marked as well.
int32_t CQPCalendarManagerMS::OnBatchEnd(const Batch& /*batch*/) {
    if (batch_.empty()) {
        return 0;
    }
    for (int32_t i = 0; i < GetCalendarCount(); ++i) {
        CQPCalendarMS* calendar = GetCalendarAt(i);
        if (calendar == nullptr) {
            continue;
        }
        const CQPCalendarMSProp* record = calendar->GetCurrentState();
        CQPCalendarMS* base = record ? record->baseCalendar.Get() : nullptr;
        const auto marked = base ? batch_.find(base) : batch_.end();
        if (base == calendar || marked == batch_.end()) {
            continue;
        }
        // Deletion is tested first, so a base marked 3 is removed and not merely reported as
        // updated. SetBaseCalendar goes through Modify, which counts and announces the change
        // itself.
        if (marked->second & kFlagDeleted) {
            SetBaseCalendar(calendar, nullptr);
        } else if (marked->second & kFlagUpdated) {
            // The base changed, and moved the count then: announced here, nothing changes.
            if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
                events->PostEventCalendarMSUpdate(calendar);
            }
        }
    }
    return 0;
}
