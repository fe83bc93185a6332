/*
 * Drives the undo history with commands that each set one cell of a small integer map. An edit
 * goes into the model first and is then handed to the history, which owns the command from there
 * on and moves it between its undo and redo stacks. While a group is open, commands collect in a
 * macro that later counts as a single step; the last tests use such macros without a history. A
 * journal outside the commands notes each run and each deletion, so order and ownership can still
 * be checked once a command is gone.
 */
#include "framework/kernel/command_undo_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A model of named integer cells; each command sets one cell and can be told to fail.
using Model = std::map<std::string, int>;

struct Journal {
    std::vector<std::string> deleted;
    // Holds attempts, including those that fail, because a command makes its entry before it looks
    // at its failure flag.
    std::vector<std::string> runs;
};

// Keeps bare pointers to the model and the journal, and the destructor still writes to the
// journal, so both must outlive every command.
class SetCell : public IZRCommand {
public:
    SetCell(Model* model, Journal* journal, std::string cell, int before, int after,
            const char16_t* name = nullptr)
        : model_(model),
          journal_(journal),
          cell_(std::move(cell)),
          before_(before),
          after_(after),
          name_(name) {}
    ~SetCell() override { journal_->deleted.push_back(cell_); }

    const char16_t* GetName() const override { return name_; }
    bool Redo() override {
        journal_->runs.push_back("redo " + cell_);
        if (fail_redo) {
            return false;
        }
        (*model_)[cell_] = after_;
        return true;
    }
    bool Undo() override {
        journal_->runs.push_back("undo " + cell_);
        if (fail_undo) {
            return false;
        }
        (*model_)[cell_] = before_;
        return true;
    }

    // Public so that a test can switch failure on and off through a raw pointer after the history
    // has taken the command over.
    bool fail_undo = false;
    bool fail_redo = false;

private:
    Model* model_;
    Journal* journal_;
    std::string cell_;
    int before_;
    int after_;
    const char16_t* name_;
};

class CommandHistory : public ::testing::Test {
protected:
    // Applies the change and records it, as an editing operation does.
    SetCell* Edit(const std::string& cell, int value, const char16_t* name = nullptr) {
        // Must run before the assignment below, since model[cell] supplies the value to go back
        // to. For a new cell the lookup also inserts 0, so undoing leaves the cell at 0 and does
        // not remove it.
        auto command = std::make_unique<SetCell>(&model, &journal, cell, model[cell], value, name);
        // Valid only as long as the history or one of its groups keeps the command.
        SetCell* raw = command.get();
        model[cell] = value;
        EXPECT_TRUE(history.AddCommand(std::move(command)));
        return raw;
    }

    // Declared before the history, so they are destroyed after it. The other order would let the
    // commands' destructors write to a dead journal.
    Model model;
    Journal journal;
    CZRCommandUndoManager history;
};

