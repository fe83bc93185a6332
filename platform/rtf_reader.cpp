// The RTF subset reader. One pass over the source with a stack of group states; character
// formats hold font and colour numbers and are resolved against the tables when text arrives,
// so a table read after the text it names still applies to later text.

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "platform/rich_text.h"

namespace hmp::platform {
namespace {

// Groups deeper than this share the state of the deepest one; their braces are still counted.
constexpr size_t kMaxDepth = 200;
// Control words are at most this long; longer words are read whole and ignored.
constexpr size_t kMaxWordLength = 32;
// Parameters are clamped to this magnitude.
constexpr int64_t kMaxParam = 2147483647;

// Indexed by byte minus 0x80. Five slots (0x81, 0x8D, 0x8F, 0x90, 0x9D) hold their own byte value,
// so those bytes pass through unchanged instead of failing.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F the byte value already is the UTF-16 code. Byte 0x85 takes slot 5 and gives
// 0x2026; byte 0xE9 comes back as 0x00E9.
char16_t FromWindows1252(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kWindows1252High[byte - 0x80];
    }
    return byte;
}

// Code page of a font's character set; 0 for the document's code page.
int CodePageOfCharset(int charset) {
    switch (charset) {
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return 0;
    }
}

// Destinations whose text is not part of the document.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "annotation", "atnid",        "author",
        "buptim",     "category",     "comment",
        "company",    "creatim",      "datastore",
        "doccomm",    "docvar",       "fldinst",
        "filetbl",    "footer",       "footerf",
        "footerl",    "footerr",      "footnote",
        "generator",  "header",       "headerf",
        "headerl",    "headerr",      "info",
        "keywords",   "latentstyles", "listoverridetable",
        "listtable",  "manager",      "nonshppict",
        "object",     "operator",     "pict",
        "printim",    "private",      "revtbl",
        "revtim",     "rsidtbl",      "stylesheet",
        "subject",    "tc",           "themedata",
        "title",      "txe",          "xe",
        "xmlnstbl"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Where Text sends a character: the paragraph, the font name being collected, the colour table
// (which reacts to ';' alone), or nowhere.
enum class Dest : uint8_t { kText, kFontTable, kColorTable, kSkip };

// What a '{' saves and the matching '}' restores. OpenGroup copies the whole state, so a nested
// group starts with its parent's destination and format, and changes made inside are gone once it
// closes.
struct GroupState {
    Dest dest = Dest::kText;
    int font = -1;  // -1: the document's default font
    int half_points = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // Index 0 is normally the empty first entry of the colour table, which resolves to automatic.
    int color = 0;        // colour table index
    int back_color = -1;  // colour table index; -1 none
    RichAlign align = RichAlign::kLeft;
    // Scoped to the group like the format, but \plain leaves it alone.
    int uc = 1;  // fallback characters after \uN
};

struct FontEntry {
    std::u16string name;
    int charset = 0;
};

// Single use: Run moves the result out. The source is held as a view, so the caller's buffer has
// to outlive the reader. Bytes that need a code page wait in pending_ until something calls Flush;
// that has to happen before the state or the output order changes.
class Reader {
public:
    Reader(std::u16string_view source, bool high_chars_are_bytes)
        : src_(source), high_bytes_(high_chars_are_bytes) {
        // The base state, below the document's own group. It is not popped, so State() has an
        // entry to return even for input without braces.
        stack_.emplace_back();
    }
    ~Reader() {
        // Failed opens are cached as well, and iconv_close must not be given that value.
        for (auto& entry : converters_) {
            if (entry.second != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(entry.second);
            }
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Dispatches on one source character at a time, stopping at the end of the input or when the
    // document's group closes. An unclosed group needs no special handling, since the text
    // gathered so far is delivered anyway.
    RichText Run() {
        while (pos_ < src_.size() && !ended_) {
            const char16_t c = src_[pos_];
            if (c == u'{') {
                ++pos_;
                OpenGroup();
            } else if (c == u'}') {
                ++pos_;
                CloseGroup();
            } else if (c == u'\\') {
                ++pos_;
                ControlSequence();
            } else if (c == u'\r' || c == u'\n') {
                // Source line ends are not text. They do not flush either, so the two \'hh halves
                // of a double-byte character still decode together when a line end falls between
                // them.
                ++pos_;
            } else {
                ++pos_;
                if (ConsumeFallback()) {
                    continue;
                }
                // A raw high byte is queued like a \'hh escape, since it may be half of a
                // double-byte character. For UTF-16 input the same value is taken as the character
                // itself.
                if (high_bytes_ && c >= 0x80 && c <= 0xFF) {
                    pending_.push_back(static_cast<char>(c));
                } else if (c >= 0x20 || c == u'\t') {
                    // Earlier bytes must be decoded first, or this character would land ahead of
                    // them.
                    Flush();
                    Text(c);
                }
            }
        }
        Flush();
        // Text without a closing \par still becomes a paragraph, but nothing after the last \par
        // adds no empty one.
        if (!current_.runs.empty()) {
            out_.paragraphs.push_back(std::move(current_));
        }
        return std::move(out_);
    }

private:
    GroupState& State() { return stack_.back(); }
    const GroupState& State() const { return stack_.back(); }

    void OpenGroup() {
        Flush();
        skip_ = 0;
        // The base state counts towards the limit, so with 199 groups open the next '{' only
        // raises overflow_. Format changes inside such a group act on the shared state and remain
        // after its '}'.
        if (stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
        dirty_ = true;
    }

    // Pending bytes are decoded before the pop because their code page and destination belong to
    // the group being closed.
    void CloseGroup() {
        Flush();
        skip_ = 0;
        // The innermost groups are the uncounted ones, so their closing braces are used up before
        // a real state is popped.
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 1) {
            return;  // a stray brace before any group
        }
        // Stores an entry whose name lacks the closing ';'. A nested group marked with \* has the
        // skip destination, so closing it does not cut short the name around it.
        if (State().dest == Dest::kFontTable) {
            CommitFont();
        }
        stack_.pop_back();
        dirty_ = true;
        if (stack_.size() == 1) {
            ended_ = true;  // the document's group is closed; what follows is not RTF
        }
    }

    // A fallback character of \uN being skipped; true when `skip_` took it.
    bool ConsumeFallback() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        return false;
    }

    // Called with pos_ just past the backslash. A letter starts a control word; anything else is a
    // single-character symbol.
    void ControlSequence() {
        if (pos_ >= src_.size()) {
            return;  // a backslash cut at the end
        }
        const char16_t c = src_[pos_];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            ControlWord();
            return;
        }
        ++pos_;
        // This branch returns without flushing, so consecutive escapes gather in pending_ and a
        // lead byte meets its trail byte in one conversion.
        if (c == u'\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < src_.size()) {
                const int digit = HexDigit(src_[pos_]);
                if (digit < 0) {
                    break;
                }
                value = value * 16 + digit;
                ++digits;
                ++pos_;
            }
            // ConsumeFallback comes first so that a cut escape also counts as one fallback
            // character. In "\'4g" the 4 is swallowed, nothing is produced, and g is read as text.
            if (ConsumeFallback() || digits < 2) {
                return;  // a cut escape gives nothing
            }
            pending_.push_back(static_cast<char>(value));
            return;
        }
        Flush();
        if (c == u'*') {
            // Skipping is the starting assumption for a \* group. A destination word the reader
            // knows, such as fonttbl, replaces it when it follows.
            State().dest = Dest::kSkip;
            return;
        }
        if (ConsumeFallback()) {
            return;
        }
        switch (c) {
            case u'\\':
            case u'{':
            case u'}':
                Text(c);
                break;
            case u'~':
                Text(u'\u00A0');
                break;
            case u'_':
                Text(u'\u2011');
                break;
            case u'\r':
            case u'\n':
                // A backslash before a line end acts like \par. In a CR LF pair the LF is then
                // dropped by Run, so only one paragraph ends.
                EndParagraph();
                break;
            case u'\t':
                Text(u'\t');
                break;
            default:
                break;  // optional hyphen, index markers and unknown symbols
        }
    }

