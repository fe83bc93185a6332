/*
 * Runs the nested transactions of a document's object kernel and ties them to undo groups and
 * event delivery. The outermost begin opens a group on the undo owner, if there is one; the
 * matching end flushes the model-side events, then the chained ones, and closes the group. A depth
 * counter and a committing flag, shared by begin, end and cancel, decide which call does real
 * work.
 */
#include "framework/kernel/kernel.h"

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_message_broadcaster.h"
#include "framework/kernel/state_undo_manager.h"
#include "platform/debug_assert.h"

template <class T>
CZRKernel<T>::CZRKernel(CZRStateUndoManager* undo_owner)
    : undo_owner_(undo_owner),
      kernel_event_manager_(std::make_unique<CZRKernelEventManager>()),
      chained_event_manager_(std::make_unique<CZREventManagerT<CZREventEnum>>()),
      message_broadcaster_(std::make_unique<CZRKernelMessageBroadcaster>()) {
    kernel_event_manager_->SetChainedEventManager(chained_event_manager_.get());
}

template <class T>
CZRKernel<T>::~CZRKernel() {
    // Objects go first: model managers leave the event managers as they are destroyed.
    object_manager_.reset();
    // The object manager was given a raw pointer to this context, so the context must outlive it.
    context_.reset();
    message_broadcaster_.reset();
    kernel_event_manager_.reset();
    chained_event_manager_.reset();
}

template <class T>
bool CZRKernel<T>::SetObjectManager(std::unique_ptr<CZRObjectManagerT<T>> manager) {
    object_manager_ = std::move(manager);
    // The manager gets whatever context is set at this moment; SetContext does not forward a later
    // one, so call it first.
    if (object_manager_) {
        object_manager_->SetContext(context_.get());
    }
    BeginTransaction();
    EndTransaction();
    return true;
}

template <class T>
void CZRKernel<T>::SetContext(std::unique_ptr<CZRKernelContext<T>> context) {
    context_ = std::move(context);
}

template <class T>
void CZRKernel<T>::BeginTransaction() {
    if (committing_) {
        return;
    }
    // Begin, Begin, End, End takes the depth through 1, 2, 1, 0: the group opens at the first call
    // and closes at the last.
    if (transaction_depth_++ == 0 && undo_owner_) {
        static_cast<IZRUndoManager*>(undo_owner_)->BeginGroup(nullptr);
    }
}

template <class T>
bool CZRKernel<T>::LeaveTransaction(const char* what) {
    // An unmatched end would leave the depth below 0, and no later transaction would ever
    // deliver again: keep it at 0.
    HMP_DEBUG_ASSERT(transaction_depth_ > 0, what);
    if (transaction_depth_ <= 0) {
        transaction_depth_ = 0;
        return false;
    }
    return true;
}

template <class T>
void CZRKernel<T>::EndTransaction() {
    if (committing_ || !LeaveTransaction("EndTransaction without a matching BeginTransaction")) {
        return;
    }
    if (--transaction_depth_ != 0) {
        return;
    }
    // Listeners may open transactions while events are delivered; the flag turns those calls into
    // no-ops, so the depth stays 0 and no second flush starts inside this one.
    committing_ = true;
    kernel_event_manager_->Flush();
    chained_event_manager_->Flush();
    if (undo_owner_) {
        static_cast<IZRUndoManager*>(undo_owner_)->EndGroup();
    }
    committing_ = false;
}

template <class T>
void CZRKernel<T>::CancelTransaction() {
    if (committing_ || !LeaveTransaction("CancelTransaction without a matching BeginTransaction")) {
        return;
    }
    if (--transaction_depth_ != 0) {
        return;  // the outer transaction keeps the changes
    }
    kernel_event_manager_->DropBatch(kernel_event_manager_->GetFirstBatch());
    chained_event_manager_->DropBatch(chained_event_manager_->GetFirstBatch());
    if (undo_owner_) {
        static_cast<IZRUndoManager*>(undo_owner_)->CancelGroup();
    }
}

// The member bodies are visible only here and the header declares this instantiation extern, so
// another id type needs its own line.
template class CZRKernel<ql_ClassID>;

std::unique_ptr<CZRKernel<ql_ClassID>> NewKernel(CZRStateUndoManager* undo_owner) {
    return std::make_unique<CZRKernel<ql_ClassID>>(undo_owner);
}
