/*
 * Builds the preferences sheet from its three pages and runs the Apply button's state. SetModified
 * switches Apply on, while selecting the start page or a successful ApplyPages switches it off.
 */
#include "dialogs/qt/settings_sheet.h"

#include <QPushButton>

#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/settings_pages.h"
#include "dialogs/settings_dlg_controller.h"

namespace ids = hmp::dialogs;

CQPSettingsSheet::CQPSettingsSheet(QWidget* parent)
    : CQPPropertySheet(QStringLiteral("Preferences"), false, parent) {
    setObjectName(QStringLiteral("settingsSheet"));
    general_ = new CQPSettingsGeneralPage;
    calendar_ = new CQPSettingsCalendarPage;
    save_ = new CQPSettingsSavePage;
    AddPage(general_);
    AddPage(calendar_);
    AddPage(save_);
}

void CQPSettingsSheet::SelectStartPage() {
    auto* controller = dynamic_cast<CQPSettingsDlgController*>(GetController());
    // With no controller, or one of another type, the cast gives null and page 0 opens.
    SetActivePage(controller != nullptr ? controller->GetStartPage() : 0);
    if (QPushButton* apply = GetButton(ids::kIdApplyNow)) {
        apply->setEnabled(false);
    }
}

bool CQPSettingsSheet::ApplyPages() {
    // A failed apply returns before the button is touched, so Apply keeps its state for another
    // try.
    if (!CQPPropertySheet::ApplyPages()) {
        return false;
    }
    if (QPushButton* apply = GetButton(ids::kIdApplyNow)) {
        apply->setEnabled(false);
    }
    return true;
}

void CQPSettingsSheet::SetModified() {
    if (QPushButton* apply = GetButton(ids::kIdApplyNow)) {
        apply->setEnabled(true);
    }
}
