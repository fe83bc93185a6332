#pragma once
// A hosted view for the rich-text service in tests, and a font chooser that answers with a
// prepared format.

#include <functional>
#include <optional>

#include "ui/controls/rich_text_service.h"
#include "ui/graphics/graphics.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/view.h"
#include "ui/view/window_view.h"

namespace hmp::test {

// A framework view in a dialog host's window, as the service edits in: the editor lives in the
// host's client area and takes the view's zoom. The view paints a light grey page, so the
// editor stands out in pictures.
class HostedRichTextView : public CZRView {
public:
    explicit HostedRichTextView(int width = 800, int height = 600) {
        host.resize(width, height);
        host.Create();
        host.GetView()->AddListener(this);
    }
    ~HostedRichTextView() override { host.GetView()->RemoveListener(this); }

    void Draw(IKVGraphics* graphics, CZRRect rect) override {
        const CKVBrush page(hmp::ui::kBrushSolid, 0xE1E1E1, 0xE1E1E1);
        graphics->BeginPath();
        graphics->AddRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        graphics->FillPath(page);
    }
    void SetZoom(double scale) {
        GetScale()->x = scale;
        GetScale()->y = scale;
    }
    QWidget* Client() { return host.viewport(); }

    CWZRWndWin host;
};

class FakeFontChooser : public IZRFontChooser {
public:
    bool ChooseFont(KVTextRun& format) override {
        offered = format;
        if (duringChoice) {
            duringChoice();
        }
        if (!answer) {
            return false;
        }
        format = *answer;
        return true;
    }

    std::optional<KVTextRun> answer;  // none: the user cancels
    std::optional<KVTextRun> offered;
    std::function<void()> duringChoice;
};

}  // namespace hmp::test
