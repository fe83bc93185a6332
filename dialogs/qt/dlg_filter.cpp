/*
 * Edits the stored filters: a tree lists them under three groups, and a grid shows the conditions
 * of the selected one. Each tree item carries an SQPFilterKey, through which grid_ finds the
 * filter to work on. Selecting an item runs OnSelectionChanged, which loads that filter into the
 * controls, and user edits go to grid_ and enable Save. Save stores the grid's data through the
 * controller and then rebuilds the tree, so callers note the place before it and select it again
 * afterwards. filling_ marks changes made by the code itself, so that the signal handlers ignore
 * them.
 */
#include "dialogs/qt/dlg_filter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "dialogs/filter_dlg_controller.h"
#include "dialogs/grid_fill_p.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/task_grid_host.h"
#include "framework/services/keyed_texts.h"
#include "platform/message_box.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "ui/grid/grid_notification.h"
#include "ui/view/window_view.h"

namespace texts = hmp::services::texts;
namespace filter = hmp::dialogs::filter;

namespace {

// The grid notification code that the dialog takes as a change of the conditions, answered with
// Changed.
constexpr int32_t kCellStored = 2;
constexpr int kMaxNameLength = 255;
// The two parts of an item's SQPFilterKey lie under separate roles, the type here and the index in
// the next one. SetKey writes them and KeyOf reads them back.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;
// Tree order of the groups.
constexpr int32_t kGroupOrder[3] = {filter::kTaskType, filter::kResourceType, filter::kProjectType};

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

SQPFilterKey KeyOf(const QTreeWidgetItem* item) {
    if (item == nullptr) {
        return SQPFilterKey{};
    }
    return SQPFilterKey{item->data(0, kKeyRole).toInt(), item->data(0, kIndexRole).toInt()};
}

void SetKey(QTreeWidgetItem* item, const SQPFilterKey& key) {
    item->setData(0, kKeyRole, key.type);
    item->setData(0, kIndexRole, key.index);
}

// Passes the code of each grid notification to a function, so the dialog need not be a listener
// itself. Messages of other types are dropped.
class GridCodeListener : public CZRListener {
public:
    explicit GridCodeListener(std::function<void(int32_t)> handle) : handle_(std::move(handle)) {}
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            handle_(grid->GetCode());
        }
        return false;
    }

