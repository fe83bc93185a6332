/*
 * Gives a resource its life cycle, its stored fields and its figures. Getters read the resource's
 * own record and answer a fixed fallback when there is none, while setters and the cost, work and
 * overallocation queries pass the resource itself to the manager, which is looked up afresh on
 * each call. Creation enters the resource in the manager's list and names it, and deletion takes
 * its calendar along. Without a manager, setters do nothing and queries answer zero, false or -1.
 */
#include "model/resources/resource.h"

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"

namespace {
// Both ids go to MakeNumberedName in this order; they are plain int32_t, so swapping them would
// still compile.
constexpr int32_t kResourceNameProperty = 0x114;
constexpr int32_t kResourceCounterProperty = 0x115;
}  // namespace

// Only constructs the object: joining the list and naming wait for OnCreated. The pointer comes
// from new and is not kept here.
CZRObjectT<ql_ClassID>* CQPResource::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPResource(context);
}

CQPResourceManager* CQPResource::Manager() const {
    return GetResourceManagerObject(GetObjectManager());
}

void CQPResource::OnCreated() {
    if (CQPResourceManager* manager = Manager()) {
        manager->AddToList(this);
    }
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // Stays null when there is no object manager, so the test on properties below also covers the
    // objects->IsLoading() call after it.
    auto* properties =
        objects ? hmp::framework::CachedCast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>>(
                      objects->GetManagerByClassID(kZRClassKernelProperty))
                : nullptr;
    // A loaded or pasted resource reads its own name; numbering it would move the counter on.
    if (CQPResourceProp* prop = GetCurrentState();
        prop != nullptr && properties != nullptr && !objects->IsLoading()) {
        // Written straight to the record and not through SetName, so the manager's SetResourceName
        // plays no part in the first name.
        prop->name = properties->MakeNumberedName(kResourceNameProperty, kResourceCounterProperty);
    }
}

void CQPResource::OnDelete() {
    // GetCalendarMS reads the record, so this depends on the record still being there; with a null
    // record no calendar would be found and none deleted.
    CQPCalendarMS* calendar = GetCalendarMS();
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(GetObjectManager());
    // The calendar manager never deletes the document's standard calendar.
    if (calendar != nullptr && calendars != nullptr) {
        calendars->DeleteCalendar(calendar);
    }
}

// CQPResourceProp::Fields decides which fields are stored; a field left out there is not carried
// by the archive. Without a current record the archive is left untouched.
void CQPResource::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPResourceProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQPResourceProp::Fields(*p));
}

void CQPResource::SetCalendarMS(CQPCalendarMS* calendar) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceCalendar(this, calendar);
    }
}

CQPCalendarMS* CQPResource::GetCalendarMS() const {
    const CQPResourceProp* prop = State();
    return prop ? prop->calendar.Get() : nullptr;
}

// The interface type is narrowed to the model's class first. A null calendar or one of another
// class fails the cast and returns 0 with the old calendar kept, so clearing has to go through
// SetCalendarMS(nullptr).
int32_t CQPResource::SetCalendar(IQPCalendarMS* calendar) {
    auto* model_calendar = dynamic_cast<CQPCalendarMS*>(calendar);
    if (model_calendar == nullptr) {
        return 0;
    }
    SetCalendarMS(model_calendar);
    return 1;
}

IQPCalendarMS* CQPResource::GetCalendar() const {
    return GetCalendarMS();
}

