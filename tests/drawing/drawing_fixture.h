/*
 * Creates drawings, layers and zones for tests in a real kernel and exposes what they cause:
 * messages, repainted rectangles and undo steps. DrawingKernel adds the box maker to BuiltKernel's
 * object manager first, since the New helpers create their objects there by class record. Each
 * helper works inside a bracket and returns a raw pointer taken out of it. Ear keeps plain
 * counters that a test reads directly, and the free functions compare listeners and rectangles.
 */
#pragma once
// The test drawings (tests/drawing/box_drawings.h), a kernel that can make them, a listener that
// counts inner messages, and small checks.

#include <algorithm>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/drawing.h"
#include "drawing/inner_message.h"
#include "drawing/layer.h"
#include "drawing/style_manager.h"
#include "tests/drawing/box_drawings.h"

namespace hmp::drawing::test {

// Counts inner messages by kind.
class Ear : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) override {
        // The first matching cast wins, so a message raises at most one counter. Other messages,
        // and a null one, raise none.
        if (dynamic_cast<CZRDInnerMessageAZChangeOrigin*>(message)) {
            ++moves;
        } else if (dynamic_cast<CZRDInnerMessageAZChangeSize*>(message)) {
            ++resizes;
        } else if (dynamic_cast<CZRDInnerMessageChangeVisible*>(message)) {
            ++visibility;
        } else if (dynamic_cast<CZRDInnerMessageDeleteDrawing*>(message)) {
            ++deletions;
        }
        return false;
    }
    int moves = 0;
    int resizes = 0;
    int visibility = 0;
    int deletions = 0;
};

struct DrawingKernel : BuiltKernel {
    explicit DrawingKernel(CZRStateUndoManager* undo = nullptr) : BuiltKernel(undo) {
        InBracket([&] {
            kernel.GetObjectManager()->RegisterClass(&g_maker_record, &MakeObject<BoxMaker>);
        });
        // Drops what the setup recorded, so a test's undo steps start after it.
        Undo().ClearAll();
    }

    CZRObjectManager_RTTIObject& Objects() { return *kernel.GetObjectManager(); }
    CZRDDrawManager& Manager() { return *kernel.GetDrawManager(); }
    CZRDStyleManager& Styles() { return *kernel.GetStyleManager(); }

    Box* NewBox(double x, double y, double w, double h, const ClassID* record = &g_box_record) {
        Box* box = nullptr;
        InBracket([&] {
            // The record must make a Box: the cast gives null for another class, and the next line
            // uses the pointer.
            box = dynamic_cast<Box*>(Objects().CreateObject(record));
            box->SetOrigin(CZRPoint(x, y));
            box->SetSize(CZRSize(w, h));
        });
        return box;
    }
    CZRDLayer* NewLayer() {
        CZRDLayer* layer = nullptr;
        InBracket([&] {
            layer = dynamic_cast<CZRDLayer*>(Objects().CreateObject(ZR_CLASS_ID(CZRDLayer)));
            Manager().AddLayer(layer);
        });
        return layer;
    }
    CZRDActiveZone* NewZoneOf(CZRDDrawing* drawing) {
        CZRDActiveZone* zone = nullptr;
        InBracket([&] {
            zone = drawing->CreateZone(CZRDActiveZone::kCursorHand, ZR_CLASS_ID(CZRDActiveZone));
        });
        return zone;
    }
    // The top layer (a new kernel has one layer of its own at the bottom).
    CZRDLayer* LastLayer() { return Manager().GetLayerAt(Manager().GetLayerCount() - 1); }
    const std::vector<CZRRect>& Repainted() { return Updater().GetCommittedInvalidRects(); }
    int32_t Steps() { return Undo().GetUndoCount(); }
};

inline bool Listens(CZRBroadcaster* broadcaster, CZRListener* listener) {
    const auto& listeners = broadcaster->GetListeners();
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

inline bool SameRect(const CZRRect& a, const CZRRect& b) {
    // Edges are compared exactly, with no tolerance, so expected values must be representable
    // results of the same arithmetic.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace hmp::drawing::test
