#pragma once
// The process-wide application-information map: texts by int32 key, made on first use and kept
// until the process exits. The application stores its name under kApplicationNameKey at
// start-up; the registry preferences take their application key name from it.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t kApplicationNameKey = 1;

// Stores the text under the key, replacing what was there.
void SetApplicationName(int32_t key, std::u16string_view text);

// The text under the key; a missing key reads as an empty text and is entered empty.
std::u16string GetApplicationInfo(int32_t key);
