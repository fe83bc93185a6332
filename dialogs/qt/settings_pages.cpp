/*
 * Builds three pages of the settings sheet and moves values between their controls and a
 * CQPSettingsDlgData. CreateControls makes the widgets, ShowData fills them, CopyControls writes
 * them back, and DestroyControls frees the number edits the pages own. The calendar and save pages
 * also check their input in IsValid. While ShowData runs, showing_ is set, so the change signals
 * it causes do not mark the sheet as modified. Data of another type makes ShowData leave the
 * controls alone and CopyControls return false.
 */
#include "dialogs/qt/settings_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "dialogs/currency_samples.h"
#include "dialogs/qt/settings_sheet.h"
#include "dialogs/qt/spin_row.h"
#include "dialogs/qt/time_edit.h"
#include "dialogs/settings_dlg_controller.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "model/scheduling/default_calendar.h"
#include "platform/message_box.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/spin_edit.h"

namespace ids = hmp::dialogs;
namespace texts = hmp::services::texts;

namespace {

constexpr uint32_t kErrorIcon = 0x10;
// The application's title, the caption of the pages' refusals.
constexpr char16_t kApplicationTitle[] = u"Halvermoore Project";

// The index is the day number, with Sunday as 0. The day check boxes, IsWorkingDay and the stored
// week start all count this way, so reordering the names would change which day a stored number
// means.
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Makes a number edit without decimals for the given range. The caller owns the returned object,
// not the Qt parent, which is why each page keeps it as a member and resets it in DestroyControls.
std::unique_ptr<CQLSpinEditNumber> MakeNumber(QWidget* parent, const char* name, double low,
                                              double high) {
    auto edit = std::make_unique<CQLSpinEditNumber>(parent);
    edit->Widget()->setObjectName(QString::fromLatin1(name));
    edit->SetPrintfFormat(u"%.0f");
    edit->SetRange(low, high);
    return edit;
}

// Cuts towards zero instead of rounding, so 7.9 becomes 7. The value must fit an int32_t; the
// ranges passed to MakeNumber lie far below that limit.
int32_t Whole(double value) {
    return static_cast<int32_t>(std::trunc(value));
}

// Pairs the From and To texts row by row and keeps blank rows in their place. IsValid and
// CopyControls both read through here, so the check and the store see the same input. The result
// must not have more rows than kRows, since its size drives the loop.
ids::TimeRowTexts RowTexts(const std::array<CQPTimeEdit*, CQPSettingsCalendarPage::kRows>& starts,
                           const std::array<CQPTimeEdit*, CQPSettingsCalendarPage::kRows>& ends) {
    ids::TimeRowTexts rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = {starts[i]->GetText(), ends[i]->GetText()};
    }
    return rows;
}

// One chooser shared by every save page. As a static inside a function it is built at first use,
// so it can be set before any page exists; the reference lets SetFolderChooser assign to it.
CQPSettingsSavePage::FolderChooser& Chooser() {
    static CQPSettingsSavePage::FolderChooser chooser;
    return chooser;
}

}  // namespace

// Gives null for null data or data of another type, so callers must test the result before using
// it.
CQPSettingsDlgData* CQPSettingsPageBase::Settings(CQLDlgData* data) {
    return dynamic_cast<CQPSettingsDlgData*>(data);
}

void CQPSettingsPageBase::SetModified() {
    // Setting a control from ShowData fires the same signals as typing does; without this test,
    // merely opening a page would count as a change.
    if (showing_) {
        return;
    }
    // With no sheet, or a sheet of another class, the cast gives null and the call does nothing.
    if (auto* sheet = dynamic_cast<CQPSettingsSheet*>(GetSheet())) {
        sheet->SetModified();
    }
}

// --- General -----------------------------------------------------------------------------------

CQPSettingsGeneralPage::CQPSettingsGeneralPage(QWidget* parent)
    : CQPSettingsPageBase(QStringLiteral("General"), parent) {}

