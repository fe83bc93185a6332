#pragma once
// The controller of the network diagram: one box per task that sits in an outline and one
// finish-to-start link drawing per edge, on the diagram's own drawing kernel.
//
// Rebuild: the task graph is walked from the dependency manager's start tasks. A link into a
// phase reaches the phase's children that have no predecessor among their siblings; the last
// tasks of a phase (no successor among their siblings) carry the phase's outgoing links. A box's
// column is the longest chain of edges that leads to it (cycles, which links inherited from
// phases can form, are cut where the walk closes them); its row is given when the walk first
// reaches it, one more for each further successor and root. Boxes sit at column x 287, row
// y 180. Every walk is in task and link object-id order, so a diagram comes out the same on
// every run; none of them recurses along a chain.
//
// A rebuild keeps the boxes and link drawings it still needs, deletes the link drawings it no
// longer visits and hides the boxes it did not place (phases included).
//
// The controller hears the document's kernel batches and notifications only once the view
// data has registered it (it is made neither undoable nor listening).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "framework/kernel/object_manager.h"
#include "model/class_ids.h"
#include "views/view_controller.h"

class CQLDGanttLink;
class CQLDNDItemDrawing;
class CQLDrawKernel;
class CZRDDrawing;
class CQLGanttDrawManager;
class CZRArch;
class IQLDNDItemDrawing;
class IQLFormatManager;
class IQPLink;
class IQPTask;

namespace hmp::gantt {

// Tasks and links by object id (the address breaks ties).
struct ByModelId {
    bool operator()(const IQPTask* a, const IQPTask* b) const;
    bool operator()(const IQPLink* a, const IQPLink* b) const;
};

// One node's place in the diagram.
struct NetworkCell {
    double column = 0.0;
    double row = 0.0;
    bool placed = false;
};

// Lays a network out: successors[i] lists node i's successors in walk order; roots are walked
// in order (invalid indexes are skipped, but each still takes a row). Nodes the roots do not
// reach stay unplaced. Linear in nodes and edges, with no recursion.
std::vector<NetworkCell> LayoutNetwork(const std::vector<int32_t>& roots,
                                       const std::vector<std::vector<int32_t>>& successors);

}  // namespace hmp::gantt

// Where the document keeps its network-diagram rebuild flag.
class IQPNetDiagramRebuildFlag {
public:
    virtual ~IQPNetDiagramRebuildFlag() = default;
    virtual bool IsNetDiagramRebuildNeeded() const = 0;
    virtual void SetNetDiagramRebuildNeeded(bool needed) = 0;
};

// One edge drawn from a box: to the successor's box.
struct QPNDLinkEntry {
    IQPTask* successor = nullptr;
    CQLDGanttLink* drawing = nullptr;  // the drawing kernel's
};

// One task's layout cell, box and edges.
struct QPNDItemDrawingStruct {
    double column = 0.0;
    double row = 0.0;
    bool placed = false;
    bool row_assigned = false;
    CQLDNDItemDrawing* node = nullptr;  // the drawing kernel's
    // Model link (may be null) -> edge.
    std::multimap<IQPLink*, QPNDLinkEntry, hmp::gantt::ByModelId> links;
};

class CQPNetDiagramController : public CQPViewController {
public:
    using TaskSet = std::set<IQPTask*, hmp::gantt::ByModelId>;
    // Successor -> the link that leads there (the last one read for a successor).
    using SuccessorMap = std::map<IQPTask*, IQPLink*, hmp::gantt::ByModelId>;
    using RecordMap =
        std::map<IQPTask*, std::unique_ptr<QPNDItemDrawingStruct>, hmp::gantt::ByModelId>;

    static constexpr double kColumnPitch = 287.0;
    static constexpr double kRowPitch = 180.0;
    static constexpr double kZoomFactor = 1.1;
    static constexpr double kExtentMargin = 10.0;
    // Change flags of the change map.
    static constexpr int32_t kChangeRefresh = 0x0f;
    static constexpr int32_t kChangeDeleted = 0x20;
    // Documents from this container version on never held a diagram.
    static constexpr int32_t kFirstVersionWithoutLayout = 10;

    explicit CQPNetDiagramController(IQPViewDocument* document);
    // Deletes every record with its box and link drawings.
    ~CQPNetDiagramController() override;
    CQPNetDiagramController(const CQPNetDiagramController&) = delete;
    CQPNetDiagramController& operator=(const CQPNetDiagramController&) = delete;

    // --- attachment --------------------------------------------------------------------------
    // Stores the kernel, hears its draw manager and becomes its view's printing delegate.
    void SetDrawKernel(CQLDrawKernel* kernel);
    CQLDrawKernel* GetDrawKernel() const { return m_drawKernel; }
    CQLGanttDrawManager* GetDrawManager() const;
    void SetFormatManager(IQLFormatManager* formats) { m_formats = formats; }
    void SetRebuildFlag(IQPNetDiagramRebuildFlag* flag) { m_rebuildFlag = flag; }
    // Background colour of the diagram (attribute 1 of the default style) and no zoom steps.
    void InitView();

