#pragma once
// The report wizard's pages. Each shows its parameter copy when its controls are made and
// copies the controls back into it when the wizard finishes; a page whose copy is missing
// shows and copies nothing. Every page has its picture at the left edge and its title above.

#include <QString>
#include <cstdint>
#include <memory>

#include "dialogs/qt/property_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class CQPReportParamDOItem;
class CQPReportWizardDlgData;

class CQPReportPage : public CQPPropertyPage {
public:
    // `kind` is the parameter kind the page edits, or the Finish page's kind.
    CQPReportPage(int32_t kind, const QString& title, QWidget* parent = nullptr);
    int32_t GetKind() const { return kind_; }

protected:
    // The picture and title; answers the layout the page's own controls go into.
    QVBoxLayout* CreateFrame();
    static CQPReportWizardDlgData* WizardData(CQLDlgData* data);
    // The data's copy of the page's kind, or null.
    template <class DO>
    static DO* CopyOf(CQLDlgData* data, int32_t kind);

private:
    int32_t kind_;
};

// A list with check boxes under one heading, of which one item always stays checked.
class CQPReportCheckListPage : public CQPReportPage {
public:
    using CQPReportPage::CQPReportPage;
    QTreeWidget* GetList() const { return list_; }

protected:
    void CreateList(QVBoxLayout* layout, const QString& heading);
    // Adds an item without the keep-one-checked rule reacting.
    QTreeWidgetItem* AddItem(const QString& text, bool checked, int32_t item_data);
    void ClearList();
    void CheckAll();
    void DestroyControls() override;

    QTreeWidget* list_ = nullptr;

private:
    bool filling_ = false;
};

class CQPReportColumnPage : public CQPReportCheckListPage {
public:
    explicit CQPReportColumnPage(QWidget* parent = nullptr);
    QComboBox* GetSortCombo() const { return sort_; }
    QCheckBox* GetDescending() const { return descending_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    QComboBox* sort_ = nullptr;
    QCheckBox* descending_ = nullptr;
};

// Select Project(s) and Select Resource(s).
class CQPReportObjectsPage : public CQPReportCheckListPage {
public:
    // `kind` is the projects or the resources kind.
    CQPReportObjectsPage(int32_t kind, QWidget* parent = nullptr);
    QPushButton* GetSelectAll() const { return select_all_; }
    // Null on the resources page.
    QCheckBox* GetDivide() const { return divide_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    QPushButton* select_all_ = nullptr;
    QCheckBox* divide_ = nullptr;
};

class CQPReportDatePeriodPage : public CQPReportPage {
public:
    explicit CQPReportDatePeriodPage(QWidget* parent = nullptr);
    QDateEdit* GetBegin() const { return begin_; }
    QDateEdit* GetEnd() const { return end_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    QDateEdit* begin_ = nullptr;
    QDateEdit* end_ = nullptr;
};

// Time interval and Level tasks: one radio button per value, 0 upwards.
class CQPReportChoicePage : public CQPReportPage {
public:
    CQPReportChoicePage(int32_t kind, QWidget* parent = nullptr);
    QButtonGroup* GetChoices() const { return choices_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    int32_t* Value(CQLDlgData* data) const;
    QButtonGroup* choices_ = nullptr;
};

class CQPReportFinishPage : public CQPReportPage {
public:
    explicit CQPReportFinishPage(QWidget* parent = nullptr);
    QLineEdit* GetPathEdit() const { return path_; }
    QPushButton* GetBrowse() const { return browse_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;

private:
    void OnBrowse();

    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
};

// The page of a kind (a parameter kind or the Finish page's); null for another kind.
CQPReportPage* CreateReportPage(int32_t kind);
