// The column customization, workspace properties and export dialogs in the program: their
// numbers in the dialog tables, Properties (Ctrl+Shift+W) through the main window on a real
// document, and the outline and XML exports asking through the dialogs' controllers.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/dialog_export_choices.h"
#include "app/document.h"
#include "app/document_commands.h"
#include "app/qt/application.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "app/workspace_dialog_opener.h"
#include "dialogs/export_ms_project_xml_dlg_controller.h"
#include "dialogs/export_outline_dlg_controller.h"
#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/qt/dlg_export_ms_project_xml.h"
#include "dialogs/qt/dlg_export_outline.h"
#include "dialogs/qt/dlg_grid_columns_customize.h"
#include "dialogs/qt/dlg_workspase_prop.h"
#include "framework/kernel/kernel_property.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task_interface.h"
#include "platform/utf.h"
#include "reports/format_manager.h"
#include "tests/support/settings_fixture.h"
#include "views/sheet_dialogs.h"
#include "views/view_document.h"

namespace {

// A view that plays the user inside the modal run.
class ScriptedDialog : public CQLDialog {
public:
    // The view has no controls, so moving values either way does nothing; the scripts write to the
    // controller's data directly instead.
    bool ControlsToData() override { return true; }
    void DataToControls(CQLDlgData*) override {}
    void EnableControls(bool) override {}
    // The script's result is the modal answer, where the tests use 1 for OK and 2 for Cancel.
    // Without a script the answer is 2, so a dialog nobody expected ends as cancelled instead of
    // calling an empty function.
    int32_t DoModal() override { return run ? run() : 2; }
    // Runs while the controller is inside its modal call. Tests replace it between openings;
    // scripts that capture locals by reference must not run after those locals are gone.
    std::function<int32_t()> run;
};

// Registers the program's dialogs before each test and clears them afterwards. The settings
// fixture is set up first and torn down last, so the registrations exist only while its settings
// are in place.
class SmallDialogsProgramTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
    }
    // Both registrations belong to the classes, not to an object of this fixture, so they would
    // otherwise carry over into the next test.
    void TearDown() override {
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }
};

TEST_F(SmallDialogsProgramTest, TheDialogsHaveTheirNumbersControllersAndWindows) {
    CHalvermooreProjectApp app;
    ASSERT_TRUE(app.CreateApplicationData());
    // The dialogs go into the factory of the application data, so the data has to be created
    // first.
    app.RegisterDialogs();
    CQLDialogFactory& factory = app.Data()->GetDialogFactory();
    struct Entry {
        int32_t number;
        std::function<bool(CQLDialogController*)> controller;
        std::function<bool(CQLDialog*)> window;
    };
    // Each row pairs a dialog number with casts that its controller and window must pass. A class
    // registered under the wrong number makes the cast null and the row fail.
    const Entry entries[] = {
        {hmp::views::dialogs::kColumnCustomization,
         [](CQLDialogController* c) { return dynamic_cast<IQLColumnsDialog*>(c) != nullptr; },
         [](CQLDialog* d) { return dynamic_cast<CQPDlgGridColumnsCustomize*>(d) != nullptr; }},
        {kDlgWorkspaceProperties,
         [](CQLDialogController* c) {
             // Both casts must succeed: a plain workspace controller that does not also take a
             // document is not enough under this number.
             return dynamic_cast<IQPDocumentDialogController*>(c) != nullptr &&
                    dynamic_cast<CQPWorkspasePropDlgController*>(c) != nullptr;
         },
         [](CQLDialog* d) { return dynamic_cast<CQPDlgWorkspaseProp*>(d) != nullptr; }},
        {kDlgExportOutline,
         [](CQLDialogController* c) {
             return dynamic_cast<CQPExportOutlineDlgController*>(c) != nullptr;
         },
         [](CQLDialog* d) { return dynamic_cast<CQPDlgExportOutline*>(d) != nullptr; }},
        {kDlgExportMSProjectXml,
         [](CQLDialogController* c) {
             return dynamic_cast<CQPExportMSProjectXMLDlgController*>(c) != nullptr;
         },
         [](CQLDialog* d) { return dynamic_cast<CQPDlgExportMSProjectXML*>(d) != nullptr; }},
    };
    for (const Entry& entry : entries) {
        // The same checks run for each row, so the number is added to a failure message to tell
        // which dialog failed.
        SCOPED_TRACE(entry.number);
        CQLDialogController* controller = factory.GetController(entry.number);
        // Stops the test here, because the lines below dereference the controller.
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(entry.controller(controller));
        EXPECT_TRUE(entry.window(controller->GetDialog()));
        EXPECT_NE(controller->GetData(), nullptr);
    }
}

