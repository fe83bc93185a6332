#pragma once
// The message box of the desktop: a QMessageBox owned by the application's main window, with
// the buttons and icon the flags select. Without a main window nothing is shown and the answer
// is 1.

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "platform/message_box.h"

namespace hmp::qt {

// The box the flags describe (not shown).
std::unique_ptr<QMessageBox> MakeMessageBox(std::u16string_view text, std::u16string_view caption,
                                            uint32_t flags, QWidget* owner);
// The answer of a pressed button: 0 OK, 2 Yes, 3 No, 1 anything else.
int32_t MessageBoxAnswer(QMessageBox::StandardButton button);

class QtMessageBox : public hmp::platform::IMessageBox {
public:
    // The owner is the application's main window; null until it exists.
    explicit QtMessageBox(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    int32_t Show(std::u16string_view text, std::u16string_view caption, uint32_t flags) override;

private:
    QPointer<QWidget> mainWindow_;
};

// Installs the desktop message box for the main window; returns it (owned by the service).
QtMessageBox* InstallQtMessageBox(QWidget* mainWindow);

}  // namespace hmp::qt
