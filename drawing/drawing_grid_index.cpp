/*
 * Answers which list positions may lie near a rectangle, without walking the whole list. Build
 * measures each drawing's reach once and files its position in one of three places: the grid cells
 * the reach touches, a packed tree when it spans many cells, or a plain list when its coordinates
 * cannot be placed. Query gathers from all three, then sorts and drops repeats. The answers are
 * candidates only, so a caller still has to test the drawing itself. The index is a snapshot: a
 * drawing moved after Build is found by its old reach until Build runs again.
 */
#include "drawing/drawing_grid_index.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing.h"

namespace hmp::drawing {

namespace {

// Zones of shapes are hit outside their rectangle; one unit more for rounding.
constexpr double kMargin = CZRDActiveZone::kShapeHitMargin + 1.0;
// Beyond this a coordinate is not placed in a cell.
constexpr double kFar = 1e12;
// A drawing spanning more cells than this per axis goes to the tree.
constexpr int64_t kMaxSpan = 64;
// Children per tree node.
constexpr size_t kFanout = 8;

// The first rectangle is copied, not merged, so that the starting value of reach never takes part
// in the union.
void Widen(CZRRect& reach, bool& any, const CZRRect& rect) {
    if (!any) {
        reach = rect;
        any = true;
        return;
    }
    reach.left = std::min(reach.left, rect.left);
    reach.top = std::min(reach.top, rect.top);
    reach.right = std::max(reach.right, rect.right);
    reach.bottom = std::max(reach.bottom, rect.bottom);
}

// The drawing, its zones and its children, down to a depth that no sound kernel reaches.
void Reach(const CZRDDrawing& drawing, CZRRect& reach, bool& any, int depth) {
    // Painting and hit tests may reach out by the line extent (line widths, curves' control
    // points).
    CZRRect bounds = drawing.GetBounds();
    const double extent = drawing.GetLineExtent();
    // An infinite or NaN extent would make the whole reach unplaceable, so it is left out.
    if (extent > 0.0 && std::isfinite(extent)) {
        bounds.InflateBy(extent, extent, extent, extent);
    }
    Widen(reach, any, bounds);
    for (int32_t i = 0; i < drawing.GetZoneCount(); ++i) {
        if (const CZRDActiveZone* zone = drawing.GetZone(i)) {
            Widen(reach, any, zone->GetBounds());
        }
    }
    // Tested after the drawing's own bounds and zones are merged: a drawing at depth 65 still
    // counts, its children do not.
    if (depth > 64) {
        return;
    }
    for (const CZRDDrawing* child : drawing.GetDrawings()) {
        Reach(*child, reach, any, depth + 1);
    }
}

// Within these limits floor(v / 128) stays far inside int64_t; casting a NaN or an out-of-range
// double to an integer is undefined.
bool Placeable(const CZRRect& r) {
    for (double v : {r.left, r.top, r.right, r.bottom}) {
        if (!std::isfinite(v) || std::fabs(v) > kFar) {
            return false;
        }
    }
    return true;
}

// Floor keeps the cells equally wide across zero: -1 falls in cell -1 and 127 in cell 0, where
// truncation would put both in cell 0.
int64_t CellOf(double v) {
    return static_cast<int64_t>(std::floor(v / DrawingGridIndex::kCell));
}

// Each cell number keeps its low 32 bits. A coordinate near 1e12 has a cell number near 7.8e9, so
// two distant cells can share a key; that only adds candidates, since Build and Query cut the
// numbers alike. The inner cast of y stops a negative y from spilling into the half of x.
uint64_t Key(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Closed rectangles meet when they share a point, borders included.
bool Meet(const CZRRect& a, const CZRRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CZRRect Union(const CZRRect& a, const CZRRect& b) {
    return CZRRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

// Sort-tile order: vertical slabs by centre x, each slab by centre y, so runs of kFanout
// entries make compact boxes.
template <typename T>
void TileOrder(std::vector<T>& items) {
    // 100 items make 13 groups of up to 8, ceil(sqrt(13)) = 4 slabs and 4 groups, or 32 items, per
    // slab. As per_slab is a multiple of kFanout, no group straddles two slabs.
    const size_t groups = (items.size() + kFanout - 1) / kFanout;
    auto slabs = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
    slabs = std::max<size_t>(slabs, 1);
    const size_t per_slab = ((groups + slabs - 1) / slabs) * kFanout;
    // The sum of two opposite sides is twice the centre, which sorts the same as the centre.
    const auto centre_x = [](const T& a, const T& b) {
        return a.box.left + a.box.right < b.box.left + b.box.right;
    };
    const auto centre_y = [](const T& a, const T& b) {
        return a.box.top + a.box.bottom < b.box.top + b.box.bottom;
    };
    std::stable_sort(items.begin(), items.end(), centre_x);
    for (size_t at = 0; at < items.size(); at += per_slab) {
        const auto end =
            items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), at + per_slab));
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(at), end, centre_y);
    }
}

}  // namespace

