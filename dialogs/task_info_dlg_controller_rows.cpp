// The predecessor and resource rows of the task information controller: loading them from the
// model and writing the edited rows back.
#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dialogs/task_info_dlg_controller.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"

namespace texts = hmp::services::texts;

// One item of an outline as a load read it; the pointers are compared, never followed.
struct SQPOutlineEntry {
    const IQPTreeItem* item = nullptr;
    const IQPTask* task = nullptr;
    // The id, number and name are copied when the outline is read, so building the list later
    // needs no access to the model.
    SQPLinkCandidate candidate;
};

namespace {

// One of the codes LinkErrorMessage knows, used here for rows whose predecessor no longer exists,
// so they are reported in the same way as refused links.
constexpr int32_t kLinkMissingTask = 4;
constexpr uint32_t kInformationBox = 0x100;

std::u16string Text(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// std::to_string yields only ASCII digits and a minus sign, so each char can be widened by itself.
std::u16string Number(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// "%d - name"
std::u16string NumberAndName(int32_t number, const std::u16string& name) {
    return Number(number) + u" - " + name;
}

// Gives 0 for a missing task and for one without an outline item.
int32_t NumberOf(IQPTask* task) {
    IQPTreeItem* item = task != nullptr ? task->GetTreeItem() : nullptr;
    return item != nullptr ? item->GetPosition() : 0;
}

std::u16string LinkErrorMessage(int32_t code) {
    switch (code) {
        case 1:
            return Text(texts::MsgBoxLinkCycleMsg);
        case 2:
            return Text(texts::MsgBoxLinkDifferentProjectsMsg);
        case 3:
            return Text(texts::MsgBoxLinkAlreadyExistsMsg);
        case 4:
            return Text(texts::MsgBoxLinkIncorrectParamMsg);
        case 5:
            return Text(texts::MsgBoxLinkLinkInternalErrorMsg);
        default:
            return {};
    }
}

// Answers null for a negative id, for an object of another class and for one already deleted, so
// callers need a single null check to treat all of these as gone.
template <class I>
I* FindById(CZRKernel<ql_ClassID>* kernel, int32_t id) {
    if (kernel == nullptr || kernel->GetObjectManager() == nullptr || id < 0) {
        return nullptr;
    }
    auto* object = dynamic_cast<I*>(kernel->GetObjectManager()->FindObjectById(id, false));
    return object != nullptr && !object->IsDeleted() ? object : nullptr;
}

// The candidate list without repeats: an open-addressing table of list indices, hashed by
// task id, in a buffer kept from one list to the next. The list's earlier entries are written
// over, so their names' storage is reused (no allocation per list or candidate).
class CandidateSet {
public:
    // Expected is an upper bound, as repeats are dropped later. The table gets at least twice that
    // many slots, rounded up to a power of two: 100 candidates ask for 201 and get 256.
    CandidateSet(std::vector<SQPLinkCandidate>& list, size_t expected)
        : list_(list), slots_(KeptSlots()) {
        list_.reserve(expected);
        Reset(std::bit_ceil(expected * 2 + 1));
    }
    // Drops the earlier entries not written over.
    ~CandidateSet() { list_.resize(count_); }
    CandidateSet(const CandidateSet&) = delete;
    CandidateSet& operator=(const CandidateSet&) = delete;

    // Appends the candidate unless one with the same task id, number and name is listed.
    void Add(const SQPLinkCandidate& candidate) {
        // At most half the table is filled, which keeps probes short and guarantees the empty slot
        // that ends them. With 64 slots the 33rd entry gives 66 > 64, and the table grows to 128.
        if ((count_ + 1) * 2 > slots_.size()) {
            Reset(slots_.size() * 2);
            // An entry's slot depends on the table size, so all are placed anew. They are known to
            // differ, so finding a free slot is enough.
            for (size_t i = 0; i < count_; ++i) {
                slots_[FreeSlot(list_[i])] = static_cast<int32_t>(i);
            }
        }
        // Equal ids start probing at the same slot, so a repeat is met before an empty slot is.
        // The same id with another number or name probes on and is kept as a separate entry.
        size_t slot = Slot(candidate.taskId);
        for (; slots_[slot] >= 0; slot = (slot + 1) & (slots_.size() - 1)) {
            const SQPLinkCandidate& listed = list_[static_cast<size_t>(slots_[slot])];
            if (listed.taskId == candidate.taskId && listed.number == candidate.number &&
                listed.name == candidate.name) {
                return;
            }
        }
        slots_[slot] = static_cast<int32_t>(count_);
        // Entries from count_ onwards are leftovers of the earlier list until the destructor cuts
        // them off, so the list must not be read while the set is alive.
        if (count_ < list_.size()) {
            list_[count_] = candidate;
        } else {
            list_.push_back(candidate);
        }
        ++count_;
    }

private:
    // Refills the whole table with -1, the mark of an empty slot. The minimum of 64 is a power of
    // two as well, so the masks stay valid.
    void Reset(size_t size) { slots_.assign(std::max<size_t>(size, 64), -1); }
    size_t Slot(int32_t taskId) const {
        // The cast makes negative ids usable and lets the product wrap in a defined way. The mask
        // is a correct remainder only because the table size is a power of two.
        return (static_cast<uint32_t>(taskId) * 2654435761u) & (slots_.size() - 1);
    }
    size_t FreeSlot(const SQPLinkCandidate& candidate) const {
        size_t slot = Slot(candidate.taskId);
        while (slots_[slot] >= 0) {
            slot = (slot + 1) & (slots_.size() - 1);
        }
        return slot;
    }
    // One buffer per thread, shared by every set on it. Two sets alive at once on a thread would
    // overwrite each other's slots, so they may only follow one another.
    static std::vector<int32_t>& KeptSlots() {
        thread_local std::vector<int32_t> slots;
        return slots;
    }

    std::vector<SQPLinkCandidate>& list_;
    std::vector<int32_t>& slots_;
    size_t count_ = 0;
};

using RelatedSet = std::unordered_set<const IQPTreeItem*>;

// The item itself, its ancestors and every item below it: none of them can be a predecessor.
// Each item is taken once, so a damaged outline that loops cannot hang the walk.
RelatedSet RelatedItems(IQPTreeItem* item) {
    // The item must not be null. With a phase A holding B and C, the set for B has B, A and all
    // below B, while C stays out and can still be linked.
    RelatedSet related{item};
    for (IQPTreeItem* up = item->GetParent(); up != nullptr && related.insert(up).second;
         up = up->GetParent()) {
    }
    // An explicit stack replaces recursion, so a deeply nested outline does not use up the call
    // stack.
    std::vector<IQPTreeItem*> open{item};
    while (!open.empty()) {
        IQPTreeItem* parent = open.back();
        open.pop_back();
        for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
            IQPTreeItem* child = parent->GetChild(i);
            if (child != nullptr && related.insert(child).second) {
                open.push_back(child);
            }
        }
    }
    return related;
}

// One outline as a load reads it, with the items that may not be linked to the task.
struct OutlineView {
    // Shared ownership keeps this reading alive after the controller has dropped it from
    // outlines_.
    std::shared_ptr<const std::vector<SQPOutlineEntry>> entries;
    RelatedSet related;
};

// The task is compared as well as the item, because another outline can show the same task under
// an item that is not in the related set.
bool IsCandidate(const SQPOutlineEntry& entry, const OutlineView& view, const IQPTask* task) {
    return entry.task != task && view.related.count(entry.item) == 0;
}

}  // namespace

std::optional<CQPTaskInfoDlgController::ModelStamp> CQPTaskInfoDlgController::StampModel() const {
    CZRKernelEventManager* events = kernel_ != nullptr ? kernel_->GetKernelEventManager() : nullptr;
    // During a delivery there is no dependable stamp, so the caller has to read the outlines
    // afresh.
    if (events == nullptr || events->IsDelivering()) {
        return std::nullopt;
    }
    const CZRStateUndoManager* undo = kernel_->GetUndoOwner();
    // A change in any one part makes two stamps differ: another kernel, a new batch generation, a
    // different number of events in the first batch, or a different undo and redo count.
    return ModelStamp{kernel_, events->GetBatchGeneration(), events->GetFirstBatch().size(),
                      undo != nullptr ? undo->GetUndoRedoCount() : 0};
}

std::shared_ptr<const CQPTaskInfoDlgController::Outline> CQPTaskInfoDlgController::KeptOutline(
    IQPTreeItemManager* tree) {
    const std::optional<ModelStamp> stamp = StampModel();
    // The test for a missing stamp cannot be dropped: two empty optionals compare equal, so
    // outlines read during a delivery would pass as current.
    if (!stamp || stamp != outlinesStamp_) {
        outlines_.clear();
        outlinesStamp_ = stamp;
    }
    for (const auto& [kept, outline] : outlines_) {
        if (kept == tree) {
            return outline;
        }
    }
    auto outline = std::make_shared<Outline>();
    for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
        IQPTreeItem* item = it.GetCurrent();
        IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
        // Items without a task cannot be predecessors and are left out, so an entry's index is not
        // its position in the outline.
        if (task != nullptr) {
            outline->push_back(SQPOutlineEntry{
                item, task,
                SQPLinkCandidate{task->GetObjectID(), item->GetPosition(), task->GetName()}});
        }
    }
    // Stored even without a stamp. That does no harm, since the next call then finds no match and
    // clears the list before looking into it.
    outlines_.emplace_back(tree, outline);
    return outline;
}

