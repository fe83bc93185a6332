// The kernel's two construction steps, who owns the undo manager, the draw-manager lookup and
// the mapping of the drawing managers' hooks onto the object manager's.

#include <memory>
#include <string>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/context.h"
#include "drawing/manager.h"
#include "drawing/selection_manager.h"

namespace hmp::drawing::test {
namespace {

// Tells when its undo manager deletes it (an undo manager deletes what is still registered
// with it when it goes).
class Sentinel : public CZRStateUndoObject {
public:
    Sentinel(CZRStateUndoManager* undo, bool* gone) : CZRStateUndoObject(undo), gone_(gone) {}
    ~Sentinel() override { *gone_ = true; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }

private:
    bool* gone_;
};

// One undo step on `undo`: a new object registered inside a group.
void AddStep(CZRStateUndoManager& undo, bool* gone) {
    undo.BeginGroup();
    new Sentinel(&undo, gone);  // the undo manager deletes it
    undo.EndGroup();
}

TEST(DrawKernelUndoManager, ASharedUndoManagerOutlivesTheKernel) {
    bool sentinel_gone = false;
    CZRStateUndoManager document;
    {
        BuiltKernel built(&document);
        EXPECT_EQ(built.kernel.GetUndoManager(), &document);
        EXPECT_TRUE(built.kernel.IsUndoManagerShared());
        EXPECT_NE(built.NewZone(), nullptr);
        EXPECT_FALSE(document.GetRegisteredObjects().empty());
    }
    // The kernel's objects have left; the manager itself is untouched and still works.
    EXPECT_TRUE(document.GetRegisteredObjects().empty());
    EXPECT_FALSE(document.IsGroupOpen());
    AddStep(document, &sentinel_gone);
    EXPECT_TRUE(document.CanUndo());
    EXPECT_FALSE(sentinel_gone);
}

TEST(DrawKernelUndoManager, AKernelWithoutOneMakesAndDeletesItsOwn) {
    bool sentinel_gone = false;
    {
        BuiltKernel built;
        EXPECT_FALSE(built.kernel.IsUndoManagerShared());
        ASSERT_NE(built.kernel.GetUndoManager(), nullptr);
        AddStep(built.Undo(), &sentinel_gone);
        EXPECT_FALSE(sentinel_gone);
    }
    EXPECT_TRUE(sentinel_gone);
}

TEST(DrawKernelUndoManager, BuildingLeavesNoStepAndKeepsASharedHistory) {
    bool a_gone = false;
    bool b_gone = false;
    CZRStateUndoManager document;
    AddStep(document, &a_gone);
    AddStep(document, &b_gone);
    ASSERT_TRUE(document.Undo());
    ASSERT_EQ(document.GetUndoCount(), 1);
    ASSERT_EQ(document.GetRedoCount(), 1);

    // The document's history is the document's: the kernel adds nothing and clears nothing.
    BuiltKernel shared(&document);
    EXPECT_EQ(document.GetUndoCount(), 1);
    EXPECT_EQ(document.GetRedoCount(), 1);
    EXPECT_FALSE(document.IsGroupOpen());
    EXPECT_FALSE(b_gone);

    BuiltKernel own;
    EXPECT_FALSE(own.Undo().CanUndo());
    EXPECT_FALSE(own.Undo().IsGroupOpen());
}

TEST(DrawKernelDrawManager, ExistsFromTheSecondStepAndRegistersOnce) {
    CZRDrawKernel kernel;
    EXPECT_EQ(kernel.GetDrawManager(), nullptr);
    EXPECT_EQ(kernel.GetContext()->GetDrawManager(), nullptr);
    // Without a draw manager there is no bracket to open.
    EXPECT_EQ(kernel.GetContext()->BeginUpdate(), nullptr);
    EXPECT_EQ(kernel.GetContext()->EndUpdate(), -1);

    kernel.CreateDefaultStyles();
    CZRDDrawManager* draw_manager = kernel.GetDrawManager();
    ASSERT_NE(draw_manager, nullptr);
    EXPECT_EQ(kernel.GetContext()->GetDrawManager(), draw_manager);
    EXPECT_EQ(draw_manager->GetUpdater().GetNesting(), 0);
    EXPECT_EQ(kernel.GetObjectManager()->GetFormatVersion(), 2);

    EXPECT_FALSE(kernel.RegisterDrawManager());
    EXPECT_EQ(kernel.GetDrawManager(), draw_manager);
    // Creating by the manager's record answers the one instance.
    EXPECT_EQ(kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDDrawManager)),
              static_cast<CZRObjectT<const ClassID*>*>(draw_manager));
}

// The context keeps its answer between calls: it must still follow a draw manager that comes
// and one that goes with its object manager, also when the next one lies at the same address.
TEST(DrawKernelDrawManager, TheContextFollowsManagersThatComeAndGo) {
    CZRStateUndoManager undo;
    CZRDContext context(&undo);
    for (int round = 0; round < 3; ++round) {
        auto objects = std::make_unique<CZRObjectManager_RTTIObject>();
        objects->SetContext(&context);
        EXPECT_EQ(context.GetDrawManager(), nullptr) << "round " << round;
        EXPECT_EQ(context.BeginUpdate(), nullptr);
        ASSERT_TRUE(objects->RegisterClass(ZR_CLASS_ID(CZRDSelectionManager),
                                           &MakeObject<CZRDSelectionManager>));
        EXPECT_EQ(context.GetDrawManager(), nullptr);
        ASSERT_TRUE(
            objects->RegisterClass(ZR_CLASS_ID(CZRDDrawManager), &MakeObject<CZRDDrawManager>));
        auto* draw_manager = dynamic_cast<CZRDDrawManager*>(
            objects->GetManagerByClassID(ZR_CLASS_ID(CZRDDrawManager)));
        ASSERT_NE(draw_manager, nullptr);
        EXPECT_EQ(context.GetDrawManager(), draw_manager);
        EXPECT_EQ(context.BeginUpdate(), &draw_manager->GetUpdater());
        EXPECT_EQ(draw_manager->GetUpdater().GetNesting(), 1);
        EXPECT_EQ(context.EndUpdate(), 0);
        // The next round's object manager starts without a draw manager, wherever it lies.
        objects.reset();
        EXPECT_EQ(context.GetDrawManager(), nullptr) << "round " << round;
        // Nor does a bracket reach the gone manager's updater.
        EXPECT_EQ(context.BeginUpdate(), nullptr) << "round " << round;
        EXPECT_EQ(context.EndUpdate(), -1) << "round " << round;
    }
}

