/*
 * Builds the four pages of the task sheet and moves the task data into their controls and back. On
 * each page CreateControls makes the widgets, ShowData fills them and CopyControls writes them to
 * the data, so the last two check that the controls exist. The two grid pages share the wiring
 * between a grid, its host's view and a code listener, which has to be undone before the grid is
 * freed. Pages reach the controller through their sheet, mainly to get the format manager.
 */
#include "dialogs/qt/dlg_task_info.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "dialogs/qt/task_general_form.h"
#include "dialogs/qt/task_grid_host.h"
#include "dialogs/task_info_dlg_controller.h"
#include "dialogs/task_link_page_grid.h"
#include "dialogs/task_resource_page_grid_data.h"
#include "framework/kernel/broadcaster.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "ui/grid/grid_notification.h"
#include "ui/qt/spin_edit.h"
#include "ui/view/window_view.h"

namespace texts = hmp::services::texts;

namespace {

constexpr int32_t kCellStored = 2;

// A text that is not found becomes an empty string, so callers need no null check.
QString KeyedQText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? QString::fromStdU16String(text) : QString();
}

// Hands a grid's notification codes to a function.
class GridCodeListener : public CZRListener {
public:
    explicit GridCodeListener(std::function<void(int32_t)> handle) : handle_(std::move(handle)) {}
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        // The listener interface delivers the base message type, so the cast picks out the grid's
        // own notifications and the rest are passed over.
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            handle_(grid->GetCode());
        }
        return false;
    }

private:
    std::function<void(int32_t)> handle_;
};

CQPTaskInfoDlgController* ControllerOf(const CQPPropertyPage* page) {
    return dynamic_cast<CQPTaskInfoDlgController*>(page->GetSheetController());
}

// Puts the grid window over the page's grid area and lets the grid hear it.
CQPTaskGridHost* MakeGridHost(QWidget* page) {
    auto* host = new CQPTaskGridHost(page);
    // Strong focus lets the host take the keyboard both by Tab and by click, which it needs for
    // keyPressEvent to be called.
    host->setFocusPolicy(Qt::StrongFocus);
    host->setMinimumSize(540, 200);
    host->Create();
    return host;
}

}  // namespace

CQPTaskGridHost::CQPTaskGridHost(QWidget* parent) : CWZRWndWin(parent) {}

void CQPTaskGridHost::keyPressEvent(QKeyEvent* event) {
    CWZRWndWin::keyPressEvent(event);
    // The grid sees Escape first. Ignoring the event afterwards makes Qt offer it to the parent
    // widget too, instead of ending it here.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
    }
}

// --- the sheet ---------------------------------------------------------------------------------

CQPDlgTaskInfo::CQPDlgTaskInfo(QWidget* parent)
    : CQPPropertySheet(QStringLiteral("Task Information"), false, parent) {
    // The controller's start page is an index into these pages, so their order has to agree with
    // the numbers it hands out.
    AddPage(new CQPTaskGeneralPage);
    AddPage(new CQPTaskResourcePage);
    AddPage(new CQPTaskLinkPage);
    AddPage(new CQPTaskNotePage);
}

CQPDlgTaskInfo::~CQPDlgTaskInfo() = default;

CQPTaskInfoDlgController* CQPDlgTaskInfo::GetTaskController() const {
    return dynamic_cast<CQPTaskInfoDlgController*>(GetController());
}

void CQPDlgTaskInfo::SelectStartPage() {
    if (CQPTaskInfoDlgController* controller = GetTaskController()) {
        const int32_t page = controller->GetStartPage();
        // An index outside the sheet, such as 4 with four pages, is ignored and the active page
        // stays as it is.
        if (page >= 0 && page < GetPageCount()) {
            SetActivePage(page);
        }
    }
}

// --- General -----------------------------------------------------------------------------------

CQPTaskGeneralPage::CQPTaskGeneralPage(QWidget* parent)
    : CQPPropertyPage(QStringLiteral("General"), parent) {}

void CQPTaskGeneralPage::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    form_ = new CQPTaskGeneralForm(this);
    form_->setMinimumWidth(360);
    layout->addWidget(form_);
    layout->addStretch(1);
    // With the form as context object, Qt drops the connection when the form is destroyed, so the
    // lambda is not called for a form that is gone.
    QObject::connect(form_->milestone, &QAbstractButton::clicked, form_,
                     [this] { EnableKindDependent(); });
    QObject::connect(form_->deadlineCheck, &QAbstractButton::clicked, form_, [this] {
        form_->deadline->setEnabled(form_->deadlineCheck->isChecked() &&
                                    form_->deadlineCheck->isEnabled());
    });
}

void CQPTaskGeneralPage::EnableKindDependent() {
    // Follows the check box as it is clicked, before anything is stored. kindEnabled_ comes from
    // the last ShowData, so a click cannot enable these fields for a phase.
    const bool timed = kindEnabled_ && !form_->milestone->isChecked();
    form_->duration->Enable(timed);
    form_->percent->Enable(timed);
}

