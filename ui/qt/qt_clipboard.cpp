/*
 * Implements the clipboard interface on top of QClipboard, with a buffer for writes. Open starts a
 * session, Empty and SetData change only pending_, and Close converts the buffer to one QMimeData
 * and hands it to the desktop. Until something is written, reads go straight to the desktop; after
 * that, they see only pending_ until Close. Format names live in names_, and the two functions at
 * the end swap the process-wide clipboard while carrying those names over.
 */
#include "ui/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "ui/qt/mime_formats.h"

namespace hmp::qt {

namespace {

using hmp::platform::DataBlock;
using hmp::platform::kCfBitmap;
using hmp::platform::kCfDib;
using hmp::platform::kCfUnicodeText;

// The result belongs to QClipboard and may be replaced when the clipboard changes, so callers
// fetch it for each request and do not store it. Null when there is no clipboard or no data.
const QMimeData* DesktopData() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

DataBlock Block(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace

QtClipboard::QtClipboard(const hmp::platform::IClipboard* previous) {
    // The counter is 32 bits wide, so it can pass 0xFFFF and end the loop. Names are registered in
    // ascending order and the walk stops at the first gap, which keeps the numbering in step. The
    // previous clipboard is only read here, and no pointer to it is kept.
    for (uint32_t format = hmp::platform::kFirstRegisteredFormat;
         previous != nullptr && format <= 0xFFFF; ++format) {
        const std::u16string name = previous->FormatName(format);
        if (name.empty()) {
            break;
        }
        names_.RegisterFormat(name);
    }
}

QString QtClipboard::MimeType(uint32_t format) const {
    if (format < hmp::platform::kFirstRegisteredFormat) {
        return MimeTypeOfFormat(format);
    }
    // Uses names_ and not the process-wide clipboard, so the answer does not depend on which
    // clipboard is installed.
    const std::u16string name = names_.FormatName(format);
    if (name.empty()) {
        return {};
    }
    return QString::fromLatin1(kRegisteredMimePrefix) +
           QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}

uint32_t QtClipboard::RegisterFormat(std::u16string_view name) {
    return names_.RegisterFormat(name);
}

std::u16string QtClipboard::FormatName(uint32_t format) const {
    return names_.FormatName(format);
}

bool QtClipboard::Open(const void* owner) {
    // The same owner may open again and keeps what it has set so far; a different owner is
    // refused. Opens are not counted, so a single Close ends the session. Two callers that both
    // pass null count as the same owner.
    if (open_ && owner_ != owner) {
        return false;
    }
    if (!open_) {
        pending_.clear();
        writing_ = false;
    }
    open_ = true;
    owner_ = owner;
    return true;
}

bool QtClipboard::Close() {
    if (!open_) {
        return false;
    }
    open_ = false;
    owner_ = nullptr;
    // A session that only read leaves the desktop's contents alone.
    if (!writing_) {
        return true;
    }
    writing_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        pending_.clear();
        return false;
    }
    // Reached when Empty was called with no SetData after it: the desktop is cleared, not given an
    // empty object.
    if (pending_.empty()) {
        clipboard->clear();
        return true;
    }
    auto* mime = new QMimeData();
    for (const auto& [format, block] : pending_) {
        if (format == kCfUnicodeText) {
            const std::u16string text = hmp::platform::TextFromBlock(block->data(), block->size());
            mime->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        } else if (format == kCfDib) {
            const QImage image = ImageFromDibBlock(block);
            // Blocks that cannot be translated, such as a bitmap that does not decode or a format
            // without a MIME type, are left out while the others are still published.
            if (!image.isNull()) {
                mime->setImageData(image);
            }
        } else {
            const QString type = MimeType(format);
            if (!type.isEmpty()) {
                mime->setData(type, QByteArray(reinterpret_cast<const char*>(block->data()),
                                               static_cast<qsizetype>(block->size())));
            }
        }
    }
    pending_.clear();
    clipboard->setMimeData(mime);  // the clipboard owns it
    return true;
}

bool QtClipboard::Empty() {
    if (!open_) {
        return false;
    }
    pending_.clear();
    // Marks the session as written even with nothing pending, so that Close knows to clear the
    // desktop. Until then the desktop keeps its old contents.
    writing_ = true;
    return true;
}

bool QtClipboard::IsFormatAvailable(uint32_t format) const {
    if (Writing()) {
        // A pending DIB also answers for CF_BITMAP, matching the fallback in GetData.
        return pending_.count(format) != 0 || (format == kCfBitmap && pending_.count(kCfDib) != 0);
    }
    const QMimeData* mime = DesktopData();
    if (mime == nullptr || format == 0) {
        return false;
    }
    if (format == kCfUnicodeText) {
        return mime->hasText();
    }
    if (format == kCfDib || format == kCfBitmap) {
        return mime->hasImage();
    }
    const QString type = MimeType(format);
    return !type.isEmpty() && mime->hasFormat(type);
}

int32_t QtClipboard::CountFormats() const {
    if (Writing()) {
        return static_cast<int32_t>(pending_.size());
    }
    const QMimeData* mime = DesktopData();
    // Counts the desktop's MIME types, including those with no format number here, so a nonzero
    // count does not promise that any given format is available.
    return mime != nullptr ? static_cast<int32_t>(mime->formats().size()) : 0;
}

// Returns the first available format in the caller's order, 0 when the clipboard is empty, and -1
// when it holds something but none of the listed formats. For {CF_DIB, CF_UNICODETEXT} with only
// text present, the result is CF_UNICODETEXT.
int32_t QtClipboard::GetPriorityFormat(const uint32_t* formats, size_t count) const {
    if (CountFormats() == 0) {
        return 0;
    }
    for (size_t i = 0; formats != nullptr && i < count; ++i) {
        if (IsFormatAvailable(formats[i])) {
            return static_cast<int32_t>(formats[i]);
        }
    }
    return -1;
}

bool QtClipboard::SetData(uint32_t format, DataBlock data) {
    if (!open_ || format == 0 || !data) {
        return false;
    }
    // Setting a format twice keeps the later block. Calling this without Empty still replaces the
    // whole desktop contents at Close, because only pending_ is published.
    pending_[format] = std::move(data);
    writing_ = true;
    return true;
}

DataBlock QtClipboard::GetData(uint32_t format) const {
    // Reading data needs an open session, unlike IsFormatAvailable and CountFormats.
    if (!open_) {
        return nullptr;
    }
    if (writing_) {
        auto it = pending_.find(format);
        if (it == pending_.end() && format == kCfBitmap) {
            it = pending_.find(kCfDib);
        }
        // A format not set in this session gives null even if the desktop still has it, so old and
        // new contents never mix.
        return it == pending_.end() ? nullptr : it->second;
    }
    const QMimeData* mime = DesktopData();
    if (mime == nullptr) {
        return nullptr;
    }
    if (format == kCfUnicodeText) {
        return mime->hasText() ? Block(TextBlockFromString(mime->text())) : nullptr;
    }
    if (format == kCfDib || format == kCfBitmap) {
        if (!mime->hasImage()) {
            return nullptr;
        }
        std::vector<uint8_t> dib = DibBlockFromImage(qvariant_cast<QImage>(mime->imageData()));
        // A picture that cannot be encoded is reported as absent, not as an empty block.
        return dib.empty() ? nullptr : Block(std::move(dib));
    }
    const QString type = MimeType(format);
    if (type.isEmpty() || !mime->hasFormat(type)) {
        return nullptr;
    }
    const QByteArray bytes = mime->data(type);
    return Block(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void RestoreInProcessClipboard() {
    const hmp::platform::IClipboard& current = hmp::platform::SystemClipboard();
    auto local = std::make_unique<hmp::platform::InProcessClipboard>();
    // The names must be copied before SetSystemClipboard replaces the clipboard that current
    // refers to.
    for (uint32_t format = hmp::platform::kFirstRegisteredFormat; format <= 0xFFFF; ++format) {
        const std::u16string name = current.FormatName(format);
        if (name.empty()) {
            break;
        }
        local->RegisterFormat(name);
    }
    hmp::platform::SetSystemClipboard(std::move(local));
}

void InstallQtClipboard() {
    // The argument is built before the call, so the old clipboard is still installed while the
    // constructor reads its names.
    hmp::platform::SetSystemClipboard(
        std::make_unique<QtClipboard>(&hmp::platform::SystemClipboard()));
}

}  // namespace hmp::qt
