/*
 * Keeps the grid's rows and the chart's bars and links in step with the project model, and turns
 * edits made on the chart into model changes. Model events only set flags on items and links; when
 * their batch ends, ApplyChanges() removes, adds and updates rows, bars and links in that order.
 * The ties of items to rows and bars, of links to their drawings, and the row centres lie in an
 * undo record. Rows and bars need the kernels given to SetKernels(), and dates need the time scale
 * of the project given to SetProject().
 */
#include "gantt/gantt_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "drawing/context.h"
#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/pointer_index.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/date_time.h"
#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"
#include "framework/services/numeric.h"
#include "gantt/bkgr_draw.h"
#include "gantt/cell_text.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "model/class_ids.h"
#include "model/outline/project_events.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task.h"
#include "platform/message_box.h"
#include "reports/format_manager.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "views/dialog_registry.h"
#include "views/font_data_manager.h"
#include "views/inplace_editor_table.h"
#include "views/pane_dialogs.h"
#include "views/popup_menu.h"
#include "views/project_data.h"
#include "views/project_data_manager.h"
#include "views/sheet_dialogs.h"
#include "views/task_data.h"
#include "views/task_data_manager.h"
#include "views/task_info_dialog.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace hmp::gantt {

// The id is read once, when the key is made, so that a search compares numbers without asking the
// looked-up object again at each step. Null gets -1, as in ObjectIdOf().
template <class T>
ByObjectId::Key<T>::Key(const T* looked_up)
    : id(looked_up ? looked_up->GetObjectID() : -1), object(looked_up) {}

// The constructor's body is in this source file only, so the two kinds of key that other files may
// use are instantiated here.
template struct ByObjectId::Key<IQPTreeItem>;
template struct ByObjectId::Key<IQPLink>;

int32_t ObjectIdOf(const IQPTreeItem* object) {
    return object ? object->GetObjectID() : -1;
}
int32_t ObjectIdOf(const IQPLink* object) {
    return object ? object->GetObjectID() : -1;
}

namespace {

// Orders by object id and turns to the address only for equal ids, so objects with different ids
// come in the same order on every run, wherever they lie in memory. std::less is used because a
// plain < on unrelated pointers has no guaranteed order.
template <class T>
bool LessThanKey(const T* a, const ByObjectId::Key<T>& b) {
    const int32_t ia = a ? a->GetObjectID() : -1;
    if (ia != b.id) {
        return ia < b.id;
    }
    return std::less<const T*>()(a, b.object);
}

// The mirror of LessThanKey() with the key on the left. Both must follow the same rule, or a
// binary search that uses the two would disagree with the order in which the map was filled.
template <class T>
bool KeyLessThan(const ByObjectId::Key<T>& a, const T* b) {
    const int32_t ib = b ? b->GetObjectID() : -1;
    if (a.id != ib) {
        return a.id < ib;
    }
    return std::less<const T*>()(a.object, b);
}

template <class T>
bool LessById(const T* a, const T* b) {
    return LessThanKey(a, ByObjectId::Key<T>(b));
}

// Turns a listener part off for a scope and back on on every path.
class ListeningOff {
public:
    explicit ListeningOff(CZRListener& listener) : listener_(listener) {
        listener_.EnableListening(false);
    }
    ~ListeningOff() { listener_.EnableListening(true); }
    ListeningOff(const ListeningOff&) = delete;
    ListeningOff& operator=(const ListeningOff&) = delete;

private:
    CZRListener& listener_;
};

// Silences the chart's events for a scope. Refresh() needs it to clear the chart's selection
// itself without OnChartSelectionChanged() taking that for an act of the user.
class ChartEventsOff {
public:
    explicit ChartEventsOff(CZRDDrawKernelEventListener& listener) : listener_(listener) {
        listener_.SetEnabled(false);
    }
    ~ChartEventsOff() { listener_.SetEnabled(true); }
    ChartEventsOff(const ChartEventsOff&) = delete;
    ChartEventsOff& operator=(const ChartEventsOff&) = delete;

private:
    CZRDDrawKernelEventListener& listener_;
};

std::u16string ShortDate(double date) {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

// Digits and the minus sign are ASCII, so widening the characters one by one is exact: -12 becomes
// u"-12".
std::u16string Int(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

bool ByObjectId::operator()(const IQPTreeItem* a, const IQPTreeItem* b) const {
    return LessById(a, b);
}
bool ByObjectId::operator()(const IQPLink* a, const IQPLink* b) const {
    return LessById(a, b);
}

// The overloads with a key serve searches in the maps, where one side is a stored object and the
// other a key whose id has been read already.
bool ByObjectId::operator()(const IQPTreeItem* a, const ItemKey& b) const {
    return LessThanKey(a, b);
}
bool ByObjectId::operator()(const ItemKey& a, const IQPTreeItem* b) const {
    return KeyLessThan(a, b);
}
bool ByObjectId::operator()(const IQPLink* a, const LinkKey& b) const {
    return LessThanKey(a, b);
}
bool ByObjectId::operator()(const LinkKey& a, const IQPLink* b) const {
    return KeyLessThan(a, b);
}

// The controller's listener parts for the chart's events, the time scale and the chart's
// background.
class ControllerListeners {
public:
    // The parts hold plain references to the controller, which owns this object through
    // `m_listeners` and so outlives them. The addresses of the parts are what SetKernels() and
    // SetProject() register, so the object has to stay where it is for the controller's whole
    // life.
    explicit ControllerListeners(CQPGanttController& owner)
        : chart(owner), scale(owner), background(owner) {}

    struct Chart : CZRDDrawKernelEventListener {
        explicit Chart(CQPGanttController& c) : owner(c) {}
        int32_t OnEvent(const Event& event) override { return owner.OnChartEvent(event); }
        CQPGanttController& owner;
    } chart;

    struct Scale : CQPTimeScaleEventListener {
        explicit Scale(CQPGanttController& c) : owner(c) {}
        // The old start has to be passed along, since the scale itself holds the new one by now
        // and the controller needs both to work out the scroll.
        void OnStartChanged(double oldStart) override { owner.OnTimeScaleStartChanged(oldStart); }
        CQPGanttController& owner;
    } scale;

    struct Background : IZRDBackgroundDrawListener {
        explicit Background(CQPGanttController& c) : owner(c) {}
        void Draw(IKVGraphics& graphics, const CZRRect& area, const CZRRect& visible) override {
            // The painter is asked for at each paint and not kept, because SetKernels() replaces
            // it and leaves none when there is no draw manager; then nothing is painted.
            if (CQPBkgrDraw* painter = owner.GetBackgroundPainter()) {
                painter->Draw(graphics, area, visible);
            }
        }
        CQPGanttController& owner;
    } background;
};

}  // namespace hmp::gantt

using hmp::gantt::AppendFixed1;
using hmp::gantt::ChartEventsOff;
using hmp::gantt::Fixed1;
using hmp::gantt::Int;
using hmp::gantt::ListeningOff;
using hmp::gantt::ShortDate;
using hmp::views::GridBracket;

// --- the undo record ----------------------------------------------------------------------

bool CQPGanttControllerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* o = dynamic_cast<const CQPGanttControllerProp*>(&other);
    return o != nullptr && tasks == o->tasks && links == o->links && row_centres == o->row_centres;
}

// Copies the ties and not the things tied: the link drawings, rows and bars are held by pointer,
// so both records name the same objects afterwards. A record of another class, or this one itself,
// changes nothing.
void CQPGanttControllerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto* o = dynamic_cast<const CQPGanttControllerProp*>(&other);
    if (o == nullptr || o == this) {
        return;
    }
    tasks = o->tasks;
    links = o->links;
    row_centres = o->row_centres;
}

// --- construction -------------------------------------------------------------------------

namespace {

struct ColumnDefault {
    int32_t width;
    const char16_t* caption;
};

// Listed by column number: the constructor copies the entries into `m_columns` in this order,
// RebuildGrid() gives entry i to column i, and FillRow() writes cells by the same numbers. A
// column put in between shifts all that follow.
constexpr ColumnDefault kColumnDefaults[CQPGanttController::kColumnCount] = {
    {40, u"#"},           {220, u"Name"},       {90, u"Start"},        {90, u"Finish"},
    {70, u"Duration"},    {70, u"Complete"},    {70, u"Deadline"},     {80, u"Cost"},
    {80, u"Base Cost"},   {80, u"Early Start"}, {80, u"Early Finish"}, {80, u"Late Start"},
    {80, u"Late Finish"}, {80, u"Early Slack"}, {80, u"Late Slack"},   {40, u"CP"},
};

// Task events whose handler ORs the refresh flags into the task's item.
constexpr int32_t kTaskRefreshEvents[] = {
    0x10409, 0x10411, 0x10412, 0x10413, 0x10414, 0x10415, 0x10416, 0x10417, 0x10418, 0x10419,
    0x10420, 0x10421, 0x10422, 0x10424, 0x10425, 0x10426, 0x10427, 0x10428, 0x10429,
};

// Turns the class an event carries into the interface used here by the implicit upcast, so null
// stays null and no cast at run time is needed.
IQPTreeItem* ItemOf(CQPTreeItem* item) {
    return item;
}
IQPTask* TaskOf(CQPTask* task) {
    return task;
}

}  // namespace

// Fills two tables. `m_events` ties model events to handlers that only mark items, links or stale
// flags, since the model may still be changing until the batch is over; `m_chartEvents` ties chart
// events to methods that act at once. `m_listeners` is made before the body runs because
// SetKernels() registers its parts. The undo manager is listened to so that OnNotify() can put the
// view right after an undo.
CQPGanttController::CQPGanttController(IQPViewDocument* document)
    : CQPViewController(document, true, true),
      m_listeners(std::make_unique<hmp::gantt::ControllerListeners>(*this)) {
    for (const ColumnDefault& column : kColumnDefaults) {
        m_columns.push_back({column.width, column.caption});
    }
    for (int32_t id : kTaskRefreshEvents) {
        m_events[id] = [this](const Event& event) {
            if (const auto* e = dynamic_cast<const CQPEventTask*>(&event)) {
                MarkTask(TaskOf(e->GetObject()), kChangeRefresh);
            }
        };
    }
    m_events[CQPEventTreeItemAdd::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventTreeItem*>(&event);
        IQPTreeItem* item = e ? ItemOf(e->GetObject()) : nullptr;
        // Items of other projects are left out here, before any flag is set.
        if (item == nullptr || !InProject(item)) {
            return;
        }
        MarkItem(item, kChangeAdded);
        if (!item->IsDeleted()) {
            // An item entering the project can complete links that had only one end in it. All
            // links with both ends in the project are therefore marked as added, and AddNewLinks()
            // passes over those that are drawn already.
            MarkLinksInProject(kChangeAdded);
        }
    };
    m_events[CQPEventTreeItemDel::kId] = [this](const Event& event) {
        if (const auto* e = dynamic_cast<const CQPEventTreeItem*>(&event)) {
            // Marked without asking InProject(), unlike the handler for added items. An item that
            // has no entry in the record is passed over by RemoveDeletedTasks(), so the mark has
            // no effect for an item of another project.
            MarkItem(ItemOf(e->GetObject()), kChangeRemoved);
        }
    };
    m_events[CQPEventTreeItemChangeParent::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventTreeItemChangeParent*>(&event);
        if (e == nullptr) {
            return;
        }
        IQPTreeItem* item = ItemOf(e->GetObject());
        if (item && !item->IsDeleted() && InProject(item)) {
            MarkItem(item, kChangeRefresh);
        }
        // The old parent is refreshed along with the moved item, because its kind, dates and costs
        // can change when it loses a child. The moved item's own refresh lets FillRow() put its
        // row under the new parent.
        IQPTreeItem* old_parent = ItemOf(e->GetOldParent());
        if (old_parent && !old_parent->IsDeleted() && InProject(old_parent)) {
            MarkItem(old_parent, kChangeRefresh);
        }
        m_rowCentresStale = true;
    };
    m_events[CQPEventTreeItemShiftLeft::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventTreeItem*>(&event);
        IQPTreeItem* item = e ? ItemOf(e->GetObject()) : nullptr;
        IQPTreeItem* parent = item && InProject(item) ? item->GetParent() : nullptr;
        // The children of the item's present parent are all marked, the item among them, since a
        // shift can change the index and number of each.
        for (int32_t i = 0; parent && i < parent->GetChildCount(); ++i) {
            MarkItem(parent->GetChild(i), kChangeRefresh);
        }
    };
    m_events[CQPEventTreeItemShiftRight::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventTreeItem*>(&event);
        IQPTreeItem* item = e ? ItemOf(e->GetObject()) : nullptr;
        // Here the parent alone is marked: it is the item that has gained a child.
        if (item && InProject(item) && item->GetParent()) {
            MarkItem(item->GetParent(), kChangeRefresh);
        }
    };
    m_events[CQPEventTreeItemChangeTreePos::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventTreeItem*>(&event);
        IQPTreeItem* item = e ? ItemOf(e->GetObject()) : nullptr;
        if (item && InProject(item)) {
            MarkItem(item, kChangeRefresh);
        }
        m_rowCentresStale = true;
    };
    // Makes one handler for each set of flags. `flags` is captured by value, as the argument is
    // gone by the time the handler runs. Links of other projects are marked too; AddNewLinks()
    // draws a link only if both its ends have bars in this view.
    auto link_flag = [this](int32_t flags) {
        return [this, flags](const Event& event) {
            if (const auto* e = dynamic_cast<const CQPEventLink*>(&event)) {
                MarkLink(e->GetObject(), flags);
            }
        };
    };
    m_events[CQPEventLinkAdd::kId] = link_flag(kChangeAdded);
    m_events[CQPEventLinkDel::kId] = link_flag(kChangeRemoved);
    m_events[CQPEventLinkUpdateFrom::kId] = link_flag(kChangeRefresh);
    m_events[CQPEventLinkUpdateTo::kId] = link_flag(kChangeRefresh);
    m_events[CQPEventLinkUpdateType::kId] = link_flag(kChangeRefresh);
    // A bar's label lists the resources with their units, so a new assignment, another resource or
    // other units call for a refresh of the task even though the task itself has not changed.
    auto assignment_task = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventAssignment*>(&event);
        IQPAssignment* assignment = e ? dynamic_cast<IQPAssignment*>(e->GetObject()) : nullptr;
        if (m_project && assignment && !assignment->IsDeleted()) {
            MarkTask(assignment->GetTask(), kChangeRefresh);
        }
    };
    m_events[CQPEventAssignmentAdd::kId] = assignment_task;
    m_events[CQPEventAssignmentUpdateResource::kId] = assignment_task;
    m_events[CQPEventAssignmentUpdateUse::kId] = assignment_task;
    m_events[CQPEventAssignmentDel::kId] = [this](const Event& event) {
        if (const auto* e = dynamic_cast<const CQPEventAssignmentDel*>(&event)) {
            // The task is taken from the event here, not from the assignment, which is the object
            // being deleted.
            IQPTask* task = TaskOf(e->GetTask());
            if (task && !task->IsDeleted()) {
                MarkTask(task, kChangeRefresh);
            }
        }
    };
    m_events[CQPEventAssignmentUpdateTask::kId] = [this](const Event& event) {
        if (const auto* e = dynamic_cast<const CQPEventAssignmentUpdateTask*>(&event)) {
            // Two labels change when an assignment moves: the old task loses a resource and the
            // new one gains it.
            MarkTask(TaskOf(e->GetOldTask()), kChangeRefresh);
            MarkTask(TaskOf(e->GetNewTask()), kChangeRefresh);
        }
    };
    auto resource_tasks = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventResource*>(&event);
        auto* resource = e ? dynamic_cast<IQPResource*>(e->GetObject()) : nullptr;
        IQPAssignmentManager* assignments = AssignmentManager();
        if (!m_project || !resource || !assignments) {
            return;
        }
        // A resource shows up in the label of each task it is assigned to, so one changed resource
        // marks all of those tasks.
        for (auto it = assignments->CreateIteratorByResource(resource); !it.IsDone(); it.Next()) {
            if (IQPAssignment* assignment = it.GetCurrent()) {
                MarkTask(assignment->GetTask(), kChangeRefresh);
            }
        }
    };
    m_events[CQPEventResourceUpdate::kId] = resource_tasks;
    m_events[CQPEventResourceUpdateType::kId] = resource_tasks;
    m_events[CQPEventCalendarMSUpdate::kId] = [this](const Event& event) {
        const auto* e = dynamic_cast<const CQPEventCalendarMS*>(&event);
        const CQPTimeScale* scale = GetTimeScale();
        if (e != nullptr && scale != nullptr && scale->GetCalendar() != nullptr &&
            scale->GetCalendar() == e->GetObject()) {
            // Only noted here; ApplyChanges() repaints the chart once at the end of the batch,
            // however many calendar events came. Calendars other than the one the time scale uses
            // do not matter to the shading.
            m_shadingStale = true;
        }
    };

    m_chartEvents[CQLDDrawKernelEventTaskCompleteUpdate::kId] =
        &CQPGanttController::OnCompleteHandleDragged;
    m_chartEvents[CQLDDrawKernelEventTaskDeadlineUpdate::kId] =
        &CQPGanttController::OnDeadlineHandleDragged;
    m_chartEvents[hmp::drawing::kEventResizeDrawing] = &CQPGanttController::OnBarResized;
    m_chartEvents[hmp::drawing::kEventMoveDrawing] = &CQPGanttController::OnBarsMoved;
    m_chartEvents[hmp::drawing::kEventChangeSelection] =
        &CQPGanttController::OnChartSelectionChanged;
    m_chartEvents[hmp::drawing::kEventEndUserDrag] = &CQPGanttController::OnLinkDragged;
    m_chartEvents[hmp::drawing::kEventMouseRightUp] = &CQPGanttController::OnChartRightClick;

    SetKernels(nullptr, nullptr);
    if (document != nullptr && document->GetStateUndoManager() != nullptr) {
        if (auto* broadcaster = dynamic_cast<CZRBroadcaster*>(document->GetStateUndoManager())) {
            broadcaster->AddListener(this);
        }
    }
}

