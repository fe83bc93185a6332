/*
 * Keeps the two raw pointers between a view and its controller in step, so that whichever is
 * destroyed first clears the pointer held by the other. Both destructors go through SetDialog,
 * where the links are changed.
 */
#include "dialogs/dialog.h"

CQLDialog::~CQLDialog() {
    if (controller_ != nullptr) {
        controller_->SetDialog(nullptr);
    }
}

bool CQLDialog::UpdateFromController() {
    if (controller_ == nullptr) {
        return false;
    }
    if (CQLDlgData* data = controller_->GetData()) {
        EnableControls(data->IsValid());
        if (data->IsValid()) {
            DataToControls(data);
        }
        return true;
    }
    std::unique_ptr<CQLDlgData> fresh = controller_->CreateData();
    if (fresh != nullptr) {
        DataToControls(fresh.get());
    }
    EnableControls(false);
    return false;
}

CQLDialogController::~CQLDialogController() {
    SetDialog(nullptr);
}

int32_t CQLDialogController::DoModal() {
    return dialog_ != nullptr ? dialog_->DoModal() : 0;
}

void CQLDialogController::Refresh() {
    if (dialog_ != nullptr) {
        dialog_->UpdateFromController();
    }
}

void CQLDialogController::SetDialog(CQLDialog* dialog) {
    if (dialog_ == dialog) {
        return;
    }
    if (dialog_ != nullptr && dialog_->controller_ == this) {
        dialog_->controller_ = nullptr;
    }
    dialog_ = dialog;
    if (dialog_ != nullptr) {
        // A view still held by another controller is taken from it. That controller's pointer is
        // cleared first, otherwise it would go on refreshing a view that no longer answers to it.
        if (dialog_->controller_ != nullptr && dialog_->controller_ != this) {
            dialog_->controller_->dialog_ = nullptr;
        }
        dialog_->controller_ = this;
    }
}