void CQPTaskGeneralPage::ShowData(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    CQPTaskInfoDlgController* controller = ControllerOf(this);
    if (task == nullptr || form_ == nullptr) {
        return;
    }
    form_->ShowData(*task, controller != nullptr ? controller->GetFormatManager() : nullptr);
    const eStateTask kind = task->kind.GetValue();
    // Only phases (not mixed) keep their dates and figures to their subtasks.
    kindEnabled_ =
        kind != hmp::dialogs::kKindPhase || task->kind.GetState() == hmp::dialogs::kStateMixed;
    form_->milestone->setEnabled(kindEnabled_);
    form_->start->setEnabled(kindEnabled_);
    form_->finish->setEnabled(kindEnabled_);
    form_->deadlineCheck->setEnabled(kindEnabled_);
    // Here the kind comes from the data, not from the check box. For a mixed selection whose value
    // is a phase, kindEnabled_ is true and the kind is no milestone, so duration and percent are
    // enabled.
    const bool timed = kindEnabled_ && kind != hmp::dialogs::kKindMilestone;
    form_->duration->Enable(timed);
    form_->percent->Enable(timed);
    form_->baseCost->Enable(kindEnabled_);
    form_->deadline->setEnabled(kindEnabled_ && form_->deadlineCheck->isChecked());
    // QLineEdit leaves the cursor at the end of a text that was set, which would scroll a long
    // name to its tail. Moving it to 0 shows the beginning.
    form_->name->deselect();
    form_->name->setCursorPosition(0);
}

bool CQPTaskGeneralPage::CopyControls(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    if (task == nullptr || form_ == nullptr) {
        return false;
    }
    form_->CopyToData(*task, ControllerOf(this), false);
    return true;
}

// --- Grid pages --------------------------------------------------------------------------------

CQPTaskGridPage::~CQPTaskGridPage() = default;

void CQPTaskGridPage::AttachGrid(QBoxLayout* layout, CQPPageGrid* grid) {
    host_ = MakeGridHost(this);
    layout->addWidget(host_, 1);
    // The grid is built on the host's view, so the host must have been created by now.
    grid->Build(host_->GetView());
    host_->GetView()->AddListener(grid->GetGrid());
    listener_ = std::make_unique<GridCodeListener>([this](int32_t code) {
        if (code == kCellStored) {
            setWindowModified(true);
        }
        OnGridCode(code);
    });
    // The page owns the listener and the grid is only given its pointer. DetachGrid therefore
    // takes it off the grid before freeing it.
    grid->GetGrid()->AddListener(listener_.get());
}

void CQPTaskGridPage::DetachGrid(CQPPageGrid* grid) {
    // Once the controls are gone both pointers are null, so a second call, for instance from a
    // page's destructor after DestroyControls has run, skips the unhooking.
    if (grid != nullptr && host_ != nullptr) {
        // The edit is cancelled while the grid is still connected to the view and to the listener;
        // only then are the two links cut.
        grid->GetGrid()->CancelEdit();
        grid->GetGrid()->RemoveListener(listener_.get());
        host_->GetView()->RemoveListener(grid->GetGrid());
    }
    listener_.reset();
    // The host is only forgotten here, not deleted: it is a child widget of the page and Qt
    // deletes it with its parent.
    host_ = nullptr;
}

// --- Resources ---------------------------------------------------------------------------------

CQPTaskResourcePage::CQPTaskResourcePage(QWidget* parent)
    : CQPTaskGridPage(QStringLiteral("Resources"), parent) {}

CQPTaskResourcePage::~CQPTaskResourcePage() {
    // This has to happen in this destructor. The grid is a member of this class, and by the time a
    // base destructor runs, the member is gone and a virtual call no longer reaches this override.
    // The host still exists here, since child widgets are deleted later, in the QWidget
    // destructor.
    DestroyControls();
}

void CQPTaskResourcePage::DestroyControls() {
    // Detaching calls into the grid, so it must come before the reset.
    DetachGrid(grid_.get());
    grid_.reset();
}

void CQPTaskResourcePage::CreateControls() {
    // The editors belong to this run's window, so the grid is made with it.
    auto* layout = new QVBoxLayout(this);
    grid_ = std::make_unique<CQPTaskResourcePageGridData>();
    AttachGrid(layout, grid_.get());
}

void CQPTaskResourcePage::ShowData(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    CQPTaskInfoDlgController* controller = ControllerOf(this);
    if (grid_ == nullptr) {
        return;
    }
    grid_->SetData(task, controller != nullptr ? controller->GetFormatManager() : nullptr);
    grid_->Fill(task);
    grid_->GetGrid()->InvalidateAll();
    // Filling the rows is no change by the user. The mark is cleared last so that one set during
    // the fill does not remain.
    setWindowModified(false);
}

