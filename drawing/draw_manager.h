#pragma once
// The drawing kernel's draw manager, one per kernel: it answers for the "CZRDDrawManager"
// record and owns the update bracket in which every change of a kernel object happens. Its
// view, storage, layer and input parts come later; until then it registers the creators of the
// classes that exist and refuses documents whose parent chains loop.

#include "drawing/draw_updater.h"
#include "drawing/manager.h"

class CZRDDrawManager : public CZRDManager {
public:
    explicit CZRDDrawManager(CZRDContext* context);
    ~CZRDDrawManager() override;

    const ClassID* GetTypeDescriptor() const override;

    hmp::drawing::DrawUpdater& GetUpdater() { return updater_; }

    void RegisterCreators(CreatorMap& creators) override;
    // A parent chain that comes back to itself would hang every walk up the chain (absolute
    // origins, owning drawings): such a load is refused.
    bool OnCheckLoad() override;

    // View work of the bracket: when the outermost level opens, and when it commits, before
    // the undo group closes.
    virtual void OnUpdateBegin() {}
    virtual void OnUpdateCommit() {}

private:
    hmp::drawing::DrawUpdater updater_;
};
