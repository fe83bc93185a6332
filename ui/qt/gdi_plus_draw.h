#pragma once
// CKVGdiPlusDraw: the painter of IKVGraphics on a QPainter, for one paint pass on a widget or
// printer, or for one picture on a QImage. It keeps the current path, its own transform and
// clip stacks (saved clips in device coordinates, independent of QPainter::save) and makes
// pens, brushes and fonts from their descriptions at each call.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

#include "ui/graphics/graphics.h"

class QPaintDevice;

class CKVGdiPlusDraw : public IKVGraphics {
public:
    // Paints on the device (a QImage, a widget in its paint event, a printer) with a painter of
    // its own, ended when the graphics is destroyed.
    explicit CKVGdiPlusDraw(QPaintDevice* device, bool printing = false);
    // Paints with the caller's active painter, which stays the caller's.
    explicit CKVGdiPlusDraw(QPainter* painter, bool printing = false);
    // Paints into the context's picture (premultiplied while painting) and writes the pixels
    // back when the graphics is destroyed. A context without a picture gets nothing painted.
    explicit CKVGdiPlusDraw(KVBMContext* bitmap);
    static std::unique_ptr<CKVGdiPlusDraw> CreateOnBitmap(KVBMContext* bitmap);
    ~CKVGdiPlusDraw() override;
    CKVGdiPlusDraw(const CKVGdiPlusDraw&) = delete;
    CKVGdiPlusDraw& operator=(const CKVGdiPlusDraw&) = delete;

    // The painter itself, for the rich-text service, which draws through it.
    QPainter* GetPainter() { return m_painter; }
    QTransform GetWorldTransform() const;

    int32_t SetAntialias(bool on) override;
    int32_t GetDpiY() override;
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
    bool Ready() const;
    double DeviceDpiY() const;
    // Starts a figure at (x, y) unless a figure is open, where it joins its last point.
    void JoinFigure(double x, double y);
    QFont MakeFont(const CKVFont& font) const;
    // Sets the clip from a device-coordinate path (none: no clip).
    void ApplyDeviceClip();
    // Draws the picture into the box, clipped to the clip rectangle when one is given.
    bool DrawPicture(const KVBMContext* picture, const QRectF& box, const CZRRect* clip);

    // The context painted on and its picture while painting; declared before the painter,
    // which must end before the picture goes.
    KVBMContext* m_target = nullptr;
    QImage m_targetImage;
    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter = nullptr;
    bool m_pathOpen = false;
    bool m_printing = false;
    bool m_figureOpen = false;
    QPainterPath m_path;
    std::vector<QTransform> m_transforms;
    std::optional<QPainterPath> m_clip;  // device coordinates
    std::vector<std::optional<QPainterPath>> m_clips;
};
