#pragma once
// The check-box picture: a strip of two 13 x 13 frames side by side, off first, drawn by our
// own code (a white box with a grey frame; the "on" frame carries a dark tick).

class KVBMContext;

namespace hmp::view {

inline constexpr int kCheckBoxFrameSize = 13;

const KVBMContext& CheckBoxStrip();
// One frame of the strip.
const KVBMContext& CheckBoxFrame(bool on);

}  // namespace hmp::view
