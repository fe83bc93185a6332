// The RTF writer: 7-bit output that word processors and our reader take back. Every run states
// its whole format after \plain, so a run never depends on the one before it.

#include <algorithm>
#include <string>

#include "platform/rich_text.h"

namespace hmp::platform {
namespace {

// Widens char by char without decoding, so it is meant for 7-bit text; callers here pass literals
// and digits.
void Append(std::u16string& out, std::string_view ascii) {
    for (char c : ascii) {
        out.push_back(static_cast<char16_t>(c));
    }
}

void AppendNumber(std::u16string& out, int64_t value) {
    Append(out, std::to_string(value));
}

// Escaped text; `in_table` leaves out characters that would end a table entry.
void AppendText(std::u16string& out, std::u16string_view text, bool in_table) {
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.push_back(u'\\');
            out.push_back(c);
        } else if (c == u'\t') {
            Append(out, "\\tab ");
        } else if (c == kRichLineBreak || c == u'\n' || c == u'\r') {
            // CR and LF must become words, because a raw line end in RTF source is ignored.
            Append(out, "\\line ");
        } else if (c < 0x20 || (in_table && c == u';')) {
            continue;
        } else if (c < 0x80) {
            out.push_back(c);
        } else {
            Append(out, "\\u");
            AppendNumber(out, static_cast<int16_t>(c));
            out.push_back(u'?');
        }
    }
}

// Index of `value` in `table`, appended when new.
template <typename T>
size_t IndexOf(std::vector<T>& table, const T& value) {
    const auto found = std::find(table.begin(), table.end(), value);
    if (found != table.end()) {
        return static_cast<size_t>(found - table.begin());
    }
    table.push_back(value);
    return table.size() - 1;
}

const char* AlignWord(RichAlign align) {
    switch (align) {
        case RichAlign::kRight:
            return "\\qr";
        case RichAlign::kCenter:
            return "\\qc";
        case RichAlign::kJustify:
            return "\\qj";
        case RichAlign::kLeft:
            break;
    }
    return "\\ql";
}

}  // namespace

// Works in two passes, because the tables stand before the text in the output. The first collects
// faces and colours; the second looks them up again and must find them all, since an entry added
// then would have no place in the written header.
std::u16string WriteRtf(const RichText& text, std::u16string_view default_face) {
    // Font 0 is the default face; colour 0 is automatic.
    std::vector<std::u16string> faces{std::u16string(default_face)};
    std::vector<RichRgb> colors;
    for (const RichParagraph& paragraph : text.paragraphs) {
        for (const RichRun& run : paragraph.runs) {
            if (!run.format.face.empty()) {
                IndexOf(faces, run.format.face);
            }
            if (run.format.color) {
                IndexOf(colors, *run.format.color);
            }
            if (run.format.back_color) {
                IndexOf(colors, *run.format.back_color);
            }
        }
    }

    std::u16string out;
    Append(out, "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (size_t i = 0; i < faces.size(); ++i) {
        Append(out, "{\\f");
        AppendNumber(out, static_cast<int64_t>(i));
        Append(out, "\\fnil ");
        AppendText(out, faces[i], true);
        Append(out, ";}");
    }
    // The bare ';' is the automatic entry 0, so colors[0] is written as entry 1 and references
    // below add 1.
    Append(out, "}{\\colortbl;");
    for (RichRgb rgb : colors) {
        Append(out, "\\red");
        // The shift binds tighter than the mask: 0x00FF8000 gives red 255, green 128, blue 0.
        AppendNumber(out, rgb >> 16 & 0xFF);
        Append(out, "\\green");
        AppendNumber(out, rgb >> 8 & 0xFF);
        Append(out, "\\blue");
        AppendNumber(out, rgb & 0xFF);
        out.push_back(u';');
    }
    Append(out, "}\n");

    for (const RichParagraph& paragraph : text.paragraphs) {
        // \pard clears the previous paragraph's alignment before this one is stated.
        Append(out, "\\pard");
        Append(out, AlignWord(paragraph.align));
        for (const RichRun& run : paragraph.runs) {
            const RichCharFormat& f = run.format;
            Append(out, "\\plain\\f");
            AppendNumber(out, f.face.empty() ? 0 : static_cast<int64_t>(IndexOf(faces, f.face)));
            Append(out, "\\fs");
            // At least 1, because the reader takes \fs0 as the default 24.
            AppendNumber(out, std::max(1, f.half_points));
            if (f.bold) {
                Append(out, "\\b");
            }
            if (f.italic) {
                Append(out, "\\i");
            }
            if (f.underline) {
                Append(out, "\\ul");
            }
            if (f.strikeout) {
                Append(out, "\\strike");
            }
            if (f.color) {
                Append(out, "\\cf");
                AppendNumber(out, static_cast<int64_t>(IndexOf(colors, *f.color)) + 1);
            }
            if (f.back_color) {
                Append(out, "\\highlight");
                AppendNumber(out, static_cast<int64_t>(IndexOf(colors, *f.back_color)) + 1);
            }
            // Ends the last control word. Without it, text "7" after \fs24 would be read as
            // \fs247.
            out.push_back(u' ');
            AppendText(out, run.text, false);
        }
        // Written after the last paragraph too, so an empty one is kept. The line end closes the
        // word and is itself ignored by the reader.
        Append(out, "\\par\n");
    }
    out.push_back(u'}');
    return out;
}

}  // namespace hmp::platform
