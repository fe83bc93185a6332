/*
 * Drives the kernel's property manager through its typed setters and checks what a change leads
 * to: undo steps, delivered events, the stored variant and the serialized bytes. Every test starts
 * from the same four defaults, and k.log is emptied once they are set, so the assertions see only
 * what the test itself causes. The listener and the undo side write into that one log, which lets
 * a test check the order of undo groups and events together.
 */
#include "framework/kernel/kernel_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/framework/kernel_persistence_support.h"

namespace {

using namespace kernel_test;
using Bytes = std::vector<uint8_t>;

// A kernel with the property manager, a model-side listener logging what is delivered, and
// ids 0x101 bool false, 0x102 int 8, 0x110 text "Task", 0x116 double 100.
class KernelPropertyTest : public ::testing::Test {
protected:
    // The listener joins before the defaults are set; the entries this causes go when SetDefaults
    // clears the log.
    void SetUp() override {
        k.ModelEvents().AddListener(&listener);
        SetDefaults();
    }
    // The listener is declared after k, so it is destroyed first. Removing it here keeps the event
    // manager from holding a pointer to it while k is torn down.
    void TearDown() override { k.ModelEvents().RemoveListener(&listener); }

    // Groups the four sets in one transaction, then drops the log entries they caused. The undo
    // count is not reset, so tests compare it with a count taken beforehand.
    void SetDefaults() {
        k.kernel->BeginTransaction();
        Props().SetBool(0x101, false);
        Props().SetInt(0x102, 8);
        Props().SetString(0x110, u"Task");
        Props().SetDouble(0x116, 100.0);
        k.kernel->EndTransaction();
        k.log.clear();
    }

    IZRKernelProperty<ql_ClassID, 2>& Props() { return *k.Properties(); }
    // Picks the property events out of the shared log and strips the six characters of "model:",
    // so "model:prop258" becomes "prop258". Flush, batch and undo entries are left out.
    Log Events() const {
        Log events;
        for (const std::string& entry : k.log) {
            if (entry.rfind("model:prop", 0) == 0) {
                events.push_back(entry.substr(6));
            }
        }
        return events;
    }

