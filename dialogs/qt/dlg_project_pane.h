#pragma once
// The Project pane (dialog 5): name, start date, company and author of the projects selected
// in the project list. The controls are copied into the controller's data when an edit or the
// date loses the focus and on Enter; the data writes only the fields that changed.

#include <QWidget>

#include "dialogs/qt/field_pane.h"

class QDateEdit;
class QLineEdit;

class CQPDlgProjectPane : public CQPFieldPane {
    Q_OBJECT

public:
    explicit CQPDlgProjectPane(QWidget* parent = nullptr);
    ~CQPDlgProjectPane() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;

    QLineEdit* GetName() const { return name_; }
    QDateEdit* GetStartDate() const { return start_; }
    QLineEdit* GetCompany() const { return company_; }
    QLineEdit* GetAuthor() const { return author_; }

private:
    QLineEdit* name_ = nullptr;
    QDateEdit* start_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* author_ = nullptr;
};
