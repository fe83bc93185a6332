// The grid kernel: ownership of the undo manager, what Init leaves behind, the flags word and
// the change protocol with its update bracket.

#include <gtest/gtest.h>

#include <memory>

#include "framework/kernel/command.h"
#include "grid_test_support.h"

using namespace grid_test;

namespace {

// An undo manager that tells when it is destroyed.
class WatchedUndoManager : public CZRStateUndoManager {
public:
    // The flag behind the pointer is written only when the manager dies, so the caller must set it
    // to false first and keep it alive longer than the manager.
    explicit WatchedUndoManager(bool* destroyed) : destroyed_(destroyed) {}
    ~WatchedUndoManager() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// A user's step in the document's history.
class UserCommand : public IZRCommand {
public:
    // A step without effect on any data: Undo and Redo just report success. The history tests can
    // therefore count steps and compare command pointers without a document behind them.
    const char16_t* GetName() const override { return u"Rename task"; }
    bool Redo() override { return true; }
    bool Undo() override { return true; }
    bool IsValid() const override { return true; }
};

// The flag is declared before the manager and so outlives it. The inner block ends the kernel
// first, which separates the kernel's destruction from the manager's.
TEST(GridKernelTest, PassedUndoManagerOutlivesTheKernelAndAnOwnOneIsDeletedWithIt) {
    bool destroyed = false;
    auto undo = std::make_unique<WatchedUndoManager>(&destroyed);
    {
        auto kernel = MakeKernel(undo.get());
        EXPECT_EQ(kernel->GetUndoManager(), undo.get());
        // The rename records a step about a grid object, so the kernel goes away while the passed
        // manager still has grid history to let go of.
        DefaultStyle(*kernel)->SetName(u"Changed");
    }
    EXPECT_FALSE(destroyed);
    // Still a working undo manager, with no grid object left registered in it.
    EXPECT_TRUE(undo->GetRegisteredObjects().empty());
    // An empty group is enough to exercise the manager once the kernel is gone.
    undo->BeginGroup();
    undo->EndGroup();
    undo.reset();
    EXPECT_TRUE(destroyed);

    // A kernel's own undo manager goes with it (a leak or a double delete fails under ASan).
    auto kernel = MakeKernel();
    ASSERT_NE(kernel->GetUndoManager(), nullptr);
    EXPECT_TRUE(kernel->OwnsUndoManager());
    DefaultStyle(*kernel)->SetName(u"Changed");
    kernel.reset();
}

TEST(GridKernelTest, InitCreatesTheGridControlAndLeavesAnOwnUndoManagerEmpty) {
    // Built directly, without the helper, so that the state between constructor and Init can be
    // seen: the grid control is null until Init has run.
    CZRGridKernel kernel(nullptr);
    EXPECT_EQ(kernel.GetGridControl(), nullptr);
    EXPECT_EQ(kernel.GetContext()->GetGridControlCustom(), nullptr);
    kernel.Init();
    ASSERT_NE(kernel.GetGridControl(), nullptr);
    EXPECT_EQ(kernel.GetContext()->GetGridControlCustom(), kernel.GetGridControl());
    // Each context answers with its own kernel's grid, asked in turns.
    CZRGridKernel other(nullptr);
    other.Init();
    ASSERT_NE(other.GetGridControl(), kernel.GetGridControl());
    EXPECT_EQ(other.GetContext()->GetGridControlCustom(), other.GetGridControl());
    // Asking the first kernel again after the second was set up would expose a grid pointer shared
    // between contexts.
    EXPECT_EQ(kernel.GetContext()->GetGridControlCustom(), kernel.GetGridControl());
    // The grid and its default style are created during set-up, yet nothing of that may show up as
    // a step, or a first undo would take the grid itself apart.
    EXPECT_FALSE(kernel.GetUndoManager()->CanUndo());
    EXPECT_FALSE(kernel.GetUndoManager()->CanRedo());
    EXPECT_FALSE(kernel.GetUndoManager()->IsGroupOpen());
    // A second registration is refused and makes no second grid.
    CZRGridControl* grid = kernel.GetGridControl();
    EXPECT_FALSE(kernel.RegisterGridClasses());
    EXPECT_EQ(kernel.GetGridControl(), grid);
    // The live objects are counted because a second grid could exist even while GetGridControl
    // still returns the first.
    EXPECT_EQ(LiveCount(kernel, ZR_CLASS_ID(CZRGridControl)), 1);
}

// The document is declared before the kernel, so it is destroyed after it, as a passed undo
// manager has to be.
TEST(GridKernelTest, AKernelBuiltOnTheDocumentsHistoryLeavesItsStepsAlone) {
    CZRStateUndoManager document;
    document.AddCommand(std::make_unique<UserCommand>());
    document.AddCommand(std::make_unique<UserCommand>());
    ASSERT_TRUE(document.Undo());  // one step waits for redo
    // With two commands added and one undone, this is the first command. GetLastCommand names the
    // newest step that can still be undone, not the one waiting for redo.
    IZRCommand* users_step = document.GetLastCommand();

    auto kernel = MakeKernel(&document);
    EXPECT_EQ(document.GetUndoCount(), 1);
    // The waiting redo step is the sensitive part: a new step recorded during set-up would
    // normally discard it, so a count of 1 shows that set-up recorded none.
    EXPECT_EQ(document.GetRedoCount(), 1);
    EXPECT_EQ(document.GetLastCommand(), users_step);
    EXPECT_FALSE(document.IsGroupOpen());

    // The grid's own changes still join the document's history as steps of their own.
    DefaultStyle(*kernel)->SetName(u"Grid");
    // One user step plus the rename gives 2. Undoing once must take back the rename alone and
    // leave the user's command as the last one.
    EXPECT_EQ(document.GetUndoCount(), 2);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(DefaultStyle(*kernel)->GetName(), u"");
    EXPECT_EQ(document.GetLastCommand(), users_step);
}

TEST(GridKernelTest, AKernelDroppedBeforeInitLeavesTheDocumentsHistoryClosedAndUnchanged) {
    CZRStateUndoManager document;
    document.AddCommand(std::make_unique<UserCommand>());
    {
        CZRGridKernel kernel(&document);
        EXPECT_TRUE(document.IsGroupOpen());  // the set-up group waits for Init
    }
    // Init never ran to close the set-up group, so the kernel's destructor has to do it and must
    // leave no step behind.
    EXPECT_FALSE(document.IsGroupOpen());
    EXPECT_EQ(document.GetUndoCount(), 1);
    EXPECT_TRUE(document.GetRegisteredObjects().empty());
    // The next group of the document still makes a step of its own.
    document.BeginGroup();
    document.AddCommand(std::make_unique<UserCommand>());
    document.EndGroup();
    // The count goes from 1 to 2 only if this EndGroup really closes the outermost group.
    EXPECT_EQ(document.GetUndoCount(), 2);
}

TEST(GridKernelTest, DefaultStyleHoldsTheNineteenAttributesInAscendingId) {
    auto kernel = MakeKernel();
    CZRGridControlStyle* style = DefaultStyle(*kernel);
    const auto& attribs = style->GetAttribs();
    ASSERT_EQ(attribs.size(), 19u);
    // Starting at 1 and rising by one per entry, together with the size check, this proves the ids
    // are 1 to 19 without a gap.
    int32_t expected_id = 1;
    // Starts below zero so that the first attribute passes the comparison even with object id 0.
    int32_t previous_object = -1;
    for (const auto& [id, ref] : attribs) {
        EXPECT_EQ(id, expected_id++);
        ASSERT_FALSE(ref.IsNull());
        EXPECT_EQ(ref->GetAttribID(), id);
        EXPECT_EQ(ref->GetParent(), style);
        // Created in ascending attribute id.
        EXPECT_GT(ref.GetObjectID(), previous_object);
        previous_object = ref.GetObjectID();
    }

    // Colours: id, red, green, blue (kind 1, alpha byte 0).
    const struct {
        int32_t id;
        uint8_t red, green, blue;
    } colours[] = {{1, 0xDE, 0xDE, 0xDE}, {2, 0, 0, 0}, {5, 0xFF, 0xFF, 0xFF}, {6, 0, 0, 0},
                   {8, 0, 0, 0},          {9, 0, 0, 0}, {18, 0, 0, 0}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.id);
        IZRStyleAttribColor* attrib = ColorAttrib(*style, c.id);
        ASSERT_NE(attrib, nullptr);
        EXPECT_TRUE(attrib->GetColor().IsEqual(Rgb(1, 0, c.red, c.green, c.blue)));
    }
    // Variants: id, type, value.
    const struct {
        // The three checks together cover the whole style: 7 colours, these 11 numbers and the
        // string with id 13 make 19. An attribute added to the default style needs an entry here
        // or among the colours, and a new size above.
        int32_t id;
        int32_t type;
        double value;
    } numbers[] = {{3, CZRVariant::kDouble, 1.0},  {4, CZRVariant::kLong, 1},
                   {7, CZRVariant::kLong, 1},      {10, CZRVariant::kLong, 1},
                   {11, CZRVariant::kDouble, 0.0}, {12, CZRVariant::kDouble, 1.57},
                   {14, CZRVariant::kLong, 8},     {15, CZRVariant::kLong, 0},
                   {16, CZRVariant::kLong, 3},     {17, CZRVariant::kLong, 0},
                   {19, CZRVariant::kLong, 0}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.id);
        IZRStyleAttribVariant* attrib = VariantAttrib(*style, n.id);
        ASSERT_NE(attrib, nullptr);
        // The type is checked apart from the value, because GetAsDouble turns a long 1 and a
        // double 1.0 into the same number.
        EXPECT_EQ(attrib->GetValue().GetType(), n.type);
        EXPECT_DOUBLE_EQ(attrib->GetValue().GetAsDouble(), n.value);
    }
    IZRStyleAttribVariant* face = VariantAttrib(*style, 13);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetValue().GetType(), CZRVariant::kString);
    EXPECT_EQ(std::u16string(face->GetValue().GetString()), u"Arial");
    // The current style starts empty.
    EXPECT_TRUE(Styles(*kernel)->GetCurrentStyle()->GetAttribs().empty());
}

