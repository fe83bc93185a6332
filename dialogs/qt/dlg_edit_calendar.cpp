/*
 * Lets the user mark days in a month view as default, nondefault or nonworking and type up to five
 * shifts for them. InitDialog loads the controller's calendars and gives view_ a fresh listener
 * that works with this dialog's day controls. User input raises modified_ and edited_, and ShowDay
 * lowers them again when it refills the controls. OnApply, OnOk and a change of calendar go
 * through CommitCurrent first and go on only if it succeeds. The view joins its host at the first
 * showEvent, which DoModal reaches after InitDialog.
 */
#include "dialogs/qt/dlg_edit_calendar.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"
#include "dialogs/time_text.h"
#include "framework/services/date_time.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/window_view.h"

namespace {

QString ToQt(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

}  // namespace

CQPDlgEditCalendar::CQPDlgEditCalendar(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Calendar"));
    calendars_ = new QComboBox(this);
    calendars_->setObjectName(QStringLiteral("calendars"));
    host_ = new CWZRWndWin(this);
    host_->setObjectName(QStringLiteral("month"));
    host_->setFixedSize(224, 172);

    auto* kinds_box = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Set selected day(s) as:"), this);
    label->setObjectName(QStringLiteral("kindLabel"));
    kinds_box->addWidget(label);
    const char* const texts[] = {"Default", "Nondefault times", "Nonworking day"};
    for (int32_t kind = 0; kind < 3; ++kind) {
        kinds_[kind] = new QRadioButton(QString::fromLatin1(texts[kind]), this);
        kinds_[kind]->setObjectName(QStringLiteral("kind%1").arg(kind));
        kinds_box->addWidget(kinds_[kind]);
        // clicked comes from the user, not from setChecked, so ShowDay and ReformatTime can check
        // a button without running OnKindClicked.
        connect(kinds_[kind], &QRadioButton::clicked, this, [this, kind] { OnKindClicked(kind); });
    }
    auto* times = new QGridLayout;
    for (int32_t row = 0; row < 5; ++row) {
        starts_[row] = new QLineEdit(this);
        ends_[row] = new QLineEdit(this);
        starts_[row]->setObjectName(QStringLiteral("start%1").arg(row));
        ends_[row]->setObjectName(QStringLiteral("end%1").arg(row));
        for (QLineEdit* edit : {starts_[row], ends_[row]}) {
            edit->setFixedWidth(56);
            // Focus loss of each time edit arrives in eventFilter, which hands the edit to
            // ReformatTime.
            edit->installEventFilter(this);
            // textEdited is silent on setText, so filling the rows from ShowDay does not count as
            // an edit.
            connect(edit, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        }
        times->addWidget(starts_[row], row, 0);
        times->addWidget(new QLabel(QStringLiteral("-"), this), row, 1);
        times->addWidget(ends_[row], row, 2);
    }
    kinds_box->addLayout(times);
    kinds_box->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(calendars_);
    left->addWidget(host_);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(kinds_box);

    hmp::dialogs::MakeOkCancel(this, ok_, cancel_);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(QStringLiteral("apply"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    // activated reports the user's choice alone; the setCurrentIndex calls in InitDialog and
    // OnCalendarChosen do not lead back here.
    connect(calendars_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnCalendarChosen(index); });
}

CQPDlgEditCalendar::~CQPDlgEditCalendar() {
    // Members die before the QDialog base deletes its child widgets, so host_ and its view would
    // outlive view_. Both links are cut here while both ends still exist.
    view_.SetListener(nullptr);
    if (attached_ && host_->GetView() != nullptr) {
        host_->GetView()->RemoveListener(&view_);
    }
}

CQPEditCalendarDlgController* CQPDlgEditCalendar::Controller() const {
    return dynamic_cast<CQPEditCalendarDlgController*>(GetController());
}

CQPEditCalendarDlgData* CQPDlgEditCalendar::Data() const {
    CQPEditCalendarDlgController* controller = Controller();
    return controller != nullptr ? controller->GetCalendarData() : nullptr;
}

// Rows run from 0 to 4; any other row gives null, which GetTimeText turns into an empty text and
// FocusTimeEdit ignores.
QLineEdit* CQPDlgEditCalendar::TimeEdit(bool start, int32_t row) const {
    if (row < 0 || row >= 5) {
        return nullptr;
    }
    return start ? starts_[row] : ends_[row];
}

void CQPDlgEditCalendar::InitDialog() {
    apply_->setEnabled(false);
    modified_ = edited_ = false;
    listener_ = std::make_unique<CQPEditCalendarViewListener>(Controller(), this);
    view_.SetListener(nullptr);
    calendars_->clear();
    CQPEditCalendarDlgController* controller = Controller();
    if (controller != nullptr) {
        for (IQPCalendarMS* calendar : controller->GetCalendars()) {
            // The calendar pointer travels as void* in the item's data, and OnCalendarChosen casts
            // it back to the same type. The combo does not own the calendar.
            calendars_->addItem(ToQt(calendar->GetName()),
                                QVariant::fromValue(static_cast<void*>(calendar)));
        }
    }
    // -1 stands for no calendar shown and stays when the list is empty.
    shownCalendar_ = -1;
    if (calendars_->count() > 0) {
        calendars_->setCurrentIndex(0);
        shownCalendar_ = 0;
        if (CQPEditCalendarDlgData* data = Data()) {
            data->SelectCalendar(controller->GetCalendars().front());
        }
    }
    view_.SetFirstDayOfWeek(controller != nullptr ? controller->GetWeekStart() : 0);
    CZRDateTime today;
    today.SetToToday();
    view_.SetDate(today.ToOleDate());
    view_.ClearSelection();
    // The listener joins after the date and the cleared selection are in place, so setting those
    // up does not pass through it.
    view_.SetListener(listener_.get());
    view_.Refresh();
    EnableControls(calendars_->count() > 0);
    // Must follow EnableControls: ShowDay sets the kinds and the time edits anew from its view,
    // while the combo keeps the state just given to it.
    ShowDay(SQPCalendarDayView{});
}

void CQPDlgEditCalendar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The month view lays itself out once, when attached: only now has its host its size.
    if (!attached_) {
        host_->Create();
        host_->GetView()->AddListener(&view_);
        // Keeps later showings from attaching the view a second time, and tells the destructor
        // that there is a listener to remove.
        attached_ = true;
        view_.Refresh();
    }
}

int32_t CQPDlgEditCalendar::DoModal() {
    InitDialog();
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgEditCalendar::EnableControls(bool enable) {
    calendars_->setEnabled(enable);
    for (QRadioButton* kind : kinds_) {
        kind->setEnabled(enable);
    }
    EnableShiftEdits(enable);
}

void CQPDlgEditCalendar::EnableShiftEdits(bool enable) {
    for (int32_t row = 0; row < 5; ++row) {
        starts_[row]->setEnabled(enable);
        ends_[row]->setEnabled(enable);
    }
}

// Passing false lowers the flag but leaves Apply as it is. Changes already committed for one day
// still wait for Apply when another day is shown, so the button goes off only in InitDialog and
// after a successful OnApply.
void CQPDlgEditCalendar::SetModified(bool modified) {
    modified_ = modified;
    if (modified) {
        apply_->setEnabled(true);
    }
}

// With no button checked, as ShowDay leaves them for a view without focus, the answer is kNone.
int32_t CQPDlgEditCalendar::GetDayKind() const {
    for (int32_t kind = 0; kind < 3; ++kind) {
        if (kinds_[kind]->isChecked()) {
            return kind;
        }
    }
    return kNone;
}

std::u16string CQPDlgEditCalendar::GetTimeText(bool start, int32_t row) const {
    QLineEdit* edit = TimeEdit(start, row);
    return edit != nullptr ? edit->text().toStdU16String() : std::u16string();
}

void CQPDlgEditCalendar::FocusTimeEdit(bool start, int32_t row) {
    if (QLineEdit* edit = TimeEdit(start, row)) {
        edit->setFocus(Qt::OtherFocusReason);
    }
}

void CQPDlgEditCalendar::ShowDay(const SQPCalendarDayView& view) {
    for (QRadioButton* kind : kinds_) {
        kind->setEnabled(view.hasFocus);
    }
    // Exclusive buttons cannot all be cleared while exclusive.
    for (QRadioButton* kind : kinds_) {
        kind->setAutoExclusive(false);
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        // With focus and dayKind 1, only kinds_[1] ends up checked; without focus, or with a
        // dayKind outside 0 to 2, none does.
        kinds_[kind]->setChecked(view.hasFocus && kind == view.dayKind);
    }
    for (QRadioButton* kind : kinds_) {
        kind->setAutoExclusive(true);
    }
    EnableShiftEdits(view.hasFocus && view.shiftsEnabled);
    for (int32_t row = 0; row < 5; ++row) {
        starts_[row]->setText(view.hasFocus ? ToQt(view.starts[row]) : QString());
        ends_[row]->setText(view.hasFocus ? ToQt(view.ends[row]) : QString());
    }
    // The controls now match the view, so nothing in them waits to be committed. The flags are set
    // directly, which leaves the Apply button alone.
    modified_ = false;
    edited_ = false;
}

void CQPDlgEditCalendar::OnKindClicked(int32_t kind) {
    SetModified(true);
    EnableShiftEdits(kind != kNonworking);
}

// edited_ is shared by the ten edits and stays set until the next ShowDay or InitDialog, so after
// one edit, focus loss in any of them comes through here. Text that does not parse stays as typed
// but still counts as modified.
void CQPDlgEditCalendar::ReformatTime(QLineEdit* edit) {
    if (!edited_) {
        return;
    }
    SetModified(true);
    double time = 0.0;
    if (hmp::dialogs::ParseTimeOfDay(edit->text().toStdU16String(), &time)) {
        edit->setText(ToQt(hmp::dialogs::FormatTimeOfDay(time)));
        kinds_[kNondefault]->setChecked(true);
    }
}

bool CQPDlgEditCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            ReformatTime(edit);
        }
    }
    // The event is passed on after the reformatting, so the edit still handles its own loss of
    // focus.
    return QDialog::eventFilter(watched, event);
}