// Packs the tree from the bottom up: entries are tiled and cut into leaves of eight, then each
// level is grouped under parents until one node is left. 100 entries give 13 leaves, 2 parents and
// a root, 16 nodes in all.
void DrawingGridIndex::BuildTree(std::vector<Entry> entries) {
    long_ = std::move(entries);
    nodes_.clear();
    if (long_.empty()) {
        return;
    }
    TileOrder(long_);
    std::vector<Node> level;
    for (size_t at = 0; at < long_.size(); at += kFanout) {
        Node leaf;
        leaf.first = static_cast<int32_t>(at);
        leaf.count = static_cast<int32_t>(std::min(kFanout, long_.size() - at));
        leaf.box = long_[at].box;
        for (int32_t i = 1; i < leaf.count; ++i) {
            leaf.box = Union(leaf.box, long_[at + static_cast<size_t>(i)].box);
        }
        level.push_back(leaf);
    }
    while (level.size() > 1) {
        // Tiling has to come before the append, because a parent names its children as one
        // consecutive run starting at base + at.
        TileOrder(level);
        const auto base = static_cast<int32_t>(nodes_.size());
        nodes_.insert(nodes_.end(), level.begin(), level.end());
        std::vector<Node> parents;
        for (size_t at = 0; at < level.size(); at += kFanout) {
            Node parent;
            parent.leaf = false;
            parent.first = base + static_cast<int32_t>(at);
            parent.count = static_cast<int32_t>(std::min(kFanout, level.size() - at));
            parent.box = level[at].box;
            for (int32_t i = 1; i < parent.count; ++i) {
                parent.box = Union(parent.box, level[at + static_cast<size_t>(i)].box);
            }
            parents.push_back(parent);
        }
        level = std::move(parents);
    }
    // The loop ends without storing the last node, so the root goes in here, at the last index,
    // where QueryTree starts. A single leaf is its own root.
    nodes_.push_back(level.front());
}

// Appends to out in tree order without clearing it; Query sorts afterwards. A node whose box
// misses the rectangle is dropped with all that lies under it.
void DrawingGridIndex::QueryTree(const CZRRect& rect, std::vector<int32_t>& out) const {
    if (nodes_.empty()) {
        return;
    }
    std::vector<int32_t> stack{static_cast<int32_t>(nodes_.size() - 1)};
    while (!stack.empty()) {
        const Node& node = nodes_[static_cast<size_t>(stack.back())];
        stack.pop_back();
        if (!Meet(node.box, rect)) {
            continue;
        }
        for (int32_t i = node.first; i < node.first + node.count; ++i) {
            if (!node.leaf) {
                stack.push_back(i);
            } else if (const Entry& entry = long_[static_cast<size_t>(i)]; Meet(entry.box, rect)) {
                out.push_back(entry.ref);
            }
        }
    }
}

// Keeps the raw pointers without owning them. Each must be non-null, as its reach is measured
// here.
void DrawingGridIndex::Build(std::vector<CZRDDrawing*> drawings) {
    drawings_ = std::move(drawings);
    cells_.clear();
    everywhere_.clear();
    std::vector<Entry> spread;
    for (size_t i = 0; i < drawings_.size(); ++i) {
        const auto position = static_cast<int32_t>(i);
        CZRRect reach;
        bool any = false;
        Reach(*drawings_[i], reach, any, 0);
        // The sides must be in order before the margin is added, or it would shrink a swapped
        // rectangle instead of growing it.
        reach.Normalize();
        reach.left -= kMargin;
        reach.top -= kMargin;
        reach.right += kMargin;
        reach.bottom += kMargin;
        if (!Placeable(reach)) {
            everywhere_.push_back(position);
            continue;
        }
        const int64_t x0 = CellOf(reach.left);
        const int64_t x1 = CellOf(reach.right);
        const int64_t y0 = CellOf(reach.top);
        const int64_t y1 = CellOf(reach.bottom);
        // A difference of 64 still goes to the grid, which is 65 cells on that axis and at most 65
        // * 65 = 4225 for one drawing.
        if (x1 - x0 > kMaxSpan || y1 - y0 > kMaxSpan) {
            spread.push_back(Entry{reach, position});
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                cells_[Key(x, y)].push_back(position);
            }
        }
    }
    // Called even when nothing is spread, because it also clears the tree of an earlier Build.
    BuildTree(std::move(spread));
}

void DrawingGridIndex::Query(const CZRRect& rect, std::vector<int32_t>& out) const {
    out.clear();
    CZRRect r = rect;
    r.Normalize();
    const bool placeable = Placeable(r);
    const int64_t x0 = placeable ? CellOf(r.left) : 0;
    const int64_t x1 = placeable ? CellOf(r.right) : 0;
    const int64_t y0 = placeable ? CellOf(r.top) : 0;
    const int64_t y1 = placeable ? CellOf(r.bottom) : 0;
    // A query over more cells than the grid holds walks the list instead.
    const double span = placeable ? static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1) : 0.0;
    // With 100 filled cells the limit is 116: a query over 10 by 11 cells is looked up, one over
    // 11 by 11 names all positions. The product is formed in double because far corners could
    // overflow int64_t.
    if (!placeable || span > static_cast<double>(cells_.size()) + 16.0) {
        out.resize(drawings_.size());
        for (size_t i = 0; i < drawings_.size(); ++i) {
            out[i] = static_cast<int32_t>(i);
        }
        return;
    }
    out = everywhere_;
    QueryTree(r, out);
    for (int64_t x = x0; x <= x1; ++x) {
        for (int64_t y = y0; y <= y1; ++y) {
            const auto found = cells_.find(Key(x, y));
            if (found != cells_.end()) {
                out.insert(out.end(), found->second.begin(), found->second.end());
            }
        }
    }
    // A drawing turns up once for each cell it shares with the query, and the tree and everywhere_
    // come first. Sorting restores the list order and brings the repeats together, which unique
    // needs.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace hmp::drawing
