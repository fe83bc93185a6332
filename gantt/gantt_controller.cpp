#include "gantt/gantt_controller.h"

#include "framework/kernel/kernel_object.h"
#include "gantt/bkgr_draw.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "model/outline/tree_item_interface.h"
#include "model/scheduling/link_interface.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace hmp::gantt {

namespace {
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

bool ByObjectId::operator()(const IQPTreeItem* a, const IQPTreeItem* b) const {
    return LessById(a, b);
}
bool ByObjectId::operator()(const IQPLink* a, const IQPLink* b) const {
    return LessById(a, b);
}

class ControllerListeners {};

}  // namespace hmp::gantt

bool CQPGanttControllerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* o = dynamic_cast<const CQPGanttControllerProp*>(&other);
    return o != nullptr && tasks == o->tasks && links == o->links && row_centres == o->row_centres;
}

void CQPGanttControllerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto* o = dynamic_cast<const CQPGanttControllerProp*>(&other);
    if (o == nullptr || o == this) {
        return;
    }
    tasks = o->tasks;
    links = o->links;
    row_centres = o->row_centres;
}

CQPGanttController::CQPGanttController(IQPViewDocument* document)
    : CQPViewController(document, true, true) {}

CQPGanttController::~CQPGanttController() = default;

void CQPGanttController::SetKernels(CQLDrawKernel* drawKernel, CZRGridKernel* gridKernel) {
    m_drawKernel = drawKernel;
    m_gridKernel = gridKernel;
}
void CQPGanttController::SetProject(IQPProject* project) {
    m_project = project;
}
void CQPGanttController::RebuildGrid() {}
CZRGridControl* CQPGanttController::GetGridControl() const {
    return nullptr;
}
CQLGanttDrawManager* CQPGanttController::GetDrawManager() const {
    return nullptr;
}
CQPTimeScale* CQPGanttController::GetTimeScale() const {
    return nullptr;
}
CZRCustomInplaceEdit* CQPGanttController::GetEditor(int32_t) const {
    return nullptr;
}
std::unique_ptr<CZRStateUndoObjectData> CQPGanttController::CreateStateData() const {
    return std::make_unique<CQPGanttControllerProp>();
}
const CQPGanttControllerProp* CQPGanttController::GetRecord() const {
    return nullptr;
}
CQPGanttControllerProp* CQPGanttController::GetRecordForChange() {
    return nullptr;
}
const QPGanttTaskEntry* CQPGanttController::FindTaskEntry(IQPTask*) const {
    return nullptr;
}
const QPGanttTaskEntry* CQPGanttController::FindItemEntry(IQPTreeItem*) const {
    return nullptr;
}
CQLDGanttLink* CQPGanttController::FindLinkDrawing(IQPLink*) const {
    return nullptr;
}
IQPTreeItem* CQPGanttController::FindItemOfDrawing(const CZRDDrawing*) const {
    return nullptr;
}
double CQPGanttController::GetRowCentre(IQPTreeItem*) const {
    return -1.0;
}
void CQPGanttController::RefreshView() {}
bool CQPGanttController::CanApplyFilter(int32_t) {
    return false;
}
void CQPGanttController::OnActivate() {
    Refresh(true);
}
void CQPGanttController::OnDeactivate() {}
void CQPGanttController::Refresh(bool) {}
void CQPGanttController::OnGridLayoutChanged() {}
void CQPGanttController::OnRowsChangedFrom(int32_t, bool) {}
void CQPGanttController::OnRowResized(int32_t) {}
int32_t CQPGanttController::SyncChartScrollToGrid() {
    return 1;
}
CKVFont* CQPGanttController::GetRowFont(int32_t, int32_t, bool) {
    return nullptr;
}
void CQPGanttController::RedrawGrid() {}
void CQPGanttController::RefreshAllRows() {}
void CQPGanttController::SetWeekStart(int32_t) {}
void CQPGanttController::OnTimeScaleStartChanged(double) {}
void CQPGanttController::FillRow(CZRGridControlNode*, IQPTreeItem*) {}
double CQPGanttController::SnapXToScaleDate(double x) const {
    return x;
}
bool CQPGanttController::CanPrint() const {
    return false;
}
void CQPGanttController::ToggleCriticalPath() {
    m_showCriticalPath = !m_showCriticalPath;
}
void CQPGanttController::OnDelete() {
    CQPViewController::OnDelete();
}
bool CQPGanttController::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    return CQPViewController::OnNotify(broadcaster, message);
}
int32_t CQPGanttController::OnBatchBegin(const Batch&) {
    return 0;
}
int32_t CQPGanttController::OnBatchEnd(const Batch&) {
    return 0;
}
int32_t CQPGanttController::OnEvent(const Event&) {
    return -1;
}
void CQPGanttController::ApplyChanges() {}
void CQPGanttController::RebuildAll() {}
void CQPGanttController::RelayoutTaskBars() {}
void CQPGanttController::RelayoutFromFirstChangedRow() {}
void CQPGanttController::UpdateTaskBar(CQLDTaskDrawing*, IQPTreeItem*) {}
void CQPGanttController::UpdateBarGeometry(CQLDTaskDrawing*, IQPTreeItem*, CQPTimeScale*) {}
void CQPGanttController::RecomputeRowCentres() {}
void CQPGanttController::ShowLinkError(int32_t) {}
double CQPGanttController::WorkingTimeBetween(double, double) const {
    return 0.0;
}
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
int32_t CQPGanttController::OnChartEvent(const CZREventT<int32_t>&) {
    return -1;
}
bool CQPGanttController::IsChartListening() const {
    return false;
}
int32_t CQPGanttController::CompareRows(CZRGridControlRow*, CZRGridControlRow*, int32_t) {
    return 0;
}
bool CQPGanttController::AcceptRow(CZRGridControlRow*) {
    return true;
}
int32_t CQPGanttController::AppendRow(int32_t status) {
    return status;
}
bool CQPGanttController::IsFilterActive() {
    return CanApplyFilter(m_active_filter);
}
std::vector<IQPTreeItem*> CQPGanttController::GetSelectedTasks() const {
    return {};
}
void CQPGanttController::UpdateDialogsFromSelection(bool) {}
void CQPGanttController::UpdateLineDialogFromSelection() {}
int32_t CQPGanttController::OnCompleteHandleDragged(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnDeadlineHandleDragged(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnBarResized(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnBarsMoved(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnLinkDragged(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnChartSelectionChanged(const CZREventT<int32_t>&) {
    return 0;
}
int32_t CQPGanttController::OnChartRightClick(const CZREventT<int32_t>&) {
    return 0;
}
