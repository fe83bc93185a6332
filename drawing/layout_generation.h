#pragma once
// A kernel-wide count of the changes that can move, size, show, hide, add, remove or reorder a
// drawing or a zone. Indexes built over drawings (the draw manager's spatial index) are valid
// while it stands still. A change of one object's own layout names that object, so a cache
// over many drawings can bring only those up to date. Everything runs on the user-interface
// thread.

#include <cstdint>

namespace hmp::drawing {

uint64_t LayoutGeneration();
// A change not tied to one object's own state (a load, a rollback, a destruction): caches
// built before it start over.
void BumpLayoutGeneration();
// A change of the object's own state. Lists name the list (the storage), drawings and zones
// their CZRDObject.
void BumpLayoutGeneration(const void* changed);

struct NamedChange {
    uint64_t generation;
    const void* object;
};
// The objects named after generation `since`, in order of change (one may repeat), in
// [first, last); false when the record does not reach back that far (an unnamed change, or
// too many since).
bool ChangesSince(uint64_t since, const NamedChange** first, const NamedChange** last);

}  // namespace hmp::drawing
