#pragma once
// The Notes pane's model side (dialog 4): the note of the selected outline items (tasks or
// project roots) or resources. The pane shows the first object's note; a changed note is
// written to every object in order, each through its own setter (one model change each).
// At most one of the two lists is filled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "views/pane_dialogs.h"

class CQPNoteDlgData : public CQLDlgData {
public:
    CValueStateT<std::u16string, 0> note{this};

    // The user's text: an unchanged one does nothing, another is stored and reported.
    void SetNote(const std::u16string& text) { note = text; }
};

class CQPNoteDlgController : public CQLDialogController,
                             public CValueStateListener,
                             public IQLNotePane {
public:
    CQPNoteDlgController() = default;

    void SetItems(const std::vector<IQPTreeItem*>& items, CZRKernel<ql_ClassID>* kernel) override;
    void SetResources(const std::vector<IQPResource*>& resources,
                      CZRKernel<ql_ClassID>* kernel) override;
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override;
    std::unique_ptr<CQLDlgData> CreateData() override;
    void Apply() override {}

    CQPNoteDlgData* GetNoteData() const;
    const std::vector<IQPTreeItem*>& GetItems() const { return items_; }
    const std::vector<IQPResource*>& GetResources() const { return resources_; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }

private:
    // Loads the note and the valid flag, shows them, then listens again.
    void Load(bool valid, const std::u16string& note);

    std::vector<IQPTreeItem*> items_;
    std::vector<IQPResource*> resources_;
    CZRKernel<ql_ClassID>* kernel_ = nullptr;  // not owned
};
