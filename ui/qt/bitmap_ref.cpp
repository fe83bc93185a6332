/*
 * Fills a bitmap reference's picture from a file or a numbered Qt resource; both ways decode
 * through ReadImage.
 */
#include "ui/graphics/bitmap_ref.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include "ui/qt/bm_context_image.h"

namespace {

QImage ReadImage(QIODevice* device) {
    QImageReader reader(device);
    // Refuse pictures the context would refuse, before their pixels are allocated.
    const QSize size = reader.size();
    // A format that cannot tell its size beforehand gives an invalid one and is read unchecked.
    // The product is taken in 64 bits, so a large width and height cannot overflow.
    if (size.isValid() &&
        static_cast<int64_t>(size.width()) * size.height() > hmp::platform::kMaxPicturePixels) {
        return {};
    }
    return reader.read();
}

}  // namespace

bool KVBitmapRef::LoadFromFile(const std::u16string& path) {
    QFile file(QString::fromStdU16String(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    hmp::ui::CreateContextFromImage(m_picture, ReadImage(&file));
    return true;
}

void KVBitmapRef::LoadFromResource(int32_t id) {
    QFile file(QStringLiteral(":/bitmaps/%1").arg(id));
    QImage image;
    if (file.open(QIODevice::ReadOnly)) {
        image = ReadImage(&file);
    }
    hmp::ui::CreateContextFromImage(m_picture, image);
}
