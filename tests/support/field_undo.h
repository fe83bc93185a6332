#pragma once
// Undo records field by field: every field of a record changed alone makes one undo step, and
// undoing that step puts the field back. A field that a record's comparison or copy misses
// fails here.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"

namespace hmp_test {

// One field: how to change it, and whether two records hold the same value in it (read from
// the field itself, not through the record's field list).
template <class P>
struct FieldChange {
    const char* name;
    std::function<void(P&)> change;
    std::function<bool(const P&, const P&)> same;
};

// `read` gives the object's record as it stands, `write` the record a change goes to (which a
// transaction snapshots first).
template <class P>
void ExpectEachFieldUndoesAlone(CZRKernel<ql_ClassID>& kernel, CZRStateUndoManager& undo,
                                const std::function<const P*()>& read,
                                const std::function<P*()>& write,
                                const std::vector<FieldChange<P>>& changes) {
    for (const FieldChange<P>& c : changes) {
        SCOPED_TRACE(c.name);
        const P before = *read();  // a copy of every member, list or not
        P copied;
        copied.CopyFrom(*read());
        ASSERT_TRUE(copied.IsEqual(*read())) << "copy or comparison misses a field";
        const int32_t steps = undo.GetUndoCount();
        kernel.BeginTransaction();
        c.change(*write());
        kernel.EndTransaction();
        ASSERT_FALSE(c.same(*read(), before)) << "the change did not take";
        EXPECT_FALSE(read()->IsEqual(before)) << "comparison misses the field";
        EXPECT_EQ(undo.GetUndoCount(), steps + 1) << "the change made no undo step";
        ASSERT_TRUE(undo.DoUndo());
        EXPECT_TRUE(c.same(*read(), before)) << "undo left the field changed";
        EXPECT_TRUE(read()->IsEqual(before));
    }
}

}  // namespace hmp_test

// A field set to a value, compared with ==.
#define FIELD(P, field, value)                                                                \
    hmp_test::FieldChange<P> {                                                                \
#field, [](P & p) { p.field = value; }, [](const P& a,                                \
                                                   const P& b) { return a.field == b.field; } \
    }
