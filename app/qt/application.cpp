/*
 * Builds the program up step by step, turns files and commands from several sources into document
 * opens and prints, and tears everything down in a fixed order. The application data has to exist
 * before the main frame, which takes it, and before the dialogs, whose controllers go into its
 * factory. Dropped files, the Open dialogs, the start-up screen's recent file and the command line
 * meet in RunForwardedCommand, which opens through opener_. Commands from another start that come
 * in during a modal dialog wait in deferred_ until the timer idle_ hands them over.
 */
#include "app/qt/application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/qt/child_frame_window.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame_maker.h"
#include "app/qt/main_frame.h"
#include "app/qt/view_frame_maker.h"
#include "dialogs/dialog.h"
#include "dialogs/qt/about.h"
#include "dialogs/qt/splash.h"
#include "dialogs/qt/startup_screen.h"
#include "drawing/path.h"
#include "framework/persistence/app_property.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "platform/message_box.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/qt_clipboard.h"
#include "ui/qt/qt_message_box.h"
#include "views/clipboard_payload.h"

#ifndef HMP_PRODUCT_VERSION
// Used when the build defines no version; the About box is then given "0".
#define HMP_PRODUCT_VERSION "0"
#endif

namespace {

// A function-local static exists from the first call on, so makers can be added even during static
// initialization.
std::vector<CHalvermooreProjectApp::DialogMaker>& DialogMakers() {
    static std::vector<CHalvermooreProjectApp::DialogMaker> makers;
    return makers;
}

constexpr char kProductPage[] = "https://www.kestrovane.com/halvermoore-project/";
constexpr char kUpdatePage[] = "https://www.kestrovane.com/halvermoore-project/update/";
constexpr int32_t kPreferencesDialog = 15;
// While a command waits for a dialog to close, look again this often.
constexpr int kIdleRetryMs = 50;

// The modal dialogs in the order they are made at start-up (15 before 14).
constexpr int32_t kDialogCreationOrder[] = {0, 1, 7, 8, 9, 10, 11, 12, 15, 14, 16, 17, 18};

// A number missing from the table gets the table's length as its rank: 15 ranks 8, 14 ranks 9, and
// an unlisted 2 ranks 13, after all listed ones.
size_t DialogCreationRank(int32_t number) {
    const auto* found =
        std::find(std::begin(kDialogCreationOrder), std::end(kDialogCreationOrder), number);
    return static_cast<size_t>(found - std::begin(kDialogCreationOrder));
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

// The first recent file, when it can be read.
QString RecentFileIfPresent() {
    CZRPreferencesArch arch(false);
    std::u16string path;
    if (arch.OpenKey(u"Recent File List") && arch.ReadStringValue(u"File1", &path)) {
        const QString file = QString::fromStdU16String(path);
        // A listed file that is gone or unreadable ends as the empty string, which
        // ShowStartupScreen takes as having no recent project.
        if (QFileInfo(file).isReadable()) {
            return file;
        }
    }
    return {};
}

}  // namespace

QString ProductVersion() {
    return QStringLiteral(HMP_PRODUCT_VERSION);
}

// RegisterDialogs copies the list when it runs, so a maker added afterwards has no part in that
// run.
void CHalvermooreProjectApp::AddDialogMaker(DialogMaker maker) {
    DialogMakers().push_back(std::move(maker));
}

void CHalvermooreProjectApp::ClearDialogMakers() {
    DialogMakers().clear();
}

CHalvermooreProjectApp::CHalvermooreProjectApp(QObject* parent)
    : QObject(parent),
      print_runner_([](CWZRViewWin& window, const QString& printer, QString* error) {
          return window.PrintQuietly(printer, error);
      }) {
    // Each shot runs one pass and then asks ScheduleIdle for the next, so the timer rests once the
    // queue is empty.
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        OnIdle();
        ScheduleIdle();
    });
    RegisterCommands();
}

