/*
 * Joins the IQPResource interface to the kernel's object class in a small base, then builds the
 * actual resource on it. The resource adds no data members of its own: its values live in a
 * CQPResourceProp record, the type CreateStateData makes. Getters reach that record through
 * State(), mostly by way of Read, and still answer once the record is gone.
 */
#pragma once
// Resources: what an assignment accepts as its resource, and the work or material resource
// itself. A resource reads its own record; setters and figures go to the resource manager.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_prop.h"

class CQPResourceManager;
class CQPCalendarMS;

// Abstract base of resources; holds nothing of its own.
class CQPResAssignObject : public IQPResource, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPResAssignObject(CZRContextT<ql_ClassID>* context)
        : CZRKernelObject<ql_ClassID>(context) {}

    ql_ClassID GetClassID() const override { return kQPClassResAssignObject; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassResAssignObject; }
    // Qualified with the base's name because a plain IsDeleted() would call this override again
    // without end. GetObjectID below does the same.
    bool IsDeleted() const override { return CZRKernelObject<ql_ClassID>::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject<ql_ClassID>::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResAssignObjectProp>();
    }
    // Nothing to store at this level; CQPResource::Serialize replaces it and does not call it.
    void Serialize(CZRArch&) override {}
};

class CQPResource : public CQPResAssignObject {
public:
    explicit CQPResource(CZRContextT<ql_ClassID>* context) : CQPResAssignObject(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassResource; }
    // An exact match that does not ask the base class: a resource does not answer to
    // kQPClassResAssignObject.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassResource; }
    // The type made here has to match the one GetCurrentState and State ask for; change all three
    // together.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResourceProp>();
    }
    void Serialize(CZRArch& archive) override;
    // Joins the manager's list and takes the next numbered default name.
    void OnCreated() override;
    // Its calendar goes with it (the document's standard calendar stays).
    void OnDelete() override;

    // Null once the resource is deleted.
    CQPResourceProp* GetCurrentState() { return GetCurrentStateAs<CQPResourceProp>(); }
    // The const way to the record, used by the getters. It can be null as well, so test it before
    // use.
    const CQPResourceProp* State() const { return ReadStateAs<CQPResourceProp>(); }

    // The calendar as the model's class: null clears it.
    void SetCalendarMS(CQPCalendarMS* calendar);
    CQPCalendarMS* GetCalendarMS() const;
    // False for a deleted resource, because GetType then answers material.
    bool IsWorkResource() const { return GetType() == kQPResourceWork; }

    // IQPResource
    int32_t SetCalendar(IQPCalendarMS* calendar) override;
    IQPCalendarMS* GetCalendar() const override;
    void SetName(const std::u16string& name) override;
    std::u16string GetName() const override;
    void SetNote(const std::u16string& note) override;
    std::u16string GetNote() const override;
    void SetHyperlink(const std::u16string& hyperlink) override;
    std::u16string GetHyperlink() const override;
    void SetEmail(const std::u16string& email) override;
    std::u16string GetEmail() const override;
    void SetType(int32_t type) override;
    int32_t GetType() const override;
    void SetStandardRate(double rate) override;
    double GetStandardRate() const override;
    void SetRateUnit(int32_t unit) override;
    int32_t GetRateUnit() const override;
    void SetCostAccrual(int32_t costAccrual) override;
    int32_t GetCostAccrual() const override;
    int32_t GetIndex() const override;
    double GetCostInProject(double from, double to, IQPProject* project,
                            bool includeMirrors) const override;
    double GetCostOnTask(double from, double to, IQPTask* task) const override;
    double GetCost(double from, double to) const override;
    double GetWorkInProject(double from, double to, IQPProject* project,
                            bool includeMirrors) const override;
    double GetWorkOnTask(double from, double to, IQPTask* task) const override;
    double GetWork(double from, double to) const override;
    bool IsOverallocated(double from, double to) const override;
    bool GetOverallocations(std::vector<SQPOverallocationPeriod>& periods) const override;

private:
    CQPResourceManager* Manager() const;
    // Runs f on the record, or without one answers a value-initialised result of f's type: an
    // empty string for GetName, 0.0 for GetStandardRate, 0 for GetCostAccrual. f must return by
    // value, since a reference type would leave the fallback bound to a temporary that is gone on
    // return. Getters that need another fallback, such as GetType and GetRateUnit, test State()
    // themselves.
    template <class F>
    auto Read(F f) const -> decltype(f(std::declval<const CQPResourceProp&>())) {
        const CQPResourceProp* prop = State();
        return prop ? f(*prop) : decltype(f(*prop)){};
    }
};
