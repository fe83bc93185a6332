/*
 * Draws one task as a box with a title strip and two collapsible sections, and keeps its texts and
 * open flags in an undoable record. Changes go through an update bracket into that record, then
 * LayoutSections recomputes toggle positions and box size from the flags, so the record must be
 * written before the layout runs. Clicks on the two trigger zones come back through OnZoneClicked
 * into the same setters. Painting only reads the record and style, and works in the box's own
 * coordinates with the origin at its top left corner.
 */
#include "gantt/nd_item_drawing.h"

#include <algorithm>
#include <vector>

#include "drawing/context.h"
#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "drawing/handle_zones.h"
#include "drawing/style.h"
#include "framework/persistence/arch.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "gantt/gantt_draw_manager.h"
#include "ui/graphics/graphics.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;
namespace texts = hmp::services::texts;

// Node style attributes.
constexpr int32_t kOutlineColor = 270;
// The fill attributes come in pairs; the painters here hand MakeBrush the second of a pair first
// and the first one second.
constexpr int32_t kTitleFill1 = 271;
constexpr int32_t kTitleFill2 = 272;
constexpr int32_t kHeaderFill1 = 273;
constexpr int32_t kHeaderFill2 = 274;
constexpr int32_t kBodyFill1 = 275;
constexpr int32_t kBodyFill2 = 276;
constexpr int32_t kFillPattern = 277;
constexpr int32_t kTextColor = 278;
constexpr int32_t kTitleFontSize = 279;
constexpr int32_t kFieldFontSize = 280;
constexpr int32_t kSectionFontSize = 281;
constexpr int32_t kToggleOutline = 282;
constexpr int32_t kToggleFill1 = 283;
constexpr int32_t kToggleFill2 = 284;
constexpr int32_t kSelectedOutline = 285;
// Inherited from the kernel's default style.
constexpr int32_t kLineWidth = 3;
constexpr int32_t kLineStyle = 4;
constexpr int32_t kFontFace = 13;
constexpr int32_t kFontStyle = 15;
constexpr int32_t kFontUnit = 16;

constexpr uint32_t kCentred = 0x50000;
constexpr uint32_t kLeftCentred = 0x40000;
constexpr double kRadius = 5.0;
// Slightly more than a quarter turn (about 1.571), so neighbouring arcs and edges meet without a
// gap.
constexpr double kArcSweep = -1.58;
// Start angles of the quarter arcs (clockwise radians, so negative sweeps run back up).
constexpr double kTopLeftStart = -1.56;
// The top right arc runs from 0.0 to -1.58, which is where the top left arc takes over at -1.56;
// that one ends near -3.14, where the bottom left arc starts at -3.13.
constexpr double kTopRightStart = 0.0;
constexpr double kBottomRightStart = -4.6;
constexpr double kBottomLeftStart = -3.13;
// Measured in screen pixels, unlike the other sizes here; AdjustInvalidRect converts it with the
// view scale.
constexpr double kRepaintPixels = 2.0;
// The x of the vertical divider and also the left edge of the right-hand cells, so the line and
// the cells move together.
constexpr double kColumnSplit = 115.0;
constexpr double kLabelInset = 5.0;
constexpr double kValueInset = 55.0;
constexpr double kCellHeight = 20.0;
// A value starts 55 into its cell and is cut off 57 later, at 112, which leaves 3 units before the
// divider at 115.
constexpr double kValueClip = 57.0;

// Gives an empty string for a handle without text, so the drawing calls do not get a null pointer.
const char16_t* Text(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text ? text : u"";
}

// Without a style the pen stays default constructed; the brush and font helpers below follow the
// same rule, so painters need not check the style.
CKVPen MakePen(CZRDStyle* style, int32_t color_id, bool translucent) {
    CKVPen pen;
    if (style) {
        style->MakePen(pen, color_id, kLineStyle, kLineWidth, translucent);
    }
    return pen;
}

// The rectangle is the area to be painted, in box coordinates. Text brushes pass the same colour
// attribute twice.
CKVBrush MakeBrush(CZRDStyle* style, int32_t first, int32_t second, bool translucent,
                   const CZRRect& rect) {
    CKVBrush brush;
    if (style) {
        style->MakeBrush(brush, first, second, kFillPattern, translucent, &rect);
    }
    return brush;
}