CHalvermooreProjectApp::~CHalvermooreProjectApp() {
    // The exit order: the documents, the main window, the dialogs, then the application data
    // (which writes the preferences).
    if (opener_ == documents_.get()) {
        // Cleared before documents_ goes, so opener_ never points at a destroyed object. An opener
        // set from outside is not owned and is left alone.
        opener_ = nullptr;
    }
    documents_.reset();
    if (measure_graphics_) {
        // The shared measuring pointer is withdrawn before the graphics behind it is destroyed.
        hmp::drawing::SetTextMeasuringGraphics(nullptr);
        measure_graphics_.reset();
    }
    if (frame_) {
        // The message box service was installed with this frame, so it is removed while the frame
        // still exists.
        hmp::platform::SetMessageBoxService(nullptr);
        hmp::qt::RestoreInProcessClipboard();
    }
    frame_.reset();
    if (data_) {
        for (int32_t number : registered_numbers_) {
            if (CQLDialogController* controller = data_->GetDialogFactory().GetController(number)) {
                // The controllers live on in the application data's factory after dialogs_ is
                // cleared, so each lets go of its dialog first; otherwise it would keep a pointer
                // to a destroyed one.
                controller->SetDialog(nullptr);
            }
        }
    }
    dialogs_.clear();
    SetApplicationData(nullptr);
    data_.reset();
    if (framework_app_) {
        // The framework was started first and ends last, after the application data is gone.
        framework_app_->OnExit();
    }
}

// RunStartup calls back into the IQPStartupHooks methods below. Several of them, RegisterDialogs
// for one, use data_ or frame_ without a test and so rely on the earlier steps having run.
EQPStartupResult CHalvermooreProjectApp::Start(const SQPShellCommand& command) {
    return RunStartup(*this, command);
}

// --- Start-up steps ---------------------------------------------------------------------------

bool CHalvermooreProjectApp::CreateApplicationData() {
    framework_app_ = std::make_unique<CZRApplication>();
    framework_app_->OnStart();
    SetApplicationName(kZRAppInfoApplicationName, u"Halvermoore Project 3");
    data_ = std::make_unique<CQPApplicationData>();
    SetApplicationData(data_.get());
    hmp::views::RegisterClipboardFormats();
    return true;
}

void CHalvermooreProjectApp::SetDefaultPrinterLandscape() {
    // Only noted here and handed to the frame by CreateMainFrame, so it has to be set before that
    // step.
    landscape_default_ = true;
}

bool CHalvermooreProjectApp::CreateMainFrame() {
    frame_ = std::make_unique<CMainFrame>(data_.get());
    const char16_t* title = GetStringManager()->GetText(hmp::services::texts::ApplicationName);
    frame_->setWindowTitle(title ? QString::fromStdU16String(title)
                                 : QStringLiteral("Halvermoore Project 3"));
    frame_->SetApplicationCommands(&commands_);
    RegisterGanttFrameMaker(frame_.get(), data_.get());
    RegisterViewFrameMakers(frame_.get(), data_.get());
    // One printer for the whole program: Print Setup stores where Page Setup, the application
    // data's default and print preparation read, not in the start-up's own application object.
    frame_->SetPrinterInfo(GetZRApplication()->GetPrinterInfo());
    frame_->SetDefaultPrinterLandscape(landscape_default_);
    frame_->SetDropHandler([this](const std::u16string& path) {
        RunForwardedCommand({SQPForwardedCommand::kOpen, path, u""});
    });
    hmp::qt::InstallQtMessageBox(frame_.get());
    hmp::qt::InstallQtClipboard();
    // The image is never shown; one pixel is enough to give the measuring graphics something to
    // work on. It must outlive measure_graphics_, which holds for the members' order of
    // declaration.
    measure_image_ = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    measure_graphics_ = std::make_unique<CKVGdiPlusDraw>(measure_image_.get());
    hmp::drawing::SetTextMeasuringGraphics(measure_graphics_.get());
    // Made only when no opener was set beforehand; opener_ then points at documents_, which is the
    // case the destructor checks for.
    if (opener_ == nullptr) {
        documents_ = std::make_unique<CQPDocumentWindows>(frame_.get(), data_.get());
        opener_ = documents_.get();
    }
    return true;
}

void CHalvermooreProjectApp::ShowSplash(bool enabled) {
    CQPDlgSplash::SetSplashEnabled(enabled);
    CQPDlgSplash::ShowSplashScreen(frame_.get(), true);
}

void CHalvermooreProjectApp::RegisterDialogs() {
    std::vector<DialogMaker> makers = DialogMakers();
    // The sort is stable, so makers of equal rank keep the order they were added in: 14, 2, 15
    // become 15, 14, 2. Sorting the copy leaves the shared list as it was.
    std::stable_sort(makers.begin(), makers.end(), [](const DialogMaker& a, const DialogMaker& b) {
        return DialogCreationRank(a.number) < DialogCreationRank(b.number);
    });
    for (const DialogMaker& maker : makers) {
        std::unique_ptr<CQLDialog> dialog = maker.dialog ? maker.dialog() : nullptr;
        std::unique_ptr<CQLDialogController> controller =
            maker.controller ? maker.controller() : nullptr;
        // Without a controller the maker is skipped and its dialog, if one was made, is destroyed
        // here. A controller without a dialog is still registered.
        if (!controller) {
            continue;
        }
        if (dialog) {
            // The controller gets a plain pointer while dialogs_ takes ownership. Moving the
            // unique_ptr does not move the dialog, so the pointer stays valid.
            controller->SetDialog(dialog.get());
            dialogs_.push_back(std::move(dialog));
        }
        data_->GetDialogFactory().RegisterController(maker.number, std::move(controller));
        // Remembered so that the destructor can find the controllers again.
        registered_numbers_.push_back(maker.number);
    }
}

