#pragma once
// The Notes pane (dialog 4): one plain-text edit filling the pane with the note of the
// selection. The text is copied into the controller's data when the edit loses the focus; the
// data writes it only when it differs from the note shown.

#include <QWidget>

#include "dialogs/dialog.h"

class QPlainTextEdit;

class CQPDlgNoteForAll : public QWidget, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgNoteForAll(QWidget* parent = nullptr);
    ~CQPDlgNoteForAll() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;

    QPlainTextEdit* GetEdit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* edit_ = nullptr;  // Qt child
    bool shown_ = false;
};