// Only the size attribute differs between the title, the section headers and the fields; face,
// style and unit are shared by all three.
CKVFont MakeFont(CZRDStyle* style, int32_t size_id) {
    CKVFont font;
    if (style) {
        style->MakeFont(font, kFontFace, size_id, kFontStyle, kFontUnit);
    }
    return font;
}

}  // namespace

// --- record -----------------------------------------------------------------------------------

bool CQLDNDItemDrawingProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast gives null for a record of another type, which then counts as different.
    const auto* prop = dynamic_cast<const CQLDNDItemDrawingProp*>(&other);
    return prop && CZRDDrawingProp::IsEqual(other) && texts == prop->texts &&
           task_info_open == prop->task_info_open && dates_open == prop->dates_open;
}

// The base part is copied whatever the type of the other record; the box's own values only when it
// is the same type.
void CQLDNDItemDrawingProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDDrawingProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CQLDNDItemDrawingProp*>(&other)) {
        texts = prop->texts;
        task_info_open = prop->task_info_open;
        dates_open = prop->dates_open;
    }
}

// --- lifecycle --------------------------------------------------------------------------------

CQLDNDItemDrawing::CQLDNDItemDrawing(CZRDContext* context) : CZRDDrawing(context) {}

CQLDNDItemDrawing::~CQLDNDItemDrawing() = default;

const ClassID* CQLDNDItemDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQLDNDItemDrawing);
}

// The record type made here must be the one Record and the GetCurrentStateAs calls ask for, since
// both look for that exact class.
std::unique_ptr<CZRStateUndoObjectData> CQLDNDItemDrawing::CreateStateData() const {
    return std::make_unique<CQLDNDItemDrawingProp>();
}

// Read access to the state, used by the getters and the painters; code that changes the state
// takes GetCurrentStateAs instead. The result can be null, and the callers check it.
const CQLDNDItemDrawingProp* CQLDNDItemDrawing::Record() const {
    return ReadStateAs<CQLDNDItemDrawingProp>();
}

void CQLDNDItemDrawing::Reset() {
    CZRDDrawing::Reset();
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // During a load the flags and the toggle references come from Serialize, so no zones are made
    // and no defaults are set here.
    if (!objects || objects->IsLoading()) {
        return;
    }
    Bracket bracket(GetContext());
    // Both sections start open; the toggles below are switched on to agree with these flags.
    if (auto* prop = GetCurrentStateAs<CQLDNDItemDrawingProp>()) {
        prop->task_info_open = true;
        prop->dates_open = true;
    }
    // Creation order matters: when the references cannot be used, the getters take the first
    // trigger zone as the task info toggle and the second as the dates toggle.
    auto* first = dynamic_cast<CZRDTriggerActiveZone*>(
        CreateZone(kCursorHand, ZR_CLASS_ID(CZRDTriggerActiveZone)));
    auto* second = dynamic_cast<CZRDTriggerActiveZone*>(
        CreateZone(kCursorHand, ZR_CLASS_ID(CZRDTriggerActiveZone)));
    // Either zone may be null if creation or the cast failed, hence the check here and before the
    // first one is placed.
    for (CZRDTriggerActiveZone* zone : {first, second}) {
        if (zone) {
            zone->SetOn(true);
            zone->Show();
        }
    }
    // The references must be set before LayoutSections, which recognises a zone by comparing it
    // with what the toggle getters return.
    task_info_toggle_.Assign(first);
    dates_toggle_.Assign(second);
    if (first) {
        first->SetOrigin(CZRPoint(0.0, kTitleHeight));
        first->SetSize(CZRSize(kWidth, kHeaderHeight));
    }
    // Places the second toggle below the open first section and gives the box its full height.
    LayoutSections();
    if (auto* manager = dynamic_cast<CQLGanttDrawManager*>(GetDrawManager())) {
        // The node style is optional; when the manager has none, the style is left as it is.
        if (CQLNDStyle* style = manager->GetNodeStyle()) {
            SetStyle(static_cast<CZRDStyle*>(style));
        }
    }
}

