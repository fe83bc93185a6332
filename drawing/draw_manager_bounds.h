#pragma once
// The union of a drawing list's visible drawings, kept between questions: after layout changes
// that name single drawings only those are read again; a change of the list itself, or one the
// record of named changes no longer holds, reads the whole list. The answer is the walk's:
// the first visible drawing counts whatever its size, the later ones unless empty.

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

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

    void Rebuild(const CZRDDrawingStorage& list);
    void Read(Kept& kept) const;
    void Enter(size_t at);
    void Leave(size_t at);
    CZRRect Combine() const;

    bool known_ = false;
    uint64_t generation_ = 0;
    CZRRect answer_;
    // Each drawing once, in list order (its first place).
    std::vector<Kept> kept_;
    std::unordered_map<const void*, size_t> at_;
    // Places in kept_ of the visible drawings.
    std::set<size_t> visible_;
    // The edges of the counted rectangles; a coordinate that is not a number is left out, as
    // the walk's min and max leave it.
    std::multiset<double> lefts_;
    std::multiset<double> tops_;
    std::multiset<double> rights_;
    std::multiset<double> bottoms_;
};

}  // namespace hmp::drawing
