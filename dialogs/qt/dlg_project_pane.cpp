/*
 * Builds the four-row project form and moves its values between the controls and the controller's
 * data. DataToControls fills the controls, and ControlsToData reads them back and passes them to
 * the data's setters. Both find the project data by dynamic cast and do nothing when it is absent
 * or of another type. EnableControls greys the whole form and empties its text fields.
 */
#include "dialogs/qt/dlg_project_pane.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/project_dlg_controller.h"
#include "ui/qt/edit_windows.h"

CQPDlgProjectPane::CQPDlgProjectPane(QWidget* parent) : CQPFieldPane(parent) {
    setObjectName(QStringLiteral("ProjectPane"));
    const QString texts[] = {tr("Name:"), tr("Start Date:"), tr("Company:"), tr("Author:")};
    QLabel* labels[4] = {};
    for (int i = 0; i < 4; ++i) {
        labels[i] = new QLabel(texts[i], this);
    }
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("ProjectName"));
    start_ = new QDateEdit(this);
    start_->setObjectName(QStringLiteral("ProjectStart"));
    start_->setCalendarPopup(true);
    start_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    company_ = new QLineEdit(this);
    company_->setObjectName(QStringLiteral("ProjectCompany"));
    author_ = new QLineEdit(this);
    author_->setObjectName(QStringLiteral("ProjectAuthor"));
    for (QWidget* widget : {static_cast<QWidget*>(name_), static_cast<QWidget*>(start_),
                            static_cast<QWidget*>(company_), static_cast<QWidget*>(author_)}) {
        // Lets the pane's eventFilter see each control's events before the control handles them.
        widget->installEventFilter(this);
    }
    SetRows({{labels[0], name_}, {labels[1], start_}, {labels[2], company_}, {labels[3], author_}});
}

CQPDlgProjectPane::~CQPDlgProjectPane() = default;

// Returns true without project data or with invalid data too: having nothing to store does not
// count as a failure.
bool CQPDlgProjectPane::ControlsToData() {
    CQLDialogController* controller = GetController();
    auto* data =
        controller != nullptr ? dynamic_cast<CQPProjectDlgData*>(controller->GetData()) : nullptr;
    if (data == nullptr || !data->IsValid()) {
        return true;
    }
    // Read all four first: a write may reload the data and the controls.
    const std::u16string name = name_->text().toStdU16String();
    // The control holds a QDate and the data a double; DataToControls makes the reverse step with
    // QLDateFromOle.
    const double start = QLOleFromDate(start_->date());
    const std::u16string company = company_->text().toStdU16String();
    const std::u16string author = author_->text().toStdU16String();
    data->SetName(name);
    data->SetStartDate(start);
    data->SetCompany(company);
    data->SetAuthor(author);
    return true;
}

void CQPDlgProjectPane::EnableControls(bool enable) {
    // The labels are direct children as well, so they grey with the fields. Widgets inside a
    // control are not listed, but Qt enables and disables them with their parent.
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setEnabled(enable);
    }
    // The date edit keeps its last date; just the three text fields are emptied.
    if (!enable) {
        name_->clear();
        company_->clear();
        author_->clear();
    }
}

void CQPDlgProjectPane::DataToControls(CQLDlgData* data) {
    auto* project = dynamic_cast<CQPProjectDlgData*>(data);
    if (project == nullptr) {
        return;
    }
    name_->setText(QString::fromStdU16String(project->name.GetValue()));
    start_->setDate(QLDateFromOle(project->startDate.GetValue()));
    company_->setText(QString::fromStdU16String(project->company.GetValue()));
    author_->setText(QString::fromStdU16String(project->author.GetValue()));
}
