#pragma once
// The controls of the task's general fields, shared by the General page of the task information
// sheet and by the General pane: name, duration, percent complete and milestone ("Info"),
// baseline and total cost ("Costs"), start, finish and deadline ("Dates"). The form places them
// itself for its width W: full-width controls end at W - 15, the spin edits at W - 33 with
// their 18-wide spin buttons there; heights never change.
//
// The form remembers what it last showed, so copying back assigns only the fields whose control
// the user changed: a mixed field shows the first task's value and stays mixed when untouched.

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/task_info_dlg_data.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class CQLSpinEditDuration;
class CQLSpinEditNumber;
class CQPTaskInfoDlgController;
class IQLFormatManager;

namespace hmp::dialogs {

// OLE dates (days since 30 December 1899) and calendar days.
QDate DateOfOle(double oleDate);
double OleOfDate(const QDate& date);

}  // namespace hmp::dialogs

class CQPTaskGeneralForm : public QWidget {
public:
    explicit CQPTaskGeneralForm(QWidget* parent = nullptr);
    ~CQPTaskGeneralForm() override;

    // The spin edits format with the document's format manager (may be null).
    void SetFormatManager(IQLFormatManager* formats);
    // Shows the values; enabling is left to the caller.
    void ShowData(const CQPTaskInfoDlgData& data, IQLFormatManager* formats);
    // Pane order: unit and value as one assignment, after the other fields; page order: the
    // duration before complete and base cost. Either way only changed controls are assigned.
    void CopyToData(CQPTaskInfoDlgData& data, CQPTaskInfoDlgController* controller, bool pane);
    // Empties the edits and clears the check boxes.
    void ClearControls();
    // Enables every control and static text.
    void EnableAll(bool enable);
    // The minimum height the controls need.
    static int RequiredHeight();

    QLineEdit* name = nullptr;
    CQLSpinEditDuration* duration = nullptr;
    CQLSpinEditNumber* percent = nullptr;
    QCheckBox* milestone = nullptr;
    CQLSpinEditNumber* baseCost = nullptr;
    QLineEdit* total = nullptr;
    QDateEdit* start = nullptr;
    QDateEdit* finish = nullptr;
    QCheckBox* deadlineCheck = nullptr;
    QDateEdit* deadline = nullptr;

    // Every widget that commits on losing the focus or on Enter, for the pane.
    std::vector<QWidget*> CommitWidgets() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout(int width);

    std::unique_ptr<CQLSpinEditDuration> durationEdit_;
    std::unique_ptr<CQLSpinEditNumber> percentEdit_;
    std::unique_ptr<CQLSpinEditNumber> baseCostEdit_;
    std::vector<QLabel*> labels_;
    std::vector<QLabel*> captions_;
    std::vector<QFrame*> lines_;

    // What ShowData put into the controls.
    struct Shown {
        std::u16string name;
        double duration = 0.0;
        int32_t unit = 2;
        double percent = 0.0;
        double baseCost = 0.0;
        QDate start, finish, deadline;
        bool milestone = false;
        bool deadlineCheck = false;
        double deadlineValue = 0.0;
    } shown_;
};
