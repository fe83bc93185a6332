// The program's dialog tables: the task information sheet is dialog 1 with its controller, the
// General pane is dialog 3 and shows in pane 1102 of the main window, the filter dialog is
// dialog 14 and is loaded by the document's Edit Filters command. The printer chosen in Print
// Setup is the one Page Setup measures its margins against.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QPageSetupDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_commands.h"
#include "app/filter_dialog_opener.h"
#include "app/page_setup_dialog_opener.h"
#include "app/qt/application.h"
#include "app/qt/document_windows.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "app/report_dialog_opener.h"
#include "dialogs/line_dlg_controller.h"
#include "dialogs/note_dlg_controller.h"
#include "dialogs/project_dlg_controller.h"
#include "dialogs/qt/dlg_filter.h"
#include "dialogs/qt/dlg_line_format.h"
#include "dialogs/qt/dlg_note_for_all.h"
#include "dialogs/qt/dlg_project_pane.h"
#include "dialogs/qt/dlg_report_list.h"
#include "dialogs/qt/dlg_task_general_pane.h"
#include "dialogs/qt/dlg_task_info.h"
#include "dialogs/qt/page_setup_pages.h"
#include "dialogs/qt/page_setup_sheet.h"
#include "dialogs/qt/report_sheet.h"
#include "dialogs/qt/settings_sheet.h"
#include "framework/kernel/application.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter_manager.h"
#include "reports/report_manager.h"
#include "tests/support/settings_fixture.h"
#include "ui/qt/spin_edit.h"
#include "views/printing_properties.h"
#include "views/task_info_dialog.h"

namespace {

// Checks that each registered number leads to the right controller and dialog, and that data
// travels from the document or application data into the dialog's data and back on Apply. Some
// tests build an application and look dialogs up in its factory, others show panes in a main
// frame, and the last two start the whole program and drive modal dialogs through commands. The
// registered makers, the application data pointer and the printer page outlive a single test, so
// whatever a test sets there has to be undone.
class ProgramDialogsTest : public hmp::test::SettingsTest {
protected:
    // Registration comes before the test body, because the applications and frames built there
    // draw their dialogs from it.
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
    }
    // The makers are held by the classes, not by an instance, so they would stay for the next
    // test. They are cleared before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }
};

TEST_F(ProgramDialogsTest, TheTaskInformationSheetIsDialogOne) {
    CHalvermooreProjectApp app;
    ASSERT_TRUE(app.CreateApplicationData());
    app.RegisterDialogs();
    CQLDialogController* controller = app.Data()->GetDialogFactory().GetController(1);
    ASSERT_NE(controller, nullptr);
    // The same number is asked for through the second lookup, which has to yield the task
    // information interface as well.
    EXPECT_NE(dynamic_cast<IQPTaskInfoDialogController*>(
                  app.Data()->GetDialogFactory().GetDialogController(1)),
              nullptr);
    EXPECT_NE(dynamic_cast<CQPDlgTaskInfo*>(controller->GetDialog()), nullptr);
}

TEST_F(ProgramDialogsTest, TheGeneralPaneIsDialogThreeInPane1102) {
    // The data is declared outside the inner block so that the frame, which was given a raw
    // pointer to it, is destroyed first. The global pointer is reset after that, before the data
    // itself is freed.
    auto data = std::make_unique<CQPApplicationData>();
    SetApplicationData(data.get());
    {
        CMainFrame frame(data.get());
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.Pane(1102)->show();
        frame.Pane(1102)->raise();
        QApplication::processEvents();
        CQLDialogController* controller = data->GetDialogFactory().GetController(3);
        ASSERT_NE(dynamic_cast<IQPTaskInfoDialogController*>(controller), nullptr);
        auto* pane = dynamic_cast<CQPDlgTaskGeneralPane*>(frame.Pane(1102)->widget());
        ASSERT_NE(pane, nullptr);
        // This compares identity, not type: the controller under number 3 and pane 1102 must share
        // one dialog object, or changes made through the controller would not appear in the pane.
        EXPECT_EQ(controller->GetDialog(), pane);
    }
    SetApplicationData(nullptr);
}

