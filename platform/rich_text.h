#pragma once
// Formatted text as notes, cells and drawing objects store it: a run model (paragraphs with an
// alignment, runs of text with one character format each), a reader of the RTF subset that word
// processors and our own writer produce, and a writer of that model.
//
// The reader never fails: damaged input (unbalanced or unclosed groups, deep nesting, huge
// numbers, binary data, cut escapes, stray bytes) gives the text that could be read, and its
// memory stays proportional to the input. Text is UTF-16; the RTF source is held as UTF-16 too
// (each source character is one RTF byte, or a character of text taken literally).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hmp::platform {

enum class RichAlign : uint8_t { kLeft, kRight, kCenter, kJustify };

// 0x00RRGGBB.
using RichRgb = uint32_t;

struct RichCharFormat {
    std::u16string face;  // empty: the reader's default face
    int32_t half_points = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    std::optional<RichRgb> color;       // none: automatic (the window text colour)
    std::optional<RichRgb> back_color;  // none: automatic (no background)

    bool operator==(const RichCharFormat&) const = default;
};

struct RichRun {
    RichCharFormat format;
    // Tabs are '\t'; a line break inside the paragraph is U+2028.
    std::u16string text;

    bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
    RichAlign align = RichAlign::kLeft;
    std::vector<RichRun> runs;

    bool operator==(const RichParagraph&) const = default;
};

struct RichText {
    std::vector<RichParagraph> paragraphs;

    bool operator==(const RichText&) const = default;
};

inline constexpr char16_t kRichLineBreak = u'\u2028';

// True when the text begins with the five characters "{\rtf".
bool IsRtfText(std::u16string_view text);

// Reads RTF. Adjacent runs of equal format are merged and empty runs dropped; a paragraph
// ended by \par is kept even when empty, text after the last \par forms a last paragraph.
RichText ReadRtf(std::u16string_view rtf);

// RTF bytes (a file's content): each byte is one source character.
RichText ReadRtfBytes(std::string_view bytes);

// Writes the model as RTF (7-bit: other characters as \uN with a '?' fallback). Faces that are
// empty are written as `default_face`. ReadRtf gives back the same paragraphs and runs.
std::u16string WriteRtf(const RichText& text, std::u16string_view default_face = u"Arial");

// The text of the model: paragraphs and line breaks end with '\n' (not after the last).
std::u16string PlainText(const RichText& text);

// The plain text of a stored text: read as RTF when it begins with "{\rtf", else the text.
std::u16string PlainTextOfStored(std::u16string_view stored);

}  // namespace hmp::platform
