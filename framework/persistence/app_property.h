#pragma once
// Preferences in the current user's registry: a thin layer over the registry store that
// remembers every key it opened, and the process-wide application-information map that names
// the application's key.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

// A registry key handle; 0 is none.
using ZRKey = hmp::platform::RegKey;
inline constexpr ZRKey ZR_HKEY_CURRENT_USER = hmp::platform::kRegCurrentUser;

// The application-information key whose text is the application's name.
inline constexpr int32_t kZRAppInfoApplicationName = 1;

// Stores a text in the process-wide application-information map.
void SetApplicationName(int32_t key, std::u16string_view text);
// The text stored under the key; a missing key reads as empty (and is added empty).
std::u16string GetApplicationInfo(int32_t key);

class IZRAppProperty {
public:
    virtual ~IZRAppProperty() = default;

    // Creates or opens HKEY_CURRENT_USER\Software\Kestrovane\<application name>.
    virtual ZRKey OpenRootKey() = 0;
    // Opens an existing sub-key; the parent may also be ZR_HKEY_CURRENT_USER.
    virtual ZRKey OpenKey(ZRKey parent, std::u16string_view name) = 0;
    virtual ZRKey CreateKey(ZRKey parent, std::u16string_view name) = 0;
    virtual void CloseKey(ZRKey key) = 0;

    // The size read, or 0 when the value is missing, not binary or larger than the capacity.
    virtual int32_t ReadBinary(ZRKey key, std::u16string_view name, void* buffer,
                               int32_t capacity) = 0;
    virtual bool ReadDouble(ZRKey key, std::u16string_view name, double* out) = 0;
    virtual bool ReadString(ZRKey key, std::u16string_view name, std::u16string* out) = 0;
    virtual bool ReadInt(ZRKey key, std::u16string_view name, int32_t* out) = 0;
    virtual bool WriteBinary(ZRKey key, std::u16string_view name, const void* data,
                             int32_t size) = 0;
    // Doubles are stored as text with six decimals ("8.000000").
    virtual bool WriteDouble(ZRKey key, std::u16string_view name, double value) = 0;
    virtual bool WriteString(ZRKey key, std::u16string_view name, std::u16string_view text) = 0;
    virtual bool WriteInt(ZRKey key, std::u16string_view name, int32_t value) = 0;
    // Empty the list, then append the names in registry order; true when the enumeration
    // ended normally.
    virtual bool EnumValueNames(ZRKey key, std::vector<std::u16string>* out) = 0;
    virtual bool EnumKeyNames(ZRKey key, std::vector<std::u16string>* out) = 0;
};

class CZRAppProperty : public IZRAppProperty {
public:
    // `appInfoKey` names the application-information text of the application's key; the
    // store defaults to the current user's.
    explicit CZRAppProperty(int32_t appInfoKey, hmp::platform::Registry* store = nullptr);
    ~CZRAppProperty() override;
    CZRAppProperty(const CZRAppProperty&) = delete;
    CZRAppProperty& operator=(const CZRAppProperty&) = delete;

    ZRKey OpenRootKey() override;
    ZRKey OpenKey(ZRKey parent, std::u16string_view name) override;
    ZRKey CreateKey(ZRKey parent, std::u16string_view name) override;
    void CloseKey(ZRKey key) override;
    int32_t ReadBinary(ZRKey key, std::u16string_view name, void* buffer,
                       int32_t capacity) override;
    bool ReadDouble(ZRKey key, std::u16string_view name, double* out) override;
    bool ReadString(ZRKey key, std::u16string_view name, std::u16string* out) override;
    bool ReadInt(ZRKey key, std::u16string_view name, int32_t* out) override;
    bool WriteBinary(ZRKey key, std::u16string_view name, const void* data, int32_t size) override;
    bool WriteDouble(ZRKey key, std::u16string_view name, double value) override;
    bool WriteString(ZRKey key, std::u16string_view name, std::u16string_view text) override;
    bool WriteInt(ZRKey key, std::u16string_view name, int32_t value) override;
    bool EnumValueNames(ZRKey key, std::vector<std::u16string>* out) override;
    bool EnumKeyNames(ZRKey key, std::vector<std::u16string>* out) override;

    // The keys opened and not yet closed.
    const std::set<ZRKey>& OpenKeys() const { return keys_; }

private:
    bool Holds(ZRKey key) const { return key != 0 && keys_.count(key) != 0; }
    bool Query(ZRKey key, std::u16string_view name, hmp::platform::RegType type,
               hmp::platform::RegValue* out);
    using EnumStep = hmp::platform::RegResult (hmp::platform::Registry::*)(hmp::platform::RegKey,
                                                                           uint32_t,
                                                                           std::u16string*,
                                                                           size_t) const;
    // Collects the names one enumeration step gives, index by index.
    bool EnumNames(ZRKey key, std::vector<std::u16string>* out, EnumStep step);

    hmp::platform::Registry* store_;
    std::set<ZRKey> keys_;
    int32_t appInfoKey_;
};

// The shared property of an application-information key, created on first request and
// deleted when its last holder lets it go.
std::shared_ptr<CZRAppProperty> GetAppProperty(int32_t key);
