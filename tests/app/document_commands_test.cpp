// The workspace commands over fake frames: routing order and default states, the update rules,
// the view and filter lists, the font commands and the print set-up.

#include "app/document_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "framework/kernel/application.h"
#include "framework/kernel/broadcaster.h"
#include "framework/services/filter_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "tests/app/command_test_fakes.h"
#include "views/dialog_registry.h"

namespace {

// --- Routing ----------------------------------------------------------------------------------

// A target that records what ran in it.
struct RecordingTarget : CQPCommandMap {
    std::string name;
    // Shared by the targets of one test and not owned, so it has to outlive them.
    std::vector<std::string>* log;
    RecordingTarget(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    // The entry joins the name and the number: command 1 run in the frame gives "frame:1".
    void Handle(int32_t id) {
        Add(id, [this](int32_t run) { log->push_back(name + ":" + std::to_string(run)); });
    }
    // Passes no handler, so the target decides the state of the command without being able to run
    // it.
    void Rule(int32_t id, bool enabled, bool checked = false) {
        Add(id, nullptr, [enabled, checked](int32_t, SQPCommandState& state) {
            state.enabled = enabled;
            state.checked = checked;
        });
    }
};

TEST(CommandRouting, TheFirstTargetInOrderRunsTheCommandAndTheFirstRuleDecides) {
    std::vector<std::string> log;
    RecordingTarget frame("frame", &log), document("document", &log), main("main", &log),
        app("app", &log);
    // The order of this list is the order of routing. The null entry stands for a target that is
    // absent at the moment, which the router has to skip.
    CQPCommandRouter router([&] {
        return std::vector<IQPCommandTarget*>{&frame, &document, nullptr, &main, &app};
    });
    // 1: everyone handles it; 2: document and application; 3: only the application, with a
    // rule in the main frame; 4: a rule only (no handler anywhere); 5: nobody.
    frame.Handle(1);
    document.Handle(1);
    app.Handle(1);
    document.Handle(2);
    app.Handle(2);
    app.Handle(3);
    main.Rule(3, false, true);
    document.Rule(4, true);
    frame.Rule(2, false);

    struct Case {
        int32_t id;
        bool runs;
        const char* ran_in;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {1, true, "frame:1", true, false},      // handled first by the frame, enabled by default
        {2, true, "document:2", false, false},  // the frame's rule disables what the document runs
        {3, true, "app:3", false, true},        // a rule later in the order still decides
        {4, false, "", true, false},            // a rule without a handler
        {5, false, "", false, false},           // nothing anywhere: off
    };
    for (const Case& c : cases) {
        log.clear();
        // Execute does not ask the rules: command 2 runs in the document although the frame's rule
        // disables it, and command 3 runs in the application although the main frame's rule does.
        EXPECT_EQ(router.Execute(c.id), c.runs) << c.id;
        EXPECT_EQ(log.empty() ? std::string() : log.front(), c.ran_in) << c.id;
        const SQPCommandState state = router.Update(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
        EXPECT_EQ(state.checked, c.checked) << c.id;
    }
}

TEST(CommandRouting, RangesMatchEveryIdInsideAndNoneOutside) {
    std::vector<int32_t> ran;
    CQPCommandMap map;
    // Both ends belong to the range: 40000 and 40999 are handled, 39999 and 41000 are not.
    map.AddRange(40000, 40999, [&](int32_t id) { ran.push_back(id); });
    EXPECT_FALSE(map.HandlesCommand(39999));
    EXPECT_TRUE(map.HandlesCommand(40000));
    EXPECT_TRUE(map.HandlesCommand(40999));
    EXPECT_FALSE(map.HandlesCommand(41000));
    // The handler receives the number that was run and not the start of the range, which lets one
    // handler serve a whole list of entries.
    map.RunCommand(40007);
    EXPECT_EQ(ran, std::vector<int32_t>{40007});
}

// --- The document's commands --------------------------------------------------------------------

struct FakeController : IQLDialogControllerBase,
                        IQPDocumentDialogController,
                        IQPViewDialogController {
    // What DoModal returns. No window opens, so a command that runs the dialog comes back at once.
    int32_t answer = 1;
    int32_t runs = 0;
    CQPDocument* document = nullptr;
    IQPCommandView* view = nullptr;
    int32_t DoModal() override {
        ++runs;
        return answer;
    }
    // The document and the view are just noted, so a test can check what the command handed over
    // before running the dialog.
    void SetDocument(CQPDocument* d) override { document = d; }
    void SetCommandView(IQPCommandView* v) override { view = v; }
};

struct FakeDialogs : IQLDialogRegistry {
    std::map<int32_t, std::unique_ptr<FakeController>> controllers;
    // An unknown number gives null, the sign by which the commands see that a dialog is not
    // registered.
    IQLDialogControllerBase* GetDialogController(int32_t number) const override {
        auto it = controllers.find(number);
        return it == controllers.end() ? nullptr : it->second.get();
    }
    void RefreshAll() override {}
    void InvalidateAll() override {}
    // Registering a number again destroys its earlier controller, and with it the reference
    // returned for that one.
    FakeController& Register(int32_t number) {
        return *(controllers[number] = std::make_unique<FakeController>());
    }
};

// Answers the font and printer dialogs from values that a test sets beforehand, and keeps what the
// commands passed in.
struct FakeUi : IQPDocumentCommandUi {
    bool confirm = true;
    SQPChosenFont answer;
    std::u16string preset_face;
    int32_t preset_size = 0, min_size = 0, max_size = 0;
    std::vector<bool> orientations;
    CZRPrinterInfo setup_info;
    bool setup_landscape = true;

    // Fills in the chosen font even when the answer is a cancel. A command that ignored the return
    // value would then be caught applying it.
    bool ChooseFont(const std::u16string& face, int32_t size, int32_t min, int32_t max,
                    SQPChosenFont* chosen) override {
        preset_face = face;
        preset_size = size;
        min_size = min;
        max_size = max;
        *chosen = answer;
        return confirm;
    }
    void SetPrinterOrientation(bool landscape) override { orientations.push_back(landscape); }
    // As with the font, the printer and the orientation are written on a cancel too, so the caller
    // has to go by the return value.
    bool RunPrintSetup(CZRPrinterInfo* info, bool* landscape) override {
        *info = setup_info;
        *landscape = setup_landscape;
        return confirm;
    }
};

// Keeps the code and the first parameter of filter notifications. Messages of other types fail the
// cast and are passed over.
struct FilterListener : CZRListener {
    std::vector<std::pair<int32_t, int32_t>> heard;
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* filter = dynamic_cast<CZRFilterNotificationMessage*>(message);
        if (filter)
            heard.emplace_back(filter->GetCode(), filter->GetParam1());
        return false;
    }
};

class DocumentCommands : public ::testing::Test {
protected:
    // Wires the commands to the fakes by pointer. The members are already constructed when this
    // body runs, so their addresses are valid here.
    DocumentCommands() {
        document.InitDocument();
        CQPDocumentCommands::Services services;
        services.document = &document;
        services.frames = &host;
        services.dialogs = &dialogs;
        services.filters = &filters;
        services.ui = &ui;
        services.printer_info = &printer_info;
        commands = std::make_unique<CQPDocumentCommands>(services);
        // The targets are worked out anew on each request, so a test can change the active frame
        // and the next command follows it. The frame comes before the document's commands; without
        // a frame the entry is null.
        router = std::make_unique<CQPCommandRouter>([this] {
            IQPChildFrame* frame = host.GetActiveChildFrame();
            return std::vector<IQPCommandTarget*>{frame ? frame->GetCommandTarget() : nullptr,
                                                  commands.get()};
        });
        // Closes the loop: a command that sends another one through the host ends up in the same
        // router.
        host.router = router.get();
    }