void CQPSettingsGeneralPage::CreateControls() {
    startup_ = new QCheckBox(QStringLiteral("Show startup dialog"), this);
    startup_->setObjectName(QStringLiteral("showStartup"));
    startView_ = new QComboBox(this);
    startView_->setObjectName(QStringLiteral("startView"));
    startView_->addItems({QStringLiteral("Gantt View"), QStringLiteral("Projects View")});
    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("currencySymbol"));
    costFormat_ = new QComboBox(this);
    costFormat_->setObjectName(QStringLiteral("costFormat"));
    digits_ = MakeNumber(this, "currencyDigits", 0, 8);

    auto* currency = new QGroupBox(QStringLiteral("Currency"), this);
    auto* grid = new QGridLayout(currency);
    grid->addWidget(new QLabel(QStringLiteral("Symbol:"), currency), 0, 0);
    grid->addWidget(symbol_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Placement:"), currency), 1, 0);
    grid->addWidget(costFormat_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Decimal digits:"), currency), 2, 0);
    grid->addLayout(hmp::dialogs::SpinRow(*digits_, 40), 2, 1);
    grid->setColumnStretch(2, 1);
    symbol_->setParent(currency);
    costFormat_->setParent(currency);

    auto* view_row = new QHBoxLayout;
    view_row->addWidget(new QLabel(QStringLiteral("Open new documents in:"), this));
    view_row->addWidget(startView_);
    view_row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startup_);
    layout->addLayout(view_row);
    layout->addWidget(currency);
    layout->addStretch();

    // The samples are rebuilt when editing ends, by Enter or by leaving the field, while
    // textChanged below reports the change at each keystroke.
    connect(symbol_, &QLineEdit::editingFinished, this, [this] { FillSamples(); });
    connect(digits_->Widget(), &QLineEdit::editingFinished, this, [this] { FillSamples(); });
    connect(symbol_, &QLineEdit::textChanged, this, [this] { SetModified(); });
    connect(digits_->Widget(), &QLineEdit::textChanged, this, [this] { SetModified(); });
    for (QComboBox* combo : {startView_, costFormat_}) {
        // Qt sends `activated` for a choice by the user but not for setCurrentIndex, so
        // FillSamples can refill the placement list without marking the sheet as modified.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] { SetModified(); });
    }
}

// The edit belongs to the page's smart pointer and is freed here; the other controls go with their
// Qt parents.
void CQPSettingsGeneralPage::DestroyControls() {
    digits_.reset();
}

// Rebuilds the placement list so that its entries show the current symbol and number of digits,
// keeping the chosen position.
void CQPSettingsGeneralPage::FillSamples() {
    if (costFormat_ == nullptr) {
        return;
    }
    // Read before clear(), which drops the selection; otherwise each change of symbol would throw
    // the user's placement back to the first entry.
    const int selected = costFormat_->currentIndex();
    const auto samples =
        ids::CurrencySamples(symbol_->text().toStdU16String(), Whole(digits_->GetValue()));
    costFormat_->clear();
    for (const std::u16string& sample : samples) {
        costFormat_->addItem(QString::fromStdU16String(sample));
    }
    // An empty list reports -1, as after the clear() in ShowData; the first entry is then chosen.
    costFormat_->setCurrentIndex(selected >= 0 ? selected : 0);
}

void CQPSettingsGeneralPage::ShowData(CQLDlgData* data) {
    const CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return;
    }
    showing_ = true;
    startup_->setChecked(settings->showStartupDialog);
    // The order matters: FillSamples reads the symbol and digits from the controls, so both must
    // be set first, and the stored placement can be selected only once the list has its entries
    // again.
    symbol_->setText(QString::fromStdU16String(settings->currencySymbol.GetValue()));
    digits_->SetValue(settings->currencyDigits.GetValue());
    costFormat_->clear();
    FillSamples();
    costFormat_->setCurrentIndex(settings->costFormat.GetValue());
    startView_->setCurrentIndex(settings->startView.GetValue());
    showing_ = false;
}

