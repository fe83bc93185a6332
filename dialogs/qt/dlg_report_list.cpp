/*
 * Shows the report catalogue as a tree and starts the generation of the chosen report. DoModal
 * loads the controls from the controller before the modal loop starts. Each tree item carries a
 * report id and a group index, with which OnSelectionChanged looks up the entry in the
 * controller's data to show its picture and description. OnGenerate copies the selection and the
 * format into that data and then has the controller apply it.
 */
#include "dialogs/qt/dlg_report_list.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/qt/modal.h"
#include "dialogs/qt/report_pictures.h"
#include "dialogs/report_list_dlg_controller.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace texts = hmp::services::texts;

namespace {

// Uses the fallback when there is no string manager or it has no text for the handle. The fallback
// must not be null, since a string is built from it.
QString KeyedQText(int32_t handle, const char16_t* fallback) {
    CZRStringManager* strings = GetStringManager();
    const char16_t* text = strings != nullptr ? strings->GetText(handle) : nullptr;
    return QString::fromStdU16String(text != nullptr ? text : fallback);
}

// Gives null without a controller, without data or with data of another type, so callers need one
// test.
CQPReportListDlgData* ListDataOf(CQLDialogController* controller) {
    return controller != nullptr ? dynamic_cast<CQPReportListDlgData*>(controller->GetData())
                                 : nullptr;
}

}  // namespace

CQPReportListDlg::CQPReportListDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Reports"));
    auto* grid = new QGridLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setMinimumSize(230, 300);
    grid->addWidget(tree_, 0, 0, 3, 1);

    picture_ = new QLabel(this);
    picture_->setFixedSize(185, 140);
    picture_->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(picture_, 0, 1);
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setFixedWidth(185);
    description_->setMinimumHeight(60);
    grid->addWidget(description_, 1, 1);

    auto* side = new QVBoxLayout;
    auto* format_label = new QLabel(tr("Output format:"), this);
    format_ = new QComboBox(this);
    format_label->setBuddy(format_);
    side->addWidget(format_label);
    side->addWidget(format_);
    side->addStretch(1);
    grid->addLayout(side, 2, 1);

    auto* buttons = new QDialogButtonBox(this);
    generate_ = buttons->addButton(tr("Generate..."), QDialogButtonBox::ActionRole);
    close_ = buttons->addButton(QDialogButtonBox::Close);
    generate_->setDefault(true);
    generate_->setAutoDefault(true);
    // A button with auto-default on becomes the default when it gets the focus. With it off here,
    // Generate stays the default even while Close has the focus.
    close_->setAutoDefault(false);
    grid->addWidget(buttons, 3, 0, 1, 2);

    // Connected before the tree is filled, so the selection made at the end of DataToControls
    // already updates the picture, the description and the Generate button.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(generate_, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

int32_t CQPReportListDlg::DoModal() {
    UpdateFromController();
    return hmp::dialogs::RunModal(*this);
}

void CQPReportListDlg::EnableControls(bool enable) {
    tree_->setEnabled(enable);
    format_->setEnabled(enable);
    // Enabling leaves the button alone, because whether it may be used depends on the selected
    // item; OnSelectionChanged decides that.
    if (!enable) {
        generate_->setEnabled(false);
    }
}

void CQPReportListDlg::DataToControls(CQLDlgData* data) {
    auto* list = dynamic_cast<CQPReportListDlgData*>(data);
    tree_->clear();
    picture_->clear();
    description_->clear();
    generate_->setEnabled(false);
    if (list != nullptr) {
        for (size_t g = 0; g < list->groups.size(); ++g) {
            const CQPReportObjectGroup& group = *list->groups[g];
            // Each group goes in front of the ones before it, and each report in front of the
            // reports before it.
            auto* group_item =
                new QTreeWidgetItem(QStringList(QString::fromStdU16String(group.name)));
            group_item->setData(0, kReportIdRole, 0);
            // Stores the position in the data, not the row in the tree. With three groups the tree
            // shows them as 2, 1, 0, so the top item holds index 2.
            group_item->setData(0, kGroupIndexRole, static_cast<int>(g));
            tree_->insertTopLevelItem(0, group_item);
            for (const auto& report : group.reports) {
                auto* item =
                    new QTreeWidgetItem(QStringList(QString::fromStdU16String(report->name)));
                item->setData(0, kReportIdRole, report->id);
                item->setData(0, kGroupIndexRole, -1);
                group_item->insertChild(0, item);
            }
            group_item->setExpanded(true);
        }
        // The top item is a group, so the selection handler leaves Generate disabled until the
        // user picks a report.
        if (tree_->topLevelItemCount() > 0) {
            tree_->setCurrentItem(tree_->topLevelItem(0));
        }
    }
    // The formats are added on the first load only; a later load would otherwise list them twice.
    // The number stored with each entry is what ControlsToData writes as the format.
    if (format_->count() == 0) {
        format_->addItem(KeyedQText(texts::ReportOutputHTML, u"HTML"), 1);
        format_->addItem(KeyedQText(texts::ReportOutputExcel, u"MS Excel"), 2);
        format_->addItem(KeyedQText(texts::ReportOutputRTF, u"Rich Text Format (RTF)"), 3);
    }
    format_->setCurrentIndex(0);
}

// With a group selected, the report id becomes 0. The format comes from the entry's stored number,
// not its position: the second entry, Excel, has index 1 and gives 2. With no entry chosen the
// format is 1.
bool CQPReportListDlg::ControlsToData() {
    CQPReportListDlgData* data = ListDataOf(GetController());
    if (data == nullptr) {
        return false;
    }
    if (QTreeWidgetItem* item = tree_->currentItem()) {
        data->report_id = item->data(0, kReportIdRole).toInt();
    }
    data->format = format_->currentIndex() >= 0 ? format_->currentData().toInt() : 1;
    return true;
}

void CQPReportListDlg::OnSelectionChanged() {
    QTreeWidgetItem* item = tree_->currentItem();
    CQPReportListDlgData* data = ListDataOf(GetController());
    if (item == nullptr || data == nullptr) {
        return;
    }
    const int32_t report_id = item->data(0, kReportIdRole).toInt();
    const int32_t group_index = item->data(0, kGroupIndexRole).toInt();
    // Reports carry group index -1 and groups 0 or more, so this allows generating for reports
    // alone.
    generate_->setEnabled(group_index < 0);
    if (const CQPReportObjectItem* entry = data->FindEntry(report_id, group_index)) {
        picture_->setPixmap(hmp::dialogs_qt::ReportPicture(entry->bitmap_id, picture_->size()));
        description_->setText(QString::fromStdU16String(entry->description));
    }
}

void CQPReportListDlg::OnGenerate() {
    // The data must hold the current selection before Apply, which gets no arguments.
    if (!generate_->isEnabled() || !ControlsToData()) {
        return;
    }
    if (CQLDialogController* controller = GetController()) {
        controller->Apply();
    }
}
