// The in-place edit protocol between a host and its editors, with a logging host and a fake
// editor bound to one row class.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/inplace_edit_base.h"

namespace {

// The one data class FakeEditor can read and write. Each row starts as "old", so a test can tell a
// stored edit from a dropped one by the name alone.
struct Row : CZRInplaceEditBaseData {
    std::string name = "old";
};
// Shares Row's base but is not a Row, so the casts in LoadValue and StoreValue give null for it.
struct OtherRow : CZRInplaceEditBaseData {
    std::string name = "other";
};

// Logs each hook by name. The fixture's editors write to this same log, so a test can check the
// order of host hooks and editor calls in one comparison.
class LogHost : public CZRSubstrateInplaceEdit {
public:
    void OnBeforeStore() override { log.push_back("before"); }
    void OnAfterStore() override { log.push_back("after"); }
    void OnEditEnded() override { log.push_back("ended"); }
    void OnStoring(CZRCustomInplaceEdit*) override { log.push_back("storing"); }
    void OnStored(CZRCustomInplaceEdit*) override { log.push_back("stored"); }
    std::vector<std::string> log;
};

// Edits Row::name through a "window" that is a string with a selection.
class FakeEditor : public CZRCustomInplaceEdit {
public:
    explicit FakeEditor(std::vector<std::string>* log) : m_log(log) {}
    void OpenAt(const ZRIntRect& cell, int32_t, int32_t) override {
        shown = true;
        rect = Normalized(cell);
        selStart = 0;
        selEnd = -1;
        m_log->push_back("open " + text);
    }
    // Relies on LoadValue having filled text already. A replacing character such as '5' turns
    // "old" into "5" with the caret behind it at 1, 1; a space leaves "old" with the selection 0,
    // -1, as OpenAt does.
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        shown = true;
        rect = Normalized(cell);
        if (ReplacesText(character)) {
            text = std::string(1, static_cast<char>(character));
            selStart = selEnd = static_cast<int>(text.size());
        } else {
            selStart = 0;
            selEnd = -1;
        }
        m_log->push_back("open " + text);
    }
    // Leaves text and rect alone; tests read shown to see whether the window is still up.
    void Detach() override {
        shown = false;
        m_log->push_back("detach");
    }
    void LoadValue() override {
        // The cast is null both without data and for a row of another class. The old text then
        // stays, but the call is still logged.
        if (auto* row = dynamic_cast<Row*>(GetData())) {
            text = row->name;
        }
        m_log->push_back("load");
    }
    void StoreValue() override {
        if (auto* row = dynamic_cast<Row*>(GetData())) {
            row->name = text;
        }
        m_log->push_back("store");
    }

    std::string text;
    bool shown = false;
    // -2 is set by neither open method, so it marks an editor that was never opened.
    int selStart = -2;
    int selEnd = -2;
    ZRIntRect rect;

private:
    // Not owned. The log has to outlive every call on the editor, including a Detach that comes
    // when its host is destroyed.
    std::vector<std::string>* m_log;
};

class InplaceEditBaseTest : public ::testing::Test {
protected:
    // host is declared before a and b, so its log exists when their constructors take its address,
    // and it is destroyed after them.
    InplaceEditBaseTest() : a(&host.log), b(&host.log) {
        host.AttachEditor(&a);
        host.AttachEditor(&b);
    }
    LogHost host;
    FakeEditor a;
    FakeEditor b;
    Row row1;
    Row row2;
};

const ZRIntRect kCell{10, 20, 110, 38};

