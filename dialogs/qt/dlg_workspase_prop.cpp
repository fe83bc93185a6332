/*
 * Builds the workspace properties form and carries its six values between the controls and the
 * controller's data. DoModal fills the controls through DataToControls and runs the dialog; accept
 * writes them back through ControlsToData and has the controller apply them, while Cancel leaves
 * the data alone. The position combo depends on two other controls: its entries are samples made
 * from the symbol and digits as they stand, so RebuildPositionList runs when either edit loses the
 * focus and while the dialog is filled. Rebuilding empties the combo, so the selection has to be
 * put back afterwards.
 */
#include "dialogs/qt/dlg_workspase_prop.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "dialogs/currency_samples.h"
#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/spin_row.h"
#include "dialogs/workspase_prop_dlg_controller.h"
#include "ui/qt/spin_edit.h"

namespace {

// The list maps positions to entries one to one.
int IndexOfPosition(int32_t position) {
    // A stored position outside 0..3, such as 4, gives -1, which leaves the combo with nothing
    // selected.
    return position >= 0 && position < 4 ? position : -1;
}
int32_t PositionOfIndex(int index) {
    // An empty selection (-1) is stored as position 0.
    return index >= 0 && index < 4 ? index : 0;
}

// A number edit that reports leaving the field after it has read what was typed.
class LeavingSpinEdit : public CQLSpinEditNumber {
public:
    LeavingSpinEdit(QWidget* parent, std::function<void()> left)
        : CQLSpinEditNumber(parent), left_(std::move(left)) {}
    void OnKillFocus() override {
        // The base call has to come first: the callback reads this edit through GetValue and would
        // otherwise build the samples with the old number of digits.
        CQLNumberEdit::OnKillFocus();
        if (left_) {
            left_();
        }
    }

private:
    std::function<void()> left_;
};

// Reports when the widget it is installed on loses the focus. The dialog makes it with that widget
// as its parent, so Qt deletes the two together.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> left)
        : QObject(parent), left_(std::move(left)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && left_) {
            left_();
        }
        // False passes the event on, so the widget still does its own focus-out work.
        return false;
    }

private:
    std::function<void()> left_;
};

QLabel* Label(QWidget* parent, const char* text) {
    return new QLabel(QString::fromLatin1(text), parent);
}

QHBoxLayout* Heading(QWidget* parent, const char* text) {
    auto* row = new QHBoxLayout;
    row->addWidget(Label(parent, text));
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line, 1);
    return row;
}

void SetUpNumber(CQLSpinEditNumber& edit, const char* name, double minimum, double maximum) {
    edit.Widget()->setObjectName(QString::fromLatin1(name));
    edit.SetPrintfFormat(u"%.0f");
    edit.SetRange(minimum, maximum);
    edit.Widget()->setFixedWidth(60);
    edit.Widget()->show();
}

// The cast cuts towards zero, so 7.9 becomes 7.
int32_t Whole(CQLSpinEditNumber& edit) {
    return static_cast<int32_t>(edit.GetValue());
}

}  // namespace

CQPDlgWorkspaseProp::CQPDlgWorkspaseProp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Workspace properties"));
    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    // The callback uses position_ and digits_, which are made further down; it can wait for them
    // because the focus can't be lost before the dialog is shown.
    symbol_->installEventFilter(new FocusOutFilter(symbol_, [this] { RebuildPositionList(); }));
    position_ = new QComboBox(this);
    position_->setObjectName(QStringLiteral("position"));
    position_->setMinimumWidth(120);
    digits_ = std::make_unique<LeavingSpinEdit>(this, [this] { RebuildPositionList(); });
    SetUpNumber(*digits_, "digits", 0.0, 8.0);
    hoursPerDay_ = std::make_unique<CQLSpinEditNumber>(this);
    SetUpNumber(*hoursPerDay_, "hoursPerDay", 1.0, 24.0);
    hoursPerWeek_ = std::make_unique<CQLSpinEditNumber>(this);
    SetUpNumber(*hoursPerWeek_, "hoursPerWeek", 1.0, 168.0);
    daysPerMonth_ = std::make_unique<CQLSpinEditNumber>(this);
    SetUpNumber(*daysPerMonth_, "daysPerMonth", 1.0, 31.0);

    auto* grid = new QGridLayout;
    grid->addLayout(Heading(this, "Currency"), 0, 0, 1, 2);
    grid->addWidget(Label(this, "Currency symbol:"), 1, 0);
    grid->addWidget(symbol_, 1, 1);
    grid->addWidget(Label(this, "Currency position:"), 2, 0);
    grid->addWidget(position_, 2, 1);
    grid->addWidget(Label(this, "Decimal digits:"), 3, 0);
    grid->addLayout(hmp::dialogs::SpinRow(*digits_), 3, 1);
    grid->addLayout(Heading(this, "Other"), 4, 0, 1, 2);
    grid->addWidget(Label(this, "Hours per day:"), 5, 0);
    grid->addLayout(hmp::dialogs::SpinRow(*hoursPerDay_), 5, 1);
    grid->addWidget(Label(this, "Hours per week:"), 6, 0);
    grid->addLayout(hmp::dialogs::SpinRow(*hoursPerWeek_), 6, 1);
    grid->addWidget(Label(this, "Days per month:"), 7, 0);
    grid->addLayout(hmp::dialogs::SpinRow(*daysPerMonth_), 7, 1);

    // Both pointers are null until this call, so the layout and the connections have to follow it.
    hmp::dialogs::MakeOkCancel(this, ok_, cancel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CQPDlgWorkspaseProp::accept);
    connect(cancel_, &QPushButton::clicked, this, &CQPDlgWorkspaseProp::reject);
}

