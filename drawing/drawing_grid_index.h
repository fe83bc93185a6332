#pragma once
// A grid over one list of drawings: for a point or a rectangle it names the list positions
// whose drawings (with their zones, children and a hit margin) may answer, so hit tests and
// painting look at what is near instead of walking the whole list. Positions come back
// ascending, so list order (topmost last) holds. Drawings reaching over many cells (long
// links, wide bars) go to a packed tree of boxes instead; those with non-finite or huge reach
// are kept apart and always named.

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
    // A box of the tree: a leaf's children are entries of long_, an inner node's are nodes.
    struct Node {
        CZRRect box;
        int32_t first = 0;
        int32_t count = 0;
        bool leaf = true;
    };
    struct Entry {
        CZRRect box;
        int32_t ref = 0;
    };

    void BuildTree(std::vector<Entry> entries);
    void QueryTree(const CZRRect& rect, std::vector<int32_t>& out) const;

    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<Entry> long_;
    std::vector<Node> nodes_;  // the root last
    std::vector<int32_t> everywhere_;
    std::vector<CZRDDrawing*> drawings_;
};

}  // namespace hmp::drawing
