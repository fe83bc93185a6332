/*
 * Shows the context menu of a kind at the cursor, making it through the factory on first use and
 * reusing it afterwards.
 */
#include "app/popup_menu_controller.h"

int32_t CWQPPopupMenuController::TrackPopupMenu(int32_t kind, void* view, int32_t x, int32_t y) {
    if (kind < 0 || kind >= kKindCount) {
        return 0;
    }
    auto it = menus_.find(kind);
    if (it == menus_.end()) {
        // A failed creation is not stored, so the next request for this kind asks the factory
        // again.
        std::unique_ptr<IQPPopupMenu> menu = factory_ ? factory_->CreatePopupMenu(kind) : nullptr;
        if (!menu) {
            return 0;
        }
        it = menus_.emplace(kind, std::move(menu)).first;
    }
    return it->second->TrackAtCursor();
}

IQPPopupMenu* CWQPPopupMenuController::FindMenu(int32_t kind) const {
    auto it = menus_.find(kind);
    return it == menus_.end() ? nullptr : it->second.get();
}
