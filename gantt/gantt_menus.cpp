/*
 * Keeps the right-click menus as compile-time tables and answers lookups over them by menu kind or
 * by command id. The item arrays have static storage and the menus refer to them through spans, so
 * the results of GanttMenus and FindGanttMenu stay valid for the whole run. Caption and
 * accelerator are not stored apart: both are cut from the one item text at its first tab.
 * AcceleratorOfCommand goes through the menus in table order and down into submenus, so that order
 * decides which text is found first.
 */
#include "gantt/gantt_menus.h"

#include <array>

#include "gantt/gantt_commands.h"

namespace {

using Item = SQLGanttMenuItem;

constexpr Item Command(int32_t id, const char16_t* text) {
    return Item{Item::kCommand, id, text, {}};
}
constexpr Item Separator() {
    return Item{Item::kSeparator, 0, u"", {}};
}

constexpr std::array<Item, 17> kTaskGridItems{{
    Command(kGanttCmdInsertTask, u"Insert New Task \tIns"),
    Command(kGanttCmdAddSubtask, u"Add New Subtask\tAlt+Ins"),
    Command(kGanttCmdAddTaskToEnd, u"Add Task to End\tCtrl+Alt+Ins"),
    Command(kGanttCmdDeleteTasks, u"Delete Task(s)\tDel"),
    Separator(),
    Command(kGanttCmdMoveUp, u"Move Up\tCtrl+Up"),
    Command(kGanttCmdMoveDown, u"Move Down\tCtrl+Down"),
    Command(kGanttCmdIndent, u"Indent\tCtrl+Right"),
    Command(kGanttCmdOutdent, u"Outdent\tCtrl+Left"),
    Separator(),
    Command(kGanttCmdShowAllSubtasks, u"Show All Subtasks"),
    Command(kGanttCmdHideAllSubtasks, u"Hide All Subtasks"),
    Command(kGanttCmdGoToSelectedTask, u"Go To Selected Task\tCtrl+G"),
    Separator(),
    Command(kGanttCmdCopy, u"Copy\tCtrl+C"),
    Command(kGanttCmdPaste, u"Paste\tCtrl+V"),
    Command(kGanttCmdCut, u"Cut\tCtrl+X"),
}};

constexpr std::array<Item, 1> kColumnItems{{
    Command(kGanttCmdColumnCustomization, u"Column Customization..."),
}};

constexpr std::array<Item, 3> kTimescaleItems{{
    Command(kGanttCmdZoomIn, u"Zoom &In\tCtrl+="),
    Command(kGanttCmdZoomOut, u"Zoom &Out\tCtrl+-"),
    Command(kGanttCmdTimescale, u"Timescale...\tCtrl+Alt+T"),
}};

// Must stand before kTaskBarItems, whose submenu item takes a span of this array.
constexpr std::array<Item, 4> kLinkItems{{
    Command(kGanttCmdLinkFinishStart, u"Finish - Start"),
    Command(kGanttCmdLinkStartStart, u"Start - Start"),
    Command(kGanttCmdLinkFinishFinish, u"Finish - Finish"),
    Command(kGanttCmdLinkStartFinish, u"Start - Finish"),
}};

constexpr std::array<Item, 10> kTaskBarItems{{
    Command(kGanttCmdMilestone, u"Milestone\tCtrl+Shift+M"),
    Command(kGanttCmdDeadline, u"Deadline\tCtrl+B"),
    Separator(),
    Item{Item::kSubmenu, 0, u"Link Tasks", kLinkItems},
    Command(kGanttCmdUnlinkTasks, u"Unlink Tasks\tCtrl+Shift+L"),
    Separator(),
    Command(kGanttCmdTaskInformation, u"Task Information...\tCtrl+I"),
    Command(kGanttCmdTaskNotes, u"Task Notes...\tCtrl+K"),
    Command(kGanttCmdPredecessors, u"Predecessors...\tCtrl+U"),
    Command(kGanttCmdAssignResources, u"Assign Resources To Task...\tCtrl+Shift+A"),
}};

// Kinds have gaps, so they are compared and never used as an index: kind 3 is the second entry,
// and kind 1 finds nothing.
constexpr std::array<SQLGanttMenu, 4> kMenus{{
    {0, 193, u"Popup Menu For Tasks (Grid)", kTaskGridItems},
    {3, 194, u"Column Customization (Popup menu)", kColumnItems},
    {4, 195, u"Timescale popup menu", kTimescaleItems},
    {5, 237, u"Task Popup Menu", kTaskBarItems},
}};

// An empty result means either that the id is not here or that its item has no tab, as with "Show
// All Subtasks". The caller then goes on to the next menu in both cases.
std::u16string_view FindAccelerator(std::span<const Item> items, int32_t id) {
    for (const Item& item : items) {
        if (item.kind == Item::kSubmenu) {
            const std::u16string_view found = FindAccelerator(item.items, id);
            if (!found.empty()) {
                return found;
            }
        } else if (item.kind == Item::kCommand && item.id == id) {
            return hmp::gantt::MenuAccelerator(item.text);
        }
    }
    return {};
}

}  // namespace

std::span<const SQLGanttMenu> GanttMenus() {
    return kMenus;
}

const SQLGanttMenu* FindGanttMenu(int32_t kind) {
    for (const SQLGanttMenu& menu : kMenus) {
        if (menu.kind == kind) {
            return &menu;
        }
    }
    return nullptr;
}

namespace hmp::gantt {

// Without a tab, find gives npos and substr keeps the whole text. Spaces before the tab are
// dropped, so "Insert New Task \tIns" gives "Insert New Task"; an ampersand stays, as in "Zoom
// &In".
std::u16string_view MenuCaption(std::u16string_view text) {
    const size_t tab = text.find(u'\t');
    std::u16string_view caption = text.substr(0, tab);
    while (!caption.empty() && caption.back() == u' ') {
        caption.remove_suffix(1);
    }
    return caption;
}

// The view points into the text passed in and lives no longer than it does. "Zoom &In\tCtrl+="
// gives "Ctrl+=".
std::u16string_view MenuAccelerator(std::u16string_view text) {
    const size_t tab = text.find(u'\t');
    return tab == std::u16string_view::npos ? std::u16string_view() : text.substr(tab + 1);
}

std::u16string_view AcceleratorOfCommand(int32_t id) {
    for (const SQLGanttMenu& menu : kMenus) {
        const std::u16string_view found = FindAccelerator(menu.items, id);
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

}  // namespace hmp::gantt
