#pragma once
// The object kernel of a document: its objects, its two event managers and its transactions,
// which open and close groups on the document's undo manager.

#include <cstdint>
#include <memory>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/object_manager.h"

class CZRStateUndoManager;
class CZRKernelEventManager;
class CZRKernelMessageBroadcaster;
template <class T>
class CZRKernelContext;

template <class T>
class IZRKernel {
public:
    IZRKernel() = default;
    IZRKernel(const IZRKernel&) = delete;
    IZRKernel& operator=(const IZRKernel&) = delete;
    virtual ~IZRKernel() = default;

    // Takes the object manager, hands it the kernel's context and runs one empty transaction.
    virtual bool SetObjectManager(std::unique_ptr<CZRObjectManagerT<T>> manager) = 0;
    // The document's state-undo manager (not owned); null for a kernel without undo.
    virtual CZRStateUndoManager* GetUndoOwner() const = 0;
    virtual void SetContext(std::unique_ptr<CZRKernelContext<T>> context) = 0;
    virtual CZRObjectManagerT<T>* GetObjectManager() const = 0;
    // The user-interface side event manager.
    virtual CZREventManagerT<CZREventEnum>* GetChainedEventManager() const = 0;
    virtual CZRKernelMessageBroadcaster* GetMessageBroadcaster() const = 0;
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction() = 0;
    virtual void CancelTransaction() = 0;
    // The model-side event manager: model managers listen and post here.
    virtual CZRKernelEventManager* GetKernelEventManager() const = 0;
};

// The context of a kernel's objects: transactions go to the kernel.
template <class T>
class CZRKernelContext : public CZRContextT<T> {
public:
    explicit CZRKernelContext(IZRKernel<T>* kernel) : m_kernel(kernel) {}

    void BeginTransaction() override {
        if (m_kernel) {
            m_kernel->BeginTransaction();
        }
    }
    void EndTransaction() override {
        if (m_kernel) {
            m_kernel->EndTransaction();
        }
    }
    void CancelTransaction() override {
        if (m_kernel) {
            m_kernel->CancelTransaction();
        }
    }
    IZRKernel<T>* GetKernel() const override { return m_kernel; }

private:
    IZRKernel<T>* m_kernel;
};

template <class T>
class CZRKernel : public IZRKernel<T> {
public:
    explicit CZRKernel(CZRStateUndoManager* undoOwner);
    // Deletes the object manager, the context, the message broadcaster, the kernel event manager
    // and the chained event manager, in this order.
    ~CZRKernel() override;

    bool SetObjectManager(std::unique_ptr<CZRObjectManagerT<T>> manager) override;
    CZRStateUndoManager* GetUndoOwner() const override { return m_undoOwner; }
    void SetContext(std::unique_ptr<CZRKernelContext<T>> context) override;
    CZRObjectManagerT<T>* GetObjectManager() const override { return m_objectManager.get(); }
    CZREventManagerT<CZREventEnum>* GetChainedEventManager() const override {
        return m_chainedEventManager.get();
    }
    CZRKernelMessageBroadcaster* GetMessageBroadcaster() const override {
        return m_messageBroadcaster.get();
    }
    // Transactions nest; only the outermost opens and closes the undo group. Its end delivers
    // the queued events (model side in passes, then the chained side) before the group closes.
    // While that runs, Begin, End and Cancel do nothing.
    void BeginTransaction() override;
    void EndTransaction() override;
    // The outermost cancel drops the queued events undelivered and cancels the undo group.
    void CancelTransaction() override;
    CZRKernelEventManager* GetKernelEventManager() const override {
        return m_kernelEventManager.get();
    }

    CZRKernelContext<T>* GetContext() const { return m_context.get(); }
    int32_t GetTransactionDepth() const { return m_transactionDepth; }
    bool IsCommitting() const { return m_committing; }

private:
    // False (after a debug assertion) for an End or Cancel without a matching Begin.
    bool LeaveTransaction(const char* what);

    CZRStateUndoManager* m_undoOwner;
    std::unique_ptr<CZRKernelContext<T>> m_context;
    std::unique_ptr<CZRObjectManagerT<T>> m_objectManager;
    std::unique_ptr<CZRKernelEventManager> m_kernelEventManager;
    std::unique_ptr<CZREventManagerT<CZREventEnum>> m_chainedEventManager;
    std::unique_ptr<CZRKernelMessageBroadcaster> m_messageBroadcaster;
    int32_t m_transactionDepth = 0;
    bool m_committing = false;
};

extern template class CZRKernel<ql_ClassID>;

// A kernel without context or object manager, transactions going to the given undo owner.
std::unique_ptr<CZRKernel<ql_ClassID>> NewKernel(CZRStateUndoManager* undoOwner);
