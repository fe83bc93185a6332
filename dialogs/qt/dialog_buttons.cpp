/*
 * Builds the OK and Cancel pair that dialogs share. A dialog can take the bare buttons and arrange
 * and connect them itself, or pass them on to the second function, which does both.
 */
#include "dialogs/qt/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmp::dialogs {

void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("cancel"));
}

void LayOutBesideOkCancel(QDialog* dialog, QBoxLayout* fields, int fields_stretch, QPushButton* ok,
                          QPushButton* cancel) {
    fields->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // Built on the dialog, this becomes its top-level layout, so the dialog must not have one yet.
    // The nested layouts are handed over to it.
    auto* layout = new QHBoxLayout(dialog);
    layout->addLayout(fields, fields_stretch);
    layout->addLayout(buttons);
    // The dialogs' own accept and reject run: both are virtual.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace hmp::dialogs
