/*
 * Ties a project's record, its outline tree and the project manager together. Dates, author and
 * company are read from the record, while the name is read from the root task, reached by way of
 * outline manager, root item and task. The setters change nothing themselves: they pass the
 * project and the value to the project manager. Creation enters the project in that manager's
 * list, and deletion takes the root task and the outline with it.
 */
#include "model/outline/project.h"

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"

namespace {
// The kernel property that supplies both dates of a new project.
constexpr int32_t kDefaultDateProperty = 0x116;
}

CQPProject::CQPProject(CZRContextT<ql_ClassID>* context) : CQPTreeItemObject(context) {}

CZRObjectT<ql_ClassID>* CQPProject::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPProject(context);
}

// The outline reference comes first and the record's fields second. Loading must follow the same
// order, or the fields would be read from the wrong place.
void CQPProject::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPProjectProp* prop = GetCurrentState();
    if (objects == nullptr || prop == nullptr) {
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, tree_manager_);
    } else {
        objects->ReadObjectRef(archive, tree_manager_);
    }
    hmp::framework::SerializeFields(archive, *objects, CQPProjectProp::Fields(*prop));
}

void CQPProject::OnCreated() {
    if (CQPProjectManager* manager = Manager()) {
        manager->AddToList(this);
    }
    auto* properties = dynamic_cast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>*>(
        GetObjectManager() ? GetObjectManager()->GetManagerByClassID(kZRClassKernelProperty)
                           : nullptr);
    CZRVariant* date = properties ? properties->GetProperty(kDefaultDateProperty) : nullptr;
    // Without the property or its value the dates keep whatever the fresh record holds.
    if (CQPProjectProp* prop = GetCurrentState(); prop != nullptr && date != nullptr) {
        // Both dates get the same value, so a property of 45000.0 makes a project that starts and
        // finishes at 45000.0. Writing straight to the record bypasses the project manager's
        // setters.
        prop->startDate = date->GetAsDouble();
        prop->finishDate = date->GetAsDouble();
    }
}

void CQPProject::OnDelete() {
    CQPTaskManager* tasks = GetTaskManagerObject(GetObjectManager());
    // The root task is found through the outline, so it has to be deleted while the outline is
    // still in place.
    if (CQPTask* root = GetTask(); root != nullptr && tasks != nullptr) {
        tasks->DeleteTask(root);
    }
    // Fetched and tested again after the task deletion, so that an outline already marked deleted
    // is not marked twice.
    if (CQPTreeItemManager* outline = GetOutline(); outline != nullptr && !outline->IsDeleted()) {
        outline->MarkDeleted();
    }
}

CQPTreeItemManager* CQPProject::GetOutline() const {
    return tree_manager_.Get();
}

// Changes the reference and nothing else. It is a member of the object and not a field of the
// record, which is why Serialize handles it separately.
void CQPProject::SetOutline(CQPTreeItemManager* manager) {
    tree_manager_ = manager;
}

CQPTreeItem* CQPProject::GetTreeItem() const {
    CQPTreeItemManager* outline = GetOutline();
    return outline ? outline->GetRoot() : nullptr;
}

// Null if the outline, its root item or the item's task is missing; callers have to expect that.
CQPTask* CQPProject::GetTask() const {
    CQPTreeItem* root = GetTreeItem();
    return root ? root->GetTaskRef() : nullptr;
}

IQPTreeItemManager* CQPProject::GetTreeItemManager() const {
    return GetOutline();
}

CQPProjectManager* CQPProject::Manager() const {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    return objects ? hmp::framework::CachedCast<CQPProjectManager>(
                         objects->GetManagerByClassID(kQPClassProjectManager))
                   : nullptr;
}

// Without a project manager the call has no effect and reports nothing. The other setters behave
// the same way.
void CQPProject::SetStartDate(double date) {
    if (CQPProjectManager* manager = Manager()) {
        manager->SetProjectStartDate(this, date);
    }
}

// Gives 0.0 when there is no record, which a caller cannot tell from a stored 0.0.
double CQPProject::GetStartDate() const {
    const CQPProjectProp* prop = State();
    return prop ? prop->startDate : 0.0;
}

void CQPProject::SetFinishDate(double date) {
    if (CQPProjectManager* manager = Manager()) {
        manager->SetProjectFinishDate(this, date);
    }
}

double CQPProject::GetFinishDate() const {
    const CQPProjectProp* prop = State();
    return prop ? prop->finishDate : 0.0;
}

void CQPProject::SetName(const std::u16string& name) {
    if (CQPProjectManager* manager = Manager()) {
        manager->SetProjectName(this, name);
    }
}

// Empty when there is no root task. The record is not consulted, so a renamed root task renames
// the project.
std::u16string CQPProject::GetName() const {
    CQPTask* root = GetTask();
    return root ? root->GetName() : std::u16string();
}

void CQPProject::SetAuthor(const std::u16string& author) {
    if (CQPProjectManager* manager = Manager()) {
        manager->SetProjectAuthor(this, author);
    }
}

std::u16string CQPProject::GetAuthor() const {
    const CQPProjectProp* prop = State();
    return prop ? prop->author : std::u16string();
}

void CQPProject::SetCompany(const std::u16string& company) {
    if (CQPProjectManager* manager = Manager()) {
        manager->SetProjectCompany(this, company);
    }
}

std::u16string CQPProject::GetCompany() const {
    const CQPProjectProp* prop = State();
    return prop ? prop->company : std::u16string();
}

IQPTask* CQPProject::GetRootTask() const {
    return GetTask();
}

// Also 0 when there is no project manager.
int32_t CQPProject::GetIndex() const {
    CQPProjectManager* manager = Manager();
    return manager ? manager->GetProjectIndex(this) : 0;
}

// Defined here because reading the id needs the full CQPProject class. The id is copied at
// posting, so a listener need not ask the deleted project for it; a null project gives -1.
CQPEventProjectDel* CQPEventManager::PostEventProjectDel(CQPProject* project) {
    return Post<CQPEventProjectDel>(project, project ? project->GetObjectID() : -1);
}
