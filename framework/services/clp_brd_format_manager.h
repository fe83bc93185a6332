#pragma once
// Logical clipboard formats: small integers handed out for format names, valid for one run.
// The framework's own names stand for standard formats; every other name becomes a format
// registered with the clipboard under that name.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"

class IZRClpBrdFormatManager {
public:
    virtual ~IZRClpBrdFormatManager() = default;
    // The logical id of the name, 0 on failure (a failure still uses up an id).
    virtual int32_t RegisterClipboardFormatName(std::u16string_view name) = 0;
};

class CZRClpBrdFormatManager : public IZRClpBrdFormatManager {
public:
    // Registers names with the given clipboard, or with the process-wide one when null.
    explicit CZRClpBrdFormatManager(hmp::platform::IClipboard* clipboard = nullptr);

    int32_t RegisterClipboardFormatName(std::u16string_view name) override;

    // The system formats read and written for a logical id: [CF_UNICODETEXT] for Unicode
    // text, [CF_BITMAP, CF_ENHMETAFILE] for pictures, none for rich text, else the first
    // format registered for the id. Empty when the id has none.
    std::vector<uint32_t> GetSystemFormats(int32_t logicalId) const;
    // The logical id of a system format, 0 when none.
    int32_t GetLogicalFormat(uint32_t systemFormat) const;

    // The ids this manager gave the framework's three names (0 until registered).
    int32_t UnicodeStringId() const { return unicodeStringId_; }
    int32_t ImageId() const { return imageId_; }
    int32_t RtfTextId() const { return rtfTextId_; }

private:
    void Record(uint32_t systemFormat, int32_t logicalId);

    hmp::platform::IClipboard* clipboard_;
    int32_t nextId_ = 1;
    std::vector<uint32_t> registeredSystemFormats_;
    std::map<uint32_t, int32_t> systemToLogical_;
    std::multimap<int32_t, uint32_t> logicalToSystem_;
    int32_t unicodeStringId_ = 0;
    int32_t imageId_ = 0;
    int32_t rtfTextId_ = 0;
};

// The process-wide format manager, created on first use.
CZRClpBrdFormatManager& GetClpBrdFormatManager();

// The framework's logical formats, registered when the program starts.
extern const int32_t g_cfZRUnicodeString;  // "ZR_UNICODE_STRING"
extern const int32_t g_cfZRImage;          // "ZR_IMAGE"
extern const int32_t g_cfZRRtfText;        // "ZR_RTF_TEXT"
