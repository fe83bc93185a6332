#pragma once
// A kernel-wide count of the changes that can move, size, show, hide, add, remove or reorder a
// drawing or a zone. Indexes built over drawings (the draw manager's spatial index) are valid
// while it stands still. Everything runs on the user-interface thread.

#include <cstdint>

namespace hmp::drawing {

uint64_t LayoutGeneration();
void BumpLayoutGeneration();

}  // namespace hmp::drawing
