#pragma once
// The report wizard (dialog 11): a wizard sheet whose pages are made at each run from the
// report's parameter copies, one page per copy and the Finish page last.

#include "dialogs/qt/property_sheet.h"

class CQPReportWizardDlgController;

class CQPReportSheet : public CQPPropertySheet {
    Q_OBJECT

public:
    explicit CQPReportSheet(QWidget* parent = nullptr);

    // Makes the run's pages from the data and shows the first.
    void SelectStartPage() override;
    CQPReportWizardDlgController* GetWizardController() const;

public slots:
    // The run's pages go with the run.
    void done(int result) override;
};