TEST_F(CommandHistory, UndoAndRedoMoveStepsBetweenTheStacks) {
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetLastCommand(), nullptr);
    EXPECT_EQ(history.GetUndoName(), nullptr);
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());

    Edit("a", 1, u"Set a");
    SetCell* b = Edit("b", 2, u"Set b");
    EXPECT_EQ(history.GetLastCommand(), b);
    EXPECT_EQ(std::u16string(history.GetUndoName()), u"Set b");

    EXPECT_TRUE(history.DoUndo());
    EXPECT_EQ(model["b"], 0);
    // Undoing b exposes a as the next step to undo and makes b the next one to redo.
    EXPECT_EQ(std::u16string(history.GetUndoName()), u"Set a");
    EXPECT_EQ(std::u16string(history.GetRedoName()), u"Set b");
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(model["a"], 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetRedoCount(), 2);

    EXPECT_TRUE(history.DoRedo());
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(model, (Model{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(history.CanRedo());
    // The same two commands travelled to the redo stack and back; nothing was copied or deleted on
    // the way.
    EXPECT_TRUE(journal.deleted.empty());
}

TEST_F(CommandHistory, NewStepAfterUndoDeletesTheRedoStack) {
    Edit("a", 1);
    Edit("b", 2);
    Edit("c", 3);
    history.Undo();
    history.Undo();
    // The two undos put c and then b on the redo stack. Adding d deletes both and leaves a and d
    // to undo.
    Edit("d", 4);
    EXPECT_EQ(history.GetRedoCount(), 0);
    EXPECT_EQ(journal.deleted, (std::vector<std::string>{"c", "b"}));  // bottom first
    EXPECT_EQ(history.GetUndoCount(), 2);
}

TEST_F(CommandHistory, LimitTrimsTheOldestSteps) {
    ASSERT_TRUE(history.SetLimit(3));
    SetCell* first = Edit("1", 1);
    SetCell* second = Edit("2", 1);
    Edit("3", 1);
    Edit("4", 1);
    // From the fourth edit on, first points to a deleted command and must not be used.
    EXPECT_EQ(journal.deleted, std::vector<std::string>{"1"});
    EXPECT_EQ(history.GetUndoCount(), 3);
    (void)first;

    // Steps 2, 3 and 4 remain, newest on top.
    history.Undo();
    history.Undo();
    EXPECT_EQ(history.GetLastCommand(), second);
    history.Undo();
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(CommandHistory, SetLimitRefusesBelowTheRedoCount) {
    for (const char* cell : {"1", "2", "3"}) {
        Edit(cell, 1);
    }
    history.Undo();
    history.Undo();
    history.Undo();
    // The limit covers both stacks together, and only undo steps are given up to meet it. Here all
    // three commands are waiting for redo, so nothing can be trimmed, and each refusal leaves the
    // old limit and the commands alone.
    EXPECT_FALSE(history.SetLimit(2));  // three redo commands
    EXPECT_FALSE(history.SetLimit(3));  // a limit must exceed the redo count
    EXPECT_FALSE(history.SetLimit(-1));
    EXPECT_EQ(history.GetLimit(), 0);
    EXPECT_TRUE(journal.deleted.empty());
}

TEST_F(CommandHistory, SetLimitDeletesOldestUndoStepsToFit) {
    for (const char* cell : {"1", "2", "3"}) {
        Edit(cell, 1);
    }
    history.Undo();  // two undo commands and one redo command
    // The redo step for 3 takes one of the two places, which leaves one for undo. Step 1 is the
    // oldest and goes; step 2 stays.
    EXPECT_TRUE(history.SetLimit(2));
    EXPECT_EQ(history.GetLimit(), 2);
    EXPECT_EQ(journal.deleted, std::vector<std::string>{"1"});
    EXPECT_EQ(history.GetUndoCount(), 1);
    EXPECT_EQ(history.GetRedoCount(), 1);

    EXPECT_TRUE(history.SetLimit(0));  // no limit
    for (int i = 0; i < 10; ++i) {
        Edit("x" + std::to_string(i), i);
    }
    // The first new edit drops the redo step for 3, so step 2 and the ten new ones make 11.
    EXPECT_EQ(history.GetUndoCount(), 11);
}

TEST_F(CommandHistory, GroupsBecomeOneStepAndNest) {
    history.BeginGroup(u"outer");
    EXPECT_TRUE(history.IsGroupOpen());
    Edit("a", 1);
    history.BeginGroup();
    Edit("b", 2);
    Edit("c", 3);
    history.EndGroup();
    EXPECT_EQ(history.GetOpenGroupCount(), 1);
    // Closing the inner group hands it to the outer one. Nothing can be undone until the outermost
    // group is closed.
    EXPECT_FALSE(history.CanUndo());
    history.EndGroup();
    EXPECT_FALSE(history.IsGroupOpen());

    ASSERT_EQ(history.GetUndoCount(), 1);
    auto* step = dynamic_cast<CZRMacroCommand*>(history.GetLastCommand());
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->GetCount(), 2u);  // a, and the inner group
    EXPECT_NE(dynamic_cast<CZRMacroCommand*>(step->GetAt(1)), nullptr);
    EXPECT_EQ(history.GetUndoName(), nullptr);  // groups keep no name

    journal.runs.clear();
    EXPECT_TRUE(history.Undo());
    // A macro undoes from its last entry, and the inner group does the same within itself: c, b,
    // then a. Redo runs forwards through both levels.
    EXPECT_EQ(journal.runs, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
    EXPECT_EQ(model, (Model{{"a", 0}, {"b", 0}, {"c", 0}}));
    journal.runs.clear();
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(journal.runs, (std::vector<std::string>{"redo a", "redo b", "redo c"}));
}

TEST_F(CommandHistory, EmptyAndCancelledGroupsLeaveNoStep) {
    history.BeginGroup();
    // False because no step came of it, yet the group is closed all the same. If it were still
    // open, the step recorded below would end up inside it and the undo count would stay 0.
    EXPECT_FALSE(history.EndMacro());
    EXPECT_FALSE(history.CanUndo());

    history.BeginGroup();
    Edit("a", 1);
    history.BeginGroup();
    Edit("b", 1);
    EXPECT_TRUE(history.CancelMacro());  // drops only the inner group
    EXPECT_EQ(journal.deleted, std::vector<std::string>{"b"});
    EXPECT_TRUE(history.EndMacro());
    EXPECT_EQ(history.GetUndoCount(), 1);

    // With no group open, both calls just answer false.
    EXPECT_FALSE(history.EndMacro());
    EXPECT_FALSE(history.CancelMacro());
}

TEST_F(CommandHistory, DisabledHistoryRecordsAndRunsNothing) {
    Edit("a", 1);
    history.Disable();
    EXPECT_FALSE(history.IsEnabled());
    EXPECT_FALSE(history.AddCommand(std::make_unique<SetCell>(&model, &journal, "b", 0, 1)));
    EXPECT_EQ(journal.deleted, std::vector<std::string>{"b"});  // refused commands are deleted
    // The step for a is still there, but a disabled history does not run it. Disabling leaves the
    // stacks untouched, as the count of 1 at the end shows.
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(model["a"], 1);
    history.Enable();
    EXPECT_FALSE(history.AddCommand(nullptr));
    EXPECT_EQ(history.GetUndoCount(), 1);
}

TEST_F(CommandHistory, GroupBegunWhileDisabledDoesNotCloseTheEnclosingGroup) {
    history.BeginGroup();
    Edit("a", 1);
    history.Disable();
    history.BeginGroup();  // not opened
    history.Enable();
    // The history has to remember the begin it skipped and pair this end with it. Otherwise the
    // outer group would close here, b would become a step of its own and the count below would be
    // 2.
    history.EndGroup();  // matches the group that was not opened
    EXPECT_TRUE(history.IsGroupOpen());
    Edit("b", 2);
    history.EndGroup();
    ASSERT_EQ(history.GetUndoCount(), 1);
    EXPECT_EQ(dynamic_cast<CZRMacroCommand*>(history.GetLastCommand())->GetCount(), 2u);
    EXPECT_TRUE(journal.deleted.empty());
}

TEST_F(CommandHistory, ClearDeletesFromTheBottom) {
    Edit("a", 1);
    Edit("b", 1);
    Edit("c", 1);
    Edit("d", 1);
    history.Undo();
    history.Undo();
    history.ClearAll();
    // The undo stack goes first, a then b, followed by the redo stack, where d lies below c
    // because it was undone first.
    EXPECT_EQ(journal.deleted, (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

// Counts the notifications and checks the counters while they are sent.
class HistoryWatcher : public CZRListener {
public:
    explicit HistoryWatcher(IZRUndoManager* history) : history_(history) {}
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        EXPECT_EQ(message, nullptr);
        // The cast takes the history pointer to its broadcaster part, so that both sides have the
        // same type and address.
        EXPECT_EQ(broadcaster, static_cast<CZRBroadcaster*>(history_));
        (history_->IsUndoing() ? undos : redos) += 1;
        // During a notification exactly one of the two flags is set; both are clear again once the
        // call has returned.
        EXPECT_NE(history_->IsUndoing(), history_->IsRedoing());
        return false;
    }
    int undos = 0;
    int redos = 0;

private:
    IZRUndoManager* history_;
};

TEST_F(CommandHistory, ListenersHearEveryUndoAndRedo) {
    HistoryWatcher watcher(&history);
    history.AddListener(&watcher);
    // Recording a step sends nothing. A notification from here would be counted as a redo and
    // spoil the total of 1.
    Edit("a", 1);
    history.Undo();
    history.Redo();
    history.Undo();
    EXPECT_EQ(watcher.undos, 2);
    EXPECT_EQ(watcher.redos, 1);
    EXPECT_FALSE(history.IsUndoing());
    EXPECT_FALSE(history.IsRedoing());
}

// A macro whose undo or redo fails part-way puts back what it did, reports false, and the step
// stays where it was.
TEST_F(CommandHistory, FailedMacroUndoLeavesTheModelAsBefore) {
    history.BeginGroup();
    Edit("a", 1);
    SetCell* b = Edit("b", 2);
    Edit("c", 3);
    history.EndGroup();
    auto* step = dynamic_cast<CZRMacroCommand*>(history.GetLastCommand());
    const Model before = model;

    b->fail_undo = true;
    journal.runs.clear();
    EXPECT_FALSE(history.Undo());
    // c is undone, b refuses, and c is redone to get back to the start. The rollback is complete,
    // so the macro does not count as partly applied.
    EXPECT_EQ(journal.runs, (std::vector<std::string>{"undo c", "undo b", "redo c"}));
    EXPECT_EQ(model, before);  // a is never undone, c is put back
    EXPECT_FALSE(step->IsPartlyApplied());
    EXPECT_EQ(history.GetLastCommand(), step);
    EXPECT_EQ(history.GetRedoCount(), 0);

    // A failed undo uses nothing up: the same step runs in full once its command works again.
    b->fail_undo = false;
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(model, (Model{{"a", 0}, {"b", 0}, {"c", 0}}));

    b->fail_redo = true;
    journal.runs.clear();
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(journal.runs, (std::vector<std::string>{"redo a", "redo b", "undo a"}));
    EXPECT_EQ(model, (Model{{"a", 0}, {"b", 0}, {"c", 0}}));
    EXPECT_EQ(history.GetRedoCount(), 1);
    EXPECT_FALSE(history.CanUndo());
}

// The last command is the first to be undone. When it refuses straight away there is nothing to
// put back, and the command before it is not tried.
TEST(MacroCommand, SecondCommandFailingFirstIsNotUndone) {
    Model model{{"a", 1}, {"b", 2}};
    Journal journal;
    CZRMacroCommand macro;
    macro.Add(std::make_unique<SetCell>(&model, &journal, "a", 0, 1));
    auto second = std::make_unique<SetCell>(&model, &journal, "b", 0, 2);
    second->fail_undo = true;
    macro.Add(std::move(second));
    EXPECT_FALSE(macro.Undo());
    EXPECT_EQ(journal.runs, std::vector<std::string>{"undo b"});
    EXPECT_EQ(model, (Model{{"a", 1}, {"b", 2}}));
}

TEST(MacroCommand, RollbackThatFailsIsReported) {
    Model model{{"a", 1}, {"b", 2}};
    Journal journal;
    CZRMacroCommand macro;
    auto first = std::make_unique<SetCell>(&model, &journal, "a", 0, 1);
    first->fail_undo = true;
    auto second = std::make_unique<SetCell>(&model, &journal, "b", 0, 2);
    SetCell* b = second.get();
    macro.Add(std::move(first));
    macro.Add(std::move(second));
    b->fail_redo = true;  // b is undone, then cannot be put back
    EXPECT_FALSE(macro.Undo());
    // b has gone back to 0 and could not be restored, while a is still 1. The model matches
    // neither the state before the macro nor the one after it, and this flag is how a caller
    // learns of it.
    EXPECT_TRUE(macro.IsPartlyApplied());
}

TEST(MacroCommand, ListOperations) {
    Model model;
    Journal journal;
    CZRMacroCommand macro;
    EXPECT_FALSE(macro.IsValid());
    EXPECT_FALSE(macro.Add(nullptr));
    auto owned = std::make_unique<SetCell>(&model, &journal, "a", 0, 1);
    IZRCommand* a = owned.get();
    EXPECT_TRUE(macro.Add(std::move(owned)));
    EXPECT_TRUE(macro.Add(std::make_unique<SetCell>(&model, &journal, "b", 0, 1)));
    EXPECT_TRUE(macro.IsValid());
    EXPECT_EQ(macro.GetName(), nullptr);

    // Ownership passes back to the caller, so a is still alive for the second Remove, which finds
    // nothing and returns null.
    std::unique_ptr<IZRCommand> removed = macro.Remove(a);
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(macro.Remove(a), nullptr);
    EXPECT_EQ(macro.GetCount(), 1u);
    EXPECT_TRUE(journal.deleted.empty());

    std::vector<std::unique_ptr<IZRCommand>> rest = macro.RemoveAll();
    EXPECT_EQ(rest.size(), 1u);
    EXPECT_FALSE(macro.IsValid());
    // The commands are put back as a and then b, and DeleteAll deletes them in that order.
    macro.Add(std::move(removed));
    macro.Add(std::move(rest.front()));
    EXPECT_TRUE(macro.DeleteAll());
    EXPECT_EQ(journal.deleted, (std::vector<std::string>{"a", "b"}));
}

TEST(MacroCommand, RoomReservedOrReleasedKeepsTheCommandsInOrder) {
    Model model;
    Journal journal;
    CZRMacroCommand macro;
    macro.ReleaseSpare();  // empty: nothing to give back
    macro.Reserve(3);
    EXPECT_EQ(macro.GetCount(), 0u);
    EXPECT_FALSE(macro.IsValid());
    std::vector<IZRCommand*> added;
    for (const char* name : {"a", "b"}) {
        auto command = std::make_unique<SetCell>(&model, &journal, name, 0, 1);
        added.push_back(command.get());
        macro.Add(std::move(command));
        // Making room may move the list's storage, but the commands are held by pointer and stay
        // where they are, so the addresses in added remain good.
        macro.Reserve(100);
    }
    macro.ReleaseSpare();
    // Asking for less room than is in use must not drop any commands.
    macro.Reserve(0);
    ASSERT_EQ(macro.GetCount(), 2u);
    EXPECT_EQ(macro.GetAt(0), added[0]);
    EXPECT_EQ(macro.GetAt(1), added[1]);
    EXPECT_TRUE(macro.Redo());
    EXPECT_EQ(journal.runs, (std::vector<std::string>{"redo a", "redo b"}));
}

TEST(CommandHistoryLifetime, DestroyingTheHistoryDeletesEveryCommand) {
    Model model;
    Journal journal;
    {
        CZRCommandUndoManager history;
        history.AddCommand(std::make_unique<SetCell>(&model, &journal, "undo", 0, 1));
        history.AddCommand(std::make_unique<SetCell>(&model, &journal, "redo", 0, 1));
        // Leaves one command in each place the history can hold one: the undo stack, the redo
        // stack and, below, a group that is never closed. Only the number of deletions is checked,
        // not their order.
        history.Undo();
        history.BeginGroup();
        history.AddCommand(std::make_unique<SetCell>(&model, &journal, "group", 0, 1));
    }
    EXPECT_EQ(journal.deleted.size(), 3u);
}

}  // namespace
