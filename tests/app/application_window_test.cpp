// The application object with its windows offscreen: the start-up screen's choice and its
// "ShowStartupDialog" setting, a file on the command line, and forwarded commands that wait
// behind a modal dialog, and printing from the command line.

#include "app/qt/application.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "app/application_data.h"
#include "app/document.h"
#include "app/halvermoore_project_doc.h"
#include "app/qt/document_windows.h"
#include "app/qt/main_frame.h"
#include "dialogs/dialog.h"
#include "dialogs/qt/startup_screen.h"
#include "drawing/path.h"
#include "framework/persistence/preferences_arch.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"
#include "ui/graphics/font.h"
#include "ui/qt/view_win.h"

namespace {

// Stands in for the opening of documents. A path is recorded before the result is decided, so a
// failed open shows up in the list too. The path "/missing.hmp" is the one that fails, and tests
// use it to reach the failure results.
struct RecordingOpener : IQPDocumentOpener {
    std::vector<std::u16string> opened;
    int news = 0;
    // What the settings held when New ran.
    int32_t show_startup_at_new = -1;
    bool OpenDocument(const std::u16string& path) override {
        opened.push_back(path);
        return path != u"/missing.hmp";
    }
    void NewDocument() override {
        ++news;
        // Reads the stored setting at the moment New runs, so a test can tell whether it had been
        // written by then. If the key does not open, the field stays at -1, which matches neither
        // state of the check box.
        CZRPreferencesArch arch(false);
        if (arch.OpenKey(u"Preferences"))
            arch.ReadIntValue(u"ShowStartupDialog", &show_startup_at_new);
    }
};

class ApplicationWindows : public hmp::test::SettingsTest {
protected:
    // Builds the command that the parsed command line would give Start, with the splash turned off
    // for the tests.
    SQPShellCommand Command(SQPShellCommand::Kind kind, std::vector<std::u16string> files = {}) {
        SQPShellCommand command;
        command.kind = kind;
        command.files = std::move(files);
        command.splash = false;
        return command;
    }
    // Belongs to the fixture because the application objects in the tests are handed its address.
    // It outlives them, as they are locals of the test bodies.
    RecordingOpener opener;
};

TEST_F(ApplicationWindows, UncheckingTheStartupScreenAndChoosingNewStoresTheSettingFirst) {
    CHalvermooreProjectApp app;
    app.SetDocumentOpener(&opener);
    bool screen_seen = false;
    // Start does not return while the start-up screen is up, so the click has to be queued
    // beforehand and fires inside the screen's own event loop. A failed ASSERT in here leaves just
    // the lambda, which is why screen_seen is checked again after Start.
    QTimer::singleShot(0, [&] {
        auto* screen = dynamic_cast<CStartupScreenDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(screen, nullptr);
        screen_seen = true;
        // The box is cleared before the click, because the click is what ends the screen.
        screen->ShowAgainBox()->setChecked(false);
        QTest::mouseClick(screen->Button(CStartupScreenDlg::kNewProject), Qt::LeftButton);
    });
    ASSERT_EQ(app.Start(Command(SQPShellCommand::kNew)), EQPStartupResult::kRunning);
    EXPECT_TRUE(screen_seen);
    EXPECT_EQ(opener.news, 1);
    // 0 is the cleared box as it was stored. A value of -1 would mean that New ran before anything
    // was written.
    EXPECT_EQ(opener.show_startup_at_new, 0);
    EXPECT_FALSE(app.Data()->GetShowStartupDialog());
    EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(ApplicationWindows, AFileOnTheCommandLineOpensWithoutTheStartupScreen) {
    {
        CHalvermooreProjectApp app;
        app.SetDocumentOpener(&opener);
        bool modal_seen = false;
        // A guard against hanging: should a modal window come up, Start would wait for it. Closing
        // it lets the test go on and fail on modal_seen instead.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal_seen = true;
                modal->close();
            }
        });
        ASSERT_EQ(app.Start(Command(SQPShellCommand::kOpen, {u"/tmp/a.hmp", u"/tmp/b.hmp"})),
                  EQPStartupResult::kRunning);
        EXPECT_EQ(opener.opened, (std::vector<std::u16string>{u"/tmp/a.hmp", u"/tmp/b.hmp"}));
        // The queued guard may not have fired yet if Start ran no event loop. It has to run here,
        // before its flag is read and while the locals it refers to still exist.
        QApplication::processEvents();
        EXPECT_FALSE(modal_seen);
    }
    // The block above has destroyed the first application object, so the two do not exist side by
    // side. One failed file is enough for Start to give kFailed.
    CHalvermooreProjectApp failing;
    failing.SetDocumentOpener(&opener);
    EXPECT_EQ(failing.Start(Command(SQPShellCommand::kOpen, {u"/missing.hmp"})),
              EQPStartupResult::kFailed);
}