bool CQPTaskInfoDlgController::FillLinkCandidates(IQPTreeItem* item, CQPTaskInfoDlgData* data) {
    IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
    std::vector<OutlineView> views;
    bool any = false;
    if (task != nullptr) {
        // The search covers the item's own outline first and then those of its linked items, each
        // with its own set of related items.
        std::vector<IQPTreeItem*> outlines{item};
        for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
            if (IQPTreeItem* other = item->GetLinkedItem(i)) {
                outlines.push_back(other);
            }
        }
        for (IQPTreeItem* own : outlines) {
            IQPTreeItemManager* tree = own->GetTreeItemManager();
            if (tree == nullptr) {
                continue;
            }
            // The items above and below this one, gathered once instead of asked per item.
            OutlineView view{KeptOutline(tree), RelatedItems(own)};
            // The scan stops at the first possible predecessor, because only the yes or no is
            // needed now. The later views are still collected for the full list.
            for (size_t i = 0; !any && i < view.entries->size(); ++i) {
                any = IsCandidate((*view.entries)[i], view, task);
            }
            views.push_back(std::move(view));
        }
    }
    if (!any) {
        data->candidates.clear();
        data->severalTasks = false;
        return true;
    }
    // One entry per task id, number and name, listed from the outlines as this load read them.
    data->candidates.Defer([views = std::move(views), task](std::vector<SQPLinkCandidate>& list) {
        // The views were moved into this function and share ownership of their outlines, so it can
        // run after outlines_ has been cleared. The task is only compared as a pointer and never
        // followed.
        size_t expected = 0;
        for (const OutlineView& view : views) {
            expected += view.entries->size();
        }
        CandidateSet listed(list, expected);
        for (const OutlineView& view : views) {
            for (const SQPOutlineEntry& entry : *view.entries) {
                if (IsCandidate(entry, view, task)) {
                    listed.Add(entry.candidate);
                }
            }
        }
    });
    return false;
}

