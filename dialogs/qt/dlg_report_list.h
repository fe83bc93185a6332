#pragma once
// The "Reports" dialog (dialog 10): the report catalogue as a tree of groups and reports, the
// picture and description of the selected entry, the output format, and "Generate...", which
// lets the controller run the wizard and write the report. The dialog stays open until Close.

#include <QDialog>

#include "dialogs/dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CQPReportListDlgController;

class CQPReportListDlg : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    // Item data roles of a tree item: the report id (0 for a group) and the group index (-1
    // for a report).
    static constexpr int kReportIdRole = Qt::UserRole;
    static constexpr int kGroupIndexRole = Qt::UserRole + 1;

    explicit CQPReportListDlg(QWidget* parent = nullptr);

    // The selected report id (kept when nothing is selected) and the chosen format.
    bool ControlsToData() override;
    int32_t DoModal() override;
    void EnableControls(bool enable) override;
    // Fills the tree (groups last first, each expanded, the top one selected) and the formats.
    void DataToControls(CQLDlgData* data) override;

    QTreeWidget* GetTree() const { return tree_; }
    QComboBox* GetFormatCombo() const { return format_; }
    QLabel* GetPicture() const { return picture_; }
    QLabel* GetDescription() const { return description_; }
    QPushButton* GetGenerateButton() const { return generate_; }
    QPushButton* GetCloseButton() const { return close_; }

private:
    void OnSelectionChanged();
    void OnGenerate();

    QTreeWidget* tree_ = nullptr;
    QComboBox* format_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* close_ = nullptr;
};
