/*
 * Converts pictures between ARGB words and PNG bytes through libpng's simplified API, and fills
 * bitmap contexts from blank or caller-supplied pixels. EncodePng and DecodePng clear their output
 * first and leave it empty on failure. The context's create methods likewise drop the old image
 * before checking the new size, and set width and height last, so the sizes stay 0 whenever there
 * are no pixels.
 */
#include "platform/bm_context.h"

#include <png.h>

#include <cstddef>
#include <cstring>

namespace hmp::platform {

namespace {

// The single limits are tested before the product, which therefore cannot overflow 64 bits. 8192 x
// 8192 is exactly the 67,108,864 pixels allowed; one more row is refused.
bool SizeIsAcceptable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= INT32_MAX / 4 && height <= INT32_MAX &&
           width * height <= kMaxPicturePixels;
}

}  // namespace

bool EncodePng(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& png) {
    png.clear();
    if (pixels == nullptr || !SizeIsAcceptable(width, height)) {
        return false;
    }
    // BGRA bytes are the ARGB words in little-endian order, whatever the host.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> bgra(count * 4);
    // The word 0x11223344, alpha 0x11, becomes the bytes 44 33 22 11.
    for (size_t i = 0; i < count; ++i) {
        bgra[4 * i] = static_cast<uint8_t>(pixels[i]);
        bgra[4 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        bgra[4 * i + 2] = static_cast<uint8_t>(pixels[i] >> 16);
        bgra[4 * i + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    // libpng needs the structure zeroed and its version set before the first call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // This libpng macro takes the addresses of image and size itself. It encodes once without a
    // destination to learn the byte count, so the buffer can be sized before the real write.
    if (!png_image_write_get_memory_size(image, size, 0, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        png.clear();
        return false;
    }
    png.resize(size);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, int32_t expectedWidth, int32_t expectedHeight,
               std::vector<uint32_t>& pixels) {
    pixels.clear();
    if (data == nullptr || size == 0 || !SizeIsAcceptable(expectedWidth, expectedHeight)) {
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        return false;
    }
    // The stored size must be the picture's own: a mismatch means damaged data.
    if (image.width != static_cast<png_uint_32>(expectedWidth) ||
        image.height != static_cast<png_uint_32>(expectedHeight)) {
        png_image_free(&image);
        return false;
    }
    // Reading the header fills in the file's own format, so the wanted one is set afterwards.
    // libpng then converts whatever is stored to four bytes a pixel, which is what the buffer
    // below is sized for.
    image.format = PNG_FORMAT_BGRA;
    const size_t count = static_cast<size_t>(expectedWidth) * static_cast<size_t>(expectedHeight);
    std::vector<uint8_t> bgra(count * 4);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = static_cast<uint32_t>(bgra[4 * i]) |
                    static_cast<uint32_t>(bgra[4 * i + 1]) << 8 |
                    static_cast<uint32_t>(bgra[4 * i + 2]) << 16 |
                    static_cast<uint32_t>(bgra[4 * i + 3]) << 24;
    }
    return true;
}

}  // namespace hmp::platform

namespace {

// As height is at least 1, the product also limits width to 67,108,864, so 4 x width still fits an
// int32_t stride.
bool ContextSizeIsAcceptable(int32_t width, int32_t height) {
    return width > 0 && height > 0 &&
           static_cast<int64_t>(width) * height <= hmp::platform::kMaxPicturePixels;
}

}  // namespace

void KVBMContext::Create(int32_t width, int32_t height) {
    m_pixels.clear();
    m_width = 0;
    m_height = 0;
    if (!ContextSizeIsAcceptable(width, height)) {
        return;
    }
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    m_width = width;
    m_height = height;
}

void KVBMContext::CreateFromScan0(int32_t width, int32_t height, int32_t stride,
                                  const void* scan0) {
    // The old pixels go before the copy, so scan0 must not point into this context's own image.
    m_pixels.clear();
    m_width = 0;
    m_height = 0;
    // Held in 64 bits, as is the negated stride below, so neither a huge width nor the lowest
    // int32_t overflows before the comparison.
    const int64_t rowBytes = static_cast<int64_t>(width) * 4;
    if (scan0 == nullptr || !ContextSizeIsAcceptable(width, height) ||
        (stride >= 0 ? stride : -static_cast<int64_t>(stride)) < rowBytes) {
        return;
    }
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto* source = static_cast<const uint8_t*>(scan0);
    // For width 2, height 3 and stride -8, the rows are read at scan0, scan0 - 8 and scan0 - 16.
    // Padding beyond rowBytes is skipped, and memcpy lets the source be unaligned.
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                    source + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(rowBytes));
    }
    m_width = width;
    m_height = height;
}

void KVBMContext::CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels) {
    // A size it refuses gets a stride of 0, which CreateFromScan0 refuses as well.
    const int32_t stride = ContextSizeIsAcceptable(width, height) ? width * 4 : 0;
    CreateFromScan0(width, height, stride, pixels);
}
