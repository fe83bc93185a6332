/*
 * Runs the modal dialog for the units and alignment of two timescale tiers and the count of the
 * bottom one. DoModal loads the controls from the controller's data. A unit picked afterwards goes
 * through units_, which keeps the last accepted pair; a refused pick brings a message and is
 * undone in the combo box. OK checks the pair once more together with the count, writes the data
 * and lets the controller apply it.
 */
#include "dialogs/qt/dlg_time_scale.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/spin_row.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "platform/message_box.h"
#include "ui/qt/spin_edit.h"

namespace {

QComboBox* MakeCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
    }
    return combo;
}

// The position in the list is the value stored in the data, from 0 for Years to 8 for Minutes, so
// entries must not be reordered or inserted without changing those values too.
QComboBox* MakeUnits(QWidget* parent, const char* name) {
    return MakeCombo(parent, name,
                     {"Years", "Half Years", "Quarters", "Months", "Thirds Of Months", "Weeks",
                      "Days", "Hours", "Minutes"});
}

// Positions are stored here as well: 0 is Left, 1 is Center and 2 is Right.
QComboBox* MakeAlign(QWidget* parent, const char* name) {
    return MakeCombo(parent, name, {"Left", "Center", "Right"});
}

QLabel* Heading(QWidget* parent, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    return label;
}

QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

