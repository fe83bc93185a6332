/*
 * Ties a resource to a task with units, work and optional man-hour periods. Reads come from the
 * current record and fall back to null, zero or false when it is missing, while changes to units,
 * resource, task and work are handed to the assignment manager. Start and finish come from the
 * periods when a real task has some, otherwise from the task's design dates. Periods are stored
 * and loaded by a matching pair of functions that must keep the same layout.
 */
#include "model/resources/assignment.h"

#include <cmath>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/outline/event_manager.h"
#include "model/resources/assignment_alg.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task.h"

// Reads the task, resource and units at the moment of posting, so the event carries them alongside
// the assignment. A null assignment still posts, with null references and 0.0 units.
CQPEventAssignmentDel* CQPEventManager::PostEventAssignmentDel(CQPAssignment* assignment) {
    const CQPAssignmentProp* prop = assignment ? assignment->State() : nullptr;
    return Post<CQPEventAssignmentDel>(assignment, prop ? prop->task.Get() : nullptr,
                                       assignment ? assignment->GetResourceAsResource() : nullptr,
                                       prop ? prop->units : 0.0);
}

CZRObjectT<ql_ClassID>* CQPAssignment::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPAssignment(context);
}

CQPAssignmentManager* CQPAssignment::Manager() const {
    return GetAssignmentManagerObject(GetObjectManager());
}

void CQPAssignment::OnCreated() {
    if (CQPAssignmentManager* manager = Manager()) {
        manager->AddToList(this);
    }
}

void CQPAssignment::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPAssignmentProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        return;
    }
    // LoadPeriods merges into the map it is given, so periods held before the load would otherwise
    // survive next to the loaded ones.
    if (!archive.IsStoring()) {
        p->periods.clear();
    }
    hmp::framework::SerializeFields(archive, *objects, CQPAssignmentProp::Fields(*p));
}

void CQPAssignmentProp::StorePeriods(CZRArch& archive, const PeriodMap& periods) {
    // The layout is a 32-bit count, then start, finish and work for each period. LoadPeriods reads
    // in this order, so both must change together.
    archive << static_cast<int32_t>(periods.size());
    for (const auto& [start, rest] : periods) {
        archive << start << rest.first << rest.second;
    }
}

void CQPAssignmentProp::LoadPeriods(CZRArch& archive, PeriodMap& periods) {
    int32_t count = 0;
    archive >> count;
    // 24 is the size in bytes of one stored period, three doubles of 8 bytes. When the check
    // fails, the map stays as it was.
    if (!archive.CheckCount(count, 24)) {
        return;
    }
    // What the map held comes first, so a period read with the same start replaces it.
    std::vector<PeriodMap::value_type> read(periods.begin(), periods.end());
    read.reserve(read.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double start = 0.0;
        double finish = 0.0;
        double work = 0.0;
        // One at a time: a chain would go on through the stream interface's virtual calls.
        archive >> start;
        archive >> finish;
        archive >> work;
        if (archive.IsFailed()) {
            break;
        }
        // A damaged period (no number, or no length) would poison the order or the rates.
        if (!std::isfinite(start) || !std::isfinite(finish) || !std::isfinite(work) ||
            !(finish > start)) {
            // All three values are already consumed, so skipping keeps the stream aligned on the
            // next period. A period from 5 to 5 or from 5 to 4 is dropped, while one with zero
            // work is kept.
            continue;
        }
        read.emplace_back(start, std::pair<double, double>(finish, work));
    }
    // A later period with the same start replaces the earlier one; the periods read before a
    // failed read are kept.
    periods = PeriodMap(std::move(read));
}

CQPTask* CQPAssignment::GetTaskObject() const {
    const CQPAssignmentProp* prop = State();
    return prop ? prop->task.Get() : nullptr;
}

CQPResAssignObject* CQPAssignment::GetResourceObject() const {
    const CQPAssignmentProp* prop = State();
    return prop ? prop->resource.Get() : nullptr;
}

CQPResource* CQPAssignment::GetResourceAsResource() const {
    CQPResAssignObject* resource = GetResourceObject();
    // A resource's class id is that of CQPResource and of nothing else: no cast to look up.
    if (resource != nullptr && resource->GetClassID() == kQPClassResource) {
        return static_cast<CQPResource*>(resource);
    }
    return hmp::framework::CachedCast<CQPResource>(resource);
}

int32_t CQPAssignment::GetResourceType() const {
    CQPResource* resource = GetResourceAsResource();
    // Without a resource the type reads as material, whereas GetWork asks for an actual material
    // resource before it skips the conversion.
    return resource ? resource->GetType() : kQPResourceMaterial;
}

double CQPAssignment::GetWorkValue() const {
    const CQPAssignmentProp* prop = State();
    return prop ? prop->work : 0.0;
}

