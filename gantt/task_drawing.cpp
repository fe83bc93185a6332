/*
 * Draws one Gantt bar and keeps its text, kind, critical flag and deadline offset in an undoable
 * record, while the completion is read from the position of its handle. Setters go through
 * ChangeRecord, which repaints before and after a change. Handle drags arrive in OnNotify, correct
 * the handle or the record, and post an event unless the bar is temporary. Reset may leave the
 * handles unplaced until a later layout. Painting takes the bar's top left as 0,0 and measures the
 * text on its first paint; bounds and repaint areas include that width from then on.
 */
#include "gantt/task_drawing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "drawing/context.h"
#include "drawing/draw_manager.h"
#include "drawing/inner_message.h"
#include "drawing/style.h"
#include "framework/persistence/arch.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

// Style attributes the bar reads besides its own.
constexpr int32_t kLineColor = 1;
constexpr int32_t kLineWidth = 3;
constexpr int32_t kLineStyle = 4;
constexpr int32_t kFillFirstColor = 5;
constexpr int32_t kFillSecondColor = 6;
constexpr int32_t kFillPattern = 7;
constexpr int32_t kFontFace = 13;
constexpr int32_t kFontSize = 14;
constexpr int32_t kFontStyle = 15;
constexpr int32_t kFontUnit = 16;
constexpr int32_t kTextColor = 18;

// Text box: far side horizontally, centred vertically.
constexpr uint32_t kTextFlags = 0x60000;
// The bar's rounded ends bulge by a third of the height; narrow bars halve their width.
constexpr double kInset = 2.6;
// Space between the bar's right side and its text. UpdateBounds, AdjustInvalidRect and PaintText
// all add it, so the painted text and the area reserved for it agree.
constexpr double kTextGap = 6.0;
constexpr double kTextPadding = 5.0;
constexpr double kRepaintMargin = 5.0;
// The halo's rounded ends reach 5.9 beyond the bar's sides (4 out, then a third of its 18
// height bulging by three quarters); with the edge's antialiasing that is 7. Always, so the
// repaint after the highlight goes still covers it.
constexpr double kRepaintSideMargin = 7.0;
// Measured from the marker's left edge. The marker is 10 wide, so 10 are left over for its
// outline.
constexpr double kDeadlineReach = 20.0;
constexpr double kCriticalWidth = 3.0;
constexpr double kHaloGrow = 4.0;
constexpr int32_t kHaloLineStyle = 10;
// Used for temporary bars, which are painted half transparent.
constexpr uint8_t kPreviewAlpha = 128;
constexpr uint8_t kHaloAlpha = 70;

KV_COLOR Rgb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    KV_COLOR color;
    // Red goes in the low byte, then green, then blue: 240, 130, 130 packs to 0x8282F0.
    KV_COLOR::FromRGB(color,
                      static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) |
                          (static_cast<uint32_t>(blue) << 16),
                      alpha);
    return color;
}

// A solid brush of a colour attribute, opaque or half transparent.
CKVBrush SolidBrush(CZRDStyle* style, int32_t color_id, bool translucent) {
    // A missing style, a missing attribute and one that is not a colour all end as null here and
    // give the default KV_COLOR.
    const auto* attrib =
        style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(color_id, false, false))
              : nullptr;
    const KV_COLOR stored = attrib ? attrib->GetColor() : KV_COLOR();
    KV_COLOR color;
    // The low byte of the stored word is dropped and the rest is handed on as the colour. Opacity
    // comes from translucent alone: 128 or 255.
    KV_COLOR::FromRGB(color, stored.ValueWord() >> 8, translucent ? kPreviewAlpha : 255);
    return CKVBrush(hmp::ui::kBrushSolid, color, color);
}

CKVPen MakePen(CZRDStyle* style, int32_t color_id, bool translucent) {
    CKVPen pen;
    if (style) {
        // Line style and width are the same attributes for each kind of bar; only the colour id
        // differs. Without a style the pen stays as constructed.
        style->MakePen(pen, color_id, kLineStyle, kLineWidth, translucent);
    }
    return pen;
}

CKVBrush MakeBrush(CZRDStyle* style, int32_t first, int32_t second, int32_t pattern,
                   bool translucent, const CZRRect& rect) {
    CKVBrush brush;
    if (style) {
        style->MakeBrush(brush, first, second, pattern, translucent, &rect);
    }
    return brush;
}

void FillAndStrokeFigure(IKVGraphics& graphics, const CKVPen& pen, const CKVBrush& brush) {
    // Closing the figure adds its last edge, so callers may leave that edge out: the milestone
    // adds three of its four sides, a phase's end two of three.
    graphics.EndFigure(true);
    graphics.FillAndStrokePath(pen, brush);
}

}  // namespace

// --- record -----------------------------------------------------------------------------------

bool CQLDTaskDrawingProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // A record of another class compares unequal, since the cast gives null. A field added to the
    // record has to be added here, in CopyFrom and in Serialize as well, or a change to it goes
    // unnoticed or is lost.
    const auto* prop = dynamic_cast<const CQLDTaskDrawingProp*>(&other);
    return prop && CZRDDrawingProp::IsEqual(other) && text == prop->text && kind == prop->kind &&
           deadline_offset == prop->deadline_offset && critical == prop->critical &&
           deadline_shown == prop->deadline_shown;
}

void CQLDTaskDrawingProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDDrawingProp::CopyFrom(other);
    // From a record of another class only the base part is taken.
    if (const auto* prop = dynamic_cast<const CQLDTaskDrawingProp*>(&other)) {
        text = prop->text;
        kind = prop->kind;
        deadline_offset = prop->deadline_offset;
        deadline_shown = prop->deadline_shown;
        critical = prop->critical;
    }
}

// --- handles ----------------------------------------------------------------------------------

const ClassID* CQLDTaskCompleteActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLDTaskCompleteActiveZone);
}

const ClassID* CQLDTaskDeadlineActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLDTaskDeadlineActiveZone);
}