void CHalvermooreProjectApp::ShowMainWindow() {
    frame_->ShowMainWindow();
    // Paints at once instead of waiting for a paint event from the event loop, which is not
    // running yet.
    frame_->repaint();
}

void CHalvermooreProjectApp::WaitForSplash() {
    CQPDlgSplash::WaitForSplash();
}

bool CHalvermooreProjectApp::HasMainWindow() const {
    return frame_ != nullptr;
}

void CHalvermooreProjectApp::ShowStartupScreen() {
    if (!data_->GetShowStartupDialog()) {
        return;
    }
    // Looked up before the screen opens because it decides whether a recent project is offered;
    // the same path is opened if the user picks it.
    const QString recent = RecentFileIfPresent();
    CStartupScreenDlg screen(!recent.isEmpty(), frame_.get());
    screen.exec();
    // Written at once, before anything the choice may lead to.
    data_->SetShowStartupDialog(screen.ShowAgain());
    switch (screen.Choice()) {
        case CStartupScreenDlg::kNewProject:
            commands_.RunCommand(kCmdFileNew);
            break;
        case CStartupScreenDlg::kOpenProject:
            commands_.RunCommand(kCmdFileOpen);
            break;
        case CStartupScreenDlg::kRecentProject:
            RunForwardedCommand({SQPForwardedCommand::kOpen, recent.toStdU16String(), u""});
            break;
        default:
            break;
    }
}

bool CHalvermooreProjectApp::RunShellCommand(const SQPShellCommand& command) {
    if (command.kind == SQPShellCommand::kPrint || command.kind == SQPShellCommand::kPrintTo) {
        // The program only prints and ends: the main window stays out of sight.
        frame_->hide();
    }
    bool all = true;
    for (const std::u16string& file : command.files) {
        SQPForwardedCommand forwarded;
        forwarded.file = file;
        forwarded.printer = command.printer;
        forwarded.kind = command.kind == SQPShellCommand::kPrint     ? SQPForwardedCommand::kPrint
                         : command.kind == SQPShellCommand::kPrintTo ? SQPForwardedCommand::kPrintTo
                                                                     : SQPForwardedCommand::kOpen;
        // The command runs before its result is combined with all, so one failure does not stop
        // the rest: if the second of three files fails, the third is still tried and the result is
        // false. An empty list gives true.
        all = RunForwardedCommand(forwarded) && all;
    }
    return all;
}

// --- Forwarded commands -----------------------------------------------------------------------

