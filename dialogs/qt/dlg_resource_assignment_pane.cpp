/*
 * Lists the resources with their units for the selected tasks and turns keys, clicks and menu
 * commands into calls on the controller. DataToControls rebuilds the rows, or shows a message when
 * there is nothing to list. Input reaches the pane through eventFilter, which watches the list,
 * its viewport and the open units editor. StartEdit opens that editor over a cell, and EndEdit
 * closes it and passes the text to the controller. Since such a call may rebuild the rows,
 * resources are tracked by id and not by row.
 */
#include "dialogs/qt/dlg_resource_assignment_pane.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <algorithm>

#include "dialogs/resource_assignment_dlg_controller.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace texts = hmp::services::texts;

namespace {

constexpr int kMessageLeft = 5;
constexpr int kMessageHeight = 100;

// Gives an empty string when the handle has no text. The string manager must exist before a pane
// is built, as the constructor already calls this.
QString KeyedText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? QString::fromStdU16String(text) : QString();
}

// Looks at the typed text instead of the key code, so digits of the number pad count too. isDigit
// also accepts digits of other scripts; the limit of 0x80 leaves 0 to 9. Ctrl and Alt combinations
// are left out so that they don't open the editor.
bool IsDigitKey(const QKeyEvent* event) {
    return event->text().size() == 1 && event->text().at(0).isDigit() &&
           event->text().at(0).unicode() < 0x80 &&
           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
}

}  // namespace

CQPDlgResourceAssignmentPane::CQPDlgResourceAssignmentPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssignResourcesPane"));
    list_ = new QTableWidget(0, 2, this);
    list_->setObjectName(QStringLiteral("AssignmentList"));
    list_->setHorizontalHeaderLabels({tr("Units"), tr("Resource Name")});
    list_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionsClickable(false);
    // At least wide enough for "100 %" in the list's font, which 40 pixels are not here.
    list_->setColumnWidth(
        0, std::max(kUnitsWidth,
                    list_->fontMetrics().horizontalAdvance(QStringLiteral("1000 %")) + 12));
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's own editing stays off because StartEdit puts a separate line edit over the cell.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    list_->setWordWrap(false);
    // Key presses arrive at the table itself but mouse events at its viewport, so both need the
    // filter.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("AssignmentMessage"));
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setWordWrap(true);
    ShowMessage(KeyedText(texts::MsgBoxResAssPaneNoTaskSelectedMsg));
    Layout();
}

CQPDlgResourceAssignmentPane::~CQPDlgResourceAssignmentPane() = default;

CQPResourceAssignmentDlgController* CQPDlgResourceAssignmentPane::Controller() const {
    return dynamic_cast<CQPResourceAssignmentDlgController*>(GetController());
}

void CQPDlgResourceAssignmentPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// The message lies over the list, from half the height down, with a margin of 5 on each side. The
// width is kept from going negative: a pane 8 wide would give 8 - 10 = -2 and gets 0.
void CQPDlgResourceAssignmentPane::Layout() {
    list_->setGeometry(rect());
    message_->setGeometry(kMessageLeft, height() / 2, std::max(width() - 2 * kMessageLeft, 0),
                          kMessageHeight);
}

// Copies nothing, because each finished edit goes to the controller through EndEdit. The result
// only tells whether there is a controller with data.
bool CQPDlgResourceAssignmentPane::ControlsToData() {
    return Controller() != nullptr && Controller()->GetData() != nullptr;
}

void CQPDlgResourceAssignmentPane::ShowMessage(const QString& text) {
    message_->setText(text);
    // The list stays visible behind the message. Disabling it also stops editing, since StartEdit,
    // OnListKey and OnDoubleClick check this state.
    list_->setEnabled(false);
    message_->setEnabled(true);
    Layout();
    message_->show();
    message_->raise();
}

void CQPDlgResourceAssignmentPane::EnableControls(bool enable) {
    // Enabling does not take the message away; DataToControls hides it once there are rows to
    // show.
    list_->setEnabled(enable);
    if (!enable) {
        list_->setRowCount(0);
        ShowMessage(KeyedText(texts::MsgBoxResAssPaneNoTaskSelectedMsg));
    }
}

