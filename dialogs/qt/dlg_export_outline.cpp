/*
 * Asks how an outline export is to be indented and whether it takes in subprojects. DataToControls
 * and ControlsToData carry the two values between the controller's data and the controls, while
 * SetAnswer passes on the decision itself.
 */
#include "dialogs/qt/dlg_export_outline.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/export_outline_dlg_controller.h"

CQPDlgExportOutline::CQPDlgExportOutline(QWidget* parent) : ExportDialog(parent) {
    setWindowTitle(QStringLiteral("Export to Outline"));
    auto* indent = new QGroupBox(QStringLiteral("Indent"), this);
    // Both buttons are children of the group box, and Qt makes radio buttons with the same parent
    // exclusive, so checking one clears the other.
    tabs_ = new QRadioButton(QStringLiteral("Tabulation"), indent);
    tabs_->setObjectName(QStringLiteral("tabulation"));
    spaces_ = new QRadioButton(QStringLiteral("Space"), indent);
    spaces_->setObjectName(QStringLiteral("space"));
    auto* indent_layout = new QVBoxLayout(indent);
    indent_layout->addWidget(tabs_);
    indent_layout->addWidget(spaces_);

    auto* fields = new QVBoxLayout;
    fields->addWidget(indent);
    AddSubprojectsAndButtons(fields);
}

CQPExportOutlineDlgController* CQPDlgExportOutline::Controller() const {
    return dynamic_cast<CQPExportOutlineDlgController*>(GetController());
}

CQLDialogController* CQPDlgExportOutline::OwnController() const {
    return Controller();
}

void CQPDlgExportOutline::SetAnswer(bool ok) {
    if (CQPExportOutlineDlgController* controller = Controller()) {
        controller->SetConfirmed(ok);
    }
}

void CQPDlgExportOutline::DataToControls(CQLDlgData* data) {
    auto* values = dynamic_cast<CQPExportOutlineDlgData*>(data);
    // Data of another type, or null, leaves the controls as they are.
    if (values == nullptr) {
        return;
    }
    (values->indentWithSpaces ? spaces_ : tabs_)->setChecked(true);
    IncludeSubprojects()->setChecked(values->includeSubprojects);
}

bool CQPDlgExportOutline::ControlsToData() {
    CQPExportOutlineDlgController* controller = Controller();
    CQPExportOutlineDlgData* data = controller ? controller->GetExportData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    // One button is enough to read: as the pair is exclusive, an unchecked "Space" means
    // tabulation.
    data->indentWithSpaces = spaces_->isChecked();
    data->includeSubprojects = IncludeSubprojects()->isChecked();
    return true;
}

void CQPDlgExportOutline::EnableControls(bool enable) {
    tabs_->setEnabled(enable);
    spaces_->setEnabled(enable);
    IncludeSubprojects()->setEnabled(enable);
}
