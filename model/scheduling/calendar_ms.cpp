/*
 * Backs a calendar object that keeps its own data in one undoable record and passes most of the
 * work on. A setter looks up the kernel's calendar manager and hands it the change; a query goes
 * to the resolver base class, which works from GetCalendarData and GetBaseResolver; working-time
 * arithmetic goes to functions in hmp::model. Saving and loading rely on one field order, so
 * StoreData and LoadData, like StoreDay and LoadDay, have to change together. The iterators at the
 * end walk live lists, not copies.
 */
#include "model/scheduling/calendar_ms.h"

#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/scheduling/calendar_alg_full.h"
#include "model/scheduling/calendar_manager_ms.h"

namespace {

// What a deleted calendar answers: a record of new days.
const CQPCalendarMSData& EmptyCalendarData() {
    // Callers get a reference, so the fallback has to outlive the call. It is shared between
    // calendars without a record and therefore const.
    static const CQPCalendarMSData data;
    return data;
}

// The order is the one LoadDay reads. After the count, two intervals take 2 x 16 = 32 bytes, the
// size LoadDay's check is based on.
void StoreDay(CZRArch& archive, const SQPCalendarDay& day) {
    archive << day.isDefault << day.isWorking << static_cast<int32_t>(day.intervals.size());
    for (const SQPWorkingInterval& interval : day.intervals) {
        archive << interval.start << interval.end;
    }
}

// With withDefault false the data holds no default flag, and day.isDefault keeps the value it had
// before the call.
void LoadDay(CZRArch& archive, SQPCalendarDay& day, bool withDefault) {
    if (withDefault) {
        archive >> day.isDefault;
    }
    int32_t count = 0;
    archive >> day.isWorking >> count;
    // Each interval takes 16 bytes; a count the data cannot hold is damage.
    if (!archive.CheckCount(count, 16)) {
        return;
    }
    day.intervals.clear();
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        SQPWorkingInterval interval;
        archive >> interval.start >> interval.end;
        day.intervals.push_back(interval);
    }
}

}  // namespace

CQPCalendarMS::CQPCalendarMS(CZRContextT<ql_ClassID>* context)
    : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPCalendarMS::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPCalendarMS(context);
}

CZRObjectT<ql_ClassID>* CQPWPCalendarMS::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPWPCalendarMS(context);
}

// Looks the manager up on each call instead of keeping a pointer. When it is null, for instance
// without a context, the setters below drop the change silently and the two functions that add
// intervals return false.
CQPCalendarManagerMS* CQPCalendarMS::GetManager() const {
    auto* context = GetContext();
    return context ? GetCalendarManagerMS(context->GetObjectManager()) : nullptr;
}

const CQPCalendarMSProp* CQPCalendarMS::Record() const {
    // Reading creates the first record of a fresh object; that is not a change of its data.
    return const_cast<CQPCalendarMS*>(this)->GetCurrentState();
}

// Gives a reference into the live record, not a copy. A deleted calendar gets the shared default
// data, so callers need no null test.
const CQPCalendarMSData& CQPCalendarMS::GetCalendarData() const {
    const CQPCalendarMSProp* record = Record();
    return record ? record->data : EmptyCalendarData();
}

const CQPCalendarResolver* CQPCalendarMS::GetBaseResolver() const {
    const CQPCalendarMSProp* record = Record();
    return record ? record->baseCalendar.Get() : nullptr;
}

void CQPCalendarMS::OnCreated() {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->AddCalendar(this);
    }
}

// The 7 is a literal that LoadData reads and ignores: the weekDays container fixes the number of
// days in both directions. The base calendar is not part of this data.
void CQPCalendarMSProp::StoreData(CZRArch& archive, const CQPCalendarMSData& data) {
    archive.WriteWString(data.name);
    archive << int32_t{7};
    for (const SQPCalendarDay& day : data.weekDays) {
        StoreDay(archive, day);
    }
    archive << static_cast<int32_t>(data.exceptedDays.size());
    for (const auto& [number, day] : data.exceptedDays) {
        archive << number;
        StoreDay(archive, day);
    }
}

