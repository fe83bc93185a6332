#pragma once
// One project's Gantt view state: the project's Gantt controller with the task grid's kernel and
// the chart's drawing kernel. The view data owns all three; the controller goes first (it leaves
// every broadcaster and event manager of the kernels), then the grid kernel, then the drawing
// kernel.
//
// A view data is an undoable object of the document: removing it only marks it deleted (the
// controller with it), so undo brings the same view back. The undo manager owns a view data from
// its creation on; the Gantt view manager deletes the ones still alive when it goes.

#include <cstdint>
#include <memory>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/state_undo_object.h"

class CQLDrawKernel;
class CQPGanttController;
class CQPGanttViewData;
class CQPGanttViewManager;
class CZRGridKernel;
class CZRStateUndoManager;

// The Gantt frame showing a view data: told when the view data goes away (it closes then).
class IQPGanttViewDataListener {
public:
    virtual ~IQPGanttViewDataListener() = default;
    virtual void OnViewDataRemoved(CQPGanttViewData* view_data) = 0;
};

class CQPGanttViewDataProp : public CZRStateUndoObjectData {};

class CQPGanttViewData : public CZRStateUndoObject {
public:
    // Registers with the undo manager (an undo group must be open).
    CQPGanttViewData(CZRStateUndoManager* undo, std::unique_ptr<CQPGanttController> controller,
                     std::unique_ptr<CZRGridKernel> grid_kernel,
                     std::unique_ptr<CQLDrawKernel> draw_kernel);
    // The controller first, then the grid kernel, then the drawing kernel.
    ~CQPGanttViewData() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPGanttViewDataProp>();
    }
    // Tells the listener, then marks the controller deleted: it handles nothing more.
    void OnDelete() override;
    // Taken away by an undo or a redo: the listener is told.
    void OnUndoRedo(int32_t change_code) override;

    // Null once something other than this view data destroyed the controller.
    CQPGanttController* GetController() const;
    CZRGridKernel* GetGridKernel() const { return m_grid_kernel.get(); }
    CQLDrawKernel* GetDrawKernel() const { return m_draw_kernel.get(); }

    // The frame showing this view data, or null; not owned.
    void SetListener(IQPGanttViewDataListener* listener) { m_listener = listener; }
    IQPGanttViewDataListener* GetListener() const { return m_listener; }

private:
    friend class CQPGanttViewManager;

    void TellListener();

    // The undo manager may destroy the controller on its own (a rolled-back or forgotten step
    // that made both): the controller's listener part leaves this broadcaster as it goes, which
    // tells the view data not to destroy it a second time.
    CZRBroadcaster m_controller_watch;
    std::unique_ptr<CQPGanttController> m_controller;
    std::unique_ptr<CZRGridKernel> m_grid_kernel;
    std::unique_ptr<CQLDrawKernel> m_draw_kernel;
    IQPGanttViewDataListener* m_listener = nullptr;
    CQPGanttViewManager* m_manager = nullptr;  // the maker, told when the view data goes
};
