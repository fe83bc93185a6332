#pragma once
// The right-click menus of the views. A view asks for a menu by kind; the menu opens at the
// mouse cursor and its command goes to the main window. The application installs the one
// controller at start-up; before that (and in headless runs) there is none.

#include <cstdint>

class IZRPopupMenuController {
public:
    // Menu kinds.
    static constexpr int32_t kTaskGrid = 0;
    static constexpr int32_t kProjectList = 1;
    static constexpr int32_t kResourceGrid = 2;
    static constexpr int32_t kColumnHeader = 3;
    static constexpr int32_t kTimescale = 4;
    static constexpr int32_t kTaskBar = 5;

    virtual ~IZRPopupMenuController() = default;
    // Opens the menu of the kind at the current cursor position (the view and the point are not
    // used); the chosen command, 0 when none was chosen or the kind has no menu.
    virtual int32_t TrackPopupMenu(int32_t kind, void* view, int32_t x, int32_t y) = 0;
};

// Null while none is installed.
IZRPopupMenuController* GetPopupMenuController();
void SetPopupMenuController(IZRPopupMenuController* controller);
