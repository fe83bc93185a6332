/*
 * Checks the document, the application's document wrapper, the application object and the table of
 * application information without any user interface. Small subclasses replace the hooks that the
 * framework calls, count the calls and return what a test asks for. In the document tests a
 * controller owned by the document makes the undo manager, and the document forwards its undo
 * calls to it. Destructors write to a shared log, which makes the order of deletion testable.
 */
#include "framework/kernel/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/application.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/application_info.h"
#include "tests/framework/temp_folder.h"

namespace {

using Log = std::vector<std::string>;

// Writes to the log while being destroyed, so the log must outlive the manager.
class CLoggedUndoManager : public CZRStateUndoManager {
public:
    explicit CLoggedUndoManager(Log* log) : log_(log) {}
    ~CLoggedUndoManager() override { log_->push_back("undo manager deleted"); }

private:
    Log* log_;
};

// Makes undo managers as the project's controller does: a state-undo manager with the depth
// limit 30, and none for a document that has one already or for no document at all.
class CTestController : public IZRDocumentController {
public:
    explicit CTestController(Log* log) : log_(log) {}
    ~CTestController() override { log_->push_back("controller deleted"); }

    IZRDocument* GetControlledDocument() const override { return document; }
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override {
        // The cast gives null both for no document and for one of another type, so one test covers
        // the two cases.
        auto* owner = dynamic_cast<CZRDocument*>(document);
        if (!owner || dynamic_cast<CZRStateUndoManager*>(owner->GetUndoManager())) {
            return nullptr;
        }
        auto manager = std::make_unique<CLoggedUndoManager>(log_);
        manager->SetLimit(30);
        // Counts only managers really handed out; a refused request leaves it as it is.
        ++made;
        return manager;
    }

    // Points back to the document that owns this controller, so it must not own it in turn. While
    // it is null, CreateUndoManager() makes nothing.
    IZRDocument* document = nullptr;
    int made = 0;

private:
    Log* log_;
};

// A document that saves by answering what the test asks, with a path and save data to start.
class CSavingDocument : public CZRDocument {
public:
    using CZRDocument::CZRDocument;
    bool DoSave() override {
        // Failed saves count as well, so the counter tells whether a save was attempted at all.
        ++saves;
        return save_succeeds;
    }
    // Gives the document the path that SaveAs() requires before it attempts a save.
    void Open(const char16_t* path, void* data) {
        SetPathName(path);
        SetSaveData(data);
    }
    bool save_succeeds = true;
    int saves = 0;
};

// Ties a document and its controller together in both directions. The log is declared first and so
// destroyed last, because both the undo manager and the controller write to it from their
// destructors.
struct DocumentWithController {
    Log log;
    CTestController* controller = nullptr;
    std::unique_ptr<CSavingDocument> document;

