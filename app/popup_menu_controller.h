#pragma once
// The context-menu controller: one menu per kind (0..5), made on first use and kept until the
// controller goes. Kinds outside that range show nothing.

#include <cstdint>
#include <map>
#include <memory>

#include "views/popup_menu.h"

// A menu as the windowing side makes it.
class IQPPopupMenu {
public:
    virtual ~IQPPopupMenu() = default;
    // Shows the menu at the cursor; the chosen command, 0 for none.
    virtual int32_t TrackAtCursor() = 0;
};

class IQPPopupMenuFactory {
public:
    virtual ~IQPPopupMenuFactory() = default;
    // The menu of a kind 0..5; null when it cannot be made.
    virtual std::unique_ptr<IQPPopupMenu> CreatePopupMenu(int32_t kind) = 0;
};

class CWQPPopupMenuController : public IZRPopupMenuController {
public:
    static constexpr int32_t kKindCount = 6;

    explicit CWQPPopupMenuController(IQPPopupMenuFactory* factory) : factory_(factory) {}

    int32_t TrackPopupMenu(int32_t kind, void* view, int32_t x, int32_t y) override;
    // The menu made for a kind so far; null before its first use.
    IQPPopupMenu* FindMenu(int32_t kind) const;

private:
    IQPPopupMenuFactory* factory_;  // not owned
    std::map<int32_t, std::unique_ptr<IQPPopupMenu>> menus_;
};
