/*
 * Builds and maintains the network diagram of a project, showing one box for each non-phase task
 * that the walk from the start tasks reaches and one link drawing for each edge between such
 * tasks. BuildGraph indexes the model's links and turns links to or from phases into edges between
 * plain tasks. LayoutNetwork gives the tasks columns and rows, LayoutAll creates or reuses the
 * drawings, and LayoutInBracket removes stale edges, fills the texts and places the boxes. The
 * records, keyed by task, are the state shared by layout, text refresh, box lookup and the stored
 * form. A draw kernel has to be set before a layout can make drawings.
 */
#include "gantt/net_diagram_controller.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>
#include <utility>

#include "drawing/context.h"
#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/persistence/arch.h"
#include "framework/services/class_id.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/nd_item_drawing.h"
#include "model/outline/tree_item_interface.h"
#include "model/scheduling/dependency_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "reports/format_manager.h"
#include "views/view_document.h"

namespace hmp::gantt {

namespace {

// Orders by object id, with null counted as id -1. Equal ids fall back to the address, so two
// distinct objects do not collapse into one key of a map or set that uses this order.
template <class T>
bool LessById(const T* a, const T* b) {
    const int32_t ia = a ? a->GetObjectID() : -1;
    const int32_t ib = b ? b->GetObjectID() : -1;
    if (ia != ib) {
        return ia < ib;
    }
    return std::less<const T*>()(a, b);
}

}  // namespace

bool ByModelId::operator()(const IQPTask* a, const IQPTask* b) const {
    return LessById(a, b);
}

bool ByModelId::operator()(const IQPLink* a, const IQPLink* b) const {
    return LessById(a, b);
}

}  // namespace hmp::gantt

namespace {

using Bracket = hmp::drawing::UpdateBracket;

// The diagram's background: attribute 1 of the kernel's default style.
constexpr int32_t kBackgroundAttrib = 1;

std::u16string ShortDate(double date) {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

// The number format used when no format manager is set: 3.5 becomes "3.50". Widening char by char
// works because the printed digits, sign and point are plain ASCII.
std::u16string Plain(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Null for a null item, for an item at the top of the outline and for a parent item that carries
// no task, so callers need a single test.
IQPTask* ParentTask(IQPTreeItem* item) {
    IQPTreeItem* parent = item ? item->GetParent() : nullptr;
    return parent ? parent->GetObject() : nullptr;
}

}  // namespace

// Depth-first walk for the rows, then longest chains for the columns. With root 0 and edges 0-1,
// 0-2, 1-3 and 2-3, tasks 0, 1 and 3 get row 0 and task 2 gets row 1; the columns are 0 for task
// 0, 1 for tasks 1 and 2, and 2 for task 3. Nodes that no root reaches come back with placed
// unset.
std::vector<hmp::gantt::NetworkCell> hmp::gantt::LayoutNetwork(
    const std::vector<int32_t>& roots, const std::vector<std::vector<int32_t>>& successors) {
    const size_t count = successors.size();
    std::vector<NetworkCell> cells(count);
    // Rows as the walk first reaches the nodes; edges that close a cycle on the walk's path
    // are cut for the columns.
    struct Frame {
        int32_t node;
        size_t next;
    };
    // Set while a node is on the walk's stack. It tells an edge back into the current chain, which
    // is cut, from an edge to a node finished earlier, which still counts for the columns.
    std::vector<char> on_path(count, 0);
    std::vector<std::vector<char>> cut(count);
    std::vector<int32_t> finished;
    finished.reserve(count);
    double row = 0.0;
    auto valid = [count](int32_t node) { return node >= 0 && static_cast<size_t>(node) < count; };
    for (int32_t root : roots) {
        // A root already reached as another node's successor keeps the row it got there.
        if (valid(root) && !cells[static_cast<size_t>(root)].placed) {
            std::vector<Frame> stack{{root, 0}};
            cells[static_cast<size_t>(root)] = {0.0, row, true};
            on_path[static_cast<size_t>(root)] = 1;
            while (!stack.empty()) {
                const int32_t node = stack.back().node;
                const std::vector<int32_t>& next = successors[static_cast<size_t>(node)];
                const size_t at = stack.back().next;
                if (at == next.size()) {
                    on_path[static_cast<size_t>(node)] = 0;
                    finished.push_back(node);
                    stack.pop_back();
                    continue;
                }
                // Advanced before the push below, which may move the frames in memory; when the
                // walk comes back to this node it goes on with the next edge.
                ++stack.back().next;
                // The first successor stays on its predecessor's row and each further edge opens a
                // new one below everything placed so far. If 0 leads to 1 and 2, and 1 leads to 3
                // and 4, then 1 and 3 share row 0, 4 gets row 1 and 2 gets row 2. The row is used
                // up even when the edge is cut or its target already has a cell, so rows can stay
                // empty.
                if (at > 0) {
                    row += 1.0;
                }
                const int32_t successor = next[at];
                if (!valid(successor)) {
                    continue;
                }
                if (on_path[static_cast<size_t>(successor)] != 0) {
                    // The mark is kept by edge position, and the list is sized only for nodes that
                    // have a cut edge. For 0-1-0 the edge from 1 back to 0 is cut; left in, it
                    // would move root 0 from column 0 to column 2.
                    std::vector<char>& closed = cut[static_cast<size_t>(node)];
                    closed.resize(next.size(), 0);
                    closed[at] = 1;
                    continue;
                }
                if (cells[static_cast<size_t>(successor)].placed) {
                    continue;
                }
                cells[static_cast<size_t>(successor)] = {0.0, row, true};
                on_path[static_cast<size_t>(successor)] = 1;
                stack.push_back({successor, 0});
            }
        }
        // Runs for skipped and invalid roots too, so a root index of -1 costs an empty row.
        row += 1.0;
    }
    // The reverse finishing order is a topological order of the uncut edges: longest chains.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        const size_t node = static_cast<size_t>(*it);
        const std::vector<int32_t>& next = successors[node];
        for (size_t i = 0; i < next.size(); ++i) {
            // A node without cut edges has an empty mark list, hence the size test before the
            // lookup.
            if ((i < cut[node].size() && cut[node][i] != 0) || !valid(next[i])) {
                continue;
            }
            NetworkCell& cell = cells[static_cast<size_t>(next[i])];
            // By the time a node is taken from the order, its walked predecessors on uncut edges
            // have been handled, so its own column is final and can be passed on.
            cell.column = std::max(cell.column, cells[node].column + 1.0);
        }
    }
    return cells;
}

CQPNetDiagramController::CQPNetDiagramController(IQPViewDocument* document)
    : CQPViewController(document, false, false) {}

// The drawings are deleted first, while the draw manager can still be reached through the kernel;
// only then does the controller leave the listener list and the view's printing delegate.
CQPNetDiagramController::~CQPNetDiagramController() {
    ClearNodes();
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->RemoveListener(this);
        manager->GetView().SetPrintingDelegate(nullptr);
    }
}

