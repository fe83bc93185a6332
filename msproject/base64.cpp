/*
 * Turns bytes into Base64 text and back. Encode takes three bytes at a time and writes four
 * characters; Decode collects sextets in an accumulator and writes three bytes at each fourth one.
 * Neither keeps anything between calls, and neither writes a terminator, so callers must use the
 * returned count.
 */
#include "msproject/base64.h"

const char CBase64::kAlphabet[66] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

namespace {

// The sextet of an alphabet character, -1 for any other character, -2 for the pad.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return -2;
    return -1;
}

}  // namespace

int32_t CBase64::Encode(const uint8_t* source, char* destination, int32_t length) {
    if (source == nullptr || destination == nullptr || length < 1)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < length; i += 3) {
        const int32_t remaining = length - i;
        const uint32_t b0 = source[i];
        const uint32_t b1 = remaining > 1 ? source[i + 1] : 0;
        const uint32_t b2 = remaining > 2 ? source[i + 2] : 0;
        destination[written++] = kAlphabet[b0 >> 2];
        destination[written++] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        // Missing bytes count as zero bits and their characters become pads: the single byte 0x4D
        // gives sextets 19 and 16, so "TQ==".
        destination[written++] = remaining > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        destination[written++] = remaining > 2 ? kAlphabet[b2 & 0x3F] : '=';
    }
    return written;
}

int32_t CBase64::Decode(const char* source, uint8_t* destination, int32_t length) {
    if (source == nullptr || destination == nullptr || length <= 0)
        return 0;
    int32_t written = 0;
    uint32_t group = 0;
    int count = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int sextet = Sextet(source[i]);
        if (sextet == -2)
            break;
        // Line breaks and blanks are passed over without touching the group, so wrapped text
        // decodes like unwrapped text.
        if (sextet < 0)
            continue;
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++count == 4) {
            destination[written++] = static_cast<uint8_t>(group >> 16);
            destination[written++] = static_cast<uint8_t>(group >> 8);
            destination[written++] = static_cast<uint8_t>(group);
            group = 0;
            count = 0;
        }
    }
    // A final group of 2 or 3 sextets holds 1 or 2 bytes; a lone sextet holds none.
    if (count == 2) {
        // Two sextets carry 12 bits, the low 4 being filler: "TQ" gives 19 * 64 + 16 = 1232, and
        // 1232 >> 4 = 77, or 0x4D.
        destination[written++] = static_cast<uint8_t>(group >> 4);
    } else if (count == 3) {
        // Three sextets carry 18 bits; both shifts leave out the low 2 filler bits.
        destination[written++] = static_cast<uint8_t>(group >> 10);
        destination[written++] = static_cast<uint8_t>(group >> 2);
    }
    return written;
}
