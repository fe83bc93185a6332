#pragma once
// What the views and the Gantt commands see of the dialogs: controllers fetched by dialog
// number and run modally, and the refresh of every attached dialog. The dialog folder builds on
// the views, so the views reach a dialog's own operations by casting the controller to an
// interface they declare themselves, which the dialog's controller implements.

#include <cstdint>

class IQLDialogControllerBase {
public:
    virtual ~IQLDialogControllerBase() = default;
    // Runs the attached dialog modally: 1 confirmed, 2 cancelled, 0 without a dialog.
    virtual int32_t DoModal() = 0;
};

class IQLDialogRegistry {
public:
    virtual ~IQLDialogRegistry() = default;
    // The controller registered under the number, or null.
    virtual IQLDialogControllerBase* GetDialogController(int32_t number) const = 0;
    // Every attached dialog shows its controller's data again.
    virtual void RefreshAll() = 0;
    // Every controller lets go of what it showed; attached panes turn disabled.
    virtual void InvalidateAll() = 0;
};
