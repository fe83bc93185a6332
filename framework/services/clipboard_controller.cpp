/*
 * Moves data between callers, who name formats by logical id, and the platform clipboard, which
 * holds byte blocks under system formats; the format manager translates between the two. Transfers
 * follow a session of Open, then reads or writes, then Close, and open_ records whether this
 * controller holds the clipboard. Text travels through the same byte path as other data, while
 * pictures bypass the logical ids and are encoded to or decoded from bitmap blocks. The
 * availability, count and size queries do not check open_.
 */
#include "framework/services/clipboard_controller.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/byte_order.h"

using hmp::platform::DataBlock;

CZRClipboardController::CZRClipboardController(hmp::platform::IClipboard* clipboard,
                                               CZRClpBrdFormatManager* formats)
    : clipboard_(clipboard), formats_(formats) {}

CZRClipboardController::~CZRClipboardController() {
    if (open_) {
        Clipboard().Close();
    }
}

hmp::platform::IClipboard& CZRClipboardController::Clipboard() const {
    // Resolved at each call, so constructing a controller with null touches no process-wide
    // object.
    return clipboard_ != nullptr ? *clipboard_ : hmp::platform::SystemClipboard();
}

CZRClpBrdFormatManager& CZRClipboardController::Formats() const {
    return formats_ != nullptr ? *formats_ : GetClpBrdFormatManager();
}

bool CZRClipboardController::IsFormatAvailable(int32_t logicalId) {
    for (uint32_t format : Formats().GetSystemFormats(logicalId)) {
        if (Clipboard().IsFormatAvailable(format)) {
            return true;
        }
    }
    return false;
}

int32_t CZRClipboardController::GetBestClipboardFormat(const int32_t* logicalIds, int32_t count) {
    std::vector<uint32_t> formats;
    for (int32_t i = 0; logicalIds != nullptr && i < count; ++i) {
        const std::vector<uint32_t> some = Formats().GetSystemFormats(logicalIds[i]);
        formats.insert(formats.end(), some.begin(), some.end());
    }
    if (formats.empty()) {
        return 0;
    }
    // The list keeps the caller's order with each id expanded in place: picture then text gives
    // CF_BITMAP, CF_ENHMETAFILE, CF_UNICODETEXT. The winner is mapped back to its logical id; zero
    // and negative results both count as no match.
    const int32_t best = Clipboard().GetPriorityFormat(formats.data(), formats.size());
    return best > 0 ? Formats().GetLogicalFormat(static_cast<uint32_t>(best)) : 0;
}

int32_t CZRClipboardController::CountFormats() {
    return Clipboard().CountFormats();
}

bool CZRClipboardController::Open(bool keepContents) {
    if (!Clipboard().Open(this)) {
        return false;
    }
    if (!keepContents) {
        Clipboard().Empty();
    }
    open_ = true;
    return true;
}

bool CZRClipboardController::Close() {
    // A failed close leaves open_ set, so the caller can retry and the destructor still tries to
    // release the clipboard. Closing when not open succeeds without touching it.
    if (open_ && !Clipboard().Close()) {
        return false;
    }
    open_ = false;
    return true;
}

bool CZRClipboardController::Empty() {
    return open_ && Clipboard().Empty();
}

DataBlock CZRClipboardController::FirstFormatData(int32_t logicalId) const {
    const std::vector<uint32_t> formats = Formats().GetSystemFormats(logicalId);
    if (formats.empty()) {
        return nullptr;
    }
    // Just the first system format is asked for, so a picture id reads CF_BITMAP even when only a
    // metafile is present.
    return Clipboard().GetData(formats.front());
}

