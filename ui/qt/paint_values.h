#pragma once
// Qt objects from the paint descriptions, made at paint time.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <optional>

#include "ui/graphics/brush.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"

namespace hmp::ui {

QColor ToQColor(const KV_COLOR& color);
// None for a brush that paints nothing.
std::optional<QBrush> CreateQtBrush(const CKVBrush& brush);
// Flat caps and miter joins; never call it for a pen of width 0 (Qt draws those as hairlines).
QPen CreateQtPen(const CKVPen& pen);
// The font at its size in pixels on a device of the given vertical resolution.
QFont CreateQtFont(const CKVFont& font, double dpiY);

}  // namespace hmp::ui
