#pragma once
// Text helpers shared by the XML archive, the MS Project XML exchange and the report writers.

#include <cstdint>
#include <string>

// Replaces every occurrence of `from` in `text` by `to`, scanning left to right and never
// rescanning inserted text. An empty `from` leaves the text unchanged.
void ReplaceAllSubstrings(std::u16string& text, std::u16string from, std::u16string to);

// Converts `length` UTF-16 units to UTF-8 in `destination` (room for `destinationSize` bytes,
// terminator included) and NUL-terminates it. Returns `destination`, or null with an empty
// destination when nothing was produced or the result does not fit.
char* Utf16ToUtf8(char* destination, const char16_t* source, int32_t length,
                  int32_t destinationSize);

// The mirror image: `length` UTF-8 bytes to at most `destinationLength` UTF-16 units,
// terminator included.
char16_t* Utf8ToUtf16(char16_t* destination, const char* source, int32_t length,
                      int32_t destinationLength);

// Converts `length` bytes of 8-bit text in the current C locale's multibyte encoding to UTF-8
// in `destination` (room for `destinationSize` bytes, terminator included). A byte that is not
// valid in that encoding becomes U+FFFD. Returns `destination`, or null with an empty
// destination when nothing was produced or the result does not fit.
char* AnsiToUtf8(char* destination, const char* source, int32_t length, int32_t destinationSize);
