#include "framework/kernel/kernel.h"

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_message_broadcaster.h"
#include "framework/kernel/state_undo_manager.h"
#include "platform/debug_assert.h"

template <class T>
CZRKernel<T>::CZRKernel(CZRStateUndoManager* undoOwner)
    : m_undoOwner(undoOwner),
      m_kernelEventManager(std::make_unique<CZRKernelEventManager>()),
      m_chainedEventManager(std::make_unique<CZREventManagerT<CZREventEnum>>()),
      m_messageBroadcaster(std::make_unique<CZRKernelMessageBroadcaster>()) {
    m_kernelEventManager->SetChainedEventManager(m_chainedEventManager.get());
}

template <class T>
CZRKernel<T>::~CZRKernel() {
    // Objects go first: model managers leave the event managers as they are destroyed.
    m_objectManager.reset();
    m_context.reset();
    m_messageBroadcaster.reset();
    m_kernelEventManager.reset();
    m_chainedEventManager.reset();
}

template <class T>
bool CZRKernel<T>::SetObjectManager(std::unique_ptr<CZRObjectManagerT<T>> manager) {
    m_objectManager = std::move(manager);
    if (m_objectManager) {
        m_objectManager->SetContext(m_context.get());
    }
    BeginTransaction();
    EndTransaction();
    return true;
}

template <class T>
void CZRKernel<T>::SetContext(std::unique_ptr<CZRKernelContext<T>> context) {
    m_context = std::move(context);
}

template <class T>
void CZRKernel<T>::BeginTransaction() {
    if (m_committing) {
        return;
    }
    if (m_transactionDepth++ == 0 && m_undoOwner) {
        static_cast<IZRUndoManager*>(m_undoOwner)->BeginGroup(nullptr);
    }
}

template <class T>
bool CZRKernel<T>::LeaveTransaction(const char* what) {
    // An unmatched end would leave the depth below 0, and no later transaction would ever
    // deliver again: keep it at 0.
    HMP_DEBUG_ASSERT(m_transactionDepth > 0, what);
    if (m_transactionDepth <= 0) {
        m_transactionDepth = 0;
        return false;
    }
    return true;
}

template <class T>
void CZRKernel<T>::EndTransaction() {
    if (m_committing || !LeaveTransaction("EndTransaction without a matching BeginTransaction")) {
        return;
    }
    if (--m_transactionDepth != 0) {
        return;
    }
    m_committing = true;
    m_kernelEventManager->Flush();
    m_chainedEventManager->Flush();
    if (m_undoOwner) {
        static_cast<IZRUndoManager*>(m_undoOwner)->EndGroup();
    }
    m_committing = false;
}

template <class T>
void CZRKernel<T>::CancelTransaction() {
    if (m_committing ||
        !LeaveTransaction("CancelTransaction without a matching BeginTransaction")) {
        return;
    }
    if (--m_transactionDepth != 0) {
        return;  // the outer transaction keeps the changes
    }
    m_kernelEventManager->DropBatch(m_kernelEventManager->GetFirstBatch());
    m_chainedEventManager->DropBatch(m_chainedEventManager->GetFirstBatch());
    if (m_undoOwner) {
        static_cast<IZRUndoManager*>(m_undoOwner)->CancelGroup();
    }
}

template class CZRKernel<ql_ClassID>;

std::unique_ptr<CZRKernel<ql_ClassID>> NewKernel(CZRStateUndoManager* undoOwner) {
    return std::make_unique<CZRKernel<ql_ClassID>>(undoOwner);
}