// --- attachment -------------------------------------------------------------------------------

CZRObjectManagerT<ql_ClassID>* CQPNetDiagramController::Objects() const {
    CZRKernel<ql_ClassID>* kernel = m_document ? m_document->GetKernel() : nullptr;
    return kernel ? kernel->GetObjectManager() : nullptr;
}

CQLGanttDrawManager* CQPNetDiagramController::GetDrawManager() const {
    // The cast gives null when the kernel's manager is of another kind, so callers treat that case
    // like a missing kernel.
    return m_drawKernel ? dynamic_cast<CQLGanttDrawManager*>(m_drawKernel->GetDrawManager())
                        : nullptr;
}

// Passing null detaches the controller. The old manager has to be released before the member
// changes, because GetDrawManager reads it. Records and their drawings are left as they are.
void CQPNetDiagramController::SetDrawKernel(CQLDrawKernel* kernel) {
    if (CQLGanttDrawManager* old = GetDrawManager()) {
        old->RemoveListener(this);
        old->GetView().SetPrintingDelegate(nullptr);
    }
    m_drawKernel = kernel;
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->AddListener(this);
        manager->GetView().SetPrintingDelegate(this);
    }
}

void CQPNetDiagramController::InitView() {
    // The step count starts again at zero even when there is no style to colour.
    m_zoomSteps = 0;
    CZRDStyleManager* styles = m_drawKernel ? m_drawKernel->GetStyleManager() : nullptr;
    CZRDStyle* style = styles ? styles->GetDefaultStyle() : nullptr;
    if (!style) {
        return;
    }
    Bracket bracket(m_drawKernel->GetContext());
    if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
            style->GetOrCreateAttrib(kBackgroundAttrib, ZR_CLASS_ID(CZRDStyleAttribColor)))) {
        attrib->SetColor(KV_COLOR(0x00C0C0C0u));
    }
}

// --- events and notifications -----------------------------------------------------------------

int32_t CQPNetDiagramController::OnBatchEnd(const Batch&) {
    // Ends the relayout request that AfterLoad makes; until then each ApplyChanges call does a
    // full rebuild instead of a refresh of single boxes.
    m_relayout = false;
    return 0;
}

