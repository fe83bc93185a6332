#pragma once
// The kernel object that carried four kernel-wide settings in documents of kernel format
// version 9 and below. It stores nothing itself; loading such a document moves the stored
// values into the kernel properties.

#include <memory>

#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/outline/old_kernel_prop_prop.h"

class CQPOldKernelProp : public CZRKernelManager<ql_ClassID> {
public:
    // The last kernel format version whose documents carry the old values.
    static constexpr int32_t kLastOldVersion = 9;

    explicit CQPOldKernelProp(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassOldKernelProp; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassOldKernelProp; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPOldKernelPropProp>();
    }

    // Writes nothing. Loading a document of version 9 or below reads a bool and three doubles
    // and sets kernel properties 0x101 (the bool), 0x103, 0x104 and 0x102 (the doubles).
    void Serialize(CZRArch& archive) override;
};