void CQPTaskInfoDlgController::FillLinkRows(IQPTask* task, CQPTaskInfoDlgData* data) {
    // Emptied before the checks, so a missing link manager or task leaves no rows of an earlier
    // load behind.
    data->linkRows.clear();
    IQPLinkManager* links =
        kernel_ != nullptr ? GetLinkManager(kernel_->GetObjectManager()) : nullptr;
    if (links == nullptr || task == nullptr) {
        return;
    }
    // Goes through the links that have this task as their dependent end, which makes the task at
    // the other end the predecessor shown in the row.
    for (auto it = links->CreateIteratorBySlave(task); !it.IsDone(); it.Next()) {
        IQPLink* link = it.GetCurrent();
        IQPTask* from = link != nullptr ? link->GetFromTask() : nullptr;
        if (from == nullptr) {
            continue;
        }
        auto row = std::make_unique<SQPLinkRow>();
        // The id ties the row to an existing link. ApplyLinks takes a negative id to mean a row
        // that has no link yet.
        row->linkId = link->GetObjectID();
        row->type = link->GetType();
        row->lagUnit = link->GetLagUnit();
        row->lag = link->GetLagInUnit();
        row->fromTaskId = from->GetObjectID();
        data->linkRows.push_back(std::move(row));
    }
}