// --- flags word --------------------------------------------------------------------------------

struct FlagCase {
    const char* what;
    // The word the object holds before the call under test. A new test object starts with 0x41,
    // and the test writes other values in first.
    int32_t before;
    bool field;  // SetFlagField(mask, value, shift), else SetFlags(mask, value != 0)
    // For SetFlags the value only means set or clear, and the shift is not used.
    int32_t mask, value, shift;
    int32_t after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlagCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.what;
}

class GridFlagsTest : public testing::TestWithParam<FlagCase> {};

TEST_P(GridFlagsTest, WritesOnlyTheMaskedBitsAsOneUndoableStep) {
    const FlagCase& c = GetParam();
    auto kernel = MakeKernel();
    CTestFlagObject* object = MakeFlagObject(*kernel);
    // A mask of -1 with shift 0 replaces the whole word. The history is then cleared, since this
    // preparing write is a step itself and would make CanUndo true even for a case that changes
    // nothing.
    if (c.before != 0x41) {
        object->SetFlagField(-1, c.before, 0);
        kernel->GetUndoManager()->ClearAll();
    }
    ASSERT_EQ(object->Flags(), c.before);
    if (c.field) {
        object->SetFlagField(c.mask, c.value, c.shift);
    } else {
        object->SetFlags(c.mask, c.value != 0);
    }
    EXPECT_EQ(object->Flags(), c.after);
    // An unchanged word records no step; a changed one is one step that undo takes back.
    EXPECT_EQ(kernel->GetUndoManager()->CanUndo(), c.before != c.after);
    if (c.before != c.after) {
        ASSERT_TRUE(kernel->GetUndoManager()->Undo());
        EXPECT_EQ(object->Flags(), c.before);
    }
}