    // Goes through the document's own manager, so the new project is recorded in the undo history.
    // The undo test relies on that step.
    CQPProject* AddProject(const std::u16string& name) {
        auto* manager = dynamic_cast<CQPProjectManager*>(
            document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
        IQPProject* project = manager->AddProject();
        project->SetName(name);
        return dynamic_cast<CQPProject*>(project);
    }
    bool Enabled(int32_t id) { return router->Update(id).enabled; }

    // The order matters at the end of a test: members are destroyed from last to first, so the
    // router and the commands go before the objects they point to.
    CQPDocument document;
    FakeFrameHost host;
    FakeDialogs dialogs;
    CZRFilterManager filters;
    FakeUi ui;
    CZRPrinterInfo printer_info;
    std::unique_ptr<CQPDocumentCommands> commands;
    std::unique_ptr<CQPCommandRouter> router;
};

TEST_F(DocumentCommands, UndoAndRedoAreOffInTheNetworkDiagramWhateverTheHistoryHolds) {
    AddProject(u"Alpha");
    ASSERT_TRUE(document.CanUndo());
    host.Add(EQPFrameKind::kGantt);
    EXPECT_TRUE(Enabled(kCmdEditUndo));
    EXPECT_FALSE(Enabled(kCmdEditRedo));
    host.Add(EQPFrameKind::kNetDiagram);
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    // Undone directly on the document, because the command is off in the network diagram. This
    // leaves a step to redo for the checks that follow.
    document.DoUndo();
    ASSERT_TRUE(document.CanRedo());
    EXPECT_FALSE(Enabled(kCmdEditRedo));
    // Back to the Gantt frame. The history is unchanged, so the active frame alone turns Redo on.
    host.active = host.frames.front().get();
    EXPECT_TRUE(Enabled(kCmdEditRedo));
    router->Execute(kCmdEditRedo);
    EXPECT_FALSE(document.CanRedo());
}

TEST_F(DocumentCommands, ShowingASheetTwiceReusesItsFrame) {
    host.Add(EQPFrameKind::kGantt);
    router->Execute(kCmdProjects);
    ASSERT_EQ(host.created, 1);
    IQPChildFrame* list = host.active;
    router->Execute(kCmdResourceSheet);
    EXPECT_EQ(host.created, 2);
    // The list frame is no longer active but still exists, so the command brings it to the front
    // and the count stays at 2.
    router->Execute(kCmdProjects);
    EXPECT_EQ(host.created, 2);
    EXPECT_EQ(host.active, list);
    EXPECT_EQ(list->GetFrameKind(), EQPFrameKind::kProjectList);
}

TEST_F(DocumentCommands, AViewWhoseFrameCannotBeMadeYetIsOff) {
    // The other kinds cannot be made, which has to turn their commands off without an error.
    host.registered = {EQPFrameKind::kGantt};
    EXPECT_FALSE(Enabled(kCmdResourceSheet));
    EXPECT_FALSE(Enabled(kCmdProjects));
    EXPECT_FALSE(Enabled(kCmdNetworkDiagram));
    // The router runs a handler whatever its state, so the handler itself has to cope with a frame
    // that cannot be made.
    router->Execute(kCmdProjects);
    EXPECT_EQ(host.created, 0);
}

TEST_F(DocumentCommands, TheGanttViewListNumbersTheProjectsInOrderAndOpensOneFramePerProject) {
    CQPProject* alpha = AddProject(u"Alpha");
    CQPProject* beta = AddProject(u"Beta");
    // An entry's number is the first number of the range plus the project's position: Alpha is
    // 40000 and Beta 40001.
    EXPECT_EQ(commands->FindGanttViewCommand(beta), kCmdGanttViewListFirst + 1);
    // 0 stands for no command, as for a project that is not in the list.
    EXPECT_EQ(commands->FindGanttViewCommand(nullptr), 0);
    EXPECT_EQ(commands->GetGanttViewListProject(40000), alpha);
    EXPECT_TRUE(Enabled(40001));
    EXPECT_FALSE(Enabled(40002));  // unbound

    router->Execute(40001);
    ASSERT_EQ(host.created, 1);
    EXPECT_EQ(host.active->GetShownProject(), beta);
    router->Execute(40000);
    // Beta's chart exists already and is brought to the front. Three commands for two projects
    // thus make two frames.
    router->Execute(40001);
    EXPECT_EQ(host.created, 2);
    EXPECT_EQ(host.active->GetShownProject(), beta);
    router->Execute(40005);  // unbound: nothing
    EXPECT_EQ(host.created, 2);

    // After a reset the numbering starts again. Alpha takes 40000, and 40001 stays unbound
    // although Beta is still in the document.
    commands->ResetGanttViewList();
    EXPECT_EQ(commands->AddGanttViewListEntry(alpha), kCmdGanttViewListFirst);
    EXPECT_EQ(commands->GetGanttViewListProject(40001), nullptr);
}

TEST_F(DocumentCommands, TheGanttViewListButtonReopensTheLastGanttChartOnlyOutsideAGanttFrame) {
    EXPECT_FALSE(Enabled(kCmdGanttViewListButton));  // no project
    AddProject(u"Alpha");
    CQPProject* beta = AddProject(u"Beta");
    EXPECT_TRUE(Enabled(kCmdGanttViewListButton));
    host.Add(EQPFrameKind::kGantt, beta);
    commands->SetLastGanttProject(beta);

    // A Gantt chart is active already, so the button sends nothing.
    router->Execute(kCmdGanttViewListButton);
    EXPECT_TRUE(host.sent.empty());

    FakeFrame* list = host.Add(EQPFrameKind::kProjectList);
    router->Execute(kCmdGanttViewListButton);
    // The button does not open the chart itself. It sends the list command of the last project,
    // here 40001 for Beta, and that command finds the open chart, so no frame is created.
    EXPECT_EQ(host.sent, std::vector<int32_t>{40001});
    EXPECT_EQ(host.active, host.frames.front().get());  // the chart that was there
    EXPECT_EQ(host.created, 0);

    // The previous command made this chart active, so active points to a destroyed frame until the
    // next line sets it. The pointer to the list stays good, because erasing moves the owning
    // pointers and not the frames.
    host.frames.erase(host.frames.begin());  // the chart is closed
    host.active = list;
    // What was remembered is the project and not its frame, so the closed chart can be made again.
    router->Execute(kCmdGanttViewListButton);
    EXPECT_EQ(host.created, 1);
    EXPECT_EQ(host.active->GetShownProject(), beta);
}

TEST_F(DocumentCommands, CommandsThatChangeOrPrintAreOffWhileAViewPrints) {
    // Without their dialogs these commands would be off anyway, and the effect of printing could
    // not be seen.
    for (int32_t number : {kDlgEditCalendar, kDlgReportList, kDlgWorkspaceProperties, kDlgFilter}) {
        dialogs.Register(number);
    }
    // The methods do nothing, because the states depend on the service being there and no command
    // is run.
    struct FilesStub : IQPDocumentFileCommands {
        void Save() override {}
        void SaveAs() override {}
        void ImportMsProjectToWorkspace() override {}
        void ExportOutline() override {}
        void ExportMsProjectXml() override {}
    } files;
    // The fixture's commands have no file service, so this test builds its own set and asks it
    // directly, without the router.
    CQPDocumentCommands::Services services;
    services.document = &document;
    services.frames = &host;
    services.dialogs = &dialogs;
    services.files = &files;
    CQPDocumentCommands with_files(services);
    FakeFrame* gantt = host.Add(EQPFrameKind::kGantt);
    // With a filter set, resetting it is possible, so that command too is on before printing
    // starts.
    gantt->view.filter = 3;

    const int32_t commands_off_while_printing[] = {kCmdChangeWorkingTime,
                                                   kCmdWorkspaceProperties,
                                                   kCmdReports,
                                                   kCmdImportMsProjectToWorkspace,
                                                   kCmdExportOutline,
                                                   kCmdExportMsProjectXml,
                                                   kCmdEditFilters,
                                                   kCmdResetFilter,
                                                   kCmdFont,
                                                   kCmdFontName,
                                                   kCmdFontSize};
    // The control run: each command is on beforehand, so printing is the one thing that can turn
    // it off in the second loop. A true result from UpdateCommand means that the command has a
    // rule.
    for (int32_t id : commands_off_while_printing) {
        SQPCommandState state;
        ASSERT_TRUE(with_files.UpdateCommand(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    document.SetPrinting(true);
    for (int32_t id : commands_off_while_printing) {
        SQPCommandState state;
        with_files.UpdateCommand(id, state);
        EXPECT_FALSE(state.enabled) << id;
    }
}

TEST_F(DocumentCommands, CommandsOfDialogsNotYetRegisteredAreOff) {
    host.Add(EQPFrameKind::kGantt);
    const std::pair<int32_t, int32_t> command_dialogs[] = {
        {kCmdChangeWorkingTime, kDlgEditCalendar},
        {kCmdReports, kDlgReportList},
        {kCmdWorkspaceProperties, kDlgWorkspaceProperties},
        {kCmdEditFilters, kDlgFilter},
        {kCmdPageSetup, kDlgPageSetup}};
    for (const auto& [command, dialog] : command_dialogs) {
        EXPECT_FALSE(Enabled(command)) << command;
        FakeController& controller = dialogs.Register(dialog);
        // The command turns on although the command object was built before the dialog was
        // registered. The registry is therefore asked on each update and not once at the start.
        EXPECT_TRUE(Enabled(command)) << command;
        router->Execute(command);
        EXPECT_EQ(controller.runs, 1) << command;
        EXPECT_EQ(controller.document, &document) << command;
    }
    // The filter dialog is also given the view of the active frame, whose filter it works on.
    EXPECT_EQ(dialogs.controllers[kDlgFilter]->view, host.active->GetCommandView());
}

TEST_F(DocumentCommands, ResetFilterNeedsAFilterAndAChosenFilterIsAnnounced) {
    FakeFrame* gantt = host.Add(EQPFrameKind::kGantt);
    EXPECT_FALSE(Enabled(kCmdResetFilter));

    CZRFilter* first = filters.CreateFilter();
    filters.CreateFilter();
    // Builds the list by hand with one of the two filters, so 41000 is bound to the first and
    // 41001 to nothing.
    commands->ResetFilterList();
    commands->AddFilterListEntry(first);
    FilterListener listener;
    // Listening starts after both filters exist, so what is heard comes from the commands below.
    filters.AddListener(&listener);
    router->Execute(41000);
    EXPECT_EQ(gantt->view.filter, first->GetID());
    ASSERT_EQ(listener.heard.size(), 1u);
    // Choosing a filter is announced with code 2 and the filter's id as the first parameter.
    EXPECT_EQ(listener.heard[0], std::make_pair(2, first->GetID()));

    EXPECT_TRUE(Enabled(kCmdResetFilter));
    router->Execute(kCmdResetFilter);
    EXPECT_EQ(gantt->view.filter, -1);
    // The filter is back at -1, so there is nothing left to reset.
    EXPECT_FALSE(Enabled(kCmdResetFilter));

    router->Execute(41001);  // unbound
    EXPECT_EQ(gantt->view.filter, -1);
    EXPECT_EQ(listener.heard.size(), 1u);
    // The filter manager is a member of the fixture and outlives this local listener, so it must
    // not keep a pointer to it.
    filters.RemoveListener(&listener);
}

TEST_F(DocumentCommands, TheFontDialogAppliesOnlyAPlainFaceInWholePoints) {
    FakeFrame* gantt = host.Add(EQPFrameKind::kGantt);
    // While a cell is being edited the font command is off.
    gantt->view.editing = true;
    EXPECT_FALSE(Enabled(kCmdFont));
    gantt->view.editing = false;

    // The third field makes this more than a plain face, so the whole answer is dropped: neither
    // the face nor the size reaches the view.
    ui.answer = {u"Liberation Serif", 240, true, false};
    router->Execute(kCmdFont);
    // The dialog starts from the view's own font and is limited to 8 to 48 points.
    EXPECT_EQ(ui.preset_face, u"Arial");
    EXPECT_EQ(ui.preset_size, 9);
    EXPECT_EQ(ui.min_size, 8);
    EXPECT_EQ(ui.max_size, 48);
    EXPECT_TRUE(gantt->view.fonts_set.empty());

    ui.answer = {u"Liberation Serif", 240, false, false};
    router->Execute(kCmdFont);
    ASSERT_EQ(gantt->view.fonts_set.size(), 1u);
    // The dialog answers in twips, 20 to the point, so 240 becomes 12 points for the view.
    EXPECT_EQ(gantt->view.fonts_set[0], std::make_pair(std::u16string(u"Liberation Serif"), 12));

    ui.confirm = false;
    // The fake still fills in the font on a cancel, so an unchanged count shows that the answer
    // was ignored.
    router->Execute(kCmdFont);
    EXPECT_EQ(gantt->view.fonts_set.size(), 1u);
    host.Add(EQPFrameKind::kNetDiagram);
    EXPECT_FALSE(Enabled(kCmdFont));
}

TEST_F(DocumentCommands, TheFontBoxesApplyAFaceOrAClampedSize) {
    FakeFrame* sheet = host.Add(EQPFrameKind::kResourceSheet);
    // The view holds 9 points, and 9 times 20 gives 180 twips.
    EXPECT_EQ(commands->GetActiveFontSizeTwips(), 180);
    struct Case {
        int32_t twips;
        int32_t points;
    };
    // Twips are divided by 20, rounded down and held between 8 and 48. 250 gives 12.5 and so 12,
    // 100 gives 5 and is raised to 8, 20000 gives 1000 and is lowered to 48.
    for (const Case& c : {Case{240, 12}, Case{250, 12}, Case{100, 8}, Case{20000, 48}}) {
        commands->OnFontSizeChosen(c.twips);
        EXPECT_EQ(sheet->view.size, c.points) << c.twips;
        EXPECT_EQ(sheet->view.face, u"Arial");
    }
    commands->OnFontNameChosen(u"Liberation Mono");
    EXPECT_EQ(sheet->view.face, u"Liberation Mono");
    // Choosing a face keeps the size, which is still 48 from the last case of the loop.
    EXPECT_EQ(sheet->view.size, 48);
    // The boxes act on the active frame's view. The diagram has none, so the sheet behind it must
    // keep its font.
    host.Add(EQPFrameKind::kNetDiagram);
    commands->OnFontNameChosen(u"Arial");  // no view: nothing
    EXPECT_EQ(sheet->view.face, u"Liberation Mono");
    EXPECT_FALSE(commands->CanUseFontBoxes());
}

TEST_F(DocumentCommands, PrintSetupStoresThePrinterAndTheOrientation) {
    // Starts with portrait stored, so both the value passed to the printer and the one that comes
    // back can be told apart.
    document.GetPrintingProperties()->landscape = 0;
    ui.setup_info.printer_dpi_x = 600;
    ui.setup_info.printable_width_inches = 8.0;
    ui.setup_landscape = true;
    router->Execute(kCmdFilePrintSetup);
    // The stored orientation goes to the printer before the dialog runs: landscape 0 arrives as
    // false, although the dialog then answers true.
    EXPECT_EQ(ui.orientations, std::vector<bool>{false});
    EXPECT_EQ(printer_info.printer_dpi_x, 600);
    EXPECT_EQ(printer_info.printable_width_inches, 8.0);
    EXPECT_EQ(document.GetPrintingProperties()->landscape, 1);

    // Printing sets the orientation first and goes to the frame.
    FakeFrame* gantt = host.Add(EQPFrameKind::kGantt);
    int32_t printed = 0;
    // The frame's own handler does the printing. The command is run directly on the document's
    // commands, because the router would go to the frame first and pass over the step that sets
    // the orientation.
    gantt->commands.Add(kCmdFilePrint, [&](int32_t) { ++printed; });
    commands->RunCommand(kCmdFilePrint);
    EXPECT_EQ(printed, 1);
    // Now true, from the landscape value that the set-up has just stored.
    EXPECT_EQ(ui.orientations.back(), true);

    // The fake would hand back portrait, but the dialog is cancelled, so the document has to keep
    // landscape.
    ui.confirm = false;
    ui.setup_landscape = false;
    router->Execute(kCmdFilePrintSetup);
    EXPECT_EQ(document.GetPrintingProperties()->landscape, 1);
}

}  // namespace

namespace {

TEST_F(DocumentCommands, TheFilterListHoldsTheActiveFramesKindInIdOrder) {
    auto add = [this](int32_t kind, const std::u16string& name) {
        CZRFilter* filter = filters.CreateFilter();
        filter->SetFilterType(kind);
        filter->SetName(name);
        return filter;
    };
    // The kinds are mixed on purpose, so the lists below show both the choice by kind and the
    // order.
    add(CZRFilter::kTaskFilter, u"Late tasks");
    add(CZRFilter::kResourceFilter, u"Overbooked");
    add(CZRFilter::kTaskFilter, u"Milestones");

    using Entries = std::vector<std::pair<int32_t, std::u16string>>;
    // Rebuilds the list on each call, so it reflects the frame that is active at that moment.
    auto list = [this] {
        Entries out;
        for (const auto& entry : commands->RebuildFilterList()) {
            out.emplace_back(entry.id, entry.caption);
        }
        return out;
    };
    EXPECT_TRUE(list().empty());  // no frame
    EXPECT_FALSE(commands->CanShowFilterList());

    host.Add(EQPFrameKind::kGantt);
    // The numbers count the entries shown and not the filters: Milestones is the third filter but
    // gets 41001, as Overbooked is left out.
    EXPECT_EQ(list(), (Entries{{41000, u"Late tasks"}, {41001, u"Milestones"}}));
    EXPECT_TRUE(commands->CanShowFilterList());
    host.Add(EQPFrameKind::kResourceSheet);
    EXPECT_EQ(list(), (Entries{{41000, u"Overbooked"}}));
    host.Add(EQPFrameKind::kProjectList);
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(commands->CanShowFilterList());
    // Rebuilding also releases the old numbers, so 41000 no longer leads to the filter it had for
    // the resource sheet.
    EXPECT_EQ(commands->GetFilterListEntry(41000), nullptr);

    host.Add(EQPFrameKind::kNetDiagram);
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(commands->CanShowFilterList());

    // This Gantt frame gave two entries before, so the empty list below is due to printing.
    host.active = host.frames.front().get();
    document.SetPrinting(true);
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(commands->CanShowFilterList());
}

TEST_F(DocumentCommands, TheGanttViewListCaptionsAreTheProjectNames) {
    AddProject(u"Alpha");
    AddProject(u"Beta");
    const auto entries = commands->RebuildGanttViewList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 40000);
    EXPECT_EQ(entries[0].caption, u"Alpha");
    EXPECT_EQ(entries[1].id, 40001);
    EXPECT_EQ(entries[1].caption, u"Beta");
}

}  // namespace
