#pragma once
// A view host for the rich-text service in tests: a plain widget with a settable zoom, and a
// font chooser that answers with a prepared format.

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/controls/rich_text_service.h"

namespace hmp::test {

class FakeRichTextView : public IZRRichTextViewHost {
public:
    explicit FakeRichTextView(int width = 800, int height = 600) {
        widget.resize(width, height);
        widget.setFocusPolicy(Qt::StrongFocus);
    }
    void GetScale(double& x, double& y) override {
        x = sx;
        y = sy;
    }
    QWidget* GetHostWidget() override { return &widget; }

    QWidget widget;
    double sx = 1.0;
    double sy = 1.0;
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