private:
    std::function<void(int32_t)> handle_;
};

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and the focused one would then
    // take the Enter key. With this off, Enter is left to ok_, which is made the default.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CQPDlgFilter::CQPDlgFilter(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Filters"));
    setObjectName(QStringLiteral("FilterDialog"));
    setSizeGripEnabled(true);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("FilterTree"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(200);
    add_filter_ = MakeButton(QStringLiteral("Add Filter"), "AddFilter", this);
    add_copy_ = MakeButton(QStringLiteral("Add Copy"), "AddCopy", this);
    delete_filter_ = MakeButton(QStringLiteral("Delete Filter"), "DeleteFilter", this);
    save_ = MakeButton(QStringLiteral("Save"), "Save", this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("FilterName"));
    name_->setMaxLength(kMaxNameLength);
    requirement_ = new QComboBox(this);
    requirement_->setObjectName(QStringLiteral("Requirement"));
    requirement_->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
    action_ = new QComboBox(this);
    action_->setObjectName(QStringLiteral("ActionType"));
    action_->addItems({QStringLiteral("Negative"), QStringLiteral("Positive")});
    host_ = new CQPTaskGridHost(this);
    host_->setObjectName(QStringLiteral("ConditionGrid"));
    host_->setFocusPolicy(Qt::StrongFocus);
    host_->setMinimumSize(360, 180);
    host_->Create();
    add_ = MakeButton(QStringLiteral("Add"), "Add", this);
    delete_ = MakeButton(QStringLiteral("Delete"), "Delete", this);
    clear_ = MakeButton(QStringLiteral("Clear"), "Clear", this);
    apply_ = MakeButton(QStringLiteral("Apply"), "Apply", this);
    ok_ = MakeButton(QStringLiteral("OK"), "OK", this);
    ok_->setDefault(true);
    cancel_ = MakeButton(QStringLiteral("Cancel"), "Cancel", this);

    auto* left = new QVBoxLayout;
    left->addWidget(tree_, 1);
    auto* filter_buttons = new QGridLayout;
    filter_buttons->addWidget(add_filter_, 0, 0);
    filter_buttons->addWidget(add_copy_, 0, 1);
    filter_buttons->addWidget(delete_filter_, 1, 0);
    filter_buttons->addWidget(save_, 1, 1);
    left->addLayout(filter_buttons);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Filter Name:"), name_);
    form->addRow(QStringLiteral("Requirements connected with:"), requirement_);
    form->addRow(QStringLiteral("Filter action type:"), action_);
    right->addLayout(form);
    right->addWidget(host_, 1);
    auto* condition_buttons = new QHBoxLayout;
    condition_buttons->addWidget(add_);
    condition_buttons->addWidget(delete_);
    condition_buttons->addWidget(clear_);
    condition_buttons->addStretch(1);
    condition_buttons->addWidget(apply_);
    right->addLayout(condition_buttons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(ok_);
    closing->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(closing);
    resize(720, 420);

    grid_.CreateGrid(host_->GetView());
    // Notifications run in a chain: the host's view informs the grid, and the grid informs
    // grid_listener_. The destructor takes both links apart.
    host_->GetView()->AddListener(grid_.GetGrid());
    grid_listener_ = std::make_unique<GridCodeListener>([this](int32_t code) {
        if (code == kCellStored) {
            Changed();
        } else if (code == hmp::grid::kNotifySelectionChanged) {
            OnGridSelection();
        }
    });
    grid_.GetGrid()->AddListener(grid_listener_.get());

    // This signal also comes when code moves the current item. The add functions and
    // SelectRemembered rely on that to load the filter, while rebuilding the tree holds it off
    // with filling_.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(name_, &QLineEdit::textEdited, this, &CQPDlgFilter::OnNameEdited);
    // currentIndexChanged also fires when OnSelectionChanged shows another filter's values.
    // Without the filling_ test that would write them back and enable Save though the user changed
    // nothing. The index itself is the stored value: 0 for AND, 1 for OR.
    connect(requirement_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && FilterSelected()) {
            grid_.SetRequirement(index);
            Changed();
        }
    });
    connect(action_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && FilterSelected()) {
            grid_.SetActType(index);
            Changed();
        }
    });
    connect(add_filter_, &QPushButton::clicked, this, [this] { OnAddFilter(); });
    connect(add_copy_, &QPushButton::clicked, this, [this] { OnAddCopy(); });
    connect(delete_filter_, &QPushButton::clicked, this, [this] { OnDeleteFilter(); });
    connect(save_, &QPushButton::clicked, this, [this] {
        // Save deletes the tree's items, so the selection is kept as a group and a position, not
        // as an item pointer.
        RememberPlace();
        Save();
        SelectRemembered();
    });
    connect(add_, &QPushButton::clicked, this, [this] { OnAddCondition(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteConditions(); });
    connect(clear_, &QPushButton::clicked, this, [this] { OnClearConditions(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

CQPDlgFilter::~CQPDlgFilter() {
    // The grid lets go of its window before the window goes.
    grid_.GetGrid()->CancelEdit();
    grid_.GetGrid()->RemoveListener(grid_listener_.get());
    host_->GetView()->RemoveListener(grid_.GetGrid());
}

CQPFilterDlgController* CQPDlgFilter::GetFilterController() const {
    return dynamic_cast<CQPFilterDlgController*>(GetController());
}

// Types outside 0 to 2 give null, including the -1 that RememberPlace leaves when no filter was
// selected.
QTreeWidgetItem* CQPDlgFilter::GroupItem(int32_t type) const {
    return type >= 0 && type < 3 ? groups_[type] : nullptr;
}

QPushButton* CQPDlgFilter::Button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

bool CQPDlgFilter::ControlsToData() {
    CQPFilterDlgController* controller = GetFilterController();
    grid_.StoreData(controller != nullptr ? controller->GetFilterData() : nullptr);
    return true;
}

bool CQPDlgFilter::UpdateFromController() {
    CQPFilterDlgController* controller = GetFilterController();
    CQPFilterDlgData* data = controller != nullptr ? controller->GetFilterData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    // Clearing and filling the tree can change its current item; the flag keeps OnSelectionChanged
    // from running on a half-built tree.
    filling_ = true;
    grid_.LoadData(data);
    tree_->clear();
    for (int32_t type : kGroupOrder) {
        auto* group =
            new QTreeWidgetItem(tree_, {Q(data->catalogue[static_cast<size_t>(type)].caption)});
        // The index -1 marks a group, which is how FilterSelected tells it from a filter. groups_
        // is indexed by type, not by the order in which the groups are shown.
        SetKey(group, SQPFilterKey{type, -1});
        groups_[type] = group;
    }
    for (int32_t type : {filter::kTaskType, filter::kProjectType, filter::kResourceType}) {
        SQPFilterKey key;
        // key is both result and cursor: GetNextFilter starts from the filter found last and
        // replaces it with the next.
        for (bool found = grid_.GetFirstFilter(type, &key); found;
             found = grid_.GetNextFilter(&key)) {
            auto* item = new QTreeWidgetItem(groups_[type], {Q(grid_.GetFilterName(key))});
            SetKey(item, key);
        }
    }
    for (QTreeWidgetItem* group : groups_) {
        group->setExpanded(true);
    }
    filling_ = false;
    tree_->setCurrentItem(groups_[filter::kTaskType]);
    // Called directly as well, in case the tree already had this group as its current item and
    // sent no signal.
    OnSelectionChanged();
    delete_->setEnabled(false);
    return true;
}

void CQPDlgFilter::InitDialog() {
    save_->setEnabled(false);
    // The starting values, AND and Positive, are set under the flag so that they neither reach the
    // grid nor enable Save.
    filling_ = true;
    requirement_->setCurrentIndex(0);
    action_->setCurrentIndex(1);
    filling_ = false;
    SetEditingEnabled(false);
    grid_.Deselect();
    UpdateFromController();
    RepaintGrid();
}

int32_t CQPDlgFilter::DoModal() {
    InitDialog();
    return hmp::dialogs::RunModal(*this);
}

// True for a filter, false for a group or no item. The key is filled in either way: a selected
// group of type 1 gives {1, -1} and false.
bool CQPDlgFilter::FilterSelected(SQPFilterKey* key) const {
    const SQPFilterKey current = KeyOf(tree_->currentItem());
    if (key != nullptr) {
        *key = current;
    }
    return tree_->currentItem() != nullptr && current.index >= 0;
}

// Add Filter is left out because it also works with a group selected, and Delete because it
// follows the grid's selection. Save depends on Changed instead.
void CQPDlgFilter::SetEditingEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{name_, requirement_, action_, add_copy_,
                                                            delete_filter_, add_, clear_, apply_}) {
        control->setEnabled(enabled);
    }
}

void CQPDlgFilter::Changed() {
    save_->setEnabled(true);
}

void CQPDlgFilter::RepaintGrid() {
    grid_.GetGrid()->InvalidateAll();
}

void CQPDlgFilter::OnSelectionChanged() {
    if (filling_) {
        return;
    }
    // A filter whose name was emptied gets the default name.
    const QString unnamed = Q(hmp::dialogs::KeyedText(texts::DlgFilterDefaultFilterName));
    // Goes through the filters of all groups, as the emptied one need not be the current item any
    // more. While the user is still typing, an empty name is left alone, since the tree selection
    // does not change.
    for (QTreeWidgetItem* group : groups_) {
        for (int i = 0; group != nullptr && i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            if (item->text(0).isEmpty()) {
                item->setText(0, unnamed);
                grid_.SetFilterName(KeyOf(item), unnamed.toStdU16String());
            }
        }
    }
    SQPFilterKey key;
    if (!FilterSelected(&key)) {
        SetEditingEnabled(false);
        // With a group selected there is no filter to edit, so the grid lets go of its filter and
        // OnGridSelection then turns Delete and Clear off.
        grid_.Deselect();
        filling_ = true;
        name_->clear();
        filling_ = false;
        OnGridSelection();
        RepaintGrid();
        return;
    }
    // Comes before the controls are filled, because GetRequirement and GetActType take no key and
    // answer for the filter selected here.
    grid_.SelectFilter(key.type, key.index);
    filling_ = true;
    name_->setText(tree_->currentItem()->text(0));
    requirement_->setCurrentIndex(grid_.GetRequirement() != 0 ? 1 : 0);
    action_->setCurrentIndex(grid_.GetActType() != 0 ? 1 : 0);
    filling_ = false;
    SetEditingEnabled(true);
    add_filter_->setEnabled(true);
    // Must follow SetEditingEnabled, which turns Clear on whether or not the filter has
    // conditions.
    clear_->setEnabled(grid_.HasConditions());
    delete_->setEnabled(grid_.HasSelectedConditions());
    RepaintGrid();
}

void CQPDlgFilter::OnNameEdited(const QString& text) {
    QTreeWidgetItem* item = tree_->currentItem();
    // Edits count only with a filter selected and a name that differs from the one in the tree.
    if (filling_ || !FilterSelected() || item->text(0) == text) {
        return;
    }
    item->setText(0, text);
    grid_.RenameCurrent(text.toStdU16String());
    Changed();
}

void CQPDlgFilter::OnAddFilter() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) {
        return;
    }
    // With a filter selected, the new one joins the same group; with a group selected, it goes
    // into that group.
    QTreeWidgetItem* group = item->parent() != nullptr ? item->parent() : item;
    const SQPFilterKey key = grid_.AddFilter(KeyOf(group).type);
    if (key.type < 0) {
        return;
    }
    auto* added = new QTreeWidgetItem(group, {Q(grid_.GetFilterName(key))});
    // The key has to be in place before the item becomes current, because OnSelectionChanged reads
    // it to select the filter in the grid.
    SetKey(added, key);
    group->setExpanded(true);
    tree_->setCurrentItem(added);
    Changed();
}

