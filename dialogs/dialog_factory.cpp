/*
 * Owns the controllers by number and passes refresh and invalidation on to them in map order.
 */
#include "dialogs/dialog_factory.h"

#include <utility>

CQLDialogFactory::~CQLDialogFactory() {
    // Controllers may reach each other while they go; take them out of the map first.
    std::map<int32_t, std::unique_ptr<CQLDialogController>> controllers;
    // From here on, a lookup made by a dying controller finds an empty map and gets null.
    controllers.swap(controllers_);
    controllers.clear();
}

void CQLDialogFactory::RegisterController(int32_t number,
                                          std::unique_ptr<CQLDialogController> controller) {
    if (controller == nullptr) {
        return;
    }
    // The data object exists before the controller can be looked up. InitData calls the virtual
    // CreateData, which a base constructor could not dispatch to the derived class.
    controller->InitData();
    controllers_[number] = std::move(controller);
}

CQLDialogController* CQLDialogFactory::GetController(int32_t number) const {
    const auto it = controllers_.find(number);
    return it != controllers_.end() ? it->second.get() : nullptr;
}

void CQLDialogFactory::RefreshAll() {
    for (auto& entry : controllers_) {
        entry.second->Refresh();
    }
}

void CQLDialogFactory::InvalidateAll() {
    for (auto& entry : controllers_) {
        CQLDialogController* controller = entry.second.get();
        if (CQLDlgData* data = controller->GetData()) {
            data->SetValid(false);
        }
        if (CQLDialog* dialog = controller->GetDialog()) {
            dialog->UpdateFromController();
        }
    }
}
