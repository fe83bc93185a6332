#pragma once
// Saving that never damages the previous file: the data goes to a temporary file beside the
// target, is flushed to disk and only then renamed over the target in one step.

#include <functional>

class CZRArch;

namespace hmp::persistence {

// Calls write with a storing archive over a temporary file in the target's folder; when write
// returns true and every byte reached the disk, the temporary file replaces the target (keeping
// the target's permissions). On any failure the target is left as it was, the temporary file
// is removed and the result is false.
bool SaveFileSafely(const char16_t* path, const std::function<bool(CZRArch&)>& write);

}  // namespace hmp::persistence
