#pragma once
// The current user's registry: a tree of keys holding named, typed values, kept in one
// human-readable file below the user's configuration folder. The calls follow the shape of the
// Win32 registry (handles, typed values, index enumeration) because the preferences code is
// written against that shape.
//
// The file is replaced atomically (temporary file, fsync, rename) whenever the last open key is
// closed after a change, on Flush() and when the store is destroyed. A damaged file is reported
// once and the store starts from defaults; the damaged file is kept beside it as
// "<name>.damaged" when the store is next written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hmp::platform {

// Key handles. 0 is no key; kRegCurrentUser is the predefined root and is never closed.
using RegKey = uint32_t;
inline constexpr RegKey kRegCurrentUser = 0x80000001u;

// Value types, numbered as the registry numbers them.
enum class RegType : uint32_t {
    kNone = 0,
    kString = 1,  // UTF-16LE text with its terminating zero
    kBinary = 3,
    kDword = 4,  // 4 bytes, little-endian
};

enum class RegResult {
    kOk,
    kNotFound,     // no such key or value
    kInvalid,      // unknown handle, bad name or argument
    kMoreData,     // enumeration name or data larger than the caller's room
    kNoMoreItems,  // enumeration index past the end
    kIoError,      // the settings file could not be written
};

struct RegValue {
    RegType type = RegType::kNone;
    std::vector<uint8_t> data;
};

class Registry {
public:
    // Opens the store kept in `file` (which need not exist yet). An empty path keeps the store
    // in memory only.
    explicit Registry(std::filesystem::path file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The process-wide store of the current user, created on first use from
    // DefaultSettingsFile().
    static Registry& CurrentUser();
    // Writes the process-wide store and loads it again from DefaultSettingsFile(), as a new
    // process would. Nothing may hold a key of, or a pointer to, the old store.
    static void ReloadCurrentUser();

    // $XDG_CONFIG_HOME (when absolute), else ~/.config, then
    // "Kestrovane/Halvermoore Project 3/registry.txt". Empty when no home folder is known.
    static std::filesystem::path DefaultSettingsFile();

    // Receives the one report of a damaged or unreadable settings file. By default the report
    // goes to standard error.
    using Reporter = std::function<void(const std::string& message)>;
    static void SetReporter(Reporter reporter);

    // `path` is one or more key names separated by backslashes, relative to `parent`.
    RegResult CreateKey(RegKey parent, std::u16string_view path, RegKey* out);
    RegResult OpenKey(RegKey parent, std::u16string_view path, RegKey* out);
    RegResult CloseKey(RegKey key);
    // Deletes a sub-key of `parent` with everything below it.
    RegResult DeleteKey(RegKey parent, std::u16string_view path);

    RegResult SetValue(RegKey key, std::u16string_view name, RegType type, const void* data,
                       size_t size);
    RegResult QueryValue(RegKey key, std::u16string_view name, RegValue* out) const;
    RegResult DeleteValue(RegKey key, std::u16string_view name);

    // Names by index: values in the order they were first set, sub-keys in name order.
    // `capacity` counts characters including a terminator, as the registry does, so a name of
    // capacity or more characters gives kMoreData.
    RegResult EnumValue(RegKey key, uint32_t index, std::u16string* name,
                        size_t capacity = 16384) const;
    RegResult EnumKey(RegKey key, uint32_t index, std::u16string* name,
                      size_t capacity = 256) const;

    // Writes the file now when anything changed since it was last written. A failure is
    // reported once; the settings stay in memory and the next write tries again.
    RegResult Flush();

    const std::filesystem::path& File() const { return file_; }
    // The problem found when the file was loaded; empty when it loaded cleanly or was absent.
    const std::string& LoadProblem() const { return loadProblem_; }
    size_t OpenKeyCount() const;

    struct Node;

private:
    Node* Resolve(RegKey key) const;
    RegKey AddHandle(const std::shared_ptr<Node>& node);
    void Load();
    RegResult FlushLocked();
    RegResult WriteFileLocked();

    std::filesystem::path file_;
    std::shared_ptr<Node> root_;
    std::map<RegKey, std::shared_ptr<Node>> handles_;
    RegKey nextHandle_ = 0x100;
    bool dirty_ = false;
    bool keepDamaged_ = false;
    bool reportedWriteFailure_ = false;
    std::string loadProblem_;
    mutable std::mutex mutex_;
};

// The text form of the settings file, for the store and its tests.
namespace registry_file {
// The key path every file entry starts with for the current user's root.
inline constexpr std::u16string_view kRootName = u"HKEY_CURRENT_USER";
std::string Write(const Registry::Node& root);
// Parses a file; on failure returns null and describes the first problem with its line.
std::shared_ptr<Registry::Node> Read(std::string_view text, std::string* problem);
}  // namespace registry_file

}  // namespace hmp::platform