    // --- kernel events -----------------------------------------------------------------------
    int32_t OnBatchBegin(const Batch& batch) override { return 0; }
    // Clears the relayout flag.
    int32_t OnBatchEnd(const Batch& batch) override;
    // The diagram follows no model event through this path.
    int32_t OnEvent(const Event& event) override { return -1; }
    bool TakesEvent(CZREventEnum id) const override { return false; }
    bool ReadsWholeBatch() const override { return false; }

    // --- notifications -----------------------------------------------------------------------
    // The drawing kernel's extent question gets a margin of 10; the document's code 0 (the
    // workspace settings changed) refills every box.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // --- activation and layout ---------------------------------------------------------------
    // Rebuilds when the document's flag is set, then clears it.
    void Activate();
    void OnActivate() override { Activate(); }
    // Whether some task sits in an outline.
    bool CanShowNetworkDiagram() const;
    void Rebuild();
    // False when there is no start task.
    bool BuildGraph();
    QPNDItemDrawingStruct* GetNodeRecord(IQPTask* task, bool create);
    void RemoveNodeLinks(IQPTask* task);
    void RemoveNode(IQPTask* task);
    void RemoveDeletedNodes();
    void ApplyChanges();
    void ClearNodes();
    // The tasks of the parent items of the task's outline items; false when there are none.
    bool CollectParentTasks(IQPTask* task, TaskSet& parents) const;
    void MarkTask(IQPTask* task, int32_t flags) { m_changes[task] |= flags; }

    // --- zoom ----------------------------------------------------------------------------------
    void ZoomIn();
    void ZoomOut();
    int32_t GetZoomSteps() const { return m_zoomSteps; }
    bool IsPrinting() const;

    // --- boxes ---------------------------------------------------------------------------------
    void FillNodeFields(IQLDNDItemDrawing* node, IQPTask* task);
    void RefreshAllNodes();
    IQPTask* FindTaskOfNode(const IQLDNDItemDrawing* node) const;

    // --- printing delegate ---------------------------------------------------------------------
    // Virtual: the printed page comes with the view printing.
    void GetPageCount(int32_t& pages) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    // The printed chart: the visible drawings' bounds with 10 more to the left and above.
    CZRRect GetPrintChartExtent(const CZRRect& grid_extent) override;
    // "Network Diagram" after the document title in "&v".
    std::u16string GetPrintViewName() const override;

    // --- stored form ---------------------------------------------------------------------------
    // The records: count, then per record the task id, box id, column, row, both marks and
    // the link entries (link id or -1, successor id, link drawing id).
    void Serialize(CZRArch& archive);
    // For documents older than version 10 (when reading): the stored layout is dropped and the
    // diagram laid out afresh.
    void AfterLoad(CZRArch& archive, int32_t version);

    // --- inspection ----------------------------------------------------------------------------
    const RecordMap& GetRecords() const { return m_records; }
    const std::vector<IQPTask*>& GetRoots() const { return m_roots; }
    const std::map<IQPTask*, SuccessorMap, hmp::gantt::ByModelId>& GetGraph() const {
        return m_graph;
    }
    bool IsRelayoutPending() const { return m_relayout; }

private:
    CZRObjectManagerT<ql_ClassID>* Objects() const;
    void AddGraphNode(IQPTask* task);
    bool AddSuccessor(IQPTask* task, SuccessorMap& map, IQPLink* link);
    void AddPhaseLinks(IQPTask* phase, SuccessorMap& map);
    // Columns (longest chains, cycles cut), rows, boxes and edges of every task the graph
    // reaches from the roots.
    void LayoutAll(std::set<CQLDGanttLink*>& kept_links);
    // Rebuild's changes to the drawings, in one update bracket; false without start tasks.
    bool LayoutInBracket(const std::vector<IQPTask*>& vanished);
    void DeleteDrawing(CZRDDrawing* drawing);

    CQLDrawKernel* m_drawKernel = nullptr;              // not owned
    IQLFormatManager* m_formats = nullptr;              // not owned
    IQPNetDiagramRebuildFlag* m_rebuildFlag = nullptr;  // not owned
    RecordMap m_records;
    std::map<IQPTask*, SuccessorMap, hmp::gantt::ByModelId> m_graph;
    std::multimap<IQPTask*, std::pair<IQPTask*, IQPLink*>, hmp::gantt::ByModelId> m_linkIndex;
    TaskSet m_siblingPredecessors;
    TaskSet m_siblingSuccessors;
    std::map<IQPTask*, SuccessorMap, hmp::gantt::ByModelId> m_phaseCache;
    std::vector<IQPTask*> m_roots;
    std::map<IQPTask*, int32_t, hmp::gantt::ByModelId> m_changes;
    bool m_relayout = false;
    int32_t m_zoomSteps = 0;
};