// --- lifecycle --------------------------------------------------------------------------------

CQLDTaskDrawing::CQLDTaskDrawing(CZRDContext* context) : CZRDDrawing(context) {}

CQLDTaskDrawing::~CQLDTaskDrawing() = default;

const ClassID* CQLDTaskDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLDTaskDrawing);
}

std::unique_ptr<CZRStateUndoObjectData> CQLDTaskDrawing::CreateStateData() const {
    // This is the type that Record and the GetCurrentStateAs calls in the bar ask for, so they
    // have to change together.
    return std::make_unique<CQLDTaskDrawingProp>();
}

const CQLDTaskDrawingProp* CQLDTaskDrawing::Record() const {
    // For reading only; writers take GetCurrentStateAs. The result may be null, and the getters
    // then fall back to empty text, kTask, false or 0.0.
    return ReadStateAs<CQLDTaskDrawingProp>();
}

void CQLDTaskDrawing::Reset() {
    // Cleared first, so the early return below cannot leave a claim from an earlier Reset
    // standing.
    task_handles_as_made_ = false;
    SetTransientOriginFlag(true);
    SetTransientSizeFlag(true);
    SetTransientVisibility(true);
    if (auto* prop = GetCurrentStateAs<CQLDTaskDrawingProp>()) {
        prop->text.clear();
        prop->deadline_shown = false;
        prop->critical = false;
        prop->kind = kTask;
    }
    text_width_ = 0.0;
    text_measured_ = false;
    CZRDDrawing::Reset();
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // While a document loads, no handles are made here and none are looked up.
    if (!objects || objects->IsLoading()) {
        return;
    }
    Bracket bracket(GetContext());
    // The left and right resize handles only; the kernel lays them out with the bar.
    const bool made_fresh = HandlesPlacedLater::IsOn() && HasNoZones();
    // The short way is taken only by a bar without zones while HandlesPlacedLater is on. A bar
    // that still has zones goes through EnableHandles and has its handles looked up below.
    if (made_fresh) {
        // What EnableHandles makes of no handles, without the layout.
        EnableHandle(ZR_CLASS_ID(CZRDHLActiveZone), kLeftRightHandles);
        EnableHandle(ZR_CLASS_ID(CZRDHRActiveZone), kLeftRightHandles);
        // Remembers that a layout is owed. LayoutResizeHandles or PlaceHandlesLeftUnplaced settles
        // it.
        handles_unplaced_ = true;
    } else {
        EnableHandles(kLeftRightHandles);
    }
    CZRDActiveZone* complete = nullptr;
    CZRDActiveZone* deadline = nullptr;
    // A bar made without zones has its two resize handles alone.
    if (!made_fresh) {
        FindBarHandles(complete, deadline);
    }
    // Handles found above are kept, so resetting a bar that has them adds no second pair.
    if (!complete) {
        complete = CreateZone(kCursorResizeLeftRight, ZR_CLASS_ID(CQLDTaskCompleteActiveZone));
    }
    if (!deadline) {
        deadline = CreateZone(kCursorHand, ZR_CLASS_ID(CQLDTaskDeadlineActiveZone));
    }
    // This matches the record as reset above: a kTask shows its completion handle, and
    // deadline_shown is false.
    if (complete) {
        complete->Show();
    }
    if (deadline) {
        deadline->Hide();
    }
    // The first zones of their classes are these four, the resize and completion handles shown.
    task_handles_as_made_ = made_fresh && complete && deadline;
}

void CQLDTaskDrawing::Serialize(CZRArch& archive) {
    CZRDDrawing::Serialize(archive);
    if (archive.IsStoring()) {
        const CQLDTaskDrawingProp* prop = Record();
        if (!prop) {
            archive.SetFailed();
            return;
        }
        // The reading half below takes these five fields in the same order, after the base class's
        // part. Changing one side alone would shift the values that follow.
        archive.WriteWString(prop->text);
        archive << prop->kind << prop->deadline_offset << prop->deadline_shown << prop->critical;
        return;
    }
    // The loaded bar may be of another kind or have other zones, so the next SetKind has to set
    // the handles itself.
    task_handles_as_made_ = false;
    auto* prop = GetCurrentStateAs<CQLDTaskDrawingProp>();
    if (!prop) {
        archive.SetFailed();
        return;
    }
    archive.ReadWString(prop->text);
    archive >> prop->kind >> prop->deadline_offset >> prop->deadline_shown >> prop->critical;
    // The cached width belonged to the text before loading; the next paint measures the new one.
    text_width_ = 0.0;
    text_measured_ = false;
}

// --- record setters ---------------------------------------------------------------------------

template <class Same, class Change>
void CQLDTaskDrawing::ChangeRecord(Same same, Change change) {
    // The same callback tells whether the record already holds the new value. If it does, or the
    // bar is not alive, there is no write and no repaint.
    const CQLDTaskDrawingProp* prop = Record();
    if (!prop || !IsAlive() || same(*prop)) {
        return;
    }
    Bracket bracket(GetContext());
    // Repainted on both sides of the change because the area depends on the record: with a moved
    // deadline, the first call covers the old marker and the second the new one.
    Invalidate();
    if (auto* write = GetCurrentStateAs<CQLDTaskDrawingProp>()) {
        change(*write);
    }
    Invalidate();
}

void CQLDTaskDrawing::SetText(const char16_t* text) {
    // A null pointer counts as empty text.
    const std::u16string value = text ? std::u16string(text) : std::u16string();
    ChangeRecord([&](const CQLDTaskDrawingProp& prop) { return prop.text == value; },
                 [&](CQLDTaskDrawingProp& prop) { prop.text = value; });
    // A new text is measured at the next paint.
    text_measured_ = false;
    // Cleared after ChangeRecord, so its repaints still reckon with the old text's width.
    // PaintText asks for another repaint once it knows the new one.
    text_width_ = 0.0;
}

