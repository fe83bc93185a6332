/*
 * Keeps the project list and alters it inside kernel transactions, with the events posted before
 * the transaction closes. A new project is built in one go: the project and its outline are
 * created, joined, given a root item and then a root task that carries the name and start date.
 * The setters share one path: compare with the stored value, open a transaction, write into the
 * project's current record, post the event where there is one, close. The save and load hooks
 * carry outlines along with their projects, vet the loaded item graph and then announce what was
 * pasted. A position equal to the list's length stands for "not listed" throughout.
 */
#include "model/outline/project_manager.h"

#include <cmath>
#include <set>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/pointer_index.h"
#include "framework/persistence/arch.h"
#include "framework/services/numeric.h"
#include "model/manager_list.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_alg_full.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"

namespace {
// Both keys go together into MakeNumberedName, which AddProject uses to name a new root task.
constexpr int32_t kProjectNameProperty = 0x112;
constexpr int32_t kProjectCounterProperty = 0x113;
}  // namespace

CQPProjectManager::CQPProjectManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPProjectManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPProjectManager(context);
}

void CQPProjectManager::Serialize(CZRArch& archive) {
    SerializeManagerRecord(archive, GetObjectManager(), GetCurrentStateAs<CQPProjectManagerProp>());
}

// AddProject asks the object manager for the first two of these classes by the same ids.
void CQPProjectManager::GetClassCreators(CreatorMap& creators) {
    creators[kQPClassProject] = &CQPProject::Create;
    creators[kQPClassTreeItemManager] = &CQPTreeItemManager::Create;
    creators[kQPClassTreeItem] = &CQPTreeItem::Create;
}

// Widens the set of objects to save: a project brings its outline's id with it. Ids of other kinds
// of objects fail the cast and add nothing.
void CQPProjectManager::OnSaveObjects(std::vector<int32_t>& object_ids) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // The count is fixed up front because the loop appends to the vector it reads. With ids {4,
    // 9}, where 4 is a project whose outline is 7, the vector ends as {4, 9, 7} and the loop stops
    // before the 7.
    const size_t count = object_ids.size();
    for (size_t i = 0; objects != nullptr && i < count; ++i) {
        auto* project = dynamic_cast<CQPProject*>(objects->FindObjectById(object_ids[i], false));
        CQPTreeItemManager* outline = project ? project->GetOutline() : nullptr;
        // Ids are looked up in this object manager, so an outline held by another one must not be
        // added.
        if (outline != nullptr && outline->GetObjectManager() == objects) {
            object_ids.push_back(outline->GetObjectID());
        }
    }
}

// Works on the live items one by one: walk the parent chain, prune the lists, then check that
// listed items point back. Pruning edits the loaded records, so lists may already have changed
// when a later item makes the result false.
bool CQPProjectManager::OnCheckLoad() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return true;
    }
    std::vector<CQPTreeItem*> items;
    for (const auto& [id, object] : objects->GetObjects()) {
        auto* item = hmp::framework::CachedCast<CQPTreeItem>(object);
        if (item != nullptr && !item->IsDeleted()) {
            items.push_back(item);
        }
    }
    // Every parent chain must end. Each item is walked once: a walk stops at an item whose
    // chain is known to end (true), and meeting one of its own items (false) is a cycle.
    // Each walked item maps to 1 once its chain is known to end, to 0 while it is being walked.
    hmp::framework::PointerIndex ends;
    ends.Reserve(items.size());
    std::vector<const CQPTreeItem*> chain;
    for (CQPTreeItem* item : items) {
        chain.clear();
        // With parents A to B to C, the walk from A marks all three, and the later walk from B
        // finds 1 at once and stops with an empty chain. If B's parent were A instead, the walk
        // from A would mark A and B with 0, meet A again and refuse the load.
        for (const CQPTreeItem* p = item; p != nullptr; p = p->GetParentItem()) {
            const size_t known = ends.Find(p);
            if (known != hmp::framework::PointerIndex::kNone) {
                if (known == 0) {
                    return false;
                }
                break;
            }
            ends.Set(p, 0);
            chain.push_back(p);
        }
        for (const CQPTreeItem* walked : chain) {
            // This must happen before the next item is walked. A parent left at 0 would look like
            // a cycle to the second of two siblings, and a sound outline would be refused.
            ends.Set(walked, 1);
        }
        CQPTreeItemProp* prop = item->GetCurrentState();
        const auto gone = [](const auto& ref) { return ref.IsNull() || ref->IsDeleted(); };
        // Pruning comes before the two loops below because they dereference each entry, and
        // because a reference to an item left out of a paste is no damage.
        std::erase_if(prop->children, gone);
        std::erase_if(prop->linkedItems, gone);
        // A listed child names its lister as parent: otherwise one of the two records is damaged
        // and the child would hang outside its outline.
        for (const auto& child : prop->children) {
            if (child->GetParentItem() != item) {
                return false;
            }
        }
        for (const auto& linked : prop->linkedItems) {
            // Links are one level deep: SetMaster resolves the master before linking, and
            // SetObjectEverywhere visits just the master and its direct linked items.
            if (linked->GetMaster() != item || linked->GetLinkedItemCount() != 0) {
                return false;
            }
        }
    }
    return true;
}

