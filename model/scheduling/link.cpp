/*
 * Answers questions about a link from its own record and hands each change to the link manager,
 * which is looked up again on every call. No setter here writes the record itself; Serialize is
 * the one method that passes its fields on directly. Getters still answer when there is no record:
 * null ends, type -1, lag 0.0 and unit 2.
 */
#include "model/scheduling/link.h"

#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"

CZRObjectT<ql_ClassID>* CQPLink::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPLink(context);
}

CQPLinkManager* CQPLink::Manager() const {
    return GetLinkManagerObject(GetObjectManager());
}

// Without a link manager the link is still created but enters no list.
void CQPLink::OnCreated() {
    if (CQPLinkManager* manager = Manager()) {
        manager->AddToList(this);
    }
}

void CQPLink::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPLinkProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQPLinkProp::Fields(*p));
}

CQPTask* CQPLink::GetFrom() const {
    const CQPLinkProp* p = State();
    return p ? p->fromTask.Get() : nullptr;
}

CQPTask* CQPLink::GetTo() const {
    const CQPLinkProp* p = State();
    return p ? p->toTask.Get() : nullptr;
}

// A task that is not a CQPTask reaches the manager as null. With no manager the result is
// kQPLinkMissingTask, whatever the task.
int32_t CQPLink::SetFromTask(IQPTask* task) {
    CQPLinkManager* manager = Manager();
    return manager ? manager->SetLinkFromTask(this, dynamic_cast<CQPTask*>(task))
                   : kQPLinkMissingTask;
}

IQPTask* CQPLink::GetFromTask() const {
    return GetFrom();
}

int32_t CQPLink::SetToTask(IQPTask* task) {
    CQPLinkManager* manager = Manager();
    return manager ? manager->SetLinkToTask(this, dynamic_cast<CQPTask*>(task))
                   : kQPLinkMissingTask;
}

IQPTask* CQPLink::GetToTask() const {
    return GetTo();
}

// Here kQPLinkMissingTask comes back when there is no manager, so it says nothing about the link's
// ends.
int32_t CQPLink::SetType(int32_t type) {
    CQPLinkManager* manager = Manager();
    return manager ? manager->SetLinkType(this, type) : kQPLinkMissingTask;
}

int32_t CQPLink::GetType() const {
    const CQPLinkProp* p = State();
    return p ? p->type : -1;
}

// Returns nothing, so a caller is not told when the lag was dropped for want of a manager.
void CQPLink::SetLag(double lag, int32_t unit) {
    if (CQPLinkManager* manager = Manager()) {
        manager->SetLinkLag(this, lag, unit);
    }
}

void CQPLink::SetLagInUnit(double value, int32_t unit) {
    if (CQPLinkManager* manager = Manager()) {
        manager->SetLinkLagInUnit(this, value, unit);
    }
}

double CQPLink::GetLag() const {
    const CQPLinkProp* p = State();
    return p ? p->lag : 0.0;
}

// The record's lag counts as days and is converted to the link's own unit on each read. Without a
// calendar manager the number of days comes back unconverted.
double CQPLink::GetLagInUnit() const {
    IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    return calendars ? calendars->ConvertFromDays(GetLag(), GetLagUnit()) : GetLag();
}

int32_t CQPLink::GetLagUnit() const {
    const CQPLinkProp* p = State();
    return p ? p->lagUnit : 2;
}
