#pragma once
// The dialog model-view-controller base. A view (window) moves values between its controls and
// its controller's data object; the controller moves them between the data object and the
// model or the settings and decides what is written back. Controllers are made once, registered
// by dialog number in the dialog factory, and loaded with the objects to edit before each run.
//
// A modal run: the opener loads the controller and calls DoModal; the view shows the data
// (DataToControls); on confirmation it calls its own ControlsToData, then the controller's
// Apply; cancelling leaves the data object as it was. A docking pane stays open and copies its
// controls into the data object whenever a control loses the focus; the assignment notices
// reach the controller, which writes each change at once.

#include <cstdint>
#include <memory>

#include "dialogs/dlg_data.h"
#include "views/dialog_registry.h"

class CQLDialogController;

// Second base of every dialog, pane and sheet window.
class CQLDialog {
public:
    CQLDialog() = default;
    CQLDialog(const CQLDialog&) = delete;
    CQLDialog& operator=(const CQLDialog&) = delete;
    // Detaches from its controller, so a controller never calls a view that is gone.
    virtual ~CQLDialog();

    // Copies the controls' values into the controller's data object through field assignment.
    virtual bool ControlsToData() = 0;
    // Shows the controller's data: enables the controls by the data's valid flag and, when
    // valid, shows the values. Without a data object shows a fresh one's defaults, disabled,
    // and answers false; without a controller answers false.
    virtual bool UpdateFromController();
    // Modal dialogs run their window and answer 1 (confirmed) or 2 (cancelled).
    virtual int32_t DoModal() { return 0; }
    virtual void EnableControls(bool enable) = 0;
    virtual void DataToControls(CQLDlgData* data) = 0;

    CQLDialogController* GetController() const { return controller_; }

private:
    friend class CQLDialogController;
    CQLDialogController* controller_ = nullptr;  // not owned
};

// Base of every controller; derived controllers add CValueStateListener as a base and make
// it the listener of the data objects they create.
class CQLDialogController : public IQLDialogControllerBase {
public:
    CQLDialogController() = default;
    CQLDialogController(const CQLDialogController&) = delete;
    CQLDialogController& operator=(const CQLDialogController&) = delete;
    // Deletes the data object and detaches the view.
    ~CQLDialogController() override;

    // The attached view's modal run; 0 without a view.
    int32_t DoModal() override;
    // Writes the data object back to the model or the settings.
    virtual void Apply() {}
    // The attached view shows the data again.
    virtual void Refresh();
    // A bracket around a confirmation that copies pages and applies (one undo step for
    // controllers that open a kernel transaction here).
    virtual void BeginApply() {}
    virtual void EndApply() {}
    // A new data object of the controller's class, its listener set.
    virtual std::unique_ptr<CQLDlgData> CreateData() = 0;

    void InitData() { data_ = CreateData(); }
    // Attaches the view (both sides); null detaches.
    void SetDialog(CQLDialog* dialog);
    CQLDlgData* GetData() const { return data_.get(); }
    CQLDialog* GetDialog() const { return dialog_; }

private:
    std::unique_ptr<CQLDlgData> data_;
    CQLDialog* dialog_ = nullptr;  // not owned
};