const char16_t* CQLDTaskDrawing::GetText() const {
    const CQLDTaskDrawingProp* prop = Record();
    // The pointer leads into the record's string, so it must not be kept across a change of the
    // text.
    return prop ? prop->text.c_str() : u"";
}

int32_t CQLDTaskDrawing::GetTextLength() const {
    const CQLDTaskDrawingProp* prop = Record();
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    return prop ? static_cast<int32_t>(prop->text.size()) : 0;
}

int32_t CQLDTaskDrawing::GetKind() const {
    const CQLDTaskDrawingProp* prop = Record();
    return prop ? prop->kind : kTask;
}

bool CQLDTaskDrawing::IsDeadlineShown() const {
    const CQLDTaskDrawingProp* prop = Record();
    return prop && prop->deadline_shown;
}

bool CQLDTaskDrawing::IsCritical() const {
    const CQLDTaskDrawingProp* prop = Record();
    return prop && prop->critical;
}

double CQLDTaskDrawing::GetDeadlineOffset() const {
    const CQLDTaskDrawingProp* prop = Record();
    return prop ? prop->deadline_offset : 0.0;
}

void CQLDTaskDrawing::SetKind(int32_t kind) {
    // The outer bracket takes the record change and the handles' visibility together; ChangeRecord
    // opens its own inside it.
    Bracket bracket(GetContext());
    ChangeRecord([&](const CQLDTaskDrawingProp& prop) { return prop.kind == kind; },
                 [&](CQLDTaskDrawingProp& prop) { prop.kind = kind; });
    // A fresh bar's handles already suit a task, so its first SetKind(kTask) skips the walk over
    // the zones. The exchange clears the flag in any case: a second SetKind(kTask), or any other
    // kind, goes through ShowTaskHandles.
    if (!std::exchange(task_handles_as_made_, false) || kind != kTask) {
        ShowTaskHandles(kind == kTask);
    }
}

void CQLDTaskDrawing::SetCritical(bool critical) {
    ChangeRecord([&](const CQLDTaskDrawingProp& prop) { return prop.critical == critical; },
                 [&](CQLDTaskDrawingProp& prop) { prop.critical = critical; });
}

void CQLDTaskDrawing::SetDeadline(double x, bool shown) {
    // The record keeps the deadline relative to the bar's left side: with the bar at 100, a
    // deadline at 160 is stored as 60.
    const double offset = x - GetOrigin().x;
    Bracket bracket(GetContext());
    ChangeRecord(
        [&](const CQLDTaskDrawingProp& prop) {
            return prop.deadline_offset == offset && prop.deadline_shown == shown;
        },
        [&](CQLDTaskDrawingProp& prop) {
            prop.deadline_offset = offset;
            prop.deadline_shown = shown;
        });
    // The layout reads the offset from the record, so it has to come after ChangeRecord. A hidden
    // deadline is not laid out until it is shown.
    if (shown) {
        LayoutResizeHandles();
    }
    if (CZRDActiveZone* handle = GetDeadlineHandle()) {
        handle->SetVisible(shown);
    }
}

// The deadline handle is left out on purpose of the call: its visibility follows SetDeadline,
// whatever the kind.
void CQLDTaskDrawing::ShowTaskHandles(bool shown) {
    // The first zone of each class, as FindZone answers, found in one walk and set in this
    // order.
    const ClassID* const records[3] = {ZR_CLASS_ID(CZRDHLActiveZone), ZR_CLASS_ID(CZRDHRActiveZone),
                                       ZR_CLASS_ID(CQLDTaskCompleteActiveZone)};
    CZRDActiveZone* zones[3] = {};
    int32_t missing = 3;
    for (int32_t i = 0, count = GetZoneCount(); i < count && missing > 0; ++i) {
        CZRDActiveZone* zone = GetZone(i);
        const ClassID* record = zone ? zone->GetClassID() : nullptr;
        for (int32_t k = 0; k < 3; ++k) {
            // A class already found keeps its first zone, and the walk ends as soon as all three
            // are found.
            if (record == records[k] && zones[k] == nullptr) {
                zones[k] = zone;
                --missing;
                break;
            }
        }
    }
    for (CZRDActiveZone* zone : zones) {
        if (zone != nullptr) {
            zone->SetVisible(shown);
        }
    }
}

// --- geometry ---------------------------------------------------------------------------------

void CQLDTaskDrawing::SetBarSpan(double x, double right, double centreY) {
    // A span that is empty or runs backwards still gets kMinWidth: with x at 100 and right at 90,
    // the bar ends at 100 + kMinWidth.
    const double end = std::max(right, x + kMinWidth);
    double left = x;
    double width = end - x;
    // A milestone ignores right and becomes a square of side kHeight, starting kHandleHalf left of
    // x. The kind is read here, so it has to be set before the span.
    if (GetKind() == kMilestone) {
        left = x - kHandleHalf;
        width = kHeight;
    }
    Bracket bracket(GetContext());
    MoveAndResize(CZRPoint(left, centreY - kHeight / 2.0), CZRSize(width, kHeight));
}

void CQLDTaskDrawing::SetCentreY(double y) {
    Bracket bracket(GetContext());
    SetOrigin(CZRPoint(GetOrigin().x, y - kHeight / 2.0));
}

void CQLDTaskDrawing::SetShown(bool shown) {
    if (shown) {
        ShowDrawing();
    } else {
        HideDrawing();
    }
}

CZRDActiveZone* CQLDTaskDrawing::GetCompleteHandle() const {
    CZRDActiveZone* zone = FindZone(ZR_CLASS_ID(CQLDTaskCompleteActiveZone));
    // Only the first zone of the class is considered. If that one is no longer alive the answer is
    // null, which callers have to expect.
    return zone && zone->IsAlive() ? zone : nullptr;
}

CZRDActiveZone* CQLDTaskDrawing::GetDeadlineHandle() const {
    CZRDActiveZone* zone = FindZone(ZR_CLASS_ID(CQLDTaskDeadlineActiveZone));
    return zone && zone->IsAlive() ? zone : nullptr;
}

