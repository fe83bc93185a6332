#pragma once
// The document's projects in creation order: adds and deletes them and carries the project
// setters that post the project events.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/object_refs.h"

#include "model/outline/project.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/project_manager_prop.h"

class CQPProjectManager : public IQPProjectManager, public CZRKernelManager<ql_ClassID> {
public:
    explicit CQPProjectManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassProjectManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassProjectManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPProjectManagerProp>();
    }
    // Persists nothing: projects enter the list as they are created while loading.
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    void OnSaveObjects(std::vector<int32_t>& object_ids) override;
    // Refuses an outline whose parent chain loops, and linked items that do not point back at
    // the master listing them or have linked items of their own. References to items that were
    // not loaded (a paste of a part) leave the lists.
    bool OnCheckLoad() override;
    // Announces pasted projects and makes the items pasted with their outlines stand for their
    // objects.
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;

    // IQPProjectManager
    IQPProject* AddProject() override;
    void BeginDeferredAdds() override;
    void EndDeferredAdds() override;
    void DeleteProject(IQPProject* project) override;
    void DeleteProjectAt(int32_t index) override;
    int32_t GetProjectCount() const override;
    IteratorT<IQPProject*> CreateIterator() override;
    IteratorT<IQPProject*> CreateReverseIterator() override;

    CQPProject* GetProjectAt(int32_t index) const;
    // The list's length when the project is not listed.
    int32_t GetProjectIndex(const CQPProject* project) const;
    void AddToList(CQPProject* project);

    void SetProjectStartDate(CQPProject* project, double date);
    void SetProjectFinishDate(CQPProject* project, double date);
    void SetProjectAuthor(CQPProject* project, const std::u16string& text);
    void SetProjectCompany(CQPProject* project, const std::u16string& text);
    void SetProjectName(CQPProject* project, const std::u16string& text);

private:
    const CQPProjectManagerProp* State() const { return ReadStateAs<CQPProjectManagerProp>(); }
    void Begin();
    void End();

    // Open BeginDeferredAdds calls; not part of the undo state.
    int32_t deferred_adds_ = 0;
};
