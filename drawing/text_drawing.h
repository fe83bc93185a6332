#pragma once
// A drawing that carries a text. Any drawing gets its text through its first child of exactly
// this class; the text drawing paints nothing itself, the drawing that owns it decides how the
// text is shown. The text is not part of the stored form. Style attribute 17 (text flags)
// decides whether an empty box still takes part in painting.

#include <cstdint>
#include <memory>
#include <string>

#include "drawing/drawing.h"

class CZRDTextDrawingProp : public CZRDDrawingProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::u16string text;
    // Set when the text was set while the style asked for fitting.
    bool fit = false;
};

class CZRDTextDrawing : public CZRDDrawing {
public:
    // The bits of attribute 17 that make an empty box paint and set the fit flag.
    static constexpr int64_t kFitBits = 0xF0000;
    // The text-flags attribute.
    static constexpr int32_t kTextFlagsAttrib = 17;

    using CZRDDrawing::CZRDDrawing;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The drawing's Reset, then the fit flag is cleared.
    void Reset() override;
    // Only what the draw manager's creation hook gives (none in this kernel), assigned from
    // this one.
    CZRDDrawing* Clone() override;
    int32_t GetTextLength() const override;
    const char16_t* GetText() const override;
    // Null empties the text.
    void SetText(const char16_t* text) override;
    // An empty box paints when the style asks for fitting, the text is not empty and its
    // left-top point lies in the clip.
    bool UpdateBounds(const CZRRect* clip, IKVGraphics* graphics = nullptr) override;
    void Paint(IKVGraphics& graphics) override {}

    bool GetFitFlag() const;
    // The other's object-level values and its text, inside one bracket.
    virtual void Assign(const CZRDTextDrawing& other);

private:
    bool StyleAsksForFit() const;
};