TEST_F(ApplicationWindows, WithTheStartupScreenOffAnEmptyWindowShows) {
    {
        // The data object is gone before the application is made, so the setting has to reach the
        // application through the stored preferences.
        CQPApplicationData data;
        data.SetShowStartupDialog(false);
    }
    CHalvermooreProjectApp app;
    app.SetDocumentOpener(&opener);
    ASSERT_EQ(app.Start(Command(SQPShellCommand::kNew)), EQPStartupResult::kRunning);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The main window comes up although neither New nor an open was requested from the opener.
    EXPECT_EQ(opener.news, 0);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(ApplicationWindows, ForwardedOpensWaitForTheModalDialogAndRunOnePerIdlePassInOrder) {
    CHalvermooreProjectApp app;
    app.SetDocumentOpener(&opener);
    // With no modal dialog up, a forwarded command runs at once and the reply is its result: "ok"
    // when the opener returns true, "error" when it returns false.
    EXPECT_EQ(app.OnForwardedCommand({SQPForwardedCommand::kOpen, u"/now.hmp", u""}), "ok");
    EXPECT_EQ(app.OnForwardedCommand({SQPForwardedCommand::kOpen, u"/missing.hmp", u""}), "error");
    // Forgets the two immediate opens, so that the checks below count the queued ones alone.
    opener.opened.clear();

    QDialog dialog;
    std::vector<size_t> opened_per_pass;
    // Runs inside dialog.exec(), when the dialog is the active modal window. With the dialog as
    // context object, Qt drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(app.OnForwardedCommand({SQPForwardedCommand::kOpen, u"/first.hmp", u""}),
                  "queued");
        EXPECT_EQ(app.OnForwardedCommand({SQPForwardedCommand::kOpen, u"/second.hmp", u""}),
                  "queued");
        QTest::qWait(120);  // the idle passes find the dialog still open
        EXPECT_TRUE(opener.opened.empty());
        dialog.accept();
    });
    dialog.exec();
    // Closing the dialog does not run the queue by itself; that is left to the next idle pass.
    EXPECT_TRUE(opener.opened.empty());
    // One per pass: the first pass runs the first only.
    EXPECT_TRUE(app.OnIdle());
    EXPECT_EQ(opener.opened, std::vector<std::u16string>{u"/first.hmp"});
    // The second open is not called for here. It comes from an idle pass that runs while qWaitFor
    // processes events, with two seconds as the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.opened.size() == 2; }, 2000));
    EXPECT_EQ(opener.opened, (std::vector<std::u16string>{u"/first.hmp", u"/second.hmp"}));
    EXPECT_EQ(app.Deferred().Count(), 0u);
}

namespace {

// A controller without data or a window. The registration order is read from the numbers, so
// nothing more is needed.
class NumberedController : public CQLDialogController {
public:
    std::unique_ptr<CQLDlgData> CreateData() override { return nullptr; }
};

}  // namespace

