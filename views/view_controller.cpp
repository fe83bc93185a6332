#include "views/view_controller.h"

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/class_id.h"
#include "views/view_document.h"

namespace {

// The controller of the active child frame.
CQPViewController* g_active_controller = nullptr;

CZRStateUndoManager* UndoManagerOf(IQPViewDocument* document, bool register_undo) {
    return register_undo && document != nullptr ? document->GetStateUndoManager() : nullptr;
}

}  // namespace

CQPViewController::CQPViewController(IQPViewDocument* document, bool register_undo, bool listen)
    : CZRStateUndoObject(UndoManagerOf(document, register_undo)), m_document(document) {
    if (!listen || document == nullptr) {
        return;
    }
    if (CZRBroadcaster* broadcaster = document->GetViewBroadcaster()) {
        broadcaster->AddListener(this);
    }
    CZRKernel<ql_ClassID>* kernel = document->GetKernel();
    if (kernel != nullptr && kernel->GetChainedEventManager() != nullptr) {
        kernel->GetChainedEventManager()->AddListener(this);
    }
}

CQPViewController::~CQPViewController() {
    if (g_active_controller == this) {
        g_active_controller = nullptr;
    }
}

void CQPViewController::FitColumnsToPageWidth(double&, double, double, double, int32_t,
                                              const QPPrintItem*, int32_t) {}

void CQPViewController::LayoutPrintPages(CZRGridControl* grid, CZRDDrawManager* draw_manager,
                                         int32_t& page_count) {
    m_printed_grid = grid;
    m_printed_draw_manager = draw_manager;
    page_count = 1;
}

bool CQPViewController::ExpandHeaderFooterTags(const std::u16string&, std::u16string&,
                                               const QPPrintInfo*) const {
    return false;
}

void CQPViewController::CollectPrintInfo() {}

void CQPViewController::OnUndoRedo(int32_t change_code) {
    if (change_code == kCameBack) {
        SetEnabled(true);
        EnableListening(true);
    } else if (change_code == kWentAway) {
        SuspendEventHandling();
    }
}

void CQPViewController::SuspendEventHandling() {
    SetEnabled(false);
    EnableListening(false);
}

void CQPViewController::OnBeginPrinting() {
    if (m_document != nullptr) {
        m_document->SetPrinting(true);
    }
}

void CQPViewController::OnEndPrinting() {
    if (m_document != nullptr) {
        m_document->SetPrinting(false);
    }
}

bool CQPViewController::IsNotPrinting() const {
    return m_document == nullptr || !m_document->IsPrinting();
}

void CQPViewController::ActivateController(CQPViewController* controller, bool activate) {
    if (activate) {
        CQPViewController* previous = g_active_controller;
        if (previous != nullptr) {
            previous->OnDeactivate();
        }
        g_active_controller = controller;
        if (controller != nullptr) {
            controller->OnActivate();
        }
        return;
    }
    if (controller != nullptr && controller == g_active_controller) {
        controller->OnDeactivate();
        g_active_controller = nullptr;
    }
}

CQPViewController* CQPViewController::GetActiveController() {
    return g_active_controller;
}

void CQPViewController::SetActiveFilter(int32_t index) {
    if (index == -1) {
        m_active_filter = -1;
        RefreshView();
        return;
    }
    if (CanApplyFilter(index)) {
        m_active_filter = index;
        RefreshView();
    }
}

const ClassID* CQPNotificationDocumentMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQPNotificationDocumentMessage);
}
