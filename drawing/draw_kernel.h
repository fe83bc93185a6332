#pragma once
// The container of one drawing (a Gantt chart or a network diagram): the object manager in
// which every drawing-kernel object is registered, the context through which objects reach the
// kernel, and the undo manager, the caller's or the kernel's own.
//
// Building takes two steps: the constructor sets up the object manager and registers the
// kernel's managers inside an open undo group; CreateDefaultStyles registers the draw manager,
// sets up the default style inside one update bracket and closes the group. So building a
// kernel never leaves an undo step. A kernel with its own undo manager then clears its
// history; one that shares a document's undo manager leaves that history alone and settles its
// objects as built, so a step the document has open takes nothing of the kernel in.

#include <memory>

#include "drawing/context.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/state_undo_manager.h"

class CZRDDrawManager;
class CZRDSelectionManager;
class CZRDStyle;
class CZRDStyleManager;

class CZRDrawKernel {
public:
    // Null makes the kernel create (and later delete) its own undo manager.
    explicit CZRDrawKernel(CZRStateUndoManager* undo_manager = nullptr);
    CZRDrawKernel(const CZRDrawKernel&) = delete;
    CZRDrawKernel& operator=(const CZRDrawKernel&) = delete;
    // Deletes the object manager (and with it every object), then the context, then the undo
    // manager when the kernel made it.
    virtual ~CZRDrawKernel();

    // The second construction step; the creator of a kernel calls it right after the
    // constructor.
    virtual void CreateDefaultStyles();
    // Registers the draw manager's record with its creator, which makes the kernel's one draw
    // manager. False when a draw manager is registered already.
    virtual bool RegisterDrawManager();

    // Null before CreateDefaultStyles.
    CZRDDrawManager* GetDrawManager() const;
    CZRDStyleManager* GetStyleManager() const;
    CZRDSelectionManager* GetSelectionManager() const;
    CZRDContext* GetContext() const { return context_.get(); }
    CZRObjectManager_RTTIObject* GetObjectManager() const { return object_manager_.get(); }
    CZRStateUndoManager* GetUndoManager() const { return undo_manager_; }
    // True when the undo manager came from the caller.
    bool IsUndoManagerShared() const { return undo_manager_shared_; }

protected:
    // Adds to the default style the kernel just filled, inside the same bracket and the
    // construction's undo group (so it is never an undo step of its own). Nothing here.
    virtual void ExtendDefaultStyle(CZRDStyle& style) {}
    // Registers a manager class: its one object is made at once. False when the record is
    // registered already.
    bool RegisterManager(const ClassID* record, CZRCreatorT<const ClassID*> creator);

private:
    std::unique_ptr<CZRDContext> context_;
    std::unique_ptr<CZRObjectManager_RTTIObject> object_manager_;
    CZRStateUndoManager* undo_manager_;
    bool undo_manager_shared_;
    std::unique_ptr<CZRStateUndoManager> own_undo_manager_;
    // The constructor's undo group, until CreateDefaultStyles closes it.
    bool construction_group_open_ = false;
};
