#pragma once
// Base of the drawing kernel's managers (style, selection, WYSIWYG and draw manager): a
// drawing object that is also the object manager's single instance for its class record. Its
// object part stores nothing. The six manager hooks keep the names the drawing kernel uses and
// are called through the framework's manager hooks.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "drawing/object.h"

class CZRDManager : public CZRDObject, public CZRManagerT<const ClassID*> {
public:
    explicit CZRDManager(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override {}

    // Adds the (class record, creator) pairs of the classes this manager answers for.
    virtual void RegisterCreators(CreatorMap& creators) {}
    // OnRegistered is the framework's own: once, right after the creators were merged.
    virtual void OnLoadBegin() {}
    // After the objects were read and their references bound.
    virtual void OnLoadEnd() {}
    // Appends the ids of objects the copied ones need.
    virtual void CollectForCopy(std::vector<int32_t>& object_ids) {}
    // The ids a paste just read.
    virtual void AfterPaste(std::set<int32_t> object_ids) {}

    void GetClassCreators(CreatorMap& creators) final { RegisterCreators(creators); }
    void OnBeginLoad() final { OnLoadBegin(); }
    void OnEndLoad() final { OnLoadEnd(); }
    void OnSaveObjects(std::vector<int32_t>& object_ids) final { CollectForCopy(object_ids); }
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) final {
        AfterPaste(std::set<int32_t>(object_ids.begin(), object_ids.end()));
    }
};
