#pragma once
// The application object: starts the program in its fixed order (application data, printer
// default, main window, splash, dialogs, start-up screen or the command line's files), serves
// the application's commands, runs forwarded commands (queued while a modal dialog is open, one
// per idle pass) and shuts down in order: dialogs, then the application data.
//
// Documents are opened through an opener: the open documents of the main window unless another
// one is set before start-up.

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/command_router.h"
#include "framework/kernel/application.h"

class CKVGdiPlusDraw;
class CMainFrame;
class QImage;
class CQPDocumentWindows;
class CQLDialog;
class CQLDialogController;
class CQPApplicationData;
class CQPDocument;
class CWZRViewWin;

// Opens one file as a document of its own; false when it could not be read.
class IQPDocumentOpener {
public:
    virtual ~IQPDocumentOpener() = default;
    virtual bool OpenDocument(const std::u16string& path) = 0;
    virtual void NewDocument() = 0;
};

class CHalvermooreProjectApp : public QObject, public IQPStartupHooks {
    Q_OBJECT

public:
    // The dialogs made at start-up, by dialog number, in creation order.
    struct DialogMaker {
        int32_t number;
        std::function<std::unique_ptr<CQLDialog>()> dialog;
        std::function<std::unique_ptr<CQLDialogController>()> controller;
    };
    // RegisterDialogs makes them in the fixed creation order of the dialog numbers, whatever
    // order they were added in; numbers outside that order follow in the order added.
    static void AddDialogMaker(DialogMaker maker);
    static void ClearDialogMakers();

    explicit CHalvermooreProjectApp(QObject* parent = nullptr);
    ~CHalvermooreProjectApp() override;

    // Runs the start-up: the event loop runs next, or the program ends.
    EQPStartupResult Start(const SQPShellCommand& command);
    // A command from another start: run now, or queued behind a modal dialog.
    QString OnForwardedCommand(const SQPForwardedCommand& command);
    // Opens, prints or asks for a file as the command says; false when that failed.
    bool RunForwardedCommand(const SQPForwardedCommand& command);

    void SetDocumentOpener(IQPDocumentOpener* opener) { opener_ = opener; }
    // Prints a view window for a print command, to the printer named (the default printer when
    // none is); false with the reason in *error. By default the window's quiet direct print.
    using PrintRunner =
        std::function<bool(CWZRViewWin& window, const QString& printer, QString* error)>;
    void SetPrintRunner(PrintRunner runner) { print_runner_ = std::move(runner); }
    // The main window's documents; null when another opener was set.
    CQPDocumentWindows* Documents() const { return documents_.get(); }
    CMainFrame* MainFrame() const { return frame_.get(); }
    CQPApplicationData* Data() const { return data_.get(); }
    const std::vector<int32_t>& RegisteredDialogs() const { return registered_numbers_; }
    CQPDeferredCommands& Deferred() { return deferred_; }
    // One idle pass of the deferred commands.
    bool OnIdle();

    // IQPStartupHooks
    bool CreateApplicationData() override;
    void SetDefaultPrinterLandscape() override;
    bool CreateMainFrame() override;
    void ShowSplash(bool enabled) override;
    void RegisterDialogs() override;
    void ShowMainWindow() override;
    void WaitForSplash() override;
    bool HasMainWindow() const override;
    void ShowStartupScreen() override;
    bool RunShellCommand(const SQPShellCommand& command) override;

private:
    void RegisterCommands();
    void OpenWithDialog(const QString& filter);
    void ScheduleIdle();

    std::unique_ptr<CZRApplication> framework_app_;
    std::unique_ptr<CQPApplicationData> data_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CQPDocumentWindows> documents_;
    std::vector<std::unique_ptr<CQLDialog>> dialogs_;
    std::vector<int32_t> registered_numbers_;
    CQPCommandMap commands_;
    CQPDeferredCommands deferred_;
    QTimer idle_;
    IQPDocumentOpener* opener_ = nullptr;
    PrintRunner print_runner_;
    bool landscape_default_ = false;
    // The graphics whose text layout measures the text boxes of drawing paths.
    std::unique_ptr<QImage> measure_image_;
    std::unique_ptr<CKVGdiPlusDraw> measure_graphics_;
};

// The version shown in the About box.
QString ProductVersion();
