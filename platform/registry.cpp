/*
 * Keeps a tree of keys with typed values in memory and mirrors it to one text file. CreateKey and
 * OpenKey hand out numeric handles, Resolve turns a handle back into its node for the calls that
 * work on a key, and CloseKey gives the handle up. A change only marks the store dirty; the write
 * itself goes through FlushLocked and WriteFileLocked, which rely on the caller holding mutex_.
 * The constructor loads the file by way of registry_file::Read, the inverse of
 * registry_file::Write, so a change to the text format has to be made in both.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/byte_order.h"
#include "platform/utf.h"

namespace hmp::platform {

namespace {

// Only A to Z are folded, so two names that differ in the case of an accented letter are different
// names.
char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Key and value names compare without regard to ASCII case, as the registry does.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Orders child keys by folded code units, then by length, so "Ab" and "aB" are one map entry and
// "ab" sorts before "abc". It has to use the same folding as SameName, or lookups in the tree and
// comparisons elsewhere would disagree. Folding goes to lower case, which puts "a_" (0x5F) before
// "aB" (compared as 0x62).
struct FoldLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const char16_t x = Fold(a[i]);
            const char16_t y = Fold(b[i]);
            if (x != y) {
                return x < y;
            }
        }
        return a.size() < b.size();
    }
};

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// A key name is one level: not empty, no separator, no control characters and no lone
// surrogates, so that every name has a plain line in the settings file.
bool IsValidKeyName(std::u16string_view name) {
    // The limit of 255 code units matches the default capacity of 256 in EnumKey, which leaves
    // room for a terminator.
    if (name.empty() || name.size() > 255) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u'\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
        // A high surrogate is accepted only with a low one right after it; the extra step of i
        // then passes over that low half, which would otherwise be refused as a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (IsSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Cuts at every backslash and keeps empty parts, so the result has at least one element and
// front() and back() can be used on it. The parts are views into the caller's text, which must
// outlive them.
std::vector<std::u16string_view> SplitPath(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // The test includes start == size so that a trailing separator still yields its empty part:
    // "A\" gives "A" and then "". Callers that check names refuse such a path because of that
    // empty part.
    while (start <= path.size()) {
        const size_t end = path.find(u'\\', start);
        const size_t stop = end == std::u16string_view::npos ? path.size() : end;
        parts.push_back(path.substr(start, stop - start));
        if (end == std::u16string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// A function static is built on first use, so a store created during static initialisation
// elsewhere can already report.
std::mutex& ReporterMutex() {
    static std::mutex mutex;
    return mutex;
}

Registry::Reporter& CurrentReporter() {
    static Registry::Reporter reporter;
    return reporter;
}

// Copies the reporter under the lock and calls it after the lock is released, so a reporter may
// itself call SetReporter without deadlock.
void Report(const std::string& message) {
    Registry::Reporter reporter;
    {
        std::lock_guard lock(ReporterMutex());
        reporter = CurrentReporter();
    }
    if (reporter) {
        reporter(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

// Owns the process-wide store. Being a static, it is destroyed at normal exit, and the store's
// destructor then writes any pending change.
std::unique_ptr<Registry>& CurrentUserSlot() {
    static std::unique_ptr<Registry> slot;
    return slot;
}

}  // namespace

// One key of the tree. The parent's map and the open handles share ownership, so a node removed
// from the tree stays in memory until its last handle is closed.
struct Registry::Node {
    std::u16string name;
    std::vector<std::pair<std::u16string, RegValue>> values;  // in the order first set
    std::map<std::u16string, std::shared_ptr<Node>, FoldLess> children;
    // Set when the key leaves the tree; Resolve then treats handles that still point here as
    // invalid.
    bool deleted = false;

    // A linear search, as the vector keeps the order in which values were first set. The returned
    // pointer holds only until a value is added or erased.
    RegValue* FindValue(std::u16string_view valueName) {
        for (auto& [n, v] : values) {
            if (SameName(n, valueName)) {
                return &v;
            }
        }
        return nullptr;
    }

    Node* Child(std::u16string_view childName) const {
        auto it = children.find(std::u16string(childName));
        return it == children.end() ? nullptr : it->second.get();
    }

    // Shares ownership, for callers that go on to store the node in a handle; Child gives a bare
    // pointer for walking only.
    std::shared_ptr<Node> ChildShared(std::u16string_view childName) const {
        auto it = children.find(std::u16string(childName));
        return it == children.end() ? nullptr : it->second;
    }

    // Expects that no child of this name exists yet: emplace leaves an existing entry in place,
    // and the node returned would then not be part of the tree.
    std::shared_ptr<Node> AddChild(std::u16string_view childName) {
        auto node = std::make_shared<Node>();
        node->name = std::u16string(childName);
        children.emplace(node->name, node);
        return node;
    }

    // Goes down the whole subtree, because handles may be open on keys far below the one being
    // deleted and those must stop resolving too.
    void MarkDeleted() {
        deleted = true;
        for (auto& [n, child] : children) {
            child->MarkDeleted();
        }
    }
};

// The root exists before Load runs, so a missing, unreadable or damaged file simply leaves an
// empty tree.
Registry::Registry(std::filesystem::path file)
    : file_(std::move(file)), root_(std::make_shared<Node>()) {
    root_->name = std::u16string(registry_file::kRootName);
    Load();
}

// The last chance to save: handles still open at this point have kept CloseKey from writing. A
// failure can only be reported here, not returned.
Registry::~Registry() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

Registry& Registry::CurrentUser() {
    auto& slot = CurrentUserSlot();
    if (!slot) {
        slot = std::make_unique<Registry>(DefaultSettingsFile());
    }
    return *slot;
}

void Registry::ReloadCurrentUser() {
    auto& slot = CurrentUserSlot();
    // The old store must be gone before the new one is built, because its destructor writes the
    // pending changes that the new store then reads. Assigning directly would construct the new
    // store first, from the older file.
    slot.reset();
    slot = std::make_unique<Registry>(DefaultSettingsFile());
}

// Tries XDG_CONFIG_HOME, then HOME, then the home folder in the password database, and accepts
// only absolute paths. With the first unset and HOME=/home/u, the base is /home/u/.config. The
// empty path returned when none fits makes a store that lives in memory only.
std::filesystem::path Registry::DefaultSettingsFile() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "Kestrovane" / "Halvermoore Project 3" / "registry.txt";
}

void Registry::SetReporter(Reporter reporter) {
    std::lock_guard lock(ReporterMutex());
    CurrentReporter() = std::move(reporter);
}

// Runs only from the constructor, before other threads can know the object, and so takes no lock.
void Registry::Load() {
    if (file_.empty()) {
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // An absent file is the normal first run and passes silently; only one that exists but
        // cannot be opened is reported.
        if (std::filesystem::exists(file_, ec)) {
            loadProblem_ = "The settings file " + file_.string() +
                           " could not be read; default settings are used.";
            Report(loadProblem_);
        }
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string problem;
    std::shared_ptr<Node> loaded = registry_file::Read(buffer.str(), &problem);
    if (!loaded) {
        loadProblem_ = "The settings file " + file_.string() + " is damaged (" + problem +
                       "); default settings are used and the damaged file is kept as " +
                       file_.filename().string() + ".damaged.";
        // Nothing is moved yet. The flag makes the next write set the damaged file aside first, so
        // a run that changes nothing leaves it where it is.
        keepDamaged_ = true;
        Report(loadProblem_);
        return;
    }
    // Replaced only after the whole file has parsed, so a damaged file never leaves half its
    // settings in the tree.
    root_ = std::move(loaded);
}

// Call with mutex_ held. The root needs no entry in handles_. A null result covers both an unknown
// handle and one whose key was deleted; callers answer kInvalid for either.
Registry::Node* Registry::Resolve(RegKey key) const {
    if (key == kRegCurrentUser) {
        return root_.get();
    }
    auto it = handles_.find(key);
    if (it == handles_.end() || it->second->deleted) {
        return nullptr;
    }
    return it->second.get();
}

// Every call makes a new handle, even for a key that is already open, so each successful open
// needs its own close.
RegKey Registry::AddHandle(const std::shared_ptr<Node>& node) {
    RegKey handle = nextHandle_++;
    // Numbers run from 0x100 to 0x7FFFFFFF and then start over, which keeps them clear of 0 (no
    // key) and of kRegCurrentUser at 0x80000001.
    if (nextHandle_ >= 0x80000000u) {
        nextHandle_ = 0x100;
    }
    handles_.emplace(handle, node);
    return handle;
}

// Opens the key at the path and creates the missing levels on the way. The output is set to 0
// before the checks that follow, so a failed call leaves no stale handle behind.
RegResult Registry::CreateKey(RegKey parent, std::u16string_view path, RegKey* out) {
    std::lock_guard lock(mutex_);
    if (out == nullptr) {
        return RegResult::kInvalid;
    }
    *out = 0;
    Node* start = Resolve(parent);
    if (start == nullptr) {
        return RegResult::kInvalid;
    }
    const auto parts = SplitPath(path);
    // The whole path is checked before anything is created; otherwise "A\B\" would leave A and B
    // behind although the call fails. An empty path fails here as well, so the walk below runs at
    // least once and node is set.
    for (auto part : parts) {
        if (!IsValidKeyName(part)) {
            return RegResult::kInvalid;
        }
    }
    std::shared_ptr<Node> node;
    Node* current = start;
    for (auto part : parts) {
        node = current->ChildShared(part);
        if (!node) {
            node = current->AddChild(part);
            // Set only when a level is really added, so opening existing keys through CreateKey
            // causes no write.
            dirty_ = true;
        }
        current = node.get();
    }
    *out = AddHandle(node);
    return RegResult::kOk;
}

RegResult Registry::OpenKey(RegKey parent, std::u16string_view path, RegKey* out) {
    std::lock_guard lock(mutex_);
    if (out == nullptr) {
        return RegResult::kInvalid;
    }
    *out = 0;
    Node* current = Resolve(parent);
    if (current == nullptr) {
        return RegResult::kInvalid;
    }
    std::shared_ptr<Node> node;
    for (auto part : SplitPath(path)) {
        // A name that could never be stored counts as not found here, while CreateKey calls it
        // invalid. The check also stops an empty path, so node is set once the loop ends.
        if (!IsValidKeyName(part)) {
            return RegResult::kNotFound;
        }
        node = current->ChildShared(part);
        if (!node) {
            return RegResult::kNotFound;
        }
        current = node.get();
    }
    *out = AddHandle(node);
    return RegResult::kOk;
}

RegResult Registry::CloseKey(RegKey key) {
    std::lock_guard lock(mutex_);
    if (key == kRegCurrentUser) {
        return RegResult::kOk;
    }
    // Erasing goes by number and not through Resolve, so the handle of a deleted key can and must
    // still be closed.
    if (handles_.erase(key) == 0) {
        return RegResult::kInvalid;
    }
    // The last key closed after a change writes the file, so a finished group of settings is
    // on disk even if the process ends abruptly later.
    if (handles_.empty() && dirty_) {
        // The handle is already gone when this runs: kIoError means the save failed, not that the
        // key is still open, and the close must not be repeated.
        return FlushLocked();
    }
    return RegResult::kOk;
}

RegResult Registry::DeleteKey(RegKey parent, std::u16string_view path) {
    std::lock_guard lock(mutex_);
    Node* current = Resolve(parent);
    if (current == nullptr) {
        return RegResult::kInvalid;
    }
    const auto parts = SplitPath(path);
    // Walks to the parent of the last part. For "A\B\C" it passes A and B, and C is then looked up
    // among the children of B. With a single part the loop does not run and the start key is the
    // parent.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        current = current->Child(parts[i]);
        if (current == nullptr) {
            return RegResult::kNotFound;
        }
    }
    auto it = current->children.find(std::u16string(parts.back()));
    if (it == current->children.end()) {
        return RegResult::kNotFound;
    }
    // Marking comes before erasing, as the erase may release the last reference to the node. A key
    // created later under the same name is a new node, and old handles do not come back to life
    // with it.
    it->second->MarkDeleted();
    current->children.erase(it);
    dirty_ = true;
    return RegResult::kOk;
}

RegResult Registry::SetValue(RegKey key, std::u16string_view name, RegType type, const void* data,
                             size_t size) {
    std::lock_guard lock(mutex_);
    Node* node = Resolve(key);
    // Null data is accepted with size 0, which stores an empty value. The name limit of 16383 fits
    // the default capacity of 16384 in EnumValue. An empty name is allowed.
    if (node == nullptr || (data == nullptr && size != 0) || name.size() > 16383) {
        return RegResult::kInvalid;
    }
    RegValue value;
    value.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    // Overwriting keeps the value's place in the enumeration order and the spelling of its name
    // from when it was first set.
    if (RegValue* existing = node->FindValue(name)) {
        *existing = std::move(value);
    } else {
        node->values.emplace_back(std::u16string(name), std::move(value));
    }
    dirty_ = true;
    return RegResult::kOk;
}

// Hands back a copy of type and bytes, so the result stays usable after the value changes or the
// key is closed. On kNotFound the output is left as it was.
RegResult Registry::QueryValue(RegKey key, std::u16string_view name, RegValue* out) const {
    std::lock_guard lock(mutex_);
    Node* node = Resolve(key);
    if (node == nullptr || out == nullptr) {
        return RegResult::kInvalid;
    }
    const RegValue* value = node->FindValue(name);
    if (value == nullptr) {
        return RegResult::kNotFound;
    }
    *out = *value;
    return RegResult::kOk;
}

RegResult Registry::DeleteValue(RegKey key, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    Node* node = Resolve(key);
    if (node == nullptr) {
        return RegResult::kInvalid;
    }
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
        if (SameName(it->first, name)) {
            // Later values move down by one: after deleting A from A, B, C, index 0 is B. A caller
            // that deletes while enumerating should therefore stay on the same index.
            node->values.erase(it);
            dirty_ = true;
            return RegResult::kOk;
        }
    }
    return RegResult::kNotFound;
}

RegResult Registry::EnumValue(RegKey key, uint32_t index, std::u16string* name,
                              size_t capacity) const {
    std::lock_guard lock(mutex_);
    Node* node = Resolve(key);
    if (node == nullptr || name == nullptr) {
        return RegResult::kInvalid;
    }
    if (index >= node->values.size()) {
        return RegResult::kNoMoreItems;
    }
    const std::u16string& found = node->values[index].first;
    // Uses >= to leave room for the terminator: a name of 5 characters needs a capacity of 6. The
    // name is not cut short; the output stays untouched.
    if (found.size() >= capacity) {
        return RegResult::kMoreData;
    }
    *name = found;
    return RegResult::kOk;
}

RegResult Registry::EnumKey(RegKey key, uint32_t index, std::u16string* name,
                            size_t capacity) const {
    std::lock_guard lock(mutex_);
    Node* node = Resolve(key);
    if (node == nullptr || name == nullptr) {
        return RegResult::kInvalid;
    }
    if (index >= node->children.size()) {
        return RegResult::kNoMoreItems;
    }
    // Map iterators move one step at a time, so the cost grows with the index. Adding or deleting
    // keys between calls shifts the indexes.
    auto it = node->children.begin();
    std::advance(it, index);
    if (it->second->name.size() >= capacity) {
        return RegResult::kMoreData;
    }
    *name = it->second->name;
    return RegResult::kOk;
}

// Counts handles, not keys: a key opened twice counts twice, and a handle to a deleted key counts
// until it is closed.
size_t Registry::OpenKeyCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

RegResult Registry::Flush() {
    std::lock_guard lock(mutex_);
    return FlushLocked();
}

// Call with mutex_ held. The reporter runs under that lock too, so it must not call back into this
// store, whose mutex is not recursive.
RegResult Registry::FlushLocked() {
    if (!dirty_ || file_.empty()) {
        return RegResult::kOk;
    }
    const RegResult result = WriteFileLocked();
    if (result != RegResult::kOk && !reportedWriteFailure_) {
        // Once per store: the settings stay in memory and later writes try again.
        reportedWriteFailure_ = true;
        Report("The settings could not be saved to " + file_.string() + ".");
    }
    return result;
}

// Writes a complete new file under a temporary name and renames it over the old one, so a reader
// sees either the old settings or the new ones. Each early return leaves dirty_ set, which makes a
// later flush try again.
RegResult Registry::WriteFileLocked() {
    const std::filesystem::path folder = file_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return RegResult::kIoError;
    }
    if (keepDamaged_) {
        // Keep the damaged file for the user instead of overwriting what it held.
        std::filesystem::path damaged = file_;
        damaged += ".damaged";
        std::filesystem::rename(file_, damaged, ec);
        // Cleared after the first move; otherwise the next save would rename a good file over the
        // damaged one that was kept.
        keepDamaged_ = false;
    }

    const std::string text = registry_file::Write(*root_);
    // The temporary file has to be in the same folder, since rename cannot cross file systems.
    // mkstemp replaces the six X characters in place with a unique ending.
    std::string temp = (folder / (file_.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return RegResult::kIoError;
    }
    // The mode stays with the file through the rename, so the settings file ends up readable and
    // writable by its owner only.
    fchmod(fd, S_IRUSR | S_IWUSR);
    size_t written = 0;
    bool ok = true;
    // write may take only part of the text, so the loop goes on from what was accepted; an
    // interrupted call is simply repeated.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when writing
    // has already failed.
    ok = (close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), file_.c_str()) != 0) {
        unlink(temp.c_str());
        return RegResult::kIoError;
    }
    // Make the rename itself durable.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    // Reached only once the new file is in place. Failing to open or sync the folder does not
    // count as a failed save.
    dirty_ = false;
    return RegResult::kOk;
}

// The settings file:
//   ; Halvermoore Project 3 settings, format 1
//   [HKEY_CURRENT_USER\Software\Kestrovane\Halvermoore Project 3\Preferences]
//   "Text"=sz:"a \"quoted\" line\n"
//   "Count"=dword:0000002a
//   "Bytes"=hex:01,ff
//   "Other"=hex(4):01,02
// Texts are UTF-8 with backslash escapes; \uXXXX keeps code units UTF-8 cannot carry. A value
// whose bytes do not fit its type's plain form is written as hex with its type number.
namespace registry_file {
namespace {

// Read compares this line exactly, so changing any character of it makes existing files count as
// damaged.
constexpr std::string_view kHeader = "; Halvermoore Project 3 settings, format 1";
// The last line: a file without it was cut short.
constexpr std::string_view kFooter = "; end of settings";

void AppendHex4(std::string& out, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", value & 0xFFFFu);
    out += buf;
}

// Produces the quoted form that Parser::ReadQuoted takes back unit for unit. Line breaks are
// escaped because the file is read line by line.
std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
            case u'"':
                out += "\\\"";
                continue;
            case u'\\':
                out += "\\\\";
                continue;
            case u'\n':
                out += "\\n";
                continue;
            case u'\r':
                out += "\\r";
                continue;
            case u'\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\u";
            AppendHex4(out, c);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            out += ToUtf8(text.substr(i, 2));
            ++i;
        } else if (IsSurrogate(c)) {
            out += "\\u";
            AppendHex4(out, c);
        } else {
            out += ToUtf8(text.substr(i, 1));
        }
    }
    out += '"';
    return out;
}

void AppendHexBytes(std::string& out, const std::vector<uint8_t>& data) {
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x", data[i]);
        out += buf;
    }
}

// A text value has a plain form when it is whole UTF-16 units ending in exactly one zero.
bool PlainText(const std::vector<uint8_t>& data, std::u16string* text) {
    if (data.size() < 2 || data.size() % 2 != 0) {
        return false;
    }
    text->clear();
    // Stops before the last unit, which is checked separately as the terminator. Bytes 61 00 00 00
    // give "a"; 61 00 alone has no terminator, and 61 00 00 00 00 00 has a zero inside the text.
    // The last two are refused here and written as hex(1).
    for (size_t i = 0; i + 2 < data.size(); i += 2) {
        const char16_t c = LoadUtf16Unit(&data[i]);
        if (c == 0) {
            return false;
        }
        text->push_back(c);
    }
    return data[data.size() - 2] == 0 && data[data.size() - 1] == 0;
}

void WriteNode(const Registry::Node& node, const std::string& path, bool isRoot, std::string& out) {
    // A key without values still gets its line, or empty keys would vanish on reload. Only the
    // root is left out when it has no values, since Read always creates it.
    if (!isRoot || !node.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& [name, value] : node.values) {
            out += Quote(name);
            out += '=';
            std::u16string text;
            if (value.type == RegType::kString && PlainText(value.data, &text)) {
                out += "sz:";
                out += Quote(text);
            } else if (value.type == RegType::kDword && value.data.size() == 4) {
                const uint32_t v = LoadLittleEndian<uint32_t>(value.data.data());
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", v);
                out += buf;
            } else if (value.type == RegType::kBinary) {
                out += "hex:";
                AppendHexBytes(out, value.data);
            } else {
                // Takes whatever has no plain form, such as a kDword of 3 bytes, which becomes
                // hex(4) with three bytes. Type and bytes both survive a reload this way, even for
                // type numbers the enum does not list.
                out += "hex(" + std::to_string(static_cast<uint32_t>(value.type)) + "):";
                AppendHexBytes(out, value.data);
            }
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& [name, child] : node.children) {
        WriteNode(*child, path + "\\" + ToUtf8(child->name), false, out);
    }
}

// Reads one line from left to right. pos_ never passes the end of the line, and a failing method
// stores its message and returns false. Only a view of the line is held, so copying a parser is
// cheap and gives a way to try a prefix and go back.
class Parser {
public:
    Parser(std::string_view line, std::string* problem) : line_(line), problem_(problem) {}

    bool Fail(const std::string& what) {
        *problem_ = what;
        return false;
    }

    // On a mismatch the position does not move.
    bool Expect(std::string_view literal) {
        if (line_.substr(pos_, literal.size()) != literal) {
            return Fail("expected \"" + std::string(literal) + "\"");
        }
        pos_ += literal.size();
        return true;
    }

    bool AtEnd() const { return pos_ == line_.size(); }

    // Plain bytes gather in run and are converted together at an escape or the closing quote, as a
    // multi-byte character has to be decoded whole. Scanning bytes for quotes and backslashes
    // works because neither occurs inside a multi-byte UTF-8 sequence.
    bool ReadQuoted(std::u16string* out) {
        if (!Expect("\"")) {
            return false;
        }
        out->clear();
        std::string run;  // plain UTF-8 gathered between escapes
        auto flush = [&] {
            *out += FromUtf8(run);
            run.clear();
        };
        while (pos_ < line_.size()) {
            const char c = line_[pos_++];
            if (c == '"') {
                if (!IsValidUtf8(run)) {
                    return Fail("a text is not valid UTF-8");
                }
                flush();
                return true;
            }
            if (c != '\\') {
                run.push_back(c);
                continue;
            }
            if (!IsValidUtf8(run)) {
                return Fail("a text is not valid UTF-8");
            }
            flush();
            // A backslash as the last character of the line escapes nothing, so it ends as a
            // missing closing quote.
            if (pos_ >= line_.size()) {
                break;
            }
            const char e = line_[pos_++];
            switch (e) {
                case '"':
                    out->push_back(u'"');
                    break;
                case '\\':
                    out->push_back(u'\\');
                    break;
                case 'n':
                    out->push_back(u'\n');
                    break;
                case 'r':
                    out->push_back(u'\r');
                    break;
                case 't':
                    out->push_back(u'\t');
                    break;
                case 'u': {
                    unsigned v = 0;
                    for (int i = 0; i < 4; ++i) {
                        int d = pos_ < line_.size() ? HexDigit(line_[pos_]) : -1;
                        if (d < 0) {
                            return Fail("a \\u escape needs four hex digits");
                        }
                        v = v * 16 + static_cast<unsigned>(d);
                        ++pos_;
                    }
                    // Stored as a raw code unit without a surrogate check, which is how lone
                    // surrogates written by Quote come back unchanged.
                    out->push_back(static_cast<char16_t>(v));
                    break;
                }
                default:
                    return Fail("unknown escape in a text");
            }
        }
        return Fail("a text has no closing quote");
    }

    // Reads to the end of the line, so callers need no check for leftover text. "01,ff" gives 1
    // and 255; nothing at all gives an empty value; "01," fails because a byte must follow the
    // comma.
    bool ReadHexBytes(std::vector<uint8_t>* out) {
        out->clear();
        if (AtEnd()) {
            return true;
        }
        while (true) {
            if (pos_ + 2 > line_.size()) {
                return Fail("a byte needs two hex digits");
            }
            const int hi = HexDigit(line_[pos_]);
            const int lo = HexDigit(line_[pos_ + 1]);
            if (hi < 0 || lo < 0) {
                return Fail("a byte needs two hex digits");
            }
            out->push_back(static_cast<uint8_t>(hi * 16 + lo));
            pos_ += 2;
            if (AtEnd()) {
                return true;
            }
            if (!Expect(",")) {
                return false;
            }
        }
    }

    // Takes exactly the given count of digits: "0000002a" gives 2 * 16 + 10 = 42. Callers pass 8,
    // the most that a uint32_t can hold.
    bool ReadHexNumber(size_t digits, uint32_t* out) {
        if (pos_ + digits > line_.size() || digits == 0) {
            return Fail("a number has too few digits");
        }
        uint64_t v = 0;
        for (size_t i = 0; i < digits; ++i) {
            const int d = HexDigit(line_[pos_ + i]);
            if (d < 0) {
                return Fail("a number has a bad digit");
            }
            v = v * 16 + static_cast<uint64_t>(d);
        }
        pos_ += digits;
        *out = static_cast<uint32_t>(v);
        return true;
    }

    // Stops after ten digits, so the 64-bit sum cannot overflow before the range check. An
    // eleventh digit is left unread and fails at the "):" that ParseValue expects next.
    bool ReadDecimal(uint32_t* out) {
        const size_t start = pos_;
        uint64_t v = 0;
        while (pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '9' &&
               pos_ - start < 10) {
            v = v * 10 + static_cast<uint64_t>(line_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == start || v > 0xFFFFFFFFu) {
            return Fail("a type number is not valid");
        }
        *out = static_cast<uint32_t>(v);
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
    std::string* problem_;
};

// Reads a line of the form "name"=type:data. Each prefix is tried on a copy of the parser, so a
// miss leaves p just after the equals sign. A miss also leaves a message in problem, which
// therefore means something only when the result is false.
bool ParseValue(std::string_view line, std::u16string* name, RegValue* value,
                std::string* problem) {
    Parser p(line, problem);
    if (!p.ReadQuoted(name) || !p.Expect("=")) {
        return false;
    }
    // Type prefixes, tried in turn on the rest of the line.
    if (Parser q = p; q.Expect("sz:")) {
        p = q;
        std::u16string text;
        if (!p.ReadQuoted(&text)) {
            return false;
        }
        if (!p.AtEnd()) {
            return p.Fail("unexpected text after a value");
        }
        value->type = RegType::kString;
        value->data.clear();
        AppendUtf16LittleEndian(value->data, text);
        // The file omits the terminating zero that PlainText required, so its two bytes are put
        // back here.
        value->data.push_back(0);
        value->data.push_back(0);
        return true;
    }
    if (Parser q = p; q.Expect("dword:")) {
        uint32_t v = 0;
        if (!q.ReadHexNumber(8, &v)) {
            return false;
        }
        if (!q.AtEnd()) {
            return q.Fail("a dword needs eight hex digits");
        }
        value->type = RegType::kDword;
        value->data.clear();
        AppendLittleEndian(value->data, v);
        return true;
    }
    if (Parser q = p; q.Expect("hex:")) {
        value->type = RegType::kBinary;
        return q.ReadHexBytes(&value->data);
    }
    if (Parser q = p; q.Expect("hex(")) {
        uint32_t type = 0;
        if (!q.ReadDecimal(&type) || !q.Expect("):")) {
            return false;
        }
        value->type = static_cast<RegType>(type);
        return q.ReadHexBytes(&value->data);
    }
    return p.Fail("unknown value type");
}

}  // namespace

// The output depends only on the tree: keys in name order, values in the order first set, and a
// parent before its children.
std::string Write(const Registry::Node& root) {
    std::string out(kHeader);
    out += "\n\n";
    WriteNode(root, ToUtf8(kRootName), true, out);
    out += kFooter;
    out += '\n';
    return out;
}

// Builds a new tree and returns it only if the whole text is sound; the first problem ends the
// parse and drops what was built.
std::shared_ptr<Registry::Node> Read(std::string_view text, std::string* problem) {
    std::string local;
    if (problem == nullptr) {
        problem = &local;
    }
    auto root = std::make_shared<Registry::Node>();
    root->name = std::u16string(kRootName);
    // The key that value lines belong to. It stays null until the first key line, which is how a
    // value without a key is noticed.
    Registry::Node* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    bool sawHeader = false;
    bool sawFooter = false;
    auto fail = [&](const std::string& what) -> std::shared_ptr<Registry::Node> {
        *problem = "line " + std::to_string(lineNumber) + ": " + what;
        return nullptr;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // Every line the store writes ends with a newline; a missing one means the file
            // was cut short.
            ++lineNumber;
            return fail("the file ends in the middle of a line");
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Accepts files whose lines end in CR LF, for example after an edit in another program.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Comes before the test for blank lines, so the header has to be the very first line.
        if (!sawHeader) {
            if (line != kHeader) {
                return fail("not a settings file of this program");
            }
            sawHeader = true;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        if (sawFooter) {
            return fail("text after the end of the settings");
        }
        // Must come before the test for comments: the footer also starts with a semicolon and
        // would be skipped as one, and every file would then seem cut short.
        if (line == kFooter) {
            sawFooter = true;
            continue;
        }
        if (line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || !IsValidUtf8(line)) {
                return fail("a key line is not valid");
            }
            const std::u16string path = FromUtf8(line.substr(1, line.size() - 2));
            const auto parts = SplitPath(path);
            // The first part names the root and is only compared, not created; the loop starts at
            // 1. A line with the root name alone therefore makes the root the current key.
            if (!SameName(parts.front(), kRootName)) {
                return fail("a key lies outside " + ToUtf8(kRootName));
            }
            Registry::Node* node = root.get();
            for (size_t i = 1; i < parts.size(); ++i) {
                if (!IsValidKeyName(parts[i])) {
                    return fail("a key name is not valid");
                }
                // Missing levels are created on the way, so a parent needs no line of its own. A
                // key that appears twice continues the same node, and its values add up.
                Registry::Node* child = node->Child(parts[i]);
                node = child != nullptr ? child : node->AddChild(parts[i]).get();
            }
            current = node;
            continue;
        }
        if (current == nullptr) {
            return fail("a value comes before any key");
        }
        std::u16string name;
        RegValue value;
        std::string what;
        if (!ParseValue(line, &name, &value, &what)) {
            return fail(what);
        }
        // Names are compared without regard to ASCII case, so "Text" and "TEXT" under one key
        // count as a duplicate.
        if (current->FindValue(name) != nullptr) {
            return fail("a value is given twice");
        }
        current->values.emplace_back(std::move(name), std::move(value));
    }
    // Only empty text gets here without a header, since any complete first line is either the
    // header or already refused.
    if (!sawHeader) {
        return fail("the file is empty");
    }
    if (!sawFooter) {
        return fail("the file was cut short");
    }
    return root;
}

}  // namespace registry_file

}  // namespace hmp::platform
