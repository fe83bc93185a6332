/*
 * Binds a controller, a grid kernel and a drawing kernel to one undoable object and notices when
 * the controller has been destroyed from elsewhere. The constructor hooks the controller to a
 * private broadcaster, GetController looks for it there on each call, and the destructor and
 * OnDelete ask GetController before they touch the controller.
 */
#include "gantt/gantt_view_data.h"

#include <algorithm>

#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_manager.h"
#include "ui/grid/grid_kernel.h"

CQPGanttViewData::CQPGanttViewData(CZRStateUndoManager* undo,
                                   std::unique_ptr<CQPGanttController> controller,
                                   std::unique_ptr<CZRGridKernel> grid_kernel,
                                   std::unique_ptr<CQLDrawKernel> draw_kernel)
    : CZRStateUndoObject(undo),
      m_controller(std::move(controller)),
      m_grid_kernel(std::move(grid_kernel)),
      m_draw_kernel(std::move(draw_kernel)) {
    if (m_controller) {
        static_cast<CZRListener*>(m_controller.get())->AddBroadcaster(&m_controller_watch);
    }
}

CQPGanttViewData::~CQPGanttViewData() {
    // The manager's destructor clears m_manager before it deletes, so Forget is called only when
    // something else destroys the view data.
    if (m_manager != nullptr) {
        m_manager->Forget(this);
    }
    // release() gives up the pointer without deleting, so the reset below has no controller to
    // destroy a second time.
    if (GetController() == nullptr) {
        // Destroyed by the undo manager already.
        (void)m_controller.release();
    }
    m_controller.reset();
    m_grid_kernel.reset();
    m_draw_kernel.reset();
}

CQPGanttController* CQPGanttViewData::GetController() const {
    if (!m_controller) {
        return nullptr;
    }
    const auto& watched = m_controller_watch.GetListeners();
    const CZRListener* listener = static_cast<const CZRListener*>(m_controller.get());
    // A controller missing from the list counts as destroyed, although m_controller still holds
    // its old address.
    return std::find(watched.begin(), watched.end(), listener) != watched.end() ? m_controller.get()
                                                                                : nullptr;
}

void CQPGanttViewData::TellListener() {
    if (m_listener != nullptr) {
        m_listener->OnViewDataRemoved(this);
    }
}

void CQPGanttViewData::OnDelete() {
    TellListener();
    CQPGanttController* controller = GetController();
    if (controller != nullptr && !controller->IsDeleted()) {
        controller->MarkDeleted();
    }
}

void CQPGanttViewData::OnUndoRedo(int32_t change_code) {
    if (change_code == kWentAway) {
        TellListener();
    }
}