    static int HexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9') {
            return c - u'0';
        }
        if (c >= u'a' && c <= u'f') {
            return c - u'a' + 10;
        }
        if (c >= u'A' && c <= u'F') {
            return c - u'A' + 10;
        }
        return -1;
    }

    // Reads the letters, an optional signed number and one delimiting space, then applies the word
    // unless it counts as a fallback character.
    void ControlWord() {
        std::string word;
        while (pos_ < src_.size()) {
            const char16_t c = src_[pos_];
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
                break;
            }
            // Storage stops at 33 letters, one above the limit. That extra letter marks the word
            // as too long, and it is cleared below so that it matches nothing, while its number is
            // still consumed.
            if (word.size() <= kMaxWordLength) {
                word.push_back(static_cast<char>(c));
            }
            ++pos_;
        }
        bool has_param = false;
        bool negative = false;
        int64_t param = 0;
        // A minus belongs to the number only when a digit follows. In "\b-x" the word has no
        // parameter and "-x" stays text.
        if (pos_ + 1 < src_.size() && src_[pos_] == u'-' && src_[pos_ + 1] >= u'0' &&
            src_[pos_ + 1] <= u'9') {
            negative = true;
            ++pos_;
        }
        while (pos_ < src_.size() && src_[pos_] >= u'0' && src_[pos_] <= u'9') {
            has_param = true;
            // Clamping at each digit keeps the 64-bit product far from overflow, and lets the
            // final value, negated or not, fit an int.
            param = std::min<int64_t>(param * 10 + (src_[pos_] - u'0'), kMaxParam);
            ++pos_;
        }
        if (negative) {
            param = -param;
        }
        // One space delimits the word and is swallowed; a second one is text.
        if (pos_ < src_.size() && src_[pos_] == u' ') {
            ++pos_;
        }
        if (word.size() > kMaxWordLength) {
            word.clear();
        }
        // Has to precede Word: bytes already read belong to the format, font and destination in
        // force before this word.
        Flush();
        if (word == "bin") {
            // Binary data is skipped whole, even while a fallback is being skipped.
            const size_t count = has_param && param > 0 ? static_cast<size_t>(param) : 0;
            // The count is limited to what is left, so a huge \bin moves to the end of the source
            // and no further.
            pos_ += std::min(count, src_.size() - pos_);
            return;
        }
        if (ConsumeFallback()) {
            return;
        }
        Word(word, has_param, static_cast<int>(param));
    }

    // Applies one word to the current group. No branch pushes or pops the stack, so the reference
    // `s` stays valid throughout.
    void Word(const std::string& word, bool has_param, int param) {
        GroupState& s = State();
        // Set for any word, known or not, so the next character of text resolves its format again.
        dirty_ = true;
        // For toggles, \b and \b1 switch on and \b0 switches off.
        const bool on = !has_param || param != 0;
        if (word == "f") {
            // Inside the font table \fN opens an entry instead of choosing a font. The previous
            // entry is stored first, in case its ';' was missing.
            if (s.dest == Dest::kFontTable) {
                CommitFont();
                font_entry_ = param;
                font_name_.clear();
                font_charset_ = 0;
                in_font_entry_ = true;
            } else {
                s.font = param;
            }
        } else if (word == "fs") {
            // A missing, zero or negative size falls back to 24 half-points, which is 12 points.
            s.half_points = has_param && param > 0 ? std::min(param, 3276) : 24;
        } else if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "uldash" || word == "ulth" || word == "ulwave") {
            s.underline = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "strike" || word == "striked") {
            s.strikeout = on;
        } else if (word == "cf") {
            s.color = has_param ? param : 0;
        } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
            // Index 0 means no background here, whereas \cf0 is looked up in the table.
            s.back_color = has_param && param > 0 ? param : -1;
        } else if (word == "plain") {
            // Only character format is reset. Losing the destination would let text of a skipped
            // group or a table leak into the document.
            const GroupState keep = s;
            s = GroupState{};
            s.dest = keep.dest;
            s.align = keep.align;
            s.uc = keep.uc;
        } else if (word == "par") {
            EndParagraph();
        } else if (word == "line") {
            Text(kRichLineBreak);
        } else if (word == "tab") {
            Text(u'\t');
        } else if (word == "ql") {
            s.align = RichAlign::kLeft;
        } else if (word == "qr") {
            s.align = RichAlign::kRight;
        } else if (word == "qc") {
            s.align = RichAlign::kCenter;
        } else if (word == "qj") {
            s.align = RichAlign::kJustify;
        } else if (word == "pard") {
            s.align = RichAlign::kLeft;
        } else if (word == "uc") {
            s.uc = std::clamp(param, 0, 16);
        } else if (word == "u") {
            const int code = param < 0 ? param + 65536 : param;
            Text(code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD');
            // Set after the character is delivered; it counts down over the next s.uc characters,
            // escapes or words.
            skip_ = s.uc;
        } else if (word == "ansi") {
            code_page_ = 1252;
        } else if (word == "ansicpg") {
            code_page_ = param > 0 ? param : 1252;
        } else if (word == "deff") {
            default_font_ = param;
        } else if (word == "fcharset") {
            font_charset_ = param;
        } else if (word == "fonttbl") {
            s.dest = Dest::kFontTable;
        } else if (word == "colortbl") {
            s.dest = Dest::kColorTable;
            red_ = green_ = blue_ = 0;
            has_component_ = false;
        } else if (word == "red" || word == "green" || word == "blue") {
            const int value = std::clamp(param, 0, 255);
            (word == "red" ? red_ : word == "green" ? green_ : blue_) = value;
            has_component_ = true;
        } else if (word == "emdash") {
            Text(u'\u2014');
        } else if (word == "endash") {
            Text(u'\u2013');
        } else if (word == "bullet") {
            Text(u'\u2022');
        } else if (word == "lquote") {
            Text(u'\u2018');
        } else if (word == "rquote") {
            Text(u'\u2019');
        } else if (word == "ldblquote") {
            Text(u'\u201C');
        } else if (word == "rdblquote") {
            Text(u'\u201D');
        } else if (IsSkippedDestination(word)) {
            s.dest = Dest::kSkip;
        }
        // Every other word is not part of the subset and is ignored.
    }

    // Stores the collected entry under its number, replacing an earlier one with the same number.
    // Without an open entry it does nothing, so the ';' and the closing brace can both call it.
    void CommitFont() {
        if (!in_font_entry_) {
            return;
        }
        in_font_entry_ = false;
        // Trailing blanks before the ';' are not part of the name.
        while (!font_name_.empty() && font_name_.back() == u' ') {
            font_name_.pop_back();
        }
        size_t lead = 0;
        while (lead < font_name_.size() && font_name_[lead] == u' ') {
            ++lead;
        }
        fonts_[font_entry_] = FontEntry{font_name_.substr(lead), font_charset_};
        font_name_.clear();
    }

    // One character of text for the current destination.
    void Text(char16_t c) {
        switch (State().dest) {
            case Dest::kText:
                AppendToParagraph(c);
                break;
            case Dest::kFontTable:
                if (c == u';') {
                    CommitFont();
                } else if (in_font_entry_) {
                    font_name_.push_back(c);
                }
                break;
            case Dest::kColorTable:
                if (c == u';') {
                    // Tells black from automatic: "\red0\green0\blue0;" stores colour 0, a bare
                    // ";" stores none. Both take an index, which keeps later \cf numbers in line.
                    if (has_component_) {
                        colors_.push_back(static_cast<RichRgb>(red_ << 16 | green_ << 8 | blue_));
                    } else {
                        colors_.push_back(std::nullopt);
                    }
                    red_ = green_ = blue_ = 0;
                    has_component_ = false;
                }
                break;
            case Dest::kSkip:
                break;
        }
    }

    // Resolving only when something changed avoids building a format, with its copy of the face
    // name, for each character.
    void AppendToParagraph(char16_t c) {
        if (c < 0x20 && c != u'\t') {
            return;  // control characters from \uN carry no text
        }
        if (dirty_) {
            Resolve();
        }
        // Follows the latest character, so an alignment word in mid-paragraph applies to the whole
        // paragraph.
        current_.align = State().align;
        // Compares resolved formats, not state numbers: two font numbers with the same face, or a
        // \b switched on and off without text between, do not split a run.
        if (current_.runs.empty() || !(current_.runs.back().format == resolved_)) {
            current_.runs.push_back(RichRun{resolved_, {}});
        }
        current_.runs.back().text.push_back(c);
    }

    void EndParagraph() {
        // A \par inside a table or a skipped group, such as a header, must not break the
        // document's text.
        if (State().dest != Dest::kText) {
            return;
        }
        current_.align = State().align;
        out_.paragraphs.push_back(std::move(current_));
        // The moved-from paragraph is replaced by a fresh one, which also returns the alignment to
        // left until text or the next \par sets it.
        current_ = RichParagraph{};
    }

    // Index -1 and numbers past the table both give automatic, so a damaged reference loses the
    // colour but not the text.
    std::optional<RichRgb> ColorAt(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= colors_.size()) {
            return std::nullopt;
        }
        return colors_[static_cast<size_t>(index)];
    }

    // The pointer refers to the map's own entry. A negative number selects the \deff font; null
    // means the table has no such font, and Resolve then leaves the face empty.
    const FontEntry* FontAt(int number) const {
        const auto found = fonts_.find(number < 0 ? default_font_ : number);
        return found == fonts_.end() ? nullptr : &found->second;
    }

    void Resolve() {
        const GroupState& s = State();
        RichCharFormat f;
        const FontEntry* font = FontAt(s.font);
        f.face = font != nullptr ? font->name : std::u16string();
        f.half_points = s.half_points;
        f.bold = s.bold;
        f.italic = s.italic;
        f.underline = s.underline;
        f.strikeout = s.strikeout;
        f.color = ColorAt(s.color);
        f.back_color = ColorAt(s.back_color);
        resolved_ = std::move(f);
        dirty_ = false;
    }

    // The code page of \'hh bytes: the current font's character set, else the document's.
    int CurrentCodePage() const {
        // A font name is decoded by the charset of its own entry, which is not in fonts_ yet.
        if (State().dest == Dest::kFontTable) {
            const int page = CodePageOfCharset(font_charset_);
            return page != 0 ? page : code_page_;
        }
        const FontEntry* font = FontAt(State().font);
        const int page = font != nullptr ? CodePageOfCharset(font->charset) : 0;
        return page != 0 ? page : code_page_;
    }

    // Opens one converter per code page and keeps it for the reader's lifetime. A failed open is
    // kept too, so it is not retried; Flush then reads the bytes as Windows-1252.
    iconv_t Converter(int code_page) {
        const auto found = converters_.find(code_page);
        if (found != converters_.end()) {
            return found->second;
        }
        const std::string name = "CP" + std::to_string(code_page);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        converters_[code_page] = cd;
        return cd;
    }

    // Decodes the collected \'hh bytes as text of the current destination.
    void Flush() {
        if (pending_.empty()) {
            return;
        }
        std::string bytes;
        // Takes the bytes out first, leaving pending_ empty for whatever follows.
        bytes.swap(pending_);
        const int page = CurrentCodePage();
        // Windows-1252 goes through the built-in table, without opening a converter.
        iconv_t cd = page == 1252 ? reinterpret_cast<iconv_t>(-1) : Converter(page);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            for (char b : bytes) {
                Text(FromWindows1252(static_cast<uint8_t>(b)));
            }
            return;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = bytes.data();
        size_t in_left = bytes.size();
        char buffer[512];
        while (in_left > 0) {
            char* dst = buffer;
            size_t dst_left = sizeof buffer;
            const size_t result = iconv(cd, &in, &in_left, &dst, &dst_left);
            // errno is saved at once, before the calls to Text can change it.
            const int error = errno;
            // UTF-16LE puts the low byte first and adds no byte order mark, so the bytes 0x42 0x30
            // form 0x3042 on a machine of either byte order.
            for (const char* p = buffer; p + 1 < dst; p += 2) {
                Text(static_cast<char16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1])
                                                                            << 8));
            }
            // E2BIG only means the buffer is full, so the loop goes on with an empty one. For
            // other errors, stepping over one byte guarantees progress, and the reset lets
            // decoding restart at the next byte.
            if (result == static_cast<size_t>(-1) && error != E2BIG) {
                // A byte the code page does not define, or a lead byte without its trail.
                Text(u'\uFFFD');
                ++in;
                --in_left;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

    std::u16string_view src_;
    bool high_bytes_;
    size_t pos_ = 0;
    bool ended_ = false;
    std::vector<GroupState> stack_;
    size_t overflow_ = 0;
    int skip_ = 0;
    std::string pending_;
    int code_page_ = 1252;
    int default_font_ = 0;
    std::map<int, FontEntry> fonts_;
    bool in_font_entry_ = false;
    int font_entry_ = 0;
    int font_charset_ = 0;
    std::u16string font_name_;
    std::vector<std::optional<RichRgb>> colors_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool has_component_ = false;
    std::map<int, iconv_t> converters_;
    bool dirty_ = true;
    RichCharFormat resolved_;
    RichParagraph current_;
    RichText out_;
};

}  // namespace