void CQPCalendarMSProp::LoadData(CZRArch& archive, CQPCalendarMSData& data, int32_t version) {
    const bool withDefault = version > 3;
    archive.ReadWString(data.name);
    int32_t seven = 0;
    archive >> seven;  // always 7; not needed to read
    for (SQPCalendarDay& day : data.weekDays) {
        LoadDay(archive, day, withDefault);
    }
    // The minimum is 4 bytes for the number, 1 for each flag and 4 for the interval count: 4 + 1 +
    // 1 + 4 = 10, or 9 without the default flag. A count of 100 thus needs at least 1000 bytes.
    int32_t count = 0;
    archive >> count;
    // An excepted day takes at least its number, flags and interval count.
    if (!archive.CheckCount(count, withDefault ? 10 : 9)) {
        return;
    }
    data.exceptedDays.clear();
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t number = 0;
        archive >> number;
        // The index operator creates the day if its number is new. A number that comes twice lands
        // in the same entry, where LoadDay clears the earlier intervals first.
        LoadDay(archive, data.exceptedDays[number], withDefault);
    }
}

// With an object manager the record's field list drives both directions and the base is an object
// reference. Without one, name and days are handled directly and an integer follows them. A
// deleted calendar reads and writes nothing.
void CQPCalendarMS::Serialize(CZRArch& archive) {
    CQPCalendarMSProp* record = GetCurrentState();
    if (record == nullptr) {
        return;
    }
    CZRObjectManagerT<ql_ClassID>* objects =
        GetContext() ? GetContext()->GetObjectManager() : nullptr;
    if (objects != nullptr) {
        hmp::framework::SerializeFields(archive, *objects, CQPCalendarMSProp::Fields(*record));
        // Runs after storing and loading alike, to keep the id held in the data in line with the
        // record's reference.
        record->data.baseCalendarId = record->baseCalendar.GetObjectID();
        return;
    }
    // Outside a kernel the base calendar goes by id alone.
    if (archive.IsStoring()) {
        CQPCalendarMSProp::StoreData(archive, record->data);
        archive << int32_t{-1};
        return;
    }
    // StoreDay writes the default flag unconditionally, so the version passed here has to be above
    // 3; with 11, withDefault becomes true.
    CQPCalendarMSProp::LoadData(archive, record->data, 11);
    int32_t id = -1;
    archive >> id;
    // There is no object manager to resolve the id, so an earlier reference is dropped rather than
    // left to contradict it.
    record->baseCalendar = CZRObjectPtrT<CQPCalendarMS, ql_ClassID>();
    record->data.baseCalendarId = id;
}

bool CQPCalendarMS::AddWorkingTime(double start, double work, double& finish,
                                   hmp::model::WorkingTimeCollector* collector) const {
    // The hmp::model qualifier is needed here and in the functions below: the bare name would find
    // the member itself, whose parameters do not fit.
    return hmp::model::AddWorkingTime(*this, start, work, finish, collector);
}
bool CQPCalendarMS::GetWorkingTimeBetween(double start, double finish, double& work,
                                          hmp::model::WorkingTimeCollector* collector) const {
    return hmp::model::GetWorkingTimeBetween(*this, start, finish, work, collector);
}
bool CQPCalendarMS::SubtractWorkingTime(double finish, double work, double& start,
                                        hmp::model::WorkingTimeCollector* collector) const {
    return hmp::model::SubtractWorkingTime(*this, finish, work, start, collector);
}
double CQPCalendarMS::GetNextWorkingMoment(double date) const {
    return hmp::model::GetNextWorkingMoment(*this, date);
}
double CQPCalendarMS::GetPreviousWorkingMoment(double date) const {
    return hmp::model::GetPreviousWorkingMoment(*this, date);
}
double CQPCalendarMS::GetDayStart(double date) const {
    return hmp::model::GetDayStart(*this, date);
}
double CQPCalendarMS::GetDayFinish(double date) const {
    return hmp::model::GetDayFinish(*this, date);
}
double CQPCalendarMS::GetWorkingTimeInDay(double date, double from, double to, bool useFrom,
                                          bool useTo,
                                          hmp::model::WorkingTimeCollector* collector) const {
    return hmp::model::GetWorkingTimeInDay(*this, date, from, to, useFrom, useTo, collector);
}

