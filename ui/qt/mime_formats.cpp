/*
 * Converts clipboard and drag data both ways between format numbers with byte blocks and Qt's
 * QMimeData. The text and picture helpers do the byte work, and MimeTypeOfFormat and
 * FormatOfMimeType map registered formats through the names kept by the process-wide clipboard.
 * MimeDataFromDataObject walks a data object's formats and copies each one it can translate.
 * DataObjectFromMimeData goes the other way, collecting blocks and handing them to
 * CreateOleDataObject. No state is held here, but a number is only meaningful to the clipboard
 * that registered it.
 */
#include "ui/qt/mime_formats.h"

#include <QImage>
#include <QMimeData>
#include <QStringList>

#include "framework/services/ole_drag_drop.h"
#include "platform/byte_order.h"
#include "platform/clipboard.h"
#include "platform/dib.h"

namespace hmp::qt {
namespace {

using hmp::platform::DataBlock;
using hmp::platform::FORMATETC;
using hmp::platform::STGMEDIUM;

QString ImageMimeType() {
    return QStringLiteral("application/x-qt-image");
}

std::vector<uint8_t> Utf16Block(const QString& text) {
    std::vector<uint8_t> bytes;
    // Room for every UTF-16 unit plus the terminator, two bytes each: "Hi" takes (2 + 1) * 2 = 6
    // bytes, 48 00 69 00 00 00. The cast comes before the arithmetic so that the sum is done in
    // size_t.
    bytes.reserve((static_cast<size_t>(text.size()) + 1) * 2);
    for (QChar c : text) {
        hmp::platform::AppendLittleEndian(bytes, static_cast<char16_t>(c.unicode()));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

QImage ImageFromDib(const DataBlock& block) {
    hmp::platform::ArgbImage image;
    // A null block is tested first because the decoder is handed the block's own pointer and size.
    // Either failure ends as a null QImage, which callers test with isNull.
    if (!block || !hmp::platform::DecodeDib(block->data(), block->size(), &image, nullptr)) {
        return {};
    }
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < image.height; ++y) {
        // Rows are addressed through scanLine because QImage decides its own row stride, while the
        // decoded pixels are packed: pixel (x, y) is at y * width + x, so (2, 3) in a 10-wide
        // picture is index 32.
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int32_t x = 0; x < image.width; ++x) {
            row[x] = image.pixels[static_cast<size_t>(y) * image.width + x];
        }
    }
    return out;
}

std::vector<uint8_t> DibFromImage(const QImage& picture) {
    if (picture.isNull()) {
        return {};
    }
    // Converting first guarantees 32-bit pixels, which the uint32_t row copy below relies on; a
    // picture of another depth would be read with the wrong size.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + image.width(),
                  pixels.begin() + static_cast<size_t>(y) * image.width());
    }
    // The encoder gets one packed top-to-bottom array with no gaps between rows, whatever stride
    // the QImage had.
    return hmp::platform::EncodeDib32(image.width(), image.height(), pixels.data());
}

}  // namespace

std::vector<uint8_t> TextBlockFromString(const QString& text) {
    return Utf16Block(text);
}

QImage ImageFromDibBlock(const DataBlock& block) {
    return ImageFromDib(block);
}

std::vector<uint8_t> DibBlockFromImage(const QImage& image) {
    return DibFromImage(image);
}

QString MimeTypeOfFormat(uint32_t format) {
    if (format == hmp::platform::kCfUnicodeText) {
        return QStringLiteral("text/plain");
    }
    if (format == hmp::platform::kCfDib) {
        return ImageMimeType();
    }
    // Below this bound only text and the bitmap have a MIME type. A registered number whose name
    // is unknown to the clipboard also falls through to the empty string.
    if (format >= hmp::platform::kFirstRegisteredFormat) {
        const std::u16string name = hmp::platform::SystemClipboard().FormatName(format);
        if (!name.empty()) {
            return QString::fromLatin1(kRegisteredMimePrefix) +
                   QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
        }
    }
    return {};
}

uint32_t FormatOfMimeType(const QString& mimeType) {
    if (mimeType == QStringLiteral("text/plain")) {
        return hmp::platform::kCfUnicodeText;
    }
    if (mimeType == ImageMimeType()) {
        return hmp::platform::kCfDib;
    }
    const QString prefix = QString::fromLatin1(kRegisteredMimePrefix);
    // The size test turns away the bare prefix, so an empty name is never registered.
    if (mimeType.startsWith(prefix) && mimeType.size() > prefix.size()) {
        const QString name = mimeType.mid(prefix.size());
        // Looking up a type can change state: the name after the prefix is registered with the
        // process-wide clipboard, which supplies the number. A type ending in "Foo" after the
        // prefix yields the number for "Foo".
        return hmp::platform::SystemClipboard().RegisterFormat(std::u16string_view(
            reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size())));
    }
    return 0;
}

