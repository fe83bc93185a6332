#include "app/qt/net_diagram_frame.h"

#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "framework/services/keyed_texts.h"
#include "gantt/draw_kernel.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"

CQPNetDiagramFrame::CQPNetDiagramFrame(Services services, QWidget* parent)
    : CQPViewFrame(std::move(services), hmp::services::texts::NetworkDiagramWindowName,
                   kPositionValue, 0, parent) {
    setObjectName(QStringLiteral("NetDiagramFrame"));
    CQPNetDiagramFrameCommands::Site site;
    site.controller = [this] { return GetNetDiagramController(); };
    site.print = [this](int32_t id) { Print(id); };
    commands_ = std::make_unique<CQPNetDiagramFrameCommands>(std::move(site));
    UpdateFrameTitle();
}

CQPNetDiagramFrame::~CQPNetDiagramFrame() {
    DetachView();
}

void CQPNetDiagramFrame::SetViewData(CQPNetDiagramViewData* view_data) {
    DetachView();
    view_data_ = view_data;
    AttachView();
}

CQPNetDiagramController* CQPNetDiagramFrame::GetNetDiagramController() const {
    return view_data_ != nullptr ? view_data_->GetController() : nullptr;
}

CQPViewController* CQPNetDiagramFrame::GetController() const {
    return GetNetDiagramController();
}

CZRView* CQPNetDiagramFrame::ShownView() const {
    CQLDrawKernel* kernel = view_data_ != nullptr ? view_data_->GetDrawKernel() : nullptr;
    CZRDDrawManager* manager = kernel != nullptr ? kernel->GetDrawManager() : nullptr;
    return manager != nullptr ? &manager->GetView() : nullptr;
}
