/*
 * Gives the eight resize handles their class records and bit numbers, and implements the clickable
 * zones. A trigger zone keeps its click count in its undo state, so comparing, copying, storing
 * and resetting that state include the count; an edit-text zone adds no data of its own. A click
 * goes from Click into a message built on the stack, which BroadcastMessage hands on. Both Click
 * methods test IsBroadcasting before sending, so a click made during a broadcast does not start
 * another.
 */
#include "drawing/handle_zones.h"

#include "drawing/drawing.h"
#include "drawing/inner_message.h"
#include "framework/persistence/arch.h"

namespace hmp::drawing {

// The record functions serve as template arguments of the handle classes, so the eight aliases are
// distinct types even where they share a cursor value.
const ClassID* HLRecord() {
    return ZR_CLASS_ID(CZRDHLActiveZone);
}
const ClassID* HRRecord() {
    return ZR_CLASS_ID(CZRDHRActiveZone);
}
const ClassID* VTRecord() {
    return ZR_CLASS_ID(CZRDVTActiveZone);
}
const ClassID* VBRecord() {
    return ZR_CLASS_ID(CZRDVBActiveZone);
}
const ClassID* RTRecord() {
    return ZR_CLASS_ID(CZRDRTActiveZone);
}
const ClassID* RBRecord() {
    return ZR_CLASS_ID(CZRDRBActiveZone);
}
const ClassID* LBRecord() {
    return ZR_CLASS_ID(CZRDLBActiveZone);
}
const ClassID* LTRecord() {
    return ZR_CLASS_ID(CZRDLTActiveZone);
}

namespace {

// In mask-bit order. Every layout of a drawing looks its zones up here.
constexpr const ClassID* kHandleRecords[8] = {
    ZR_CLASS_ID(CZRDHLActiveZone), ZR_CLASS_ID(CZRDHRActiveZone), ZR_CLASS_ID(CZRDVTActiveZone),
    ZR_CLASS_ID(CZRDVBActiveZone), ZR_CLASS_ID(CZRDRTActiveZone), ZR_CLASS_ID(CZRDRBActiveZone),
    ZR_CLASS_ID(CZRDLBActiveZone), ZR_CLASS_ID(CZRDLTActiveZone),
};

}  // namespace

const ClassID* HandleRecord(int bit) {
    return bit >= 0 && bit < 8 ? kHandleRecords[bit] : nullptr;
}

// Compares record addresses, so the record of a class derived from a handle would give -1. It
// inverts HandleRecord: the record at bit 3 gives 3 back.
int HandleBit(const ClassID* record) {
    if (!record) {
        return -1;
    }
    for (int bit = 0; bit < 8; ++bit) {
        if (record == kHandleRecords[bit]) {
            return bit;
        }
    }
    return -1;
}

// Bits 0 and 1 take the left-right cursor, bits 2 to 7 the up-down one, corners included. The
// split has to agree with the Cursor arguments of the aliases in the header.
int32_t HandleCursor(int bit) {
    return bit < 2 ? CZRDActiveZone::kCursorResizeLeftRight : CZRDActiveZone::kCursorResizeUpDown;
}

}  // namespace hmp::drawing

// --- clickable -----------------------------------------------------------------------------

const ClassID* CZRDClicableActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDClicableActiveZone);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDClicableActiveZone::CreateStateData() const {
    return std::make_unique<CZRDClicableActiveZoneProp>();
}

// --- trigger -------------------------------------------------------------------------------

bool CZRDTriggerActiveZoneProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDTriggerActiveZoneProp*>(&other);
    return prop && CZRDActiveZoneProp::IsEqual(other) && click_count == prop->click_count;
}

// A source of another type still goes through the base copy, but the count then keeps its value.
void CZRDTriggerActiveZoneProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDActiveZoneProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDTriggerActiveZoneProp*>(&other)) {
        click_count = prop->click_count;
    }
}

const ClassID* CZRDTriggerActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDTriggerActiveZone);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDTriggerActiveZone::CreateStateData() const {
    return std::make_unique<CZRDTriggerActiveZoneProp>();
}

void CZRDTriggerActiveZone::Reset() {
    CZRDClicableActiveZone::Reset();
    if (auto* prop = GetCurrentStateAs<CZRDTriggerActiveZoneProp>()) {
        // Written straight into the state, without the repaint that SetClickCount asks for.
        prop->click_count = 0;
    }
}

void CZRDTriggerActiveZone::Serialize(CZRArch& archive) {
    CZRDClicableActiveZone::Serialize(archive);
    if (archive.IsStoring()) {
        archive << GetClickCount();
        return;
    }
    // The count is read before the state is looked up, so the archive moves past it even when no
    // state can receive it.
    int32_t count = 0;
    archive >> count;
    if (auto* prop = GetCurrentStateAs<CZRDTriggerActiveZoneProp>()) {
        prop->click_count = count;
    }
}

int32_t CZRDTriggerActiveZone::GetClickCount() const {
    const auto* prop = ReadStateAs<CZRDTriggerActiveZoneProp>();
    return prop ? prop->click_count : 0;
}

// SetOn passes 0 or 1, so switching on a zone whose count is 3 stores 1 and repaints, although
// IsOn was already 1.
void CZRDTriggerActiveZone::SetClickCount(int32_t count) {
    if (count == GetClickCount()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    if (auto* prop = GetCurrentStateAs<CZRDTriggerActiveZoneProp>()) {
        prop->click_count = count;
    }
    if (auto* drawing = dynamic_cast<CZRDDrawing*>(GetParentDrawing())) {
        drawing->Invalidate();
    }
    if (context) {
        context->EndUpdate();
    }
}

void CZRDTriggerActiveZone::Click(const CZRPoint& point) {
    if (!IsVisible()) {
        return;
    }
    // Counting comes before the message, so listeners see the new state: from 0, one click gives 1
    // (on) and the next 2 (off). A click during a broadcast still counts but sends nothing.
    SetClickCount(GetClickCount() + 1);
    if (!IsBroadcasting()) {
        CZRDInnerMessageClickZone message(this);
        BroadcastMessage(&message);
    }
}

// --- edit text -----------------------------------------------------------------------------

const ClassID* CZRDEditTextActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDEditTextActiveZone);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDEditTextActiveZone::CreateStateData() const {
    return std::make_unique<CZRDEditTextActiveZoneProp>();
}

void CZRDEditTextActiveZone::Click(const CZRPoint& point) {
    // Unlike a trigger zone, this one has no count to keep, so a click during a broadcast is
    // dropped whole.
    if (!IsVisible() || IsBroadcasting()) {
        return;
    }
    const CZRPoint origin = GetAbsoluteOrigin();
    // A click at (130, 45) on a zone with its origin at (100, 40) is sent as (30, 5).
    CZRDInnerMessageTextZone message(this, point.x - origin.x, point.y - origin.y);
    BroadcastMessage(&message);
}
