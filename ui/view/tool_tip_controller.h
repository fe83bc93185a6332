#pragma once
// The process-wide tool-tip controller: a view asks for a tip on its window through it. Each
// window gets at most one tool; a second tip replaces the text of the first.

#include <set>

#include "framework/kernel/auto_release_object.h"
#include "ui/view/view_interfaces.h"

namespace hmp::view {
class IViewWindow;
}

class CWZRToolTipController : public CZRAutoReleaseObject, public IZRToolTipController {
public:
    void SetToolTip(const std::u16string& text, IZRViewController* view) override;
    void RemoveToolTip(IZRViewController* view) override;

    bool HasTool(const hmp::view::IViewWindow* window) const { return windows_.count(window); }

private:
    std::set<const hmp::view::IViewWindow*> windows_;
};

// Made on first use, deleted at exit with the other auto-release objects.
IZRToolTipController* GetToolTipController();
