#pragma once
// What the Gantt commands see of the task information controller (dialog 1, the sheet; dialog
// 3, the General pane): load it with the selected tasks, run the sheet at a page, and the part
// that hears the kernel's event batches while the sheet runs.

#include <cstdint>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "model/class_ids.h"

class IQPTreeItem;
class IQLFormatManager;

class IQPTaskInfoDialogController {
public:
    virtual ~IQPTaskInfoDialogController() = default;
    // Loads the data from the tasks of the items (in the order given) and refreshes the view.
    virtual void SetTasks(const std::vector<IQPTreeItem*>& tasks, CZRKernel<ql_ClassID>* kernel,
                          IQLFormatManager* formats) = 0;
    // Runs the sheet with the page shown first (0 General, 1 Resources, 2 Predecessors, 3
    // Notes): 1 confirmed, 2 cancelled, 0 without a sheet.
    virtual int32_t DoModalAtPage(int32_t page) = 0;
    // Added to the kernel's chained event manager while the sheet runs: every batch end loads
    // the data again.
    virtual CZREventListenerT<CZREventEnum>* GetEventListener() = 0;
};
