#pragma once
// A recording IKVGraphics for headless tests: every call is logged with its arguments and with
// its points in device coordinates (through the world transform at the time of the call). It
// keeps real transform and clip stacks and measures text with a fixed advance per character and
// a fixed line height, so tests need no fonts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/graphics/graphics.h"

namespace hmp::test {

// An affine map: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Affine {
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;

    CZRPoint Map(double x, double y) const {
        return {m11 * x + m21 * y + dx, m12 * x + m22 * y + dy};
    }
    CZRPoint Map(const CZRPoint& p) const { return Map(p.x, p.y); }
    // The map that applies `first` and then this one.
    Affine After(const Affine& first) const;
    static Affine Translation(double dx, double dy);
    static Affine Rotation(double degrees);
    static Affine Scaling(double sx, double sy);
};

struct RecordedCall {
    std::string name;
    std::vector<double> args;       // numeric arguments as passed
    std::vector<CZRPoint> device;   // the call's points in device coordinates
    std::u16string text;            // text operations: the text measured or drawn
    std::optional<CKVPen> pen;      // stroking calls
    std::optional<CKVBrush> brush;  // filling and text calls
    uint32_t flags = 0;             // DrawTextBox flags
    std::optional<CZRRect> clip;    // the device clip's bounds at the time of the call
};

class CKVRecordingGraphics : public IKVGraphics {
public:
    // Text metrics of every font: each character advances `advance`, each line is `lineHeight`
    // high with `ascent` above the baseline.
    double advance = 6.0;
    double lineHeight = 12.0;
    int32_t ascent = 10;
    int32_t dpiY = 96;

    std::vector<RecordedCall> calls;

    // Calls with this name, in order.
    std::vector<const RecordedCall*> Calls(const std::string& name) const;
    size_t Count(const std::string& name) const;
    // The last call with this name, or null.
    const RecordedCall* Last(const std::string& name) const;
    // Names of all calls, in order.
    std::vector<std::string> Names() const;
    void Clear() { calls.clear(); }

    const Affine& Transform() const { return m_transform; }
    size_t TransformDepth() const { return m_transforms.size(); }
    size_t ClipDepth() const { return m_clips.size(); }
    // The clip's bounds in device coordinates; none when nothing clips.
    const std::optional<CZRRect>& DeviceClip() const { return m_clip; }
    bool Antialias() const { return m_antialias; }

    // The width a text measures (trailing spaces excluded) with the fixed advance.
    double TextWidth(std::u16string_view text) const;

    int32_t SetAntialias(bool on) override;
    int32_t GetDpiY() override { return dpiY; }
    bool GetOutputFlag() override { return m_printing; }
    void SetOutputFlag(bool printing) override { m_printing = printing; }
    void BeginPath() override;
    void EndFigure(bool close) override;
    bool IsPathOpen() override { return m_pathOpen; }
    void StrokePath(const CKVPen& pen) override;
    void FillPath(const CKVBrush& brush) override;
    CZRPoint& GetLastPoint(CZRPoint& out) override;
    void FillAndStrokePath(const CKVPen& pen, const CKVBrush& brush) override;
    void AddLine(double x1, double y1, double x2, double y2) override;
    void AddLinePoints(const CZRPoint& a, const CZRPoint& b) override;
    void AddPolyline(const CZRPoint* points, int32_t count) override;
    void AddRectangle(double x, double y, double width, double height) override;
    void AddRectanglePoints(const CZRPoint& a, const CZRPoint& b) override;
    void AddRect(CZRRect& rect) override;
    void AddEllipse(double x, double y, double width, double height) override;
    void AddArc(double x, double y, double width, double height, double start,
                double sweep) override;
    void AddArcInRect(const CZRRect& rect, double start, double sweep) override;
    void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) override;
    void Translate(double dx, double dy) override;
    void Rotate(double degrees) override;
    void RotateAt(double degrees, double cx, double cy) override;
    void Scale(double sx, double sy) override;
    void PushTransform() override;
    void PopTransform() override;
    bool DrawBitmapContext(double x, double y, const KVBMContext* context,
                           const CZRRect* clip) override;
    bool DrawBitmapRef(double x, double y, const KVBitmapRef* ref, const CZRRect* clip) override;
    bool DrawBitmapContextRect(double x, double y, double width, double height,
                               const KVBMContext* context, const CZRRect* clip) override;
    bool DrawBitmapRefRect(double x, double y, double width, double height, const KVBitmapRef* ref,
                           const CZRRect* clip) override;
    int32_t DrawTextBox(double x, double y, double width, double height, const char16_t* text,
                        int32_t length, const CKVFont& font, const CKVBrush& brush,
                        uint32_t flags) override;
    int32_t DrawTextAt(double x, double y, const char16_t* text, int32_t length,
                       const CKVFont& font, const CKVBrush* brush, double* width) override;
    int32_t MeasureCharWidths(const char16_t* text, int32_t length, const CKVFont& font,
                              double* widths, int32_t capacity) override;
    int32_t GetFontMetrics(const CKVFont& font, KVFontMetrics& metrics) override;
    void DrawPathObject(KVPathElementList& list, double ox, double oy, double w, double h,
                        const CKVPen* pen, const CKVBrush* brush) override;
    void PushClipRect(double x, double y, double width, double height) override;
    void PopClip() override;

private:
    RecordedCall& Log(std::string name, std::vector<double> args,
                      std::vector<CZRPoint> worldPoints = {});
    void SetLast(double x, double y);
    void BitmapClip(const CZRRect* clip);

    Affine m_transform;
    std::vector<Affine> m_transforms;
    std::optional<CZRRect> m_clip;
    std::vector<std::optional<CZRRect>> m_clips;
    bool m_printing = false;
    bool m_antialias = false;
    bool m_pathOpen = false;
    bool m_hasLast = false;
    CZRPoint m_last;
};

}  // namespace hmp::test
