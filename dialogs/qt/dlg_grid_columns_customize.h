#pragma once
// The column customization dialog (dialog 0, "Column Customization"): one check line per listed
// column under a heading with the first listed caption, "Select All" and "Deselect All". The
// buttons follow the check boxes when the mouse button is released over the list; a keyboard
// toggle leaves them as they were. OK copies the check marks and applies them.

#include <QDialog>
#include <QTreeWidget>

#include "dialogs/dialog.h"

class QPushButton;
class CQPDlgGridColumnsCustomize;
class CQPGridColumnsCustomizeDlgController;

// The check list: it tells its dialog when the left mouse button is released over it.
class CCustomListCtrl : public QTreeWidget {
public:
    CCustomListCtrl(CQPDlgGridColumnsCustomize* dialog, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CQPDlgGridColumnsCustomize* dialog_;
};

class CQPDlgGridColumnsCustomize : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgGridColumnsCustomize(QWidget* parent = nullptr);

    // Every line k into entry k {empty caption, checked}; false without a data object.
    bool ControlsToData() override;
    // Rebuilds the list from the entries; an empty map disables both buttons.
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool enable) override;
    int32_t DoModal() override;

    // "Select All" while some line is unchecked, "Deselect All" while some line is checked.
    void UpdateButtons();
    void SelectAll();
    void DeselectAll();

    QTreeWidget* List() const { return list_; }
    QPushButton* SelectAllButton() const { return selectAll_; }
    QPushButton* DeselectAllButton() const { return deselectAll_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;

private:
    CQPGridColumnsCustomizeDlgController* Controller() const;
    void CheckAll(bool checked);

    CCustomListCtrl* list_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* deselectAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