void CQPTaskInfoDlgController::ApplyLinks() {
    CQPTaskInfoDlgData* data = GetTaskData();
    const std::vector<IQPTask*> tasks = GetTasks();
    IQPLinkManager* links =
        kernel_ != nullptr ? GetLinkManager(kernel_->GetObjectManager()) : nullptr;
    if (data == nullptr || tasks.empty() || links == nullptr) {
        return;
    }
    // One task is enough: SetTasks clears the link rows unless exactly one task is selected, so
    // for a larger selection the loop below finds nothing.
    IQPTask* to = tasks.front();
    std::u16string report;
    // The first candidate of each task id, filled at the first refusal that needs it.
    std::unordered_map<int32_t, size_t> listed;
    const auto refused = [&](const SQPLinkRow& row, IQPTask* from, int32_t code) {
        // An empty report means that nothing was refused so far. The first refusal writes the
        // heading with the dependent task's name, and the same test decides at the end whether a
        // box is shown.
        if (report.empty()) {
            report = Text(texts::MsgLinkErrorProlog) + u"\"" +
                     NumberAndName(NumberOf(to), to->GetName()) + u"\" :\n\n";
        }
        std::u16string who;
        if (from != nullptr) {
            who = NumberAndName(NumberOf(from), from->GetName());
        } else {
            // A task that is gone is named as the sheet listed it.
            if (listed.empty()) {
                // Walking backwards leaves the lowest index in the map: for an id at 2 and 7, the
                // entry 7 is written first and then replaced by 2. The test before the decrement
                // also copes with an empty list, where an unsigned index would wrap.
                for (size_t i = data->candidates.size(); i-- > 0;) {
                    listed[data->candidates[i].taskId] = i;
                }
            }
            const auto found = listed.find(row.fromTaskId);
            who = found != listed.end() ? NumberAndName(data->candidates[found->second].number,
                                                        data->candidates[found->second].name)
                                        : NumberAndName(0, u"");
        }
        report +=
            Text(texts::MsgLinkLineStart) + u"\"" + who + u"\" : " + LinkErrorMessage(code) + u"\n";
    };
    for (const std::unique_ptr<SQPLinkRow>& owned : data->linkRows) {
        const SQPLinkRow& row = *owned;
        // A row without a link is added, unless it was deleted again before the apply, in which
        // case the model has nothing to undo.
        if (row.linkId < 0) {
            if (row.deleted) {
                continue;
            }
            IQPTask* from = FindById<IQPTask>(kernel_, row.fromTaskId);
            // AddLink is not called for a missing predecessor. Both branches give a code, with 0
            // for success, so one check below reports either failure.
            const int32_t code =
                from == nullptr ? kLinkMissingTask
                                : links->AddLink(from, to, row.type, row.lag, row.lagUnit, true);
            if (code != 0) {
                refused(row, from, code);
            }
            continue;
        }
        IQPLink* link = FindById<IQPLink>(kernel_, row.linkId);
        // The link was removed in the meantime, so there is nothing left to change or delete and
        // the row is passed over without a report.
        if (link == nullptr) {
            continue;
        }
        if (row.deleted) {
            // The link the row stands for, whatever the row was edited to.
            links->DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
            continue;
        }
        IQPTask* from = FindById<IQPTask>(kernel_, row.fromTaskId);
        if (from == nullptr) {
            refused(row, nullptr, kLinkMissingTask);
            continue;
        }
        // Each setter runs only on a difference, so an untouched row changes nothing in the model.
        // A refused step ends the row, while steps already accepted stay: if the type is refused,
        // a new predecessor remains with the old type and lag.
        if (link->GetFromTask() != from) {
            if (const int32_t code = link->SetFromTask(from); code != 0) {
                refused(row, from, code);
                continue;
            }
        }
        if (link->GetType() != row.type) {
            if (const int32_t code = link->SetType(row.type); code != 0) {
                refused(row, from, code);
                continue;
            }
        }
        // Amount and unit belong together: going from 1 day to 1 hour is a change although the
        // number is the same.
        if (link->GetLagUnit() != row.lagUnit || link->GetLagInUnit() != row.lag) {
            link->SetLagInUnit(row.lag, row.lagUnit);
        }
    }
    // All refusals share one box, shown after the last row, so one bad row does not keep the
    // others from being written.
    if (!report.empty()) {
        report += u"\n" + Text(texts::MsgLinkErrorEpilog);
        ShowMessageBox(report, Text(texts::MsgLinkErrorTitle), kInformationBox);
    }
}

