#pragma once
// A page of a property sheet. The page object lives as long as its sheet; its controls are
// made when the page is first shown in a run and go when the run ends, so a page that was
// never shown copies nothing.

#include <QString>
#include <QWidget>

#include "dialogs/property_sheet_logic.h"

class CQLDialogController;
class CQLDlgData;
class CQPPropertySheet;

class CQPPropertyPage : public QWidget, public IQPSheetPage {
    Q_OBJECT

public:
    explicit CQPPropertyPage(const QString& title, QWidget* parent = nullptr);

    QString GetTitle() const { return title_; }

    bool IsCreated() const override { return created_; }
    // Pages that check their input when asked may answer from their controls.
    bool IsValid() const override { return valid_; }
    virtual void SetValid(bool valid) { valid_ = valid; }
    // False while the controls do not exist.
    bool ControlsToData(CQLDlgData* data) override;
    // Shows the sheet controller's data; nothing while the controls do not exist.
    void DataToControls();

    // The sheet's controller and its data object; null outside a sheet.
    CQLDlgData* GetSheetData() const;
    CQLDialogController* GetSheetController() const;
    CQPPropertySheet* GetSheet() const { return sheet_; }

    // Makes the controls (valid again) and shows the data; nothing when they exist.
    void Create();
    // Deletes the controls at the end of a run.
    void Release();

    // The page's place in a wizard (hmp::dialogs::kWizardFirst, ...); made in the middle.
    int32_t GetWizardPosition() const { return wizard_position_; }
    void SetWizardPosition(int32_t position) { wizard_position_ = position; }
    // The page became the active one: a wizard offers Back unless the page is first, and
    // Finish on the last page, Next on the others.
    virtual void OnSetActive();

protected:
    // Builds the page's controls as children of the page.
    virtual void CreateControls() = 0;
    virtual bool CopyControls(CQLDlgData* data) = 0;
    virtual void ShowData(CQLDlgData* data) = 0;
    // Runs before the controls are deleted at the end of a run.
    virtual void DestroyControls() {}

    void showEvent(QShowEvent* event) override;

private:
    friend class CQPPropertySheet;

    QString title_;
    CQPPropertySheet* sheet_ = nullptr;  // not owned
    bool created_ = false;
    bool valid_ = true;
    int32_t wizard_position_ = hmp::dialogs::kWizardMiddle;
};