bool CQPSettingsGeneralPage::CopyControls(CQLDlgData* data) {
    CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return false;
    }
    settings->showStartupDialog = startup_->isChecked();
    settings->currencySymbol = symbol_->text().toStdU16String();
    // A combo box without a selection reports -1, which is stored as 0, the first entry.
    settings->costFormat = std::max(costFormat_->currentIndex(), 0);
    settings->currencyDigits = Whole(digits_->GetValue());
    settings->startView = std::max(startView_->currentIndex(), 0);
    return true;
}

// --- Default calendar --------------------------------------------------------------------------

CQPSettingsCalendarPage::CQPSettingsCalendarPage(QWidget* parent)
    : CQPSettingsPageBase(QStringLiteral("Default calendar"), parent) {}

void CQPSettingsCalendarPage::CreateControls() {
    auto* days = new QGroupBox(QStringLiteral("Working days"), this);
    auto* day_layout = new QVBoxLayout(days);
    for (size_t day = 0; day < days_.size(); ++day) {
        days_[day] = new QCheckBox(QString::fromLatin1(kDayNames[day]), days);
        days_[day]->setObjectName(QStringLiteral("day%1").arg(day));
        day_layout->addWidget(days_[day]);
        // `toggled` also fires when ShowData calls setChecked, so this connection relies on the
        // showing_ test in SetModified.
        connect(days_[day], &QCheckBox::toggled, this, [this] { SetModified(); });
    }

    auto* times = new QGroupBox(QStringLiteral("Working time"), this);
    auto* time_grid = new QGridLayout(times);
    time_grid->addWidget(new QLabel(QStringLiteral("From:"), times), 0, 0);
    time_grid->addWidget(new QLabel(QStringLiteral("To:"), times), 0, 1);
    for (int32_t row = 0; row < kRows; ++row) {
        auto* start = new CQPTimeEdit(times);
        auto* end = new CQPTimeEdit(times);
        start->setObjectName(QStringLiteral("start%1").arg(row));
        end->setObjectName(QStringLiteral("end%1").arg(row));
        start->setFixedWidth(64);
        end->setFixedWidth(64);
        // Grid row 0 holds the From and To headings, so time row 0 sits in grid row 1.
        time_grid->addWidget(start, row + 1, 0);
        time_grid->addWidget(end, row + 1, 1);
        starts_[static_cast<size_t>(row)] = start;
        ends_[static_cast<size_t>(row)] = end;
        for (CQPTimeEdit* edit : {start, end}) {
            connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(); });
        }
    }
    // The empty row below the last time row takes the spare height and keeps the edits together at
    // the top.
    time_grid->setRowStretch(kRows + 1, 1);

    weekStart_ = new QComboBox(this);
    weekStart_->setObjectName(QStringLiteral("weekStart"));
    for (const char* name : kDayNames) {
        weekStart_->addItem(QString::fromLatin1(name));
    }
    connect(weekStart_, QOverload<int>::of(&QComboBox::activated), this, [this] { SetModified(); });
    hoursPerDay_ = MakeNumber(this, "hoursPerDay", 1, 24);
    hoursPerWeek_ = MakeNumber(this, "hoursPerWeek", 1, 168);
    daysPerMonth_ = MakeNumber(this, "daysPerMonth", 1, 31);
    auto* figures = new QGridLayout;
    figures->addWidget(new QLabel(QStringLiteral("Week starts on:"), this), 0, 0);
    figures->addWidget(weekStart_, 0, 1);
    // Borrowed pointers for the loop below; the members made just above remain the owners.
    const std::pair<const char*, CQLSpinEditNumber*> numbers[] = {
        {"Hours per day:", hoursPerDay_.get()},
        {"Hours per week:", hoursPerWeek_.get()},
        {"Days per month:", daysPerMonth_.get()},
    };
    // Row 0 holds the week start. After the three numbers `row` is 4, the first free row, which
    // then takes the spare height.
    int row = 1;
    for (const auto& [label, edit] : numbers) {
        figures->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        figures->addLayout(hmp::dialogs::SpinRow(*edit, 48), row, 1);
        connect(edit->Widget(), &QLineEdit::textChanged, this, [this] { SetModified(); });
        ++row;
    }
    figures->setRowStretch(row, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(days);
    layout->addWidget(times);
    layout->addLayout(figures, 1);
}

