#pragma once
// A geometric path with a pen width for hit and rectangle tests and bounds, as plain geometry:
// curves, arcs and ellipses are flattened to within 0.25 units. An area path is tested by its
// inside (winding or alternate rule, every figure taken as closed) and, for points, also by
// the band of half the pen width round its segments; an outline path only by that band.
//
// An outline path is widened once, on the first test that needs it: the band of its segments
// is frozen then, and later additions count by their inside only. Text is never turned into
// glyphs: AddTextBox adds the box the painter's text layout measures, through the measuring
// graphics the application installs (SetTextMeasuringGraphics).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/services/geometry.h"

class CKVFont;
class IKVGraphics;

class IZRDPath {
public:
    virtual ~IZRDPath() = default;
    virtual int32_t AddLine(double x1, double y1, double x2, double y2) = 0;
    // An arc of the ellipse in the box; angles in degrees, clockwise on screen from the x axis.
    virtual int32_t AddArc(double x, double y, double width, double height, double start,
                           double sweep) = 0;
    virtual int32_t AddBezier(double x1, double y1, double x2, double y2, double x3, double y3,
                              double x4, double y4) = 0;
    // A connected series of lines through the points.
    virtual int32_t AddLines(const CZRPoint* points, int32_t count) = 0;
    virtual int32_t AddEllipse(double x, double y, double width, double height) = 0;
    virtual int32_t AddRectangle(double x, double y, double width, double height) = 0;
    // With a positive width and height the text is laid out in that box (100000 high without
    // the height limit); otherwise it is measured at (x, y) without a layout size. Flags: the
    // painter's format flags (low 16 bits).
    virtual int32_t AddTextBox(const std::u16string& text, const CKVFont& font, double x, double y,
                               double width, double height, int32_t flags, bool limit_height) = 0;
    virtual bool HitTest(const CZRPoint& point) = 0;
    virtual bool IntersectsRect(double x, double y, double width, double height) = 0;
    // Without a pen: (left, top, right, bottom); all 0 for an empty path.
    virtual CZRRect GetBounds() = 0;
};

class CZRDPath : public IZRDPath {
public:
    enum Kind : int32_t { kOutline = 0, kArea = 1 };
    static constexpr double kFlatness = 0.25;
    // Statuses.
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kInvalidParameter = 2;
    static constexpr int32_t kNoMeasuringGraphics = 6;

    CZRDPath(double pen_width, Kind kind, bool alternate_fill);

    int32_t AddLine(double x1, double y1, double x2, double y2) override;
    int32_t AddArc(double x, double y, double width, double height, double start,
                   double sweep) override;
    int32_t AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4) override;
    int32_t AddLines(const CZRPoint* points, int32_t count) override;
    int32_t AddEllipse(double x, double y, double width, double height) override;
    int32_t AddRectangle(double x, double y, double width, double height) override;
    int32_t AddTextBox(const std::u16string& text, const CKVFont& font, double x, double y,
                       double width, double height, int32_t flags, bool limit_height) override;
    bool HitTest(const CZRPoint& point) override;
    bool IntersectsRect(double x, double y, double width, double height) override;
    CZRRect GetBounds() override;

    Kind GetKind() const { return kind_; }
    double GetPenWidth() const { return pen_width_; }
    bool IsWidened() const { return widened_; }
    bool IsAlternateFill() const { return alternate_; }
    int32_t GetLastStatus() const { return last_status_; }
    bool IsEmpty() const;

    struct Figure {
        std::vector<CZRPoint> points;
        bool closed = false;
    };

private:
    // Starts a figure unless the last one is open; the points join it.
    Figure& OpenFigure();
    void AddClosedFigure(std::vector<CZRPoint> points);
    int32_t Fail(int32_t status);
    void Widen();
    bool InsideFill(const std::vector<Figure>& figures, const CZRPoint& p) const;
    bool OnBand(const CZRPoint& p) const;

    double pen_width_;
    Kind kind_;
    bool alternate_;
    bool widened_ = false;
    int32_t last_status_ = kOk;
    std::vector<Figure> figures_;
    // The segments frozen by widening; what is added afterwards stays in figures_.
    std::vector<std::pair<CZRPoint, CZRPoint>> band_;
};

namespace hmp::drawing {

// The graphics whose text layout AddTextBox measures with; null: none (the box is not added).
void SetTextMeasuringGraphics(IKVGraphics* graphics);
IKVGraphics* GetTextMeasuringGraphics();

// The box (width, height) that the painter lays the text out in: wrapped into a positive
// width unless the flags ask for no wrapping, and only the lines that fit whole into a positive
// height; with no width, the text's natural lines.
CZRSize MeasureTextBox(IKVGraphics& graphics, const std::u16string& text, const CKVFont& font,
                       double width, double height, uint32_t flags);

}  // namespace hmp::drawing
