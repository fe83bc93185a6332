#pragma once
// An archive whose blocks are registry keys and whose fields are named registry values, below
// the application's key of the current user. Preferences, filters and window settings are
// written and read through it: open a group's key, exchange its values, close the key.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/persistence/app_property.h"
#include "framework/persistence/arch.h"

// The archive's byte stream has no file: only the named values carry data.
class CZRPreferencesArch : public CZRArch {
public:
    // Opens the application's root key (creating it when missing) in either direction.
    explicit CZRPreferencesArch(bool storing);
    ~CZRPreferencesArch() override;
    CZRPreferencesArch(const CZRPreferencesArch&) = delete;
    CZRPreferencesArch& operator=(const CZRPreferencesArch&) = delete;

    // Storing creates the sub-key of the current key; loading opens it and fails when it is
    // missing, after which reads act on the current key again.
    bool OpenKey(std::u16string_view name);
    // Closes the current key; the root key stays and closing it fails.
    bool CloseKey();

    bool WriteBinaryValue(std::u16string_view name, const void* data, int32_t size);
    bool WriteDoubleValue(std::u16string_view name, double value);
    bool WriteIntValue(std::u16string_view name, int32_t value);
    bool WriteStringValue(std::u16string_view name, std::u16string_view text);
    // The size read, 0 when nothing was read.
    int32_t ReadBinaryValue(std::u16string_view name, void* buffer, int32_t capacity);
    bool ReadDoubleValue(std::u16string_view name, double* out);
    bool ReadIntValue(std::u16string_view name, int32_t* out);
    bool ReadStringValue(std::u16string_view name, std::u16string* out);

    // Write when storing, read when loading. Loading a binary value succeeds only when exactly
    // `size` bytes were read.
    bool ExchangeBinaryValue(std::u16string_view name, void* data, int32_t size);
    bool ExchangeDoubleValue(std::u16string_view name, double* value);
    bool ExchangeIntValue(std::u16string_view name, int32_t* value);
    bool ExchangeStringValue(std::u16string_view name, std::u16string* text);

    bool WriteNamedString(const std::pair<std::u16string, std::u16string>& pair);
    // Loading: the current key's next value (in registry order) as a name and its text; false
    // with the pair unchanged when none is left or the value is not a text.
    bool ReadNextNamedString(std::pair<std::u16string, std::u16string>* pair);

    // Keys open through this archive, root included.
    size_t KeyDepth() const { return keys_.size(); }

private:
    struct OpenKeyEntry {
        ZRKey key = 0;
        int32_t counter = 0;  // next value for ReadNextNamedString
    };
    bool CanWrite() const { return IsStoring() && !keys_.empty(); }
    bool CanRead() const { return !IsStoring() && !keys_.empty(); }

    std::shared_ptr<CZRAppProperty> property_;
    std::vector<OpenKeyEntry> keys_;
};