// Projects are announced in a first pass, so their add events are posted ahead of those for the
// items in the second.
void CQPProjectManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                        std::map<int32_t, int32_t> parameters) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPEventManager* events = GetEventManager(objects);
    if (objects == nullptr || events == nullptr) {
        return;
    }
    const std::set<int32_t> pasted(object_ids.begin(), object_ids.end());
    for (int32_t id : object_ids) {
        if (auto* project = dynamic_cast<CQPProject*>(objects->FindObjectById(id, true))) {
            events->PostEventProjectAdd(project);
        }
    }
    for (int32_t id : object_ids) {
        auto* item = dynamic_cast<CQPTreeItem*>(objects->FindObjectById(id, true));
        // Items pasted without their outline are placed by the target outline.
        CQPTreeItemManager* outline = item ? item->GetManager() : nullptr;
        // An item is handled here only if its outline's id is among the loaded ids. With ids {10,
        // 11, 12}, an item 11 whose outline is 10 goes on, while an item 12 whose outline is 3 is
        // skipped.
        if (outline == nullptr || pasted.count(outline->GetObjectID()) == 0) {
            continue;
        }
        CQPTreeItemProp* prop = item->GetCurrentState();
        // The links are cleared straight in the record. SetMaster(nullptr) would also edit the
        // linked list of the former master.
        prop->linkedItems.clear();
        prop->master = nullptr;
        if (auto* task = dynamic_cast<CQPTask*>(item->GetObjectRef())) {
            task->SetTreeItem(item);
        }
        events->PostEventTreeItemAdd(item);
    }
}

// Each Begin needs an End on the way out, or a CancelTransaction as in AddProject. Both do nothing
// without a kernel, so the pair stays balanced.
void CQPProjectManager::Begin() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQPProjectManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

// Returns null when the object manager or task manager is absent, or when the project or its
// outline cannot be created.
IQPProject* CQPProjectManager::AddProject() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPTaskManager* tasks = GetTaskManagerObject(objects);
    if (objects == nullptr || tasks == nullptr) {
        return nullptr;
    }
    Begin();
    auto* project = dynamic_cast<CQPProject*>(objects->CreateObject(kQPClassProject));
    auto* outline =
        project ? dynamic_cast<CQPTreeItemManager*>(objects->CreateObject(kQPClassTreeItemManager))
                : nullptr;
    if (project == nullptr || outline == nullptr) {
        // This exit cancels instead of calling End, so that a project without an outline is not
        // committed.
        GetKernel()->CancelTransaction();
        return nullptr;
    }
    if (CQPEventManager* events = GetEventManager(objects)) {
        // Posting only queues the event. Delivery waits for the Flush below or the end of the
        // enclosing transaction, by which time the outline, root task and name have been set.
        events->PostEventProjectAdd(project);
    }
    project->SetOutline(outline);
    // The root item has to exist before CreateTask below, which receives it through GetRoot.
    outline->CreateRootItem();
    outline->SetProject(project);
    if (CQPTask* root = tasks->CreateTask(outline->GetRoot())) {
        root->SetStartDate(project->GetStartDate());
        auto* properties =
            hmp::framework::CachedCast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>>(
                objects->GetManagerByClassID(kZRClassKernelProperty));
        // The generated name goes to the root task alone, because that is where a project's name
        // is read. The name field of the project's own record is left for SetProjectName to fill.
        root->SetName(
            properties ? properties->MakeNumberedName(kProjectNameProperty, kProjectCounterProperty)
                       : std::u16string());
    }
    // Listeners learn of the project before its caller goes on, unless a copy of many projects
    // has the enclosing transaction deliver them all at once.
    if (deferred_adds_ == 0) {
        GetKernel()->GetKernelEventManager()->Flush();
    }
    End();
    return project;
}

void CQPProjectManager::BeginDeferredAdds() {
    ++deferred_adds_;
}

// Closing the last deferral delivers nothing by itself; the queued events wait for the
// transaction. After two begins and one end the counter is 1, so AddProject still does not flush.
// A surplus end is ignored, which keeps the counter from going negative.
void CQPProjectManager::EndDeferredAdds() {
    if (deferred_adds_ > 0) {
        --deferred_adds_;
    }
}

void CQPProjectManager::DeleteProject(IQPProject* project) {
    const auto* concrete = dynamic_cast<const CQPProject*>(project);
    if (concrete != nullptr) {
        // An unlisted project yields the list's length, which GetProjectAt rejects. With three
        // projects listed that is index 3, and nothing is deleted.
        DeleteProjectAt(GetProjectIndex(concrete));
    }
}