void CQPCalendarMS::SetName(const std::u16string& name) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->SetName(this, name);
    }
}
std::u16string CQPCalendarMS::GetName() const {
    return GetCalendarData().name;
}
void CQPCalendarMS::SetBaseCalendar(IQPCalendarMS* calendar) {
    CQPCalendarManagerMS* manager = GetManager();
    // The cast gives null for a null argument and for a calendar of another class. The test below
    // lets just the first through as a null base; otherwise the second would reach the manager
    // looking the same.
    auto* base = dynamic_cast<CQPCalendarMS*>(calendar);
    // A calendar of another kind cannot be a base.
    if (manager != nullptr && (calendar == nullptr || base != nullptr)) {
        manager->SetBaseCalendar(this, base);
    }
}
IQPCalendarMS* CQPCalendarMS::GetBaseCalendar() const {
    const CQPCalendarMSProp* record = Record();
    return record ? record->baseCalendar.Get() : nullptr;
}
void CQPCalendarMS::SetWeekDayDefault(int32_t day, bool isDefault) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->SetWeekDayDefault(this, day, isDefault);
    }
}
// The qualified name matters in this and the similar getters below: a plain IsWeekDayDefault(day)
// would call this override again without end.
bool CQPCalendarMS::IsWeekDayDefault(int32_t day) const {
    return CQPCalendarResolver::IsWeekDayDefault(day);
}
void CQPCalendarMS::SetWeekDayWorking(int32_t day, bool working) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->SetWeekDayWorking(this, day, working);
    }
}
bool CQPCalendarMS::IsWeekDayWorking(int32_t day) const {
    return CQPCalendarResolver::IsWeekDayWorking(day);
}
void CQPCalendarMS::ClearWeekDayIntervals(int32_t day) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->ClearWeekDayIntervals(this, day);
    }
}
bool CQPCalendarMS::AddWeekDayInterval(int32_t day, double start, double end) {
    CQPCalendarManagerMS* manager = GetManager();
    return manager != nullptr && manager->AddWeekDayInterval(this, day, start, end);
}
int32_t CQPCalendarMS::GetWeekDayIntervalCount(int32_t day) const {
    return CQPCalendarResolver::GetWeekDayIntervalCount(day);
}
SQPWorkingInterval CQPCalendarMS::GetWeekDayInterval(int32_t day, int32_t i) const {
    return CQPCalendarResolver::GetWeekDayInterval(day, i);
}
bool CQPCalendarMS::IsExceptedDay(double date) const {
    return CQPCalendarResolver::IsExceptedDay(date);
}
void CQPCalendarMS::SetExceptedDay(double date, bool excepted) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->SetExceptedDay(this, date, excepted);
    }
}
void CQPCalendarMS::ClearExceptedDays() {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->ClearExceptedDays(this);
    }
}
void CQPCalendarMS::SetExceptedDayWorking(double date, bool working) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->SetExceptedDayWorking(this, date, working);
    }
}
bool CQPCalendarMS::IsExceptedDayWorking(double date) const {
    return CQPCalendarResolver::IsExceptedDayWorking(date);
}
// The iterator points into the record's own map. Finish the walk before changing the excepted
// days: erasing the entry it stands on would leave it invalid.
IteratorT<double> CQPCalendarMS::CreateExceptedDayIterator() const {
    const auto& days = GetCalendarData().exceptedDays;
    return IteratorT<double>(
        std::make_unique<CQPExceptedDayIteratorAlgorithm>(&days, days.begin()));
}
void CQPCalendarMS::ClearExceptedDayIntervals(double date) {
    if (CQPCalendarManagerMS* manager = GetManager()) {
        manager->ClearExceptedDayIntervals(this, date);
    }
}
bool CQPCalendarMS::AddExceptedDayInterval(double date, double start, double end) {
    CQPCalendarManagerMS* manager = GetManager();
    return manager != nullptr && manager->AddExceptedDayInterval(this, date, start, end);
}
int32_t CQPCalendarMS::GetExceptedDayIntervalCount(double date) const {
    return CQPCalendarResolver::GetExceptedDayIntervalCount(date);
}
SQPWorkingInterval CQPCalendarMS::GetExceptedDayInterval(double date, int32_t i) const {
    return CQPCalendarResolver::GetExceptedDayInterval(date, i);
}
bool CQPCalendarMS::IsWorkingDate(double date) const {
    return CQPCalendarResolver::IsWorkingDate(date);
}
int32_t CQPCalendarMS::GetDateIntervalCount(double date) const {
    return CQPCalendarResolver::GetDateIntervalCount(date);
}
SQPWorkingInterval CQPCalendarMS::GetDateInterval(double date, int32_t i) const {
    return CQPCalendarResolver::GetDateInterval(date, i);
}