CQPGanttController::~CQPGanttController() {
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        // The listener is taken off only while it is still this controller's own; one that has
        // been set in its place since is left alone.
        if (manager->GetBackgroundListener() == &m_listeners->background) {
            manager->SetBackgroundListener(nullptr);
        }
    }
    m_background.reset();
    m_editors.clear();
    // The panes let go of the rows, bars and items that go with this view.
    if (m_dialogs != nullptr) {
        if (auto* format = dynamic_cast<IQLFormatPane*>(
                m_dialogs->GetDialogController(hmp::views::panes::kFormat))) {
            format->SetObjects(nullptr, {});
        }
        if (auto* notes = dynamic_cast<IQLNotePane*>(
                m_dialogs->GetDialogController(hmp::views::panes::kNotes))) {
            notes->SetItems({}, nullptr);
        }
    }
}

// --- attachment ---------------------------------------------------------------------------

CZRGridControl* CQPGanttController::GetGridControl() const {
    return m_gridKernel ? m_gridKernel->GetGridControl() : nullptr;
}

CQLGanttDrawManager* CQPGanttController::GetDrawManager() const {
    return m_drawKernel ? dynamic_cast<CQLGanttDrawManager*>(m_drawKernel->GetDrawManager())
                        : nullptr;
}

// The order matters. The background listener comes off while `m_drawKernel` still names the old
// kernel; then the pointers change, and only then is the new kernel wired up. The painter is made
// anew because it was built for the old grid and chart view. With two null pointers the controller
// ends up detached, without painter or editors.
void CQPGanttController::SetKernels(CQLDrawKernel* drawKernel, CZRGridKernel* gridKernel) {
    ForgetShownMarks();
    if (CQLGanttDrawManager* old = GetDrawManager()) {
        if (old->GetBackgroundListener() == &m_listeners->background) {
            old->SetBackgroundListener(nullptr);
        }
    }
    m_drawKernel = drawKernel;
    m_gridKernel = gridKernel;
    m_background.reset();
    CZRGridControl* grid = GetGridControl();
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        // The view, not its host of the moment: the frame that shows the chart comes later.
        m_background = std::make_unique<CQPBkgrDraw>(grid, &manager->GetView());
        m_background->SetTimeScale(GetTimeScale());
        manager->GetEventManager().AddListener(&m_listeners->chart);
        manager->AddListener(this);
        manager->GetView().SetPrintingDelegate(this);
        manager->SetBackgroundListener(&m_listeners->background);
    }
    // The old editors were made for the previous grid, so they go even when no new grid takes its
    // place.
    m_editors.clear();
    if (grid == nullptr) {
        return;
    }
    grid->AddListener(this);
    grid->SetPrintingDelegate(this);
    hmp::views::InplaceEditorMap editors = hmp::views::CreateTaskEditors(grid, FormatManager());
    for (auto& entry : editors) {
        m_editors[entry.first] = std::move(entry.second);
    }
}

// The time scale belongs to the project's attributes in the document and is looked up at each
// call, so it follows `m_project` by itself. The result is null without a project, a document or
// such attributes; callers then leave out whatever depends on dates.
CQPTimeScale* CQPGanttController::GetTimeScale() const {
    if (m_project == nullptr || m_document == nullptr) {
        return nullptr;
    }
    CQPProjectDataManager* projects = m_document->GetProjectDataManager();
    CQPProjectAttrib* attributes = projects ? projects->FindProjectAttrib(m_project) : nullptr;
    return attributes ? hmp::framework::CachedCast<CQPTimeScale>(attributes->GetTimeScale())
                      : nullptr;
}

void CQPGanttController::SetProject(IQPProject* project) {
    if (project == m_project) {
        return;
    }
    ForgetShownMarks();
    m_outlineTouched = true;
    // Set before GetTimeScale() is called, since that looks the scale up by this member. Rows and
    // bars are not built here; RebuildAll() does that.
    m_project = project;
    CQPTimeScale* scale = GetTimeScale();
    if (m_background) {
        m_background->SetTimeScale(scale);
    }
    if (scale == nullptr) {
        return;
    }
    if (IQPCalendarManagerMS* calendars = CalendarManager()) {
        scale->SetCalendar(calendars->GetDefaultCalendar());
    }
    // The listener and the calendar are in place before the range and the start date are set, and
    // the layout is brought up to date once, when all the values are in.
    scale->AddListener(&m_listeners->scale);
    scale->SetRange(project->GetStartDate(), project->GetFinishDate());
    // A project newly shown opens at its start.
    scale->SetStartDate(project->GetStartDate());
    scale->UpdateLayout();
}

void CQPGanttController::RebuildGrid() {
    ForgetShownMarks();
    m_fontSizeIndex = 0;
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    // The grid asks this object to compare, filter and append rows from here on. RebuildGrid()
    // sets up the header, columns and editors only and leaves the task rows to RebuildAll() and
    // ApplyChanges().
    grid->SetRowsComparator(this);
    grid->SetExtendedDataHub(this);
    GridBracket bracket(grid);
    grid->SetTreeColumn(kColName);
    // The column-header row is fixed: it stays at the top while the rows scroll under it.
    grid->ShowHeaderRow(true);
    if (CZRGridControlRow* header = grid->GetRow(0)) {
        header->SetHeight(kHeaderHeight);
    }
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        // The chart gets the same header height as the grid, so that the first bar lies level with
        // the first row.
        manager->SetHeaderHeight(kHeaderHeight);
    }
    for (int32_t i = 0; i < static_cast<int32_t>(m_columns.size()); ++i) {
        const ColumnRecord& column = m_columns[static_cast<size_t>(i)];
        hmp::views::SetGridColumn(grid, i, column.width, column.caption);
    }
    hmp::views::AttachColumnEditors(grid, m_editors);
}

CZRCustomInplaceEdit* CQPGanttController::GetEditor(int32_t column) const {
    const auto found = m_editors.find(column);
    return found != m_editors.end() ? found->second.get() : nullptr;
}

// --- model access -------------------------------------------------------------------------

CZRObjectManagerT<ql_ClassID>* CQPGanttController::Objects() const {
    CZRKernel<ql_ClassID>* kernel = m_document ? m_document->GetKernel() : nullptr;
    return kernel ? kernel->GetObjectManager() : nullptr;
}

IQPLinkManager* CQPGanttController::LinkManager() const {
    auto* objects = Objects();
    return objects
               ? dynamic_cast<IQPLinkManager*>(objects->GetManagerByClassID(kQPClassLinkManager))
               : nullptr;
}

IQPAssignmentManager* CQPGanttController::AssignmentManager() const {
    auto* objects = Objects();
    return objects ? hmp::framework::CachedCast<IQPAssignmentManager>(
                         objects->GetManagerByClassID(kQPClassAssignmentManager))
                   : nullptr;
}

IQPCalendarManagerMS* CQPGanttController::CalendarManager() const {
    auto* objects = Objects();
    return objects ? dynamic_cast<IQPCalendarManagerMS*>(
                         objects->GetManagerByClassID(kQPClassCalendarManagerMS))
                   : nullptr;
}

IQLFormatManager* CQPGanttController::FormatManager() const {
    return m_formats;
}

// An item knows its project only through its tree item manager, so an item without a manager
// counts as outside, as does any item while no project is shown.
bool CQPGanttController::InProject(IQPTreeItem* item) const {
    if (item == nullptr || m_project == nullptr) {
        return false;
    }
    IQPTreeItemManager* manager = item->GetTreeItemManager();
    return manager != nullptr && manager->GetProject() == m_project;
}

// A task is asked for its item in the shown project by name, so a task that has none there gives
// null. A deleted task gives null too, which makes LinkInProject() treat a link to it as having
// lost that end.
IQPTreeItem* CQPGanttController::ItemOfTask(IQPTask* task) const {
    if (task == nullptr || m_project == nullptr || task->IsDeleted()) {
        return nullptr;
    }
    return task->GetTreeItemInProject(m_project);
}

bool CQPGanttController::LinkInProject(IQPLink* link) const {
    return link != nullptr && !link->IsDeleted() && ItemOfTask(link->GetFromTask()) != nullptr &&
           ItemOfTask(link->GetToTask()) != nullptr;
}

// Runs when the batch has been delivered and the handlers have set their flags. ReadBatchAhead()
// decided at the batch's start whether the flags kept by task may answer for a mark; if not, each
// mark goes through ReadCriticalMark().
void CQPGanttController::ReadCriticalMarks(const Batch& batch) {
    // Every recalculation posts the mark of every task, mostly unchanged: a row and a bar that
    // show it already are left as they are. They are read in one walk over the batch's ids
    // instead of being delivered one by one; after the other events that comes to the same,
    // since those never look at a mark, and a mark only ever adds a refresh, which a row
    // already being refreshed needs no more of. The id names the event's class.
    // The table is read at scattered places: the slot of each mark is asked for a few events
    // before it is read, so that the loads overlap. `ahead` holds the marks in between.
    constexpr size_t kAhead = 32;
    // Returns null for an index beyond the end, an event of another id and an empty slot, so the
    // ring below can be filled and drained without looking at the batch's size.
    const auto mark_at = [&batch](size_t i) -> const CQPEventTaskUpdateDesignIsCriticalPath* {
        if (i >= batch.size() || batch.IdAt(i) != CQPEventTaskUpdateDesignIsCriticalPath::kId ||
            !batch[i]) {
            return nullptr;
        }
        return static_cast<const CQPEventTaskUpdateDesignIsCriticalPath*>(batch[i].get());
    };
    const auto fetch = [&](size_t i) {
        const auto* mark = mark_at(i);
        if (mark != nullptr && m_marksFromEvents) {
            m_shownCritical.Prefetch(TaskOf(mark->GetObject()));
        }
        return mark;
    };
    // Has to come before the walk, because ReadCriticalMark() looks for refreshes that are already
    // pending among the settled marks only.
    m_taskChanges.Settle();
    std::array<const CQPEventTaskUpdateDesignIsCriticalPath*, kAhead> ahead{};
    for (size_t i = 0; i < kAhead; ++i) {
        ahead[i] = fetch(i);
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        // A ring of 32 slots: slot i % 32 is read for event i and refilled at once with event i +
        // 32. At i = 0, slot 0 yields event 0 and takes event 32, which is read at i = 32.
        // Refilling before reading would lose the event at hand.
        const auto* mark = ahead[i % kAhead];
        ahead[i % kAhead] = fetch(i + kAhead);
        if (mark == nullptr) {
            continue;
        }
        const auto& posted = *mark;
        IQPTask* task = TaskOf(posted.GetObject());
        if (m_marksFromEvents &&
            m_shownCritical.Find(task) == (posted.IsCritical()
                                               ? hmp::gantt::ShownFlagTable::Found::kTrue
                                               : hmp::gantt::ShownFlagTable::Found::kFalse)) {
            // Its row and bar were found to show the flag, and neither its number nor its kind
            // can have changed since.
            ++m_marksFromEventsCount;
            continue;
        }
        ReadCriticalMark(task);
    }
}

