#include "ui/view/tool_tip_controller.h"

#include "ui/view/window_view.h"

namespace {

// The window behind a view: its view service is the window bridge when it has a window.
hmp::view::IViewWindow* WindowOf(IZRViewController* view) {
    if (view == nullptr) {
        return nullptr;
    }
    auto* bridge = dynamic_cast<CWZRView*>(view->GetViewService());
    return bridge != nullptr ? bridge->GetWnd() : nullptr;
}

}  // namespace

void CWZRToolTipController::SetToolTip(const std::u16string& text, IZRViewController* view) {
    hmp::view::IViewWindow* window = WindowOf(view);
    if (window == nullptr) {
        return;
    }
    // A window with a tool gets the new text; one without gets its tool.
    windows_.insert(window);
    window->SetToolTipText(text);
}

void CWZRToolTipController::RemoveToolTip(IZRViewController* view) {
    hmp::view::IViewWindow* window = WindowOf(view);
    if (window == nullptr || windows_.erase(window) == 0) {
        return;
    }
    window->SetToolTipText(std::u16string());
}

IZRToolTipController* GetToolTipController() {
    // Deleted at process exit through the auto-release list.
    static CWZRToolTipController* controller = new CWZRToolTipController();
    return controller;
}