// Handles two messages and passes every message on to the base, handled or not.
bool CQPNetDiagramController::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (auto* kernel = dynamic_cast<CZRDrawKernelNotificationMessage*>(message)) {
        if (kernel->GetCode() == CZRDrawKernelNotificationMessage::kContentRect &&
            kernel->GetSubject() != nullptr) {
            // The rectangle belongs to the sender and is enlarged in place, which is how the
            // margin gets back to it. The cast relies on this code always carrying a CZRRect as
            // its subject.
            static_cast<CZRRect*>(kernel->GetSubject())
                ->InflateBy(kExtentMargin, kExtentMargin, kExtentMargin, kExtentMargin);
        }
    } else if (auto* note = dynamic_cast<CZRNotificationMessage*>(message);
               note && note->GetTypeDescriptor() == ZR_CLASS_ID(CQPNotificationDocumentMessage) &&
               note->GetCode() == 0) {
        // Only the texts are written again; the graph and the positions stay.
        RefreshAllNodes();
    }
    return CQPViewController::OnNotify(broadcaster, message);
}

// --- graph ------------------------------------------------------------------------------------

bool CQPNetDiagramController::CollectParentTasks(IQPTask* task, TaskSet& parents) const {
    // The set is emptied first, so a false result also leaves it empty. A task can have several
    // parents: that of its own tree item and those of the linked items.
    parents.clear();
    IQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
    if (!item || !item->GetParent()) {
        return false;
    }
    if (IQPTask* parent = ParentTask(item)) {
        parents.insert(parent);
    }
    for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
        IQPTreeItem* other = item->GetLinkedItem(i);
        // The scan ends at the first linked item without a parent; linked items after it are not
        // looked at.
        if (!other || !other->GetParent()) {
            break;
        }
        if (IQPTask* parent = ParentTask(other)) {
            parents.insert(parent);
        }
    }
    return !parents.empty();
}

// Adds the tasks a link really leads to: the task itself, or, for a phase, the inner tasks that
// can begin it. If the link goes to phase P with children c1, c2 and c3 and c1 leads to c2, the
// map gets c1 and c3. The result says whether the map holds anything, including entries from
// earlier calls.
bool CQPNetDiagramController::AddSuccessor(IQPTask* task, SuccessorMap& map, IQPLink* link) {
    if (!task) {
        return !map.empty();
    }
    if (!task->IsPhase()) {
        // One link is kept per successor, so a later link to the same task replaces the earlier
        // one.
        map[task] = link;
        return true;
    }
    // Into nested phases down to their first tasks; an explicit stack, children in order.
    std::vector<IQPTask*> pending{task};
    while (!pending.empty()) {
        IQPTask* phase = pending.back();
        pending.pop_back();
        std::vector<IQPTask*> nested;
        for (int32_t i = 0; i < phase->GetChildCount(); ++i) {
            IQPTask* child = phase->GetChildTask(i);
            // A child with a predecessor under the same parent is reached through that sibling, so
            // the phase's link must not lead to it directly. A nested phase skipped here hides its
            // children as well. This needs the sibling sets of BuildGraph to be complete.
            if (!child || m_siblingPredecessors.count(child) != 0) {
                continue;
            }
            if (child->IsPhase()) {
                nested.push_back(child);
            } else {
                map[child] = link;
            }
        }
        pending.insert(pending.end(), nested.rbegin(), nested.rend());
    }
    return !map.empty();
}

// Gives a task the outgoing links of a phase it lies in and of all phases above that one. With a
// link from phase P to X, a task inside P gets X as its successor.
void CQPNetDiagramController::AddPhaseLinks(IQPTask* phase, SuccessorMap& map) {
    // Up through the phase's own parents; a damaged outline that loops ends at a seen phase.
    std::vector<IQPTask*> pending{phase};
    TaskSet seen;
    while (!pending.empty()) {
        IQPTask* current = pending.back();
        pending.pop_back();
        if (!current || !seen.insert(current).second) {
            continue;
        }
        // The cache holds only the phase's own links, not those inherited from above, so it can be
        // reused from whatever task the walk comes. It is valid for one BuildGraph run, which
        // clears it.
        auto cached = m_phaseCache.find(current);
        if (cached == m_phaseCache.end()) {
            SuccessorMap own;
            const auto range = m_linkIndex.equal_range(current);
            for (auto it = range.first; it != range.second; ++it) {
                AddSuccessor(it->second.first, own, it->second.second);
            }
            cached = m_phaseCache.emplace(current, std::move(own)).first;
        }
        // An inherited link replaces the one the map already holds for the same successor.
        for (const auto& entry : cached->second) {
            map[entry.first] = entry.second;
        }
        TaskSet parents;
        if (CollectParentTasks(current, parents)) {
            pending.insert(pending.end(), parents.rbegin(), parents.rend());
        }
    }
}

