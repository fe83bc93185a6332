#pragma once
// A view controller as the workspace commands reach it: its filter, its grid's cell edit and
// its grid font. The controller and the grid are read through getters each time, so the view
// answers "none" once they are gone.

#include <cstdint>
#include <functional>
#include <string>

#include "app/child_frame.h"

class CQPViewController;
class CZRFontDataSrc;
class CZRGridControl;

class CQPControllerCommandView : public IQPCommandView {
public:
    struct Parts {
        std::function<CQPViewController*()> controller;
        std::function<CZRGridControl*()> grid;
        // The view's entry of the document's font table; null without one.
        std::function<const CZRFontDataSrc*()> font;
        // The view's font setter: face, points, style; one undo step.
        std::function<void(const std::u16string&, double, int32_t)> set_font;
    };
    explicit CQPControllerCommandView(Parts parts) : parts_(std::move(parts)) {}

    int32_t GetFilterID() const override;
    void SetFilterID(int32_t id) override;
    bool IsEditing() const override;
    void EndEditing() override;
    std::u16string GetFontFace() const override;
    int32_t GetFontSize() const override;
    void SetFont(const std::u16string& face, int32_t size) override;

private:
    CQPViewController* Controller() const {
        return parts_.controller ? parts_.controller() : nullptr;
    }
    CZRGridControl* Grid() const { return parts_.grid ? parts_.grid() : nullptr; }
    const CZRFontDataSrc* Font() const { return parts_.font ? parts_.font() : nullptr; }

    Parts parts_;
};