// The stored order is the base drawing, the texts, the two flags, then the task info and dates
// toggle references. Storing and loading must keep the same order.
void CQLDNDItemDrawing::Serialize(CZRArch& archive) {
    CZRDDrawing::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const CQLDNDItemDrawingProp* prop = Record();
        // Nothing of the box's own part is written without both a record and an object manager;
        // the archive is marked failed instead.
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        // No count is stored, so a change in the number of texts changes the file format.
        for (const std::u16string& text : prop->texts) {
            archive.WriteWString(text);
        }
        archive << prop->task_info_open << prop->dates_open;
        objects->WriteObjectRef(archive, task_info_toggle_);
        objects->WriteObjectRef(archive, dates_toggle_);
        return;
    }
    auto* prop = GetCurrentStateAs<CQLDNDItemDrawingProp>();
    if (!prop || !objects) {
        archive.SetFailed();
        return;
    }
    // Reads into the existing slots, as many as the record holds, matching the loop that stored
    // them.
    for (std::u16string& text : prop->texts) {
        archive.ReadWString(text);
    }
    archive >> prop->task_info_open >> prop->dates_open;
    objects->ReadObjectRef(archive, task_info_toggle_);
    objects->ReadObjectRef(archive, dates_toggle_);
}

void CQLDNDItemDrawing::CopyFrom(CZRDDrawing& other) {
    // One bracket spans the base copy, the record and the layout, so they form a single update.
    Bracket bracket(GetContext());
    CZRDDrawing::CopyFrom(other);
    // A drawing of another type gives only its base part; the texts, flags and references here
    // then stay as they were.
    const auto* box = dynamic_cast<const CQLDNDItemDrawing*>(&other);
    const CQLDNDItemDrawingProp* source = box ? box->Record() : nullptr;
    auto* prop = GetCurrentStateAs<CQLDNDItemDrawingProp>();
    if (!source || !prop) {
        return;
    }
    prop->texts = source->texts;
    prop->task_info_open = source->task_info_open;
    prop->dates_open = source->dates_open;
    // The copied zones are this box's own; the references follow them.
    task_info_toggle_.Reset();
    // With both references cleared, the getters find the toggles by their position among the
    // trigger zones.
    dates_toggle_.Reset();
    // Needs the copied flags, because the second toggle's place and the box height depend on them.
    LayoutSections();
}

// --- sections ---------------------------------------------------------------------------------

CZRDActiveZone* CQLDNDItemDrawing::GetTaskInfoToggle() const {
    // The reference counts only while the zone is alive and still belongs to this box; otherwise
    // the zone list decides.
    CZRDActiveZone* zone = task_info_toggle_.Get();
    if (zone && zone->IsAlive() && zone->GetParent() == this) {
        return zone;
    }
    // A copy's zones: the first trigger zone in the list.
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        CZRDActiveZone* candidate = GetZone(i);
        if (candidate && candidate->GetClassID() == ZR_CLASS_ID(CZRDTriggerActiveZone)) {
            return candidate;
        }
    }
    return nullptr;
}

// Works like GetTaskInfoToggle, but its fallback takes the second trigger zone in the list.
CZRDActiveZone* CQLDNDItemDrawing::GetDatesToggle() const {
    CZRDActiveZone* zone = dates_toggle_.Get();
    if (zone && zone->IsAlive() && zone->GetParent() == this) {
        return zone;
    }
    // Skips the first trigger zone, which is the task info toggle. With fewer than two such zones
    // the result is null, and the callers handle that.
    bool first_seen = false;
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        CZRDActiveZone* candidate = GetZone(i);
        if (candidate && candidate->GetClassID() == ZR_CLASS_ID(CZRDTriggerActiveZone)) {
            if (first_seen) {
                return candidate;
            }
            first_seen = true;
        }
    }
    return nullptr;
}

// A box without a record reads as closed, and the same holds for the dates section.
bool CQLDNDItemDrawing::IsTaskInfoOpen() const {
    const CQLDNDItemDrawingProp* prop = Record();
    return prop && prop->task_info_open;
}

bool CQLDNDItemDrawing::IsDatesOpen() const {
    const CQLDNDItemDrawingProp* prop = Record();
    return prop && prop->dates_open;
}

