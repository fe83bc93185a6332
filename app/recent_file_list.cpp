/*
 * Keeps a list of paths in memory and copies it to and from numbered values under one settings
 * key. Changes made by Add or Remove reach the store only when Save runs.
 */
#include "app/recent_file_list.h"

#include <algorithm>

#include "framework/persistence/preferences_arch.h"

namespace {

constexpr std::u16string_view kKey = u"Recent File List";

std::u16string EntryName(size_t index) {
    std::u16string name = u"File";
    for (char c : std::to_string(index + 1)) {
        name += static_cast<char16_t>(c);
    }
    return name;
}

}  // namespace

void CQPRecentFileList::Load() {
    files_.clear();
    CZRPreferencesArch arch(false);
    if (!arch.OpenKey(kKey)) {
        return;
    }
    for (size_t i = 0; i < kSize; ++i) {
        std::u16string path;
        // Gaps and repeats are skipped: File1 = a, File2 empty, File3 = a, File4 = b loads as a,
        // b.
        if (arch.ReadStringValue(EntryName(i), &path) && !path.empty() &&
            std::find(files_.begin(), files_.end(), path) == files_.end()) {
            files_.push_back(path);
        }
    }
    arch.CloseKey();
}

void CQPRecentFileList::Save() const {
    CZRPreferencesArch arch(true);
    if (!arch.OpenKey(kKey)) {
        return;
    }
    for (size_t i = 0; i < kSize; ++i) {
        // Names past the end are overwritten with empty text, otherwise entries of an earlier,
        // longer list would return on Load.
        arch.WriteStringValue(EntryName(i), i < files_.size() ? files_[i] : std::u16string());
    }
    arch.CloseKey();
}

void CQPRecentFileList::Add(const std::u16string& path) {
    if (path.empty()) {
        return;
    }
    Remove(path);
    files_.insert(files_.begin(), path);
    if (files_.size() > kSize) {
        files_.resize(kSize);
    }
}

void CQPRecentFileList::Remove(const std::u16string& path) {
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}
