#pragma once
// What the Gantt commands hand to the dialogs they open. The dialogs live above the Gantt
// folder; their controllers implement these interfaces beside IQLDialogControllerBase, and the
// commands reach them by casting what the dialog registry hands out.

#include <cstdint>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "views/sheet_dialogs.h"

class CZRGridControl;
class CQPTimeScale;
class IQPProject;
class IQPTreeItem;

// Dialog numbers of the registry.
namespace hmp::gantt::dialogs {
inline constexpr int32_t kColumnCustomization = 0;
inline constexpr int32_t kTaskInformation = 1;
inline constexpr int32_t kTimeScale = 8;
inline constexpr int32_t kSelectProject = 9;
}  // namespace hmp::gantt::dialogs

// Task information (general, resources, predecessors and notes pages).
class IQLTaskInfoDialog {
public:
    virtual ~IQLTaskInfoDialog() = default;
    virtual void SetTasks(const std::vector<IQPTreeItem*>& items,
                          CZRKernel<ql_ClassID>* kernel) = 0;
    virtual void SetPage(int32_t page) = 0;
    // Hears the kernel's events while the dialog runs; null when it needs none.
    virtual CZREventListenerT<CZREventEnum>* GetKernelListener() = 0;
};

class IQLTimeScaleDialog {
public:
    virtual ~IQLTimeScaleDialog() = default;
    virtual void SetTimeScale(CQPTimeScale* time_scale) = 0;
};

class IQLSelectProjectDialog {
public:
    virtual ~IQLSelectProjectDialog() = default;
    // Whether the dialog may offer to insert under the focused task.
    virtual void SetTaskFocused(bool focused) = 0;
    virtual void SetProjects(const std::vector<IQPProject*>& projects) = 0;
    // After a confirmed run: the chosen project (null for none) and the placement choice.
    virtual IQPProject* GetChosenProject() const = 0;
    virtual bool InsertUnderFocusedTask() const = 0;
};