int32_t CZRClipboardController::GetDataSize(int32_t logicalId) {
    const DataBlock data = FirstFormatData(logicalId);
    if (!data) {
        return 0;
    }
    // Sizes are int32 in the interface; a larger block is refused rather than cut.
    if (data->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return static_cast<int32_t>(data->size());
}

bool CZRClipboardController::GetData(int32_t logicalId, void* destination, int32_t capacity) {
    if (!open_ || destination == nullptr || capacity < 0) {
        return false;
    }
    const DataBlock data = FirstFormatData(logicalId);
    if (!data) {
        return false;
    }
    // A short buffer gets a truncated copy and the call still returns true: a 10-byte block with
    // capacity 4 copies 4 bytes. Compare with GetDataSize to notice the cut.
    const size_t n = std::min(data->size(), static_cast<size_t>(capacity));
    if (n != 0) {
        std::memcpy(destination, data->data(), n);
    }
    return true;
}

bool CZRClipboardController::SetData(int32_t logicalId, const void* source, int32_t size) {
    if (!open_ || source == nullptr || size <= 0) {
        return false;
    }
    const std::vector<uint32_t> formats = Formats().GetSystemFormats(logicalId);
    if (formats.empty()) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(source);
    // The bytes are copied into a block of their own, so the caller may free or reuse the source
    // once this returns.
    auto block = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
    return Clipboard().SetData(formats.front(), std::move(block));
}

bool CZRClipboardController::GetText(std::u16string* out) {
    // With a manager that has not registered the text name the id is 0, which has no formats, so
    // the size is 0 and the call fails.
    if (out == nullptr || GetDataSize(Formats().UnicodeStringId()) == 0) {
        return false;
    }
    out->clear();
    if (!open_) {
        return true;
    }
    // The text ends at its first zero or at the end of the block, whichever comes first; a
    // block without a terminator is never read past.
    const DataBlock data = FirstFormatData(Formats().UnicodeStringId());
    if (data) {
        *out = hmp::platform::TextFromBlock(data->data(), data->size());
    }
    return true;
}

bool CZRClipboardController::SetText(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    hmp::platform::AppendUtf16LittleEndian(bytes, text);
    // The terminator counts towards the size: "Hi" becomes 6 bytes, and an empty text becomes 2,
    // which passes SetData's refusal of zero sizes.
    bytes.push_back(0);
    bytes.push_back(0);
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    return SetData(Formats().UnicodeStringId(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool CZRClipboardController::SetImage(const KVBMContext* context) {
    if (!open_ || context == nullptr || context->GetPixels() == nullptr) {
        return false;
    }
    std::vector<uint8_t> block =
        hmp::platform::EncodeDib32(context->GetWidth(), context->GetHeight(), context->GetPixels());
    if (block.empty()) {
        return false;
    }
    // Stored directly as CF_DIB, because SetData with the picture id would file these bytes under
    // CF_BITMAP, the first format of that id.
    return Clipboard().SetData(hmp::platform::kCfDib,
                               std::make_shared<const std::vector<uint8_t>>(std::move(block)));
}

bool CZRClipboardController::GetImage(std::unique_ptr<KVBMContext>* out) {
    if (!open_ || out == nullptr) {
        return false;
    }
    // Bitmaps reach this layer in their device-independent form; its header, colour table and
    // bits are checked against the block before a pixel is read. Metafiles cannot be drawn
    // here and are refused.
    if (!Clipboard().IsFormatAvailable(hmp::platform::kCfBitmap)) {
        return false;
    }
    const DataBlock data = Clipboard().GetData(hmp::platform::kCfBitmap);
    hmp::platform::ArgbImage image;
    if (!data || !hmp::platform::DecodeDib(data->data(), data->size(), &image, nullptr)) {
        return false;
    }
    auto context = std::make_unique<KVBMContext>();
    context->CreateFromPixels(image.width, image.height, image.pixels.data());
    // A context without pixels counts as failure. The caller's pointer is assigned only after this
    // check, so a failed read leaves it as it was.
    if (context->GetPixels() == nullptr) {
        return false;
    }
    *out = std::move(context);
    return true;
}

CZRClipboardController& GetClipboardController() {
    static CZRClipboardController controller;
    return controller;
}
