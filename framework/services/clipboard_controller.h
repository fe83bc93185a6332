#pragma once
// The process-wide clipboard controller: opens, empties, writes and reads the clipboard by
// logical format. Everything read from the clipboard may come from another program, so sizes
// and picture headers are checked against the block they arrive in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/services/clp_brd_format_manager.h"
#include "platform/bm_context.h"
#include "platform/clipboard.h"
#include "platform/dib.h"

class IZRClipboardController {
public:
    virtual ~IZRClipboardController() = default;

    virtual bool IsFormatAvailable(int32_t logicalId) = 0;
    // The first of the given logical formats present, 0 when none is.
    virtual int32_t GetBestClipboardFormat(const int32_t* logicalIds, int32_t count) = 0;
    virtual int32_t CountFormats() = 0;
    // Takes the clipboard; unless the contents are kept it is emptied.
    virtual bool Open(bool keepContents) = 0;
    virtual bool Close() = 0;
    virtual bool Empty() = 0;
    virtual int32_t GetDataSize(int32_t logicalId) = 0;
    // Copies at most `capacity` bytes of the data.
    virtual bool GetData(int32_t logicalId, void* destination, int32_t capacity) = 0;
    virtual bool SetData(int32_t logicalId, const void* source, int32_t size) = 0;
    // Pictures: written as a top-down 32-bit device-independent bitmap, read back from the
    // bitmap form into a new context for the caller. Both need the clipboard open.
    virtual bool SetImage(const KVBMContext* context) = 0;
    virtual bool GetImage(std::unique_ptr<KVBMContext>* out) = 0;
    virtual bool GetText(std::u16string* out) = 0;
    virtual bool SetText(std::u16string_view text) = 0;
};

class CZRClipboardController : public IZRClipboardController {
public:
    // Works on the given clipboard and format manager, or the process-wide ones when null.
    explicit CZRClipboardController(hmp::platform::IClipboard* clipboard = nullptr,
                                    CZRClpBrdFormatManager* formats = nullptr);
    ~CZRClipboardController() override;
    CZRClipboardController(const CZRClipboardController&) = delete;
    CZRClipboardController& operator=(const CZRClipboardController&) = delete;

    bool IsFormatAvailable(int32_t logicalId) override;
    int32_t GetBestClipboardFormat(const int32_t* logicalIds, int32_t count) override;
    int32_t CountFormats() override;
    bool Open(bool keepContents) override;
    bool Close() override;
    bool Empty() override;
    int32_t GetDataSize(int32_t logicalId) override;
    bool GetData(int32_t logicalId, void* destination, int32_t capacity) override;
    bool SetData(int32_t logicalId, const void* source, int32_t size) override;
    bool SetImage(const KVBMContext* context) override;
    bool GetImage(std::unique_ptr<KVBMContext>* out) override;
    bool GetText(std::u16string* out) override;
    bool SetText(std::u16string_view text) override;

    bool IsOpen() const { return open_; }

private:
    hmp::platform::IClipboard& Clipboard() const;
    CZRClpBrdFormatManager& Formats() const;
    hmp::platform::DataBlock FirstFormatData(int32_t logicalId) const;

    hmp::platform::IClipboard* clipboard_;
    CZRClpBrdFormatManager* formats_;
    bool open_ = false;
};

// The process-wide controller, created on first use.
CZRClipboardController& GetClipboardController();