void CQPDlgFilter::OnAddCopy() {
    SQPFilterKey source;
    if (!FilterSelected(&source)) {
        return;
    }
    // FilterSelected has ruled out groups and an empty selection, so the current item has a group
    // as its parent.
    QTreeWidgetItem* group = tree_->currentItem()->parent();
    const SQPFilterKey key = grid_.CopyFilter(source);
    if (key.type < 0) {
        return;
    }
    auto* added = new QTreeWidgetItem(group, {Q(grid_.GetFilterName(key))});
    SetKey(added, key);
    tree_->setCurrentItem(added);
    Changed();
}

void CQPDlgFilter::OnDeleteFilter() {
    if (!FilterSelected()) {
        return;
    }
    QTreeWidgetItem* item = tree_->currentItem();
    grid_.DeleteCurrentFilter();
    // The grid's copy is gone: selecting the next item must not store rows into it.
    filling_ = true;
    delete item;
    filling_ = false;
    // The flag held back the signal sent during the deletion, so the newly current item is loaded
    // by hand.
    OnSelectionChanged();
    Changed();
}

void CQPDlgFilter::OnAddCondition() {
    if (!FilterSelected()) {
        return;
    }
    grid_.AddCondition();
    clear_->setEnabled(true);
    RepaintGrid();
    Changed();
}

