#pragma once
// The preferences sheet's pages. General: the start-up screen, the view a new document opens
// in and the cost format with its four samples. Default calendar: working days, five working
// intervals, week start and the working-time figures. Save: the report folder and auto-save.
// A change of a control marks the sheet modified, except the start-up screen box.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "dialogs/qt/property_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CQLSpinEditNumber;
class CQPSettingsDlgData;
class CQPTimeEdit;

class CQPSettingsPageBase : public CQPPropertyPage {
public:
    using CQPPropertyPage::CQPPropertyPage;

protected:
    static CQPSettingsDlgData* Settings(CQLDlgData* data);
    // Marks the sheet modified (enables Apply).
    void SetModified();
    bool Showing() const { return showing_; }
    bool showing_ = false;
};

class CQPSettingsGeneralPage : public CQPSettingsPageBase {
public:
    explicit CQPSettingsGeneralPage(QWidget* parent = nullptr);

    QCheckBox* GetShowStartup() const { return startup_; }
    QComboBox* GetStartView() const { return startView_; }
    QLineEdit* GetSymbol() const { return symbol_; }
    QComboBox* GetCostFormat() const { return costFormat_; }
    CQLSpinEditNumber* GetDigits() const { return digits_.get(); }
    // Refills the cost format list from the symbol and the digits, keeping the selection.
    void FillSamples();

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    QCheckBox* startup_ = nullptr;
    QComboBox* startView_ = nullptr;
    QLineEdit* symbol_ = nullptr;
    QComboBox* costFormat_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> digits_;
};

class CQPSettingsCalendarPage : public CQPSettingsPageBase {
public:
    static constexpr int32_t kRows = 5;

    explicit CQPSettingsCalendarPage(QWidget* parent = nullptr);

    // Refuses (with its message) time rows that do not read.
    bool IsValid() const override;

    QCheckBox* GetDay(int32_t day) const { return days_[static_cast<size_t>(day)]; }
    CQPTimeEdit* GetStart(int32_t row) const { return starts_[static_cast<size_t>(row)]; }
    CQPTimeEdit* GetEnd(int32_t row) const { return ends_[static_cast<size_t>(row)]; }
    QComboBox* GetWeekStart() const { return weekStart_; }
    CQLSpinEditNumber* GetHoursPerDay() const { return hoursPerDay_.get(); }
    CQLSpinEditNumber* GetHoursPerWeek() const { return hoursPerWeek_.get(); }
    CQLSpinEditNumber* GetDaysPerMonth() const { return daysPerMonth_.get(); }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    std::array<QCheckBox*, 7> days_{};
    std::array<CQPTimeEdit*, kRows> starts_{};
    std::array<CQPTimeEdit*, kRows> ends_{};
    QComboBox* weekStart_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> hoursPerDay_;
    std::unique_ptr<CQLSpinEditNumber> hoursPerWeek_;
    std::unique_ptr<CQLSpinEditNumber> daysPerMonth_;
};

class CQPSettingsSavePage : public CQPSettingsPageBase {
public:
    // Asks for a folder; an empty answer chooses nothing.
    using FolderChooser = std::function<QString(QWidget* owner, const QString& title)>;

    explicit CQPSettingsSavePage(QWidget* parent = nullptr);

    // Refuses (with its message) a report folder that does not exist.
    bool IsValid() const override;

    // Null restores the system's folder dialog.
    static void SetFolderChooser(FolderChooser chooser);

    QLineEdit* GetFolder() const { return folder_; }
    QPushButton* GetBrowse() const { return browse_; }
    QCheckBox* GetAutosave() const { return autosave_; }
    CQLSpinEditNumber* GetMinutes() const { return minutes_.get(); }
    QRadioButton* GetActiveOnly() const { return activeOnly_; }
    QRadioButton* GetAllUnsaved() const { return allUnsaved_; }
    QRadioButton* GetExistingName() const { return existingName_; }
    QRadioButton* GetCopy() const { return copy_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    void OnBrowse();
    void EnableAutosave();

    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* autosave_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> minutes_;
    QRadioButton* activeOnly_ = nullptr;
    QRadioButton* allUnsaved_ = nullptr;
    QRadioButton* existingName_ = nullptr;
    QRadioButton* copy_ = nullptr;
};
