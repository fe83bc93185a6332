/*
 * Adds a text and a fit flag to a drawing and keeps both in its snapshot. SetText is the path for
 * edits: it asks the style whether the text should be fitted, writes only when something changes,
 * and invalidates the drawing inside one update bracket. Clone makes a new drawing through the
 * draw manager and fills it with Assign. UpdateBounds gives a text that has no area yet its own
 * visibility test.
 */
#include "drawing/text_drawing.h"

#include "drawing/draw_manager.h"

bool CZRDTextDrawingProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDTextDrawingProp*>(&other);
    return prop && CZRDDrawingProp::IsEqual(other) && fit == prop->fit && text == prop->text;
}

void CZRDTextDrawingProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDDrawingProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDTextDrawingProp*>(&other)) {
        text = prop->text;
        fit = prop->fit;
    }
}

const ClassID* CZRDTextDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDTextDrawing);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDTextDrawing::CreateStateData() const {
    return std::make_unique<CZRDTextDrawingProp>();
}

// Only the fit flag is cleared at this level; the text is not touched here.
void CZRDTextDrawing::Reset() {
    CZRDDrawing::Reset();
    if (auto* prop = GetCurrentStateAs<CZRDTextDrawingProp>()) {
        prop->fit = false;
    }
}

// Returns null when there is no draw manager or when the drawing it makes is not a text drawing.
CZRDDrawing* CZRDTextDrawing::Clone() {
    CZRDDrawManager* manager = GetDrawManager();
    auto* copy =
        manager ? dynamic_cast<CZRDTextDrawing*>(manager->CreateDrawingFor(nullptr, GetCursor()))
                : nullptr;
    if (copy) {
        copy->Assign(*this);
    }
    return copy;
}

int32_t CZRDTextDrawing::GetTextLength() const {
    const auto* prop = ReadStateAs<CZRDTextDrawingProp>();
    return prop ? static_cast<int32_t>(prop->text.size()) : 0;
}

// The pointer leads into the snapshot's own string, so it must not be kept across a change of the
// text.
const char16_t* CZRDTextDrawing::GetText() const {
    const auto* prop = ReadStateAs<CZRDTextDrawingProp>();
    return prop ? prop->text.c_str() : nullptr;
}

bool CZRDTextDrawing::GetFitFlag() const {
    const auto* prop = ReadStateAs<CZRDTextDrawingProp>();
    return prop && prop->fit;
}

bool CZRDTextDrawing::StyleAsksForFit() const {
    CZRDStyle* style = GetStyle(false);
    const auto* flags = style ? dynamic_cast<IZRStyleAttribVariant*>(
                                    style->FindAttrib(kTextFlagsAttrib, false, false))
                              : nullptr;
    // Any one of the fit bits is enough. A missing style, or an attribute that is absent or not a
    // variant, counts as no.
    return flags && (flags->GetValue().GetAsInt64() & kFitBits) != 0;
}

void CZRDTextDrawing::SetText(const char16_t* text) {
    if (!IsAlive()) {
        return;
    }
    const std::u16string value = text ? std::u16string(text) : std::u16string();
    const bool fit = StyleAsksForFit();
    const auto* now = ReadStateAs<CZRDTextDrawingProp>();
    // Equal text is not enough to stop: if the style now asks for fitting and the flag is still
    // off, the write goes ahead to raise it. The flag is only raised in this function, not
    // lowered.
    if (!now || (now->text == value && (!fit || now->fit))) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    if (auto* prop = GetCurrentStateAs<CZRDTextDrawingProp>()) {
        prop->text = value;
        if (fit) {
            prop->fit = true;
        }
    }
    Invalidate();
    if (context) {
        context->EndUpdate();
    }
}

bool CZRDTextDrawing::UpdateBounds(const CZRRect* clip, IKVGraphics* graphics) {
    const CZRRect bounds = GetBounds();
    // Both sides must differ from zero. Bounds 50 wide and 0 high have no area and take the path
    // below.
    if (bounds.right - bounds.left != 0.0 && bounds.bottom - bounds.top != 0.0) {
        return CZRDDrawing::UpdateBounds(clip, graphics);
    }
    if (!IsAlive() || !StyleAsksForFit() || GetTextLength() == 0) {
        return false;
    }
    if (clip) {
        CZRRect cut = *clip;
        // Puts the edges in order first, since the comparisons below would reject every point if
        // left were greater than right.
        cut.Normalize();
        // With no area to intersect, the top left corner stands for the whole text. A corner at
        // (10, 10) is visible in a clip from 0 to 100, and one exactly on the edge counts too.
        const CZRPoint corner(bounds.left, bounds.top);
        if (corner.x < cut.left || corner.x > cut.right || corner.y < cut.top ||
            corner.y > cut.bottom) {
            return false;
        }
    }
    // Without a view window every point counts as visible.
    return true;
}

void CZRDTextDrawing::Assign(const CZRDTextDrawing& other) {
    if (&other == this || !IsAlive()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CopyObjectValuesFrom(other);
    if (auto* prop = GetCurrentStateAs<CZRDTextDrawingProp>()) {
        // GetText gives null when the source has no snapshot; the copy then gets an empty text.
        const char16_t* text = other.GetText();
        prop->text = text ? text : u"";
    }
    InvalidateBounds();
    if (context) {
        context->EndUpdate();
    }
}
