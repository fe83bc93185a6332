/*
 * Lays out a number edit with its spin button and fetches keyed strings as text the caller owns.
 */
#include "dialogs/qt/spin_row.h"

#include <QHBoxLayout>

#include "framework/services/string_manager.h"
#include "ui/qt/spin_edit.h"

namespace hmp::dialogs {

QHBoxLayout* SpinRow(CQLSpinEditNumber& edit, int width, bool stretch) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    if (width > 0) {
        edit.Widget()->setFixedWidth(width);
    }
    row->addWidget(edit.Widget());
    // An edit without a spin button gives a row holding the edit alone.
    if (CQLSpinBut* button = edit.Button()) {
        button->setFixedWidth(16);
        button->setFixedHeight(edit.Widget()->sizeHint().height());
        row->addWidget(button);
        button->show();
    }
    if (stretch) {
        row->addStretch();
    }
    return row;
}

std::u16string KeyedText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    // A std::u16string cannot be built from a null pointer, hence the test.
    return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace hmp::dialogs
