#pragma once
// The OK and Cancel buttons our dialogs start from.

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace hmp::dialogs {

// Makes OK (the default button) and then Cancel, named "ok" and "cancel", as children of
// `parent`; the caller lays them out and connects them.
void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// Lays the dialog out as its fields (pushed up by a stretch, given `fields_stretch` of the
// width) beside a column of OK and Cancel at the top; OK accepts the dialog, Cancel rejects it.
void LayOutBesideOkCancel(QDialog* dialog, QBoxLayout* fields, int fields_stretch, QPushButton* ok,
                          QPushButton* cancel);

}  // namespace hmp::dialogs
