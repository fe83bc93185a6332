#pragma once
// Little-endian packing, the byte order of every file, stream and transfer format here: integers,
// floating-point values (by their bit patterns) and UTF-16 text two bytes a unit, low byte first.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace hmp::platform {

namespace byte_order_detail {

template <class T>
struct Bits {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using type = std::make_unsigned_t<T>;
};
template <>
struct Bits<float> {
    using type = uint32_t;
};
template <>
struct Bits<double> {
    using type = uint64_t;
};

}  // namespace byte_order_detail

// Writes the sizeof(T) bytes of `value` at `bytes`, least significant first.
template <class T>
void StoreLittleEndian(T value, uint8_t* bytes) {
    using U = typename byte_order_detail::Bits<T>::type;
    const U bits = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(U); ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// Reads a T from the sizeof(T) bytes at `bytes`, least significant first.
template <class T>
T LoadLittleEndian(const uint8_t* bytes) {
    using U = typename byte_order_detail::Bits<T>::type;
    U bits = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
        bits = static_cast<U>(bits | (static_cast<U>(bytes[i]) << (8 * i)));
    }
    return std::bit_cast<T>(bits);
}

// Appends `value` to a byte container (std::vector<uint8_t>, std::string, ...).
template <class T, class Bytes>
void AppendLittleEndian(Bytes& out, T value) {
    uint8_t bytes[sizeof(T)];
    StoreLittleEndian(value, bytes);
    for (uint8_t byte : bytes) {
        out.push_back(static_cast<typename Bytes::value_type>(byte));
    }
}

// Appends the text's UTF-16 units, two bytes each, low byte first.
template <class Bytes>
void AppendUtf16LittleEndian(Bytes& out, std::u16string_view text) {
    for (char16_t unit : text) {
        AppendLittleEndian(out, unit);
    }
}

// The UTF-16 unit in the two bytes at `bytes`.
inline char16_t LoadUtf16Unit(const uint8_t* bytes) {
    return LoadLittleEndian<char16_t>(bytes);
}

// The text in `size` bytes of little-endian UTF-16; an odd last byte is left out.
inline std::u16string Utf16FromLittleEndian(const uint8_t* bytes, size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(LoadUtf16Unit(bytes + i));
    }
    return text;
}

}  // namespace hmp::platform
