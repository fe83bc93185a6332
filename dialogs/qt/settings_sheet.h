#pragma once
// The preferences sheet (dialog 15): General, Default calendar and Save, with OK, Cancel and
// Apply. Apply is enabled by the pages' changes (the start-up screen box aside) and disabled
// again once the pages were applied.

#include "dialogs/qt/property_sheet.h"

class CQPSettingsGeneralPage;
class CQPSettingsCalendarPage;
class CQPSettingsSavePage;

class CQPSettingsSheet : public CQPPropertySheet {
    Q_OBJECT

public:
    explicit CQPSettingsSheet(QWidget* parent = nullptr);

    // The page the controller asks for, Apply disabled.
    void SelectStartPage() override;
    bool ApplyPages() override;
    // A page's control changed.
    void SetModified();

    CQPSettingsGeneralPage* GetGeneralPage() const { return general_; }
    CQPSettingsCalendarPage* GetCalendarPage() const { return calendar_; }
    CQPSettingsSavePage* GetSavePage() const { return save_; }

private:
    CQPSettingsGeneralPage* general_ = nullptr;
    CQPSettingsCalendarPage* calendar_ = nullptr;
    CQPSettingsSavePage* save_ = nullptr;
};
