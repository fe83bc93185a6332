/*
 * Implements the painter interface with empty bodies and fixed answers, so drawing code can run
 * through its normal calls at almost no cost. No call changes any state, so calls may come in any
 * order and a getter does not reflect an earlier setter. Results handed back through parameters
 * are left as the caller passed them, except the width in DrawTextAt.
 */
#pragma once
// A painter that draws and records nothing: what remains of a paint is the caller's own work.

#include "ui/graphics/graphics.h"

namespace hmp::bench {

class NullGraphics : public IKVGraphics {
public:
    int32_t SetAntialias(bool) override { return 0; }
    // 96 is the usual screen resolution, so sizes worked out from it are ordinary and a division
    // by it is possible.
    int32_t GetDpiY() override { return 96; }
    // Stays false even after SetOutputFlag(true).
    bool GetOutputFlag() override { return false; }
    void SetOutputFlag(bool) override {}
    void BeginPath() override {}
    void EndFigure(bool) override {}
    // False between BeginPath and EndFigure too, since no path is kept.
    bool IsPathOpen() override { return false; }
    void StrokePath(const CKVPen&) override {}
    void FillPath(const CKVBrush&) override {}
    // Returns the caller's own point unwritten, so it needs a value before the call.
    CZRPoint& GetLastPoint(CZRPoint& out) override { return out; }
    void FillAndStrokePath(const CKVPen&, const CKVBrush&) override {}
    void AddLine(double, double, double, double) override {}
    void AddLinePoints(const CZRPoint&, const CZRPoint&) override {}
    void AddPolyline(const CZRPoint*, int32_t) override {}
    void AddRectangle(double, double, double, double) override {}
    void AddRectanglePoints(const CZRPoint&, const CZRPoint&) override {}
    void AddRect(CZRRect&) override {}
    void AddEllipse(double, double, double, double) override {}
    void AddArc(double, double, double, double, double, double) override {}
    void AddArcInRect(const CZRRect&, double, double) override {}
    void AddBezier(double, double, double, double, double, double, double, double) override {}
    void Translate(double, double) override {}
    void Rotate(double) override {}
    void RotateAt(double, double, double) override {}
    void Scale(double, double) override {}
    void PushTransform() override {}
    void PopTransform() override {}
    // The four bitmap calls all answer false, and code that branches on the result takes that
    // branch on each bitmap.
    bool DrawBitmapContext(double, double, const KVBMContext*, const CZRRect*) override {
        return false;
    }
    bool DrawBitmapRef(double, double, const KVBitmapRef*, const CZRRect*) override {
        return false;
    }
    bool DrawBitmapContextRect(double, double, double, double, const KVBMContext*,
                               const CZRRect*) override {
        return false;
    }
    bool DrawBitmapRefRect(double, double, double, double, const KVBitmapRef*,
                           const CZRRect*) override {
        return false;
    }
    int32_t DrawTextBox(double, double, double, double, const char16_t*, int32_t, const CKVFont&,
                        const CKVBrush&, uint32_t) override {
        return 0;
    }
    int32_t DrawTextAt(double, double, const char16_t*, int32_t, const CKVFont&, const CKVBrush*,
                       double* width) override {
        // The width is optional. Zero is written so that a caller adding up widths does not read
        // an unset variable.
        if (width) {
            *width = 0.0;
        }
        return 0;
    }
    // The width array is not filled, and the returned 0 is the only sign of that.
    int32_t MeasureCharWidths(const char16_t*, int32_t, const CKVFont&, double*, int32_t) override {
        return 0;
    }
    // The metrics keep whatever the caller put in them.
    int32_t GetFontMetrics(const CKVFont&, KVFontMetrics&) override { return 0; }
    void DrawPathObject(KVPathElementList&, double, double, double, double, const CKVPen*,
                        const CKVBrush*) override {}
    void PushClipRect(double, double, double, double) override {}
    void PopClip() override {}
};

}  // namespace hmp::bench