// The title and both header strips are counted in every state, so a box with both sections closed
// is still kTitleHeight plus two kHeaderHeight tall and can be opened again by its toggles.
double CQLDNDItemDrawing::BoxHeight(bool task_info_open, bool dates_open) {
    return kTitleHeight + 2.0 * kHeaderHeight + (task_info_open ? kTaskInfoHeight : 0.0) +
           (dates_open ? kDatesHeight : 0.0);
}

// The dates header slides up by kTaskInfoHeight when the first section closes, so its toggle has
// to be laid out again after each change of that section.
double CQLDNDItemDrawing::DatesHeaderTop() const {
    return kTitleHeight + kHeaderHeight + (IsTaskInfoOpen() ? kTaskInfoHeight : 0.0);
}

void CQLDNDItemDrawing::SetTaskInfoOpen(bool open) {
    if (!IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    // Invalidated before and again after the change, because the box has a different height each
    // time: the first call covers the old area, the second the new one.
    Invalidate();
    if (auto* prop = GetCurrentStateAs<CQLDNDItemDrawingProp>()) {
        prop->task_info_open = open;
    }
    // After a click the zone already has the wanted state and is left alone; a call from elsewhere
    // brings it in line with the record here.
    if (auto* zone = dynamic_cast<CZRDTriggerActiveZone*>(GetTaskInfoToggle());
        zone && (zone->IsOn() != 0) != open) {
        zone->SetOn(open);
    }
    // Comes after the record is written, since the layout reads the flag back through
    // IsTaskInfoOpen.
    LayoutSections();
    Invalidate();
}

// Takes the same steps as SetTaskInfoOpen. The second header keeps its place here; only the box
// height changes.
void CQLDNDItemDrawing::SetDatesOpen(bool open) {
    if (!IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    Invalidate();
    if (auto* prop = GetCurrentStateAs<CQLDNDItemDrawingProp>()) {
        prop->dates_open = open;
    }
    if (auto* zone = dynamic_cast<CZRDTriggerActiveZone*>(GetDatesToggle());
        zone && (zone->IsOn() != 0) != open) {
        zone->SetOn(open);
    }
    LayoutSections();
    Invalidate();
}

// A missing toggle is skipped, so a box with no zones can still be moved and resized.
void CQLDNDItemDrawing::LayoutToggles() {
    if (CZRDActiveZone* first = GetTaskInfoToggle()) {
        LayoutClickZone(first);
    }
    if (CZRDActiveZone* second = GetDatesToggle()) {
        LayoutClickZone(second);
    }
}

// Only the two toggles are placed; any other zone is left where it is.
void CQLDNDItemDrawing::LayoutClickZone(CZRDActiveZone* zone) {
    if (!zone) {
        return;
    }
    // Always placed again: that also refreshes the zone's absolute origin after a move.
    if (zone == GetTaskInfoToggle()) {
        zone->SetOrigin(CZRPoint(0.0, kTitleHeight));
    } else if (zone == GetDatesToggle()) {
        zone->SetOrigin(CZRPoint(0.0, DatesHeaderTop()));
    } else {
        return;
    }
    const CZRSize size(kWidth, kHeaderHeight);
    // The size is the same for both toggles and is set only when it differs.
    if (zone->GetSize().cx != size.cx || zone->GetSize().cy != size.cy) {
        zone->SetSize(size);
    }
}

void CQLDNDItemDrawing::LayoutSections() {
    Bracket bracket(GetContext());
    LayoutToggles();
    const CZRSize size(kWidth, BoxHeight(IsTaskInfoOpen(), IsDatesOpen()));
    // The box is resized only when its height or width really changes, so a layout after a plain
    // move leaves the size alone.
    if (GetSize().cx != size.cx || GetSize().cy != size.cy) {
        SetSize(size);
    }
}

void CQLDNDItemDrawing::OnZoneClicked(CZRDActiveZone* zone) {
    if (!zone) {
        return;
    }
    // The zone's on state is taken as the new open state of its section; clicks on other zones
    // change nothing.
    if (zone == GetTaskInfoToggle()) {
        SetTaskInfoOpen(zone->IsOn() != 0);
    } else if (zone == GetDatesToggle()) {
        SetDatesOpen(zone->IsOn() != 0);
    }
}

void CQLDNDItemDrawing::SetOrigin(const CZRPoint& origin) {
    Bracket bracket(GetContext());
    CZRDDrawing::SetOrigin(origin);
    // Must follow the base call, because the toggles take their absolute origin from the box's new
    // place.
    LayoutToggles();
}

void CQLDNDItemDrawing::SetVisible(bool visible) {
    Bracket bracket(GetContext());
    // The calls name the base class so that they do not come back into this method.
    if (CZRDActiveZone::IsVisible() != visible) {
        CZRDActiveZone::SetVisible(visible);
    }
    if (visible) {
        ShowDrawing();
    } else {
        HideDrawing();
    }
}

// --- texts ------------------------------------------------------------------------------------

void CQLDNDItemDrawing::SetField(int32_t index, std::u16string text) {
    // Returns before opening a bracket when the index is out of range, the box is not alive or the
    // text is unchanged, so setting the same value again causes no update and no repaint.
    const CQLDNDItemDrawingProp* prop = Record();
    if (!prop || !IsAlive() || index < 0 ||
        index >= static_cast<int32_t>(CQLDNDItemDrawingProp::kTextCount) ||
        prop->texts[static_cast<size_t>(index)] == text) {
        return;
    }
    Bracket bracket(GetContext());
    if (auto* write = GetCurrentStateAs<CQLDNDItemDrawingProp>()) {
        write->texts[static_cast<size_t>(index)] = std::move(text);
    }
    Invalidate();
}

// An index out of range or a missing record gives an empty string. The text is returned as a copy,
// so it stays valid when the record changes.
std::u16string CQLDNDItemDrawing::GetField(int32_t index) const {
    const CQLDNDItemDrawingProp* prop = Record();
    if (!prop || index < 0 || index >= static_cast<int32_t>(CQLDNDItemDrawingProp::kTextCount)) {
        return {};
    }
    return prop->texts[static_cast<size_t>(index)];
}

// Shortens at word ends where it can, counting UTF-16 units. With limit 20, "Install the new
// heating pump" has a budget of 17; "Install", " the" and " new" leave 10, 6 and 2, " heating"
// would go below zero, and the result is "Install the new...".
std::u16string CQLDNDItemDrawing::FitText(const std::u16string& text, int32_t limit) {
    if (static_cast<int64_t>(text.size()) <= limit) {
        return text;
    }
    // Every word after the first starts with its blank; the last word is never taken.
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        // A blank closes the word before it and begins the next one. In a run of blanks each
        // further blank becomes a word of its own.
        if (c == u' ' && !word.empty()) {
            words.push_back(word);
            word = u" ";
        } else {
            word += c;
        }
    }
    std::u16string result;
    // Three units are set aside for the dots.
    int64_t budget = static_cast<int64_t>(limit) - 3;
    for (const std::u16string& taken : words) {
        budget -= static_cast<int64_t>(taken.size());
        // A word that uses up the budget exactly is dropped too, so at least one unit stays unused
        // when whole words are taken.
        if (budget <= 0) {
            break;
        }
        result += taken;
    }
    // Reached when not even the first word fits, or when there is only one word; the text is then
    // cut inside the word. With limit 10, "Installation" becomes "Install...".
    if (result.empty()) {
        result = text.substr(0, static_cast<size_t>(std::max(limit - 3, 0)));
    }
    // Blank-only words can leave blanks at the end, which would otherwise stand before the dots.
    while (!result.empty() && result.back() == u' ') {
        result.pop_back();
    }
    return result + u"...";
}

// --- painting ---------------------------------------------------------------------------------

void CQLDNDItemDrawing::AddRoundedBoxPath(IKVGraphics& graphics, double left, double top,
                                          double right, double bottom, int32_t kind) {
    // The kind picks which ends are rounded; an end that is not rounded gets a straight edge with
    // square corners.
    const bool round_top = kind == kRoundTop || kind == kRoundAll;
    const bool round_bottom = kind == kRoundBottom || kind == kRoundAll;
    // The arcs are given by their bounding squares, so the side is the diameter, 10 for a radius
    // of 5.
    const double d = 2.0 * kRadius;
    graphics.BeginPath();
    // Anticlockwise on screen, so each quarter continues the edge before it.
    if (round_top) {
        graphics.AddArc(right - d, top, d, d, kTopRightStart, kArcSweep);
        graphics.AddArc(left, top, d, d, kTopLeftStart, kArcSweep);
    } else {
        graphics.AddLine(right, top, left, top);
    }
    // Runs left to right, opposite to the top edge, so the outline goes on in one direction around
    // the box.
    if (round_bottom) {
        graphics.AddArc(left, bottom - d, d, d, kBottomLeftStart, kArcSweep);
        graphics.AddArc(right - d, bottom - d, d, d, kBottomRightStart, kArcSweep);
    } else {
        graphics.AddLine(left, bottom, right, bottom);
    }
    // Closing the figure supplies the right-hand side, for which no line is added.
    graphics.EndFigure(true);
}

void CQLDNDItemDrawing::Paint(IKVGraphics& graphics) {
    // A temporary drawing is painted with translucent pens and brushes throughout.
    const bool translucent = IsTemporary();
    DrawBox(graphics, translucent);
    if (IsTaskInfoOpen()) {
        DrawTaskInfo(graphics, translucent);
    }
    if (IsDatesOpen()) {
        DrawDates(graphics, translucent);
    }
    // The headers come after the section bodies, so their outlines lie on top where the two share
    // an edge.
    DrawSectionHeader(graphics, 1, translucent);
    DrawSectionHeader(graphics, 2, translucent);
    // The selection outline goes around the whole current height, after the sections, so that
    // their fills do not cover it.
    if (IsSelected()) {
        AddRoundedBoxPath(graphics, 0.0, 0.0, kWidth, GetSize().cy, kRoundAll);
        graphics.StrokePath(MakePen(GetStyle(false), kSelectedOutline, translucent));
    }
    DrawTitle(graphics, translucent);
}

// Paints only the title strip, rounded at the top; the rest of the box is made up by the section
// bodies and headers.
void CQLDNDItemDrawing::DrawBox(IKVGraphics& graphics, bool translucent) {
    CZRDStyle* style = GetStyle(false);
    const CZRRect rect(0.0, 0.0, kWidth, kTitleHeight);
    AddRoundedBoxPath(graphics, rect.left, rect.top, rect.right, rect.bottom, kRoundTop);
    graphics.FillAndStrokePath(MakePen(style, kOutlineColor, translucent),
                               MakeBrush(style, kTitleFill2, kTitleFill1, translucent, rect));
}

void CQLDNDItemDrawing::DrawCell(IKVGraphics& graphics, double x, double y, int32_t label,
                                 int32_t field, bool translucent) {
    CZRDStyle* style = GetStyle(false);
    const CKVFont font = MakeFont(style, kFieldFontSize);
    // Serves only as the area for the text brush; it does not limit the text.
    const CZRRect rect(x, y, x + kWidth / 2.0, y + kCellHeight);
    const CKVBrush brush = MakeBrush(style, kTextColor, kTextColor, translucent, rect);
    graphics.DrawTextBox(x + kLabelInset, y, 110.0, kCellHeight, Text(label), -1, font, brush,
                         kLeftCentred);
    // The local copy keeps the characters alive for the drawing call below.
    const std::u16string value = GetField(field);
    // The value is laid out 115 wide but shown only 57 wide, so a long one is cut at the cell's
    // end and does not run into the next column. The clip must be popped before the next cell is
    // drawn.
    graphics.PushClipRect(x + kValueInset, y, kValueClip, kCellHeight);
    graphics.DrawTextBox(x + kValueInset, y, 115.0, kCellHeight, value.c_str(),
                         static_cast<int32_t>(value.size()), font, brush, kLeftCentred);
    graphics.PopClip();
}

void CQLDNDItemDrawing::DrawTaskInfo(IKVGraphics& graphics, bool translucent) {
    CZRDStyle* style = GetStyle(false);
    // This section follows the first header directly, so its place does not depend on either flag.
    const double top = kTitleHeight + kHeaderHeight;
    const double bottom = top + kTaskInfoHeight;
    const CZRRect rect(0.0, top, kWidth, bottom);
    const CKVPen pen = MakePen(style, kOutlineColor, translucent);
    graphics.BeginPath();
    graphics.AddRectangle(0.0, top, kWidth, kTaskInfoHeight);
    graphics.FillAndStrokePath(pen, MakeBrush(style, kBodyFill2, kBodyFill1, translucent, rect));
    graphics.BeginPath();
    graphics.AddLine(kColumnSplit, top + 5.0, kColumnSplit, bottom - 5.0);
    // Ends the vertical line as an open figure; without this the horizontal line would continue
    // from its end.
    graphics.EndFigure(false);
    graphics.AddLine(5.0, top + 20.0, kWidth - 5.0, top + 20.0);
    graphics.StrokePath(pen);
    DrawCell(graphics, 0.0, top, texts::GanttGridColumnStart, kStart, translucent);
    DrawCell(graphics, 0.0, top + 20.0, texts::GanttGridColumnFinish, kFinish, translucent);
    DrawCell(graphics, kColumnSplit, top, texts::GanttGridColumnCost, kCost, translucent);
    DrawCell(graphics, kColumnSplit, top + 20.0, texts::GanttGridColumnDuration, kDuration,
             translucent);
}

void CQLDNDItemDrawing::DrawDates(IKVGraphics& graphics, bool translucent) {
    CZRDStyle* style = GetStyle(false);
    // Taken from the header's current top, so the body moves with it when the first section opens
    // or closes.
    const double top = DatesHeaderTop() + kHeaderHeight;
    const double bottom = top + kDatesHeight;
    const CZRRect rect(0.0, top, kWidth, bottom);
    const CKVPen pen = MakePen(style, kOutlineColor, translucent);
    // When open, this body is the lowest part of the box and carries the rounded bottom corners.
    AddRoundedBoxPath(graphics, 0.0, top, kWidth, bottom, kRoundBottom);
    graphics.FillAndStrokePath(pen, MakeBrush(style, kBodyFill2, kBodyFill1, translucent, rect));
    graphics.BeginPath();
    // The dividers at 20 and 40 match kCellHeight and the row offsets in the table below; a new
    // row height has to be changed in all of these places.
    graphics.AddLine(5.0, top + 20.0, kWidth - 5.0, top + 20.0);
    graphics.EndFigure(false);
    graphics.AddLine(5.0, top + 40.0, kWidth - 5.0, top + 40.0);
    graphics.EndFigure(false);
    graphics.AddLine(kColumnSplit, top + 5.0, kColumnSplit, bottom - 5.0);
    graphics.StrokePath(pen);
    struct Cell {
        double x, dy;
        int32_t label, field;
    };
    // Early values stand in the left column and late ones in the right, with a row each for start,
    // finish and slack. The fourth entry, for example, draws the late finish at x 115, 20 below
    // the top.
    const Cell cells[] = {
        {0.0, 0.0, texts::NetworkDiagramESString, kEarlyStart},
        {kColumnSplit, 0.0, texts::NetworkDiagramLSString, kLateStart},
        {0.0, 20.0, texts::NetworkDiagramEFString, kEarlyFinish},
        {kColumnSplit, 20.0, texts::NetworkDiagramLFString, kLateFinish},
        {0.0, 40.0, texts::NetworkDiagramESLString, kEarlySlack},
        {kColumnSplit, 40.0, texts::NetworkDiagramLSLString, kLateSlack},
    };
    for (const Cell& cell : cells) {
        DrawCell(graphics, cell.x, top + cell.dy, cell.label, cell.field, translucent);
    }
}

void CQLDNDItemDrawing::DrawSectionHeader(IKVGraphics& graphics, int32_t section,
                                          bool translucent) {
    CZRDStyle* style = GetStyle(false);
    // Section 2 is the dates header; any other number is treated as the task info header.
    const bool dates = section == 2;
    const double top = dates ? DatesHeaderTop() : kTitleHeight;
    const double bottom = top + kHeaderHeight;
    const CZRRect rect(0.0, top, kWidth, bottom);
    const CKVPen pen = MakePen(style, kOutlineColor, translucent);
    const CKVBrush brush = MakeBrush(style, kHeaderFill2, kHeaderFill1, translucent, rect);
    // A closed dates section leaves its header as the lowest part of the box, so the header takes
    // over the rounded bottom corners.
    if (dates && !IsDatesOpen()) {
        AddRoundedBoxPath(graphics, 0.0, top, kWidth, bottom, kRoundBottom);
    } else {
        graphics.BeginPath();
        graphics.AddRectangle(0.0, top, kWidth, kHeaderHeight);
    }
    graphics.FillAndStrokePath(pen, brush);
    // The mark gets a strip 8 wide at the left edge, 2 units clear of the header's top and bottom.
    // The clickable zone is larger: it covers the whole header.
    DrawToggle(graphics, CZRRect(0.0, top + 2.0, 8.0, bottom - 2.0),
               dates ? IsDatesOpen() : IsTaskInfoOpen(), translucent);
    const char16_t* title =
        Text(dates ? texts::NetDiagramDrawingTaskCPMData : texts::NetDiagramDrawingTaskInfoData);
    // The painter lays out whole lines only and a line is taller than the strip: the text box
    // is centred on the strip instead.
    graphics.DrawTextBox(0.0, top - kHeaderHeight / 2.0, kWidth, 2.0 * kHeaderHeight, title, -1,
                         MakeFont(style, kSectionFontSize),
                         MakeBrush(style, kTextColor, kTextColor, translucent, rect), kCentred);
}

void CQLDNDItemDrawing::DrawToggle(IKVGraphics& graphics, const CZRRect& rect, bool open,
                                   bool translucent) {
    CZRDStyle* style = GetStyle(false);
    // The mark is at most 6 by 6 and shrinks with a smaller rectangle. The 8 wide strip from
    // DrawSectionHeader gives a width of 6.
    const double w = std::min(rect.right - rect.left, 6.0);
    const double h = std::min(rect.bottom - rect.top, 6.0);
    const double x = rect.left;
    const double y = rect.top;
    graphics.BeginPath();
    // An open section shows a triangle pointing down, a closed one a triangle pointing right. Two
    // sides are added and closing the figure makes the third.
    if (open) {
        graphics.AddLine(x, y, x + w, y);
        graphics.AddLine(x + w, y, x + w / 2.0, y + h);
    } else {
        graphics.AddLine(x, y, x, y + h);
        graphics.AddLine(x, y + h, x + w, y + h / 2.0);
    }
    graphics.EndFigure(true);
    graphics.FillAndStrokePath(MakePen(style, kToggleOutline, translucent),
                               MakeBrush(style, kToggleFill2, kToggleFill1, translucent, rect));
}

void CQLDNDItemDrawing::DrawTitle(IKVGraphics& graphics, bool translucent) {
    CZRDStyle* style = GetStyle(false);
    const CZRRect rect(0.0, 0.0, kWidth, kTitleHeight);
    // The limit counts characters, not measured width; the record keeps the full name and only the
    // painted text is shortened.
    const std::u16string title = FitText(GetField(kName), kTitleLimit);
    graphics.DrawTextBox(0.0, 0.0, kWidth, kTitleHeight, title.c_str(),
                         static_cast<int32_t>(title.size()), MakeFont(style, kTitleFontSize),
                         MakeBrush(style, kTextColor, kTextColor, translucent, rect), kCentred);
}

// Widens the repaint area by the same number of screen pixels at every zoom. At scale 2.0 the 2
// pixels are 1 unit on each side, at scale 0.5 they are 4 units.
void CQLDNDItemDrawing::AdjustInvalidRect(CZRRect& rect) {
    double sx = 1.0;
    double sy = 1.0;
    if (CZRDDrawManager* manager = GetDrawManager()) {
        if (const ZRViewScale* scale = manager->GetView().GetScale()) {
            // A zero scale counts as 1, which avoids a division by zero; without a manager or a
            // scale the factors stay 1 as well.
            sx = scale->x != 0.0 ? scale->x : 1.0;
            sy = scale->y != 0.0 ? scale->y : 1.0;
        }
    }
    rect.InflateBy(kRepaintPixels / sx, kRepaintPixels / sy, kRepaintPixels / sx,
                   kRepaintPixels / sy);
}
