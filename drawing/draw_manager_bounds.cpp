#include "drawing/draw_manager_bounds.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing.h"
#include "drawing/drawing_storage.h"
#include "drawing/layout_generation.h"

namespace hmp::drawing {

namespace {

const void* NameOf(const CZRDDrawing* drawing) {
    return static_cast<const CZRDObject*>(drawing);
}

void Insert(std::multiset<double>& edges, double value) {
    if (!std::isnan(value)) {
        edges.insert(value);
    }
}

void Erase(std::multiset<double>& edges, double value) {
    if (!std::isnan(value)) {
        edges.erase(edges.find(value));
    }
}

}  // namespace

CZRRect KeptDrawingsBounds::Get(const CZRDDrawingStorage& list, const void* owner_object,
                                const void* owner_list) {
    const uint64_t generation = LayoutGeneration();
    if (known_ && generation_ == generation) {
        return answer_;
    }
    const NamedChange* first = nullptr;
    const NamedChange* last = nullptr;
    bool whole = !known_ || !ChangesSince(generation_, &first, &last);
    bool moved = false;
    for (const NamedChange* change = first; !whole && change != last; ++change) {
        if (change->object == owner_object || change->object == owner_list) {
            whole = true;
        } else if (const auto found = at_.find(change->object); found != at_.end()) {
            // A rebuild answers by a walk and leaves the sets empty (often nothing asks again
            // before the next rebuild); they are filled for the first single change. Sets with
            // nothing visible are empty too, and filling them again enters nothing.
            if (!moved && visible_.empty()) {
                for (size_t at = 0; at < kept_.size(); ++at) {
                    Enter(at);
                }
            }
            moved = true;
            Leave(found->second);
            Read(kept_[found->second]);
            Enter(found->second);
        }
    }
    if (whole) {
        Rebuild(list);
    } else if (moved) {
        answer_ = Combine();
    }
    // Otherwise nothing kept has changed since the last answer.
    known_ = true;
    generation_ = generation;
    return answer_;
}

void KeptDrawingsBounds::Rebuild(const CZRDDrawingStorage& list) {
    kept_.clear();
    at_.clear();
    visible_.clear();
    lefts_.clear();
    tops_.clear();
    rights_.clear();
    bottoms_.clear();
    answer_ = CZRRect();
    const CZRDDrawingStorageProp* state = list.GetListState();
    if (!state) {
        return;
    }
    // The sets' answer by one walk: their least edge is the first entered of the equal least,
    // their greatest the last entered of the equal greatest.
    const Kept* shown = nullptr;
    double edges[4] = {};
    bool found[4] = {};
    const auto take = [&](int edge, double value, bool least) {
        if (std::isnan(value)) {
            return;
        }
        if (!found[edge] || (least ? value < edges[edge] : !(value < edges[edge]))) {
            edges[edge] = value;
            found[edge] = true;
        }
    };
    // Deleted drawings are kept too: an undo brings them back without a change of the list.
    for (const CZRDDrawingRef& ref : state->drawings) {
        CZRDDrawing* drawing = ref ? ref.Get() : nullptr;
        if (!drawing || !at_.emplace(NameOf(drawing), kept_.size()).second) {
            continue;
        }
        Kept kept;
        kept.drawing = drawing;
        Read(kept);
        kept_.push_back(kept);
        if (kept.counted) {
            take(0, kept.rect.left, true);
            take(1, kept.rect.top, true);
            take(2, kept.rect.right, false);
            take(3, kept.rect.bottom, false);
        }
    }
    for (const Kept& kept : kept_) {
        if (kept.visible) {
            shown = &kept;
            break;
        }
    }
    if (!shown) {
        return;
    }
    CZRRect bounds = shown->rect;
    if (found[0]) {
        bounds.left = std::min(bounds.left, edges[0]);
    }
    if (found[1]) {
        bounds.top = std::min(bounds.top, edges[1]);
    }
    if (found[2]) {
        bounds.right = std::max(bounds.right, edges[2]);
    }
    if (found[3]) {
        bounds.bottom = std::max(bounds.bottom, edges[3]);
    }
    bounds.Normalize();
    answer_ = bounds;
}

void KeptDrawingsBounds::Read(Kept& kept) const {
    const CZRDDrawing& drawing = *kept.drawing;
    kept.visible = drawing.IsAlive() && drawing.GetVisibleState();
    kept.rect = CZRRect();
    if (kept.visible) {
        kept.rect.FromOriginAndSize(drawing.GetAbsoluteOrigin(), drawing.GetSize());
    }
    kept.counted = kept.visible && !kept.rect.IsEmpty();
}

void KeptDrawingsBounds::Enter(size_t at) {
    const Kept& kept = kept_[at];
    if (kept.visible) {
        visible_.insert(at);
    }
    if (kept.counted) {
        Insert(lefts_, kept.rect.left);
        Insert(tops_, kept.rect.top);
        Insert(rights_, kept.rect.right);
        Insert(bottoms_, kept.rect.bottom);
    }
}

void KeptDrawingsBounds::Leave(size_t at) {
    const Kept& kept = kept_[at];
    if (kept.visible) {
        visible_.erase(at);
    }
    if (kept.counted) {
        Erase(lefts_, kept.rect.left);
        Erase(tops_, kept.rect.top);
        Erase(rights_, kept.rect.right);
        Erase(bottoms_, kept.rect.bottom);
    }
}

CZRRect KeptDrawingsBounds::Combine() const {
    CZRRect bounds;
    if (visible_.empty()) {
        return bounds;
    }
    bounds = kept_[*visible_.begin()].rect;
    // Taken in the walk's order: a first edge that is not a number stays so.
    if (!lefts_.empty()) {
        bounds.left = std::min(bounds.left, *lefts_.begin());
    }
    if (!tops_.empty()) {
        bounds.top = std::min(bounds.top, *tops_.begin());
    }
    if (!rights_.empty()) {
        bounds.right = std::max(bounds.right, *rights_.rbegin());
    }
    if (!bottoms_.empty()) {
        bounds.bottom = std::max(bounds.bottom, *bottoms_.rbegin());
    }
    bounds.Normalize();
    return bounds;
}

}  // namespace hmp::drawing
