#include "dialogs/qt/dlg_export_outline.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/export_outline_dlg_controller.h"
#include "dialogs/qt/modal.h"

CQPDlgExportOutline::CQPDlgExportOutline(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export to Outline"));
    auto* indent = new QGroupBox(QStringLiteral("Indent"), this);
    tabs_ = new QRadioButton(QStringLiteral("Tabulation"), indent);
    tabs_->setObjectName(QStringLiteral("tabulation"));
    spaces_ = new QRadioButton(QStringLiteral("Space"), indent);
    spaces_->setObjectName(QStringLiteral("space"));
    auto* indent_layout = new QVBoxLayout(indent);
    indent_layout->addWidget(tabs_);
    indent_layout->addWidget(spaces_);
    subprojects_ = new QCheckBox(QStringLiteral("Include subprojects"), this);
    subprojects_->setObjectName(QStringLiteral("includeSubprojects"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));

    auto* fields = new QVBoxLayout;
    fields->addWidget(indent);
    fields->addWidget(subprojects_);
    fields->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CQPDlgExportOutline::accept);
    connect(cancel_, &QPushButton::clicked, this, &CQPDlgExportOutline::reject);
}

CQPExportOutlineDlgController* CQPDlgExportOutline::Controller() const {
    return dynamic_cast<CQPExportOutlineDlgController*>(GetController());
}

void CQPDlgExportOutline::DataToControls(CQLDlgData* data) {
    auto* values = dynamic_cast<CQPExportOutlineDlgData*>(data);
    if (values == nullptr) {
        return;
    }
    (values->indentWithSpaces ? spaces_ : tabs_)->setChecked(true);
    subprojects_->setChecked(values->includeSubprojects);
}

bool CQPDlgExportOutline::ControlsToData() {
    CQPExportOutlineDlgController* controller = Controller();
    CQPExportOutlineDlgData* data = controller ? controller->GetExportData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    data->indentWithSpaces = spaces_->isChecked();
    data->includeSubprojects = subprojects_->isChecked();
    return true;
}

void CQPDlgExportOutline::EnableControls(bool enable) {
    tabs_->setEnabled(enable);
    spaces_->setEnabled(enable);
    subprojects_->setEnabled(enable);
}

int32_t CQPDlgExportOutline::DoModal() {
    EnableControls(true);
    if (CQPExportOutlineDlgController* controller = Controller()) {
        DataToControls(controller->GetData());
    }
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgExportOutline::accept() {
    ControlsToData();
    if (CQPExportOutlineDlgController* controller = Controller()) {
        controller->SetConfirmed(true);
    }
    QDialog::accept();
}

void CQPDlgExportOutline::reject() {
    ControlsToData();
    if (CQPExportOutlineDlgController* controller = Controller()) {
        controller->SetConfirmed(false);
    }
    QDialog::reject();
}
