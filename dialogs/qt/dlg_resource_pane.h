#pragma once
// The Resource pane (dialog 2): name, type, cost with its rate unit, group and e-mail of the
// resources selected in the resource sheet. The controls are copied into the controller's
// data when one loses the focus, on Enter and when the type changes; the data writes only the
// fields that changed.
//
// The cost is a combo box: its field holds the rate text ("25.00 $/h"), its list the rate
// units. Typing keeps the number read from the text; picking a unit rewrites the field and
// commits through a queued call, once the combo box has finished its own update.

#include <QWidget>

#include "dialogs/qt/field_pane.h"

class QComboBox;
class QLineEdit;
class CQPResourcePaneDlgController;

class CQPDlgResourcePane : public CQPFieldPane {
    Q_OBJECT

public:
    explicit CQPDlgResourcePane(QWidget* parent = nullptr);
    ~CQPDlgResourcePane() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;
    // Rebuilds the cost field from the rate and unit being edited.
    void FormatCostText();

    QLineEdit* GetName() const { return name_; }
    QComboBox* GetType() const { return type_; }
    QComboBox* GetCost() const { return cost_; }
    QLineEdit* GetGroup() const { return group_; }
    QLineEdit* GetEmail() const { return email_; }
    double GetEditedRate() const { return rate_; }
    int32_t GetEditedUnit() const { return unit_; }

private:
    CQPResourcePaneDlgController* Controller() const;
    void OnCostEdited(const QString& text);
    void OnCostUnitPicked(int index);
    void OnUnitPickDone();
    void OnTypePicked(int index);

    QLineEdit* name_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* cost_ = nullptr;
    QLineEdit* group_ = nullptr;
    QLineEdit* email_ = nullptr;
    double rate_ = 0.0;
    int32_t unit_ = 0;
    bool material_ = false;
    bool loading_ = false;
};
