// The context-menu controller: one menu per kind, made on first use; unknown kinds show nothing.

#include "app/popup_menu_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the controller with a factory whose menus open no window: each one returns 32830 plus its
// kind and bumps a show counter held in the factory. The tests compare the factory's list of made
// kinds with that counter to tell making a menu from showing it. The menus point at the counter,
// so the factory is declared before the controller and outlives it.
struct CountingMenu : IQPPopupMenu {
    int32_t command;
    int32_t* shows;
    CountingMenu(int32_t c, int32_t* s) : command(c), shows(s) {}
    int32_t TrackAtCursor() override {
        ++*shows;
        return command;
    }
};

struct CountingFactory : IQPPopupMenuFactory {
    std::vector<int32_t> made;
    int32_t shows = 0;
    std::unique_ptr<IQPPopupMenu> CreatePopupMenu(int32_t kind) override {
        made.push_back(kind);
        return std::make_unique<CountingMenu>(32830 + kind, &shows);
    }
};

TEST(PopupMenus, EachKindIsMadeOnceAndReusedAndUnknownKindsShowNothing) {
    CountingFactory factory;
    CWQPPopupMenuController controller(&factory);
    // FindMenu only looks up: it returns null here, and kind 0 enters the factory's list just
    // once, later.
    EXPECT_EQ(controller.FindMenu(0), nullptr);
    EXPECT_EQ(controller.TrackPopupMenu(0, nullptr, 5, 5), 32830);
    IQPPopupMenu* first = controller.FindMenu(0);
    EXPECT_EQ(controller.TrackPopupMenu(0, nullptr, 99, 99), 32830);
    EXPECT_EQ(controller.FindMenu(0), first);
    EXPECT_EQ(controller.TrackPopupMenu(5, nullptr, 0, 0), 32835);
    EXPECT_EQ(factory.made, (std::vector<int32_t>{0, 5}));
    // Kind 0 was shown twice and kind 5 once, from two menus.
    EXPECT_EQ(factory.shows, 3);

    // 6 follows the accepted 5, -1 is negative; each must return 0 without reaching the factory.
    for (int32_t kind : {6, -1, 100}) {
        EXPECT_EQ(controller.TrackPopupMenu(kind, nullptr, 0, 0), 0) << kind;
    }
    EXPECT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(factory.shows, 3);
}

TEST(PopupMenus, TheInstalledControllerIsTheOneViewsReach) {
    CountingFactory factory;
    CWQPPopupMenuController controller(&factory);
    SetPopupMenuController(&controller);
    EXPECT_EQ(GetPopupMenuController(), &controller);
    // The controller is a local, so the global pointer is dropped before it dies.
    SetPopupMenuController(nullptr);
    EXPECT_EQ(GetPopupMenuController(), nullptr);
}

}  // namespace
