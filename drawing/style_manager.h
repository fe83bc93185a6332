#pragma once
// The style manager of a drawing kernel: registers the style and attribute classes, holds the
// default and the current style (both made on registration, one of each per kernel) and the
// list of the styles it created, which it listens to. Styles are never destroyed while the
// kernel lives: DeleteStyle marks one deleted, so undo brings it back.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "drawing/manager.h"
#include "drawing/style.h"

class CZRDStyleManagerProp : public CZRDObjectProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::vector<CZRDStyleRef> styles;  // in creation order
    // Stored and restored with the snapshot; nothing in the kernel fills it.
    std::vector<CZRDStyleRef> second_styles;
    CZRDStyleRef default_style;
    CZRDStyleRef current_style;
};

class CZRDStyleManager : public CZRDManager {
public:
    explicit CZRDStyleManager(CZRDContext* context) : CZRDManager(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part, both lists, then the default and the current style's ids.
    void Serialize(CZRArch& archive) override;
    // Heard from the styles it created; nothing to do.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override { return true; }
    void OnUndoRedo(int32_t change_code) override;

    // Null when there is none.
    CZRDStyle* GetDefaultStyle() const;
    CZRDStyle* GetCurrentStyle() const;
    // The live styles of the created list, in creation order.
    std::vector<CZRDStyle*> GetStyles() const;

    // A new style in the created list. With a base and inherit: no attributes, the base as
    // parent. With a base and no inherit: a copy of the base (name, parent, attributes).
    CZRDStyle* CreateStyle(CZRDStyle* base, bool inherit);
    // A style of the created list stops being heard, is marked deleted and leaves the list.
    void DeleteStyle(CZRDStyle* style);
    // Every style of the kernel hears its parent again, and the manager its styles.
    void SyncListening();

    void RegisterCreators(CreatorMap& creators) override;
    void OnRegistered() override;
    // Refuses a load whose style chains loop.
    bool OnCheckLoad() override;
    // Data of version 1 get a proper current style.
    void OnLoadEnd() override;
    // Adds what the listed styles need, each id once.
    void CollectForCopy(std::vector<int32_t>& object_ids) override;
    // Pasted styles whose parent was not pasted with them take the default style.
    void AfterPaste(std::set<int32_t> object_ids) override;
};