bool CHalvermooreProjectApp::RunForwardedCommand(const SQPForwardedCommand& command) {
    // The print kinds open the file as well. Without an opener, or when the open fails, the
    // command ends here and nothing is printed.
    if (opener_ == nullptr || !opener_->OpenDocument(command.file)) {
        return false;
    }
    if (command.kind == SQPForwardedCommand::kOpen) {
        return true;
    }
    // The opened document's frame prints, as its direct-print command would.
    CWZRViewWin* window = nullptr;
    if (frame_ != nullptr) {
        // Relies on the opened document's frame being the active child. No active child, or one of
        // another type, leaves window null and counts as a failed print.
        if (auto* active = dynamic_cast<CQPChildFrameWindow*>(frame_->GetActiveChildFrame())) {
            window = active->PrintWindow();
        }
    }
    QString error;
    // Without a window the comma expression stores the reason in error and yields false, so both
    // kinds of failure reach the same report.
    const bool printed =
        window != nullptr
            ? print_runner_(*window, QString::fromStdU16String(command.printer), &error)
            : (error = QStringLiteral("the document has no view to print"), false);
    if (!printed) {
        std::fprintf(stderr, "halvermoore-project: %s was not printed: %s\n",
                     QString::fromStdU16String(command.file).toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
    }
    return printed;
}

QString CHalvermooreProjectApp::OnForwardedCommand(const SQPForwardedCommand& command) {
    const bool window_ready = QApplication::activeModalWidget() == nullptr;
    // A command also queues when others are already waiting, even with no dialog open, so that it
    // cannot overtake them. The answer "queued" says nothing about whether the command will
    // succeed.
    if (!window_ready || deferred_.Count() != 0) {
        deferred_.Append(command);
        ScheduleIdle();
        return QStringLiteral("queued");
    }
    return RunForwardedCommand(command) ? QStringLiteral("ok") : QStringLiteral("error");
}

bool CHalvermooreProjectApp::OnIdle() {
    // Stricter than the test in OnForwardedCommand: a hidden main window holds the queue back too,
    // while having no frame at all does not.
    const bool window_ready =
        QApplication::activeModalWidget() == nullptr && (frame_ == nullptr || frame_->isVisible());
    // The result of a deferred command is dropped, since its sender has already been answered.
    return deferred_.OnIdle(
        window_ready, [this](const SQPForwardedCommand& command) { RunForwardedCommand(command); });
}

void CHalvermooreProjectApp::ScheduleIdle() {
    // A running timer is left alone, so further commands do not postpone the pass already due.
    if (deferred_.Count() == 0 || idle_.isActive()) {
        return;
    }
    // A zero-time pass once nothing blocks; a short wait while a dialog is still open.
    idle_.start(QApplication::activeModalWidget() == nullptr ? 0 : kIdleRetryMs);
}

// --- Commands ---------------------------------------------------------------------------------

void CHalvermooreProjectApp::OpenWithDialog(const QString& filter) {
    // Cancelling gives an empty list and opens nothing. Several files open one after another, and
    // a failure does not stop the ones after it.
    const QStringList files =
        QFileDialog::getOpenFileNames(frame_.get(), QString(), QString(), filter);
    for (const QString& file : files) {
        RunForwardedCommand({SQPForwardedCommand::kOpen, file.toStdU16String(), u""});
    }
}

void CHalvermooreProjectApp::RegisterCommands() {
    const QString all_filter = QStringLiteral(
        "Halvermoore Project Files (*.hmp);;HM MindMap Text Outline (*.txt);;MS Project XML "
        "(*.xml);;HM MindMap Document (*.hmmm);;All Files (*)");
    commands_.Add(kCmdFileNew, [this](int32_t) {
        // Tested when the command runs, because the constructor registers the commands before
        // there is an opener.
        if (opener_)
            opener_->NewDocument();
    });
    // The filter is captured by value, as the handler runs long after this method's locals are
    // gone.
    commands_.Add(kCmdFileOpen, [this, all_filter](int32_t) { OpenWithDialog(all_filter); });
    // The filter only narrows what the dialog lists. Just the path is passed on, so a file opens
    // the same way as through kCmdFileOpen.
    commands_.Add(
        kCmdOpenOutline,
        [this](int32_t) { OpenWithDialog(QStringLiteral("HM MindMap Text Outline (*.txt)")); },
        CQPCommandMap::Always());
    commands_.Add(
        kCmdOpenMsProjectXml,
        [this](int32_t) { OpenWithDialog(QStringLiteral("MS Project XML (*.xml)")); },
        CQPCommandMap::Always());
    commands_.Add(
        kCmdPreferences,
        [this](int32_t) {
            // A missing controller, or one of another type under this number, makes the command do
            // nothing.
            if (auto* preferences = dynamic_cast<CQPSettingsDlgController*>(
                    data_ ? data_->GetDialogFactory().GetController(kPreferencesDialog)
                          : nullptr)) {
                // Loaded on each use, so the dialog starts from the application data's present
                // values.
                preferences->LoadPreferences(data_.get());
                preferences->DoModalAtPage(0);
            }
        },
        CQPCommandMap::EnabledWhen([this] {
            // Looked up on each query, since the controller is registered only later, by
            // RegisterDialogs.
            return data_ && data_->GetDialogFactory().GetController(kPreferencesDialog);
        }));
    commands_.Add(kCmdAbout, [this](int32_t) {
        CQPDlgAbout about(ProductVersion(), frame_.get());
        about.exec();
    });
    // Makes one handler per help file. The handler keeps the pointer, not a copy of the text, so
    // the name has to be a string literal or live as long as commands_.
    auto open_help = [](const char* file) {
        return [file](int32_t) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(
                QDir(ProgramFolder()).filePath(QStringLiteral("Help/") + QLatin1String(file))));
        };
    };
    commands_.Add(kCmdManual, open_help("Halvermoore Project 3 Manual.chm"));
    commands_.Add(kCmdReference, open_help("Halvermoore Project 3 Reference.chm"));
    commands_.Add(kCmdProductWebSite, [](int32_t) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProductPage)));
    });
    commands_.Add(kCmdLatestUpdate, [](int32_t) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kUpdatePage)));
    });
}