// Goes from the cheapest test to the dearest: a task without an item here is ignored, a mark equal
// to the one last shown needs nothing, and a pending refresh covers the mark anyway. Only then are
// the row and bar themselves compared, and a refresh is marked only if they show something else.
void CQPGanttController::ReadCriticalMark(IQPTask* task) {
    IQPTreeItem* item = ItemOfTask(task);
    if (item == nullptr) {
        return;
    }
    const ShownMark mark = MarkOf(task, item);
    const ShownMark* shown = m_shownMarks.FindPlace(item);
    if (shown != nullptr && *shown == mark) {
        if (m_marksFromEvents) {
            m_shownCritical.Set(task, mark.critical);
        }
        return;
    }
    // Only marks settled before the walk are seen: the walk's own are refreshes, and a task
    // read twice finds its refresh needed again.
    const int32_t* flags = m_taskChanges.FindSettled(item);
    if (flags != nullptr && (*flags & kChangeRefresh) == kChangeRefresh) {
        return;
    }
    if (ShowsCriticalMark(task, item)) {
        m_shownMarks.Set(item, mark);
        if (m_marksFromEvents) {
            m_shownCritical.Set(task, mark.critical);
        } else {
            // This batch gives no right to keep flags by task, so an older flag is dropped, lest
            // it answer for the task in a later batch.
            m_shownCritical.Forget(task);
        }
    } else {
        MarkItem(item, kChangeRefresh);
    }
}

// Without a task there is no key to drop a single flag by, so the whole table goes. That costs
// some comparisons later, while a flag left behind could pass for one that is shown.
void CQPGanttController::ForgetShownCritical(IQPTreeItem* item) {
    IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
    if (task != nullptr) {
        m_shownCritical.Forget(task);
    } else {
        m_shownCritical.Clear();
    }
}

// Null is accepted, so the handlers can hand on what an event holds. The mark does nothing to the
// row by itself; ApplyChanges() works it off.
void CQPGanttController::MarkItem(IQPTreeItem* item, int32_t flags) {
    if (item != nullptr) {
        m_taskChanges.Mark(item, flags);
    }
}

void CQPGanttController::MarkLink(IQPLink* link, int32_t flags) {
    if (link != nullptr) {
        m_linkChanges.Mark(link, flags);
    }
}

// A deleted task, or one without an item in the shown project, marks nothing.
void CQPGanttController::MarkTask(IQPTask* task, int32_t flags) {
    MarkItem(ItemOfTask(task), flags);
}

// True only if row and bar show all that a critical mark's refresh would write: the bar's kind and
// look, the CP text and the row number. A missing row, cell or bar gives false. With the critical
// path switched off, a critical task has X in its cell and a bar that is not drawn as critical,
// and both are right.
bool CQPGanttController::ShowsCriticalMark(IQPTask* task, IQPTreeItem* item) const {
    const QPGanttTaskEntry* entry = FindItemEntry(item);
    CZRGridControlRow* row = entry && entry->row ? entry->row->GetHeldRow() : nullptr;
    const CZRGridControlCell* mark = row ? row->GetCell(kColCritical) : nullptr;
    const CZRGridControlCell* number = row ? row->GetCell(kColNum) : nullptr;
    if (mark == nullptr || number == nullptr || entry->bar == nullptr) {
        return false;
    }
    // The same recalculation may have made the task a phase, or moved its row.
    const int32_t kind = task->IsMilestone() ? CQLDTaskDrawing::kMilestone
                         : task->IsPhase()   ? CQLDTaskDrawing::kPhase
                                             : CQLDTaskDrawing::kTask;
    const bool critical = task->IsCriticalPath();
    return entry->bar->GetKind() == kind &&
           entry->bar->IsCritical() == (m_showCriticalPath && critical) &&
           mark->GetText() == (critical ? u"X" : u"") &&
           number->GetText() == Int(item->GetPosition());
}

// These are the values by which a later mark is taken as shown already. Anything
// ShowsCriticalMark() compares has to be covered by them, or a change of it would be skipped.
CQPGanttController::ShownMark CQPGanttController::MarkOf(IQPTask* task, IQPTreeItem* item) {
    ShownMark mark;
    mark.position = item->GetPosition();
    mark.kind = task->GetKind();
    mark.critical = task->IsCriticalPath();
    return mark;
}

// Both caches go together. Needed wherever rows or bars may have changed other than through
// UpdateChangedTasks(): new kernels, another project, an undo or redo, or a switch of the critical
// path.
void CQPGanttController::ForgetShownMarks() {
    m_shownMarks.Clear();
    m_shownCritical.Clear();
}

void CQPGanttController::MarkLinksInProject(int32_t flags) {
    IQPLinkManager* links = LinkManager();
    if (links == nullptr) {
        return;
    }
    // The link manager is asked for all of its links, so those without both ends in the shown
    // project are sorted out here.
    for (auto it = links->CreateIterator(); !it.IsDone(); it.Next()) {
        if (LinkInProject(it.GetCurrent())) {
            MarkLink(it.GetCurrent(), flags);
        }
    }
}

// --- the undo record ----------------------------------------------------------------------

std::unique_ptr<CZRStateUndoObjectData> CQPGanttController::CreateStateData() const {
    return std::make_unique<CQPGanttControllerProp>();
}

const CQPGanttControllerProp* CQPGanttController::GetRecord() const {
    if (CZRStateUndoObject::IsDeleted()) {
        return nullptr;
    }
    return hmp::framework::CachedCast<const CQPGanttControllerProp>(ReadState());
}

// For a real change only; lookups go through GetRecord(). RecomputeRowCentres() compares first and
// calls this only if the centres differ, so that an undo or redo does not file a step of its own.
// Null once the controller is deleted.
CQPGanttControllerProp* CQPGanttController::GetRecordForChange() {
    if (CZRStateUndoObject::IsDeleted()) {
        return nullptr;
    }
    return dynamic_cast<CQPGanttControllerProp*>(GetCurrentState());
}

// The pointer leads into the record's map and holds only until entries are added or removed, so it
// must not be kept across a change of the map.
const QPGanttTaskEntry* CQPGanttController::FindItemEntry(IQPTreeItem* item) const {
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr || item == nullptr) {
        return nullptr;
    }
    const auto found = record->tasks.find(item);
    return found != record->tasks.end() ? &found->second : nullptr;
}

const QPGanttTaskEntry* CQPGanttController::FindTaskEntry(IQPTask* task) const {
    return FindItemEntry(ItemOfTask(task));
}

CQLDGanttLink* CQPGanttController::FindLinkDrawing(IQPLink* link) const {
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr || link == nullptr) {
        return nullptr;
    }
    const auto found = record->links.find(link);
    return found != record->links.end() ? found->second : nullptr;
}

// The record is keyed by item, so finding the item of a bar takes a walk over the entries. A null
// drawing gives null, which lets the chart handlers pass the result of a failed cast straight in.
IQPTreeItem* CQPGanttController::FindItemOfDrawing(const CZRDDrawing* drawing) const {
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr || drawing == nullptr) {
        return nullptr;
    }
    for (const auto& entry : record->tasks) {
        if (entry.second.bar == drawing) {
            return entry.first;
        }
    }
    return nullptr;
}

// -1 stands for no centre, as for a row that is not shown; callers test for a negative value.
double CQPGanttController::GetRowCentre(IQPTreeItem* item) const {
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr) {
        return -1.0;
    }
    const auto found = record->row_centres.find(item);
    return found != record->row_centres.end() ? found->second : -1.0;
}

// --- view operations ----------------------------------------------------------------------

void CQPGanttController::RefreshView() {
    if (CZRGridControl* grid = GetGridControl()) {
        // The open edit ends before the rows are rebuilt, so that no editor is left over a cell
        // that has moved.
        grid->CancelEdit();
        grid->Rebuild();
        grid->InvalidateAll();
    }
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->InvalidateRect(nullptr, false);
    }
}

// Null for a negative index, for an unknown one and for a filter that is not meant for tasks. All
// three count as no filter, so AcceptRow() then lets the rows through and IsFilterActive() is
// false.
const CZRFilter* CQPGanttController::FindTaskFilter(int32_t index) const {
    CZRFilterManager* filters = m_document != nullptr ? m_document->GetFilterManager() : nullptr;
    const CZRFilter* filter =
        filters != nullptr && index >= 0 ? filters->FindFilter(index) : nullptr;
    return filter != nullptr && filter->GetFilterType() == CZRFilter::kTaskFilter ? filter
                                                                                  : nullptr;
}

bool CQPGanttController::CanApplyFilter(int32_t index) {
    return FindTaskFilter(index) != nullptr;
}

void CQPGanttController::OnActivate() {
    Refresh(true);
}

void CQPGanttController::OnDeactivate() {}

void CQPGanttController::Refresh(bool withDialogs) {
    if (m_document && m_document->IsPrinting()) {
        return;
    }
    if (withDialogs) {
        UpdateDialogsFromSelection(true);
    }
    // From here on the format pane takes the grid's rows instead of the chart's bars. It is set
    // before UpdateLineDialogFromSelection() below, which chooses by it.
    m_selectionFromGrid = true;
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        CZRDSelectionManager* selection = manager->GetSelectionManager();
        if (selection != nullptr && !selection->IsEmpty()) {
            // With the events on, clearing would run OnChartSelectionChanged(), which sets
            // `m_selectionFromGrid` back to false.
            ChartEventsOff off(m_listeners->chart);
            manager->ClearSelection();
        }
        manager->InvalidateRect(nullptr, false);
    }
    if (withDialogs) {
        UpdateLineDialogFromSelection();
    }
}

void CQPGanttController::OnGridLayoutChanged() {
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    // After a new layout any row below the fixed ones may have moved, so the relayout starts at
    // the first of them.
    m_firstChangedRow = grid->GetFixedRowCount();
    RelayoutFromFirstChangedRow();
}

void CQPGanttController::OnRowsChangedFrom(int32_t row, bool) {
    // Keeps the topmost row reported: with 8 pending, a 5 replaces it and a 9 does not. A negative
    // value means that nothing is pending, and row 0, the header, is not recorded.
    if (row > 0 && (m_firstChangedRow < 0 || row < m_firstChangedRow)) {
        m_firstChangedRow = row;
    }
    RelayoutFromFirstChangedRow();
}

void CQPGanttController::OnRowResized(int32_t row) {
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->InvalidateRect(nullptr, false);
    }
    // Starts one row above the resized one: row 3 gives 2. For row 0 the limit keeps the result at
    // 0, as -1 would mean that nothing is pending and no bar would move.
    m_firstChangedRow = std::max(0, row - 1);
    m_rowCentresStale = true;
    RelayoutFromFirstChangedRow();
}

int32_t CQPGanttController::SyncChartScrollToGrid() {
    CZRGridControl* grid = GetGridControl();
    CQLGanttDrawManager* manager = GetDrawManager();
    if (grid && manager && grid->GetHost() && manager->GetView().GetHost()) {
        const CZRPoint grid_at = grid->GetHost()->GetScrollOrigin();
        const CZRPoint chart_at = manager->GetView().GetHost()->GetScrollOrigin();
        // Only the vertical position is taken over; the chart keeps its own horizontal one, and is
        // not scrolled at all when the two agree.
        if (grid_at.y != chart_at.y) {
            manager->GetView().GetHost()->ScrollTo(chart_at.x, grid_at.y);
        }
    }
    return 1;
}

CKVFont* CQPGanttController::GetRowFont(int32_t row, int32_t, bool secondSet) {
    CQPFontDataManager* fonts = m_document ? m_document->GetFontDataManager() : nullptr;
    const CZRFontDataSrc* source = fonts ? fonts->GetGanttFont() : nullptr;
    if (source == nullptr) {
        return nullptr;
    }
    CZRGridControl* grid = GetGridControl();
    CZRGridControlRow* grid_row = grid ? grid->GetRow(row) : nullptr;
    // The header and any other fixed row get the regular font before the user data is looked at.
    if (grid == nullptr || grid_row == nullptr || row < grid->GetFixedRowCount()) {
        return source->GetRegularFont(secondSet);
    }
    // AddNewTasks() stored the pointer as a CZRInplaceEditBaseData*, so it has to be read back as
    // that type first; only from there can the dynamic_cast find the CQPTaskData.
    auto* data = static_cast<CZRInplaceEditBaseData*>(grid_row->GetUserData());
    auto* task_data = dynamic_cast<CQPTaskData*>(data);
    IQPTask* task = task_data ? task_data->GetTask() : nullptr;
    IQPTreeItem* item = ItemOfTask(task);
    // The item without a parent stands out in bold italic, phases are bold, and other tasks are
    // regular.
    if (item && item->GetParent() == nullptr) {
        return source->GetBoldItalicFont(secondSet);
    }
    if (item && item->GetParent() && item->GetParent()->IsProjectItem() &&
        item->GetParent()->GetParent() == nullptr && task && task->IsPhase()) {
        return source->GetBoldFont(secondSet);
    }
    if (task && task->IsPhase()) {
        return source->GetBoldFont(secondSet);
    }
    return source->GetRegularFont(secondSet);
}

void CQPGanttController::RedrawGrid() {
    if (CZRGridControl* grid = GetGridControl()) {
        grid->InvalidateAll();
    }
}

void CQPGanttController::RefreshAllRows() {
    ForgetShownMarks();
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    {
        GridBracket bracket(GetGridControl());
        // Walks a copy, because FillRow() moves rows in the grid and a change of the record on the
        // way must not pull the map from under the loop.
        const QPGanttTaskMap tasks = record->tasks;
        for (const auto& entry : tasks) {
            FillRow(entry.second.row, entry.first);
        }
    }
    RedrawGrid();
    Refresh(true);
}

void CQPGanttController::SetWeekStart(int32_t day) {
    if (CQPTimeScale* scale = GetTimeScale()) {
        scale->SetWeekStart(day);
    }
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->InvalidateRect(nullptr, false);
    }
}

void CQPGanttController::OnTimeScaleStartChanged(double oldStart) {
    CQPTimeScale* scale = GetTimeScale();
    CQLGanttDrawManager* manager = GetDrawManager();
    if (scale == nullptr || manager == nullptr) {
        return;
    }
    // The present scale converts both dates, so the distance between the old and the new start is
    // measured at the zoom now in use. The horizontal scroll changes by it and the vertical one
    // stays.
    const double d = scale->DateToX(oldStart) - scale->DateToX(scale->GetStartDate());
    if (IZRViewController* host = manager->GetView().GetHost()) {
        const CZRPoint at = host->GetScrollOrigin();
        host->ScrollTo(at.x - d, at.y);
    }
    manager->InvalidateRect(nullptr, false);
}

// --- rows ---------------------------------------------------------------------------------

