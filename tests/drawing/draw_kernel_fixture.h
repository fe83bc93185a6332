#pragma once
// A drawing kernel ready for use (both construction steps done) and small helpers: zones made
// inside one update bracket, and byte buffers for archives.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/draw_kernel.h"
#include "drawing/draw_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

namespace hmp::drawing::test {

using Bytes = std::vector<uint8_t>;

struct BuiltKernel {
    explicit BuiltKernel(CZRStateUndoManager* undo = nullptr) : kernel(undo) {
        kernel.CreateDefaultStyles();
    }

    CZRDContext& Context() { return *kernel.GetContext(); }
    CZRStateUndoManager& Undo() { return *kernel.GetUndoManager(); }
    DrawUpdater& Updater() { return kernel.GetDrawManager()->GetUpdater(); }

    // A fresh zone at (x, y) of size (w, h), made in a bracket of its own.
    CZRDActiveZone* NewZone(double x = 0.0, double y = 0.0, double w = 2.0, double h = 2.0) {
        Context().BeginUpdate();
        auto* zone = dynamic_cast<CZRDActiveZone*>(
            kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDActiveZone)));
        if (zone) {
            zone->SetOrigin(CZRPoint(x, y));
            zone->SetSize(CZRSize(w, h));
        }
        Context().EndUpdate();
        return zone;
    }

    // Runs f inside one bracket level.
    template <class F>
    void InBracket(F f) {
        Context().BeginUpdate();
        f();
        Context().EndUpdate();
    }

    Bytes Save() {
        CZRMemoryFile file(size_t{0}, 256);
        CZRArch archive(&file, false);
        EXPECT_TRUE(kernel.GetObjectManager()->SerializeObjects(archive));
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }

    bool Load(Bytes bytes) {
        CZRArch archive(bytes.data(), bytes.size(), true);
        return kernel.GetObjectManager()->SerializeObjects(archive);
    }

    CZRDrawKernel kernel;
};

// What one object writes through its own Serialize.
inline Bytes Store(CZRDObject& object) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    object.Serialize(archive);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Little-endian values in the archive's order.
struct ByteWriter {
    ByteWriter& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    ByteWriter& F64(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    ByteWriter& Bool(bool v) {
        bytes.push_back(v ? 1 : 0);
        return *this;
    }
    Bytes bytes;
};

}  // namespace hmp::drawing::test
