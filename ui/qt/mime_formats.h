#pragma once
// Clipboard formats as MIME types, in one place for drags and the clipboard: CF_UNICODETEXT is
// text/plain, CF_DIB a picture (Qt's image data), a format registered by name
// application/x-halvermoore-<name>. Data from other programs is checked before use: a picture
// that does not decode, or text that is not valid, is simply not offered.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/clipboard.h"
#include "platform/drag_drop.h"

class QMimeData;

namespace hmp::qt {

inline constexpr const char* kRegisteredMimePrefix = "application/x-halvermoore-";

// The MIME type of a format; empty for formats that have none.
QString MimeTypeOfFormat(uint32_t format);
// The format of a MIME type; 0 for types that have none.
uint32_t FormatOfMimeType(const QString& mimeType);

// The blocks of the standard formats: UTF-16LE text with its terminating zero, and a
// device-independent bitmap. A block that does not decode gives a null image.
std::vector<uint8_t> TextBlockFromString(const QString& text);
QImage ImageFromDibBlock(const hmp::platform::DataBlock& block);
std::vector<uint8_t> DibBlockFromImage(const QImage& image);

// What a data object offers, as MIME data (a new object the caller owns).
QMimeData* MimeDataFromDataObject(hmp::platform::IDataObject* data);

// A data object over MIME data (one reference, the caller's); null when it cannot be made.
hmp::platform::IDataObject* DataObjectFromMimeData(const QMimeData* mime);

}  // namespace hmp::qt