void CQPGanttController::FillRow(CZRGridControlNode* node, IQPTreeItem* item) {
    // Puts the row in its place in the tree and then writes its cells from the task. A missing
    // grid, row, item or task ends it without a change, so callers need not check the entry they
    // pass.
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr || node == nullptr || item == nullptr || item->IsDeleted()) {
        return;
    }
    IQPTask* task = item->GetObject();
    CZRGridControlRow* row = node->GetHeldRow();
    if (task == nullptr || row == nullptr) {
        return;
    }
    // Place the row under its parent's row at the item's index.
    IQPTreeItem* parent_item = item->GetParent();
    const QPGanttTaskEntry* parent_entry = FindItemEntry(parent_item);
    // Three cases: a parent with a row takes this row under it; an item at the top level goes
    // under the grid's root; and if the parent should have a row but has none, the pointer stays
    // null and the row is left where it is.
    CZRGridControlNode* parent_node = nullptr;
    if (parent_entry && parent_entry->row) {
        parent_node = parent_entry->row;
    } else if (parent_item == nullptr || parent_item->GetParent() == nullptr) {
        parent_node = grid->GetRoot();
    }
    if (parent_node != nullptr) {
        const int32_t index =
            std::min(std::max(item->GetIndexInParent(), 0), parent_node->GetChildCount());
        if (node->GetParentNode() != parent_node || node->GetIndexInParent() != index) {
            // Inside the same parent the node counts among the children, so the last index is one
            // less than their number: with 4 children, index 4 becomes 3. Under a new parent,
            // index 4 is allowed and puts the node after the 4 that are there.
            const int32_t capped =
                node->GetParentNode() == parent_node
                    ? std::min(index, std::max(parent_node->GetChildCount() - 1, 0))
                    : index;
            grid->MoveNode(node, parent_node, capped);
        }
    }
    row->SetHeight(kRowHeight);

    const bool phase = task->IsPhase();
    const bool milestone = task->IsMilestone();
    const int32_t unit = task->GetDurationUnit();
    IQLFormatManager* formats = FormatManager();
    // Without a format manager durations and costs are still shown, as plain numbers with one
    // decimal.
    auto duration_text = [&](double value) {
        return formats ? formats->FormatDuration(value, unit) : Fixed1(value);
    };
    auto cost_text = [&](double value) {
        return formats ? formats->FormatCost(value) : Fixed1(value);
    };
    enum ReadOnly { kKeep, kYes, kNo };
    // Gathers text, read-only state and alignment into one write for each cell. `mask` names the
    // flags to change and `bits` gives their new values: kYes puts the read-only flag in both, kNo
    // in `mask` only, which clears it, and kKeep in neither. An alignment of -1 likewise leaves
    // the cell's own.
    auto set = [&](int32_t column, std::u16string text, ReadOnly read_only, int32_t align,
                   int32_t mask = 0, int32_t bits = 0) {
        CZRGridControlCell* cell = row->GetCell(column);
        if (cell == nullptr) {
            return;
        }
        if (read_only != kKeep) {
            mask |= hmp::grid::kCellReadOnly;
            bits |= read_only == kYes ? hmp::grid::kCellReadOnly : 0;
        }
        if (align >= 0) {
            mask |= hmp::grid::kCellHAlignMask;
            bits |= align & hmp::grid::kCellHAlignMask;
        }
        cell->WriteTextAndFlags(std::move(text), mask, bits);
    };
    auto flag = [](bool on) { return on ? kYes : kNo; };
    // The row's cells are written in one bracket level.
    row->BeginChange();
    set(kColNum, Int(item->GetPosition()), kKeep, 2);
    // The name is centred vertically.
    set(kColName, task->GetName(), kNo, -1, hmp::grid::kCellVAlignMask, 1 << 2);
    set(kColStart, ShortDate(task->GetDesignStartDate()), flag(phase), 3);
    set(kColFinish, ShortDate(task->GetDesignFinishDate()), flag(phase || milestone), 3);
    set(kColDuration, duration_text(task->GetDesignDurationInUnit()), flag(phase || milestone), 2);
    std::u16string complete;
    // Completion is kept as a fraction: 0.25 is shown as 25.0%, with the decimal point of the
    // locale.
    AppendFixed1(complete, task->GetComplete() * 100.0);
    complete += u'%';
    set(kColComplete, complete, flag(phase || milestone), 2);
    set(kColDeadline, task->HasDeadline() ? ShortDate(task->GetDeadline()) : u"NA", kKeep, 3);
    set(kColCost, cost_text(task->GetCost()), kKeep, 2);
    set(kColBaseCost, cost_text(task->GetBaseCost()), flag(phase), 2);
    // The early and late dates of a phase are left empty, and so are its slacks below.
    auto date_or_empty = [&](double date) { return phase ? std::u16string() : ShortDate(date); };
    set(kColEarlyStart, date_or_empty(task->GetDesignEarlyStart()), kYes, 3);
    set(kColEarlyFinish, date_or_empty(task->GetDesignEarlyFinish()), kYes, 3);
    set(kColLateStart, date_or_empty(task->GetDesignLateStart()), kYes, 3);
    set(kColLateFinish, date_or_empty(task->GetDesignLateFinish()), kYes, 3);
    set(kColEarlySlack,
        phase ? std::u16string() : duration_text(task->GetDesignESEFSlackInUnit(unit)), kYes, 3);
    set(kColLateSlack,
        phase ? std::u16string() : duration_text(task->GetDesignLSLFSlackInUnit(unit)), kYes, 3);
    set(kColCritical, task->IsCriticalPath() ? u"X" : u"", kYes, 3);
    // Closes the level opened by BeginChange(); a return put between the two would leave the row's
    // change open.
    row->EndChange();
}

// Moves a position to the nearer border of the time scale cell around it. In a cell from 10 to 17,
// date 12 gives 10 and date 15 gives 17; the exact middle, 13.5, goes to the later border. Where
// the scale has no cell the date is returned unsnapped.
double CQPGanttController::SnapXToScaleDate(double x) const {
    CQPTimeScale* scale = GetTimeScale();
    if (scale == nullptr) {
        return x;
    }
    const double date = scale->XToDate(x);
    double first = 0.0;
    double last = 0.0;
    if (!scale->GetCellAround(date, first, last)) {
        return date;
    }
    return date - first < last - date ? first : last;
}

bool CQPGanttController::CanPrint() const {
    if (m_document && m_document->IsPrinting()) {
        return false;
    }
    CZRGridControl* grid = GetGridControl();
    // The fixed rows alone are nothing to print; at least one row has to follow them.
    return grid != nullptr && grid->GetFixedRowCount() < grid->GetRowCount();
}

void CQPGanttController::ToggleCriticalPath() {
    m_showCriticalPath = !m_showCriticalPath;
    if (ShowCriticalLook() && GetDrawManager() != nullptr) {
        GetDrawManager()->InvalidateRect(nullptr, false);
    }
}

// Collects the bars whose look is wrong before it changes any, so that a call with nothing to do
// opens no bracket and touches no undo state; OnNotify() relies on that after each undo. False
// means that there is no record or draw manager; having nothing to change is still true.
bool CQPGanttController::ShowCriticalLook() {
    const CQPGanttControllerProp* record = GetRecord();
    CQLGanttDrawManager* manager = GetDrawManager();
    ForgetShownMarks();
    if (record == nullptr || manager == nullptr) {
        return false;
    }
    std::vector<std::pair<CQLDTaskDrawing*, bool>> changed;
    for (const auto& entry : record->tasks) {
        IQPTask* task = entry.first->GetObject();
        if (entry.second.bar && task) {
            const bool critical = m_showCriticalPath && task->IsCriticalPath();
            if (entry.second.bar->IsCritical() != critical) {
                changed.emplace_back(entry.second.bar, critical);
            }
        }
    }
    if (changed.empty()) {
        return true;
    }
    // The look is the view's, not the plan's: it files no undo step and keeps the redo.
    // Inside somebody else's open group the bars go with that group's step.
    CZRStateUndoManager* undo = manager->GetContext()->GetUndoManager();
    const bool own_step = undo != nullptr && !undo->IsGroupOpen();
    hmp::drawing::UpdateBracket bracket(manager->GetContext());
    for (const auto& [bar, critical] : changed) {
        bar->SetCritical(critical);
    }
    if (own_step) {
        undo->SettleChangedObjects();
    }
    return true;
}

void CQPGanttController::OnDelete() {
    CQPViewController::OnDelete();
}

bool CQPGanttController::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Sorts messages by class: the grid's, the undo manager's and the document's. The grid codes
    // listed here are answered with true; undo and document messages are acted on but answered
    // with false; the rest goes to the base class.
    if (auto* grid_message = dynamic_cast<CZRGridNotificationMessage*>(message)) {
        switch (grid_message->GetCode()) {
            case hmp::grid::kNotifyRangeRedrawn:
                Refresh(false);
                return true;
            case hmp::grid::kNotifyCellFont:
                if (auto* query = static_cast<CZRGridCellFontQuery*>(grid_message->GetRecord())) {
                    grid_message->SetAnswer(
                        GetRowFont(query->row, query->column, query->printing != 0));
                }
                return true;
            case hmp::grid::kNotifyNodeExpanded:
                OnRowsChangedFrom(grid_message->GetParam1(), grid_message->GetParam2() != 0);
                return true;
            case hmp::grid::kNotifyRowsSorted:
                return true;
            case hmp::grid::kNotifyRowsFiltered:
                RedrawGrid();
                return true;
            case hmp::grid::kNotifyRowsLaidOut:
                OnGridLayoutChanged();
                return true;
            case hmp::grid::kNotifyKeyNavigation:
            case hmp::grid::kNotifyMouseReleased:
                Refresh(true);
                return true;
            default:
                return false;
        }
    }
    if (auto* undo = dynamic_cast<CZRStateUndoNotification*>(message)) {
        if ((undo->GetCode() == 0 || undo->GetCode() == 1) && m_project &&
            !m_project->IsDeleted()) {
            // The order counts: the marks are dropped first, then the bars are put on their dates,
            // then the critical look is set right, and the panes come last because they show the
            // result of all of it.
            ForgetShownMarks();
            RelayoutTaskBarsAfterUndo();
            // A step recorded before the last toggle brings its bars back with the look of
            // then.
            ShowCriticalLook();
            // The panes read the restored model again; the bars' styles may have changed back.
            UpdateDialogsFromSelection();
            if (GetActiveController() == this) {
                UpdateLineDialogFromSelection();
            }
        }
        return false;
    }
    if (auto* document = dynamic_cast<CQPNotificationDocumentMessage*>(message)) {
        // The workspace's formats may have changed: every cell text again.
        if (document->GetCode() == CQPNotificationDocumentMessage::kWorkspaceChanged &&
            !CZRStateUndoObject::IsDeleted()) {
            RefreshAllRows();
        }
        return false;
    }
    return CQPViewController::OnNotify(broadcaster, message);
}

// --- change collection --------------------------------------------------------------------

int32_t CQPGanttController::OnBatchBegin(const Batch& batch) {
    // A batch starts without marks; those set from here on live until ApplyChanges() at its end.
    // ReadBatchAhead() is called last in this method, as it needs `m_outlineTouched` as it is left
    // below.
    m_taskChanges.clear();
    m_linkChanges.clear();
    m_outlineTouched = false;
    // An undo or a redo puts rows and bars back as they were: what was shown is read again.
    const CZRStateUndoManager* undo = m_document ? m_document->GetStateUndoManager() : nullptr;
    const uint64_t switches = undo ? undo->GetUndoRedoCount() : 0;
    // The undo manager's counter tells of an undo or redo since the last batch: 4 remembered and 5
    // found means that one has happened. The outline then counts as touched, which makes the link
    // check cover all drawn links.
    if (switches != m_shownMarksSwitches) {
        m_shownMarksSwitches = switches;
        m_outlineTouched = true;
        ForgetShownMarks();
    }
    m_shadingStale = false;
    ReadBatchAhead(batch);
    return 0;
}

void CQPGanttController::ReadBatchAhead(const Batch& batch) {
    // The critical flags kept by task hold while every batch reaches this controller, moves no
    // row and leaves each task's other values alone; a task changed otherwise is read again.
    m_marksFromEventsCount = 0;
    // TakeMissedEvents() stands first so that it is called for every batch; behind the other
    // condition, && would skip it whenever the outline was touched.
    m_marksFromEvents = !TakeMissedEvents() && !m_outlineTouched;
    for (size_t i = 0; i < batch.size() && m_marksFromEvents; ++i) {
        const CZREventEnum id = batch.IdAt(i);
        if (id == CQPEventTaskUpdateDesignIsCriticalPath::kId) {
            continue;
        }
        // The group is the id without its low byte: 0x10412 belongs to group 0x10400.
        const int32_t group = id & ~0xff;
        // A project's dates and texts move no row; its other events may.
        const bool project_update = group == kQPEventGroupProject &&
                                    id >= CQPEventProjectUpdate::kId &&
                                    id <= CQPEventProjectUpdateCompany::kId;
        // An event that can move rows or change their numbers rules out the kept flags for the
        // whole batch, and the loop ends with it. A plain task event, handled below, only drops
        // the flag of its own task.
        if (group == kQPEventGroupTreeItem || (group == kQPEventGroupProject && !project_update) ||
            id == CQPEventTaskAdd::kId || id == CQPEventTaskDel::kId) {
            m_marksFromEvents = false;
        } else if (group == kQPEventGroupTask) {
            const auto* changed = hmp::framework::CachedCast<const CQPEventTask>(batch[i].get());
            if (changed == nullptr) {
                m_marksFromEvents = false;
            } else {
                m_shownCritical.Forget(TaskOf(changed->GetObject()));
            }
        }
    }
    if (!m_marksFromEvents) {
        // After such a batch it is not known which of the flags still hold, so none is kept for
        // the next one.
        m_shownCritical.Clear();
    }
}

namespace {

// A change flag beside the class's: a link drawn by AddNewLinks with the type and ends it has,
// so UpdateLinks has nothing to do for it.
constexpr int32_t kLinkDrawn = 0x40;

// Only these can take a task's item out of the project, and with it a link's end.
bool MayTouchOutline(int32_t id) {
    const int32_t group = id & ~0xff;
    return group == kQPEventGroupTreeItem || group == kQPEventGroupProject ||
           id == CQPEventTaskAdd::kId || id == CQPEventTaskDel::kId;
}

}  // namespace

bool CQPGanttController::TakesEvent(CZREventEnum id) const {
    // An event without a handler only counts when it may touch the outline.
    return MayTouchOutline(id) || m_events.count(id) != 0;
}

int32_t CQPGanttController::OnEvent(const Event& event) {
    const int32_t id = event.GetEventID();
    // Comes before the handler is looked up, because an event that has none, such as an added
    // task, may still change the outline and must make RemoveLinksOfRemovedTasks() check all drawn
    // links.
    if (MayTouchOutline(id)) {
        m_outlineTouched = true;
    }
    const auto found = m_events.find(id);
    if (found == m_events.end()) {
        return -1;
    }
    found->second(event);
    return 0;
}

