/*
 * Writes the project outlines of a kernel to an indented text file and reads such text back into
 * new projects. Writing gathers the lines as UTF-16 and encodes them in one go in the character
 * set of the user's locale. Reading decodes the whole text first; ReadItem then groups lines into
 * items, and PlaceItem hangs each one into the outline by its level relative to the item placed
 * before. That position, the line read ahead and the detected indent are members, so items must be
 * placed in file order.
 */
#include "mindmap/outline_codec.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/byte_order.h"
#include "platform/utf.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Windows writes what a code page lacks as its default character.
constexpr char kDefaultCharacter = '?';

bool IsUtf8Name(const std::string& codeset) {
    return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "UTF8") == 0;
}

// The character set of the user's locale, taken from the environment without touching the
// process locale. The plain C locale is taken as UTF-8: its ASCII would lose every other letter.
std::string UserCodeset() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return "UTF-8";
    }
    // Copied before freelocale, since the returned pointer may belong to the locale being freed.
    std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") {
        return "UTF-8";
    }
    return codeset;
}

char16_t Utf16UnitAt(const char* bytes) {
    return hmp::platform::LoadUtf16Unit(reinterpret_cast<const uint8_t*>(bytes));
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    hmp::platform::AppendUtf16LittleEndian(bytes, text);
    return bytes;
}

// UTF-16 text in the given character set; what the set cannot hold becomes the default
// character, one for each character (a surrogate pair is one).
std::string Encode(std::u16string_view text, const std::string& codeset) {
    if (IsUtf8Name(codeset)) {
        return hmp::platform::ToUtf8(text);
    }
    iconv_t cd = iconv_open(codeset.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return hmp::platform::ToUtf8(text);
    }
    std::string input = Utf16Bytes(text);
    std::string out;
    char* in = input.data();
    size_t in_left = input.size();
    char buffer[4096];
    while (in_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t result = iconv(cd, &in, &in_left, &dst, &dst_left);
        // iconv moves dst past what it converted even when it stops at an error, so the output is
        // taken before the result is examined.
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG) {
            continue;
        }
        // An unmappable character, a lone surrogate or a pair cut at the end.
        out.push_back(kDefaultCharacter);
        // Skips the code unit that failed, or two when they form a surrogate pair: D83D DE00 is
        // passed over as 4 bytes and leaves one '?', while D83D before an ordinary letter is
        // passed over as 2 and the letter is converted in the next round.
        size_t skip = 2;
        if (in_left >= 4) {
            const char16_t unit = Utf16UnitAt(in);
            const char16_t next = Utf16UnitAt(in + 2);
            if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
                skip = 4;
            }
        }
        skip = std::min(skip, in_left);
        in += skip;
        in_left -= skip;
    }
    // A stateful character set returns to its initial state.
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    iconv_close(cd);
    return out;
}

// Bytes of the mind-map product's code page (Windows-1252) as UTF-16. The five bytes the code
// page leaves undefined keep their value, as Windows maps them.
std::u16string DecodeWindows1252(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : bytes) {
            // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE9
            // becomes U+00E9, not U+FFE9.
            text.push_back(static_cast<unsigned char>(c));
        }
        return text;
    }
    std::string input(bytes);
    char* in = input.data();
    size_t in_left = input.size();
    char buffer[4096];
    auto take = [&text](const char* from, const char* to) {
        for (; from + 1 < to; from += 2) {
            text.push_back(Utf16UnitAt(from));
        }
    };
    while (in_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t result = iconv(cd, &in, &in_left, &dst, &dst_left);
        take(buffer, dst);
        if (result != static_cast<size_t>(-1) || errno == E2BIG) {
            continue;
        }
        text.push_back(static_cast<unsigned char>(*in));
        ++in;
        --in_left;
    }
    iconv_close(cd);
    return text;
}

// A file with a UTF-8 byte-order mark, or of valid UTF-8, is UTF-8; anything else comes from
// the mind-map product in its code page.
std::u16string Decode(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) {
        return hmp::platform::FromUtf8(bytes.substr(kBom.size()));
    }
    if (hmp::platform::IsValidUtf8(bytes)) {
        return hmp::platform::FromUtf8(bytes);
    }
    return DecodeWindows1252(bytes);
}

// Every line break inside a text (CR LF, LF or CR) as the file's CR LF.
std::u16string WithFileLineEnds(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            // CR LF counts as one break: the CR writes the pair and the LF is stepped over. LF CR
            // counts as two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool StartsWith(const std::u16string& line, const std::u16string& keyword) {
    return line.compare(0, keyword.size(), keyword) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. An
    // empty file succeeds with no bytes.
    return std::ferror(file.get()) == 0;
}

}  // namespace

COutlineCodec::COutlineCodec(CZRKernel<ql_ClassID>* kernel) : kernel_(kernel) {}

