#pragma once
// The union of a drawing list's visible drawings, kept between questions: after layout changes
// that name single drawings only those are read again; a change of the list itself, or one the
// record of named changes no longer holds, reads the whole list. The answer is the walk's:
// the first visible drawing counts whatever its size, the later ones unless empty.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/kernel/pointer_index.h"
#include "framework/services/geometry.h"

class CZRDDrawing;
class CZRDDrawingStorage;

namespace hmp::drawing {

class KeptDrawingsBounds {
public:
    // owner_object and owner_list: the names the list's owner reports its changes under.
    CZRRect Get(const CZRDDrawingStorage& list, const void* owner_object, const void* owner_list);

private:
    struct Kept {
        CZRDDrawing* drawing = nullptr;
        CZRRect rect;
        bool visible = false;
        bool counted = false;
    };
    // The counted edges and the first visible place below a node of the tree. An edge that is
    // not a number is left out, as the walk's min and max leave it: absent edges are infinite.
    struct Span {
        double left;
        double top;
        double right;
        double bottom;
        uint32_t first_visible;
    };

    void Rebuild(const CZRDDrawingStorage& list);
    void Read(Kept& kept) const;
    Span SpanOf(size_t at) const;
    static Span Join(const Span& a, const Span& b);
    void BuildTree();
    void UpdateTree(size_t at);
    CZRRect Combine() const;

    bool known_ = false;
    uint64_t generation_ = 0;
    CZRRect answer_;
    // Each drawing once, in list order (its first place).
    std::vector<Kept> kept_;
    // Each drawing's place in kept_, by its name.
    hmp::framework::PointerIndex at_;
    // A bottom-up tree over kept_: the leaves from tree_[kept_.size()], each inner node i
    // joining 2i and 2i + 1, tree_[1] the whole list. Empty until a single change needs it.
    std::vector<Span> tree_;
};

}  // namespace hmp::drawing