int32_t CQPGanttController::OnBatchEnd(const Batch& batch) {
    // The critical marks are read first, since they may add refreshes that ApplyChanges() has to
    // work off in the same pass.
    ReadCriticalMarks(batch);
    ApplyChanges();
    return 0;
}

int32_t CQPGanttController::OnFlushEnd() {
    // The filter message waits for the end of the delivery: a message box inside the
    // delivery would run a modal loop while the edit's undo group is open.
    if (m_hiddenAddPending) {
        // Cleared before the box opens: its modal loop can bring further deliveries that end here
        // again, and they must not show the message a second time.
        m_hiddenAddPending = false;
        ShowMessageBox(
            u"You don't see all inserted entity because of filter enabled and some of "
            u"them don't fulfill the current filter criterias. To see all entites you "
            u"need to reset the filter.",
            u"Task representing notification", 0x100);
    }
    return 0;
}

// Turns the collected marks into rows, bars and links. Links are removed before the bars they hang
// on, and new bars are made before the links that join them. The updates follow in a second grid
// bracket, when the new rows are in. A deleted controller, or one without a record, does nothing.
void CQPGanttController::ApplyChanges() {
    if (CZRStateUndoObject::IsDeleted() || GetRecord() == nullptr) {
        return;
    }
    CQLGanttDrawManager* manager = GetDrawManager();
    CZRGridControl* grid = GetGridControl();
    m_lastUpdates = UpdateCounts();
    m_lastUpdates.marksFromEvents = m_marksFromEventsCount;
    hmp::drawing::UpdateBracket chart_lock(manager ? manager->GetContext() : nullptr,
                                           manager != nullptr);
    std::vector<IQPTreeItem*> added;
    // Settled before any walk: the removal passes rely on meeting the changed objects in id order.
    m_taskChanges.Settle();
    m_linkChanges.Settle();
    {
        // Each link moved by the bars' updates is routed once, when both blocks are done.
        CQLDGanttLinkRouteBatch routes(manager);
        {
            GridBracket bracket(grid);
            RemoveLinksOfRemovedTasks();
            RemoveDeletedTasks();
            AddNewTasks(added);
            AddNewLinks();
        }
        {
            GridBracket bracket(grid);
            // The centres must be right before UpdateChangedTasks() runs, because the bars take
            // their vertical place from them through GetRowCentre().
            if (m_rowCentresStale || !added.empty()) {
                RecomputeRowCentres();
            }
            UpdateChangedTasks();
            UpdateLinks();
        }
    }
    if (m_shadingStale && manager != nullptr) {
        // Working time changed for every row: the whole chart is painted again.
        m_shadingStale = false;
        manager->InvalidateRect(nullptr, false);
    }
    UpdateDialogsFromSelection();
    if (GetActiveController() == this) {
        UpdateLineDialogFromSelection();
    }
    if (IsFilterActive() && grid != nullptr) {
        for (IQPTreeItem* item : added) {
            const QPGanttTaskEntry* entry = FindItemEntry(item);
            CZRGridControlRow* row = entry && entry->row ? entry->row->GetHeldRow() : nullptr;
            // A negative shown position means that the new row is not on view. One such row is
            // enough for the message, which OnFlushEnd() shows once.
            if (row != nullptr && row->GetShownPosition() < 0) {
                m_hiddenAddPending = true;
                break;
            }
        }
    }
}

// First flags the drawn links that have lost an end, then deletes the drawings of all links
// flagged as removed and takes their entries out of the record. It has to run before
// RemoveDeletedTasks(), while the bars at the ends still exist.
void CQPGanttController::RemoveLinksOfRemovedTasks() {
    CQPGanttControllerProp* record = GetRecordForChange();
    if (record == nullptr) {
        return;
    }
    // With a touched outline any drawn link may have lost an end, so all of them are checked. The
    // marks this adds have to be settled before the walk below can meet them.
    if (m_outlineTouched) {
        for (const auto& entry : record->links) {
            IQPLink* link = entry.first;
            if (link->IsDeleted() || !LinkInProject(link)) {
                m_linkChanges.Mark(link, kChangeRemoved);
            }
        }
        m_linkChanges.Settle();
    } else {
        // With the outline as it was, only a link changed in the batch can have lost an end.
        for (auto& change : m_linkChanges) {
            IQPLink* link = change.object;
            if (record->links.contains(link) && (link->IsDeleted() || !LinkInProject(link))) {
                change.flags |= kChangeRemoved;
            }
        }
    }
    CQLGanttDrawManager* manager = GetDrawManager();
    // Both walks are in id order: the removed entries' positions come out ascending.
    std::vector<size_t> removed;
    for (const auto& change : m_linkChanges) {
        if (!(change.flags & kChangeRemoved)) {
            continue;
        }
        const auto found = record->links.find(change.object);
        if (found == record->links.end()) {
            continue;
        }
        if (manager && found->second) {
            manager->Delete(found->second);
        }
        // Only the position is noted; the entries go in one call after the walk. Erased one by
        // one, positions 2 and 5 would no longer fit, as the entry at 5 moves to 4 when 2 is gone.
        removed.push_back(static_cast<size_t>(found - record->links.begin()));
    }
    record->links.EraseAt(removed);
}

// Deletes the bars at once, but only notes the rows, with their row index. The entries, centres
// and kept marks are dropped before the grid removes the rows. An item that has no entry is passed
// over, so removing a foreign or an unknown item does nothing.
void CQPGanttController::RemoveDeletedTasks() {
    CQPGanttControllerProp* record = GetRecordForChange();
    if (record == nullptr) {
        return;
    }
    CQLGanttDrawManager* manager = GetDrawManager();
    std::vector<std::pair<int32_t, CZRGridControlNode*>> rows;
    // Both walks are in id order: the removed entries' positions come out ascending.
    std::vector<size_t> removed;
    std::vector<size_t> removed_centres;
    for (const auto& change : m_taskChanges) {
        if (!(change.flags & kChangeRemoved)) {
            continue;
        }
        const auto found = record->tasks.find(change.object);
        if (found == record->tasks.end()) {
            continue;
        }
        if (manager && found->second.bar) {
            manager->Delete(found->second.bar);
        }
        if (CZRGridControlNode* node = found->second.row) {
            CZRGridControlRow* row = node->GetHeldRow();
            rows.emplace_back(row ? row->GetRowIndex() : -1, node);
        }
        removed.push_back(static_cast<size_t>(found - record->tasks.begin()));
        const auto centre = record->row_centres.find(change.object);
        if (centre != record->row_centres.end()) {
            removed_centres.push_back(static_cast<size_t>(centre - record->row_centres.begin()));
        }
        m_shownMarks.Erase(change.object);
        ForgetShownCritical(change.object);
    }
    record->tasks.EraseAt(removed);
    record->row_centres.EraseAt(removed_centres);
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr || rows.empty()) {
        return;
    }
    // The lowest rows go first, so a child, which lies below its parent, is removed before it, and
    // the rows still to go keep their places. Rows 3, 7 and 5 are removed as 7, 5, 3. Nodes
    // without a row have index -1 and come last.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    GridBracket bracket(grid);
    for (const auto& row : rows) {
        CZRGridControlNode* parent = row.second->GetParentNode();
        if (parent != nullptr && !row.second->IsDeleted()) {
            // The index is asked for at the moment of removal, since earlier removals under the
            // same parent may have changed it.
            grid->RemoveNode(parent, row.second->GetIndexInParent());
        }
    }
    m_rowCentresStale = true;
}

// Swapping with an empty vector gives the memory back, which clear() would not do; after a large
// import the list holds a bar for each new task.
void CQPGanttController::ForgetBarsToPlace() {
    if (!m_barsToPlace.empty()) {
        std::vector<CQLDTaskDrawing*>().swap(m_barsToPlace);
    }
}

// Picks and sorts the added items, makes a bar and a grid row for each, and enters them all into
// the record in one insertion. What the rows and bars show is not written here:
// UpdateChangedTasks() does it in the same pass. `added` receives the items for the check on rows
// hidden by the filter.
void CQPGanttController::AddNewTasks(std::vector<IQPTreeItem*>& added) {
    CQPGanttControllerProp* record = GetRecordForChange();
    CQLGanttDrawManager* manager = GetDrawManager();
    CZRGridControl* grid = GetGridControl();
    if (record == nullptr) {
        return;
    }
    CQPTaskDataManager* task_rows = m_document ? m_document->GetTaskDataManager() : nullptr;
    ForgetBarsToPlace();
    const bool placed_later = GetTimeScale() != nullptr;
    // Parents before children: the outline order of the added items, each position read once.
    struct Added {
        int32_t position;
        IQPTreeItem* item;
    };
    std::vector<Added> items;
    for (auto& change : m_taskChanges) {
        IQPTreeItem* item = change.object;
        // Removal wins: an item added and removed in one batch gets nothing.
        if (!(change.flags & kChangeAdded) || (change.flags & kChangeRemoved) ||
            item->IsDeleted() || !InProject(item) || record->tasks.contains(item) ||
            item->GetParent() == nullptr) {
            continue;
        }
        // From here on the item counts as changed, which is how UpdateChangedTasks() comes to fill
        // its new row and place its bar. An item without a parent was passed over above and gets
        // neither.
        change.flags = kChangeRefresh;
        items.push_back(Added{item->GetPosition(), item});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Added& a, const Added& b) { return a.position < b.position; });
    // The new entries go into the record together at the end; until then a parent added
    // before its child is found among them by its position.
    std::vector<QPGanttTaskMap::value_type> made;
    made.reserve(items.size());
    // Finds the row of a parent made earlier in this loop. `items` and `made` run in parallel, and
    // only the first made.size() items have a row yet, so the search stops there. The binary
    // search finds the parent's position, and the loop looks for the very item among entries that
    // share it.
    const auto made_row = [&items, &made](IQPTreeItem* parent) -> CZRGridControlNode* const* {
        const int32_t position = parent->GetPosition();
        auto it = std::lower_bound(
            items.begin(), items.begin() + static_cast<std::ptrdiff_t>(made.size()), position,
            [](const Added& a, int32_t p) { return a.position < p; });
        for (; it != items.begin() + static_cast<std::ptrdiff_t>(made.size()) &&
               it->position == position;
             ++it) {
            if (it->item == parent) {
                return &made[static_cast<size_t>(it - items.begin())].second.row;
            }
        }
        return nullptr;
    };
    // The rows' task data are looked up before the rows are made: between two lookups a row's
    // many new objects would push the task data map out of the cache.
    std::vector<CQPTaskData*> task_data;
    if (grid && task_rows) {
        task_data.reserve(items.size());
        for (const Added& added_item : items) {
            task_data.push_back(task_rows->FindTaskData(added_item.item->GetObject()));
        }
    }
    // Every row registers as many undoable objects as the first one (its grid row and cells,
    // its bar): after it, the undo manager makes room for the rest at once.
    CZRStateUndoManager* undo = GetUndoManager();
    const size_t registered_before = undo ? undo->GetRegisteredObjects().size() : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        IQPTreeItem* item = items[i].item;
        if (i == 1 && undo && undo->GetRegisteredObjects().size() > registered_before) {
            // For example, if the first row registered 20 objects and 100 items are to be added,
            // room is made for 20 * 99 = 1980 more.
            const size_t per_row = undo->GetRegisteredObjects().size() - registered_before;
            undo->ReserveRegistrations(per_row * (items.size() - 1));
        }
        if (IsFilterActive()) {
            added.push_back(item);
        } else {
            added.push_back(item);
        }
        QPGanttTaskEntry entry;
        if (manager && placed_later && item->GetObject() != nullptr) {
            // UpdateTaskBar places a bar of a task whole when there is a time scale, and lays
            // its handles out with it.
            CQLDTaskDrawing::HandlesPlacedLater handles_later;
            entry.bar = manager->CreateTaskDrawing();
            if (entry.bar) {
                // Noted so that UpdateChangedTasks() places the handles later and
                // RelayoutFromFirstChangedRow() leaves the bar's height alone until then.
                m_barsToPlace.push_back(entry.bar);
            }
        } else if (manager) {
            entry.bar = manager->CreateTaskDrawing();
        }
        if (grid) {
            IQPTreeItem* parent = item->GetParent();
            CZRGridControlNode* parent_node = grid->GetRoot();
            int32_t index = item->GetIndexInParent();
            if (parent && parent->GetParent() != nullptr) {
                const auto found = record->tasks.find(parent);
                // A parent from an earlier batch is found in the record, one from this batch only
                // in `made`. With neither, the row goes under the grid's root with index -1, since
                // the item's own index counts among the children of a different parent.
                CZRGridControlNode* const* parent_row =
                    found != record->tasks.end() ? &found->second.row : made_row(parent);
                if (parent_row != nullptr && *parent_row != nullptr) {
                    parent_node = *parent_row;
                } else {
                    index = -1;
                }
            }
            entry.row = grid->InsertNode(parent_node, index);
            if (entry.row && entry.row->GetHeldRow() && task_rows) {
                CQPTaskData* data = task_data[i];
                entry.row->GetHeldRow()->SetUserData(
                    data ? static_cast<CZRInplaceEditBaseData*>(data) : nullptr);
            }
        }
        made.emplace_back(item, entry);
    }
    record->tasks.InsertNew(std::move(made));
    // Sorted by address for the binary search in RelayoutFromFirstChangedRow().
    std::sort(m_barsToPlace.begin(), m_barsToPlace.end(), std::less<CQLDTaskDrawing*>());
    if (!items.empty()) {
        m_rowCentresStale = true;
    }
}

// Draws a link only if both its tasks have a bar in the record, so AddNewTasks() has to be done
// first. A link left out for want of a bar gets another chance when an item is added to the
// project, as that marks the project's links as added again.
void CQPGanttController::AddNewLinks() {
    CQPGanttControllerProp* record = GetRecordForChange();
    CQLGanttDrawManager* manager = GetDrawManager();
    if (record == nullptr || manager == nullptr) {
        return;
    }
    std::vector<QPGanttLinkMap::value_type> made;
    for (auto& change : m_linkChanges) {
        IQPLink* link = change.object;
        if (!(change.flags & kChangeAdded) || (change.flags & kChangeRemoved) ||
            link->IsDeleted() || record->links.contains(link)) {
            continue;
        }
        const QPGanttTaskEntry* from = FindTaskEntry(link->GetFromTask());
        const QPGanttTaskEntry* to = FindTaskEntry(link->GetToTask());
        if (from == nullptr || to == nullptr || !from->bar || !to->bar) {
            continue;
        }
        CQLDGanttLink* drawing =
            manager->CreateLink(ToDrawingLinkType(link->GetType()), from->bar, to->bar);
        if (drawing != nullptr) {
            made.emplace_back(link, drawing);
            change.flags |= kLinkDrawn;
        }
    }
    record->links.InsertNew(std::move(made));
}