void CQPDlgFilter::OnDeleteConditions() {
    grid_.DeleteSelectedConditions();
    // Deleting may have removed the last condition, so both Delete and Clear are worked out again.
    OnGridSelection();
    RepaintGrid();
    Changed();
}

void CQPDlgFilter::OnClearConditions() {
    grid_.ClearConditions();
    delete_->setEnabled(false);
    clear_->setEnabled(false);
    RepaintGrid();
    Changed();
}

void CQPDlgFilter::OnGridSelection() {
    const bool selected = FilterSelected();
    delete_->setEnabled(selected && grid_.HasSelectedConditions());
    clear_->setEnabled(selected && grid_.HasConditions());
}

void CQPDlgFilter::RememberPlace() {
    QTreeWidgetItem* item = tree_->currentItem();
    remembered_type_ = -1;
    remembered_position_ = -1;
    if (item != nullptr && item->parent() != nullptr) {
        remembered_type_ = KeyOf(item->parent()).type;
        // The position counts from 0 within the group, so the third filter is remembered as 2.
        remembered_position_ = item->parent()->indexOfChild(item);
    }
}

void CQPDlgFilter::SelectRemembered() {
    QTreeWidgetItem* group = GroupItem(remembered_type_);
    // If the group has become shorter, say two filters with position 2 remembered, the selection
    // stays on the task group that UpdateFromController chose.
    if (group != nullptr && remembered_position_ >= 0 &&
        remembered_position_ < group->childCount()) {
        tree_->setCurrentItem(group->child(remembered_position_));
    }
}

void CQPDlgFilter::Save() {
    CQPFilterDlgController* controller = GetFilterController();
    if (controller == nullptr) {
        return;
    }
    // The grid's edits have to be in the controller's data before SaveFilters stores it.
    ControlsToData();
    const bool stored = controller->SaveFilters();
    filling_ = true;
    tree_->clear();
    // The items were deleted by clear. Should UpdateFromController find no data and return early,
    // GroupItem and OnSelectionChanged meet null instead of dangling pointers.
    groups_[0] = groups_[1] = groups_[2] = nullptr;
    filling_ = false;
    controller->ReloadFilters();
    UpdateFromController();
    // After a failed store the button stays enabled, so the user can try again.
    save_->setEnabled(!stored);
    if (!stored) {
        ShowMessageBox(
            u"The filters could not be stored in the settings. They stay in use until "
            u"the program ends.",
            u"Filters", 0x300);
    }
}

void CQPDlgFilter::OnApply() {
    if (!FilterSelected()) {
        return;
    }
    RememberPlace();
    // The mark has to be set before Save, whose rebuild of the tree moves the selection to a group
    // and deselects the filter.
    grid_.MarkCurrentForApply();
    Save();
    if (CQPFilterDlgController* controller = GetFilterController()) {
        controller->Apply();
    }
    SelectRemembered();
}

// With a filter selected, it is saved and applied; with a group selected, the filters are saved
// and none is applied. The dialog closes even if storing failed, after the message from Save.
void CQPDlgFilter::OnOk() {
    if (FilterSelected()) {
        OnApply();
    } else {
        Save();
    }
    accept();
}

// Overrides the virtual function, so Escape and the window's close box come here as well as
// Cancel. An open cell edit is ended first, then the working copy is dropped; what Save or Apply
// has already stored is not undone.
void CQPDlgFilter::reject() {
    grid_.GetGrid()->CancelEdit();
    grid_.ForgetWorkingCopy();
    QDialog::reject();
}
