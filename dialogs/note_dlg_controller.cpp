/*
 * Shows one note for a selection of outline items or resources and writes an edited note back to
 * all of them. SetItems and SetResources each empty both lists before filling their own, then pass
 * the first object's note to Load, which fills the data and makes the controller active again. An
 * edit comes back through OnValueStateChanged, which can walk both lists because one of them is
 * empty.
 */
#include "dialogs/note_dlg_controller.h"

#include "model/outline/tree_item_interface.h"
#include "model/resources/resource_interface.h"
#include "model/tasks/task_interface.h"

CQPNoteDlgData* CQPNoteDlgController::GetNoteData() const {
    return dynamic_cast<CQPNoteDlgData*>(GetData());
}

std::unique_ptr<CQLDlgData> CQPNoteDlgController::CreateData() {
    auto data = std::make_unique<CQPNoteDlgData>();
    data->SetListener(this);
    return data;
}

void CQPNoteDlgController::SetItems(const std::vector<IQPTreeItem*>& items,
                                    CZRKernel<ql_ClassID>* kernel) {
    SetActive(false);
    resources_.clear();
    items_.clear();
    for (IQPTreeItem* item : items) {
        if (item != nullptr) {
            items_.push_back(item);
        }
    }
    kernel_ = kernel;
    std::u16string note;
    if (!items_.empty()) {
        // An item without a task shows an empty note, yet the data stays valid because something
        // is selected.
        if (IQPTask* task = items_.front()->GetObject()) {
            note = task->GetNote();
        }
    }
    Load(!items_.empty(), note);
}

void CQPNoteDlgController::SetResources(const std::vector<IQPResource*>& resources,
                                        CZRKernel<ql_ClassID>* kernel) {
    SetActive(false);
    items_.clear();
    resources_.clear();
    for (IQPResource* resource : resources) {
        if (resource != nullptr) {
            resources_.push_back(resource);
        }
    }
    kernel_ = kernel;
    Load(!resources_.empty(),
         resources_.empty() ? std::u16string() : resources_.front()->GetNote());
}

// Both callers make the controller inactive first; this ends that state once the new note is
// shown.
void CQPNoteDlgController::Load(bool valid, const std::u16string& note) {
    if (GetData() == nullptr) {
        InitData();
    }
    if (CQPNoteDlgData* data = GetNoteData()) {
        data->note.Load(note);
        data->SetValid(valid);
    }
    Refresh();
    SetActive(true);
}

void CQPNoteDlgController::OnValueStateChanged(CBaseValueState* field, int32_t index) {
    const CQPNoteDlgData* data = GetNoteData();
    if (data == nullptr || field == nullptr || field->GetOwner() != data || index != 0 ||
        !data->IsValid()) {
        return;
    }
    // The text is copied too: a new selection arriving during the loop would load another note
    // into the data, and the remaining objects would receive that one.
    const std::u16string note = data->note.GetValue();
    // Copies: a setter's events may make a view hand the pane a new selection.
    const std::vector<IQPTreeItem*> items = items_;
    const std::vector<IQPResource*> resources = resources_;
    for (IQPTreeItem* item : items) {
        if (IQPTask* task = item->GetObject()) {
            task->SetNote(note);
        }
    }
    for (IQPResource* resource : resources) {
        resource->SetNote(note);
    }
}
