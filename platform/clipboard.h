#pragma once
// The clipboard as the framework sees it: numbered formats holding blocks of bytes, opened by
// one owner at a time. The in-process implementation serves tests and headless runs; the
// desktop bridge of the user-interface layer replaces it through SetSystemClipboard.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hmp::platform {

// The standard format numbers.
inline constexpr uint32_t kCfBitmap = 2;
inline constexpr uint32_t kCfDib = 8;
inline constexpr uint32_t kCfPalette = 9;
inline constexpr uint32_t kCfUnicodeText = 13;
inline constexpr uint32_t kCfEnhMetafile = 14;
// Formats registered by name are numbered from here up.
inline constexpr uint32_t kFirstRegisteredFormat = 0xC000;

// A block of clipboard or drop data. Blocks are shared, never changed after they are made.
using DataBlock = std::shared_ptr<const std::vector<uint8_t>>;

class IClipboard {
public:
    virtual ~IClipboard() = default;

    // The number of a format registered by name (the same name, ignoring ASCII case, gives the
    // same number); 0 on failure.
    virtual uint32_t RegisterFormat(std::u16string_view name) = 0;
    // The name a registered format was first registered under; empty for other numbers.
    virtual std::u16string FormatName(uint32_t format) const { return {}; }

    // Fails while another owner holds the clipboard open.
    virtual bool Open(const void* owner) = 0;
    virtual bool Close() = 0;
    // Needs the clipboard open.
    virtual bool Empty() = 0;

    virtual bool IsFormatAvailable(uint32_t format) const = 0;
    virtual int32_t CountFormats() const = 0;
    // The first of the given formats that is present; 0 when the clipboard is empty, -1 when
    // none of them is present.
    virtual int32_t GetPriorityFormat(const uint32_t* formats, size_t count) const = 0;

    // Both need the clipboard open. SetData keeps the block; GetData gives it or null.
    virtual bool SetData(uint32_t format, DataBlock data) = 0;
    virtual DataBlock GetData(uint32_t format) const = 0;
};

// A clipboard living in this process. Like the desktop clipboard, it offers a picture put
// there as a device-independent bitmap (CF_DIB) under CF_BITMAP too.
class InProcessClipboard : public IClipboard {
public:
    uint32_t RegisterFormat(std::u16string_view name) override;
    std::u16string FormatName(uint32_t format) const override;
    bool Open(const void* owner) override;
    bool Close() override;
    bool Empty() override;
    bool IsFormatAvailable(uint32_t format) const override;
    int32_t CountFormats() const override;
    int32_t GetPriorityFormat(const uint32_t* formats, size_t count) const override;
    bool SetData(uint32_t format, DataBlock data) override;
    DataBlock GetData(uint32_t format) const override;

    bool IsOpen() const { return open_; }

private:
    std::map<std::u16string, uint32_t> registered_;  // folded name -> number
    std::map<uint32_t, std::u16string> names_;       // number -> name as first registered
    uint32_t nextRegistered_ = kFirstRegisteredFormat;
    std::map<uint32_t, DataBlock> data_;
    bool open_ = false;
    const void* owner_ = nullptr;
};

// The process-wide clipboard: in-process until the user-interface layer installs its own.
IClipboard& SystemClipboard();
void SetSystemClipboard(std::unique_ptr<IClipboard> clipboard);

// The text of a block of UTF-16LE units: up to the first zero unit or the end of the block,
// whichever comes first; a trailing odd byte is not part of the text.
std::u16string TextFromBlock(const uint8_t* data, size_t size);

}  // namespace hmp::platform