QMimeData* MimeDataFromDataObject(hmp::platform::IDataObject* data) {
    auto* mime = new QMimeData();
    if (data == nullptr) {
        return mime;
    }
    hmp::platform::IEnumFORMATETC* formats = nullptr;
    if (data->EnumFormatEtc(hmp::platform::DATADIR_GET, &formats) != hmp::platform::S_OK ||
        formats == nullptr) {
        return mime;
    }
    FORMATETC f;
    uint32_t fetched = 0;
    // Formats are taken one at a time, and the loop ends at the first answer that is not S_OK with
    // exactly one item.
    while (formats->Next(1, &f, &fetched) == hmp::platform::S_OK && fetched == 1) {
        STGMEDIUM medium;
        if (data->GetData(f, &medium) != hmp::platform::S_OK) {
            // A format that is listed but cannot be delivered is passed over, and the rest are
            // still tried.
            continue;
        }
        if (f.cfFormat == hmp::platform::kCfUnicodeText && medium.hGlobal) {
            const std::u16string text =
                hmp::platform::TextFromBlock(medium.hGlobal->data(), medium.hGlobal->size());
            mime->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        } else if (f.cfFormat == hmp::platform::kCfDib) {
            // No null test is needed on this branch, since ImageFromDib turns a missing block into
            // a null image, which is then left out.
            const QImage image = ImageFromDib(medium.hGlobal);
            if (!image.isNull()) {
                mime->setImageData(image);
            }
        } else if (medium.hGlobal) {
            const QString type = MimeTypeOfFormat(f.cfFormat);
            if (!type.isEmpty()) {
                // QByteArray copies the bytes here, so the MIME data stays valid after the medium
                // is released below.
                mime->setData(type,
                              QByteArray(reinterpret_cast<const char*>(medium.hGlobal->data()),
                                         static_cast<qsizetype>(medium.hGlobal->size())));
            }
        }
        hmp::platform::ReleaseStgMedium(&medium);
    }
    formats->Release();
    return mime;
}

hmp::platform::IDataObject* DataObjectFromMimeData(const QMimeData* mime) {
    // The data object shares the blocks, so they live as long as it does.
    std::vector<FORMATETC> formats;
    std::vector<STGMEDIUM> media;
    // Appends to both vectors together, so formats[i] always describes media[i];
    // CreateOleDataObject receives them as parallel arrays with a single count.
    auto add = [&](uint32_t format, std::vector<uint8_t> bytes) {
        FORMATETC f;
        f.cfFormat = format;
        STGMEDIUM m;
        m.tymed = hmp::platform::TYMED_HGLOBAL;
        m.hGlobal = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        formats.push_back(f);
        media.push_back(m);
    };
    if (mime != nullptr) {
        if (mime->hasText()) {
            add(hmp::platform::kCfUnicodeText, Utf16Block(mime->text()));
        }
        if (mime->hasImage()) {
            std::vector<uint8_t> dib = DibFromImage(qvariant_cast<QImage>(mime->imageData()));
            if (!dib.empty()) {
                add(hmp::platform::kCfDib, std::move(dib));
            }
        }
        const QStringList types = mime->formats();
        for (const QString& type : types) {
            // Text and pictures were added above from their typed accessors, so this loop takes
            // only registered formats. Other MIME types have no format number and are dropped.
            if (!type.startsWith(QString::fromLatin1(kRegisteredMimePrefix))) {
                continue;
            }
            const uint32_t format = FormatOfMimeType(type);
            const QByteArray bytes = mime->data(type);
            if (format != 0 && !bytes.isEmpty()) {
                add(format, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            }
        }
    }
    hmp::platform::IDataObject* data = nullptr;
    // The call is made even when nothing was collected, with a count of 0, as for a null mime.
    if (CreateOleDataObject(formats.data(), media.data(), static_cast<int32_t>(formats.size()),
                            &data) != hmp::platform::S_OK) {
        data = nullptr;
    }
    // Runs after success and failure alike, giving up the references held by this function's
    // media.
    for (auto& m : media) {
        hmp::platform::ReleaseStgMedium(&m);
    }
    return data;
}

}  // namespace hmp::qt
