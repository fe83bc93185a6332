#pragma once
// Class ids of documents whose kernel format version is 9 or below: those files numbered the
// model classes 0..23; from version 10 on the stored ids are today's.

#include <cstdint>

#include "framework/kernel/object_manager.h"

class CQPKernelClassIDDecoder : public CZRClassIDDecoderT<ql_ClassID> {
public:
    // The last format version whose files carry the old numbers.
    static constexpr int32_t kLastOldVersion = 9;

    // Today's id for an old one; -1 for an old id that names no class (nothing can create it,
    // so the load fails there).
    ql_ClassID DecodeClassID(ql_ClassID stored, int32_t format_version) const override;
};
