/*
 * Edits the note held by a controller in a text box that fills the pane. The first show loads the
 * text, and it is written back when the box loses the focus, not on each keystroke.
 */
#include "dialogs/qt/dlg_note_for_all.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include "dialogs/note_dlg_controller.h"

CQPDlgNoteForAll::CQPDlgNoteForAll(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NotesPane"));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("NoteEdit"));
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->installEventFilter(this);
    setMinimumSize(130, 120);
}

CQPDlgNoteForAll::~CQPDlgNoteForAll() = default;

bool CQPDlgNoteForAll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        ControlsToData();
    }
    // The event is only observed: passing it on lets the text box handle its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void CQPDlgNoteForAll::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        UpdateFromController();
    }
}

void CQPDlgNoteForAll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    edit_->setGeometry(0, 0, event->size().width(), event->size().height());
}

bool CQPDlgNoteForAll::ControlsToData() {
    CQLDialogController* controller = GetController();
    auto* data =
        controller != nullptr ? dynamic_cast<CQPNoteDlgData*>(controller->GetData()) : nullptr;
    // With no valid note data the typed text is not stored, yet the result is true.
    if (data == nullptr || !data->IsValid()) {
        return true;
    }
    data->SetNote(edit_->toPlainText().toStdU16String());
    return true;
}

void CQPDlgNoteForAll::EnableControls(bool enable) {
    // Disabling comes before clearing: a box that has the focus loses it here, so the filter
    // stores the typed text and not an empty one.
    edit_->setEnabled(enable);
    if (!enable) {
        edit_->clear();
    }
}

void CQPDlgNoteForAll::DataToControls(CQLDlgData* data) {
    auto* note = dynamic_cast<CQPNoteDlgData*>(data);
    if (note == nullptr) {
        return;
    }
    const QString text = QString::fromStdU16String(note->note.GetValue());
    // setPlainText resets the cursor and the undo history, so an unchanged text is left alone.
    if (edit_->toPlainText() != text) {
        edit_->setPlainText(text);
    }
}
