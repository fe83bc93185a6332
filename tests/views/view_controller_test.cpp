// The view controller base: the active controller, the active filter, event handling across
// deletion and undo, the printing flag and the constructor's two flags.

#include "views/view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/class_ids.h"
#include "model/kernel_factory.h"
#include "model/resources/resource_manager_interface.h"
#include "views/view_document.h"

namespace {

// Checks the base class of the view controllers through a subclass that writes its callbacks to a
// shared log, so that both the calls and their order can be compared. The active controller is
// static state of the base class and carries over between tests, so a test has to leave none
// active. The fake document supplies a real kernel, undo manager and broadcaster, and a change to
// its kernel reaches the controllers that chose to listen as one batch.
class FakeDocument : public IQPViewDocument {
public:
    FakeDocument() : kernel_(CreateProjectKernel(&undo_)) {}
    // Without this the broadcaster, declared after the kernel, would be destroyed before it. Here
    // the kernel goes while both the broadcaster and the undo manager still exist.
    ~FakeDocument() override { kernel_.reset(); }

    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }

    CZRStateUndoManager& Undo() { return undo_; }
    // One resource created in its own transaction: one batch of kernel events.
    void PostAnEvent() {
        auto* resources = dynamic_cast<IQPResourceManager*>(
            kernel_->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
        // The creation is also an undo step, which a test has to undo before it reaches an older
        // one.
        kernel_->BeginTransaction();
        resources->CreateResource(1, false);
        kernel_->EndTransaction();
    }

private:
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    CZRBroadcaster broadcaster_;
    bool printing_ = false;
};

// Writes what happens to it into a shared log, prefixed with its name.
class LoggingController : public CQPViewController {
public:
    // The defaults give no document, no undo registration and no listening, which is enough for
    // the activation and filter tests. The log is held by reference and must outlive the
    // controller.
    LoggingController(const std::string& name, std::vector<std::string>& log,
                      IQPViewDocument* document = nullptr, bool register_undo = false,
                      bool listen = false)
        : CQPViewController(document, register_undo, listen), name_(name), log_(log) {}

