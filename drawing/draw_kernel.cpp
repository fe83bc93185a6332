#include "drawing/draw_kernel.h"

#include "drawing/draw_manager.h"

namespace {

// The kernel's objects are stored ahead of their data under this version; the style manager
// converts data of older versions when a load ends.
constexpr int32_t kDataVersion = 2;

}  // namespace

CZRDrawKernel::CZRDrawKernel(CZRStateUndoManager* undo_manager)
    : undo_manager_(undo_manager), undo_manager_shared_(undo_manager != nullptr) {
    if (!undo_manager_) {
        own_undo_manager_ = std::make_unique<CZRStateUndoManager>();
        undo_manager_ = own_undo_manager_.get();
    }
    context_ = std::make_unique<CZRDContext>(undo_manager_);
    object_manager_ = std::make_unique<CZRObjectManager_RTTIObject>();
    object_manager_->SetContext(context_.get());
    object_manager_->SetFormatVersion(kDataVersion);
    undo_manager_->BeginGroup(nullptr);
    construction_group_open_ = true;
    // The selection, WYSIWYG and style managers register here, in that order.
}

CZRDrawKernel::~CZRDrawKernel() {
    object_manager_.reset();
    if (construction_group_open_) {
        // Built but never finished: the group holds nothing now that the objects are gone.
        undo_manager_->EndGroup();
    }
    context_.reset();
    own_undo_manager_.reset();
}

void CZRDrawKernel::CreateDefaultStyles() {
    RegisterDrawManager();
    CZRDDrawManager* draw_manager = GetDrawManager();
    if (draw_manager) {
        draw_manager->GetUpdater().Begin();
        // The selection and WYSIWYG managers are wired to the draw manager here, and the
        // default style gets its attributes.
        draw_manager->GetUpdater().End();
    }
    if (construction_group_open_) {
        construction_group_open_ = false;
        undo_manager_->EndGroup();
    }
    undo_manager_->ClearAll();
}

bool CZRDrawKernel::RegisterDrawManager() {
    return RegisterManager(ZR_CLASS_ID(CZRDDrawManager),
                           &hmp::drawing::MakeObject<CZRDDrawManager>);
}

CZRDDrawManager* CZRDrawKernel::GetDrawManager() const {
    return context_ ? context_->GetDrawManager() : nullptr;
}

bool CZRDrawKernel::RegisterManager(const ClassID* record, CZRCreatorT<const ClassID*> creator) {
    return object_manager_->RegisterClass(record, creator);
}
