/*
 * Keeps one unowned menu controller pointer; callers must check for null before use.
 */
#include "views/popup_menu.h"

namespace {
IZRPopupMenuController* g_controller = nullptr;
}  // namespace

IZRPopupMenuController* GetPopupMenuController() {
    return g_controller;
}

void SetPopupMenuController(IZRPopupMenuController* controller) {
    g_controller = controller;
}