double CQLDTaskDrawing::GetCompleteLength() const {
    const CZRDActiveZone* handle = GetCompleteHandle();
    return handle ? CompleteLengthOf(*handle, GetSize().cx) : 0.0;
}

double CQLDTaskDrawing::CompleteLengthOf(const CZRDActiveZone& handle, double width) {
    // The handle's origin lies kHandleHalf left of the point it marks, so adding that back gives
    // the length. On a bar 80 wide, a mark at 95 counts as 80 and one at -3 as 0. The inner max
    // keeps the upper bound from falling below the lower, which std::clamp does not allow.
    return std::clamp(handle.GetOrigin().x + kHandleHalf, 0.0, std::max(width, 0.0));
}

void CQLDTaskDrawing::FindBarHandles(CZRDActiveZone*& complete, CZRDActiveZone*& deadline) const {
    // The first zone of each class, alive, as GetCompleteHandle and GetDeadlineHandle answer.
    bool complete_seen = false;
    bool deadline_seen = false;
    // A reference is left untouched when no zone of its class exists, so callers pass in pointers
    // already set to null.
    for (int32_t i = 0, count = GetZoneCount(); i < count && !(complete_seen && deadline_seen);
         ++i) {
        CZRDActiveZone* zone = GetZone(i);
        const ClassID* record = zone ? zone->GetClassID() : nullptr;
        if (!complete_seen && record == ZR_CLASS_ID(CQLDTaskCompleteActiveZone)) {
            // Noted even for a zone that is not alive, so a later zone of the class does not take
            // its place.
            complete_seen = true;
            complete = zone->IsAlive() ? zone : nullptr;
        } else if (!deadline_seen && record == ZR_CLASS_ID(CQLDTaskDeadlineActiveZone)) {
            deadline_seen = true;
            deadline = zone->IsAlive() ? zone : nullptr;
        }
    }
}

void CQLDTaskDrawing::SetCompleteX(double x, double maxLength) {
    // A maxLength of exactly -1 stands for the bar's own width. With the bar at 100, x at 160 and
    // a limit of 50, the length is 60 and is cut to 50.
    const double limit = maxLength == -1.0 ? GetSize().cx : maxLength;
    double length = x - GetOrigin().x;
    // Below 0 first, so a negative limit still gives 0.
    length = std::max(0.0, std::min(length, limit));
    CZRDActiveZone* handle = GetCompleteHandle();
    if (!handle) {
        return;
    }
    const CZRPoint at = handle->GetOrigin();
    // The handle is already there, so the repaint is saved.
    if (at.x == length - kHandleHalf) {
        return;
    }
    Bracket bracket(GetContext());
    handle->SetOrigin(CZRPoint(length - kHandleHalf, at.y));
    Invalidate();
}

void CQLDTaskDrawing::PlaceHandlesLeftUnplaced() {
    // Dropped even when no layout is owed, so the next SetKind sets the handles' visibility
    // itself.
    task_handles_as_made_ = false;
    if (!handles_unplaced_) {
        return;
    }
    handles_unplaced_ = false;
    // Only the resize handles were there when the bar was made.
    Bracket bracket(GetContext());
    // The base layout is called directly; the bar's own override would place the completion and
    // deadline handles as well.
    CZRDDrawing::LayoutResizeHandles();
}

void CQLDTaskDrawing::LayoutResizeHandles() {
    // A full layout settles whatever Reset left owing.
    handles_unplaced_ = false;
    CZRDDrawing::LayoutResizeHandles();
    CZRDActiveZone* complete = nullptr;
    CZRDActiveZone* deadline = nullptr;
    FindBarHandles(complete, deadline);
    // The two are placed together or not at all.
    if (!complete || !deadline) {
        return;
    }
    const CZRSize size = GetSize();
    const double height = size.cy;
    // Reading the length through the clamp pulls the handle back when the bar shrinks: a
    // completion of 60 on a bar now 40 wide becomes 40.
    complete->SetOrigin(CZRPoint(CompleteLengthOf(*complete, size.cx) - kHandleHalf, 0.0));
    complete->SetSize(CZRSize(kHandleWidth, height));
    // The deadline is not held to the bar; its offset may be negative or beyond the width.
    deadline->SetOrigin(CZRPoint(GetDeadlineOffset() - kHandleHalf, 0.0));
    deadline->SetSize(CZRSize(kHandleWidth, height));
}

void CQLDTaskDrawing::LayoutMovedHandles() {
    // The completion is held to the width before the resize, as a layout after the move alone
    // holds it, and then to the new width.
    CZRDActiveZone* complete = nullptr;
    CZRDActiveZone* deadline = nullptr;
    FindBarHandles(complete, deadline);
    if (complete && deadline) {
        // This has to run while GetSize still gives the old width. A completion of 60 on a bar 50
        // wide becomes 50 here and stays 50 if the bar then grows to 80; without this step it
        // would come out as 60.
        complete->SetOrigin(CZRPoint(CompleteLengthOf(*complete, GetSize().cx) - kHandleHalf, 0.0));
    }
}

void CQLDTaskDrawing::MoveBy(const CZRSize& delta) {
    // Bars move sideways only: a purely vertical move ends here, and the vertical part of any
    // other is dropped below.
    if (delta.cx == 0.0) {
        return;
    }
    Bracket bracket(GetContext());
    // The deadline stays where it is on the chart while the bar moves.
    if (auto* prop = GetCurrentStateAs<CQLDTaskDrawingProp>()) {
        // The offset counts from the bar's left side, so it shrinks by what the bar moves. A bar
        // at 100 with offset 60 marks 160; moved by 10 it stands at 110 with offset 50, which is
        // 160 again.
        prop->deadline_offset -= delta.cx;
    }
    CZRDDrawing::MoveBy(CZRSize(delta.cx, 0.0));
}

// --- handle drags -----------------------------------------------------------------------------

