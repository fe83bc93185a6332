/*
 * Creates the bridge on demand and stores it before OnViewCreated runs, so a nested GetView
 * returns the same object; after DestroyView the next GetView makes a new one.
 */
#include "ui/view/view_plane.h"

#include "ui/view/window_view.h"

CWZRViewPlane::CWZRViewPlane() = default;

CWZRViewPlane::~CWZRViewPlane() = default;

std::unique_ptr<CWZRView> CWZRViewPlane::CreateView() {
    return std::make_unique<CWZRView>(this);
}

CWZRView* CWZRViewPlane::GetView() {
    if (view_ == nullptr) {
        view_ = CreateView();
        if (view_ != nullptr) {
            view_->OnViewCreated();
        }
    }
    return view_.get();
}

void CWZRViewPlane::DestroyView() {
    if (view_ != nullptr) {
        view_->RevokeDropTarget();
    }
    view_.reset();
}
