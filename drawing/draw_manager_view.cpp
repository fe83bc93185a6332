#include "drawing/draw_manager_view.h"

#include "drawing/draw_manager.h"

void CZRDDrawManagerView::Draw(IKVGraphics* graphics, CZRRect updateRect) {
    if (graphics) {
        owner_.Paint(*graphics, updateRect);
    }
}

void CZRDDrawManagerView::OnAttachedHook() {
    owner_.ZoomToDrawings();
}

void CZRDDrawManagerView::OnResize(double width, double height) {
    owner_.ZoomToDrawings();
}
