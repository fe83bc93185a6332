/*
 * Replaces substrings in UTF-16 text and converts between UTF-16, UTF-8 and the C locale's
 * multibyte encoding, writing into buffers the caller owns. The converters empty the destination
 * first, build the whole result in a temporary string and copy it only if it fits with its
 * terminator, so a caller gets the full text or none. AnsiToUtf8 goes through UTF-16 and leaves
 * the final size check to Utf16ToUtf8.
 */
#include "platform/text_conversion.h"

#include <cstring>
#include <cwchar>

#include "platform/utf.h"

void ReplaceAllSubstrings(std::u16string& text, std::u16string from, std::u16string to) {
    if (text.empty() || from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::u16string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping the inserted text keeps the loop finite when `to` contains `from`: replacing
        // "a" by "aa" in "aba" gives "aabaa".
        pos += to.size();
    }
}

char* Utf16ToUtf8(char* destination, const char16_t* source, int32_t length,
                  int32_t destinationSize) {
    if (destination == nullptr)
        return nullptr;
    // This comes before the other argument checks so that a rejected call still leaves an empty
    // string. With a size of zero or less there is no room even for the terminator.
    if (destinationSize > 0)
        destination[0] = '\0';
    if (source == nullptr || length <= 0 || destinationSize <= 0)
        return nullptr;
    const std::string utf8 =
        hmp::platform::ToUtf8(std::u16string_view(source, static_cast<size_t>(length)));
    // The extra one is the terminator: five bytes of UTF-8 need a destinationSize of at least 6.
    if (utf8.empty() || utf8.size() + 1 > static_cast<size_t>(destinationSize))
        return nullptr;
    std::memcpy(destination, utf8.data(), utf8.size());
    destination[utf8.size()] = '\0';
    return destination;
}

char16_t* Utf8ToUtf16(char16_t* destination, const char* source, int32_t length,
                      int32_t destinationLength) {
    if (destination == nullptr)
        return nullptr;
    if (destinationLength > 0)
        destination[0] = u'\0';
    if (source == nullptr || length <= 0 || destinationLength <= 0)
        return nullptr;
    const std::u16string utf16 =
        hmp::platform::FromUtf8(std::string_view(source, static_cast<size_t>(length)));
    if (utf16.empty() || utf16.size() + 1 > static_cast<size_t>(destinationLength))
        return nullptr;
    std::memcpy(destination, utf16.data(), utf16.size() * sizeof(char16_t));
    destination[utf16.size()] = u'\0';
    return destination;
}

char* AnsiToUtf8(char* destination, const char* source, int32_t length, int32_t destinationSize) {
    if (destination == nullptr)
        return nullptr;
    if (destinationSize > 0)
        destination[0] = '\0';
    if (source == nullptr || length <= 0 || destinationSize <= 0)
        return nullptr;
    // Byte by byte, so that one bad sequence does not lose the whole text.
    std::u16string utf16;
    std::mbstate_t state{};
    size_t pos = 0;
    const size_t total = static_cast<size_t>(length);
    while (pos < total) {
        wchar_t wide = 0;
        const size_t used = std::mbrtowc(&wide, source + pos, total - pos, &state);
        // -1 is an invalid sequence and -2 an incomplete one. The call was offered all the
        // remaining bytes, so no later input could complete it.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            utf16.push_back(u'\uFFFD');
            // The conversion state is not usable after an error, so decoding restarts cleanly at
            // the next byte.
            state = std::mbstate_t{};
            ++pos;
            continue;
        }
        if (used == 0)
            break;  // the text ends at a NUL
        const auto cp = static_cast<char32_t>(wide);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Values past 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
            // splits into 0xD83D and 0xDE00.
            utf16.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            utf16.push_back(u'\uFFFD');
        } else {
            utf16.push_back(static_cast<char16_t>(cp));
        }
        pos += used;
    }
    if (utf16.empty())
        return nullptr;
    return Utf16ToUtf8(destination, utf16.data(), static_cast<int32_t>(utf16.size()),
                       destinationSize);
}