// --- the six manager hooks --------------------------------------------------------------------

ClassID kProbeManagerRecord;
ClassID kProbeItemRecord;
[[maybe_unused]] const bool kRecordsRegistered = [] {
    RegisterTypeDescriptor(&kProbeManagerRecord, "CTestDrawProbeManager",
                           {ZR_CLASS_ID(CZRDManager)});
    RegisterTypeDescriptor(&kProbeItemRecord, "CTestDrawProbeItem", {ZR_CLASS_ID(CZRDActiveZone)});
    return true;
}();

class ProbeItem : public CZRDActiveZone {
public:
    using CZRDActiveZone::CZRDActiveZone;
    const ClassID* GetTypeDescriptor() const override { return &kProbeItemRecord; }
};

class ProbeManager : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &kProbeManagerRecord; }

    void RegisterCreators(CreatorMap& creators) override {
        log.push_back("register creators");
        creators[&kProbeItemRecord] = &MakeObject<ProbeItem>;
    }
    void OnRegistered() override { log.push_back("registered"); }
    void OnLoadBegin() override { log.push_back("load begin"); }
    void OnLoadEnd() override { log.push_back("load end"); }
    void CollectForCopy(std::vector<int32_t>& ids) override {
        log.push_back("collect");
        ids.push_back(companion_id);
    }
    void AfterPaste(std::set<int32_t> ids) override {
        log.push_back("after paste");
        pasted = std::move(ids);
    }

    std::vector<std::string> log;
    int32_t companion_id = -1;
    std::set<int32_t> pasted;
};

class ProbeKernel : public CZRDrawKernel {
public:
    ProbeKernel() {
        CreateDefaultStyles();
        EXPECT_TRUE(RegisterManager(&kProbeManagerRecord, &MakeObject<ProbeManager>));
        EXPECT_FALSE(RegisterManager(&kProbeManagerRecord, &MakeObject<ProbeManager>));
    }
    ProbeManager& Probe() {
        return *dynamic_cast<ProbeManager*>(
            GetObjectManager()->GetManagerByClassID(&kProbeManagerRecord));
    }
    ProbeItem* NewItem() {
        GetContext()->BeginUpdate();
        auto* item = dynamic_cast<ProbeItem*>(GetObjectManager()->CreateObject(&kProbeItemRecord));
        GetContext()->EndUpdate();
        return item;
    }
};

TEST(DrawManagerHooks, ReachTheDrawingKernelsNames) {
    ProbeKernel source;
    EXPECT_EQ(source.Probe().log, (std::vector<std::string>{"register creators", "registered"}));
    ProbeItem* copied = source.NewItem();
    ProbeItem* companion = source.NewItem();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(companion, nullptr);

    // A whole-kernel load runs the load hooks around the objects.
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    ASSERT_TRUE(source.GetObjectManager()->SerializeObjects(writer));
    Bytes saved(file.GetBuffer(), file.GetBuffer() + file.Tell());
    ProbeKernel target;
    target.Probe().log.clear();
    CZRArch reader(saved.data(), saved.size(), true);
    ASSERT_TRUE(target.GetObjectManager()->SerializeObjects(reader));
    EXPECT_EQ(target.Probe().log, (std::vector<std::string>{"load begin", "load end"}));

    // A copy asks for the objects the copied one needs; a paste hands over the new ids.
    source.Probe().companion_id = companion->GetID();
    CZRMemoryFile copy_file(size_t{0}, 256);
    CZRArch copy_writer(&copy_file, false);
    ASSERT_TRUE(source.GetObjectManager()->SaveObjects(copy_writer, {copied->GetID()}));
    EXPECT_EQ(source.Probe().log.back(), "collect");
    Bytes copy(copy_file.GetBuffer(), copy_file.GetBuffer() + copy_file.Tell());

    target.Probe().log.clear();
    const size_t before = target.GetObjectManager()->GetObjects().size();
    CZRArch paste_reader(copy.data(), copy.size(), true);
    std::map<int32_t, int32_t> translation;
    target.GetContext()->BeginUpdate();
    ASSERT_TRUE(target.GetObjectManager()->LoadObjects(paste_reader, {}, translation));
    target.GetContext()->EndUpdate();
    EXPECT_EQ(target.GetObjectManager()->GetObjects().size(), before + 2);
    EXPECT_EQ(target.Probe().log,
              (std::vector<std::string>{"load begin", "after paste", "load end"}));
    EXPECT_EQ(target.Probe().pasted, (std::set<int32_t>{translation.at(copied->GetID()),
                                                        translation.at(companion->GetID())}));
}

}  // namespace
}  // namespace hmp::drawing::test