// A field write clears the mask's bits, then puts in the shifted value cut to the mask. Value 7
// with shift 2 is 0x1C, cut by mask 12 to 0x0C, so 0x41 becomes 0x4D. Value 1 on 0x4D clears 0x0C,
// leaving 0x41, and adds 0x04, giving 0x45.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridFlagsTest,
    testing::Values(FlagCase{"field 12 value 3 shift 2", 0x41, true, 12, 3, 2, 0x4D},
                    FlagCase{"field 3 value 3 shift 0", 0x41, true, 3, 3, 0, 0x43},
                    FlagCase{"field 12 value 1 clears the field's other bit", 0x4D, true, 12, 1, 2,
                             0x45},
                    FlagCase{"field value wider than the mask is cut", 0x41, true, 12, 7, 2, 0x4D},
                    FlagCase{"clear 0x40", 0x41, false, 0x40, 0, 0, 0x01},
                    FlagCase{"set two bits", 0x41, false, 0x06, 1, 0, 0x47},
                    FlagCase{"set a bit already set", 0x41, false, 0x40, 1, 0, 0x41},
                    FlagCase{"top bit", 0x41, false, static_cast<int32_t>(0x80000000u), 1, 0,
                             static_cast<int32_t>(0x80000041u)}),
    [](const testing::TestParamInfo<FlagCase>& info) {
        // Test names may not contain spaces or apostrophes, which the descriptions do, so the
        // index is used and the description appears only in the printed parameter.
        return "case" + std::to_string(info.index);
    });

