/*
 * Maps archive calls onto registry keys through a stack of open keys, whose last entry is the key
 * that values are read from or written to. OpenKey pushes a sub-key and CloseKey pops it, so a
 * caller has to pair them or later values land in the wrong key. The direction fixed at
 * construction decides what works: writes fail while loading, reads fail while storing, and the
 * Exchange methods choose between the two.
 */
#include "framework/persistence/preferences_arch.h"

// The base class flag means loading, hence the negation; SaveFileSafely passes false there for its
// storing archive.
CZRPreferencesArch::CZRPreferencesArch(bool storing)
    : CZRArch(static_cast<IZRBaseFileStream*>(nullptr), !storing),
      property_(GetAppProperty(kZRAppInfoApplicationName)) {
    const ZRKey root = property_->OpenRootKey();
    // Without a root the stack stays empty, and opens, reads and writes then report failure.
    if (root != 0) {
        keys_.push_back({root, 0});
    }
}

CZRPreferencesArch::~CZRPreferencesArch() {
    // Sub-keys a caller left open close deepest first, the root last.
    while (keys_.size() > 1) {
        property_->CloseKey(keys_.back().key);
        keys_.pop_back();
    }
    if (!keys_.empty()) {
        property_->CloseKey(keys_.front().key);
        keys_.clear();
    }
}

bool CZRPreferencesArch::OpenKey(std::u16string_view name) {
    if (keys_.empty()) {
        return false;
    }
    const ZRKey parent = keys_.back().key;
    const ZRKey key =
        IsStoring() ? property_->CreateKey(parent, name) : property_->OpenKey(parent, name);
    if (key == 0) {
        return false;
    }
    // The new entry counts from 0, so reopening a key restarts its enumeration, while the parent
    // keeps its own position underneath.
    keys_.push_back({key, 0});
    return true;
}

bool CZRPreferencesArch::CloseKey() {
    if (keys_.size() <= 1) {
        return false;
    }
    property_->CloseKey(keys_.back().key);
    keys_.pop_back();
    return true;
}

bool CZRPreferencesArch::WriteBinaryValue(std::u16string_view name, const void* data,
                                          int32_t size) {
    // CanWrite has to come first: it also proves the stack is not empty, which back() requires.
    return CanWrite() && property_->WriteBinary(keys_.back().key, name, data, size);
}

bool CZRPreferencesArch::WriteDoubleValue(std::u16string_view name, double value) {
    return CanWrite() && property_->WriteDouble(keys_.back().key, name, value);
}

bool CZRPreferencesArch::WriteIntValue(std::u16string_view name, int32_t value) {
    return CanWrite() && property_->WriteInt(keys_.back().key, name, value);
}

bool CZRPreferencesArch::WriteStringValue(std::u16string_view name, std::u16string_view text) {
    return CanWrite() && property_->WriteString(keys_.back().key, name, text);
}

int32_t CZRPreferencesArch::ReadBinaryValue(std::u16string_view name, void* buffer,
                                            int32_t capacity) {
    return CanRead() ? property_->ReadBinary(keys_.back().key, name, buffer, capacity) : 0;
}

bool CZRPreferencesArch::ReadDoubleValue(std::u16string_view name, double* out) {
    return CanRead() && property_->ReadDouble(keys_.back().key, name, out);
}

bool CZRPreferencesArch::ReadIntValue(std::u16string_view name, int32_t* out) {
    return CanRead() && property_->ReadInt(keys_.back().key, name, out);
}

bool CZRPreferencesArch::ReadStringValue(std::u16string_view name, std::u16string* out) {
    return CanRead() && property_->ReadString(keys_.back().key, name, out);
}

bool CZRPreferencesArch::ExchangeBinaryValue(std::u16string_view name, void* data, int32_t size) {
    if (IsStoring()) {
        return WriteBinaryValue(name, data, size);
    }
    // A failed read gives 0, which would match a size of 0, so that size is refused.
    return size > 0 && ReadBinaryValue(name, data, size) == size;
}

bool CZRPreferencesArch::ExchangeDoubleValue(std::u16string_view name, double* value) {
    if (value == nullptr) {
        return false;
    }
    return IsStoring() ? WriteDoubleValue(name, *value) : ReadDoubleValue(name, value);
}

bool CZRPreferencesArch::ExchangeIntValue(std::u16string_view name, int32_t* value) {
    if (value == nullptr) {
        return false;
    }
    return IsStoring() ? WriteIntValue(name, *value) : ReadIntValue(name, value);
}

bool CZRPreferencesArch::ExchangeStringValue(std::u16string_view name, std::u16string* text) {
    if (text == nullptr) {
        return false;
    }
    return IsStoring() ? WriteStringValue(name, *text) : ReadStringValue(name, text);
}

bool CZRPreferencesArch::WriteNamedString(const std::pair<std::u16string, std::u16string>& pair) {
    return WriteStringValue(pair.first, pair.second);
}

bool CZRPreferencesArch::ReadNextNamedString(std::pair<std::u16string, std::u16string>* pair) {
    if (pair == nullptr || !CanRead()) {
        return false;
    }
    OpenKeyEntry& top = keys_.back();
    std::vector<std::u16string> names;
    // The names are listed afresh at each call and the counter indexes that list, so adding or
    // deleting values between calls shifts what comes next.
    if (!property_->EnumValueNames(top.key, &names) || top.counter < 0 ||
        static_cast<size_t>(top.counter) >= names.size()) {
        return false;
    }
    const std::u16string& name = names[static_cast<size_t>(top.counter)];
    // Advancing before the read steps past a value that is not text. For A (text), B (number), C
    // (text), four calls give A, false, C, false, so false alone does not mark the end.
    ++top.counter;
    std::u16string text;
    if (!property_->ReadString(top.key, name, &text)) {
        return false;
    }
    pair->first = name;
    pair->second = std::move(text);
    return true;
}
