#pragma once
// Bitmap context: a 32-bit ARGB picture, stored in documents as PNG. The PNG codec (libpng)
// stands in for the image service; the window layer will fill contexts from its own pictures.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hmp::platform {

// Encodes width x height ARGB words (rows top to bottom) as PNG; false when it cannot.
bool EncodePng(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& png);

// Decodes PNG bytes into ARGB words; false for damaged data, a picture whose size is not the
// expected one, or one too large to hold.
bool DecodePng(const uint8_t* data, size_t size, int32_t expectedWidth, int32_t expectedHeight,
               std::vector<uint32_t>& pixels);

// Pictures larger than this many pixels are refused (1 GiB of ARGB words would be beyond it).
constexpr int64_t kMaxPicturePixels = 64 * 1024 * 1024;

}  // namespace hmp::platform

class KVBMContext {
public:
    // An empty context: no image.
    KVBMContext() = default;

    // Replaces the image by width x height fully transparent pixels; a bad size leaves no
    // image.
    void Create(int32_t width, int32_t height);
    // Replaces the image by a copy of width x height ARGB words (non-premultiplied) whose rows
    // start `stride` bytes apart, the top row at `scan0`; a negative stride walks up through
    // memory. A bad size, a missing source or a stride shorter than a row leaves no image.
    void CreateFromScan0(int32_t width, int32_t height, int32_t stride, const void* scan0);
    // CreateFromScan0 with rows packed 4 x width bytes apart.
    void CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // ARGB words (non-premultiplied), rows top to bottom, stride 4 x width; null without an
    // image. Painters write through the second form.
    const uint32_t* GetPixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    uint32_t* GetPixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }

    // Writes int32 width, int32 height, int32 byte count n and n bytes of PNG. A context
    // without an image is written as three zeros so the stream stays readable. False, with
    // nothing written, when the context or the archive is missing or the encoding fails.
    // Archive: any typed stream with operator<< for int32_t and WriteBytes.
    template <class Archive>
    static bool WriteToArchive(const KVBMContext* context, Archive* arch);

    // Reads what WriteToArchive wrote into a new context owned by the caller; null, with the
    // archive failed, when the data is damaged or does not decode to the stored size.
    // Archive: a typed stream with operator>> for int32_t, ReadBytes, CheckCount and SetFailed.
    template <class Archive>
    static std::unique_ptr<KVBMContext> ReadFromArchive(Archive* arch);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

template <class Archive>
bool KVBMContext::WriteToArchive(const KVBMContext* context, Archive* arch) {
    if (context == nullptr || arch == nullptr) {
        return false;
    }
    if (context->m_pixels.empty()) {
        *arch << int32_t{0} << int32_t{0} << int32_t{0};
        return true;
    }
    std::vector<uint8_t> png;
    if (!hmp::platform::EncodePng(context->m_width, context->m_height, context->m_pixels.data(),
                                  png) ||
        png.size() > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    *arch << context->m_width << context->m_height << static_cast<int32_t>(png.size());
    return arch->WriteBytes(png.data(), png.size(), 0);
}

template <class Archive>
std::unique_ptr<KVBMContext> KVBMContext::ReadFromArchive(Archive* arch) {
    if (arch == nullptr) {
        return nullptr;
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t byteCount = 0;
    *arch >> width >> height >> byteCount;
    if (!arch->CheckCount(byteCount, 1)) {
        return nullptr;
    }
    auto context = std::make_unique<KVBMContext>();
    if (byteCount == 0 && width == 0 && height == 0) {
        return context;
    }
    std::vector<uint8_t> png(static_cast<size_t>(byteCount));
    if (!arch->ReadBytes(png.data(), png.size(), 0) ||
        !hmp::platform::DecodePng(png.data(), png.size(), width, height, context->m_pixels)) {
        arch->SetFailed();
        return nullptr;
    }
    context->m_width = width;
    context->m_height = height;
    return context;
}
