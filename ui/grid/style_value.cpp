/*
 * Moves one style attribute value through an archive, the overload following from the value's
 * type. The point, size and rectangle overloads write bare members with nothing to name them, so
 * both branches must list the same members in the same order.
 */
#include "ui/grid/style_value.h"

namespace hmp::grid {

void SerializeValue(CZRArch& archive, CZRVariant& value) {
    value.Write(archive);
}

void SerializeValue(CZRArch& archive, KV_COLOR& value) {
    value.Serialize(archive);
}

void SerializeValue(CZRArch& archive, CZRPoint& value) {
    if (archive.IsStoring()) {
        archive << value.x << value.y;
    } else {
        archive >> value.x >> value.y;
    }
}

void SerializeValue(CZRArch& archive, CZRSize& value) {
    if (archive.IsStoring()) {
        archive << value.cx << value.cy;
    } else {
        archive >> value.cx >> value.cy;
    }
}

void SerializeValue(CZRArch& archive, CZRRect& value) {
    if (archive.IsStoring()) {
        archive << value.left << value.top << value.right << value.bottom;
    } else {
        archive >> value.left >> value.top >> value.right >> value.bottom;
    }
}

}  // namespace hmp::grid
