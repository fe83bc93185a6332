#pragma once
// The font command's dialog: QFontDialog over the editor.

#include "ui/controls/rich_text_service.h"

class QWidget;

class CZRFontDialogChooser : public IZRFontChooser {
public:
    explicit CZRFontDialogChooser(QWidget* parent) : m_parent(parent) {}
    bool ChooseFont(KVTextRun& format) override;

private:
    QWidget* m_parent;
};
