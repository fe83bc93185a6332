#pragma once
// The parts of a property sheet that do not need a window: confirming the pages into the one
// data object inside one bracket of the controller, and the wizard's choice of default button.

#include <cstdint>
#include <functional>
#include <vector>

class CQLDialogController;
class CQLDlgData;

namespace hmp::dialogs {

// Button ids of a sheet, as its pages and controllers know them.
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdApplyNow = 12321;
inline constexpr int32_t kIdWizardBack = 12323;
inline constexpr int32_t kIdWizardNext = 12324;
inline constexpr int32_t kIdWizardFinish = 12325;

// A page's place in a wizard; a page is made in the middle.
inline constexpr int32_t kWizardFirst = 0;
inline constexpr int32_t kWizardMiddle = 1;
inline constexpr int32_t kWizardLast = 2;

// The buttons a wizard offers while a page of the position is active: Back unless it is the
// first, Finish on the last and Next on the others.
struct SQPWizardButtons {
    bool back = false;
    bool next = false;
    bool finish = false;
    bool operator==(const SQPWizardButtons&) const = default;
};
SQPWizardButtons WizardButtonsAt(int32_t position);

}  // namespace hmp::dialogs

// What the sheet asks of its pages.
class IQPSheetPage {
public:
    virtual ~IQPSheetPage() = default;
    // Whether the page's controls exist (it has been shown in this run).
    virtual bool IsCreated() const = 0;
    // False while the page holds input it refuses; the sheet then does not write.
    virtual bool IsValid() const = 0;
    // Copies the controls into the data object through field assignment; false when the page
    // has no controls.
    virtual bool ControlsToData(CQLDlgData* data) = 0;
};

// Confirms the pages: every created page is asked for validity first, and the first refusing
// one (its index is answered) stops everything before anything is written. Otherwise, inside
// the controller's BeginApply and EndApply, each page copies its controls in page order and
// the controller applies; the answer is -1.
int32_t ApplySheetPages(CQLDialogController* controller, const std::vector<IQPSheetPage*>& pages);

// The wizard's default button. `requested` stays the default when `usable` (the button
// exists, is visible and enabled) says so; otherwise the first usable of Next, Finish, Back
// and Cancel; 0 when none is.
int32_t ChooseWizardDefaultButton(int32_t requested, const std::function<bool(int32_t)>& usable);
