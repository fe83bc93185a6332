#include "app/qt/command_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <utility>

#include "app/command_router.h"
#include "app/main_frame_tables.h"

namespace {
constexpr char kIdProperty[] = "hmpCommand";
// The command's own text, put back once no update rule names another.
constexpr char kOwnTextProperty[] = "hmpOwnText";
// Toolbars follow the model within a fifth of a second.
constexpr int kRefreshDelayMs = 200;
}  // namespace

CQPCommandActions::CQPCommandActions(CQPCommandRouter* router, QObject* parent)
    : QObject(parent), router_(router) {
    refresh_timer_.setSingleShot(true);
    refresh_timer_.setInterval(kRefreshDelayMs);
    connect(&refresh_timer_, &QTimer::timeout, this, &CQPCommandActions::RefreshAll);
}

QAction* CQPCommandActions::Find(int32_t id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* CQPCommandActions::Action(int32_t id) {
    if (QAction* existing = Find(id)) {
        return existing;
    }
    auto* action = new QAction(this);
    action->setProperty(kIdProperty, id);
    const char16_t* text = CommandText(id);
    const QString full = text ? QString::fromUtf16(text) : QString::number(id);
    const qsizetype tab = full.indexOf(QLatin1Char('\t'));
    action->setText(tab < 0 ? full : full.left(tab));
    action->setProperty(kOwnTextProperty, action->text());
    if (tab >= 0) {
        action->setShortcut(QKeySequence(full.mid(tab + 1)));
    }
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id, action] {
        router_->Execute(id);
        // A checkable item toggled itself: show the command's own state at once.
        Apply(action);
        ScheduleRefresh();
    });
    actions_.emplace(id, action);
    return action;
}

QAction* CQPCommandActions::CreateListAction(int32_t id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setProperty(kIdProperty, id);
    connect(action, &QAction::triggered, this, [this, id] {
        router_->Execute(id);
        ScheduleRefresh();
    });
    return action;
}

int32_t CQPCommandActions::IdOf(const QAction* action) {
    if (action == nullptr) {
        return 0;
    }
    const QVariant id = action->property(kIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

void CQPCommandActions::Apply(QAction* action) {
    const int32_t id = IdOf(action);
    if (id == 0) {
        return;
    }
    const SQPCommandState state = router_->Update(id);
    action->setEnabled(state.enabled);
    const QVariant own = action->property(kOwnTextProperty);
    if (!state.text.empty()) {
        // A menu shows the part after the tab as the shortcut; buttons show the first part.
        const QString text = QString::fromStdU16String(state.text);
        action->setText(text);
        action->setToolTip(text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
    } else if (own.isValid() && action->text() != own.toString()) {
        action->setText(own.toString());
        action->setToolTip(QString());
    }
    if (state.checked != action->isChecked()) {
        action->setCheckable(true);
    }
    if (action->isCheckable()) {
        action->setChecked(state.checked);
    }
}

void CQPCommandActions::RefreshAll() {
    refresh_timer_.stop();
    for (const auto& entry : actions_) {
        Apply(entry.second);
    }
    if (after_refresh_) {
        after_refresh_();
    }
}

void CQPCommandActions::RefreshMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->menu() == nullptr) {
            Apply(action);
        }
    }
}

void CQPCommandActions::ScheduleRefresh() {
    if (!refresh_timer_.isActive()) {
        refresh_timer_.start();
    }
}

void CQPCommandActions::WatchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshMenu(menu); });
}