// Iterators.

CCalendarAlgFull::CCalendarAlgFull(CQPCalendarManagerMS* manager, int32_t direction)
    : manager_(manager),
      index_(direction >= 0 ? 0 : (manager ? manager->GetCalendarCount() - 1 : -1)),
      direction_(direction >= 0 ? 1 : -1) {}

void CCalendarAlgFull::Clone(std::unique_ptr<IteratorAlgorithmT<CQPCalendarMS*>>& out) const {
    auto copy = std::make_unique<CCalendarAlgFull>(manager_, direction_);
    copy->index_ = index_;
    out = std::move(copy);
}

// The index can stand one step outside the list but no further. With three calendars a reverse
// walk goes 2, 1, 0, -1; another Next computes -2 and is set back to -1, so a single Prev returns
// to 0. The count is read on each step because the list can change during a walk.
void CCalendarAlgFull::Next() {
    const int32_t count = manager_ ? manager_->GetCalendarCount() : 0;
    index_ += direction_;
    if (index_ >= count) {
        index_ = count;
    } else if (index_ < 0) {
        index_ = -1;
    }
}

void CCalendarAlgFull::Prev() {
    const int32_t count = manager_ ? manager_->GetCalendarCount() : 0;
    index_ -= direction_;
    if (index_ >= count) {
        index_ = count;
    } else if (index_ < 0) {
        index_ = -1;
    }
}

bool CCalendarAlgFull::IsDone() const {
    return manager_ == nullptr || index_ < 0 || index_ >= manager_->GetCalendarCount();
}

CQPCalendarMS* CCalendarAlgFull::GetCurrent(CQPCalendarMS*& out) const {
    out = IsDone() ? nullptr : manager_->GetCalendarAt(index_);
    return out;
}

// Direction is left out: a forward and a reverse iterator at index 1 of the same manager are at
// the same position.
bool CCalendarAlgFull::IsSamePosition(const IteratorAlgorithmT<CQPCalendarMS*>& other) const {
    const auto* that = dynamic_cast<const CCalendarAlgFull*>(&other);
    return that != nullptr && that->manager_ == manager_ && that->index_ == index_;
}

CQPExceptedDayIteratorAlgorithm::CQPExceptedDayIteratorAlgorithm(const DayMap* days,
                                                                 DayMap::const_iterator position)
    : days_(days), position_(position) {}

void CQPExceptedDayIteratorAlgorithm::Clone(
    std::unique_ptr<IteratorAlgorithmT<double>>& out) const {
    out = std::make_unique<CQPExceptedDayIteratorAlgorithm>(days_, position_);
}

void CQPExceptedDayIteratorAlgorithm::Next() {
    if (position_ != days_->end()) {
        ++position_;
    }
}

// Stays on the first day, unlike CCalendarAlgFull, which can step to -1, so IsDone here has one
// end to test.
void CQPExceptedDayIteratorAlgorithm::Prev() {
    if (position_ != days_->begin()) {
        --position_;
    }
}

bool CQPExceptedDayIteratorAlgorithm::IsDone() const {
    return position_ == days_->end();
}

// The 0.0 given at the end is also what day number 0 gives; IsDone tells them apart.
double CQPExceptedDayIteratorAlgorithm::GetCurrent(double& out) const {
    out = IsDone() ? 0.0 : static_cast<double>(position_->first);
    return out;
}

bool CQPExceptedDayIteratorAlgorithm::IsSamePosition(
    const IteratorAlgorithmT<double>& other) const {
    const auto* that = dynamic_cast<const CQPExceptedDayIteratorAlgorithm*>(&other);
    // The maps are compared first because comparing iterators of different containers is
    // undefined.
    return that != nullptr && that->days_ == days_ && that->position_ == position_;
}