// Keeps the codes of document messages in the order they arrive and ignores other notifications,
// so a test can check both which message came and how often.
class DocumentChanged : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* note = dynamic_cast<CQPNotificationDocumentMessage*>(message)) {
            codes.push_back(note->GetCode());
        }
        return false;
    }
    std::vector<int32_t> codes;
};

using KernelProperties = IZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;

// Reads a kernel property as a number. A missing manager or property gives -1.0, so a comparison
// with the expected hours fails instead of a null pointer being read.
double Property(CQPDocument& document, int32_t id) {
    auto* properties = dynamic_cast<KernelProperties*>(
        document.GetObjectManager()->GetManagerByClassID(kZRClassKernelProperty));
    const CZRVariant* value = properties ? properties->GetProperty(id) : nullptr;
    return value ? value->GetAsDouble() : -1.0;
}

TEST_F(SmallDialogsProgramTest, PropertiesLoadsTheActiveDocumentAndTellsItsViewsAfterOk) {
    auto data = std::make_unique<CQPApplicationData>();
    // The data is set before the document and frame are made and is unset only after the inner
    // block has destroyed them, so both live entirely within its lifetime.
    SetApplicationData(data.get());
    {
        auto document = std::make_unique<CQPDocument>();
        ASSERT_TRUE(document->InitDocument());
        // Starts from an unmodified document, so that the later IsModified check can only be met
        // by what happens after this point.
        document->SetModified(false);
        DocumentChanged heard;
        document->GetViewBroadcaster()->AddListener(&heard);
        data->GetDialogFactory().RegisterController(
            kDlgWorkspaceProperties, std::make_unique<CQPDocumentWorkspasePropDlgController>());
        auto* controller = dynamic_cast<CQPWorkspasePropDlgController*>(
            data->GetDialogFactory().GetController(kDlgWorkspaceProperties));
        ScriptedDialog view;
        controller->SetDialog(&view);
        CMainFrame frame(data.get());
        frame.AttachDocument(document.get());

        // Taken before the dialog changes anything: it is the value the dialog should open with
        // and the one Undo should bring back.
        const double week = Property(*document, kQPPropHoursPerWeek);
        // This runs inside SendCommand, so the first checks see what the controller loaded from
        // the attached document before any value is edited.
        view.run = [&] {
            EXPECT_EQ(controller->GetDocument(), document.get());
            CQPWorkspasePropDlgData* values = controller->GetWorkspaceData();
            EXPECT_TRUE(values->IsValid());
            // The dialog holds whole hours, and the cast drops any fraction: 37.5 stored hours
            // would be compared as 37.
            EXPECT_EQ(values->hoursPerWeek.GetValue(), static_cast<int32_t>(week));
            values->hoursPerWeek = 44;
            values->symbol = u"EUR";
            // The values are applied while the dialog is still open; the 1 returned afterwards
            // only reports OK.
            controller->Apply();
            return 1;
        };
        frame.SendCommand(kCmdWorkspaceProperties);
        EXPECT_EQ(Property(*document, kQPPropHoursPerWeek), 44.0);
        EXPECT_EQ(document->GetFormatManager()->GetCurrencySymbol(), u"EUR");
        EXPECT_TRUE(document->IsModified());
        // Comparing the whole list also catches a second message, for instance one from Apply and
        // another from OK.
        EXPECT_EQ(heard.codes,
                  std::vector<int32_t>{CQPNotificationDocumentMessage::kWorkspaceChanged});

        // OK with nothing changed still tells the views; Cancel does not.
        view.run = [] { return 1; };
        frame.SendCommand(kCmdWorkspaceProperties);
        // The count runs on from the first command: one message then, a second for this OK, and
        // still two after the Cancel below.
        EXPECT_EQ(heard.codes.size(), 2u);
        view.run = [] { return 2; };
        frame.SendCommand(kCmdWorkspaceProperties);
        EXPECT_EQ(heard.codes.size(), 2u);

        // One Undo must bring the old hours back. If the unchanged OK had recorded a step of its
        // own, this would undo that step and the hours would stay at 44.
        ASSERT_TRUE(document->Undo());
        EXPECT_EQ(Property(*document, kQPPropHoursPerWeek), week);
        // The controller lives in the application data and outlasts the view, and the listener is
        // destroyed before the document that holds its address. Both links, and the frame's to the
        // document, are cut while all of them still exist.
        controller->SetDialog(nullptr);
        document->GetViewBroadcaster()->RemoveListener(&heard);
        frame.AttachDocument(nullptr);
    }
    SetApplicationData(nullptr);
}

// --- Exports ----------------------------------------------------------------------------------

