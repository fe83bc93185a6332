/*
 * Keeps a clipboard in this process's memory and hands out the one process-wide clipboard. A
 * caller opens it under an owner, empties it, stores blocks with SetData and closes it; the blocks
 * stay for later readers, who must open it too before GetData. The queries about formats work
 * without opening.
 */
#include "platform/clipboard.h"

#include <utility>

#include "platform/byte_order.h"

namespace hmp::platform {

namespace {

std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return folded;
}

// Starts out null, which tells SystemClipboard to make the default; installing null later has the
// same effect.
std::unique_ptr<IClipboard>& SystemClipboardSlot() {
    static std::unique_ptr<IClipboard> slot;
    return slot;
}

}  // namespace

uint32_t InProcessClipboard::RegisterFormat(std::u16string_view name) {
    if (name.empty() || name.size() > 255) {
        return 0;
    }
    const std::u16string key = FoldName(name);
    auto it = registered_.find(key);
    if (it != registered_.end()) {
        return it->second;
    }
    // Numbers run from 0xC000 to 0xFFFF, so 16,384 names fit. The lookup comes first, so known
    // names still resolve once these are used up.
    if (nextRegistered_ > 0xFFFF) {
        return 0;
    }
    const uint32_t format = nextRegistered_++;
    registered_.emplace(key, format);
    names_.emplace(format, std::u16string(name));
    return format;
}

std::u16string InProcessClipboard::FormatName(uint32_t format) const {
    auto it = names_.find(format);
    return it != names_.end() ? it->second : std::u16string();
}

bool InProcessClipboard::Open(const void* owner) {
    // The same owner may open again, but nothing counts the calls: one Close ends them all.
    if (open_ && owner_ != owner) {
        return false;
    }
    open_ = true;
    owner_ = owner;
    return true;
}

bool InProcessClipboard::Close() {
    if (!open_) {
        return false;
    }
    open_ = false;
    owner_ = nullptr;
    return true;
}

bool InProcessClipboard::Empty() {
    if (!open_) {
        return false;
    }
    data_.clear();
    return true;
}

bool InProcessClipboard::IsFormatAvailable(uint32_t format) const {
    if (data_.count(format) != 0) {
        return true;
    }
    return format == kCfBitmap && data_.count(kCfDib) != 0;
}

int32_t InProcessClipboard::CountFormats() const {
    // A lone CF_DIB counts as two formats, itself and the CF_BITMAP offered from it; with both
    // stored the count is still two.
    const bool synthesised = data_.count(kCfDib) != 0 && data_.count(kCfBitmap) == 0;
    return static_cast<int32_t>(data_.size() + (synthesised ? 1 : 0));
}

int32_t InProcessClipboard::GetPriorityFormat(const uint32_t* formats, size_t count) const {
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

bool InProcessClipboard::SetData(uint32_t format, DataBlock data) {
    if (!open_ || format == 0 || !data) {
        return false;
    }
    data_[format] = std::move(data);
    return true;
}

DataBlock InProcessClipboard::GetData(uint32_t format) const {
    if (!open_) {
        return nullptr;
    }
    auto it = data_.find(format);
    // A bitmap stored outright wins over the DIB fallback.
    if (it == data_.end() && format == kCfBitmap) {
        it = data_.find(kCfDib);
    }
    return it == data_.end() ? nullptr : it->second;
}

IClipboard& SystemClipboard() {
    auto& slot = SystemClipboardSlot();
    if (!slot) {
        slot = std::make_unique<InProcessClipboard>();
    }
    return *slot;
}

void SetSystemClipboard(std::unique_ptr<IClipboard> clipboard) {
    // Replacing destroys the previous clipboard, so no reference from SystemClipboard may be kept
    // across this call.
    SystemClipboardSlot() = std::move(clipboard);
}

std::u16string TextFromBlock(const uint8_t* data, size_t size) {
    std::u16string text;
    if (data == nullptr) {
        return text;
    }
    // With five bytes the loop reads offsets 0 and 2, then stops, since i + 1 must stay inside the
    // block.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = LoadUtf16Unit(data + i);
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace hmp::platform
