// Copy and paste between processes through the desktop clipboard, on a real X display.
//
// Run without arguments, this program is the test: it keeps a document of its own and starts
// two helpers, copies of itself:
//   --role owner  opens the example project; on "tasks" it copies two of its tasks (the first
//                 with its own row and bar colours), on "project" the project (with its own
//                 row colour in the project list); it answers each line once the copy is on the
//                 clipboard and stays up to serve it until its input ends.
//   --role noise  offers random bytes under the project payload's MIME type, says "offered"
//                 and stays up until its input ends.

#include <gtest/gtest.h>
#include <stdio.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/gantt_frame_view_data.h"
#include "app/view_frame_commands.h"
#include "drawing/context.h"
#include "drawing/style.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "ui/graphics/color.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/grid/style.h"
#include "ui/qt/qt_clipboard.h"
#include "views/clipboard_payload.h"
#include "views/project_controller.h"
#include "views/sheet_view_data.h"

namespace {

// The empty u"" literal turns the build's path macro into char16_t text by literal concatenation,
// so the macro must expand to a quoted string and not to a bare path.
const char16_t* const kExample = u"" HMP_EXAMPLE_PROJECT;
// Both processes look the tasks up by these names. The order counts: the owner colours only the
// first, and the pasted outline is expected in this order.
const char* const kCopiedTasks[] = {"Install lighting", "Data cabling"};
// The owner writes these colours and the test compares against them. All three differ, so a row
// colour that landed on a bar, or a task's colour on a project row, would fail the comparison.
constexpr uint32_t kRowColour = 0x0000EEEEu;
constexpr uint32_t kBarColour = 0x000000FFu;
constexpr uint32_t kProjectRowColour = 0x00EEEE00u;
constexpr uint32_t kNoiseSeed = 65;

std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// The helper that offers these bytes and the test that expects them each build them on their own.
// That works because the seed is fixed and mt19937 gives the same sequence for a seed everywhere;
// the cast keeps the low eight bits of each draw.
std::vector<uint8_t> Noise() {
    std::mt19937 random(kNoiseSeed);
    std::vector<uint8_t> bytes(400);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A document and the pieces of it the processes use.
struct Plan {
    // Brings the document to the state the test or the owner needs: one project, either imported
    // from the example or newly made and empty, with its Gantt chart in place. True means that
    // project, view and gantt are all set; after false they may be null and must not be used.
    bool Open(bool example) {
        if (!document.InitDocument()) {
            return false;
        }
        if (example) {
            // Only an outright failure stops here; any other import result is accepted and the
            // imported project used.
            if (document.ImportMSProjectXml(kExample) == CQPDocument::XmlImport::kFailed) {
                return false;
            }
            project = document.GetLastAddedProject();
        } else {
            // Adding and naming the project share one transaction. The project pointer is fetched
            // again after it ends, in the same way as after an import.
            document.GetKernel()->BeginTransaction();
            IQPProject* added = GetProjectManager(document.GetObjectManager())->AddProject();
            added->SetName(u"Own");
            added->GetRootTask()->SetName(u"Own");
            document.GetKernel()->EndTransaction();
            project = document.GetLastAddedProject();
        }
        // The chart is created here if the project has none yet, because the callers need a
        // controller straight away.
        view = project != nullptr
                   ? document.GetGanttViewManager()->GetOrCreateViewData(project->GetObjectID())
                   : nullptr;
        gantt = view != nullptr ? view->GetController() : nullptr;
        return gantt != nullptr;
    }
    // The Gantt controller the project has; null before its chart is made.
    CQPGanttController* Gantt(IQPProject* of) const {
        // This only looks up and never creates, so after a paste a non-null result shows that the
        // paste itself made the chart.
        CQPGanttViewData* data = document.GetGanttViewManager()->FindViewData(of->GetObjectID());
        return data != nullptr ? data->GetController() : nullptr;
    }
    CQPSheetController* ProjectSheet() const {
        return document.GetProjectViewData()->GetSheetController();
    }
    // The order is the project manager's own; the test takes the last entry as the project just
    // pasted.
    std::vector<IQPProject*> Projects() const {
        std::vector<IQPProject*> all;
        for (auto it = GetProjectManager(document.GetObjectManager())->CreateIterator();
             !it.IsDone(); it.Next()) {
            all.push_back(it.GetCurrent());
        }
        return all;
    }
    // The outline of a project below its root, one "depth name" a line.
    static std::string Outline(IQPProject* of) {
        std::string text;
        IQPTreeItemManager* tree = of->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            int depth = 0;
            // Depth is the number of parents above the item. The root has none, gets 0 and is left
            // out; an item directly below it gets 1 and gives a line such as "1 Install lighting",
            // and that item's child would start with 2.
            for (IQPTreeItem* up = it.GetCurrent()->GetParent(); up != nullptr;
                 up = up->GetParent()) {
                ++depth;
            }
            if (depth > 0) {
                text += std::to_string(depth) + " " +
                        Utf8(it.GetCurrent()->GetObject()->GetName()) + "\n";
            }
        }
        return text;
    }
    // Returns the first match in outline order, so a later task of the same name is not reachable
    // this way. Unlike Outline this does not skip the root, which can match as well.
    IQPTask* FindTask(IQPProject* of, const std::string& name) const {
        IQPTreeItemManager* tree = of->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            IQPTask* task = it.GetCurrent()->GetObject();
            if (task != nullptr && Utf8(task->GetName()) == name) {
                return task;
            }
        }
        return nullptr;
    }
    // The names of the resources assigned to the task, sorted.
    std::vector<std::string> AssignedTo(IQPTask* task) const {
        std::vector<std::string> names;
        for (auto it =
                 GetAssignmentManager(document.GetObjectManager())->CreateIteratorByTask(task);
             !it.IsDone(); it.Next()) {
            names.push_back(Utf8(it.GetCurrent()->GetResource()->GetName()));
        }
        // Sorting makes lists from two documents comparable whatever order their assignments are
        // stored in. Duplicates stay, so a resource assigned twice would show.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Covers the whole document and not one project. Repeated names are kept on purpose of the
    // comparison: if a paste made the electrician a second time, the list would have one entry too
    // many and the test would fail.
    std::vector<std::string> ResourceNames() const {
        std::vector<std::string> names;
        for (auto it = GetResourceManager(document.GetObjectManager())->CreateIterator();
             !it.IsDone(); it.Next()) {
            names.push_back(Utf8(it.GetCurrent()->GetName()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The pointers below are borrowed from this document and Plan never deletes them, so they are
    // good only as long as the document keeps the objects.
    CQPDocument document;
    IQPProject* project = nullptr;
    CQPGanttViewData* view = nullptr;
    CQPGanttController* gantt = nullptr;
};

// Reads attribute 5, the same one the owner sets. A null style, a missing attribute or one of
// another type gives a default KV_COLOR instead of a crash, so the caller's comparison decides.
KV_COLOR Colour(IZRStyle* style) {
    auto* attrib =
        style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(5, true, true)) : nullptr;
    return attrib ? attrib->GetColor() : KV_COLOR();
}

// Null when the chart has no entry for the task, or when the entry has no row; the owner reports
// that as "no such task".
CZRGridControlRow* TaskRow(CQPGanttController* gantt, IQPTask* task) {
    const QPGanttTaskEntry* entry = gantt->FindTaskEntry(task);
    return entry && entry->row ? entry->row->GetHeldRow() : nullptr;
}

CQLDTaskDrawing* TaskBar(CQPGanttController* gantt, IQPTask* task) {
    const QPGanttTaskEntry* entry = gantt->FindTaskEntry(task);
    return entry ? entry->bar : nullptr;
}

// The lines of a helper's input, read as they come while its event loop serves the clipboard.
void OnEachLine(QObject* context, const std::function<void(const std::string&)>& handle) {
    // The notifier is a child of the context and goes with it. One activation reads one line,
    // while stdio may take in more of the pipe than it returns, so the sender must wait for an
    // answer before it writes the next command, as Helper::Ask does.
    auto* notifier = new QSocketNotifier(fileno(stdin), QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, handle] {
        char line[256];
        if (fgets(line, sizeof line, stdin) == nullptr) {
            // At end of input the descriptor stays readable, so the notifier would fire again and
            // again unless switched off. Quitting makes exec return, and the helper process ends.
            notifier->setEnabled(false);
            QApplication::quit();
            return;
        }
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        handle(text);
    });
}

// Standard output is a pipe here and therefore fully buffered; without the flush the line would
// stay in this process while the parent waits for it.
void Say(const char* text) {
    printf("%s\n", text);
    fflush(stdout);
}

// If the plan does not open, the process ends before it says "ready". The parent's Line then
// returns an empty string without waiting out its time limit, and the reason appears on the
// forwarded error output.
int RunOwner() {
    Plan plan;
    if (!plan.Open(true)) {
        fprintf(stderr, "the owner could not open the example project\n");
        return 2;
    }
    CQPGanttController* gantt = plan.gantt;
    CZRGridKernel* grid_kernel = plan.view->GetGridKernel();
    CZRStateUndoManager* undo = plan.document.GetStateUndoManager();
    QObject context;
    // The handler captures the locals by reference. They stay alive because exec below returns
    // only when the helper is finishing. A command that is neither "tasks" nor "project" gets no
    // answer.
    OnEachLine(&context, [&](const std::string& command) {
        if (command == "tasks") {
            CZRGridControl* grid = gantt->GetGridControl();
            grid->ClearSelection();
            bool first = true;
            for (const char* name : kCopiedTasks) {
                IQPTask* task = plan.FindTask(plan.project, name);
                CZRGridControlRow* row = task ? TaskRow(gantt, task) : nullptr;
                if (row == nullptr) {
                    Say("no such task");
                    return;
                }
                if (first) {
                    // Both colour changes go into one undo group. The row belongs to the grid's
                    // context and the bar to the drawing's, so each is changed inside an update of
                    // its own context.
                    undo->BeginGroup();
                    grid_kernel->GetContext()->BeginUpdate();
                    // The colour goes into the row's own style, so rows on the shared default
                    // style keep theirs. The test relies on this when it expects the second task's
                    // row to have the default style.
                    dynamic_cast<IZRStyleAttribColor*>(
                        row->GetOwnStyle()->FindAttrib(5, true, true))
                        ->SetColor(KV_COLOR(kRowColour));
                    grid_kernel->GetContext()->EndUpdate();
                    {
                        // The extra braces end the bracket's life, and with it the drawing update,
                        // before the undo group is closed.
                        hmp::drawing::UpdateBracket lock(gantt->GetDrawManager()->GetContext());
                        dynamic_cast<IZRStyleAttribColor*>(
                            TaskBar(gantt, task)->GetOwnStyle()->FindAttrib(5, true, true))
                            ->SetColor(KV_COLOR(kBarColour));
                    }
                    undo->EndGroup();
                }
                // A click on the first, a Ctrl+click on the second.
                if (first) {
                    grid->SetFocusCell(row->GetShownPosition(), 1, true, true);
                } else {
                    grid->SelectCell(row->GetShownPosition(), 1);
                }
                first = false;
            }
            gantt->CopySelectedTasks();
            Say("copied tasks");
        } else if (command == "project") {
            CQPSheetController* sheet = plan.ProjectSheet();
            CZRGridControlRow* row = sheet->FindRow(plan.project);
            if (row == nullptr) {
                Say("no project row");
                return;
            }
            undo->BeginGroup();
            sheet->GetGridKernel()->GetContext()->BeginUpdate();
            dynamic_cast<IZRStyleAttribColor*>(row->GetOwnStyle()->FindAttrib(5, true, true))
                ->SetColor(KV_COLOR(kProjectRowColour));
            sheet->GetGridKernel()->GetContext()->EndUpdate();
            undo->EndGroup();
            sheet->GetGridControl()->ClearSelection();
            sheet->GetGridControl()->SelectRow(row->GetShownPosition());
            sheet->CopySelected();
            Say("copied project");
        }
    });
    Say("ready");
    return QApplication::exec();
}

int RunNoise() {
    auto* data = new QMimeData;
    const std::vector<uint8_t> bytes = Noise();
    // The format name must be the same as the one the test reads back from the clipboard while it
    // waits for these bytes.
    data->setData(QStringLiteral("application/x-halvermoore-CBF_QP_PROJECT"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    QObject context;
    // Lines are ignored; the reader is there only to notice the end of input and quit.
    OnEachLine(&context, [](const std::string&) {});
    Say("offered");
    return QApplication::exec();
}

// A helper process, ended (its input closed, then killed when it lingers) when it goes.
class Helper {
public:
    // Starts this same executable with two arguments, which main recognises as a role. Error
    // output goes straight to the test's own, so diagnostics cannot be mistaken for answers read
    // by Line.
    explicit Helper(const char* role) {
        process_.setProgram(QApplication::applicationFilePath());
        process_.setArguments({QStringLiteral("--role"), QString::fromLatin1(role)});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Helper() {
        // Closing the channel is the helper's signal to quit, through the end-of-input branch of
        // OnEachLine. With the two time limits, a stuck helper holds the test up for about 15
        // seconds at most.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The next line the helper writes; empty when none comes in time.
    std::string Line() {
        QElapsedTimer clock;
        clock.start();
        // Waits in steps of at most half a second, so a helper that has ended is noticed early and
        // not after the full 30 seconds. An empty result means no line came, which never equals
        // the answers the test expects.
        while (!process_.canReadLine() && clock.elapsed() < 30000 &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(500);
        }
        return process_.canReadLine() ? process_.readLine().trimmed().toStdString() : std::string();
    }
    // Sends one command and blocks until its answer, which keeps commands and answers in step.
    std::string Ask(const char* command) {
        process_.write(QByteArray(command) + "\n");
        process_.waitForBytesWritten(5000);
        return Line();
    }

private:
    QProcess process_;
};

// Holds the receiving side: "own" is pasted into, and "example" is a separate import of what the
// owner copies from, so results are compared with a source the pastes do not touch.
class ClipboardProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are recorded and not shown, so a failed paste cannot block the test and
        // the test can count them. The service takes ownership; the raw pointer is for use only
        // until TearDown replaces the box.
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        ASSERT_TRUE(own.Open(false));
        ASSERT_TRUE(example.Open(true));
    }
    void TearDown() override { hmp::platform::SetMessageBoxService(nullptr); }

    // Commands as the frames run them.
    SQPCommandState GanttPaste() {
        // The command object is built anew for each query, so repeated polling asks for the
        // current state each time.
        return CQPGanttControllerCommands(own.gantt, nullptr).UpdateGanttCommand(kCmdEditPaste);
    }
    std::unique_ptr<CQPSheetFrameCommands> ProjectCommands() {
        CQPSheetFrameCommands::Site site;
        CQPSheetController* sheet = own.ProjectSheet();
        // The sheet pointer is captured by value because the lambda outlives this function. The
        // other two callbacks do nothing, as the test only pastes.
        site.controller = [sheet] { return sheet; };
        site.show_project = [](int32_t) {};
        site.print = [](int32_t) {};
        return std::make_unique<CQPSheetFrameCommands>(EQPSheetKind::kProjects, std::move(site));
    }
    bool ProjectPasteEnabled() {
        // The state counts only when the command was handled at all, so both results are needed.
        SQPCommandState state;
        return ProjectCommands()->UpdateCommand(kCmdEditPaste, state) && state.enabled;
    }
    // The desktop answers another process's copy at once, but give it a moment.
    static bool Eventually(const std::function<bool()>& check) {
        QElapsedTimer clock;
        clock.start();
        // The check runs once before any waiting. qWait processes events between tries, which lets
        // news of another process's copy arrive; a plain sleep would not.
        while (!check()) {
            if (clock.elapsed() > 5000) {
                return false;
            }
            QTest::qWait(50);
        }
        return true;
    }
    int32_t Steps() { return own.document.GetStateUndoManager()->GetUndoCount(); }

    Plan own;
    Plan example;  // what the owner starts from, to compare with
    hmp::platform::RecordingMessageBox* messages = nullptr;
};

TEST_F(ClipboardProcessesTest,
       TasksAndAProjectCopiedInOneProcessPasteInAnotherAndNoiseChangesNothing) {
    // The copies must really pass through an X server, so a run on another Qt platform plugin
    // fails at once.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Neither kind may be on offer at the start. A copy left on the display's clipboard would fail
    // here, and would also make the later waits meaningless.
    EXPECT_FALSE(GanttPaste().enabled);
    EXPECT_FALSE(ProjectPasteEnabled());

    Helper owner("owner");
    ASSERT_EQ(owner.Line(), "ready");

    // Two tasks, with their resources, row and bar colours.
    ASSERT_EQ(owner.Ask("tasks"), "copied tasks");
    ASSERT_TRUE(Eventually([this] { return GanttPaste().enabled; }));
    EXPECT_FALSE(ProjectPasteEnabled());
    // The difference shows that tasks, resources and colours come in as a single undo step.
    int32_t steps = Steps();
    CQPGanttControllerCommands(own.gantt, nullptr).RunGanttCommand(kCmdEditPaste);
    EXPECT_TRUE(messages->Calls().empty());
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Plan::Outline(own.project), "1 Install lighting\n1 Data cabling\n");
    for (const char* name : kCopiedTasks) {
        IQPTask* pasted = own.FindTask(own.project, name);
        ASSERT_NE(pasted, nullptr) << name;
        EXPECT_EQ(own.AssignedTo(pasted),
                  example.AssignedTo(example.FindTask(example.project, name)))
            << name;
        ASSERT_NE(TaskRow(own.gantt, pasted), nullptr) << name;
        ASSERT_NE(TaskBar(own.gantt, pasted), nullptr) << name;
    }
    // The electrician works on both and comes over once.
    EXPECT_EQ(own.ResourceNames(), (std::vector<std::string>{"Electrician", "IT consultant"}));
    IQPTask* lighting = own.FindTask(own.project, kCopiedTasks[0]);
    IQPTask* cabling = own.FindTask(own.project, kCopiedTasks[1]);
    EXPECT_TRUE(Colour(TaskRow(own.gantt, lighting)->GetStyle()).IsEqual(KV_COLOR(kRowColour)));
    EXPECT_TRUE(
        Colour(TaskBar(own.gantt, lighting)->GetStyle(false)).IsEqual(KV_COLOR(kBarColour)));
    // Compares pointers and not colours: the uncoloured task's row must use the default style
    // object itself, not a style of its own that looks the same.
    EXPECT_EQ(TaskRow(own.gantt, cabling)->GetStyle(),
              own.gantt->GetGridControl()->GetStyleManager()->GetDefaultStyle());

    // The project with its whole outline, its row colour and a Gantt chart of its own.
    ASSERT_EQ(owner.Ask("project"), "copied project");
    // Project paste was disabled while the tasks were on the clipboard, so its becoming enabled
    // shows that the new copy has replaced them.
    ASSERT_TRUE(Eventually([this] { return ProjectPasteEnabled(); }));
    EXPECT_FALSE(GanttPaste().enabled);
    const std::vector<IQPProject*> before = own.Projects();
    steps = Steps();
    ProjectCommands()->RunCommand(kCmdEditPaste);
    EXPECT_TRUE(messages->Calls().empty());
    EXPECT_EQ(Steps(), steps + 1);
    std::vector<IQPProject*> after = own.Projects();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Taking the last entry relies on new projects being added at the end; the size check above
    // makes sure there is exactly one new one.
    IQPProject* pasted = after.back();
    EXPECT_EQ(pasted->GetName(), example.project->GetName());
    EXPECT_EQ(Plan::Outline(pasted), Plan::Outline(example.project));
    const std::string survey = "Survey the site";
    EXPECT_EQ(own.AssignedTo(own.FindTask(pasted, survey)),
              example.AssignedTo(example.FindTask(example.project, survey)));
    // Its resources join those the tasks brought: equal ones are not made twice.
    EXPECT_EQ(own.ResourceNames(), example.ResourceNames());
    CZRGridControlRow* row = own.ProjectSheet()->FindRow(pasted);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Colour(row->GetStyle()).IsEqual(KV_COLOR(kProjectRowColour)));
    // The pasted row colour must not spread to the project that was already in the list.
    EXPECT_EQ(own.ProjectSheet()->FindRow(own.project)->GetStyle(),
              own.ProjectSheet()->GetGridControl()->GetStyleManager()->GetDefaultStyle());
    CQPGanttController* chart = own.Gantt(pasted);
    ASSERT_NE(chart, nullptr);
    // This count includes the root, which Outline leaves out, so the chart is expected to have an
    // entry for the root as well.
    size_t items = 0;
    for (auto it = pasted->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
         it.Next()) {
        ++items;
    }
    EXPECT_EQ(chart->GetRecord()->tasks.size(), items);

    // Another program's bytes under the project format change nothing.
    Helper noise("noise");
    ASSERT_EQ(noise.Line(), "offered");
    const std::vector<uint8_t> offered = Noise();
    // Waiting for paste to become enabled would prove nothing here, as the owner's project copy
    // has already enabled it. Comparing the bytes themselves shows that the noise has taken its
    // place.
    ASSERT_TRUE(Eventually([&offered] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QByteArray bytes =
            data ? data->data(QStringLiteral("application/x-halvermoore-CBF_QP_PROJECT"))
                 : QByteArray();
        return bytes.size() == static_cast<qsizetype>(offered.size()) &&
               std::memcmp(bytes.constData(), offered.data(), offered.size()) == 0;
    }));
    // Paste is still enabled with random bytes on offer, so the state does not depend on valid
    // contents; they are turned down only when the command runs.
    ASSERT_TRUE(ProjectPasteEnabled());
    const std::string outline = Plan::Outline(own.project);
    const std::vector<std::string> resources = own.ResourceNames();
    steps = Steps();
    ProjectCommands()->RunCommand(kCmdEditPaste);
    EXPECT_EQ(own.Projects(), after);
    EXPECT_EQ(Plan::Outline(own.project), outline);
    EXPECT_EQ(own.ResourceNames(), resources);
    // A refused paste leaves no undo step, and the user gets exactly one message; none had been
    // recorded before this point.
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(messages->Calls().size(), 1u);
    // The clipboard must be closed after a failed paste too, not only after one that succeeds.
    EXPECT_FALSE(GetClipboardController().IsOpen());
}

}  // namespace

int main(int argc, char** argv) {
    // The application object comes first because the clipboard needs it. It also removes the
    // arguments Qt handles itself from argc and argv, so the role check below sees only the rest.
    QApplication app(argc, argv);
    // Clipboard and formats are set up before the roles branch off, so the test and its helpers
    // work with the same registrations.
    hmp::qt::InstallQtClipboard();
    hmp::views::RegisterClipboardFormats();
    if (argc == 3 && std::strcmp(argv[1], "--role") == 0) {
        if (std::strcmp(argv[2], "owner") == 0) {
            return RunOwner();
        }
        if (std::strcmp(argv[2], "noise") == 0) {
            return RunNoise();
        }
        // An unknown role ends with an error code; falling through would run the whole test inside
        // a helper.
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
