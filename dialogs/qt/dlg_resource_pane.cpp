/*
 * Edits the name, type, cost, group and e-mail of the selected resources. The cost field shows
 * formatted text, so its real values are kept apart in rate_ and unit_: typing updates the rate,
 * picking an entry updates the unit, and FormatCostText writes both back as text. DataToControls
 * loads the controls and these values, and ControlsToData passes them to the data's setters. While
 * loading_ is set, changes made by the pane itself are not taken for the user's.
 */
#include "dialogs/qt/dlg_resource_pane.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "dialogs/resource_pane_dlg_controller.h"
#include "model/resources/resource_interface.h"
#include "reports/format_manager.h"

namespace {
constexpr int kWorkListHeight = 6;
}  // namespace

CQPDlgResourcePane::CQPDlgResourcePane(QWidget* parent) : CQPFieldPane(parent) {
    setObjectName(QStringLiteral("ResourcePane"));
    const QString texts[] = {tr("Name:"), tr("Type:"), tr("Cost:"), tr("Group:"), tr("E-Mail:")};
    QLabel* labels[5] = {};
    for (int i = 0; i < 5; ++i) {
        labels[i] = new QLabel(texts[i], this);
    }
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("ResourceName"));
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("ResourceType"));
    cost_ = new QComboBox(this);
    cost_->setObjectName(QStringLiteral("ResourceCost"));
    cost_->setEditable(true);
    cost_->setInsertPolicy(QComboBox::NoInsert);
    group_ = new QLineEdit(this);
    group_->setObjectName(QStringLiteral("ResourceGroup"));
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("ResourceEmail"));
    // The line edit inside the cost box is an object of its own, so a filter on the box alone
    // would miss events sent to it.
    for (QWidget* widget : {static_cast<QWidget*>(name_), static_cast<QWidget*>(type_),
                            static_cast<QWidget*>(cost_), static_cast<QWidget*>(cost_->lineEdit()),
                            static_cast<QWidget*>(group_), static_cast<QWidget*>(email_)}) {
        widget->installEventFilter(this);
    }
    connect(cost_->lineEdit(), &QLineEdit::textEdited, this, &CQPDlgResourcePane::OnCostEdited);
    connect(cost_, &QComboBox::activated, this, &CQPDlgResourcePane::OnCostUnitPicked);
    connect(type_, &QComboBox::activated, this, &CQPDlgResourcePane::OnTypePicked);
    SetRows({{labels[0], name_},
             {labels[1], type_},
             {labels[2], cost_},
             {labels[3], group_},
             {labels[4], email_}});
}

CQPDlgResourcePane::~CQPDlgResourcePane() = default;

CQPResourcePaneDlgController* CQPDlgResourcePane::Controller() const {
    return dynamic_cast<CQPResourcePaneDlgController*>(GetController());
}

// Returns false without resource data, or when the pane was destroyed during the writes. While
// loading, or with invalid data, it writes nothing and returns true.
bool CQPDlgResourcePane::ControlsToData() {
    CQPResourcePaneDlgController* controller = Controller();
    CQPResourcePaneDlgData* data = controller != nullptr ? controller->GetResourceData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    if (loading_ || !data->IsValid()) {
        return true;
    }
    // Read everything first: each write may reload the data and the controls.
    const std::u16string name = name_->text().toStdU16String();
    const int type_index = type_->currentIndex();
    // Rate and unit come from the members, because the cost field holds text formatted for
    // display.
    const double rate = rate_;
    const int32_t unit = unit_;
    const std::u16string group = group_->text().toStdU16String();
    const std::u16string email = email_->text().toStdU16String();
    // The writes can lead to the pane's destruction; the guard is what makes the return value
    // correct then.
    QPointer<CQPDlgResourcePane> self(this);
    data->SetName(name);
    // No entry: several types are shown and none was picked.
    if (type_index >= 0 && controller->GetResourceData() == data) {
        // The index depends on the order in which DataToControls adds the two types: material
        // first, work second.
        data->SetType(type_index == 0 ? kQPResourceMaterial : kQPResourceWork);
    }
    data->SetStandardRate(rate);
    data->SetRateUnit(unit);
    data->SetGroup(group);
    data->SetEmail(email);
    return self != nullptr;
}

