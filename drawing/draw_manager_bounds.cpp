/*
 * Answers the union rectangle of a list's visible drawings while reading as few drawings as it
 * can. Get compares the layout generation with that of its last answer: if they are equal the
 * stored rectangle goes back, otherwise the changes named since then lead either to Rebuild or to
 * single re-reads. A re-read refreshes the entry in kept_ with Read, carries it to the root with
 * UpdateTree and turns the root into a rectangle with Combine. kept_, at_ and the leaves of tree_
 * share one numbering, the place in kept_, so Rebuild clears them together.
 */
#include "drawing/draw_manager_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawing/drawing.h"
#include "drawing/drawing_storage.h"
#include "drawing/layout_generation.h"

namespace hmp::drawing {

namespace {

const void* NameOf(const CZRDDrawing* drawing) {
    return static_cast<const CZRDObject*>(drawing);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr uint32_t kNoneVisible = std::numeric_limits<uint32_t>::max();

// Without this the order of operands would count: std::min(NaN, 3) gives NaN but std::min(3, NaN)
// gives 3.
double Least(double value) {
    return std::isnan(value) ? kInfinity : value;
}

double Greatest(double value) {
    return std::isnan(value) ? -kInfinity : value;
}

}  // namespace

CZRRect KeptDrawingsBounds::Get(const CZRDDrawingStorage& list, const void* owner_object,
                                const void* owner_list) {
    // Taken once, before anything is read, so a change arriving during the work leaves generation_
    // behind and the next call looks again.
    const uint64_t generation = LayoutGeneration();
    if (known_ && generation_ == generation) {
        return answer_;
    }
    const NamedChange* first = nullptr;
    const NamedChange* last = nullptr;
    bool whole = !known_ || !ChangesSince(generation_, &first, &last);
    bool moved = false;
    for (const NamedChange* change = first; !whole && change != last; ++change) {
        // A rebuild reads every entry, so the first change that demands one ends the loop. A null
        // name, or one at_ does not know, concerns nothing kept here.
        if (change->object == owner_object || change->object == owner_list) {
            whole = true;
        } else if (const size_t found = change->object != nullptr
                                            ? at_.Find(change->object)
                                            : hmp::framework::PointerIndex::kNone;
                   found != hmp::framework::PointerIndex::kNone) {
            // A rebuild answers by a walk and leaves the tree empty (often nothing asks again
            // before the next rebuild); it is built for the first single change.
            if (!moved && tree_.empty()) {
                BuildTree();
            }
            moved = true;
            // The entry comes first because UpdateTree computes the leaf from kept_.
            Read(kept_[found]);
            UpdateTree(found);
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
    at_.Clear();
    tree_.clear();
    answer_ = CZRRect();
    const CZRDDrawingStorageProp* state = list.GetListState();
    if (!state) {
        return;
    }
    at_.Reserve(state->drawings.size());
    // The tree's answer by one walk.
    const Kept* shown = nullptr;
    double edges[4] = {};
    bool found[4] = {};
    // found keeps the starting zeros out of the result: right edges of -30 and -10 give -30, then
    // -10, and not 0.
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
        // The place given to at_ is the index the push_back below will fill; null references and
        // repeats take none.
        if (!drawing || !at_.TryEmplace(NameOf(drawing), kept_.size()).second) {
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
    // The pointer is taken only now because push_back may move the entries.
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

// A hidden drawing is not asked for its geometry and keeps a default rectangle; counted implies
// visible.
void KeptDrawingsBounds::Read(Kept& kept) const {
    const CZRDDrawing& drawing = *kept.drawing;
    kept.visible = drawing.IsAlive() && drawing.GetVisibleState();
    kept.rect = CZRRect();
    if (kept.visible) {
        kept.rect.FromOriginAndSize(drawing.GetAbsoluteOrigin(), drawing.GetSize());
    }
    kept.counted = kept.visible && !kept.rect.IsEmpty();
}

// A visible but empty drawing gives its place and no edges.
KeptDrawingsBounds::Span KeptDrawingsBounds::SpanOf(size_t at) const {
    const Kept& kept = kept_[at];
    Span span{kInfinity, kInfinity, -kInfinity, -kInfinity, kNoneVisible};
    if (kept.visible) {
        span.first_visible = static_cast<uint32_t>(at);
    }
    if (kept.counted) {
        span.left = Least(kept.rect.left);
        span.top = Least(kept.rect.top);
        span.right = Greatest(kept.rect.right);
        span.bottom = Greatest(kept.rect.bottom);
    }
    return span;
}

// The least place has to be taken explicitly, since nodes may join leaves out of list order: with
// three drawings the root joins places 1 and 2 before place 0.
KeptDrawingsBounds::Span KeptDrawingsBounds::Join(const Span& a, const Span& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom), std::min(a.first_visible, b.first_visible)};
}

void KeptDrawingsBounds::BuildTree() {
    const size_t count = kept_.size();
    tree_.assign(2 * count, Span{kInfinity, kInfinity, -kInfinity, -kInfinity, kNoneVisible});
    for (size_t at = 0; at < count; ++at) {
        tree_[count + at] = SpanOf(at);
    }
    // Counting down finishes both children before their parent; with one drawing the loop does not
    // run.
    for (size_t node = count; node-- > 1;) {
        tree_[node] = Join(tree_[2 * node], tree_[2 * node + 1]);
    }
}

// The tree must be built already. With three drawings, place 2 is leaf 5, and nodes 2 and 1 are
// joined anew.
void KeptDrawingsBounds::UpdateTree(size_t at) {
    const size_t count = kept_.size();
    size_t node = count + at;
    tree_[node] = SpanOf(at);
    for (node /= 2; node >= 1; node /= 2) {
        tree_[node] = Join(tree_[2 * node], tree_[2 * node + 1]);
    }
}

CZRRect KeptDrawingsBounds::Combine() const {
    CZRRect bounds;
    if (kept_.empty()) {
        return bounds;
    }
    // With one drawing, tree_[1] is its leaf.
    const Span& all = tree_[1];
    if (all.first_visible == kNoneVisible) {
        return bounds;
    }
    bounds = kept_[all.first_visible].rect;
    // Taken in the walk's order: a first edge that is not a number stays so. An absent edge is
    // infinite and leaves the first drawing's as it is.
    bounds.left = std::min(bounds.left, all.left);
    bounds.top = std::min(bounds.top, all.top);
    bounds.right = std::max(bounds.right, all.right);
    bounds.bottom = std::max(bounds.bottom, all.bottom);
    bounds.Normalize();
    return bounds;
}

}  // namespace hmp::drawing
