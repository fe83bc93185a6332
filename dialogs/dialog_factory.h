#pragma once
// The registry of dialog controllers by dialog number, owned by the application data. Every
// dialog is opened through it: fetch the controller, load it, run it.

#include <cstdint>
#include <map>
#include <memory>

#include "dialogs/dialog.h"
#include "views/dialog_registry.h"

class CQLDialogFactory : public IQLDialogRegistry {
public:
    CQLDialogFactory() = default;
    CQLDialogFactory(const CQLDialogFactory&) = delete;
    CQLDialogFactory& operator=(const CQLDialogFactory&) = delete;
    // Deletes every controller (and with it its data object).
    ~CQLDialogFactory() override;

    // Takes the controller and gives it its data object. A second controller under a number
    // replaces (and deletes) the first. Null is ignored.
    void RegisterController(int32_t number, std::unique_ptr<CQLDialogController> controller);
    // Null for a number without a controller.
    CQLDialogController* GetController(int32_t number) const;
    IQLDialogControllerBase* GetDialogController(int32_t number) const override {
        return GetController(number);
    }
    // Refresh of every controller, in ascending number.
    void RefreshAll() override;
    // In ascending number: the data object turns not valid, and an attached view shows that
    // (a pane disables its controls).
    void InvalidateAll() override;

private:
    std::map<int32_t, std::unique_ptr<CQLDialogController>> controllers_;
};
