#pragma once
// The kernel's resource manager: creates and deletes resources, carries every change of a
// resource inside a transaction with its event, keeps each resource's calendar named after it,
// and answers a resource's work, cost and over-allocation.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager_interface.h"
#include "model/resources/resource_manager_prop.h"

class CQPResourceManager : public IQPResourceManager,
                           public CZRKernelManager<ql_ClassID>,
                           public CZREventListenerT<CZREventEnum> {
public:
    explicit CQPResourceManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassResourceManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassResourceManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResourceManagerProp>();
    }
    // Stores nothing: resources join the list as they load.
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    // Every resource without a calendar gets one of its own.
    void OnEndLoad() override;
    // Copying resources copies their own calendars (never the document's standard calendar).
    void OnSaveObjects(std::vector<int32_t>& object_ids) override;
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;

    // IQPResourceManager
    IQPResource* CreateResource(int32_t type, bool withCalendar) override;
    void DeleteResource(IQPResource* resource) override;
    IteratorT<IQPResource*> CreateIterator() override;
    IteratorT<IQPResource*> CreateReverseIterator() override;

    void SetResourceCalendar(CQPResource* resource, CQPCalendarMS* calendar);
    // 0 when the name is unchanged.
    int32_t SetResourceName(CQPResource* resource, const std::u16string& name);
    void SetResourceNote(CQPResource* resource, const std::u16string& note);
    void SetResourceHyperlink(CQPResource* resource, const std::u16string& hyperlink);
    void SetResourceEmail(CQPResource* resource, const std::u16string& email);
    void SetResourceType(CQPResource* resource, int32_t type);
    void SetResourceStandardRate(CQPResource* resource, double rate);
    void SetResourceRateUnit(CQPResource* resource, int32_t unit);
    void SetResourceCostAccrual(CQPResource* resource, int32_t value);

    double GetResourceCostInProject(const CQPResource* resource, double from, double to,
                                    IQPProject* project, bool includeMirrors) const;
    double GetResourceCostOnTask(const CQPResource* resource, double from, double to,
                                 IQPTask* task) const;
    double GetResourceCost(const CQPResource* resource, double from, double to) const;
    double GetResourceWorkInProject(const CQPResource* resource, double from, double to,
                                    IQPProject* project, bool includeMirrors) const;
    double GetResourceWorkOnTask(const CQPResource* resource, double from, double to,
                                 IQPTask* task) const;
    double GetResourceWork(const CQPResource* resource, double from, double to) const;
    // False for a material resource.
    bool IsResourceOverallocated(const CQPResource* resource, double from, double to) const;
    // Every change of load over the span of all projects; the result is the finding.
    bool GetResourceOverallocations(const CQPResource* resource,
                                    std::vector<SQPOverallocationPeriod>& periods) const;

    void AddToList(CQPResource* resource);
    // Removes the reference and marks the resource deleted.
    void RemoveFromList(CQPResource* resource);
    // -1 when not listed.
    int32_t GetResourceIndex(const CQPResource* resource) const;
    int32_t GetResourceCount() const;
    CQPResource* GetResourceAt(int32_t index) const;

private:
    const CQPResourceManagerProp* State() const { return ReadStateAs<CQPResourceManagerProp>(); }
    void Begin();
    void End();
    // Writes one field through change(record) when same(record) says it differs, in a
    // transaction, then posts with post(events).
    template <class Same, class Change, class PostFn>
    bool Modify(CQPResource* resource, Same same, Change change, PostFn post);
    // The load sweep over [from, to]; with recorded null it stops at the first over-allocation.
    bool Sweep(const CQPResource* resource, double from, double to,
               std::map<double, SQPOverallocationPeriod>* recorded) const;
};

// The kernel's resource manager as its class, or null.
CQPResourceManager* GetResourceManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
