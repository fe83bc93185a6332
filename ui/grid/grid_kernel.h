#pragma once
// The grid kernel: the small object kernel that every tree grid keeps its model in. It owns the
// grid context and the object manager (and through it every grid object), and uses an undo
// manager that is either the creator's (a view controller passes the document's, so grid
// changes join the document's history; the kernel never deletes it) or its own.
//
// Construction opens an undo group and registers the style manager (which makes the default
// and current styles); Init registers the grid control, fills the default style and closes
// the group without leaving an undo step behind.

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "framework/kernel/object_manager.h"
#include "ui/grid/grid_control_object.h"

class CZRStateUndoManager;
class CZRGridControl;
class CZRGridControlCustom;

class CZRGridControlContext : public CZRGridContext {
public:
    explicit CZRGridControlContext(CZRStateUndoManager* undo_manager)
        : undo_manager_(undo_manager) {}

    // Layout flag numbers.
    static constexpr int kRowsChanged = 0;
    static constexpr int kColumnsChanged = 1;
    static constexpr int kExtentChanged = 2;

    // One level of the grid's update bracket; nothing while the kernel has no grid.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // Marks the open bracket cancelled and closes one level; the outermost end then rolls the
    // bracket's changes back.
    virtual void CancelUpdate();

    // The object manager's loads run inside one bracket.
    void BeginTransaction() override { BeginUpdate(); }
    void EndTransaction() override { EndUpdate(); }
    void CancelTransaction() override { CancelUpdate(); }

    // The grid view: the manager that is a kind of "CZRGridControlCustom"; null before Init.
    CZRGridControlCustom* GetGridControlCustom() const;
    // The grid view tells its context once it is registered and again when its destructor
    // runs, so that GetGridControlCustom answers it without a lookup meanwhile.
    void GridControlRegistered(CZRGridControlCustom* grid) { registered_grid_ = grid; }
    void GridControlGone(const CZRGridControlCustom* grid) {
        if (registered_grid_ == grid) {
            registered_grid_ = nullptr;
        }
    }
    CZRStateUndoManager* GetUndoManager() const { return undo_manager_; }
    bool* GetLayoutFlags() { return layout_flags_; }

    // Numbers the loads of the kernel, so an object can tell a second read in one load.
    int32_t GetLoadSerial() const { return load_serial_; }
    void NextLoadSerial() { ++load_serial_; }

private:
    CZRStateUndoManager* undo_manager_;
    bool layout_flags_[3] = {false, false, false};
    int32_t load_serial_ = 0;
    CZRGridControlCustom* registered_grid_ = nullptr;
    // The last manager cast to the grid view, with its dynamic type and the cast's result: every
    // change of a grid object asks for the grid view, and the same object casts the same way.
    mutable const CZRManagerT<GridClassID>* cast_manager_ = nullptr;
    mutable const std::type_info* cast_type_ = nullptr;
    mutable CZRGridControlCustom* cast_grid_ = nullptr;
};

class CZRGridKernel {
public:
    // With null the kernel makes and owns its own undo manager.
    explicit CZRGridKernel(CZRStateUndoManager* undo_manager);
    CZRGridKernel(const CZRGridKernel&) = delete;
    CZRGridKernel& operator=(const CZRGridKernel&) = delete;
    // Deletes every grid object, then the context, then its own undo manager (never one that
    // was passed in).
    virtual ~CZRGridKernel();

    // Once, right after construction: registers the grid control, fills the default style in
    // one bracket and closes the construction's undo group. A kernel's own undo manager is
    // then cleared; a passed-in one keeps its history as it was (the set-up is not filed as a
    // step).
    virtual void Init();
    // Registers "CZRGridControl" (its instance is made at once); false when already registered.
    virtual bool RegisterGridClasses();

    // Null before Init.
    CZRGridControl* GetGridControl() const;
    CZRGridControlContext* GetContext() const { return context_.get(); }
    CZRObjectManager_RTTIObject* GetObjectManager() const { return object_manager_.get(); }
    CZRStateUndoManager* GetUndoManager() const { return undo_manager_; }
    bool OwnsUndoManager() const { return owned_undo_manager_ != nullptr; }

private:
    // Closes the construction's undo group: an own undo manager is cleared after it, a
    // passed-in one files nothing.
    void CloseSetUpGroup();

    std::unique_ptr<CZRStateUndoManager> owned_undo_manager_;
    CZRStateUndoManager* undo_manager_;
    std::unique_ptr<CZRGridControlContext> context_;
    std::unique_ptr<CZRObjectManager_RTTIObject> object_manager_;
    bool group_open_ = false;
};