// Walks on from one start task and stores the successors of each task it meets. An entry in the
// graph also marks a task as visited, so cycles end and a task reached twice is expanded once.
void CQPNetDiagramController::AddGraphNode(IQPTask* start) {
    std::vector<IQPTask*> pending{start};
    while (!pending.empty()) {
        IQPTask* task = pending.back();
        pending.pop_back();
        if (!task || m_graph.count(task) != 0) {
            continue;
        }
        // The entry is made before the links are collected, so a task without successors is in the
        // graph too and still gets a box. The reference stays good because nothing else is added
        // to the graph in this round.
        SuccessorMap& map = m_graph[task];
        const auto range = m_linkIndex.equal_range(task);
        for (auto it = range.first; it != range.second; ++it) {
            AddSuccessor(it->second.first, map, it->second.second);
        }
        TaskSet parents;
        if (CollectParentTasks(task, parents)) {
            // A task that links into one of its own parents inherits none of their links.
            const bool into_parent = std::any_of(map.begin(), map.end(), [&](const auto& entry) {
                // The test is whether a successor sits under one of this task's parents. If P
                // holds a and b, a leads to b, and P leads to X, then a gets only b and b inherits
                // X, which gives the chain a, b, X. One such successor stops the inheritance from
                // all parents.
                return parents.count(ParentTask(entry.first->GetTreeItem())) != 0;
            });
            if (!into_parent) {
                for (IQPTask* parent : parents) {
                    AddPhaseLinks(parent, map);
                }
            }
        }
        for (auto it = map.rbegin(); it != map.rend(); ++it) {
            pending.push_back(it->first);
        }
    }
}

// Starts from nothing on each call. The link index and the sibling sets have to be finished before
// the first AddGraphNode, since the expansion of phases reads them and caches what it finds. On
// false the graph is empty and the caller has nothing to lay out.
bool CQPNetDiagramController::BuildGraph() {
    m_graph.clear();
    m_linkIndex.clear();
    m_phaseCache.clear();
    m_siblingPredecessors.clear();
    m_siblingSuccessors.clear();
    m_roots.clear();
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    if (IQPLinkManager* links = GetLinkManager(objects)) {
        std::vector<IQPLink*> ordered;
        for (auto it = links->CreateIterator(); !it.IsDone(); it.Next()) {
            if (IQPLink* link = it.GetCurrent()) {
                ordered.push_back(link);
            }
        }
        // Which link wins for a successor reached twice depends on the order of entry, so the
        // links enter the index by id and not in the manager's iteration order.
        std::sort(ordered.begin(), ordered.end(), hmp::gantt::ByModelId());
        for (IQPLink* link : ordered) {
            IQPTask* from = link->GetFromTask();
            IQPTask* to = link->GetToTask();
            // A link with a missing end is left out, so the index holds no null tasks.
            if (!from || !to) {
                continue;
            }
            m_linkIndex.emplace(from, std::make_pair(to, link));
            IQPTreeItem* from_item = from->GetTreeItem();
            IQPTreeItem* to_item = to->GetTreeItem();
            IQPTreeItem* from_parent = from_item ? from_item->GetParent() : nullptr;
            IQPTreeItem* to_parent = to_item ? to_item->GetParent() : nullptr;
            // Compares only the parents of the tasks' own tree items; parents reached through
            // linked items do not count here.
            if (from_parent && from_parent == to_parent) {
                m_siblingPredecessors.insert(to);
                m_siblingSuccessors.insert(from);
            }
        }
    }
    IQPDependencyManager* dependencies = GetDependencyManager(objects);
    std::vector<CQPTask*> starts;
    if (!dependencies || !dependencies->GetStartTasks(starts)) {
        return false;
    }
    for (CQPTask* task : starts) {
        m_roots.push_back(task);
    }
    for (IQPTask* root : m_roots) {
        AddGraphNode(root);
    }
    return true;
}

// --- records ----------------------------------------------------------------------------------

QPNDItemDrawingStruct* CQPNetDiagramController::GetNodeRecord(IQPTask* task, bool create) {
    // Records are held by pointer, so a record returned here keeps its address while others are
    // added. A null task gets no record, even with create set.
    auto found = m_records.find(task);
    if (found != m_records.end()) {
        return found->second.get();
    }
    if (!create || !task) {
        return nullptr;
    }
    return m_records.emplace(task, std::make_unique<QPNDItemDrawingStruct>()).first->second.get();
}

void CQPNetDiagramController::DeleteDrawing(CZRDDrawing* drawing) {
    // Reads the state of a drawing that may be deleted already, so the object behind a recorded
    // pointer has to outlive its deletion from the diagram.
    if (drawing && drawing->IsAlive()) {
        drawing->DeleteDrawing();
    }
}