bool CQPDlgEditCalendar::CommitCurrent() {
    // Before the first InitDialog there is no listener and nothing to commit, which counts as
    // success.
    return listener_ == nullptr || listener_->CommitCurrent(&view_);
}

void CQPDlgEditCalendar::OnCalendarChosen(int index) {
    if (index == shownCalendar_) {
        return;
    }
    if (!CommitCurrent()) {
        // The combo has already moved to the new entry when this runs, so a refused commit has to
        // put the old one back to match the data.
        calendars_->setCurrentIndex(shownCalendar_);
        return;
    }
    shownCalendar_ = index;
    if (CQPEditCalendarDlgData* data = Data()) {
        data->SelectCalendar(
            static_cast<IQPCalendarMS*>(calendars_->itemData(index).value<void*>()));
    }
    view_.Refresh();
    if (listener_ != nullptr) {
        // The focus day may have another kind or other shifts in the new calendar, so the day
        // controls are filled again.
        listener_->ShowFocusDay(&view_);
    }
}

// The result tells OnOk whether it may close. A refused commit leaves the Apply button and the
// controller untouched.
bool CQPDlgEditCalendar::OnApply() {
    if (!CommitCurrent()) {
        return false;
    }
    if (CQPEditCalendarDlgController* controller = Controller()) {
        controller->Apply();
    }
    apply_->setEnabled(false);
    view_.Refresh();
    return true;
}

void CQPDlgEditCalendar::OnOk() {
    if (OnApply()) {
        accept();
    }
}
