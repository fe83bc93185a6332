#pragma once
// The most recently opened or saved files, newest first, kept in the settings store under
// "Recent File List" as "File1".."File4".

#include <cstddef>
#include <string>
#include <vector>

class CQPRecentFileList {
public:
    static constexpr size_t kSize = 4;

    // Reads the list from the settings store.
    void Load();
    // Writes it back.
    void Save() const;
    // Puts the path first; an entry naming the same file moves up, the oldest falls off.
    void Add(const std::u16string& path);
    void Remove(const std::u16string& path);
    const std::vector<std::u16string>& GetFiles() const { return files_; }

private:
    std::vector<std::u16string> files_;
};
