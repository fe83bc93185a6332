#pragma once
// The desktop clipboard behind the framework's clipboard interface. Registered formats travel
// as MIME types (application/x-halvermoore-<name>), CF_UNICODETEXT as text/plain and CF_DIB
// (CF_BITMAP when read) as an image, through the one mapping of mime_formats.h.
//
// Open and Close are this process's own bookkeeping: what is set while the clipboard is open
// goes to the desktop as one QMimeData when it closes. Reads ask the desktop each time, so
// data another program copies is seen at once; everything read is another program's bytes
// until its reader has checked it.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/clipboard.h"

namespace hmp::qt {

class QtClipboard : public hmp::platform::IClipboard {
public:
    // Takes over the names the previous clipboard registered, under the same numbers, so that
    // formats registered before the switch keep working.
    explicit QtClipboard(const hmp::platform::IClipboard* previous = nullptr);

    uint32_t RegisterFormat(std::u16string_view name) override;
    std::u16string FormatName(uint32_t format) const override;
    bool Open(const void* owner) override;
    bool Close() override;
    bool Empty() override;
    bool IsFormatAvailable(uint32_t format) const override;
    int32_t CountFormats() const override;
    int32_t GetPriorityFormat(const uint32_t* formats, size_t count) const override;
    bool SetData(uint32_t format, hmp::platform::DataBlock data) override;
    hmp::platform::DataBlock GetData(uint32_t format) const override;

private:
    // The MIME type of a format by this clipboard's own names; empty when it has none.
    QString MimeType(uint32_t format) const;
    // While open after Empty or SetData, reads answer what this process has set.
    bool Writing() const { return open_ && writing_; }

    hmp::platform::InProcessClipboard names_;  // registration only
    std::map<uint32_t, hmp::platform::DataBlock> pending_;
    bool open_ = false;
    bool writing_ = false;
    const void* owner_ = nullptr;
};

// Installs the desktop clipboard as the process-wide one, and puts an in-process one (with the
// same format names and numbers) back.
void InstallQtClipboard();
void RestoreInProcessClipboard();

}  // namespace hmp::qt
