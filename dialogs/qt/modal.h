#pragma once
// Runs a Qt dialog modally and answers as the dialog layer expects: 1 when it was accepted,
// 2 when it was cancelled (closed, Escape, Cancel).

#include <cstdint>

class QDialog;

namespace hmp::dialogs {

inline constexpr int32_t kResultOk = 1;
inline constexpr int32_t kResultCancel = 2;

int32_t RunModal(QDialog& dialog);
// The answer for a dialog's result code after its run.
int32_t ModalResultOf(int qt_result);

}  // namespace hmp::dialogs
