/*
 * Builds the wizard pages that edit one report parameter each, and the final page that picks the
 * output path. A page creates its widgets in CreateControls, fills them in ShowData and reads them
 * back in CopyControls; the last two look up the same object in the wizard data and leave the data
 * alone when it is missing. CopyControls answers true on every path here, so none of these pages
 * refuses the finish. List rows and radio buttons carry the index, id or value they stand for, so
 * nothing is matched by its displayed text.
 */
#include "dialogs/qt/report_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "dialogs/qt/report_pictures.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "reports/report_param.h"
#include "ui/qt/edit_windows.h"

namespace texts = hmp::services::texts;

namespace {

// The fallback is used both when there is no string manager and when it has no text for the
// handle, so a heading never depends on the text table being loaded.
QString KeyedQText(int32_t handle, const char16_t* fallback) {
    CZRStringManager* strings = GetStringManager();
    const char16_t* text = strings != nullptr ? strings->GetText(handle) : nullptr;
    return QString::fromStdU16String(text != nullptr ? text : fallback);
}

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

std::u16string U(const QString& text) {
    return text.toStdU16String();
}

// Save As on Qt, owned by the page's window.
std::optional<std::u16string> AskWithQt(QWidget* parent,
                                        const IQPReportSaveDialog::Request& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Name (*.ext)|*.ext|": the shown name carries its pattern.
    const QString filter = Q(request.filter);
    // Only the part before the first bar is kept, as Qt reads the pattern from the parentheses:
    // "Report (*.abc)|*.abc|" becomes "Report (*.abc)".
    dialog.setNameFilter(filter.section(QLatin1Char('|'), 0, 0));
    // Qt appends this suffix when the user types a name without one.
    dialog.setDefaultSuffix(Q(request.default_extension));
    if (!request.initial_folder.empty()) {
        dialog.setDirectory(Q(request.initial_folder));
    }
    dialog.selectFile(Q(request.initial_name));
    // Cancelling and an empty selection give the same empty answer, which the caller takes as
    // "keep the present path".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return U(dialog.selectedFiles().front());
}

// The stored date keeps its time of day while the shown day is the same.
double DateOf(const QDateEdit* edit, double stored) {
    const QDate shown = edit->date();
    // An OLE date counts days, with the time of day as the fraction. A stored 45000.75 whose day
    // is left alone comes back as exactly 45000.75, so the caller's comparison sees no change;
    // picking another day gives the value QLOleFromDate makes for that day.
    return shown == QLDateFromOle(stored) ? stored : QLOleFromDate(shown);
}

}  // namespace

// --- Base -------------------------------------------------------------------------------------

CQPReportPage::CQPReportPage(int32_t kind, const QString& title, QWidget* parent)
    : CQPPropertyPage(title, parent), kind_(kind) {}

// The row becomes the page's own layout, and a Qt widget can have only one, so this is called once
// each time the controls are made. Callers add their widgets to the returned body, which lies
// beside the picture and below the title.
QVBoxLayout* CQPReportPage::CreateFrame() {
    auto* row = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ReportPagePicture"));
    picture->setPixmap(hmp::dialogs_qt::ReportWizardPicture(kind_));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    auto* body = new QVBoxLayout;
    auto* heading = new QLabel(GetTitle(), this);
    QFont font = heading->font();
    font.setBold(true);
    // Scaled from the label's own font, so the title follows the application font: 10 points
    // become 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    body->addWidget(heading);
    // The stretch of 1 gives spare width to the body, while the picture keeps its natural width.
    row->addLayout(body, 1);
    return body;
}

CQPReportWizardDlgData* CQPReportPage::WizardData(CQLDlgData* data) {
    // The cast answers null for null data as well as for data of another type, so callers need
    // just one test.
    return dynamic_cast<CQPReportWizardDlgData*>(data);
}

// The template is defined in this source file, so only code in this file can instantiate it. A
// page class placed elsewhere would need the definition moved to the header.
template <class DO>
DO* CQPReportPage::CopyOf(CQLDlgData* data, int32_t kind) {
    CQPReportWizardDlgData* wizard = WizardData(data);
    return wizard != nullptr ? wizard->FindAs<DO>(kind) : nullptr;
}

// --- Check lists --------------------------------------------------------------------------------