// The setters from here on share one form: the manager receives this resource and the new value,
// and the record is not touched here.
void CQPResource::SetName(const std::u16string& name) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceName(this, name);
    }
}
// Returns a copy, so the text stays valid after the record changes; empty without a record.
std::u16string CQPResource::GetName() const {
    return Read([](const CQPResourceProp& p) { return p.name; });
}
void CQPResource::SetNote(const std::u16string& note) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceNote(this, note);
    }
}
std::u16string CQPResource::GetNote() const {
    return Read([](const CQPResourceProp& p) { return p.note; });
}
void CQPResource::SetHyperlink(const std::u16string& hyperlink) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceHyperlink(this, hyperlink);
    }
}
std::u16string CQPResource::GetHyperlink() const {
    return Read([](const CQPResourceProp& p) { return p.hyperlink; });
}
void CQPResource::SetEmail(const std::u16string& email) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceEmail(this, email);
    }
}
std::u16string CQPResource::GetEmail() const {
    return Read([](const CQPResourceProp& p) { return p.email; });
}
void CQPResource::SetType(int32_t type) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceType(this, type);
    }
}
int32_t CQPResource::GetType() const {
    // A deleted resource reads as material: it works on nothing.
    const CQPResourceProp* prop = State();
    return prop ? prop->type : kQPResourceMaterial;
}
void CQPResource::SetStandardRate(double rate) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceStandardRate(this, rate);
    }
}
double CQPResource::GetStandardRate() const {
    return Read([](const CQPResourceProp& p) { return p.standardRate; });
}
void CQPResource::SetRateUnit(int32_t unit) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceRateUnit(this, unit);
    }
}
// Spelled out instead of using Read, whose fallback would be 0; without a record the unit reads as
// 2.
int32_t CQPResource::GetRateUnit() const {
    const CQPResourceProp* prop = State();
    return prop ? prop->rateUnit : 2;
}
void CQPResource::SetCostAccrual(int32_t costAccrual) {
    if (CQPResourceManager* manager = Manager()) {
        manager->SetResourceCostAccrual(this, costAccrual);
    }
}
int32_t CQPResource::GetCostAccrual() const {
    return Read([](const CQPResourceProp& p) { return p.costAccrual; });
}

int32_t CQPResource::GetIndex() const {
    CQPResourceManager* manager = Manager();
    return manager ? manager->GetResourceIndex(this) : -1;
}

// A null project answers 0.0 and is not taken as a request for all projects; GetCost is the call
// that takes no project.
double CQPResource::GetCostInProject(double from, double to, IQPProject* project,
                                     bool includeMirrors) const {
    CQPResourceManager* manager = Manager();
    return project && manager
               ? manager->GetResourceCostInProject(this, from, to, project, includeMirrors)
               : 0.0;
}
double CQPResource::GetCostOnTask(double from, double to, IQPTask* task) const {
    CQPResourceManager* manager = Manager();
    return task && manager ? manager->GetResourceCostOnTask(this, from, to, task) : 0.0;
}
double CQPResource::GetCost(double from, double to) const {
    CQPResourceManager* manager = Manager();
    return manager ? manager->GetResourceCost(this, from, to) : 0.0;
}
double CQPResource::GetWorkInProject(double from, double to, IQPProject* project,
                                     bool includeMirrors) const {
    CQPResourceManager* manager = Manager();
    return project && manager
               ? manager->GetResourceWorkInProject(this, from, to, project, includeMirrors)
               : 0.0;
}
double CQPResource::GetWorkOnTask(double from, double to, IQPTask* task) const {
    CQPResourceManager* manager = Manager();
    return task && manager ? manager->GetResourceWorkOnTask(this, from, to, task) : 0.0;
}
double CQPResource::GetWork(double from, double to) const {
    CQPResourceManager* manager = Manager();
    return manager ? manager->GetResourceWork(this, from, to) : 0.0;
}
bool CQPResource::IsOverallocated(double from, double to) const {
    CQPResourceManager* manager = Manager();
    return manager && manager->IsResourceOverallocated(this, from, to);
}
bool CQPResource::GetOverallocations(std::vector<SQPOverallocationPeriod>& periods) const {
    CQPResourceManager* manager = Manager();
    if (manager == nullptr) {
        // Emptied so that entries left from the caller's earlier use are not taken for results.
        periods.clear();
        return false;
    }
    return manager->GetResourceOverallocations(this, periods);
}