// Material costs units times the standard rate; for work the units act as a percentage. With 50
// units at rate 20, material gives 1000 and work gives 10. Other types, or no resource, cost 0.
double CQPAssignment::GetCostByUnits() const {
    CQPResource* resource = GetResourceAsResource();
    if (resource == nullptr) {
        return 0.0;
    }
    const double units = GetUnits();
    switch (resource->GetType()) {
        case kQPResourceMaterial:
            return units * resource->GetStandardRate();
        case kQPResourceWork:
            return units * resource->GetStandardRate() * 0.01;
        default:
            return 0.0;
    }
}

void CQPAssignment::SetUnits(double units) {
    // The record is not touched here; without a manager the new value is silently dropped, as in
    // the other setters.
    if (CQPAssignmentManager* manager = Manager()) {
        manager->SetAssignmentUnits(this, units);
    }
}

double CQPAssignment::GetUnits() const {
    const CQPAssignmentProp* prop = State();
    return prop ? prop->units : 0.0;
}

void CQPAssignment::SetResource(IQPResource* resource) {
    auto* model_resource = hmp::framework::CachedCast<CQPResource>(resource);
    CQPAssignmentManager* manager = Manager();
    // When the cast yields null the assignment keeps its resource, so this call cannot detach one.
    // SetTask follows the same rule.
    if (model_resource != nullptr && manager != nullptr) {
        manager->SetAssignmentResource(this, model_resource);
    }
}

IQPResource* CQPAssignment::GetResource() const {
    return GetResourceObject();
}

void CQPAssignment::SetTask(IQPTask* task) {
    auto* model_task = hmp::framework::CachedCast<CQPTask>(task);
    CQPAssignmentManager* manager = Manager();
    if (model_task != nullptr && manager != nullptr) {
        manager->SetAssignmentTask(this, model_task);
    }
}

IQPTask* CQPAssignment::GetTask() const {
    return GetTaskObject();
}

void CQPAssignment::SetWork(double value, int32_t unit) {
    if (CQPAssignmentManager* manager = Manager()) {
        // The value goes on unconverted together with its unit, so turning it into the stored form
        // is left to the manager.
        manager->SetAssignmentWork(this, value, unit);
    }
}

double CQPAssignment::GetWork(int32_t unit) const {
    const double work = GetWorkValue();
    CQPResource* resource = GetResourceAsResource();
    // Work is stored in days. Unit 2 and material resources get the stored number as it is; other
    // units go through the calendar manager, and without one the number of days is returned.
    if (unit == 2 || (resource != nullptr && resource->GetType() == kQPResourceMaterial)) {
        return work;
    }
    const IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    return calendars ? calendars->ConvertFromDays(work, unit) : work;
}

bool CQPAssignment::GetStart(double& date) const {
    // One read of the record for both the task and the periods; the task's kind is read only
    // when there are periods.
    const CQPAssignmentProp* prop = State();
    CQPTask* task = prop ? prop->task.Get() : nullptr;
    if (task == nullptr) {
        // The date is left untouched on failure, so callers must test the result before using it.
        return false;
    }
    if (!prop->periods.empty() && task->IsTask()) {
        // Periods are keyed by start, so the first key is the earliest start.
        date = prop->periods.begin()->first;
    } else {
        date = task->GetDesignStartDate();
    }
    return true;
}

bool CQPAssignment::GetFinish(double& date) const {
    // One read of the record for both the task and the periods; the task's kind is read only
    // when there are periods.
    const CQPAssignmentProp* prop = State();
    CQPTask* task = prop ? prop->task.Get() : nullptr;
    if (task == nullptr) {
        return false;
    }
    if (!prop->periods.empty() && task->IsTask()) {
        // Takes the finish of the period that starts last: with periods 1 to 4 and 6 to 8 the
        // result is 8. It is the latest finish as long as no earlier period runs past it.
        date = prop->periods.rbegin()->second.first;
    } else {
        date = task->GetDesignFinishDate();
    }
    return true;
}

bool CQPAssignment::GetSpan(double& start, double& finish) const {
    const CQPAssignmentProp* prop = State();
    CQPTask* task = prop ? prop->task.Get() : nullptr;
    if (task == nullptr) {
        return false;
    }
    // One test picks the source for both ends, so a span never mixes a period's date with a design
    // date. The results match GetStart and GetFinish.
    if (!prop->periods.empty() && task->IsTask()) {
        start = prop->periods.begin()->first;
        finish = prop->periods.rbegin()->second.first;
    } else {
        start = task->GetDesignStartDate();
        finish = task->GetDesignFinishDate();
    }
    return true;
}

IteratorT<IQPAssignment::SQPManHourPeriod> CQPAssignment::CreatePeriodIterator() const {
    // The iterator takes a non-const assignment, hence the cast. The reverse version differs only
    // in passing -1 instead of 1.
    return IteratorT<SQPManHourPeriod>(
        std::make_unique<CIteratorAlgManHourPeriods>(const_cast<CQPAssignment*>(this), 1));
}

IteratorT<IQPAssignment::SQPManHourPeriod> CQPAssignment::CreateReversePeriodIterator() const {
    return IteratorT<SQPManHourPeriod>(
        std::make_unique<CIteratorAlgManHourPeriods>(const_cast<CQPAssignment*>(this), -1));
}
