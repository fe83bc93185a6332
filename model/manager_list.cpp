/*
 * Reads and discards a leading id list, so that the fields stored after it start at the right
 * position.
 */
#include "model/manager_list.h"

#include "framework/persistence/arch.h"

void SkipOldObjectIdList(CZRArch& archive, CZRObjectManagerT<ql_ClassID>* objects) {
    if (archive.IsStoring() || objects == nullptr || objects->GetLoadedFormatVersion() > 1) {
        return;
    }
    int32_t count = 0;
    archive >> count;
    // A rejected count ends the skip before any id is read.
    if (!archive.CheckCount(count, 4)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        archive >> id;
    }
}