void CQPSettingsCalendarPage::DestroyControls() {
    hoursPerDay_.reset();
    hoursPerWeek_.reset();
    daysPerMonth_.reset();
}

void CQPSettingsCalendarPage::ShowData(CQLDlgData* data) {
    const CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return;
    }
    showing_ = true;
    hoursPerDay_->SetValue(settings->hoursPerDay.GetValue());
    hoursPerWeek_->SetValue(settings->hoursPerWeek.GetValue());
    daysPerMonth_->SetValue(settings->daysPerMonth.GetValue());
    weekStart_->setCurrentIndex(settings->weekStart.GetValue());
    CQPDefaultCalendar* calendar = settings->calendar;
    // Without a calendar the days are unchecked and, through a count of 0, the time rows are
    // blank.
    for (int32_t day = 0; day < 7; ++day) {
        days_[static_cast<size_t>(day)]->setChecked(calendar != nullptr &&
                                                    calendar->IsWorkingDay(day));
    }
    const int32_t count = calendar != nullptr ? calendar->GetWorkingIntervalCount() : 0;
    for (int32_t i = 0; i < kRows; ++i) {
        CQPTimeEdit* start = starts_[static_cast<size_t>(i)];
        CQPTimeEdit* end = ends_[static_cast<size_t>(i)];
        // With two intervals, rows 0 and 1 are filled and those from 2 on are cleared, so no times
        // from an earlier display remain.
        if (i < count) {
            const SQPWorkingInterval interval = calendar->GetWorkingInterval(i);
            start->SetTime(interval.start);
            end->SetTime(interval.end);
        } else {
            start->Clear();
            end->Clear();
        }
    }
    showing_ = false;
}

bool CQPSettingsCalendarPage::IsValid() const {
    // Before CreateControls has run there are no edits to read, so the base class decides.
    if (!IsCreated()) {
        return CQPSettingsPageBase::IsValid();
    }
    const ids::SQPTimeRowsRead read = ids::ReadTimeRows(RowTexts(starts_, ends_));
    if (read.error != ids::kTimeRowsOk) {
        // The message is built from the read result, and returning false after it reports the page
        // as invalid.
        ShowMessageBox(ids::TimeRowsMessage(read), kApplicationTitle, 0);
        return false;
    }
    return true;
}

bool CQPSettingsCalendarPage::CopyControls(CQLDlgData* data) {
    CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return false;
    }
    // The rows are read again because IsValid does not keep its result. Returning here comes
    // before the first write, so unreadable times leave the settings and the calendar as they
    // were.
    const ids::SQPTimeRowsRead read = ids::ReadTimeRows(RowTexts(starts_, ends_));
    if (read.error != ids::kTimeRowsOk) {
        return false;
    }
    // Without a calendar the days and times are dropped, but the figures below are still stored.
    if (settings->calendar != nullptr) {
        std::array<bool, 7> working{};
        for (size_t day = 0; day < working.size(); ++day) {
            working[day] = days_[day]->isChecked();
        }
        // Writes straight into the calendar that the data points to, times and days together;
        // `working` uses the same day numbers as the check boxes.
        ids::StoreWorkingWeek(*settings->calendar, read.intervals, working);
    }
    settings->hoursPerDay = Whole(hoursPerDay_->GetValue());
    settings->hoursPerWeek = Whole(hoursPerWeek_->GetValue());
    settings->daysPerMonth = Whole(daysPerMonth_->GetValue());
    settings->weekStart = std::max(weekStart_->currentIndex(), 0);
    return true;
}

// --- Save --------------------------------------------------------------------------------------

CQPSettingsSavePage::CQPSettingsSavePage(QWidget* parent)
    : CQPSettingsPageBase(QStringLiteral("Save"), parent) {}

// Replaces the folder dialog for every save page. An empty function brings back Qt's own dialog,
// since OnBrowse tests for that.
void CQPSettingsSavePage::SetFolderChooser(FolderChooser chooser) {
    Chooser() = std::move(chooser);
}