void CQPDlgResourceAssignmentPane::DataToControls(CQLDlgData* data) {
    auto* assignment = dynamic_cast<CQPResourceAssignmentDlgData*>(data);
    if (editor_ != nullptr) {
        // The rows are rebuilt under the editor: it ends without a change.
        EndEdit(edit_previous_);
    }
    // A reload after a change keeps the selected resource selected.
    const int32_t selected = list_->isEnabled() ? SelectedResourceId() : -1;
    // Removing the rows deletes their items and the selection with them, so the selected id has to
    // be read before this.
    list_->setRowCount(0);
    if (assignment == nullptr) {
        return;
    }
    // The first state that holds decides the message: a selected phase wins over an unsuitable
    // view, and that over a missing task. In all three cases the list stays empty and disabled.
    if (assignment->phaseSelected) {
        ShowMessage(KeyedText(texts::MsgBoxResAssPanePhaseSelecedMsg));
        return;
    }
    if (assignment->invalidView) {
        ShowMessage(KeyedText(texts::MsgBoxResAssPaneInvalidViewMsg));
        return;
    }
    if (assignment->noTaskSelected) {
        ShowMessage(KeyedText(texts::MsgBoxResAssPaneNoTaskSelectedMsg));
        return;
    }
    message_->hide();
    list_->setEnabled(true);
    list_->setRowCount(static_cast<int>(assignment->rows.size()));
    int row = 0;
    for (const std::unique_ptr<SQPAssignmentRow>& entry : assignment->rows) {
        auto* units = new QTableWidgetItem(
            QString::fromStdU16String(hmp::dialogs::AssignmentUnitsText(*entry)));
        // The units item carries the resource id for the whole row; selecting, editing and
        // assigning read it from column 0.
        units->setData(Qt::UserRole, entry->resourceId);
        units->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        units->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* name = new QTableWidgetItem(QString::fromStdU16String(entry->name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(row, 0, units);
        list_->setItem(row, 1, name);
        ++row;
    }
    // If the resource is no longer listed, SelectResource finds no match and selects nothing.
    if (selected >= 0) {
        SelectResource(selected);
    }
}

int32_t CQPDlgResourceAssignmentPane::SelectedResourceId() const {
    const int row = list_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? list_->item(row, 0) : nullptr;
    // A table can have a current cell that is not selected, so both are checked.
    return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void CQPDlgResourceAssignmentPane::SelectResource(int32_t resource_id) {
    for (int row = 0; row < list_->rowCount(); ++row) {
        QTableWidgetItem* item = list_->item(row, 0);
        if (item != nullptr && item->data(Qt::UserRole).toInt() == resource_id) {
            list_->setCurrentCell(row, 0);
            list_->scrollToItem(item);
            return;
        }
    }
}

// Does nothing when the row has no item, the list is disabled or an editor is already open, so
// there is at most one editor at a time.
void CQPDlgResourceAssignmentPane::StartEdit(int row, const QString& text) {
    QTableWidgetItem* item = row >= 0 ? list_->item(row, 0) : nullptr;
    if (item == nullptr || editor_ != nullptr || !list_->isEnabled()) {
        return;
    }
    // The id and the old text are kept for EndEdit, which must not depend on the row still being
    // there.
    edit_resource_ = item->data(Qt::UserRole).toInt();
    edit_previous_ = item->text();
    // Scrolling comes first because the item's rectangle is measured in the viewport as it is then
    // shown. The editor is a child of the viewport, so the rectangle fits it unchanged.
    list_->scrollToItem(item);
    editor_ = new QLineEdit(list_->viewport());
    editor_->setObjectName(QStringLiteral("UnitsEditor"));
    editor_->setAlignment(Qt::AlignRight);
    editor_->setGeometry(list_->visualItemRect(item));
    editor_->setText(text);
    // With the cursor at the end, typing goes on after the given text: opened by the digit 5, a
    // following 0 makes 50.
    editor_->setCursorPosition(static_cast<int>(text.size()));
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void CQPDlgResourceAssignmentPane::EndEdit(const QString& text) {
    if (editor_ == nullptr || ending_) {
        return;
    }
    // Hiding the editor and moving the focus can raise a focus loss, which would end the edit a
    // second time. The flag, the cleared editor_ and the removed filter prevent that.
    ending_ = true;
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    // This may run inside the editor's own key or focus event, so the editor is deleted only after
    // control is back in the event loop.
    editor->deleteLater();
    // Copied because the controller call below may reload the pane, and a new edit would overwrite
    // the members.
    const int32_t resource = edit_resource_;
    const QString previous = edit_previous_;
    list_->setFocus(Qt::OtherFocusReason);
    ending_ = false;
    CQPResourceAssignmentDlgController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    // The pane may be gone when the controller returns; the guard then turns null and no member is
    // touched.
    QPointer<CQPDlgResourceAssignmentPane> self(this);
    const auto result =
        controller->EditUnits(resource, text.toStdU16String(), previous.toStdU16String());
    if (self && result == CQPResourceAssignmentDlgController::UnitsEdit::kApplied) {
        SelectResource(resource);
    }
}

// Unassigning is an edit that ends with empty text. StartEdit records the resource and its old
// units, and EndEdit applies the empty text at once. On a disabled list no editor opens and
// nothing happens.
void CQPDlgResourceAssignmentPane::Unassign(int row) {
    QTableWidgetItem* item = row >= 0 ? list_->item(row, 0) : nullptr;
    if (item == nullptr) {
        return;
    }
    StartEdit(row, QString());
    EndEdit(QString());
}

void CQPDlgResourceAssignmentPane::RunCommand(int32_t id) {
    CQPResourceAssignmentDlgController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    switch (id) {
        case kCmdAddWorker:
            controller->AddResource(true);
            break;
        case kCmdAddMaterial:
            controller->AddResource(false);
            break;
        case kCmdAssign:
            if (SelectedResourceId() >= 0) {
                controller->AssignResource(SelectedResourceId());
            }
            break;
        case kCmdUnassign:
            Unassign(list_->currentRow());
            break;
        case kCmdOpenResourceSheet:
            if (send_) {
                // The main window gets its own command number, 32791, not the menu entry's 32943.
                // Without a sender the command does nothing.
                send_(kCmdShowResourceSheet);
            }
            break;
        default:
            break;
    }
}

void CQPDlgResourceAssignmentPane::OpenMenu(const QPoint& global) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("Ressouce Assign Popup menu"));
    const QTableWidgetItem* units = list_->currentRow() >= 0 && SelectedResourceId() >= 0
                                        ? list_->item(list_->currentRow(), 0)
                                        : nullptr;
    // Assign and Unassign exclude each other: a selected row showing units allows only Unassign,
    // one with empty units only Assign. Without a selected row both are disabled.
    const bool has_units = units != nullptr && !units->text().isEmpty();
    struct Entry {
        int32_t id;
        const char* text;
        bool enabled;
    };
    const Entry entries[] = {
        {kCmdAddWorker, "Add Recource (Worker)", true},
        {kCmdAddMaterial, "Add Resource (Material)", true},
        {kCmdAssign, "Assign Resource\tEnter", units != nullptr && !has_units},
        {kCmdUnassign, "Unassign Resource\tDel", has_units},
        {kCmdOpenResourceSheet, "Open Resource Sheet", true},
    };
    for (const Entry& entry : entries) {
        // Qt shows the part after the tab as a shortcut but registers none; Enter and Del work
        // through OnListKey.
        QAction* action = menu.addAction(tr(entry.text));
        action->setData(entry.id);
        action->setEnabled(entry.enabled);
    }
    if (menu_hook_) {
        menu_hook_(&menu);
    }
    // The menu runs its own event loop, in which the pane can be destroyed. A menu closed without
    // a choice gives null.
    QPointer<CQPDlgResourceAssignmentPane> self(this);
    QAction* chosen = menu.exec(global);
    if (self && chosen != nullptr) {
        RunCommand(chosen->data().toInt());
    }
}

// Returning true keeps the key from the editor, which EndEdit has already hidden. Delete empties
// the whole field, wherever the cursor is; other keys go on to the line edit.
bool CQPDlgResourceAssignmentPane::OnEditorKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndEdit(editor_->text());
            return true;
        case Qt::Key_Escape:
            EndEdit(edit_previous_);
            return true;
        case Qt::Key_Delete:
            EndEdit(QString());
            return true;
        default:
            return false;
    }
}

