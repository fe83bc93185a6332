#pragma once
// Conversions between the UTF-16 text held in memory and UTF-8 at the edges (files, paths,
// the terminal). Ill-formed input never fails: each bad sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace hmp::platform {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace hmp::platform