void CQPSettingsSavePage::CreateControls() {
    auto* reports = new QGroupBox(QStringLiteral("Reports folder"), this);
    folder_ = new QLineEdit(reports);
    folder_->setObjectName(QStringLiteral("reportFolder"));
    // The path cannot be typed, so a new one comes through OnBrowse, which makes sure it ends in a
    // slash.
    folder_->setReadOnly(true);
    browse_ = new QPushButton(QStringLiteral(">>"), reports);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setFixedWidth(32);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then open
    // the folder dialog.
    browse_->setAutoDefault(false);
    auto* folder_row = new QHBoxLayout(reports);
    folder_row->addWidget(folder_, 1);
    folder_row->addWidget(browse_);
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });

    auto* autosave_box = new QGroupBox(QStringLiteral("Auto-save"), this);
    autosave_ = new QCheckBox(QStringLiteral("Autosave every:"), autosave_box);
    autosave_->setObjectName(QStringLiteral("autosave"));
    minutes_ = MakeNumber(autosave_box, "autosaveMinutes", 0, 120);
    activeOnly_ = new QRadioButton(QStringLiteral("Active only"), autosave_box);
    allUnsaved_ = new QRadioButton(QStringLiteral("All unsaved"), autosave_box);
    existingName_ = new QRadioButton(QStringLiteral("Save with existing name"), autosave_box);
    copy_ = new QRadioButton(QStringLiteral("Save as a copy"), autosave_box);
    activeOnly_->setObjectName(QStringLiteral("activeOnly"));
    allUnsaved_->setObjectName(QStringLiteral("allUnsaved"));
    existingName_->setObjectName(QStringLiteral("existingName"));
    copy_->setObjectName(QStringLiteral("saveCopy"));
    // The four radio buttons share one parent, where Qt would treat them as a single exclusive
    // set. Two groups let the user pick one scope and one naming independently.
    auto* scope = new QButtonGroup(autosave_box);
    scope->addButton(activeOnly_);
    scope->addButton(allUnsaved_);
    auto* naming = new QButtonGroup(autosave_box);
    naming->addButton(existingName_);
    naming->addButton(copy_);
    auto* grid = new QGridLayout(autosave_box);
    auto* minutes_row = hmp::dialogs::SpinRow(*minutes_, 48);
    // The check box goes in first and shifts the items already in the row by one; index 3 for the
    // label counts from that new order, so these two calls cannot be swapped.
    minutes_row->insertWidget(0, autosave_);
    minutes_row->insertWidget(3, new QLabel(QStringLiteral("minutes"), autosave_box));
    grid->addLayout(minutes_row, 0, 0, 1, 2);
    grid->addWidget(activeOnly_, 1, 0);
    grid->addWidget(allUnsaved_, 2, 0);
    grid->addWidget(existingName_, 1, 1);
    grid->addWidget(copy_, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reports);
    layout->addWidget(autosave_box);
    layout->addStretch();

    // `clicked` comes from the user and not from setChecked, so ShowData has to call
    // EnableAutosave itself.
    connect(autosave_, &QCheckBox::clicked, this, [this] {
        EnableAutosave();
        SetModified();
    });
    connect(minutes_->Widget(), &QLineEdit::textChanged, this, [this] { SetModified(); });
    // Connects one radio button to the value it stands for, 0 or 1, the same numbers CopyControls
    // stores.
    auto radio = [this](QRadioButton* button, bool scope_group, int32_t value) {
        // Group and value are captured by copy because the parameters are gone by the time the
        // button is clicked. The settings are fetched at each click, so the comparison uses the
        // data the sheet holds then.
        connect(button, &QRadioButton::clicked, this, [this, scope_group, value] {
            const CQPSettingsDlgData* settings = Settings(GetSheetData());
            if (settings == nullptr) {
                return;
            }
            const int32_t current = scope_group ? settings->autosaveScope.GetValue()
                                                : settings->autosaveNaming.GetValue();
            // Clicking the option that is already stored is no change: with a stored scope of 1,
            // "All unsaved" does nothing here and "Active only" marks the sheet.
            if (current != value) {
                SetModified();
            }
        });
    };
    radio(activeOnly_, true, 0);
    radio(allUnsaved_, true, 1);
    radio(existingName_, false, 0);
    radio(copy_, false, 1);
}

