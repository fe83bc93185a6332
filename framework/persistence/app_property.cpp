/*
 * Reads and writes an application's settings as typed values in a registry store. A caller gets a
 * shared property object for an application key, opens the root key, whose path ends in the name
 * set for that key, and passes the handles it receives to the typed reads and writes. Each handle
 * opened here is recorded in keys_, and the methods refuse handles that Holds does not accept.
 * Handles still recorded are closed with the object. Text is stored as UTF-16 and doubles as
 * decimal text.
 */
#include "framework/persistence/app_property.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/byte_order.h"

using hmp::platform::RegResult;
using hmp::platform::RegType;
using hmp::platform::RegValue;

namespace {

// Every enumeration call passes a 256-character name buffer, terminator included.
constexpr size_t kNameCapacity = 256;

std::map<int32_t, std::u16string>& AppInfoMap() {
    static std::map<int32_t, std::u16string> map;
    return map;
}

// Holds weak pointers, so the registry does not keep a property alive: when its last owner lets
// go, the property closes its keys and the entry merely expires.
std::map<int32_t, std::weak_ptr<CZRAppProperty>>& PropertyRegistry() {
    static std::map<int32_t, std::weak_ptr<CZRAppProperty>> map;
    return map;
}

// The terminator is part of the stored bytes: "ab" becomes 61 00 62 00 00 00, six bytes, which is
// what the reserve computes.
std::vector<uint8_t> ToTerminatedBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2 + 2);
    hmp::platform::AppendUtf16LittleEndian(bytes, text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The text of a stored string: up to its terminator or the end of its whole code units.
std::u16string FromStoredBytes(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    // Testing i + 1 rather than size() - 1 keeps an empty vector from wrapping around; of five
    // bytes, two units are read and the last byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = hmp::platform::LoadUtf16Unit(&bytes[i]);
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace

void SetApplicationName(int32_t key, std::u16string_view text) {
    AppInfoMap()[key] = std::u16string(text);
}

std::u16string GetApplicationInfo(int32_t key) {
    // Looking up a key that was never set adds an empty entry for it.
    return AppInfoMap()[key];
}

std::shared_ptr<CZRAppProperty> GetAppProperty(int32_t key) {
    // A reference into the map, so storing the new property below refills an expired entry in
    // place.
    std::weak_ptr<CZRAppProperty>& slot = PropertyRegistry()[key];
    std::shared_ptr<CZRAppProperty> property = slot.lock();
    if (!property) {
        property = std::make_shared<CZRAppProperty>(key);
        slot = property;
    }
    return property;
}

// A store passed in must outlive this object, because the destructor closes the remaining keys
// through it.
CZRAppProperty::CZRAppProperty(int32_t appInfoKey, hmp::platform::Registry* store)
    : store_(store != nullptr ? store : &hmp::platform::Registry::CurrentUser()),
      appInfoKey_(appInfoKey) {}

CZRAppProperty::~CZRAppProperty() {
    for (ZRKey key : keys_) {
        store_->CloseKey(key);
    }
}

ZRKey CZRAppProperty::OpenRootKey() {
    // The name is looked up on each call, so SetApplicationName has to run before the first open;
    // a later change affects only roots opened afterwards.
    const std::u16string path = u"Software\\Kestrovane\\" + GetApplicationInfo(appInfoKey_);
    ZRKey key = 0;
    if (store_->CreateKey(ZR_HKEY_CURRENT_USER, path, &key) != RegResult::kOk) {
        return 0;
    }
    keys_.insert(key);
    return key;
}

ZRKey CZRAppProperty::OpenKey(ZRKey parent, std::u16string_view name) {
    // The predefined root is never put into keys_, so it needs its own exception here. CreateKey
    // makes none: new keys go under a handle already held.
    if (parent != ZR_HKEY_CURRENT_USER && !Holds(parent)) {
        return 0;
    }
    ZRKey key = 0;
    if (store_->OpenKey(parent, name, &key) != RegResult::kOk) {
        return 0;
    }
    keys_.insert(key);
    return key;
}

ZRKey CZRAppProperty::CreateKey(ZRKey parent, std::u16string_view name) {
    if (!Holds(parent)) {
        return 0;
    }
    ZRKey key = 0;
    if (store_->CreateKey(parent, name, &key) != RegResult::kOk) {
        return 0;
    }
    keys_.insert(key);
    return key;
}

void CZRAppProperty::CloseKey(ZRKey key) {
    if (Holds(key)) {
        store_->CloseKey(key);
        // Forgetting the handle keeps the destructor from closing it a second time.
        keys_.erase(key);
    }
}

bool CZRAppProperty::Query(ZRKey key, std::u16string_view name, RegType type, RegValue* out) {
    // The type is compared only after a successful query, and out may already be filled when a
    // mismatch makes this false.
    return Holds(key) && store_->QueryValue(key, name, out) == RegResult::kOk && out->type == type;
}

int32_t CZRAppProperty::ReadBinary(ZRKey key, std::u16string_view name, void* buffer,
                                   int32_t capacity) {
    RegValue value;
    // A value larger than the buffer is refused, not cut short: 10 bytes into a capacity of 8
    // gives 0. An empty value also gives 0, so the result cannot tell the two apart.
    if (buffer == nullptr || capacity < 0 || !Query(key, name, RegType::kBinary, &value) ||
        value.data.size() > static_cast<size_t>(capacity)) {
        return 0;
    }
    if (!value.data.empty()) {
        std::memcpy(buffer, value.data.data(), value.data.size());
    }
    return static_cast<int32_t>(value.data.size());
}

bool CZRAppProperty::ReadDouble(ZRKey key, std::u16string_view name, double* out) {
    std::u16string text;
    if (out == nullptr || !ReadString(key, name, &text)) {
        return false;
    }
    // The text was written in the C locale; parse it the same way whatever the user's locale.
    std::string narrow;
    for (char16_t c : text) {
        // A non-ASCII character becomes a question mark, which ends the number in the parse below
        // instead of turning into some other digit.
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    // from_chars neither skips leading white space nor accepts a plus sign, so both are stepped
    // over first: " +2.5" is parsed from the 2.
    size_t start = narrow.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string::npos) {
        return false;
    }
    if (narrow[start] == '+') {
        ++start;
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value);
    // Text after the number is ignored, so "1.5x" reads as 1.5. Without a number, or with one out
    // of range such as 1e999, out stays untouched.
    if (ec != std::errc()) {
        return false;
    }
    *out = value;
    return true;
}

bool CZRAppProperty::ReadString(ZRKey key, std::u16string_view name, std::u16string* out) {
    RegValue value;
    if (out == nullptr || !Query(key, name, RegType::kString, &value)) {
        return false;
    }
    *out = FromStoredBytes(value.data);
    return true;
}

bool CZRAppProperty::ReadInt(ZRKey key, std::u16string_view name, int32_t* out) {
    RegValue value;
    // The size is checked as well as the type, because the load below reads four bytes.
    if (out == nullptr || !Query(key, name, RegType::kDword, &value) || value.data.size() != 4) {
        return false;
    }
    *out = hmp::platform::LoadLittleEndian<int32_t>(value.data.data());
    return true;
}

bool CZRAppProperty::WriteBinary(ZRKey key, std::u16string_view name, const void* data,
                                 int32_t size) {
    // A negative size must be refused before the cast to size_t, which would make it huge. Null
    // data is accepted for an empty value.
    if (!Holds(key) || size < 0 || (data == nullptr && size != 0)) {
        return false;
    }
    return store_->SetValue(key, name, RegType::kBinary, data, static_cast<size_t>(size)) ==
           RegResult::kOk;
}

bool CZRAppProperty::WriteDouble(ZRKey key, std::u16string_view name, double value) {
    // Six decimals, always with a point: the stored form does not follow the user's locale.
    char buf[400];
    // The largest double takes 309 digits, so with sign, point and six decimals it needs 317
    // characters and fits. Small values lose precision: 0.0000001 is stored as 0.000000.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        return false;
    }
    std::u16string text(buf, end);
    return WriteString(key, name, text);
}

bool CZRAppProperty::WriteString(ZRKey key, std::u16string_view name, std::u16string_view text) {
    if (!Holds(key)) {
        return false;
    }
    const std::vector<uint8_t> bytes = ToTerminatedBytes(text);
    return store_->SetValue(key, name, RegType::kString, bytes.data(), bytes.size()) ==
           RegResult::kOk;
}

bool CZRAppProperty::WriteInt(ZRKey key, std::u16string_view name, int32_t value) {
    if (!Holds(key)) {
        return false;
    }
    uint8_t bytes[4];
    hmp::platform::StoreLittleEndian(value, bytes);
    return store_->SetValue(key, name, RegType::kDword, bytes, 4) == RegResult::kOk;
}

// The step argument chooses between values and subkeys. The list is cleared before the key is
// checked, so a refused key leaves it empty, while an error midway returns false with the names
// gathered so far still in it.
bool CZRAppProperty::EnumNames(ZRKey key, std::vector<std::u16string>* out, EnumStep step) {
    if (out == nullptr) {
        return false;
    }
    out->clear();
    if (!Holds(key)) {
        return false;
    }
    for (uint32_t i = 0;; ++i) {
        std::u16string name;
        const RegResult r = (store_->*step)(key, i, &name, kNameCapacity);
        if (r == RegResult::kNoMoreItems) {
            return true;
        }
        if (r != RegResult::kOk) {
            return false;
        }
        out->push_back(std::move(name));
    }
}

bool CZRAppProperty::EnumValueNames(ZRKey key, std::vector<std::u16string>* out) {
    return EnumNames(key, out, &hmp::platform::Registry::EnumValue);
}

bool CZRAppProperty::EnumKeyNames(ZRKey key, std::vector<std::u16string>* out) {
    return EnumNames(key, out, &hmp::platform::Registry::EnumKey);
}