// Adds up the heights of the shown rows from the header down and notes the middle of each. With a
// header of 40 and rows of 20 and 30, the centres are 50 and 75. Rows that are not shown get no
// centre, and GetRowCentre() returns -1 for them.
void CQPGanttController::RecomputeRowCentres() {
    const CQPGanttControllerProp* current = GetRecord();
    CZRGridControl* grid = GetGridControl();
    if (current == nullptr || grid == nullptr || m_project == nullptr) {
        return;
    }
    // Brings the list of shown rows up to date before it is read below.
    grid->RebuildRows(false);
    // Rows to entries of the task map; of entries sharing a row the last in the map's order
    // holds it.
    hmp::framework::PointerIndex entry_of_row;
    entry_of_row.Reserve(current->tasks.size());
    size_t rows_held = 0;
    for (size_t i = 0; i < current->tasks.size(); ++i) {
        const QPGanttTaskEntry& entry =
            (current->tasks.begin() + static_cast<std::ptrdiff_t>(i))->second;
        if (entry.row && entry.row->GetHeldRow()) {
            entry_of_row.Set(entry.row->GetHeldRow(), i);
            ++rows_held;
        }
    }
    // The centres come in row order and go into the map in the task map's order: each is
    // put at its entry's place; a row shown twice keeps its last centre.
    std::vector<double> centre_of_entry(current->tasks.size());
    std::vector<uint8_t> has_centre(current->tasks.size());
    CZRGridControlRow* header = grid->GetRow(0);
    double y = header ? header->GetHeight() : kHeaderHeight;
    const int32_t fixed = grid->GetFixedRowCount();
    const auto& shown = grid->GetShownRows();
    for (size_t i = static_cast<size_t>(std::max(fixed, 0)); i < shown.size(); ++i) {
        const CZRGridControlRowContainer* container = shown[i].row->GetContainer();
        // The height of the header is in `y` from the start, so a header row is passed over
        // without being added again.
        if (shown[i].row == header || (container && container->IsHeader())) {
            continue;
        }
        const size_t entry = entry_of_row.Find(shown[i].row);
        if (entry != hmp::framework::PointerIndex::kNone) {
            centre_of_entry[entry] = y + shown[i].height / 2.0;
            has_centre[entry] = 1;
        }
        // Added for rows without an entry as well; otherwise the bars of all rows below them would
        // sit too high.
        y += shown[i].height;
    }
    QPGanttRowCentreMap centres;
    centres.reserve(rows_held);
    for (size_t entry = 0; entry < has_centre.size(); ++entry) {
        if (has_centre[entry]) {
            centres.AppendInOrder(
                current->tasks.IdAt(entry),
                (current->tasks.begin() + static_cast<std::ptrdiff_t>(entry))->first,
                centre_of_entry[entry]);
        }
    }
    m_rowCentresStale = false;
    // Writing only a real change keeps an undo or a redo from filing a step of its own.
    if (centres != current->row_centres) {
        if (CQPGanttControllerProp* record = GetRecordForChange()) {
            record->row_centres = std::move(centres);
        }
    }
}

// Works in two walks: the first fills the rows, which may move them about, and the second places
// the bars. `entries` holds one slot for each change, null where nothing is to be done, so the
// second walk pairs them by position. The pointers lead into the record, so nothing between the
// walks may add or remove entries.
void CQPGanttController::UpdateChangedTasks() {
    const CQPGanttControllerProp* record = GetRecord();
    CZRGridControl* grid = GetGridControl();
    CQLGanttDrawManager* manager = GetDrawManager();
    if (record == nullptr) {
        return;
    }
    // Any of the five lowest flag bits asks for an update, unless the item is also flagged as
    // removed.
    auto wanted = [](int32_t flags) { return (flags & 0x1f) && !(flags & kChangeRemoved); };
    // Rows and labels format their dates in the locale read once for the batch.
    hmp::framework::DateLocaleScope dates;
    // The entries the rows are filled from serve the bars as well: one lookup per change.
    std::vector<const QPGanttTaskEntry*> entries;
    for (const auto& change : m_taskChanges) {
        const QPGanttTaskEntry* entry =
            wanted(change.flags) ? FindItemEntry(change.object) : nullptr;
        entries.push_back(entry);
        if (entry == nullptr) {
            continue;
        }
        FillRow(entry->row, change.object);
        ++m_lastUpdates.rows;
        if (grid && manager && entry->row && entry->row->GetHeldRow()) {
            CZRRect rect;
            if (grid->GetRowRect(entry->row->GetHeldRow()->GetShownPosition(), rect)) {
                // Only the strip of the changed row is repainted: as wide as the visible part of
                // the chart and as high as the row.
                CZRRect strip = manager->GetVisibleRect();
                strip.top = rect.top;
                strip.bottom = rect.bottom;
                manager->InvalidateRect(&strip, false);
            }
        }
    }
    size_t next = 0;
    for (const auto& change : m_taskChanges) {
        const QPGanttTaskEntry* entry = entries[next++];
        if (entry == nullptr) {
            continue;
        }
        if (grid && entry->row && entry->row->GetParentNode()) {
            // Checked a second time, because filling later rows may have pushed this one off its
            // index. The node is one of the children already, so the highest index is their number
            // less one.
            const int32_t index = std::min(std::max(change.object->GetIndexInParent(), 0),
                                           entry->row->GetParentNode()->GetChildCount() - 1);
            if (entry->row->GetIndexInParent() != index) {
                grid->MoveNode(entry->row, entry->row->GetParentNode(), index);
            }
        }
        UpdateTaskBar(entry->bar, change.object);
        ++m_lastUpdates.bars;
        IQPTask* task = change.object->GetObject();
        // The mark is kept only if both a row and a bar were there to show it. The flag kept by
        // task is dropped either way; ReadCriticalMark() sets it again when the next mark is found
        // to be shown.
        if (entry->bar && entry->row && task) {
            m_shownMarks.Set(change.object, MarkOf(task, change.object));
        } else {
            m_shownMarks.Erase(change.object);
        }
        ForgetShownCritical(change.object);
    }
    // The handles follow when all the changed bars have their dates. Emptying the list afterwards
    // lets later relayouts set the height of these bars like that of any other.
    for (CQLDTaskDrawing* bar : m_barsToPlace) {
        bar->PlaceHandlesLeftUnplaced();
    }
    ForgetBarsToPlace();
}

void CQPGanttController::UpdateLinks() {
    const CQPGanttControllerProp* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    for (auto& change : m_linkChanges) {
        // Drawn in this pass from the link as it is (the bars' moves reroute it in the batch).
        if (change.flags & kLinkDrawn) {
            // Taken off again, so that the flag spares the link the update only in the pass that
            // drew it.
            change.flags &= ~kLinkDrawn;
            continue;
        }
        if (change.flags & kChangeRemoved) {
            continue;
        }
        const auto found = record->links.find(change.object);
        if (found == record->links.end() || found->second == nullptr) {
            continue;
        }
        const QPGanttTaskEntry* from = FindTaskEntry(change.object->GetFromTask());
        const QPGanttTaskEntry* to = FindTaskEntry(change.object->GetToTask());
        if (from && to && from->bar && to->bar) {
            // The type and both ends are set together, so it does not matter which of them the
            // event was about.
            found->second->SetLinkAll(ToDrawingLinkType(change.object->GetType()), from->bar,
                                      to->bar);
        }
    }
}

// --- bars ---------------------------------------------------------------------------------

void CQPGanttController::UpdateTaskBar(CQLDTaskDrawing* bar, IQPTreeItem* item) {
    // Brings kind, span, label, completion, deadline and critical look of a bar to the state of
    // its task. Without a time scale only the kind and the label can be set, as the rest needs
    // dates turned into positions.
    IQPTask* task = item ? item->GetObject() : nullptr;
    CQPTimeScale* scale = GetTimeScale();
    if (bar == nullptr || task == nullptr) {
        return;
    }
    hmp::drawing::UpdateBracket bracket(bar->GetContext());
    const bool milestone = task->IsMilestone();
    const bool phase = task->IsPhase();
    // A task that is both counts as a milestone. ShowsCriticalMark() and IsBarInPlace() also give
    // the milestone precedence.
    bar->SetKind(milestone ? CQLDTaskDrawing::kMilestone
                           : (phase ? CQLDTaskDrawing::kPhase : CQLDTaskDrawing::kTask));
    // A task's completion is placed below from its own date; only a milestone's comes with the
    // geometry.
    const double snapped_start = UpdateBarGeometry(bar, item, scale, milestone);
    // No label is set for a phase.
    if (!phase) {
        bar->SetText(BarLabel(task).c_str());
    }
    if (scale == nullptr) {
        return;
    }
    // A completion at the task's start is snapped as a start and not as an end: as an end it could
    // fall back to the close of the working period before and be drawn left of the bar. When the
    // two dates are exactly equal, the position UpdateBarGeometry() has found is used again.
    if (!milestone) {
        const double done = task->GetCompleteDate();
        const double start = task->GetDesignStartDate();
        // Work not begun completes at the start the span was just snapped from.
        const double aligned =
            !hmp::framework::NearlyEqual(done, start)
                ? scale->SnapEndToWorkingTime(done)
                : (done == start ? snapped_start : scale->SnapStartToWorkingTime(done));
        bar->SetCompleteX(scale->DateToX(aligned), -1.0);
    }
    double deadline_x = 0.0;
    // Without a deadline, 0 is passed along with false, so the position carries no meaning.
    if (task->HasDeadline()) {
        deadline_x = scale->DateToX(scale->SnapEndToWorkingTime(task->GetDeadline()));
    }
    bar->SetDeadline(deadline_x, task->HasDeadline());
    bar->SetCritical(m_showCriticalPath && task->IsCriticalPath());
    bar->EndUpdate();
}

// Builds the label from the date, for a milestone, and the assigned resources, joined by "; ". For
// type 1 resources the units are shown as a percentage and only if they differ from 100; other
// types show them as a plain number each time. A at 50 units of type 1 and B at 3 units of another
// type give "A[50.0%]; B[3.0]".
std::u16string CQPGanttController::BarLabel(IQPTask* task) const {
    std::u16string text;
    if (task == nullptr) {
        return text;
    }
    if (task->IsMilestone()) {
        text = ShortDate(task->GetDesignStartDate());
    }
    IQPAssignmentManager* assignments = AssignmentManager();
    if (assignments == nullptr) {
        return text;
    }
    // Without any assignment (bare tasks just imported) no task has one to list.
    if (const auto* listed = hmp::framework::CachedCast<const CQPAssignmentManager>(assignments);
        listed != nullptr && listed->GetAssignmentCount() == 0) {
        return text;
    }
    for (auto it = assignments->CreateIteratorByTask(task); !it.IsDone(); it.Next()) {
        IQPAssignment* assignment = it.GetCurrent();
        IQPResource* resource = assignment ? assignment->GetResource() : nullptr;
        if (resource == nullptr) {
            continue;
        }
        if (!text.empty()) {
            text += u"; ";
        }
        text += resource->GetName();
        const double units = assignment->GetUnits();
        if (resource->GetType() == 1) {
            if (!hmp::framework::NearlyEqual(units, 100.0)) {
                text += u'[';
                AppendFixed1(text, units);
                text += u"%]";
            }
        } else {
            text += u'[';
            AppendFixed1(text, units);
            text += u']';
        }
    }
    return text;
}

// Sets the horizontal span from the dates snapped to working time and the height from the row's
// centre. Returns the snapped start so that UpdateTaskBar() need not work it out again, or 0.0 if
// a bar, task or scale is missing. IsBarInPlace() repeats this arithmetic and has to change with
// it.
double CQPGanttController::UpdateBarGeometry(CQLDTaskDrawing* bar, IQPTreeItem* item,
                                             CQPTimeScale* scale, bool placeCompletion) {
    IQPTask* task = item ? item->GetObject() : nullptr;
    if (bar == nullptr || task == nullptr || scale == nullptr) {
        return 0.0;
    }
    const double start = scale->SnapStartToWorkingTime(task->GetDesignStartDate());
    const double finish = scale->SnapEndToWorkingTime(task->GetDesignFinishDate());
    double left = scale->DateToX(start);
    const double right = scale->DateToX(finish);
    // A milestone is drawn at its start, but when its finish falls outside working time both edges
    // go to the snapped finish.
    if (task->IsMilestone() && finish != task->GetDesignFinishDate()) {
        left = scale->DateToX(finish);
    }
    double y = GetRowCentre(item);
    // A row without a centre puts its bar at 0, and IsBarInPlace() expects it there.
    if (y < 0.0) {
        y = 0.0;
    }
    hmp::drawing::UpdateBracket bracket(bar->GetContext());
    bar->SetBarSpan(left, right, y);
    if (placeCompletion && task->GetComplete() > 0.0) {
        bar->SetCompleteX(scale->DateToX(scale->SnapEndToWorkingTime(task->GetCompleteDate())),
                          -1.0);
    }
    return start;
}

void CQPGanttController::RelayoutTaskBars() {
    RelayoutTaskBars(false);
}

void CQPGanttController::RelayoutTaskBarsAfterUndo() {
    RelayoutTaskBars(true);
}

// `settle` is set after an undo or redo, when moving the bars only puts right what the step left;
// it is not set when the bars move because the view has changed.
void CQPGanttController::RelayoutTaskBars(bool settle) {
    const CQPGanttControllerProp* record = GetRecord();
    CQPTimeScale* scale = GetTimeScale();
    CQLGanttDrawManager* manager = GetDrawManager();
    if (record == nullptr || scale == nullptr || manager == nullptr) {
        return;
    }
    // Only bars that are off their dates move: after an undo or a redo every other bar is
    // where the step left it, and a change here would file a step and lose the redo.
    std::vector<std::pair<CQLDTaskDrawing*, IQPTreeItem*>> off;
    for (const auto& entry : record->tasks) {
        if (entry.second.bar && !IsBarInPlace(entry.second.bar, entry.first, scale)) {
            off.emplace_back(entry.second.bar, entry.first);
        }
    }
    if (off.empty()) {
        return;
    }
    hmp::drawing::UpdateBracket bracket(manager->GetContext());
    {
        // Bars that move together are often joined by links, so the links are routed once at the
        // end of this block and not after each bar.
        CQLDGanttLinkRouteBatch routes(manager);
        for (const auto& bar : off) {
            bar.first->ForgetTextWidth();
            UpdateBarGeometry(bar.first, bar.second, scale);
        }
    }
    CZRStateUndoManager* undo = manager->GetContext()->GetUndoManager();
    if (settle && undo != nullptr) {
        // As in ShowCriticalLook(), this keeps the correction from becoming an undo step of its
        // own.
        undo->SettleChangedObjects();
    }
}

