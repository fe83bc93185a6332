#include "ui/qt/paint_values.h"

#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>

namespace hmp::ui {

namespace {

// An 8x8 cell of two colours from its row bytes (most significant bit leftmost): 1-bits show
// `one`, 0-bits `zero`.
QImage TwoColourCell(const uint8_t* rows, const QColor& zero, const QColor& one) {
    QImage cell(8, 8, QImage::Format_Mono);
    cell.setColorCount(2);
    cell.setColor(0, zero.rgba());
    cell.setColor(1, one.rgba());
    for (int y = 0; y < 8; ++y) {
        *cell.scanLine(y) = rows[y];
    }
    return cell.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Dash patterns of the stock pen kinds, in multiples of the width.
QList<qreal> StockDashes(int32_t kind) {
    switch (kind) {
        case kPenDash:
            return {3, 1};
        case kPenDashDot:
            return {3, 1, 1, 1};
        case kPenDashDotDot:
            return {3, 1, 1, 1, 1, 1};
        case kPenDot:
            return {1, 1};
        default:
            return {};
    }
}

}  // namespace

QColor ToQColor(const KV_COLOR& color) {
    return QColor::fromRgba(KVColorToArgb(color));
}

std::optional<QBrush> CreateQtBrush(const CKVBrush& brush) {
    const QColor c1 = ToQColor(brush.color1);
    const QColor c2 = ToQColor(brush.color2);
    switch (brush.kind) {
        case kBrushSolid:
            return QBrush(c1);
        case kBrushHatch:
            return QBrush(TwoColourCell(HatchMask(brush.hatch), c2, c1));
        case kBrushGradient: {
            if (brush.start.x == brush.end.x && brush.start.y == brush.end.y) {
                return std::nullopt;  // a gradient needs a direction
            }
            QLinearGradient gradient(brush.start.x, brush.start.y, brush.end.x, brush.end.y);
            gradient.setColorAt(0.0, c1);
            gradient.setColorAt(1.0, c2);
            gradient.setSpread(QGradient::RepeatSpread);
            return QBrush(gradient);
        }
        case kBrushPattern:
            if (brush.pattern == nullptr) {
                return std::nullopt;
            }
            return QBrush(TwoColourCell(brush.pattern, c1, c2));
        default:
            return std::nullopt;
    }
}

QPen CreateQtPen(const CKVPen& pen) {
    QPen qpen(QBrush(ToQColor(pen.color)), std::fabs(pen.width), Qt::SolidLine, Qt::FlatCap,
              Qt::MiterJoin);
    qpen.setMiterLimit(10.0);
    QList<qreal> dashes;
    if (pen.kind == kPenCustom) {
        for (double d : pen.dashes) {
            // Qt needs positive lengths: a zero (or damaged) one becomes a tiny one.
            dashes.push_back(std::isfinite(d) && d > 0.0 ? d : 1e-3);
        }
        if (dashes.size() % 2 != 0) {
            dashes += dashes;  // an odd list repeats to dash, gap pairs
        }
    } else {
        dashes = StockDashes(pen.kind);
    }
    if (!dashes.isEmpty()) {
        qpen.setDashPattern(dashes);
        // Qt counts the offset in widths, as the pattern.
        const double width = std::max(std::fabs(pen.width), 1.0);
        if (std::isfinite(pen.dashOffset) && pen.dashOffset != 0.0) {
            qpen.setDashOffset(pen.dashOffset / width);
        }
    }
    return qpen;
}

QFont CreateQtFont(const CKVFont& font, double dpiY) {
    QFont qfont(QString::fromStdU16String(font.Family()));
    if (dpiY <= 0.0) {
        dpiY = 96.0;
    }
    // Qt turns point sizes into pixels by the device's resolution; give it the points that
    // come out at the pixel size wanted.
    const double pixels = font.PixelSize(dpiY);
    if (pixels > 0.0) {
        qfont.setPointSizeF(pixels * 72.0 / dpiY);
    }
    const int32_t style = font.Style();
    qfont.setBold((style & kFontBold) != 0);
    qfont.setItalic((style & kFontItalic) != 0);
    qfont.setUnderline((style & kFontUnderline) != 0);
    qfont.setStrikeOut((style & kFontStrikeout) != 0);
    // Unhinted outlines measure the same at every scale.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

}  // namespace hmp::ui