    int32_t OnBatchBegin(const Batch&) override { return 0; }
    // Only the end of a batch is logged, so one transaction gives one line however many events it
    // holds.
    int32_t OnBatchEnd(const Batch&) override {
        log_.push_back(name_ + " batch");
        return 0;
    }
    int32_t OnEvent(const Event&) override { return 0; }
    void RefreshView() override { log_.push_back(name_ + " refresh"); }
    // Accepts even indexes. In C++ -1 % 2 is -1, so this would refuse -1; clearing the filter must
    // therefore work without its consent.
    bool CanApplyFilter(int32_t index) override { return index % 2 == 0; }
    void OnActivate() override { log_.push_back(name_ + " activate"); }
    void OnDeactivate() override { log_.push_back(name_ + " deactivate"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(ViewController, OnlyOneControllerIsActive) {
    Log log;
    LoggingController a("A", log);
    // On the heap, so that it can be destroyed while it is the active one.
    auto b = std::make_unique<LoggingController>("B", log);

    CQPViewController::ActivateController(&a, true);
    CQPViewController::ActivateController(b.get(), true);
    EXPECT_EQ(log, (Log{"A activate", "A deactivate", "B activate"}));
    EXPECT_EQ(CQPViewController::GetActiveController(), b.get());

    // Deactivating one that is not active changes nothing.
    log.clear();
    CQPViewController::ActivateController(&a, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(CQPViewController::GetActiveController(), b.get());

    // Destroying the active one leaves none.
    b.reset();
    // Otherwise the static pointer would refer to a destroyed object.
    EXPECT_EQ(CQPViewController::GetActiveController(), nullptr);

    CQPViewController::ActivateController(&a, true);
    CQPViewController::ActivateController(&a, false);
    // The log was last cleared before B was destroyed, so this also shows that destroying the
    // active controller logs no deactivation.
    EXPECT_EQ(log, (Log{"A activate", "A deactivate"}));
    EXPECT_EQ(CQPViewController::GetActiveController(), nullptr);
}

TEST(ViewController, SetActiveFilterAppliesOnlyWhatTheViewAccepts) {
    Log log;
    LoggingController view("V", log);
    EXPECT_EQ(view.GetActiveFilter(), -1);

    view.SetActiveFilter(3);  // refused
    EXPECT_EQ(view.GetActiveFilter(), -1);
    EXPECT_TRUE(log.empty());

    view.SetActiveFilter(4);
    EXPECT_EQ(view.GetActiveFilter(), 4);
    EXPECT_EQ(log, (Log{"V refresh"}));

    view.SetActiveFilter(5);  // refused: the filter stays
    EXPECT_EQ(view.GetActiveFilter(), 4);
    EXPECT_EQ(log.size(), 1u);

    view.SetActiveFilter(-1);
    view.SetActiveFilter(-1);  // clearing always refreshes
    EXPECT_EQ(view.GetActiveFilter(), -1);
    // One refresh for filter 4 and one for each of the two clearings; the refused 3 and 5 add
    // none.
    EXPECT_EQ(log, (Log{"V refresh", "V refresh", "V refresh"}));
}

TEST(ViewController, AnUndoThatBringsAControllerBackTurnsItsEventHandlingOn) {
    FakeDocument document;
    Log log;
    document.Undo().BeginGroup();
    auto* view = new LoggingController("V", log, &document, true, true);  // owned by the undo
    document.Undo().EndGroup();
    // Drops the creation step, so that no undo below can reach it.
    document.Undo().ClearAll();
    document.PostAnEvent();
    EXPECT_EQ(log, (Log{"V batch"}));

    document.Undo().BeginGroup();
    view->MarkDeleted();
    document.Undo().EndGroup();
    EXPECT_FALSE(view->IsHandlingEvents());
    log.clear();
    // Adds a step on top of the deletion, hence the two undos that follow.
    document.PostAnEvent();
    EXPECT_TRUE(log.empty());

    // Undo the event's step, then the deletion.
    ASSERT_TRUE(document.Undo().Undo());
    ASSERT_TRUE(document.Undo().Undo());
    EXPECT_FALSE(view->IsDeleted());
    EXPECT_TRUE(view->IsHandlingEvents());

    // Redo takes it away again, and undo brings it back again.
    ASSERT_TRUE(document.Undo().Redo());
    // The deletion was undone last, so it is what the redo repeats, not the event before it.
    EXPECT_TRUE(view->IsDeleted());
    EXPECT_FALSE(view->IsHandlingEvents());
    ASSERT_TRUE(document.Undo().Undo());
    EXPECT_TRUE(view->IsHandlingEvents());

    document.PostAnEvent();
    // Exactly one line since the log was cleared: the undo and redo steps gave the view no batch
    // of their own.
    EXPECT_EQ(log, (Log{"V batch"}));
}

TEST(ViewController, TheConstructorFlagsChooseUndoAndListening) {
    FakeDocument document;
    Log log;
    document.Undo().BeginGroup();
    // Both controllers are declared after the document and the log, so they are destroyed before
    // what they refer to.
    LoggingController network("N", log, &document, false, false);
    LoggingController sheet("S", log, &document, true, true);
    document.Undo().EndGroup();

    EXPECT_FALSE(document.Undo().IsRegistered(&network));
    EXPECT_TRUE(document.Undo().IsRegistered(&sheet));
    const auto& listeners = document.GetViewBroadcaster()->GetListeners();
    // Exactly once, since a listener entered twice could be notified twice.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &sheet), 1);
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &network), 0);
    document.PostAnEvent();
    // The first controller has the document too but did not ask to listen, so it gets nothing.
    EXPECT_EQ(log, (Log{"S batch"}));
    EXPECT_TRUE(sheet.OnNotify(document.GetViewBroadcaster(), nullptr));
}

TEST(ViewController, PrintingSetsTheDocumentsFlag) {
    FakeDocument document;
    Log log;
    LoggingController view("V", log, &document);
    EXPECT_TRUE(view.IsNotPrinting());
    // Starts at 0, so the 1 can only come from the call.
    int32_t pages = 0;
    view.GetPageCount(pages);
    EXPECT_EQ(pages, 1);
    view.OnBeginPrinting();
    // The state is kept in the document, and the controller's own answer has to agree with it.
    EXPECT_TRUE(document.IsPrinting());
    EXPECT_FALSE(view.IsNotPrinting());
    view.OnEndPrinting();
    EXPECT_FALSE(document.IsPrinting());
    EXPECT_TRUE(view.IsNotPrinting());
}

}  // namespace
