/*
 * Runs the Base64 codec in both directions over known pairs, over empty and null arguments, and
 * over text that is broken up, unpadded or padded in the middle. Two helpers hide the codec's raw
 * buffers: they allocate enough room, call it and cut the result to the count it returns.
 */
#include "msproject/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes) {
    // Encoding needs four characters for each started group of three bytes; this formula gives 4
    // for one byte and 8 for three, so it is never too small.
    std::vector<char> out(4 * (bytes.size() / 3 + 1), '#');
    CBase64 codec;
    const int32_t n = codec.Encode(reinterpret_cast<const uint8_t*>(bytes.data()), out.data(),
                                   static_cast<int32_t>(bytes.size()));
    return std::string(out.data(), static_cast<size_t>(n));
}

std::string Decode(const std::string& text) {
    std::vector<uint8_t> out(text.size() + 3, 0xEE);
    CBase64 codec;
    const int32_t n = codec.Decode(text.data(), out.data(), static_cast<int32_t>(text.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

TEST(Base64, Rfc4648Vectors) {
    // The last pair needs an explicit length because its first byte is zero, and its text covers
    // the symbols + and /.
    const std::pair<std::string, std::string> vectors[] = {
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Encode(bytes), text);
        EXPECT_EQ(Decode(text), bytes);
    }
}

TEST(Base64, EmptyAndNullInputWriteNothing) {
    CBase64 codec;
    // The filler shows whether a call that returns 0 has touched the buffer.
    char out[4] = {'#', '#', '#', '#'};
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(codec.Encode(bytes, out, 0), 0);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(codec.Encode(nullptr, out, 3), 0);
    EXPECT_EQ(codec.Encode(bytes, nullptr, 3), 0);
    EXPECT_EQ(codec.Decode("Zm9v", bytes, 0), 0);
    EXPECT_EQ(codec.Decode(nullptr, bytes, 4), 0);
    EXPECT_EQ(codec.Decode("Zm9v", nullptr, 4), 0);
    EXPECT_EQ(std::string(CBase64::kAlphabet).size(), 65u);
    EXPECT_EQ(CBase64::kAlphabet[64], '=');
}

TEST(Base64, DecodingSkipsForeignCharactersAndStopsAtPad) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {"Zm 9v", "foo"},
        {"Zg==", "f"},
        {"Zg==Zm9v", "f"},
        {"Zm8", "fo"},     // unpadded tail
        {"Zm9vY", "foo"},  // a lone sextet holds no byte
        {"!!!", ""},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Decode(text), bytes) << text;
}

}  // namespace
