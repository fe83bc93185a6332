/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Each direction decodes a code point
 * from the input and appends it in the other encoding, with U+FFFD standing in for what cannot be
 * decoded. FromUtf8 and IsValidUtf8 share DecodeUtf8, so what one replaces is exactly what the
 * other rejects.
 */
#include "platform/utf.h"

#include <cstdint>

namespace hmp::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is not a surrogate; the callers' decoding ensures this
// and nothing is checked here. Example: U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one code point at text[i]; advances i past it. Returns kReplacement for a bad
// sequence and consumes only its first byte (or the valid prefix), as the Unicode standard
// recommends.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool& ok) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    ok = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // Narrowing the second byte is enough to reject overlong forms (after E0 and F0), surrogates
    // (after ED) and values past U+10FFFF (after F4).
    char32_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms; they fall to the last
    // branch together with stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        ++i;
        ok = false;
        return kReplacement;
    }
    ++i;
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size()) {
            ok = false;
            return kReplacement;
        }
        const auto b = static_cast<uint8_t>(text[i]);
        const char32_t min = k == 0 ? lo : 0x80;
        const char32_t max = k == 0 ? hi : 0xBF;
        // The offending byte is not consumed, as it may start the next sequence: E2 41 decodes to
        // U+FFFD and then "A".
        if (b < min || b > max) {
            ok = false;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
            // increment skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;  // unpaired surrogate
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    bool ok = true;
    // DecodeUtf8 consumes at least one byte even on failure, so the loop ends.
    while (i < text.size())
        AppendUtf16(out, DecodeUtf8(text, i, ok));
    return out;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    bool ok = true;
    while (i < text.size()) {
        // The flag is needed because a correctly encoded U+FFFD in the input is valid, yet returns
        // the same value as a bad sequence.
        DecodeUtf8(text, i, ok);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace hmp::platform
