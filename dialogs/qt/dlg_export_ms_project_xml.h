#pragma once
// The MS Project XML export dialog (dialog 17, "Export to XML"): "All Projects" or "Project
// named as..." with the projects by ascending id (the id as the entry's data), and "Include
// subprojects". OK and Cancel (also the window's close box) both read the controls; only OK
// accepts.

#include "dialogs/qt/export_dialog.h"

class QComboBox;
class QRadioButton;
class CQPExportMSProjectXMLDlgController;

class CQPDlgExportMSProjectXML : public hmp::dialogs::ExportDialog {
    Q_OBJECT

public:
    explicit CQPDlgExportMSProjectXML(QWidget* parent = nullptr);

    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool enable) override;

    QRadioButton* AllProjects() const { return all_; }
    QRadioButton* NamedProject() const { return named_; }
    QComboBox* Projects() const { return projects_; }

protected:
    CQLDialogController* OwnController() const override;
    void SetAnswer(bool ok) override;

private:
    CQPExportMSProjectXMLDlgController* Controller() const;

    QRadioButton* all_ = nullptr;
    QRadioButton* named_ = nullptr;
    QComboBox* projects_ = nullptr;
};