TEST(GridFlagsReadTest, HasFlagsAndGetFlagFieldReadTheWord) {
    auto kernel = MakeKernel();
    CTestFlagObject* object = MakeFlagObject(*kernel);
    object->SetFlags(0x40, false);
    EXPECT_FALSE(object->HasFlags(0x40));
    // The word is now 0x01, so bit 0x40 of this mask is missing and bit 0x01 alone gives true.
    EXPECT_TRUE(object->HasFlags(0x41));  // any bit of the mask
    object->SetFlagField(12, 3, 2);
    // The word is 0x0D here: masked with 12 it is 12, shifted down by 2 it is 3. Masked with 3 it
    // is 1.
    EXPECT_EQ(object->GetFlagField(12, 2), 3);
    EXPECT_EQ(object->GetFlagField(3, 0), 1);
    // A class without a flags word reads 0 and writes nothing.
    CZRGridControlStyle* style = DefaultStyle(*kernel);
    // The writes above already recorded steps, so the count is compared with this one and not with
    // zero.
    const int32_t steps = kernel->GetUndoManager()->GetUndoCount();
    style->SetFlags(0xFF, true);
    EXPECT_FALSE(style->HasFlags(-1));
    EXPECT_EQ(kernel->GetUndoManager()->GetUndoCount(), steps);
}

// --- change protocol and update bracket ---------------------------------------------------------

TEST(GridUpdateBracketTest, ASetterGivenTheCurrentValueRecordsAndSendsNothing) {
    auto kernel = MakeKernel();
    CZRGridControlStyle* style = DefaultStyle(*kernel);
    CountingListener listener;
    style->AddListener(&listener);
    // The values passed here and below are the ones the default style starts with, so each setter
    // has to notice that nothing changes. If a default changes, the matching line must follow.
    style->SetName(u"");
    ColorAttrib(*style, 1)->SetColor(Rgb(1, 0, 0xDE, 0xDE, 0xDE));
    VariantAttrib(*style, 3)->SetDouble(1.0);
    VariantAttrib(*style, 4)->SetInt(1);  // a long 1 is an int 1
    VariantAttrib(*style, 13)->SetString(u"Arial");
    EXPECT_FALSE(kernel->GetUndoManager()->CanUndo());
    EXPECT_EQ(listener.heard, 0);
    // A setter that returns early must still leave the bracket balanced.
    EXPECT_EQ(kernel->GetGridControl()->GetUpdateNesting(), 0);
    // The typed setter kept the stored type.
    EXPECT_EQ(VariantAttrib(*style, 4)->GetValue().GetType(), CZRVariant::kLong);
}

TEST(GridUpdateBracketTest, TwoSettersInOneCallersBracketMakeOneUndoStep) {
    auto kernel = MakeKernel();
    CZRGridControlStyle* style = DefaultStyle(*kernel);
    CZRGridControlContext* context = kernel->GetContext();
    // A setter called alone makes a step of its own. Inside this outer bracket the steps are held
    // back until the outermost EndUpdate, which commits them as one.
    context->BeginUpdate();
    style->SetName(u"Report grid");
    VariantAttrib(*style, 3)->SetDouble(2.5);
    EXPECT_FALSE(kernel->GetUndoManager()->CanUndo());  // nothing committed yet
    context->EndUpdate();
    EXPECT_EQ(kernel->GetUndoManager()->GetUndoCount(), 1);

    ASSERT_TRUE(kernel->GetUndoManager()->Undo());
    EXPECT_EQ(style->GetName(), u"");
    EXPECT_DOUBLE_EQ(VariantAttrib(*style, 3)->GetValue().GetAsDouble(), 1.0);
    ASSERT_TRUE(kernel->GetUndoManager()->Redo());
    EXPECT_EQ(style->GetName(), u"Report grid");
    EXPECT_DOUBLE_EQ(VariantAttrib(*style, 3)->GetValue().GetAsDouble(), 2.5);
}