void CQPNetDiagramController::RemoveNodeLinks(IQPTask* task) {
    QPNDItemDrawingStruct* record = GetNodeRecord(task, true);
    if (!record) {
        return;
    }
    // Covers the outgoing edges only. Edges that end at this task are in the records of its
    // predecessors, and the next layout drops them there.
    for (auto& entry : record->links) {
        DeleteDrawing(entry.second.drawing);
    }
    record->links.clear();
}

void CQPNetDiagramController::RemoveNode(IQPTask* task) {
    auto found = m_records.find(task);
    if (found == m_records.end()) {
        return;
    }
    // The record exists at this point, so the call inserts nothing and the iterator stays valid
    // for the erase.
    RemoveNodeLinks(task);
    DeleteDrawing(found->second->node);
    m_records.erase(found);
}

void CQPNetDiagramController::RemoveDeletedNodes() {
    std::vector<IQPTask*> deleted;
    for (const auto& change : m_changes) {
        // The change value is a set of bits, so a task can be marked as refreshed and deleted at
        // once.
        if ((change.second & kChangeDeleted) != 0) {
            deleted.push_back(change.first);
        }
    }
    for (IQPTask* task : deleted) {
        RemoveNode(task);
    }
}

void CQPNetDiagramController::ApplyChanges() {
    // A rebuild fills the shown boxes anyway, so the single changes need no handling after it.
    if (m_relayout) {
        Rebuild();
        return;
    }
    for (const auto& change : m_changes) {
        // A task marked both refreshed and deleted is skipped, so no fields are read from a
        // deleted task.
        if ((change.second & kChangeRefresh) == 0 || (change.second & kChangeDeleted) != 0) {
            continue;
        }
        if (QPNDItemDrawingStruct* record = GetNodeRecord(change.first, false);
            record && record->node) {
            FillNodeFields(record->node, change.first);
        }
    }
}

void CQPNetDiagramController::ClearNodes() {
    // One bracket: one step of the diagram's history, not one per drawing.
    CQLGanttDrawManager* manager = GetDrawManager();
    // With no records no context is handed over, so clearing an empty diagram opens no bracket on
    // it.
    Bracket bracket(manager && !m_records.empty() ? manager->GetContext() : nullptr);
    for (auto& entry : m_records) {
        for (auto& link : entry.second->links) {
            DeleteDrawing(link.second.drawing);
        }
        entry.second->links.clear();
        DeleteDrawing(entry.second->node);
    }
    m_records.clear();
}

// --- layout -----------------------------------------------------------------------------------

void CQPNetDiagramController::LayoutAll(std::set<CQLDGanttLink*>& kept_links) {
    CQLGanttDrawManager* manager = GetDrawManager();
    // The graph by index, in task id order.
    std::vector<IQPTask*> tasks;
    // LayoutNetwork works on plain indexes; this map leads from a task to its index and the vector
    // leads back.
    std::map<IQPTask*, int32_t, hmp::gantt::ByModelId> index;
    for (const auto& entry : m_graph) {
        index.emplace(entry.first, static_cast<int32_t>(tasks.size()));
        tasks.push_back(entry.first);
    }
    std::vector<std::vector<int32_t>> successors(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        for (const auto& edge : m_graph[tasks[i]]) {
            if (const auto found = index.find(edge.first); found != index.end()) {
                successors[i].push_back(found->second);
            }
        }
    }
    std::vector<int32_t> roots;
    for (IQPTask* root : m_roots) {
        const auto found = index.find(root);
        // A root that is not in the graph becomes -1, which LayoutNetwork rejects as invalid.
        roots.push_back(found == index.end() ? -1 : found->second);
    }
    const std::vector<hmp::gantt::NetworkCell> cells = hmp::gantt::LayoutNetwork(roots, successors);
    std::vector<IQPTask*> finished;
    // Only tasks with a cell get or keep a placed record; positions are stored even without a draw
    // manager, and the drawings are then left out.
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (!cells[i].placed) {
            continue;
        }
        QPNDItemDrawingStruct* record = GetNodeRecord(tasks[i], true);
        record->placed = true;
        record->row_assigned = true;
        record->column = cells[i].column;
        record->row = cells[i].row;
        finished.push_back(tasks[i]);
    }
    if (!manager) {
        return;
    }
    // All boxes are made before any link, because a link needs both end boxes and the successor
    // may come later in the order. A box that is still alive is reused.
    for (IQPTask* task : finished) {
        QPNDItemDrawingStruct* record = GetNodeRecord(task, false);
        if (!record->node || !record->node->IsAlive()) {
            record->node = manager->CreateNetworkNode();
        }
    }
    for (IQPTask* task : finished) {
        QPNDItemDrawingStruct* record = GetNodeRecord(task, false);
        for (const auto& edge : m_graph[task]) {
            QPNDItemDrawingStruct* target = GetNodeRecord(edge.first, false);
            if (!record->node || !target || !target->node) {
                continue;
            }
            // One model link can stand for several edges, as a link to a phase leads to each of
            // its first tasks. An existing drawing is therefore looked up by link and successor
            // together.
            CQLDGanttLink* drawing = nullptr;
            const auto range = record->links.equal_range(edge.second);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second.successor == edge.first && it->second.drawing &&
                    it->second.drawing->IsAlive()) {
                    drawing = it->second.drawing;
                    break;
                }
            }
            if (!drawing) {
                drawing =
                    manager->CreateLink(CQLDGanttLink::kFinishStart, record->node, target->node);
                if (!drawing) {
                    continue;
                }
                record->links.emplace(edge.second, QPNDLinkEntry{edge.first, drawing});
            }
            // Reused and new drawings are both noted; LayoutInBracket deletes each recorded edge
            // that is missing from this set.
            kept_links.insert(drawing);
        }
    }
}