COutlineCodec::~COutlineCodec() = default;

// 0 selects a tab and 1 a space; any other kind leaves the indent as it was.
void COutlineCodec::SetIndentCharacter(int32_t kind) {
    if (kind == 0) {
        indent_ = u"\t";
    } else if (kind == 1) {
        indent_ = u" ";
    }
}

bool COutlineCodec::WriteProjects(const std::string& path, bool includeSubprojects) {
    if (kernel_ == nullptr) {
        return false;
    }
    IQPProjectManager* projects = GetProjectManager(kernel_->GetObjectManager());
    std::u16string text;
    // A break inside a name or note starts a new line to which no indent is added, the form
    // ContinuesText joins to the text above.
    auto line = [&text](const std::u16string& content) {
        text += WithFileLineEnds(content);
        text += u"\r\n";
    };
    // Writes one item as its indented name, then its note and its link if it has them. The link
    // must follow the note, because on reading a note line replaces whatever was collected before
    // it.
    auto topic = [&](IQPTreeItem* item) {
        IQPTask* task = item ? item->GetObject() : nullptr;
        if (task == nullptr) {
            return;
        }
        std::u16string head;
        // The bound is inclusive: level 0 gets one indent, level 2 gets three, and only a negative
        // level gets none.
        for (int32_t i = 0; i <= item->GetLevel(); ++i) {
            head += indent_;
        }
        line(head + task->GetName());
        if (const std::u16string note = task->GetNote(); !note.empty()) {
            line(note_keyword_ + u" " + note);
        }
        if (const std::u16string link = task->GetHyperlink(); !link.empty()) {
            line(link_keyword_ + u" " + link);
        }
    };
    if (projects != nullptr) {
        bool first = true;
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            // The separator stands between projects, not before the first, because ReadBytes opens
            // the first map without one.
            if (!first) {
                line(map_keyword_);
            }
            first = false;
            IQPProject* project = it.GetCurrent();
            IQPTreeItemManager* outline = project ? project->GetTreeItemManager() : nullptr;
            IQPTreeItem* root = outline ? outline->GetRootItem() : nullptr;
            if (root == nullptr) {
                continue;
            }
            topic(root);
            for (auto item = outline->CreateIterator(root, includeSubprojects); !item.IsDone();
                 item.Next()) {
                topic(item.GetCurrent());
            }
        }
    }

    const std::string bytes = Encode(text, UserCodeset());
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // A full disk shows only when the buffer goes out.
    return std::fclose(file.release()) == 0 && written;
}

bool COutlineCodec::ReadFile(const std::u16string& path, int32_t mode) {
    if (kernel_ == nullptr || GetProjectManager(kernel_->GetObjectManager()) == nullptr ||
        mode != 0) {
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(hmp::platform::ToUtf8(path), bytes)) {
        return false;
    }
    return ReadBytes(bytes, mode);
}

bool COutlineCodec::ReadBytes(std::string_view bytes, int32_t mode) {
    IQPProjectManager* projects =
        kernel_ ? GetProjectManager(kernel_->GetObjectManager()) : nullptr;
    if (projects == nullptr || mode != 0) {
        return false;
    }
    text_ = Decode(bytes);
    next_ = 0;
    pending_.clear();
    has_pending_ = false;
    // Detected again from the first indented line.
    indent_.clear();

    // Opened only after the checks above, so from here on exactly one of EndTransaction and
    // CancelTransaction closes it. Empty text still adds one project, as StartMap runs before the
    // first item is read.
    kernel_->BeginTransaction();
    bool placed = StartMap(projects);
    Item item;
    while (placed && ReadItem(item)) {
        if (item.separator) {
            placed = StartMap(projects);
        } else {
            PlaceItem(item);
        }
    }
    if (placed) {
        kernel_->EndTransaction();
    } else {
        // No project to read into: take back what was read so far.
        kernel_->CancelTransaction();
    }

    text_.clear();
    current_item_ = nullptr;
    return placed;
}

// Adds a project and makes its root item the current one, at level 0, so that the first indented
// topic becomes the root's child. False when the project, its outline or its root is missing,
// which ends the read.
bool COutlineCodec::StartMap(IQPProjectManager* projects) {
    IQPProject* project = projects->AddProject();
    IQPTreeItemManager* outline = project ? project->GetTreeItemManager() : nullptr;
    current_item_ = outline ? outline->GetRootItem() : nullptr;
    current_level_ = 0;
    first_of_map_ = true;
    return current_item_ != nullptr;
}

