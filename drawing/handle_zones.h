#pragma once
// The zones a drawing owns beside the ones derived drawings add: eight resize handles (an
// 8-unit band on each edge and corner; dragging one resizes the drawing by the handle's class),
// clickable zones the mouse-tool states click, trigger zones that count clicks, and edit-text
// zones whose click starts in-place text editing.

#include <cstdint>
#include <memory>

#include "drawing/active_zone.h"

// A handle is known by its exact class record; each sets its cursor kind on Reset.
template <const ClassID* (*Record)(), int32_t Cursor>
class CZRDHandleActiveZoneT : public CZRDActiveZone {
public:
    explicit CZRDHandleActiveZoneT(CZRDContext* context) : CZRDActiveZone(context) {}
    const ClassID* GetTypeDescriptor() const override { return Record(); }
    void Reset() override {
        CZRDActiveZone::Reset();
        SetCursor(Cursor);
    }
};

namespace hmp::drawing {
const ClassID* HLRecord();
const ClassID* HRRecord();
const ClassID* VTRecord();
const ClassID* VBRecord();
const ClassID* RTRecord();
const ClassID* RBRecord();
const ClassID* LBRecord();
const ClassID* LTRecord();

// The eight handle records in mask-bit order (bit 0 left edge ... bit 7 left-top) and their
// cursor kinds; -1 for a record that is not a handle's.
const ClassID* HandleRecord(int bit);
int HandleBit(const ClassID* record);
int32_t HandleCursor(int bit);
}  // namespace hmp::drawing

using CZRDHLActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::HLRecord, 2>;
using CZRDHRActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::HRRecord, 2>;
using CZRDVTActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::VTRecord, 3>;
using CZRDVBActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::VBRecord, 3>;
using CZRDRTActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::RTRecord, 3>;
using CZRDRBActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::RBRecord, 3>;
using CZRDLBActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::LBRecord, 3>;
using CZRDLTActiveZone = CZRDHandleActiveZoneT<&hmp::drawing::LTRecord, 3>;

class CZRDClicableActiveZoneProp : public CZRDActiveZoneProp {};

// Only its record matters: the mouse-tool states click zones of this kind.
class CZRDClicableActiveZone : public CZRDActiveZone {
public:
    explicit CZRDClicableActiveZone(CZRDContext* context) : CZRDActiveZone(context) {}
    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
};

class CZRDTriggerActiveZoneProp : public CZRDClicableActiveZoneProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    int32_t click_count = 0;
};

// A button: on while its click count is odd. Its stored form appends the count.
class CZRDTriggerActiveZone : public CZRDClicableActiveZone {
public:
    explicit CZRDTriggerActiveZone(CZRDContext* context) : CZRDClicableActiveZone(context) {}
    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    void Serialize(CZRArch& archive) override;
    void Reset() override;

    // Nothing when hidden; else one more click, then (unless broadcasting already) the click
    // message to the owning drawing.
    void Click(const CZRPoint& point) override;
    int32_t IsOn() const override { return GetClickCount() % 2 != 0 ? 1 : 0; }
    int32_t GetClickCount() const override;
    void SetOn(bool on) { SetClickCount(on ? 1 : 0); }
    // A new count repaints the owning drawing.
    void SetClickCount(int32_t count);
};

class CZRDEditTextActiveZoneProp : public CZRDClicableActiveZoneProp {};

// Its click asks the owning drawing to edit text in place at the click (relative to the zone).
class CZRDEditTextActiveZone : public CZRDClicableActiveZone {
public:
    explicit CZRDEditTextActiveZone(CZRDContext* context) : CZRDClicableActiveZone(context) {}
    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    void Click(const CZRPoint& point) override;
};
