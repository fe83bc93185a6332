#pragma once
// The attribute values of the grid's styles and the drawing kernel's: how two values of one
// attribute type compare and how they are stored. Both kernels keep the same stored forms.

#include "framework/persistence/arch.h"
#include "framework/persistence/variant.h"
#include "framework/services/geometry.h"
#include "ui/graphics/color.h"

namespace hmp::grid {

// Value equality of the attribute types: variants by their comparison, colours by
// KV_COLOR::IsEqual (kind and value), points, sizes and rectangles by their doubles exactly.
inline bool SameValue(const CZRVariant& a, const CZRVariant& b) {
    return a.IsEqual(b);
}
inline bool SameValue(const KV_COLOR& a, const KV_COLOR& b) {
    return a.IsEqual(b);
}
inline bool SameValue(const CZRPoint& a, const CZRPoint& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool SameValue(const CZRSize& a, const CZRSize& b) {
    return a.cx == b.cx && a.cy == b.cy;
}
inline bool SameValue(const CZRRect& a, const CZRRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The stored forms: the variant's own stream form, the colour's archive form, two doubles for
// points and sizes, four for rectangles (left, top, right, bottom).
void SerializeValue(CZRArch& archive, CZRVariant& value);
void SerializeValue(CZRArch& archive, KV_COLOR& value);
void SerializeValue(CZRArch& archive, CZRPoint& value);
void SerializeValue(CZRArch& archive, CZRSize& value);
void SerializeValue(CZRArch& archive, CZRRect& value);

}  // namespace hmp::grid
