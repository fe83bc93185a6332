#pragma once
// The Gantt view's commands as QActions: one action per command, with the menus' text and
// accelerator, and the four right-click menus built from the menu tables.
//
// States come from the update tests: before a menu shows, on a coalesced timer after anything
// may have changed them, and when an action fires. An action whose test answers disabled at the
// moment it fires does nothing, so a shortcut never acts where its menu item would be greyed
// (Ins and Del while a cell is edited, say).

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>

#include "gantt/gantt_commands.h"
#include "gantt/gantt_menus.h"

class QAction;
class QMenu;
class QWidget;

class CQLGanttActions : public QObject {
    Q_OBJECT

public:
    using Updater = std::function<SQLGanttCommandState(int32_t id)>;
    using Runner = std::function<void(int32_t id)>;

    CQLGanttActions(Updater update, Runner run, QObject* parent = nullptr);

    // Made on first use; null for a number that is not a Gantt command.
    QAction* Action(int32_t id);
    // Every command's action, with its shortcut live while focus is inside the widget.
    void AddShortcutsTo(QWidget* widget);
    // A menu of the kind (0, 3, 4, 5), owned by the parent and refreshed each time it shows;
    // null for another kind.
    QMenu* CreateMenu(int32_t kind, QWidget* parent);

    void Refresh(int32_t id);
    void RefreshAll();
    // Several requests make one refresh.
    void ScheduleRefresh();

private:
    void Fire(int32_t id);
    void Fill(QMenu* menu, std::span<const SQLGanttMenuItem> items);

    Updater update_;
    Runner run_;
    std::map<int32_t, QAction*> actions_;
    QTimer refresh_timer_;
};
