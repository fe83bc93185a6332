#pragma once
// The Assign Resources pane (dialog 13): a two-column list, "Units" and "Resource Name", of
// every resource with the units at which the selected tasks have it, or a message in place of
// the list (a phase selected, another view than the Gantt chart, no task selected).
//
// Units are typed in place in the first column: F2 or a double-click on the current row opens
// the editor, a digit opens it holding that digit; Enter or leaving the editor applies the
// text, Escape changes nothing, Delete empties it and applies (unassigns). On the list, Enter
// assigns the selected resource at its default units and Delete unassigns it.

#include <QString>
#include <QWidget>
#include <functional>

#include "dialogs/dialog.h"

class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class CQPResourceAssignmentDlgController;

class CQPDlgResourceAssignmentPane : public QWidget, public CQLDialog {
    Q_OBJECT

public:
    // Commands of the list's context menu.
    static constexpr int32_t kCmdAssign = 32936;
    static constexpr int32_t kCmdUnassign = 32937;
    static constexpr int32_t kCmdAddWorker = 32938;
    static constexpr int32_t kCmdAddMaterial = 32939;
    static constexpr int32_t kCmdOpenResourceSheet = 32943;
    // What "Open Resource Sheet" sends to the main window.
    static constexpr int32_t kCmdShowResourceSheet = 32791;
    static constexpr int kUnitsWidth = 40;

    explicit CQPDlgResourceAssignmentPane(QWidget* parent = nullptr);
    ~CQPDlgResourceAssignmentPane() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;
    // Shows the text in place of the list.
    void ShowMessage(const QString& text);

    // The main window's command handler, for "Open Resource Sheet".
    void SetCommandSender(std::function<void(int32_t)> sender) { send_ = std::move(sender); }
    // The menu of a right click, built before it shows; null once it closed.
    void SetMenuHook(std::function<void(QMenu*)> hook) { menu_hook_ = std::move(hook); }

    QTableWidget* GetList() const { return list_; }
    QLabel* GetMessage() const { return message_; }
    // The open units editor, or null.
    QLineEdit* GetEditor() const { return editor_; }
    // The resource id of the selected row; -1 when none.
    int32_t SelectedResourceId() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CQPResourceAssignmentDlgController* Controller() const;
    void Layout();
    void StartEdit(int row, const QString& text);
    // Ends the open edit with the text (the previous text changes nothing).
    void EndEdit(const QString& text);
    void Unassign(int row);
    void SelectResource(int32_t resource_id);
    void OpenMenu(const QPoint& global);
    void RunCommand(int32_t id);
    bool OnListKey(QKeyEvent* event);
    bool OnEditorKey(QKeyEvent* event);
    void OnDoubleClick(QMouseEvent* event);

    QTableWidget* list_ = nullptr;
    QLabel* message_ = nullptr;
    QLineEdit* editor_ = nullptr;
    int32_t edit_resource_ = -1;
    QString edit_previous_;
    bool ending_ = false;
    // The current row before the last left press and before the one ahead of it, and whether
    // the last press is still held (a double-click then came as its second press).
    int current_before_press_ = -1;
    int current_before_first_press_ = -1;
    bool press_held_ = false;
    std::function<void(int32_t)> send_;
    std::function<void(QMenu*)> menu_hook_;
};