// Handled keys return true so that the table does not act on them as well, for example by
// searching the rows for a typed digit.
bool CQPDlgResourceAssignmentPane::OnListKey(QKeyEvent* event) {
    CQPResourceAssignmentDlgController* controller = Controller();
    if (controller == nullptr || !list_->isEnabled()) {
        return false;
    }
    const int row = list_->currentRow();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (SelectedResourceId() >= 0) {
                controller->AssignResource(SelectedResourceId());
            }
            return true;
        case Qt::Key_Delete:
            Unassign(row);
            return true;
        case Qt::Key_F2:
            if (row >= 0 && list_->item(row, 0) != nullptr) {
                StartEdit(row, list_->item(row, 0)->text());
            }
            return true;
        default:
            break;
    }
    if (IsDigitKey(event) && row >= 0) {
        StartEdit(row, event->text());
        return true;
    }
    return false;
}

void CQPDlgResourceAssignmentPane::OnDoubleClick(QMouseEvent* event) {
    // The window delivers the second press of a double-click before the double-click itself;
    // that press has already made the row current.
    const int before = press_held_ ? current_before_first_press_ : current_before_press_;
    press_held_ = false;
    CQPResourceAssignmentDlgController* controller = Controller();
    if (controller == nullptr || !list_->isEnabled()) {
        return;
    }
    const QModelIndex index = list_->indexAt(event->position().toPoint());
    // A double-click outside the rows adds a worker resource.
    if (!index.isValid()) {
        controller->AddResource(true);
        return;
    }
    // A double-click on a row that was not current before only selects it; one on the current row
    // edits its units or assigns the resource.
    if (index.row() != before) {
        list_->setCurrentCell(index.row(), index.column());
        return;
    }
    if (index.column() == 0) {
        StartEdit(index.row(), list_->item(index.row(), 0)->text());
    } else if (QTableWidgetItem* item = list_->item(index.row(), 0)) {
        controller->AssignResource(item->data(Qt::UserRole).toInt());
    }
}

