#pragma once
// A link between two tasks. It reads its own record; setters go to the link manager.

#include <cstdint>
#include <memory>

#include "model/object_refs.h"

#include "framework/kernel/kernel_object.h"
#include "model/scheduling/link_interface.h"
#include "model/scheduling/link_prop.h"

class CQPLinkManager;

class CQPLink : public IQPLink, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPLink(CZRContextT<ql_ClassID>* context) : CZRKernelObject<ql_ClassID>(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassLink; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassLink; }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPLinkProp>();
    }
    // From, to, lag, lag unit (kernel format 3 and later), type.
    void Serialize(CZRArch& archive) override;
    // Enters the link into the manager's list.
    void OnCreated() override;

    // Null once the link is deleted.
    CQPLinkProp* GetCurrentState() { return GetCurrentStateAs<CQPLinkProp>(); }
    const CQPLinkProp* State() const { return ReadStateAs<CQPLinkProp>(); }
    CQPTask* GetFrom() const;
    // The successor, as the scheduling code reads it.
    CQPTask* GetTo() const;

    // IQPLink
    int32_t SetFromTask(IQPTask* task) override;
    IQPTask* GetFromTask() const override;
    int32_t SetToTask(IQPTask* task) override;
    IQPTask* GetToTask() const override;
    int32_t SetType(int32_t type) override;
    int32_t GetType() const override;
    void SetLag(double lag, int32_t unit) override;
    void SetLagInUnit(double value, int32_t unit) override;
    double GetLag() const override;
    double GetLagInUnit() const override;
    int32_t GetLagUnit() const override;

private:
    CQPLinkManager* Manager() const;
};
