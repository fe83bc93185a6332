/*
 * Turns the framework's message box flags into a modal QMessageBox and the pressed button back
 * into the framework's answer code. Show builds the box through MakeMessageBox, runs it and maps
 * the clicked button with MessageBoxAnswer. InstallQtMessageBox hands an instance to the
 * process-wide service, which from then on owns it.
 */
#include "ui/qt/qt_message_box.h"

namespace hmp::qt {
namespace {

// The length is passed explicitly because a string view need not end in a null character.
QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(std::u16string_view text, std::u16string_view caption,
                                            uint32_t flags, QWidget* owner) {
    const hmp::platform::MessageBoxStyle style = hmp::platform::DecodeMessageBoxFlags(flags);
    // A lone OK button is the fallback for a style none of the branches below names.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (style.buttons == hmp::platform::MessageBoxButtons::kOkCancel) {
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (style.buttons == hmp::platform::MessageBoxButtons::kYesNo) {
        buttons = QMessageBox::Yes | QMessageBox::No;
    } else if (style.buttons == hmp::platform::MessageBoxButtons::kYesNoCancel) {
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style.icon) {
        case hmp::platform::MessageBoxIcon::kInformation:
            icon = QMessageBox::Information;
            break;
        case hmp::platform::MessageBoxIcon::kQuestion:
            icon = QMessageBox::Question;
            break;
        case hmp::platform::MessageBoxIcon::kWarning:
            icon = QMessageBox::Warning;
            break;
        case hmp::platform::MessageBoxIcon::kError:
            icon = QMessageBox::Critical;
            break;
        case hmp::platform::MessageBoxIcon::kNone:
            break;
    }
    auto box =
        std::make_unique<QMessageBox>(icon, ToQString(caption), ToQString(text), buttons, owner);
    // As plain text, a message holding something like "<b>" shows those characters; the default
    // format would let Qt detect and render markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

int32_t MessageBoxAnswer(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return hmp::platform::kMessageBoxOk;
        case QMessageBox::Yes:
            return hmp::platform::kMessageBoxYes;
        case QMessageBox::No:
            return hmp::platform::kMessageBoxNo;
        // Cancel ends up here too, so a caller can't tell it from a box closed without an answer.
        default:
            return hmp::platform::kMessageBoxOther;
    }
}

int32_t QtMessageBox::Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
    // The window is held through a QPointer, so this also catches a main window that has been
    // destroyed since it was set.
    if (mainWindow_.isNull()) {
        return hmp::platform::kMessageBoxOther;
    }
    std::unique_ptr<QMessageBox> box = MakeMessageBox(text, caption, flags, mainWindow_.data());
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    if (clicked == nullptr) {
        return hmp::platform::kMessageBoxOther;
    }
    return MessageBoxAnswer(box->standardButton(clicked));
}

QtMessageBox* InstallQtMessageBox(QWidget* mainWindow) {
    auto box = std::make_unique<QtMessageBox>(mainWindow);
    // The plain pointer has to be taken before the move, which leaves box empty.
    QtMessageBox* installed = box.get();
    hmp::platform::SetMessageBoxService(std::move(box));
    return installed;
}

}  // namespace hmp::qt