bool CQLDTaskDrawing::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Told apart by class record: the bar hears every move of its own handles.
    const ClassID* kind = message != nullptr ? message->GetTypeDescriptor() : nullptr;
    // The descriptor check is what makes the static_cast valid. Any other message, or none, leaves
    // moved null and goes to the base class.
    auto* moved =
        kind != nullptr && kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeOrigin))
            ? static_cast<CZRDInnerMessageAZChangeOrigin*>(message)
            : nullptr;
    CZRDActiveZone* zone = moved ? moved->GetZone() : nullptr;
    // Child drawings are zones too, so they are ruled out here. The resize handles pass this test
    // but match neither comparison below, and the base class handles them.
    if (zone && zone->GetParent() == this && !zone->IsKindOf(ZR_CLASS_ID(CZRDDrawing))) {
        if (zone == GetCompleteHandle()) {
            CompleteDragged(moved->GetDX());
        } else if (zone == GetDeadlineHandle()) {
            DeadlineDragged(moved->GetDX());
        } else {
            return CZRDDrawing::OnNotify(broadcaster, message);
        }
        return true;
    }
    return CZRDDrawing::OnNotify(broadcaster, message);
}

void CQLDTaskDrawing::CompleteDragged(double dx) {
    CZRDActiveZone* handle = GetCompleteHandle();
    if (!handle) {
        return;
    }
    Bracket bracket(GetContext());
    // The handle has already been moved when this is called, so dx serves only to tell whether
    // there was a horizontal part.
    if (dx == 0.0) {
        // A move without a horizontal part changes nothing; the handle goes back on the bar.
        const CZRPoint at = handle->GetOrigin();
        if (at.y != 0.0) {
            handle->SetOrigin(CZRPoint(at.x, 0.0));
        }
        return;
    }
    Invalidate();
    const double before = handle->GetOrigin().x;
    // The length comes back clamped to the bar, so this is the nearest allowed place for the
    // handle. Its y is set to 0 to keep it on the bar.
    const double placed = GetCompleteLength() - kHandleHalf;
    handle->SetOrigin(CZRPoint(placed, 0.0));
    // The clamp moved the handle back: that is a move of its own.
    if (placed != before) {
        // On a bar 80 wide, a handle dragged to mark 95 is put back to 80 and this calls itself
        // with -15. The second call finds the handle in place, so the recursion ends there; each
        // of the two calls posts its event.
        CompleteDragged(placed - before);
    }
    // A temporary bar changes its look but reports nothing.
    if (!IsTemporary()) {
        PostTaskEvent(std::make_unique<CQLDDrawKernelEventTaskCompleteUpdate>(this));
    }
}

void CQLDTaskDrawing::DeadlineDragged(double dx) {
    CZRDActiveZone* handle = GetDeadlineHandle();
    if (!handle) {
        return;
    }
    Bracket bracket(GetContext());
    if (dx == 0.0) {
        const CZRPoint at = handle->GetOrigin();
        if (at.y != 0.0) {
            handle->SetOrigin(CZRPoint(at.x, 0.0));
        }
        return;
    }
    // The first repaint uses the old offset and the second the new one, so the marker is cleared
    // where it was and drawn where it is.
    Invalidate();
    if (auto* prop = GetCurrentStateAs<CQLDTaskDrawingProp>()) {
        prop->deadline_offset += dx;
    }
    Invalidate();
    // Placed from the record rather than left where the drag put it, so the handle and the painted
    // marker share one offset. This also returns y to 0.
    handle->SetOrigin(CZRPoint(GetDeadlineOffset() - kHandleHalf, 0.0));
    if (!IsTemporary()) {
        PostTaskEvent(std::make_unique<CQLDDrawKernelEventTaskDeadlineUpdate>(this));
    }
}

void CQLDTaskDrawing::PostTaskEvent(std::unique_ptr<CQLDDrawKernelEventTaskBase> event) {
    if (CZRDDrawManager* manager = GetDrawManager()) {
        // The manager takes over the event; on a bar without a manager the event is destroyed
        // unposted.
        manager->PostEvent(std::move(event));
    }
}

// --- copies and hit tests ---------------------------------------------------------------------

void CQLDTaskDrawing::CopyFrom(CZRDDrawing& other) {
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    CZRDDrawing::CopyFrom(other);
    const auto* bar = dynamic_cast<const CQLDTaskDrawing*>(&other);
    const CQLDTaskDrawingProp* source = bar ? bar->Record() : nullptr;
    if (!source) {
        // A source that is not a task bar, or has no record, gives the base part only.
        return;
    }
    if (auto* prop = GetCurrentStateAs<CQLDTaskDrawingProp>()) {
        prop->deadline_offset = source->deadline_offset;
        prop->deadline_shown = source->deadline_shown;
        prop->text = source->text;
        prop->kind = source->kind;
    }
    // The width was measured for the text just replaced.
    text_measured_ = false;
    text_width_ = 0.0;
    InvalidateBounds();
}

// Decides which handles may catch the mouse, from the record and not from the zones' own
// visibility. On a milestone the completion and resize handles are passed over, so a hit there can
// still fall to the bar. The zone must not be null.
bool CQLDTaskDrawing::ZoneAllowed(const CZRDActiveZone* zone) const {
    const ClassID* record = zone->GetClassID();
    if (record == ZR_CLASS_ID(CQLDTaskDeadlineActiveZone)) {
        return IsDeadlineShown();
    }
    if (record == ZR_CLASS_ID(CQLDTaskCompleteActiveZone) ||
        record == ZR_CLASS_ID(CZRDHLActiveZone) || record == ZR_CLASS_ID(CZRDHRActiveZone)) {
        return GetKind() == kTask;
    }
    return true;
}

