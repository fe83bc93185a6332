#pragma once
// The filter dialog (dialog 14, "Filters"): a tree of the three filter groups (Tasks,
// Resources, Project) with their filters, the selected filter's name, requirement and action
// type, and its condition grid. Save writes every filter into the filter manager and the
// settings; Apply also hands the selected filter to the view the dialog was opened from; Cancel
// drops what was not saved.
//
// The tree items carry their working key (filter type, index) in their data; group items carry
// (type, -1).

#include <QDialog>
#include <memory>

#include "dialogs/dialog.h"
#include "dialogs/filter_grid_controller.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CQPFilterDlgController;
class CQPTaskGridHost;

class CQPDlgFilter : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgFilter(QWidget* parent = nullptr);
    ~CQPDlgFilter() override;

    // The working copy goes into the controller's data object.
    bool ControlsToData() override;
    // Loads the working copy and fills the tree; false without a data object.
    bool UpdateFromController() override;
    // Initialises the controls and runs the dialog.
    int32_t DoModal() override;
    void EnableControls(bool) override {}
    void DataToControls(CQLDlgData*) override {}

    // The state a fresh opening shows; DoModal runs it before the window shows.
    void InitDialog();

    CQPFilterDlgController* GetFilterController() const;
    CQPFilterGridController& GetGridController() { return grid_; }
    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* GroupItem(int32_t type) const;
    CQPTaskGridHost* GridHost() const { return host_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* RequirementList() const { return requirement_; }
    QComboBox* ActionList() const { return action_; }
    QPushButton* Button(const char* name) const;

public slots:
    void reject() override;

private:
    void OnSelectionChanged();
    void OnNameEdited(const QString& text);
    void OnAddFilter();
    void OnAddCopy();
    void OnDeleteFilter();
    void OnAddCondition();
    void OnDeleteConditions();
    void OnClearConditions();
    void OnGridSelection();
    void OnApply();
    void OnOk();
    // Save (dialog side): stores, saves, reloads the tree; tells the user when the settings
    // refused the filters, and then leaves "Save" enabled.
    void Save();
    void RememberPlace();
    void SelectRemembered();
    void SetEditingEnabled(bool enabled);
    void Changed();
    void RepaintGrid();
    bool FilterSelected(SQPFilterKey* key = nullptr) const;

    CQPFilterGridController grid_;
    std::unique_ptr<CZRListener> grid_listener_;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* groups_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* name_ = nullptr;
    QComboBox* requirement_ = nullptr;
    QComboBox* action_ = nullptr;
    CQPTaskGridHost* host_ = nullptr;
    QPushButton* add_filter_ = nullptr;
    QPushButton* add_copy_ = nullptr;
    QPushButton* delete_filter_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int32_t remembered_type_ = -1;
    int32_t remembered_position_ = -1;
    bool filling_ = false;
};
