#pragma once
// The task information sheet (dialog 1): General, Resources, Predecessors and Notes, shown over
// the task information controller's data; the controller's start page is shown first.

#include <QString>
#include <memory>

#include "dialogs/qt/property_page.h"
#include "dialogs/qt/property_sheet.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class CQPTaskGeneralForm;
class CQPTaskInfoDlgController;
class CQPTaskLinkPageGrid;
class CQPTaskResourcePageGridData;
class CQPTaskGridHost;
class CQPPageGrid;
class CZRListener;
class QBoxLayout;

class CQPDlgTaskInfo : public CQPPropertySheet {
    Q_OBJECT

public:
    explicit CQPDlgTaskInfo(QWidget* parent = nullptr);
    ~CQPDlgTaskInfo() override;

    // The controller's start page becomes the active page.
    void SelectStartPage() override;
    CQPTaskInfoDlgController* GetTaskController() const;
};

class CQPTaskGeneralPage : public CQPPropertyPage {
public:
    explicit CQPTaskGeneralPage(QWidget* parent = nullptr);
    CQPTaskGeneralForm* GetForm() const { return form_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    void EnableKindDependent();

    CQPTaskGeneralForm* form_ = nullptr;  // Qt child while created
    bool kindEnabled_ = true;
};

// A page showing one grid of the sheet in a grid host.
class CQPTaskGridPage : public CQPPropertyPage {
public:
    using CQPPropertyPage::CQPPropertyPage;
    ~CQPTaskGridPage() override;
    CQPTaskGridHost* GetHost() const { return host_; }

protected:
    // Adds the host to the layout and builds the grid on its view; a stored cell marks the page
    // modified, then every code the grid sends reaches OnGridCode.
    void AttachGrid(QBoxLayout* layout, CQPPageGrid* grid);
    // The grid lets go of the host's view before either goes.
    void DetachGrid(CQPPageGrid* grid);
    virtual void OnGridCode(int32_t) {}

    CQPTaskGridHost* host_ = nullptr;  // Qt child while created

private:
    std::unique_ptr<CZRListener> listener_;
};

class CQPTaskResourcePage : public CQPTaskGridPage {
public:
    explicit CQPTaskResourcePage(QWidget* parent = nullptr);
    ~CQPTaskResourcePage() override;
    CQPTaskResourcePageGridData* GetGrid() const { return grid_.get(); }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    std::unique_ptr<CQPTaskResourcePageGridData> grid_;
};

class CQPTaskLinkPage : public CQPTaskGridPage {
public:
    explicit CQPTaskLinkPage(QWidget* parent = nullptr);
    ~CQPTaskLinkPage() override;
    CQPTaskLinkPageGrid* GetGrid() const { return grid_.get(); }
    QPushButton* GetNewButton() const { return new_; }
    QPushButton* GetDeleteButton() const { return delete_; }
    QLabel* GetMessage() const { return message_; }
    // Notification 5: "Delete" follows whether rows are selected.
    void OnGridSelectionChanged();

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;
    void OnGridCode(int32_t code) override;

private:
    std::unique_ptr<CQPTaskLinkPageGrid> grid_;
    QPushButton* new_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* message_ = nullptr;
    QString severalTasksText_;
    QString noTasksText_;
};

class CQPTaskNotePage : public CQPPropertyPage {
public:
    explicit CQPTaskNotePage(QWidget* parent = nullptr);
    QPlainTextEdit* GetEdit() const { return edit_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    QPlainTextEdit* edit_ = nullptr;  // Qt child while created
};
