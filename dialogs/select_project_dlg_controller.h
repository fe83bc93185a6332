#pragma once
// The project selection dialog's model side (dialog 9). The Gantt chart's insert-project command
// hands it the candidate projects and whether a task is focused (the subtask permission), runs
// it and reads the choice; the dialog itself changes nothing in the model.

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialog.h"
#include "gantt/gantt_dialogs.h"

class CQPSelectProjectDlgController : public CQLDialogController,
                                      public CValueStateListener,
                                      public IQLSelectProjectDialog {
public:
    std::unique_ptr<CQLDlgData> CreateData() override;

    // IQLSelectProjectDialog.
    void SetTaskFocused(bool focused) override { subtaskAllowed_ = focused; }
    void SetProjects(const std::vector<IQPProject*>& projects) override { candidates_ = projects; }
    IQPProject* GetChosenProject() const override { return chosen_; }
    bool InsertUnderFocusedTask() const override { return subtask_; }

    // The dialog's answer: OK stores the selected project with accepted set; Cancel stores no
    // project, no subtask and accepted clear.
    void SetChoice(IQPProject* project, bool subtask, bool accepted);

    const std::vector<IQPProject*>& GetCandidates() const { return candidates_; }
    // The candidates as the dialog lists them: by name, case aside, equal names in the
    // caller's order.
    std::vector<IQPProject*> GetSortedCandidates() const;
    bool IsSubtaskAllowed() const { return subtaskAllowed_; }
    bool IsAccepted() const { return accepted_; }

private:
    std::vector<IQPProject*> candidates_;  // not owned
    IQPProject* chosen_ = nullptr;         // not owned
    bool subtask_ = false;
    bool accepted_ = false;
    bool subtaskAllowed_ = false;
};
