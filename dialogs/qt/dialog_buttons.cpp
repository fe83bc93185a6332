#include "dialogs/qt/dialog_buttons.h"

#include <QPushButton>

namespace hmp::dialogs {

void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("cancel"));
}

}  // namespace hmp::dialogs