void CQPReportCheckListPage::CreateList(QVBoxLayout* layout, const QString& heading) {
    list_ = new QTreeWidget(this);
    list_->setColumnCount(1);
    list_->setHeaderLabels({heading});
    list_->setRootIsDecorated(false);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_, 1);
    // The signal comes for programmatic changes too, hence the filling_ test. Only unchecking
    // matters: with A and B checked, unchecking A finds B and stops, then unchecking B finds
    // nothing and checks B again. That raises the signal once more, but the nested call returns at
    // once because the item is now checked.
    QObject::connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_ || item->checkState(0) != Qt::Unchecked) {
            return;
        }
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            if (list_->topLevelItem(i)->checkState(0) == Qt::Checked) {
                return;
            }
        }
        // The report needs at least one entry: the last one unchecked comes back.
        item->setCheckState(0, Qt::Checked);
    });
}

QTreeWidgetItem* CQPReportCheckListPage::AddItem(const QString& text, bool checked,
                                                 int32_t item_data) {
    // The item joins the list in its constructor, so setting its check state already raises
    // itemChanged. Without the flag, a first item added unchecked would be the only one in the
    // list and would be checked at once by the handler.
    filling_ = true;
    auto* item = new QTreeWidgetItem(list_, QStringList(text));
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // The value comes back in CopyControls: the column page stores an index into its columns, the
    // objects page an object id.
    item->setData(0, Qt::UserRole, item_data);
    filling_ = false;
    return item;
}

void CQPReportCheckListPage::ClearList() {
    filling_ = true;
    list_->clear();
    filling_ = false;
}

// No filling_ guard is needed, because the handler ignores items that become checked.
void CQPReportCheckListPage::CheckAll() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        list_->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
}

void CQPReportCheckListPage::DestroyControls() {
    list_ = nullptr;
}

// --- Column list ------------------------------------------------------------------------------

CQPReportColumnPage::CQPReportColumnPage(QWidget* parent)
    : CQPReportCheckListPage(kParamColumns, QObject::tr("Column list"), parent) {}

void CQPReportColumnPage::CreateControls() {
    QVBoxLayout* body = CreateFrame();
    CreateList(body, KeyedQText(texts::CaptionForColumnName, u"Column Name"));
    auto* sort_row = new QHBoxLayout;
    auto* sort_label = new QLabel(QObject::tr("Sort by:"), this);
    sort_ = new QComboBox(this);
    sort_label->setBuddy(sort_);
    descending_ = new QCheckBox(QObject::tr("By descent"), this);
    sort_row->addWidget(sort_label);
    sort_row->addWidget(sort_, 1);
    sort_row->addWidget(descending_);
    body->addLayout(sort_row);
}

void CQPReportColumnPage::ShowData(CQLDlgData* data) {
    auto* copy = CopyOf<CQPReportParamDOColumns>(data, kParamColumns);
    // Both widgets are emptied before the null test, so a missing copy leaves an empty list and
    // just the "-----" entry, not rows from earlier data.
    ClearList();
    sort_->clear();
    // The entry's data of -1 stands for no sorting and is what CopyControls then stores in
    // sort_column.
    sort_->addItem(QStringLiteral("-----"), -1);
    sort_->setCurrentIndex(0);
    if (copy == nullptr) {
        return;
    }
    for (size_t i = 0; i < copy->columns.size(); ++i) {
        const CQPReportParamDOColumns::Column& column = copy->columns[i];
        const int32_t index = static_cast<int32_t>(i);
        AddItem(Q(column.name), column.checked, index);
        if (column.sortable) {
            // The combo leaves out columns that are not sortable, so its positions differ from
            // column indices and the index travels as item data. If only column 2 of three is
            // sortable, it sits at position 1 with data 2; a sort_column of 2 then selects
            // position count() - 1, which is 1.
            sort_->addItem(Q(column.name), index);
            if (index == copy->sort_column) {
                sort_->setCurrentIndex(sort_->count() - 1);
            }
        }
    }
    descending_->setChecked(copy->descending != 0);
}

