/*
 * Hands the calls a framework view receives to the draw manager it was built with. The view keeps
 * nothing but the reference to that manager, so the manager has to outlive it.
 */
#include "drawing/draw_manager_view.h"

#include "drawing/draw_manager.h"

void CZRDDrawManagerView::Draw(IKVGraphics* graphics, CZRRect updateRect) {
    // Paint takes a reference, so a call without graphics ends here.
    if (graphics) {
        owner_.Paint(*graphics, updateRect);
    }
}

void CZRDDrawManagerView::OnAttachedHook() {
    owner_.ZoomToDrawings();
}

// The new width and height are not passed on; the manager is called just as after attaching.
void CZRDDrawManagerView::OnResize(double width, double height) {
    owner_.ZoomToDrawings();
}

// The manager's answer goes back unchanged, here and in the handlers below, so the zero the header
// promises has to be kept there.
int32_t CZRDDrawManagerView::OnMouseLeave(double x, double y, uint32_t flags) {
    return owner_.OnMouseLeave(x, y, flags);
}

int32_t CZRDDrawManagerView::OnMouseMove(double x, double y, uint32_t flags) {
    return owner_.OnMouseMove(x, y, flags);
}

int32_t CZRDDrawManagerView::OnLButtonDblClk(double x, double y, uint32_t flags) {
    return owner_.OnLButtonDblClk(x, y, flags);
}

int32_t CZRDDrawManagerView::OnLButtonDown(double x, double y, uint32_t flags) {
    return owner_.OnLButtonDown(x, y, flags);
}

int32_t CZRDDrawManagerView::OnLButtonUp(double x, double y, uint32_t flags) {
    return owner_.OnLButtonUp(x, y, flags);
}

int32_t CZRDDrawManagerView::OnRButtonDown(double x, double y, uint32_t flags) {
    return owner_.OnRButtonDown(x, y, flags);
}

int32_t CZRDDrawManagerView::OnRButtonUp(double x, double y, uint32_t flags) {
    return owner_.OnRButtonUp(x, y, flags);
}

int32_t CZRDDrawManagerView::OnKeyUp(int32_t key, uint32_t flags) {
    return owner_.OnKeyUp(key, flags);
}

int32_t CZRDDrawManagerView::OnChar(int32_t character, uint32_t flags) {
    return owner_.OnChar(character, flags);
}

void CZRDDrawManagerView::GetPageCount(int32_t& pages) {
    owner_.GetPageCount(pages);
}

void CZRDDrawManagerView::OnBeginPrinting() {
    owner_.OnBeginPrinting();
}

void CZRDDrawManagerView::OnEndPrinting() {
    owner_.OnEndPrinting();
}

// Without graphics the page is skipped and the caller is not told.
void CZRDDrawManagerView::PrintPage(int32_t page, IKVGraphics* graphics) {
    if (graphics) {
        owner_.PrintPage(page, *graphics);
    }
}
