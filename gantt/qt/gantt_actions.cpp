/*
 * Turns the command and menu tables into Qt actions, made on demand and kept in one map that
 * menus, shortcuts and refreshes share. A trigger goes through Fire, which asks the updater again,
 * calls the runner if the action is still enabled and then queues a refresh. The timer and a menu
 * about to show both lead to RefreshAll, which visits the actions made so far.
 */
#include "gantt/qt/gantt_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu's caption where a menu shows the command, else the command's caption.
QString TextOf(int32_t id) {
    // A plain item is wrapped as a span of one, so the inner loop treats it like a submenu's
    // children. The search goes one level deep and the first match in table order wins.
    for (const SQLGanttMenu& menu : GanttMenus()) {
        for (const SQLGanttMenuItem& item : menu.items) {
            for (const SQLGanttMenuItem& inner :
                 item.kind == SQLGanttMenuItem::kSubmenu
                     ? item.items
                     : std::span<const SQLGanttMenuItem>(&item, 1)) {
                if (inner.kind == SQLGanttMenuItem::kCommand && inner.id == id) {
                    return ToQString(hmp::gantt::MenuCaption(inner.text));
                }
            }
        }
    }
    const SQLGanttCommandInfo* info = FindGanttCommand(id);
    return info ? QString::fromUtf16(info->caption) : QString();
}

}  // namespace

CQLGanttActions::CQLGanttActions(Updater update, Runner run, QObject* parent)
    : QObject(parent), update_(std::move(update)), run_(std::move(run)) {
    refresh_timer_.setSingleShot(true);
    // Zero lets the timer fire once control is back in the event loop; starting it again before
    // then only restarts it.
    refresh_timer_.setInterval(0);
    connect(&refresh_timer_, &QTimer::timeout, this, &CQLGanttActions::RefreshAll);
}

QAction* CQLGanttActions::Action(int32_t id) {
    const auto it = actions_.find(id);
    if (it != actions_.end()) {
        return it->second;
    }
    const SQLGanttCommandInfo* info = FindGanttCommand(id);
    if (!info) {
        return nullptr;
    }
    auto* action = new QAction(TextOf(id), this);
    action->setData(id);
    const std::u16string_view accelerator = hmp::gantt::AcceleratorOfCommand(id);
    if (!accelerator.empty()) {
        action->setShortcut(QKeySequence::fromString(ToQString(accelerator)));
        // Live only while focus is in a widget the action was added to, or in its children; hence
        // AddShortcutsTo.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(action, &QAction::triggered, this, [this, id] { Fire(id); });
    // The entry must be in the map before Refresh, which does nothing for an id it cannot find
    // there.
    actions_.emplace(id, action);
    Refresh(id);
    return action;
}

void CQLGanttActions::AddShortcutsTo(QWidget* widget) {
    for (const SQLGanttCommandInfo& info : GanttCommandTable()) {
        QAction* action = Action(info.id);
        if (!action->shortcut().isEmpty()) {
            widget->addAction(action);
        }
    }
}

QMenu* CQLGanttActions::CreateMenu(int32_t kind, QWidget* parent) {
    const SQLGanttMenu* table = FindGanttMenu(kind);
    if (!table) {
        return nullptr;
    }
    auto* menu = new QMenu(QString::fromUtf16(table->title), parent);
    Fill(menu, table->items);
    // Submenus need no connection of their own: RefreshAll covers their actions too.
    connect(menu, &QMenu::aboutToShow, this, &CQLGanttActions::RefreshAll);
    return menu;
}

void CQLGanttActions::Fill(QMenu* menu, std::span<const SQLGanttMenuItem> items) {
    for (const SQLGanttMenuItem& item : items) {
        switch (item.kind) {
            case SQLGanttMenuItem::kSeparator:
                menu->addSeparator();
                break;
            case SQLGanttMenuItem::kSubmenu:
                Fill(menu->addMenu(QString::fromUtf16(item.text)), item.items);
                break;
            case SQLGanttMenuItem::kCommand:
                if (QAction* action = Action(item.id)) {
                    menu->addAction(action);
                }
                break;
        }
    }
}

void CQLGanttActions::Refresh(int32_t id) {
    const auto it = actions_.find(id);
    if (it == actions_.end()) {
        return;
    }
    const SQLGanttCommandState state = update_ ? update_(id) : SQLGanttCommandState{};
    const SQLGanttCommandInfo* info = FindGanttCommand(id);
    const bool checkable = info && (info->test == EQLGanttUpdateTest::kMilestoneCheck ||
                                    info->test == EQLGanttUpdateTest::kDeadlineCheck ||
                                    info->test == EQLGanttUpdateTest::kCriticalPathShown);
    QAction* action = it->second;
    action->setEnabled(state.enabled);
    action->setCheckable(checkable);
    // Qt has already flipped a checkable action when triggered arrives, so the Refresh in Fire
    // also puts the mark back to the updater's answer. setChecked emits toggled, not triggered,
    // and so does not lead back to Fire.
    action->setChecked(checkable && state.checked);
}

void CQLGanttActions::RefreshAll() {
    for (const auto& entry : actions_) {
        Refresh(entry.first);
    }
}

void CQLGanttActions::ScheduleRefresh() {
    refresh_timer_.start();
}

void CQLGanttActions::Fire(int32_t id) {
    // The state may have changed since the last refresh: an editor opened, the focus moved.
    Refresh(id);
    const auto it = actions_.find(id);
    if (it != actions_.end() && it->second->isEnabled() && run_) {
        run_(id);
    }
    ScheduleRefresh();
}