CZRDActiveZone* CQLDTaskDrawing::HitTest(const CZRPoint& point) {
    // This test shuts out the child drawings too, while the IsVisible test further down shuts out
    // only the bar's own handles and body.
    if (!GetVisibleState()) {
        return nullptr;
    }
    const std::vector<CZRDDrawing*> children = GetDrawings();
    // Walked from the end, so the last child in the list is asked first, and before the bar's
    // handles.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (CZRDActiveZone* hit = (*it)->HitTest(point)) {
            return hit;
        }
    }
    if (!IsVisible()) {
        return nullptr;
    }
    for (int32_t i = GetZoneCount() - 1; i >= 0; --i) {
        CZRDActiveZone* zone = GetZone(i);
        if (!zone || !zone->IsAlive() || !ZoneAllowed(zone)) {
            continue;
        }
        if (CZRDActiveZone* hit = zone->HitTest(point)) {
            return hit;
        }
    }
    // The bar's own area comes last, or it would take the hits meant for the handles lying on it.
    return CZRDActiveZone::HitTest(point);
}

// --- painting ---------------------------------------------------------------------------------

bool CQLDTaskDrawing::UpdateBounds(const CZRRect* clip, IKVGraphics* graphics) {
    if (CZRDDrawing::UpdateBounds(clip, graphics)) {
        return true;
    }
    // The text's extent is not known before the first paint, and PaintText is where it is
    // measured. Answering false here could keep the bar from ever being measured.
    if (!text_measured_) {
        return true;
    }
    CZRRect bounds = GetBounds();
    // The text counts as part of the bar: with its right side at 100 and a text width of 44, the
    // bounds reach 150, so a clip starting at 130 still meets it.
    bounds.right += text_width_ + kTextGap;
    if (bounds.right - bounds.left == 0.0 || bounds.bottom - bounds.top == 0.0) {
        return false;
    }
    if (!clip) {
        return true;
    }
    // A copy, because the clip is const and its sides may be the wrong way round for the
    // comparison.
    CZRRect cut = *clip;
    cut.Normalize();
    // Rectangles that merely touch count as meeting.
    return cut.left <= bounds.right && bounds.left <= cut.right && cut.top <= bounds.bottom &&
           bounds.top <= cut.bottom;
}

void CQLDTaskDrawing::AdjustInvalidRect(CZRRect& rect) {
    double extension = text_measured_ ? text_width_ + kTextGap : 0.0;
    if (IsDeadlineShown()) {
        const double marker = GetDeadlineOffset() - kHandleHalf;
        // A marker starting left of the bar widens the area on that side by as much as it sticks
        // out.
        if (marker < 0.0) {
            rect.left += marker;
        } else {
            // The text and the marker overlap rather than add up, so the larger reach counts. On a
            // bar 100 wide with a text width of 14, the text needs 20 and a marker at 110 needs
            // 110 + 20 - 100 = 30, so 30 is used.
            extension = std::max(extension, marker + kDeadlineReach - GetSize().cx);
        }
    }
    rect.right += extension;
    rect.left -= kRepaintSideMargin;
    rect.top -= kRepaintMargin;
    rect.right += kRepaintSideMargin;
    rect.bottom += kRepaintMargin;
}

// Draws a sample of a bar, deadline or link inside the given box, in the box's coordinates and
// opaque. The outlines repeat those of the paint methods below, so a change to a shape has to be
// made in both places.
void CQLDTaskDrawing::PaintSample(IKVGraphics& graphics, CZRDStyle* style, int32_t sample,
                                  const CZRRect& box) {
    const double x = box.left;
    const double y = box.top;
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    const CZRRect rect(x, y, box.right, box.bottom);
    switch (sample) {
        case kTask:
            AddBarShape(graphics, x, y, x + w, y + h);
            FillAndStrokeFigure(
                graphics, MakePen(style, kLineColor, false),
                MakeBrush(style, kFillFirstColor, kFillSecondColor, kFillPattern, false, rect));
            break;
        case kPhase: {
            const CKVPen pen = MakePen(style, kPhaseFirstColor, false);
            const CKVBrush brush =
                MakeBrush(style, kPhaseFirstColor, kPhaseSecondColor, kPhasePattern, false, rect);
            graphics.BeginPath();
            graphics.AddRectangle(x, y, w, h / 2.0);
            FillAndStrokeFigure(graphics, pen, brush);
            graphics.BeginPath();
            graphics.AddLine(x, y + h / 2.0, x, y + h);
            graphics.AddLine(x, y + h, x + h / 2.0, y + h / 2.0);
            FillAndStrokeFigure(graphics, pen, brush);
            graphics.BeginPath();
            graphics.AddLine(x + w, y + h / 2.0, x + w, y + h);
            graphics.AddLine(x + w, y + h, x + w - h / 2.0, y + h / 2.0);
            FillAndStrokeFigure(graphics, pen, brush);
            break;
        }
        // Built from the height alone, so in a wide box the diamond stands at the left.
        case kMilestone:
            graphics.BeginPath();
            graphics.AddLine(x + h / 2.0, y, x + h, y + h / 2.0);
            graphics.AddLine(x + h, y + h / 2.0, x + h / 2.0, y + h);
            graphics.AddLine(x + h / 2.0, y + h, x, y + h / 2.0);
            FillAndStrokeFigure(graphics, MakePen(style, kMilestoneLineColor, false),
                                MakeBrush(style, kMilestoneFirstColor, kMilestoneSecondColor,
                                          kMilestonePattern, false, rect));
            break;
        // The arrow is 10 by 10 whatever the size of the box.
        case kDeadlineSample: {
            const CZRPoint points[] = {{x + 2.5, y},        {x + 7.5, y},        {x + 7.5, y + 5.0},
                                       {x + 10.0, y + 5.0}, {x + 5.0, y + 10.0}, {x, y + 5.0},
                                       {x + 2.5, y + 5.0}};
            graphics.BeginPath();
            graphics.AddPolyline(points, static_cast<int32_t>(std::size(points)));
            FillAndStrokeFigure(graphics, MakePen(style, kDeadlineLineColor, false),
                                MakeBrush(style, kDeadlineFirstColor, kDeadlineSecondColor,
                                          kDeadlinePattern, false, rect));
            break;
        }
        case kLinkSample: {
            const CKVPen pen(KV_COLOR(0u), 1.0, hmp::ui::kPenSolid);
            const CKVBrush ink(hmp::ui::kBrushSolid, KV_COLOR(0u), KV_COLOR(0u));
            const double mid = y + h / 2.0;
            graphics.BeginPath();
            // The line stops 5 short of the right side, where the head begins.
            graphics.AddLine(x, mid, x + w - 5.0, mid);
            // Left open, because a line is only stroked and has nothing to fill.
            graphics.EndFigure(false);
            graphics.StrokePath(pen);
            graphics.BeginPath();
            graphics.AddLine(x + w, mid, x + w - 5.0, mid - 3.0);
            graphics.AddLine(x + w - 5.0, mid - 3.0, x + w - 5.0, mid + 3.0);
            FillAndStrokeFigure(graphics, pen, ink);
            break;
        }
        default:
            break;
    }
}

