/*
 * Confirms a sheet's pages in two passes, validity before copying, and works out a wizard's
 * buttons and its default button.
 */
#include "dialogs/property_sheet_logic.h"

#include "dialogs/dialog.h"

int32_t ApplySheetPages(CQLDialogController* controller, const std::vector<IQPSheetPage*>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] != nullptr && pages[i]->IsCreated() && !pages[i]->IsValid()) {
            return static_cast<int32_t>(i);
        }
    }
    // Without a controller nothing is written, yet the answer is the same -1 as after a successful
    // apply.
    if (controller == nullptr) {
        return -1;
    }
    controller->BeginApply();
    for (IQPSheetPage* page : pages) {
        if (page != nullptr) {
            page->ControlsToData(controller->GetData());
        }
    }
    // Runs after the last page has copied, so the controller sees the complete data.
    controller->Apply();
    controller->EndApply();
    return -1;
}

int32_t ChooseWizardDefaultButton(int32_t requested, const std::function<bool(int32_t)>& usable) {
    if (usable(requested)) {
        return requested;
    }
    for (int32_t id : {hmp::dialogs::kIdWizardNext, hmp::dialogs::kIdWizardFinish,
                       hmp::dialogs::kIdWizardBack, hmp::dialogs::kIdCancel}) {
        if (usable(id)) {
            return id;
        }
    }
    return 0;
}

namespace hmp::dialogs {

// Any position other than first or last acts as a middle page, with Back and Next.
SQPWizardButtons WizardButtonsAt(int32_t position) {
    SQPWizardButtons buttons;
    buttons.back = position != kWizardFirst;
    buttons.finish = position == kWizardLast;
    buttons.next = !buttons.finish;
    return buttons;
}

}  // namespace hmp::dialogs