// The project is fetched before the erase because the index then means its successor: removing
// index 1 of {A, B, C} leaves C at 1. GetProjectAt has also checked the range that the erase
// relies on.
void CQPProjectManager::DeleteProjectAt(int32_t index) {
    CQPProject* project = GetProjectAt(index);
    if (project == nullptr) {
        return;
    }
    Begin();
    project->MarkDeleted();
    if (auto* prop = GetCurrentStateAs<CQPProjectManagerProp>()) {
        prop->projects.erase(prop->projects.begin() + index);
    }
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventProjectDel(project);
    }
    End();
}

int32_t CQPProjectManager::GetProjectCount() const {
    const CQPProjectManagerProp* prop = State();
    return prop ? static_cast<int32_t>(prop->projects.size()) : 0;
}

CQPProject* CQPProjectManager::GetProjectAt(int32_t index) const {
    const CQPProjectManagerProp* prop = State();
    if (prop == nullptr || index < 0 || index >= static_cast<int32_t>(prop->projects.size())) {
        return nullptr;
    }
    return prop->projects[index].Get();
}

// Compares object ids, so the listed references need not be resolved. A null project gives the
// length, and a missing record gives 0, which is also what GetProjectCount returns then. "Index
// less than count" is therefore a full test for being listed.
int32_t CQPProjectManager::GetProjectIndex(const CQPProject* project) const {
    const CQPProjectManagerProp* prop = State();
    if (prop == nullptr) {
        return 0;
    }
    for (size_t i = 0; project != nullptr && i < prop->projects.size(); ++i) {
        if (prop->projects[i].GetObjectID() == project->GetObjectID()) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(prop->projects.size());
}

void CQPProjectManager::AddToList(CQPProject* project) {
    auto* prop = GetCurrentStateAs<CQPProjectManagerProp>();
    // A listed project is left where it is. With two projects listed, a new one gets index 2,
    // which is not below the count of 2, and is appended.
    if (prop == nullptr || project == nullptr || GetProjectIndex(project) < GetProjectCount()) {
        return;
    }
    CZRObjectPtrT<CQPProject, ql_ClassID> ref;
    ref = project;
    prop->projects.push_back(ref);
}

IteratorT<IQPProject*> CQPProjectManager::CreateIterator() {
    return IteratorT<IQPProject*>(std::make_unique<CProjectAlgFull>(this, 1));
}

IteratorT<IQPProject*> CQPProjectManager::CreateReverseIterator() {
    return IteratorT<IQPProject*>(std::make_unique<CProjectAlgFull>(this, -1));
}

// A date that NearlyEqual accepts as the same opens no transaction and posts no event. The root
// task's start date is not touched here; AddProject copies it once at creation.
void CQPProjectManager::SetProjectStartDate(CQPProject* project, double date) {
    CQPProjectProp* prop = project ? project->GetCurrentState() : nullptr;
    if (prop == nullptr || hmp::framework::NearlyEqual(prop->startDate, date)) {
        return;
    }
    Begin();
    prop->startDate = date;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventProjectUpdateStartDate(project);
    }
    End();
}

void CQPProjectManager::SetProjectFinishDate(CQPProject* project, double date) {
    CQPProjectProp* prop = project ? project->GetCurrentState() : nullptr;
    if (prop == nullptr || hmp::framework::NearlyEqual(prop->finishDate, date)) {
        return;
    }
    Begin();
    prop->finishDate = date;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventProjectUpdateFinishDate(project);
    }
    End();
}

// The text is compared exactly, so a change of case alone counts as an edit and is posted.
void CQPProjectManager::SetProjectAuthor(CQPProject* project, const std::u16string& text) {
    CQPProjectProp* prop = project ? project->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->author == text) {
        return;
    }
    Begin();
    prop->author = text;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventProjectUpdateAutor(project);
    }
    End();
}

void CQPProjectManager::SetProjectCompany(CQPProject* project, const std::u16string& text) {
    CQPProjectProp* prop = project ? project->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->company == text) {
        return;
    }
    Begin();
    prop->company = text;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventProjectUpdateCompany(project);
    }
    End();
}

// Compares with the root task's name, not with the copy in the project's record, since the task
// can be renamed without the project. If the record says "A" and the task says "B", setting "A"
// still goes through. No project event is posted from here.
void CQPProjectManager::SetProjectName(CQPProject* project, const std::u16string& text) {
    CQPTask* root = project ? project->GetTask() : nullptr;
    if (root == nullptr || project->GetCurrentState() == nullptr || root->GetName() == text) {
        return;
    }
    Begin();
    root->SetName(text);
    // The record is fetched again after the task has been renamed, and the copy is written to
    // whichever one is current then.
    if (CQPProjectProp* prop = project->GetCurrentState()) {
        prop->name = text;
    }
    End();
}