CQPDlgTimeScale::CQPDlgTimeScale(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Timescale"));
    topUnits_ = MakeUnits(this, "topUnits");
    topAlign_ = MakeAlign(this, "topAlign");
    bottomUnits_ = MakeUnits(this, "bottomUnits");
    bottomAlign_ = MakeAlign(this, "bottomAlign");
    count_ = std::make_unique<CQLSpinEditNumber>(this);
    count_->Widget()->setObjectName(QStringLiteral("count"));
    count_->SetPrintfFormat(u"%.0f");
    // The upper limit of 100 holds only until a bottom unit is loaded or picked; from then on
    // MaxTierCount sets it.
    count_->SetRange(1.0, 100.0);

    auto* grid = new QGridLayout;
    auto* top_heading = new QHBoxLayout;
    top_heading->addWidget(Heading(this, "Top Tier Formatting"));
    top_heading->addWidget(Line(this), 1);
    grid->addLayout(top_heading, 0, 0, 1, 6);
    grid->addWidget(Heading(this, "Units:"), 1, 0);
    grid->addWidget(topUnits_, 1, 1);
    grid->addWidget(Heading(this, "Align:"), 1, 4);
    grid->addWidget(topAlign_, 1, 5);
    auto* bottom_heading = new QHBoxLayout;
    bottom_heading->addWidget(Heading(this, "Bottom Tier Formatting"));
    bottom_heading->addWidget(Line(this), 1);
    grid->addLayout(bottom_heading, 2, 0, 1, 6);
    grid->addWidget(Heading(this, "Units:"), 3, 0);
    grid->addWidget(bottomUnits_, 3, 1);
    grid->addWidget(Heading(this, "Count:"), 3, 2);
    grid->addLayout(hmp::dialogs::SpinRow(*count_, 48, false), 3, 3);
    grid->addWidget(Heading(this, "Align:"), 3, 4);
    grid->addWidget(bottomAlign_, 3, 5);

    hmp::dialogs::MakeOkCancel(this, ok_, cancel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Connected only after the lists are filled, because adding the first item to an empty combo
    // box already changes its index from -1 to 0 and would call the handlers.
    connect(topUnits_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { OnTopUnitsChange(index); });
    connect(bottomUnits_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { OnBottomUnitsChange(index); });
    // OK does not go straight to accept, so that OnOk can refuse the values and keep the dialog
    // open.
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CQPDlgTimeScale::~CQPDlgTimeScale() = default;

CQPTimeScaleDlgController* CQPDlgTimeScale::Controller() const {
    return dynamic_cast<CQPTimeScaleDlgController*>(GetController());
}

void CQPDlgTimeScale::InitDialog() {
    CQPTimeScaleDlgController* controller = Controller();
    if (controller != nullptr && controller->GetData() != nullptr) {
        DataToControls(controller->GetData());
    }
}

int32_t CQPDlgTimeScale::DoModal() {
    InitDialog();
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgTimeScale::DataToControls(CQLDlgData* base) {
    auto* data = dynamic_cast<CQPTimeScaleDlgData*>(base);
    if (data == nullptr) {
        return;
    }
    units_.Reset(data->topUnits.GetValue(), data->bottomUnits.GetValue());
    // Without the blockers, setting the indexes would run the change handlers, which could show
    // the mismatch message or alter the count's range in the middle of loading. They last until
    // the end of the method.
    const QSignalBlocker top(topUnits_);
    const QSignalBlocker bottom(bottomUnits_);
    topUnits_->setCurrentIndex(data->topUnits.GetValue());
    bottomUnits_->setCurrentIndex(data->bottomUnits.GetValue());
    topAlign_->setCurrentIndex(data->topAlign.GetValue());
    bottomAlign_->setCurrentIndex(data->bottomAlign.GetValue());
    // The limit depends on the bottom unit, so it is set before the value; otherwise the count
    // would meet the limit of the unit shown before.
    count_->SetRange(1.0, hmp::dialogs::MaxTierCount(data->bottomUnits.GetValue()));
    count_->SetValue(data->bottomCount.GetValue());
}

bool CQPDlgTimeScale::ControlsToData() {
    CQPTimeScaleDlgController* controller = Controller();
    CQPTimeScaleDlgData* data = controller != nullptr ? controller->GetTimeScaleData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    data->topUnits = topUnits_->currentIndex();
    data->bottomUnits = bottomUnits_->currentIndex();
    data->topAlign = topAlign_->currentIndex();
    data->bottomAlign = bottomAlign_->currentIndex();
    // The edit works with a double and shows no decimals; the cast drops any fraction.
    data->bottomCount = static_cast<int32_t>(count_->GetValue());
    return true;
}

void CQPDlgTimeScale::ShowTierSizeMismatch() {
    const char16_t* text = GetStringManager()->GetText(hmp::services::texts::MessageTimescaleError);
    ShowMessageBox(text != nullptr ? text : u"", u"", 0x100);
}

void CQPDlgTimeScale::OnTopUnitsChange(int index) {
    // Without data there is no loaded pair to check against, so the pick is left in the combo box
    // unchecked.
    if (Controller() == nullptr || Controller()->GetData() == nullptr) {
        return;
    }
    if (!units_.ChooseTop(index)) {
        ShowTierSizeMismatch();
        // Going back to the last accepted unit changes the index again. The blocker keeps that
        // from entering this handler a second time.
        const QSignalBlocker blocker(topUnits_);
        topUnits_->setCurrentIndex(units_.Top());
    }
}

void CQPDlgTimeScale::OnBottomUnitsChange(int index) {
    if (Controller() == nullptr || Controller()->GetData() == nullptr) {
        return;
    }
    if (!units_.ChooseBottom(index)) {
        ShowTierSizeMismatch();
        const QSignalBlocker blocker(bottomUnits_);
        bottomUnits_->setCurrentIndex(units_.Bottom());
        // The earlier unit is back, so its count limit still applies and the range is left alone.
        return;
    }
    // The shown value stays; the edit clamps it when it next commits.
    const std::u16string shown = count_->GetText();
    count_->SetRange(1.0, hmp::dialogs::MaxTierCount(index));
    count_->SetText(shown);
}

void CQPDlgTimeScale::OnOk() {
    // The edit commits its text: the value read, clamped to the range, is what it shows.
    count_->SetValue(count_->GetValue());
    const int32_t count = static_cast<int32_t>(count_->GetValue());
    // The change handlers checked the units without the count, so the pair is checked here again
    // with it. On failure nothing has been written and the dialog stays open for a correction.
    if (!hmp::dialogs::IsValidTierPair(topUnits_->currentIndex(), bottomUnits_->currentIndex(),
                                       count)) {
        ShowTierSizeMismatch();
        return;
    }
    // The data must be complete before Apply, which takes no arguments and so depends on what the
    // controller already holds. The dialog closes last.
    ControlsToData();
    if (CQPTimeScaleDlgController* controller = Controller()) {
        controller->Apply();
    }
    accept();
}