void CQLDTaskDrawing::AddBarShape(IKVGraphics& graphics, double left, double top, double right,
                                  double bottom) {
    const double width = right - left;
    // Under 5.2 wide, two full insets would cross. A bar 4 wide uses 2 on each side, so both
    // straight edges shrink to a point and the ends meet; a bar 20 wide runs straight from 2.6 to
    // 17.4.
    const double inset = width < 2.0 * kInset ? width / 2.0 : kInset;
    const double l = left + inset;
    const double r = right - inset;
    // Both control points of an end lie this far out, and such a curve reaches three quarters of
    // the way. At a height of 12 that is 4 and 3, so the end goes 3 - 2.6 = 0.4 past the given
    // side.
    const double third = (bottom - top) / 3.0;
    graphics.BeginPath();
    graphics.AddLine(l, top, r, top);
    graphics.AddBezier(r, top, r + third, top, r + third, bottom, r, bottom);
    graphics.AddLine(r, bottom, l, bottom);
    graphics.AddBezier(l, bottom, l - third, bottom, l - third, top, l, top);
}

// The order of the calls is the order of the layers: body, text, deadline marker, critical outline
// and, on top, the halo. The style may be null, which the pen, brush and font steps allow for.
void CQLDTaskDrawing::Paint(IKVGraphics& graphics) {
    CZRDStyle* style = GetStyle(false);
    const bool translucent = IsTemporary();
    switch (GetKind()) {
        case kTask:
            PaintTaskBody(graphics, style, translucent);
            break;
        case kPhase:
            PaintPhase(graphics, style, translucent);
            break;
        case kMilestone:
            PaintMilestone(graphics, style, translucent);
            break;
        default:
            // A kind no task has (a damaged document) has no body.
            break;
    }
    // A phase shows no text, and so its text is not measured either.
    if (GetTextLength() > 0 && GetKind() != kPhase) {
        PaintText(graphics, style, translucent);
    }
    if (IsDeadlineShown()) {
        PaintDeadline(graphics, style, translucent);
    }
    if (IsCritical()) {
        PaintCritical(graphics, translucent);
    }
    // Graphics whose output flag is set get no halo.
    if (IsHighlighted() && !graphics.GetOutputFlag()) {
        PaintHalo(graphics);
    }
}

void CQLDTaskDrawing::PaintTaskBody(IKVGraphics& graphics, CZRDStyle* style, bool translucent) {
    const CZRSize size = GetSize();
    const double length = GetCompleteLength();
    const CZRRect bar(0.0, 0.0, size.cx, size.cy);
    const CKVPen pen = MakePen(style, kLineColor, translucent);
    // A fully completed bar skips the open part, since the completed part would cover it. A bar of
    // no width paints neither.
    if (size.cx > length) {
        AddBarShape(graphics, 0.0, 0.0, size.cx, size.cy);
        FillAndStrokeFigure(
            graphics, pen,
            MakeBrush(style, kFillFirstColor, kFillSecondColor, kFillPattern, translucent, bar));
    }
    if (length > 0.0) {
        AddBarShape(graphics, 0.0, 0.0, length, size.cy);
        // The brush gets the rectangle of the whole bar, not of the completed part, so both fills
        // are made for the same area.
        FillAndStrokeFigure(graphics, pen,
                            MakeBrush(style, kCompletedFirstColor, kCompletedSecondColor,
                                      kCompletedPattern, translucent, bar));
    }
}

void CQLDTaskDrawing::PaintPhase(IKVGraphics& graphics, CZRDStyle* style, bool translucent) {
    const double w = GetSize().cx;
    const double h = GetSize().cy;
    const CZRRect upper(0.0, 0.0, w, h / 2.0);
    const CKVPen pen = MakePen(style, kPhaseFirstColor, translucent);
    const CKVBrush brush =
        MakeBrush(style, kPhaseFirstColor, kPhaseSecondColor, kPhasePattern, translucent, upper);
    graphics.BeginPath();
    graphics.AddRectangle(0.0, 0.0, w, h / 2.0);
    FillAndStrokeFigure(graphics, pen, brush);
    // The left end is a triangle hanging from the upper half. With a height of 12 it joins (0,6),
    // (0,12) and (6,6); the right end mirrors it, and closing the figure draws the edge along the
    // middle.
    graphics.BeginPath();
    graphics.AddLine(0.0, h / 2.0, 0.0, h);
    graphics.AddLine(0.0, h, h / 2.0, h / 2.0);
    FillAndStrokeFigure(graphics, pen, brush);
    graphics.BeginPath();
    graphics.AddLine(w, h / 2.0, w, h);
    graphics.AddLine(w, h, w - h / 2.0, h / 2.0);
    FillAndStrokeFigure(graphics, pen, brush);
    const double length = GetCompleteLength();
    if (length > 0.0) {
        graphics.BeginPath();
        // Completion is laid over the upper half only; the pointed ends keep the phase's own
        // colour.
        graphics.AddRectangle(0.0, 0.0, length, h / 2.0);
        FillAndStrokeFigure(graphics, pen,
                            MakeBrush(style, kCompletedFirstColor, kCompletedSecondColor,
                                      kCompletedPattern, translucent, upper));
    }
}

