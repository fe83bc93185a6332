#pragma once
// One resource on one task. The assignment reads its own record; setters go to the assignment
// manager.

#include <cstdint>
#include <memory>

#include "model/object_refs.h"

#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_prop.h"

class CQPAssignmentManager;
class CQPResource;

class CQPAssignment : public IQPAssignment, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPAssignment(CZRContextT<ql_ClassID>* context)
        : CZRKernelObject<ql_ClassID>(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassAssignment; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassAssignment; }
    bool IsDeleted() const override { return CZRKernelObject<ql_ClassID>::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject<ql_ClassID>::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPAssignmentProp>();
    }
    void Serialize(CZRArch& archive) override;
    // Joins the manager's list.
    void OnCreated() override;

    // Null once the assignment is deleted.
    CQPAssignmentProp* GetCurrentState() { return GetCurrentStateAs<CQPAssignmentProp>(); }
    const CQPAssignmentProp* State() const { return ReadStateAs<CQPAssignmentProp>(); }

    CQPTask* GetTaskObject() const;
    CQPResAssignObject* GetResourceObject() const;
    // The resource when it is a CQPResource, else null.
    CQPResource* GetResourceAsResource() const;
    // The resource's type; material (0) for anything that is not a CQPResource.
    int32_t GetResourceType() const;
    double GetWorkValue() const;
    // Units × standard rate for a material resource, × 0.01 for a work resource, else 0.
    double GetCostByUnits() const;

    // IQPAssignment
    void SetUnits(double units) override;
    double GetUnits() const override;
    void SetResource(IQPResource* resource) override;
    IQPResource* GetResource() const override;
    void SetTask(IQPTask* task) override;
    IQPTask* GetTask() const override;
    void SetWork(double value, int32_t unit) override;
    double GetWork(int32_t unit) const override;
    bool GetStart(double& date) const override;
    bool GetFinish(double& date) const override;
    // GetStart and GetFinish in one, reading the task's kind once.
    bool GetSpan(double& start, double& finish) const;
    IteratorT<SQPManHourPeriod> CreatePeriodIterator() const override;
    IteratorT<SQPManHourPeriod> CreateReversePeriodIterator() const override;

private:
    CQPAssignmentManager* Manager() const;
};
