/*
 * Presents a controller's column entries as check lines in a modal dialog and carries the marks
 * back on OK. DoModal fills the list through DataToControls before RunModal takes over; accept
 * then runs ControlsToData and, if that succeeds, the controller's Apply. Marks live in the list
 * widget until then, so Cancel leaves the data as it was. Lines and entries are matched by order
 * alone: line k stands for the k-th entry. The two bulk buttons change only through explicit
 * calls, as no signal of the list is connected to them.
 */
#include "dialogs/qt/dlg_grid_columns_customize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"

CCustomListCtrl::CCustomListCtrl(CQPDlgGridColumnsCustomize* dialog, QWidget* parent)
    : QTreeWidget(parent), dialog_(dialog) {}

void CCustomListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The view toggles a check box on release; count afterwards.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && dialog_ != nullptr) {
        dialog_->UpdateButtons();
    }
}

CQPDlgGridColumnsCustomize::CQPDlgGridColumnsCustomize(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Column Customization"));
    list_ = new CCustomListCtrl(this, this);
    list_->setObjectName(QStringLiteral("columns"));
    list_->setRootIsDecorated(false);
    list_->setColumnCount(1);
    list_->setHeaderLabels({QString()});
    list_->header()->setStretchLastSection(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(220, 240);
    selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    deselectAll_ = new QPushButton(QStringLiteral("Deselect All"), this);
    deselectAll_->setObjectName(QStringLiteral("deselectAll"));
    // Both pointers are null up to here; the call supplies the buttons that the layout and the
    // connections below use.
    hmp::dialogs::MakeOkCancel(this, ok_, cancel_);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addSpacing(12);
    buttons->addWidget(selectAll_);
    buttons->addWidget(deselectAll_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(selectAll_, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(deselectAll_, &QPushButton::clicked, this, [this] { DeselectAll(); });
    connect(ok_, &QPushButton::clicked, this, &CQPDlgGridColumnsCustomize::accept);
    connect(cancel_, &QPushButton::clicked, this, &CQPDlgGridColumnsCustomize::reject);
}

// Gives null when there is no controller or it is of another kind, so callers test the result
// before using it.
CQPGridColumnsCustomizeDlgController* CQPDlgGridColumnsCustomize::Controller() const {
    return dynamic_cast<CQPGridColumnsCustomizeDlgController*>(GetController());
}

bool CQPDlgGridColumnsCustomize::ControlsToData() {
    CQPGridColumnsCustomizeDlgController* controller = Controller();
    CQPGridColumnsCustomizeDlgData* data = controller ? controller->GetColumnsData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    // The entries are rebuilt under the line numbers, whatever keys they had before. Three lines
    // marked on, off, on give keys 0, 1, 2 with true, false, true. The captions are gone
    // afterwards, so this data can no longer label a list.
    data->columns.clear();
    for (int k = 0; k < list_->topLevelItemCount(); ++k) {
        data->columns[k] = {std::u16string(), list_->topLevelItem(k)->checkState(0) == Qt::Checked};
    }
    return true;
}

void CQPDlgGridColumnsCustomize::DataToControls(CQLDlgData* data) {
    auto* columns = dynamic_cast<CQPGridColumnsCustomizeDlgData*>(data);
    if (columns == nullptr) {
        return;
    }
    list_->clear();
    list_->setHeaderLabels({QString()});
    // Returning here also keeps begin() below from being dereferenced on an empty map.
    if (columns->columns.empty()) {
        selectAll_->setEnabled(false);
        deselectAll_->setEnabled(false);
        return;
    }
    list_->setHeaderLabels({QString::fromStdU16String(columns->columns.begin()->second.caption)});
    for (const auto& [position, entry] : columns->columns) {
        auto* line = new QTreeWidgetItem(
            list_, {QStringLiteral("  ") + QString::fromStdU16String(entry.caption)});
        line->setFlags((line->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        line->setCheckState(0, entry.visible ? Qt::Checked : Qt::Unchecked);
    }
    UpdateButtons();
}

void CQPDlgGridColumnsCustomize::EnableControls(bool enable) {
    list_->setEnabled(enable);
}

int32_t CQPDlgGridColumnsCustomize::DoModal() {
    EnableControls(true);
    CQPGridColumnsCustomizeDlgController* controller = Controller();
    // Without a controller this passes null, the cast in DataToControls fails and the list stays
    // as it is.
    DataToControls(controller ? controller->GetData() : nullptr);
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgGridColumnsCustomize::UpdateButtons() {
    const int count = list_->topLevelItemCount();
    int checked = 0;
    for (int k = 0; k < count; ++k) {
        if (list_->topLevelItem(k)->checkState(0) == Qt::Checked) {
            ++checked;
        }
    }
    // With 5 lines and 2 checked both buttons are enabled; with 5 checked only "Deselect All" is,
    // and with none checked only "Select All".
    selectAll_->setEnabled(checked < count);
    deselectAll_->setEnabled(checked > 0);
}

// Marks set from code do not pass through mouseReleaseEvent, so both callers set the button states
// themselves.
void CQPDlgGridColumnsCustomize::CheckAll(bool checked) {
    for (int k = 0; k < list_->topLevelItemCount(); ++k) {
        list_->topLevelItem(k)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CQPDlgGridColumnsCustomize::SelectAll() {
    CheckAll(true);
    selectAll_->setEnabled(false);
    deselectAll_->setEnabled(true);
}

void CQPDlgGridColumnsCustomize::DeselectAll() {
    CheckAll(false);
    selectAll_->setEnabled(true);
    deselectAll_->setEnabled(false);
}

void CQPDlgGridColumnsCustomize::accept() {
    // When there is no data object Apply is skipped, but the dialog still closes with the accepted
    // result.
    if (ControlsToData()) {
        if (CQPGridColumnsCustomizeDlgController* controller = Controller()) {
            controller->Apply();
        }
    }
    QDialog::accept();
}
