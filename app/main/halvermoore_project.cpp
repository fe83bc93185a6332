// The program: one per user. A later start hands its files to the running one and exits.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/command_ids.h"
#include "app/qt/application.h"
#include "app/qt/command_line.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "app/qt/single_instance.h"

namespace {

// Sends one command per file and returns the exit status for this start: 1 when at least one
// answer is "error", else 0. The status counts only when forwarded comes back true; main ignores
// it otherwise and becomes the running program.
int ForwardToRunningProgram(const SQPCommandLine& line, bool* forwarded) {
    std::vector<std::u16string> commands;
    SQPForwardedCommand command;
    for (const std::u16string& file : line.command.files) {
        // The same command object serves every file, so each field is assigned again on each pass.
        command.file = file;
        command.printer = line.command.printer;
        // A kind that is neither print nor print-to is sent as an open.
        command.kind = line.command.kind == SQPShellCommand::kPrint ? SQPForwardedCommand::kPrint
                       : line.command.kind == SQPShellCommand::kPrintTo
                           ? SQPForwardedCommand::kPrintTo
                           : SQPForwardedCommand::kOpen;
        commands.push_back(hmp::app::FormatForwardedCommand(command));
    }
    std::vector<QString> answers;
    *forwarded = CQPSingleInstanceServer::Forward(CQPSingleInstanceServer::DefaultName(), commands,
                                                  &answers);
    int status = 0;
    // Answers are matched to files by position, so commands must be pushed in file order, one per
    // file, and no more answers than files may come back.
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] == QStringLiteral("error")) {
            std::fprintf(
                stderr, "halvermoore-project: the running program could not open %s\n",
                QString::fromStdU16String(line.command.files[i]).toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}

}  // namespace

// The order matters: the command line is checked first, then offered to a running program, and
// only when none takes it are the dialogs, the application object and the server set up.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvermoore Project 3"));
    QApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationVersion(ProductVersion());

    const SQPCommandLine line = ParseCommandLine(QApplication::arguments());
    if (!line.ok) {
        std::fprintf(stderr, "halvermoore-project: %s\n", line.message.toLocal8Bit().constData());
        return line.exit_code;
    }
    bool forwarded = false;
    const int forward_status = ForwardToRunningProgram(line, &forwarded);
    if (forwarded) {
        return forward_status;
    }

    hmp::app::RegisterProgramDialogs();
    // Declared before the server, whose callback holds a reference to it: locals are destroyed in
    // reverse order, so the server goes first.
    CHalvermooreProjectApp app;
    CQPSingleInstanceServer server;
    server.Listen(
        CQPSingleInstanceServer::DefaultName(),
        [&app](const SQPForwardedCommand& command) { return app.OnForwardedCommand(command); });
    // Results other than kRunning leave here without entering the event loop; those other than
    // kPrinted give exit status 1.
    const EQPStartupResult started = app.Start(line.command);
    if (started != EQPStartupResult::kRunning) {
        // A file that did not open, or a print request, which ends the program either way and
        // succeeds when the document printed.
        return started == EQPStartupResult::kPrinted ? 0 : 1;
    }
    // For the smoke test: once the window has settled, save a picture of it and close it the
    // normal way, answering No when asked to save changes.
    const QString screenshot = qEnvironmentVariable("HMP_SMOKE_SCREENSHOT");
    if (!screenshot.isEmpty() && app.MainFrame() != nullptr) {
        // Owned by the main frame and deleted with it. It is only started just before the window
        // closes.
        auto* answer_no = new QTimer(app.MainFrame());
        answer_no->setInterval(100);
        QObject::connect(answer_no, &QTimer::timeout, [] {
            // The cast gives null when no modal widget is open or it is not a message box; a box
            // without a No button is left alone too.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->button(QMessageBox::No) != nullptr) {
                std::fprintf(stderr, "halvermoore-project: answering No to \"%s\"\n",
                             box->text().toLocal8Bit().constData());
                box->button(QMessageBox::No)->click();
            }
        });
        // The frame is the context object, so the callback is dropped if the frame is gone before
        // the second is up. The screenshot path is captured by value, the application by
        // reference, which holds because exec runs inside main.
        QTimer::singleShot(1000, app.MainFrame(), [&app, screenshot, answer_no] {
            // Zoom In and Zoom Out through their actions, as the toolbar runs them.
            QAction* zoom_in = app.MainFrame()->Action(kCmdZoomIn);
            QAction* zoom_out = app.MainFrame()->Action(kCmdZoomOut);
            app.MainFrame()->RefreshCommands();
            if (zoom_in != nullptr && zoom_out != nullptr && zoom_in->isEnabled()) {
                zoom_in->trigger();
                // Refreshed again because zooming in can change whether Zoom Out is enabled.
                app.MainFrame()->RefreshCommands();
                if (zoom_out->isEnabled()) {
                    zoom_out->trigger();
                    std::fprintf(stderr, "halvermoore-project: ran Zoom In and Zoom Out\n");
                }
            }
            // Lets pending layout and paint events from the zooming run before the picture is
            // taken.
            QApplication::processEvents();
            const bool saved = app.MainFrame()->grab().save(screenshot);
            std::fprintf(stderr, "halvermoore-project: %s %s of \"%s\"\n",
                         saved ? "saved" : "could not save", screenshot.toLocal8Bit().constData(),
                         app.MainFrame()->windowTitle().toLocal8Bit().constData());
            // Must start before close: a modal question keeps close from returning, and the timer
            // still fires in the question's own event loop.
            answer_no->start();
            app.MainFrame()->close();
        });
    }
    return QApplication::exec();
}