bool CQPDlgResourceAssignmentPane::eventFilter(QObject* watched, QEvent* event) {
    if (editor_ != nullptr && watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            return OnEditorKey(static_cast<QKeyEvent*>(event));
        }
        // Leaving the editor applies its text. False lets the line edit process its focus loss
        // too.
        if (event->type() == QEvent::FocusOut) {
            EndEdit(editor_->text());
            return false;
        }
        return false;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        return OnListKey(static_cast<QKeyEvent*>(event));
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        press_held_ = false;
        return false;
    }
    if (watched == list_->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (mouse->button() == Qt::RightButton) {
                    const QModelIndex index = list_->indexAt(mouse->position().toPoint());
                    // The row is made current before the menu opens, since the menu's entries
                    // depend on the selected row. A click outside the rows keeps the selection.
                    if (index.isValid()) {
                        list_->setCurrentCell(index.row(), index.column());
                    }
                    OpenMenu(mouse->globalPosition().toPoint());
                    return true;
                }
                // The older value is saved before it is overwritten. The filter runs before the
                // table handles the press, so currentRow is still the row from before the click.
                current_before_first_press_ = current_before_press_;
                current_before_press_ = list_->currentRow();
                press_held_ = true;
                return false;
            case QEvent::MouseButtonDblClick:
                if (mouse->button() == Qt::LeftButton) {
                    OnDoubleClick(mouse);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}
