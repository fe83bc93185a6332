#pragma once
// The context every drawing-kernel object is created with: it carries the kernel's object
// manager and undo manager, and opens, closes and cancels the draw manager's update bracket.
// The draw manager is the one registered for its class record, so a kernel whose draw manager
// is not registered yet simply has no bracket.

#include <cstdint>
#include <typeinfo>

#include "drawing/draw_updater.h"
#include "framework/kernel/object_manager.h"

class CZRStateUndoManager;
class CZRDDrawManager;

class CZRDContext final : public CZRContextT<const ClassID*> {
public:
    explicit CZRDContext(CZRStateUndoManager* undo_manager) : undo_manager_(undo_manager) {}
    ~CZRDContext() override = default;

    // One level of the bracket. Begin answers the updater (null without a draw manager); End
    // answers the nesting left after it (-1 without a draw manager). While the updater commits
    // or rolls back, all three change nothing. Every change of a drawing opens a level, so the
    // registered draw manager's updater is reached here without a call.
    hmp::drawing::DrawUpdater* BeginUpdate() {
        hmp::drawing::DrawUpdater* updater = Updater();
        if (updater != nullptr) {
            updater->Begin();
        }
        return updater;
    }
    int32_t EndUpdate() {
        hmp::drawing::DrawUpdater* updater = Updater();
        if (updater == nullptr) {
            return -1;
        }
        updater->End();
        return updater->GetNesting();
    }
    void CancelUpdate();

    // The manager registered for the "CZRDDrawManager" record; null when there is none.
    CZRDDrawManager* GetDrawManager() const {
        return registered_draw_manager_ != nullptr && GetObjectManager() != nullptr
                   ? registered_draw_manager_
                   : LookUpDrawManager();
    }
    // The draw manager tells its context once it is registered and again at the end of its
    // destructor, so that GetDrawManager answers it without a lookup meanwhile.
    void DrawManagerRegistered(CZRDDrawManager* draw_manager);
    void DrawManagerGone(const CZRDDrawManager* draw_manager) {
        if (registered_draw_manager_ == draw_manager) {
            registered_draw_manager_ = nullptr;
            registered_updater_ = nullptr;
        }
    }
    CZRStateUndoManager* GetUndoManager() const { return undo_manager_; }

    // The object manager's load brackets are the draw manager's update brackets.
    void BeginTransaction() override { BeginUpdate(); }
    void EndTransaction() override { EndUpdate(); }
    void CancelTransaction() override { CancelUpdate(); }

private:
    // GetDrawManager's answer when no draw manager is registered with the context.
    CZRDDrawManager* LookUpDrawManager() const;
    // The updater of GetDrawManager's answer; null without one.
    hmp::drawing::DrawUpdater* Updater() const {
        return registered_updater_ != nullptr && GetObjectManager() != nullptr ? registered_updater_
                                                                               : LookedUpUpdater();
    }
    hmp::drawing::DrawUpdater* LookedUpUpdater() const;

    CZRStateUndoManager* undo_manager_;
    CZRDDrawManager* registered_draw_manager_ = nullptr;
    // The registered draw manager's updater, set and cleared with it.
    hmp::drawing::DrawUpdater* registered_updater_ = nullptr;
    // The last manager GetDrawManager cast, with its dynamic type then, and the answer.
    mutable CZRManagerT<const ClassID*>* cast_from_ = nullptr;
    mutable const std::type_info* cast_type_ = nullptr;
    mutable CZRDDrawManager* cast_to_ = nullptr;
};

namespace hmp::drawing {

// One bracket level for a scope; nothing without a context or when not asked for.
class UpdateBracket {
public:
    explicit UpdateBracket(CZRDContext* context, bool open = true)
        : context_(open ? context : nullptr) {
        if (context_) {
            context_->BeginUpdate();
        }
    }
    ~UpdateBracket() {
        if (context_) {
            context_->EndUpdate();
        }
    }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    CZRDContext* context_;
};

}  // namespace hmp::drawing
