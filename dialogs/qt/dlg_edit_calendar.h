#pragma once
// The working-time calendar dialog (dialog 7, "Edit Calendar"): the calendars of the document
// in a combo, the month view, the three day kinds and five rows of shift times. The month view
// commits the day controls to the old selection before each selection change; OK, Apply and a
// calendar change commit the current selection first and stay put when it is refused.

#include <QDialog>
#include <array>
#include <memory>

#include "dialogs/dialog.h"
#include "dialogs/edit_calendar_dlg_controller.h"
#include "ui/view/calendar_ctrl.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CWZRWndWin;

class CQPDlgEditCalendar : public QDialog, public CQLDialog, public IQPCalendarDayControls {
    Q_OBJECT

public:
    explicit CQPDlgEditCalendar(QWidget* parent = nullptr);
    ~CQPDlgEditCalendar() override;

    // The dialog shows the data only through the month view.
    bool ControlsToData() override { return true; }
    void DataToControls(CQLDlgData*) override {}
    void EnableControls(bool enable) override;
    int32_t DoModal() override;
    // The state of a fresh opening; DoModal runs it before the window shows.
    void InitDialog();

    // IQPCalendarDayControls.
    int32_t GetDayKind() const override;
    bool IsModified() const override { return modified_; }
    bool IsEdited() const override { return edited_; }
    std::u16string GetTimeText(bool start, int32_t row) const override;
    void FocusTimeEdit(bool start, int32_t row) override;
    void ShowDay(const SQPCalendarDayView& view) override;

    void SetModified(bool modified);
    void EnableShiftEdits(bool enable);

    CZRCalendarCtrl& MonthView() { return view_; }
    CWZRWndWin* MonthHost() const { return host_; }
    QComboBox* CalendarList() const { return calendars_; }
    QRadioButton* KindButton(int32_t kind) const { return kinds_[kind]; }
    QLineEdit* TimeEdit(bool start, int32_t row) const;
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CQPEditCalendarDlgController* Controller() const;
    CQPEditCalendarDlgData* Data() const;
    void OnKindClicked(int32_t kind);
    void OnCalendarChosen(int index);
    bool OnApply();
    void OnOk();
    // On focus out of an edited time: reformat what parses and check "Nondefault times".
    void ReformatTime(QLineEdit* edit);
    bool CommitCurrent();

    QComboBox* calendars_ = nullptr;
    CWZRWndWin* host_ = nullptr;
    std::array<QRadioButton*, 3> kinds_{};
    std::array<QLineEdit*, 5> starts_{};
    std::array<QLineEdit*, 5> ends_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    CZRCalendarCtrl view_;
    std::unique_ptr<CQPEditCalendarViewListener> listener_;
    bool attached_ = false;
    bool modified_ = false;
    bool edited_ = false;
    int shownCalendar_ = -1;
};