TEST_F(ProgramDialogsTest, TheNotesProjectAndFormatPanesShowTheirDialogs) {
    auto data = std::make_unique<CQPApplicationData>();
    SetApplicationData(data.get());
    {
        CMainFrame frame(data.get());
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        struct Case {
            int32_t pane;
            int32_t dialog;
        };
        // Each row pairs a pane with its dialog number, so pane 1104 must hold the dialog of
        // controller 4.
        const Case cases[] = {{1104, 4}, {1116, 5}, {1393, 6}};
        for (const Case& c : cases) {
            frame.Pane(c.pane)->show();
            frame.Pane(c.pane)->raise();
            QApplication::processEvents();
            CQLDialogController* controller = data->GetDialogFactory().GetController(c.dialog);
            ASSERT_NE(controller, nullptr) << c.dialog;
            // The widget is cast across to CQLDialog so that both sides have the same pointer
            // type. A failed cast gives null, which would equal a controller without a dialog; the
            // casts of the widgets after the loop rule that out.
            EXPECT_EQ(controller->GetDialog(),
                      dynamic_cast<CQLDialog*>(frame.Pane(c.pane)->widget()))
                << c.pane;
        }
        EXPECT_NE(dynamic_cast<CQPNoteDlgController*>(data->GetDialogFactory().GetController(4)),
                  nullptr);
        EXPECT_NE(dynamic_cast<CQPProjectDlgController*>(data->GetDialogFactory().GetController(5)),
                  nullptr);
        EXPECT_NE(dynamic_cast<CQPLineDlgController*>(data->GetDialogFactory().GetController(6)),
                  nullptr);
        EXPECT_NE(dynamic_cast<CQPDlgNoteForAll*>(frame.Pane(1104)->widget()), nullptr);
        EXPECT_NE(dynamic_cast<CQPDlgProjectPane*>(frame.Pane(1116)->widget()), nullptr);
        EXPECT_NE(dynamic_cast<CQPDlgLineFormat*>(frame.Pane(1393)->widget()), nullptr);
        // Nothing is selected yet: the panes are disabled.
        EXPECT_FALSE(frame.Pane(1393)->widget()->findChild<QWidget*>()->isEnabled());
    }
    SetApplicationData(nullptr);
}

TEST_F(ProgramDialogsTest, TheReportListAndWizardAreTenAndElevenLoadedByTheDocument) {
    CHalvermooreProjectApp app;
    ASSERT_TRUE(app.CreateApplicationData());
    app.RegisterDialogs();
    CQLDialogFactory& factory = app.Data()->GetDialogFactory();
    auto* list = dynamic_cast<CQPDocumentReportListDlgController*>(factory.GetController(10));
    auto* wizard = dynamic_cast<CQPReportWizardDlgController*>(factory.GetController(11));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(wizard, nullptr);
    EXPECT_NE(dynamic_cast<CQPReportListDlg*>(list->GetDialog()), nullptr);
    EXPECT_NE(dynamic_cast<CQPReportSheet*>(wizard->GetDialog()), nullptr);

    // The path is set before the document is made, and the document's report manager is expected
    // to carry the same folder.
    app.Data()->SetReportPath(u"/srv/reports/");
    CQPDocument document;
    list->SetDocument(&document);
    // The list works on the document's own report manager, not on a second one.
    EXPECT_EQ(list->GetReportManager(), document.GetReportManager());
    EXPECT_EQ(document.GetReportManager()->GetReportFolder(), u"/srv/reports/");
    // The groups depend on the document: four while it is set, none once it is replaced by null.
    EXPECT_EQ(list->GetListData()->groups.size(), 4u);
    EXPECT_EQ(wizard->GetPreference(), app.Data());
    // The document is declared after the application and so dies first; detaching it leaves the
    // controller without a pointer to it.
    list->SetDocument(nullptr);
    EXPECT_EQ(list->GetReportManager(), nullptr);
    EXPECT_TRUE(list->GetListData()->groups.empty());
}

// The view the Edit Filters command hands over; records the filter it is given.
class FilterView : public IQPCommandView {
public:
    int32_t GetFilterID() const override { return filter; }
    void SetFilterID(int32_t id) override { filter = id; }
    bool IsEditing() const override { return false; }
    void EndEditing() override {}
    std::u16string GetFontFace() const override { return u"Arial"; }
    int32_t GetFontSize() const override { return 8; }
    void SetFont(const std::u16string&, int32_t) override {}
    // Starts at -1 so that a view that was never given a filter can be told from one that took the
    // new filter's id.
    int32_t filter = -1;
};

