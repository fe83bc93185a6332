#pragma once
// The main window's menus, toolbars and docking panes as tables. The window builds itself from
// these; the texts are the menu texts, with the shortcut after a tab.

#include <cstdint>
#include <span>

// One menu line. Level 0 opens a top-level menu, 1 is an item of it, 2 an item of the submenu
// that the level-1 line before it opens (a level-1 line with id 0 and a text opens a submenu).
// A line without text is a separator; kMenuSlot ids mark where the window inserts lists.
struct SQPMenuLine {
    int32_t level;
    int32_t id;
    const char16_t* text;
};

// Places the window fills in itself.
inline constexpr int32_t kMenuSlotRecentFiles = -1;
inline constexpr int32_t kMenuSlotToolBars = -2;
inline constexpr int32_t kMenuSlotWindowList = -3;
inline constexpr int32_t kMenuSlotStatusBar = -4;

std::span<const SQPMenuLine> MainMenuTable();

struct SQPToolBarInfo {
    const char16_t* name;
    int32_t resource;
    std::span<const int32_t> buttons;  // 0 = separator
    bool shown;
};

// In creation order; each docks to the right of the one before it, on one row.
std::span<const SQPToolBarInfo> ToolBarTable();

// The sizes the font size box offers, in points.
std::span<const int32_t> FontSizeTable();

struct SQPPaneInfo {
    int32_t pane_id;
    const char16_t* title;
    int32_t dialog_number;
    int32_t show_command;
    int32_t min_width;
    int32_t min_height;
    // The pane whose tab group it joins; 0 for the first of a group.
    int32_t tab_of;
};

// In creation order.
std::span<const SQPPaneInfo> PaneTable();
// The order the pane controllers are registered in.
std::span<const int32_t> PaneControllerOrder();

// The right-click menus by kind: caption and command ids (0 = separator; a negative id opens a
// submenu of the link types).
struct SQPPopupMenuInfo {
    const char16_t* caption;
    std::span<const int32_t> commands;
};
std::span<const SQPPopupMenuInfo> PopupMenuTable();

// The menu text of a command id; null when no menu or toolbar names it.
const char16_t* CommandText(int32_t id);
