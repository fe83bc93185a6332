/*
 * Runs drag and drop inside one process, playing each drag through synchronously against the
 * target registered for the window under the pointer. DoDragDrop reads the pointer, keys and
 * escape state set beforehand and never waits for input. References taken on targets and locked
 * objects are given back on revoke, on unlock or at destruction. Callers reach the system through
 * one process-wide slot.
 */
#include "platform/drag_drop.h"

#include <utility>

namespace hmp::platform {

namespace {

std::unique_ptr<IDragDropSystem>& SystemSlot() {
    static std::unique_ptr<IDragDropSystem> slot;
    return slot;
}

class InProcessDragImage : public IDragImage {
public:
    // The state is shared with the system, so it can still be read after the caller has destroyed
    // this image.
    explicit InProcessDragImage(std::shared_ptr<InProcessDragDrop::DragImageState> state)
        : state_(std::move(state)) {}

    void BeginDrag(POINTL position) override {
        state_->dragging = true;
        state_->visible = true;
        state_->position = position;
    }
    void DragMove(POINTL position) override { state_->position = position; }
    // Showing takes effect only between BeginDrag and EndDrag; outside a drag the image stays
    // hidden.
    void DragShow(bool show) override { state_->visible = show && state_->dragging; }
    void EndDrag() override {
        state_->dragging = false;
        state_->visible = false;
    }

private:
    std::shared_ptr<InProcessDragDrop::DragImageState> state_;
};

}  // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) {
        return;
    }
    // Every field is cleared as it is let go, so a second call on the same medium does nothing.
    medium->hGlobal.reset();
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
        medium->pUnkForRelease = nullptr;
    }
    medium->tymed = TYMED_NULL;
}

InProcessDragDrop::~InProcessDragDrop() {
    // Gives back the reference of each target never revoked; locks_ is destroyed after this body
    // and lets its own go then.
    for (auto& [window, target] : targets_) {
        target->Release();
    }
}

ExternalLocks::~ExternalLocks() {
    for (auto& [object, count] : counts_) {
        for (int32_t i = 0; i < count; ++i) {
            object->Release();
        }
    }
}

HRESULT ExternalLocks::Lock(IUnknown* object, bool lock) {
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    if (lock) {
        object->AddRef();
        ++counts_[object];
        return S_OK;
    }
    auto it = counts_.find(object);
    if (it == counts_.end()) {
        return S_OK;
    }
    // The entry goes at zero, and before Release, which may delete the object and leave its
    // address as a stale key.
    if (--it->second == 0) {
        counts_.erase(it);
    }
    object->Release();
    return S_OK;
}

HRESULT InProcessDragDrop::RegisterDragDrop(WindowHandle window, IDropTarget* target) {
    if (target == nullptr) {
        return E_INVALIDARG;
    }
    if (targets_.count(window) != 0) {
        return DRAGDROP_E_ALREADYREGISTERED;
    }
    target->AddRef();
    targets_[window] = target;
    return S_OK;
}

HRESULT InProcessDragDrop::RevokeDragDrop(WindowHandle window) {
    auto it = targets_.find(window);
    if (it == targets_.end()) {
        return DRAGDROP_E_NOTREGISTERED;
    }
    IDropTarget* target = it->second;
    // Unregistered first, so code run by Release no longer finds the target under this window.
    targets_.erase(it);
    target->Release();
    return S_OK;
}

HRESULT InProcessDragDrop::LockObjectExternal(IUnknown* object, bool lock,
                                              bool /*lastUnlockReleases*/) {
    return locks_.Lock(object, lock);
}

bool InProcessDragDrop::ScreenToClient(WindowHandle window, POINTL* point) {
    if (point == nullptr) {
        return false;
    }
    auto it = origins_.find(window);
    // A window never placed counts as sitting at the screen origin. With an origin of (100, 50),
    // screen point (130, 70) becomes (30, 20).
    const POINTL origin = it == origins_.end() ? POINTL{} : it->second;
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

bool InProcessDragDrop::GetCursorPos(POINTL* point) {
    if (point == nullptr) {
        return false;
    }
    *point = pointer_;
    return true;
}

std::unique_ptr<IDragImage> InProcessDragDrop::CreateDragImage(const ArgbImage& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return nullptr;
    }
    // Each image gets a fresh state, so an older image still in use cannot alter what ImageState
    // reports for the new one.
    image_ = std::make_shared<DragImageState>();
    image_->width = picture.width;
    image_->height = picture.height;
    return std::make_unique<InProcessDragImage>(image_);
}

void InProcessDragDrop::SetPointer(WindowHandle window, POINTL screen, uint32_t keyState) {
    pointerWindow_ = window;
    pointer_ = screen;
    keyState_ = keyState;
}

IDropTarget* InProcessDragDrop::TargetOf(WindowHandle window) const {
    auto it = targets_.find(window);
    return it == targets_.end() ? nullptr : it->second;
}

HRESULT InProcessDragDrop::DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowed,
                                      uint32_t* effect) {
    if (data == nullptr || source == nullptr || effect == nullptr) {
        return E_INVALIDARG;
    }
    *effect = DROPEFFECT_NONE;
    IDropTarget* target = TargetOf(pointerWindow_);
    // The left button counts as held whatever SetPointer was given: MK_CONTROL (8) gives 9 here,
    // and 8 again once the button is let go.
    const uint32_t held = keyState_ | MK_LBUTTON;
    uint32_t current = allowed;
    if (target != nullptr) {
        target->DragEnter(data, held, pointer_, &current);
        source->GiveFeedback(current);
    }
    // One step with the button held, then the button is let go where the pointer is.
    HRESULT r = source->QueryContinueDrag(escape_, held);
    if (r == S_OK) {
        if (target != nullptr) {
            // The target overwrites the effect in place, so each call starts again from all the
            // allowed effects, not from the previous answer.
            current = allowed;
            target->DragOver(held, pointer_, &current);
            source->GiveFeedback(current);
        }
        r = source->QueryContinueDrag(escape_, held & ~MK_LBUTTON);
    }
    if (r == DRAGDROP_S_DROP && target != nullptr) {
        current = allowed;
        target->Drop(data, held & ~MK_LBUTTON, pointer_, &current);
        *effect = current;
        return DRAGDROP_S_DROP;
    }
    // A target that was entered gets either Drop or DragLeave, never both.
    if (target != nullptr) {
        target->DragLeave();
    }
    // A drop over no target still reports DRAGDROP_S_DROP, with the effect left at none; any other
    // answer from the source becomes a cancel.
    return r == DRAGDROP_S_DROP ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

IDragDropSystem& DragDropSystem() {
    auto& slot = SystemSlot();
    // Made on first use, and again after SetDragDropSystem was given null.
    if (!slot) {
        slot = std::make_unique<InProcessDragDrop>();
    }
    return *slot;
}

void SetDragDropSystem(std::unique_ptr<IDragDropSystem> system) {
    SystemSlot() = std::move(system);
}

}  // namespace hmp::platform