// Brings records, drawings and view in line with the current model. The alive set is compared by
// address only. Without a task manager it stays empty, so every record counts as vanished.
void CQPNetDiagramController::Rebuild() {
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    IQPTaskManager* tasks = GetTaskManager(objects);
    std::unordered_set<IQPTask*> alive;
    if (tasks) {
        for (auto it = tasks->CreateTaskIterator(false); !it.IsDone(); it.Next()) {
            if (IQPTask* task = it.GetCurrent()) {
                alive.insert(task);
            }
        }
    }
    std::vector<IQPTask*> vanished;
    for (const auto& entry : m_records) {
        if (alive.count(entry.first) == 0) {
            vanished.push_back(entry.first);
        }
    }
    CQLGanttDrawManager* manager = GetDrawManager();
    // The bracket lives inside this call and is closed on return, so the view work below happens
    // after the layout step is complete.
    if (!LayoutInBracket(vanished)) {
        return;
    }
    m_zoomSteps = 0;
    if (manager) {
        manager->ZoomToDrawings();
        const CZRPoint origin = manager->GetView().GetScrollOrigin();
        manager->GetView().ScrollTo(origin.x, origin.y);
        manager->GetView().InvalidateAll();
    }
}

// Removes vanished tasks, builds the graph, lays it out and updates the boxes as one step. When no
// graph can be built it returns false; the remaining records keep their old flags and positions.
bool CQPNetDiagramController::LayoutInBracket(const std::vector<IQPTask*>& vanished) {
    CQLGanttDrawManager* manager = GetDrawManager();
    Bracket bracket(manager ? manager->GetContext() : nullptr);
    for (IQPTask* task : vanished) {
        RemoveNode(task);
    }
    if (!BuildGraph()) {
        return false;
    }
    for (auto& entry : m_records) {
        // Cleared before the layout, so that afterwards placed means reached by this walk and not
        // by an earlier one.
        entry.second->placed = false;
        entry.second->row_assigned = false;
    }
    std::set<CQLDGanttLink*> kept;
    LayoutAll(kept);
    for (auto& entry : m_records) {
        QPNDItemDrawingStruct& record = *entry.second;
        // Edges the walk no longer drew (a deleted link, a moved task) go.
        for (auto it = record.links.begin(); it != record.links.end();) {
            // An entry whose drawing is null, as a load can leave it, is never in the kept set and
            // goes here as well.
            if (kept.count(it->second.drawing) == 0) {
                DeleteDrawing(it->second.drawing);
                it = record.links.erase(it);
            } else {
                ++it;
            }
        }
        if (!record.node || !record.node->IsAlive()) {
            continue;
        }
        // Phases and tasks the walk did not reach keep their record and box but are hidden, so a
        // later layout can show the same box again.
        if (entry.first->IsPhase() || !record.placed) {
            record.node->SetVisible(false);
            continue;
        }
        record.node->SetVisible(true);
        FillNodeFields(record.node, entry.first);
        // Column and row are grid numbers: column 2 in row 1 puts the origin at twice the column
        // pitch and once the row pitch.
        record.node->SetOrigin(CZRPoint(record.column * kColumnPitch, record.row * kRowPitch));
    }
    return true;
}

void CQPNetDiagramController::Activate() {
    // The rebuild is put off until the diagram is shown. Without a flag object nothing happens
    // here, and with one the flag is cleared whether or not it was set.
    if (m_rebuildFlag && m_rebuildFlag->IsNetDiagramRebuildNeeded()) {
        Rebuild();
    }
    if (m_rebuildFlag) {
        m_rebuildFlag->SetNetDiagramRebuildNeeded(false);
    }
}

