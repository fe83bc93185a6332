#pragma once
// The style manager of a grid kernel: registers the style classes, owns the default and the
// current style and keeps a list of the styles it created for rows and cells (it listens to
// them). Styles are never destroyed while the kernel lives: releasing one marks it deleted, so
// undo brings it back.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_style.h"

class CZRGridControlStyleManagerProp : public CZRGridControlObjectProp {
public:
    std::vector<CZRGridRef<CZRGridControlStyle>> styles;  // in creation order
    // Stored and copied with the record; no grid operation fills it.
    std::vector<CZRGridRef<CZRGridControlStyle>> second_styles;
    CZRGridRef<CZRGridControlStyle> default_style;
    CZRGridRef<CZRGridControlStyle> current_style;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlStyleManager : public CZRGridControlManager {
public:
    explicit CZRGridControlStyleManager(CZRGridContext* context) : CZRGridControlManager(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlStyleManagerProp>();
    }
    // Both lists, then the default and the current style's ids.
    void Serialize(CZRArch& archive) override;
    // Heard from the styles it created; nothing to do.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    // The manager itself marked deleted: so are its styles.
    void OnDelete() override;
    void OnUndoRedo(int32_t change_code) override;

    // Null when there is none.
    CZRGridControlStyle* GetDefaultStyle() const;
    CZRGridControlStyle* GetCurrentStyle() const;
    // The live styles of the list, in creation order.
    std::vector<CZRGridControlStyle*> GetStyles() const;

    // A new empty style, entered in the list; the manager listens to it.
    CZRGridControlStyle* CreateStyle();
    // With a source: derived from it (no own attributes, the source as base) or a copy of it.
    CZRGridControlStyle* CreateDerivedStyle(CZRGridControlStyle* source, bool derive);
    // A style of the list stops being heard, is marked deleted and leaves the list.
    void ReleaseStyle(CZRGridControlStyle* style);
    // Every style of the kernel listens to its base again (after a load or a rollback).
    void SyncListening();

    // Manager hooks.
    void GetClassCreators(CreatorMap& creators) override;
    void OnRegistered() override;
    void OnBeginLoad() override;
    // Refuses a load whose base chains loop.
    bool OnCheckLoad() override;
    // After a whole load: a version-1 kernel gets a proper current style.
    void OnEndLoad() override;
    // Adds what the styles in the list need, each id once.
    void OnSaveObjects(std::vector<int32_t>& object_ids) override;
    // Pasted styles whose base was not pasted with them are based on the default style.
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;
};