class ExportThroughDialogs : public ::testing::Test {
protected:
    // Wires the export path: the document asks the choices object, which finds the controllers in
    // the factory, and these run the scripted views. The controllers must be registered before
    // Outline() and Xml() are called.
    void SetUp() override {
        ASSERT_TRUE(document.InitDocument());
        factory.RegisterController(kDlgExportOutline,
                                   std::make_unique<CQPExportOutlineDlgController>());
        factory.RegisterController(kDlgExportMSProjectXml,
                                   std::make_unique<CQPExportMSProjectXMLDlgController>());
        Outline().SetDialog(&outline_view);
        Xml().SetDialog(&xml_view);
        document.SetExportChoices(&choices);
        auto* projects = dynamic_cast<IQPProjectManager*>(
            document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
        document.GetKernel()->BeginTransaction();
        // Each project gets a task named after it, such as "Bridges survey", with a subtask below.
        // The tests search for these names to see which projects an export contains.
        for (const char16_t* name : {u"Bridges", u"Roads"}) {
            IQPProject* project = projects->AddProject();
            project->SetName(name);
            IQPTask* task = project->GetRootTask()->AddChildTask(-1);
            task->SetName(std::u16string(name) + u" survey");
            task->AddChildTask(-1)->SetName(u"Measure");
        }
        document.GetKernel()->EndTransaction();
        // The test's name is part of the folder name, so the tests of this fixture do not share
        // files.
        folder = std::filesystem::temp_directory_path() /
                 ("hmp-small-dialogs-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    // The views are declared after the factory and so are destroyed before it; detaching them
    // first keeps the controllers from holding dead pointers.
    void TearDown() override {
        Outline().SetDialog(nullptr);
        Xml().SetDialog(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Dereferences the cast without a check, so it may be called only once the controller is
    // registered.
    CQPExportOutlineDlgController& Outline() {
        return *dynamic_cast<CQPExportOutlineDlgController*>(
            factory.GetController(kDlgExportOutline));
    }
    CQPExportMSProjectXMLDlgController& Xml() {
        return *dynamic_cast<CQPExportMSProjectXMLDlgController*>(
            factory.GetController(kDlgExportMSProjectXml));
    }
    // Returns a temporary string, so its c_str() is valid only until the end of the full
    // expression, which covers the export call it is passed to.
    std::u16string Path(const char* name) const {
        return hmp::platform::FromUtf8((folder / name).string());
    }
    // Reads the bytes unchanged, without line end translation. A file that cannot be opened gives
    // an empty string, so a check that some text is absent needs another that some text is
    // present.
    std::string Read(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CQPDocument document;
    CQLDialogFactory factory;
    // Holds the factory's address, so the factory is declared before it.
    CQPDialogExportChoices choices{&factory};
    ScriptedDialog outline_view;
    ScriptedDialog xml_view;
    std::filesystem::path folder;
};

TEST_F(ExportThroughDialogs, TheOutlineIndentFollowsTheDialogAndCancelWritesNoFile) {
    outline_view.run = [&] {
        Outline().SetConfirmed(true);  // OK untouched
        return 1;
    };
    ASSERT_TRUE(document.ExportOutline(Path("tabs.txt").c_str()));
    // The untouched dialog indents with tabs, so the project's first task follows a tab.
    EXPECT_NE(Read("tabs.txt").find("\tBridges survey"), std::string::npos) << Read("tabs.txt");

    outline_view.run = [&] {
        Outline().GetExportData()->indentWithSpaces = true;
        Outline().SetConfirmed(true);
        return 1;
    };
    ASSERT_TRUE(document.ExportOutline(Path("spaces.txt").c_str()));
    const std::string spaced = Read("spaces.txt");
    EXPECT_NE(spaced.find(" Bridges survey"), std::string::npos) << spaced;
    // A space before the name alone would not rule out mixed indentation, so no tab may appear
    // anywhere in the file.
    EXPECT_EQ(spaced.find('\t'), std::string::npos) << spaced;

    // Neither 2 nor 0 is the OK answer, and both must stop the export before a file is left
    // behind, even an empty one.
    for (int32_t answer : {2, 0}) {
        outline_view.run = [&] { return answer; };
        EXPECT_FALSE(document.ExportOutline(Path("cancelled.txt").c_str()));
        EXPECT_FALSE(std::filesystem::exists(folder / "cancelled.txt"));
    }
    // The window answered OK but the user never confirmed: nothing.
    outline_view.run = [] { return 1; };
    // The earlier runs confirmed on this same controller, so this also fails if an old
    // confirmation still counts in a later run.
    EXPECT_FALSE(document.ExportOutline(Path("unconfirmed.txt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "unconfirmed.txt"));
}

TEST_F(ExportThroughDialogs, TheXmlDialogGetsTheProjectsAndItsChoiceIsExported) {
    std::map<int32_t, std::u16string> offered;
    xml_view.run = [&] {
        // Copies the list while the dialog is open, so it can be checked after the export whatever
        // becomes of the controller's data. The map is ordered by id, so begin() is the lowest.
        offered = Xml().GetExportData()->projects;
        // "Project named as..." with the list untouched: the first by id.
        Xml().GetExportData()->projectId = offered.begin()->first;
        Xml().SetAccepted(true);
        return 1;
    };
    ASSERT_TRUE(document.ExportMSProjectXml(Path("one.xml").c_str()));
    ASSERT_EQ(offered.size(), 2u);
    // Bridges was added before Roads in SetUp, so it is expected under the lower id.
    EXPECT_EQ(offered.begin()->second, u"Bridges");
    const std::string one = Read("one.xml");
    EXPECT_NE(one.find("Bridges survey"), std::string::npos);
    EXPECT_EQ(one.find("Roads survey"), std::string::npos);

    // The project picked in the first run must not carry over: with the data left alone, both
    // projects have to appear.
    xml_view.run = [&] {
        Xml().SetAccepted(true);  // OK untouched: all projects
        return 1;
    };
    ASSERT_TRUE(document.ExportMSProjectXml(Path("all.xml").c_str()));
    const std::string all = Read("all.xml");
    EXPECT_NE(all.find("Bridges survey"), std::string::npos);
    EXPECT_NE(all.find("Roads survey"), std::string::npos);

    xml_view.run = [] { return 2; };
    EXPECT_FALSE(document.ExportMSProjectXml(Path("cancelled.xml").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "cancelled.xml"));
}

TEST(DialogExportChoices, WithoutTheDialogsTheStartingValuesAreAnsweredAtOnce) {
    // A missing factory and a factory without the dialog are treated alike: the starting values
    // come back as a real choice, because an empty result would mean that the user cancelled.
    CQPDialogExportChoices none(nullptr);
    const auto outline = none.ChooseOutlineExport();
    ASSERT_TRUE(outline.has_value());
    EXPECT_FALSE(outline->use_spaces);
    EXPECT_TRUE(outline->include_subprojects);
    CQLDialogFactory empty;
    CQPDialogExportChoices unregistered(&empty);
    const auto xml = unregistered.ChooseMSProjectXmlExport({{1, u"A"}});
    ASSERT_TRUE(xml.has_value());
    // Project 1 was offered, yet the id stays 0, so the default picks no single project.
    EXPECT_EQ(xml->project_id, 0);
    EXPECT_TRUE(xml->include_subprojects);
}

TEST(DialogExportChoices, TheDialogsAnswersBecomeTheChoice) {
    CQLDialogFactory factory;
    factory.RegisterController(kDlgExportOutline,
                               std::make_unique<CQPExportOutlineDlgController>());
    factory.RegisterController(kDlgExportMSProjectXml,
                               std::make_unique<CQPExportMSProjectXMLDlgController>());
    auto* outline =
        dynamic_cast<CQPExportOutlineDlgController*>(factory.GetController(kDlgExportOutline));
    auto* xml = dynamic_cast<CQPExportMSProjectXMLDlgController*>(
        factory.GetController(kDlgExportMSProjectXml));
    ScriptedDialog outline_view;
    ScriptedDialog xml_view;
    outline->SetDialog(&outline_view);
    xml->SetDialog(&xml_view);
    CQPDialogExportChoices choices(&factory);

    outline_view.run = [&] {
        // Only this value is changed, so the choice must combine it with the untouched default for
        // spaces.
        outline->GetExportData()->includeSubprojects = false;
        outline->SetConfirmed(true);
        return 1;
    };
    const auto chosen = choices.ChooseOutlineExport();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->use_spaces);
    EXPECT_FALSE(chosen->include_subprojects);

    xml_view.run = [&] {
        xml->GetExportData()->projectId = 9;
        xml->GetExportData()->includeSubprojects = false;
        xml->SetAccepted(true);
        return 1;
    };
    const auto project = choices.ChooseMSProjectXmlExport({{9, u"Canals"}});
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->project_id, 9);
    EXPECT_FALSE(project->include_subprojects);
    // The previous run accepted project 9; that choice must not come back as the result once this
    // run is cancelled.
    xml_view.run = [&] {
        xml->SetAccepted(false);
        return 2;
    };
    EXPECT_FALSE(choices.ChooseMSProjectXmlExport({{9, u"Canals"}}).has_value());
    // The local views are destroyed before the factory declared above them, so its controllers
    // must let go of them first.
    outline->SetDialog(nullptr);
    xml->SetDialog(nullptr);
}

}  // namespace
