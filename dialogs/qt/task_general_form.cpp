/*
 * Builds the general task form, places its fields by row number and carries values between them
 * and the task's data. ShowData fills the fields and records in shown_ what they show. CopyToData
 * compares the editable fields with that record, writes just those that differ and brings the
 * record up to date, so ShowData has to come first. Values the user left alone are not rewritten,
 * which keeps detail the fields do not show, such as a date's time of day.
 */
#include "dialogs/qt/task_general_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <cmath>

#include "dialogs/task_info_dlg_controller.h"
#include "reports/format_manager.h"
#include "ui/qt/spin_edit.h"

namespace hmp::dialogs {

namespace {
// Day 0 of OLE automation dates, which count days and hold the time of day in the fraction.
const QDate kOleEpoch(1899, 12, 30);
}

// Drops the time of day: 45000.75 gives the date of day 45000, which OleOfDate turns back into
// 45000.0, midnight.
QDate DateOfOle(double oleDate) {
    return kOleEpoch.addDays(static_cast<qint64>(std::floor(oleDate)));
}

double OleOfDate(const QDate& date) {
    return static_cast<double>(kOleEpoch.daysTo(date));
}

}  // namespace hmp::dialogs

namespace {

using hmp::dialogs::DateOfOle;
using hmp::dialogs::OleOfDate;

constexpr int kLeft = 8;
constexpr int kFieldLeft = 104;
constexpr int kRowHeight = 22;
constexpr int kRowStep = 26;
constexpr int kSpinWidth = 18;
constexpr int kFullRightMargin = 15;
// This is kFullRightMargin plus kSpinWidth (15 + 18), so a spin button ends level with the
// full-width fields.
constexpr int kSpinRightMargin = 33;

// Rows of the form, top to bottom.
enum Row : int {
    kInfoCaption,
    kNameRow,
    kDurationRow,
    kPercentRow,
    kMilestoneRow,
    kCostsCaption,
    kBaseCostRow,
    kTotalRow,
    kDatesCaption,
    kStartRow,
    kFinishRow,
    kDeadlineRow,
    // Follows the last row and so equals the number of rows; RequiredHeight depends on it staying
    // last.
    kRowCount,
};

// Row 0 starts at 6 and row 11, the deadline, at 6 + 11 * 26 = 292.
int TopOf(int row) {
    return 6 + row * kRowStep;
}

QDateEdit* MakeDateEdit(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

}  // namespace

// The order of creation matters twice: Layout pairs captions and labels with rows by their index,
// and Qt's default tab order follows it.
CQPTaskGeneralForm::CQPTaskGeneralForm(QWidget* parent) : QWidget(parent) {
    const auto label = [this](const char* text) {
        auto* item = new QLabel(QString::fromUtf8(text), this);
        labels_.push_back(item);
        return item;
    };
    const auto caption = [this](const char* text) {
        auto* item = new QLabel(QString::fromUtf8(text), this);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        captions_.push_back(item);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        lines_.push_back(line);
    };
    caption("Info");
    caption("Costs");
    caption("Dates");
    label("Name:");
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("name"));
    label("Duration:");
    durationEdit_ = std::make_unique<CQLSpinEditDuration>(this);
    // The plain pointer only lends the edit out; durationEdit_ owns it. The same holds for percent
    // and baseCost.
    duration = durationEdit_.get();
    duration->Widget()->setObjectName(QStringLiteral("duration"));
    label("Complete:");
    percentEdit_ = std::make_unique<CQLSpinEditNumber>(this);
    percent = percentEdit_.get();
    percent->Widget()->setObjectName(QStringLiteral("percent"));
    percent->SetRange(0.0, 100.0);
    percent->SetPrintfFormat(u"%.0f");
    milestone = new QCheckBox(QStringLiteral("Milestone:"), this);
    // Puts the box to the right of its text, so the text lines up with the labels.
    milestone->setLayoutDirection(Qt::RightToLeft);
    milestone->setObjectName(QStringLiteral("milestone"));
    label("Baseline:");
    baseCostEdit_ = std::make_unique<CQLSpinEditNumber>(this);
    baseCost = baseCostEdit_.get();
    baseCost->Widget()->setObjectName(QStringLiteral("baseCost"));
    baseCost->SetRange(0.0, 9000000000.0);
    baseCost->SetPrintfFormat(u"%.2f");
    label("Total:");
    total = new QLineEdit(this);
    total->setReadOnly(true);
    total->setObjectName(QStringLiteral("total"));
    label("Start:");
    start = MakeDateEdit(this);
    start->setObjectName(QStringLiteral("start"));
    label("Finish:");
    finish = MakeDateEdit(this);
    finish->setObjectName(QStringLiteral("finish"));
    deadlineCheck = new QCheckBox(QStringLiteral("Deadline:"), this);
    deadlineCheck->setLayoutDirection(Qt::RightToLeft);
    deadlineCheck->setObjectName(QStringLiteral("deadlineCheck"));
    deadline = MakeDateEdit(this);
    deadline->setObjectName(QStringLiteral("deadline"));
    setMinimumHeight(RequiredHeight());
    // Places the fields before the first resize event comes.
    Layout(width());
}