TEST_F(InplaceEditBaseTest, AttachPointsEditorAtHostAndOpeningLoadsTheRow) {
    EXPECT_EQ(host.AttachEditor(&a), &a);
    EXPECT_EQ(a.GetHost(), &host);
    EXPECT_EQ(a.GetData(), nullptr);
    // The corners are passed swapped, right and bottom first, to check that OpenAt gets them into
    // order.
    host.BeginEditAt(&a, &row1, ZRIntRect{110, 38, 10, 20}, 15, 25);
    EXPECT_EQ(host.GetEditor(), &a);
    EXPECT_EQ(a.GetData(), &row1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"load", "open old"}));
    // The rectangle reaches the window normalised.
    EXPECT_EQ(a.rect.left, 10);
    EXPECT_EQ(a.rect.top, 20);
    EXPECT_EQ(a.rect.right, 110);
    EXPECT_EQ(a.rect.bottom, 38);
}

TEST_F(InplaceEditBaseTest, SecondBeginStoresTheOpenEditFirst) {
    host.BeginEditAt(&a, &row1, kCell, 0, 0);
    a.text = "typed";
    host.log.clear();
    host.BeginEditAt(&b, &row2, kCell, 0, 0);
    // No "ended" appears here, because the next edit takes over at once; it is logged only when no
    // edit follows, as with Enter and Escape.
    EXPECT_EQ(host.log, (std::vector<std::string>{"before", "storing", "store", "stored", "detach",
                                                  "after", "load", "open old"}));
    EXPECT_EQ(row1.name, "typed");
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_FALSE(a.shown);
    EXPECT_EQ(host.GetEditor(), &b);
    EXPECT_EQ(b.GetData(), &row2);
}

TEST_F(InplaceEditBaseTest, SameEditorOnAnotherRowStoresThenReopensWithoutDetachingItself) {
    host.BeginEditAt(&a, &row1, kCell, 0, 0);
    a.text = "x";
    // A space keeps the loaded text, so "old" below proves that row2 was loaded over the typed
    // "x".
    host.BeginEditWithChar(&a, &row2, kCell, ' ');
    EXPECT_EQ(row1.name, "x");
    EXPECT_EQ(a.GetData(), &row2);
    EXPECT_TRUE(a.shown);
    EXPECT_EQ(a.text, "old");
}

TEST_F(InplaceEditBaseTest, EnterCommitsAndEscapeCancelsWithoutHooks) {
    host.BeginEditAt(&a, &row1, kCell, 0, 0);
    a.text = "new";
    host.log.clear();
    EXPECT_TRUE(a.OnKey(0, CZRCustomInplaceEdit::kKeyEscape));
    EXPECT_EQ(host.log, (std::vector<std::string>{"detach", "ended"}));
    EXPECT_EQ(row1.name, "old");
    EXPECT_EQ(host.GetEditor(), nullptr);

    host.BeginEditAt(&a, &row1, kCell, 0, 0);
    a.text = "new";
    host.log.clear();
    EXPECT_TRUE(a.OnKey(0, CZRCustomInplaceEdit::kKeyEnter));
    EXPECT_EQ(host.log, (std::vector<std::string>{"before", "storing", "store", "stored", "detach",
                                                  "after", "ended"}));
    EXPECT_EQ(row1.name, "new");
    // Other keys belong to the window.
    EXPECT_FALSE(a.OnKey(0, 'A'));
}

TEST_F(InplaceEditBaseTest, OpeningWithACharacter) {
    struct Case {
        uint32_t character;
        std::string text;
        int selStart;
        int selEnd;
    };
    // 47 is the code just below '0' (48), so the two cases check both sides of that boundary.
    for (const Case& c : {Case{'5', "5", 1, 1}, Case{' ', "old", 0, -1}, Case{47, "old", 0, -1},
                          Case{'0', "0", 1, 1}, Case{'x', "x", 1, 1}}) {
        SCOPED_TRACE(c.character);
        host.BeginEditWithChar(&a, &row1, kCell, c.character);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.selStart, c.selStart);
        EXPECT_EQ(a.selEnd, c.selEnd);
        // Cancelling stores nothing, so each case loads "old" again, whatever the one before it
        // typed.
        host.CancelEdit();
    }
    EXPECT_EQ(row1.name, "old");
}

