/*
 * Converts colours between packed words, their archive form and the ARGB value used for painting.
 * The kind byte steers all of it: Serialize writes it first because a load needs it to know which
 * form of the value follows, and KVColorToArgb uses it to decide whether alpha counts. In memory
 * the value is four plain bytes for each kind.
 */
#include "ui/graphics/color.h"

#include <cmath>

#include "framework/persistence/arch.h"

namespace {

// Kind 3 stores each byte as a percentage.
constexpr double kByteToPercent = 0.39215686274509803;
// Slightly above 2.55, so that truncation returns the byte that was stored instead of one less.
constexpr double kPercentToByte = 2.5500000000000003;

uint8_t PercentToByte(double percent) {
    // Truncated toward zero; values outside a byte are damaged data and clamp.
    const double v = std::trunc(percent * kPercentToByte);
    // Written as a negated test so that NaN also ends up as 0; converting NaN to a byte would be
    // undefined. For ordinary input, 50 percent gives 127.5 and becomes 127, while 120 percent
    // clamps to 255.
    if (!(v >= 0.0)) {
        return 0;
    }
    return v > 255.0 ? uint8_t{255} : static_cast<uint8_t>(v);
}

}  // namespace

// 0x80332211 becomes alpha 0x80, red 0x11, green 0x22, blue 0x33. The kind stays 1, so that alpha
// is stored but not painted.
KV_COLOR::KV_COLOR(uint32_t rgb) {
    value[0] = static_cast<uint8_t>(rgb >> 24);
    value[1] = static_cast<uint8_t>(rgb);
    value[2] = static_cast<uint8_t>(rgb >> 8);
    value[3] = static_cast<uint8_t>(rgb >> 16);
}

KV_COLOR& KV_COLOR::Assign(const KV_COLOR& other) {
    *this = other;
    return *this;
}

KV_COLOR& KV_COLOR::FromRGB(KV_COLOR& out, uint32_t rgb, int32_t alpha) {
    out = KV_COLOR(rgb);
    out.kindWord[0] = 2;
    out.kindWord[1] = out.kindWord[2] = out.kindWord[3] = 0;
    // Zero is a real alpha here; only negative values keep the top byte of rgb. Values above 255
    // lose their high bits, so 256 becomes 0.
    if (alpha >= 0) {
        out.value[0] = static_cast<uint8_t>(alpha);
    }
    return out;
}

uint32_t KV_COLOR::ValueWord() const {
    return static_cast<uint32_t>(value[0]) | (static_cast<uint32_t>(value[1]) << 8) |
           (static_cast<uint32_t>(value[2]) << 16) | (static_cast<uint32_t>(value[3]) << 24);
}

void KV_COLOR::SetValueWord(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        value[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// The storing and loading halves must stay mirror images, in order and in type, or everything
// after the colour in the archive is misread.
void KV_COLOR::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        for (uint8_t b : kindWord) {
            archive << b;
        }
        switch (Kind()) {
            case 0:
                archive << ValueWord();
                break;
            case 1:
            case 2:
                for (uint8_t b : value) {
                    archive << b;
                }
                break;
            case 3:
                for (uint8_t b : value) {
                    archive << static_cast<double>(b) * kByteToPercent;
                }
                break;
            default:
                break;
        }
        return;
    }
    for (uint8_t& b : kindWord) {
        archive >> b;
    }
    switch (Kind()) {
        case 0: {
            uint32_t word = 0;
            archive >> word;
            SetValueWord(word);
            break;
        }
        case 1:
        case 2:
            for (uint8_t& b : value) {
                archive >> b;
            }
            break;
        case 3:
            for (uint8_t& b : value) {
                double percent = 0.0;
                archive >> percent;
                b = PercentToByte(percent);
            }
            break;
        // The value bytes keep what they held before the load.
        default:
            break;
    }
}

// Alpha is compared even for kinds that paint opaque, so two colours that look alike can differ.
// Bytes 1-3 of the kind word are not compared.
bool KV_COLOR::IsEqual(const KV_COLOR& other) const {
    if (Kind() != other.Kind() || Kind() > 3) {
        return false;
    }
    return ValueWord() == other.ValueWord();
}

uint32_t KVColorToArgb(const KV_COLOR& color, uint32_t* argb) {
    const uint32_t alpha = color.Kind() == 2 ? color.value[0] : 0xFFu;
    const uint32_t result = (alpha << 24) | (static_cast<uint32_t>(color.value[1]) << 16) |
                            (static_cast<uint32_t>(color.value[2]) << 8) | color.value[3];
    if (argb != nullptr) {
        *argb = result;
    }
    return result;
}
