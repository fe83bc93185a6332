#pragma once
// The General pane (dialog 3): the selected tasks' general fields beside the Gantt chart. Every
// change is written at once: when an edit or a date loses the focus, when a check box is
// clicked and on Enter, the controls are copied into the controller's data, whose assignments
// write each changed field in one transaction.

#include <QWidget>

#include "dialogs/qt/field_pane.h"

class CQPTaskGeneralForm;
class CQPTaskInfoDlgController;

class CQPDlgTaskGeneralPane : public CQPFieldPane {
    Q_OBJECT

public:
    explicit CQPDlgTaskGeneralPane(QWidget* parent = nullptr);
    ~CQPDlgTaskGeneralPane() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;

    CQPTaskGeneralForm* GetForm() const { return form_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CQPTaskInfoDlgController* TaskController() const;

    CQPTaskGeneralForm* form_ = nullptr;  // Qt child
};
