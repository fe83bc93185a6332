/*
 * Hands out logical ids from a counter and keeps a map in each direction between them and system
 * formats. Registration fills the maps; GetSystemFormats answers for the framework's own three
 * names first and looks up the rest, while GetLogicalFormat relies on the reverse map alone.
 */
#include "framework/services/clp_brd_format_manager.h"

using hmp::platform::kCfBitmap;
using hmp::platform::kCfDib;
using hmp::platform::kCfEnhMetafile;
using hmp::platform::kCfUnicodeText;

CZRClpBrdFormatManager::CZRClpBrdFormatManager(hmp::platform::IClipboard* clipboard)
    : clipboard_(clipboard) {}

void CZRClpBrdFormatManager::Record(uint32_t systemFormat, int32_t logicalId) {
    // A system format recorded again maps back to the newest id, while the older id still leads to
    // the format.
    systemToLogical_[systemFormat] = logicalId;
    logicalToSystem_.emplace(logicalId, systemFormat);
}

int32_t CZRClpBrdFormatManager::RegisterClipboardFormatName(std::u16string_view name) {
    const int32_t id = nextId_++;
    if (name == u"ZR_UNICODE_STRING") {
        Record(kCfUnicodeText, id);
        unicodeStringId_ = id;
        return id;
    }
    if (name == u"ZR_IMAGE") {
        Record(kCfBitmap, id);
        Record(kCfEnhMetafile, id);
        Record(kCfDib, id);
        imageId_ = id;
        return id;
    }
    if (name == u"ZR_RTF_TEXT") {
        // No system format is recorded, so GetSystemFormats returns nothing for this id and the
        // controller's SetData refuses it.
        rtfTextId_ = id;
        return id;
    }
    hmp::platform::IClipboard& clipboard =
        clipboard_ != nullptr ? *clipboard_ : hmp::platform::SystemClipboard();
    const uint32_t format = clipboard.RegisterFormat(name);
    if (format == 0) {
        return 0;
    }
    registeredSystemFormats_.push_back(format);
    Record(format, id);
    return id;
}

std::vector<uint32_t> CZRClpBrdFormatManager::GetSystemFormats(int32_t logicalId) const {
    // Must come first: the three special ids are 0 until registered, so id 0 would otherwise match
    // unicodeStringId_ and return CF_UNICODETEXT.
    if (logicalId == 0) {
        return {};
    }
    if (logicalId == unicodeStringId_) {
        return {kCfUnicodeText};
    }
    if (logicalId == imageId_) {
        // Pictures are read and written as bitmaps or metafiles; the DIB form only maps back.
        return {kCfBitmap, kCfEnhMetafile};
    }
    if (logicalId == rtfTextId_) {
        return {};
    }
    auto it = logicalToSystem_.find(logicalId);
    if (it == logicalToSystem_.end()) {
        return {};
    }
    return {it->second};
}

int32_t CZRClpBrdFormatManager::GetLogicalFormat(uint32_t systemFormat) const {
    auto it = systemToLogical_.find(systemFormat);
    return it == systemToLogical_.end() ? 0 : it->second;
}

CZRClpBrdFormatManager& GetClpBrdFormatManager() {
    static CZRClpBrdFormatManager manager;
    return manager;
}

// These initialisers run top to bottom, giving ids 1, 2 and 3 unless a name was registered
// earlier; the function-local static ensures the manager exists by then.
const int32_t g_cfZRUnicodeString =
    GetClpBrdFormatManager().RegisterClipboardFormatName(u"ZR_UNICODE_STRING");
const int32_t g_cfZRImage = GetClpBrdFormatManager().RegisterClipboardFormatName(u"ZR_IMAGE");
const int32_t g_cfZRRtfText = GetClpBrdFormatManager().RegisterClipboardFormatName(u"ZR_RTF_TEXT");