    NodeKernel k;
    CRecordingListener listener{"model", &k.log};
};

// The event and the undo step are expected separately, because a setter can post an event while
// the undo record sees no difference.
struct SetterCase {
    const char* name;
    std::function<void(IZRKernelProperty<ql_ClassID, 2>&)> set;
    bool changes;
    int32_t undo_steps;
};

TEST_F(KernelPropertyTest, UnchangedValuesDoNothingAndChangesPostOneEvent) {
    const SetterCase cases[] = {
        {"same bool", [](auto& p) { p.SetBool(0x101, false); }, false, 0},
        {"same int", [](auto& p) { p.SetInt(0x102, 8); }, false, 0},
        {"same text", [](auto& p) { p.SetString(0x110, u"Task"); }, false, 0},
        {"same double", [](auto& p) { p.SetDouble(0x116, 100.0); }, false, 0},
        {"other bool", [](auto& p) { p.SetBool(0x101, true); }, true, 1},
        {"other int", [](auto& p) { p.SetInt(0x102, 9); }, true, 1},
        {"other text", [](auto& p) { p.SetString(0x110, u"Tas"); }, true, 1},
        // The setter compares exactly and posts; the record compares doubles within 1e-6, so
        // a change this small makes no undo step.
        {"double off by the least amount",
         [](auto& p) { p.SetDouble(0x116, std::nextafter(100.0, 200.0)); }, true, 0},
        {"double off by a thousandth", [](auto& p) { p.SetDouble(0x116, 100.001); }, true, 1},
        {"new id", [](auto& p) { p.SetInt(0x111, 1); }, true, 1},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetDefaults();
        // Taken after the defaults are restored, since undoing the previous case's change can
        // itself add a step.
        const int32_t steps = k.undo.GetUndoCount();
        c.set(Props());
        EXPECT_EQ(k.undo.GetUndoCount(), steps + c.undo_steps);
        if (c.changes) {
            // Its own transaction: one undo group, the event delivered when it closes.
            ASSERT_GE(k.log.size(), 2u);
            EXPECT_EQ(k.log.front(), "undo:begin-group");
            EXPECT_EQ(k.log.back(), "undo:end-group");
            EXPECT_EQ(Events().size(), 1u);
        } else {
            // No transaction, so no undo group opens and nothing is posted.
            EXPECT_TRUE(k.log.empty());
        }
    }
}

TEST_F(KernelPropertyTest, StoresTheValueWithItsKind) {
    Props().SetInt(0x102, 12);
    Props().SetString(0x110, u"Job");
    Props().SetDouble(0x116, 0.5);
    Props().SetBool(0x101, true);
    // Describe prints ids in decimal: 0x102 is 258, 0x110 is 272, 0x116 is 278 and 0x101 is 257.
    // The order is that of the calls, not of the ids.
    EXPECT_EQ(Events(), (Log{"prop258", "prop272", "prop278", "prop257"}));

    // Guards the dereferences below; a missing id yields a null pointer, as the last line of the
    // test shows for 0x999.
    ASSERT_NE(Props().GetProperty(0x102), nullptr);
    EXPECT_EQ(Props().GetProperty(0x102)->GetType(), CZRVariant::kLong);
    EXPECT_EQ(Props().GetProperty(0x102)->GetAsInt64(), 12);
    EXPECT_EQ(std::u16string(Props().GetProperty(0x110)->GetString()), u"Job");
    EXPECT_EQ(Props().GetProperty(0x116)->GetType(), CZRVariant::kDouble);
    EXPECT_EQ(Props().GetProperty(0x116)->GetAsDouble(), 0.5);
    EXPECT_EQ(Props().GetProperty(0x101)->GetType(), CZRVariant::kBool);
    EXPECT_TRUE(Props().GetProperty(0x101)->GetAsBool());
    EXPECT_EQ(Props().GetProperty(0x999), nullptr);
}

TEST_F(KernelPropertyTest, AChangeInsideATransactionIsDeliveredWithItsOtherEvents) {
    k.kernel->BeginTransaction();
    k.Post(1);
    Props().SetInt(0x102, 10);
    k.Post(2);
    // The setter joins the transaction that is already open, so its event waits with the two posts
    // instead of being delivered at once.
    EXPECT_TRUE(Events().empty());
    k.kernel->EndTransaction();

    Log delivered;
    for (const std::string& entry : k.log) {
        if (entry.rfind("model:", 0) == 0) {
            delivered.push_back(entry.substr(6));
        }
    }
    // The batch counts three events: the two posts and the property change, which keeps its place
    // between them.
    EXPECT_EQ(delivered, (Log{"flush-begin", "batch-begin(3)", "e1", "prop258", "e2", "batch-end",
                              "flush-end"}));
}

TEST_F(KernelPropertyTest, ACancelledChangePostsNothing) {
    k.kernel->BeginTransaction();
    Props().SetInt(0x102, 10);
    // No transaction is open around this one, so the cancel is the outermost and drops the queued
    // event.
    k.kernel->CancelTransaction();
    EXPECT_TRUE(Events().empty());
}

TEST_F(KernelPropertyTest, UndoRestoresTheOldValue) {
    const int32_t steps = k.undo.GetUndoCount();
    Props().SetInt(0x102, 10);
    // The setter ran in its own transaction and so made exactly one step, which takes 8 to 10;
    // Undo goes back to 8 and Redo returns to 10.
    EXPECT_EQ(k.undo.GetUndoCount(), steps + 1);
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_EQ(Props().GetProperty(0x102)->GetAsInt64(), 8);
    ASSERT_TRUE(k.undo.Redo());
    EXPECT_EQ(Props().GetProperty(0x102)->GetAsInt64(), 10);
}

TEST_F(KernelPropertyTest, ADeletedManagerAnswersNothing) {
    k.kernel->BeginTransaction();
    k.Properties()->MarkDeleted();
    k.kernel->EndTransaction();
    // The deleted manager can still be reached through Props(), but it answers null even for an id
    // that held 8 before the deletion.
    EXPECT_EQ(Props().GetProperty(0x102), nullptr);
    Props().SetInt(0x102, 5);  // nowhere to store it: nothing happens
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Props().IsDeleted());
}

TEST_F(KernelPropertyTest, StoresCountThenIdValuePairsInAscendingId) {
    NodeKernel other;
    // The ids are set in descending order, so the ascending order expected below cannot come from
    // the order of insertion.
    other.Properties()->SetString(0x110, u"ab");
    other.Properties()->SetInt(0x102, 8);
    other.Properties()->SetBool(0x101, true);

    CZRMemoryFile file(size_t{0}, 64);
    CZRArch writer(&file, false);
    other.Properties()->Serialize(writer);
    // Tell() gives the position after the last write, so the copy ends with the stored bytes and
    // takes no unused buffer.
    const Bytes stored(file.GetBuffer(), file.GetBuffer() + file.Tell());
    const Bytes expected{
        3,    0, 0, 0,                                          // count
        0x01, 1, 0, 0, 7, 0, 0, 0, 1,                           // 0x101 bool true
        0x02, 1, 0, 0, 5, 0, 0, 0, 8, 0, 0, 0,                  // 0x102 long 8
        0x10, 1, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b', 0,  // 0x110 "ab"
    };
    EXPECT_EQ(stored, expected);

    // Loading replaces what it reads, keeps the rest and posts nothing.
    Bytes bytes = stored;
    CZRArch reader(bytes.data(), bytes.size(), true);
    k.Properties()->Serialize(reader);
    EXPECT_FALSE(reader.IsFailed());
    EXPECT_TRUE(k.log.empty());
    EXPECT_TRUE(Props().GetProperty(0x101)->GetAsBool());
    EXPECT_EQ(std::u16string(Props().GetProperty(0x110)->GetString()), u"ab");
    // 0x116 is not among the three stored ids, so it keeps its default of 100, while 0x101 and
    // 0x110 have changed from false and "Task".
    EXPECT_EQ(Props().GetProperty(0x116)->GetAsDouble(), 100.0);
}

}  // namespace