TEST_F(InplaceEditBaseTest, EditorWithoutHostConsumesNoKey) {
    std::vector<std::string> log;
    FakeEditor loose(&log);
    EXPECT_FALSE(loose.OnKey(0, CZRCustomInplaceEdit::kKeyEnter));
    EXPECT_FALSE(loose.OnKey(0, CZRCustomInplaceEdit::kKeyEscape));
    loose.Commit();
    loose.Cancel();
    EXPECT_TRUE(log.empty());
}

TEST_F(InplaceEditBaseTest, RowOfAnotherClassLoadsAndStoresNothing) {
    OtherRow other;
    // Survives the opening because the cast to Row fails and LoadValue leaves text unchanged.
    a.text = "stale";
    host.BeginEditAt(&a, &other, kCell, 0, 0);
    EXPECT_EQ(a.text, "stale");
    a.text = "typed";
    a.Commit();
    EXPECT_EQ(other.name, "other");
}

TEST_F(InplaceEditBaseTest, IdleHostIgnoresEndAndCancel) {
    host.EndEdit();
    host.CancelEdit();
    EXPECT_TRUE(host.log.empty());
}

// A window that loses the focus because another editor opened reports it late: it must not
// store or close the edit that is open now.
TEST_F(InplaceEditBaseTest, LateCommitFromAnEditorThatIsNoLongerCurrentDoesNothing) {
    host.BeginEditAt(&a, &row1, kCell, 0, 0);
    host.BeginEditAt(&b, &row2, kCell, 0, 0);
    b.text = "half typed";
    host.log.clear();
    a.Commit();
    a.Cancel();
    // An empty log also shows that b was not detached, and row2 keeps "old" because the half typed
    // text was not stored.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.GetEditor(), &b);
    EXPECT_EQ(row2.name, "old");
}

TEST(InplaceEditLifetimeTest, HostAndEditorMayDieInEitherOrder) {
    // Separate from any host's log and declared before the editor, since the editor outlives the
    // first host and logs its own detaching.
    std::vector<std::string> log;
    Row row;
    auto editor = std::make_unique<FakeEditor>(&log);
    {
        LogHost host;
        host.AttachEditor(editor.get());
        host.BeginEditAt(editor.get(), &row, kCell, 0, 0);
    }
    EXPECT_EQ(editor->GetHost(), nullptr);
    EXPECT_EQ(editor->GetData(), nullptr);
    EXPECT_FALSE(editor->shown);
    EXPECT_FALSE(editor->OnKey(0, CZRCustomInplaceEdit::kKeyEnter));

    LogHost host;
    host.AttachEditor(editor.get());
    host.BeginEditAt(editor.get(), &row, kCell, 0, 0);
    // Destroyed in the middle of an edit: the host has to drop its pointer, or the EndEdit below
    // would reach a dead object.
    editor.reset();
    EXPECT_EQ(host.GetEditor(), nullptr);
    host.EndEdit();  // must not touch the destroyed editor
    // This log holds only the host's hooks, as the editor wrote to the other one. Empty means that
    // neither the editor's end nor EndEdit ran a hook.
    EXPECT_EQ(host.log, std::vector<std::string>{});
}

TEST(InplaceEditLifetimeTest, AttachingToAnotherHostCancelsTheOpenEditThere) {
    std::vector<std::string> log;
    Row row;
    FakeEditor editor(&log);
    LogHost first;
    LogHost second;
    first.AttachEditor(&editor);
    first.BeginEditAt(&editor, &row, kCell, 0, 0);
    editor.text = "x";
    // The edit is still open in first. Moving the editor drops "x" instead of storing it, so the
    // row keeps "old" and first has no current editor.
    second.AttachEditor(&editor);
    EXPECT_EQ(editor.GetHost(), &second);
    EXPECT_EQ(first.GetEditor(), nullptr);
    EXPECT_EQ(row.name, "old");
}

}  // namespace
