/*
 * Copies pixels between the bitmap context and QImage, in both directions by way of plain ARGB32.
 */
#include "ui/qt/bm_context_image.h"

#include <cstring>

namespace hmp::ui {

QImage ContextToImage(const KVBMContext& context) {
    const uint32_t* pixels = context.GetPixels();
    if (pixels == nullptr) {
        return {};
    }
    // Format_ARGB32 is 0xAARRGGBB words, the context's own layout.
    QImage image(context.GetWidth(), context.GetHeight(), QImage::Format_ARGB32);
    if (image.isNull()) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(context.GetWidth()) * 4;
    // Goes row by row because the image owns its row layout, while the context's rows follow each
    // other without padding: row 2 of a 10 pixel wide context starts at word 20.
    for (int y = 0; y < context.GetHeight(); ++y) {
        std::memcpy(image.scanLine(y), pixels + static_cast<size_t>(y) * context.GetWidth(),
                    rowBytes);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CreateContextFromImage(KVBMContext& context, const QImage& image) {
    if (image.isNull()) {
        context.Create(0, 0);
        return;
    }
    const QImage argb = image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    // The image's own row length is passed along, so that the rows are found whatever their
    // padding.
    context.CreateFromScan0(argb.width(), argb.height(), static_cast<int32_t>(argb.bytesPerLine()),
                            argb.constBits());
}

}  // namespace hmp::ui
