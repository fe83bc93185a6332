#pragma once
// Bitmap contexts and QImages. A context holds non-premultiplied ARGB, as it is stored; Qt
// paints on premultiplied images. Opaque and fully transparent pixels convert exactly both
// ways; translucent ones lose a little colour precision, more at low alpha.

#include <QImage>

#include "platform/bm_context.h"

namespace hmp::ui {

// A premultiplied copy of the context's pixels; a null image for an empty context.
QImage ContextToImage(const KVBMContext& context);

// Replaces the context's picture by a copy of the image (any format); a null image leaves the
// context empty.
void CreateContextFromImage(KVBMContext& context, const QImage& image);

}  // namespace hmp::ui
