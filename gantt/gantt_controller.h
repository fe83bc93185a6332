#pragma once
// The controller of one project's Gantt view: the task grid on the left, the bar chart on the
// right, both showing the project's outline. It keeps one grid row and one task bar per outline
// item and one link drawing per link between two of the project's tasks, and keeps them in
// step with the model:
//
//   kernel events  -> the event table ORs change flags into the change maps (nothing drawn yet)
//   batch end      -> ApplyChanges: removals, additions, then refreshes, inside one grid
//                     bracket and one chart lock, so a view repaints once per edit
//   chart drags    -> the chart event table turns draw-kernel events into model changes, each
//                     in one kernel transaction; the model's events come back as above
//
// The ties item -> {bar, row}, link -> drawing and item -> row centre live in the undo record
// (CQPGanttControllerProp), so undo and redo restore them with the model. The view data owns
// the controller and both kernels; the controller owns only its editors and the background
// painter. Qt-free: grid, chart and message boxes are reached through their interfaces.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/pointer_index.h"
#include "framework/services/geometry.h"
#include "gantt/id_ordered_map.h"
#include "gantt/shown_flag_table.h"
#include "ui/grid/grid_notification.h"
#include "views/view_controller.h"

class CKVFont;
class CZRFilter;
class CQLDGanttLink;
class CQLDTaskDrawing;
class IQLDialogRegistry;
class CQLDrawKernel;
class CQLGanttDrawManager;
class CQPBkgrDraw;
class CQPTimeScale;
class CZRArch;
class CZRCustomInplaceEdit;
class CZRDDrawing;
class CZRGridControl;
class CZRGridControlNode;
class CZRGridKernel;
class CZRNamedNode;
class IQLFormatManager;
class IQPAssignmentManager;
class IQPCalendarManagerMS;
class IQPLink;
class IQPLinkManager;
class IQPProject;
class IQPTask;
class IQPTreeItem;

namespace hmp::gantt {

// Orders model objects by object id (the address breaks ties), so every walk over a map of
// them comes out the same on every run.
struct ByObjectId {
    using is_transparent = void;
    // An object looked up with its id read once, instead of once per comparison.
    template <class T>
    struct Key {
        explicit Key(const T* looked_up);
        int32_t id;
        const T* object;
    };
    using ItemKey = Key<IQPTreeItem>;
    using LinkKey = Key<IQPLink>;
    bool operator()(const IQPTreeItem* a, const IQPTreeItem* b) const;
    bool operator()(const IQPLink* a, const IQPLink* b) const;
    bool operator()(const IQPTreeItem* a, const ItemKey& b) const;
    bool operator()(const ItemKey& a, const IQPTreeItem* b) const;
    bool operator()(const IQPLink* a, const LinkKey& b) const;
    bool operator()(const LinkKey& a, const IQPLink* b) const;
    // The same order on keys alone: a sort of keys reads no object.
    template <class T>
    bool operator()(const Key<T>& a, const Key<T>& b) const {
        return a.id != b.id ? a.id < b.id : std::less<const T*>()(a.object, b.object);
    }
};

// The entry of `object` in a map ordered by ByObjectId, made with a default value when there is
// none: one read of the object's id on the way down instead of two per level.
template <class Map, class T>
typename Map::iterator FindOrAddById(Map& map, T* object) {
    const ByObjectId::Key<T> key(object);
    auto found = map.lower_bound(key);
    if (found != map.end() && found->first == object) {
        return found;
    }
    return map.emplace_hint(found, object, typename Map::mapped_type{});
}

class ControllerListeners;

}  // namespace hmp::gantt

// One outline item's bar and grid row.
struct QPGanttTaskEntry {
    CQLDTaskDrawing* bar = nullptr;     // not owned (the chart kernel's)
    CZRGridControlNode* row = nullptr;  // not owned (the grid kernel's)
    bool operator==(const QPGanttTaskEntry&) const = default;
};

using QPGanttTaskMap = hmp::gantt::IdOrderedMap<IQPTreeItem, QPGanttTaskEntry>;
using QPGanttLinkMap = hmp::gantt::IdOrderedMap<IQPLink, CQLDGanttLink*>;
using QPGanttRowCentreMap = hmp::gantt::IdOrderedMap<IQPTreeItem, double>;