// Works out where UpdateBarGeometry() would put the bar and compares that with its bounds. If the
// two methods drift apart, bars that are in place count as misplaced and are moved after each
// undo. Without a bar, task or scale it returns true, so the caller leaves the bar alone.
bool CQPGanttController::IsBarInPlace(CQLDTaskDrawing* bar, IQPTreeItem* item,
                                      CQPTimeScale* scale) const {
    IQPTask* task = item ? item->GetObject() : nullptr;
    if (bar == nullptr || task == nullptr || scale == nullptr) {
        return true;
    }
    const double finish_date = task->GetDesignFinishDate();
    const double finish = scale->SnapEndToWorkingTime(finish_date);
    double left = scale->DateToX(scale->SnapStartToWorkingTime(task->GetDesignStartDate()));
    // A bar is at least kMinWidth wide, so a task whose finish falls on its start is measured with
    // that width and not with 0.
    double right = std::max(scale->DateToX(finish), left + CQLDTaskDrawing::kMinWidth);
    if (task->IsMilestone()) {
        if (finish != finish_date) {
            left = scale->DateToX(finish);
        }
        // The box of a milestone starts kHandleHalf to the left of its date and is kHeight wide,
        // whatever the dates say. OnBarsMoved() adds the same half back to get from the box to the
        // date.
        left -= CQLDTaskDrawing::kHandleHalf;
        right = left + CQLDTaskDrawing::kHeight;
    }
    const double y = std::max(GetRowCentre(item), 0.0);
    // The bars' origins are transient: an undo restores the stored absolute origin, not them.
    if (!bar->IsAbsoluteOriginCurrent()) {
        return false;
    }
    const CZRRect bounds = bar->GetBounds();
    constexpr double kTolerance = 1e-9;
    return std::fabs(bounds.left - left) <= kTolerance &&
           std::fabs(bounds.right - right) <= kTolerance &&
           std::fabs((bounds.top + bounds.bottom) / 2.0 - y) <= kTolerance;
}

void CQPGanttController::RelayoutFromFirstChangedRow() {
    // Without a pending row there is nothing to do. Otherwise the bars of the rows from
    // `m_firstChangedRow` down are moved, shown or hidden, the chart is scrolled to the grid, and
    // the member goes back to -1.
    if (m_firstChangedRow < 0) {
        return;
    }
    RecomputeRowCentres();
    const CQPGanttControllerProp* record = GetRecord();
    CQLGanttDrawManager* manager = GetDrawManager();
    bool changed = false;
    if (record != nullptr && manager != nullptr) {
        struct Change {
            CQLDTaskDrawing* bar;
            bool shown;
            double y;
        };
        std::vector<Change> changes;
        for (const auto& entry : record->tasks) {
            CZRGridControlRow* row = entry.second.row ? entry.second.row->GetHeldRow() : nullptr;
            CQLDTaskDrawing* bar = entry.second.bar;
            if (row == nullptr || bar == nullptr || row->GetRowIndex() < m_firstChangedRow) {
                continue;
            }
            const bool shown = row->GetShownPosition() >= 0;
            // -1 means here that the height is to be left alone: a bar made in the batch now being
            // worked off gets its place from UpdateTaskBar() shortly.
            const double y = std::binary_search(m_barsToPlace.begin(), m_barsToPlace.end(), bar,
                                                std::less<CQLDTaskDrawing*>())
                                 ? -1.0
                                 : GetRowCentre(entry.first);
            // Rows whose bar already has the right height and visibility are not collected, so
            // only real changes reach the chart.
            const CZRRect bounds = bar->GetBounds();
            if (bar->IsVisible() != shown ||
                (y >= 0.0 && (bounds.top + bounds.bottom) / 2.0 != y)) {
                changes.push_back({bar, shown, y});
            }
        }
        // Nothing to move opens no bracket, so a relayout after an undo files no step.
        if (!changes.empty()) {
            changed = true;
            hmp::drawing::UpdateBracket bracket(manager->GetContext());
            for (const Change& change : changes) {
                if (change.bar->IsVisible() != change.shown) {
                    change.bar->SetShown(change.shown);
                }
                if (change.y >= 0.0) {
                    change.bar->SetCentreY(change.y);
                }
            }
        }
    }
    SyncChartScrollToGrid();
    m_firstChangedRow = -1;
    // Inside an update whose end zooms anyway, with every bar where it ends up by then.
    const bool zoomed_at_end = manager && manager->GetUpdater().GetNesting() > 0 &&
                               !manager->GetUpdater().IsCancelled() && manager->IsExtentChanged();
    if (changed && m_project && manager && !zoomed_at_end) {
        manager->ZoomToDrawings();
    }
}

void CQPGanttController::RebuildAll() {
    // The record is emptied first, since AddNewTasks() and AddNewLinks() pass over anything it
    // still holds. Then the project's items and links are marked as if they had just been added,
    // and the normal path builds them.
    ClearChart();
    m_taskChanges.clear();
    m_linkChanges.clear();
    if (m_project != nullptr && m_project->GetTreeItemManager() != nullptr) {
        IQPTreeItemManager* tree = m_project->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            MarkItem(it.GetCurrent(), kChangeAdded);
        }
        MarkLinksInProject(kChangeAdded);
    }
    m_rowCentresStale = true;
    ApplyChanges();
}

void CQPGanttController::ClearChart() {
    // Takes everything off chart and grid within one undo group. The links go before the bars they
    // hang on, and the rows go from the bottom up, as in RemoveDeletedTasks().
    ForgetShownMarks();
    CZRStateUndoManager* undo = GetUndoManager();
    if (undo) {
        undo->BeginGroup();
    }
    CQPGanttControllerProp* record = GetRecordForChange();
    CQLGanttDrawManager* manager = GetDrawManager();
    CZRGridControl* grid = GetGridControl();
    if (record != nullptr) {
        hmp::drawing::UpdateBracket bracket(manager ? manager->GetContext() : nullptr,
                                            manager != nullptr);
        GridBracket grid_bracket(grid);
        for (const auto& entry : record->links) {
            if (manager && entry.second) {
                manager->Delete(entry.second);
            }
        }
        record->links.clear();
        std::vector<std::pair<int32_t, CZRGridControlNode*>> rows;
        for (const auto& entry : record->tasks) {
            if (manager && entry.second.bar) {
                manager->Delete(entry.second.bar);
            }
            if (entry.second.row && entry.second.row->GetHeldRow()) {
                rows.emplace_back(entry.second.row->GetHeldRow()->GetRowIndex(), entry.second.row);
            }
        }
        // Bars and links no tie holds (a tie dropped on load left its drawing behind) go too.
        if (manager != nullptr) {
            for (CZRDDrawing* drawing : manager->GetDrawings()) {
                if (dynamic_cast<CQLDTaskDrawing*>(drawing) != nullptr ||
                    dynamic_cast<CQLDGanttLink*>(drawing) != nullptr) {
                    manager->Delete(drawing);
                }
            }
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& row : rows) {
            CZRGridControlNode* parent = row.second->GetParentNode();
            if (grid && parent && !row.second->IsDeleted()) {
                grid->RemoveNode(parent, row.second->GetIndexInParent());
            }
        }
        record->tasks.clear();
        record->row_centres.clear();
        if (grid && grid->GetRoot()) {
            // Takes away rows that no entry of the record names. Removing the last child each time
            // needs no shifting index, and the loop ends when the root is empty.
            while (grid->GetRoot()->GetChildCount() > 0) {
                grid->RemoveNode(grid->GetRoot(), grid->GetRoot()->GetChildCount() - 1);
            }
        }
    }
    if (undo) {
        undo->EndGroup();
    }
}

// Takes the result of AddLink(). Codes without a message of their own, 0 among them, show nothing,
// so the caller can pass the result on unchecked.
void CQPGanttController::ShowLinkError(int32_t code) {
    const char16_t* message = nullptr;
    switch (code) {
        case 1:
            message =
                u"You are trying to create a cycle of tasks. Try to select another link type.";
            break;
        case 2:
            message = u"You can not link tasks from different projects.";
            break;
        case 3:
            message = u"This link already exists.";
            break;
        case 4:
        case 5:
            message = u"Internal software error. Please, address developers.";
            break;
        default:
            return;
    }
    ShowMessageBox(message, u"Link error", 0x100);
}

// The calendar gets the earlier date first, and the sign is put back afterwards: 16 units of work
// between two dates give 16 forwards and -16 backwards. Without a calendar the result is 0, which
// OnBarsMoved() takes as no move.
double CQPGanttController::WorkingTimeBetween(double a, double b) const {
    IQPCalendarManagerMS* calendars = CalendarManager();
    IQPCalendarMS* calendar = calendars ? calendars->GetDefaultCalendar() : nullptr;
    if (calendar == nullptr) {
        return 0.0;
    }
    double work = 0.0;
    calendar->GetWorkingTimeBetween(std::min(a, b), std::max(a, b), work, nullptr);
    return a < b ? work : -work;
}

// The model and the drawings number the link types differently: 0, 1, 2, 3 become 3, 4, 1, 2.
// Finish to start, 2 in the model, is 1 for a drawing. Any other number gives 0.
int32_t CQPGanttController::ToDrawingLinkType(int32_t modelType) {
    switch (modelType) {
        case 0:
            return 3;
        case 1:
            return 4;
        case 2:
            return 1;
        case 3:
            return 2;
        default:
            return 0;
    }
}

// --- chart events -------------------------------------------------------------------------

int32_t CQPGanttController::OnChartEvent(const CZREventT<int32_t>& event) {
    // Events that are not in the table are answered with -1; otherwise the handler's own result is
    // passed back.
    const auto found = m_chartEvents.find(event.GetEventID());
    if (found == m_chartEvents.end()) {
        return -1;
    }
    return (this->*(found->second))(event);
}

bool CQPGanttController::IsChartListening() const {
    return m_listeners->chart.IsEnabled();
}