bool CQPReportColumnPage::CopyControls(CQLDlgData* data) {
    auto* copy = CopyOf<CQPReportParamDOColumns>(data, kParamColumns);
    if (copy == nullptr) {
        return true;
    }
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        const int32_t index = item->data(0, Qt::UserRole).toInt();
        // The stored index is checked against the copy passed in now, since that is the vector
        // about to be written.
        if (index < 0 || index >= static_cast<int32_t>(copy->columns.size())) {
            continue;
        }
        // A reference into the copy, so the assignment below changes the column itself.
        bool& checked = copy->columns[static_cast<size_t>(index)].checked;
        const bool shown = item->checkState(0) == Qt::Checked;
        // The copy is marked as changed only on a real difference, here and for the sort column
        // and direction below; finishing with untouched controls leaves it unmarked.
        if (checked != shown) {
            checked = shown;
            copy->SetChanged();
        }
    }
    // currentData gives the column index, not the combo position. A combo with no current entry
    // counts as no sorting.
    const int32_t sort = sort_->currentIndex() >= 0 ? sort_->currentData().toInt() : -1;
    if (sort != copy->sort_column) {
        copy->sort_column = sort;
        copy->SetChanged();
    }
    const int32_t descending = descending_->isChecked() ? 1 : 0;
    if (descending != copy->descending) {
        copy->descending = descending;
        copy->SetChanged();
    }
    return true;
}

// --- Projects and resources ---------------------------------------------------------------------

CQPReportObjectsPage::CQPReportObjectsPage(int32_t kind, QWidget* parent)
    : CQPReportCheckListPage(kind,
                             kind == kParamProjects ? QObject::tr("Select Project(s)")
                                                    : QObject::tr("Select Resource(s)"),
                             parent) {}

void CQPReportObjectsPage::CreateControls() {
    QVBoxLayout* body = CreateFrame();
    CreateList(body, GetKind() == kParamProjects
                         ? KeyedQText(texts::ProjectGridColumnName, u"Project Name")
                         : KeyedQText(texts::CaptionForResourceName, u"Resource Name"));
    auto* row = new QHBoxLayout;
    select_all_ = new QPushButton(QObject::tr("Select All"), this);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this one
    // in place of the wizard's default button.
    select_all_->setAutoDefault(false);
    row->addWidget(select_all_);
    row->addStretch(1);
    // The controls can be made again for another run, so the pointer is reset; null is how the
    // other methods know that the page has no divide box.
    divide_ = nullptr;
    if (GetKind() == kParamProjects) {
        divide_ = new QCheckBox(QObject::tr("Divide report by projects"), this);
        row->addWidget(divide_);
    }
    body->addLayout(row);
    QObject::connect(select_all_, &QPushButton::clicked, this, [this] { CheckAll(); });
}

void CQPReportObjectsPage::ShowData(CQLDlgData* data) {
    // Projects and resources share this base type, so one lookup by the page's kind serves both.
    // The divide option belongs to the projects type alone and needs the further cast below.
    auto* copy = CopyOf<CQPReportParamDOObjSelectItem>(data, GetKind());
    ClearList();
    if (copy == nullptr) {
        return;
    }
    for (const CQPReportParamDOObjSelectItem::Object& object : copy->objects) {
        AddItem(Q(object.name), copy->IsSelected(object.id), object.id);
    }
    if (divide_ != nullptr) {
        auto* projects = dynamic_cast<CQPReportParamDOProjects*>(copy);
        const bool offered = projects != nullptr && projects->can_divide;
        divide_->setEnabled(offered);
        // The box shows the opposite of not_divided. When dividing is not offered, it is disabled
        // and unchecked, and CopyControls then leaves not_divided as it was.
        divide_->setChecked(offered && !projects->not_divided);
    }
}

bool CQPReportObjectsPage::CopyControls(CQLDlgData* data) {
    auto* copy = CopyOf<CQPReportParamDOObjSelectItem>(data, GetKind());
    if (copy == nullptr) {
        return true;
    }
    // Unlike the column page, this one marks the copy without comparing, because the selection is
    // rebuilt from nothing each time. An id that was selected but has no row in the list is
    // dropped by that.
    copy->SetChanged();
    copy->selected.clear();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            copy->Select(item->data(0, Qt::UserRole).toInt());
        }
    }
    auto* projects = dynamic_cast<CQPReportParamDOProjects*>(copy);
    // The box is read only under the condition that enabled it; an unchecked disabled box would
    // otherwise be stored as a choice not to divide.
    if (projects != nullptr && divide_ != nullptr && projects->can_divide) {
        projects->not_divided = !divide_->isChecked();
    }
    return true;
}

