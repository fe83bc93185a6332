#include "drawing/draw_kernel.h"

#include "drawing/wysiwyg_manager.h"

#include "drawing/selection_manager.h"

#include "drawing/draw_manager.h"
#include "drawing/style.h"
#include "drawing/style_manager.h"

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
    // The selection, WYSIWYG and style managers register here, in that order; the style
    // manager makes the default and the current style.
    RegisterManager(ZR_CLASS_ID(CZRDSelectionManager),
                    &hmp::drawing::MakeObject<CZRDSelectionManager>);
    RegisterManager(ZR_CLASS_ID(CZRDWYSIWYGManager), &hmp::drawing::MakeObject<CZRDWYSIWYGManager>);
    RegisterManager(ZR_CLASS_ID(CZRDStyleManager), &hmp::drawing::MakeObject<CZRDStyleManager>);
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
        // The selection and WYSIWYG managers are wired to the draw manager here.
        draw_manager->ConnectSelectionManager(GetSelectionManager());
        draw_manager->ConnectWYSIWYGManager(dynamic_cast<CZRDWYSIWYGManager*>(
            object_manager_->GetManagerByClassID(ZR_CLASS_ID(CZRDWYSIWYGManager))));
        if (CZRDStyle* style = GetStyleManager() ? GetStyleManager()->GetDefaultStyle() : nullptr) {
            hmp::drawing::FillDefaultAttributes(*style);
            ExtendDefaultStyle(*style);
        }
        draw_manager->GetUpdater().End();
    }
    if (!construction_group_open_) {
        return;
    }
    construction_group_open_ = false;
    if (undo_manager_shared_) {
        // The caller's history is not ours to clear, and a step the caller has open must not
        // take the new kernel in: its objects start from the state they were built in.
        for (const auto& entry : object_manager_->GetObjects()) {
            if (auto* object = dynamic_cast<CZRStateUndoObject*>(entry.second)) {
                undo_manager_->SettleStateObject(object);
            }
        }
        undo_manager_->EndGroup();
        return;
    }
    undo_manager_->EndGroup();
    undo_manager_->ClearAll();
}

bool CZRDrawKernel::RegisterDrawManager() {
    return RegisterManager(ZR_CLASS_ID(CZRDDrawManager),
                           &hmp::drawing::MakeObject<CZRDDrawManager>);
}

CZRDStyleManager* CZRDrawKernel::GetStyleManager() const {
    return dynamic_cast<CZRDStyleManager*>(
        object_manager_->GetManagerByClassID(ZR_CLASS_ID(CZRDStyleManager)));
}

CZRDSelectionManager* CZRDrawKernel::GetSelectionManager() const {
    return dynamic_cast<CZRDSelectionManager*>(
        object_manager_->GetManagerByClassID(ZR_CLASS_ID(CZRDSelectionManager)));
}

CZRDDrawManager* CZRDrawKernel::GetDrawManager() const {
    return context_ ? context_->GetDrawManager() : nullptr;
}

bool CZRDrawKernel::RegisterManager(const ClassID* record, CZRCreatorT<const ClassID*> creator) {
    return object_manager_->RegisterClass(record, creator);
}
