#pragma once
// The MS Project XML export dialog (dialog 17, "Export to XML"): "All Projects" or "Project
// named as..." with the projects by ascending id (the id as the entry's data), and "Include
// subprojects". OK and Cancel (also the window's close box) both read the controls; only OK
// accepts.

#include <QDialog>

#include "dialogs/dialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class CQPExportMSProjectXMLDlgController;

class CQPDlgExportMSProjectXML : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgExportMSProjectXML(QWidget* parent = nullptr);

    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool enable) override;
    int32_t DoModal() override;

    QRadioButton* AllProjects() const { return all_; }
    QRadioButton* NamedProject() const { return named_; }
    QComboBox* Projects() const { return projects_; }
    QCheckBox* IncludeSubprojects() const { return subprojects_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;
    void reject() override;

private:
    CQPExportMSProjectXMLDlgController* Controller() const;

    QRadioButton* all_ = nullptr;
    QRadioButton* named_ = nullptr;
    QComboBox* projects_ = nullptr;
    QCheckBox* subprojects_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