bool IsRtfText(std::u16string_view text) {
    // Text shorter than five characters gives a shorter view and compares unequal; it does not
    // throw.
    return text.substr(0, 5) == u"{\\rtf";
}

RichText ReadRtf(std::u16string_view rtf) {
    // The false flag takes characters from 0x80 to 0xFF as text, not as code page bytes.
    return Reader(rtf, false).Run();
}

RichText ReadRtfBytes(std::string_view bytes) {
    std::u16string wide(bytes.size(), u'\0');
    // The step through uint8_t prevents sign extension: byte 0xE9 must become 0x00E9, not 0xFFE9.
    std::transform(bytes.begin(), bytes.end(), wide.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<uint8_t>(c)); });
    return Reader(wide, true).Run();
}

// Breaks go between paragraphs, so an empty one still shows: "a", "" and "b" give "a\n\nb".
std::u16string PlainText(const RichText& text) {
    std::u16string out;
    for (size_t p = 0; p < text.paragraphs.size(); ++p) {
        if (p > 0) {
            out.push_back(u'\n');
        }
        for (const RichRun& run : text.paragraphs[p].runs) {
            for (char16_t c : run.text) {
                out.push_back(c == kRichLineBreak ? u'\n' : c);
            }
        }
    }
    return out;
}

std::u16string PlainTextOfStored(std::u16string_view stored) {
    if (IsRtfText(stored)) {
        return PlainText(ReadRtf(stored));
    }
    return std::u16string(stored);
}

}  // namespace hmp::platform
