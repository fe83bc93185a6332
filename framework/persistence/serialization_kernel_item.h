#pragma once
// The kernel section of a document (id 30): the objects of one kernel in the document's format
// version, then the depth limit of the kernel's undo history.

#include <cstdint>
#include <optional>

#include "framework/kernel/kernel.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/serialization_manager.h"

template <class T>
class CZRSerializationKernelItem : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 30;
    // The document version written today.
    static constexpr int32_t kDocumentVersion = 11;

    // Copies of objects made before the first save (a paste) already carry the document's
    // version, so it is set here as well as before each store.
    explicit CZRSerializationKernelItem(IZRKernel<T>* kernel,
                                        int32_t format_version = kDocumentVersion)
        : kernel_(kernel) {
        if (CZRObjectManagerT<T>* objects = Objects()) {
            objects->SetFormatVersion(format_version);
        }
    }

    int32_t GetID() const override { return kID; }

    void BeforeSerialize(CZRArch& archive) override {
        loaded_limit_.reset();
        read_ = false;
        // A load that failed after this section leaves its translations behind; the next load
        // must not see them.
        if (!archive.IsStoring()) {
            if (CZRObjectManagerT<T>* objects = Objects()) {
                objects->ClearIDTranslation();
            }
        }
    }

    void Serialize(CZRArch& archive) override {
        CZRObjectManagerT<T>* objects = Objects();
        if (objects == nullptr) {
            archive.SetFailed();
            return;
        }
        IZRUndoManager* undo = UndoManager();
        if (archive.IsStoring()) {
            if (const CZRSerializationManager* manager = GetManager()) {
                objects->SetFormatVersion(manager->GetVersion());
            }
            if (!objects->Serialize(archive)) {
                archive.SetFailed();
                return;
            }
            archive << (undo != nullptr ? undo->GetLimit() : int32_t{0});
            return;
        }
        // A file listing the kernel twice would load every object twice.
        if (read_) {
            archive.SetFailed();
            return;
        }
        read_ = true;
        if (!objects->Serialize(archive)) {
            archive.SetFailed();
            return;
        }
        int32_t limit = 0;
        archive >> limit;
        if (archive.IsFailed() || limit < 0) {
            archive.SetFailed();
            return;
        }
        // Applied once the whole document has loaded, so a failed load keeps the old limit.
        loaded_limit_ = limit;
    }

    void AfterSerialize(CZRArch& archive) override {
        if (archive.IsStoring()) {
            return;
        }
        if (CZRObjectManagerT<T>* objects = Objects()) {
            objects->ClearIDTranslation();
        }
        if (IZRUndoManager* undo = UndoManager(); undo != nullptr && loaded_limit_) {
            undo->SetLimit(*loaded_limit_);
        }
        loaded_limit_.reset();
    }

    IZRKernel<T>* GetKernel() const { return kernel_; }

private:
    CZRObjectManagerT<T>* Objects() const {
        return kernel_ != nullptr ? kernel_->GetObjectManager() : nullptr;
    }
    IZRUndoManager* UndoManager() const {
        return kernel_ != nullptr ? static_cast<IZRUndoManager*>(kernel_->GetUndoOwner()) : nullptr;
    }

    IZRKernel<T>* kernel_;
    std::optional<int32_t> loaded_limit_;
    bool read_ = false;  // by the load in progress
};