TEST_F(ProgramDialogsTest, TheFilterDialogIsDialogFourteenLoadedByTheDocument) {
    CHalvermooreProjectApp app;
    ASSERT_TRUE(app.CreateApplicationData());
    app.RegisterDialogs();
    CQLDialogController* controller = app.Data()->GetDialogFactory().GetController(kDlgFilter);
    auto* filters = dynamic_cast<CQPDocumentFilterDlgController*>(controller);
    ASSERT_NE(filters, nullptr);
    EXPECT_NE(dynamic_cast<CQPDlgFilter*>(controller->GetDialog()), nullptr);

    // The filter is added to the application's manager before the controller is loaded, so that it
    // is among the filters copied or listed in the dialog data below.
    CZRFilter* late = app.Data()->GetFilterManager().CreateFilter();
    late->SetName(u"Late");
    late->SetFilterType(1);
    CQPDocument document;
    ASSERT_TRUE(document.InitDocument());
    FilterView view;
    // One controller implements two interfaces: the document arrives through one and the view
    // through the other. Both are set before the data is read.
    static_cast<IQPDocumentDialogController*>(filters)->SetDocument(&document);
    static_cast<IQPViewDialogController*>(filters)->SetCommandView(&view);
    CQPFilterDlgData* data = filters->GetFilterData();
    // The filters are keyed by id. This has to stop the test when the key is absent, because at()
    // below would throw.
    ASSERT_EQ(data->filters.count(late->GetID()), 1u);
    EXPECT_EQ(data->format_manager, document.GetFormatManager());

    // Save with the filter marked, then Apply: the view the command came from takes it.
    data->filters.at(late->GetID()).apply = true;
    EXPECT_TRUE(filters->SaveFilters());
    filters->Apply();
    EXPECT_EQ(view.filter, late->GetID());
    // The view is a local that dies before the application, so the controller must let go of it
    // here.
    static_cast<IQPViewDialogController*>(filters)->SetCommandView(nullptr);
}

