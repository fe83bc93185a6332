#pragma once
// One QAction per command id. Triggering an action routes its command; the states of the
// actions are refreshed from the router before a menu shows and, for the toolbars, on a
// coalesced timer after anything may have changed them.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>

class CQPCommandRouter;
class QAction;
class QMenu;

class CQPCommandActions : public QObject {
    Q_OBJECT

public:
    CQPCommandActions(CQPCommandRouter* router, QObject* parent);

    // The action of the id, made on first use with the id's menu text and shortcut; commands
    // without text get `fallback_text`.
    QAction* Action(int32_t id);
    QAction* Find(int32_t id) const;
    // Applies the router's state to every action (or to those of one menu).
    void RefreshAll();
    void RefreshMenu(QMenu* menu);
    // Asks for a refresh soon; several requests make one.
    void ScheduleRefresh();
    // Refreshes a menu each time before it shows.
    void WatchMenu(QMenu* menu);

    // An action of a list that is rebuilt (the view and filter lists), owned by `parent`.
    QAction* CreateListAction(int32_t id, const QString& text, QObject* parent);
    // Runs after every refresh of all actions.
    void SetAfterRefresh(std::function<void()> after) { after_refresh_ = std::move(after); }

    static int32_t IdOf(const QAction* action);

private:
    void Apply(QAction* action);

    CQPCommandRouter* router_;
    std::map<int32_t, QAction*> actions_;
    QTimer refresh_timer_;
    std::function<void()> after_refresh_;
};