void COutlineCodec::PlaceItem(const Item& item) {
    if (first_of_map_) {
        // The map's central topic is the project itself; its level does not count.
        first_of_map_ = false;
        if (IQPTask* root = current_item_->GetObject()) {
            root->SetName(item.name);
            root->SetNote(item.note);
        }
        return;
    }
    IQPTreeItem* parent = nullptr;
    if (item.level > current_level_) {
        // A jump of several levels is taken as one.
        parent = current_item_;
        ++current_level_;
    } else {
        // The parent of the current item suits an item of the same level; each level less goes one
        // parent higher. From level 3 to an item of level 1 the loop runs for up = 1 and 2, from
        // the level 2 parent to the root. It stops at an item without a parent, so a non-null
        // parent never turns null here.
        parent = current_item_->GetParent();
        for (int32_t up = item.level; up < current_level_ && parent && parent->GetParent(); ++up) {
            parent = parent->GetParent();
        }
        current_level_ = item.level;
    }
    IQPTask* parent_task = parent ? parent->GetObject() : nullptr;
    IQPTask* task = parent_task ? parent_task->AddChildTask(parent->GetChildCount()) : nullptr;
    IQPTreeItem* placed = task ? task->GetTreeItem() : nullptr;
    if (placed == nullptr) {
        return;
    }
    task->SetName(item.name);
    task->SetNote(item.note);
    current_item_ = placed;
}

// Lines end at LF, and the CR of a CR LF is cut off. Text that ends in a line break yields no
// empty last line, since next_ then equals the size: a, LF, b, LF gives two lines.
bool COutlineCodec::NextLine(std::u16string& line) {
    if (next_ >= text_.size()) {
        return false;
    }
    const size_t end = text_.find(u'\n', next_);
    const size_t stop = end == std::u16string::npos ? text_.size() : end;
    line.assign(text_, next_, stop - next_);
    next_ = end == std::u16string::npos ? text_.size() : end + 1;
    if (const size_t cr = line.find(u'\r'); cr != std::u16string::npos) {
        line.resize(cr);
    }
    return true;
}

// Counts the leading indent characters. The first indented line seen fixes the character for the
// rest of the text, and the other one then counts as ordinary text: after a tab was found, a line
// starting with two spaces has level 0.
int32_t COutlineCodec::LevelOf(const std::u16string& line) {
    if (indent_.empty() && !line.empty() && (line[0] == u'\t' || line[0] == u' ')) {
        indent_.assign(1, line[0]);
    }
    if (indent_.empty()) {
        return 0;
    }
    int32_t level = 0;
    while (static_cast<size_t>(level) < line.size() &&
           line[static_cast<size_t>(level)] == indent_[0]) {
        ++level;
    }
    return level;
}

// A plain line of level 0 continues the name, note or hyperlinks above it.
bool COutlineCodec::ContinuesText(const std::u16string& line) {
    // Keywords are tested first, so a keyword line never reaches LevelOf here and cannot fix the
    // indent character. An empty line has level 0 and therefore continues the text.
    return !StartsWith(line, note_keyword_) && !StartsWith(line, map_keyword_) &&
           !StartsWith(line, link_keyword_) && LevelOf(line) == 0;
}

// Collects one topic with its continuation lines, notes and links, reading ahead until a line
// belongs to the next item. From the lines TAB A, b and TAB C it makes an item of level 1 named "A
// b" and leaves TAB C in pending_ for the next call. False only when no line is left.
bool COutlineCodec::ReadItem(Item& item) {
    std::u16string line;
    if (has_pending_) {
        line = std::move(pending_);
        has_pending_ = false;
    } else if (!NextLine(line)) {
        return false;
    }
    item = Item{};
    if (StartsWith(line, map_keyword_)) {
        item.separator = true;
        return true;
    }
    item.level = LevelOf(line);
    item.name = line.substr(static_cast<size_t>(item.level));

    std::u16string next;
    bool have = NextLine(next);
    while (have && ContinuesText(next)) {
        item.name += u' ';
        item.name += next;
        have = NextLine(next);
    }
    while (have && (StartsWith(next, note_keyword_) || StartsWith(next, link_keyword_))) {
        if (StartsWith(next, note_keyword_)) {
            // A later note line replaces what was collected, hyperlinks included.
            item.note = next.substr(note_keyword_.size());
            have = NextLine(next);
            while (have && ContinuesText(next)) {
                // Continuations of a note keep their own lines, so an empty line in the file stays
                // one in the note; those of a name are joined by a space.
                item.note += u"\r\n";
                item.note += next;
                have = NextLine(next);
            }
        } else {
            // Hyperlinks are kept as note text; the task's own hyperlink is not set.
            if (!item.note.empty()) {
                item.note += u"\r\n";
            }
            item.note += u"Hyperlink: ";
            item.note += next.substr(link_keyword_.size());
            have = NextLine(next);
            while (have && ContinuesText(next)) {
                item.note += u"\r\nHyperlink: ";
                item.note += next;
                have = NextLine(next);
            }
        }
    }
    if (have) {
        pending_ = std::move(next);
        has_pending_ = true;
    }
    return true;
}
