#pragma once
// The drawing kernel's draw manager, one per kernel: it answers for the "CZRDDrawManager"
// record and owns the update bracket in which every change of a kernel object happens. Its
// view, storage, layer and input parts come later; until then it registers the creators of the
// classes that exist and refuses documents whose parent chains loop.

#include <cstdint>
#include <memory>

#include "drawing/draw_kernel_event.h"
#include "drawing/draw_updater.h"
#include "drawing/layer.h"
#include "drawing/manager.h"

class CZRDDrawing;
class CZRDSelectionManager;
class CZRDStyleManager;

// Its layer-manager part is the kernel's layer manager: the layers drawings may be put in.
// Its broadcaster part carries the draw-kernel notifications to the views; its event manager
// delivers the draw-kernel events.
class CZRDDrawManager : public CZRDLayerManager, public virtual CZRBroadcaster {
public:
    explicit CZRDDrawManager(CZRDContext* context);
    ~CZRDDrawManager() override;

    const ClassID* GetTypeDescriptor() const override;

    hmp::drawing::DrawUpdater& GetUpdater() { return updater_; }
    // The kernel's style manager; null when there is none.
    CZRDStyleManager* GetStyleManager() const;

    CZRDDrawKernelEventManager& GetEventManager() { return events_; }
    // Posts the event, delivered at once unless a delivery is under way (then it is dropped).
    void PostEvent(std::unique_ptr<CZRDDrawKernelEvent> event);
    // Broadcasts a draw-kernel notification to the views and answers what they set.
    int32_t Notify(int32_t code, void* subject);

    // The kernel's selection, connected once it is built; null before.
    void ConnectSelectionManager(CZRDSelectionManager* selection) { selection_ = selection; }
    CZRDSelectionManager* GetSelectionManager() const { return selection_; }
    // Selection changes: none is an undo step. Nothing without a selection manager.
    void SelectDrawing(CZRDDrawing* drawing);
    void DeselectDrawing(CZRDDrawing* drawing);
    void ClearSelection();

    // A new drawing of the class record inside one bracket; null when the record is not a
    // drawing's or nothing makes it.
    virtual CZRDDrawing* CreateDrawing(const ClassID* record);
    // The creation hook for a drawing of the cursor kind under the parent; none here.
    virtual CZRDDrawing* CreateDrawingFor(CZRDDrawing* parent, int32_t cursor) { return nullptr; }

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
    CZRDDrawKernelEventManager events_{true, false};
    CZRDSelectionManager* selection_ = nullptr;
};
