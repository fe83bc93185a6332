#pragma once
// The OK and Cancel buttons our dialogs start from.

class QPushButton;
class QWidget;

namespace hmp::dialogs {

// Makes OK (the default button) and then Cancel, named "ok" and "cancel", as children of
// `parent`; the caller lays them out and connects them.
void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

}  // namespace hmp::dialogs
