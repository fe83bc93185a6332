#pragma once
// The right-click menus of the Gantt view as data: each item names its command and carries its
// text with the accelerator after a tab, as the menu shows it. The Qt layer builds QMenus and
// the accelerators of the actions from these tables.

#include <cstdint>
#include <span>
#include <string_view>

struct SQLGanttMenuItem {
    enum Kind : int32_t { kCommand, kSeparator, kSubmenu };
    Kind kind = kCommand;
    int32_t id = 0;  // the command; 0 for a separator or a submenu
    const char16_t* text = u"";
    std::span<const SQLGanttMenuItem> items;  // a submenu's items
};

struct SQLGanttMenu {
    int32_t kind;      // the popup-menu controller's menu kind
    int32_t resource;  // the menu's resource number
    const char16_t* title;
    std::span<const SQLGanttMenuItem> items;
};

// The four menus: task grid (0), column customisation (3), time scale (4), task bar (5).
std::span<const SQLGanttMenu> GanttMenus();
// Null for a kind the Gantt view has no menu of.
const SQLGanttMenu* FindGanttMenu(int32_t kind);

namespace hmp::gantt {

// The text before the tab and the accelerator after it (empty without a tab).
std::u16string_view MenuCaption(std::u16string_view text);
std::u16string_view MenuAccelerator(std::u16string_view text);
// The accelerator text of a command as its first menu item shows it, or empty.
std::u16string_view AcceleratorOfCommand(int32_t id);

}  // namespace hmp::gantt
