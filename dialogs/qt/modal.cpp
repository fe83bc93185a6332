/*
 * Maps QDialog's result to the layer's codes: whatever isn't Accepted counts as cancelled.
 */
#include "dialogs/qt/modal.h"

#include <QDialog>

namespace hmp::dialogs {

int32_t ModalResultOf(int qt_result) {
    return qt_result == QDialog::Accepted ? kResultOk : kResultCancel;
}

int32_t RunModal(QDialog& dialog) {
    return ModalResultOf(dialog.exec());
}

}  // namespace hmp::dialogs
