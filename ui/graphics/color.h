#pragma once
// KV_COLOR: the colour value of styles, documents and painters. Eight bytes copied by value: a
// kind word (byte 0 the kind, bytes 1-3 carried along) and four value bytes in memory order
// alpha, red, green, blue. Only kind 2 carries a meaningful alpha; the other kinds paint
// opaque. The kinds differ in their archive form only.

#include <cstdint>

class CZRArch;

struct KV_COLOR {
    // Opaque black: kind 1, value 0.
    KV_COLOR() = default;
    // Kind 1 from a value laid out as 0xAABBGGRR.
    explicit KV_COLOR(uint32_t rgb);

    KV_COLOR& Assign(const KV_COLOR& other);
    // Kind 2 from a value laid out as 0xAABBGGRR; alpha is the given byte when one is passed
    // (0-255), else the value's top byte.
    static KV_COLOR& FromRGB(KV_COLOR& out, uint32_t rgb, int32_t alpha = -1);

    // Stores or loads, by the archive's direction. A load of a kind other than 0-3 reads the
    // kind word only.
    void Serialize(CZRArch& archive);
    // Same kind and same value; colours of a kind other than 0-3 are never equal.
    bool IsEqual(const KV_COLOR& other) const;

    uint8_t Kind() const { return kindWord[0]; }
    // The value bytes as a little-endian word (alpha in the low byte).
    uint32_t ValueWord() const;
    void SetValueWord(uint32_t word);

    uint8_t kindWord[4] = {1, 0, 0, 0};
    uint8_t value[4] = {0, 0, 0, 0};  // alpha, red, green, blue
};

// 0xAARRGGBB for painting: kind 2 keeps its alpha, every other kind is opaque.
uint32_t KVColorToArgb(const KV_COLOR& color, uint32_t* argb = nullptr);