TEST_F(ProgramDialogsTest, PageSetupIsEighteenAndPreferencesFifteen) {
    CHalvermooreProjectApp app;
    ASSERT_TRUE(app.CreateApplicationData());
    app.RegisterDialogs();
    CQLDialogFactory& factory = app.Data()->GetDialogFactory();
    auto* setup = dynamic_cast<CQPDocumentPageSetupDlgController*>(factory.GetController(18));
    auto* preferences = dynamic_cast<CQPSettingsDlgController*>(factory.GetController(15));
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(preferences, nullptr);
    EXPECT_NE(dynamic_cast<CQPPageSetupSheet*>(setup->GetDialog()), nullptr);
    EXPECT_NE(dynamic_cast<CQPSettingsSheet*>(preferences->GetDialog()), nullptr);

    // Loaded by the document's command; a confirmed change marks the document modified, since
    // the page setup is saved with it.
    CQPDocument document;
    document.GetPrintingProperties()->pages_wide = 2;
    // Clearing the flag after the direct edit means that a modified document at the end can only
    // come from Apply.
    document.SetModified(false);
    setup->SetDocument(&document);
    EXPECT_EQ(setup->GetPageSetupData()->pagesWide, 2);
    // The data is marked valid to stand for a confirmed dialog. The value then goes full circle: 2
    // was read from the document, 5 is put in the data, and Apply writes 5 back.
    setup->GetPageSetupData()->SetValid(true);
    setup->GetPageSetupData()->pagesWide = 5;
    setup->Apply();
    EXPECT_EQ(document.GetPrintingProperties()->pages_wide, 5);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(ProgramDialogsTest, ThePreferencesCommandOpensTheLoadedSheetOnItsFirstPage) {
    {
        // The value is stored and the archive object destroyed before the application starts, so
        // Start runs with the preference already in place.
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenKey(u"Preferences"));
        arch.WriteIntValue(u"ShowStartupDialog", 0);
    }
    CHalvermooreProjectApp app;
    SQPShellCommand command;
    command.splash = false;
    ASSERT_EQ(app.Start(command), EQPStartupResult::kRunning);
    // Set after Start, so the 6 seen in the sheet must have been loaded from the application data
    // when the command ran.
    app.Data()->SetHoursPerDay(6);
    // Stays -1 if the callback never reaches the sheet, since a failed ASSERT inside the lambda
    // leaves only the lambda; the check after the command then fails.
    int active = -1;
    std::u16string hours;
    // The timer is queued before the command because the sheet is modal: SendCommand returns only
    // once it closes, and the callback runs inside the sheet's own event loop.
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CQPSettingsSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        active = sheet->GetActiveIndex();
        auto* data = dynamic_cast<CQPSettingsDlgData*>(sheet->GetController()->GetData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->hoursPerDay.GetValue(), 6);
        // Closes the sheet without confirming, which lets SendCommand return.
        sheet->reject();
    });
    app.MainFrame()->SendCommand(kCmdPreferences);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgramDialogsTest, PageSetupMeasuresTheMarginsAgainstThePrinterChosenInPrintSetup) {
    {
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenKey(u"Preferences"));
        arch.WriteIntValue(u"ShowStartupDialog", 0);
    }
    // The printer page is process-wide: put it back for the tests that follow.
    const CZRPrinterInfo saved = *GetZRApplication()->GetPrinterInfo();
    CHalvermooreProjectApp app;
    SQPShellCommand command;
    command.splash = false;
    ASSERT_EQ(app.Start(command), EQPStartupResult::kRunning);
    ASSERT_NE(app.Documents(), nullptr);
    app.Documents()->NewDocument();
    QApplication::processEvents();
    CQPDocument* document = app.MainFrame()->AttachedDocument();
    ASSERT_NE(document, nullptr);
    // Starting from 0 makes the later 1 attributable to Print Setup. The margins are in hundredths
    // of a centimetre: 100 is 1.0 cm and 150 is 1.5 cm.
    document->GetPrintingProperties()->landscape = 0;
    document->GetPrintingProperties()->left_margin = 100;
    document->GetPrintingProperties()->right_margin = 100;
    document->GetPrintingProperties()->bottom_margin = 150;

    // Until Print Setup the page is the application data's A4 portrait.
    const hmp::dialogs::SQPPrintableSize a4 =
        hmp::dialogs::PrintableSizeCm(*GetZRApplication()->GetPrinterInfo());
    // Fixes the starting point: unless the page is 21.0 cm wide here, the later comparison would
    // not show that it was turned.
    ASSERT_NEAR(a4.width, 21.0, 0.01);

    // Print Setup: the paper turned to landscape.
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
        ASSERT_NE(landscape, nullptr);
        // Clicking the button, rather than setting a property, takes the path a user would; accept
        // is then needed for the choice to be kept.
        landscape->click();
        chosen = true;
        dialog->accept();
    });
    app.MainFrame()->SendCommand(kCmdFilePrintSetup);
    // Set only after the button was found and clicked, so a callback that gave up early stops the
    // test here.
    ASSERT_TRUE(chosen);
    // The choice must land in two places: the document's printing properties, and the process-wide
    // printer page read next.
    EXPECT_EQ(document->GetPrintingProperties()->landscape, 1);
    const hmp::dialogs::SQPPrintableSize chosenPage =
        hmp::dialogs::PrintableSizeCm(*GetZRApplication()->GetPrinterInfo());
    EXPECT_GT(chosenPage.width, chosenPage.height) << "the chosen printer's page is landscape";
    // 25 lies between the two sides of A4, 21.0 and 29.7, so a page still in portrait fails.
    EXPECT_GT(chosenPage.width, 25.0);

    // Page Setup's margin ranges come from that page: a margin may take the whole printable
    // width or height but the opposite margin.
    double leftMaximum = -1.0;
    double topMaximum = -1.0;
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CQPPageSetupSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        // The margins are on the second tab; it is brought forward and pending events are handled
        // before the ranges are read.
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        QApplication::processEvents();
        CQPPageSetupMarginsPage* margins = sheet->GetMarginsPage();
        // The maxima are copied out while the sheet is open, because it is closed at the end of
        // this callback.
        leftMaximum = margins->GetMargin(CQPPageSetupMarginsPage::kLeft)->Maximum();
        topMaximum = margins->GetMargin(CQPPageSetupMarginsPage::kTop)->Maximum();
        sheet->reject();
    });
    app.MainFrame()->SendCommand(kCmdPageSetup);
    *GetZRApplication()->GetPrinterInfo() = saved;
    // The left margin is limited by the right one and the top by the bottom. On a 29.7 by 21.0
    // page that gives 29.7 - 1.0 = 28.7 and 21.0 - 1.5 = 19.5. The page size was copied earlier,
    // so restoring the printer does not affect it.
    EXPECT_NEAR(leftMaximum, chosenPage.width - 1.0, 1e-6);
    EXPECT_NEAR(topMaximum, chosenPage.height - 1.5, 1e-6);
}

}  // namespace