namespace {

// The kernel transaction of one chart edit: one undo step.
class Transaction {
public:
    // The transaction ends in the destructor, so an early return can not leave it open. Handlers
    // that have work to do after the change put this object in an inner block, so that the
    // transaction is over by then. Without a document or kernel it does nothing.
    explicit Transaction(IQPViewDocument* document)
        : kernel_(document ? document->GetKernel() : nullptr) {
        if (kernel_) {
            kernel_->BeginTransaction();
        }
    }
    ~Transaction() {
        if (kernel_) {
            kernel_->EndTransaction();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    CZRKernel<ql_ClassID>* kernel_;
};

// Null for an event of another class or a drawing that is not a task bar; FindItemOfDrawing() then
// gives null and the handler ends.
CQLDTaskDrawing* BarOfTaskEvent(const CZREventT<int32_t>& event) {
    const auto* e = dynamic_cast<const CQLDDrawKernelEventTaskBase*>(&event);
    return e ? dynamic_cast<CQLDTaskDrawing*>(e->GetTaskDrawing()) : nullptr;
}

}  // namespace

int32_t CQPGanttController::OnCompleteHandleDragged(const CZREventT<int32_t>& event) {
    CQLDTaskDrawing* bar = BarOfTaskEvent(event);
    IQPTreeItem* item = FindItemOfDrawing(bar);
    IQPTask* task = item ? item->GetObject() : nullptr;
    if (task == nullptr) {
        return 0;
    }
    // The handle lies the completed length to the right of the bar's origin. The position is
    // snapped to a border of the time scale, so the completion can end up beside the point where
    // the mouse let go.
    const double date = SnapXToScaleDate(bar->GetOrigin().x + bar->GetCompleteLength());
    const double before = task->GetComplete();
    {
        Transaction transaction(m_document);
        task->SetCompleteByDate(date);
    }
    // If the completion comes out as it was, no refresh can be counted on to move the dragged
    // handle, so the bar is put back from here.
    if (hmp::framework::NearlyEqual(task->GetComplete(), before)) {
        UpdateTaskBar(bar, item);
    }
    return 0;
}

int32_t CQPGanttController::OnDeadlineHandleDragged(const CZREventT<int32_t>& event) {
    CQLDTaskDrawing* bar = BarOfTaskEvent(event);
    IQPTreeItem* item = FindItemOfDrawing(bar);
    IQPTask* task = item ? item->GetObject() : nullptr;
    if (task == nullptr) {
        return 0;
    }
    // The deadline marker is stored as a distance from the bar's origin too, so the origin is
    // added before the date is looked up.
    const double date = SnapXToScaleDate(bar->GetOrigin().x + bar->GetDeadlineOffset());
    Transaction transaction(m_document);
    task->SetDeadline(date);
    return 0;
}

int32_t CQPGanttController::OnBarResized(const CZREventT<int32_t>& event) {
    const auto* e = dynamic_cast<const CZRDDrawKernelEventResizeDrawing*>(&event);
    auto* bar = e ? dynamic_cast<CQLDTaskDrawing*>(e->GetDrawing()) : nullptr;
    IQPTreeItem* item = FindItemOfDrawing(bar);
    IQPTask* task = item ? item->GetObject() : nullptr;
    CQPTimeScale* scale = GetTimeScale();
    if (task == nullptr || scale == nullptr) {
        return 0;
    }
    const double start = task->GetDesignStartDate();
    double finish = SnapXToScaleDate(bar->GetOrigin().x + bar->GetSize().cx);
    double first = 0.0;
    double last = 0.0;
    // The finish can not go below the end of the scale cell that holds the start: with a cell from
    // 10 to 11 and a bar drawn back to 9, the finish becomes 11. Without such a cell the limit is
    // the start itself.
    if (scale->GetCellAround(start, first, last)) {
        finish = std::max(finish, last);
    } else {
        finish = std::max(finish, start);
    }
    // Read before the dates change, so that the completion can be put back on the same date
    // afterwards, or on the new finish if that is earlier.
    const double done = task->GetCompleteDate();
    {
        Transaction transaction(m_document);
        task->SetStartAndFinish(start, finish);
        task->SetCompleteByDate(std::min(finish, done));
    }
    // Done in any case, because the snapped finish can differ from where the mouse left the edge
    // even if the task's dates stay the same.
    UpdateTaskBar(bar, item);
    return 0;
}

// Handles all the bars moved together in one transaction. A phase passes its move on to the tasks
// below it in working time, while any other task is shifted by the difference in days. Bars whose
// task was not changed are collected and put back on their dates after the transaction.
int32_t CQPGanttController::OnBarsMoved(const CZREventT<int32_t>& event) {
    const auto* e = dynamic_cast<const CZRDDrawKernelEventMoveDrawing*>(&event);
    CQPTimeScale* scale = GetTimeScale();
    if (e == nullptr || scale == nullptr) {
        return 0;
    }
    std::vector<std::pair<CQLDTaskDrawing*, IQPTreeItem*>> put_back;
    {
        Transaction transaction(m_document);
        IQPCalendarManagerMS* calendars = CalendarManager();
        IQPCalendarMS* calendar = calendars ? calendars->GetDefaultCalendar() : nullptr;
        for (const CZRDDrawKernelMoveEntry& moved : e->GetEntries()) {
            auto* bar = dynamic_cast<CQLDTaskDrawing*>(moved.drawing);
            IQPTreeItem* item = FindItemOfDrawing(bar);
            IQPTask* task = item ? item->GetObject() : nullptr;
            if (task == nullptr) {
                continue;
            }
            // The box of a milestone starts kHandleHalf to the left of its date, so that half is
            // added before the position is turned into a date.
            const double left =
                moved.origin.x + (task->IsMilestone() ? CQLDTaskDrawing::kHandleHalf : 0.0);
            const double new_date = SnapXToScaleDate(left);
            const double old_date = scale->SnapStartToWorkingTime(task->GetDesignStartDate());
            if (task->IsPhase()) {
                const double shift = WorkingTimeBetween(old_date, new_date);
                // Dropped on the same working time as before, or without a calendar to count by,
                // the phase stays and only its bar goes back.
                if (shift == 0.0 || calendar == nullptr) {
                    put_back.emplace_back(bar, item);
                    continue;
                }
                IQPTreeItemManager* tree = item->GetTreeItemManager();
                // The list is complete before the first date is changed, so the tree is not being
                // walked while its tasks change. Phases below are left out; only the tasks that
                // are not phases are moved.
                std::vector<IQPTask*> below;
                for (auto it = tree->CreateIterator(item, false); !it.IsDone(); it.Next()) {
                    IQPTreeItem* child = it.GetCurrent();
                    IQPTask* child_task = child ? child->GetObject() : nullptr;
                    if (child != item && child_task && !child_task->IsPhase()) {
                        below.push_back(child_task);
                    }
                }
                for (IQPTask* child : below) {
                    double moved_start = child->GetDesignStartDate();
                    // Both calendar calls are given a positive amount, so a move to the left goes
                    // through SubtractWorkingTime() with the sign turned: a shift of -16 takes off
                    // 16.
                    if (shift > 0.0) {
                        calendar->AddWorkingTime(child->GetDesignStartDate(), shift, moved_start,
                                                 nullptr);
                    } else {
                        calendar->SubtractWorkingTime(child->GetDesignStartDate(), -shift,
                                                      moved_start, nullptr);
                    }
                    if (child->IsMilestone()) {
                        child->SetStartDate(moved_start);
                    } else {
                        // The stored duration, not the one shown in its unit.
                        child->SetStartAndDuration(moved_start, child->GetDuration(),
                                                   child->GetDurationUnit());
                    }
                }
            } else {
                // A move that snaps to the old date changes nothing in the model, so no refresh
                // would bring the dragged bar back; it is noted for that instead.
                const double days = new_date - old_date;
                if (hmp::framework::NearlyZero(days)) {
                    put_back.emplace_back(bar, item);
                } else {
                    task->ShiftBy(days);
                }
            }
        }
    }
    for (const auto& back : put_back) {
        UpdateTaskBar(back.first, back.second);
    }
    return 0;
}

// A link drawn by hand is of type 2, finish to start, as LinkTypeOfCommand() numbers it. The
// result is shown once the transaction is closed, so no message box runs inside it.
int32_t CQPGanttController::OnLinkDragged(const CZREventT<int32_t>& event) {
    const auto* e = dynamic_cast<const CZRDDrawKernelEventEndUserDrag*>(&event);
    if (e == nullptr) {
        return 0;
    }
    auto* from_bar = dynamic_cast<CQLDTaskDrawing*>(e->GetSource());
    auto* to_bar = dynamic_cast<CQLDTaskDrawing*>(e->GetTarget());
    IQPTreeItem* from = FindItemOfDrawing(from_bar);
    IQPTreeItem* to = FindItemOfDrawing(to_bar);
    IQPLinkManager* links = LinkManager();
    if (from == nullptr || to == nullptr || links == nullptr) {
        return 0;
    }
    int32_t result = 0;
    {
        Transaction transaction(m_document);
        result = links->AddLink(from->GetObject(), to->GetObject(), 2, 0.0, 2, true);
    }
    ShowLinkError(result);
    return 0;
}

// Carries the chart's selection over to the grid: the row of the first selected bar gets the
// focus, and the others are added to the selection. Bars whose row is not shown, and drawings that
// are not bars, are passed over.
int32_t CQPGanttController::OnChartSelectionChanged(const CZREventT<int32_t>&) {
    m_selectionFromGrid = false;
    CQLGanttDrawManager* manager = GetDrawManager();
    CZRGridControl* grid = GetGridControl();
    CZRDSelectionManager* selection = manager ? manager->GetSelectionManager() : nullptr;
    if (manager && grid && selection) {
        // The grid would report the new focus and selection to OnNotify(), and Refresh() would
        // then clear the very chart selection that is being carried over.
        ListeningOff off(*this);
        bool first = true;
        // The focus stays in its column, but goes no further left than column 1, as column 0 holds
        // only the row numbers.
        const int32_t column = std::max(grid->GetFocusColumn(), 1);
        for (int32_t i = 0; i < selection->GetCount(); ++i) {
            const QPGanttTaskEntry* entry = FindItemEntry(FindItemOfDrawing(selection->GetAt(i)));
            CZRGridControlRow* row = entry && entry->row ? entry->row->GetHeldRow() : nullptr;
            if (row == nullptr || row->GetShownPosition() < 0) {
                continue;
            }
            if (first) {
                grid->SetFocusCell(row->GetShownPosition(), column, true, true);
                first = false;
            } else {
                grid->SelectRow(row->GetShownPosition());
            }
        }
        manager->InvalidateRect(nullptr, false);
    }
    UpdateDialogsFromSelection(true);
    UpdateLineDialogFromSelection();
    return 0;
}

int32_t CQPGanttController::OnChartRightClick(const CZREventT<int32_t>& event) {
    const auto* e = dynamic_cast<const CZRDDrawKernelEventMouseRightUp*>(&event);
    CZRGridControl* grid = GetGridControl();
    if (e == nullptr) {
        return 0;
    }
    CZRGridControlRow* header_row = grid ? grid->GetRow(0) : nullptr;
    // Points above the height of the grid's header row belong to the time scale, which has a menu
    // of its own. Below it a menu opens only on a drawing; a click on the empty chart does
    // nothing.
    const double band = header_row ? header_row->GetHeight() : kHeaderHeight;
    const bool header = e->GetPoint().y < band;
    if (!header && e->GetDrawing() == nullptr) {
        return 0;
    }
    m_lastContextMenu =
        header ? IZRPopupMenuController::kTimescale : IZRPopupMenuController::kTaskBar;
    if (IZRPopupMenuController* menus = GetPopupMenuController()) {
        menus->TrackPopupMenu(
            m_lastContextMenu, GetDrawManager() ? &GetDrawManager()->GetView() : nullptr,
            static_cast<int32_t>(e->GetPoint().x), static_cast<int32_t>(e->GetPoint().y));
    }
    return header ? 1 : 0;
}

// --- comparator and data hub --------------------------------------------------------------

namespace {

IQPTask* TaskOfRow(CZRGridControlRow* row) {
    auto* data = row ? static_cast<CZRInplaceEditBaseData*>(row->GetUserData()) : nullptr;
    auto* task_data = dynamic_cast<CQPTaskData*>(data);
    return task_data ? task_data->GetTask() : nullptr;
}

// Sorting goes by the values and not by the cell texts, so 9 comes before 10 and dates follow the
// calendar. A task without a deadline counts as 0. The default case is the base cost, the last of
// the columns CompareRows() lets through.
double ColumnValue(IQPTask* task, int32_t column) {
    switch (column) {
        case CQPGanttController::kColStart:
            return task->GetDesignStartDate();
        case CQPGanttController::kColFinish:
            return task->GetDesignFinishDate();
        case CQPGanttController::kColDuration:
            return task->GetDesignDurationInUnit();
        case CQPGanttController::kColComplete:
            return task->GetComplete() * 100.0;
        case CQPGanttController::kColDeadline:
            return task->HasDeadline() ? task->GetDeadline() : 0.0;
        case CQPGanttController::kColCost:
            return task->GetCost();
        default:
            return task->GetBaseCost();
    }
}

}  // namespace

// Gives 2 when the first row has the smaller value and 1 otherwise. The result is 0, no
// comparison, for columns outside Start to Base Cost and for rows without a task. The range test
// relies on those columns having consecutive numbers.
int32_t CQPGanttController::CompareRows(CZRGridControlRow* a, CZRGridControlRow* b,
                                        int32_t column) {
    if (column < kColStart || column > kColBaseCost) {
        return 0;
    }
    IQPTask* ta = TaskOfRow(a);
    IQPTask* tb = TaskOfRow(b);
    if (ta == nullptr || tb == nullptr) {
        return 0;
    }
    return ColumnValue(ta, column) < ColumnValue(tb, column) ? 2 : 1;
}

// Rows without task data pass, and so do all rows when the active index names no task filter.
bool CQPGanttController::AcceptRow(CZRGridControlRow* row) {
    auto* data =
        row != nullptr
            ? dynamic_cast<CQPTaskData*>(static_cast<CZRInplaceEditBaseData*>(row->GetUserData()))
            : nullptr;
    const CZRFilter* filter = data != nullptr ? FindTaskFilter(m_active_filter) : nullptr;
    if (filter == nullptr) {
        return true;
    }
    // Durations and costs are compared on the project's calendars.
    CZRKernel<ql_ClassID>* kernel = m_document != nullptr ? m_document->GetKernel() : nullptr;
    auto* calendars = kernel != nullptr
                          ? dynamic_cast<IQPCalendarManagerMS*>(
                                kernel->GetObjectManager()->GetManagerByClassID(0x1018))
                          : nullptr;
    const CZRFilterContextDuration context(calendars);
    if (!filter->Matches(data, &context)) {
        return false;
    }
    // Reached only by a row that an active filter has let through.
    if (CZRGridControl* grid = GetGridControl()) {
        grid->NoteRowFiltered();
    }
    return true;
}

// A status other than 0 is handed back before anything is added. The focus column is read before
// the new task is made, because adding a row can move the focus.
int32_t CQPGanttController::AppendRow(int32_t status) {
    if (status != 0) {
        return status;
    }
    CZRGridControl* grid = GetGridControl();
    const int32_t column = grid != nullptr ? grid->GetFocusColumn() : -1;
    if (m_appendTask) {
        m_appendTask();
    }
    if (grid == nullptr || grid->GetFocusCell().first < 0) {
        return status;
    }
    // The last shown row alone, in the column the focus was in.
    const int32_t last = grid->GetRowCount() - 1;
    if (last >= grid->GetFirstDataRow()) {
        grid->ClearSelection();
        grid->SetFocusCell(last, column >= 0 ? column : grid->GetFocusColumn(), true, true);
    }
    return status;
}

bool CQPGanttController::IsFilterActive() {
    return CanApplyFilter(m_active_filter);
}

// --- the selection ------------------------------------------------------------------------

std::vector<IQPTreeItem*> CQPGanttController::GetSelectedTasks() const {
    std::vector<IQPTreeItem*> items;
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return items;
    }
    std::vector<int32_t> rows;
    if (!grid->GetSelectedRows(rows)) {
        return items;
    }
    for (int32_t position : rows) {
        // A row without a task, or whose task has no item in the shown project, is left out, so
        // the result can be shorter than the selection.
        IQPTreeItem* item = ItemOfTask(TaskOfRow(grid->GetShownRow(position)));
        if (item != nullptr) {
            items.push_back(item);
        }
    }
    return items;
}

// Without `force` only the active controller writes to the panes, so a change in a view in the
// background does not replace what they show. The handlers of direct user actions pass true. An
// empty selection is passed on too, as an empty list.
void CQPGanttController::UpdateDialogsFromSelection(bool force) {
    if (m_dialogs == nullptr || m_document == nullptr || m_document->IsPrinting()) {
        return;
    }
    if (!force && GetActiveController() != this) {
        return;
    }
    const std::vector<IQPTreeItem*> items = GetSelectedTasks();
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    if (auto* general = dynamic_cast<IQPTaskInfoDialogController*>(
            m_dialogs->GetDialogController(hmp::views::panes::kGeneral))) {
        general->SetTasks(items, kernel, m_formats);
    }
    if (auto* notes =
            dynamic_cast<IQLNotePane*>(m_dialogs->GetDialogController(hmp::views::panes::kNotes))) {
        notes->SetItems(items, kernel);
    }
    if (auto* assign = dynamic_cast<IQLAssignmentPane*>(
            m_dialogs->GetDialogController(hmp::views::dialogs::kAssignmentPane))) {
        assign->SetTasks(items, kernel, 1, 0);
    }
}

// The format pane gets either the selected rows or the selected bars, never a mix. Refresh()
// switches to the rows and OnChartSelectionChanged() to the bars, so the side used last decides.
// With nothing selected the pane receives an empty list and holds on to no earlier row or bar.
void CQPGanttController::UpdateLineDialogFromSelection() {
    if (m_dialogs == nullptr || m_document == nullptr || m_document->IsPrinting()) {
        return;
    }
    auto* pane =
        dynamic_cast<IQLFormatPane*>(m_dialogs->GetDialogController(hmp::views::panes::kFormat));
    if (pane == nullptr) {
        return;
    }
    std::vector<IZRStyleContainer*> objects;
    if (m_selectionFromGrid) {
        CZRGridControl* grid = GetGridControl();
        std::vector<int32_t> rows;
        if (grid != nullptr && grid->GetSelectedRows(rows)) {
            for (int32_t position : rows) {
                if (CZRGridControlRow* row = grid->GetShownRow(position)) {
                    objects.push_back(row);
                }
            }
        }
    } else if (CQLGanttDrawManager* manager = GetDrawManager()) {
        if (CZRDSelectionManager* selection = manager->GetSelectionManager()) {
            for (int32_t i = 0; i < selection->GetCount(); ++i) {
                if (auto* bar = dynamic_cast<CQLDTaskDrawing*>(selection->GetAt(i))) {
                    objects.push_back(bar);
                }
            }
        }
    }
    pane->SetObjects(m_document, objects);
}
