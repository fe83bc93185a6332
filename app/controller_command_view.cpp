/*
 * Carries out workspace commands on a view's controller, grid and font entry, fetching each target
 * anew per call. When the target is null, getters return a fixed fallback and setters do nothing.
 */
#include "app/controller_command_view.h"

#include <cmath>

#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "views/view_controller.h"

int32_t CQPControllerCommandView::GetFilterID() const {
    CQPViewController* controller = Controller();
    return controller != nullptr ? controller->GetActiveFilter() : -1;
}

void CQPControllerCommandView::SetFilterID(int32_t id) {
    if (CQPViewController* controller = Controller()) {
        controller->SetActiveFilter(id);
    }
}

bool CQPControllerCommandView::IsEditing() const {
    CZRGridControl* grid = Grid();
    // Index 0 is a valid cell, so only a negative first index means no edit.
    return grid != nullptr && grid->GetEditedCell().first >= 0;
}

void CQPControllerCommandView::EndEditing() {
    // Typed text is kept: the edit is stored, as leaving the cell would.
    if (CZRGridControl* grid = Grid(); grid != nullptr && IsEditing()) {
        grid->EndEdit();
    }
}

std::u16string CQPControllerCommandView::GetFontFace() const {
    const CZRFontDataSrc* font = Font();
    return font != nullptr ? font->GetFaceName() : std::u16string();
}

int32_t CQPControllerCommandView::GetFontSize() const {
    const CZRFontDataSrc* font = Font();
    // Rounds to the nearest whole number, halves away from zero: 10.5 gives 11.
    return font != nullptr ? static_cast<int32_t>(std::lround(font->GetSize(false))) : 0;
}

void CQPControllerCommandView::SetFont(const std::u16string& face, int32_t size) {
    // The controller is only tested for presence; the change itself goes through the setter, and
    // calling an empty std::function would throw.
    if (Controller() != nullptr && parts_.set_font && !face.empty() && size > 0) {
        parts_.set_font(face, static_cast<double>(size), 0);
    }
}
