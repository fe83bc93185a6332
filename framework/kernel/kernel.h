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
    explicit CZRKernelContext(IZRKernel<T>* kernel) : kernel_(kernel) {}

    void BeginTransaction() override {
        if (kernel_) {
            kernel_->BeginTransaction();
        }
    }
    void EndTransaction() override {
        if (kernel_) {
            kernel_->EndTransaction();
        }
    }
    void CancelTransaction() override {
        if (kernel_) {
            kernel_->CancelTransaction();
        }
    }
    IZRKernel<T>* GetKernel() const override { return kernel_; }

private:
    IZRKernel<T>* kernel_;
};

template <class T>
class CZRKernel : public IZRKernel<T> {
public:
    explicit CZRKernel(CZRStateUndoManager* undo_owner);
    // Deletes the object manager, the context, the message broadcaster, the kernel event manager
    // and the chained event manager, in this order.
    ~CZRKernel() override;

    bool SetObjectManager(std::unique_ptr<CZRObjectManagerT<T>> manager) override;
    CZRStateUndoManager* GetUndoOwner() const override { return undo_owner_; }
    void SetContext(std::unique_ptr<CZRKernelContext<T>> context) override;
    CZRObjectManagerT<T>* GetObjectManager() const override { return object_manager_.get(); }
    CZREventManagerT<CZREventEnum>* GetChainedEventManager() const override {
        return chained_event_manager_.get();
    }
    CZRKernelMessageBroadcaster* GetMessageBroadcaster() const override {
        return message_broadcaster_.get();
    }
    // Transactions nest; only the outermost opens and closes the undo group. Its end delivers
    // the queued events (model side in passes, then the chained side) before the group closes.
    // While that runs, Begin, End and Cancel do nothing.
    void BeginTransaction() override;
    void EndTransaction() override;
    // The outermost cancel drops the queued events undelivered and cancels the undo group.
    void CancelTransaction() override;
    CZRKernelEventManager* GetKernelEventManager() const override {
        return kernel_event_manager_.get();
    }

    CZRKernelContext<T>* GetContext() const { return context_.get(); }
    int32_t GetTransactionDepth() const { return transaction_depth_; }
    bool IsCommitting() const { return committing_; }

private:
    // False (after a debug assertion) for an End or Cancel without a matching Begin.
    bool LeaveTransaction(const char* what);

    CZRStateUndoManager* undo_owner_;
    std::unique_ptr<CZRKernelContext<T>> context_;
    std::unique_ptr<CZRObjectManagerT<T>> object_manager_;
    std::unique_ptr<CZRKernelEventManager> kernel_event_manager_;
    std::unique_ptr<CZREventManagerT<CZREventEnum>> chained_event_manager_;
    std::unique_ptr<CZRKernelMessageBroadcaster> message_broadcaster_;
    int32_t transaction_depth_ = 0;
    bool committing_ = false;
};

extern template class CZRKernel<ql_ClassID>;

// A kernel without context or object manager, transactions going to the given undo owner.
std::unique_ptr<CZRKernel<ql_ClassID>> NewKernel(CZRStateUndoManager* undo_owner);
