#pragma once
// A grid over one list of drawings: for a point or a rectangle it names the list positions
// whose drawings (with their zones, children and a hit margin) may answer, so hit tests and
// painting look at what is near instead of walking the whole list. Positions come back
// ascending, so list order (topmost last) holds. Drawings with non-finite or huge reach are
// kept apart and always named.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/services/geometry.h"

class CZRDDrawing;

namespace hmp::drawing {

class DrawingGridIndex {
public:
    static constexpr double kCell = 128.0;

    void Build(std::vector<CZRDDrawing*> drawings);
    // Positions whose reach may meet the rectangle (borders included).
    void Query(const CZRRect& rect, std::vector<int32_t>& out) const;
    const std::vector<CZRDDrawing*>& Drawings() const { return drawings_; }

private:
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> everywhere_;
    std::vector<CZRDDrawing*> drawings_;
};

}  // namespace hmp::drawing