// --- Period of date ---------------------------------------------------------------------------

CQPReportDatePeriodPage::CQPReportDatePeriodPage(QWidget* parent)
    : CQPReportPage(kParamDatePeriod, QObject::tr("Period of date"), parent) {}

void CQPReportDatePeriodPage::CreateControls() {
    QVBoxLayout* body = CreateFrame();
    auto* form = new QFormLayout;
    begin_ = new QDateEdit(this);
    end_ = new QDateEdit(this);
    // Both editors get the same fixed format, so the dates look the same whatever the locale.
    for (QDateEdit* edit : {begin_, end_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    form->addRow(QObject::tr("Begin:"), begin_);
    form->addRow(QObject::tr("End:"), end_);
    body->addLayout(form);
    body->addStretch(1);
}

void CQPReportDatePeriodPage::ShowData(CQLDlgData* data) {
    if (auto* copy = CopyOf<CQPReportParamDODatePeriod>(data, kParamDatePeriod)) {
        begin_->setDate(QLDateFromOle(copy->start));
        end_->setDate(QLDateFromOle(copy->end));
    }
}

bool CQPReportDatePeriodPage::CopyControls(CQLDlgData* data) {
    auto* copy = CopyOf<CQPReportParamDODatePeriod>(data, kParamDatePeriod);
    if (copy == nullptr) {
        return true;
    }
    const double start = DateOf(begin_, copy->start);
    const double end = DateOf(end_, copy->end);
    // Exact comparison of doubles works here because DateOf hands back the stored value itself
    // when the day is unchanged. Both ends are written together and marked once.
    if (start != copy->start || end != copy->end) {
        copy->start = start;
        copy->end = end;
        copy->SetChanged();
    }
    return true;
}

// --- Time interval and level tasks ------------------------------------------------------------

CQPReportChoicePage::CQPReportChoicePage(int32_t kind, QWidget* parent)
    : CQPReportPage(
          kind,
          kind == kParamTimeInterval ? QObject::tr("Time interval") : QObject::tr("Level tasks"),
          parent) {}

void CQPReportChoicePage::CreateControls() {
    QVBoxLayout* body = CreateFrame();
    choices_ = new QButtonGroup(this);
    const QStringList intervals{QObject::tr("Days"),       QObject::tr("Weeks"),
                                QObject::tr("Months"),     QObject::tr("Quarters"),
                                QObject::tr("Half years"), QObject::tr("Years")};
    const QStringList levels{QObject::tr("Only projects"), QObject::tr("Level 1"),
                             QObject::tr("Level 2"), QObject::tr("Level 3"), QObject::tr("All")};
    const QStringList& names = GetKind() == kParamTimeInterval ? intervals : levels;
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QRadioButton(names[i], this);
        // The button's id is the stored value, so the order of the names above is part of the
        // data's meaning: interval 3 is "Quarters" and level 4 is "All". Inserting or reordering
        // names would change what existing values show.
        choices_->addButton(button, i);
        body->addWidget(button);
    }
    body->addStretch(1);
}

// Answers a pointer into the wizard's copy, so ShowData reads and CopyControls writes the same
// field. A kind other than the time interval is treated as the task level.
int32_t* CQPReportChoicePage::Value(CQLDlgData* data) const {
    if (GetKind() == kParamTimeInterval) {
        auto* copy = CopyOf<CQPReportParamDOTimeInterval>(data, kParamTimeInterval);
        return copy != nullptr ? &copy->interval : nullptr;
    }
    auto* copy = CopyOf<CQPReportParamDOLevelTask>(data, kParamLevelTasks);
    return copy != nullptr ? &copy->level : nullptr;
}

void CQPReportChoicePage::ShowData(CQLDlgData* data) {
    const int32_t* value = Value(data);
    if (value == nullptr) {
        return;
    }
    // A value without a button, such as 9, leaves all buttons unchecked.
    if (QAbstractButton* button = choices_->button(*value)) {
        button->setChecked(true);
    }
}

bool CQPReportChoicePage::CopyControls(CQLDlgData* data) {
    int32_t* value = Value(data);
    const int32_t chosen = choices_->checkedId();
    // checkedId is -1 when no button is checked, so a value that ShowData could not display is
    // kept and not overwritten.
    if (value == nullptr || chosen < 0 || chosen == *value) {
        return true;
    }
    *value = chosen;
    // Value has just found a copy of this kind in the same data, so neither lookup is tested for
    // null again.
    WizardData(data)->Find(GetKind())->SetChanged();
    return true;
}

// --- Finish -----------------------------------------------------------------------------------

CQPReportFinishPage::CQPReportFinishPage(QWidget* parent)
    : CQPReportPage(hmp::dialogs::kReportFinishPage, QObject::tr("Finishing Report Generation"),
                    parent) {}

void CQPReportFinishPage::CreateControls() {
    QVBoxLayout* body = CreateFrame();
    body->addWidget(new QLabel(QObject::tr("The report will be written to:"), this));
    auto* row = new QHBoxLayout;
    path_ = new QLineEdit(this);
    // The path can be changed only through the browse button, so no typed text has to be checked.
    path_->setReadOnly(true);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setAutoDefault(false);
    row->addWidget(path_, 1);
    row->addWidget(browse_);
    body->addLayout(row);
    body->addStretch(1);
    QObject::connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CQPReportFinishPage::ShowData(CQLDlgData* data) {
    if (CQPReportWizardDlgData* wizard = WizardData(data)) {
        path_->setText(Q(hmp::dialogs::ProposeReportPath(wizard->output_path.GetValue(),
                                                         wizard->file_name, wizard->format)));
        // Brings the start of a long path into view, as setText leaves the cursor at the end.
        path_->setCursorPosition(0);
    }
}

void CQPReportFinishPage::OnBrowse() {
    CQPReportWizardDlgData* data = WizardData(GetSheetData());
    if (data == nullptr) {
        return;
    }
    auto* controller = dynamic_cast<CQPReportWizardDlgController*>(GetSheetController());
    IQPReportSaveDialog::Request request;
    request.filter = hmp::dialogs::ReportSaveFilter(data->format);
    const std::u16string extension = hmp::dialogs::ReportExtension(data->format);
    // Drops the leading dot, so ".abc" is passed on as "abc". The test for empty is needed because
    // substr(1) throws on an empty string.
    request.default_extension = extension.empty() ? extension : extension.substr(1);
    request.initial_name = data->file_name;
    if (controller != nullptr && controller->GetPreference() != nullptr) {
        request.initial_folder = controller->GetPreference()->GetReportPath();
    }
    IQPReportSaveDialog* dialog = controller != nullptr ? controller->GetSaveDialog() : nullptr;
    const std::optional<std::u16string> chosen =
        dialog != nullptr ? dialog->AskSavePath(request) : AskWithQt(window(), request);
    if (chosen) {
        // Only the edit is changed here. The data receives the path in CopyControls, so cancelling
        // the wizard drops the choice.
        path_->setText(Q(*chosen));
        path_->setCursorPosition(0);
    }
}

bool CQPReportFinishPage::CopyControls(CQLDlgData* data) {
    CQPReportWizardDlgData* wizard = WizardData(data);
    if (wizard == nullptr) {
        return true;
    }
    const std::u16string text = U(path_->text());
    // The comparison is with the stored path and not with the one first shown, so a path proposed
    // by ShowData is also stored when the user never browsed.
    if (text != wizard->output_path.GetValue()) {
        wizard->output_path = text;
        wizard->output_path.SetState(hmp::dialogs::kStateChanged);
    }
    return true;
}

// The page is made without a parent, so the caller owns it until a sheet takes it. An unknown kind
// gives null, which CQPPropertySheet::AddPage ignores.
CQPReportPage* CreateReportPage(int32_t kind) {
    switch (kind) {
        case kParamColumns:
            return new CQPReportColumnPage;
        case kParamProjects:
        case kParamResources:
            return new CQPReportObjectsPage(kind);
        case kParamDatePeriod:
            return new CQPReportDatePeriodPage;
        case kParamTimeInterval:
        case kParamLevelTasks:
            return new CQPReportChoicePage(kind);
        case hmp::dialogs::kReportFinishPage:
            return new CQPReportFinishPage;
        default:
            return nullptr;
    }
}