TEST_F(ApplicationWindows, DialogsAreRegisteredInTheirCreationOrderWhateverOrderTheyWereAdded) {
    // The makers belong to the class and not to an application object, so they can be added before
    // one exists. The order here is deliberately mixed.
    for (int32_t number : {18, 14, 42, 15, 7, 0}) {
        CHalvermooreProjectApp::AddDialogMaker(
            {number, nullptr, [] { return std::make_unique<NumberedController>(); }});
    }
    {
        CHalvermooreProjectApp app;
        ASSERT_TRUE(app.CreateApplicationData());
        app.RegisterDialogs();
        // The expected list is neither the order of adding nor ascending: 15 comes before 14.
        // Sorting the numbers would therefore fail this check.
        EXPECT_EQ(app.RegisteredDialogs(), (std::vector<int32_t>{0, 7, 15, 14, 18, 42}));
    }
    // The makers outlive the application object above. Left in place, they would be registered
    // again by later tests in the same process.
    CHalvermooreProjectApp::ClearDialogMakers();
}

TEST_F(ApplicationWindows, WithoutAnotherOpenerFilesOpenAsDocumentsOfTheMainWindowInOrder) {
    hmp::test::TempFolder folder;
    // Native files made by saving new documents.
    for (const char* name : {"first.hmp", "second.hmp", "third.hmp"}) {
        CHalvermooreProjectDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.SaveToPath(folder.Wide(name)));
    }
    CHalvermooreProjectApp app;
    // No opener is set here, so the application opens the file itself as a document of its main
    // window.
    ASSERT_EQ(app.Start(Command(SQPShellCommand::kOpen, {folder.Wide("first.hmp")})),
              EQPStartupResult::kRunning);
    ASSERT_NE(app.Documents(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A second start forwards two files: they open in arrival order, the last one active.
    for (const char* name : {"second.hmp", "third.hmp"}) {
        EXPECT_EQ(app.OnForwardedCommand({SQPForwardedCommand::kOpen, folder.Wide(name), u""}),
                  QStringLiteral("ok"));
    }
    std::vector<std::u16string> paths;
    for (CHalvermooreProjectDoc* doc : app.Documents()->Manager().GetDocuments()) {
        paths.push_back(doc->GetPathName());
    }
    EXPECT_EQ(paths,
              (std::vector<std::u16string>{folder.Wide("first.hmp"), folder.Wide("second.hmp"),
                                           folder.Wide("third.hmp")}));
    // The main window must follow the active document. After three opens that is the last one,
    // third.hmp, and not the file that Start opened.
    EXPECT_EQ(app.MainFrame()->AttachedDocument(),
              app.Documents()->Manager().GetActive()->GetProjectDocument());
    EXPECT_EQ(app.Documents()->Manager().GetActive()->GetPathName(), folder.Wide("third.hmp"));
}

TEST_F(ApplicationWindows, TheApplicationMeasuresTheTextBoxesOfDrawingPathsWhileItRuns) {
    {
        CQPApplicationData data;
        data.SetShowStartupDialog(false);
    }
    {
        CHalvermooreProjectApp app;
        app.SetDocumentOpener(&opener);
        ASSERT_EQ(app.Start(Command(SQPShellCommand::kNew)), EQPStartupResult::kRunning);
        // The graphics used to measure text is reached through a global function, so a path can
        // measure its text without being given an application or a window.
        ASSERT_NE(hmp::drawing::GetTextMeasuringGraphics(), nullptr);
        CZRDPath path(1.0, CZRDPath::kArea, false);
        ASSERT_EQ(
            path.AddTextBox(u"Some words", CKVFont(u"DejaVu Sans", 10.0), 5, 5, 0, 0, 0, true),
            CZRDPath::kOk);
        const CZRRect box = path.GetBounds();
        // Loose lower limits, not exact sizes: they show that the ten characters were really
        // measured without tying the test to one version of the font.
        EXPECT_GT(box.right - box.left, 20.0);
        EXPECT_GT(box.bottom - box.top, 5.0);
    }
    // The end of the application has to take the global pointer back to null, or later drawing
    // code would measure with an object that is gone.
    EXPECT_EQ(hmp::drawing::GetTextMeasuringGraphics(), nullptr);
}

TEST_F(ApplicationWindows, APrintCommandPrintsTheOpenedDocumentOutOfSightAndEndsWithItsResult) {
    const std::filesystem::path example =
        std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";
    hmp::test::TempFolder folder;
    const QString pdf = QString::fromStdU16String(folder.Wide("printed.pdf"));
    // One command line and its outcome. An empty printer name selects the plain print command, any
    // other name the command that prints to a named printer.
    struct Run {
        std::u16string file;
        std::u16string printer;
        bool runner_prints;
        EQPStartupResult result;
    };
    const Run runs[] = {
        {example.u16string(), u"Office Laser", true, EQPStartupResult::kPrinted},
        // The printer could not start: the program still ends, reporting the failure.
        {example.u16string(), u"", false, EQPStartupResult::kFailed},
    };
    for (const Run& run : runs) {
        // Removes the PDF of the previous run. Otherwise the second run, which prints nothing,
        // would find the first run's file and its size.
        QFile::remove(pdf);
        CHalvermooreProjectApp app;
        QString asked_printer;
        bool modal_seen = false;
        // Replaces the real printing and has to be set before Start, which opens the file, prints
        // it and returns the result in one call. Writing a PDF from the window it is given lets
        // the test check the output without a printer.
        app.SetPrintRunner([&](CWZRViewWin& window, const QString& printer, QString* error) {
            asked_printer = printer;
            modal_seen = QApplication::activeModalWidget() != nullptr;
            if (!run.runner_prints) {
                *error = QStringLiteral("cannot start");
                return false;
            }
            return window.PrintToPdf(pdf);
        });
        SQPShellCommand command = Command(
            run.printer.empty() ? SQPShellCommand::kPrint : SQPShellCommand::kPrintTo, {run.file});
        command.printer = run.printer;
        EXPECT_EQ(app.Start(command), run.result);
        EXPECT_FALSE(app.MainFrame()->isVisible());
        EXPECT_FALSE(modal_seen);
        EXPECT_EQ(asked_printer, QString::fromStdU16String(run.printer));
        // The chart's pages reached the printer.
        EXPECT_EQ(QFileInfo(pdf).size() > 1000, run.runner_prints);
    }
}

TEST_F(ApplicationWindows, APrintThatCannotRunEndsTheProgramWithFailure) {
    const std::filesystem::path example =
        std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";
    struct Run {
        std::u16string file;
        std::u16string printer;
        // A printer that does not exist is reported on standard error, not in a message box;
        // a file that does not open gets the open's own message.
        bool message;
    };
    // The two rows fail at different stages: the first opens a real file but names an unknown
    // printer, the second fails on opening, before printing is reached.
    const Run runs[] = {
        {example.u16string(), u"No Such Printer", false},
        {u"/missing.hmp", u"", true},
    };
    for (const Run& run : runs) {
        CHalvermooreProjectApp app;
        bool printed = false;
        // The runner is set for the missing file alone, to show that it is not called. The unknown
        // printer has to go through the program's own printing code, which a runner would replace.
        if (run.printer.empty()) {
            app.SetPrintRunner([&](CWZRViewWin&, const QString&, QString*) {
                printed = true;
                return true;
            });
        }
        bool modal_seen = false;
        // A repeating timer and not a single shot, because the message box comes up at a moment
        // the test cannot know. Closing it lets Start return; without that the run would hang on
        // the message.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal_seen = true;
                modal->close();
            }
        });
        watcher.start(10);
        SQPShellCommand command = Command(
            run.printer.empty() ? SQPShellCommand::kPrint : SQPShellCommand::kPrintTo, {run.file});
        command.printer = run.printer;
        EXPECT_EQ(app.Start(command), EQPStartupResult::kFailed);
        EXPECT_EQ(modal_seen, run.message);
        EXPECT_FALSE(printed);
    }
}

}  // namespace