void CQPTaskInfoDlgController::LoadResourceRows(CQPTaskInfoDlgData* data) {
    data->resourceRows.clear();
    CZRObjectManagerT<ql_ClassID>* objects =
        kernel_ != nullptr ? kernel_->GetObjectManager() : nullptr;
    IQPResourceManager* resources = GetResourceManager(objects);
    IQPAssignmentManager* assignments = GetAssignmentManager(objects);
    if (resources == nullptr) {
        return;
    }
    // Plain pointers to the rows stay valid while resourceRows grows, because each row is a
    // separate heap object and only its owning pointer moves.
    std::unordered_map<IQPResource*, SQPResourceRow*> rowOf;
    for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPResource* resource = it.GetCurrent();
        if (resource == nullptr) {
            continue;
        }
        auto row = std::make_unique<SQPResourceRow>();
        row->resourceId = resource->GetObjectID();
        row->name = resource->GetName();
        row->material = resource->GetType() == kQPResourceMaterial;
        // The address has to be taken before the row is moved into the list, as the local pointer
        // is null afterwards.
        rowOf[resource] = row.get();
        data->resourceRows.push_back(std::move(row));
    }
    const std::vector<IQPTask*> tasks = GetTasks();
    // The resources are still listed in this case, just with none of them assigned.
    if (assignments == nullptr) {
        return;
    }
    // Each selected task once, even when the opener listed it twice.
    std::unordered_set<IQPTask*> seen;
    int32_t selected = 0;
    for (IQPTask* task : tasks) {
        if (!seen.insert(task).second) {
            continue;
        }
        ++selected;
        for (auto it = assignments->CreateIteratorByTask(task); !it.IsDone(); it.Next()) {
            IQPAssignment* assignment = it.GetCurrent();
            const auto found =
                assignment != nullptr ? rowOf.find(assignment->GetResource()) : rowOf.end();
            if (found == rowOf.end()) {
                continue;
            }
            SQPResourceRow& row = *found->second;
            // Once two assignments differ the row stays mixed, and further ones need no
            // comparison.
            if (row.mixed) {
                continue;
            }
            const double work = assignment->GetWork(1);
            const double units = assignment->GetUnits();
            // The first assignment found sets the units and work that later ones must match
            // exactly. The count then tells how many matched.
            if (!row.assigned) {
                row.assigned = true;
                row.units = units;
                row.work = work;
                row.count = 1;
            } else if (units != row.units || work != row.work) {
                row.mixed = true;
            } else {
                ++row.count;
            }
        }
    }
    for (const std::unique_ptr<SQPResourceRow>& row : data->resourceRows) {
        // Catches resources that only part of the selection uses: with three tasks selected and
        // equal assignments on two, the count is 2 and the row becomes mixed.
        if (row->assigned && row->count != selected) {
            row->mixed = true;
        }
    }
}

void CQPTaskInfoDlgController::ApplyResources() {
    CQPTaskInfoDlgData* data = GetTaskData();
    IQPAssignmentManager* assignments =
        kernel_ != nullptr ? GetAssignmentManager(kernel_->GetObjectManager()) : nullptr;
    if (data == nullptr || assignments == nullptr) {
        return;
    }
    const std::vector<IQPTask*> tasks = GetTasks();
    for (const std::unique_ptr<SQPResourceRow>& owned : data->resourceRows) {
        const SQPResourceRow& row = *owned;
        // Rows in any other state are passed over, which leaves their assignments as they are on
        // every selected task.
        if (row.state != 3) {
            continue;
        }
        IQPResource* resource = FindById<IQPResource>(kernel_, row.resourceId);
        if (resource == nullptr) {
            continue;
        }
        for (IQPTask* task : tasks) {
            IQPAssignment* assignment = assignments->FindAssignment(resource, task);
            // Zero units together with zero work means that the resource is taken off the task. If
            // it was not assigned, no empty assignment is created.
            if (row.units == 0.0 && row.work == 0.0) {
                if (assignment != nullptr) {
                    assignments->DeleteAssignmentOf(resource, task);
                }
                continue;
            }
            if (assignment != nullptr) {
                // Only one of the two figures is written to an existing assignment: the work if
                // that was typed, otherwise the units.
                if (row.workChanged) {
                    assignment->SetWork(row.work, row.workUnit);
                } else {
                    assignment->SetUnits(row.units);
                }
                continue;
            }
            // Units alone would lose the work of a row with 0 units and 8 of work: it is added
            // with 0 units, and as that is below 0.0001 the work is set right after. A null result
            // means that nothing was added and ends the step.
            assignment = assignments->AddAssignment(resource, task, row.units);
            // Typed work goes to the new assignment too.
            if (assignment != nullptr && (row.workChanged || row.units < 0.0001)) {
                assignment->SetWork(row.work, row.workUnit);
            }
        }
    }
}
