#pragma once
// The spin edits of the dialogs: window and logic in one object. The widgets are children of
// the dialog (Widget() and Button() go into its layout, or Move places both); the logic reads
// its own window.

#include "ui/controls/edit_base.h"
#include "ui/qt/edit_windows.h"

class CQLSpinEditNumber : public CQLEdit, public CQLNumberEdit {
public:
    explicit CQLSpinEditNumber(QWidget* parent, bool spinButton = true)
        : CQLEdit(static_cast<CQLNumberEdit*>(this), static_cast<CQLNumberEdit*>(this), parent,
                  spinButton),
          CQLNumberEdit(static_cast<CQLSpinEditImplement*>(this)) {}

    using CQLNumberEdit::GetText;
    using CQLNumberEdit::Hide;
    using CQLNumberEdit::Move;
    using CQLNumberEdit::SetFont;
    using CQLNumberEdit::SetText;
    using CQLNumberEdit::ShowAt;
};

class CQLSpinEditDuration : public CQLEdit, public CQLDurationEdit {
public:
    explicit CQLSpinEditDuration(QWidget* parent, bool spinButton = true)
        : CQLEdit(static_cast<CQLDurationEdit*>(this), static_cast<CQLDurationEdit*>(this), parent,
                  spinButton),
          CQLDurationEdit(static_cast<CQLSpinEditImplement*>(this)) {}

    using CQLDurationEdit::GetText;
    using CQLDurationEdit::Hide;
    using CQLDurationEdit::Move;
    using CQLDurationEdit::SetFont;
    using CQLDurationEdit::SetText;
    using CQLDurationEdit::ShowAt;
};