// Defined here, where CQLSpinEditNumber is a complete type: the header only declares it, and
// unique_ptr can't delete an incomplete type.
CQPDlgWorkspaseProp::~CQPDlgWorkspaseProp() = default;

CQPWorkspasePropDlgController* CQPDlgWorkspaseProp::Controller() const {
    return dynamic_cast<CQPWorkspasePropDlgController*>(GetController());
}

void CQPDlgWorkspaseProp::RebuildPositionList() {
    // Read before clear(), which drops the selection. With entry 2 selected, entry 2 is selected
    // again under its new text; with none (-1), entry 0 is.
    const int selected = position_->currentIndex();
    const auto samples = hmp::dialogs::CurrencySamples(symbol_->text().toStdU16String(),
                                                       static_cast<int>(digits_->GetValue()));
    position_->clear();
    for (const std::u16string& sample : samples) {
        position_->addItem(QString::fromStdU16String(sample));
    }
    position_->setCurrentIndex(selected >= 0 ? selected : 0);
}

void CQPDlgWorkspaseProp::DataToControls(CQLDlgData* data) {
    auto* values = dynamic_cast<CQPWorkspasePropDlgData*>(data);
    if (values == nullptr) {
        return;
    }
    symbol_->setText(QString::fromStdU16String(values->symbol.GetValue()));
    digits_->SetValue(values->digits.GetValue());
    hoursPerDay_->SetValue(values->hoursPerDay.GetValue());
    hoursPerWeek_->SetValue(values->hoursPerWeek.GetValue());
    daysPerMonth_->SetValue(values->daysPerMonth.GetValue());
    // The samples need the symbol and digits set above. The stored position goes in last, because
    // the rebuild selects the earlier entry again, or 0.
    RebuildPositionList();
    position_->setCurrentIndex(IndexOfPosition(values->position.GetValue()));
}

bool CQPDlgWorkspaseProp::ControlsToData() {
    CQPWorkspasePropDlgController* controller = Controller();
    if (controller == nullptr) {
        return false;
    }
    CQPWorkspasePropDlgData* data = controller->GetWorkspaceData();
    if (data == nullptr) {
        return true;
    }
    data->symbol = symbol_->text().toStdU16String();
    data->position = PositionOfIndex(position_->currentIndex());
    data->digits = Whole(*digits_);
    data->hoursPerDay = Whole(*hoursPerDay_);
    data->hoursPerWeek = Whole(*hoursPerWeek_);
    data->daysPerMonth = Whole(*daysPerMonth_);
    return true;
}

int32_t CQPDlgWorkspaseProp::DoModal() {
    if (CQPWorkspasePropDlgController* controller = Controller()) {
        DataToControls(controller->GetData());
    }
    symbol_->setFocus();
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgWorkspaseProp::accept() {
    // Apply runs only after ControlsToData succeeded, which takes a controller; the dialog closes
    // either way.
    if (ControlsToData()) {
        if (CQPWorkspasePropDlgController* controller = Controller()) {
            controller->Apply();
        }
    }
    QDialog::accept();
}
