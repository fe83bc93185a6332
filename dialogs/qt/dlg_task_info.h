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
class CZRListener;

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

class CQPTaskResourcePage : public CQPPropertyPage {
public:
    explicit CQPTaskResourcePage(QWidget* parent = nullptr);
    ~CQPTaskResourcePage() override;
    CQPTaskResourcePageGridData* GetGrid() const { return grid_.get(); }
    CQPTaskGridHost* GetHost() const { return host_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    std::unique_ptr<CQPTaskResourcePageGridData> grid_;
    std::unique_ptr<CZRListener> listener_;
    CQPTaskGridHost* host_ = nullptr;  // Qt child while created
};

class CQPTaskLinkPage : public CQPPropertyPage {
public:
    explicit CQPTaskLinkPage(QWidget* parent = nullptr);
    ~CQPTaskLinkPage() override;
    CQPTaskLinkPageGrid* GetGrid() const { return grid_.get(); }
    CQPTaskGridHost* GetHost() const { return host_; }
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

private:
    std::unique_ptr<CQPTaskLinkPageGrid> grid_;
    std::unique_ptr<CZRListener> listener_;
    CQPTaskGridHost* host_ = nullptr;  // Qt child while created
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