bool CQPNetDiagramController::CanShowNetworkDiagram() const {
    IQPTaskManager* tasks = GetTaskManager(Objects());
    if (!tasks) {
        return false;
    }
    // One task below another outline item is enough; items without a parent do not count, the same
    // test CollectParentTasks makes.
    for (auto it = tasks->CreateTaskIterator(false); !it.IsDone(); it.Next()) {
        IQPTask* task = it.GetCurrent();
        IQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
        if (item && item->GetParent()) {
            return true;
        }
    }
    return false;
}

// --- zoom -------------------------------------------------------------------------------------

bool CQPNetDiagramController::IsPrinting() const {
    return m_document && m_document->IsPrinting();
}

void CQPNetDiagramController::ZoomIn() {
    CQLGanttDrawManager* manager = GetDrawManager();
    // Zooming is ignored during printing, so the scale and the step count stay unchanged while
    // pages are drawn.
    if (!manager || IsPrinting()) {
        return;
    }
    {
        Bracket bracket(manager->GetContext());
        if (ZRViewScale* scale = manager->GetView().GetScale()) {
            // Both axes change by the same factor, which keeps the proportions. ZoomOut divides by
            // it, so one step in and one step out cancel apart from rounding.
            scale->x *= kZoomFactor;
            scale->y *= kZoomFactor;
        }
        ++m_zoomSteps;
        manager->ZoomToDrawings();
    }
    // Repainting waits until the bracket above is closed.
    manager->GetView().InvalidateAll();
}

void CQPNetDiagramController::ZoomOut() {
    CQLGanttDrawManager* manager = GetDrawManager();
    if (!manager || IsPrinting()) {
        return;
    }
    {
        Bracket bracket(manager->GetContext());
        if (ZRViewScale* scale = manager->GetView().GetScale()) {
            scale->x /= kZoomFactor;
            scale->y /= kZoomFactor;
        }
        --m_zoomSteps;
        manager->ZoomToDrawings();
    }
    manager->GetView().InvalidateAll();
}

// --- boxes ------------------------------------------------------------------------------------

void CQPNetDiagramController::FillNodeFields(IQLDNDItemDrawing* node, IQPTask* task) {
    // Turns the task's values into the texts of the box. Duration and slacks use the task's own
    // unit; without a format manager durations and cost are printed with two decimals and no unit.
    if (!node || !task) {
        return;
    }
    const int32_t unit = task->GetDurationUnit();
    auto duration = [&](double value) {
        return m_formats ? m_formats->FormatDuration(value, unit) : Plain(value);
    };
    node->SetName(task->GetName());
    node->SetStart(ShortDate(task->GetDesignStartDate()));
    node->SetFinish(ShortDate(task->GetDesignFinishDate()));
    node->SetDuration(duration(task->GetDesignDurationInUnit()));
    node->SetCost(m_formats ? m_formats->FormatCost(task->GetCost()) : Plain(task->GetCost()));
    node->SetEarlyStart(ShortDate(task->GetDesignEarlyStart()));
    node->SetEarlyFinish(ShortDate(task->GetDesignEarlyFinish()));
    node->SetEarlySlack(duration(task->GetDesignESEFSlackInUnit(unit)));
    node->SetLateStart(ShortDate(task->GetDesignLateStart()));
    node->SetLateFinish(ShortDate(task->GetDesignLateFinish()));
    node->SetLateSlack(duration(task->GetDesignLSLFSlackInUnit(unit)));
}

void CQPNetDiagramController::RefreshAllNodes() {
    CQLGanttDrawManager* manager = GetDrawManager();
    // A single bracket around the loop joins the text changes of all boxes into one step.
    Bracket bracket(manager ? manager->GetContext() : nullptr);
    for (auto& entry : m_records) {
        if (entry.second->node && entry.second->node->IsAlive()) {
            FillNodeFields(entry.second->node, entry.first);
        }
    }
}

IQPTask* CQPNetDiagramController::FindTaskOfNode(const IQLDNDItemDrawing* node) const {
    if (!node) {
        return nullptr;
    }
    for (const auto& entry : m_records) {
        if (entry.second->node &&
            static_cast<const IQLDNDItemDrawing*>(entry.second->node) == node) {
            return entry.first;
        }
    }
    return nullptr;
}

// --- printing ---------------------------------------------------------------------------------

void CQPNetDiagramController::GetPageCount(int32_t& pages) {
    CQLGanttDrawManager* manager = GetDrawManager();
    if (manager) {
        // The selection is cleared before counting, as OnBeginPrinting does before printing, so
        // both work on an unselected diagram.
        manager->ClearSelection();
    }
    LayoutPrintPages(nullptr, manager, pages);
}

void CQPNetDiagramController::OnBeginPrinting() {
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->ClearSelection();
    }
    CQPViewController::OnBeginPrinting();
}

void CQPNetDiagramController::OnEndPrinting() {
    CQPViewController::OnEndPrinting();
}