void CQLDTaskDrawing::PaintMilestone(IKVGraphics& graphics, CZRDStyle* style, bool translucent) {
    const double w = GetSize().cx;
    const double h = GetSize().cy;
    graphics.BeginPath();
    // The height serves both ways, which fits because SetBarSpan makes a milestone kHeight wide.
    // The width goes to the brush alone.
    graphics.AddLine(h / 2.0, 0.0, h, h / 2.0);
    graphics.AddLine(h, h / 2.0, h / 2.0, h);
    graphics.AddLine(h / 2.0, h, 0.0, h / 2.0);
    FillAndStrokeFigure(graphics, MakePen(style, kMilestoneLineColor, translucent),
                        MakeBrush(style, kMilestoneFirstColor, kMilestoneSecondColor,
                                  kMilestonePattern, translucent, CZRRect(0.0, 0.0, w, h)));
}

void CQLDTaskDrawing::PaintText(IKVGraphics& graphics, CZRDStyle* style, bool translucent) {
    CKVFont font;
    if (style) {
        style->MakeFont(font, kFontFace, kFontSize, kFontStyle, kFontUnit);
    }
    const char16_t* text = GetText();
    const int32_t length = GetTextLength();
    // Measuring needs the graphics, so it waits for a paint. The width then holds until the text
    // is replaced.
    if (!text_measured_) {
        std::vector<double> widths(static_cast<size_t>(length), 0.0);
        const int32_t stored =
            graphics.MeasureCharWidths(text, length, font, widths.data(), length);
        double sum = 0.0;
        // Only the widths reported as stored are added, and the clamp keeps a negative or too
        // large count from reading outside the vector. Widths of 6, 7 and 5 give 18, and with the
        // padding 23.
        for (int32_t i = 0; i < std::clamp(stored, 0, length); ++i) {
            sum += widths[static_cast<size_t>(i)];
        }
        text_width_ = sum + kTextPadding;
        // Set before asking for the repaint, so the repaint does not measure again.
        text_measured_ = true;
        Bracket bracket(GetContext());
        // Repaint areas so far left out the text, so part of it may have been cut off; this one
        // takes in the full width.
        Invalidate();
    }
    // Centred about the centre line: the painter lays out whole lines only, and a line of the
    // chart's font is taller than the bar.
    const CZRSize size = GetSize();
    graphics.DrawTextBox(size.cx + kTextGap, size.cy / 2.0, text_width_, 0.0, text, length, font,
                         SolidBrush(style, kTextColor, translucent), kTextFlags);
}

void CQLDTaskDrawing::PaintDeadline(IKVGraphics& graphics, CZRDStyle* style, bool translucent) {
    // The same left edge that LayoutResizeHandles gives the deadline handle, so the marker appears
    // where it can be grabbed. The arrow's tip is at d + 5, 10 below the bar's top.
    const double d = GetDeadlineOffset() - kHandleHalf;
    const CZRPoint points[] = {{d + 2.5, 0.0},  {d + 7.5, 0.0}, {d + 7.5, 5.0}, {d + 10.0, 5.0},
                               {d + 5.0, 10.0}, {d, 5.0},       {d + 2.5, 5.0}};
    graphics.BeginPath();
    graphics.AddPolyline(points, static_cast<int32_t>(std::size(points)));
    FillAndStrokeFigure(graphics, MakePen(style, kDeadlineLineColor, translucent),
                        MakeBrush(style, kDeadlineFirstColor, kDeadlineSecondColor,
                                  kDeadlinePattern, translucent, CZRRect(0.0, 0.0, 10.0, 10.0)));
}

void CQLDTaskDrawing::PaintCritical(IKVGraphics& graphics, bool translucent) {
    const CZRSize size = GetSize();
    CKVPen pen;
    CKVPen::InitLineStyle(pen, 1, Rgb(240, 130, 130, translucent ? kPreviewAlpha : 255),
                          kCriticalWidth);
    // The outline runs 1 outside the bar. Its pen is 3 wide, so it reaches 2.5 beyond the top and
    // bottom, within the repaint margin of 5. It is stroked without a fill, which leaves the body
    // visible.
    AddBarShape(graphics, -1.0, -1.0, size.cx + 1.0, size.cy + 1.0);
    graphics.EndFigure(true);
    graphics.StrokePath(pen);
}

void CQLDTaskDrawing::PaintHalo(IKVGraphics& graphics) {
    const CZRSize size = GetSize();
    const KV_COLOR fill = Rgb(0, 200, 100, kHaloAlpha);
    CKVPen pen;
    // The pen's alpha is 0, so only the fill shows; at an alpha of 70 the bar painted earlier
    // stays visible through it.
    CKVPen::InitLineStyle(pen, kHaloLineStyle, Rgb(0, 200, 100, 0), 1.0);
    AddBarShape(graphics, -kHaloGrow, -kHaloGrow, size.cx + kHaloGrow, size.cy + kHaloGrow);
    FillAndStrokeFigure(graphics, pen, CKVBrush(hmp::ui::kBrushSolid, fill, fill));
}

// --- creators ---------------------------------------------------------------------------------

namespace hmp::gantt {

// Enters the bar and its two handle classes under their class records. Doing it twice only writes
// the same entries again.
void RegisterTaskDrawingCreators(CZRDManager::CreatorMap& creators) {
    creators[ZR_CLASS_ID(CQLDTaskDrawing)] = &hmp::drawing::MakeObject<CQLDTaskDrawing>;
    creators[ZR_CLASS_ID(CQLDTaskCompleteActiveZone)] =
        &hmp::drawing::MakeObject<CQLDTaskCompleteActiveZone>;
    creators[ZR_CLASS_ID(CQLDTaskDeadlineActiveZone)] =
        &hmp::drawing::MakeObject<CQLDTaskDeadlineActiveZone>;
}

}  // namespace hmp::gantt
