#pragma once
// The outline export dialog (dialog 16, "Export to Outline"): the "Indent" group with
// "Tabulation" and "Space", and "Include subprojects". OK and Cancel (also the window's close
// box) both read the controls; only OK confirms.

#include "dialogs/qt/export_dialog.h"

class QRadioButton;
class CQPExportOutlineDlgController;

class CQPDlgExportOutline : public hmp::dialogs::ExportDialog {
    Q_OBJECT

public:
    explicit CQPDlgExportOutline(QWidget* parent = nullptr);

    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool enable) override;

    QRadioButton* Tabulation() const { return tabs_; }
    QRadioButton* Space() const { return spaces_; }

protected:
    CQLDialogController* OwnController() const override;
    void SetAnswer(bool ok) override;

private:
    CQPExportOutlineDlgController* Controller() const;

    QRadioButton* tabs_ = nullptr;
    QRadioButton* spaces_ = nullptr;
};
