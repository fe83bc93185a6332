/*
 * Lets the user export either all projects or one picked from a list. DataToControls fills the
 * controls from the controller's data and ControlsToData writes them back, with project id 0
 * standing for all projects in both directions. SetAnswer hands the controller the user's decision
 * separately from the values.
 */
#include "dialogs/qt/dlg_export_ms_project_xml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/export_ms_project_xml_dlg_controller.h"

CQPDlgExportMSProjectXML::CQPDlgExportMSProjectXML(QWidget* parent) : ExportDialog(parent) {
    setWindowTitle(QStringLiteral("Export to XML"));
    all_ = new QRadioButton(QStringLiteral("All Projects"), this);
    all_->setObjectName(QStringLiteral("allProjects"));
    named_ = new QRadioButton(QStringLiteral("Project named as..."), this);
    named_->setObjectName(QStringLiteral("namedProject"));
    projects_ = new QComboBox(this);
    projects_->setObjectName(QStringLiteral("projects"));
    projects_->setMinimumWidth(200);

    auto* fields = new QVBoxLayout;
    fields->addWidget(all_);
    fields->addWidget(named_);
    auto* list = new QHBoxLayout;
    list->addSpacing(20);
    list->addWidget(projects_, 1);
    fields->addLayout(list);
    AddSubprojectsAndButtons(fields);

    // Runs on user clicks; DataToControls checks the buttons from code, which sends no clicked,
    // and therefore sets the list's enabled state itself.
    auto follow = [this] { projects_->setEnabled(!all_->isChecked()); };
    connect(all_, &QRadioButton::clicked, this, follow);
    connect(named_, &QRadioButton::clicked, this, follow);
}

CQPExportMSProjectXMLDlgController* CQPDlgExportMSProjectXML::Controller() const {
    return dynamic_cast<CQPExportMSProjectXMLDlgController*>(GetController());
}

CQLDialogController* CQPDlgExportMSProjectXML::OwnController() const {
    return Controller();
}

void CQPDlgExportMSProjectXML::SetAnswer(bool ok) {
    if (CQPExportMSProjectXMLDlgController* controller = Controller()) {
        controller->SetAccepted(ok);
    }
}

void CQPDlgExportMSProjectXML::DataToControls(CQLDlgData* data) {
    auto* values = dynamic_cast<CQPExportMSProjectXMLDlgData*>(data);
    if (values == nullptr) {
        return;
    }
    projects_->clear();
    // The choice of a single project stays off until the loop has added at least one entry.
    named_->setEnabled(false);
    for (const auto& [id, name] : values->projects) {
        projects_->addItem(QString::fromStdU16String(name), QVariant(id));
        named_->setEnabled(projects_->count() > 0);
    }
    (values->projectId == 0 ? all_ : named_)->setChecked(true);
    projects_->setEnabled(values->projectId != 0);
    if (projects_->count() > 0) {
        projects_->setCurrentIndex(0);
    }
    IncludeSubprojects()->setChecked(values->includeSubprojects);
}

bool CQPDlgExportMSProjectXML::ControlsToData() {
    CQPExportMSProjectXMLDlgController* controller = Controller();
    CQPExportMSProjectXMLDlgData* data = controller ? controller->GetExportData() : nullptr;
    // Without the matching controller or its data nothing is written, and the caller gets false.
    if (data == nullptr) {
        return false;
    }
    data->includeSubprojects = IncludeSubprojects()->isChecked();
    const int index = projects_->currentIndex();
    // With the named button checked and an entry of id 12 current, 12 is stored. With "All
    // Projects" checked, or no current entry (index -1), it is 0.
    data->projectId = named_->isChecked() && index >= 0 ? projects_->itemData(index).toInt() : 0;
    return true;
}

void CQPDlgExportMSProjectXML::EnableControls(bool enable) {
    all_->setEnabled(enable);
    named_->setEnabled(enable);
    projects_->setEnabled(enable);
    IncludeSubprojects()->setEnabled(enable);
}