CQPTaskGeneralForm::~CQPTaskGeneralForm() = default;

int CQPTaskGeneralForm::RequiredHeight() {
    // Twelve rows need 6 + 12 * 26 + 4 = 322 pixels.
    return TopOf(kRowCount) + 4;
}

// Leaves out the two check boxes and the read-only total.
std::vector<QWidget*> CQPTaskGeneralForm::CommitWidgets() const {
    return {name,    duration->Widget(), percent->Widget(), baseCost->Widget(), start, finish,
            deadline};
}

void CQPTaskGeneralForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout(event->size().width());
}

// Places everything by hand for the given width. At 300 the full fields run from 104 to 285, while
// a spin edit stops at 267 and its button fills the last 18 pixels.
void CQPTaskGeneralForm::Layout(int width) {
    const int full = width - kFullRightMargin;
    const int spin = width - kSpinRightMargin;
    const auto place = [](QWidget* widget, int left, int row, int right) {
        // The floor of 10 keeps the width positive in a narrow form: at width 100 the right edge
        // is 85, left of the field's start at 104.
        widget->setGeometry(left, TopOf(row), std::max(right - left, 10), kRowHeight);
    };
    // One row for each caption call in the constructor, in the same order; a further caption
    // without an entry here would read past the array.
    const int captionRows[] = {kInfoCaption, kCostsCaption, kDatesCaption};
    for (size_t i = 0; i < captions_.size(); ++i) {
        captions_[i]->adjustSize();
        const int top = TopOf(captionRows[i]);
        captions_[i]->move(kLeft, top + (kRowHeight - captions_[i]->height()) / 2);
        // The rule starts 6 pixels after the caption's text, so the caption has to be sized first.
        const int lineLeft = kLeft + captions_[i]->width() + 6;
        lines_[i]->setGeometry(lineLeft, top + kRowHeight / 2 - 1, std::max(full - lineLeft, 10),
                               2);
    }
    // Same pairing for the label calls. The milestone and deadline rows are absent because their
    // check boxes carry the text themselves.
    const int labelRows[] = {kNameRow,  kDurationRow, kPercentRow, kBaseCostRow,
                             kTotalRow, kStartRow,    kFinishRow};
    for (size_t i = 0; i < labels_.size(); ++i) {
        place(labels_[i], kLeft + 8, labelRows[i], kFieldLeft - 4);
    }
    place(name, kFieldLeft, kNameRow, full);
    const auto placeSpin = [&](CQLEdit* edit, int row) {
        place(edit->Widget(), kFieldLeft, row, spin);
        if (edit->Button() != nullptr) {
            edit->Button()->setGeometry(spin, TopOf(row), kSpinWidth, kRowHeight);
        }
    };
    placeSpin(duration, kDurationRow);
    placeSpin(percent, kPercentRow);
    place(milestone, kLeft + 8, kMilestoneRow, kFieldLeft + 16);
    // Replaces the width just set by place with the one the text and box need.
    milestone->setFixedWidth(milestone->sizeHint().width());
    placeSpin(baseCost, kBaseCostRow);
    place(total, kFieldLeft, kTotalRow, full);
    place(start, kFieldLeft, kStartRow, full);
    place(finish, kFieldLeft, kFinishRow, full);
    place(deadlineCheck, kLeft + 8, kDeadlineRow, kFieldLeft - 4);
    deadlineCheck->setFixedWidth(std::min(deadlineCheck->sizeHint().width(), kFieldLeft - 12));
    place(deadline, kFieldLeft, kDeadlineRow, full);
}

void CQPTaskGeneralForm::SetFormatManager(IQLFormatManager* formats) {
    duration->SetFormatter(formats);
    percent->SetFormatter(formats, kQLNumberPercent);
    baseCost->SetFormatter(formats, kQLNumberCost);
}