    DocumentWithController() {
        auto owned = std::make_unique<CTestController>(&log);
        // The raw pointer is taken before ownership moves into the document. It stays valid as
        // long as the document lives.
        controller = owned.get();
        document = std::make_unique<CSavingDocument>(std::move(owned));
        // Has to be set before a test calls NewDocument(), or the controller would refuse to make
        // an undo manager.
        controller->document = document.get();
    }
};

// Records one undoable step directly on the history.
class CNoteCommand : public IZRCommand {
public:
    const char16_t* GetName() const override { return u"note"; }
    bool Redo() override { return true; }
    bool Undo() override { return true; }
};

// A failed ASSERT_TRUE leaves only this helper and not the calling test. The manager must also be
// an IZRCommandUndoManager, since the result of the cast is used unchecked.
void AddStep(IZRUndoManager* manager) {
    ASSERT_TRUE(dynamic_cast<IZRCommandUndoManager*>(manager)->AddCommand(
        std::make_unique<CNoteCommand>()));
}

TEST(Document, OwnsTheUndoManagerItsControllerMadeAndDeletesItFirst) {
    DocumentWithController fixture;
    // Constructing the document does not yet ask the controller; NewDocument() does.
    EXPECT_EQ(fixture.document->GetUndoManager(), nullptr);
    ASSERT_TRUE(fixture.document->NewDocument());
    IZRUndoManager* first = fixture.document->GetUndoManager();
    ASSERT_NE(dynamic_cast<CZRStateUndoManager*>(first), nullptr);
    EXPECT_EQ(fixture.document->GetUndoLimit(), 30);
    EXPECT_EQ(fixture.document->GetDocumentController(), fixture.controller);
    EXPECT_EQ(fixture.document->GetDocument(), fixture.document.get());

    // A second initialisation replaces the manager: the old one goes before the controller is
    // asked, so the controller makes a new one.
    ASSERT_TRUE(fixture.document->InitDocument());
    EXPECT_EQ(fixture.controller->made, 2);
    EXPECT_EQ(fixture.log, Log{"undo manager deleted"});
    EXPECT_NE(fixture.document->GetUndoManager(), nullptr);
    // The controller refuses a document that already has one.
    EXPECT_EQ(fixture.document->CreateUndoManager(), nullptr);

    // Drops the entry of the replaced manager, so the log then shows only what destroying the
    // document does.
    fixture.log.clear();
    fixture.document.reset();
    EXPECT_EQ(fixture.log, (Log{"undo manager deleted", "controller deleted"}));
}

TEST(Document, UndoOperationsForwardToTheUndoManager) {
    DocumentWithController fixture;
    CZRDocument& document = *fixture.document;
    // Without an undo manager they do nothing and answer false or 0.
    EXPECT_FALSE(document.Undo());
    EXPECT_FALSE(document.SetUndoLimit(5));
    EXPECT_FALSE(document.IsUndoEnabled());
    EXPECT_EQ(document.GetRedoCount(), 0);
    document.BeginUndoGroup();
    EXPECT_FALSE(document.IsUndoGroupOpen());
    document.ClearModified();

    document.NewDocument();
    IZRUndoManager* manager = document.GetUndoManager();
    EXPECT_TRUE(document.IsUndoEnabled());
    document.DisableUndo();
    EXPECT_FALSE(manager->IsEnabled());
    document.EnableUndo();
    EXPECT_TRUE(document.SetUndoLimit(5));
    EXPECT_EQ(manager->GetLimit(), 5);

    document.BeginUndoGroup();
    EXPECT_TRUE(document.IsUndoGroupOpen());
    AddStep(manager);
    document.EndUndoGroup();
    EXPECT_FALSE(document.IsUndoGroupOpen());
    // Steps in a cancelled group leave nothing behind. With one step from the closed group and one
    // added on its own, two steps remain: DoUndo() and Undo() take one each, and the redo count is
    // 2.
    document.BeginUndoGroup();
    AddStep(manager);
    document.CancelUndoGroup();
    AddStep(manager);
    EXPECT_TRUE(document.CanUndo());
    EXPECT_TRUE(document.DoUndo());
    EXPECT_TRUE(document.Undo());
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(document.GetRedoCount(), 2);
    EXPECT_TRUE(document.CanRedo());
    EXPECT_TRUE(document.DoRedo());
    EXPECT_TRUE(document.Redo());
    EXPECT_EQ(document.GetRedoCount(), 0);
    document.ClearUndo();
    EXPECT_FALSE(document.CanUndo());
}

TEST(Document, ClearModifiedAndCloseClearTheFlagAndTheHistory) {
    DocumentWithController fixture;
    CZRDocument& document = *fixture.document;
    document.NewDocument();
    // Runs the same scenario through ClearModified() first and CloseDocument() second, on the same
    // document.
    for (bool close : {false, true}) {
        document.SetModified(true);
        AddStep(document.GetUndoManager());
        AddStep(document.GetUndoManager());
        // Undoing one of the two steps leaves one on each side, so both the undo and the redo
        // history have something to lose.
        document.Undo();
        ASSERT_TRUE(document.CanUndo() && document.CanRedo());
        if (close) {
            document.CloseDocument();
        } else {
            document.ClearModified();
        }
        EXPECT_FALSE(document.IsModified());
        EXPECT_FALSE(document.CanUndo());
        EXPECT_FALSE(document.CanRedo());
    }
}

TEST(Document, SaveAsNeedsAPathAndPutsTheOldOneBackWhenTheSaveFails) {
    DocumentWithController fixture;
    CSavingDocument& document = *fixture.document;
    int data = 0;
    int other = 0;
    // Without a current path the call is refused before DoSave() is reached, so the counter stays
    // 0 and neither the path nor the data is taken over.
    EXPECT_FALSE(document.SaveAs(u"/tmp/plan.hmp", &data));  // no path yet
    EXPECT_EQ(document.GetPathName(), nullptr);
    EXPECT_EQ(document.GetSaveData(), nullptr);
    EXPECT_EQ(document.saves, 0);
    EXPECT_FALSE(document.LoadDocument(u"/tmp/plan.hmp", &data));
    EXPECT_FALSE(document.OpenDocument(u"/tmp/plan.hmp", &data));

    document.Open(u"/tmp/old.hmp", &data);
    // DoSave() is reached here and fails, so both the path and the save data must return to their
    // former values.
    document.save_succeeds = false;
    EXPECT_FALSE(document.SaveDocument(u"/tmp/new.hmp", &other));
    EXPECT_EQ(std::u16string(document.GetPathName()), u"/tmp/old.hmp");
    EXPECT_EQ(document.GetSaveData(), &data);

    document.save_succeeds = true;
    EXPECT_TRUE(document.SaveAs(u"/tmp/new.hmp", &other));
    EXPECT_EQ(std::u16string(document.GetPathName()), u"/tmp/new.hmp");
    EXPECT_EQ(document.GetSaveData(), &other);
    // One failed and one successful save; the refused call at the start is not among them.
    EXPECT_EQ(document.saves, 2);
}

TEST(Document, HoldsPrintingPropertiesWithTheirDefaultsAndPageDefaults) {
    DocumentWithController fixture;
    CZRDocument& document = *fixture.document;
    CZRPrintingProperties* printing = document.GetPrintingProperties();
    // Asking twice must give the same object, so settings changed through the pointer stay with
    // the document.
    ASSERT_EQ(printing, document.GetPrintingProperties());
    EXPECT_EQ(printing->scaling_mode, 0);
    EXPECT_EQ(printing->landscape, 0);
    EXPECT_EQ(printing->pages_wide, 1);
    EXPECT_EQ(printing->pages_tall, 1);
    EXPECT_FALSE(printing->border);
    EXPECT_EQ(printing->left_margin, 0.0);
    EXPECT_EQ(printing->bottom_margin, 0.0);
    EXPECT_TRUE(printing->header_text.empty());

    document.SetPageDefaults(21.0, 29.7);
    double first = 0;
    double second = 0;
    document.GetPageDefaults(first, second);
    EXPECT_EQ(first, 21.0);
    EXPECT_EQ(second, 29.7);

    EXPECT_TRUE(document.IsKindOf(ZR_CLASS_ID(IZRDocumentController)));
    EXPECT_TRUE(document.IsKindOf(ZR_CLASS_ID(IZRDocumentDelegate)));
    // The object is a CSavingDocument, but that class adds no type descriptor of its own, so the
    // one of CZRDocument is reported.
    EXPECT_EQ(document.GetTypeDescriptor(), ZR_CLASS_ID(CZRDocument));
}

// The application document: makes a plain framework document and counts how often.
class CTestAppDocument : public CWZRDocument {
public:
    // Passes no controller, so the document made here has nothing to make an undo manager for it.
    std::unique_ptr<IZRDocument> CreateFrameworkDocument() override {
        ++created;
        return std::make_unique<CZRDocument>(nullptr);
    }
    int created = 0;
};

TEST(ApplicationDocument, MakesItsFrameworkDocumentOnceAndCountsItsChanges) {
    CTestAppDocument document;
    EXPECT_EQ(document.GetFrameworkDocument(), nullptr);
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(document.OnNewDocument());
    IZRDocument* framework = document.GetFrameworkDocument();
    ASSERT_NE(framework, nullptr);
    // A second new document must reuse the framework document, so the pointer stays the same and
    // created stays 1.
    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_EQ(document.GetFrameworkDocument(), framework);
    EXPECT_EQ(document.created, 1);

    EXPECT_FALSE(document.IsModified());
    framework->SetModified(true);  // recorded only in the framework document
    EXPECT_TRUE(document.IsModified());
    // Clears the framework document's flag again, so the last check depends on the application
    // document's own flag alone.
    framework->SetModified(false);
    document.SetModifiedFlag(true);
    EXPECT_TRUE(document.IsModified());
}

TEST(ApplicationDocument, OpenNeedsAReadableFile) {
    hmp::test::TempFolder folder;
    CTestAppDocument document;
    EXPECT_FALSE(document.OnOpenDocument(folder.Wide("missing.hmp").c_str()));
    EXPECT_FALSE(document.OnOpenDocument(folder.Wide("").c_str()));  // a folder
    EXPECT_FALSE(document.OnOpenDocument(nullptr));
    // None of the three refused paths may have created a framework document along the way.
    EXPECT_EQ(document.GetFrameworkDocument(), nullptr);

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(folder.Path("plan.hmp")) << "x";
    // Set beforehand to show that a successful open clears it.
    document.SetModifiedFlag(true);
    ASSERT_TRUE(document.OnOpenDocument(folder.Wide("plan.hmp").c_str()));
    EXPECT_NE(document.GetFrameworkDocument(), nullptr);
    EXPECT_FALSE(document.IsModified());
}

// --- Application ------------------------------------------------------------------------------

class CTestApplication : public CZRApplication {
public:
    bool InitInstance() override { return init; }
    bool ProcessCommandLine() override { return command_line; }
    bool StartDefault() override { return start_default; }
    // Returns false on purpose: OnExit() must still answer true, and the counter shows that the
    // hook was called.
    bool ExitInstance() override {
        ++exits;
        return false;
    }
    bool init = true;
    bool command_line = false;
    bool start_default = true;
    int exits = 0;
};

// Starting takes InitInstance() and at least one of the other two hooks. For example, true, true,
// false starts through the command line, while true, false, false and false, true, true do not
// start.
TEST(Application, StartNeedsTheFirstConditionAndOneOfTheOthers) {
    struct Case {
        bool init;
        bool command_line;
        bool start_default;
        bool starts;
    };
    const Case cases[] = {
        {true, false, true, true},  {true, true, false, true}, {true, false, false, false},
        {false, true, true, false}, {true, true, true, true},
    };
    for (const Case& c : cases) {
        CTestApplication application;
        application.init = c.init;
        application.command_line = c.command_line;
        application.start_default = c.start_default;
        EXPECT_EQ(application.OnStart(), c.starts) << c.init << c.command_line << c.start_default;
        EXPECT_TRUE(application.OnExit());  // whatever the exit hook answers
        EXPECT_EQ(application.exits, 1);
    }
    // The base class's own hooks must be enough to start and exit.
    CZRApplication plain;
    EXPECT_TRUE(plain.OnStart());
    EXPECT_TRUE(plain.OnExit());
    EXPECT_TRUE(plain.IsKindOf(ZR_CLASS_ID(IZRApplicationDelegate)));
}

TEST(Application, ProcessWideObjectIsMadeOnceAndIsNotTheStartUpOne) {
    // Constructed directly, so it must not become the object that GetZRApplication() hands out.
    CZRApplication own;  // the start-up's own instance
    CZRApplication* shared = GetZRApplication();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, &own);
    EXPECT_EQ(GetZRApplication(), shared);
    CZRPrinterInfo* printer = shared->GetPrinterInfo();
    EXPECT_EQ(printer->printer_dpi_x, 0.0);
    EXPECT_EQ(printer->printable_height_pixels, 0.0);

    // Deleted early (as the exit sweep would): the next call makes a new one.
    const int living = hmp::kernel::AutoReleaseObjectCount();
    delete shared;
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), living - 1);
    EXPECT_NE(GetZRApplication(), nullptr);
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), living);
}

TEST(ApplicationInfo, MissingKeyReadsEmptyAndTheNameIsReplaced) {
    // A key with no entry gives an empty string and not an error.
    EXPECT_EQ(GetApplicationInfo(77), u"");
    SetApplicationName(kApplicationNameKey, u"Halvermoore Project 3");
    EXPECT_EQ(GetApplicationInfo(kApplicationNameKey), u"Halvermoore Project 3");
    SetApplicationName(kApplicationNameKey, u"Other");
    EXPECT_EQ(GetApplicationInfo(kApplicationNameKey), u"Other");
}

}  // namespace
