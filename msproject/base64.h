#pragma once
// Binary values written into XML as text.

#include <cstdint>

class CMIMECode {
public:
    virtual ~CMIMECode() = default;
    // Writes the encoded form of `length` bytes; returns the number of characters written.
    virtual int32_t Encode(const uint8_t* source, char* destination, int32_t length) = 0;
    // Decodes `length` characters; returns the number of bytes written.
    virtual int32_t Decode(const char* source, uint8_t* destination, int32_t length) = 0;
};

// RFC 4648 Base64: no line breaks, no terminator, padding only at the end.
class CBase64 : public CMIMECode {
public:
    // The 64 characters of the alphabet, then the pad character at position 64.
    static const char kAlphabet[66];

    // Writes 4 * ceil(length / 3) characters; 0 for null pointers or a length below 1.
    int32_t Encode(const uint8_t* source, char* destination, int32_t length) override;
    // Skips characters outside the alphabet and stops at the first pad character. The
    // destination needs room for 3 * ceil(length / 4) bytes.
    int32_t Decode(const char* source, uint8_t* destination, int32_t length) override;
};
