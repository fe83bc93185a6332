/*
 * Builds a page's controls on demand and carries data between them and the sheet controller's data
 * object. A show event calls Create, which fills the new controls at once; Release removes them,
 * so a later Create starts afresh. The created flag guards both copy directions.
 */
#include "dialogs/qt/property_page.h"

#include <QLayout>

#include "dialogs/dialog.h"
#include "dialogs/qt/property_sheet.h"

CQPPropertyPage::CQPPropertyPage(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {}

bool CQPPropertyPage::ControlsToData(CQLDlgData* data) {
    return created_ && data != nullptr && CopyControls(data);
}

void CQPPropertyPage::DataToControls() {
    if (created_) {
        if (CQLDlgData* data = GetSheetData()) {
            ShowData(data);
        }
    }
}

CQLDialogController* CQPPropertyPage::GetSheetController() const {
    return sheet_ != nullptr ? sheet_->GetController() : nullptr;
}

CQLDlgData* CQPPropertyPage::GetSheetData() const {
    CQLDialogController* controller = GetSheetController();
    return controller != nullptr ? controller->GetData() : nullptr;
}

void CQPPropertyPage::Create() {
    if (created_) {
        return;
    }
    // Set before the controls are filled, because DataToControls does nothing while the flag is
    // false.
    created_ = true;
    valid_ = true;
    CreateControls();
    DataToControls();
}

void CQPPropertyPage::Release() {
    if (!created_) {
        return;
    }
    created_ = false;
    DestroyControls();
    delete layout();
    // Direct children are enough, as deleting a widget also deletes its descendants.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
}

void CQPPropertyPage::OnSetActive() {
    if (sheet_ != nullptr) {
        const hmp::dialogs::SQPWizardButtons buttons =
            hmp::dialogs::WizardButtonsAt(wizard_position_);
        sheet_->SetWizardButtons(buttons.back, buttons.next, buttons.finish);
    }
}

void CQPPropertyPage::showEvent(QShowEvent* event) {
    Create();
    QWidget::showEvent(event);
}