void CQPSettingsSavePage::DestroyControls() {
    minutes_.reset();
}

// Makes the minutes and the four options follow the check box. They are just disabled, so their
// values are still there when autosave is switched on again.
void CQPSettingsSavePage::EnableAutosave() {
    const bool on = autosave_->isChecked();
    minutes_->Enable(on);
    for (QRadioButton* radio : {activeOnly_, allUnsaved_, existingName_, copy_}) {
        radio->setEnabled(on);
    }
}

void CQPSettingsSavePage::OnBrowse() {
    const QString title = QStringLiteral("Pick a Directory");
    // A chooser that has been set takes the place of Qt's dialog, which otherwise starts in the
    // current folder.
    QString chosen = Chooser() ? Chooser()(this, title)
                               : QFileDialog::getExistingDirectory(this, title, folder_->text());
    // An empty result means the dialog was cancelled; the old folder stays and nothing is marked.
    if (chosen.isEmpty()) {
        return;
    }
    // Report files are named folder + file name.
    if (!chosen.endsWith(QLatin1Char('/'))) {
        // So "/data/reports" becomes "/data/reports/", while a path that already ends in a slash,
        // such as "/", stays as it is.
        chosen += QLatin1Char('/');
    }
    folder_->setText(chosen);
    // Called directly because the folder field has no change signal connected.
    SetModified();
}

void CQPSettingsSavePage::ShowData(CQLDlgData* data) {
    const CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return;
    }
    showing_ = true;
    folder_->setText(QString::fromStdU16String(settings->reportFolder.GetValue()));
    const int32_t minutes = settings->autosaveTime.GetValue();
    // There is no separate on/off setting: 0 minutes means that autosave is off.
    autosave_->setChecked(minutes != 0);
    minutes_->SetValue(minutes);
    // Any scope other than 0 counts as "All unsaved". An exclusive group ignores unchecking its
    // checked button, so when the choice changes it is the setChecked(true) of the pair that
    // switches it; the naming pair below works alike.
    activeOnly_->setChecked(settings->autosaveScope.GetValue() == 0);
    allUnsaved_->setChecked(settings->autosaveScope.GetValue() != 0);
    existingName_->setChecked(settings->autosaveNaming.GetValue() == 0);
    copy_->setChecked(settings->autosaveNaming.GetValue() != 0);
    // Needed after the setChecked calls, which do not send `clicked`; otherwise the enabled state
    // would still be that of the previous display.
    EnableAutosave();
    showing_ = false;
}

bool CQPSettingsSavePage::IsValid() const {
    if (!IsCreated()) {
        return CQPSettingsPageBase::IsValid();
    }
    // Looks at the disk at each check, so a folder that was removed after it was chosen is refused
    // too, as is an empty path.
    if (!QFileInfo::exists(folder_->text())) {
        ShowMessageBox(hmp::dialogs::KeyedText(texts::MessageInvalidReportFolder),
                       kApplicationTitle, kErrorIcon);
        return false;
    }
    return true;
}

bool CQPSettingsSavePage::CopyControls(CQLDlgData* data) {
    CQPSettingsDlgData* settings = Settings(data);
    if (settings == nullptr) {
        return false;
    }
    settings->reportFolder = folder_->text().toStdU16String();
    // Scope and naming are written only while autosave is on. Switching it off stores 0 minutes
    // and leaves both as they were, so the earlier choice is shown again at the next display.
    if (autosave_->isChecked()) {
        settings->autosaveTime = Whole(minutes_->GetValue());
        settings->autosaveScope = allUnsaved_->isChecked() ? 1 : 0;
        settings->autosaveNaming = copy_->isChecked() ? 1 : 0;
    } else {
        settings->autosaveTime = 0;
    }
    return true;
}
