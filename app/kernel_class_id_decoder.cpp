/*
 * Turns a class id read from a document into today's id by indexing a table with the old number;
 * the format version decides whether the table is used. An entry's position is its old id, so
 * moving or inserting one would change what old files load as.
 */
#include "app/kernel_class_id_decoder.h"

#include <array>

#include "model/class_ids.h"

namespace {

// Indexed by the old id; -1 where the old numbering had no class.
constexpr std::array<ql_ClassID, 24> kOldClassIDs = {
    0,                           // 0
    -1,                          // 1
    kQPClassResource,            // 2
    -1,                          // 3
    kQPClassAssignment,          // 4
    kQPClassResAssignObject,     // 5
    kQPClassTask,                // 6
    kQPClassTaskManager,         // 7
    kQPClassLink,                // 8
    kQPClassAssignmentManager,   // 9
    kQPClassResourceManager,     // 10
    kQPClassLinkManager,         // 11
    kQPClassProject,             // 12
    kQPClassProjectManager,      // 13
    kQPClassDependencyManager,   // 14
    kQPClassCalendarManagerMS,   // 15
    -1,                          // 16
    kQPClassTreeItem,            // 17
    kQPClassTreeItemObject,      // 18
    kQPClassTreeItemManager,     // 19
    kQPClassCalendarMS,          // 20
    kQPClassWPCalendarMS,        // 21
    kQPClassOldKernelProp,       // 22
    kQPClassLinkCycleCheckerEx,  // 23
};

}  // namespace

ql_ClassID CQPKernelClassIDDecoder::DecodeClassID(ql_ClassID stored, int32_t format_version) const {
    // Version 9 still goes through the table; version 10 returns the id as stored, with no range
    // check.
    if (format_version > kLastOldVersion) {
        return stored;
    }
    // The negative test has to come before the cast to size_t below. With 24 entries the last
    // index is 23, so 24 gives -1, just as the holes do.
    if (stored < 0 || stored >= static_cast<ql_ClassID>(kOldClassIDs.size())) {
        return -1;
    }
    return kOldClassIDs[static_cast<size_t>(stored)];
}