TEST(GridUpdateBracketTest, ACancelledBracketRollsBackAndTheNextOneCommits) {
    auto kernel = MakeKernel();
    CZRGridControlStyle* style = DefaultStyle(*kernel);
    CZRGridControlContext* context = kernel->GetContext();
    CZRGridControl* grid = kernel->GetGridControl();
    const int32_t objects_before = LiveCount(*kernel);

    context->BeginUpdate();
    style->SetName(u"Lost");
    // Creating an object inside the bracket tests more than restored values: the rollback must
    // also take the new style out of the list and out of the live count.
    CZRGridControlStyle* made = Styles(*kernel)->CreateStyle();
    ASSERT_NE(made, nullptr);
    context->BeginUpdate();
    VariantAttrib(*style, 3)->SetDouble(4.0);
    context->CancelUpdate();  // an inner cancel spoils the whole bracket
    // CancelUpdate closes its level just as EndUpdate does, here from 2 to 1, so each BeginUpdate
    // needs exactly one of the two.
    EXPECT_EQ(grid->GetUpdateNesting(), 1);
    // The rollback is complete after this outermost end, although it is an ordinary EndUpdate. It
    // also takes back the name, which was set before the inner level was opened.
    context->EndUpdate();

    EXPECT_EQ(style->GetName(), u"");
    EXPECT_DOUBLE_EQ(VariantAttrib(*style, 3)->GetValue().GetAsDouble(), 1.0);
    EXPECT_EQ(LiveCount(*kernel), objects_before);
    EXPECT_TRUE(Styles(*kernel)->GetStyles().empty());
    EXPECT_FALSE(kernel->GetUndoManager()->CanUndo());
    // The cancelled mark must be cleared with the outermost level, or the next bracket would be
    // rolled back too.
    EXPECT_FALSE(grid->IsUpdateCancelled());

    // The next bracket commits.
    style->SetName(u"Kept");
    EXPECT_EQ(style->GetName(), u"Kept");
    EXPECT_EQ(kernel->GetUndoManager()->GetUndoCount(), 1);
}

TEST(GridUpdateBracketTest, TheOutermostBeginClearsTheLayoutFlags) {
    auto kernel = MakeKernel();
    CZRGridControlContext* context = kernel->GetContext();
    // The pointer leads to the context's own flags, not to a copy: values written here are seen by
    // BeginUpdate, and its clearing is seen through the same pointer.
    bool* flags = context->GetLayoutFlags();
    flags[0] = flags[1] = flags[2] = true;
    context->BeginUpdate();
    EXPECT_FALSE(flags[0] || flags[1] || flags[2]);
    flags[1] = true;
    context->BeginUpdate();  // an inner level leaves them
    EXPECT_TRUE(flags[1]);
    context->EndUpdate();
    context->EndUpdate();
    EXPECT_EQ(kernel->GetGridControl()->GetUpdateNesting(), 0);
    EXPECT_FALSE(kernel->GetUndoManager()->IsGroupOpen());
}

TEST(GridUpdateBracketTest, AnObjectUndoTakesAwayStopsListeningAndRedoBringsItBack) {
    auto kernel = MakeKernel();
    CZRGridControlStyle* made = Styles(*kernel)->CreateStyle();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(kernel->GetUndoManager()->Undo());
    // The pointer is still used after the undo: the object is kept as not alive instead of being
    // deleted, and redo revives it at the same address.
    EXPECT_FALSE(made->IsAlive());
    EXPECT_FALSE(made->IsListening());
    EXPECT_TRUE(Styles(*kernel)->GetStyles().empty());
    ASSERT_TRUE(kernel->GetUndoManager()->Redo());
    EXPECT_TRUE(made->IsAlive());
    EXPECT_TRUE(made->IsListening());
    // It hears its base again once it has one.
    made->SetBaseStyle(DefaultStyle(*kernel));
    // Attached after SetBaseStyle, so that call is not counted.
    CountingListener listener;
    made->AddListener(&listener);
    ColorAttrib(*DefaultStyle(*kernel), 1)->SetColor(Rgb(1, 0, 1, 2, 3));
    // The colour belongs to the base style, but the listener sits on the derived one. The single
    // notification shows that the change was passed on, and only once.
    EXPECT_EQ(listener.heard, 1);
}

}  // namespace
