// The mind-map kernel factory and the whole kernel in a document container.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "framework/kernel/kernel_property.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "mind_map_fixture.h"
#include "model/kernel_factory.h"

namespace mindmap_test {
namespace {

using KernelTest = MindMapFixture;

// Creating the kernel registers managers and sets properties while an undo manager is attached, so
// this checks that none of that work is left as a step the user could undo.
TEST_F(KernelTest, BuildsTheManagersAndPropertiesWithNothingToUndo) {
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_NE(GetMindMapEventManager(&Objects()), nullptr);
    EXPECT_NE(Branches(), nullptr);
    EXPECT_NE(Relations(), nullptr);
    EXPECT_NE(Attached(), nullptr);
    EXPECT_NE(Projects(), nullptr);
    // The first manager registered is the first object.
    ASSERT_NE(Objects().FindObjectById(0, false), nullptr);
    EXPECT_EQ(Objects().FindObjectById(0, false)->GetClassID(), kQPClassEventManager);

    // The property object is looked up by class id 2 and cast to the template with the same 2. The
    // cast gives null when another kind of object answers that id, so the assertion below comes
    // before the first use.
    auto* properties =
        dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(std::u16string(properties->GetProperty(kQPPropTaskNameBase)->GetString()), u"Topic");
    EXPECT_EQ(std::u16string(properties->GetProperty(kQPPropProjectNameBase)->GetString()),
              u"Page");
    EXPECT_EQ(std::u16string(properties->GetProperty(kQPPropResourceNameBase)->GetString()),
              u"Resource");
    // Only a lower bound is checked, so the test does not depend on the exact date the kernel was
    // given.
    EXPECT_GT(properties->GetProperty(kQPPropDefaultDate)->GetAsDouble(), 40000.0);
}

// Pairs each manager with each id in the table, 16 checks in all. The four where both sides come
// from the same row expect true and the other twelve expect false.
TEST_F(KernelTest, ManagersAnswerOnlyTheirOwnClassIds) {
    struct Case {
        ql_ClassID id;
        CZRObjectT<ql_ClassID>* manager;
    };
    const Case cases[] = {
        {kQMClassEventManager, GetMindMapEventManager(&Objects())},
        {kQMClassBranchManager, Branches()},
        {kQMClassRelationManager, Relations()},
        {kQMClassAttachedObjectManager, Attached()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.manager->GetClassID(), c.id);
        for (const Case& other : cases) {
            EXPECT_EQ(c.manager->IsKindOfClass(other.id), other.id == c.id);
        }
    }
}

// Saves the fixture's kernel through the section manager, then loads those bytes into two separate
// kernels. Their saved forms are compared with each other, and the second of them is inspected
// object by object.
TEST_F(KernelTest, AKernelSavedInTheMindMapContainerLoadsBackEqual) {
    CQPProject* page = AddPage();
    CQPTreeItem* main = AddTopic(Root(page));
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    BranchOf(topic)->SetSize(80, 30);
    // This symbol is what identifies the branch after loading, because object ids may differ in
    // the other kernel. No other branch gets one.
    BranchOf(topic)->AddSymbol(92, -1);
    BranchOf(topic)->SetAttribute(7, true);
    PosOf(sub)->SetPosition(120, 40);
    Relations()->AddRelation(BranchOf(topic), BranchOf(sub));
    Attached()->AddAttachedObjectAt(PosOf(sub), 5, 6);

    // The number is stored low byte first: 0x4D4D4D48 becomes the bytes 48 4D 4D 4D, which read as
    // "HMMM" at the start of the file.
    constexpr uint32_t kSignature = 0x4D4D4D48;  // "HMMM"
    std::vector<uint8_t> first;
    {
        CZRSerializationManager sections;
        sections.SetSignature(kSignature);
        sections.SetVersion(11);
        CZRDocInfoSerializationItem info;
        CZRSerializationKernelItem<ql_ClassID> objects(kernel.get());
        // The document info goes in before the objects, and the loading side registers its two
        // items in the same order.
        sections.RegisterItem(&info);
        sections.RegisterItem(&objects);
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch archive(&file, false);
        ASSERT_TRUE(sections.Serialize(archive));
        // Tell stands at the end of what was written, so exactly those bytes are copied out before
        // the memory file leaves scope.
        first.assign(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    // This has to stop the test when it fails, since the next line reads four bytes from the front
    // of the vector.
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "HMMM");

    CZRStateUndoManager otherUndo;
    auto other = CreateMindMapKernel(&otherUndo);
    // The kernel is captured by reference, so after `other` is assigned a new kernel the same
    // lambda works on that one.
    const auto load_and_save = [&](const std::vector<uint8_t>& bytes) {
        CZRSerializationManager sections;
        sections.SetSignature(kSignature);
        sections.SetVersion(11);
        CZRDocInfoSerializationItem info;
        CZRSerializationKernelItem<ql_ClassID> objects(other.get());
        sections.RegisterItem(&info);
        sections.RegisterItem(&objects);
        // The archive is built on a writable buffer, so the const input is copied first. The copy
        // outlives the archive that reads it.
        std::vector<uint8_t> copy = bytes;
        CZRArch in(copy.data(), copy.size(), true);
        EXPECT_TRUE(sections.Serialize(in));
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch out(&file, false);
        // The same section manager and items now run in the storing direction, so the bytes
        // returned describe what was just loaded.
        EXPECT_TRUE(sections.Serialize(out));
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    };
    // The loaded kernel already held its own managers, so its ids differ; what it writes back
    // is read the same way by a third kernel and written to the same bytes.
    const std::vector<uint8_t> second = load_and_save(first);
    CZRStateUndoManager thirdUndo;
    other = CreateMindMapKernel(&thirdUndo);
    // The input is `first` again, so equality shows that two new kernels given the same bytes end
    // up with the same stored form.
    EXPECT_EQ(load_and_save(first), second);

    // From here on `other` is the third kernel, so the checks below look at the result of the last
    // load.
    CQMBranchManager* loaded = GetBranchManager(other->GetObjectManager());
    ASSERT_NE(loaded, nullptr);
    int32_t withSymbol = 0;
    // Each entry must resolve to a real branch, and that branch must point back to the task it is
    // filed under. A reference left unresolved by the load would show here.
    for (const auto& [task, branch] : loaded->State()->tasks) {
        ASSERT_NE(branch.Get(), nullptr);
        EXPECT_EQ(branch.Get()->GetTaskObject(), task.Get());
        if (branch.Get()->GetSymbolCount() == 1) {
            ++withSymbol;
            EXPECT_EQ(branch.Get()->GetSymbol(0), 92);
            EXPECT_TRUE(branch.Get()->HasAttribute(7));
            EXPECT_EQ(branch.Get()->GetSize().cx, 80.0);
        }
    }
    EXPECT_EQ(withSymbol, 1);
    for (const auto& [item, pos] : loaded->State()->treeItems) {
        ASSERT_NE(pos.Get(), nullptr);
        EXPECT_EQ(pos.Get()->GetTreeItemObject(), item.Get());
    }
    // Equal sizes show that loading neither dropped entries nor added any beside those of the
    // saved kernel.
    EXPECT_EQ(loaded->State()->tasks.size(), Branches()->State()->tasks.size());
    EXPECT_EQ(loaded->State()->treeItems.size(), Branches()->State()->treeItems.size());
    CQMRelationManager* relations = GetRelationManager(other->GetObjectManager());
    // One relation between two branches gives two branch entries, one for each end, and a single
    // relation entry.
    EXPECT_EQ(relations->State()->branches.size(), 2u);
    EXPECT_EQ(relations->State()->relations.size(), 1u);
    CQMAttachedObjectManager* attached = GetAttachedObjectManager(other->GetObjectManager());
    ASSERT_EQ(attached->State()->positions.size(), 1u);
    EXPECT_EQ(attached->State()->positions.begin()->second.Get()->GetPosition().x, 5.0);
}

// A kernel that is only read and then dropped, as the document import reads one, needs no undo
// manager: read without one it holds what a kernel with one holds, and a cut file leaves it as
// it was made.
TEST_F(KernelTest, AKernelWithoutUndoLoadsWhatOneWithUndoLoads) {
    CQPProject* page = AddPage();
    CQPTreeItem* main = AddTopic(Root(page));
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    BranchOf(topic)->AddSymbol(92, -1);
    PosOf(sub)->SetPosition(120, 40);
    Relations()->AddRelation(BranchOf(topic), BranchOf(sub));
    Attached()->AddAttachedObjectAt(PosOf(sub), 5, 6);
    // This is the object manager's own stream without the section container, and it is what the
    // lambda below reads.
    const std::vector<uint8_t> saved = Save();

    // Loads into a new kernel (with an undo manager or without) and saves again; empty when
    // the load fails, with the kernel then saved as it stands.
    const auto load = [](CZRStateUndoManager* history, std::vector<uint8_t> bytes, bool& read) {
        auto other = CreateMindMapKernel(history);
        CZRArch in(bytes.data(), bytes.size(), true);
        // Success is reported through the reference because the return value is taken by the saved
        // bytes, which are produced even after a failed load.
        read = other->GetObjectManager()->Serialize(in);
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch out(&file, false);
        EXPECT_TRUE(other->GetObjectManager()->Serialize(out));
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    };
    CZRStateUndoManager history;
    bool read = false;
    const std::vector<uint8_t> with_undo = load(&history, saved, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(load(nullptr, saved, read), with_undo);
    EXPECT_TRUE(read);

    CZRStateUndoManager fresh_history;
    // Loading no bytes gives the baseline: the saved form of a kernel that holds only what it was
    // created with.
    const std::vector<uint8_t> fresh = load(&fresh_history, {}, read);
    // The cuts fall at the very start, early, midway and just before the end. With the last four
    // bytes gone nearly everything has been read when the load fails, so objects already created
    // must be dropped again to match the baseline.
    for (const size_t size :
         {size_t{0}, size_t{8}, saved.size() / 3, saved.size() / 2, saved.size() - 4}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> cut(saved.begin(),
                                       saved.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(load(nullptr, cut, read), fresh);
        EXPECT_FALSE(read);
    }
}

}  // namespace
}  // namespace mindmap_test
