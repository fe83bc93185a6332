#pragma once
// A property sheet: pages under tabs with OK, Cancel and Apply, or, as a wizard, one page at a
// time with Back, Next, Finish and Cancel. It is the view of its controller: confirming asks
// every created page for validity (a refusing page becomes the active one and nothing is
// written), then copies every created page into the controller's one data object and applies,
// inside one BeginApply/EndApply bracket. OK and Finish then close the sheet; Apply keeps it
// open.

#include <QDialog>
#include <QString>
#include <vector>

#include "dialogs/dialog.h"

class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class CQPPropertyPage;

class CQPPropertySheet : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPPropertySheet(const QString& caption, bool wizard = false,
                              QWidget* parent = nullptr);
    ~CQPPropertySheet() override;

    // The sheet takes the page (as its Qt child). In a wizard the first page becomes first,
    // the last page last and the others middle.
    void AddPage(CQPPropertyPage* page);
    // Takes every page off the sheet and deletes it once control returns to the event loop.
    void RemoveAllPages();
    int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
    CQPPropertyPage* GetPage(int32_t index) const;
    int32_t GetActiveIndex() const;
    void SetActivePage(int32_t index);
    bool IsWizard() const { return wizard_; }

    // The pages copy their own controls (see ApplyPages).
    bool ControlsToData() override { return true; }
    // SelectStartPage, then the modal run: 1 confirmed, 2 cancelled.
    int32_t DoModal() override;
    void EnableControls(bool enable) override {}
    // Each created page shows the data, in page order.
    void DataToControls(CQLDlgData* data) override;
    // Called just before the sheet runs.
    virtual void SelectStartPage() {}

    // Confirms the pages into the controller; false when a page refused (it is now active).
    virtual bool ApplyPages();

    // The button of an id (hmp::dialogs::kIdOk, ...); null when the sheet has none.
    QPushButton* GetButton(int32_t id) const;
    // Wizard: enables Back, Next and Finish, then settles the default button on Next.
    void SetWizardButtons(bool back, bool next, bool finish);
    // Wizard: makes `requested` the default button when it is visible and enabled, else the
    // first such of Next, Finish, Back and Cancel (which also takes the focus when the focused
    // widget is disabled). Answers the id made default, 0 for none.
    int32_t SetDefaultButton(int32_t requested);

public slots:
    void done(int result) override;

private:
    void OnOk();
    void OnApply();
    void OnBack();
    void OnNext();
    void OnFinish();
    void ShowPage(int32_t index);

    bool wizard_;
    std::vector<CQPPropertyPage*> pages_;  // Qt children
    QTabWidget* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
};
