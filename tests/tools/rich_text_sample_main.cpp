// Writes one formatted text through our RTF writer into the file named by the first argument,
// for LibreOffice to read back.
#include <cstdio>
#include <fstream>

#include "platform/rich_text.h"
#include "platform/utf.h"

// Builds three paragraphs that differ in alignment, fonts and colours, turns them into RTF with
// WriteRtf and stores the result as UTF-8. The texts hold accented, Chinese and emoji characters
// as well as braces, a backslash and a tab, which RTF needs escaped or encoded.
int main(int argc, char** argv) {
    using namespace hmp::platform;
    if (argc != 2) {
        std::fprintf(stderr, "usage: rich_text_sample <file.rtf>\n");
        return 2;
    }
    RichCharFormat plain;
    plain.face = u"Arial";
    RichCharFormat bold = plain;
    bold.bold = true;
    bold.color = 0xC00000;
    RichCharFormat marked = plain;
    marked.face = u"Times New Roman";
    marked.half_points = 18;
    marked.italic = true;
    marked.underline = true;
    marked.back_color = 0xFFFF00;
    RichText text{{
        RichParagraph{RichAlign::kLeft, {RichRun{plain, u"Plan notes: "}, RichRun{bold, u"bold"}}},
        RichParagraph{RichAlign::kCenter,
                      {RichRun{marked, u"Caf\u00e9 \u20AC \u4E2D \U0001F600"},
                       RichRun{plain, u" {braces} \\ back\tafter tab"}}},
        RichParagraph{RichAlign::kRight, {RichRun{plain, u"last line"}}},
    }};
    // Binary mode keeps line ends as WriteRtf made them; text mode would change them on Windows.
    std::ofstream out(argv[1], std::ios::binary);
    out << ToUtf8(WriteRtf(text));
    // A file that could not be opened also ends here, since the failed open leaves the stream not
    // good.
    return out.good() ? 0 : 1;
}