// Fills the fields from the data and takes the record CopyToData compares with. The format manager
// may be null here.
void CQPTaskGeneralForm::ShowData(const CQPTaskInfoDlgData& data, IQLFormatManager* formats) {
    // Comes first so that the values below are set with the formats in place.
    SetFormatManager(formats);
    shown_.name = data.name.GetValue();
    name->setText(QString::fromStdU16String(shown_.name));
    shown_.milestone = data.kind.GetValue() == hmp::dialogs::kKindMilestone;
    milestone->setChecked(shown_.milestone);
    shown_.deadlineCheck = data.hasDeadline.GetValue();
    deadlineCheck->setChecked(shown_.deadlineCheck);
    shown_.start = DateOfOle(data.start.GetValue());
    start->setDate(shown_.start);
    shown_.finish = DateOfOle(data.finish.GetValue());
    finish->setDate(shown_.finish);
    shown_.deadlineValue = data.deadline.GetValue();
    shown_.deadline = DateOfOle(shown_.deadlineValue);
    deadline->setDate(shown_.deadline);
    // Without a format manager the total is plain with two decimals, 1234.5 giving 1234.50.
    total->setText(formats != nullptr
                       ? QString::fromStdU16String(formats->FormatCost(data.cost.GetValue()))
                       : QString::number(data.cost.GetValue(), 'f', 2));
    duration->SetValue(data.duration.GetValue(), data.durationUnit.GetValue());
    // The record is read back from the edit, not taken from the data, so it holds the value as the
    // edit keeps it. Percent and baseline cost do the same.
    shown_.duration = duration->Value();
    shown_.unit = duration->GetUnit();
    // The data holds a fraction and the field a percentage: 0.25 shows as 25.
    percent->SetValue(data.complete.GetValue() * 100.0);
    shown_.percent = percent->Value();
    baseCost->SetValue(data.baseCost.GetValue());
    shown_.baseCost = baseCost->Value();
}

// Writes the user's changes to the data. Since the record moves along with each write, a second
// call without further edits writes nothing.
void CQPTaskGeneralForm::CopyToData(CQPTaskInfoDlgData& data, CQPTaskInfoDlgController* controller,
                                    bool pane) {
    const std::u16string typed = name->text().toStdU16String();
    if (typed != shown_.name) {
        shown_.name = typed;
        data.name = typed;
    }
    if (milestone->isChecked() != shown_.milestone) {
        shown_.milestone = milestone->isChecked();
        if (milestone->isChecked()) {
            // Clearing the box turns a milestone into a task but leaves a kind that is not a
            // milestone as it is.
            data.kind = hmp::dialogs::kKindMilestone;
        } else if (data.kind.GetValue() == hmp::dialogs::kKindMilestone) {
            data.kind = hmp::dialogs::kKindTask;
        }
    }
    if (deadlineCheck->isChecked() != shown_.deadlineCheck) {
        shown_.deadlineCheck = deadlineCheck->isChecked();
        data.hasDeadline = deadlineCheck->isChecked();
    }
    if (start->date() != shown_.start) {
        shown_.start = start->date();
        data.start = OleOfDate(start->date());
    }
    if (finish->date() != shown_.finish) {
        shown_.finish = finish->date();
        data.finish = OleOfDate(finish->date());
    }
    // A date edited while the box is off is not copied. The record stays as it was too, so the
    // edit is picked up by a later call with the box on.
    if (deadlineCheck->isChecked() && deadline->date() != shown_.deadline) {
        shown_.deadline = deadline->date();
        data.deadline = OleOfDate(deadline->date());
    }
    const auto copyDuration = [&] {
        const double value = duration->GetValue();
        const int32_t unit = duration->GetUnit();
        // A change of unit alone counts as a change, even with an equal value.
        if (value == shown_.duration && unit == shown_.unit) {
            return;
        }
        shown_.duration = value;
        shown_.unit = unit;
        // With a controller the duration goes through AssignDuration; without one, value and unit
        // are written straight to the data.
        if (controller != nullptr) {
            controller->AssignDuration(value, unit);
        } else {
            data.duration = value;
            data.durationUnit = unit;
        }
    };
    // The dialog copies the duration before percent and cost, the pane after them, so in the pane
    // AssignDuration runs with both already in the data.
    if (!pane) {
        copyDuration();
    }
    const double percentValue = percent->GetValue();
    if (percentValue != shown_.percent) {
        shown_.percent = percentValue;
        data.complete = percentValue * 0.01;
    }
    const double cost = baseCost->GetValue();
    if (cost != shown_.baseCost) {
        shown_.baseCost = cost;
        data.baseCost = cost;
    }
    if (pane) {
        copyDuration();
    }
}

// The date edits keep their dates, and shown_ keeps its old values. ShowData must run again before
// CopyToData, which would otherwise take the emptied fields for edits.
void CQPTaskGeneralForm::ClearControls() {
    name->clear();
    duration->SetText(u"");
    percent->SetText(u"");
    baseCost->SetText(u"");
    total->clear();
    milestone->setChecked(false);
    deadlineCheck->setChecked(false);
}

void CQPTaskGeneralForm::EnableAll(bool enable) {
    // Direct children are enough, as Qt passes the disabled state down to the widgets inside them.
    // The total stays read-only when enabled.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(enable);
    }
}
