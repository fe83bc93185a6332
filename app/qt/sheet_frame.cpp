#include "app/qt/sheet_frame.h"

#include <QKeyEvent>

#include "app/gantt_frame_rules.h"
#include "framework/services/keyed_texts.h"
#include "ui/grid/grid_control.h"
#include "ui/qt/view_host_widget.h"
#include "ui/qt/view_win.h"
#include "views/sheet_controller.h"
#include "views/sheet_view_data.h"

CQPSheetFrame::CQPSheetFrame(EQPSheetKind kind, Services services, QWidget* parent)
    : CQPViewFrame(
          std::move(services),
          kind == EQPSheetKind::kProjects ? hmp::services::texts::ProjectsWindowName
                                          : hmp::services::texts::ResourceSheetWindowName,
          kind == EQPSheetKind::kProjects ? CQPProjectFrame::kPositionValue
                                          : CQPResourceFrame::kPositionValue,
          kind == EQPSheetKind::kProjects ? CQPProjectFrame::kPane : CQPResourceFrame::kPane,
          parent),
      kind_(kind) {
    setObjectName(kind == EQPSheetKind::kProjects ? QStringLiteral("ProjectFrame")
                                                  : QStringLiteral("ResourceFrame"));
    WatchViewWindow(ViewWindow());
    CQPSheetFrameCommands::Site site;
    site.controller = [this] { return GetSheetController(); };
    site.show_project = [this](int32_t project_id) {
        if (services_.show_project)
            services_.show_project(project_id);
    };
    site.print = [this](int32_t id) { Print(id); };
    commands_ = std::make_unique<CQPSheetFrameCommands>(kind, std::move(site));
    UpdateFrameTitle();
}

CQPSheetFrame::~CQPSheetFrame() {
    // The window lets go of the grid while the view data is known.
    DetachView();
}

void CQPSheetFrame::SetViewData(CQPSheetViewData* view_data) {
    DetachView();
    view_data_ = view_data;
    AttachView();
}

CQPSheetController* CQPSheetFrame::GetSheetController() const {
    return view_data_ != nullptr ? view_data_->GetSheetController() : nullptr;
}

CQPViewController* CQPSheetFrame::GetController() const {
    return GetSheetController();
}

EQPFrameKind CQPSheetFrame::GetFrameKind() const {
    return kind_ == EQPSheetKind::kProjects ? EQPFrameKind::kProjectList
                                            : EQPFrameKind::kResourceSheet;
}

CZRView* CQPSheetFrame::ShownView() const {
    CQPSheetController* controller = GetSheetController();
    return controller != nullptr ? controller->GetGridControl() : nullptr;
}

bool CQPSheetFrame::HandleViewKey(QKeyEvent* key, bool override_only) {
    CQPSheetController* controller = GetSheetController();
    if (controller == nullptr) {
        return false;
    }
    CZRGridControl* grid = controller->GetGridControl();
    hmp::app::SGanttFrameKeyState state;
    state.controller_active = CQPViewController::GetActiveController() == controller;
    state.editing = grid != nullptr && grid->GetEditedCell().first >= 0;
    state.can_copy = controller->CanCopySelection();
    state.can_paste = controller->CanPaste();
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const hmp::app::EGanttFrameKey decision = hmp::app::DecideGanttFrameKey(
        hmp::qt::VirtualKeyOf(key->key()), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier), state);
    if (decision == hmp::app::EGanttFrameKey::kPass) {
        return false;
    }
    if (!override_only) {
        if (const int32_t command = CQPSheetFrameCommands::KeyCommand(kind_, decision)) {
            commands_->RunCommand(command);
        }
    }
    return true;
}

CQPProjectFrame::CQPProjectFrame(Services services, QWidget* parent)
    : CQPSheetFrame(EQPSheetKind::kProjects, std::move(services), parent) {}

CQPResourceFrame::CQPResourceFrame(Services services, QWidget* parent)
    : CQPSheetFrame(EQPSheetKind::kResources, std::move(services), parent) {}