CZRRect CQPNetDiagramController::GetPrintChartExtent(const CZRRect&) {
    CQLGanttDrawManager* manager = GetDrawManager();
    if (!manager) {
        return CZRRect();
    }
    // The requested rectangle is ignored. The margin is added on the left and top only: bounds
    // starting at x 0 give an extent starting at minus the margin, with the right edge unchanged.
    CZRRect extent = manager->GetDrawingsBounds(false);
    extent.left -= kExtentMargin;
    extent.top -= kExtentMargin;
    return extent;
}

std::u16string CQPNetDiagramController::GetPrintViewName() const {
    return KeyedText(hmp::services::texts::ViewNameNetworkDiagram, u"Network Diagram");
}

// --- stored form ------------------------------------------------------------------------------

void CQPNetDiagramController::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* drawings =
        m_drawKernel ? m_drawKernel->GetObjectManager() : nullptr;
    if (archive.IsStoring()) {
        // The order written here is the order the loading part reads: the record count, then for
        // each record its task id, box id, column, row, two flags and link count, followed by
        // three ids per link. A missing object is written as -1.
        archive << static_cast<int32_t>(m_records.size());
        for (const auto& entry : m_records) {
            const QPNDItemDrawingStruct& record = *entry.second;
            archive << entry.first->GetObjectID()
                    << (record.node ? record.node->GetObjectID() : int32_t{-1}) << record.column
                    << record.row << record.placed << record.row_assigned
                    << static_cast<int32_t>(record.links.size());
            for (const auto& link : record.links) {
                archive << (link.first ? link.first->GetObjectID() : int32_t{-1})
                        << (link.second.successor ? link.second.successor->GetObjectID()
                                                  : int32_t{-1})
                        << (link.second.drawing ? link.second.drawing->GetObjectID() : int32_t{-1});
            }
        }
        return;
    }
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    auto model = [&](int32_t id) -> IZRObject* {
        // An id of -1 or one that leads to no object of the wanted type gives null, so a dangling
        // reference does not stop the load.
        return objects && id >= 0 ? dynamic_cast<IZRObject*>(objects->FindObjectById(id, true))
                                  : nullptr;
    };
    auto drawing = [&](int32_t id) -> CZRDObject* {
        return drawings && id >= 0 ? dynamic_cast<CZRDObject*>(drawings->FindObjectById(id, true))
                                   : nullptr;
    };
    int32_t count = 0;
    archive >> count;
    // The second argument has to follow the record layout; a field added to or taken from a record
    // changes it.
    if (!archive.CheckCount(count, 30)) {
        return;
    }
    // Records are collected aside and replace the current ones only after a complete read; a
    // failed load leaves the existing records alone.
    RecordMap read;
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t task_id = -1;
        int32_t node_id = -1;
        int32_t link_count = 0;
        auto record = std::make_unique<QPNDItemDrawingStruct>();
        archive >> task_id >> node_id >> record->column >> record->row >> record->placed >>
            record->row_assigned >> link_count;
        // Three four-byte ids per link make 12.
        if (!archive.CheckCount(link_count, 12)) {
            return;
        }
        record->node = dynamic_cast<CQLDNDItemDrawing*>(drawing(node_id));
        // The links are read even when the record's task turns out to be gone, because the next
        // record starts right after them.
        for (int32_t j = 0; j < link_count && !archive.IsFailed(); ++j) {
            int32_t link_id = -1;
            int32_t successor_id = -1;
            int32_t drawing_id = -1;
            archive >> link_id >> successor_id >> drawing_id;
            record->links.emplace(dynamic_cast<IQPLink*>(model(link_id)),
                                  QPNDLinkEntry{dynamic_cast<IQPTask*>(model(successor_id)),
                                                dynamic_cast<CQLDGanttLink*>(drawing(drawing_id))});
        }
        // A record of a task that is gone cannot be kept by its task.
        if (auto* task = dynamic_cast<IQPTask*>(model(task_id))) {
            read[task] = std::move(record);
        }
    }
    if (!archive.IsFailed()) {
        m_records = std::move(read);
    }
}

// For documents older than the given version the loaded positions and drawings are thrown away and
// the diagram is laid out anew; newer ones keep what Serialize read.
void CQPNetDiagramController::AfterLoad(CZRArch& archive, int32_t version) {
    if (archive.IsStoring() || version >= kFirstVersionWithoutLayout) {
        return;
    }
    // Has to be set before ApplyChanges, which then calls Rebuild. ClearNodes has emptied the
    // records by then, so each box and link is created fresh.
    m_relayout = true;
    InitView();
    ClearNodes();
    m_changes.clear();
    RemoveDeletedNodes();
    ApplyChanges();
}