void CQPDlgResourcePane::EnableControls(bool enable) {
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setEnabled(enable);
    }
    if (!enable) {
        // Keeps ControlsToData from storing the emptied fields as if the user had cleared them.
        loading_ = true;
        name_->clear();
        group_->clear();
        email_->clear();
        type_->clear();
        cost_->clear();
        cost_->setEditText(QString());
        loading_ = false;
        if (CQPResourcePaneDlgController* controller = Controller()) {
            controller->DropFormatManager();
        }
    }
}

void CQPDlgResourcePane::DataToControls(CQLDlgData* data) {
    auto* resource = dynamic_cast<CQPResourcePaneDlgData*>(data);
    if (resource == nullptr) {
        return;
    }
    loading_ = true;
    name_->setText(QString::fromStdU16String(resource->name.GetValue()));
    type_->clear();
    cost_->clear();
    // Must be set before the cost entries are built and the cost text is formatted, as both depend
    // on it.
    material_ = resource->IsMaterial();
    const IQLFormatManager* formats = Controller() ? Controller()->GetFormatManager() : nullptr;
    if (formats != nullptr) {
        type_->addItem(QString::fromStdU16String(formats->GetResourceTypeName(false)));
        type_->addItem(QString::fromStdU16String(formats->GetResourceTypeName(true)));
        const int32_t type = resource->type.GetValue();
        // No common type gives index -1, which ControlsToData skips, so the differing types stay
        // as they are. Type 0 selects the first entry and any other the second.
        type_->setCurrentIndex(type == CQPResourcePaneDlgData::kNoType ? -1 : (type == 0 ? 0 : 1));
        for (const std::u16string& entry : hmp::dialogs::CostUnitEntries(*formats, material_)) {
            cost_->addItem(QString::fromStdU16String(entry));
        }
        // Adding the first entry to an empty combo box makes it current. The entries only offer
        // units, so none stays chosen and FormatCostText supplies the text.
        cost_->setCurrentIndex(-1);
    }
    group_->setText(QString::fromStdU16String(resource->group.GetValue()));
    email_->setText(QString::fromStdU16String(resource->email.GetValue()));
    rate_ = resource->standardRate.GetValue();
    unit_ = resource->rateUnit.GetValue();
    FormatCostText();
    loading_ = false;
}

void CQPDlgResourcePane::FormatCostText() {
    CQPResourcePaneDlgController* controller = Controller();
    const IQLFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    if (formats == nullptr || controller->GetData() == nullptr) {
        return;
    }
    // DataToControls calls this with loading_ already set; restoring the old value instead of
    // clearing it keeps that load guarded to its end.
    const bool was_loading = loading_;
    loading_ = true;
    cost_->setEditText(
        QString::fromStdU16String(hmp::dialogs::CostFieldText(*formats, material_, rate_, unit_)));
    cost_->setMaxVisibleItems(material_ ? 1 : kWorkListHeight);
    loading_ = was_loading;
}

void CQPDlgResourcePane::OnCostEdited(const QString& text) {
    if (loading_) {
        return;
    }
    double rate = 0.0;
    // Text that can't be read as a cost leaves the last readable rate in place, and that rate is
    // what gets stored.
    if (hmp::dialogs::ReadCostText(text.toStdU16String(), rate)) {
        rate_ = rate;
    }
}

void CQPDlgResourcePane::OnCostUnitPicked(int index) {
    if (loading_ || index < 0) {
        return;
    }
    // A material's single entry names no time unit: its stored unit stays.
    if (!material_) {
        // For work the entry's position is the unit itself: picking the third entry sets unit 2.
        unit_ = index;
    }
    // The combo box puts the entry's text into the field after this signal: the field is
    // rewritten once it is done.
    QMetaObject::invokeMethod(this, &CQPDlgResourcePane::OnUnitPickDone, Qt::QueuedConnection);
}

void CQPDlgResourcePane::OnUnitPickDone() {
    // Clearing the index also empties the field, so the text has to be formatted after it. It also
    // leaves no unit entry marked as current.
    cost_->setCurrentIndex(-1);
    FormatCostText();
    ControlsToData();
}

void CQPDlgResourcePane::OnTypePicked(int) {
    // A picked type is stored at once, together with the other fields, without waiting for the
    // focus to leave.
    if (!loading_) {
        ControlsToData();
    }
}
