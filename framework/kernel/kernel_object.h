#pragma once
// Bases of the model's objects and managers: a kernel object is an object of the object manager
// whose data live in state-undo records.

#include <cstdint>

#include "framework/kernel/kernel.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/state_undo_object.h"

class IZRKernelObject {
public:
    virtual ~IZRKernelObject() = default;
    virtual bool IsDeleted() const = 0;
    virtual int32_t GetObjectID() const = 0;
};

// The model's root interface: every model interface reaches it as a virtual base, so the kernel
// object behind the interface answers its id and deleted flag.
using IZRObject = IZRKernelObject;

template <class T>
class CZRKernelObject : public CZRObject_RTTITyped<T>,
                        public CZRStateUndoObject,
                        public virtual IZRKernelObject {
public:
    // Takes the next object id, then registers with the kernel's undo owner (accepted while an
    // undo group is open, so objects made inside transactions record their changes).
    explicit CZRKernelObject(CZRContextT<T>* context)
        : CZRObject_RTTITyped<T>(context), CZRStateUndoObject(UndoOwnerOf(context)) {}

    bool IsValid() const override { return !CZRStateUndoObject::IsDeleted(); }
    bool IsDeleted() const override { return CZRStateUndoObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRObject_RTTITyped<T>::GetObjectID(); }

    IZRKernel<T>* GetKernel() const {
        return this->GetContext() ? this->GetContext()->GetKernel() : nullptr;
    }

private:
    static CZRStateUndoManager* UndoOwnerOf(CZRContextT<T>* context) {
        IZRKernel<T>* kernel = context ? context->GetKernel() : nullptr;
        return kernel ? kernel->GetUndoOwner() : nullptr;
    }
};

// Base of every model manager: one instance per manager class id.
template <class T>
class CZRKernelManager : public CZRKernelObject<T>, public CZRManager_RTTITyped<T> {
public:
    explicit CZRKernelManager(CZRContextT<T>* context) : CZRKernelObject<T>(context) {}
};
