#pragma once
// The drawing kernel's draw manager, one per kernel: it answers for the "CZRDDrawManager"
// record and owns the update bracket in which every change of a kernel object happens. Its
// view, storage, layer and input parts come later; until then it registers the creators of the
// classes that exist and refuses documents whose parent chains loop.

#include "drawing/draw_updater.h"
#include "drawing/layer.h"
#include "drawing/manager.h"

class CZRDStyleManager;

// Its layer-manager part is the kernel's layer manager: the layers drawings may be put in.
class CZRDDrawManager : public CZRDLayerManager {
public:
    explicit CZRDDrawManager(CZRDContext* context);
    ~CZRDDrawManager() override;

    const ClassID* GetTypeDescriptor() const override;

    hmp::drawing::DrawUpdater& GetUpdater() { return updater_; }
    // The kernel's style manager; null when there is none.
    CZRDStyleManager* GetStyleManager() const;

    void RegisterCreators(CreatorMap& creators) override;
    // A parent chain that comes back to itself would hang every walk up the chain (absolute
    // origins, owning drawings): such a load is refused.
    // So would a child list that makes a drawing its own ancestor or lists one drawing under
    // two parents.
    bool OnCheckLoad() override;
    // The drawings' loaded style ids become their styles' new ids; every drawing hears its
    // style, parent, children and zones again.
    void OnLoadEnd() override;

    // View work of the bracket: when the outermost level opens, and when it commits, before
    // the undo group closes.
    virtual void OnUpdateBegin() {}
    virtual void OnUpdateCommit() {}

private:
    bool ChildListsAreSound() const;

    hmp::drawing::DrawUpdater updater_;
};