// The controller's undo record: the ties between model objects and drawn objects.
class CQPGanttControllerProp : public CQPViewControllerProp {
public:
    // Same sizes, keys and values; row centres compared exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    QPGanttTaskMap tasks;
    QPGanttLinkMap links;
    QPGanttRowCentreMap row_centres;
};

class CQPGanttController : public CQPViewController,
                           public CZRRowsComparator,
                           public CZRGridExtendedDataHub {
public:
    static constexpr int32_t kColumnCount = 16;
    // The grid's column-header row and the chart's header band.
    static constexpr double kHeaderHeight = 40.0;
    static constexpr double kRowHeight = 20.0;

    // Change flags of the change maps.
    static constexpr int32_t kChangeRefresh = 0x0f;
    static constexpr int32_t kChangeAdded = 0x10;
    static constexpr int32_t kChangeRemoved = 0x20;

    // Column ids.
    enum Column : int32_t {
        kColNum = 0,
        kColName,
        kColStart,
        kColFinish,
        kColDuration,
        kColComplete,
        kColDeadline,
        kColCost,
        kColBaseCost,
        kColEarlyStart,
        kColEarlyFinish,
        kColLateStart,
        kColLateFinish,
        kColEarlySlack,
        kColLateSlack,
        kColCritical,
    };

    struct ColumnRecord {
        int32_t width = 0;
        std::u16string caption;
    };

    // Joins the document's undo manager, its notifications and the kernel's events.
    explicit CQPGanttController(IQPViewDocument* document);
    ~CQPGanttController() override;
    CQPGanttController(const CQPGanttController&) = delete;
    CQPGanttController& operator=(const CQPGanttController&) = delete;

    // --- attachment --------------------------------------------------------------------------
    // Either may be null. The chart part (background painter, event and notification links,
    // printing delegate) is set up when the drawing kernel has a draw manager; the grid part
    // (listener link, printing delegate, editors) when the grid kernel has a grid control.
    void SetKernels(CQLDrawKernel* drawKernel, CZRGridKernel* gridKernel);
    // Nothing when it is the project already shown.
    void SetProject(IQPProject* project);
    void RebuildGrid() override;

    CQLDrawKernel* GetDrawKernel() const { return m_drawKernel; }
    CZRGridKernel* GetGridKernel() const { return m_gridKernel; }
    IQPProject* GetProject() const { return m_project; }
    // Null when a kernel or its view part is missing.
    CZRGridControl* GetGridControl() const;
    CQLGanttDrawManager* GetDrawManager() const;
    CQPBkgrDraw* GetBackgroundPainter() const { return m_background.get(); }
    // The project's time scale; null without a project.
    CQPTimeScale* GetTimeScale() const;
    const std::vector<ColumnRecord>& GetColumns() const { return m_columns; }
    // The editor of a column; null for a column without one.
    CZRCustomInplaceEdit* GetEditor(int32_t column) const;

    // --- the undo record ---------------------------------------------------------------------
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Null while the controller is marked deleted.
    const CQPGanttControllerProp* GetRecord() const;
    CQPGanttControllerProp* GetRecordForChange();
    // The task entry of the task's item in the shown project, or null.
    const QPGanttTaskEntry* FindTaskEntry(IQPTask* task) const;
    const QPGanttTaskEntry* FindItemEntry(IQPTreeItem* item) const;
    CQLDGanttLink* FindLinkDrawing(IQPLink* link) const;
    // The item whose entry holds the bar, or null.
    IQPTreeItem* FindItemOfDrawing(const CZRDDrawing* drawing) const;
    // -1 when the item has no row centre.
    double GetRowCentre(IQPTreeItem* item) const;

    // --- view operations ---------------------------------------------------------------------
    void RefreshView() override;
    bool CanApplyFilter(int32_t index) override;
    // The application's task filter with that id; null for another kind or none.
    const CZRFilter* FindTaskFilter(int32_t index) const;
    void OnActivate() override;
    void OnDeactivate() override;
    void Refresh(bool withDialogs);
    void OnGridLayoutChanged();
    void OnRowsChangedFrom(int32_t row, bool expanded);
    void OnRowResized(int32_t row);
    int32_t SyncChartScrollToGrid();
    // The font the grid paints a row with; null without a font source.
    virtual CKVFont* GetRowFont(int32_t row, int32_t column, bool secondSet);
    virtual void RedrawGrid();
    virtual void RefreshAllRows();
    // Stores the week start in the project's time scale and repaints the chart.
    virtual void SetWeekStart(int32_t day);
    // The time scale's start moved: the chart scrolls so that the dates stay put.
    void OnTimeScaleStartChanged(double oldStart);
    // Places and fills one task row.
    void FillRow(CZRGridControlNode* row, IQPTreeItem* item);
    // The nearer bound of the bottom-tier cell around the chart x (the later one at a tie).
    double SnapXToScaleDate(double x) const;
    bool CanPrint() const;

    // --- printing (gantt_print.cpp) --------------------------------------------------------------
    // The chart x of a date on the project's time scale; 0 without a project.
    double DateToChartX(double date) const;
    // Lays the grid and the chart out on pages.
    void GetPageCount(int32_t& pages) override;
    // Clears the printing flag, then refreshes the view and its dialogs.
    void OnEndPrinting() override;
    void CollectPrintInfo() override;
    // The task dates of the printed range (all of the project, or the page setup's dates) one
    // bottom-tier step wider on each side; empty in "Print Columns Only".
    CZRRect GetPrintChartExtent(const CZRRect& grid_extent) override;
    bool PrintsLegend() const override { return true; }
    // "Gantt Chart : <project>".
    std::u16string GetPrintViewName() const override;
    void DrawLegendSample(IKVGraphics& graphics, QPLegendSample sample,
                          const CZRRect& box) override;
    void ToggleCriticalPath();
    bool IsShowingCriticalPath() const { return m_showCriticalPath; }
    void OnDelete() override;
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // --- persistence (the view data's section) -------------------------------------------------
    virtual void Serialize(CZRArch& archive);
    virtual void AfterSerialize(CZRArch& archive, bool rebuild);

    // --- fonts and styles ----------------------------------------------------------------------
    void SetGridFont(const std::u16string& face, double size, int32_t style);
    void IncreaseFontSize();
    void DecreaseFontSize();
    int32_t GetFontSizeIndex() const { return m_fontSizeIndex; }
    void SetFontSizeIndex(int32_t index) { m_fontSizeIndex = index; }
    virtual void WriteTaskStyles(IQPTreeItem* item, CZRNamedNode& tree);

    // --- change collection and refresh -------------------------------------------------------
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    // The ids OnEvent does something with; the others are not delivered.
    bool TakesEvent(CZREventEnum id) const override;
    // Shows the filter message a batch left pending, once the delivery is over.
    int32_t OnFlushEnd() override;
    void ApplyChanges();
    // What the last ApplyChanges brought up to date: rows filled again and bars updated.
    struct UpdateCounts {
        int32_t rows = 0;
        int32_t bars = 0;
        // Critical-path events answered from the event alone, without reading the task.
        int32_t marksFromEvents = 0;
    };
    const UpdateCounts& GetLastUpdateCounts() const { return m_lastUpdates; }
    void RebuildAll();
    void RelayoutTaskBars();
    // After an undo or a redo: the bars follow the restored model without filing a step.
    void RelayoutTaskBarsAfterUndo();
    void RelayoutFromFirstChangedRow();
    void UpdateTaskBar(CQLDTaskDrawing* bar, IQPTreeItem* item);
    // Span and row of the bar; the completion too unless the caller places it itself. The
    // task's start snapped to working time (0 without a bar, a task or a scale).
    double UpdateBarGeometry(CQLDTaskDrawing* bar, IQPTreeItem* item, CQPTimeScale* timeScale,
                             bool placeCompletion = true);
    void RecomputeRowCentres();
    // Whether the bar stands where its task's dates and its row put it.
    bool IsBarInPlace(CQLDTaskDrawing* bar, IQPTreeItem* item, CQPTimeScale* scale) const;
    void ShowLinkError(int32_t code);
    // Signed working time from a to b on the default calendar, in minutes.
    double WorkingTimeBetween(double a, double b) const;
    // Model link type 0-3 -> drawing link type.
    static int32_t ToDrawingLinkType(int32_t modelType);

    int32_t GetFirstChangedRow() const { return m_firstChangedRow; }
    void SetFirstChangedRow(int32_t row) { m_firstChangedRow = row; }
    bool AreRowCentresStale() const { return m_rowCentresStale; }
    bool IsSelectionFromGrid() const { return m_selectionFromGrid; }

    // --- chart events (the draw-kernel listener) -----------------------------------------------
    // Answers -1 for an id without a handler.
    int32_t OnChartEvent(const CZREventT<int32_t>& event);
    // Whether the controller hears the chart's events (off while it changes selections itself).
    bool IsChartListening() const;

    // --- rows comparator and data hub ----------------------------------------------------------
    int32_t CompareRows(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column);
    bool IsSortableColumn(int32_t column) const { return column > 0; }
    bool AcceptRow(CZRGridControlRow* row);
    int32_t AppendRow(int32_t status);
    int32_t Compare(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column) override {
        return CompareRows(a, b, column);
    }
    bool CanSortBy(int32_t column) override { return IsSortableColumn(column); }
    bool IsFilterActive() override;
    bool PassesFilter(CZRGridControlRow* row, int32_t) override { return AcceptRow(row); }
    int32_t OnAppendRequest(int32_t status) override { return AppendRow(status); }

    // --- the task clipboard (gantt_clipboard.cpp) ----------------------------------------------
    // The selected items with their subtrees, and their custom row and bar styles, go to the
    // clipboard as "CBF_QP_TASK"; nothing happens when it cannot be opened.
    void CopySelectedTasks();
    // Copy, then the Delete command's removal of the selected tasks.
    void CutSelectedTasks();
    // Pastes before the focused task under its parent, else at the end of the project; one
    // undo step. A payload that cannot be read leaves the document as it was, no undo step
    // and a message; false then, and when the clipboard offers no tasks.
    bool PasteTasks();

    // --- the selection -----------------------------------------------------------------------
    // The outline items of the selected grid rows, in selection order.
    std::vector<IQPTreeItem*> GetSelectedTasks() const;
    // Hands the selected tasks to the modeless panes (when active, unless forced).
    void UpdateDialogsFromSelection(bool force = false);
    void UpdateLineDialogFromSelection();

    // The text of a bar: a milestone's date, then each assignment's resource and units.
    std::u16string BarLabel(IQPTask* task) const;
    // The context menu kind the last chart right click asked for (4 time scale, 5 task), -1.
    int32_t GetLastContextMenu() const { return m_lastContextMenu; }

    // The document's formats for durations and costs (not owned); without them the cells
    // show plain numbers. Set before SetKernels so the editors get them too.
    void SetFormatManager(IQLFormatManager* formats) { m_formats = formats; }
    // Where the modeless panes are found by dialog number; without it no pane is fed.
    void SetDialogRegistry(IQLDialogRegistry* registry) { m_dialogs = registry; }

    // Hook of the commands: runs Add Task to End; null does nothing.
    void SetAppendTaskHandler(std::function<void()> handler) { m_appendTask = std::move(handler); }

protected:
    // Chart event handlers; each answers 0 except the header right click (1).
    int32_t OnCompleteHandleDragged(const CZREventT<int32_t>& event);
    int32_t OnDeadlineHandleDragged(const CZREventT<int32_t>& event);
    int32_t OnBarResized(const CZREventT<int32_t>& event);
    int32_t OnBarsMoved(const CZREventT<int32_t>& event);
    int32_t OnLinkDragged(const CZREventT<int32_t>& event);
    int32_t OnChartSelectionChanged(const CZREventT<int32_t>& event);
    int32_t OnChartRightClick(const CZREventT<int32_t>& event);

private:
    void RelayoutTaskBars(bool settle);
    // Gives every bar the critical look the flag and its task's mark call for, outside the
    // undo history; false without a record or a chart.
    bool ShowCriticalLook();
    friend class hmp::gantt::ControllerListeners;

    void ClearChart();
    void RemoveLinksOfRemovedTasks();
    void RemoveDeletedTasks();
    void AddNewTasks(std::vector<IQPTreeItem*>& added);
    void AddNewLinks();
    void UpdateChangedTasks();
    void UpdateLinks();
    CZRObjectManagerT<ql_ClassID>* Objects() const;
    IQPLinkManager* LinkManager() const;
    IQPAssignmentManager* AssignmentManager() const;
    IQPCalendarManagerMS* CalendarManager() const;
    IQLFormatManager* FormatManager() const;
    // Whether the item belongs to the shown project's outline.
    bool InProject(IQPTreeItem* item) const;
    void MarkLinksInProject(int32_t flags);
    void MarkItem(IQPTreeItem* item, int32_t flags);
    // The tasks' critical-path marks posted in the batch: a task's row and bar are refreshed
    // unless they show its mark.
    void ReadCriticalMarks(const Batch& batch);
    // One task's mark read from the task and compared with its row and bar.
    void ReadCriticalMark(IQPTask* task);
    void MarkLink(IQPLink* link, int32_t flags);
    void MarkTask(IQPTask* task, int32_t flags);
    // Whether the task's row and bar show its critical-path mark, kind and outline number as
    // they are now.
    bool ShowsCriticalMark(IQPTask* task, IQPTreeItem* item) const;
    // The item of the task in the shown project, or null.
    IQPTreeItem* ItemOfTask(IQPTask* task) const;
    // Whether both ends of the link have an item in the shown project.
    bool LinkInProject(IQPLink* link) const;

    std::vector<ColumnRecord> m_columns;
    CQLDrawKernel* m_drawKernel = nullptr;  // not owned
    CZRGridKernel* m_gridKernel = nullptr;  // not owned
    IQPProject* m_project = nullptr;        // not owned
    std::unique_ptr<CQPBkgrDraw> m_background;
    hmp::gantt::IdOrderedChanges<IQPTreeItem> m_taskChanges;
    // What a task's row and bar showed when last brought up to date or checked: its outline
    // number, kind and critical-path mark, the look then matching the flag. Forgotten
    // whenever rows or bars may change otherwise (undo, redo, the look toggled, rebuilds).
    struct ShownMark {
        int32_t position = -1;
        int32_t kind = -1;
        bool critical = false;
        bool operator==(const ShownMark&) const = default;
    };
    static ShownMark MarkOf(IQPTask* task, IQPTreeItem* item);
    void ForgetShownMarks();
    hmp::framework::PointerIndexT<ShownMark> m_shownMarks;
    // The critical flag of shown marks, by task: a part of m_shownMarks kept while batches
    // move no row and leave the task's other values alone, so that a posted flag equal to it
    // is known to need nothing without reading the task, its item or their records.
    hmp::gantt::ShownFlagTable m_shownCritical;
    // The batch moves no row and comes after every earlier one: m_shownCritical holds.
    bool m_marksFromEvents = false;
    int32_t m_marksFromEventsCount = 0;
    void ForgetShownCritical(IQPTreeItem* item);
    // Decides before the events whether critical flags can be taken from them.
    void ReadBatchAhead(const Batch& batch);
    // The undo manager's undo and redo count when the marks were read.
    uint64_t m_shownMarksSwitches = 0;
    // The batch had events that may take items out of the project: every link is checked.
    bool m_outlineTouched = true;
    hmp::gantt::IdOrderedChanges<IQPLink> m_linkChanges;
    UpdateCounts m_lastUpdates;
    bool m_rowCentresStale = true;
    // The time scale's calendar changed in the batch: the non-working shading is repainted.
    bool m_shadingStale = false;
    int32_t m_firstChangedRow = -1;
    // Bars AddNewTasks made in the batch, placed whole by UpdateChangedTasks: a relayout of
    // the rows before that leaves their height alone.
    // Sorted by address once AddNewTasks has made them all.
    std::vector<CQLDTaskDrawing*> m_barsToPlace;
    void ForgetBarsToPlace();
    std::map<int32_t, std::unique_ptr<CZRCustomInplaceEdit>> m_editors;
    CZRRect m_chartBounds;
    bool m_selectionFromGrid = true;
    bool m_showCriticalPath = false;
    int32_t m_fontSizeIndex = 0;
    // The last read dropped a tie naming nothing: rows and bars are rebuilt after the load.
    bool m_rebuildAfterLoad = false;
    std::function<void()> m_appendTask;
    std::map<int32_t, std::function<void(const Event&)>> m_events;
    std::map<int32_t, int32_t (CQPGanttController::*)(const CZREventT<int32_t>&)> m_chartEvents;
    IQLFormatManager* m_formats = nullptr;   // not owned
    IQLDialogRegistry* m_dialogs = nullptr;  // not owned
    bool m_hiddenAddPending = false;
    int32_t m_lastContextMenu = -1;
    std::unique_ptr<hmp::gantt::ControllerListeners> m_listeners;
};