bool CQPTaskResourcePage::CopyControls(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    if (grid_ == nullptr || task == nullptr) {
        return false;
    }
    // Any cell edit is ended first, so StoreRows does not read the rows while an editor is open.
    grid_->GetGrid()->CancelEdit();
    grid_->StoreRows(task);
    return true;
}

// --- Predecessors ------------------------------------------------------------------------------

CQPTaskLinkPage::CQPTaskLinkPage(QWidget* parent)
    : CQPTaskGridPage(QStringLiteral("Predecessors"), parent) {}

CQPTaskLinkPage::~CQPTaskLinkPage() {
    DestroyControls();
}

void CQPTaskLinkPage::DestroyControls() {
    DetachGrid(grid_.get());
    grid_.reset();
    // These widgets are Qt children and are not deleted here. Clearing delete_ matters because
    // OnGridSelectionChanged tests it before use.
    new_ = delete_ = nullptr;
    message_ = nullptr;
}

void CQPTaskLinkPage::CreateControls() {
    severalTasksText_ = KeyedQText(texts::DlgPageNotAllowedMsg1);
    noTasksText_ = KeyedQText(texts::DlgPageNotAllowedMsg2);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    new_ = new QPushButton(QStringLiteral("New"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    // In a dialog, push buttons are auto-default, so Enter could press New or Delete when they
    // have the focus. Turning this off keeps Enter away from them.
    new_->setAutoDefault(false);
    delete_->setAutoDefault(false);
    buttons->addWidget(new_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    // The message and the grid host have the same stretch, and ShowData shows one of them at a
    // time, so the visible one takes the whole area under the buttons.
    layout->addWidget(message_, 1);
    grid_ = std::make_unique<CQPTaskLinkPageGrid>();
    AttachGrid(layout, grid_.get());
    QObject::connect(new_, &QPushButton::clicked, this, [this] {
        grid_->AddNewRow();
        grid_->GetGrid()->InvalidateAll();
        setWindowModified(true);
    });
    QObject::connect(delete_, &QPushButton::clicked, this, [this] {
        grid_->DeleteSelectedRows();
        grid_->GetGrid()->InvalidateAll();
        // The selected rows have just been removed, so the Delete button is updated here without
        // waiting for a notification from the grid.
        OnGridSelectionChanged();
        setWindowModified(true);
    });
}

void CQPTaskLinkPage::OnGridCode(int32_t code) {
    if (code == hmp::grid::kNotifySelectionChanged) {
        OnGridSelectionChanged();
    }
}

void CQPTaskLinkPage::OnGridSelectionChanged() {
    if (delete_ != nullptr && grid_ != nullptr) {
        delete_->setEnabled(grid_->HasSelection());
    }
}

void CQPTaskLinkPage::ShowData(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    CQPTaskInfoDlgController* controller = ControllerOf(this);
    if (grid_ == nullptr || task == nullptr) {
        return;
    }
    // The links cannot be edited in this case, so the buttons and the grid make way for a message,
    // whose text depends on whether several tasks are selected. The branch further down has to
    // show again all that is hidden here, because the same widgets serve the next call.
    if (task->linksPageUnavailable) {
        new_->hide();
        delete_->hide();
        host_->hide();
        message_->setText(task->severalTasks ? severalTasksText_ : noTasksText_);
        message_->show();
        grid_->Fill(nullptr, nullptr);
        return;
    }
    message_->hide();
    new_->show();
    delete_->show();
    host_->show();
    // Delete starts disabled after a fill; a selection notification from the grid enables it once
    // rows are selected.
    delete_->setEnabled(false);
    grid_->Fill(task, controller != nullptr ? controller->GetFormatManager() : nullptr);
    grid_->GetGrid()->InvalidateAll();
}

bool CQPTaskLinkPage::CopyControls(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    if (grid_ != nullptr && task != nullptr) {
        grid_->GetGrid()->CancelEdit();
        grid_->StoreRows(task);
    }
    return true;
}

// --- Notes -------------------------------------------------------------------------------------

CQPTaskNotePage::CQPTaskNotePage(QWidget* parent)
    : CQPPropertyPage(QStringLiteral("Notes"), parent) {}

void CQPTaskNotePage::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("note"));
    layout->addWidget(edit_);
}

void CQPTaskNotePage::ShowData(CQLDlgData* data) {
    if (auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data); task != nullptr && edit_) {
        // Setting the plain text also resets the undo history, so undo cannot bring back the text
        // shown before.
        edit_->setPlainText(QString::fromStdU16String(task->note.GetValue()));
    }
}

bool CQPTaskNotePage::CopyControls(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    if (task == nullptr || edit_ == nullptr) {
        return false;
    }
    // Typing does not touch the data; the note reaches it only here, as a whole.
    task->note = edit_->toPlainText().toStdU16String();
    return true;
}
